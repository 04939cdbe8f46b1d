// The order's own part of the print run: its print object and print dialog.
#include "daily/D020/D020wnd.h"

#include "daily/D020/D020prn.h"
#include "daily/D020/D020proc.h"
#include "daily/D020/D022dlg.h"

TD020Prn *TD020WndFrm::Printer()
{
    if (!m_prn && D020Proc()) {
        auto prn = std::make_unique<TD020Prn>(D020Proc());
        prn->InitPrintInfo();
        m_prn = std::move(prn);
    }
    return static_cast<TD020Prn *>(m_prn.get());
}

TSlipPrn *TD020WndFrm::SlipPrinter()
{
    return Printer();
}

TD022DlgFrm *TD020WndFrm::PrintDialog() const
{
    return static_cast<TD022DlgFrm *>(printDlg());
}

TSlipPrintDlg *TD020WndFrm::MakePrintDlg()
{
    return makePrintDlgOf<TD022DlgFrm>(Printer());
}
