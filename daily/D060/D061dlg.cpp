#include "daily/D060/D061dlg.h"

#include "daily/CodeRefFields.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QTimer>

namespace
{

// A code edit of the dialog, the record fields it fills, where its name
// shows, its reference list and the form its range is ordered in.
struct D061Code {
    long group, item, index;
    QString StD060KnskJkn::*code;
    long nameItem; // 0: no name
    QString StD060KnskJkn::*name;
    int refKind, codeKind;
};
// clang-format off
const D061Code kD061Codes[] = {
    { TD061DlgFrm::kSlip, 20001, 1, &StD060KnskJkn::UrgDnpyNoFrom, 0, nullptr, 18, 13 },
    { TD061DlgFrm::kSlip, 20001, 5, &StD060KnskJkn::UrgDnpyNoTo, 0, nullptr, 18, 13 },
    { TD061DlgFrm::kSlip, 1009, 1, &StD060KnskJkn::JshTntshCdFrom, 99021, &StD060KnskJkn::JshTntshNmFrom, 2, 4 },
    { TD061DlgFrm::kSlip, 1009, 5, &StD060KnskJkn::JshTntshCdTo, 99022, &StD060KnskJkn::JshTntshNmTo, 2, 4 },
    { TD061DlgFrm::kCustomer, 1041, 1, &StD060KnskJkn::TkskCdFrom, 99023, &StD060KnskJkn::TkskNmFrom, 6, 13 },
    { TD061DlgFrm::kCustomer, 1041, 5, &StD060KnskJkn::TkskCdTo, 99024, &StD060KnskJkn::TkskNmTo, 6, 13 },
    { TD061DlgFrm::kCustomer, 1056, 1, &StD060KnskJkn::TkskKb1Cd, 1059, &StD060KnskJkn::TkskKb1Nm, 4, 0 },
    { TD061DlgFrm::kCustomer, 1057, 1, &StD060KnskJkn::TkskKb2Cd, 1060, &StD060KnskJkn::TkskKb2Nm, 4, 0 },
    { TD061DlgFrm::kCustomer, 1058, 1, &StD060KnskJkn::TkskKb3Cd, 1061, &StD060KnskJkn::TkskKb3Nm, 4, 0 },
};
struct D061List {
    long group, item;
    QString StD060KnskJkn::*field;
};
const D061List kD061Lists[] = {
    { TD061DlgFrm::kSlip, 50082, &StD060KnskJkn::HkkJtKbn },
    { TD061DlgFrm::kSlip, 13036, &StD060KnskJkn::ShtYsk },
    { TD061DlgFrm::kSlip, 1048, &StD060KnskJkn::UrgFsn1 },
    { TD061DlgFrm::kSlip, 1049, &StD060KnskJkn::UrgFsn2 },
    { TD061DlgFrm::kCustomer, 1048, &StD060KnskJkn::TkskFsn1 },
    { TD061DlgFrm::kCustomer, 1049, &StD060KnskJkn::TkskFsn2 },
};
struct D061Date {
    long item, index;
    QString StD060KnskJkn::*field;
};
const D061Date kD061Dates[] = {
    { 20002, 1, &StD060KnskJkn::UrgDnpyDayFrom },
    { 20002, 4, &StD060KnskJkn::UrgDnpyDayTo },
    { 2005, 1, &StD060KnskJkn::HssYoteiDayFrom },
    { 2005, 4, &StD060KnskJkn::HssYoteiDayTo },
};
// clang-format on

} // namespace

