// The wait cursor and the wait window with its Cancel button.

#include "platform/dialogs/TWaitMgr.h"

#include "tests/platform/dialogs/SampleDbTest.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApp.h"

#include "platform/db/DbTransaction.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/VirtualKey.h"
#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class WaitMgrTest : public ::testing::Test
{
protected:
    void SetUp() override { fdktest::EnsureApplication(); }
};

TEST_F(WaitMgrTest, CursorCallsNestAndTerminateTakesWhatIsLeft)
{
    TWaitMgr w;
    ASSERT_EQ(w.Initiate(0), 1);
    w.CreateCursor(1, 0);
    w.CreateCursor(1, 0);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    w.DestroyCursor();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    w.Terminate();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    w.DestroyCursor(); // one too many does nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WaitMgrTest, ScaleNeedsInitiateAndShowsProgressAndMessage)
{
    TWaitMgr w;
    EXPECT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("x"), 0), 0);
    EXPECT_EQ(w.DispScale(10), 0);
    ASSERT_EQ(w.Initiate(0), 1);
    ASSERT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("処理の準備中です。"), 0), 1);
    ASSERT_TRUE(w.IsScaleShown());
    EXPECT_TRUE(w.ScaleWindow()->isModal());
    EXPECT_EQ(w.DispScale(25), 1);
    EXPECT_EQ(w.DispScale(250), 1);
    EXPECT_EQ(w.GetScalePos(), 100);
    EXPECT_EQ(w.ScaleWindow()->findChild<QProgressBar *>()->value(), 100);
    w.DispMessage(QStringLiteral("集計中です。"));
    EXPECT_EQ(w.GetDispMessage(), QStringLiteral("集計中です。"));
    EXPECT_EQ(w.ScaleWindow()->findChild<QLabel *>(QStringLiteral("WaitMessage"))->text(),
        QStringLiteral("集計中です。"));
    EXPECT_EQ(w.CheckAbort(), 0);
    EXPECT_EQ(w.EndScale(1), 1);
    EXPECT_FALSE(w.IsScaleShown());
    EXPECT_EQ(w.EndScale(1), 0);
}

// A long loop on the user-interface thread that only reports progress: the
// Cancel click arrives through the events the manager handles and stops it.
TEST_F(WaitMgrTest, CancelClickedDuringTheWorkStopsTheLoop)
{
    TWaitMgr w;
    ASSERT_EQ(w.Initiate(0), 1);
    ASSERT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("集計中です。"), 1), 1);
    QPushButton *cancel = w.CancelButton();
    ASSERT_NE(cancel, nullptr);
    QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    int steps = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < fdktest::kPatienceMs) {
        w.DispScale(steps % 100);
        if (w.CheckAbort() == 1)
            break;
        ++steps;
        QThread::usleep(200);
    }
    EXPECT_EQ(w.CheckAbort(), 1);
    // The window stays until the work ends it, and shows that it is stopping.
    EXPECT_TRUE(w.IsScaleShown());
    EXPECT_FALSE(cancel->isEnabled());
    w.EndScale(1);
    // The flag stays for the caller until the next scale starts.
    EXPECT_TRUE(w.IsAborted());
    ASSERT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("次"), 0), 1);
    EXPECT_FALSE(w.IsAborted());
    w.Terminate();
    EXPECT_FALSE(w.IsScaleShown());
}

TEST_F(WaitMgrTest, EscapeOnTheWindowAsksToStop)
{
    TWaitMgr w;
    ASSERT_EQ(w.Initiate(0), 1);
    ASSERT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("m"), 0), 1);
    QTest::keyClick(w.ScaleWindow(), Qt::Key_Escape);
    EXPECT_EQ(w.CheckAbort(), 1);
    EXPECT_TRUE(w.IsScaleShown());
}

// Work on another thread polls the flag without touching the window.
TEST_F(WaitMgrTest, WorkerThreadSeesTheAbort)
{
    TWaitMgr w;
    ASSERT_EQ(w.Initiate(0), 1);
    ASSERT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("m"), 0), 1);
    std::atomic<bool> sawAbort { false };
    QThread *worker = QThread::create([&] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < fdktest::kPatienceMs) {
            if (w.IsAborted()) {
                sawAbort = true;
                return;
            }
            QThread::yieldCurrentThread();
        }
    });
    worker->start();
    QTimer::singleShot(0, w.CancelButton(), [&] { QTest::mouseClick(w.CancelButton(), Qt::LeftButton); });
    while (!worker->isFinished())
        w.CheckAbort();
    worker->wait();
    delete worker;
    EXPECT_TRUE(w.IsAborted());
    EXPECT_TRUE(sawAbort.load()) << "the worker ended without seeing the abort";
}

