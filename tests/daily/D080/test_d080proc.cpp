// The billing logic on a fixture company: aggregation, the cutoff rows and
// their amounts computed by hand, a second cutoff refused, re-aggregation,
// cancellation back to the state before the cutoff, ad-hoc billing, and runs
// that fail or are stopped leaving nothing behind.

#include "tests/daily/D080/BillingFixture.h"
#include "tests/support/ListPages.h"
#include "tests/support/QueryPlan.h"
#include "tests/support/SalesClerk.h"

#include "base/Cp932.h"
#include "daily/D080/D080proc.h"
#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

namespace
{

using F = TqcomSkySmkr::Field;

// A progress that stops the run at its n-th question.
class StopAt : public TD080Progress
{
public:
    explicit StopAt(int n)
        : m_n(n)
    {
    }
    bool CheckAbort() override { return ++asked >= m_n; }
    void DispScale(int v) override { last = v; }
    int asked = 0, last = -1;

private:
    int m_n;
};

// True once the backend pid waits for a row lock, false when stop is set
// first or after a minute. Asked on watch, outside the transaction of the one
// that holds the lock, whose view of the activity stays as it began; other
// programs' waits on the same server do not count.
bool seesALockWait(QSqlDatabase watch, qint64 pid, const std::atomic<bool> &stop)
{
    for (int i = 0; i < 12000 && !stop; ++i) {
        if (fdktest::ScalarSql(watch,
                QStringLiteral(
                    "SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND wait_event_type = 'Lock'"),
                { pid })
                .toInt()
            > 0)
            return true;
        QThread::msleep(5);
    }
    return false;
}

class D080ProcTest : public BillingFixture
{
protected:
    void SetUp() override
    {
        BillingFixture::SetUp();
        if (HasFatalFailure())
            return;
        proc = std::make_unique<TD080Proc>();
        QString e;
        ASSERT_TRUE(proc->Init(e)) << e.toStdString();
        proc->SetToday(20250210);
    }

    // The run's connection waits as long as the watcher may take to see it
    // (the tests' short busy time-out is too short on a loaded machine); its
    // server pid.
    qint64 waitLongOnLocks()
    {
        sql(QStringLiteral("SELECT set_config('lock_timeout', '60000', false)"));
        return scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    }
    void TearDown() override
    {
        if (proc && proc->GetVCsr()) {
            QString e;
            TD080VCsr *c = proc->GetVCsr();
            proc->ForgetVCsr(c);
            c->Close(e);
        }
        proc.reset();
        BillingFixture::TearDown();
    }

    StD080KnskJkn cutoffConditions(int group = 31, int day = kDay, const char *target = "6")
    {
        StD080KnskJkn k;
        proc->InitKnskJkn(k);
        k.cTkskShmCd = QString::number(group);
        k.cSkyDay = QString::number(day);
        k.cSelKb = QString::fromLatin1(target);
        return k;
    }

    // Ad-hoc billing of the slips scheduled in January 2025.
    StD080KnskJkn adhocConditions()
    {
        StD080KnskJkn k;
        proc->InitKnskJkn(k);
        k.cTkskShmCd = QStringLiteral("0");
        k.cSkyYoteiDayFr = QStringLiteral("20250101");
        k.cSkyYoteiDayTo = QStringLiteral("20250131");
        return k;
    }

    // Aggregates, reads the marks as the window does and answers the work table.
    QString aggregate(const StD080KnskJkn &k, int *rows = nullptr)
    {
        QString table, e;
        int n = 0;
        EXPECT_TRUE(proc->ExecShukei(table, n, e, k)) << e.toStdString();
        if (rows)
            *rows = n;
        if (!table.isEmpty()) {
            EXPECT_TRUE(proc->ReadSelMarks(table, n, e, TD080Proc::IsCutoff(k))) << e.toStdString();
        }
        return table;
    }

    // Aggregates, cuts off every customer and checks them all again (for printing).
    QString cutOffAll(const StD080KnskJkn &k)
    {
        const QString table = aggregate(k);
        QString e;
        EXPECT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();
        EXPECT_TRUE(proc->SetAllSelMarks(1));
        return table;
    }

    // code -> the rows of the list in order.
    QList<TD080RowData> listRows(const QString &table, bool adhoc, bool periodOnly = false)
    {
        QString e;
        TD080VCsr *c = proc->MakeVCsr(adhoc, periodOnly, e, true, table);
        EXPECT_NE(c, nullptr) << e.toStdString();
        QList<TD080RowData> out;
        if (!c)
            return out;
        c->iVisibleRows = 30;
        EXPECT_TRUE(c->SetPos(0, e)) << e.toStdString();
        for (int i = 0; i < c->GetCount(); ++i)
            out << (c->Row(i) ? *c->Row(i) : TD080RowData());
        proc->ForgetVCsr(c);
        c->Close(e);
        return out;
    }

    QStringList cutoffRow(int edp, int day = kDay)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral(
            "SELECT iZnkSkyDay, mZnkSkyYn, mZnkUrikkKrksh, mKnkNyknYn, mKrksYn, mKnkZnkUrgYn,"
            " mKnkZkmUrgYn, mKnkZeigaiUrgYn, mKnkZnkTaxYn, mKnkZkmTaxYn, mKnkChsTaxYn, mKnkSkyYn,"
            " mZnSkyYn, iKshYoteiDay FROM SkySmkr WHERE iTkskEDPNo = ? AND iSkyshHkkDay = ?"));
        q.addBindValue(edp);
        q.addBindValue(day);
        QStringList r;
        if (q.exec() && q.next())
            for (int i = 0; i < 14; ++i)
                r << dbvalue::toText(q.value(i));
        return r;
    }

    QStringList taxRows(int edp, int day = kDay)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral(
            "SELECT iTaxRateKbCd, mTaxRate, mZnkTaishoYn, mZnkTaxYn, mZkmTaishoYn, mZkmTaxYn"
            " FROM SkySmkrTax WHERE iTkskEDPNo = ? AND iSkyshHkkDay = ? ORDER BY iTaxRateKbCd"));
        q.addBindValue(edp);
        q.addBindValue(day);
        QStringList r;
        if (q.exec())
            while (q.next()) {
                QStringList one;
                for (int i = 0; i < 6; ++i)
                    one << dbvalue::toText(q.value(i));
                r << one.join(QLatin1Char(':'));
            }
        return r;
    }

    // Every cutoff of the day: its tax rows by class add up to its added tax
    // and tax lines, and to its contained tax.
    void expectTaxRowsAddUp(int day = kDay)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT s.iTkskEDPNo, s.mKnkZnkTaxYn + s.mKnkChsTaxYn, s.mKnkZkmTaxYn,"
                                 " (SELECT coalesce(sum(t.mZnkTaxYn), 0) FROM SkySmkrTax t"
                                 " WHERE t.iTkskEDPNo = s.iTkskEDPNo AND t.iSkyshHkkDay = s.iSkyshHkkDay),"
                                 " (SELECT coalesce(sum(t.mZkmTaxYn), 0) FROM SkySmkrTax t"
                                 " WHERE t.iTkskEDPNo = s.iTkskEDPNo AND t.iSkyshHkkDay = s.iSkyshHkkDay)"
                                 " FROM SkySmkr s WHERE s.iSkyshHkkDay = ? ORDER BY s.iTkskEDPNo"));
        q.addBindValue(day);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        int rows = 0;
        while (q.next()) {
            ++rows;
            SCOPED_TRACE(q.value(0).toString().toStdString());
            EXPECT_EQ(dbvalue::toText(q.value(3)), dbvalue::toText(q.value(1)));
            EXPECT_EQ(dbvalue::toText(q.value(4)), dbvalue::toText(q.value(2)));
        }
        EXPECT_GT(rows, 0);
    }

    // Slip number -> billed day, and the work tables that exist.
    QMap<int, int> billedDays()
    {
        QMap<int, int> m;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT iUrgEDPNo, iSkyshHkkDay FROM UrgDnpy"));
        while (q.next())
            m[q.value(0).toInt()] = q.value(1).toInt();
        return m;
    }
    // The work tables of the company database (the session's own on the server).
    int workTables()
    {
        if (db().driverName() == QStringLiteral("QPSQL"))
            return scalar(
                QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema()"
                               " AND relkind = 'r'"))
                .toInt();
        return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE "
                                     "'Tmp\\_%' ESCAPE '\\'"))
            .toInt();
    }

    std::unique_ptr<TD080Proc> proc;
};

// Hand computation of the cutoff rows (see BillingFixture):
//   100001  previous: billed 52,000, balance 50,000 (cutoff 2024-12-31)
//           sales 12,345 + 999 - 2,000 = 11,344, tax per line 1,234 + 79 - 200 = 1,113
//           deposits 30,000 (the one of 2024-12-25 is before the period)
//           carried over 50,000 - 30,000 = 20,000; balance 20,000 + 11,344 + 1,113 = 32,457
//           by class: 10 % base 10,345 tax 1,034; 8 % base 999 tax 79
//   100002  opening balance 15,000 (no cutoff yet), deposits 5,000, carried over 10,000
//           added 3,255 tax 301 (per slip: 10 % on 2,005 = 200.5 -> 201 half up, 8 % on 1,250 = 100)
//           the branch's included 1,100 (tax 100) and untaxed 500, tax line 50
//           (slip 111's, held in its total only: 10 % added tax 201 + 50 = 251)
//           balance 10,000 + 3,255 + 1,100 + 500 + 301 + 50 = 15,206; tax shown 301 + 100 + 50 = 451
//   100004  per invoice: 10 % on 333 + 333 - 100 = 566 -> 56.6 -> 56, 8 % on 222 -> 17.76 -> 17
//           (per slip it would be 41 + 31 = 72); sales 788, balance 788 + 73 = 861
TEST_F(D080ProcTest, CutoffRowsCarryTheAmountsComputedByHand)
{
    int rows = 0;
    const StD080KnskJkn k = cutoffConditions();
    const QString table = aggregate(k, &rows);
    ASSERT_FALSE(table.isEmpty());
    // The branch is billed through its head office; 100005 closes on the 20th and
    // 100006 is billed ad hoc.
    ASSERT_EQ(rows, 3);
    const QList<TD080RowData> list = listRows(table, false);
    ASSERT_EQ(list.size(), 3);
    struct Expect {
        const char *code, *prevBilled, *carried, *sales, *tax, *prevBalance, *deposits, *billed, *prevDay,
            *balance;
    };
    // clang-format off
    const Expect expect[] = {
        {"100001", "52000", "20000", "11344", "1113", "50000", "30000", "32457", "20241231", "32457"},
        {"100002", "15000", "10000", "4755",  "451",  "15000", "5000",  "15206", "20241231", "15206"},
        {"100004", "0",     "0",     "788",   "73",   "0",     "0",     "861",   "20241231", "861"},
    };
    // clang-format on
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expect[i].code);
        const TD080RowData &r = list.at(i);
        EXPECT_EQ(r.s[0], QStringLiteral("0"));
        EXPECT_EQ(r.s[1], QString::fromLatin1(expect[i].code));
        EXPECT_EQ(r.s[3], QString::fromLatin1(expect[i].prevBilled));
        EXPECT_EQ(r.s[4], QString::fromLatin1(expect[i].carried));
        EXPECT_EQ(r.s[5], QString::fromLatin1(expect[i].sales));
        EXPECT_EQ(r.s[6], QString::fromLatin1(expect[i].tax));
        EXPECT_EQ(r.s[7], QString::fromLatin1(expect[i].prevBalance));
        EXPECT_EQ(r.s[8], QString::fromLatin1(expect[i].deposits));
        EXPECT_EQ(r.s[9], QString::fromLatin1(expect[i].billed));
        EXPECT_EQ(r.s[10], QString::fromLatin1(expect[i].prevDay));
        EXPECT_EQ(r.s[11], QString::fromLatin1(expect[i].balance));
    }
    EXPECT_EQ(proc->GetSelCount(), 3);
    EXPECT_TRUE(proc->IsAnySelected());

    // Footer totals over the list.
    TD080FooterData f;
    QString e;
    ASSERT_TRUE(proc->ReadFooterData(table, 0, false, e, f)) << e.toStdString();
    EXPECT_EQ(f.t[0], QStringLiteral("65000")); // previous balances
    EXPECT_EQ(f.t[1], QStringLiteral("67000")); // previous billed
    EXPECT_EQ(f.t[2], QStringLiteral("35000")); // deposits
    EXPECT_EQ(f.t[6], QStringLiteral("48524")); // billed
    EXPECT_EQ(f.t[7], QStringLiteral("48524")); // balance

    const QMap<int, int> before = billedDays();
    ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();

    // clang-format off
    EXPECT_EQ(cutoffRow(1), (QStringList{"20241231", "52000", "50000", "30000", "20000", "11344", "0", "0", "1113", "0", "0", "32457", "32457", "20250228"}));
    EXPECT_EQ(cutoffRow(2), (QStringList{"20241231", "15000", "15000", "5000", "10000", "3255", "1100", "500", "301", "100", "50", "15206", "15206", "20250228"}));
    EXPECT_EQ(cutoffRow(4), (QStringList{"20241231", "0", "0", "0", "0", "788", "0", "0", "73", "0", "0", "861", "861", "20250228"}));
    EXPECT_EQ(taxRows(1), (QStringList{"4:0.1:10345:1034:0:0", "5:0.08:999:79:0:0"}));
    EXPECT_EQ(taxRows(2), (QStringList{"4:0.1:2005:251:1100:100", "5:0.08:1250:100:0:0"}));
    EXPECT_EQ(taxRows(4), (QStringList{"4:0.1:566:56:0:0", "5:0.08:222:17:0:0"}));
    // clang-format on
    expectTaxRowsAddUp();

    // The period's slips are marked billed, the others are not.
    const QMap<int, int> after = billedDays();
    for (int s : { 102, 103, 111, 112, 121, 122 })
        EXPECT_EQ(after.value(s), kDay) << s;
    for (int s : { 101, 104, 131, 141 })
        EXPECT_EQ(after.value(s), before.value(s)) << s;

    // Operation log: one entry per customer.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM OpeLog WHERE cSyoriCd = 'D080'")).toInt(), 3);
}

