/*
 * Lets the operator choose which own-company details are printed, working on a private copy of the
 * caller's values. The caller sets the values before showing the dialog; the first FormShow builds
 * the screen, fills both lists and then selects the stored choices. Ok reads the controls back
 * into the copy and works out the summary flag, and Cancel leaves the copy as it was. GetValues
 * hands the copy over.
 */
#include "daily/D080/D083dlg.h"

#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace
{
constexpr long kOwnLists = 1, kOwnSwitches = 3, kOwnButtons = 4;

struct OwnSwitch {
    long item;
    quint8 StD080PrintInfo::*field;
};
// One table serves copying in, copying out, showing and reading back, so the four cannot drift
// apart.
constexpr OwnSwitch kOwnSwitchItems[] = {
    { 1002, &StD080PrintInfo::postNo },
    { 1010, &StD080PrintInfo::jshTntsh },
    { 3007, &StD080PrintInfo::telNo },
    { 3008, &StD080PrintInfo::faxNo },
    { 3192, &StD080PrintInfo::address },
};
} // namespace

TD083DlgFrm::TD083DlgFrm(QWidget *owner, TD080Proc *proc)
    : TScreenDlg(owner, QStringLiteral("自社情報の設定"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("D083DlgFrm"));
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
}

TD083DlgFrm::~TD083DlgFrm() = default;

// Copies only the fields of this dialog. The rest of m_values stays at its defaults and must not
// be used as a full set of print conditions.
void TD083DlgFrm::SetValues(const StD080PrintInfo &info)
{
    m_values.shosai = info.shosai;
    m_values.kouzaCd = info.kouzaCd;
    m_values.jshNmKind = info.jshNmKind;
    for (const OwnSwitch &s : kOwnSwitchItems)
        m_values.*s.field = info.*s.field;
}

void TD083DlgFrm::GetValues(StD080PrintInfo &info) const
{
    info.shosai = m_values.shosai;
    info.kouzaCd = m_values.kouzaCd;
    info.jshNmKind = m_values.jshNmKind;
    for (const OwnSwitch &s : kOwnSwitchItems)
        info.*s.field = m_values.*s.field;
}

void TD083DlgFrm::FormShow()
{
    TScreenDlg::FormShow();
    // Building and filling happen once. Showing the dialog again must not overwrite what has been
    // entered.
    if (m_shown)
        return;
    m_shown = true;
    if (!BuildScreen(QStringLiteral("D083")))
        return;
    GrowFor(kOwnButtons, 99003);
    fillNameList();
    fillAccountList();
    // The choices are selected by value, so both lists must have been filled before.
    SetListValue(kOwnLists, 3191, m_values.jshNmKind);
    SetListValue(kOwnLists, 1077, m_values.kouzaCd);
    for (const OwnSwitch &s : kOwnSwitchItems)
        SetChecked(kOwnSwitches, s.item, m_values.*s.field != 0);
    Enable(kOwnSwitches, 1010, false);
    Focus(kOwnLists, 3191);
}

void TD083DlgFrm::fillNameList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kOwnLists, 3191));
    if (!c)
        return;
    const QSignalBlocker quiet(c);
    c->clear();
    StCMP cmp;
    // If the company record cannot be read, an empty one stands in. The list then holds a blank
    // first entry and the entry for no printing.
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        cmp = StCMP();
    // Only the first line of each name.
    c->addItem(cmp.cKshNm1Jo.section(QLatin1Char('\n'), 0, 0).trimmed(), qlonglong(1));
    // The second name is offered only if there is one. The values 1, 2 and 0 are what jshNmKind
    // stores, so the position in the list does not matter.
    const QString second = cmp.cKshNm2Jo.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!second.isEmpty())
        c->addItem(second, qlonglong(2));
    c->addItem(QStringLiteral("印刷しない"), qlonglong(0));
}

void TD083DlgFrm::fillAccountList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kOwnLists, 1077));
    if (!c)
        return;
    const QSignalBlocker quiet(c);
    c->clear();
    QString name, err;
    qint64 code = 0;
    (void)m_proc->ReadJshKouzaList(code, name, err, true);
    while (m_proc->ReadJshKouzaList(code, name, err, false))
        c->addItem(name.trimmed(), qlonglong(code));
    // Reading may stop early on an error. It is shown, and the accounts read so far stay in the
    // list.
    if (err != kReadEofCode)
        ShowMsg(err);
    c->addItem(QStringLiteral("印刷しない"), qlonglong(0));
    (void)m_proc->ReadJshKouzaList(code, name, err, true);
}

void TD083DlgFrm::Ok()
{
    if (!m_gen)
        return;
    // A negative list value is stored as 0, which is the value of the entry for no printing.
    m_values.jshNmKind = qint32(qMax(0L, ListValue(kOwnLists, 3191)));
    m_values.kouzaCd = qint32(qMax(0L, ListValue(kOwnLists, 1077)));
    for (const OwnSwitch &s : kOwnSwitchItems)
        if (s.item != 1010)
            m_values.*s.field = Flag(kOwnSwitches, s.item);
    // The staff code does not count.
    const bool any = m_values.jshNmKind != 0 || m_values.kouzaCd != 0 || m_values.postNo || m_values.telNo
        || m_values.faxNo || m_values.address;
    // Example: with no name, no account and only telNo set the flag is 1; with only jshTntsh set
    // it is 0.
    m_values.shosai = any ? 1 : 0;
    Finish(mrOk);
}

void TD083DlgFrm::Cancel()
{
    // With a list dropped down, the dialog stays open.
    if (AnyListOpen({ { kOwnLists, 3191 }, { kOwnLists, 1077 } }))
        return;
    Finish(mrCancel);
}

void TD083DlgFrm::Help()
{
    THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/YA/YAC0.htm"));
}

void TD083DlgFrm::Ctrl_Click(QObject *Sender)
{
    (void)StdButtonClick(Sender, kOwnButtons);
}

void TD083DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    StdKeys(key, shift, { { kOwnLists, 3191 }, { kOwnLists, 1077 } });
}
