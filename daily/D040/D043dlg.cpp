/*
 * Lets the user choose which details of the own company a slip shows, editing the caller's record
 * in place. The record, the screen names and the form information must be set before the dialog is
 * shown. FormShow keeps a copy of the record, fills the name and account lists and sets the
 * controls. Ok writes the controls back; closing in any other way restores the copy in
 * Form_CloseQuery.
 */
#include "daily/D040/D043dlg.h"

#include "daily/D040/D040prnjkn.h"
#include "daily/D040/D040proc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/PrtTypes.h"
#include "daily/DailyLog.h"

#include <QComboBox>

namespace
{
constexpr long kD043Lists = 1, kSwitches = 3, kD043Buttons = 4;

// One row per check box; showing, enabling, storing and the test in Ok all loop over this table.
struct Switch {
    long item;
    uint8_t StD040PrntJkn::*field;
};
constexpr Switch kSwitchItems[] = {
    { 1002, &StD040PrntJkn::postNo },
    { 3007, &StD040PrntJkn::telNo },
    { 1010, &StD040PrntJkn::tntshNm },
    { 3192, &StD040PrntJkn::address },
    { 3008, &StD040PrntJkn::faxNo },
};
} // namespace

TD043DlgFrm::TD043DlgFrm(QWidget *owner, TD040Proc *proc)
    : TScreenDlg(owner, QStringLiteral("詳細設定"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("D043DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
    resize(536, 348);
}

TD043DlgFrm::~TD043DlgFrm() = default;

void TD043DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    // The set-up runs once. A second pass would replace the user's entries with the record's
    // values.
    if (m_shown || !m_rec)
        return;
    m_shown = true;
    if (!BuildScreen(m_screens.optionScreen))
        return;
    // Taken before any control can change the record. If the screen could not be built there is no
    // copy, and closing leaves the record alone.
    m_cancelCopy = std::make_unique<StD040PrntJkn>(*m_rec);
    GrowFor(kD043Buttons, 99003);
    fillNameList();
    fillAccountList();
    // The lists must be filled by now, since these values select among their entries.
    SetListValue(kD043Lists, 3191, m_rec->jshNmIndex);
    SetListValue(kD043Lists, 1077, m_rec->jshKouzaEDPNo);
    for (const Switch &s : kSwitchItems)
        SetChecked(kSwitches, s.item, (*m_rec).*s.field != 0);
    setEnabledStates();
    Focus(kD043Lists, 3191);
}

void TD043DlgFrm::fillNameList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kD043Lists, 3191));
    if (!c)
        return;
    // Keeps the combo box from sending change signals while it is emptied and refilled.
    const QSignalBlocker quiet(c);
    c->clear();
    StCMP cmp;
    if (!m_proc->GetCmpData(cmp))
        qCWarning(lcDaily) << "own-company data not read";
    // The entry values are those of jshNmIndex: 0 first name, 1 second name, 2 not printed. The
    // second is offered only if the company has one.
    c->addItem(cmp.cKshNm1Jo.trimmed(), qlonglong(0));
    if (!cmp.cKshNm2Jo.trimmed().isEmpty())
        c->addItem(cmp.cKshNm2Jo.trimmed(), qlonglong(1));
    c->addItem(QStringLiteral("印刷しない"), qlonglong(2));
}

void TD043DlgFrm::fillAccountList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kD043Lists, 1077));
    if (!c)
        return;
    const QSignalBlocker quiet(c);
    c->clear();
    long edp = 0;
    QString err;
    (void)m_proc->ReadJshKouza(0, edp, err);
    // Each turn reads the next account. ReadJshKouza writes the account's number into edp, so it
    // is set back to 0 before each call.
    for (;;) {
        edp = 0;
        err.clear();
        const QString name = m_proc->ReadJshKouza(1, edp, err);
        // An empty name with an error ends the list. End of file is the normal end and stays
        // silent; other errors are shown. An account that merely has no name is still listed.
        if (name.isEmpty() && !err.isEmpty()) {
            if (err != QLatin1String("0-0-Z000N_READ_EOF"))
                ShowMsg(err);
            break;
        }
        c->addItem(name, qlonglong(edp));
    }
    (void)m_proc->ReadJshKouza(0, edp, err);
    // Value 0 matches a jshKouzaEDPNo of 0, no account.
    c->addItem(QStringLiteral("印刷しない"), qlonglong(0));
}

