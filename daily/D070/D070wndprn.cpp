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
    m_run.Release();
}

void TD070WndFrm::F8_Proc()
{
    if (!m_proc || !m_prn || m_run.Helper())
        return;
    const HWND self = win::RegisterWindow(this);
    TMsgMgr *msg = TMsgMgr::Instance();
    if (!m_proc->MayPrint()) {
        msg->DispMsg(self, QStringLiteral("1000E_PRINT_KENGEN"));
        return;
    }
    if (!m_autoMode && (!m_bar || m_bar->Get_Mask(7)))
        return;
    QString err;
    if (!m_run.Open(*m_prn, err)) {
        msg->DispMsg(self, err);
        return;
    }
    m_prn->PrintInfo().iDispMode = int16_t(m_mode);
    {
        TD072DlgFrm dlg(this, m_prn.get(), m_run.Helper());
        if (m_run.ShowDialog(dlg, m_printDlg, &m_prn->ReportInfo()) != mrOk) {
            releasePrint();
            return;
        }
    }
    if (!m_run.Start([this](QString &e) { return m_prn->Start(m_sel, m_run.Mode(), e); }, err)) {
        releasePrint();
        PutErrorMessage(err);
        return;
    }
    if (m_autoMode)
        (void)m_run.Helper()->RunPendingJob(); // the automatic run ends before it returns
}

// The end of a run. Only a run that reached the printer or the PDF file
// marks its slips shipped: every slip whose label was filled, once, each in
// its own transaction; a preview that the operator printed marks them too.
// A run whose page could not be filled printed nothing and marks nothing.
void TD070WndFrm::EndOfPrintProc(long kind)
{
    TPrintRun::EndSteps steps;
    steps.function = QStringLiteral("D070");
    steps.done = [this](const TPrintRun::Outcome &out) { markShipped(out); };
    steps.after = [this](const TPrintRun::Outcome &out) {
        // A preview the operator only looked at goes back to the print dialog.
        if (out.kind == 2 && out.printed != 1 && out.complete && !m_autoMode) {
            win::PostCall(this, [this] { F8_Proc(); });
            return;
        }
        if (out.printed == 1 || out.exported == 1) {
            // The list is read again with every row marked (the shipped marks have changed).
            QString e;
            if (!m_proc->SetAllMarks(m_sel, true, e))
                PutErrorMessage(e);
            Reload();
        }
    };
    (void)m_run.End(kind, steps); // no run: nothing to end
}

void TD070WndFrm::markShipped(const TPrintRun::Outcome &out)
{
    const QString &pageError = m_run.PageError();
    if (!pageError.isEmpty()) {
        // The reason as the operator reads it: a message code gives its text.
        QString reason;
        int k = 0, b = 0;
        if (TMsgMgr::Instance()->GetMsgData(pageError, &k, &b, &reason) != 1 || reason.isEmpty())
            reason = pageError;
        PutErrorMessage(QStringLiteral("D070E_PAGE_FAILED"), { reason });
    }
    QList<long> shipped;
    if ((out.printed == 1 || out.exported == 1) && m_prn->MarkShipped()) {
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
