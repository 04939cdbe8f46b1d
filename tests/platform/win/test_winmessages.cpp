/*
 * Checks Windows-style messaging on top of Qt objects that are registered for a window handle. A
 * sent message is handled before the call returns, while a posted one waits until the event loop
 * runs, so the tests spin the loop before they look at posted results. Two recording receivers
 * cover both delivery routes, one through Dispatch and one through the Qt event itself. Further
 * tests cover handles whose object is gone and sends from a second thread.
 */
#include "platform/win/WinMessages.h"

#include "platform/dialogs/TMsgBox.h"

#include "tests/platform/msg/TestSupport.h"

#include <QThread>
#include <QWidget>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace
{

// A window with a message map that records what it got.
class RecordingWindow : public QObject, public TWinMsgReceiver
{
public:
    // WM_USER + 1 answers with the sum of its parameters, so a sender can prove its values
    // arrived: 40 and 2 give 42. WM_USER + 2 runs the callback if one is set. Other messages are
    // just recorded and leave Result untouched.
    void Dispatch(TMessage &m) override
    {
        got << m.Msg;
        params << qMakePair(m.WParam, m.LParam);
        if (m.Msg == WM_USER + 1)
            m.Result = LRESULT(m.WParam + m.LParam);
        if (m.Msg == WM_USER + 2 && onMessage)
            onMessage();
    }

    QList<UINT> got;
    QList<QPair<WPARAM, LPARAM>> params;
    std::function<void()> onMessage;
};

// An object that handles the message event itself, without a message map.
class EventWindow : public QObject
{
public:
    bool event(QEvent *e) override
    {
        // The type check has to come before the cast below, since ordinary Qt events pass through
        // here too.
        if (e->type() != TWinMessageEvent::EventType())
            return QObject::event(e);
        auto *m = static_cast<TWinMessageEvent *>(e);
        got << m->Message.Msg;
        m->Message.Result = 42;
        m->accept();
        return true;
    }
    QList<UINT> got;
};

class WinMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { fdktest::EnsureApplication(); }
};

TEST_F(WinMessagesTest, SendIsImmediatePostKeepsItsOrder)
{
    RecordingWindow w;
    const HWND h = win::RegisterWindow(&w);
    ASSERT_NE(h, HWND(0));
    EXPECT_EQ(win::RegisterWindow(&w), h);
    EXPECT_EQ(win::HandleOf(&w), h);

    EXPECT_TRUE(PostMessage(h, WM_FUNCTION_CLOSED, 0, 7));
    EXPECT_TRUE(PostMessage(h, WM_FUNCTION_CALLED, 1, 8));
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 40, 2), LRESULT(42));
    // The two messages posted earlier are still waiting here, because the event loop has not run
    // since. The sent one overtakes them.
    EXPECT_EQ(w.got, (QList<UINT> { WM_USER + 1 }));

    ASSERT_TRUE(fdktest::SpinUntil([&] { return w.got.size() == 3; }));
    EXPECT_EQ(w.got, (QList<UINT> { WM_USER + 1, WM_FUNCTION_CLOSED, WM_FUNCTION_CALLED }));
    // Index 0 holds the sent message, so the posted ones are at 1 and 2.
    EXPECT_EQ(w.params.at(1), qMakePair(WPARAM(0), LPARAM(7)));
    EXPECT_EQ(w.params.at(2), qMakePair(WPARAM(1), LPARAM(8)));
}

TEST_F(WinMessagesTest, PostedMessagesOfSeveralWindowsArriveInPostingOrder)
{
    RecordingWindow a;
    RecordingWindow b;
    QList<QString> order;
    a.onMessage = [&] { order << QStringLiteral("a"); };
    b.onMessage = [&] { order << QStringLiteral("b"); };
    const HWND ha = win::RegisterWindow(&a);
    const HWND hb = win::RegisterWindow(&b);
    // Posting alternates between the windows so that delivery grouped by window, such as b, b, a,
    // would be noticed.
    PostMessage(hb, WM_USER + 2, 0, 0);
    PostMessage(ha, WM_USER + 2, 0, 0);
    PostMessage(hb, WM_USER + 2, 0, 0);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QList<QString> { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b") }));
}

TEST_F(WinMessagesTest, GoneWindowsGetNothing)
{
    auto *w = new RecordingWindow;
    const HWND h = win::RegisterWindow(w);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(PostMessage(h, WM_CLOSE, 0, 0));
    delete w; // before the posted message is delivered
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_CLOSE, 0, 0));
    // A live RecordingWindow would answer 2 here, so 0 shows that nothing handled the message.
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 1, 1), LRESULT(0));

    // A handle is never handed out again.
    RecordingWindow next;
    // The new object could even occupy the deleted one's address, and its handle still has to
    // differ.
    EXPECT_NE(win::RegisterWindow(&next), h);
    EXPECT_FALSE(IsWindow(0));
    EXPECT_FALSE(PostMessage(0, WM_CLOSE, 0, 0));

    win::UnregisterWindow(&next);
    EXPECT_EQ(win::HandleOf(&next), HWND(0));
}

TEST_F(WinMessagesTest, ObjectsWithoutMessageMapGetTheEvent)
{
    EventWindow e;
    const HWND he = win::RegisterWindow(&e);
    EXPECT_EQ(SendMessage(he, WM_USER + 5, 0, 0), LRESULT(42));
    PostMessage(he, WM_USER + 6, 0, 0);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return e.got.size() == 2; }));
    EXPECT_EQ(e.got, (QList<UINT> { WM_USER + 5, WM_USER + 6 }));

    // A plain widget takes WM_CLOSE as a close request (the window layer's default close).
    InstallWindowLayer();
    QWidget widget;
    widget.show();
    const HWND hw = win::RegisterWindow(&widget);
    // An unhandled message gives 0 and leaves the widget open, which shows that WM_CLOSE itself
    // hides it below.
    EXPECT_EQ(SendMessage(hw, WM_USER + 5, 0, 0), LRESULT(0));
    EXPECT_TRUE(widget.isVisible());
    SendMessage(hw, WM_CLOSE, 0, 0);
    EXPECT_FALSE(widget.isVisible());
}

TEST_F(WinMessagesTest, SendFromAnotherThreadWaitsForTheWindowsThread)
{
    RecordingWindow w;
    Qt::HANDLE handledOn = nullptr;
    w.onMessage = [&] { handledOn = QThread::currentThreadId(); };
    const HWND h = win::RegisterWindow(&w);

    std::atomic<bool> done { false };
    // result and stillWindow are plain variables written by the other thread. They are read after
    // join(), which orders the accesses, while done is atomic because it is polled during the run.
    LRESULT result = -1;
    bool stillWindow = false;
    std::thread closer([&] {
        SendMessage(h, WM_USER + 2, 0, 0);
        result = SendMessage(h, WM_USER + 1, 5, 6);
        stillWindow = IsWindow(h);
        done = true;
    });
    // The loop must spin before join(): the other thread is blocked in SendMessage until this
    // thread handles the message, so joining first would deadlock.
    EXPECT_TRUE(fdktest::SpinUntil([&] { return done.load(); }));
    closer.join();
    EXPECT_EQ(result, LRESULT(11));
    EXPECT_TRUE(stillWindow);
    EXPECT_EQ(handledOn, QThread::currentThreadId());
}

} // namespace
