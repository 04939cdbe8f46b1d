#pragma once
// The automatic-run state shared by batch report printing, the main window
// and the automatic-mode windows of the functions.
//
// Batch report printing fills the record before it asks the main window for
// an automatic-mode window; that window reads its task from it and marks its
// outcome (output done, or a stop requested by the operator). One record per
// process, reached through Inst.

#include <QObject>
#include <QPointer>
#include <QString>

struct StAUTOTASKINFO {
    QString SearchJknName; // saved search condition to apply; empty = none
    QString PrintJknName; // saved print condition to apply; empty = none
    qint16 Mode = 0; // task kind: 1 print at once, 2 and 3 search (or condition screen) then print
    // 1 a condition screen only: task kind 1 opens the print dialog (a
    // condition saved there comes back with its form and printer), kinds 2
    // and 3 the search dialog; nothing prints. 2 print, 3 PDF export.
    qint16 OutputKind = 0;
    QString ReportClassCode; // form code / report class of the report
    qint32 ReportNo = 0; // report (form) number
    QString ReportName;
    QString PrinterName; // printer of the chosen print condition
    qint32 FirstDay = 0; // slip-date range yyyymmdd, 0 = none
    qint32 LastDay = 0;
    // 0: the search starts at once; else the search dialog is the
    // operator's (the condition screen) and the name of the search
    // condition chosen there comes back in SearchJknName.
    quint8 HoldFlag = 0;
    quint8 ShowConditions = 0;
    quint8 StopFlag = 0; // the operator declined the task: stop the run
    // 0 not finished; 1 finished: the task produced its output, or its
    // search found nothing to output.
    quint8 ResultFlag = 0;
    quint8 NothingFound = 0; // it finished with nothing to output (no file written)
};

class TAutoTaskforFdk
{
public:
    static TAutoTaskforFdk *Inst();
    static void Release();

    StAUTOTASKINFO &Info() { return m_info; }
    const StAUTOTASKINFO &Info() const { return m_info; }

    qint16 GetMode() const { return m_info.Mode; }
    void SetMode(qint16 mode) { m_info.Mode = mode; }
    void SetStop() { m_info.StopFlag = 1; }
    bool IsStopped() const { return m_info.StopFlag != 0; }
    void SetOutputDone() { m_info.ResultFlag = 1; }
    void SetNothingToOutput()
    {
        m_info.ResultFlag = 1;
        m_info.NothingFound = 1;
    }
    // The task finished, with its output or with nothing to output.
    bool IsOutputDone() const { return m_info.ResultFlag != 0; }
    bool IsNothingOutput() const { return m_info.NothingFound != 0; }
    // Back to an empty record before the next task.
    void Reset() { m_info = StAUTOTASKINFO(); }

    // The automatic-mode window the main window started for the last task
    // (null when none started, or once it has gone): a sender waits for it
    // to close before it reads the outcome.
    void SetRunning(QObject *window) { m_running = window; }
    QObject *Running() const { return m_running.data(); }

private:
    TAutoTaskforFdk() = default;

    StAUTOTASKINFO m_info;
    QPointer<QObject> m_running;
};
