#pragma once
// TL111DlgFrm: step 1 of a report row ("まとめて印刷-印刷条件設定（１／２）"):
// the report group and the printing function, kept consistent with the
// rule rows (a group offers its functions, a function its groups). The
// check box switches between the functions the user may use and all of
// them. F6 goes on to step 2 with the row; F5 and Esc go back (7); the row
// is stored by step 2 (6).

#include "tools/L110/L110base.h"
#include "tools/L110/L110types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TL110Proc;

class TL111DlgFrm : public TL110BaseDlg
{
    Q_OBJECT

public:
    TL111DlgFrm(QWidget *owner, TL110Proc *proc, QWidget *formToHide);
    ~TL111DlgFrm() override;

    void SetSceneTitle(const QString &title) { m_title = title; }
    [[nodiscard]] bool InitControls(QString &error);
    [[nodiscard]] bool CheckInputData();
    void ResetCombo(int group, const QString &code);
    void F5_Proc();
    void F6_Proc();

    QComboBox *GroupBox() const { return m_group; }
    QComboBox *FunctionBox() const { return m_function; }
    QCheckBox *UserSetting() const { return m_userSetting; }
    const StSceneMsInfo &Row() const { return m_row; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmbReportChange();
    void cmbTaskChange();
    void chkUserSettingClick();
    bool fcr() const;
    const QList<StTaskInfo> &tasks(bool permitted) const { return permitted ? m_tasksOwn : m_tasksAll; }
    const QList<StReportInfo> &groups(bool permitted) const { return permitted ? m_groupsOwn : m_groupsAll; }

    TL110Proc *m_proc;
    StSceneMsInfo m_row;
    QString m_title;
    QList<StTaskInfo> m_tasksOwn, m_tasksAll;
    QList<StReportInfo> m_groupsOwn, m_groupsAll;
    bool m_shown = false;
    QList<QLabel *> m_guide;
    QLabel *m_taskLabel = nullptr;
    QComboBox *m_group = nullptr;
    QComboBox *m_function = nullptr;
    QCheckBox *m_userSetting = nullptr;
};