void TD043DlgFrm::setEnabledStates()
{
    // The form says whether it has places for the own company's details; an
    // unreadable form offers them all.
    bool details = true;
    if (m_info) {
        QString err;
        if (const auto form = prtform::Load(m_info->cYoshikiCd.trimmed(), err))
            details = form->slip.ownDetails;
        else
            qCWarning(lcDaily) << "print form not read:" << m_info->cYoshikiCd.trimmed() << err;
    }
    Enable(kD043Lists, 1077, details);
    for (const Switch &s : kSwitchItems)
        Enable(kSwitches, s.item, details);
    // The name can be chosen whatever the form says.
    Enable(kD043Lists, 3191, true);
}

void TD043DlgFrm::store()
{
    StD040PrntJkn &r = *m_rec;
    r.jshNmIndex = int16_t(ListValue(kD043Lists, 3191));
    // Cleared first, so that choice 2 leaves both name lines empty.
    r.jshNm1.clear();
    r.jshNm2.clear();
    if (r.jshNmIndex == 0 || r.jshNmIndex == 1) {
        StCMP cmp;
        if (!m_proc->GetCmpData(cmp))
            qCWarning(lcDaily) << "own-company data not read";
        r.jshNm1 = (r.jshNmIndex == 0 ? cmp.cKshNm1Jo : cmp.cKshNm2Jo).trimmed();
        r.jshNm2 = (r.jshNmIndex == 0 ? cmp.cKshNm1Ge : cmp.cKshNm2Ge).trimmed();
    }
    // A negative list value becomes 0, that is, no account.
    r.jshKouzaEDPNo = int32_t(qMax(0L, ListValue(kD043Lists, 1077)));
    for (const Switch &s : kSwitchItems)
        r.*s.field = Flag(kSwitches, s.item);
}

void TD043DlgFrm::Ok()
{
    if (!m_rec || !m_gen)
        return;
    store();
    StD040PrntJkn &r = *m_rec;
    // The flag is 0 only if no name, no account and no switch is chosen; the telephone switch
    // alone makes it 1.
    bool any = r.jshNmIndex != 2 || r.jshKouzaEDPNo != 0;
    for (const Switch &s : kSwitchItems)
        any = any || r.*s.field == 1;
    r.shosaiFlag = any ? 1 : 0;
    Finish(mrOk);
}

void TD043DlgFrm::Cancel()
{
    // While one of the lists is open, Cancel does nothing, so the dialog does not close underneath
    // it.
    if (AnyListOpen({ { kD043Lists, 3191 }, { kD043Lists, 1077 } }))
        return;
    Finish(mrCancel);
}

void TD043DlgFrm::Help()
{
    THHMgr::Instance()->OpenTopicEx(m_screens.optionHelp);
}

void TD043DlgFrm::Form_CloseQuery(QObject *, bool &CanClose)
{
    CanClose = true;
    // Any result but mrOk undoes the edits, including closing the window without a button.
    if (ModalResult() != mrOk && m_cancelCopy && m_rec)
        *m_rec = *m_cancelCopy;
}

void TD043DlgFrm::Ctrl_Click(QObject *Sender)
{
    (void)StdButtonClick(Sender, kD043Buttons);
}

void TD043DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The two lists are named here for the same reason as in Cancel: keys may belong to an open
    // list.
    StdKeys(key, shift, { { kD043Lists, 3191 }, { kD043Lists, 1077 } });
}