TD061DlgFrm::TD061DlgFrm(QWidget *owner, TD060Proc *proc)
    : TScreenDlg(owner, QStringLiteral("検索条件"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("D061DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
    resize(640, 480);
    QList<TCodeRefField> fields;
    for (const D061Code &c : kD061Codes)
        fields.append({ 0, c.group, c.item, c.index, c.nameItem, c.refKind, c.codeKind, c.refKind == 4,
            c.item == 1041 });
    m_codes = std::make_unique<TCodeRefFields>(this, fields,
        TCodeRefFields::Hooks { [this](long item, const QString &code) {
                                   QString e;
                                   return m_proc->ReadJokenNames(item, code, e);
                               },
            [](const QString &code, int kind) {
                QString out;
                return TD060Proc::FormatSqlCd(code, kind, out) ? out : code.trimmed();
            },
            nullptr });
    for (long item : { 20002, 2005 })
        m_codes->AddDateRange(0, kSlip, item);
}

TD061DlgFrm::~TD061DlgFrm() = default;

void TD061DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    if (!BuildScreen(QStringLiteral("D061")))
        return;
    GrowToScreen();
    m_codes->SetGenerator(Generator());
    SetYskList();
    SetJknList();
    toScreen();
    m_codes->TakeShown();
    // A company that fixes the batch-issue mode keeps it.
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) == 0 && cmp.iHkkKbn == 1)
        Enable(kKind, 50081, false);
    // The automatic run searches at once unless its task leaves the conditions to the operator.
    if (m_auto && TAutoTaskforFdk::Inst()->Info().HoldFlag == 0) {
        win::PostCall(this, [this] { Ok(); });
        return;
    }
    if (IsEnabled(kKind, 50081))
        Focus(kKind, 50081);
    else
        Focus(kSlip, 50082);
}

void TD061DlgFrm::toScreen()
{
    SetListValue(kKind, 50081, m_modeKind);
    for (const D061List &l : kD061Lists)
        SetListValue(
            l.group, l.item, (m_knsk.*l.field).trimmed().isEmpty() ? -1 : (m_knsk.*l.field).toLong());
    for (const D061Date &d : kD061Dates)
        SetText(kSlip, d.item, m_knsk.*d.field, d.index);
    for (const D061Code &c : kD061Codes) {
        SetText(c.group, c.item, m_knsk.*c.code, c.index);
        if (c.nameItem)
            SetText(c.group, c.nameItem, m_knsk.*c.name);
    }
    setCaptions();
}

void TD061DlgFrm::fromScreen(int &modeKind, StD060KnskJkn &k) const
{
    const long kind = ListValue(kKind, 50081);
    modeKind = kind > 0 ? int(kind) : m_modeKind;
    for (const D061List &l : kD061Lists) {
        const long v = ListValue(l.group, l.item);
        // The issued state has no "no condition" entry.
        k.*l.field = (l.item == 50082 && v < 0) ? QString() : QString::number(v);
    }
    for (const D061Date &d : kD061Dates) {
        const QString t = Text(kSlip, d.item, d.index).trimmed();
        k.*d.field = t.toLong() == 0 ? QString() : t;
    }
    for (const D061Code &c : kD061Codes) {
        k.*c.code = Text(c.group, c.item, c.index);
        if (c.nameItem)
            k.*c.name = Text(c.group, c.nameItem);
    }
    k.UrgDnpyKb = m_proc->GetSgyCd(50081, modeKind) == 5 ? QStringLiteral("1") : QStringLiteral("2");
}

// Customer or billing customer, delivery-note or invoice form style, by mode.
void TD061DlgFrm::setCaptions()
{
    const long kind = ListValue(kKind, 50081);
    const bool invoice = TD060Proc::IsInvoiceMode(m_proc->GetSgyCd(50081, kind > 0 ? kind : m_modeKind));
    const QString party = invoice ? QStringLiteral("請求先") : QStringLiteral("得意先");
    SetText(kSlip, 13036, invoice ? QStringLiteral("請求書様式(&X)") : QStringLiteral("納品書様式(&X)"), 0);
    SetText(kCustomer, 1041, party + QStringLiteral("(&T)"), 0);
    const QString digits[3]
        = { QStringLiteral("１(&U)"), QStringLiteral("２(&V)"), QStringLiteral("３(&W)") };
    for (int i = 0; i < 3; ++i)
        SetText(kCustomer, 1056 + i, party + QStringLiteral("区分") + digits[i], 0);
}

