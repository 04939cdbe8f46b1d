/*
 * Runs the modal settings dialog of a slip function, with the section and item numbers taken from
 * a SettingsScreen so that one class can serve several screens. FormShow has the logic object read
 * the stored settings, fills the controls from it and keeps a snapshot. Ok copies the controls
 * back and saves. Cancel copies them back too, but only to compare them with the snapshot, and
 * then reads the stored settings again. m_shown stays true while the dialog is undecided, which
 * makes closing the window go through Cancel.
 */
#include "daily/SlipSettingsDlg.h"

#include "daily/SlipProc.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/dialogs/TYB30DlgFrm.h"
#include "platform/dialogs/YA10Search.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TNameMgr.h"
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

int num(const QString &text)
{
    return text.trimmed().toInt();
}

} // namespace

TSlipSettingsDlg::TSlipSettingsDlg(QWidget *owner, TSlipProc *proc, const SettingsScreen &def)
    : TScreenDlg(owner, QStringLiteral("機能設定"))
    , m_proc(proc)
    , m_def(def)
{
    setObjectName(QLatin1String(def.screen) + QStringLiteral("DlgFrm"));
    resize(560, 460);
}

// Ends the message helper that FormShow set up with InitErr; a dialog that was never shown has
// none.
TSlipSettingsDlg::~TSlipSettingsDlg()
{
    if (m_mm)
        m_mm->TermErr();
}

bool TSlipSettingsDlg::checked(long kind, long item) const
{
    auto *box = qobject_cast<QCheckBox *>(Ctrl(kind, item, 1));
    return box && box->isChecked();
}

void TSlipSettingsDlg::setChecked(long kind, long item, bool on)
{
    if (auto *box = qobject_cast<QCheckBox *>(Ctrl(kind, item, 1)))
        box->setChecked(on);
}

// The generator holds list values times 10000: 20000 comes back as "2". An empty result means the
// value could not be read, and ScreenToSettings then leaves the setting as it was.
QString TSlipSettingsDlg::listValue(long kind, long item) const
{
    qint64 v = 0;
    if (!m_gen || m_gen->GetValue(0, kind, item, 1, -1, v) != 0)
        return QString();
    return QString::number(v / 10000);
}

// The reverse scaling: "2" is set as 20000, and an empty or non-numeric text as 0.
void TSlipSettingsDlg::setListValue(long kind, long item, const QString &value)
{
    if (m_gen)
        (void)m_gen->SetValue(0, kind, item, 1, -1, qint64(num(value)) * 10000);
}

long TSlipSettingsDlg::orderSetting() const
{
    return m_proc->Settings().sortSetting;
}

const QList<SettingsScreen::Check> &TSlipSettingsDlg::checkSettings() const
{
    return m_def.checkItems;
}

bool TSlipSettingsDlg::edition4()
{
    return TNameMgr::Instance()->ConsumerEdition();
}

// Tells FormKeyDown and Cancel that Escape belongs to an open list and not to the dialog. An item
// number of 0, as on a screen without patterns, is skipped.
bool TSlipSettingsDlg::anyListOpen() const
{
    for (const auto &[section, item] : { std::pair { m_def.lists, 1095L }, std::pair { m_def.lists, 1094L },
             std::pair { m_def.checks, 1233L }, std::pair { m_def.checks, 1576L },
             std::pair { m_def.checks, m_def.patternItem } })
        if (item && ListOpen(Ctrl(section, item)))
            return true;
    return false;
}

// The product search patterns: the plain search first, then the shown
// patterns of the item master; the stored one is chosen (the plain search
// when it names none).
void TSlipSettingsDlg::fillPatterns()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(m_def.checks, m_def.patternItem, 1));
    if (!c)
        return;
    // Clearing and refilling would otherwise send change signals for choices the operator never
    // made.
    const QSignalBlocker quiet(c);
    c->clear();
    c->addItem(QStringLiteral("かんたん商品検索"), 0);
    QList<std::pair<int, QString>> patterns;
    QString err;
    if (!ya10::searchPatterns(&patterns, &err)) {
        ShowMsg(err);
        return;
    }
    for (const auto &[code, name] : patterns)
        c->addItem(name, code);
    QString t;
    m_proc->GetKinouStt(4037, t);
    // The search goes by the pattern code stored as item data, not by position. An unset setting
    // reads as 0 and so finds the plain search; a code no longer in the list gives -1 and falls
    // back to it.
    const int at = c->findData(num(t));
    c->setCurrentIndex(at < 0 ? 0 : at);
}

