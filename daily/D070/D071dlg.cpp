/*
 * Moves the label search conditions between a StD070KnskJkn record and the screen, and accepts
 * them only after they have been checked. The tables pair each control with a record field through
 * member pointers, so toScreen and fromScreen are loops over the same rows. FormShow builds the
 * screen, fills the combos and then loads the record, in that order. Ok works on copies: it checks
 * the codes, builds and counts the selection, and only then replaces m_kind and m_knsk. The search
 * kind on the screen decides through modeOf which conditions are enabled.
 */
#include "daily/D070/D071dlg.h"

#include "daily/CodeRefFields.h"
#include "platform/managers/THHMgr.h"
#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

namespace
{

// A code edit of the dialog, the record fields it fills and where its name shows.
struct D071Code {
    // The from and to edits of a range share one item number; the index tells them apart, 1 for
    // from and 5 for to.
    long group, item, index;
    QString StD070KnskJkn::*code;
    long nameItem; // 0: no name
    QString StD070KnskJkn::*name;
};
// clang-format off
const D071Code kD071Codes[] = {
    { TD071DlgFrm::kSlip, 20001, 1, &StD070KnskJkn::cUrgDnpyNoFrom, 0, nullptr },
    { TD071DlgFrm::kSlip, 20001, 5, &StD070KnskJkn::cUrgDnpyNoTo, 0, nullptr },
    { TD071DlgFrm::kSlip, 1062, 1, &StD070KnskJkn::cHssskCdFrom, 1063, &StD070KnskJkn::cHssskNmFrom },
    { TD071DlgFrm::kSlip, 1062, 5, &StD070KnskJkn::cHssskCdTo, 99021, &StD070KnskJkn::cHssskNmTo },
    { TD071DlgFrm::kCustomer, 1041, 1, &StD070KnskJkn::cTkskCdFrom, 1042, &StD070KnskJkn::cTkskNmFrom },
    { TD071DlgFrm::kCustomer, 1041, 5, &StD070KnskJkn::cTkskCdTo, 99022, &StD070KnskJkn::cTkskNmTo },
    { TD071DlgFrm::kCustomer, 1056, 1, &StD070KnskJkn::cTkskKb1Cd, 1059, &StD070KnskJkn::cTkskKb1Nm },
    { TD071DlgFrm::kCustomer, 1057, 1, &StD070KnskJkn::cTkskKb2Cd, 1060, &StD070KnskJkn::cTkskKb2Nm },
    { TD071DlgFrm::kCustomer, 1058, 1, &StD070KnskJkn::cTkskKb3Cd, 1061, &StD070KnskJkn::cTkskKb3Nm },
    { TD071DlgFrm::kCustomer, 1009, 1, &StD070KnskJkn::cJshTntshCd, 1010, &StD070KnskJkn::cJshTntshNm },
    { TD071DlgFrm::kBilling, 1187, 1, &StD070KnskJkn::cSkyTkskCdFrom, 1188, &StD070KnskJkn::cSkyTkskNmFrom },
    { TD071DlgFrm::kBilling, 1187, 5, &StD070KnskJkn::cSkyTkskCdTo, 99026, &StD070KnskJkn::cSkyTkskNmTo },
    { TD071DlgFrm::kBilling, 1056, 1, &StD070KnskJkn::cSkyTkskKb1Cd, 1059, &StD070KnskJkn::cSkyTkskKb1Nm },
    { TD071DlgFrm::kBilling, 1057, 1, &StD070KnskJkn::cSkyTkskKb2Cd, 1060, &StD070KnskJkn::cSkyTkskKb2Nm },
    { TD071DlgFrm::kBilling, 1058, 1, &StD070KnskJkn::cSkyTkskKb3Cd, 1061, &StD070KnskJkn::cSkyTkskKb3Nm },
    { TD071DlgFrm::kBilling, 1009, 1, &StD070KnskJkn::cSkyJshTntshCd, 1010, &StD070KnskJkn::cSkyJshTntshNm },
};
// The field holds the value of the chosen entry as decimal text, not its position in the list.
struct D071List {
    long group, item;
    QString StD070KnskJkn::*field;
};
const D071List kD071Lists[] = {
    { TD071DlgFrm::kSlip, 50092, &StD070KnskJkn::cHssZumiKb },
    { TD071DlgFrm::kSlip, 1048, &StD070KnskJkn::cUrgFsn1 },
    { TD071DlgFrm::kSlip, 1049, &StD070KnskJkn::cUrgFsn2 },
    { TD071DlgFrm::kCustomer, 1048, &StD070KnskJkn::cTkskFsn1 },
    { TD071DlgFrm::kCustomer, 1049, &StD070KnskJkn::cTkskFsn2 },
    { TD071DlgFrm::kCustomer, 13001, &StD070KnskJkn::cTkskType },
    { TD071DlgFrm::kBilling, 1048, &StD070KnskJkn::cSkyTkskFsn1 },
    { TD071DlgFrm::kBilling, 1049, &StD070KnskJkn::cSkyTkskFsn2 },
    { TD071DlgFrm::kBilling, 13001, &StD070KnskJkn::cSkyTkskType },
};
// The combos the dialog fills: closing groups and label forms, of the
// customer and of the billing customer.
const D071List kD071Filled[] = {
    { TD071DlgFrm::kCustomer, 1034, &StD070KnskJkn::cTkskShmCd },
    { TD071DlgFrm::kBilling, 1034, &StD070KnskJkn::cSkyTkskShmCd },
    { TD071DlgFrm::kCustomer, 1051, &StD070KnskJkn::cShtTkhbnSeal },
    { TD071DlgFrm::kBilling, 1051, &StD070KnskJkn::cSkyShtTkhbnSeal },
};
// Here the index is 1 for the from date and 4 for the to date, unlike the code edits.
struct D071Date {
    long item, index;
    QString StD070KnskJkn::*field;
};
const D071Date kD071Dates[] = {
    { 20002, 1, &StD070KnskJkn::cUrgDnpyDayFrom },
    { 20002, 4, &StD070KnskJkn::cUrgDnpyDayTo },
    { 2005, 1, &StD070KnskJkn::cHssYoteiDayFrom },
    { 2005, 4, &StD070KnskJkn::cHssYoteiDayTo },
};
// The slip conditions: enabled for the slip kind only.
const long kD071SlipItems[] = { 50092, 20002, 2005, 20001, 1062, 1063, 99021 };
// clang-format on

// The reference list of a code field: staff, customers, ship-to addresses,
// sales slips, else the classes of the item.
int d071RefKind(long item)
{
    // The number returned also steers the constructor, which derives the code order and two flags
    // of each field from it.
    switch (item) {
    case 1009:
        return 2;
    case 1041:
    case 1187:
        return 6;
    case 1062:
        return 8;
    case 20001:
        return 18;
    default:
        return 4;
    }
}

} // namespace

