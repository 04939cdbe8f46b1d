// The batch-issue window driven by keys: the selection dialog opens by
// itself and searches with F12, Space and F2 mark slips, F9 prints the marked
// slips (to a PDF file the forms print to, read back as text) and books
// exactly the printed slips as issued, a preview printed from its window
// books every slip once, a slip another user deleted before the run is
// skipped and named, F4 clears the flags of the marked slips, and the
// automatic run prints the slips of its task and closes.
#include "IssueFixture.h"

#include "tests/support/ListKeys.h"
#include "tests/support/ListPages.h"
#include "tests/support/Patience.h"
#include "tests/support/PrintToFile.h"
#include "tests/support/StatementLog.h"
#include "tests/support/TestApp.h"

#include "daily/D060/D060wnd.h"
#include "daily/D060/D061dlg.h"
#include "daily/DailyWindows.h"
#include "daily/SlipPrintDlg.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{

class D060WndTest : public IssueFixture
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        IssueFixture::SetUp();
        if (HasFatalFailure())
            return;
        TMsgMgr::Release();
        TNameMgr::Release();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
        m_pdf = m_dir.filePath(QStringLiteral("printer.pdf"));
        ASSERT_GT(fdktest::PrintFormsToFile({ QStringLiteral("D060") }, m_pdf), 0)
            << "the sales slip forms are offered to the batch issue";
    }
    void TearDown() override
    {
        delete m_wnd.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMsgMgr::Release();
        TNameMgr::Release();
        TAutoTaskforFdk::Inst()->Reset();
        IssueFixture::TearDown();
    }

    // Runs `act` on a dialog of the window as soon as it is open.
    template <class Get> void onDialog(Get get, std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, get, act] {
            QWidget *d = m_wnd ? get(m_wnd.data()) : nullptr;
            if (!d || !d->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            QApplication::setActiveWindow(d);
            act(d);
        });
        timer->start();
    }

    static void focus(QWidget *w)
    {
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < fdktest::kPatienceMs / 5 && QApplication::focusWidget() != w; ++i)
            QTest::qWait(5);
    }

    // Opens the window; its selection dialog searches January's slips of
    // every issued state (the state, and the issue kind when given, chosen
    // with the keys; a kind is offered where the company does not fix it).
    void openListed(int rows = 3, int kind = 0)
    {
        if (kind > 0) {
            sql(QStringLiteral("UPDATE JshInfo SET iHkkKbn = 2"));
            TCmpMgr::Release();
        }
        m_wnd = qobject_cast<TD060WndFrm *>(NewD060Window());
        ASSERT_TRUE(m_wnd);
        m_wnd->SetToday(20250110);
        bool searched = false;
        onDialog([](TD060WndFrm *w) { return static_cast<QWidget *>(w->SelectionDialog()); },
            [&searched, kind](QWidget *d) {
                auto *dlg = static_cast<TD061DlgFrm *>(d);
                TSurfaceGenerator *g = dlg->Generator();
                ASSERT_NE(g, nullptr);
                QWidget *state = nullptr;
                long col = 0;
                if (kind > 0) {
                    QWidget *kinds = nullptr;
                    ASSERT_EQ(g->GetCtrlObject(0, TD061DlgFrm::kKind, 50081, 1, kinds, col), 0);
                    fdktest::ChooseByKeys(qobject_cast<QComboBox *>(kinds), kind - 1);
                }
                ASSERT_EQ(g->GetCtrlObject(0, TD061DlgFrm::kSlip, 50082, 1, state, col), 0);
                focus(state);
                QTest::keyClick(state, Qt::Key_End);
                EXPECT_EQ(qobject_cast<QComboBox *>(state)->currentText(), QStringLiteral("全て"));
                (void)g->SetText(0, TD061DlgFrm::kSlip, 20002, 1, -1, QStringLiteral("20250101"));
                (void)g->SetText(0, TD061DlgFrm::kSlip, 20002, 4, -1, QStringLiteral("20250131"));
                (void)g->SetText(0, TD061DlgFrm::kSlip, 2005, 1, -1, QStringLiteral("20250101"));
                (void)g->SetText(0, TD061DlgFrm::kSlip, 2005, 4, -1, QStringLiteral("20250131"));
                searched = true;
                QTest::keyClick(state, Qt::Key_F12);
            });
        m_wnd->show();
        for (int i = 0; i < fdktest::kPatienceMs / 10 && (!searched || m_wnd->SelectionDialog()); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(searched);
        if (rows >= 0) {
            ASSERT_EQ(m_wnd->RowCount(), rows);
        }
        focus(m_wnd->ListGrid());
    }

    void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

    // F9, then `pressed` in the print dialog; waits for the run's end.
    void printWith(int pressed)
    {
        onDialog([](TD060WndFrm *w) { return static_cast<QWidget *>(w->PrintDialog()); },
            [pressed](QWidget *d) {
                QTest::keyClick(
                    QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key(pressed));
            });
        key(Qt::Key_F9);
    }

    void waitRunEnd()
    {
        for (int i = 0;
             i < fdktest::kPatienceMs / 10 && m_wnd && m_wnd->Printer() && m_wnd->PrintHelperBusy(); ++i)
            QTest::qWait(10);
    }

    QString pdfText()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), m_pdf, QStringLiteral("-") });
        EXPECT_TRUE(p.waitForFinished(-1));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    int logLines(const char *action)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM OpeLog WHERE cSyoriCd = 'D060' AND cOpeNm = ?"),
            { QString::fromUtf8(action) })
            .toInt();
    }

    // "D060AUTO" on a task that prints January's slips; waits until the window has closed.
    StAUTOTASKINFO &januaryTask(qint16 kind)
    {
        StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
        task.Mode = kind;
        task.OutputKind = 2;
        task.FirstDay = 20250101;
        task.LastDay = 20250131;
        return task;
    }
    void runAutoWindow()
    {
        m_wnd = qobject_cast<TD060WndFrm *>(NewD060AutoWindow());
        ASSERT_TRUE(m_wnd);
        for (int i = 0; i < fdktest::kPatienceMs / 10 && m_wnd; ++i)
            QTest::qWait(10);
        EXPECT_FALSE(m_wnd) << "the window closes by itself";
    }

    // F7 again: `set` changes the conditions on the selection dialog, F12
    // searches, and a dialog still open (nothing found) is left with Esc.
    void searchAgain(std::function<void(TD061DlgFrm *)> set)
    {
        onDialog([](TD060WndFrm *w) { return static_cast<QWidget *>(w->SelectionDialog()); },
            [set](QWidget *d) {
                auto *dlg = static_cast<TD061DlgFrm *>(d);
                QWidget *state = nullptr;
                long col = 0;
                ASSERT_EQ(dlg->Generator()->GetCtrlObject(0, TD061DlgFrm::kSlip, 50082, 1, state, col), 0);
                focus(state);
                set(dlg);
                QPointer<QWidget> open(d);
                QTest::keyClick(state, Qt::Key_F12);
                if (open && open->isVisible())
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
        key(Qt::Key_F7);
        ASSERT_EQ(m_wnd->SelectionDialog(), nullptr);
    }

    QTemporaryDir m_dir;
    QString m_pdf;
    QPointer<TD060WndFrm> m_wnd;
};

TEST_F(D060WndTest, MarkedSlipsArePrintedOnceInOrderAndOnlyTheyAreIssued)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TScriptedResponder answers;
    openListed();
    EXPECT_EQ(m_wnd->ListText(0, 20001), QStringLiteral("000011"));
    EXPECT_EQ(m_wnd->ListText(1, 99021), QStringLiteral("済"));
    // Row 0 and row 2 marked with Space.
    key(Qt::Key_Space);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    EXPECT_EQ(m_wnd->Proc()->GetMarkCount(), 2);
    printWith(Qt::Key_F12);
    waitRunEnd();
    EXPECT_EQ(m_wnd->LastIssued(), (QList<long> { 11, 16 }));
    for (int slip : { 11, 12, 16 })
        EXPECT_EQ(flag(slip, "iNhnshHkkZumi"), 1) << slip;
    for (int slip : { 13, 14, 15, 17 })
        EXPECT_EQ(flag(slip, "iNhnshHkkZumi"), 0) << slip;
    const QString text = pdfText();
    EXPECT_GT(text.count(QStringLiteral("000011")), 0);
    EXPECT_EQ(text.count(QStringLiteral("000011")), text.count(QStringLiteral("000016"))) << "each slip once";
    EXPECT_LT(text.indexOf(QStringLiteral("000011")), text.indexOf(QStringLiteral("000016"))) << "list order";
    EXPECT_FALSE(text.contains(QStringLiteral("000012"))) << "not marked";
    EXPECT_EQ(logLines("納品請求開始"), 2);
    // The list is read again and shows the flags.
    EXPECT_EQ(m_wnd->ListText(2, 99021), QStringLiteral("済"));
}

