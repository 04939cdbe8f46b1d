/*
 * Shows a record of print conditions on a generated screen and writes the edits back into that
 * same record. FormShow keeps a copy of the record and fills the controls through toControls;
 * toRecord goes the other way, and both walk the tables that pair a control with a record field.
 * Some clicks and leaving a name field already store into the record while the dialog is open, so
 * undoing rests on m_cancelCopy, which Form_CloseQuery puts back unless OK ended the dialog. The
 * record and the slip kind must be set before the dialog is shown, because FormShow chooses the
 * screen and prepares the lists once.
 */
#include "daily/D040/D044dlg.h"

#include "daily/D040/D040prnjkn.h"
#include "daily/D040/D040proc.h"
#include "base/Cp932.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TabCtrlEx.h"
#include "daily/DailyLog.h"

#include <QComboBox>
#include <QLineEdit>

namespace
{
constexpr long kOwn = 2, kD044Switches = 3, kMessages = 4, kD044Buttons = 5, kCollect = 6, kD044Printer = 7, kAddr = 8,
               kPages = 10;
// Held in shrKigenDay whenever the deadline choice is not entry 1; toControls passes it to the
// date picker as 0.
constexpr int kNoDate = 99999999;

// Pairs a control with the record field it edits. Reading and storing use the same rows, so a
// field added to a table is both shown and kept.
struct TextItem {
    long section, item;
    QString StD040PrntJkn::*field;
    bool digits; // stored with every non-digit removed
};
// The rows marked true lose their separators when stored: "001-2" is kept as "0012".
const TextItem kOwnTexts[] = {
    { kOwn, 20076, &StD040PrntJkn::todofuken, false },
    { kOwn, 20077, &StD040PrntJkn::kouzaNo1, true },
    { kOwn, 20078, &StD040PrntJkn::kouzaNo2, true },
    { kOwn, 20079, &StD040PrntJkn::kouzaNo3, true },
    { kOwn, 20080, &StD040PrntJkn::shiseiNo1, false },
    { kOwn, 20081, &StD040PrntJkn::shiseiNo2, true },
};
// Used only when collection() holds. toRecord stores these texts without looking at the digits
// mark.
const TextItem kCollectTexts[] = {
    { kCollect, 99023, &StD040PrntJkn::kaishaCd, false },
    { kCollect, 99025, &StD040PrntJkn::printerMaker, false },
    { kCollect, 99026, &StD040PrntJkn::printerModel, false },
    { kD044Printer, 99028, &StD040PrntJkn::kaizoudo, false },
    { kD044Printer, 99029, &StD040PrntJkn::kyushi, false },
    { kD044Printer, 99030, &StD040PrntJkn::toner, false },
    { kAddr, 99034, &StD040PrntJkn::address1, false },
    { kAddr, 99035, &StD040PrntJkn::address2, false },
};
struct D044SwitchItem {
    long section, item;
    uint8_t StD040PrntJkn::*field;
};
const D044SwitchItem kD044SwitchItems[] = {
    { kD044Switches, 20093, &StD040PrntJkn::prtKngk },
    { kD044Switches, 20094, &StD040PrntJkn::prtDnpyNo },
    { kD044Switches, 20095, &StD040PrntJkn::prtDate },
    { kMessages, 20096, &StD040PrntJkn::prtTsushin },
    { kMessages, 20097, &StD040PrntJkn::prtShrKigen },
};
} // namespace