TD071DlgFrm::TD071DlgFrm(QWidget *owner, TD070Proc *proc)
    : TScreenDlg(owner, QStringLiteral("検索条件"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("D071DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
    resize(640, 480);
    QList<TCodeRefField> fields;
    for (const D071Code &c : kD071Codes) {
        // Item 1187 gives ref 6, so order 13 and the last flag true. Item 20001 gives ref 18, so
        // order 13 but the last flag false. Item 1009 gives ref 2, so order 0 and only the flag
        // before the last true.
        const int ref = d071RefKind(c.item);
        // Customer, ship-to and slip-number ranges ordered as slip codes.
        const int order = ref == 6 || ref == 8 || ref == 18 ? 13 : 0;
        fields.append({ 0, c.group, c.item, c.index, c.nameItem, ref, order, ref == 2 || ref == 4,
            order && ref != 18 });
    }
    m_codes = std::make_unique<TCodeRefFields>(this, fields,
        TCodeRefFields::Hooks { [this](long item, const QString &code) {
                                   // The error text is dropped here, so this lookup shows no
                                   // message of its own; codesExist repeats the lookup on Ok and
                                   // reports the error.
                                   QString e;
                                   return m_proc->GetNameOfCd(item, code, e);
                               },
            [](const QString &code, int kind) {
                // A code that FormatSqlCd refuses stays as typed, only trimmed.
                QString out;
                return TD070Proc::FormatSqlCd(code, kind, out) ? out : code.trimmed();
            },
            nullptr });
    for (long item : { 20002, 2005, 2009 })
        m_codes->AddDateRange(0, kSlip, item);
}

TD071DlgFrm::~TD071DlgFrm() = default;

int TD071DlgFrm::modeOf(long kind) const
{
    // Any class other than 2 counts as mode 1, the sales slips.
    return m_proc->GetSgyCd(50091, kind) == 2 ? 2 : 1;
}

void TD071DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    // The guard keeps a second show from building the screen again and overwriting what the
    // operator has entered. The flag is set before BuildScreen, so a failed build is not tried
    // again either.
    if (m_shown)
        return;
    m_shown = true;
    if (!BuildScreen(QStringLiteral("D071")))
        return;
    GrowToScreen();
    m_codes->SetGenerator(Generator());
    // The combos need their entries before toScreen, which selects by the data of an entry.
    fillLists();
    toScreen();
    m_codes->TakeShown();
    if (m_auto) {
        // Posted rather than called, so that Ok, and the Finish inside it, run after FormShow has
        // returned.
        win::PostCall(this, [this] { Ok(); });
        return;
    }
    Focus(kKind, 50091);
}

// The closing groups: "指定なし" (-1), "未設定" (-2), then the company's
// groups; the label forms: "指定なし" (-1), "未設定" (0), then the forms.
// A list that cannot be read stays empty after its message.
void TD071DlgFrm::fillLists()
{
    QList<int> groups, forms;
    QStringList groupTexts, formNames;
    QString e;
    if (!m_proc->ReadTkskShmGrp(groups, groupTexts, e))
        ShowMsg(e);
    if (!m_proc->ReadReportList(forms, formNames, e))
        ShowMsg(e);
    for (const D071List &f : kD071Filled) {
        auto *c = qobject_cast<QComboBox *>(Ctrl(f.group, f.item));
        if (!c)
            continue;
        const bool group = f.item == 1034;
        const QList<int> &codes = group ? groups : forms;
        const QStringList &texts = group ? groupTexts : formNames;
        c->clear();
        // With no codes the combo stays without entries. fromScreen then finds the index below 0
        // and stores "-1", the same value as "指定なし".
        if (codes.isEmpty())
            continue;
        c->addItem(QStringLiteral("指定なし"), -1);
        c->addItem(QStringLiteral("未設定"), group ? -2 : 0);
        // Texts and codes are matched by position, so both read methods must give at least as many
        // texts as codes.
        for (int i = 0; i < codes.size(); ++i)
            c->addItem(texts.at(i), codes.at(i));
    }
}

void TD071DlgFrm::toScreen()
{
    SetListValue(kKind, 50091, m_kind);
    // A blank field selects -1 and a stored "0" selects 0. For the shipped state fromScreen turns
    // -1 back into a blank, so the value survives the round trip.
    for (const D071List &l : kD071Lists)
        SetListValue(
            l.group, l.item, (m_knsk.*l.field).trimmed().isEmpty() ? -1 : (m_knsk.*l.field).toLong());
    // A date of 0 means no limit is entered: it shows as an empty edit, and fromScreen turns the
    // empty edit back into "0".
    for (const D071Date &d : kD071Dates)
        SetText(kSlip, d.item, (m_knsk.*d.field).toLong() == 0 ? QString() : m_knsk.*d.field, d.index);
    for (const D071Code &c : kD071Codes) {
        SetText(c.group, c.item, m_knsk.*c.code, c.index);
        if (c.nameItem)
            SetText(c.group, c.nameItem, m_knsk.*c.name);
    }
    // A stored code that is no longer in the list gives -1 from findData, and qMax turns that into
    // the first entry, "指定なし".
    for (const D071List &f : kD071Filled)
        if (auto *c = qobject_cast<QComboBox *>(Ctrl(f.group, f.item)))
            c->setCurrentIndex(qMax(0, c->findData(int((m_knsk.*f.field).toLong()))));
    // Set after the kind on purpose: Ctrl_Change derives this flag from the kind, so a change
    // event raised by loading the kind could otherwise overwrite the stored value.
    SetChecked(kCustomer, 13112, m_knsk.iTkskNInt2Flg != 0);
    setCtrlState();
}

// Reads the controls whether they are enabled or not, so a customer search still carries the
// greyed slip conditions in its record. The record passed in must already be filled, because a
// control missing from the screen can leave its field untouched.
void TD071DlgFrm::fromScreen(int &kind, StD070KnskJkn &k) const
{
    const long v = ListValue(kKind, 50091);
    // Without a chosen entry the last accepted kind stays.
    kind = v > 0 ? int(v) : m_kind;
    for (const D071List &l : kD071Lists) {
        const long n = ListValue(l.group, l.item);
        // The shipped state has no "any" entry.
        k.*l.field = (l.item == 50092 && n < 0) ? QString() : QString::number(n);
    }
    for (const D071Date &d : kD071Dates) {
        // Text that is no whole number converts to 0 as well and is stored as "0".
        const QString t = Text(kSlip, d.item, d.index).trimmed();
        k.*d.field = t.toLong() == 0 ? QStringLiteral("0") : t;
    }
    for (const D071Code &c : kD071Codes) {
        k.*c.code = Text(c.group, c.item, c.index);
        if (c.nameItem)
            k.*c.name = Text(c.group, c.nameItem);
    }
    for (const D071List &f : kD071Filled)
        if (auto *c = qobject_cast<QComboBox *>(Ctrl(f.group, f.item)))
            k.*f.field
                = c->currentIndex() < 0 ? QStringLiteral("-1") : QString::number(c->currentData().toInt());
    if (Has(kCustomer, 13112, 0))
        k.iTkskNInt2Flg = Checked(kCustomer, 13112) ? 1 : 0;
}

void TD071DlgFrm::setCtrlState()
{
    // Uses the kind shown on the screen, because m_kind changes only when Ok accepts the
    // conditions.
    const long v = ListValue(kKind, 50091);
    const bool slips = modeOf(v > 0 ? v : m_kind) == 1;
    for (long item : kD071SlipItems)
        Enable(kSlip, item, slips);
    // Customers have no billing customer of a slip to select by.
    for (long item : { 1187L, 1188L, 99026L, 1056L, 1057L, 1058L, 1059L, 1060L, 1061L, 1009L, 1010L, 1034L,
             13001L, 1051L, 1048L, 1049L })
        Enable(kBilling, item, slips);
    Enable(kCustomer, 13112, !slips);
}

bool TD071DlgFrm::codesExist(const StD070KnskJkn &k)
{
    for (const D071Code &c : kD071Codes) {
        const QString code = (k.*c.code).trimmed();
        // Slip numbers have no name to look up. Blank codes set no condition, and a disabled field
        // must not block the search with a code the operator cannot edit.
        if (!c.nameItem || code.isEmpty() || !IsEnabled(c.group, c.item, c.index))
            continue;
        QString e;
        // An empty name alone is no failure, since a record may exist without a name; only an
        // empty name together with an error text refuses the code.
        if (m_proc->GetNameOfCd(c.item, code, e).isEmpty() && !e.isEmpty()) {
            const QString what = c.item == 1009 ? QStringLiteral("担当者コード")
                : c.item == 1041                ? QStringLiteral("得意先コード")
                : c.item == 1187                ? QStringLiteral("請求先コード")
                : c.item == 1062                ? QStringLiteral("発送先コード")
                                                : QStringLiteral("区分コード");
            // The end-of-read code becomes a message naming the field and the code, for example
            // 得意先コード「0012」. Other errors are shown under their own code.
            ShowMsg(e == u"0-0-Z000N_READ_EOF" ? QStringLiteral("D070E_CODE_NOTFOUND") : e,
                { what + QStringLiteral("「") + code + QStringLiteral("」") });
            Focus(c.group, c.item, c.index);
            return false;
        }
    }
    return true;
}

void TD071DlgFrm::Ok()
{
    // Working on copies leaves the last accepted conditions in place when a check below fails.
    int kind = m_kind;
    StD070KnskJkn k = m_knsk;
    fromScreen(kind, k);
    const int mode = modeOf(kind);
    if (!codesExist(k)) {
        // Nobody is there to correct the code in an automatic run, so the dialog must close by
        // itself.
        if (m_auto)
            Finish(mrCancel);
        return;
    }
    TD070Selection sel;
    QString e;
    // The count runs only when the selection could be built, and either failure leaves its reason
    // in e.
    if (!m_proc->MakeWhere(mode, k, sel, e) || !m_proc->CountRows(sel, m_rowCnt, e)) {
        ShowMsg(e);
        if (m_auto)
            Finish(mrCancel);
        return;
    }
    // Taken over before the count is tested, so a search that found nothing also becomes the
    // current one and matches the emptied list of the owner.
    m_kind = kind;
    m_knsk = k;
    if (m_rowCnt == 0) {
        // mrNo lets the caller tell an empty result from a failed check, which ends with mrCancel.
        if (m_auto) {
            Finish(mrNo);
            return;
        }
        ShowMsg(QStringLiteral("1000N_NO_DATA"));
        // The list behind the dialog shows the new, empty search.
        Q_EMIT NothingFound(kind, k);
        return;
    }
    Finish(mrOk);
}

void TD071DlgFrm::Cancel()
{
    Finish(mrCancel);
}

void TD071DlgFrm::Help()
{
    THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/D/D071.htm"));
}

void TD071DlgFrm::Ctrl_Click(QObject *Sender)
{
    // The code fields look at the click first; the standard buttons get only what they did not
    // take.
    if (!m_codes->Click(Sender))
        (void)StdButtonClick(Sender, kButtons, 99001, 99002, 99003);
}

void TD071DlgFrm::Ctrl_Change(QObject *Sender)
{
    // The group is compared too, because item numbers are unique only within a group: 1048, for
    // one, occurs in three of them.
    long group = 0;
    if (ItemOf(Sender, &group) != 50091 || group != kKind)
        return;
    // A new kind: the customer flag follows it (set for the slip kind).
    const long v = ListValue(kKind, 50091);
    SetChecked(kCustomer, 13112, v == 1);
    setCtrlState();
}

void TD071DlgFrm::Ctrl_Exit(QObject *Sender)
{
    m_codes->Exit(Sender);
}

TRefKen1 *TD071DlgFrm::RefWindow() const
{
    return m_codes->RefWindow();
}

void TD071DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The code fields take their keys first, so a key they use does not reach the standard
    // handling as well.
    if (m_codes->KeyDown(key, shift, QApplication::focusWidget()))
        return;
    StdKeys(key, shift,
        { { kKind, 50091 }, { kSlip, 50092 }, { kSlip, 1048 }, { kSlip, 1049 }, { kCustomer, 1034 },
            { kCustomer, 1048 }, { kCustomer, 1049 }, { kCustomer, 13001 }, { kCustomer, 1051 },
            { kBilling, 1034 }, { kBilling, 1048 }, { kBilling, 1049 }, { kBilling, 13001 },
            { kBilling, 1051 } });
}
