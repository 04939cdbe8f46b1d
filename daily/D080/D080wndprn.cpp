// F9 of the billing window: the cutoff (or ad-hoc billing) of the checked
// customers and the printing of their invoices, and the end of a print run.
#include "daily/D080/D080wnd.h"

#include "daily/FurikomiPrn.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/managers/TCmpMgr.h"

#include "daily/D080/D082dlg.h"
#include "daily/D080/D080prn.h"
#include "daily/D080/D080util.h"
#include "daily/BatchList.h"
#include "daily/DailyLog.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"

#include <QTimer>

TD080Prn *TD080WndFrm::Printer()
{
    if (m_prn || !m_proc)
        return m_prn.get();
    m_run.KeepHelper();
    auto prn = std::make_unique<TD080Prn>(m_proc.get());
    QString e;
    if (!prn->InitPrtMgr(m_run.Helper(), e)) {
        PutErrorMessage(e);
        m_run.DropHelper();
        return nullptr;
    }
    m_prn = std::move(prn);
    QList<tagStREPORTINFO> forms;
    long count = 0;
    if (m_run.Helper()->GetReportsInfoList(QStringLiteral("D080"), count, forms, -1, 0) && !forms.isEmpty())
        m_prn->ReportInfo() = forms.first();
    InitPrintInfo();
    return m_prn.get();
}

void TD080WndFrm::InitPrintInfo()
{
    StD080PrintInfo &i = m_prn->PrintInfo();
    const qint64 day = d080::atol(m_knsk.cSkyDay);
    const int skyDay = int(m_zuijiFlg == 0 && day > 0 ? day : m_proc->GetNowDate());
    QString e;
    if (m_prn->LoadPrntJkn(e) && !i.jknNm.isEmpty()) {
        i.skyDay = skyDay;
        return;
    }
    // A damaged saved condition is reported; the defaults take its place.
    PutErrorMessage(e);
    i = StD080PrintInfo();
    i.skyDay = skyDay;
    // The company's payment-slip settings.
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) == 0) {
        i.kaishaCd = cmp.cJshInfoNChr2.trimmed();
        i.dataId = cmp.cJshInfoNChr8.trimmed().left(2);
        const qint64 stamp = qint64(cmp.mJshInfoNMny1.integerPart()) * cmp.mJshInfoNMny1.sign();
        if (stamp > 0)
            i.inshiKijun = qint32(stamp);
        int width = 16, adj = 0;
        TFurikomiCode::UnpackModule(cmp.iJshInfoNInt6, width, adj);
        i.moduleWidth = width;
        i.moduleAdj = adj;
    }
    i.shrKigen = m_zuijiFlg == 0 ? 1 : 0;
    // The company's first bank account is the transfer account the invoice shows.
    qint64 code = 0;
    QString name;
    (void)m_proc->ReadJshKouzaList(code, name, e, true);
    if (m_proc->ReadJshKouzaList(code, name, e, false))
        i.kouzaCd = qint32(code);
    (void)m_proc->ReadJshKouzaList(code, name, e, true);
}

// The billing print dialog on the print object's conditions and form; the
// output mode chosen (0: cancelled) with its PDF file, password and split.
int TD080WndFrm::runPrintDialog(TD080Prn &prn, bool cutoffLayout)
{
    TD082DlgFrm dlg(this, m_proc.get(), &prn, m_run.Helper());
    dlg.SetPrintInfo(&prn.PrintInfo());
    dlg.SetShmBilling(cutoffLayout);
    QStringList edps;
    for (const FDKPDF_SPLITINFO &e : std::as_const(prn.SplitList()))
        edps << QString::number(e.lEDPNo);
    dlg.SetSkyshEDPNoList(edps.join(QLatin1Char(',')));
    if (m_run.ShowDialog(dlg, m_printDlg, &prn.ReportInfo()) != mrOk)
        return 0;
    const int mode = dlg.OutputMode();
    if (mode == 3) {
        prn.SetPdf(dlg.PdfFileName(), dlg.PdfPassword(), int(dlg.PdfAfter()));
        const bool split = dlg.SplitFlag() == 1;
        prn.SetSplit(split ? dlg.SplitList() : prn.SplitList(), split);
    }
    return mode;
}

// The cutoff of a closing group, or the ad-hoc billing of group 0, of the checked customers.
bool TD080WndFrm::runBilling(QString &error)
{
    m_proc->SetPrintOpt(m_prn->PrintOpt());
    std::unique_ptr<TD080Progress> p(MakeProgress(this));
    return m_zuijiFlg == 0 ? m_proc->MakeShm(m_tmpTblNm, m_knsk, error, p.get())
                           : m_proc->SetClaimed(m_tmpTblNm, m_knsk, error, p.get());
}

