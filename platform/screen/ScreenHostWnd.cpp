/*
 * Runs a window around one generated screen, from the first show to the report of its closing.
 * FormShow builds the generator once and fits the frame to it; from then on resizes, clicks and
 * the naming of buttons go through m_generator, which is null before the show, after a failed
 * build and after the close. FunctionOf decides which buttons stand for a function, both when they
 * get their names and when they are clicked. m_shown and m_closed keep the build and the close
 * report to one run each.
 */
#include "platform/screen/ScreenHostWnd.h"

#include "framework/FuncWnd.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/ScreenLog.h"
#include "platform/screen/SurfaceGenerator.h"

#include <QAbstractButton>
#include <QHash>
#include <QResizeEvent>

#include <new>

TScreenHostWnd::TScreenHostWnd(QWidget *owner, const QString &screenCode)
    : TZelFormCore(owner)
    , m_screenCode(screenCode)
{
    setWindowTitle(screenCode + QStringLiteral("WndFrm"));
}

// Defined here because the unique_ptr needs the full TSurfaceGenerator type to delete it.
TScreenHostWnd::~TScreenHostWnd() = default;

void TScreenHostWnd::FormShow()
{
    TZelFormCore::FormShow();
    Form_Show();
}

void TScreenHostWnd::Form_Show()
{
    // A minimised MDI window is shown again on restore: the screen is built once.
    if (m_shown || m_closed)
        return;
    m_shown = true;
    funcwnd::SetFrameSize(this, kWidth, kHeight);
    long result = -1;
    try {
        m_generator = std::make_unique<TSurfaceGenerator>();
        result = m_generator->CreateDisplay(m_screenCode, 0, 0, this, false);
    } catch (const std::bad_alloc &) {
        result = -1;
    }
    if (result != 0) {
        // The reason is read before the generator is dropped; the pointer is null when creating
        // the generator itself ran out of memory.
        qCWarning(lcScreen).noquote() << "screen" << m_screenCode << "not built:"
                                     << (m_generator ? m_generator->LastError() : QStringLiteral("out of memory"));
        m_generator.reset();
        TMsgMgr::Instance()->DispMsg(funcwnd::HandleOf(this), QStringLiteral("0000E_OUTOFMEMORY"));
        funcwnd::PostClose(this);
        return;
    }
    // Large enough for the whole screen in this font, at least the usual size.
    const QSize needed = m_generator->NeededSize();
    const QSize frame = funcwnd::FrameSize(this);
    // What the frame adds around the client area: with a decoration of 16 × 39 and a needed size
    // of 800 × 500 the frame becomes 816 × 539.
    const QSize decoration = frame - size();
    funcwnd::SetFrameSize(this, qMax(kWidth, needed.width() + decoration.width()),
        qMax(kHeight, needed.height() + decoration.height()));
    // One name per function: the panel's buttons say what the function master says.
    const QHash<QString, QString> names = funcwnd::FunctionNames();
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        const QString code = FunctionOf(button);
        if (!code.isEmpty() && names.contains(code))
            button->setText(names.value(code));
    }
}

void TScreenHostWnd::resizeEvent(QResizeEvent *event)
{
    TZelFormCore::resizeEvent(event);
    Form_Resize();
}

void TScreenHostWnd::Form_Resize()
{
    // A resize can arrive before the build and after the close.
    if (m_generator)
        m_generator->ResizeFdkview();
}

void TScreenHostWnd::Form_Close(QObject *, TCloseAction &Action)
{
    Action = caFree;
    // A second close while the window waits to be freed reports nothing again.
    if (m_closed)
        return;
    // Set before the calls below, so a close that comes in during them ends at the check above.
    m_closed = true;
    funcwnd::SendSavePlacement(this);
    m_generator.reset();
    funcwnd::PostFunctionClosed(this);
    funcwnd::CloseFrame(this);
}

QString TScreenHostWnd::FunctionOf(const QObject *control) const
{
    if (!m_generator || !control)
        return QString();
    long area = 0, kind = 0, item = 0, index = 0;
    // A nonzero answer rules the control out; the four numbers are not used.
    if (m_generator->GetKmkCd(area, kind, item, index, control, -1) != 0)
        return QString();
    if (!ClassNameIs(control, "TZelButton"))
        return QString();
    const QString code = control->objectName();
    return funcwnd::IsFunctionCode(code) ? code : QString();
}

void TScreenHostWnd::Ctrl_Click(QObject *Sender)
{
    const QString code = FunctionOf(Sender);
    if (code.isEmpty())
        return;
    // Without a main window there is nobody to open it.
    if (!funcwnd::CallFunction(this, code))
        qCWarning(lcScreen) << "function not called:" << code;
}

void TScreenHostWnd::FunctionBar_KeyDown(QObject *, long Key, long Shift)
{
    if (Shift != 0)
        return;
    if (Key == Qt::Key_F1)
        F1_Proc();
    else if (Key == Qt::Key_F12)
        F12_Proc();
}

void TScreenHostWnd::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TZelFormCore::FormKeyDown(key, shift);
    // The base class goes first, and a key it set to 0 is used up. The keys handled below are
    // zeroed in the same way.
    if (key == 0 || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    switch (key) {
    case Qt::Key_Escape:
        key = 0;
        ESC_Proc();
        break;
    case Qt::Key_F1:
        key = 0;
        F1_Proc();
        break;
    case Qt::Key_F12:
        key = 0;
        F12_Proc();
        break;
    default:
        break;
    }
}

void TScreenHostWnd::F1_Proc()
{
    // The first letter of the code is the folder: "D030" opens "::/D/D030.htm".
    const QString folder = m_screenCode.left(1);
    (void)THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/%1/%2.htm").arg(folder, m_screenCode));
}

void TScreenHostWnd::F12_Proc()
{
    funcwnd::PostClose(this);
}

void TScreenHostWnd::ESC_Proc()
{
    funcwnd::PostRestoreFront(this);
}