// Slips saved after the list was made and before the cutoff: the cutoff sums
// and marks them, and its billed amount is computed from exactly those slips
// (the list's figure would leave them out). Range checks apply to that amount.
//   full: 100001 32,457 + slip 105 (1,000 + tax 100) = 33,557
//         100004 per invoice: 10 % on 566 + 1,000 = 1,566 -> 156, 8 % on 222 -> 17;
//                sales 788 + 1,000 = 1,788, billed 1,788 + 173 = 1,961
//   period only (after cancelling): slips 106 (8 %: 500 + tax 40) and 124 (8 %: 500) too
//         100001 sales 11,344 + 1,000 + 500 = 12,844, tax 1,113 + 100 + 40 = 1,253: 14,097;
//                balance 20,000 + 14,097 = 34,097
//         100002 3,255 + 1,100 + 500 + 301 + 50 = 5,206 (carried over 10,000 left out)
//         100004 8 % on 722 -> 57; sales 2,288, billed 2,288 + 156 + 57 = 2,501
TEST_F(D080ProcTest, CutoffBillsTheSlipsSavedAfterTheListWasMade)
{
    struct Slip {
        int edp, customer, day, timing, cls, amount, tax;
    };
    struct Case {
        const char *name;
        bool periodOnly;
        QList<Slip> saved;
        int tooLow; // an upper limit the list's amount passes and the saved one does not
        QList<QStringList> rows; // customer, billed, balance, sales added/included/untaxed, added tax
    };
    // clang-format off
    const Case cases[] = {
        {"full", false, {{105, 1, 20250125, 1, 4, 1000, 100}, {123, 4, 20250115, 3, 4, 1000, 0}}, 33000,
         {{"1", "33557", "33557", "12344/0/0", "1213"}, {"2", "15206", "15206", "3255/1100/500", "301"}, {"4", "1961", "1961", "1788/0/0", "173"}}},
        {"period only", true, {{106, 1, 20250126, 1, 5, 500, 40}, {124, 4, 20250116, 3, 5, 500, 0}}, 14000,
         {{"1", "14097", "34097", "12844/0/0", "1253"}, {"2", "5206", "15206", "3255/1100/500", "301"}, {"4", "2501", "2501", "2288/0/0", "213"}}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StD080KnskJkn k = cutoffConditions();
        k.cKknUrgOnly = c.periodOnly ? QStringLiteral("1") : QStringLiteral("0");
        const QString table = aggregate(k);
        ASSERT_FALSE(table.isEmpty());
        for (const Slip &n : c.saved)
            slip(n.edp, n.customer, n.customer, n.day, n.timing, { { n.cls, 1, n.amount, n.tax } }, n.tax);
        QString e;
        ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();
        for (const QStringList &r : c.rows) {
            SCOPED_TRACE(r.at(0).toStdString());
            const QStringList row = cutoffRow(r.at(0).toInt());
            ASSERT_EQ(row.size(), 14);
            EXPECT_EQ(
                (QStringList { row.at(11), row.at(12),
                    QStringList { row.at(5), row.at(6), row.at(7) }.join(QLatin1Char('/')), row.at(8) }),
                (QStringList { r.at(1), r.at(2), r.at(3), r.at(4) }));
        }
        // The slips saved after the list are marked.
        for (const Slip &n : c.saved)
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT iSkyshHkkDay FROM UrgDnpy WHERE iUrgEDPNo = ?"), { n.edp })
                    .toInt(),
                kDay)
                << n.edp;
        expectTaxRowsAddUp();
        ASSERT_TRUE(proc->DeleteShm(table, e)) << e.toStdString();

        // Again on the same list, with an upper limit its amount passes and the saved one does not.
        sql(QStringLiteral("UPDATE SntkKmk SET mHaniKgn = 0, mHaniJgn = ? WHERE iKmkCd = 15011"),
            { c.tooLow });
        EXPECT_FALSE(proc->MakeShm(table, k, e));
        EXPECT_EQ(e, QStringLiteral("D080E_IRREGULAR_DATA"));
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(),
            0);
        sql(QStringLiteral("UPDATE SntkKmk SET mHaniKgn = 0, mHaniJgn = 99999999 WHERE iKmkCd = 15011"));
    }
}

// The period amounts of passes over parts of the customers, as a large run
// splits them (the per-invoice tax of 100004 among them), are those of one
// pass over all.
TEST_F(D080ProcTest, PassesOverPartsOfTheCustomersComputeTheSameAmounts)
{
    const StD080KnskJkn k = cutoffConditions();
    int rows = 0;
    const QString table = aggregate(k, &rows);
    ASSERT_EQ(rows, 3);
    const QString columns = QStringLiteral("mKnkZnkUrgYn, mKnkZkmUrgYn, mKnkZeigaiUrgYn, mKnkZnkTaxYn,"
                                           " mKnkZkmTaxYn, mKnkChsTaxYn, mKnkNyknYn, mZnSkyYn");
    auto amounts = [&]() {
        QSqlQuery q(db());
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT iTkskEDPNo, %1 FROM %2 ORDER BY iTkskEDPNo").arg(columns, table)));
        QList<QStringList> out;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 9; ++i)
                r << QString::number(q.value(i).toDouble(), 'f', 4);
            out << r;
        }
        return out;
    };
    const QList<QStringList> whole = amounts();
    ASSERT_EQ(whole.size(), 3);
    QList<qint64> edp;
    for (const QStringList &r : whole)
        edp << r.at(0).section(u'.', 0, 0).toLongLong();
    struct Case {
        const char *name;
        QList<QPair<qint64, qint64>> passes;
    };
    const Case cases[] = {
        { "one customer a pass", { { edp[0], edp[0] }, { edp[1], edp[1] }, { edp[2], edp[2] } } },
        { "two, then one", { { edp[0], edp[1] }, { edp[2], edp[2] } } },
        { "one, then two", { { edp[0], edp[0] }, { edp[1], edp[2] } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("UPDATE %1 SET (%2) = (0, 0, 0, 0, 0, 0, 0, 0)").arg(table, columns));
        for (const auto &pass : c.passes) {
            QString e;
            ASSERT_TRUE(proc->CalcKnkYn(table, k, e, pass.first, pass.second)) << e.toStdString();
        }
        EXPECT_EQ(amounts(), whole);
    }
}

TEST_F(D080ProcTest, SecondCutoffOfTheSameDayIsRefused)
{
    const StD080KnskJkn k = cutoffConditions();
    QString table = aggregate(k);
    QString e;
    ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();

    // Through the business object directly, check pass and real pass alike.
    QStringList rec;
    ASSERT_TRUE(proc->ClearSkySmkr(rec, e, false));
    rec[F::fTkskCd] = QStringLiteral("100001");
    rec[F::fSkyDay] = QString::number(kDay);
    EXPECT_FALSE(proc->InsertSkySmkr(true, rec, e));
    EXPECT_EQ(e, QStringLiteral("0-0-D080E_SHM_EXIST"));
    EXPECT_FALSE(proc->InsertSkySmkr(false, rec, e));
    EXPECT_EQ(e, QStringLiteral("0-0-D080E_SHM_EXIST"));
    // Nor an earlier day once a later cutoff exists.
    rec[F::fSkyDay] = QStringLiteral("20250115");
    EXPECT_FALSE(proc->InsertSkySmkr(true, rec, e));
    EXPECT_EQ(e, QStringLiteral("0-0-D080E_SHM_LATER"));

    // Re-aggregated, the list shows them cut off (not marked) with the stored amounts.
    int rows = 0;
    ASSERT_TRUE(proc->ReMakeTmpTable(k, table, rows, e)) << e.toStdString();
    ASSERT_TRUE(proc->ReadSelMarks(table, rows, e, true));
    EXPECT_FALSE(proc->IsAnySelected());
    const QList<TD080RowData> list = listRows(table, false, true);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).s[0], QStringLiteral("1"));
    EXPECT_EQ(list.at(0).s[9], QStringLiteral("32457")); // the stored billed amount, whatever the flag
    EXPECT_EQ(list.at(1).s[5], QStringLiteral("4755"));

    // A run over the same list with every mark set writes nothing twice.
    ASSERT_TRUE(proc->SetAllSelMarks(1));
    ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 3);
}

