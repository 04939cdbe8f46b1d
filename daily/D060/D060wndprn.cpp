// F9 of the batch issue: one print run over the marked slips with the sales
// slip printing, its end (issued flags of the printed slips, logs, the list
// read again), and the automatic run of batch report printing.
#include "daily/D060/D060wnd.h"

#include "daily/BatchList.h"
#include "daily/DailyLog.h"
#include "daily/BatchSlipPrint.h"
#include "daily/SlipPrn.h"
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

namespace
{

// The sales slip printing as the batch issue runs it.
SlipPrintItems d060PrintItems()
{
    SlipPrintItems items;
    items.function = QStringLiteral("D060");
    items.screen = QStringLiteral("D062");
    items.helpTopic = QStringLiteral("::/D/D062.htm");
    items.optionScreen = QStringLiteral("D063");
    items.paymentScreen = QStringLiteral("D064");
    items.collectionScreen = QStringLiteral("D065");
    items.messages = QStringLiteral("D060");
    return items;
}

} // namespace

TD060WndFrm::~TD060WndFrm()
{
    releasePrint();
}

TSlipPrn *TD060WndFrm::Printer() const
{
    return m_batch ? m_batch->Printer() : nullptr;
}

void TD060WndFrm::releasePrint()
{
    m_run.Release();
}

void TD060WndFrm::F9_Proc()
{
    if (!m_proc || m_run.Helper())
        return;
    if (!m_autoMode && (!m_bar || m_bar->Get_Mask(8)))
        return;
    // A condition screen of batch printing opens the dialog without slips.
    if (!m_proc->HasMark() && !(m_autoMode && TAutoTaskforFdk::Inst()->Info().OutputKind == 1))
        return;
    TMsgMgr *msg = TMsgMgr::Instance();
    const HWND self = win::RegisterWindow(this);
    QString err;
    if (!m_batch) {
        m_batch = NewSalesBatchPrint(self, d060PrintItems(), err);
        if (!m_batch) {
            PutErrorMessage(err);
            return;
        }
    }
    const long right = m_batch->ReadVisitorFlag();
    if (right < 0 || (right & 1)) {
        msg->DispMsg(self, QStringLiteral("1000E_PRINT_KENGEN"));
        return;
    }
    TSlipPrn *prn = m_batch->Printer();
    QList<long> slips;
    for (const TD060Slip &s : m_proc->GetMarkedSlips())
        slips.append(s.edp);
    prn->SetRunSlips(slips);
    if (!m_run.Open(*prn, err)) {
        msg->DispMsg(self, err);
        return;
    }
    prn->SetCurDnpy(-1);
    std::unique_ptr<TSlipPrintDlg> dlg(m_batch->MakePrintDlg(this, m_run.Helper()));
    dlg->SetCurDnpy(-1);
    if (m_run.ShowDialog(*dlg, m_printDlg, &prn->ReportInfo()) != mrOk) {
        releasePrint();
        return;
    }
    m_run.TakeSplit(*dlg, *prn);
    if (!m_run.Start([this, prn](QString &e) { return prn->Start(m_run.Mode(), e); }, err)) {
        releasePrint();
        PutErrorMessage(err);
        reportMissing(prn->MissingSlips());
        return;
    }
    if (m_autoMode)
        (void)m_run.Helper()->RunPendingJob(); // the automatic run ends before it returns
}

// Names the slips a run could not read (another user deleted or changed them).
void TD060WndFrm::reportMissing(const QList<long> &edps)
{
    if (edps.isEmpty())
        return;
    QStringList numbers;
    for (long edp : edps)
        numbers.append(m_proc->SlipNumber(edp));
    PutErrorMessage(QStringLiteral("D060W_DNPY_SKIPPED"), { numbers.join(QStringLiteral("、")) });
}

// The end of a run. Only a run that reached the printer or the PDF file
// books its slips as issued: every slip whose pages were filled, once, each
// in its own transaction; a preview that the operator printed books them too.
void TD060WndFrm::EndOfPrintProc(long kind)
{
    TPrintRun::EndSteps steps;
    steps.function = QStringLiteral("D060");
    steps.done = [this](const TPrintRun::Outcome &out) { bookIssued(out); };
    steps.after = [this](const TPrintRun::Outcome &out) {
        // A preview the operator only looked at goes back to the print dialog.
        if (out.kind == 2 && out.printed != 1 && !m_autoMode) {
            win::PostCall(this, [this] { F9_Proc(); });
            return;
        }
        Reload();
    };
    (void)m_run.End(kind, steps); // no run: nothing to end
}

