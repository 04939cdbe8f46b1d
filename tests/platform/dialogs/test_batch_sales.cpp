// Batch sales: one sales slip per customer from a model slip, all or none,
// through the logic and through the dialog's keys.

#include "platform/dialogs/TYC20DlgFrm.h"
#include "platform/dialogs/YC20Batch.h"

#include "SampleDbTest.h"
#include "platform/msg/TMsgCatalogue.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConvYmd.h"
#include "tests/platform/bizobj/slip/SlipDriver.h"
#include "tests/support/Patience.h"

#include <QTest>
#include <QTimer>

namespace
{

class BatchSales : public SampleDbTest
{
protected:
    void SetUp() override
    {
        SampleDbTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for before going on.
        if (HasFatalFailure())
            return;
        // Pins today to 15 April 2026 for the whole process, so results do not hang on the day of
        // the run. TearDown takes it back, and googletest calls TearDown even when SetUp failed.
        CConvYmd::SetNowDate(20260415);
        TMsgMgr::Release();
        // The model: customer 000001, two product lines.
        SlipDriver d;
        ASSERT_EQ(d.newSlip(), QString());
        ASSERT_EQ(d.setHead(1041, QStringLiteral("000001")), QString());
        ASSERT_EQ(d.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("2")), QString());
        ASSERT_EQ(d.addLine(1, QStringLiteral("1"), QStringLiteral("A0004"), QStringLiteral("3")), QString());
        // The steps above must return an empty text, but a save may return entries that are not
        // errors, so only an error entry counts as failure.
        const QString e = d.saveBoth();
        ASSERT_FALSE(HasErrorEntry(e)) << e.toStdString();
        // Read after the save; the tests need the key of a stored slip, which the check below
        // confirms is above zero.
        m_model = d.edp();
        m_modelTotal = d.head(2022);
        ASSERT_GT(m_model, 0);
    }
    void TearDown() override
    {
        CConvYmd::SetNowDate(0);
        TMsgMgr::Release();
        SampleDbTest::TearDown();
    }

    // Counts the model slip too, so tests compare with a count taken beforehand and not with a
    // fixed number.
    int slips() { return fdktest::ScalarSql(m_db, QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt(); }

    qint64 m_model = 0;
    QString m_modelTotal;
};

TEST_F(BatchSales, OneSlipPerCustomerWithTheModelsLines)
{
    yc20::Result r;
    QString error;
    // One code is short and one is full length on purpose: "2" has to be filled up to 000002.
    ASSERT_TRUE(yc20::run(m_model, 20260501, { QStringLiteral("2"), QStringLiteral("000003") }, &r, &error))
        << error.toStdString();
    ASSERT_EQ(r.numbers.size(), 2);
    EXPECT_NE(r.numbers.at(0), r.numbers.at(1));
    // The numbers come in the order of the customers given, so index 0 belongs to customer 000002.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QVariant edp = fdktest::ScalarSql(
            m_db, QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy WHERE cUrgDnpyNo = ?"), { r.numbers.at(i) });
        ASSERT_TRUE(edp.isValid());
        SlipDriver d;
        ASSERT_EQ(d.read(edp.toLongLong()), QString());
        EXPECT_EQ(d.head(1041), i == 0 ? QStringLiteral("000002") : QStringLiteral("000003"));
        // The date handed to run, not the pinned today.
        EXPECT_EQ(d.head(20002), QStringLiteral("20260501"));
        EXPECT_EQ(d.head(2036), QStringLiteral("2"));
        // One value from each line shows that both lines were copied: the product of the first and
        // the last entry, 3, of the second.
        EXPECT_EQ(d.line(0, 1013), QStringLiteral("A0001"));
        EXPECT_EQ(d.line(1, 1087), QStringLiteral("3"));
        EXPECT_FALSE(d.head(2022).isEmpty());
    }
}

