#include "daily/BatchWnd.h"

#include "daily/BatchList.h"
#include "daily/DailyLog.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "tools/FuncWnd.h"

TBatchWnd::TBatchWnd(QWidget *owner, const QString &helpTopic)
    : TZelFormCore(owner)
    , m_helpTopic(helpTopic)
{
}

TBatchWnd::~TBatchWnd() = default;

void TBatchWnd::PutErrorMessage(const QString &codeOrText, const QStringList &params)
{
    if (codeOrText.trimmed().isEmpty())
        return;
    TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), codeOrText, params);
}

void TBatchWnd::Focus()
{
    if (m_grid && m_grid->isEnabled() && isVisible())
        m_grid->setFocus(Qt::OtherFocusReason);
}

void TBatchWnd::resizeEvent(QResizeEvent *event)
{
    TZelFormCore::resizeEvent(event);
    if (m_gen)
        List().Resized();
}

// ---------------------------------------------------------------------------
// List

void TBatchWnd::TGrid_VScroll(QObject *, long OldTop, long NewTop)
{
    List().Scroll(OldTop, NewTop);
}

void TBatchWnd::TGrid_BmpDown(QObject *, long Row, long, long Col)
{
    if (List().BmpDown(Row, Col))
        Mask();
}

int TBatchWnd::RowCount() const
{
    return List().Count();
}

QString TBatchWnd::ListText(int row, int item) const
{
    if (!m_grid || !m_col.contains(item))
        return QString();
    return m_grid->Get_CellText(row, m_col.value(item));
}

QString TBatchWnd::StatusText(int item) const
{
    QString t;
    if (m_gen)
        (void)m_gen->GetText(5, 0, item, 0, 0, t);
    return t;
}

// ---------------------------------------------------------------------------
// Keys and commands

bool TBatchWnd::dispatchKey(int key)
{
    if (key == Qt::Key_F1) {
        THHMgr::Instance()->OpenTopicEx(m_helpTopic);
        return true;
    }
    for (const Command &c : std::as_const(m_commands))
        if (c.key == key) {
            c.run();
            return true;
        }
    return false;
}

void TBatchWnd::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return;
    if (key == Qt::Key_Escape) {
        ESC_Proc();
        key = 0;
        return;
    }
    if (key == Qt::Key_Space && m_grid && m_grid->hasFocus()) {
        if (List().Toggle(int(m_grid->GetIntegerProp(19))))
            Mask();
        key = 0;
        return;
    }
    if (dispatchKey(key))
        key = 0;
}

void TBatchWnd::FunctionBar_KeyDown(QObject *, long Key, long Shift)
{
    if (Shift == 0)
        dispatchKey(int(Key));
}

void TBatchWnd::F2_Proc()
{
    if (!m_bar || m_bar->Get_Mask(1) || !List().Listed())
        return;
    QString e;
    if (!SetAllMarks(true, e))
        PutErrorMessage(e);
    List().Refresh();
    Mask();
    Focus();
}

void TBatchWnd::F3_Proc()
{
    if (!m_bar || m_bar->Get_Mask(2))
        return;
    QString e;
    (void)SetAllMarks(false, e); // clearing reads nothing
    List().Refresh();
    Mask();
    Focus();
}

void TBatchWnd::F12_Proc()
{
    win::PostCall(this, [this] { close(); });
}

void TBatchWnd::ESC_Proc()
{
    funcwnd::PostRestoreFront(this);
}

void TBatchWnd::Form_Close(QObject *, TCloseAction &Action)
{
    funcwnd::SendSavePlacement(this);
    LetGo();
    Action = caFree;
    if (!m_autoMode)
        funcwnd::PostFunctionClosed(this);
    funcwnd::CloseFrame(this);
}

// ---------------------------------------------------------------------------
// Print runs

void TBatchWnd::sendModalState(quint32 flags)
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

void TBatchWnd::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_END_OF_PRINT:
        EndOfPrintProc(long(Message.LParam));
        return;
    default:
        TZelFormCore::Dispatch(Message);
    }
}

void TBatchWnd::OutputEnded(
    const QString &function, const QString &form, int printed, int exported, const QStringList &splitFiles)
{
    const HWND self = win::RegisterWindow(this);
    if (printed == 1
        && !TOPLogger::Instance()->Collection_Print(TOPLogger::kPrint, function, form, 0, QString()))
        qCWarning(lcDaily) << function << ": output not written to the operation log";
    if (exported == 1 && m_prtHelper) {
        if (m_pdfSend == 1) {
            TCVLMforFdk *storage = TCVLMforFdk::Inst();
            storage->State = 0;
            storage->AutoFlag = m_autoMode;
            storage->PdfFileName = m_pdfFile;
            storage->SplitFlag = !splitFiles.isEmpty();
            storage->SplitList = splitFiles;
            storage->ReportText = form;
            storage->SendForm = self;
            storage->SetFormHandle(self);
            if (const HWND main = win::MainForm())
                PostMessage(main, WM_PDF_SEND, 0, m_autoMode ? 1000 : 0);
        } else if (!m_autoMode) {
            TMsgMgr::Instance()->MsgBox(self, QStringLiteral("電子帳票(PDF)の出力が完了しました。"),
                QStringLiteral("電子帳票(PDF)の出力"), MB_OK | MB_ICONINFORMATION);
        }
        m_prtHelper->ExecuteFilePDF(self, m_pdfAfter, m_pdfFile);
        if (!TOPLogger::Instance()->Collection_Print(TOPLogger::kPdf, function, form, 0, m_pdfFile))
            qCWarning(lcDaily) << function << ": output not written to the operation log";
    }
    // A report that printed counts as done, to a printer as to a PDF file.
    if (m_autoMode && (printed == 1 || exported == 1 || exported == 3))
        TAutoTaskforFdk::Inst()->SetOutputDone();
}
