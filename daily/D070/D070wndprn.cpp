// F8 of the shipping labels: one print run over the marked rows, its end
// (shipped flags of the printed slips, "発送処理" log lines, the list read
// again), and the automatic run of batch report printing.
#include "daily/D070/D070wnd.h"

#include "daily/D070/D072dlg.h"
#include "daily/BatchList.h"
#include "daily/DailyLog.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"

#include <QTimer>

TD070WndFrm::~TD070WndFrm()
{
    releasePrint();
}

void TD070WndFrm::releasePrint()
{
    if (m_prn && m_prtHelper) {
        m_prn->Disconnect();
        m_prn->ClearCache();
    }
    m_prtHelper.reset();
}

void TD070WndFrm::F8_Proc()
{
    if (!m_proc || !m_prn || m_prtHelper)
        return;
    const HWND self = win::RegisterWindow(this);
    TMsgMgr *msg = TMsgMgr::Instance();
    if (!m_proc->MayPrint()) {
        msg->DispMsg(self, QStringLiteral("1000E_PRINT_KENGEN"));
        return;
    }
    if (!m_autoMode && (!m_bar || m_bar->Get_Mask(7)))
        return;
    m_prtHelper = std::make_unique<TPrtHelper>(this);
    if (!m_pipe) {
        m_pipe = std::make_unique<TPipe>();
        m_pipe->OnRequestNextData = [this](TPipe *, long page) {
            QString e;
            if (m_prn && !m_prn->RequestNextData(page, e) && m_pageError.isEmpty()) {
                // The run stops here: no label of it is printed or booked.
                m_pageError = e.isEmpty() ? QStringLiteral("[INTERNAL]ERR_PRT_004") : e;
                m_prtHelper->AbortJob(m_pageError);
            }
        };
        const auto end = [this, self](long kind) {
            if (m_prn)
                m_prn->DetachPipe();
            if (m_autoMode)
                SendMessage(self, WM_END_OF_PRINT, 0, kind);
            else
                PostMessage(self, WM_END_OF_PRINT, 0, kind);
        };
        m_pipe->OnEndOfPreview = [end](TPipe *) { end(2); };
        m_pipe->OnEndOfPrint = [end](TPipe *) { end(1); };
    }
    QString err;
    if (!m_prn->InitPrtMgr(m_prtHelper.get(), err) || !m_prn->Connect(m_pipe.get(), self, err)) {
        msg->DispMsg(self, err);
        releasePrint();
        return;
    }
    m_prn->PrintInfo().iDispMode = int16_t(m_mode);
    std::unique_ptr<TD072DlgFrm> dlg = std::make_unique<TD072DlgFrm>(this, m_prn.get(), m_prtHelper.get());
    dlg->SetReportInfo(&m_prn->ReportInfo());
    dlg->SetWindowPipe(m_pipe.get(), self);
    dlg->SetAutoMode(m_autoMode);
    m_prtHelper->SetAutoTask(m_autoMode);
    m_printDlg = dlg.get();
    const int result = ShowModalForm(dlg.get());
    m_printDlg = nullptr;
    if (result != mrOk) {
        releasePrint();
        return;
    }
    m_printMode = dlg->OutputMode();
    m_pdfFile = dlg->PdfFileName();
    m_pdfAfter = dlg->PdfAfter();
    m_pdfSend = dlg->SendFlag();
    dlg.reset();
    m_pageError.clear();
    if (!m_prn->Start(m_sel, m_printMode, err)) {
        releasePrint();
        PutErrorMessage(err);
        return;
    }
    sendModalState(m_printMode == 2 ? 33 : 17);
    if (m_autoMode)
        (void)m_prtHelper->RunPendingJob(); // the automatic run ends before it returns
}