void TSlipSettingsDlg::FormShow()
{
    TScreenDlg::FormShow();
    // A repeated show must not build the controls again or overwrite what has been entered.
    if (m_shown)
        return;
    m_shown = true;
    m_mm = std::make_unique<TMMHelper>();
    m_gen = std::make_unique<TSurfaceGenerator>();
    if (m_gen->CreateDisplay(QLatin1String(m_def.screen), 0, 0, this, false) != 0) {
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("0000E_OUTOFMEMORY"));
        // Cleared before the dialog ends, so that Form_Close does not run Cancel on a screen that
        // was never built.
        m_shown = false;
        SetModalResult(mrCancel);
        return;
    }
    GrowToScreen();
    // The order and layout lists of the screen hold their choices only (no empty first entry).
    m_mm->InitErr(win::RegisterWindow(this));
    QString err;
    if (!m_proc->ReadKinouStt(err) && !m_mm->DispErrMsg(err))
        return;
    SettingsToScreen();
    ApplyEnableRules();
    // Snapshot reads the logic object and not the controls, so it must follow ReadKinouStt and
    // come before any ScreenToSettings.
    m_opening = Snapshot();
    if (QWidget *first = Ctrl(m_def.lists, 1095, 1))
        first->setFocus();
}

void TSlipSettingsDlg::SettingsToScreen()
{
    QString t;
    for (long item : { 1095L, 1094L }) {
        m_proc->GetKinouStt(item, t);
        setListValue(m_def.lists, item, t);
    }
    for (int i : { 1, 4 }) {
        m_proc->GetKinouStt(i == 1 ? 4025 : 4026, t);
        (void)m_gen->SetText(0, m_def.texts, m_def.textItem, i, -1, t.trimmed());
    }
    for (const auto &c : checkSettings()) {
        m_proc->GetKinouStt(c.setting, t);
        // A null text means never stored and takes the default of the check; a stored "0" is not
        // null and clears the box even where the default is on.
        setChecked(m_def.checks, c.item, t.isNull() ? c.onWhenUnset : num(t) != 0);
    }
    m_proc->GetKinouStt(orderSetting(), t);
    setListValue(m_def.checks, 1233, num(t) == 0 ? QStringLiteral("1") : t);
    m_proc->GetKinouStt(4035, t);
    setListValue(m_def.checks, 1576, num(t) == 0 ? QStringLiteral("1") : t);
    if (m_def.patternItem)
        fillPatterns();
    m_proc->GetKinouStt(4033, t);
    setChecked(m_def.notices, m_def.notice1, num(t) != 0);
    m_proc->GetKinouStt(4034, t);
    setChecked(m_def.notices, m_def.notice2, num(t) != 0);
}

// Changes the logic object only; storing is left to HozonKinouStt in Ok. Lists and texts that
// cannot be read are passed over, so their settings keep the old value.
void TSlipSettingsDlg::ScreenToSettings()
{
    for (long item : { 1095L, 1094L }) {
        const QString v = listValue(m_def.lists, item);
        if (!v.isEmpty())
            m_proc->SetKinouStt(item, v);
    }
    for (int i : { 1, 4 }) {
        QString t;
        if (m_gen->GetText(0, m_def.texts, m_def.textItem, i, -1, t) == 0)
            m_proc->SetKinouStt(i == 1 ? 4025 : 4026, t);
    }
    for (const auto &c : checkSettings())
        m_proc->SetKinouStt(c.setting, QString::number(checked(m_def.checks, c.item) ? 1 : 0));
    for (const auto &[item, setting] : { std::pair { 1233L, orderSetting() }, std::pair { 1576L, 4035L } }) {
        const QString v = listValue(m_def.checks, item);
        if (!v.isEmpty())
            m_proc->SetKinouStt(setting, v);
    }
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(m_def.checks, m_def.patternItem, 1));
        c && m_def.patternItem && c->currentIndex() >= 0)
        m_proc->SetKinouStt(4037, QString::number(c->currentData().toInt()));
    m_proc->SetKinouStt(4033, QString::number(checked(m_def.notices, m_def.notice1) ? 1 : 0));
    m_proc->SetKinouStt(4034, QString::number(checked(m_def.notices, m_def.notice2) ? 1 : 0));
}