void TD080WndFrm::F9_Proc()
{
    if (!m_bar || m_bar->Get_Mask(8) || !m_proc->IsAnySelected() || m_run.Running())
        return;
    TD080Prn *prn = Printer();
    if (!prn)
        return;
    const HWND self = win::RegisterWindow(this);
    QString e;
    // One entry per checked customer: the dialog's form check and the PDF split read it.
    prn->MakePrintTkskList(m_tmpTblNm, e);
    if (!e.isEmpty()) {
        PutErrorMessage(e);
        return;
    }
    if (!prn->Connect(m_run.Pipe(), self, e)) {
        PutErrorMessage(e);
        return;
    }
    m_run.SetPdfSend(0);
    const int mode
        = m_printDialog ? m_printDialog(*prn, m_zuijiFlg == 0) : runPrintDialog(*prn, m_zuijiFlg == 0);
    prn->Disconnect();
    m_run.SetMode(mode);
    m_run.SetPdf(prn->PdfFile(), prn->PdfAfter());
    m_run.SetSplitFiles(prn->SplitFiles());
    if (mode == 0)
        return;
    if (mode == 1 || mode == 3) {
        const bool ok = runBilling(e);
        if (!ok) {
            PutErrorMessage(e);
            // Reloaded in either case, so that the list never offers a stale state.
            ReLoad(true);
            return;
        }
    }
    if (prn->PrintInfo().shmOnly) {
        ReLoad(false);
        TMsgMgr::Instance()->DispMsg(
            self, QStringLiteral("D080N_SEIKYU_END"), { QStringLiteral("締め処理") });
        return;
    }
    if (!prn->Connect(m_run.Pipe(), self, e)) {
        PutErrorMessage(e);
        ReLoad(false);
        return;
    }
    prn->SetKnskJkn(&m_knsk);
    prn->ReportKind() = TD080Prn::KindOfForm(prn->ReportInfo().cYoshikiCd);
    std::unique_ptr<TD080Progress> p(MakeProgress(this));
    const bool made = m_proc->MakePrintTable(
        prn->ReportKind(), m_tmpTblNm, m_knsk, prn->PrintOpt(), prn->PrintTable(), e, p.get());
    p.reset();
    // The barcode module settings reach the engine through EanSetting.ini.
    if (made && TD080Prn::IsConveniForm(prn->ReportInfo().cYoshikiCd)
        && !furikomiprn::WriteEanSetting(prn->PrintInfo().moduleWidth, prn->PrintInfo().moduleAdj))
        qCWarning(lcDaily) << "D080: EanSetting.ini not written";
    if (!made || !m_run.Start([prn, mode](QString &err) { return prn->Start(mode, err); }, e)) {
        // Nothing started: no modal state to end, the printing is over.
        prn->Disconnect();
        prn->ClearCache();
        PutErrorMessage(e);
        if (mode != 2)
            ReLoad(false);
        return;
    }
}

// The end of a run; only the end of a print job (kind 1) counts as printed.
void TD080WndFrm::EndOfPrintProc(long kind)
{
    TPrintRun::EndSteps steps;
    steps.function = QStringLiteral("D080");
    steps.previewPrints = false;
    steps.after = [this](const TPrintRun::Outcome &out) { printEnded(out); };
    (void)m_run.End(kind, steps); // no run: nothing to end
}

void TD080WndFrm::printEnded(const TPrintRun::Outcome &out)
{
    const HWND self = win::RegisterWindow(this);
    const bool stopped = !out.complete;
    if (out.exported == 1)
        Focus();
    // The engine could not print or write (a printer gone, a file not writable).
    const int printMode = m_run.Mode();
    const bool lost = out.kind == 1 && printMode != 2 && out.exported != 1 && out.printed != 1;
    if (stopped)
        PutErrorMessage(m_run.PageError());
    else if (lost)
        PutErrorMessage(printMode == 3 ? QStringLiteral("[INTERNAL]ERR_PRT_005")
                                       : QStringLiteral("[INTERNAL]ERR_PRT_002"));
    else if (out.kind == 1 && printMode != 2)
        showSlipOverflow();
    if (out.kind == 2) {
        Focus();
        m_list->Refresh();
        SetFooter();
        return;
    }
    if (printMode == 2) {
        // Printed from the preview window: the billing of what was printed follows on request.
        if (stopped || TMsgMgr::Instance()->DispMsg(self, QStringLiteral("D080N_PREVIEW_SEIKYU")) != 6) {
            m_list->Refresh();
            SetFooter();
            return;
        }
        QString e;
        if (!runBilling(e)) {
            PutErrorMessage(e);
            ReLoad(true);
            return;
        }
    }
    ReLoad(false);
    if (!stopped && !lost)
        TMsgMgr::Instance()->DispMsg(
            self, QStringLiteral("D080N_SEIKYU_END"), { QStringLiteral("締め処理") });
}

// Payment slips whose amount the codes could not carry: which and why.
std::pair<QString, QStringList> TD080WndFrm::SlipOverflowMessage(bool sixDigits, bool man30)
{
    if (man30)
        return { QStringLiteral("D080E_OVERFLOW_30"),
            { sixDigits ? QStringLiteral("30万円または６桁") : QStringLiteral("30万円") } };
    if (sixDigits)
        return { QStringLiteral("D080E_OVERFLOW"), {} };
    return {};
}

void TD080WndFrm::showSlipOverflow()
{
    const auto [code, params]
        = SlipOverflowMessage(m_prn->GetOverflow6Keta() != 0, m_prn->GetOverflow30Man() != 0);
    if (!code.isEmpty())
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), code, params);
}
