#pragma once
// TPrintRun: a window's print run, from its start to its end, the same for
// every window that prints (the slip and batch windows, the tools' print
// dialog).
//
// A run has its print helper and the window's pipe (made with the run): the
// pipe asks the run's print object for pages and ends the job with
// WM_END_OF_PRINT to the window (lParam 1 printed or exported, 2 preview
// closed). Open makes a helper for one run, the print object's print
// manager on it and connects the pipe (KeepHelper instead makes one helper
// for the window's life); Start starts the job and holds the main window
// modal (17 print or PDF, 33 preview); the window hands WM_END_OF_PRINT to
// End, which ends every run the same way:
//   - the outcome: complete when no page failed and the job was not
//     stopped; printed and exported as the engine reports them (nothing of
//     an incomplete job);
//   - the print object's snapshot of its reads let go (TPrnLink::EndRunReads;
//     a preview keeps it while it is open);
//   - the main window's modal state ended;
//   - the window's own steps while the print object still holds the run
//     (EndSteps::done: what was filled is booked, failures are said);
//   - the print object disconnected and its cache cleared;
//   - the output that reached the printer or a PDF file in the operation
//     log; a written PDF handed to the online storage (when the operator
//     chose it) or said to be written, and opened as chosen; in the
//     automatic run of batch report printing, a report that printed counts
//     as done;
//   - a helper made for the run let go;
//   - the window's own steps after the run (EndSteps::after: the dialog
//     again after a preview, the list read again).
//
// A window gives its print object, how a page that could not be filled
// ends the run, and its automatic mode (the end of a job is then sent at
// once rather than posted); its own steps go between the calls.

#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TPipe;
class TPrnLink;
class TPrtHelper;
class QWidget;

class TPrintRun
{
public:
    // How a page the print object could not fill ends the run.
    enum class PageFailure {
        Show, // its message shown at once; the job goes on, the run is not complete
        Abort, // the job is stopped with the first failure's text (PageError)
    };

    // What the end of a run found.
    struct Outcome {
        long kind = 0; // 1 the job ended (printed or exported), 2 the preview closed
        bool complete = false; // no page failed and the job was not stopped
        int printed = 0; // 1: it reached the printer
        int exported = 0; // 1: the PDF file was written
    };

    // A window's part of the end of its run.
    struct EndSteps {
        QString function; // the function code the operation log names
        // A print from the preview window's own print button counts as printed.
        bool previewPrints = true;
        // Before the print object lets the run go.
        std::function<void(const Outcome &)> done;
        // After the run was let go.
        std::function<void(const Outcome &)> after;
    };

    TPrintRun(QWidget *owner, HWND handle);
    virtual ~TPrintRun();
    TPrintRun(const TPrintRun &) = delete;
    TPrintRun &operator=(const TPrintRun &) = delete;

    // The run's print object (null: none now).
    void SetPrinter(std::function<TPrnLink *()> printer) { m_printer = std::move(printer); }
    void SetPageFailure(PageFailure failure) { m_failure = failure; }
    // The parent of a run's print helper (default: the window given).
    void SetHelperOwner(std::function<QWidget *()> owner) { m_helperOwner = std::move(owner); }
    // The automatic mode of batch report printing (non-zero while it runs).
    void SetAutoMode(std::function<int()> autoMode) { m_autoMode = std::move(autoMode); }
    int AutoMode() const { return m_autoMode ? m_autoMode() : 0; }

    TPrtHelper *Helper() const { return m_helper.get(); }
    TPipe *Pipe() const { return m_pipe.get(); }
    HWND Handle() const { return m_handle; }

    // A new print helper kept for the window's life: the end of a run keeps it.
    void KeepHelper();
    // A new print helper for this run, the print manager of prn on it and
    // the pipe connected to prn; on failure the error is in errText and the
    // run is let go.
    [[nodiscard]] bool Open(TPrnLink &prn, QString &errText);
    // The print object disconnected and its cache cleared (while the run has
    // a helper), and the helper let go.
    void Release();
    // The helper let go (the print object is the caller's).
    void DropHelper();

    // The job started by start (the page state cleared before); when it
    // starts, the main window is held modal until the end.
    [[nodiscard]] bool Start(const std::function<bool(QString &)> &start, QString &errText);
    // A started job has not ended yet.
    bool Running() const { return m_running; }
    // The end of the running job (WM_END_OF_PRINT's kind), as above; false,
    // and nothing done, when no job of the run is running.
    bool End(long kind, const EndSteps &steps);
    // WM_MODAL_STATE to the main window for this run.
    void SendModalState(quint32 flags);

    // The output chosen: 1 print, 2 preview, 3 PDF, with its file, what
    // opens after it (0 nothing, 1 the file, 2 its folder), the send flag
    // (1 to the online storage) and the files of a split per slip.
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    const QString &PdfFile() const { return m_pdfFile; }
    void SetPdf(const QString &file, long after)
    {
        m_pdfFile = file;
        m_pdfAfter = after;
    }
    long PdfAfter() const { return m_pdfAfter; }
    int PdfSend() const { return m_pdfSend; }
    void SetPdfSend(int send) { m_pdfSend = send; }
    const QStringList &SplitFiles() const { return m_splitFiles; }
    void SetSplitFiles(const QStringList &files) { m_splitFiles = files; }

    // A page of the job could not be filled; the text of the first (Abort).
    bool PageFailed() const { return m_pageFailed; }
    const QString &PageError() const { return m_pageError; }
    // The page state of a new job.
    void ClearPageState();

private:
    void newHelper();
    void requestPage(long page);
    void ended(long kind);
    void logOutput(const QString &function, const QString &form, const Outcome &out);

    QWidget *m_owner;
    HWND m_handle;
    std::function<TPrnLink *()> m_printer;
    PageFailure m_failure = PageFailure::Abort;
    std::function<int()> m_autoMode;
    std::function<QWidget *()> m_helperOwner;
    std::unique_ptr<TPipe> m_pipe;
    std::unique_ptr<TPrtHelper> m_helper;
    bool m_kept = false;
    bool m_running = false;
    int m_mode = 0;
    QString m_pdfFile;
    long m_pdfAfter = 0;
    int m_pdfSend = 0;
    QStringList m_splitFiles;
    bool m_pageFailed = false;
    QString m_pageError;
};

namespace printrun
{
// WM_MODAL_STATE to the main window (none: nothing): a print run of helper
// starts (flags 17, 33 a preview), the printer settings start (1), or one
// ends (2); window is the one it names.
void SendModalState(TPrtHelper *helper, HWND window, quint32 flags);
} // namespace printrun
