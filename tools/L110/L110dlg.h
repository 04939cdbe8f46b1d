#pragma once
// TL110DlgFrm: the scene dialog of batch report printing ("まとめて印刷-シーン
//選択"): pick, build, register and delete print scenes, set the slip-date
// range and the options, check the scene and print it or write it as PDF.
// TL111DlgFrm: the steps that add or change one report row.
// TL113DlgFrm: the rows with their check state and what printed.

#include "tools/L110/L110proc.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QStackedWidget;
class QTableWidget;

class TL110DlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TL110DlgFrm(QWidget *owner, std::unique_ptr<TL110Proc> proc = nullptr);
    ~TL110DlgFrm() override;

    TL110Proc *Proc() const { return m_proc.get(); }
    // First fill: false (and the error shown) when the rule file or the
    // scenes cannot be read.
    [[nodiscard]] bool InitDataToScreen();
    void ShowScene(const QString &title);
    bool Register();
    bool DeleteShown();
    // F2 (new row) and F3 (change the current row) through the row steps.
    void EditRow(int index);
    // F8 PDF, F12 print: check, then run, then the result.
    void Run(qint16 outKind);
    QTableWidget *Grid() const { return m_grid; }
    QComboBox *SceneBox() const { return m_scene; }
    QComboBox *RangeBox() const { return m_range; }

    // Runs a step dialog; tests replace it to drive the dialog by keys.
    std::function<int(QDialog *)> ModalRunner;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillGrid();
    void fillScenes();
    void rangeChanged(int index);
    int runModal(QDialog *dlg);

    std::unique_ptr<TL110Proc> m_proc;
    QList<StSceneInfo> m_scenes;
    QString m_loadedTitle;
    int m_customizeKbn = 1;
    QComboBox *m_scene = nullptr;
    QComboBox *m_range = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_detail = nullptr;
    QCheckBox *m_paper = nullptr;
    QTableWidget *m_grid = nullptr;
};

// The row steps: 1 report group and function, 2 saved search and print
// conditions. Esc cancels, F5 goes back, F6 on, F12 stores the row in the
// scene (a new row at the end, else over the row being edited).
class TL111DlgFrm : public QDialog
{
    Q_OBJECT

public:
    TL111DlgFrm(QWidget *owner, TL110Proc *proc, const StSceneMsInfo &row);
    ~TL111DlgFrm() override;

    int Step() const;
    QComboBox *GroupBox() const { return m_group; }
    QComboBox *FunctionBox() const { return m_function; }
    QComboBox *SearchBox() const { return m_search; }
    QComboBox *PrintBox() const { return m_print; }
    const StSceneMsInfo &Row() const { return m_row; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void groupChanged(int index);
    void toStep2();
    void apply();

    TL110Proc *m_proc;
    StSceneMsInfo m_row;
    QList<StTaskInfo> m_tasks;
    QList<StReportInfo> m_groups;
    QStackedWidget *m_steps = nullptr;
    QComboBox *m_group = nullptr;
    QComboBox *m_function = nullptr;
    QComboBox *m_search = nullptr;
    QComboBox *m_print = nullptr;
};

// The rows of the scene with their check state, or after a run with what
// printed. After a check with problems, F12 runs anyway (result 6), Esc
// goes back (7).
class TL113DlgFrm : public QDialog
{
    Q_OBJECT

public:
    TL113DlgFrm(QWidget *owner, const TL110Proc &proc, bool afterRun);
    ~TL113DlgFrm() override;
    QTableWidget *Grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_afterRun;
    QTableWidget *m_grid = nullptr;
};
