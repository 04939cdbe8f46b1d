#pragma once
// TPrnLink: a print object's connection to the print engine, and the one
// start of its job.
//
// A print object keeps the report info of the chosen form and runs one job
// at a time: InitPrtMgr with the run's print helper (not owned) makes its
// print manager, Connect attaches the window's pipe, the object's own start
// reads what it prints and starts the job through startJob, RequestNextData
// fills a page; Disconnect and ClearCache end the run.
//
// A run's reads (its page list and then its pages) may be held in one
// snapshot of the company database (holdReads), so that a slip another user
// changes or deletes meanwhile prints as the page list read it; the snapshot
// is let go when the pages are all filled or the run ends (EndReads), before
// anything of the run is booked. A preview keeps it while it is open: it
// asks for any page again, and shows it as the run read it; the run's end
// lets it go (EndRunReads).

#include "platform/print/PrtTypes.h"
#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

class DbTransaction;
class TPipe;
class TPrtHelper;
class TPrtMgr;

class TPrnLink
{
public:
    TPrnLink();
    virtual ~TPrnLink();
    TPrnLink(const TPrnLink &) = delete;
    TPrnLink &operator=(const TPrnLink &) = delete;

    // Keeps the helper and makes a new print manager ("[SQLEXCEPT]..." when it throws).
    virtual bool InitPrtMgr(TPrtHelper *helper, QString &errText);
    bool Connect(TPipe *pipe, HWND window, QString &errText);
    void DetachPipe();
    void Disconnect();
    virtual void ClearCache();
    // Fills page (1 .. n) of the running job; false with the reason.
    virtual bool RequestNextData(long page, QString &errText) = 0;
    // The run's snapshot let go (nothing when none is held), unless the run
    // is a preview: that keeps it to the run's end.
    void EndReads();
    // The run's snapshot let go, the run's preview closed or not.
    void EndRunReads();
    bool HoldsReads() const { return m_reads != nullptr; }

    // The chosen form.
    tagStREPORTINFO &ReportInfo() { return m_report; }
    const tagStREPORTINFO &ReportInfo() const { return m_report; }

protected:
    // The engine set-up of a run on the chosen form and its start with the
    // job's page count: prepareJob (the form's properties and file, its
    // print parameters kept for the pages), then runJob (the print date, the
    // print manager's report and caches of kinds, then print (1), preview
    // (2) or PDF (3); another mode starts nothing). A PDF's file name and
    // password are on the helper before.
    bool startJob(int mode, long pages, const QStringList &cacheKinds, QString &errText)
    {
        return prepareJob(errText) && runJob(mode, pages, cacheKinds, errText);
    }
    bool prepareJob(QString &errText);
    // The reads from here on in one snapshot of the logged-in company's
    // database (a snapshot held before is let go first). Nothing inside a
    // transaction of the connection: its reads hold already.
    bool holdReads(QString &errText);
    bool runJob(int mode, long pages, const QStringList &cacheKinds, QString &errText);

    TPrtHelper *m_helper = nullptr;
    std::unique_ptr<TPrtMgr> m_mgr;
    tagStREPORTINFO m_report;
    PRN_DLGINFO m_params; // of the running job's form
    QString m_printDate; // the running job's print date as printed (empty: none)

private:
    std::unique_ptr<DbTransaction> m_reads;
    bool m_previewRun = false; // a preview started: its pages may be asked for again
};