TEST_F(D080ProcTest, CancellationRestoresTheStateBeforeTheCutoff)
{
    const StD080KnskJkn k = cutoffConditions();
    const QString table = aggregate(k);
    const QMap<int, int> before = billedDays();
    const int skyBefore = scalar(QStringLiteral("SELECT count(*) FROM SkySmkr")).toInt();
    QString e;
    ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();
    ASSERT_NE(billedDays(), before);

    // Only 100001 and 100004 checked: 100002 keeps its cutoff.
    proc->SetAllSelMarks(1);
    proc->SetSelMark(1, 0);
    ASSERT_TRUE(proc->DeleteShm(table, e)) << e.toStdString();
    EXPECT_TRUE(cutoffRow(1).isEmpty());
    EXPECT_TRUE(taxRows(4).isEmpty());
    EXPECT_FALSE(cutoffRow(2).isEmpty());
    // The earlier cutoff of 100001 stays (one cancellation removes the latest only).
    EXPECT_FALSE(cutoffRow(1, 20241231).isEmpty());

    proc->SetAllSelMarks(1);
    ASSERT_TRUE(proc->DeleteShm(table, e)) << e.toStdString();
    // 100001's 2024-12-31 cutoff was the latest now: cancelled too. Put it back to compare.
    EXPECT_TRUE(cutoffRow(1, 20241231).isEmpty());
    sql(QStringLiteral("INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, iZnkSkyDay, mKnkSkyYn, mZnSkyYn)"
                       " VALUES (1, 20241231, 20241130, 52000, 50000)"));
    sql(QStringLiteral("UPDATE UrgDnpy SET iSkyshHkkDay = 20241231 WHERE iUrgEDPNo = 101"));
    EXPECT_EQ(billedDays(), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SkySmkr")).toInt(), skyBefore);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SkySmkrTax")).toInt(), 0);

    // Aggregated again, the same amounts as before the cutoff.
    const QString again = aggregate(k);
    const QList<TD080RowData> list = listRows(again, false);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).s[11], QStringLiteral("32457"));
    EXPECT_EQ(list.at(0).s[0], QStringLiteral("0"));
}

// The aggregation leaves out the steps from cutoff rows where no work row
// has any, and computes the balances in the business object's pass: run
// afterwards, those steps change no row, with cutoff rows before the
// billing day (100001), with none at all, and with cutoffs on the day.
TEST_F(D080ProcTest, StepsLeftOutOfTheAggregationWouldChangeNoRow)
{
    const StD080KnskJkn k = cutoffConditions(31, kDay, "1");
    auto rowsOf = [this](const QString &table) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY iTkskEDPNo").arg(table)))
            << q.lastError().text().toStdString();
        QStringList out;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.record().fieldName(i).toLower() + QLatin1Char('=') + dbvalue::toText(q.value(i));
            out << r.join(QLatin1Char(' '));
        }
        return out;
    };
    auto expectNoChange = [&](const char *state, int expectedRows) {
        SCOPED_TRACE(state);
        int rows = 0;
        const QString table = aggregate(k, &rows);
        EXPECT_EQ(rows, expectedRows);
        const QStringList before = rowsOf(table);
        QString last, e;
        EXPECT_TRUE(proc->MakeLastShmTable(last, e, k)) << e.toStdString();
        EXPECT_TRUE(proc->SetZnkSkyInfo(table, last, k, e)) << e.toStdString();
        EXPECT_TRUE(proc->SetSkySyr(table, e, k)) << e.toStdString();
        EXPECT_TRUE(proc->SetZnkFromKjnZndk(table, e, k)) << e.toStdString();
        EXPECT_TRUE(proc->SetKnkFromSkySmkr(table, e, k)) << e.toStdString();
        EXPECT_TRUE(proc->CalcZnSkyYn(table, e, k)) << e.toStdString();
        proc->DeleteTmpTable(last, e);
        EXPECT_EQ(rowsOf(table), before);
        return table;
    };
    expectNoChange("an earlier cutoff", 4);
    sql(QStringLiteral("DELETE FROM SkySmkr"));
    sql(QStringLiteral("UPDATE UrgDnpy SET iSkyshHkkDay = 0"));
    const QString table = expectNoChange("no cutoff rows", 4);
    // Without any cutoff before the billing day no earlier-cutoff table is
    // made: every target selects and sums as with one (made here by a cutoff
    // of another closing group).
    for (const char *target : { "1", "2", "3", "4", "5", "6" }) {
        SCOPED_TRACE(target);
        const StD080KnskJkn t = cutoffConditions(31, kDay, target);
        const QStringList without = rowsOf(aggregate(t));
        sql(QStringLiteral(
            "INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, iZnkSkyDay) VALUES (5, 20241231, 0)"));
        EXPECT_EQ(rowsOf(aggregate(t)), without);
        sql(QStringLiteral("DELETE FROM SkySmkr"));
    }
    QString e;
    ASSERT_TRUE(proc->SetAllSelMarks(1));
    ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();
    expectNoChange("cut off on the billing day", 4);
}

// A run looks for later cutoffs only when there is one on or after the
// billing day; it selects the customers the selection on its own does.
TEST_F(D080ProcTest, ACutoffAfterTheBillingDayLeavesItsCustomerOut)
{
    const StD080KnskJkn k = cutoffConditions(31, kDay, "1");
    auto customersOf = [this](const QString &table) {
        QList<qint64> out;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT iTkskEDPNo FROM %1 ORDER BY iTkskEDPNo").arg(table)))
            << q.lastError().text().toStdString();
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    };
    auto selectedAlone = [&]() {
        QString t, e;
        EXPECT_TRUE(proc->CreateTmpTable(true, t, e)) << e.toStdString();
        EXPECT_TRUE(proc->SelectShmTksk(t, QString(), k, e)) << e.toStdString();
        const QList<qint64> c = customersOf(t);
        proc->DeleteTmpTable(t, e);
        return c;
    };
    sql(QStringLiteral("DELETE FROM SkySmkr"));
    sql(QStringLiteral("UPDATE UrgDnpy SET iSkyshHkkDay = 0"));
    const QList<qint64> all = customersOf(aggregate(k));
    ASSERT_TRUE(all.contains(4));
    const QString cutoff
        = QStringLiteral("INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, iZnkSkyDay) VALUES (%1, %2, 20241231)");
    const struct {
        const char *state;
        int customer, day;
        bool withFour;
    } cases[] = {
        { "no cutoff", 0, 0, true },
        { "another group's customer cut off later", 5, 20250228, true },
        { "100004 cut off later", 4, 20250228, false },
        { "100004 cut off on the billing day and later", 4, kDay, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        if (c.customer != 0)
            sql(cutoff.arg(c.customer).arg(c.day));
        QList<qint64> expected = all;
        if (!c.withFour)
            expected.removeAll(4);
        EXPECT_EQ(customersOf(aggregate(k)), expected);
        EXPECT_EQ(selectedAlone(), expected);
    }
}

TEST_F(D080ProcTest, AFailingCustomerUndoesTheWholeRun)
{
    const StD080KnskJkn k = cutoffConditions();
    const QString table = aggregate(k);
    const QMap<int, int> before = billedDays();
    // After the list was made, someone cut 100004 off on a later day.
    sql(QStringLiteral(
        "INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, iZnkSkyDay) VALUES (4, 20250228, 20241231)"));
    QString e;
    EXPECT_FALSE(proc->MakeShm(table, k, e));
    EXPECT_EQ(e, QStringLiteral("0-0-D080E_SHM_LATER"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 0);
    EXPECT_EQ(billedDays(), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM OpeLog WHERE cSyoriCd = 'D080'")).toInt(), 0);

    // A billed amount outside the allowed range stops the run as well.
    sql(QStringLiteral("DELETE FROM SkySmkr WHERE iTkskEDPNo = 4 AND iSkyshHkkDay = 20250228"));
    sql(QStringLiteral("UPDATE SntkKmk SET mHaniKgn = 0, mHaniJgn = 20000 WHERE iKmkCd = 15011"));
    EXPECT_FALSE(proc->MakeShm(table, k, e));
    EXPECT_EQ(e, QStringLiteral("D080E_IRREGULAR_DATA"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 0);
}

// A stored amount that is no number stops the list and its totals with the
// column's name, rather than showing a wrong figure or a zero.
TEST_F(D080ProcTest, AnAmountThatIsNoNumberIsReportedNotShown)
{
    struct Case {
        const char *name;
        const char *value;
        bool embeddedOnly; // only a file of the embedded engine can hold it
        bool inTotals; // the engine's sum keeps it (a word sums as zero there)
    };
    const Case cases[] = { { "beyond the amounts' range", "100000000000000", false, true },
        { "a word", "'abc'", true, false } };
    const StD080KnskJkn k = cutoffConditions();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.embeddedOnly && fdktest::OnServer())
            continue;
        const QString table = aggregate(k);
        ASSERT_FALSE(table.isEmpty());
        sql(QStringLiteral("UPDATE %1 SET mZnkSkyYn = %2 WHERE cTkskCd = '100002'")
                .arg(table, QLatin1String(c.value)));
        QString e;
        TD080VCsr *cursor = proc->MakeVCsr(false, false, e, true, table);
        ASSERT_NE(cursor, nullptr) << e.toStdString();
        cursor->iVisibleRows = 30;
        EXPECT_FALSE(cursor->SetPos(0, e));
        // The server engine names its columns in lower case.
        EXPECT_EQ(e.toLower(), QStringLiteral("[internal]value mznkskyyn"));
        proc->ForgetVCsr(cursor);
        cursor->Close(e);
        if (c.inTotals) {
            TD080FooterData f;
            e.clear();
            EXPECT_FALSE(proc->ReadFooterData(table, 0, false, e, f));
            EXPECT_TRUE(e.startsWith(QStringLiteral("[INTERNAL]value "))) << e.toStdString();
        }
    }
}

TEST_F(D080ProcTest, AStoppedOrFailedAggregationLeavesNoWorkTable)
{
    const int tablesBefore = workTables();
    const StD080KnskJkn k = cutoffConditions();
    // Stopped at every question in turn: never a table left, always the stop text.
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        StopAt stop(n);
        QString table, e;
        int rows = -1;
        EXPECT_FALSE(proc->ExecShukei(table, rows, e, k, &stop));
        EXPECT_EQ(e, QStringLiteral("集計処理を中断しました。"));
        EXPECT_TRUE(table.isEmpty());
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(workTables(), tablesBefore);
    }
    // Stopped right after the period amounts.
    {
        StopAt stop(9);
        QString table, e;
        int rows = 0;
        EXPECT_FALSE(proc->ExecShukei(table, rows, e, k, &stop));
        EXPECT_LT(stop.last, 95);
        EXPECT_EQ(workTables(), tablesBefore);
    }
    // Nothing to bill: true, no rows, no table.
    QString table, e;
    int rows = -1;
    ASSERT_TRUE(proc->ExecShukei(table, rows, e, cutoffConditions(15)));
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(workTables(), tablesBefore);
    // A closing group that is not a number takes the ad-hoc path; an empty one fails.
    StD080KnskJkn bad = cutoffConditions();
    bad.cTkskShmCd.clear();
    EXPECT_FALSE(proc->ExecShukei(table, rows, e, bad));
    EXPECT_EQ(workTables(), tablesBefore);
}

TEST_F(D080ProcTest, OtherClosingDayAndTargets)
{
    // Group 20 on the 20th: only 100005.
    int rows = 0;
    StD080KnskJkn k = cutoffConditions(20, 20250120);
    const QString table = aggregate(k, &rows);
    ASSERT_EQ(rows, 1);
    const QList<TD080RowData> list = listRows(table, false);
    EXPECT_EQ(list.at(0).s[1], QStringLiteral("100005"));
    EXPECT_EQ(list.at(0).s[11], QStringLiteral("1100"));

    // Every customer of group 31 (target 1), also one with nothing to bill and
    // the branch billed through 100002, listed with nothing of its own.
    sql(QStringLiteral("UPDATE Tksk SET iTkskShmCd = 31 WHERE iTkskEDPNo = 5"));
    const QList<TD080RowData> all = listRows(aggregate(cutoffConditions(31, kDay, "1"), &rows), false);
    EXPECT_EQ(rows, 5);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.at(1).s[1], QStringLiteral("100002"));
    EXPECT_EQ(all.at(1).s[11], QStringLiteral("15206"));
    EXPECT_EQ(all.at(2).s[1], QStringLiteral("100003"));
    for (int pos : { 3, 4, 5, 6, 8, 9, 11 })
        EXPECT_EQ(all.at(2).s[pos], QStringLiteral("0")) << pos;
    aggregate(cutoffConditions(31, kDay, "6"), &rows);
    EXPECT_EQ(rows, 4); // 100005's slip of 2025-01-15 falls into group 31's period now
    sql(QStringLiteral("DELETE FROM UrgDnpy WHERE iSkyTkskEDPNo = 5"));
    aggregate(cutoffConditions(31, kDay, "6"), &rows);
    EXPECT_EQ(rows, 3);
    // Customers with sales in the period (target 3), and with a balance to carry (target 2).
    aggregate(cutoffConditions(31, kDay, "3"), &rows);
    EXPECT_EQ(rows, 3);
    aggregate(cutoffConditions(31, kDay, "2"), &rows);
    EXPECT_EQ(rows, 2); // 100001 (earlier cutoff balance) and 100002 (opening balance)
    // Code range of customers, code with a quote bound safely.
    StD080KnskJkn r = cutoffConditions(31, kDay, "1");
    r.cTkskCdFr = QStringLiteral("100002");
    r.cTkskCdTo = QStringLiteral("100003' OR '1'='1");
    aggregate(r, &rows);
    EXPECT_EQ(rows, 2); // 100002 and its branch 100003
}

