// The print run of the slip windows: the print key and the end of a run.
#include "daily/SlipWnd.h"

#include "daily/SlipPrintDlg.h"
#include "daily/SlipPrn.h"
#include "daily/SlipProc.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"

#include <QTimer>

namespace
{
constexpr int kPrintPosition = 7; // F8
}

// Settles unsaved edits first, then opens the run, shows the print dialog and starts. Once Open()
// has succeeded, each exit without a started run must call Release().
void TSlipWnd::F8_Proc()
{
    TSlipProc *proc = Proc();
    if (!proc || m_printDlg)
        return;
    TMsgMgr *msg = TMsgMgr::Instance();
    // A negative answer or a set lowest bit refuses: 2 passes, 3 does not.
    const long right = proc->ReadVisitorFlag();
    if (right < 0 || (right & 1)) {
        msg->DispMsg(Handle(), QStringLiteral("1000E_PRINT_KENGEN"));
        return;
    }
    if (TFunctionBar *bar = Bar(); bar && bar->Get_Mask(kPrintPosition))
        return;
    TSlipPrn *prn = SlipPrinter();
    if (!prn)
        return;
    if (m_shownSlip.Modified()) {
        const int answer = msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_PRINT_START"));
        SetFunctionBarState();
        if (answer != 6 && PrintsStoredWhenSaveDeclined()) {
            // Declined, the slip is printed as stored; cancelled, or new
            // (nothing stored), nothing is printed.
            if (answer == 2 || m_shownSlip.IsNew())
                return;
            m_shownSlip.SetModified(false);
            F5S_Proc(); // read again without its question
        } else if (answer != 6 && answer != 1) {
            // Only an answer of 1 goes on from here without a save, and the slip then keeps its
            // change mark.
            return;
        }
        if (answer == 6) {
            long edp = 1, day = 1; // non-zero: asked for
            QString number;
            // The slip is saved, its key fetched and the stored state read back, in that order; a
            // failure in one of them ends the key before a run is opened.
            if (!HozonDnpy() || !proc->GetHozonKey(edp, day, number) || !ReadDnpy(edp))
                return;
            m_shownSlip.key.edp = edp;
            DisplayAll();
            m_shownSlip.AsStored();
            prn->SetCurDnpyFlag(m_shownSlip.Edp());
        }
    }
    QString err;
    if (!m_run.Open(*prn, err)) {
        msg->DispMsg(Handle(), err);
        return;
    }
    // A new slip has no stored key, so -1 is passed. While a preview is running, the printer keeps
    // the slip it already had.
    if (!m_previewRunning)
        prn->SetCurDnpy(m_shownSlip.IsNew() ? -1 : m_shownSlip.Edp());
    std::unique_ptr<TSlipPrintDlg> dlg(MakePrintDlg());
    if (!dlg) {
        msg->DispMsg(Handle(), QStringLiteral("0000E_OUTOFMEMORY"));
        m_run.Release();
        return;
    }
    dlg->SetCurDnpy(prn->CurDnpy());
    if (m_run.ShowDialog(*dlg, m_printDlg, &prn->ReportInfo()) == mrOk) {
        PrintChosen(dlg.get());
        m_run.TakeSplit(*dlg, *prn);
        if (!m_run.Start([this, prn](QString &e) { return prn->Start(m_run.Mode(), e); }, err)) {
            // The dialog goes and the run is released before the message, so the print key can be
            // used again afterwards.
            dlg.reset();
            m_run.Release();
            SetFunctionBarState();
            msg->DispMsg(Handle(), err);
            return;
        }
        // Stays set until a print dialog is left without OK, so a dialog reopened from the preview
        // does not change the printer's slip.
        if (m_run.Mode() == 2)
            m_previewRunning = true;
    } else {
        m_run.Release();
        m_previewRunning = false;
    }
    dlg.reset();
    SetFunctionBarState();
}

void TSlipWnd::EndOfPrintProc(long kind)
{
    TPrintRun::EndSteps steps;
    steps.function = ScreenCode();
    steps.after = [this](const TPrintRun::Outcome &out) {
        // No return here: an exported run that is complete still reaches PrintEnded() below.
        if (out.exported == 1)
            ReturnFocus();
        if (out.kind == 2) {
            ReturnFocus();
            // Posted instead of called, so the print key runs only after this end handling has
            // returned.
            win::PostCall(this, [this] { (void)RunKey(Qt::Key_F8, false); });
            return;
        }
        // An incomplete run is not reported as done: its failed page was
        // shown when it failed.
        if (out.complete)
            PrintEnded();
    };
    (void)m_run.End(kind, steps); // no run: nothing to end
}
