// The print run of the slip windows: the print key and the end of a run.
#include "daily/SlipWnd.h"

#include "daily/SlipPrintDlg.h"
#include "daily/SlipPrn.h"
#include "daily/SlipProc.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "platform/print/PrintRunEnd.h"

#include <QTimer>

namespace
{
constexpr int kPrintPosition = 7; // F8
}

void TSlipWnd::sendModalState(quint32 flags)
{
    printrun::SendModalState(m_prtHelper.get(), win::MainForm(), flags);
}

void TSlipWnd::releasePrint()
{
    if (TSlipPrn *prn = SlipPrinter()) {
        prn->Disconnect();
        prn->ClearCache();
    }
    m_prtHelper.reset();
}

void TSlipWnd::F8_Proc()
{
    TSlipProc *proc = Proc();
    if (!proc || m_printDlg)
        return;
    TMsgMgr *msg = TMsgMgr::Instance();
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
    if (iModified) {
        const int answer = msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_PRINT_START"));
        SetFunctionBarState();
        if (answer != 6 && answer != 1)
            return;
        if (answer == 6) {
            long edp = 1, day = 1; // non-zero: asked for
            QString number;
            if (!HozonDnpy() || !proc->GetHozonKey(edp, day, number) || !ReadDnpy(edp))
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
            TSlipPrn *p = SlipPrinter();
            if (p && !p->RequestNextData(page, err)) {
                m_pageFailed = true;
                if (!err.isEmpty())
                    TMsgMgr::Instance()->DispMsg(Handle(), err);
            }
        };
        m_pipe->OnEndOfPreview = [this](TPipe *) {
            if (TSlipPrn *p = SlipPrinter())
                p->DetachPipe();
            PostMessage(Handle(), WM_END_OF_PRINT, 0, 2);
        };
        m_pipe->OnEndOfPrint = [this](TPipe *) {
            if (TSlipPrn *p = SlipPrinter())
                p->DetachPipe();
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
    TSlipPrintDlg *dlg = MakePrintDlg();
    if (!dlg) {
        msg->DispMsg(Handle(), QStringLiteral("0000E_OUTOFMEMORY"));
        releasePrint();
        return;
    }
    m_printDlg = dlg;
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
        PrintChosen(dlg);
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
        m_pageFailed = false;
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

void TSlipWnd::EndOfPrintProc(long kind)
{
    if (!m_prtHelper)
        return;
    // An incomplete run is neither logged nor reported as done: its failed
    // page was shown when it failed.
    const bool complete = !m_pageFailed;
    const int exported = complete ? m_prtHelper->GetExpResultForLogOut() : 0;
    const int printed = complete ? m_prtHelper->GetPrintResultForLogOut() : 0;
    sendModalState(2);
    TSlipPrn *prn = SlipPrinter();
    if (prn) {
        prn->Disconnect();
        prn->ClearCache();
    }
    const QString form = prn ? prn->ReportInfo().cYoshikiNm : QString();
    // A print job and a print from the preview window are logged alike.
    printrun::Ended(Handle(), *m_prtHelper,
        { ScreenCode(), form, printed, exported, m_pdfFile, m_pdfAfter, m_pdfSend, m_splitFiles, iAutoFlg });
    if (exported == 1)
        ReturnFocus();
    m_prtHelper.reset();
    if (kind == 2) {
        ReturnFocus();
        win::PostCall(this, [this] { (void)RunKey(Qt::Key_F8, false); });
        return;
    }
    if (complete)
        PrintEnded();
}
