/*
 * Gives QObjects window handles and carries Windows-style messages to them over Qt's event system.
 * RegisterWindow ties an object to a handle in a registry guarded by a mutex. Posted messages and
 * calls queue as events on a single pump object in the application thread, which delivers them or,
 * while a hold is active, stores them until the last hold ends. Sent messages skip that queue and
 * return the target's result. Both routes meet in deliverNow, which looks the handle up at the
 * last moment, so a message to a vanished window is dropped.
 */
#include "platform/win/WinMessages.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <functional>
#include <utility>

TWinMsgReceiver::~TWinMsgReceiver() = default;

TWinMessageEvent::TWinMessageEvent(HWND target, UINT msg, WPARAM wParam, LPARAM lParam)
    : QEvent(EventType())
    , Target(target)
{
    Message.Msg = msg;
    Message.WParam = wParam;
    Message.LParam = lParam;
}

QEvent::Type TWinMessageEvent::EventType()
{
    // Registered once on first use; later calls must return the same number, since the pump
    // recognises its events by it.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace
{

win::DefaultClose defaultClose = nullptr;

struct Registration {
    QObject *object = nullptr;
    // Kept so that UnregisterWindow can cut the connection; otherwise registering an object
    // repeatedly would pile up handlers on it.
    QMetaObject::Connection destroyed;
};

// Handles are handed out once: a stale handle never names a newer window.
struct HandleRegistry {
    // Guards both maps and the counter. The maps mirror each other, so an entry must be added to
    // or removed from both under one lock.
    QMutex mutex;
    QHash<HWND, Registration> byHandle;
    QHash<const QObject *, HWND> byObject;
    // Handles run 0x10000, 0x10004, 0x10008 and so on; 0 is kept for "no window".
    HWND next = 0x10000;
};

HandleRegistry &registry()
{
    static HandleRegistry r;
    return r;
}

// Runs from the destroyed signal, when the object is already half gone, so the pointer serves only
// as a key and is never followed.
void forget(const QObject *object)
{
    HandleRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    const HWND h = r.byObject.take(object);
    if (h != 0)
        r.byHandle.remove(h);
}

// Tries a TWinMsgReceiver first, then a plain object's event handler, and falls back to
// DefWindowProc if the handler leaves the event unaccepted.
LRESULT deliver(QObject *object, HWND hwnd, TMessage &message)
{
    if (auto *receiver = dynamic_cast<TWinMsgReceiver *>(object)) {
        receiver->Dispatch(message);
        return message.Result;
    }
    TWinMessageEvent event(hwnd, message.Msg, message.WParam, message.LParam);
    // Events start out accepted. Clearing that makes acceptance mean that the target handled the
    // message; without it DefWindowProc would not be reached.
    event.ignore();
    QCoreApplication::sendEvent(object, &event);
    if (event.isAccepted()) {
        message.Result = event.Message.Result;
        return message.Result;
    }
    return DefWindowProc(hwnd, message);
}

LRESULT deliverNow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QObject *object = win::ObjectOf(hwnd);
    if (!object)
        return 0;
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    return deliver(object, hwnd, message);
}

// A call posted with win::PostCall.
class PostedCallEvent : public QEvent
{
public:
    PostedCallEvent(QObject *context, std::function<void()> call)
        : QEvent(EventType())
        , context(context)
        , hasContext(context != nullptr)
        , call(std::move(call))
    {
    }

    static QEvent::Type EventType()
    {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void run()
    {
        if (call && (!hasContext || context))
            call();
    }

    QPointer<QObject> context;
    // A destroyed context and no context both read as null in the QPointer. This flag tells them
    // apart: a call without context runs, one whose context died is dropped.
    bool hasContext;
    std::function<void()> call;
};

// Receives the posted messages and calls on the application thread and hands
// them on, so that they keep their order whoever the targets are.
class MessagePump : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == TWinMessageEvent::EventType()) {
            auto *m = static_cast<TWinMessageEvent *>(e);
            if (holds > 0) {
                held.append({ m->Target, m->Message.Msg, m->Message.WParam, m->Message.LParam, {}, false, {} });
                return true;
            }
            deliverNow(m->Target, m->Message.Msg, m->Message.WParam, m->Message.LParam);
            return true;
        }
        if (e->type() == PostedCallEvent::EventType()) {
            auto *c = static_cast<PostedCallEvent *>(e);
            if (holds > 0) {
                // The call is moved out of the event because Qt deletes the event after this
                // handler returns.
                if (!c->hasContext || c->context)
                    held.append({ 0, 0, 0, 0, c->context, c->hasContext, std::move(c->call) });
                return true;
            }
            c->run();
            return true;
        }
        return QObject::event(e);
    }

    void release()
    {
        // Holds nest: with two active, the first release goes from 2 to 1 and returns, the second
        // reaches 0 and lets the waiting entries go.
        if (holds == 0 || --holds > 0)
            return;
        // The entries are posted again in their stored order, not delivered here, so their
        // handlers run from the event loop and not inside the destructor of the hold.
        const QList<Held> waiting = std::exchange(held, {});
        for (const Held &m : waiting) {
            if (m.call) {
                if (!m.hasContext || m.context)
                    QCoreApplication::postEvent(this, new PostedCallEvent(m.context, m.call));
            } else
                QCoreApplication::postEvent(this, new TWinMessageEvent(m.target, m.msg, m.wParam, m.lParam));
        }
    }

    // A held message, or (call set) a held call.
    struct Held {
        HWND target;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> call;
    };
    // Neither member has a lock. The pump's events run on the application thread, so holds must
    // begin and end there too.
    int holds = 0;
    QList<Held> held;
};

