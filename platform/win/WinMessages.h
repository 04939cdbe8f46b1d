#pragma once
// Window handles and message delivery on the Qt event loop.
//
// A window (any QObject) gets a handle when it is registered; the handle is
// never reused, so a stale handle names no window once its object is gone.
// PostMessage queues the message and returns at once; the message reaches the
// target on the thread of the application object, in posting order, and is
// dropped when the target has gone meanwhile. SendMessage calls the target at
// once and returns its result; from another thread it blocks until the
// application thread has handled the message.
//
// A target that derives from TWinMsgReceiver gets the message in Dispatch.
// Any other object receives a TWinMessageEvent through QCoreApplication's
// sendEvent; it takes the message by accepting the event (setting the
// message's Result). An event left ignored goes to DefWindowProc (WM_CLOSE
// goes to the default close the window layer installs, which closes a widget
// and answers 1 when it accepted, 0 when it refused;
// everything else gives 0).

#include "platform/win/WinTypes.h"

#include <QEvent>

#include <functional>

class QObject;

// Implemented by windows that handle messages in a message map.
class TWinMsgReceiver
{
public:
    virtual ~TWinMsgReceiver();
    virtual void Dispatch(TMessage &Message) = 0;
};

// The event that carries a message to an object that is not a TWinMsgReceiver.
class TWinMessageEvent : public QEvent
{
public:
    TWinMessageEvent(HWND target, UINT msg, WPARAM wParam, LPARAM lParam);

    static QEvent::Type EventType();

    HWND Target;
    TMessage Message;
};

namespace win
{

// Registers the object (idempotent) and returns its handle.
HWND RegisterWindow(QObject *object);
// Forgets the object's handle; later messages to it are dropped.
void UnregisterWindow(QObject *object);
// The handle of a registered object, or 0.
HWND HandleOf(const QObject *object);
// The live object of a handle, or null.
QObject *ObjectOf(HWND handle);

// The application's main form, to which function windows report; 0 when none.
void SetMainForm(HWND handle);
HWND MainForm();

// What DefWindowProc does with WM_CLOSE to an object (installed by the window
// layer): true when the object accepted its close.
using DefaultClose = bool (*)(QObject *object);
void SetDefaultClose(DefaultClose close);

// Runs the call on the application thread once the events now waiting are
// handled, in order with posted messages (the program's own "later": use it
// instead of a zero-time single shot so that a hold keeps it back too). The
// call is dropped when context (if given) has gone by then. Any thread.
void PostCall(QObject *context, std::function<void()> call);

// While one of these stands (on the application thread), posted messages and
// calls are not delivered: they wait, in their order, and are posted again
// when the last one goes. Sent messages are not held.
class PostedMessagesHold
{
public:
    PostedMessagesHold();
    ~PostedMessagesHold();
    PostedMessagesHold(const PostedMessagesHold &) = delete;
    PostedMessagesHold &operator=(const PostedMessagesHold &) = delete;
};

} // namespace win

bool IsWindow(HWND hwnd);
// Queues the message; false when the handle names no window or no application object exists.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Delivers the message now; 0 when the handle names no window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default handling of a message that its window does not handle itself.
LRESULT DefWindowProc(HWND hwnd, TMessage &Message);