TD044DlgFrm::TD044DlgFrm(QWidget *owner, TD040Proc *proc)
    : TScreenDlg(owner, QStringLiteral("払込取扱票の設定"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("D044DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
    resize(536, 348);
}

TD044DlgFrm::~TD044DlgFrm() = default;

void TD044DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    if (m_shown || !m_rec)
        return;
    m_shown = true;
    if (!BuildScreen(collection() ? m_screens.collectionScreen : m_screens.paymentScreen))
        return;
    // Taken before the lists and controls are filled, so the copy holds the record as the caller
    // handed it over.
    m_cancelCopy = std::make_unique<StD040PrntJkn>(*m_rec);
    // The lists must have their final entries before toControls selects the stored value among
    // them.
    prepareLists();
    GrowFor(kD044Buttons, 99003);
    // Ok accepts nothing but digits in the company code, so the input method is switched off for
    // that field.
    for (auto *edit : findChildren<QLineEdit *>()) {
        if (ItemOf(edit) == 99023)
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    toControls();
    setEnabledStates();
    Focus(kOwn, 20092, 0);
}

// Drops the second-name entry from the name list when the company has no second name. A record
// that already uses entry 2 keeps it, since its stored choice could not be shown otherwise.
void TD044DlgFrm::prepareLists()
{
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kOwn, 20082)); c && m_rec->kanyushaIndex != 2) {
        StCMP cmp;
        if (!m_proc->GetCmpData(cmp))
            qCWarning(lcDaily) << "own-company data not read";
        if (cmp.cKshNm2Jo.trimmed().isEmpty()) {
            const QSignalBlocker quiet(c);
            // Counting down keeps the indexes still to be visited valid while entries go. An entry
            // that carries no code is recognised by its position, index 1.
            for (int i = c->count() - 1; i >= 0; --i)
                if (c->itemData(i).toLongLong() == 2 || (!c->itemData(i).isValid() && i == 1))
                    c->removeItem(i);
            // The codes stay with their entries after a removal.
            const qint64 codes[] = { 1, 3 };
            // The entry for free names has moved from index 2 to index 1 but must still report 3,
            // the value that fillNames, toRecord and setEnabledStates test for.
            for (int i = 0; i < c->count() && i < 2; ++i)
                c->setItemData(i, qlonglong(codes[i]));
        }
    }
    if (collection())
        PrepareCollectionScreen();
}

// Values 1 and 2 show the company's own name pairs, 3 the pair typed by the user; with another
// value the two fields keep their text.
void TD044DlgFrm::fillNames(long value)
{
    if (value == 1 || value == 2) {
        StCMP cmp;
        if (!m_proc->GetCmpData(cmp))
            qCWarning(lcDaily) << "own-company data not read";
        SetText(kOwn, 20104, value == 1 ? cmp.cKshNm1Jo : cmp.cKshNm2Jo);
        SetText(kOwn, 20105, value == 1 ? cmp.cKshNm1Ge : cmp.cKshNm2Ge);
    } else if (value == 3) {
        SetText(kOwn, 20104, m_rec->kanyushaNm1Free);
        SetText(kOwn, 20105, m_rec->kanyushaNm2Free);
    }
}

void TD044DlgFrm::toControls()
{
    const StD040PrntJkn &r = *m_rec;
    SetChecked(kOwn, 20092, r.jshKoyu != 0);
    SetListValue(kOwn, 20082, r.kanyushaIndex);
    fillNames(r.kanyushaIndex);
    for (const TextItem &t : kOwnTexts)
        SetText(t.section, t.item, r.*t.field);
    for (const D044SwitchItem &s : kD044SwitchItems)
        SetChecked(s.section, s.item, r.*s.field != 0);
    for (int n = 0; n < 7; ++n)
        SetText(kMessages, 20085 + n, r.tsushin[size_t(n)]);
    if (!collection())
        return;
    SetListIndex(kCollect, 99021, r.shrKigenIndex);
    if (auto *d = qobject_cast<TDTPickerEx *>(Ctrl(kCollect, 13032)))
        d->SetDateByValue(r.shrKigenDay == kNoDate ? 0 : r.shrKigenDay);
    for (const TextItem &t : kCollectTexts)
        SetText(t.section, t.item, r.*t.field);
    SetListIndex(kOwn, 99027, r.mtKshIndex);
    SetChecked(kAddr, 99032, r.noIraininAddr != 0, 1);
    // A number is proposed only when the record has no data ID and the field can be edited;
    // otherwise the stored text is shown as it is, even if empty.
    if (Has(kCollect, 3195))
        SetText(kCollect, 3195,
            r.dataId.trimmed().isEmpty() && IsEnabled(kCollect, 3195) ? proposeDataId() : r.dataId);
}

