#pragma once
// TD041DlgFrm: the function settings (機能設定) of the sales slip window,
// screen "D041".
//
// Shows the user's settings of the window's logic object (numbering 1094,
// 1095, the two texts 4025 / 4026, the check marks 4027 to 4031, the slip
// order 4032, the layout 4035 and the number notices 4033 / 4034), writes
// them back into the logic object and saves them through its settings
// object (check pass, then the real pass). OK (F12) closes with mrOk only
// after a save that stands; Esc asks before dropping changes and closes with
// mrCancel. The dialog keeps no settings of its own.

#include "daily/D04xdlg.h"

#include <QString>

#include <functional>
#include <memory>

class TMMHelper;
class TSlipProc;

// The settings as shown when the dialog opened (for the change test).
struct StD041Snapshot {
    int s1095 = 0;
    int s1094 = 0;
    QString s4025;
    QString s4026;
    int s4027 = 0, s4028 = 0, s4029 = 0, s4030 = 0, s4031 = 0, s4032 = 0, s4033 = 0, s4034 = 0, s4035 = 0;
    bool operator==(const StD041Snapshot &) const = default;
};

class TD041DlgFrm : public TD04xDlg
{
    Q_OBJECT

public:
    TD041DlgFrm(QWidget *owner, TSlipProc *proc);
    ~TD041DlgFrm() override;

    // The window's layout index (0-based) before the dialog is shown.
    void SetLayout(int index) { m_layout = index; }

    void Ok() override;
    void Cancel() override;
    void Help() override;
    void OpenLayoutDlg();

    // Settings from and to the screen (through the logic object's settings).
    void SettingsToScreen();
    void ScreenToSettings();
    void ApplyEnableRules();
    StD041Snapshot Snapshot() const;

    // Test seam: answers in place of the layout dialog's modal run.
    std::function<int(QWidget *)> LayoutRunner;

    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Enter(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void Form_Close(QObject *Sender, TCloseAction &Action) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    bool checked(long kind, long item) const;
    void setChecked(long kind, long item, bool on);
    QString listValue(long kind, long item) const;
    void setListValue(long kind, long item, const QString &value);

    TSlipProc *m_proc;
    std::unique_ptr<TMMHelper> m_mm;
    StD041Snapshot m_opening;
    int m_layout = 0;
};
