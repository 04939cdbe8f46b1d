#pragma once
// TSlipPrintRun: the print run (TPrintRun) of a window whose output is
// chosen in a slip print dialog (TSlipPrintDlg and its kin): the dialog is
// run on the run (the form info, the pipe, the automatic mode) and its
// output kept for the start and the end.

#include "daily/SlipPrintDlg.h"
#include "platform/print/PrtTypes.h"
#include "platform/print/TPrintRun.h"
#include "platform/win/WinTypes.h"

class TSlipPrn;
class TZelFormCore;

class TSlipPrintRun : public TPrintRun
{
public:
    TSlipPrintRun(TZelFormCore *window, HWND handle);

    // The print dialog on the run, shown modally with shown naming it while
    // it is open. On OK its output is kept (TakeOutput).
    template <class Dlg> int ShowDialog(Dlg &dlg, Dlg *&shown, tagStREPORTINFO *info)
    {
        prepareDialog(dlg, info);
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

private:
    void prepareDialog(TSlipPrintDlg &dlg, tagStREPORTINFO *info);
    int showModal(TSlipPrintDlg &dlg);

    TZelFormCore *m_window;
};
