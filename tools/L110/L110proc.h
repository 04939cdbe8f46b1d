#pragma once
// TL110Proc: the logic of "L110" batch report printing.
//
// Keeps named print scenes per product type (0 for edition "4", 1 for every
// other edition): an ordered list of up to 50 reports of other functions,
// each with the name of a saved search condition and of a saved print
// condition of its function. Reads the rule file "MPRule.prg" (which
// functions and report groups may take part), reads and writes PrtScene and
// PrtSceneMs, answers the reference questions of the dialogs and edits the
// rows of the scene on show.
//
// A scene is registered and deleted in one transaction and only within its
// own product type, so a scene is stored with all its rows or not at all,
// and the other edition's scene of the same title is left alone.
//
// The check (CheckSceneRows) and the run (ExecutePrint) drive each report
// through the main window's automatic task path: the request goes into the
// shared automatic-task record, WM_AUTOTASK_EXECUTE starts the function's
// automatic-mode window ("<code>AUTO"), and the run waits until that window
// has closed and reads back whether it printed. A report that did not print
// ends the run there, named to the operator ("L110E_NOT_PRINTED"); Cancel
// stops after the current report.

#include "tools/L110/L110types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class TL110Proc
{
public:
    static constexpr int kMaxRows = 50;
    static constexpr const char *kRuleFileName = "MPRule.prg";

    TL110Proc();
    ~TL110Proc();
    TL110Proc(const TL110Proc &) = delete;
    TL110Proc &operator=(const TL110Proc &) = delete;

    // Edition number, user, closing day and install folder, then the rule file.
    [[nodiscard]] bool Initialize(QString &error);

    // The rule rows of the running edition from <InstallFolder>MPRule.prg.
    [[nodiscard]] bool ReadRuleFile(QList<StRuleFileInfo> &list, QString &error) const;
    [[nodiscard]] bool ReadRuleFile(const QString &path, QList<StRuleFileInfo> &list, QString &error) const;

    [[nodiscard]] bool ReadSyoriMst(QList<StTaskInfo> &list, bool onlyPermitted, QString &error) const;
    [[nodiscard]] bool ReadReportGroups(
        const QList<StTaskInfo> &tasks, QList<StReportInfo> &list, QString &error) const;
    // Reports of one group, in display order.
    [[nodiscard]] bool ReadGroupReports(int group, QList<StSceneMsInfo> &list, QString &error) const;
    [[nodiscard]] bool ReadScenes(QList<StSceneInfo> &list, const QString &title, QString &error) const;
    [[nodiscard]] bool ReadSceneReports(
        const QString &title, QList<StSceneMsInfo> &list, QString &error) const;
    // Stores the scene with the rows of SceneRows (replacing a scene of that title unless new).
    [[nodiscard]] bool SaveScene(const StSceneInfo &scene, bool isNew, QString &error);
    [[nodiscard]] bool DeleteScene(const QString &title, QString &error);

    // Row editing of SceneRows.
    [[nodiscard]] bool GetSceneRow(int index, StSceneMsInfo &row) const;
    [[nodiscard]] bool SetSceneRow(int index, const StSceneMsInfo &row);
    // False when the scene is full.
    [[nodiscard]] bool AddSceneRow(const StSceneMsInfo &row);
    [[nodiscard]] bool DeleteSceneRow(int index);
    [[nodiscard]] bool MoveSceneRow(int index, bool up);

    [[nodiscard]] bool HasUseKengen(const QString &functionCode) const;
    // Kind 0 search condition, 1 print condition.
    [[nodiscard]] static bool ExistsJoken(int kind, const QString &name, const QString &functionCode);
    [[nodiscard]] bool IsQuietRun() const;
    [[nodiscard]] bool HasPrintJoken(int group, const QString &functionCode) const;
    [[nodiscard]] int ReadVisitorFlag() const;
    [[nodiscard]] QString GetGroupReportCNm(int group) const;
    [[nodiscard]] int GetSupplyKbn(int reportId, int reportNo) const;
    [[nodiscard]] bool GetFirstReport(StSceneMsInfo &row, QString &error) const;
    [[nodiscard]] bool GetReportGroup(StSceneMsInfo &row, QString &error) const;

    // --- check and run ---

    // The task number of WM_AUTOTASK_EXECUTE for a function code, 0 for none.
    static int PrintFuncCode(const QString &functionCode);
    // Checks every row; true when no row has a problem (ErrCount 0).
    [[nodiscard]] bool CheckSceneRows();
    // With checkOnly: 3 when the check passed, else 0. Otherwise runs the
    // rows (not those in error) up to the first that did not print and
    // answers 3; the rows' bPrinted say what printed.
    int ExecutePrint(QWidget *dialog, bool checkOnly, QString &error);
    // Sends the request now in the automatic-task record for the function and
    // waits until its automatic-mode window has finished; true when it printed.
    [[nodiscard]] bool SendPrintRequest(QWidget *dialog, const QString &functionCode);
    // Opens the row's function on its search-condition screen (kind 0) or its
    // print-condition screen (kind 1) through the automatic task path and
    // waits until it has closed; what the operator chose there comes back in
    // the automatic-task record (the condition name, for a print condition
    // also its report and printer).
    void SendConditionRequest(QWidget *dialog, int kind, const StSceneMsInfo &row);
    // Stops a run after the report being printed.
    void RequestCancel() { m_cancel = true; }
    [[nodiscard]] bool IsCancelled() const { return m_cancel; }
    // Number of rows that printed in the last run.
    [[nodiscard]] int PrintedCount() const;

    // The closing month (year "%04d", month "%02d") a yyyymmdd date belongs to.
    [[nodiscard]] bool GetSimeYm(int date, QString &year, QString &month) const;
    // From and to of a slip-date range kind (list index 0..11) on the given day.
    void GetRangeDays(int index, int today, int &from, int &to) const;

    static bool IsMonthFunction(const QString &functionCode);
    static int ProductTypeOf(const QString &editionNo);

    // Members the dialogs set and read.
    int ChgMsgShow = 1;
    int UserCd = 0;
    QString EditionNo;
    QList<StSceneMsInfo> SceneRows;
    int EditIndex = -1;
    QList<StRuleFileInfo> RuleRows;
    int SimeDay = 0;
    int ErrCount = 0;
    qint16 OutKind = 0; // 2 print, 3 PDF
    int DateFrom = 0;
    int DateTo = 0;
    QString InstallFolder; // ends with '/'

    // Today as yyyymmdd; tests set it.
    std::function<int()> Today;
    // Called before each report of a run (index, row); tests and the
    // progress of the window use it. A Cancel asked here stops before the row.
    std::function<void(int, const StSceneMsInfo &)> OnRowStart;

    int PrdType() const { return ProductTypeOf(EditionNo); }

private:
    void fillRequest(const StSceneMsInfo &row);
    void confirmPaper(const StSceneMsInfo &row, bool &special) const;

    bool m_cancel = false;
};