// Staff and customer codes select as typed (a range's ends need not be codes
// of the master); a class code is only ever one of the master.
bool TD061DlgFrm::classesExist(const StD060KnskJkn &k)
{
    for (const D061Code &c : kD061Codes) {
        const QString code = (k.*c.code).trimmed();
        if (c.refKind != 4 || code.isEmpty())
            continue;
        QString e;
        if (m_proc->ReadJokenNames(c.item, code, e).isEmpty() && !e.isEmpty()) {
            ShowMsg(e == u"0-0-Z000N_READ_EOF" ? QStringLiteral("D060E_CODE_NOTFOUND") : e,
                { QStringLiteral("区分コード「") + code + QStringLiteral("」") });
            Focus(c.group, c.item, c.index);
            return false;
        }
    }
    return true;
}

void TD061DlgFrm::Ok()
{
    int kind = m_modeKind;
    StD060KnskJkn k = m_knsk;
    fromScreen(kind, k);
    if (!classesExist(k)) {
        if (m_auto)
            Finish(mrCancel);
        return;
    }
    TD060Selection sel;
    QString e;
    if (!m_proc->MakeWhere(kind, k, sel, e)) {
        ShowMsg(e);
        if (m_auto)
            Finish(mrCancel);
        return;
    }
    // Counted apart: the window's list stays until the search is taken.
    if (!m_proc->CountSlips(sel, m_selCount, e)) {
        ShowMsg(e);
        return;
    }
    if (m_selCount == 0) {
        if (m_onNothing)
            m_onNothing(kind, k);
        if (!m_auto)
            ShowMsg(QStringLiteral("1000N_NO_DATA"));
        else
            Finish(mrCancel);
        return;
    }
    m_modeKind = kind;
    m_knsk = k;
    // The condition screen of an automatic task: the saved condition searched with goes back.
    StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    if (m_auto && task.HoldFlag != 0)
        task.SearchJknName = jknName() == m_loadedJkn ? m_loadedJkn : QString();
    Finish(mrOk);
}

QString TD061DlgFrm::jknName() const
{
    return Text(kName, 70053).trimmed();
}

void TD061DlgFrm::SetJknList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kName, 70053));
    if (!c)
        return;
    QStringList names;
    QString e;
    if (!TD060Proc::ReadSearchJknNames(names, e))
        ShowMsg(e);
    const QString typed = c->currentText();
    const QSignalBlocker quiet(c);
    c->clear();
    c->addItems(names);
    c->setCurrentIndex(-1);
    c->setEditText(typed);
}

// A saved condition chosen: its mode and conditions on the screen.
void TD061DlgFrm::LoadJkn(const QString &name)
{
    int kind = m_modeKind;
    StD060KnskJkn k = m_knsk;
    QString e;
    if (!TD060Proc::LoadSearchJkn(name, kind, k, e)) {
        ShowMsg(e);
        return;
    }
    m_loadedJkn = name;
    m_modeKind = kind;
    m_knsk = k;
    toScreen();
    SetYskList();
    SetListValue(kSlip, 13036, m_knsk.ShtYsk.trimmed().isEmpty() ? -1 : m_knsk.ShtYsk.toLong());
    m_codes->TakeShown();
}

// F3: the conditions on the screen under the typed name (a name kept before is replaced).
void TD061DlgFrm::SaveJkn()
{
    const QString name = jknName();
    if (name.isEmpty()) {
        ShowMsg(QStringLiteral("YA10E_JKN_NAME_EMPTY"));
        Focus(kName, 70053);
        return;
    }
    int kind = m_modeKind;
    StD060KnskJkn k = m_knsk;
    fromScreen(kind, k);
    QString e;
    if (!TD060Proc::SaveSearchJkn(name, kind, k, e)) {
        ShowMsg(e);
        Focus(kName, 70053);
        return;
    }
    m_loadedJkn = name;
    SetJknList();
}

// F4: the saved condition of the name, after the operator confirms.
void TD061DlgFrm::DeleteJkn()
{
    const QString name = jknName();
    if (name.isEmpty())
        return;
    if (Ask(QStringLiteral("YA10N_JKN_DELETE"), { name }) != mrOk)
        return;
    QString e;
    if (!TD060Proc::DeleteSearchJkn(name, e))
        ShowMsg(e);
    m_loadedJkn.clear();
    SetText(kName, 70053, QString());
    SetJknList();
}

