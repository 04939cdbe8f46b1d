// The marks of the batch runs against a clerk who read a sales slip before a
// run of another client and saves it after: every mark of the list, the
// billing cutoff and its cancellation, and the deposit's reconciliation.

#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/SalesClerk.h"

#include "platform/bizobj/SlipMarks.h"
#include "platform/bizobj/TKshkmEditer.h"
#include "platform/bizobj/TqcomNyknDnpy.h"

#include <functional>
#include <map>
#include <vector>

namespace
{

class SlipMarksTest : public SlipTestEnv
{
protected:
    void TearDown() override
    {
        clerk.call(6, 50);
        SlipTestEnv::TearDown();
    }

    SalesClerk clerk;
};

constexpr int kCutoffDay = 20240430;

// A deposit of customer 000003 that pays the sales slip, saved on the
// calling thread's connection; its EDP number.
qint64 PayingDeposit(qint64 salesEdp)
{
    BoDriver<TqcomNyknDnpy> d;
    EXPECT_EQ(d.newSlip(), QString());
    EXPECT_EQ(d.setHead(1115, QStringLiteral("000003")), QString());
    EXPECT_EQ(
        d.setLine(0, 21003, QStringLiteral("1")) + d.setLine(0, 2026, QStringLiteral("1000")), QString());
    d.bo.SetKshkmTarget(salesEdp);
    EXPECT_EQ(d.saveBoth(), QString());
    const qint64 edp = d.edp();
    d.call(6, 50);
    return edp;
}

} // namespace

// The run writes its marks without moving the slip's stamp; the clerk's
// save goes through without a message, keeps the run's marks, stores the
// clerk's change and hands the marks back in the buffer.
TEST_F(SlipMarksTest, BatchMarksOutliveAClerkWhoReadTheSlipBefore)
{
    using slipmarks::Mark;
    struct Case {
        const char *name;
        std::function<void(qint64)> before; // on the clerk's connection, before the read
        std::function<void(qint64, qint64 *)> run; // on the other connection; *by: a number it made
        // Stored column -> text; "by" stands for the number the run made.
        std::map<const char *, QString> stored;
        std::map<int, QString> buffer; // header item -> text after the save
    };
    const std::vector<Case> cases = {
        { "every mark of the batch issue", {},
            [](qint64 edp, qint64 *) {
                QSqlQuery q(TDbRegistry::instance().current(nullptr));
                q.prepare(slipmarks::update(
                    { Mark::Shipped, Mark::DeliveryNoteIssued, Mark::InvoiceIssued, Mark::InvoiceDay },
                    QStringLiteral("iUrgEDPNo = ?")));
                for (const QVariant &v : QVariantList { 1, 1, 1, 20240420, edp })
                    q.addBindValue(v);
                EXPECT_TRUE(q.exec());
            },
            { { "iHssZumi", "1" }, { "iNhnshHkkZumi", "1" }, { "iSkyshHkkZumi", "1" },
                { "iSkyshHkkDay", "20240420" } },
            { { 2006, "1" }, { 20011, "1" }, { 20009, "1" }, { 2009, "20240420" } } },
        { "reconciliation by a deposit's save", {}, [](qint64 edp, qint64 *by) { *by = PayingDeposit(edp); },
            { { "iKshkmZumi", "1" }, { "iKshkmNyknEDPNo", "by" } }, { { 2012, "1" } } },
        { "reconciliation taken off", [](qint64 edp) { (void)PayingDeposit(edp); },
            [](qint64 edp, qint64 *) {
                TKshkmEditer editer;
                QString err;
                EXPECT_TRUE(editer.Init(err)
                    && editer.SetKshkm(kshkm::SalesSlip, 0, QString::number(edp), QString(), err))
                    << err.toStdString();
            },
            { { "iKshkmZumi", "0" }, { "iKshkmNyknEDPNo", "0" } }, { { 2012, "0" } } },
        { "cutoff cancellation",
            [](qint64) { EXPECT_EQ(RunCutoff(QStringLiteral("000003"), kCutoffDay), QString()); },
            [](qint64, qint64 *) {
                EXPECT_EQ(CancelCutoff(QStringLiteral("000003"), kCutoffDay), QString());
            },
            { { "iSkyshHkkDay", "0" } }, { { 2009, "" } } },
        { "cutoff", {},
            [](qint64, qint64 *) { EXPECT_EQ(RunCutoff(QStringLiteral("000003"), kCutoffDay), QString()); },
            { { "iSkyshHkkDay", QString::number(kCutoffDay) } }, { { 2009, QString::number(kCutoffDay) } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString e;
        const qint64 edp = clerk.makeSlip(QStringLiteral("000003"), QStringLiteral("A0001"), &e);
        ASSERT_NE(edp, 0) << e.toStdString();
        if (c.before)
            c.before(edp);
        qint64 by = 0;
        ASSERT_TRUE(clerk.readBeforeRun(edp, [&](QString *) {
            c.run(edp, &by);
            return true;
        }));

        EXPECT_EQ(clerk.changeAndSave(QStringLiteral("7")), QString());
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgEDPNo = ? AND iUrgMsNo = 1"), { edp })
                .toInt(),
            7);
        for (const auto &[column, text] : c.stored)
            EXPECT_EQ(StoredSlipColumn(edp, column), text == u"by" ? QString::number(by) : text) << column;
        for (const auto &[item, text] : c.buffer)
            EXPECT_EQ(clerk.head(item), text) << item;
    }
}

// A new slip made from a marked one (a copy) carries the marks in its
// buffer: it is stored unmarked all the same, and its buffer says so.
TEST_F(SlipMarksTest, ANewSlipIsStoredWithoutTheMarksOfItsBuffer)
{
    ASSERT_EQ(clerk.newSlip(), QString());
    ASSERT_EQ(clerk.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(clerk.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("1")), QString());
    for (int item : { 2006, 20011, 20009, 2012 })
        clerk.buf[SlipDriver::hp(item)] = QStringLiteral("1");
    ASSERT_EQ(clerk.saveBoth(), QString());
    for (const char *column : { "iHssZumi", "iNhnshHkkZumi", "iSkyshHkkZumi", "iKshkmZumi" })
        EXPECT_EQ(StoredSlipColumn(clerk.edp(), column), QStringLiteral("0")) << column;
    for (int item : { 2006, 20011, 20009, 2012 })
        EXPECT_EQ(clerk.head(item), QStringLiteral("0")) << item;
}

TEST(SlipMarksList, StatementsOfOneTableOnly)
{
    using slipmarks::Mark;
    EXPECT_EQ(slipmarks::update({ Mark::Shipped, Mark::InvoiceDay }, QStringLiteral("iUrgEDPNo = ?")),
        QStringLiteral("UPDATE UrgDnpy SET iHssZumi = ?, iSkyshHkkDay = ? WHERE iUrgEDPNo = ?"));
    EXPECT_EQ(
        slipmarks::update({ Mark::Shipped, Mark::DepositReconciled }, QStringLiteral("1 = 1")), QString());
    EXPECT_TRUE(slipmarks::owned(QStringLiteral("urgdnpy"), QStringLiteral("IHSSZUMI")));
    EXPECT_FALSE(slipmarks::owned(QStringLiteral("JchDnpy"), QStringLiteral("iHssZumi")))
        << "an order's shipped state is its own save's";
}
