// The print key of the sales slip window and the end of a print run.
#include "daily/D040/D040wnd.h"

#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "daily/D040/D042dlg.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "daily/DailyLog.h"

#include <QTimer>

namespace
{
constexpr int kF8Position = 7;
}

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

void TD040WndFrm::sendModalState(quint32 flags)
{
    const HWND main = win::MainForm();
    if (main == 0)
        return;
    StMODALINFO info;
    info.PrtHelper = m_prtHelper.get();
    info.hWnd = main;
    info.Flags = flags;
    SendMessage(main, WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
}

void TD040WndFrm::releasePrint()
{
    if (m_prn) {
        m_prn->Disconnect();
        m_prn->ClearCache();
    }
    m_prtHelper.reset();
}

void TD040WndFrm::F8_Proc()
{
    TD040Proc *proc = D040Proc();
    if (!proc || m_printDlg)
        return;
    TMsgMgr *msg = TMsgMgr::Instance();
    const long right = proc->ReadVisitorFlag();
    if (right < 0 || (right & 1)) {
        msg->DispMsg(Handle(), QStringLiteral("1000E_PRINT_KENGEN"));
        return;
    }
    if (TFunctionBar *bar = Bar(); bar && bar->Get_Mask(kF8Position))
        return;
    TD040Prn *prn = Printer();
    if (!prn)
        return;
    if (iModified) {
        const int answer = msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_PRINT_START"));
        SetFunctionBarState();
        if (answer != 6 && answer != 1)
            return;
        if (answer == 6) {
            long edp = 1, day = 1; // non-zero: asked for
            QString number;
            if (!HozonDnpy() || !proc->GetDnpyKey(edp, day, number) || !ReadDnpy(edp))
                return;
            lEDPNo = edp;
            DisplayAll();
            iNewDnpy = 0;
            iModified = 0;
            iLineModified = 0;
            prn->SetCurDnpyFlag(lEDPNo);
        }
    }
    m_prtHelper = std::make_unique<TPrtHelper>(window());
    if (!m_pipe) {
        m_pipe = std::make_unique<TPipe>();
        m_pipe->OnRequestNextData = [this](TPipe *, long page) {
            QString err;
            if (m_prn && !m_prn->RequestNextData(page, err) && !err.isEmpty())
                TMsgMgr::Instance()->DispMsg(Handle(), err);
        };
        m_pipe->OnEndOfPreview = [this](TPipe *) {
            if (m_prn)
                m_prn->DetachPipe();
            PostMessage(Handle(), WM_END_OF_PRINT, 0, 2);
        };
        m_pipe->OnEndOfPrint = [this](TPipe *) {
            if (m_prn)
                m_prn->DetachPipe();
            if (iAutoFlg)
                SendMessage(Handle(), WM_END_OF_PRINT, 0, 1);
            else
                PostMessage(Handle(), WM_END_OF_PRINT, 0, 1);
        };
    }
    QString err;
    if (!prn->InitPrtMgr(m_prtHelper.get(), err) || !prn->Connect(m_pipe.get(), Handle(), err)) {
        msg->DispMsg(Handle(), err);
        releasePrint();
        return;
    }
    if (!m_previewRunning)
        prn->SetCurDnpy(iNewDnpy ? -1 : lEDPNo);
    auto *dlg = new TD042DlgFrm(this, proc, prn, m_prtHelper.get());
    m_printDlg = dlg;
    dlg->SetPrntJkn(&prn->Jkn());
    dlg->SetReportInfo(&prn->ReportInfo());
    dlg->SetWindowPipe(m_pipe.get(), Handle());
    dlg->SetCurDnpy(prn->CurDnpy());
    dlg->SetAutoMode(iAutoFlg);
    m_prtHelper->SetAutoTask(iAutoFlg);
    const int result = ShowModalForm(dlg);
    m_printDlg = nullptr;
    if (result == mrOk) {
        m_printMode = dlg->OutputMode();
        m_pdfSend = dlg->SendFlag();
        if (prn->Layout().slip.payment == u"barcode")
            proc->WriteEanSetting(prn->Jkn().moduleWidth, prn->Jkn().moduleAdj);
        m_pdfFile = dlg->PdfFileName();
        m_splitFiles.clear();
        if (m_printMode == 3) {
            prn->SetSplit(dlg->SplitList(), dlg->SplitFlag() == 1);
            if (dlg->SplitFlag() == 1)
                for (const FDKPDF_SPLITINFO &s : dlg->SplitList())
                    if (s.bSelect && !s.cFileName.isEmpty())
                        m_splitFiles.append(s.cFileName);
        }
        err.clear();
        if (!prn->Start(m_printMode, err)) {
            delete dlg;
            releasePrint();
            SetFunctionBarState();
            msg->DispMsg(Handle(), err);
            return;
        }
        m_pdfAfter = dlg->PdfAfter();
        if (m_printMode == 2)
            m_previewRunning = true;
        sendModalState(m_printMode == 2 ? 33 : 17);
    } else {
        releasePrint();
        m_previewRunning = false;
    }
    delete dlg;
    SetFunctionBarState();
}

void TD040WndFrm::EndOfPrintProc(long kind)
{
    if (!m_prtHelper)
        return;
    const int exported = m_prtHelper->GetExpResultForLogOut();
    const int printed = m_prtHelper->GetPrintResultForLogOut();
    sendModalState(2);
    if (m_prn) {
        m_prn->Disconnect();
        m_prn->ClearCache();
    }
    const QString func = QStringLiteral("D040");
    const QString form = m_prn ? m_prn->ReportInfo().cYoshikiNm : QString();
    // A print job and a print from the preview window are logged alike.
    if (printed == 1)
        if (!TOPLogger::Instance()->Collection_Print(TOPLogger::kPrint, func, form, 0, QString()))
            qCWarning(lcDaily) << "output not written to the operation log";
    if (exported == 1) {
        if (m_pdfSend == 1) {
            TCVLMforFdk *storage = TCVLMforFdk::Inst();
            storage->State = 0;
            storage->AutoFlag = iAutoFlg;
            storage->PdfFileName = m_pdfFile;
            storage->SplitFlag = m_splitFiles.size() > 0;
            storage->SplitList = m_splitFiles;
            storage->ReportText = form;
            storage->SendForm = Handle();
            storage->SetFormHandle(Handle());
            if (const HWND main = win::MainForm())
                PostMessage(main, WM_PDF_SEND, 0, 0);
        } else if (!iAutoFlg) {
            TMsgMgr::Instance()->MsgBox(Handle(), QStringLiteral("電子帳票(PDF)の出力が完了しました。"),
                QStringLiteral("電子帳票(PDF)の出力"), MB_OK | MB_ICONINFORMATION);
        }
        ReturnFocus();
        m_prtHelper->ExecuteFilePDF(Handle(), m_pdfAfter, m_pdfFile);
        if (!TOPLogger::Instance()->Collection_Print(TOPLogger::kPdf, func, form, 0, m_pdfFile))
            qCWarning(lcDaily) << "output not written to the operation log";
    }
    if (iAutoFlg && (exported == 1 || exported == 3))
        TAutoTaskforFdk::Inst()->SetOutputDone();
    m_prtHelper.reset();
    if (kind == 2) {
        ReturnFocus();
        QTimer::singleShot(0, this, [this] { (void)RunKey(Qt::Key_F8, false); });
        return;
    }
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

void TD040WndFrm::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_END_OF_PRINT) {
        EndOfPrintProc(long(Message.LParam));
        return;
    }
    TSlipWnd::Dispatch(Message);
}
