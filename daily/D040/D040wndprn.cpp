// The sales slip's own part of the print run: its print object and dialog,
// the barcode settings a payment-slip run keeps, and after a run the print
// counter of payment slips and the overflow notices.
#include "daily/D040/D040wnd.h"

#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "daily/D040/D042dlg.h"
#include "platform/msg/TMsgMgr.h"

TD040Prn *TD040WndFrm::Printer()
{
    if (!m_prn && D040Proc()) {
        m_prn = std::make_unique<TD040Prn>(D040Proc(), Handle());
        m_prn->Init();
        QString err;
        (void)m_prn->LoadPrntJkn(err); // the last condition of this user; none is no fault
    }
    return m_prn.get();
}

TSlipPrn *TD040WndFrm::SlipPrinter()
{
    return Printer();
}

TD042DlgFrm *TD040WndFrm::PrintDialog() const
{
    return static_cast<TD042DlgFrm *>(printDlg());
}

TSlipPrintDlg *TD040WndFrm::MakePrintDlg()
{
    TD040Prn *prn = Printer();
    auto *dlg = new TD042DlgFrm(this, D040Proc(), prn, PrintHelper());
    dlg->SetPrintInfo(&prn->PrintInfo());
    return dlg;
}

void TD040WndFrm::PrintChosen(TSlipPrintDlg *)
{
    if (m_prn && m_prn->Layout().slip.payment == u"barcode")
        D040Proc()->WriteEanSetting(m_prn->PrintInfo().moduleWidth, m_prn->PrintInfo().moduleAdj);
}

void TD040WndFrm::PrintEnded()
{
    QString err;
    if (m_prn && !m_prn->CountUpFurikomiPrint(err) && !err.isEmpty())
        TMsgMgr::Instance()->DispMsg(Handle(), err);
    if (iAutoFlg || !m_prn)
        return;
    const bool six = m_prn->GetOverflow6Keta() != 0, man30 = m_prn->GetOverflow30Man() != 0;
    if (six && !man30)
        TMsgMgr::Instance()->DispMsg(Handle(), QStringLiteral("D040E_OVERFLOW"));
    else if (man30)
        TMsgMgr::Instance()->DispMsg(Handle(), QStringLiteral("D040E_OVERFLOW_30"),
            { six ? QStringLiteral("30万円または６桁") : QStringLiteral("30万円") });
}