TEST_F(D060WndTest, ASlipDeletedBeforeTheRunIsSkippedAndNamed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TScriptedResponder answers;
    openListed();
    key(Qt::Key_F2);
    EXPECT_EQ(m_wnd->Proc()->GetMarkCount(), 3);
    // Another user deletes a listed slip.
    sql(QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = 12"));
    sql(QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = 12"));
    printWith(Qt::Key_F12);
    waitRunEnd();
    EXPECT_EQ(m_wnd->LastIssued(), (QList<long> { 11, 16 }));
    EXPECT_EQ(flag(11, "iNhnshHkkZumi"), 1);
    EXPECT_EQ(flag(16, "iNhnshHkkZumi"), 1);
    bool named = false;
    for (const TMsgShown &m : answers.Shown())
        if (m.code == u"D060W_DNPY_SKIPPED")
            named = m.params.join(QString()).contains(QStringLiteral("000012"));
    EXPECT_TRUE(named) << answers.Codes().join(u',').toStdString();
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("000011")));
    EXPECT_TRUE(text.contains(QStringLiteral("000016")));
    EXPECT_EQ(m_wnd->RowCount(), 2);
}

TEST_F(D060WndTest, ACancelledPrintDialogIssuesNothing)
{
    TScriptedResponder answers;
    openListed();
    key(Qt::Key_F2);
    printWith(Qt::Key_Escape);
    waitRunEnd();
    EXPECT_TRUE(m_wnd->LastIssued().isEmpty());
    EXPECT_EQ(flag(11, "iNhnshHkkZumi"), 0);
    EXPECT_EQ(flag(16, "iNhnshHkkZumi"), 0);
    EXPECT_FALSE(QFile::exists(m_pdf));
}

