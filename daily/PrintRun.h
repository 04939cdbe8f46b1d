#pragma once
// TPrintRun: the start of a print run as the slip and batch windows run it.
//
// A run has its print helper (new per run) and the window's pipe (made once):
// the pipe asks the run's print object for pages and ends the run with
// WM_END_OF_PRINT to the window (lParam 1 printed or exported, 2 preview
// closed). Open makes the helper, the print object's print manager on it and
// connects the pipe; ShowDialog runs the print dialog on the run and keeps
// its output (mode, PDF file, after-output, send flag, split files); Start
// starts the job and holds the main window modal (17 print or PDF, 33
// preview) until the end, which the window hands to printrun::Ended.
//
// A window gives its print object, how a page that could not be filled ends
// the run, and when the end is sent at once rather than posted (the
// automatic run); its own steps go between the calls.

#include "daily/SlipPrintDlg.h"
#include "platform/print/PrtTypes.h"
#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TPipe;
class TPrnLink;
class TPrtHelper;
class TSlipPrn;
class QWidget;
class TZelFormCore;

class TPrintRun
{
public:
    // How a page the print object could not fill ends the run.
    enum class PageFailure {
        Show, // its message shown at once; the job goes on, the run is not complete
        Abort, // the job is stopped with the first failure's text (PageError)
    };

    TPrintRun(TZelFormCore *window, HWND handle);
    ~TPrintRun();
    TPrintRun(const TPrintRun &) = delete;
    TPrintRun &operator=(const TPrintRun &) = delete;

    // The run's print object (null: none now).
    void SetPrinter(std::function<TPrnLink *()> printer) { m_printer = std::move(printer); }
    void SetPageFailure(PageFailure failure) { m_failure = failure; }
    // The parent of a run's print helper (default: the window).
    void SetHelperOwner(std::function<QWidget *()> owner) { m_helperOwner = std::move(owner); }
    // True while the end of a job is to be sent, not posted.
    void SetEndAtOnce(std::function<bool()> atOnce) { m_atOnce = std::move(atOnce); }

    TPrtHelper *Helper() const { return m_helper.get(); }
    TPipe *Pipe() const { return m_pipe.get(); }
    HWND Handle() const { return m_handle; }

    // A new print helper, and the pipe on first use.
    void NewHelper();
    // NewHelper, the print manager of prn on it and the pipe connected to
    // prn; on failure the error is in errText and the run is let go.
    [[nodiscard]] bool Open(TPrnLink &prn, QString &errText);
    // The print object disconnected and its cache cleared (while the run has
    // a helper), and the helper let go.
    void Release();
    // The helper let go (the print object is the caller's).
    void DropHelper();

    // The print dialog on the run: the form info, the pipe, the automatic
    // mode; shown modally with shown naming it while it is open. On OK its
    // output is kept (TakeOutput).
    template <class Dlg> int ShowDialog(Dlg &dlg, Dlg *&shown, tagStREPORTINFO *info, int autoMode)
    {
        prepareDialog(dlg, info, autoMode);
        shown = &dlg;
        const int result = showModal(dlg);
        shown = nullptr;
        if (result == TSlipPrintDlg::mrOk)
            TakeOutput(dlg);
        return result;
    }
    // The dialog's output mode, PDF file, after-output and send flag.
    void TakeOutput(const TSlipPrintDlg &dlg);
    // A PDF run's split list to the print object; the files of a split per
    // slip kept for the end.
    void TakeSplit(const TSlipPrintDlg &dlg, TSlipPrn &prn);

    // The job started by start (the page state cleared before); when it
    // starts, the main window is held modal until the end.
    [[nodiscard]] bool Start(const std::function<bool(QString &)> &start, QString &errText);
    // WM_MODAL_STATE to the main window for this run.
    void SendModalState(quint32 flags);

    // The output the dialog chose.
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

    // A page of the job could not be filled; the text of the first (Abort).
    bool PageFailed() const { return m_pageFailed; }
    const QString &PageError() const { return m_pageError; }
    // The page state of a new job.
    void ClearPageState();

private:
    void makePipe();
    void requestPage(long page);
    void ended(long kind);
    void prepareDialog(TSlipPrintDlg &dlg, tagStREPORTINFO *info, int autoMode);
    int showModal(TSlipPrintDlg &dlg);

    TZelFormCore *m_window;
    HWND m_handle;
    std::function<TPrnLink *()> m_printer;
    PageFailure m_failure = PageFailure::Abort;
    std::function<bool()> m_atOnce;
    std::function<QWidget *()> m_helperOwner;
    std::unique_ptr<TPipe> m_pipe;
    std::unique_ptr<TPrtHelper> m_helper;
    int m_mode = 0;
    QString m_pdfFile;
    long m_pdfAfter = 0;
    int m_pdfSend = 0;
    QStringList m_splitFiles;
    bool m_pageFailed = false;
    QString m_pageError;
};
