/*
 * Edits the payment-slip settings on a private copy, with extra fields when collection() holds.
 * FormShow builds one of two screens, toControls shows the copy and setEnabledStates derives the
 * states from what the controls show, so it has to run last. toValues reads the screen back, also
 * in the middle of editing, so that typed names survive a change of the name choice. Ok checks the
 * input and restores the earlier copy if a collection check refuses. The caller fetches the result
 * with GetValues after mrOk.
 */
#include "daily/D080/D084dlg.h"

#include "daily/D080/D080proc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TabCtrlEx.h"

#include <QLineEdit>

namespace
{
constexpr long kOwnPart = 2, kPrintPart = 3, kLinesPart = 4, kOkButtons = 5, kAgencyPart = 6, kAddrPart = 8,
               kTabPart = 10;
// Stands in shrKigenDay for no fixed day. The picker is given 0 instead, and toValues stores this
// value unless the deadline choice is entry 1.
constexpr qint32 kNoDay = 99999999;

struct SlipText {
    long item;
    QString StD080PrintInfo::*field;
    bool digits; // reduced to its digits when left
};
// Where digits is true, toValues stores digits only, so separators typed into a number do not
// reach the record.
const SlipText kSlipTexts[] = {
    { 20076, &StD080PrintInfo::todofuken, false },
    { 20077, &StD080PrintInfo::kouzaNo1, true },
    { 20078, &StD080PrintInfo::kouzaNo2, true },
    { 20079, &StD080PrintInfo::kouzaNo3, true },
    { 20080, &StD080PrintInfo::shiseiNo1, false },
    { 20081, &StD080PrintInfo::shiseiNo2, true },
};
struct SlipSwitch {
    long section, item;
    quint8 StD080PrintInfo::*field;
};
const SlipSwitch kSlipSwitches[] = {
    { kOwnPart, 20092, &StD080PrintInfo::jshKoyu },
    { kPrintPart, 20093, &StD080PrintInfo::prtKngk },
    { kPrintPart, 20094, &StD080PrintInfo::prtDnpyNo },
    { kPrintPart, 20095, &StD080PrintInfo::prtDate },
    { kLinesPart, 20096, &StD080PrintInfo::prtTsushin },
    { kLinesPart, 20097, &StD080PrintInfo::shrKigen },
};

// The data ID as typed: "%02d" of one or two digits from 1; anything else as it stands.
QString normalDataId(const QString &typed)
{
    const QString t = typed.trimmed();
    bool ok = false;
    // The number alone is not enough: toInt also accepts a sign, so "+5" would pass without the
    // digits test. Example: "7" becomes "07", while "0" and "123" come back unchanged.
    const int n = t.toInt(&ok);
    if (!ok || t.size() > 2 || d04x::DigitsOnly(t) != t || n < 1 || n > 99)
        return t;
    return QString::asprintf("%02d", n);
}

bool validDataId(const QString &id)
{
    return id.size() == 2 && normalDataId(id) == id;
}
} // namespace

