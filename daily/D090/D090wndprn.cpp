// The deposit's own part of the print run: its print object and print dialog.
#include "daily/D090/D090wnd.h"

#include "daily/D090/D090prn.h"
#include "daily/D090/D090proc.h"
#include "daily/D090/D093dlg.h"

TD090Prn *TD090WndFrm::Printer()
{
    if (!m_prn && Proc()) {
        auto prn = std::make_unique<TD090Prn>(Proc(), Handle());
        // The printed total follows the digit count of the slip total.
        int digits = 0, decimals = 0;
        if (Proc()->GetKetaSu(2022, digits, decimals) >= 0)
            prn->SetTotalDigits(digits);
        prn->Init();
        m_prn = std::move(prn);
    }
    return m_prn.get();
}

TSlipPrn *TD090WndFrm::SlipPrinter()
{
    return Printer();
}

TD093DlgFrm *TD090WndFrm::PrintDialog() const
{
    return static_cast<TD093DlgFrm *>(printDlg());
}

TSlipPrintDlg *TD090WndFrm::MakePrintDlg()
{
    return d090print::MakePrintDlg(
        this, m_prn.get(), PrintHelper(), IsNewSlip() ? -1 : EdpNo(), PreviewRunning());
}