QObject *pump()
{
    static QMutex mutex;
    // Becomes null when the application deletes the pump, so a later application gets a new one.
    static QPointer<MessagePump> instance;
    QMutexLocker lock(&mutex);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (!instance) {
        instance = new MessagePump;
        // The first caller may be on any thread. The move must come before the parenting, because
        // Qt does not allow a parent in another thread.
        if (instance->thread() != app->thread())
            instance->moveToThread(app->thread());
        // Parented to the application so that it goes with it.
        QMetaObject::invokeMethod(
            app, [p = instance.data(), app] { p->setParent(app); }, Qt::AutoConnection);
    }
    return instance;
}

} // namespace

namespace win
{

PostedMessagesHold::PostedMessagesHold()
{
    if (auto *p = static_cast<MessagePump *>(pump()))
        ++p->holds;
}

PostedMessagesHold::~PostedMessagesHold()
{
    if (auto *p = static_cast<MessagePump *>(pump()))
        p->release();
}

// The call runs on the application thread even if context lives in another one; context only
// decides whether the call is still wanted. Without an application the call is dropped.
void PostCall(QObject *context, std::function<void()> call)
{
    if (QObject *p = pump())
        QCoreApplication::postEvent(p, new PostedCallEvent(context, std::move(call)));
}

HWND RegisterWindow(QObject *object)
{
    if (!object)
        return 0;
    HandleRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Registering an object twice gives the same handle and adds no second connection.
    const auto found = r.byObject.constFind(object);
    if (found != r.byObject.cend())
        return found.value();
    const HWND h = r.next;
    r.next += 4;
    Registration reg;
    reg.object = object;
    reg.destroyed = QObject::connect(object, &QObject::destroyed, [object] { forget(object); });
    r.byHandle.insert(h, reg);
    r.byObject.insert(object, h);
    return h;
}

void UnregisterWindow(QObject *object)
{
    HandleRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    // take returns 0 for an object that was never registered or is already removed, which makes a
    // repeated call harmless.
    const HWND h = r.byObject.take(object);
    if (h == 0)
        return;
    QObject::disconnect(r.byHandle.value(h).destroyed);
    r.byHandle.remove(h);
}

void SetDefaultClose(DefaultClose close)
{
    defaultClose = close;
}

HWND HandleOf(const QObject *object)
{
    HandleRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.byObject.value(object, 0);
}

namespace
{
HWND g_mainForm = 0;
}

void SetMainForm(HWND handle)
{
    g_mainForm = handle;
}

HWND MainForm()
{
    // The handle is checked at each call, so a destroyed main form reads as 0; since handles are
    // not reused, it cannot match a newer window.
    return (g_mainForm != 0 && ObjectOf(g_mainForm)) ? g_mainForm : 0;
}

QObject *ObjectOf(HWND handle)
{
    HandleRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    // An unknown handle yields a default Registration, hence null. The lock ends with this call,
    // so it does not keep the object alive for the caller.
    return r.byHandle.value(handle).object;
}

} // namespace win

bool IsWindow(HWND hwnd)
{
    return hwnd != 0 && win::ObjectOf(hwnd) != nullptr;
}

// True means queued, not handled: the window may still vanish before delivery, and an active hold
// delays it.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return false;
    QObject *p = pump();
    if (!p)
        return false;
    QCoreApplication::postEvent(p, new TWinMessageEvent(hwnd, msg, wParam, lParam));
    return true;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QObject *object = win::ObjectOf(hwnd);
    if (!object)
        return 0;
    QObject *p = pump();
    // A blocking queued call to the thread it is made from would deadlock, so the application
    // thread delivers directly. The target's own thread does too. Holds do not delay sent
    // messages.
    if (!p || object->thread() == QThread::currentThread() || p->thread() == QThread::currentThread())
        return deliverNow(hwnd, msg, wParam, lParam);
    // From another thread: the application thread handles it while this one waits.
    LRESULT result = 0;
    // Capturing by reference works because the blocking connection keeps this frame in place until
    // the lambda has run.
    QMetaObject::invokeMethod(
        p, [&] { result = deliverNow(hwnd, msg, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

// Overwrites whatever Result held before. WM_CLOSE also answers 0 when the window is gone or no
// close function has been set.
LRESULT DefWindowProc(HWND hwnd, TMessage &Message)
{
    Message.Result = 0;
    if (Message.Msg == WM_CLOSE) {
        // The window's own answer: 1 it accepted the close, 0 it refused.
        if (QObject *object = win::ObjectOf(hwnd); object && defaultClose)
            Message.Result = defaultClose(object) ? 1 : 0;
    }
    return Message.Result;
}