TD084DlgFrm::TD084DlgFrm(QWidget *owner, TD080Proc *proc)
    : TScreenDlg(owner, QStringLiteral("払込取扱票の設定"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("D084DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
    resize(536, 348);
}

TD084DlgFrm::~TD084DlgFrm() = default;

void TD084DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    if (!BuildScreen(collection() ? QStringLiteral("D085") : QStringLiteral("D084")))
        return;
    if (collection())
        PrepareCollectionScreen();
    GrowFor(kOkButtons, 99003);
    if (auto *code = qobject_cast<QLineEdit *>(Ctrl(kAgencyPart, 99023)))
        code->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The order matters: the enabled states are read from the boxes and lists that toControls has
    // just set.
    toControls();
    setEnabledStates();
    Focus(kOwnPart, 20092, 0);
}

// Choice 3 shows the names typed by the operator, 2 the company's second name, and any other value
// its first. The company record is not read for choice 3; if reading fails for the others, both
// lines are empty.
void TD084DlgFrm::showNames(long choice)
{
    StCMP cmp;
    if (choice != 3 && TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        cmp = StCMP();
    const bool second = choice == 2;
    SetText(kOwnPart, 20104,
        choice == 3 ? m_values.kanyushaNm1 : (second ? cmp.cKshNm2Jo : cmp.cKshNm1Jo).trimmed());
    SetText(kOwnPart, 20105,
        choice == 3 ? m_values.kanyushaNm2 : (second ? cmp.cKshNm2Ge : cmp.cKshNm1Ge).trimmed());
}

void TD084DlgFrm::toControls()
{
    const StD080PrintInfo &v = m_values;
    for (const SlipSwitch &s : kSlipSwitches)
        SetChecked(s.section, s.item, v.*s.field != 0);
    SetListValue(kOwnPart, 20082, v.kanyushaKind);
    for (const SlipText &t : kSlipTexts)
        SetText(kOwnPart, t.item, v.*t.field);
    for (int n = 0; n < 7; ++n)
        SetText(kLinesPart, 20085 + n, v.tsushin[n]);
    showNames(v.kanyushaKind);
    if (!collection())
        return;
    SetListIndex(kAgencyPart, 99021, v.shrKigenIndex);
    // The marker for no day must not reach the picker as if it were a date, so it is turned into
    // 0.
    if (auto *d = qobject_cast<TDTPickerEx *>(Ctrl(kAgencyPart, 13032)))
        d->SetDateByValue(v.shrKigenDay == kNoDay ? 0 : v.shrKigenDay);
    SetText(kAgencyPart, 99023, v.kaishaCd);
    SetListIndex(kOwnPart, 99027, v.mtKshIndex);
    SetChecked(kAddrPart, 99032, v.noIraininAddr != 0, 1);
    SetText(kAddrPart, 99034, v.address1);
    SetText(kAddrPart, 99035, v.address2);
    QString id = v.dataId;
    // An ID is proposed only if none is stored and the field can be edited. It goes to the control
    // alone; the copy receives it when toValues next runs.
    if (id.trimmed().isEmpty() && IsEnabled(kAgencyPart, 3195)) {
        QStringList used;
        QString err;
        // The proposal is checked again on OK: a list not read proposes 01.
        (void)m_proc->ReadCmpDbList(used, err);
        id = d04x::ProposeDataId(used);
    }
    SetText(kAgencyPart, 3195, id);
}

void TD084DlgFrm::toValues()
{
    StD080PrintInfo &v = m_values;
    for (const SlipSwitch &s : kSlipSwitches)
        if (Has(s.section, s.item, 0))
            v.*s.field = Flag(s.section, s.item);
    // Without a valid choice the stored kind stays. This has to come before the test for kind 3
    // below, which decides about the names.
    if (Has(kOwnPart, 20082) && ListValue(kOwnPart, 20082) > 0)
        v.kanyushaKind = qint32(ListValue(kOwnPart, 20082));
    for (const SlipText &t : kSlipTexts)
        if (Has(kOwnPart, t.item))
            v.*t.field = t.digits ? d04x::DigitsOnly(Text(kOwnPart, t.item)) : Text(kOwnPart, t.item);
    for (int n = 0; n < 7; ++n)
        if (Has(kLinesPart, 20085 + n))
            v.tsushin[n] = Text(kLinesPart, 20085 + n);
    // With the other kinds the two boxes show the company's names. Storing those would overwrite
    // the names the operator typed for kind 3.
    if (v.kanyushaKind == 3) {
        v.kanyushaNm1 = Text(kOwnPart, 20104);
        v.kanyushaNm2 = Text(kOwnPart, 20105);
    }
    if (!collection())
        return;
    v.shrKigenIndex = qint16(qMax(0, ListIndex(kAgencyPart, 99021)));
    // Starts from no day, so a date left in the picker is dropped unless entry 1 is chosen.
    v.shrKigenDay = kNoDay;
    if (v.shrKigenIndex == 1)
        if (auto *d = qobject_cast<TDTPickerEx *>(Ctrl(kAgencyPart, 13032)))
            v.shrKigenDay = qint32(d->GetDateByValue());
    v.kaishaCd = Text(kAgencyPart, 99023);
    v.mtKshIndex = qint16(qMax(0, ListIndex(kOwnPart, 99027)));
    v.dataId = normalDataId(Text(kAgencyPart, 3195));
    v.noIraininAddr = Flag(kAddrPart, 99032, 1);
    v.address1 = Text(kAddrPart, 99034);
    v.address2 = Text(kAddrPart, 99035);
}

void TD084DlgFrm::setEnabledStates()
{
    if (!m_gen)
        return;
    const bool own = Checked(kOwnPart, 20092);
    for (long item : { 20082L, 20076L, 20077L, 20078L, 20079L, 20080L, 20081L, 99027L })
        Enable(kOwnPart, item, own);
    // The names can be typed only with the box 20092 checked and kind 3 chosen.
    const bool free = own && ListValue(kOwnPart, 20082) == 3;
    Enable(kOwnPart, 20104, free);
    Enable(kOwnPart, 20105, free);
    const bool lines = Checked(kLinesPart, 20096);
    for (long item = 20085; item <= 20091; ++item)
        Enable(kLinesPart, item, lines);
    // The deadline line needs both the message lines and the caller's permission from
    // SetDeadlineAllowed.
    Enable(kLinesPart, 20097, lines && m_deadlineAllowed);
    if (!collection())
        return;
    Enable(kAgencyPart, 13032, ListIndex(kAgencyPart, 99021) == 1);
    const bool hidden = Checked(kAddrPart, 99032, 1);
    Enable(kAddrPart, 99034, hidden);
    Enable(kAddrPart, 99035, hidden);
}

// Returns an empty string if the ID is accepted, otherwise a code whose message or question has
// already been shown. Ok therefore must not show it again.
QString TD084DlgFrm::checkDataId()
{
    const QString id = m_values.dataId;
    if (id.isEmpty()) {
        ShowMsg(QStringLiteral("D080E_EMPTY_DATAID"));
        return QStringLiteral("D080E_EMPTY_DATAID");
    }
    if (!validDataId(id)) {
        ShowMsg(QStringLiteral("D080E_DATAID_RANGE"));
        return QStringLiteral("D080E_DATAID_RANGE");
    }
    // An empty code would mean accepted to the caller, so a failed read without an error text gets
    // a code of its own.
    const auto refuseRead = [this](const QString &err) {
        const QString code = err.isEmpty() ? QStringLiteral("D080E_DATAID_UNREAD") : err;
        ShowMsg(code);
        return code;
    };
    QStringList used;
    QString err;
    // The proposal in toControls tolerates a list that cannot be read. Here it refuses, because a
    // clash could not be ruled out.
    if (!m_proc->ReadCmpDbList(used, err))
        return refuseRead(err);
    for (const QString &other : std::as_const(used)) {
        // Compared as numbers, so that "7" in the list also blocks "07".
        if (other.trimmed().toInt() == id.toInt()) {
            ShowMsg(QStringLiteral("D080E_USED_DATAID"), { id });
            return QStringLiteral("D080E_USED_DATAID");
        }
    }
    QString stored;
    err.clear();
    if (!m_proc->ReadDataId(stored, err))
        return refuseRead(err);
    // Asks only if another ID is already stored: "05" against "07" asks, "7" against "07" does
    // not. Any answer but Yes refuses.
    if (!stored.isEmpty() && stored.toInt() != id.toInt()
        && Ask(QStringLiteral("D080W_CHANGE_DATAID")) != mrYes)
        return QStringLiteral("D080W_CHANGE_DATAID");
    return QString();
}

void TD084DlgFrm::Ok()
{
    if (!m_gen)
        return;
    if (!CheckPaymentNumbers(kOwnPart))
        return;
    // Kept because toValues overwrites the copy before the collection checks. A refusal puts this
    // back, so that a later Cancel does not leave refused values behind.
    const StD080PrintInfo before = m_values;
    toValues();
    StD080PrintInfo &v = m_values;
    if (collection()) {
        if (auto *tab = qobject_cast<TTabCtrlEx *>(Ctrl(kTabPart, 99006)); tab && tab->currentIndex() == 1)
            (void)m_gen->SetValue(0, kTabPart, 99006, 1, -1, 0);
        // An empty code means that the message has been shown already, as after checkDataId.
        const auto refuse = [&](const QString &code, long section, long item) {
            if (!code.isEmpty())
                ShowMsg(code);
            m_values = before;
            Focus(section, item);
        };
        // Entry 1 needs a real day. Both 0 from the picker and the marker for no day count as
        // missing.
        if (v.shrKigenIndex == 1 && (v.shrKigenDay == 0 || v.shrKigenDay == kNoDay)) {
            refuse(QStringLiteral("D080E_CLOSEDATE_NOTHING"), kAgencyPart, 13032);
            return;
        }
        v.kaishaCd = v.kaishaCd.trimmed();
        if (v.kaishaCd.isEmpty() || d04x::DigitsOnly(v.kaishaCd) != v.kaishaCd) {
            refuse(QStringLiteral("D080E_COMPANYCODE_NOTHING"), kAgencyPart, 99023);
            return;
        }
        // Without a visible ID field no ID is kept. If the field is visible but locked, the ID
        // stays and is not checked.
        if (!Has(kAgencyPart, 3195) || !IsDefinedVisible(kAgencyPart, 3195)) {
            v.dataId.clear();
        } else if (IsEnabled(kAgencyPart, 3195) && !checkDataId().isEmpty()) {
            refuse(QString(), kAgencyPart, 3195);
            return;
        }
    }
    // The slip number does not count.
    const bool any = v.jshKoyu == 1 || v.prtKngk == 1 || v.prtDate == 1 || v.prtTsushin == 1
        || (v.shrKigen == 1 && m_deadlineAllowed);
    // Collection slips set the flag in any case. Otherwise the slip number alone gives 0, and
    // shrKigen counts only while the deadline is allowed.
    v.furikomiFlag = any || collection() ? 1 : 0;
    Finish(mrOk);
}

void TD084DlgFrm::Cancel()
{
    if (AnyListOpen({ { kOwnPart, 20082 }, { kAgencyPart, 99021 }, { kOwnPart, 99027 } }))
        return;
    Finish(mrCancel);
}

void TD084DlgFrm::Help()
{
    THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/YA/YAD0.htm"));
}

void TD084DlgFrm::OpenD046()
{
    if (!collection() || !IsEnabled(kAgencyPart, 99004, 0))
        return;
    EditStampSettings(m_values.inshiKijun, m_values.moduleWidth, m_values.moduleAdj);
}

void TD084DlgFrm::Ctrl_Click(QObject *Sender)
{
    const long item = ItemOf(Sender);
    // The standard buttons are dealt with completely here; Ok and Cancel may already have finished
    // the dialog, so nothing more is done for them.
    if (item == 0 || StdButtonClick(Sender, kOkButtons))
        return;
    if (item == 20092 || item == 20096) {
        // Into the dialog's copy only: Cancel still gives nothing back.
        toValues();
    } else if (item == 99004) {
        OpenD046();
        return;
    }
    setEnabledStates();
}

void TD084DlgFrm::Ctrl_Change(QObject *Sender)
{
    const long item = ItemOf(Sender);
    if (item == 0)
        return;
    auto *w = qobject_cast<QWidget *>(Sender);
    // Changes are ignored while one of these lists is dropped down. ZelComboBox_CloseUp calls this
    // method again when it closes, and the final choice takes effect then.
    if ((item == 20082 || item == 99021 || item == 99027) && ListOpen(w))
        return;
    if (item == 20082)
        showNames(ListValue(kOwnPart, 20082));
    setEnabledStates();
}

void TD084DlgFrm::ZelComboBox_CloseUp(QObject *Sender)
{
    Ctrl_Change(Sender);
}

void TD084DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    PaymentNumberKey(Sender, Key);
    // Enter or Esc closing a dropped-down list: the states follow the choice.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape)
        && ListOpen(qobject_cast<QWidget *>(Sender))) {
        if (ItemOf(Sender) == 20082)
            showNames(ListValue(kOwnPart, 20082));
        setEnabledStates();
    }
}

void TD084DlgFrm::Ctrl_Exit(QObject *Sender)
{
    long section = 0;
    const long item = ItemOf(Sender, &section);
    if (section != kOwnPart)
        return;
    // Stores the typed names as soon as the field is left. If the operator switches from kind 3 to
    // 1 and back, showNames finds them in the copy again.
    if (item == 20104 || item == 20105) {
        toValues();
        return;
    }
    LeavePaymentNumber(Sender);
}

void TD084DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    StdKeys(key, shift, { { kOwnPart, 20082 }, { kAgencyPart, 99021 }, { kOwnPart, 99027 } });
}
