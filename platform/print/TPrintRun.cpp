/*
 * Joins the print engine to a window: the pipe callbacks set in the constructor turn the engine's
 * page requests into calls on the print object, and its end notices into WM_END_OF_PRINT. The
 * calls are expected in the order Open or KeepHelper, Start, then End once that message arrives.
 * m_running lets a started job be ended only once, and m_pageFailed carries a page failure from
 * the request to the outcome that End works out.
 */
#include "platform/print/TPrintRun.h"

#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/PrintLog.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrnLink.h"
#include "platform/print/TPrtHelper.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"

TPrintRun::TPrintRun(QWidget *owner, HWND handle)
    : m_owner(owner)
    , m_handle(handle)
    , m_pipe(std::make_unique<TPipe>())
{
    m_pipe->OnRequestNextData = [this](TPipe *, long page) { requestPage(page); };
    m_pipe->OnEndOfPreview = [this](TPipe *) { ended(2); };
    m_pipe->OnEndOfPrint = [this](TPipe *) { ended(1); };
}

// Members are destroyed in reverse order of declaration, so the helper, which holds the pipe's
// address, goes while the pipe still exists.
TPrintRun::~TPrintRun() = default;

void TPrintRun::requestPage(long page)
{
    TPrnLink *prn = m_printer ? m_printer() : nullptr;
    QString err;
    if (!prn || prn->RequestNextData(page, err))
        return;
    // The job carries on past the bad page, but m_pageFailed makes End treat the whole run as
    // incomplete.
    if (m_failure == PageFailure::Show) {
        m_pageFailed = true;
        if (!err.isEmpty())
            TMsgMgr::Instance()->DispMsg(m_handle, err);
        return;
    }
    if (m_pageFailed)
        return;
    // The run stops here: nothing half printed is booked or reported done.
    m_pageFailed = true;
    m_pageError = err.isEmpty() ? QStringLiteral("[INTERNAL]ERR_PRT_004") : err;
    if (m_helper)
        m_helper->AbortJob(m_pageError);
}

void TPrintRun::ended(long kind)
{
    // The pipe is detached before the window hears of the end, so the helper asks for no page in
    // between. In automatic mode the window's handler runs inside SendMessage, and an End called
    // there may already have destroyed the helper on return.
    if (TPrnLink *prn = m_printer ? m_printer() : nullptr)
        prn->DetachPipe();
    if (AutoMode() != 0)
        SendMessage(m_handle, WM_END_OF_PRINT, 0, kind);
    else
        PostMessage(m_handle, WM_END_OF_PRINT, 0, kind);
}

void TPrintRun::newHelper()
{
    m_helper = std::make_unique<TPrtHelper>(m_helperOwner ? m_helperOwner() : m_owner);
    m_kept = false;
}

void TPrintRun::KeepHelper()
{
    newHelper();
    m_kept = true;
}

bool TPrintRun::Open(TPrnLink &prn, QString &errText)
{
    newHelper();
    // InitPrtMgr comes first because Connect works on the helper that it stores in the print
    // object.
    if (prn.InitPrtMgr(m_helper.get(), errText) && prn.Connect(m_pipe.get(), m_handle, errText))
        return true;
    Release();
    return false;
}

void TPrintRun::Release()
{
    if (TPrnLink *prn = m_printer ? m_printer() : nullptr) {
        prn->EndRunReads();
        // The print object holds the helper by plain pointer, so it is told to disconnect only
        // while the helper exists.
        if (m_helper) {
            prn->Disconnect();
            prn->ClearCache();
        }
    }
    DropHelper();
}

void TPrintRun::DropHelper()
{
    m_helper.reset();
    m_kept = false;
    // An end message that arrives after this finds no running job, and End ignores it.
    m_running = false;
}

void TPrintRun::ClearPageState()
{
    m_pageFailed = false;
    m_pageError.clear();
}

