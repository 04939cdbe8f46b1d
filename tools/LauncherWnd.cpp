/*
 * Showing the window shrinks it to nothing and queues Run, which calls RunTool and then posts the
 * close that leads to Form_Close. The flags m_pending, bExecuted and m_closed keep a repeated show
 * or close from doing the work twice.
 */
#include "tools/LauncherWnd.h"

#include "framework/FuncWnd.h"
#include "platform/win/WinMessages.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

TLauncherWnd::TLauncherWnd(QWidget *owner)
    : TZelFormCore(owner)
{
    setWindowTitle(QString());
}

TLauncherWnd::~TLauncherWnd() = default;

void TLauncherWnd::FreeObjects() { }

void TLauncherWnd::FormShow()
{
    TZelFormCore::FormShow();
    Form_Show();
}

void TLauncherWnd::Form_Show()
{
    // No caption bar and no size: the window never shows itself.
    setWindowTitle(QString());
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (!(sub->windowFlags() & Qt::FramelessWindowHint))
            sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
        sub->setMinimumSize(0, 0);
        sub->setGeometry(0, 0, 0, 0);
    }
    setMinimumSize(0, 0);
    setGeometry(0, 0, 0, 0);
    if (bExecuted || m_pending || m_closed)
        return;
    m_pending = true;
    win::PostCall(this, [this] { Run(); });
}

void TLauncherWnd::Run()
{
    m_pending = false;
    // A close that came while this call was queued cancels the tool.
    if (bExecuted || m_closed)
        return;
    // Set before RunTool: a dialog's nested event loop may show the window again, and m_pending no
    // longer blocks a second Run.
    bExecuted = true;
    // Becomes null if the window is deleted during RunTool, so no member is touched afterwards.
    QPointer<TLauncherWnd> self(this);
    RunTool();
    if (self)
        funcwnd::PostClose(this);
}

void TLauncherWnd::HideInPlace()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->hide();
    else
        hide();
}

void TLauncherWnd::Form_Close(QObject *, TCloseAction &Action)
{
    Action = caFree;
    if (m_closed)
        return;
    // Set before the reports, so a close re-entered from them stops at the check above.
    m_closed = true;
    funcwnd::SendSavePlacement(this);
    FreeObjects();
    funcwnd::PostFunctionClosed(this);
    funcwnd::CloseFrame(this);
}
