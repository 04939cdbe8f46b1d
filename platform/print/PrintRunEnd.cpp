/*
 * Finishes a print run and reports its modal state to the main window. Ended reads the results
 * collected in Output, logs printing and PDF export separately, and fills the storage object
 * before it posts the message about the PDF. SendModalState instead waits until the main window
 * has handled its record.
 */
#include "platform/print/PrintRunEnd.h"

#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/PrintLog.h"
#include "platform/print/TPrtHelper.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"

namespace printrun
{

void Ended(HWND window, TPrtHelper &helper, const Output &out)
{
    TOPLogger *log = TOPLogger::Instance();
    if (out.printed == 1 && !log->Collection_Print(TOPLogger::kPrint, out.function, out.form, 0, QString()))
        qCWarning(lcPrint) << out.function << ": output not written to the operation log";
    if (out.exported == 1) {
        if (out.pdfSend == 1) {
            TCVLMforFdk *storage = TCVLMforFdk::Inst();
            // These values must be set before WM_PDF_SEND is posted: the post does not wait, and
            // the message carries only 1000 for an automatic run, else 0.
            storage->State = 0;
            storage->AutoFlag = out.autoMode;
            storage->PdfFileName = out.pdfFile;
            storage->SplitFlag = !out.splitFiles.isEmpty();
            storage->SplitList = out.splitFiles;
            storage->ReportText = out.form;
            storage->SendForm = window;
            storage->SetFormHandle(window);
            if (const HWND main = win::MainForm())
                PostMessage(main, WM_PDF_SEND, 0, out.autoMode ? 1000 : 0);
        } else if (!out.autoMode) {
            TMsgMgr::Instance()->MsgBox(window, QStringLiteral("電子帳票(PDF)の出力が完了しました。"),
                QStringLiteral("電子帳票(PDF)の出力"), MB_OK | MB_ICONINFORMATION);
        }
        helper.ExecuteFilePDF(window, out.pdfAfter, out.pdfFile);
        if (!log->Collection_Print(TOPLogger::kPdf, out.function, out.form, 0, out.pdfFile))
            qCWarning(lcPrint) << out.function << ": output not written to the operation log";
    }
    // Nothing to write (3) also counts as output done in an automatic run.
    if (out.autoMode && (out.printed == 1 || out.exported == 1 || out.exported == 3))
        TAutoTaskforFdk::Inst()->SetOutputDone();
}

void SendModalState(TPrtHelper *helper, HWND window, quint32 flags)
{
    const HWND main = win::MainForm();
    if (main == 0)
        return;
    StMODALINFO info;
    info.PrtHelper = helper;
    info.hWnd = window;
    info.Flags = flags;
    // SendMessage returns after the message is handled, so the local info outlives its use; a
    // posted message would point to a record already gone.
    SendMessage(main, WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace printrun