TEST_F(D080ProcTest, AdHocBillingMarksTheSlipsBilled)
{
    const StD080KnskJkn k = adhocConditions();
    int rows = 0;
    const QString table = aggregate(k, &rows);
    ASSERT_EQ(rows, 1);
    QList<TD080RowData> list = listRows(table, true);
    ASSERT_EQ(list.size(), 1);
    // Carried in 1,000 (the slip of 2024-12-15 is before the base day), deposits 700,
    // sales 2,500, tax 240: billed 1,000 - 700 + 2,500 + 240 = 3,040.
    EXPECT_EQ(list.at(0).s[3], QStringLiteral("1000"));
    EXPECT_EQ(list.at(0).s[4], QStringLiteral("700"));
    EXPECT_EQ(list.at(0).s[5], QStringLiteral("300"));
    EXPECT_EQ(list.at(0).s[6], QStringLiteral("2500"));
    EXPECT_EQ(list.at(0).s[16], QStringLiteral("240"));
    EXPECT_EQ(list.at(0).s[17], QStringLiteral("3040"));
    EXPECT_EQ(proc->GetSelMark(0), 1);

    // An open end counts every deposit after the start.
    StD080KnskJkn open = k;
    open.cSkyYoteiDayTo = QStringLiteral("0");
    QList<TD080RowData> openList = listRows(aggregate(open), true);
    EXPECT_EQ(openList.at(0).s[4], QStringLiteral("700"));

    QString e;
    ASSERT_TRUE(proc->SetClaimed(table, k, e)) << e.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE iSkyshHkkZumi = 1")).toInt(), 2);
    ASSERT_TRUE(proc->ReMakeTmpTable(k, table, rows, e)) << e.toStdString();
    ASSERT_TRUE(proc->ReadSelMarks(table, rows, e, false));
    EXPECT_FALSE(proc->IsAnySelected());
}

// Another client's ad-hoc billing claims a slip between a clerk's read and
// the clerk's save: the save goes through without a message, the invoice
// mark and day stay and the clerk's buffer shows them.
TEST_F(D080ProcTest, AClerksSaveKeepsTheInvoiceMarksOfAnotherClientsRun)
{
    SalesClerk clerk;
    QString e;
    const qint64 edp = clerk.makeSlip(QStringLiteral("100006"), QStringLiteral("A0001"), &e);
    ASSERT_NE(edp, 0) << e.toStdString();
    ASSERT_TRUE(clerk.readBeforeRun(edp, [](QString *err) {
        TD080Proc run;
        if (!run.Init(*err))
            return false;
        run.SetToday(20250210);
        StD080KnskJkn k;
        run.InitKnskJkn(k);
        k.cTkskShmCd = QStringLiteral("0");
        k.cSkyYoteiDayFr = QStringLiteral("20250101");
        k.cSkyYoteiDayTo = QStringLiteral("20250228");
        QString table;
        int rows = 0;
        return run.ExecShukei(table, rows, *err, k) && run.ReadSelMarks(table, rows, *err, false)
            && run.SetClaimed(table, k, *err);
    }));
    EXPECT_EQ(clerk.changeAndSave(QStringLiteral("5")), QString());
    EXPECT_EQ(StoredSlipColumn(edp, "iSkyshHkkZumi"), QStringLiteral("1"));
    EXPECT_EQ(StoredSlipColumn(edp, "iSkyshHkkDay"), QStringLiteral("20250210"));
    EXPECT_EQ(clerk.head(20009), QStringLiteral("1"));
    EXPECT_EQ(clerk.head(2009), QStringLiteral("20250210"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { edp }).toInt(), 5);
    clerk.call(6, 50);
}

// A slip save of another client in flight (its billing customer locked, its
// slip written, not committed) when the ad-hoc run starts: the run waits for
// it and then claims it with the others, never leaving it unclaimed beside them.
TEST_F(D080ProcTest, AdHocBillingWaitsForASaveInFlightAndClaimsIt)
{
    if (!fdktest::OnServer())
        GTEST_SKIP() << "row locks of the server; the embedded engine has one writer";
    const StD080KnskJkn k = adhocConditions();
    const QString table = aggregate(k);
    ASSERT_FALSE(table.isEmpty());
    const qint64 pid = waitLongOnLocks();
    std::atomic<bool> ready { false }, done { false }, waited { false };
    std::thread other([&] {
        {
            QSqlDatabase save = OpenObserver(QStringLiteral("adhoc-save"), m_company);
            QSqlDatabase watch = OpenObserver(QStringLiteral("adhoc-watch"), m_company);
            const bool inFlight = save.isOpen() && watch.isOpen()
                && fdktest::ExpectSql(save, QStringLiteral("BEGIN"))
                && fdktest::ExpectSql(
                    save, QStringLiteral("SELECT iTkskEDPNo FROM Tksk WHERE iTkskEDPNo = 6 FOR UPDATE"))
                && fdktest::ExpectSql(save,
                    QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM UrgDnpy WHERE iUrgEDPNo = 142"))
                && fdktest::ExpectSql(
                    save, QStringLiteral("UPDATE copied SET iUrgEDPNo = 144, cUrgDnpyNo = 'X-1'"))
                && fdktest::ExpectSql(save, QStringLiteral("INSERT INTO UrgDnpy SELECT * FROM copied"));
            ready = true;
            waited = inFlight && seesALockWait(watch, pid, done);
            EXPECT_TRUE(fdktest::RunSql(save, QStringLiteral("COMMIT")));
            save.close();
            watch.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("adhoc-save"));
        QSqlDatabase::removeDatabase(QStringLiteral("adhoc-watch"));
    });
    while (!ready)
        QThread::msleep(5);
    QString e;
    const bool claimed = proc->SetClaimed(table, k, e);
    done = true;
    other.join();
    EXPECT_TRUE(claimed) << e.toStdString();
    EXPECT_TRUE(waited) << "the ad-hoc run did not wait for the save in flight";
    for (int slip : { 141, 142, 144 })
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT iSkyshHkkZumi FROM UrgDnpy WHERE iUrgEDPNo = ?"), { slip }).toInt(),
            1)
            << slip;
}

// A slip save that moves its billing between two customers locks both in EDP
// order; a run locks its checked customers in that order too, whatever their
// codes. Here 100004 is coded before 100001: the save holds 100001, the
// cutoff waits for it, then the save asks for 100004. Both finish (locked in
// code order they would wait for each other, and the server would refuse one).
TEST_F(D080ProcTest, RunsLockTheirCustomersInTheOrderOfSlipSaves)
{
    if (!fdktest::OnServer())
        GTEST_SKIP() << "row locks of the server; the embedded engine has one writer";
    sql(QStringLiteral("UPDATE Tksk SET cTkskCd = '100000' WHERE iTkskEDPNo = 4"));
    const StD080KnskJkn k = cutoffConditions();
    const QString table = aggregate(k);
    ASSERT_FALSE(table.isEmpty());
    ASSERT_TRUE(proc->SetAllSelMarks(1));
    const qint64 pid = waitLongOnLocks();
    std::atomic<bool> ready { false }, done { false }, waited { false }, saved { false };
    std::thread other([&] {
        {
            QSqlDatabase save = OpenObserver(QStringLiteral("order-save"), m_company);
            QSqlDatabase watch = OpenObserver(QStringLiteral("order-watch"), m_company);
            const QString lock
                = QStringLiteral("SELECT iTkskEDPNo FROM Tksk WHERE iTkskEDPNo = ? FOR UPDATE");
            const bool first = save.isOpen() && watch.isOpen()
                && fdktest::ExpectSql(save, QStringLiteral("BEGIN")) && fdktest::ExpectSql(save, lock, { 1 });
            ready = true;
            waited = first && seesALockWait(watch, pid, done);
            QString e;
            saved = waited && fdktest::RunSql(save, lock, { 4 }, &e)
                && fdktest::RunSql(save, QStringLiteral("COMMIT"), {}, &e);
            if (!saved)
                (void)fdktest::RunSql(save, QStringLiteral("ROLLBACK"));
            EXPECT_TRUE(saved) << e.toStdString();
            save.close();
            watch.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("order-save"));
        QSqlDatabase::removeDatabase(QStringLiteral("order-watch"));
    });
    while (!ready)
        QThread::msleep(5);
    QString e;
    const bool cut = proc->MakeShm(table, k, e);
    done = true;
    other.join();
    EXPECT_TRUE(waited) << "the cutoff did not wait for the save";
    EXPECT_TRUE(cut) << e.toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 3);
}