void TD061DlgFrm::Cancel()
{
    Finish(mrCancel);
}

void TD061DlgFrm::Help()
{
    OpenHelp(m_customerPart ? QStringLiteral("::/D/D061_1.htm") : QStringLiteral("::/D/D061.htm"));
}

// The part of a control that takes the focus chooses the help topic; the
// buttons keep the part worked in before.
void TD061DlgFrm::Ctrl_Enter(QObject *Sender)
{
    TScreenDlg::Ctrl_Enter(Sender);
    long group = 0;
    if (ItemOf(Sender, &group) != 0 && group != kButtons)
        m_customerPart = group == kCustomer;
}

void TD061DlgFrm::Ctrl_Click(QObject *Sender)
{
    if (m_codes->Click(Sender) || StdButtonClick(Sender, kButtons, 99001, 99002, 99003))
        return;
    long group = 0;
    const long item = ItemOf(Sender, &group);
    if (group == kButtons && item == 99004)
        SaveJkn();
    else if (group == kButtons && item == 99005)
        DeleteJkn();
}

void TD061DlgFrm::Ctrl_Change(QObject *Sender)
{
    long group = 0;
    const long item = ItemOf(Sender, &group);
    if (item == 70053 && group == kName) {
        // A name picked from the list (not one being typed) shows its conditions.
        auto *c = qobject_cast<QComboBox *>(Ctrl(kName, 70053));
        if (c && c->currentIndex() >= 0 && c->currentText() == c->itemText(c->currentIndex()))
            LoadJkn(c->currentText());
        return;
    }
    if (item != 50081 || group != kKind)
        return;
    const long kind = ListValue(kKind, 50081);
    const bool wasInvoice = TD060Proc::IsInvoiceMode(m_proc->GetSgyCd(50081, m_yskKind));
    setCaptions();
    if (kind > 0 && TD060Proc::IsInvoiceMode(m_proc->GetSgyCd(50081, kind)) != wasInvoice)
        SetYskList();
}

void TD061DlgFrm::Ctrl_Exit(QObject *Sender)
{
    m_codes->Exit(Sender);
}

TRefKen1 *TD061DlgFrm::RefWindow() const
{
    return m_codes->RefWindow();
}

// The form styles of the mode: 指定なし (-1), 未設定 (0), then the forms of
// the batch issue (and of the billing in the invoice modes). A style the new
// list lacks goes back to 指定なし; an empty or unreadable list leaves the list.
void TD061DlgFrm::SetYskList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kSlip, 13036));
    if (!c)
        return;
    const long listed = ListValue(kKind, 50081);
    m_yskKind = listed > 0 ? int(listed) : m_modeKind;
    QStringList ids, names;
    QString e;
    if (!m_proc->ReadReportList(
            TD060Proc::IsInvoiceMode(m_proc->GetSgyCd(50081, m_yskKind)), ids, names, e)) {
        ShowMsg(e);
        return;
    }
    if (ids.isEmpty())
        return;
    const long current = ListValue(kSlip, 13036);
    const QSignalBlocker quiet(c);
    c->clear();
    c->addItem(QStringLiteral("指定なし"), qlonglong(-1));
    c->addItem(QStringLiteral("未設定"), qlonglong(0));
    for (int i = 0; i < ids.size(); ++i)
        c->addItem(names.at(i), qlonglong(ids.at(i).trimmed().toLongLong()));
    const int at = c->findData(qlonglong(current));
    c->setCurrentIndex(at >= 0 ? at : 0);
}

void TD061DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (m_codes->KeyDown(key, shift, QApplication::focusWidget()))
        return;
    if (!(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        && (key == Qt::Key_F3 || key == Qt::Key_F4)) {
        if (key == Qt::Key_F3)
            SaveJkn();
        else
            DeleteJkn();
        key = 0;
        return;
    }
    StdKeys(key, shift,
        { { kKind, 50081 }, { kSlip, 50082 }, { kSlip, 13036 }, { kSlip, 1048 }, { kSlip, 1049 },
            { kCustomer, 1048 }, { kCustomer, 1049 }, { kName, 70053 } });
}
