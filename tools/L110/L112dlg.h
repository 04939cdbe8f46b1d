#pragma once
// TL112DlgFrm: step 2 of a report row ("まとめて印刷-印刷条件設定（２／２）"):
// the saved search condition and print condition, each chosen on the
// function's own condition screen, which its automatic mode opens through
// the main window (変更). F12 stores the row in the scene (6), F5 goes back
// to step 1 (7), Esc cancels (2). The row is step 1's, lent.

#include "tools/L110/L110base.h"
#include "tools/L110/L110types.h"

class QLabel;
class QPushButton;
class TL110Proc;

class TL112DlgFrm : public TL110BaseDlg
{
    Q_OBJECT

public:
    TL112DlgFrm(QWidget *owner, TL110Proc *proc, QWidget *formToHide, StSceneMsInfo &row, int group);
    ~TL112DlgFrm() override;

    void InitControls();
    [[nodiscard]] bool CheckInputData();
    void BtnSearchClick();
    void BtnPrintClick();
    void F12_Proc();

    QLabel *SearchPanel() const { return m_searchPanel; }
    QLabel *PrintPanel() const { return m_printPanel; }
    QPushButton *SearchButton() const { return m_search; }
    QPushButton *PrintButton() const { return m_print; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TL110Proc *m_proc;
    StSceneMsInfo &m_row;
    int m_groupNo;
    bool m_shown = false;
    QLabel *m_searchLabel = nullptr;
    QLabel *m_searchPanel = nullptr;
    QPushButton *m_search = nullptr;
    QLabel *m_printPanel = nullptr;
    QPushButton *m_print = nullptr;
};