bool TPrintRun::Start(const std::function<bool(QString &)> &start, QString &errText)
{
    ClearPageState();
    errText.clear();
    if (!start(errText)) {
        // Only the snapshot is let go here; the helper and its connection stay until the caller
        // releases them.
        if (TPrnLink *prn = m_printer ? m_printer() : nullptr)
            prn->EndRunReads();
        return false;
    }
    m_running = true;
    SendModalState(m_mode == 2 ? 33 : 17);
    return true;
}

bool TPrintRun::End(long kind, const EndSteps &steps)
{
    if (!m_running || !m_helper)
        return false;
    // Cleared before the window's steps run, so a second end message handled during them returns
    // false at once.
    m_running = false;
    Outcome out;
    out.kind = kind;
    // An incomplete job is neither logged nor booked: its failed page was
    // said when it failed, or is said by the window's steps.
    out.complete = !m_pageFailed && !m_helper->Aborted();
    if (out.complete) {
        out.exported = m_helper->GetExpResultForLogOut();
        // With previewPrints false, a closed preview (kind 2) reports printed as 0 even if its
        // print button was used.
        out.printed = kind == 1 || steps.previewPrints ? m_helper->GetPrintResultForLogOut() : 0;
    }
    TPrnLink *prn = m_printer ? m_printer() : nullptr;
    // Whatever the run books is written after its reads.
    if (prn)
        prn->EndRunReads();
    SendModalState(2);
    if (steps.done)
        steps.done(out);
    if (prn) {
        prn->Disconnect();
        prn->ClearCache();
    }
    // Must come before the helper is reset, because logOutput opens the PDF through it.
    logOutput(steps.function, prn ? prn->ReportInfo().cYoshikiNm : QString(), out);
    if (!m_kept)
        m_helper.reset();
    if (steps.after)
        steps.after(out);
    return true;
}

// A print job and a print from the preview window are logged alike.
void TPrintRun::logOutput(const QString &function, const QString &form, const Outcome &out)
{
    const int autoMode = AutoMode();
    TOPLogger *log = TOPLogger::Instance();
    if (out.printed == 1 && !log->Collection_Print(TOPLogger::kPrint, function, form, 0, QString()))
        qCWarning(lcPrint) << function << ": output not written to the operation log";
    if (out.exported == 1) {
        if (m_pdfSend == 1) {
            // The message below is posted and handled later, so its data is left in this shared
            // object rather than passed along.
            TCVLMforFdk *storage = TCVLMforFdk::Inst();
            storage->State = 0;
            storage->AutoFlag = autoMode;
            storage->PdfFileName = m_pdfFile;
            storage->SplitFlag = !m_splitFiles.isEmpty();
            storage->SplitList = m_splitFiles;
            storage->ReportText = form;
            storage->SendForm = m_handle;
            storage->SetFormHandle(m_handle);
            if (const HWND main = win::MainForm())
                PostMessage(main, WM_PDF_SEND, 0, autoMode ? 1000 : 0);
        } else if (!autoMode) {
            TMsgMgr::Instance()->MsgBox(m_handle, QStringLiteral("電子帳票(PDF)の出力が完了しました。"),
                QStringLiteral("電子帳票(PDF)の出力"), MB_OK | MB_ICONINFORMATION);
        }
        m_helper->ExecuteFilePDF(m_handle, m_pdfAfter, m_pdfFile);
        if (!log->Collection_Print(TOPLogger::kPdf, function, form, 0, m_pdfFile))
            qCWarning(lcPrint) << function << ": output not written to the operation log";
    }
    if (autoMode && (out.printed == 1 || out.exported == 1))
        TAutoTaskforFdk::Inst()->SetOutputDone();
}

void TPrintRun::SendModalState(quint32 flags)
{
    printrun::SendModalState(m_helper.get(), win::MainForm(), flags);
}

namespace printrun
{

void SendModalState(TPrtHelper *helper, HWND window, quint32 flags)
{
    const HWND main = win::MainForm();
    if (main == 0)
        return;
    StMODALINFO info;
    info.PrtHelper = helper;
    info.hWnd = window;
    info.Flags = flags;
    // Sent, not posted: info lives on this stack frame, and its address would dangle once the
    // function returned.
    SendMessage(main, WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace printrun