// The notices are open only while list 1094 stands at 1 or 2, and the second one also needs the
// first to be ticked. With 1094 at 2 and the first unticked, the second is cleared and disabled.
// Clearing is final: going back to 1 or 2 enables the first box again but does not restore its
// tick.
void TSlipSettingsDlg::ApplyEnableRules()
{
    const int numbering = num(listValue(m_def.lists, 1094));
    QWidget *notice = Ctrl(m_def.notices, m_def.notice1, 1);
    QWidget *changed = Ctrl(m_def.notices, m_def.notice2, 1);
    if (numbering == 1 || numbering == 2) {
        if (notice)
            notice->setEnabled(true);
        if (changed) {
            // On a screen without the first notice the second depends on the list alone.
            const bool on = !notice || checked(m_def.notices, m_def.notice1);
            if (!on)
                setChecked(m_def.notices, m_def.notice2, false);
            changed->setEnabled(on);
        }
        return;
    }
    setChecked(m_def.notices, m_def.notice1, false);
    setChecked(m_def.notices, m_def.notice2, false);
    if (notice)
        notice->setEnabled(false);
    if (changed)
        changed->setEnabled(false);
}

StSlipSettings TSlipSettingsDlg::Snapshot() const
{
    StSlipSettings s;
    QString t;
    // Check settings never stored count with their default, because ScreenToSettings writes the
    // shown state as 1 or 0. Read as plain 0, an untouched box that is on by default would look
    // like a change in Cancel.
    auto get = [&](long code) {
        m_proc->GetKinouStt(code, t);
        // A mark never stored reads as the screen shows it.
        if (t.isNull())
            for (const auto &c : checkSettings())
                if (c.setting == code)
                    return c.onWhenUnset ? 1 : 0;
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
    // Fixed at 0 without a pattern list, so that this field cannot differ between two snapshots.
    s.s4037 = m_def.patternItem ? get(4037) : 0;
    return s;
}

void TSlipSettingsDlg::Ok()
{
    auto *layout = qobject_cast<QComboBox *>(Ctrl(m_def.checks, 1576, 1));
    const int pos = layout ? layout->currentIndex() : -1;
    // The position is 0-based and the setting starts at 1: position 2 is setting 3. The question
    // comes only when the third layout is newly chosen, not when it was already set at opening.
    // Answer 7 returns before ScreenToSettings, so the logic object is still untouched and the
    // dialog stays open.
    if (pos == 2 && pos + 1 != m_opening.s4035 && !(m_def.edition4Quiet && edition4())) {
        StCMP cmp;
        if (!TCmpMgr::Instance()->ReLoad() || TCmpMgr::Instance()->GetCmpData(cmp) != 0)
            qCWarning(lcDaily) << "own-company data not read";
        if ((cmp.iTitleKmkUm1 == 1 || cmp.iTitleKmkUm2 == 1 || cmp.iTitleKmkUm3 == 1)
            && TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QLatin1String(m_def.layoutMsg)) == 7)
            return;
    }
    ScreenToSettings();
    // Both passes must get through before the dialog closes. If one fails and DispErrMsg returns
    // false, the dialog stays open with m_shown still true, and a later Cancel compares against
    // the same m_opening.
    for (short pass : { short(1), short(0) }) {
        QString err;
        if (!m_proc->HozonKinouStt(pass, err) && !m_mm->DispErrMsg(err))
            return;
    }
    // Must come before SetModalResult, or the close that follows would be taken for an undecided
    // one and run Cancel.
    m_shown = false;
    SetModalResult(mrOk);
}