TEST_F(D080ProcTest, AdHocPerInvoiceTaxIsAddedOncePerClass)
{
    sql(QStringLiteral("UPDATE Tksk SET iTkskShmCd = 0 WHERE iTkskEDPNo = 4"));
    sql(QStringLiteral("UPDATE UrgDnpy SET iZuijiSkyKb = 1 WHERE iSkyTkskEDPNo = 4"));
    const StD080KnskJkn k = adhocConditions();
    const QList<TD080RowData> list = listRows(aggregate(k), true);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).s[1], QStringLiteral("100004"));
    EXPECT_EQ(list.at(0).s[16], QStringLiteral("73"));
    // The invoice's customer total shows the tax by class: 10 % 56, 8 % 17; per line 100006: 200 and 40.
    const QString table = aggregate(k);
    ASSERT_TRUE(proc->SetAllSelMarks(1));
    QString print, e;
    ASSERT_TRUE(proc->MakePrintTable(1, table, k, StD080PrintOpt(), print, e)) << e.toStdString();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT iTkskEDPNo, iTaxRateKbCd, mUrgKngk FROM ") + print
        + QStringLiteral(" WHERE iMsType = 17 AND iMsNo = 103 ORDER BY iTkskEDPNo, iTaxRateKbCd")));
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1/%2/%3")
                   .arg(q.value(0).toString(), q.value(1).toString(), dbvalue::toText(q.value(2)));
    EXPECT_EQ(got, (QStringList { "4/4/56", "4/5/17", "6/4/200", "6/5/40" }));
}

// Ad-hoc billing after the list was made: another slip and a deposit of
// 100006 and a slip of 100004 (made ad hoc, taxed per invoice) saved since.
// The billed amount put into the own item and the list's figures are those
// of the slips the run marks, not those of the list:
//   100006 full: carried 1,000 - deposits 700 + 400 + sales 2,500 + 1,000
//          + tax 240 + 100 = 3,740; period only 3,500 + 340 = 3,840
//   100004 sales 788 + 1,000 = 1,788; tax 10 % on 1,566 -> 156, 8 % on 222 -> 17:
//          1,961 (nothing carried in, no deposit)
TEST_F(D080ProcTest, AdHocBillingBillsTheSlipsSavedAfterTheListWasMade)
{
    sql(QStringLiteral("UPDATE Tksk SET iTkskShmCd = 0 WHERE iTkskEDPNo = 4"));
    sql(QStringLiteral("UPDATE UrgDnpy SET iZuijiSkyKb = 1 WHERE iSkyTkskEDPNo = 4"));
    StD080PrintOpt opt;
    opt.ownItem = true;
    opt.ownItemCode = 13041;
    proc->SetPrintOpt(opt);
    struct Case {
        bool periodOnly;
        const char *own4, *own6;
    };
    for (const Case &c : { Case { false, "1,961", "3,740" }, Case { true, "1,961", "3,840" } }) {
        SCOPED_TRACE(c.periodOnly ? "period only" : "full");
        StD080KnskJkn k = adhocConditions();
        k.cKknUrgOnly = c.periodOnly ? QStringLiteral("1") : QStringLiteral("0");
        const QString table = aggregate(k);
        ASSERT_FALSE(table.isEmpty());
        ASSERT_TRUE(proc->SetAllSelMarks(1));
        slip(144, 6, 6, 20250120, 1, { { 4, 1, 1000, 100 } }, 100, 0, 1);
        slip(123, 4, 4, 20250115, 3, { { 4, 1, 1000, 0 } }, 0, 0, 1);
        deposit(205, 6, 20250118, 400);
        QString e;
        ASSERT_TRUE(proc->SetClaimed(table, k, e)) << e.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT cDkjKmkNaiyou1 FROM Tksk WHERE iTkskEDPNo = 4")).toString(),
            QString::fromLatin1(c.own4));
        EXPECT_EQ(scalar(QStringLiteral("SELECT cDkjKmkNaiyou1 FROM Tksk WHERE iTkskEDPNo = 6")).toString(),
            QString::fromLatin1(c.own6));
        for (int slip : { 123, 144 })
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT iSkyshHkkZumi FROM UrgDnpy WHERE iUrgEDPNo = ?"), { slip })
                    .toInt(),
                1)
                << slip;
        // The invoice reads the list's figures: they are the billed ones too.
        const QList<TD080RowData> list = listRows(table, true, c.periodOnly);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list.at(0).s[17], QString::fromLatin1(c.own4).remove(QLatin1Char(',')));
        EXPECT_EQ(list.at(1).s[17], QString::fromLatin1(c.own6).remove(QLatin1Char(',')));

        sql(QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo IN (123, 144)"));
        sql(QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo IN (123, 144)"));
        sql(QStringLiteral("DELETE FROM NyknDnpyMs WHERE iNyknEDPNo = 205"));
        sql(QStringLiteral("DELETE FROM NyknDnpy WHERE iNyknEDPNo = 205"));
        sql(QStringLiteral("UPDATE UrgDnpy SET iSkyshHkkZumi = 0, iSkyshHkkDay = 0 WHERE iZuijiSkyKb = 1"));
    }
}

// Re-aggregating a list's table for conditions of the other layout makes it
// again with that layout's columns; a failure leaves it as it was.
TEST_F(D080ProcTest, ReAggregationRebuildsTheTableForTheLayoutOfItsConditions)
{
    const StD080KnskJkn cutoff = cutoffConditions();
    const StD080KnskJkn adhoc = adhocConditions();
    int rows = 0;
    const QString table = aggregate(cutoff, &rows);
    ASSERT_EQ(rows, 3);
    QString e;
    ASSERT_TRUE(proc->ReMakeTmpTable(adhoc, table, rows, e)) << e.toStdString();
    EXPECT_EQ(rows, 1);
    QList<TD080RowData> list = listRows(table, true);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).s[1], QStringLiteral("100006"));
    EXPECT_EQ(list.at(0).s[17], QStringLiteral("3040"));
    ASSERT_TRUE(proc->ReMakeTmpTable(cutoff, table, rows, e)) << e.toStdString();
    EXPECT_EQ(rows, 3);
    list = listRows(table, false);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).s[11], QStringLiteral("32457"));

    StD080KnskJkn bad = adhoc;
    bad.cTkskShmCd = QStringLiteral(" ");
    EXPECT_FALSE(proc->ReMakeTmpTable(bad, table, rows, e));
    EXPECT_EQ(proc->CountWorkRows(table, e), 3);
    list = listRows(table, false);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).s[11], QStringLiteral("32457"));
}

// The progress marks of the aggregation and the re-aggregation, on both
// layouts: the cutoff layout moves from 45 to 90 over the customers not yet
// cut off (here four: 45 + 45 (i + 1) / 4, truncated); only the aggregation shows the
// count (25), and the re-aggregation of the ad-hoc layout has marks of its own.
TEST_F(D080ProcTest, AggregationsShowTheirProgressMarks)
{
    struct Marks : TD080Progress {
        void DispScale(int v) override { shown << v; }
        QList<int> shown;
    };
    const StD080KnskJkn cutoff = cutoffConditions();
    const StD080KnskJkn adhoc = adhocConditions();
    QString table;
    struct Case {
        const char *name;
        bool again;
        const StD080KnskJkn &k;
        QList<int> marks;
    };
    // clang-format off
    const Case cases[] = {
        {"aggregation, cutoff",    false, cutoff, {0, 5, 6, 20, 25, 30, 35, 40, 45, 56, 67, 78, 90, 95, 100}},
        {"aggregation, ad hoc",    false, adhoc,  {0, 5, 15, 30, 45, 60, 65, 70, 80, 90, 100}},
        {"re-aggregation, cutoff", true,  cutoff, {0, 5, 6, 20, 30, 35, 40, 45, 56, 67, 78, 90, 95, 100}},
        {"re-aggregation, ad hoc", true,  adhoc,  {0, 5, 15, 30, 40, 65, 70, 75, 85, 100}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Marks m;
        QString e;
        int rows = 0;
        if (c.again) {
            ASSERT_TRUE(proc->ReMakeTmpTable(c.k, table, rows, e, &m)) << e.toStdString();
        } else {
            if (!table.isEmpty()) {
                ASSERT_TRUE(proc->DeleteTmpTable(table, e)) << e.toStdString();
            }
            ASSERT_TRUE(proc->ExecShukei(table, rows, e, c.k, &m)) << e.toStdString();
        }
        EXPECT_GT(rows, 0);
        EXPECT_EQ(m.shown, c.marks);
    }
}

// The cutoff object reports an overflow only for the decimals' range error;
// any other failure keeps its own code.
TEST_F(D080ProcTest, OnlyTheDecimalRangeErrorIsAnOverflow)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
        const char *code;
    };
    const Case cases[] = {
        { "range", std::make_exception_ptr(_CDecimal::kRangeError), "0-0-D080E_KINGAKU_OVERFLOW" },
        { "another number", std::make_exception_ptr(7), "[INTERNAL]exception 7" },
        { "memory", std::make_exception_ptr(std::bad_alloc()), "0000E_OUTOFMEMORY" },
        { "library", std::make_exception_ptr(std::out_of_range("map::at")), "[INTERNAL]map::at" },
        { "anything else", std::make_exception_ptr(QStringLiteral("x")), "[INTERNAL]unknown exception" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SkyExceptionCode(c.error), QString::fromLatin1(c.code));
    }
    // A period whose sales leave the range, through the object.
    sql(QStringLiteral("UPDATE UrgDnpy SET mZnkTtl = 60000000000000 WHERE iUrgEDPNo IN (102, 103)"));
    TqcomSkySmkr sky;
    QStringList rec(F::kFieldCount);
    rec[F::fTkskCd] = QStringLiteral("100001");
    rec[F::fSkyDay] = QString::number(kDay);
    QString e;
    long rv = 0;
    sky.DoProc(1, 17, 0, 0, rec, e, rv);
    EXPECT_EQ(rv, -1);
    EXPECT_EQ(e, QStringLiteral("0-0-D080E_KINGAKU_OVERFLOW"));
}

TEST_F(D080ProcTest, InvoicePrintTable)
{
    const StD080KnskJkn k = cutoffConditions();
    const QString table = cutOffAll(k);
    QString e;
    QString print;
    ASSERT_TRUE(proc->MakePrintTable(1, table, k, StD080PrintOpt(), print, e)) << e.toStdString();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(
        QStringLiteral("SELECT cTkskCd, iMsType, iMsNo, iDnpyEDPNo, iTaxRateKbCd, mUrgKngk, mKnkSkyYn FROM ")
        + print + QStringLiteral(" WHERE iTkskEDPNo = 1 ORDER BY ") + proc->PrintOrder()));
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1/%2/%3/%4/%5/%6")
                   .arg(q.value(1).toString(), q.value(2).toString(), dbvalue::toText(q.value(3)),
                       q.value(4).toString(), dbvalue::toText(q.value(5)), dbvalue::toText(q.value(6)));
    // clang-format off
    EXPECT_EQ(got, (QStringList{
        "10/1/102/4/12345/32457", "10/2/102/5/999/32457",                      // lines of 2025-01-10
        "10/101/102/0/14657/32457", "10/102/102/0/13344/32457",
        "10/103/102/4/1234/32457", "10/103/102/5/79/32457",                    // slip totals, tax by class
        "20/1/202/0/30000/32457",                                              // deposit of 2025-01-15
        "10/1/103/4/-2000/32457", "10/101/103/0/-2200/32457", "10/102/103/0/-2000/32457", "10/103/103/4/-200/32457",
        "17/101//0/12457/32457", "17/102//0/11344/32457",
        "17/103//4/1034/32457", "17/103//5/79/32457"}));
    // clang-format on
    // The branch's slip of 100002 gets its "得意先：" line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cShhnNm FROM ") + print + QStringLiteral(" WHERE iMsNo = 200"))
                  .toString(),
        QStringLiteral("得意先：得意先3"));

    // Summary: one row per customer with its slips and deposits counted.
    QString summary;
    ASSERT_TRUE(proc->MakePrintTable(2, table, k, StD080PrintOpt(), summary, e)) << e.toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iDnpyMaisuu FROM ") + summary + QStringLiteral(" WHERE iTkskEDPNo = 1"))
            .toInt(),
        3);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iDnpyMaisuu FROM ") + summary + QStringLiteral(" WHERE iTkskEDPNo = 2"))
            .toInt(),
        3);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT mKnkSkyYn FROM ") + summary + QStringLiteral(" WHERE iTkskEDPNo = 4"))
            .toInt(),
        861);
    // A new table of a kind replaces the one of the same name.
    const QString old = summary;
    ASSERT_TRUE(proc->MakePrintTable(3, table, k, StD080PrintOpt(), summary, e)) << e.toStdString();
    EXPECT_FALSE(scalar(QStringLiteral("SELECT count(*) FROM ") + old).isValid());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iKshShmkrKb FROM ") + summary + QStringLiteral(" WHERE iTkskEDPNo = 1"))
            .toInt(),
        2);
}