QString TD044DlgFrm::proposeDataId()
{
    QStringList used;
    QString err;
    // Unread, the proposal may be taken: the confirmation reads the list again and refuses it.
    if (!m_proc->ReadCmpDbList(used, err))
        qCWarning(lcDaily) << "D044: data IDs of the other companies not read:" << err;
    return d04x::ProposeDataId(used);
}

// Copies the controls into the record without checking them; Ok does the checks afterwards and
// takes the edits back if one fails. It also runs from Ctrl_Click and Ctrl_Exit, so it must cope
// with half-finished input.
void TD044DlgFrm::toRecord()
{
    StD040PrntJkn &r = *m_rec;
    r.jshKoyu = Flag(kOwn, 20092);
    if (Has(kOwn, 20082))
        r.kanyushaIndex = int16_t(ListValue(kOwn, 20082));
    r.kanyushaNm1Sel = cp932::cut(Text(kOwn, 20104), 40);
    r.kanyushaNm2Sel = cp932::cut(Text(kOwn, 20105), 20);
    // The Sel pair holds whatever is on show, the Free pair only what was typed under entry 3.
    // Choosing a company name therefore leaves the typed names in place for a later return to
    // entry 3.
    if (r.kanyushaIndex == 3) {
        r.kanyushaNm1Free = r.kanyushaNm1Sel;
        r.kanyushaNm2Free = r.kanyushaNm2Sel;
    }
    for (const TextItem &t : kOwnTexts) {
        const QString v = Text(t.section, t.item);
        r.*t.field = t.digits ? d04x::DigitsOnly(v) : v;
    }
    for (const D044SwitchItem &s : kD044SwitchItems)
        r.*s.field = Flag(s.section, s.item);
    for (int n = 0; n < 7; ++n)
        r.tsushin[size_t(n)] = cp932::cut(Text(kMessages, 20085 + n), 60);
    if (!collection())
        return;
    r.shrKigenIndex = int16_t(qMax(0, ListIndex(kCollect, 99021)));
    // Reset first, so a date left in the picker is not kept for another deadline choice. If entry
    // 1 is chosen but the picker is absent, this value remains and Ok refuses it.
    r.shrKigenDay = kNoDate;
    if (r.shrKigenIndex == 1)
        if (auto *d = qobject_cast<TDTPickerEx *>(Ctrl(kCollect, 13032)))
            r.shrKigenDay = d->GetDateByValue();
    for (const TextItem &t : kCollectTexts)
        r.*t.field = Text(t.section, t.item);
    r.mtKshIndex = int16_t(qMax(0, ListIndex(kOwn, 99027)));
    const QString id = Text(kCollect, 3195).trimmed();
    // Brought to at least two digits: "7" becomes "07" and "12" stays "12". An empty field stays
    // empty, which checkDataId can then report.
    if (!id.isEmpty())
        r.dataId = QString::asprintf("%02d", int(std::strtol(id.toLatin1().constData(), nullptr, 10)));
    else
        r.dataId.clear();
    r.noIraininAddr = Flag(kAddr, 99032, 1);
}

// Derives the enabled states from the current check boxes and lists, not from the record, so it
// can run after a change that has not been stored yet. The name fields open for typing only with
// the own-company switch on and entry 3 chosen.
void TD044DlgFrm::setEnabledStates()
{
    if (!m_gen)
        return;
    const bool own = Checked(kOwn, 20092);
    for (long item : { 20082L, 20076L, 20077L, 20078L, 20079L, 20080L, 20081L })
        Enable(kOwn, item, own);
    const bool free = own && ListValue(kOwn, 20082) == 3;
    Enable(kOwn, 20104, free);
    Enable(kOwn, 20105, free);
    const bool lines = Checked(kMessages, 20096);
    for (long item = 20085; item <= 20091; ++item)
        Enable(kMessages, item, lines);
    Enable(kMessages, 20097, lines);
    if (!collection())
        return;
    Enable(kCollect, 13032, ListIndex(kCollect, 99021) == 1);
    const bool hidden = Checked(kAddr, 99032, 1);
    Enable(kAddr, 99034, hidden);
    Enable(kAddr, 99035, hidden);
    Enable(kCollect, 99004, m_kind == 2);
}