TEST_F(D060WndTest, PreviewThenPrintBooksEverySlipOnce)
{
    TScriptedResponder answers;
    openListed();
    key(Qt::Key_F2);
    printWith(Qt::Key_F7);
    for (int i = 0;
         i < fdktest::kPatienceMs / 10 && !(m_wnd->PrintHelper() && m_wnd->PrintHelper()->PreviewWindow());
         ++i) {
        if (m_wnd->PrintHelper())
            (void)m_wnd->PrintHelper()->RunPendingJob();
        QTest::qWait(10);
    }
    ASSERT_NE(m_wnd->PrintHelper(), nullptr);
    QWidget *preview = m_wnd->PrintHelper()->PreviewWindow();
    ASSERT_NE(preview, nullptr);
    QPushButton *print = nullptr;
    for (QPushButton *b : preview->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("印刷(&P)"))
            print = b;
    ASSERT_NE(print, nullptr);
    QTimer::singleShot(0, m_wnd, [] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    print->click();
    preview->close();
    waitRunEnd();
    EXPECT_EQ(m_wnd->LastIssued(), (QList<long> { 11, 12, 16 }));
    EXPECT_EQ(flag(11, "iNhnshHkkZumi"), 1);
    EXPECT_EQ(flag(16, "iNhnshHkkZumi"), 1);
    EXPECT_EQ(logLines("納品請求開始"), 3) << "every slip of the run, once";
    EXPECT_EQ(m_wnd->PrintDialog(), nullptr) << "a printed preview does not ask again";
}

TEST_F(D060WndTest, F4ClearsTheFlagsOfTheMarkedSlipsOnly)
{
    TScriptedResponder answers;
    sql(QStringLiteral("UPDATE UrgDnpy SET iNhnshHkkZumi = 1"));
    openListed();
    key(Qt::Key_Down);
    key(Qt::Key_Space); // 000012
    answers.Push(6);
    key(Qt::Key_F4);
    EXPECT_EQ(answers.Codes(), (QStringList { "D060N_SEIKYU_DELETE" })) << "the question, no end box";
    EXPECT_EQ(flag(12, "iNhnshHkkZumi"), 0);
    for (int slip : { 11, 13, 14, 15, 16, 17 })
        EXPECT_EQ(flag(slip, "iNhnshHkkZumi"), 1) << slip;
    EXPECT_EQ(logLines("納品請求取消"), 1);
    EXPECT_EQ(m_wnd->ListText(1, 99021), QStringLiteral("未"));
    // Answered No: nothing changes.
    answers.Push(7);
    focus(m_wnd->ListGrid()); // back from the wait window
    key(Qt::Key_Space); // unmark 000012
    key(Qt::Key_Up);
    key(Qt::Key_Space); // 000011
    key(Qt::Key_F4);
    EXPECT_EQ(flag(11, "iNhnshHkkZumi"), 1);
}

// Records the message of every wait window shown while it lives.
class WaitWindowWatch : public QObject
{
public:
    WaitWindowWatch() { qApp->installEventFilter(this); }
    ~WaitWindowWatch() override { qApp->removeEventFilter(this); }
    QStringList messages;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == u"WaitWindow")
            if (auto *label = o->findChild<QLabel *>(QStringLiteral("WaitMessage")))
                messages << label->text();
        return false;
    }
};