// A deposit line keeps its remark whole within its column of 68 CP932 bytes
// (full-width characters two bytes, half-width kana one); the kind goes,
// brackets and all, when the two do not fit together.
TEST(D080Services, DepositLineKeepsItsRemarkWhole)
{
    const QString wide = QStringLiteral("あ");
    const QString kana = QStringLiteral("ｱ");
    struct Case {
        const char *name;
        QString kind, remark, text;
        qsizetype bytes;
    };
    // clang-format off
    const Case cases[] = {
        { "short remark", QStringLiteral("現金"), QStringLiteral("振込"), QStringLiteral("入金（現金）　振込"), 18 },
        { "remark that just fits with the kind", QStringLiteral("現金"), wide.repeated(27),
            QStringLiteral("入金（現金）　") + wide.repeated(27), 68 },
        { "one byte more drops the kind", QStringLiteral("現金"), QStringLiteral("A") + wide.repeated(27),
            QStringLiteral("入金　A") + wide.repeated(27), 61 },
        { "60-byte remark", QStringLiteral("振込手数料"), QStringLiteral("R").repeated(60),
            QStringLiteral("入金　") + QStringLiteral("R").repeated(60), 66 },
        { "30 full-width characters", QStringLiteral("振込手数料"), wide.repeated(30),
            QStringLiteral("入金　") + wide.repeated(30), 66 },
        { "60 half-width kana", QStringLiteral("現金"), kana.repeated(60),
            QStringLiteral("入金　") + kana.repeated(60), 66 },
        { "empty remark", QStringLiteral("振込手数料"), QString(), QStringLiteral("入金（振込手数料）"), 18 },
        { "blank remark", QStringLiteral("現金"), QStringLiteral("　 "), QStringLiteral("入金（現金）"), 12 },
        { "no kind", QString(), QStringLiteral("振込"), QStringLiteral("入金　振込"), 10 },
        { "a remark beyond its column is cut between characters", QStringLiteral("現金"),
            QStringLiteral("A") + wide.repeated(32), QStringLiteral("入金　A") + wide.repeated(30), 67 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = TD080Proc::DepositLineText(c.kind, c.remark);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(cp932::byteLength(text), c.bytes);
    }
}

// The print table's deposit lines are those texts, the kind read by the
// deposit line's kind.
TEST_F(D080ProcTest, DepositLinesOfThePrintTableKeepTheirRemarkWhole)
{
    const StD080KnskJkn k = cutoffConditions();
    const QString table = cutOffAll(k);
    const QString wide = QStringLiteral("あ");
    struct Case {
        const char *name;
        int kind;
        QString remark, printed;
    };
    const Case cases[] = {
        { "short", 1, QStringLiteral("振込"), QStringLiteral("入金（現金）　振込") },
        { "just fits with the kind", 1, wide.repeated(27),
            QStringLiteral("入金（現金）　") + wide.repeated(27) },
        { "60 bytes", 6, QStringLiteral("R").repeated(60),
            QStringLiteral("入金　") + QStringLiteral("R").repeated(60) },
        { "30 full-width", 6, wide.repeated(30), QStringLiteral("入金　") + wide.repeated(30) },
        { "empty", 6, QStringLiteral(""), QStringLiteral("入金（振込手数料）") },
    };
    QString print;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("UPDATE NyknDnpyMs SET iNyknMsKb = ?, cBikou = ? WHERE iNyknEDPNo = 202"),
            { c.kind, c.remark });
        QString e;
        ASSERT_TRUE(proc->MakePrintTable(1, table, k, StD080PrintOpt(), print, e)) << e.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT cShhnNm FROM ") + print
                      + QStringLiteral(" WHERE iMsType = 20 AND iDnpyEDPNo = 202"))
                      .toString(),
            c.printed);
    }
}

// The print table is made in one transaction: a failure in the middle
// (lines of a tax class without a rate, met after the customer and sales
// rows are written) leaves no print table and no helper table behind.
TEST_F(D080ProcTest, AFailedPrintTableLeavesNoTableBehind)
{
    const StD080KnskJkn k = cutoffConditions();
    const QString table = cutOffAll(k);
    const int tablesBefore = workTables();
    sql(QStringLiteral("UPDATE UrgDnpyMs SET iTaxRateKbCd = iTaxRateKbCd + 70"));
    QString print, e;
    EXPECT_FALSE(proc->MakePrintTable(1, table, k, StD080PrintOpt(), print, e));
    EXPECT_EQ(e, QStringLiteral("0-0-D080E_NO_TAXRATE"));
    EXPECT_TRUE(print.isEmpty());
    EXPECT_EQ(workTables(), tablesBefore);
    // The same run without the faulty line makes its table.
    sql(QStringLiteral("UPDATE UrgDnpyMs SET iTaxRateKbCd = iTaxRateKbCd - 70"));
    ASSERT_TRUE(proc->MakePrintTable(1, table, k, StD080PrintOpt(), print, e)) << e.toStdString();
    EXPECT_EQ(workTables(), tablesBefore + 1);
}

// The list of both layouts reads every page through the work table's index
// in code order: no page sorts every customer of the table.
TEST_F(D080ProcTest, ListPagesWalkTheIndexOfTheListOrder)
{
    for (bool cutoff : { true, false }) {
        SCOPED_TRACE(cutoff ? "cutoff" : "ad hoc");
        const QString table = aggregate(cutoff ? cutoffConditions() : adhocConditions());
        ASSERT_FALSE(table.isEmpty());
        QString e;
        TD080VCsr *c = proc->MakeVCsr(!cutoff, false, e, true, table);
        ASSERT_NE(c, nullptr) << e.toStdString();
        fdktest::ExpectPagesReadInOrder(db(), *c, { QStringLiteral("100002"), 2 });
        proc->ForgetVCsr(c);
        c->Close(e);
        ASSERT_TRUE(proc->DeleteTmpTable(table, e)) << e.toStdString();
    }
}

// A long list read page by page (Page Down, Page Up, jumps), with codes
// shared by several rows across the page edges: every row held is the row
// of its place in the table's order, and rows taken out of the work table
// while the list is open make no row of a later page skipped or repeated.
TEST_F(D080ProcTest, LongListPagesFollowTheRowsHeld)
{
    QString table, e;
    ASSERT_TRUE(proc->CreateTmpTable(true, table, e)) << e.toStdString();
    // The name is the EDP number, which the row shows.
    sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1202)"
                       " INSERT INTO %1 (iTkskEDPNo, cTkskCd, cTkskNm)"
                       " SELECT 1001 + i, CAST(100000 + (i * 37) % 173 AS VARCHAR(13)),"
                       " CAST(1001 + i AS VARCHAR(60)) FROM n")
            .arg(table));
    QList<long> whole;
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT iTkskEDPNo FROM %1 ORDER BY cTkskCd%2, iTkskEDPNo")
                           .arg(table, SqlDialect::forConnection(db()).binaryCollation())))
        << q.lastError().text().toStdString();
    while (q.next())
        whole << q.value(0).toLongLong();
    ASSERT_EQ(whole.size(), 1203);
    TD080VCsr *c = proc->MakeVCsr(false, false, e, true, table);
    ASSERT_NE(c, nullptr) << e.toStdString();
    fdktest::ExpectPagesFollowTheRowsHeld<TD080RowData>(
        *c, whole, [](const TD080RowData &r) { return r.s[2].toLong(); },
        [&](const QList<long> &gone) {
            for (long edp : gone)
                sql(QStringLiteral("DELETE FROM %1 WHERE iTkskEDPNo = ?").arg(table), { qlonglong(edp) });
        });
    // Each row keeps its place, which its check mark goes by.
    for (int i = c->iFirst; i <= c->iLast; ++i) {
        if (const TD080RowData *r = c->RowAt(i)) {
            EXPECT_EQ(r->row, i);
        }
    }
    proc->ForgetVCsr(c);
    c->Close(e);
    EXPECT_TRUE(proc->DeleteTmpTable(table, e)) << e.toStdString();
}

// The print table is read back by customer from correlated subqueries (the
// customer totals, the header values every line carries, the header rows
// dropped), and by the print a chunk of customers at a time: each of them
// reaches the customers' rows by an index, so the table is built and read
// in time linear in its rows, of every kind.
TEST_F(D080ProcTest, PrintTableIsReadBackByCustomerThroughAnIndex)
{
    const StD080KnskJkn k = cutoffConditions();
    const QString table = cutOffAll(k);
    StD080PrintOpt opt;
    opt.subGross = opt.subNet = opt.subTax = true;
    opt.otherShipTo = true;
    for (int kind : { 1, 2, 3 }) {
        SCOPED_TRACE(kind);
        QString print, e;
        bool made = false;
        const QList<fdktest::PlannedStatement> plans
            = fdktest::PlansDuring(db(), [&] { made = proc->MakePrintTable(kind, table, k, opt, print, e); });
        ASSERT_TRUE(made) << e.toStdString();
        const QRegularExpression readsPrint(
            QStringLiteral("\\bfrom\\s+%1\\b").arg(print), QRegularExpression::CaseInsensitiveOption);
        int reads = 0;
        for (const fdktest::PlannedStatement &p : plans) {
            if (!p.sql.contains(readsPrint))
                continue;
            ++reads;
            EXPECT_EQ(p.scans.error, QString()) << p.sql.toStdString();
            EXPECT_EQ(p.scans.perRow, QStringList()) << p.sql.toStdString();
        }
        if (kind == 1) {
            EXPECT_GE(reads, 3);
        }
        // The server knows the rows of the table it is given filled: guessing
        // a work table's size, it would take each chunk's rows from a scan of
        // the whole table.
        if (db().driverName() == u"QPSQL") {
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT CAST(reltuples AS INTEGER) FROM pg_class WHERE oid = '%1'::regclass")
                        .arg(print.toLower()))
                    .toInt(),
                scalar(QStringLiteral("SELECT count(*) FROM ") + print).toInt());
        }
        // The print reads the table back a chunk of customers at a time
        // ("iTkskEDPNo in (...)"): each chunk reaches its rows by an index.
        QList<TD080Proc::StInvCustomer> customers;
        ASSERT_TRUE(proc->ReadInvCustomers(kind, print, customers, e)) << e.toStdString();
        ASSERT_FALSE(customers.isEmpty());
        QList<long> chunk;
        for (const TD080Proc::StInvCustomer &c : customers)
            chunk << long(c.edp);
        bool loaded = false;
        const QList<fdktest::PlannedStatement> chunkPlans
            = fdktest::PlansDuring(db(), [&] { loaded = proc->LoadInvRows(kind, print, chunk, 0, e); });
        ASSERT_TRUE(loaded) << e.toStdString();
        const QRegularExpression byChunk(
            QStringLiteral("\\biTkskEDPNo\\s+in\\s*\\("), QRegularExpression::CaseInsensitiveOption);
        int chunkReads = 0;
        for (const fdktest::PlannedStatement &p : chunkPlans) {
            if (!p.sql.contains(readsPrint) || !p.sql.contains(byChunk))
                continue;
            ++chunkReads;
            EXPECT_EQ(p.scans.error, QString()) << p.sql.toStdString();
            EXPECT_EQ(p.scans.all, QStringList()) << p.sql.toStdString();
        }
        EXPECT_EQ(chunkReads, 1);
        proc->ClearInvCache();
        QString ignored;
        ASSERT_TRUE(proc->DeleteTmpTable(print, ignored));
    }
}