// Expects toRecord to have run, since it tests the ID in the record. A screen without the field
// clears the ID and accepts; a disabled field accepts and leaves the ID alone. Messages are shown
// here, so the caller must not show the returned code again.
QString TD044DlgFrm::checkDataId(bool &shown)
{
    shown = false;
    QWidget *edit = Ctrl(kCollect, 3195);
    if (!edit || !IsDefinedVisible(kCollect, 3195)) {
        m_rec->dataId.clear();
        return QString();
    }
    if (!edit->isEnabled())
        return QString();
    if (m_rec->dataId.isEmpty()) {
        shown = true;
        ShowMsg(msg("E_EMPTY_DATAID"));
        return msg("E_EMPTY_DATAID");
    }
    // IDs are compared as numbers, so a stored "7" and an entered "07" count as the same.
    const int mine = m_rec->dataId.toInt();
    QStringList used;
    QString err;
    if (m_proc->ReadCmpDbList(used, err)) {
        for (const QString &id : used) {
            if (id.trimmed().toInt() == mine) {
                shown = true;
                ShowMsg(msg("E_USED_DATAID"), { m_rec->dataId });
                return msg("E_USED_DATAID");
            }
        }
    } else if (!err.isEmpty()) {
        shown = true;
        ShowMsg(err);
        return err;
    }
    QString stored;
    err.clear();
    if (m_proc->ReadDataId(stored, err)) {
        // Replacing an ID that is already stored needs a yes; any other answer is returned as a
        // refusal.
        if (!stored.trimmed().isEmpty() && stored.trimmed().toInt() != mine) {
            shown = true;
            if (Ask(msg("W_CHANGE_DATAID")) != mrYes)
                return msg("W_CHANGE_DATAID");
        }
    } else if (!err.isEmpty()) {
        shown = true;
        ShowMsg(err);
        return err;
    }
    return QString();
}

void TD044DlgFrm::Ok()
{
    if (!m_rec || !m_gen)
        return;
    if (!CheckPaymentNumbers(kOwn))
        return;
    // Taken here and not from m_cancelCopy: a refused OK undoes just this store, while stamp
    // settings and stores made earlier in the dialog survive.
    const StD040PrntJkn before = *m_rec;
    toRecord();
    StD040PrntJkn &r = *m_rec;
    if (collection()) {
        if (auto *tab = qobject_cast<TTabCtrlEx *>(Ctrl(kPages, 99006)); tab && tab->currentIndex() == 1)
            (void)m_gen->SetValue(0, kPages, 99006, 1, -1, 0);
        // Puts the record back but leaves the controls as typed, so the user can correct the field
        // that receives the focus.
        const auto refuse = [&](const QString &code, long section, long item) {
            if (!code.isEmpty())
                ShowMsg(code);
            *m_rec = before;
            Focus(section, item);
        };
        if (r.shrKigenIndex == 1 && (r.shrKigenDay == 0 || r.shrKigenDay == kNoDate)) {
            refuse(msg("E_CLOSEDATE_NOTHING"), kCollect, 13032);
            return;
        }
        const QString code = r.kaishaCd.trimmed();
        // Any character that DigitsOnly would remove makes the two texts differ: "12-3" gives
        // "123" and is refused.
        if (code.isEmpty() || d04x::DigitsOnly(r.kaishaCd) != r.kaishaCd) {
            refuse(msg("E_COMPANYCODE_NOTHING"), kCollect, 99023);
            return;
        }
        bool shown = false;
        if (!checkDataId(shown).isEmpty()) {
            refuse(QString(), kCollect, 3195);
            return;
        }
    }
    // The flag tells whether the slip has anything to print: one switch, name, number or message
    // line is enough. The collection forms set it regardless.
    bool any = r.jshKoyu == 1 || !r.kanyushaNm1Sel.isEmpty() || !r.kanyushaNm2Sel.isEmpty()
        || !r.todofuken.isEmpty() || !r.kouzaNo1.isEmpty() || !r.kouzaNo2.isEmpty() || !r.kouzaNo3.isEmpty()
        || !r.shiseiNo1.isEmpty() || !r.shiseiNo2.isEmpty() || r.prtKngk == 1 || r.prtDnpyNo == 1
        || r.prtDate == 1 || r.prtTsushin == 1 || r.prtShrKigen == 1;
    for (const QString &line : r.tsushin)
        any = any || !line.isEmpty();
    r.furikomiFlag = any || collection() ? 1 : 0;
    Finish(mrOk);
}