// F4 asks with the word of the issue mode (納品 / 請求), clears the flags of
// the mode under the wait window and shows no box of its own after.
TEST_F(D060WndTest, F4AsksWithTheModesWordAndWaitsWhileTheFlagsAreCleared)
{
    struct CancelCase {
        const char *name;
        int kind;
        const char *word;
        bool delivery, invoice; // the flags cleared
    };
    // clang-format off
    const CancelCase cases[] = {
        { "delivery notes of closing groups", 1, "納品", true,  false },
        { "ad-hoc delivery notes and invoices", 2, "請求", true,  true },
        { "ad-hoc delivery notes", 3, "納品", true,  false },
        { "ad-hoc invoices", 4, "請求", false, true },
        { "cash sales", 5, "納品", true,  false },
    };
    // clang-format on
    for (const CancelCase &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("UPDATE UrgDnpy SET iNhnshHkkZumi = 1, iSkyshHkkZumi = 1"));
        TScriptedResponder answers;
        openListed(-1, c.kind);
        ASSERT_GT(m_wnd->RowCount(), 0);
        const QString first = m_wnd->ListText(0, 20001);
        const int slip = first.toInt();
        key(Qt::Key_Space);
        answers.Push(6);
        WaitWindowWatch watch;
        key(Qt::Key_F4);
        ASSERT_EQ(answers.Codes(), (QStringList { "D060N_SEIKYU_DELETE" }));
        EXPECT_EQ(answers.Shown().first().params, (QStringList { QString::fromUtf8(c.word) }));
        EXPECT_EQ(watch.messages,
            (QStringList {
                QString::fromUtf8(c.word) + QStringLiteral("取消中です。しばらくお待ちください.....") }));
        EXPECT_EQ(flag(slip, "iNhnshHkkZumi"), c.delivery ? 0 : 1) << first.toStdString();
        EXPECT_EQ(flag(slip, "iSkyshHkkZumi"), c.invoice ? 0 : 1) << first.toStdString();
        delete m_wnd.data();
    }
}