// Customers whose codes run against their numbers: the print reads its rows
// (a window of the list, a chunk of the run) in the order of the codes,
// each customer's rows in the printing order, as one statement over the
// whole table orders them.
TEST_F(D080ProcTest, PrintRowsFollowTheCustomerCodesNotTheirNumbers)
{
    for (int edp = 1; edp <= 6; ++edp)
        sql(QStringLiteral("UPDATE Tksk SET cTkskCd = ? WHERE iTkskEDPNo = ?"),
            { QStringLiteral("9%1").arg(10 - edp), edp });
    const StD080KnskJkn k = cutoffConditions();
    const QString table = cutOffAll(k);
    StD080PrintOpt opt;
    opt.deposits = true;
    for (int kind : { 1, 2 }) {
        SCOPED_TRACE(kind);
        QString print, e;
        ASSERT_TRUE(proc->MakePrintTable(kind, table, k, opt, print, e)) << e.toStdString();
        // A row as edp/type/slip/line/class (only the customer for a summary).
        const auto text = [kind](const QStringList &v) {
            return kind == 1 ? v.join(u'/') : v.first();
        };
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT iTkskEDPNo, %1 FROM %2 ORDER BY %3")
                               .arg(kind == 1 ? QStringLiteral("iMsType, iDnpyEDPNo, iMsNo, iTaxRateKbCd")
                                              : QStringLiteral("0"),
                                   print,
                                   kind == 1 ? proc->PrintOrder() : QStringLiteral("cTkskCd, iTkskEDPNo"))));
        QStringList whole;
        QList<long> customers;
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < 5 && i < q.record().count(); ++i)
                v << dbvalue::toText(q.value(i)).trimmed();
            whole << text(v);
            if (customers.isEmpty() || customers.constLast() != q.value(0).toLongLong())
                customers << long(q.value(0).toLongLong());
        }
        q.finish();
        ASSERT_GT(customers.size(), 2);
        ASSERT_GT(customers.first(), customers.last()) << "codes against numbers";
        const auto rowText = [&](const StTmpPrintInfo &r) {
            return text({ r.s[0], r.s[2], r.s[4], r.s[5], r.s[10] });
        };
        QList<TD080Proc::StInvCustomer> listed;
        ASSERT_TRUE(proc->ReadInvCustomers(kind, print, listed, e)) << e.toStdString();
        QList<long> listedEdps;
        for (const TD080Proc::StInvCustomer &c : listed)
            listedEdps << long(c.edp);
        EXPECT_EQ(listedEdps, customers);
        // A chunk of the run.
        ASSERT_TRUE(proc->LoadInvRows(kind, print, customers, 0, e)) << e.toStdString();
        QStringList chunk;
        for (int i = 0; proc->InvRow(i); ++i)
            chunk << rowText(*proc->InvRow(i));
        EXPECT_EQ(chunk, whole);
        // The list's window read.
        ASSERT_TRUE(proc->OpenInvMeisai(kind, print, e)) << e.toStdString();
        QStringList window;
        StTmpPrintInfo r;
        while (proc->FetchInvMeisai(-1, r, e))
            window << rowText(r);
        proc->CloseInvMeisai();
        EXPECT_EQ(window, whole);
        proc->ClearInvCache();
        QString ignored;
        ASSERT_TRUE(proc->DeleteTmpTable(print, ignored));
    }
}

// The own item's width that cannot be read fails the run as its other reads
// do, with the engine's text: nothing is cut off and no own item is set.
TEST_F(D080ProcTest, OwnItemWidthThatCannotBeReadFailsTheRun)
{
    StD080PrintOpt opt;
    opt.ownItem = true;
    opt.ownItemCode = 13043;
    proc->SetPrintOpt(opt);
    const StD080KnskJkn k = cutoffConditions();
    const QString table = aggregate(k);
    sql(QStringLiteral("ALTER TABLE Kmk RENAME COLUMN iKetaSu TO iKetaSuGone"));
    QString e;
    EXPECT_FALSE(proc->MakeShm(table, k, e));
    EXPECT_TRUE(e.startsWith(QStringLiteral("[SQLEXCEPT]"))) << e.toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cDkjKmkNaiyou3 FROM Tksk WHERE iTkskEDPNo = 1")).toString(), QString());
}

QStringList printRows(TD080Proc *proc, const QString &print, int edp);

TEST_F(D080ProcTest, PrintTableSubtotalsByProductClassAndContainedTax)
{
    // Products of two classes (product class 1); 100002's slip lines get them,
    // its third line and the branch's untaxed line have none; an article line
    // on the branch slip; a ship-to on 100002's own slip.
    sql(QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cMstKbnNm) VALUES"
                       " (9001, 1022, 'A1', '食品'), (9002, 1022, 'B2', '雑貨')"));
    sql(QStringLiteral(
        "INSERT INTO Shhn (iShhnEDPNo, cShhnCd, iShhnKb1) VALUES (9101, 'S1', 9001), (9102, 'S2', 9002)"));
    sql(QStringLiteral("UPDATE UrgDnpyMs SET iShhnEDPNo = 9102 WHERE iUrgEDPNo = 111 AND iUrgMsNo = 1"));
    sql(QStringLiteral("UPDATE UrgDnpyMs SET iShhnEDPNo = 9101 WHERE (iUrgEDPNo = 111 AND iUrgMsNo = 2)"
                       " OR (iUrgEDPNo = 112 AND iUrgMsNo = 1)"));
    sql(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm) VALUES "
                       "(112, 3, 8, 9101, '記事')"));
    sql(QStringLiteral("UPDATE UrgDnpy SET cHssskNm = '本社倉庫' WHERE iUrgEDPNo = 111"));
    const StD080KnskJkn k = cutoffConditions();
    const QString table = cutOffAll(k);
    QString e;
    StD080PrintOpt opt;
    opt.subGross = opt.subNet = opt.subTax = true;
    opt.subtotalKind = 2;
    opt.otherShipTo = true;
    opt.zkmTaxInAmounts = true;
    opt.zeroTax = false;
    QString print;
    ASSERT_TRUE(proc->MakePrintTable(1, table, k, opt, print, e)) << e.toStdString();
    // Hand computation (100002, slips 111 taxed per slip rounding half up and 112 of the branch):
    //   group A1: 111/2 1,000 (tax 100); 112/1 1,100 tax included (contained 100)
    //   group B2: 111/1 1,005 (tax 100); no class: 111/3 1,250 (8 %, tax 100), 112/2 untaxed 500
    //   slip totals in a group from its lines; the contained tax moves into the net rows, and
    //   tax rows that come to 0 go; the article line is left out
    //   customer totals: gross 5,206, net 4,755 + 100; tax per class by the slip rule:
    //   10 % 2,005 -> 200.5 -> 201, 100 contained and slip 111's tax lines of 50 in
    //   the slip's class (351, shown 251), 8 % 100
    // clang-format off
    EXPECT_EQ(printRows(proc.get(), print, 2), (QStringList{
        "0/10/2/111/4/1000/A1/商品", "0/10/101/111/0/1100/A1/", "0/10/102/111/0/1000/A1/",
        "0/10/103/111/4/100/A1/", "0/10/210/111/0/0/A1/発送先：本社倉庫",
        "0/10/1/112/4/1100/A1/商品", "0/10/101/112/0/1100/A1/", "0/10/102/112/0/1100/A1/",
        "0/10/200/112/0/0/A1/得意先：得意先3",
        "0/15/101//0/2200/A1/", "0/15/102//0/2100/A1/", "0/15/103//4/100/A1/",
        "0/10/1/111/4/1005/B2/商品", "0/10/101/111/0/1105/B2/", "0/10/102/111/0/1005/B2/",
        "0/10/103/111/4/100/B2/", "0/10/210/111/0/0/B2/発送先：本社倉庫",
        "0/15/101//0/1105/B2/", "0/15/102//0/1005/B2/", "0/15/103//4/100/B2/",
        "1/10/3/111/5/1250//商品", "1/10/101/111/0/1350//", "1/10/102/111/0/1250//",
        "1/10/103/111/5/100//", "1/10/210/111/0/0//発送先：本社倉庫",
        "1/10/2/112/4/500//商品", "1/10/101/112/0/500//", "1/10/102/112/0/500//",
        "1/10/200/112/0/0//得意先：得意先3",
        "2/17/101//0/5206//", "2/17/102//0/4855//", "2/17/103//4/251//", "2/17/103//5/100//",
        "3/20/1/203/0/5000//入金（現金）　振込"}));
    // clang-format on
    // Every line carries the customer's figures; no header row is left for it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ") + print
                  + QStringLiteral(" WHERE iTkskEDPNo = 2 AND mKnkSkyYn <> 15206"))
                  .toInt(),
        0);

    // By the slip's customer: subtotals of 100002's own slips and of its branch, whole slips
    // once each with their tax by class; no "得意先：" lines. The comment line has no tax
    // code: with zero taxes printed its code 0 has a tax row of 0.
    opt.subtotalKind = 1;
    opt.zkmTaxInAmounts = false;
    opt.zeroTax = true;
    opt.slipGross = opt.slipNet = opt.slipTax = false;
    opt.otherShipTo = false;
    ASSERT_TRUE(proc->MakePrintTable(1, table, k, opt, print, e)) << e.toStdString();
    // clang-format off
    EXPECT_EQ(printRows(proc.get(), print, 2), (QStringList{
        "0/10/1/111/4/1005/100002/商品", "0/10/2/111/4/1000/100002/商品", "0/10/3/111/5/1250/100002/商品",
        "0/15/101//0/3606/100002/", "0/15/102//0/3255/100002/", "0/15/103//4/251/100002/", "0/15/103//5/100/100002/",
        "0/10/1/112/4/1100/100003/商品", "0/10/2/112/4/500/100003/商品", "0/10/3/112/4/0/100003/記事",
        "0/15/101//0/1600/100003/", "0/15/102//0/1500/100003/", "0/15/103//0/0/100003/",
        "0/15/103//4/100/100003/",
        "2/17/101//0/5206//", "2/17/102//0/4755//", "2/17/103//0/0//", "2/17/103//4/351//",
        "2/17/103//5/100//",
        "3/20/1/203/0/5000//入金（現金）　振込"}));
    // clang-format on
}