// The end of a run. Only a run that reached the printer or the PDF file
// marks its slips shipped: every slip whose label was filled, once, each in
// its own transaction; a preview that the operator printed marks them too.
// A run whose page could not be filled printed nothing and marks nothing.
void TD070WndFrm::EndOfPrintProc(long kind)
{
    if (!m_prtHelper || !m_prn)
        return;
    const bool complete = m_pageError.isEmpty() && !m_prtHelper->Aborted();
    const int exported = complete ? m_prtHelper->GetExpResultForLogOut() : 0;
    const int printed = complete ? m_prtHelper->GetPrintResultForLogOut() : 0;
    sendModalState(2);
    if (!m_pageError.isEmpty()) {
        // The reason as the operator reads it: a message code gives its text.
        QString reason;
        int k = 0, b = 0;
        if (TMsgMgr::Instance()->GetMsgData(m_pageError, &k, &b, &reason) != 1 || reason.isEmpty())
            reason = m_pageError;
        PutErrorMessage(QStringLiteral("D070E_PAGE_FAILED"), { reason });
    }
    QList<long> shipped;
    if ((printed == 1 || exported == 1) && m_prn->MarkShipped()) {
        QStringList failed;
        for (long slip : m_prn->FilledSlips()) {
            QString e;
            if (m_proc->SetHssZumi(slip, e))
                shipped.append(slip);
            else
                failed.append(m_proc->SlipNumber(slip));
        }
        QString e;
        if (!m_proc->OutHssLog(shipped, e))
            PutErrorMessage(e);
        if (!failed.isEmpty())
            PutErrorMessage(QStringLiteral("D070E_HSSZUMI_FAILED"), { failed.join(QStringLiteral("、")) });
    }
    if (!m_prn->MissingRows().isEmpty()) {
        QStringList names;
        for (long key : m_prn->MissingRows())
            names.append(m_mode == 1 ? m_proc->SlipNumber(key) : QString::number(key));
        PutErrorMessage(QStringLiteral("D070W_ROWS_SKIPPED"), { names.join(QStringLiteral("、")) });
    }
    m_lastShipped = shipped;
    m_prn->Disconnect();
    m_prn->ClearCache();
    OutputEnded(QStringLiteral("D070"), m_prn->ReportInfo().cYoshikiNm, printed, exported);
    m_prtHelper.reset();
    // A preview the operator only looked at goes back to the print dialog.
    if (kind == 2 && printed != 1 && complete && !m_autoMode) {
        win::PostCall(this, [this] { F8_Proc(); });
        return;
    }
    if (printed == 1 || exported == 1) {
        // The list is read again with every row marked (the shipped marks have changed).
        QString e;
        if (!m_proc->SetAllMarks(m_sel, true, e))
            PutErrorMessage(e);
        Reload();
    }
}

// Batch report printing: task kind 1 prints at once (the saved print
// condition decides, nothing is searched, so nothing prints); kinds 2 and 3
// search the task's slip dates (mode 1, every row marked) and print or
// export them with the task's saved print condition; then the window closes.
bool TD070WndFrm::AutoTaskExec()
{
    win::PostCall(this, [this] {
        if (!m_shown)
            FormShow();
        hide();
        TAutoTaskforFdk *task = TAutoTaskforFdk::Inst();
        const StAUTOTASKINFO &info = task->Info();
        if (m_proc && m_gen && info.OutputKind == 1 && (info.Mode == 2 || info.Mode == 3)) {
            F7_Proc(); // the search dialog alone: a condition screen of batch printing
        } else if (m_proc && m_gen && (info.Mode == 2 || info.Mode == 3)) {
            StD070KnskJkn k = m_knsk;
            if (info.FirstDay > 0 || info.LastDay > 0) {
                k.cUrgDnpyDayFrom = QString::number(info.FirstDay);
                k.cUrgDnpyDayTo = QString::number(info.LastDay);
            }
            m_knsk = k;
            if (info.HoldFlag == 0) {
                (void)Select(1, k); // a failure has shown its message
            } else {
                F7_Proc();
            }
            if (m_list->Listed() && m_list->Count() > 0)
                F8_Proc();
            else
                task->SetNothingToOutput(); // nothing to print is a finished task
        } else if (m_proc && m_gen && info.Mode == 1) {
            F8_Proc();
        }
        close();
    });
    return true;
}
