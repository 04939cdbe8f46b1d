// The wait cursor and the wait window with its Cancel button.

#include "platform/dialogs/TWaitMgr.h"

#include "tests/support/TestApp.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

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
    QTimer::singleShot(30, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    int steps = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        w.DispScale(steps % 100);
        if (w.CheckAbort() == 1)
            break;
        ++steps;
        QThread::usleep(200);
    }
    EXPECT_EQ(w.CheckAbort(), 1);
    EXPECT_LT(t.elapsed(), 5000);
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
    std::atomic<int> rounds { 0 };
    QThread *worker = QThread::create([&] {
        while (!w.IsAborted() && rounds.load() < 100000) {
            rounds.fetch_add(1);
            QThread::usleep(100);
        }
    });
    worker->start();
    QTimer::singleShot(20, w.CancelButton(), [&] { QTest::mouseClick(w.CancelButton(), Qt::LeftButton); });
    while (!worker->isFinished())
        w.CheckAbort();
    worker->wait();
    delete worker;
    EXPECT_TRUE(w.IsAborted());
    EXPECT_LT(rounds.load(), 100000);
}

} // namespace
