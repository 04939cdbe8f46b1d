#include "daily/D040/D041dlg.h"

#include "daily/SlipProc.h"
#include "platform/dialogs/TYB30DlgFrm.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/win/WinMessages.h"
#include "daily/DailyLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace
{

// Sections of screen "D041".
constexpr long kLists = 1, kButtons = 2, kTexts = 3, kChecks = 4, kNotices = 5, kLayoutBtn = 6;
// The lists of the dialog (Esc only closes one that is dropped down).
const std::initializer_list<std::pair<long, long>> kListItems
    = { { kLists, 1095 }, { kLists, 1094 }, { kChecks, 1233 }, { kChecks, 1576 } };

// Settings 4027 to 4031 and their check boxes.
// clang-format off
constexpr struct { long setting, item; } kCheckSettings[] = {
    {4027, 20055}, {4028, 20056}, {4029, 20057}, {4030, 20058}, {4031, 20059},
};
// clang-format on

int num(const QString &text)
{
    return text.trimmed().toInt();
}

} // namespace

TD041DlgFrm::TD041DlgFrm(QWidget *owner, TSlipProc *proc)
    : TD04xDlg(owner, QStringLiteral("機能設定"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("D041DlgFrm"));
    resize(560, 460);
}

TD041DlgFrm::~TD041DlgFrm()
{
    if (m_mm)
        m_mm->TermErr();
}

bool TD041DlgFrm::checked(long kind, long item) const
{
    auto *box = qobject_cast<QCheckBox *>(Ctrl(kind, item, 1));
    return box && box->isChecked();
}

void TD041DlgFrm::setChecked(long kind, long item, bool on)
{
    if (auto *box = qobject_cast<QCheckBox *>(Ctrl(kind, item, 1)))
        box->setChecked(on);
}

QString TD041DlgFrm::listValue(long kind, long item) const
{
    qint64 v = 0;
    if (!m_gen || m_gen->GetValue(0, kind, item, 1, -1, v) != 0)
        return QString();
    return QString::number(v / 10000);
}

void TD041DlgFrm::setListValue(long kind, long item, const QString &value)
{
    if (m_gen)
        (void)m_gen->SetValue(0, kind, item, 1, -1, qint64(num(value)) * 10000);
}

void TD041DlgFrm::FormShow()
{
    TD04xDlg::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    m_mm = std::make_unique<TMMHelper>();
    m_gen = std::make_unique<TSurfaceGenerator>();
    if (m_gen->CreateDisplay(QStringLiteral("D041"), 0, 0, this, false) != 0) {
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("0000E_OUTOFMEMORY"));
        m_shown = false;
        SetModalResult(mrCancel);
        return;
    }
    // The order and layout lists of the screen hold their choices only (no empty first entry).
    m_mm->InitErr(win::RegisterWindow(this));
    QString err;
    if (!m_proc->ReadKinouStt(err) && !m_mm->DispErrMsg(err))
        return;
    SettingsToScreen();
    ApplyEnableRules();
    m_opening = Snapshot();
    if (QWidget *first = Ctrl(kLists, 1095, 1))
        first->setFocus();
}

void TD041DlgFrm::SettingsToScreen()
{
    QString t;
    for (long item : { 1095L, 1094L }) {
        m_proc->GetKinouStt(item, t);
        setListValue(kLists, item, t);
    }
    for (int i : { 1, 4 }) {
        m_proc->GetKinouStt(i == 1 ? 4025 : 4026, t);
        (void)m_gen->SetText(0, kTexts, 20054, i, -1, t.trimmed());
    }
    for (const auto &c : kCheckSettings) {
        m_proc->GetKinouStt(c.setting, t);
        setChecked(kChecks, c.item, num(t) != 0);
    }
    m_proc->GetKinouStt(4032, t);
    setListValue(kChecks, 1233, num(t) == 0 ? QStringLiteral("1") : t);
    m_proc->GetKinouStt(4035, t);
    setListValue(kChecks, 1576, num(t) == 0 ? QStringLiteral("1") : t);
    m_proc->GetKinouStt(4033, t);
    setChecked(kNotices, 20106, num(t) != 0);
    m_proc->GetKinouStt(4034, t);
    setChecked(kNotices, 20107, num(t) != 0);
}

void TD041DlgFrm::ScreenToSettings()
{
    for (long item : { 1095L, 1094L }) {
        const QString v = listValue(kLists, item);
        if (!v.isEmpty())
            m_proc->SetKinouStt(item, v);
    }
    for (int i : { 1, 4 }) {
        QString t;
        if (m_gen->GetText(0, kTexts, 20054, i, -1, t) == 0)
            m_proc->SetKinouStt(i == 1 ? 4025 : 4026, t);
    }
    for (const auto &c : kCheckSettings)
        m_proc->SetKinouStt(c.setting, QString::number(checked(kChecks, c.item) ? 1 : 0));
    for (const auto &[item, setting] : { std::pair { 1233L, 4032L }, std::pair { 1576L, 4035L } }) {
        const QString v = listValue(kChecks, item);
        if (!v.isEmpty())
            m_proc->SetKinouStt(setting, v);
    }
    m_proc->SetKinouStt(4033, QString::number(checked(kNotices, 20106) ? 1 : 0));
    m_proc->SetKinouStt(4034, QString::number(checked(kNotices, 20107) ? 1 : 0));
}