// With one of these lists open the dialog stays, so the key that closes a list does not also
// discard the edits.
void TD044DlgFrm::Cancel()
{
    if (AnyListOpen({ { kOwn, 20082 }, { kCollect, 99021 }, { kOwn, 99027 } }))
        return;
    Finish(mrCancel);
}

void TD044DlgFrm::Help()
{
    THHMgr::Instance()->OpenTopicEx(m_screens.paymentHelp);
}

// The settings go straight into the record, and cancelling this dialog afterwards still undoes
// them through m_cancelCopy.
void TD044DlgFrm::OpenInshiDlg()
{
    if (!IsEnabled(kCollect, 99004, 0))
        return;
    EditStampSettings(m_rec->inshiKijun, m_rec->moduleWidth, m_rec->moduleAdj);
}

// The one place that undoes edits, reached by Cancel and the close box alike. Without a copy the
// screen was not built and the record is left alone.
void TD044DlgFrm::Form_CloseQuery(QObject *, bool &CanClose)
{
    CanClose = true;
    if (ModalResult() != mrOk && m_cancelCopy && m_rec)
        *m_rec = *m_cancelCopy;
}

void TD044DlgFrm::Ctrl_Click(QObject *Sender)
{
    const long item = ItemOf(Sender);
    if (item == 0 || StdButtonClick(Sender, kD044Buttons))
        return;
    if (item == 20092 || item == 20096) {
        // Stores what was typed before the switch changes which fields are enabled.
        if (m_shown)
            toRecord();
        setEnabledStates();
    } else if (item == 99032) {
        setEnabledStates();
    } else if (item == 99004) {
        OpenInshiDlg();
    }
}

void TD044DlgFrm::Ctrl_Change(QObject *Sender)
{
    const long item = ItemOf(Sender);
    if (item == 0)
        return;
    if (item == 20082) {
        // While the user moves through the open list the names stay as they are; Ctrl_KeyDown and
        // ZelComboBox_CloseUp fill them once the choice is made.
        if (ListOpen(Ctrl(kOwn, 20082)))
            return;
        fillNames(ListValue(kOwn, 20082));
    } else if ((item == 99021 || item == 99027) && ListOpen(qobject_cast<QWidget *>(Sender))) {
        return;
    }
    setEnabledStates();
}

void TD044DlgFrm::ZelComboBox_CloseUp(QObject *Sender)
{
    if (ItemOf(Sender) == 20082)
        fillNames(ListValue(kOwn, 20082));
    setEnabledStates();
}

void TD044DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    PaymentNumberKey(Sender, Key);
    const long item = ItemOf(Sender);
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape)
        && (item == 20082 || item == 99021) && ListOpen(qobject_cast<QWidget *>(Sender))) {
        if (item == 20082)
            fillNames(ListValue(kOwn, 20082));
        setEnabledStates();
    }
}

// Leaving a name field stores it at once, so that free names are in the record before another list
// entry overwrites the text on show.
void TD044DlgFrm::Ctrl_Exit(QObject *Sender)
{
    const long item = ItemOf(Sender);
    if (item == 20104 || item == 20105)
        toRecord();
    else
        LeavePaymentNumber(Sender);
}

void TD044DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    StdKeys(key, shift, { { kOwn, 20082 }, { kCollect, 99021 }, { kOwn, 99027 } });
}