void TD060WndFrm::bookIssued(const TPrintRun::Outcome &out)
{
    TSlipPrn *prn = m_batch->Printer();
    if (!m_run.PageError().isEmpty())
        PutErrorMessage(m_run.PageError());
    QList<long> issued;
    if (out.printed == 1 || out.exported == 1) {
        const int issueKind = m_mode + (prn->MarkShipped() ? 10 : 0);
        QStringList failed;
        for (long edp : prn->FilledSlips()) {
            QString e;
            if (m_proc->SetHakkoZumi(issueKind, edp, e))
                issued.append(edp);
            else
                failed.append(m_proc->SlipNumber(edp));
        }
        m_proc->OutNhnSkyLog(issued, false);
        QString e;
        if (!prn->CountUpFurikomiPrint(e))
            PutErrorMessage(e);
        // Payment slips whose amount could not be printed.
        const bool six = prn->GetOverflow6Keta() != 0, man30 = prn->GetOverflow30Man() != 0;
        if (!m_autoMode && six && !man30)
            PutErrorMessage(QStringLiteral("D060E_OVERFLOW"));
        else if (!m_autoMode && man30)
            PutErrorMessage(QStringLiteral("D060E_OVERFLOW_30"),
                { six ? QStringLiteral("30万円または６桁") : QStringLiteral("30万円") });
        if (!failed.isEmpty())
            PutErrorMessage(QStringLiteral("D060E_ISSUE_FAILED"), { failed.join(QStringLiteral("、")) });
    }
    reportMissing(prn->MissingSlips());
    m_lastIssued = issued;
}

// Batch report printing: the slips of the task's slip dates (or the
// selection dialog when the task asks for it), all marked, printed with the
// task's saved print condition and output, then the window closes.
bool TD060WndFrm::AutoTaskExec()
{
    win::PostCall(this, [this] {
        if (!m_shown)
            FormShow();
        hide();
        TAutoTaskforFdk *task = TAutoTaskforFdk::Inst();
        const StAUTOTASKINFO &info = task->Info();
        bool listed = false;
        if (m_proc && m_gen) {
            StD060KnskJkn k = m_knsk;
            // The task's saved search condition, where it names one that
            // still exists; its slip dates give way to the task's.
            QString e;
            const QString named = info.SearchJknName.trimmed();
            int kind = m_modeKind;
            if (!named.isEmpty() && TD060Proc::LoadSearchJkn(named, kind, k, e)) {
                m_modeKind = kind;
                m_mode = m_proc->GetSgyCd(50081, kind);
            } else {
                k = m_knsk;
                if (!named.isEmpty())
                    qCWarning(lcDaily) << "D060: saved search condition not read" << e;
            }
            if (info.FirstDay > 0 || info.LastDay > 0) {
                k.UrgDnpyDayFrom = info.FirstDay > 0 ? QString::number(info.FirstDay) : QString();
                k.UrgDnpyDayTo = info.LastDay > 0 ? QString::number(info.LastDay) : QString();
                k.HssYoteiDayFrom.clear();
                k.HssYoteiDayTo.clear();
            }
            if (info.OutputKind == 1) {
                // A condition screen only: the print dialog or the selection dialog.
                if (info.Mode == 1)
                    F9_Proc();
                else
                    F7_Proc();
                close();
                return;
            }
            if (info.Mode == 1 || info.HoldFlag == 0) {
                listed = Select(m_modeKind, k) && m_list->Count() > 0;
            } else {
                m_knsk = k;
                F7_Proc();
                listed = m_list->Listed() && m_list->Count() > 0;
            }
            e.clear();
            if (listed && m_proc->SetAllMarks(m_sel, true, e)) {
                F9_Proc();
            } else {
                task->SetNothingToOutput(); // nothing to print is a finished task
                PutErrorMessage(e);
            }
        }
        close();
    });
    return true;
}