void TD041DlgFrm::ApplyEnableRules()
{
    const int numbering = num(listValue(kLists, 1094));
    QWidget *notice = Ctrl(kNotices, 20106, 1);
    QWidget *changed = Ctrl(kNotices, 20107, 1);
    if (numbering == 1 || numbering == 2) {
        if (notice)
            notice->setEnabled(true);
        if (changed) {
            const bool on = !notice || checked(kNotices, 20106);
            if (!on)
                setChecked(kNotices, 20107, false);
            changed->setEnabled(on);
        }
        return;
    }
    setChecked(kNotices, 20106, false);
    setChecked(kNotices, 20107, false);
    if (notice)
        notice->setEnabled(false);
    if (changed)
        changed->setEnabled(false);
}

StD041Snapshot TD041DlgFrm::Snapshot() const
{
    StD041Snapshot s;
    QString t;
    auto get = [&](long code) {
        m_proc->GetKinouStt(code, t);
        return num(t);
    };
    s.s1095 = get(1095);
    s.s1094 = get(1094);
    m_proc->GetKinouStt(4025, t);
    s.s4025 = t.trimmed();
    m_proc->GetKinouStt(4026, t);
    s.s4026 = t.trimmed();
    s.s4027 = get(4027);
    s.s4028 = get(4028);
    s.s4029 = get(4029);
    s.s4030 = get(4030);
    s.s4031 = get(4031);
    s.s4032 = get(4032);
    s.s4033 = get(4033);
    s.s4034 = get(4034);
    s.s4035 = get(4035);
    return s;
}

void TD041DlgFrm::Ok()
{
    auto *layout = qobject_cast<QComboBox *>(Ctrl(kChecks, 1576, 1));
    const int pos = layout ? layout->currentIndex() : -1;
    if (pos == 2 && pos + 1 != m_opening.s4035) {
        StCMP cmp;
        if (!TCmpMgr::Instance()->ReLoad() || TCmpMgr::Instance()->GetCmpData(cmp) != 0)
            qCWarning(lcDaily) << "own-company data not read";
        if ((cmp.iTitleKmkUm1 == 1 || cmp.iTitleKmkUm2 == 1 || cmp.iTitleKmkUm3 == 1)
            && TMsgMgr::Instance()->DispMsg(
                   win::RegisterWindow(this), QStringLiteral("D040W_NODISPLAY_TITKMK"))
                == 7)
            return;
    }
    ScreenToSettings();
    for (short pass : { short(1), short(0) }) {
        QString err;
        if (!m_proc->HozonKinouStt(pass, err) && !m_mm->DispErrMsg(err))
            return;
    }
    m_shown = false;
    SetModalResult(mrOk);
}

void TD041DlgFrm::Cancel()
{
    if (AnyListOpen(kListItems))
        return;
    ScreenToSettings();
    const StD041Snapshot now = Snapshot();
    StD041Snapshot opening = m_opening;
    // A stored 0 of the order or the layout is shown as the first choice: not a change.
    if (opening.s4032 == 0 && now.s4032 != 0)
        opening.s4032 = 1;
    if (opening.s4035 == 0 && now.s4035 != 0)
        opening.s4035 = 1;
    if (!(opening == now)
        && TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("D040N_FUNCUPDCHK")) == 7)
        return;
    // Nothing of a cancelled dialog stays in the logic object.
    QString err;
    if (!m_proc->ReadKinouStt(err))
        qCWarning(lcDaily) << "D041: function settings not read again:" << err;
    m_shown = false;
    SetModalResult(mrCancel);
}

void TD041DlgFrm::Help()
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(QStringLiteral("::/D/D041.htm"));
}

void TD041DlgFrm::Form_Close(QObject *Sender, TCloseAction &Action)
{
    if (m_shown) {
        Cancel();
        if (m_shown) {
            Action = caNone;
            return;
        }
    }
    TD04xDlg::Form_Close(Sender, Action);
}

void TD041DlgFrm::Ctrl_Click(QObject *Sender)
{
    switch (ItemOf(Sender)) {
    case 99001:
        Ok();
        break;
    case 99002:
        Cancel();
        break;
    case 99003:
        Help();
        break;
    case 99004:
        OpenLayoutDlg();
        break;
    case 20106:
        ApplyEnableRules();
        break;
    default:
        break;
    }
}

void TD041DlgFrm::Ctrl_Enter(QObject *Sender)
{
    TD04xDlg::Ctrl_Enter(Sender);
    if (m_gen)
        ApplyEnableRules();
}

void TD041DlgFrm::Ctrl_Change(QObject *Sender)
{
    TD04xDlg::Ctrl_Change(Sender);
    const long item = ItemOf(Sender);
    if (item == 1094 || item == 20106)
        ApplyEnableRules();
}

void TD041DlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_F5 && !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        key = 0;
        OpenLayoutDlg();
        return;
    }
    StdKeys(key, shift, kListItems);
}

void TD041DlgFrm::OpenLayoutDlg()
{
    auto *layout = qobject_cast<QComboBox *>(Ctrl(kChecks, 1576, 1));
    auto dlg = std::make_unique<TYB30DlgFrm>(this);
    dlg->SetParameters(QStringLiteral("D040"), layout ? layout->currentIndex() : m_layout);
    if (LayoutRunner)
        (void)LayoutRunner(dlg.get());
    else
        (void)ShowModalForm(dlg.get());
}