// Where a slip's tax adjustment of -1 sits, and the invoice rows by rate it gives.
struct AdjustmentCase {
    const char *name;
    bool line; // a tax line (else only the slip's total carries it)
    int lineClass; // its class (0: none of its own)
    const char *slip152; // the 8 % slip's tax rows, "class:tax" in class order
    const char *ten, *eight; // the customer's tax rows
    bool codeZero; // a line without a tax code: rows of code 0 and no tax
};
// clang-format off
const AdjustmentCase kAdjustments[] = {
    {"tax line of 8 %",            true,  5, "5:399",      "1400", "399", false},
    {"tax line without a class",   true,  0, "4:-1 5:400", "1399", "400", true},
    {"in the slip's total only",   false, 0, "4:-1 5:400", "1399", "400", false},
};
// clang-format on

// A customer of group 31 taxed per slip (rounding down) with slips of both
// rates, one adjusted by a tax of -1, and one of untaxed goods; by hand:
//   slip 151 (01-10) 10 % 14,000 -> tax 1,400
//   slip 152 (01-20)  8 %  5,000 -> tax 400, adjusted by -1
//   slip 153 (01-25)  8 %  3,000 untaxed goods -> a tax row of 0
//   billed tax 1,400 + 400 - 1 = 1,799 = the invoice's rows by rate.
// Every customer's rows by rate add up to the tax it is billed, and the rows
// of 0 are there unless the zero-tax setting drops them (a line without a
// tax code of its own is taxed at the slip's class, and its code 0 gets a
// row of no tax); so do the tax rows the cutoff stores.
TEST_F(D080ProcTest, InvoiceTaxRowsByRateAddUpToTheBilledTax)
{
    customer(7, "100007", 31, 2, 1, 20241231, 0);
    slip(151, 7, 7, 20250110, 2, { { 4, 1, 14000, 1400 } }, 1400);
    slip(152, 7, 7, 20250120, 2, { { 5, 1, 5000, 400 } }, 400, -1);
    slip(153, 7, 7, 20250125, 2, { { 5, 3, 3000, 0 } }, 0);
    const StD080KnskJkn k = cutoffConditions();
    for (const AdjustmentCase &c : kAdjustments) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = 152 AND iUrgMsKb = 9"));
        if (c.line)
            sql(QStringLiteral(
                    "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxRateKbCd, iTaxKb, mKngk,"
                    " mChsTaxYn, cShhnNm) VALUES (152, 2, 9, ?, 1, 0, -1, '消費税')"),
                { c.lineClass });
        const QString table = aggregate(k);
        const QList<TD080RowData> list = listRows(table, false);
        ASSERT_EQ(list.size(), 4);
        EXPECT_EQ(list.at(3).s[1], QStringLiteral("100007"));
        EXPECT_EQ(list.at(3).s[6], QStringLiteral("1799"));
        ASSERT_TRUE(proc->SetAllSelMarks(1));
        for (const bool zeroTax : { true, false }) {
            SCOPED_TRACE(zeroTax ? "tax rows of 0 printed" : "tax rows of 0 dropped");
            StD080PrintOpt opt;
            opt.zeroTax = zeroTax;
            QString print, e;
            ASSERT_TRUE(proc->MakePrintTable(1, table, k, opt, print, e)) << e.toStdString();
            QSqlQuery q(db());
            ASSERT_TRUE(q.exec(
                QStringLiteral("SELECT iMsType, iDnpyEDPNo, iTaxRateKbCd, mUrgKngk, mTaxYn FROM ") + print
                + QStringLiteral(
                    " WHERE iTkskEDPNo = 7 AND iMsNo = 103 ORDER BY iMsType, iDnpyEDPNo, iTaxRateKbCd")));
            const bool codeZero = zeroTax && c.codeZero;
            QStringList got, expect { QStringLiteral("10/151/4:1400") };
            if (codeZero)
                expect << QStringLiteral("10/152/0:0");
            for (const QString &r : QString::fromLatin1(c.slip152).split(QLatin1Char(' ')))
                expect << QStringLiteral("10/152/") + r;
            if (zeroTax)
                expect << QStringLiteral("10/153/5:0");
            if (codeZero)
                expect << QStringLiteral("17/0/0:0");
            expect << QStringLiteral("17/0/4:") + QLatin1String(c.ten)
                   << QStringLiteral("17/0/5:") + QLatin1String(c.eight);
            while (q.next()) {
                got << QStringLiteral("%1/%2/%3:%4")
                           .arg(q.value(0).toString(),
                               dbvalue::toText(q.value(1)).isEmpty() ? QStringLiteral("0")
                                                                     : dbvalue::toText(q.value(1)),
                               q.value(2).toString(), dbvalue::toText(q.value(3)));
                EXPECT_EQ(dbvalue::toText(q.value(4)), QStringLiteral("1799"));
            }
            EXPECT_EQ(got, expect);
            // Every customer: the rows by rate make the invoice's tax.
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT iTkskEDPNo, max(mTaxYn), sum(mUrgKngk) FROM ") + print
                + QStringLiteral(
                    " WHERE iMsType = 17 AND iMsNo = 103 GROUP BY iTkskEDPNo ORDER BY iTkskEDPNo")));
            QStringList sums;
            while (q.next()) {
                sums << q.value(0).toString();
                EXPECT_EQ(dbvalue::toText(q.value(2)), dbvalue::toText(q.value(1)))
                    << q.value(0).toString().toStdString();
            }
            EXPECT_EQ(sums, (QStringList { "1", "2", "4", "7" }));
        }
        // The cutoff stores the same tax by class (untaxed goods make no row).
        QString e;
        ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();
        EXPECT_EQ(taxRows(7),
            (QStringList { QStringLiteral("4:0.1:14000:%1:0:0").arg(QLatin1String(c.ten)),
                QStringLiteral("5:0.08:5000:%1:0:0").arg(QLatin1String(c.eight)) }));
        expectTaxRowsAddUp();
        ASSERT_TRUE(proc->DeleteShm(table, e)) << e.toStdString();
    }
}

TEST_F(D080ProcTest, RunsSetTheBilledAmountIntoTheOwnItem)
{
    StD080PrintOpt opt;
    opt.ownItem = true;
    opt.ownItemCode = 13043;
    proc->SetPrintOpt(opt);
    const StD080KnskJkn k = cutoffConditions();
    QString table = aggregate(k);
    QString e;
    // Too few digits in the own item: the whole run is refused, nothing is cut off.
    sql(QStringLiteral("UPDATE Kmk SET iKetaSu = 4 WHERE iKmkCd = 13043"));
    EXPECT_FALSE(proc->MakeShm(table, k, e));
    EXPECT_EQ(e, QStringLiteral("D080E_OWNITEM_OVERFLOW"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iSkyshHkkDay = ?"), { kDay }).toInt(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cDkjKmkNaiyou3 FROM Tksk WHERE iTkskEDPNo = 1")).toString(), QString());
    sql(QStringLiteral("UPDATE Kmk SET iKetaSu = 20 WHERE iKmkCd = 13043"));
    ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT cDkjKmkNaiyou3 FROM Tksk WHERE iTkskEDPNo = 1")).toString(),
        QStringLiteral("32,457"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT cDkjKmkNaiyou3 FROM Tksk WHERE iTkskEDPNo = 4")).toString(),
        QStringLiteral("861"));
    // A customer already cut off on the day still gets its own item.
    sql(QStringLiteral("UPDATE Tksk SET cDkjKmkNaiyou3 = ''"));
    int rows = 0;
    ASSERT_TRUE(proc->ReMakeTmpTable(k, table, rows, e)) << e.toStdString();
    ASSERT_TRUE(proc->ReadSelMarks(table, rows, e, true));
    ASSERT_TRUE(proc->SetAllSelMarks(1));
    ASSERT_TRUE(proc->MakeShm(table, k, e)) << e.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT cDkjKmkNaiyou3 FROM Tksk WHERE iTkskEDPNo = 1")).toString(),
        QStringLiteral("32,457"));

    // Ad hoc, item 13041 (own item 0, the first column).
    opt.ownItemCode = 13041;
    proc->SetPrintOpt(opt);
    const StD080KnskJkn a = adhocConditions();
    table = aggregate(a);
    ASSERT_TRUE(proc->SetClaimed(table, a, e)) << e.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT cDkjKmkNaiyou1 FROM Tksk WHERE iTkskEDPNo = 6")).toString(),
        QStringLiteral("3,040"));
}

QStringList printRows(TD080Proc *proc, const QString &print, int edp)
{
    QSqlQuery q(proc->Database());
    QStringList got;
    if (!q.exec(QStringLiteral("SELECT iSortKb, iMsType, iMsNo, iDnpyEDPNo, iTaxRateKbCd, mUrgKngk, "
                               "cSubTtlCd, cShhnNm FROM ")
            + print + QStringLiteral(" WHERE iTkskEDPNo = %1 ORDER BY ").arg(edp) + proc->PrintOrder()))
        return { q.lastError().text() };
    while (q.next())
        got << QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       dbvalue::toText(q.value(3)), q.value(4).toString(), dbvalue::toText(q.value(5)),
                       q.value(6).toString().trimmed(), q.value(7).toString());
    return got;
}

// clang-format off
struct CollectionCase { const char *day, *kind, *days, *months, *dayOfMonth, *expect; };
const CollectionCase kCollection[] = {
    {"20240131", "2", "0", "1", "31", "20240229"},
    {"20241231", "2", "0", "1", "10", "20250110"},
    {"20240125", "1", "10", "0", "0", "20240204"},
    {"20240125", "3", "0", "0", "0", "20240125"},
    {"20240125", "0", "0", "0", "0", ""},
    {"20240125", "",  "0", "0", "0", ""},
};
// clang-format on

TEST(D080Services, ScheduledCollectionDay)
{
    for (const CollectionCase &c : kCollection) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(TD080Proc::CalcKaisyuYoteiDay(QString::fromLatin1(c.day), QString::fromLatin1(c.kind),
                      QString::fromLatin1(c.days), QString::fromLatin1(c.months),
                      QString::fromLatin1(c.dayOfMonth)),
            QString::fromLatin1(c.expect));
    }
}

TEST(D080Services, ReadEofAndMarks)
{
    EXPECT_TRUE(TD080Proc::IsReadEof(QStringLiteral("x 0-0-Z000N_READ_EOF y")));
    EXPECT_FALSE(TD080Proc::IsReadEof(QStringLiteral("   ")));
    TD080Proc p;
    EXPECT_FALSE(p.InitSelMarks(0, 1));
    EXPECT_TRUE(p.InitSelMarks(3, 0));
    EXPECT_FALSE(p.InitSelMarks(0, 1));
    EXPECT_EQ(p.GetSelCount(), 3);
    EXPECT_EQ(p.GetSelMark(-1), -1);
    EXPECT_EQ(p.GetSelMark(3), -1);
    EXPECT_TRUE(p.SetSelMark(2, 1));
    EXPECT_EQ(p.GetSelMark(2), 1);
    EXPECT_TRUE(p.IsAnySelected());
    p.SetToday(20240401);
    StD080KnskJkn k;
    p.InitKnskJkn(k);
    EXPECT_EQ(k.cSkyDay, QStringLiteral("20240401"));
    EXPECT_EQ(k.cSkyYoteiDayTo, QStringLiteral("20240401"));
}

} // namespace