// The list shows a flag only for 0 and 1 (another value shows nothing, never
// "未"), and the tax in parentheses.
TEST_F(D060WndTest, TheListShowsFlagsOnlyForZeroAndOneAndTheTaxInParentheses)
{
    // Ad-hoc delivery notes and invoices: 000013, 000014, 000017; the flag is the invoice's.
    sql(QStringLiteral("UPDATE UrgDnpy SET iSkyshHkkZumi = 2, iHssZumi = 7 WHERE iUrgEDPNo = 13"));
    sql(QStringLiteral("UPDATE UrgDnpy SET iSkyshHkkZumi = 1, iHssZumi = 1 WHERE iUrgEDPNo = 14"));
    sql(QStringLiteral(
        "UPDATE UrgDnpy SET iSkyshHkkZumi = 0, iHssZumi = 0, mZnkTaxTtl = 400 WHERE iUrgEDPNo = 17"));
    TScriptedResponder answers;
    openListed(3, 2);
    struct ShownCase {
        int row;
        const char *number, *issued, *shipped, *tax;
    };
    // clang-format off
    const ShownCase cases[] = {
        { 0, "000013", "",   "",       "(130)" },
        { 1, "000014", "済", "発送済", "(140)" },
        { 2, "000017", "未", "未発送", "(400)" },
    };
    // clang-format on
    for (const ShownCase &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(m_wnd->ListText(c.row, 20001), QString::fromUtf8(c.number));
        EXPECT_EQ(m_wnd->ListText(c.row, 99021), QString::fromUtf8(c.issued));
        EXPECT_EQ(m_wnd->ListText(c.row, 2006), QString::fromUtf8(c.shipped));
        EXPECT_EQ(m_wnd->ListText(c.row, 2034), QString::fromUtf8(c.tax));
    }
}

// An accepted new search starts with no slip marked, even where it lists
// the slips marked before: only slips marked on the new list print.
TEST_F(D060WndTest, ANewSearchStartsWithNoMarks)
{
    TScriptedResponder answers;
    openListed();
    key(Qt::Key_Space); // 000011
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Space); // 000016
    ASSERT_EQ(m_wnd->Proc()->GetMarkCount(), 2);
    searchAgain([](TD061DlgFrm *) {}); // the same conditions
    EXPECT_EQ(m_wnd->RowCount(), 3);
    EXPECT_EQ(m_wnd->Proc()->GetMarkCount(), 0);
    EXPECT_TRUE(m_wnd->Bar()->Get_Mask(8)) << "nothing marked, nothing to print";
    EXPECT_TRUE(m_wnd->Bar()->Get_Mask(3));
    // A narrower search of a marked slip does not keep it marked either.
    focus(m_wnd->ListGrid());
    key(Qt::Key_Space); // 000011
    searchAgain([](TD061DlgFrm *dlg) {
        (void)dlg->Generator()->SetText(0, TD061DlgFrm::kSlip, 20001, 1, -1, QStringLiteral("000011"));
        (void)dlg->Generator()->SetText(0, TD061DlgFrm::kSlip, 20001, 5, -1, QStringLiteral("000011"));
    });
    EXPECT_EQ(m_wnd->RowCount(), 1);
    EXPECT_FALSE(m_wnd->Proc()->GetMark(11));
    EXPECT_TRUE(m_wnd->Proc()->GetMarkedSlips().isEmpty());
    EXPECT_EQ(answers.Codes(), QStringList()) << answers.Codes().join(u',').toStdString();
}

// A search that finds nothing, then Esc: the window shows an empty list of
// those conditions, with no cursor and no mark left to print or clear.
TEST_F(D060WndTest, ASearchThatFindsNothingEmptiesTheListAndItsMarks)
{
    TScriptedResponder answers;
    openListed();
    key(Qt::Key_Space); // 000011
    ASSERT_EQ(m_wnd->Proc()->GetMarkCount(), 1);
    searchAgain([](TD061DlgFrm *dlg) {
        (void)dlg->Generator()->SetText(0, TD061DlgFrm::kSlip, 20001, 1, -1, QStringLiteral("999990"));
    });
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_NO_DATA")));
    EXPECT_EQ(m_wnd->Proc()->GetVCsr(), nullptr);
    EXPECT_EQ(m_wnd->RowCount(), 0);
    EXPECT_EQ(m_wnd->Proc()->GetMarkCount(), 0);
    EXPECT_EQ(m_wnd->Conditions().UrgDnpyNoFrom, QStringLiteral("999990")) << "the conditions are taken over";
    EXPECT_TRUE(m_wnd->Bar()->Get_Mask(1));
    ASSERT_TRUE(m_wnd->Bar()->Get_Mask(8));
    ASSERT_TRUE(m_wnd->Bar()->Get_Mask(3));
    // F9 and F4 do nothing.
    focus(m_wnd->ListGrid());
    key(Qt::Key_F9);
    key(Qt::Key_F4);
    EXPECT_EQ(m_wnd->PrintDialog(), nullptr);
    EXPECT_TRUE(m_wnd->LastIssued().isEmpty());
    EXPECT_EQ(flag(11, "iNhnshHkkZumi"), 0);
    EXPECT_FALSE(answers.Codes().contains(QStringLiteral("D060N_SEIKYU_DELETE")));
}