// While the work holds a database transaction, the wait window takes its own
// events (the operator's click on Cancel) and nothing else of the program
// runs: due timers and posted window messages wait, and run after it.
class WaitMgrInTransactionTest : public SampleDbTest
{
};

// Takes the posted window messages: a count of them.
class MessageTarget : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() != TWinMessageEvent::EventType())
            return QObject::event(e);
        ++received;
        e->accept();
        return true;
    }
    int received = 0;
};

// An operator's click as the window system delivers it: queued events.
void postClick(QWidget *button)
{
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QCoreApplication::postEvent(button,
            new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    }
}

// That click while the work runs: the work's loop reports progress until
// the click has come.
void clickCancelDuringWork(TWaitMgr &w)
{
    postClick(w.CancelButton());
    QElapsedTimer t;
    t.start();
    while (w.CheckAbort() == 0 && t.elapsed() < fdktest::kPatienceMs)
        w.DispScale(50);
}

TEST_F(WaitMgrInTransactionTest, OnlyTheWaitWindowRunsInsideATransaction)
{
    MessageTarget target;
    const HWND handle = win::RegisterWindow(&target);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });

    TWaitMgr w;
    ASSERT_EQ(w.Initiate(0), 1);
    {
        DbTransaction tx(m_db);
        ASSERT_TRUE(tx.isActive());
        timer.start();
        ASSERT_TRUE(PostMessage(handle, 0x0400, 1, 2));
        ASSERT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("締切中です。"), 1), 1);
        clickCancelDuringWork(w);
        EXPECT_EQ(w.CheckAbort(), 1);
        EXPECT_EQ(ticks, 0);
        EXPECT_EQ(target.received, 0);
        w.EndScale(1);
        ASSERT_TRUE(tx.commit());
    }
    // After the work: what waited runs, nothing lost.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0 && target.received > 0; }, fdktest::kPatienceMs));
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(target.received, 1);
    timer.stop();

    // Outside a transaction the pump lets them run as before.
    ASSERT_TRUE(PostMessage(handle, 0x0400, 1, 2));
    ticks = 0;
    timer.start();
    ASSERT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("集計中です。"), 1), 1);
    EXPECT_EQ(target.received, 2);
    w.Terminate();
    timer.stop();
    win::UnregisterWindow(&target);
}

// A function key pressed twice before the first press ran: the first press
// starts a long run in a transaction; the second must wait for its end, not
// start a second run inside the first one's transaction.
TEST_F(WaitMgrInTransactionTest, CallsPostedForLaterWaitForTheRunsTransaction)
{
    TFunctionBar bar;
    for (int i = 0; i < TFunctionBar::kPositions; ++i)
        bar.Set_Used(i, true);
    TWaitMgr w;
    ASSERT_EQ(w.Initiate(0), 1);
    int runs = 0;
    int nested = 0;
    bool running = false;
    int later = 0;
    auto gone = std::make_unique<QObject>();
    QObject::connect(&bar, &TFunctionBar::KeyDown, [&](long key, long) {
        if (key != Qt::Key_F9)
            return;
        if (running)
            ++nested;
        running = true;
        ++runs;
        {
            DbTransaction tx(m_db);
            ASSERT_TRUE(tx.isActive());
            ASSERT_EQ(w.StartScale(nullptr, QStringLiteral("0"), QStringLiteral("締切中です。"), 1), 1);
            if (runs == 1) {
                // Posted during the run: one for an object still there, one for one gone.
                win::PostCall(&bar, [&] { ++later; });
                win::PostCall(gone.get(), [&] { ++later; });
                gone.reset();
                // The run pumps its window's events until a click posted
                // after the second press has come: by then the second press
                // had its turn, and must have been kept back.
                clickCancelDuringWork(w);
                EXPECT_EQ(w.CheckAbort(), 1);
            }
            w.EndScale(1);
            ASSERT_TRUE(tx.commit());
        }
        running = false;
    });
    bar.PostKeyDown(vk::F1 + 8, 0);
    bar.PostKeyDown(vk::F1 + 8, 0);
    // Waits by the clock, not by a count of passes: on a loaded machine the
    // posted calls can take several passes to come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs >= 2 && later > 0; }, fdktest::kPatienceMs));
    // Posted calls run in order: once a call posted now has run, the one to
    // the object that went would have run too.
    bool marker = false;
    win::PostCall(&bar, [&] { marker = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return marker; }, fdktest::kPatienceMs));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(later, 1);
    w.Terminate();
}

} // namespace
