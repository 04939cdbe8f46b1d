// The estimate's own part of the print run: its print object and dialog,
// and the send dialog of the consumer edition after a run.
#include "daily/D010/D010wnd.h"

#include "daily/D010/D010prn.h"
#include "daily/D010/D010proc.h"
#include "daily/D010/D012dlg.h"
#include "platform/dialogs/TYB50DlgFrm.h"
#include "platform/msg/TMsgMgr.h"

TD010Prn *TD010WndFrm::Printer()
{
    if (!m_prn && D010Proc()) {
        auto prn = std::make_unique<TD010Prn>(D010Proc(), Handle());
        prn->Init();
        m_prn = std::move(prn);
    }
    return static_cast<TD010Prn *>(m_prn.get());
}

TSlipPrn *TD010WndFrm::SlipPrinter()
{
    return Printer();
}

TD012DlgFrm *TD010WndFrm::PrintDialog() const
{
    return static_cast<TD012DlgFrm *>(printDlg());
}

TSlipPrintDlg *TD010WndFrm::MakePrintDlg()
{
    return makePrintDlgOf<TD012DlgFrm>(Printer());
}

bool TD010WndFrm::SetSendData(TYB50DlgFrm *dlg, QString &errText)
{
    TD010Prn *prn = Printer();
    if (!dlg || !prn) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    const QString title = prn->ReportInfo().cYoshikiNm;
    QStringList texts;
    const int kind = PrintMode();
    texts << (kind == 1 ? title + QStringLiteral("を印刷した")
            : kind == 3 ? title + QStringLiteral("を電子帳票(PDF)出力した")
                        : QString());
    if (!prn->PrintInfo().cJknNm.isEmpty())
        texts << prn->PrintInfo().cJknNm;
    texts << title;
    // The customers of this run go to the dialog; the next run collects its own.
    QStringList &send = prn->Reader().SendList();
    const QStringList customers = send;
    send.clear();
    return dlg->SetParameters(QStringLiteral("D010"), customers, errText, texts, -1);
}

void TD010WndFrm::PrintEnded()
{
    if (!TD010PrnRead::IsEdition4() || iAutoFlg)
        return;
    TYB50DlgFrm dlg(this);
    QString err;
    if (!SetSendData(&dlg, err)) {
        TMsgMgr::Instance()->DispMsg(Handle(), err);
        return;
    }
    // Between the window's modal begin and end, as every dialog of the window.
    (void)RunModal(&dlg);
}