void TSlipSettingsDlg::Cancel()
{
    if (anyListOpen())
        return;
    // The comparison needs the screen's values in the logic object, since Snapshot looks only
    // there; ReadKinouStt below takes them out again.
    ScreenToSettings();
    const StSlipSettings now = Snapshot();
    // A copy is adjusted, so m_opening stays as read if the operator goes back to the dialog.
    // Example: a stored order of 0 is shown and written back as 1, and opening is raised to 1, so
    // nothing has changed; choosing 2 still differs from 1.
    StSlipSettings opening = m_opening;
    // A stored 0 of the order or the layout is shown as the first choice: not a change.
    int StSlipSettings::*order = orderSetting() == 4030 ? &StSlipSettings::s4030 : &StSlipSettings::s4032;
    if (opening.*order == 0 && now.*order != 0)
        opening.*order = 1;
    if (opening.s4035 == 0 && now.s4035 != 0)
        opening.s4035 = 1;
    if (!(opening == now)
        && TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QLatin1String(m_def.changedMsg)) == 7)
        return;
    // Nothing of a cancelled dialog stays in the logic object.
    QString err;
    if (!m_proc->ReadKinouStt(err))
        qCWarning(lcDaily) << "settings dialog: function settings not read again:" << err;
    m_shown = false;
    SetModalResult(mrCancel);
}

void TSlipSettingsDlg::Help()
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(QStringLiteral("::/D/%1.htm").arg(QLatin1String(m_def.screen)));
}

void TSlipSettingsDlg::Form_Close(QObject *Sender, TCloseAction &Action)
{
    // Closing the window counts as Cancel. Cancel clears m_shown only when it goes through, so a
    // value still true means that the operator stays or a list is open, and caNone keeps the
    // window.
    if (m_shown) {
        Cancel();
        if (m_shown) {
            Action = caNone;
            return;
        }
    }
    TScreenDlg::Form_Close(Sender, Action);
}

void TSlipSettingsDlg::Ctrl_Click(QObject *Sender)
{
    const long item = ItemOf(Sender);
    if (item == m_def.notice1) {
        ApplyEnableRules();
        return;
    }
    switch (item) {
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
        if (m_def.layoutOwner)
            OpenLayoutDlg();
        break;
    default:
        break;
    }
}

void TSlipSettingsDlg::Ctrl_Enter(QObject *Sender)
{
    TScreenDlg::Ctrl_Enter(Sender);
    // Without the generator listValue is empty, which the rules would read as 0 and so clear both
    // notices.
    if (m_gen)
        ApplyEnableRules();
}

void TSlipSettingsDlg::Ctrl_Change(QObject *Sender)
{
    TScreenDlg::Ctrl_Change(Sender);
    const long item = ItemOf(Sender);
    // Only these two controls feed the enable rules.
    if (item == 1094 || item == m_def.notice1)
        ApplyEnableRules();
}

void TSlipSettingsDlg::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // F5 does the same as button 99004. The key is set to 0 so that it is not handled a second
    // time.
    if (m_def.layoutOwner && key == Qt::Key_F5 && KeysOn(shift)) {
        key = 0;
        OpenLayoutDlg();
        return;
    }
    // Returns with the key unchanged, leaving Escape to the open list; StdKeys is not reached.
    if (key == Qt::Key_Escape && anyListOpen())
        return;
    StdKeys(key, shift, {});
}

void TSlipSettingsDlg::OpenLayoutDlg()
{
    auto *layout = qobject_cast<QComboBox *>(Ctrl(m_def.checks, 1576, 1));
    auto dlg = std::make_unique<TYB30DlgFrm>(this);
    // Passes the layout now chosen on the screen, even if not yet saved; m_layout stands in when
    // the screen has no such list.
    dlg->SetParameters(QLatin1String(m_def.layoutOwner), layout ? layout->currentIndex() : m_layout);
    if (LayoutRunner)
        (void)LayoutRunner(dlg.get());
    else
        (void)ShowModalForm(dlg.get());
}
