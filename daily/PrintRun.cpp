// The print dialog of a run of the slip and batch windows.
#include "daily/PrintRun.h"

#include "daily/SlipPrn.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/ZelFormCore.h"

TSlipPrintRun::TSlipPrintRun(TZelFormCore *window, HWND handle)
    : TPrintRun(window, handle)
    , m_window(window)
{
}

void TSlipPrintRun::prepareDialog(TSlipPrintDlg &dlg, tagStREPORTINFO *info)
{
    // Read once, so that the dialog and the print helper get the same mode; a run without a helper
    // only sets up the dialog.
    const int autoMode = AutoMode();
    dlg.SetReportInfo(info);
    dlg.SetWindowPipe(Pipe(), Handle());
    dlg.SetAutoMode(autoMode);
    if (TPrtHelper *helper = Helper())
        helper->SetAutoTask(autoMode);
}

int TSlipPrintRun::showModal(TSlipPrintDlg &dlg)
{
    return m_window->ShowModalForm(&dlg);
}

void TSlipPrintRun::TakeOutput(const TSlipPrintDlg &dlg)
{
    SetMode(dlg.OutputMode());
    SetPdf(dlg.PdfFileName(), dlg.PdfAfter());
    SetPdfSend(dlg.SendFlag());
    // Drops the files of an earlier split, so TakeSplit has to come after this call.
    SetSplitFiles({});
}

void TSlipPrintRun::TakeSplit(const TSlipPrintDlg &dlg, TSlipPrn &prn)
{
    QStringList files;
    if (Mode() == 3) {
        const bool split = dlg.SplitFlag() == 1;
        prn.SetSplit(dlg.SplitList(), split);
        // Without the split flag the print object still gets the list, but no file is kept here.
        // Of three entries, one unselected and one unnamed, a single file remains.
        if (split)
            for (const FDKPDF_SPLITINFO &s : dlg.SplitList())
                if (s.bSelect && !s.cFileName.isEmpty())
                    files.append(s.cFileName);
    }
    // Outside mode 3 this stores an empty list.
    SetSplitFiles(files);
}