TEST_F(BatchSales, RefusalsWriteNothing)
{
    // Customer 3's name does not fit a slip (31 full-width characters: 62
    // bytes, within the 60 characters the master column takes): its slip is
    // refused by the business object after customer 2's slip was written.
    fdktest::ExpectSql(
        m_db, QStringLiteral("UPDATE Tksk SET cTkskNm = ? WHERE iTkskEDPNo = 3"), { QString(31, QChar(0x3042)) });
    // Taken once for all cases: a slip left behind by one refusal would fail that case and those
    // after it.
    const int before = slips();
    struct Case {
        const char *name;
        QStringList customers;
        int date;
        // Looked for within the error text, which may hold more than the code.
        const char *error;
        // The customer that caused the refusal, in the six-digit form: 777 is reported as 000777.
        // Empty when no single customer is to blame.
        const char *failed;
    };
    const Case cases[] = {
        { "no customer", {}, 20260501, "YC20E_NOCUSTOMER", "" },
        { "no date", { QStringLiteral("2") }, 0, "YC20E_DATE", "" },
        { "unknown customer", { QStringLiteral("2"), QStringLiteral("777") }, 20260501, "YC20E_CUSTOMER", "000777" },
        { "a customer twice", { QStringLiteral("2"), QStringLiteral("000002") }, 20260501, "YC20E_DOUBLE", "000002" },
        { "refused by the slip", { QStringLiteral("2"), QStringLiteral("3") }, 20260501, "E_LENGTH_OVER",
            "000003" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        yc20::Result r;
        QString error;
        EXPECT_FALSE(yc20::run(m_model, c.date, c.customers, &r, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
        EXPECT_EQ(r.failedCustomer, QString::fromLatin1(c.failed));
        // Matters most in the last case, where customer 2's slip was already written when customer
        // 3 failed and has to be undone with it.
        EXPECT_EQ(slips(), before);
    }
    // A red slip is no model.
    fdktest::ExpectSql(m_db, QStringLiteral("UPDATE UrgDnpy SET iAkdnSht = 2 WHERE iUrgEDPNo = ?"), { m_model });
    yc20::Model model;
    QString error;
    EXPECT_FALSE(yc20::readModel(m_model, QString(), &model, &error));
    EXPECT_EQ(error, QStringLiteral("YC20E_AKADEN"));
}

TEST_F(BatchSales, DialogEntersTheListedCustomersByKeys)
{
    // Answers the one confirmation the run asks for; without it the test would wait for a user.
    TScriptedResponder responder({ 1 });
    TYC20DlgFrm dlg;
    ASSERT_TRUE(dlg.Built());
    dlg.SetParameter(m_model);
    bool ran = false;
    // ShowModal blocks until the dialog closes, so the keys are queued beforehand and played from
    // inside its event loop.
    QTimer::singleShot(50, [&] {
        ran = true;
        QApplication::setActiveWindow(&dlg);
        EXPECT_EQ(dlg.CurrentModel().edp, m_model);
        TTGrid *g = dlg.CustomerGrid();
        ASSERT_NE(g, nullptr);
        g->setFocus();
        // The focus may settle on the grid or on an editor inside it, and either will do.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() == g || g->isAncestorOf(QApplication::focusWidget()); },
            fdktest::kPatienceMs));
        // The focus widget is looked up for each key, because Return moves on and may put another
        // editor in place.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dlg.Customers(), QStringList({ "000002", "000003" }));
        const QString shots = qEnvironmentVariable("FDK_SHOT_DIR");
        if (!shots.isEmpty())
            dlg.grab().save(shots + QStringLiteral("/YC20DlgFrm.png"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        // Still visible means F12 did not finish the run. Cancelling ends the modal loop, so the
        // test fails on its checks and does not hang.
        if (dlg.isVisible())
            dlg.Cancel();
    });
    // The timer cannot fire before the event loop runs, so the count is still taken ahead of the
    // batch.
    const int before = slips();
    EXPECT_EQ(dlg.ShowModal(), 1);
    // Tells a dialog that closed early from one that was really driven by the keys.
    EXPECT_TRUE(ran);
    EXPECT_EQ(responder.Codes(), QStringList({ "YC20N_CONFIRM" }));
    EXPECT_EQ(dlg.LastResult().numbers.size(), 2);
    EXPECT_EQ(slips(), before + 2);
}

} // namespace
