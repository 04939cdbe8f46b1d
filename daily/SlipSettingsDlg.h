#pragma once
// TSlipSettingsDlg: the function settings (機能設定) of a slip window, on
// the screen its kind names (SettingsScreen).
//
// Shows the user's settings of the window's logic object (numbering 1094,
// 1095, the two texts 4025 / 4026, the check marks 4027 to 4031, the slip
// order of the kind (4032; the deposit's 4030), the layout 4035, the number notices 4033 / 4034 and, where
// the screen has it, the product search pattern 4037), writes them back
// into the logic object and saves them through its settings object (check
// pass, then the real pass). OK (F12) closes with mrOk only after a save
// that stands; Esc asks before dropping changes and closes with mrCancel.
// The dialog keeps no settings of its own.

#include "daily/ScreenDlg.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TMMHelper;
class TSlipProc;

// The settings as shown when the dialog opened (for the change test).
struct StSlipSettings {
    int s1095 = 0;
    int s1094 = 0;
    QString s4025;
    QString s4026;
    int s4027 = 0, s4028 = 0, s4029 = 0, s4030 = 0, s4031 = 0, s4032 = 0, s4033 = 0, s4034 = 0, s4035 = 0;
    int s4037 = 0;
    bool operator==(const StSlipSettings &) const = default;
};

// Where a kind's settings screen keeps each setting.
struct SettingsScreen {
    const char *screen; // "D041"
    const char *changedMsg; // question before dropping changes
    const char *layoutMsg; // question before the layout without headings
    const char *layoutOwner; // function of the layout dialog (F5, 99004); null: none
    long lists; // section of 1095 and 1094
    long texts; // section of the two texts (index 1 and 4 of textItem)
    long checks; // section of the check marks, 1233 (order), 1576 (layout) and the pattern list
    long notices; // section of the two number notices
    long textItem;
    struct Check {
        long setting, item;
        bool onWhenUnset = false; // checked while the setting was never stored
    };
    QList<Check> checkItems; // 4027 to 4031
    long notice1, notice2; // 4033, 4034
    long patternItem; // list of 4037; 0: the screen has none
    bool edition4Quiet; // the edition "4" never asks layoutMsg
};

class TSlipSettingsDlg : public TScreenDlg
{
    Q_OBJECT

public:
    TSlipSettingsDlg(QWidget *owner, TSlipProc *proc, const SettingsScreen &def);
    ~TSlipSettingsDlg() override;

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
    StSlipSettings Snapshot() const;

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
    const QList<SettingsScreen::Check> &checkSettings() const;
    // The setting of the slip order (list 1233) of the logic object's kind.
    long orderSetting() const;
    static bool edition4();
    bool anyListOpen() const;
    void fillPatterns();
    bool checked(long kind, long item) const;
    void setChecked(long kind, long item, bool on);
    QString listValue(long kind, long item) const;
    void setListValue(long kind, long item, const QString &value);

    TSlipProc *m_proc;
    SettingsScreen m_def;
    std::unique_ptr<TMMHelper> m_mm;
    StSlipSettings m_opening;
    int m_layout = 0;
};
