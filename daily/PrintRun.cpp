// The start of a print run of the slip and batch windows.
#include "daily/PrintRun.h"

#include "daily/SlipPrn.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/PrintRunEnd.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/ZelFormCore.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"

TPrintRun::TPrintRun(TZelFormCore *window, HWND handle)
    : m_window(window)
    , m_handle(handle)
{
}

TPrintRun::~TPrintRun() = default;

void TPrintRun::makePipe()
{
    if (m_pipe)
        return;
    m_pipe = std::make_unique<TPipe>();
    m_pipe->OnRequestNextData = [this](TPipe *, long page) { requestPage(page); };
    m_pipe->OnEndOfPreview = [this](TPipe *) { ended(2); };
    m_pipe->OnEndOfPrint = [this](TPipe *) { ended(1); };
}

void TPrintRun::requestPage(long page)
{
    TPrnLink *prn = m_printer ? m_printer() : nullptr;
    QString err;
    if (!prn || prn->RequestNextData(page, err))
        return;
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
    if (TPrnLink *prn = m_printer ? m_printer() : nullptr)
        prn->DetachPipe();
    if (m_atOnce && m_atOnce())
        SendMessage(m_handle, WM_END_OF_PRINT, 0, kind);
    else
        PostMessage(m_handle, WM_END_OF_PRINT, 0, kind);
}

void TPrintRun::NewHelper()
{
    m_helper = std::make_unique<TPrtHelper>(m_helperOwner ? m_helperOwner() : m_window);
    makePipe();
}

bool TPrintRun::Open(TPrnLink &prn, QString &errText)
{
    NewHelper();
    if (prn.InitPrtMgr(m_helper.get(), errText) && prn.Connect(m_pipe.get(), m_handle, errText))
        return true;
    Release();
    return false;
}

void TPrintRun::Release()
{
    if (m_helper)
        if (TPrnLink *prn = m_printer ? m_printer() : nullptr) {
            prn->Disconnect();
            prn->ClearCache();
        }
    m_helper.reset();
}

void TPrintRun::DropHelper()
{
    m_helper.reset();
}

void TPrintRun::prepareDialog(TSlipPrintDlg &dlg, tagStREPORTINFO *info, int autoMode)
{
    dlg.SetReportInfo(info);
    dlg.SetWindowPipe(m_pipe.get(), m_handle);
    dlg.SetAutoMode(autoMode);
    if (m_helper)
        m_helper->SetAutoTask(autoMode);
}

int TPrintRun::showModal(TSlipPrintDlg &dlg)
{
    return m_window->ShowModalForm(&dlg);
}

void TPrintRun::TakeOutput(const TSlipPrintDlg &dlg)
{
    m_mode = dlg.OutputMode();
    m_pdfFile = dlg.PdfFileName();
    m_pdfAfter = dlg.PdfAfter();
    m_pdfSend = dlg.SendFlag();
    m_splitFiles.clear();
}

void TPrintRun::TakeSplit(const TSlipPrintDlg &dlg, TSlipPrn &prn)
{
    m_splitFiles.clear();
    if (m_mode != 3)
        return;
    const bool split = dlg.SplitFlag() == 1;
    prn.SetSplit(dlg.SplitList(), split);
    if (split)
        for (const FDKPDF_SPLITINFO &s : dlg.SplitList())
            if (s.bSelect && !s.cFileName.isEmpty())
                m_splitFiles.append(s.cFileName);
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
    if (!start(errText))
        return false;
    SendModalState(m_mode == 2 ? 33 : 17);
    return true;
}

void TPrintRun::SendModalState(quint32 flags)
{
    printrun::SendModalState(m_helper.get(), win::MainForm(), flags);
}