// F3 in the print dialog keeps the print conditions under the batch issue's
// own function code; the next run's dialog offers them.
TEST_F(D060WndTest, PrintConditionsAreSavedUnderTheBatchIssue)
{
    TScriptedResponder answers;
    openListed();
    key(Qt::Key_F2);
    onDialog([](TD060WndFrm *w) { return static_cast<QWidget *>(w->PrintDialog()); },
        [](QWidget *d) {
            auto *dlg = static_cast<TSlipPrintDlg *>(d);
            QWidget *name = dlg->Ctrl(1, 70053, 1);
            ASSERT_NE(name, nullptr);
            focus(name);
            QTest::keyClicks(name, QStringLiteral("month-end"));
            QTest::keyClick(name, Qt::Key_F3);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
    key(Qt::Key_F9);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PrintJkn WHERE cDispID = 'D060' AND cJknNm = ?"),
                  { QStringLiteral("month-end") })
                  .toInt(),
        1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PrintJkn WHERE cDispID = 'D040'")).toInt(), 0);
    EXPECT_TRUE(m_wnd->LastIssued().isEmpty()) << "a cancelled dialog prints nothing";
}

TEST_F(D060WndTest, TheAutomaticRunPrintsTheTasksSlipsAndCloses)
{
    TScriptedResponder answers;
    januaryTask(1);
    runAutoWindow();
    // Not issued yet, credit sales by cutoff, in January: 11 and 16.
    EXPECT_EQ(flag(11, "iNhnshHkkZumi"), 1);
    EXPECT_EQ(flag(16, "iNhnshHkkZumi"), 1);
    for (int slip : { 13, 14, 15, 17 })
        EXPECT_EQ(flag(slip, "iNhnshHkkZumi"), 0) << slip;
    EXPECT_TRUE(QFile::exists(m_pdf));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// A task whose search finds nothing prints nothing and is done (flag 1).
TEST_F(D060WndTest, AnAutomaticRunThatFindsNothingIsDone)
{
    TScriptedResponder answers;
    StAUTOTASKINFO &task = januaryTask(2);
    task.FirstDay = task.LastDay = 20240101;
    runAutoWindow();
    EXPECT_FALSE(QFile::exists(m_pdf));
    EXPECT_EQ(task.ResultFlag, 1);
    EXPECT_TRUE(TAutoTaskforFdk::Inst()->IsNothingOutput());
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// The print dialog's "mark shipped" box follows the company's shipped-mark
// setting: ticked only for 1, hidden and disabled only for 2. A condition
// saved with its default under 0 or 2 marks nothing once the company turns
// the setting to 1.
TEST_F(D060WndTest, TheShippedMarkFollowsTheCompanysSetting)
{
    struct MarkCase {
        int setting;
        bool checked, shown, enabled;
    };
    for (const MarkCase &c : { MarkCase { 1, true, true, true }, MarkCase { 0, false, true, true },
             MarkCase { 2, false, false, false } }) {
        SCOPED_TRACE(c.setting);
        fill();
        sql(QStringLiteral("DELETE FROM PrintJkn"));
        sql(QStringLiteral("UPDATE JshInfo SET iHssZumiMarkKb = ?"), { c.setting });
        TCmpMgr::Release();
        TScriptedResponder answers;
        openListed();
        key(Qt::Key_F2);
        bool seen = false;
        onDialog([](TD060WndFrm *w) { return static_cast<QWidget *>(w->PrintDialog()); },
            [&seen, c](QWidget *d) {
                auto *dlg = static_cast<TSlipPrintDlg *>(d);
                auto *mark = qobject_cast<QAbstractButton *>(dlg->Ctrl(7, 20102, 0));
                ASSERT_NE(mark, nullptr);
                seen = true;
                EXPECT_EQ(mark->isChecked(), c.checked);
                EXPECT_EQ(!mark->isHidden(), c.shown);
                EXPECT_EQ(mark->isEnabled(), c.enabled);
                QWidget *name = dlg->Ctrl(1, 70053, 1);
                focus(name);
                QTest::keyClicks(name, QStringLiteral("default"));
                QTest::keyClick(name, Qt::Key_F3);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
        key(Qt::Key_F9);
        EXPECT_TRUE(seen);
        delete m_wnd.data();
        // The company now marks: a run with the condition saved before.
        sql(QStringLiteral("UPDATE JshInfo SET iHssZumiMarkKb = 1"));
        TCmpMgr::Release();
        openListed();
        key(Qt::Key_F2);
        printWith(Qt::Key_F12);
        waitRunEnd();
        EXPECT_EQ(m_wnd->LastIssued(), (QList<long> { 11, 12, 16 }));
        for (int slip : { 11, 12, 16 })
            EXPECT_EQ(flag(slip, "iHssZumi"), c.checked ? 1 : 0) << slip;
        delete m_wnd.data();
        QFile::remove(m_pdf);
    }
}

// A long list pages by key: PageDown and PageUp bring their rows into view
// and read them from the cursor, Space marks the slip of the row it is on.
TEST_F(D060WndTest, TheListPagesByKey)
{
    TScriptedResponder answers;
    for (int edp = 100; edp < 140; ++edp)
        slip(edp, 1, 1, 1, 20250115, 2);
    openListed(43);
    QStringList numbers { "000011", "000012", "000016" };
    for (int edp = 100; edp < 140; ++edp)
        numbers << QStringLiteral("%1").arg(edp, 6, 10, QLatin1Char('0'));
    TTGrid *grid = m_wnd->ListGrid();
    for (int i = 0; i < 12; ++i) {
        key(Qt::Key_PageDown);
        const int row = int(grid->GetIntegerProp(19));
        ASSERT_EQ(m_wnd->ListText(row, 20001), numbers.at(row)) << "row " << row;
    }
    EXPECT_EQ(grid->GetIntegerProp(19), 42) << "the last row";
    key(Qt::Key_Space);
    EXPECT_TRUE(m_wnd->Proc()->GetMark(139));
    key(Qt::Key_PageUp);
    const int row = int(grid->GetIntegerProp(19));
    EXPECT_EQ(m_wnd->ListText(row, 20001), numbers.at(row));
    for (int i = 0; i < 12; ++i)
        key(Qt::Key_PageUp);
    EXPECT_EQ(grid->GetIntegerProp(19), 0);
    EXPECT_EQ(m_wnd->ListText(0, 20001), QStringLiteral("000011"));
    EXPECT_EQ(m_wnd->Proc()->GetMarkCount(), 1);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// Ctrl+End on a long list shows its last slip, read as one page from the
// list's end with no page between; Ctrl+Home goes back to the first slip.
// Space marks the slip of the line it is on.
TEST_F(D060WndTest, CtrlEndAndCtrlHomeReachTheEndsOfALongList)
{
    TScriptedResponder answers;
    constexpr int kSlips = 3000;
    fdktest::AddListSlips(db(), kSlips, 1001);
    openListed(kSlips + 3);
    TTGrid *grid = m_wnd->ListGrid();
    const int last = kSlips + 2;
    const auto ctrl
        = [](int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), Qt::ControlModifier); };
    QStringList reads
        = fdktest::StatementsDuring([&] { ctrl(Qt::Key_End); }, { QStringLiteral("fdk.db.run") });
    EXPECT_EQ(grid->GetIntegerProp(19), last);
    // The list's last slip: the highest of the numbers shared, its last EDP number.
    EXPECT_EQ(m_wnd->ListText(last, 20001), QStringLiteral("100172"));
    const QRect cell = grid->visualRect(grid->model()->index(last, 0));
    EXPECT_TRUE(grid->viewport()->rect().contains(cell.center())) << "the last line on view";
    ASSERT_EQ(reads.size(), 1) << reads.join(u'\n').toStdString();
    EXPECT_TRUE(reads.first().contains(QLatin1String("UrgDnpy.iUrgEDPNo DESC"))) << "read from the end";
    key(Qt::Key_Space);
    EXPECT_EQ(m_wnd->Proc()->GetMarkCount(), 1);
    reads = fdktest::StatementsDuring([&] { ctrl(Qt::Key_Home); }, { QStringLiteral("fdk.db.run") });
    EXPECT_EQ(grid->GetIntegerProp(19), 0);
    EXPECT_EQ(grid->GetIntegerProp(18), 0);
    EXPECT_EQ(m_wnd->ListText(0, 20001), QStringLiteral("000011"));
    EXPECT_EQ(reads.size(), 1) << reads.join(u'\n').toStdString();
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// The automatic run of batch report printing applies its saved search
// condition (mode and conditions) with the task's slip dates.
TEST_F(D060WndTest, TheAutomaticRunSearchesWithItsSavedCondition)
{
    TScriptedResponder answers;
    TD060Proc proc;
    StD060KnskJkn k;
    proc.SetDefaultKnskJkn(k);
    k.HkkJtKbn = QStringLiteral("3");
    k.JshTntshCdFrom = k.JshTntshCdTo = QStringLiteral("0001");
    QString e;
    ASSERT_TRUE(TD060Proc::SaveSearchJkn(QStringLiteral("担当一の随時分"), 2, k, e)) << e.toStdString();
    int kind = 0;
    StD060KnskJkn back;
    ASSERT_TRUE(TD060Proc::LoadSearchJkn(QStringLiteral("担当一の随時分"), kind, back, e));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(back, k);
    januaryTask(2).SearchJknName = QStringLiteral("担当一の随時分");
    runAutoWindow();
    // Ad-hoc billing (mode 2: delivery note and invoice) of staff 1: 13 and 17.
    for (int slip : { 13, 17 }) {
        EXPECT_EQ(flag(slip, "iNhnshHkkZumi"), 1) << slip;
        EXPECT_EQ(flag(slip, "iSkyshHkkZumi"), 1) << slip;
    }
    for (int slip : { 11, 14, 15, 16 })
        EXPECT_EQ(flag(slip, "iSkyshHkkZumi"), slip == 14 ? 1 : 0) << slip;
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
}

// A task that leaves the conditions to the operator: the selection dialog
// waits, the operator picks a saved condition and searches, and its name
// goes back to batch report printing.
TEST_F(D060WndTest, TheOperatorChoosesTheConditionOfAHeldTask)
{
    TScriptedResponder answers;
    StD060KnskJkn k;
    TD060Proc proc;
    proc.SetDefaultKnskJkn(k);
    k.HkkJtKbn = QStringLiteral("3");
    k.UrgDnpyNoFrom = k.UrgDnpyNoTo = QStringLiteral("000016");
    k.UrgDnpyDayFrom = QStringLiteral("20250101");
    k.UrgDnpyDayTo = QStringLiteral("20250131");
    k.HssYoteiDayFrom.clear();
    k.HssYoteiDayTo.clear();
    QString e;
    ASSERT_TRUE(TD060Proc::SaveSearchJkn(QStringLiteral("16番"), 1, k, e)) << e.toStdString();
    StAUTOTASKINFO &task = januaryTask(2);
    task.HoldFlag = 1;
    bool chosen = false;
    onDialog([](TD060WndFrm *w) { return static_cast<QWidget *>(w->SelectionDialog()); },
        [&chosen](QWidget *d) {
            auto *dlg = static_cast<TD061DlgFrm *>(d);
            QWidget *w = nullptr;
            long col = 0;
            ASSERT_EQ(dlg->Generator()->GetCtrlObject(0, TD061DlgFrm::kName, 70053, 1, w, col), 0);
            auto *name = qobject_cast<QComboBox *>(w);
            ASSERT_EQ(name->count(), 1);
            focus(name);
            name->setCurrentIndex(0);
            Q_EMIT name->activated(0); // picked from its list
            chosen = true;
            QTest::keyClick(name, Qt::Key_F12);
        });
    runAutoWindow();
    EXPECT_TRUE(chosen) << "the dialog waited for the operator";
    EXPECT_EQ(task.SearchJknName, QStringLiteral("16番"));
    EXPECT_EQ(flag(16, "iNhnshHkkZumi"), 1);
    EXPECT_EQ(flag(11, "iNhnshHkkZumi"), 0);
}

} // namespace
