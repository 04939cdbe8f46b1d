// Billing aggregation of a company with 5,000 billing customers and 500,000
// sales slip lines (100,000 slips of five lines, a fifth of the customers
// taxed per invoice, one deposit per customer), against one hand-written
// statement that writes the same per-customer period totals into a work
// table. FDK_BENCH_BILLING_CUSTOMERS sets another number of customers (20
// slips each); FDK_BENCH_PG runs it on a PostgreSQL server (BenchServer.h).
// The two run in alternation (BenchPairs.h; FDK_BENCH_ROUNDS rounds); each
// round of either side ends by comparing its per-customer totals with the
// other side's (BenchSame.h).

#include "BenchPairs.h"
#include "BenchSame.h"
#include "BenchServer.h"
#include "daily/D080/D080proc.h"
#include "platform/db/DbSchema.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/TTmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TTaxMgr.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// Sets the slip count from the customer count, so a run with 300 customers gets 6,000 slips, and
// the 20 of each customer stay constant at every size.
constexpr int kSlipsPerCustomer = 20;
constexpr int kLines = 5;
// The closing date as a yyyymmdd number. It is the upper end of the billing period for both sides,
// as text in the search conditions of one and as a bound integer in the other.
constexpr int kDay = 20250131;

int customers()
{
    // Read once and kept, because the fixture and the row count checks of both sides must use the
    // same number. A value that is unset, not a number, zero or negative gives 5000.
    static const int n = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("FDK_BENCH_BILLING_CUSTOMERS", &ok);
        return ok && v > 0 ? v : 5000;
    }();
    return n;
}

// The data set both sides read. ok turns true only after the last step of the constructor, so a
// constructor that returned early leaves a fixture that both benchmarks refuse to run on.
struct Company {
    QTemporaryDir dir;
    bool ok = false;

    Company()
    {
        // Static because QCoreApplication keeps referring to argc and argv for as long as it
        // lives, which is longer than this constructor runs.
        static int argc = 1;
        static char arg0[] = "bench_billing";
        static char *argv[] = { arg0, nullptr };
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        OpenSampleCompany(dir.filePath(QStringLiteral("data")));
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        QSqlQuery q(db);
        // A failing step says why and leaves ok false.
        auto failed = [](const QSqlQuery &f) {
            qWarning("fixture: %s", qPrintable(f.lastError().text()));
            return true;
        };
        // The sample company's own slips and customers would add to the totals and the row counts.
        // Lines go before their slips and customers go last, so no row is left pointing at a
        // deleted one.
        for (const char *t : { "UrgDnpyMs", "UrgDnpy", "NyknDnpy", "SkySmkr", "Hsssk", "Tksk" })
            if (!q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t)) && failed(q))
                return;
        if (!db.transaction())
            return;
        const int nc = customers(), ns = nc * kSlipsPerCustomer;
        QSqlQuery c(db), n(db);
        // The balance date 20241231 is the open lower end of the period: sales and deposits count
        // from the day after it up to kDay. Closing day 31 is what both sides select customers by.
        c.prepare(QStringLiteral(
            "INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iTkskShmCd, iTaxKsnTmng, iTaxHsShr,"
            " iUrikkKjnDay, mUrikkKjnDayZndk, iSkyTkskEDPNo) VALUES (?, ?, ?, 31, ?, 1, 20241231, ?, ?)"));
        n.prepare(QStringLiteral(
            "INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, mTtlKngk)"
            " VALUES (?, ?, 20250115, ?, 1000)"));
        for (int i = 1; i <= nc; ++i) {
            c.addBindValue(i);
            c.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            c.addBindValue(QStringLiteral("得意先%1").arg(i));
            // Customers 5, 10, 15 and so on get 3, taxed per invoice. The slip generator repeats
            // this test on the customer number, so the two must change together.
            c.addBindValue(i % 5 == 0 ? 3 : 1);
            c.addBindValue(i * 10);
            // Each customer is billed to itself, so totals by billing customer and by customer are
            // the same rows.
            c.addBindValue(i);
            n.addBindValue(i);
            n.addBindValue(QStringLiteral("N%1").arg(i));
            n.addBindValue(i);
            if ((!c.exec() && failed(c)) || (!n.exec() && failed(n)))
                return;
        }
        // Slip s belongs to customer (s - 1) % customers + 1; its line l has the
        // amount 100 l + s % 97 in class 4 (odd l, 10 %) or 5 (8 %), with the
        // line's tax unless the customer is taxed per invoice.
        const QString gen = QStringLiteral(
            " WITH RECURSIVE n(s) AS (SELECT 1 UNION ALL SELECT s + 1 FROM n WHERE s < %1),"
            " ln(k, cls, pct) AS (VALUES (1, 4, 10), (2, 5, 8), (3, 4, 10), (4, 5, 8), (5, 4, 10)),"
            " g(s, k, cls, cust, amount, tax) AS (SELECT s, k, cls, (s - 1) % %2 + 1, 100 * k + s % 97,"
            " CASE WHEN ((s - 1) % %2 + 1) % 5 = 0 THEN 0 ELSE (100 * k + s % 97) * pct / 100 END"
            " FROM n CROSS JOIN ln)")
                                .arg(ns)
                                .arg(nc);
        // The header totals are summed from the same generated lines that the next statement
        // stores, so slip and lines agree. Slip 1 has 101, 201, 301, 401 and 501, in all 1505;
        // integer division cuts the line taxes to 10, 16, 30, 32 and 50, in all 138, giving 1643.
        // Days run from 20250101 to 20250130, all inside the period.
        const QString slips
            = QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, "
                             "iTaxKsnTmng, iTkskEDPNo,"
                             " iSkyTkskEDPNo, iSkyYoteiDay, iTaxRateKbCd, mZnkTtl, mZnkTaxTtl, mTtlKngk)")
            + gen
            + QStringLiteral(" SELECT s, 'U' || (10000000 + s), 20250101 + s % 30, 2,"
                             " CASE WHEN cust % 5 = 0 THEN 3 ELSE 1 END, cust, cust, 20250101 + s % 30, 4,"
                             " sum(amount), sum(tax), sum(amount) + sum(tax) FROM g GROUP BY s, cust");
        // Each line carries its own rate class, which takes precedence over the class 4 set on
        // every slip header.
        const QString lines = QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, "
                                             "iTaxRateKbCd, iTaxKb, mKngk, mZnkTaxYn)")
            + gen + QStringLiteral(" SELECT s, k, 1, cls, 1, amount, tax FROM g");
        // Both inserts share one query object and the second is skipped when the first fails, so
        // the error reported is that of the failing statement.
        if ((!q.exec(slips) || !q.exec(lines)) && failed(q))
            return;
        if (!db.commit())
            return;
        // Refreshes the planner's statistics after the bulk load, so that neither side is planned
        // on the figures of the emptied tables.
        ok = q.exec(QStringLiteral("ANALYZE"));
    }
};

Company &company()
{
    // Built on first use and then shared, so the load runs once and outside the timed loops.
    static Company c;
    return c;
}

// The per-customer totals of a run's work table, in customer order: sales
// by tax handling, the three taxes and the deposits.
bool checkTotals(benchmark::State &state, const char *side, const QString &table, const char *const *columns)
{
    QString e;
    QStringList list;
    // Both callers pass exactly eight names. The two work tables name their columns differently,
    // so a total is matched by its position in the list.
    for (int i = 0; i < 8; ++i)
        list << QLatin1String(columns[i]);
    // The order is needed because a table has no row order of its own, and equal totals read in
    // another order would not compare as equal.
    const QByteArray totals = benchsame::rowsDigest(TDbRegistry::instance().current(&e),
        { QStringLiteral("SELECT %1 FROM %2 ORDER BY iTkskEDPNo").arg(list.join(QStringLiteral(", ")), table) });
    return benchsame::check(state, "billing", side, totals);
}

void BM_BillingAggregation(benchmark::State &state)
{
    if (!company().ok) {
        state.SkipWithError("fixture");
        return;
    }
    TD080Proc proc;
    QString e;
    if (!proc.Init(e)) {
        state.SkipWithError("init");
        return;
    }
    StD080KnskJkn k;
    // Fills in the defaults first; the two assignments after it would be lost if the order were
    // reversed.
    proc.InitKnskJkn(k);
    k.cTkskShmCd = QStringLiteral("31");
    k.cSkyDay = QString::number(kDay);
    for (auto _ : state) {
        QString table;
        int rows = 0;
        // The row count is checked as well, so that a run that bills too few customers cannot pass
        // as a fast one.
        if (!proc.ExecShukei(table, rows, e, k) || rows != customers()) {
            state.SkipWithError(e.toUtf8().constData());
            return;
        }
        // Comparing the totals and dropping the work table are kept out of the measured time.
        state.PauseTiming();
        static const char *const columns[] = { "iTkskEDPNo", "mKnkZnkUrgYn", "mKnkZkmUrgYn", "mKnkZeigaiUrgYn",
            "mKnkZnkTaxYn", "mKnkZkmTaxYn", "mKnkChsTaxYn", "mKnkNyknYn" };
        if (!checkTotals(state, "BM_BillingAggregation", table, columns))
            return;
        proc.DeleteTmpTable(table, e);
        state.ResumeTiming();
    }
    state.counters["customers"] = customers();
}

// The same per-customer period totals (sales by tax handling, tax with the
// tax added once per class to the slips taxed per invoice, tax lines,
// deposits) written into a work table by one statement. The fixture's
// customers all round their tax down.
void BM_SingleStatement(benchmark::State &state)
{
    if (!company().ok) {
        state.SkipWithError("fixture");
        return;
    }
    QString e;
    QSqlDatabase db = TDbRegistry::instance().current(&e);
    // Both forms cut off the fraction, which equals rounding down for the positive amounts here.
    // PostgreSQL needs trunc because its cast to integer rounds to the nearest.
    const QString down = db.driverName() == QLatin1String("QPSQL") ? QStringLiteral("trunc(%1)")
                                                                   : QStringLiteral("CAST(%1 AS INTEGER)");
    TTmpMgr tmp(db);
    for (auto _ : state) {
        QString table;
        // Creating the table is part of the measured time. The insert below names no columns, so
        // their order here must match its select list.
        if (!tmp.GetTmpTblNm(table, e)
            || !tmp.CreateTmpTbl(table,
                QStringLiteral(
                    "[iTkskEDPNo] [int] NOT NULL, [mZnkUrgYn] [money] NOT NULL DEFAULT (0),"
                    " [mZkmUrgYn] [money] NOT NULL DEFAULT (0), [mZeigaiUrgYn] [money] NOT NULL DEFAULT (0),"
                    " [mZnkTaxYn] [money] NOT NULL DEFAULT (0), [mZkmTaxYn] [money] NOT NULL DEFAULT (0),"
                    " [mChsTaxYn] [money] NOT NULL DEFAULT (0), [mNyknYn] [money] NOT NULL DEFAULT (0)"),
                e)) {
            state.SkipWithError(e.toUtf8().constData());
            return;
        }
        QSqlQuery q(db);
        // inv sums a customer's lines per class and cuts the tax once per class. For slip 5 alone,
        // 915 at 10 % gives 91 and 610 at 8 % gives 48, in all 139, where cutting each line would
        // give 138. Those slips store no tax, so adding inv counts nothing twice; the left join
        // keeps customers without an inv row. Deposits come from a subquery, since a join would
        // repeat them for each slip.
        q.prepare(QStringLiteral(
            "WITH inv AS MATERIALIZED (SELECT c, sum(%2) AS tax FROM (SELECT u.iSkyTkskEDPNo AS c,"
            " CASE WHEN m.iTaxRateKbCd <> 0 THEN m.iTaxRateKbCd ELSE u.iTaxRateKbCd END AS cls, sum(m.mKngk) "
            "AS base"
            " FROM Tksk t JOIN UrgDnpy u ON u.iSkyTkskEDPNo = t.iTkskEDPNo JOIN UrgDnpyMs m ON m.iUrgEDPNo = "
            "u.iUrgEDPNo"
            " WHERE t.iTkskShmCd = 31 AND u.iTaxKsnTmng = 3 AND m.iTaxKb = 1 AND u.iZuijiSkyKb = 0 AND "
            "u.iUrgDnpyKb = 2"
            " AND u.iSkyYoteiDay > t.iUrikkKjnDay AND u.iSkyYoteiDay <= ? GROUP BY 1, 2) b"
            " JOIN Tax x ON x.iTaxRateKbCd = b.cls GROUP BY c)"
            " INSERT INTO %1 SELECT s.c, s.znk, s.zkm, s.zeigai, s.tax + coalesce(inv.tax, 0), s.zkmTax, "
            "s.chs, s.dep"
            " FROM (SELECT t.iTkskEDPNo AS c, sum(u.mZnkTtl) AS znk, sum(u.mZkmTtl) AS zkm, "
            "sum(u.mZeigaiTtl) AS zeigai,"
            " sum(u.mZnkTaxTtl) AS tax, sum(u.mZkmTaxTtl) AS zkmTax, sum(u.mChsTaxTtl) AS chs,"
            " (SELECT coalesce(sum(n.mTtlKngk), 0) FROM NyknDnpy n WHERE n.iTkskEDPNo = t.iTkskEDPNo"
            " AND n.iNyknDnpyDay > t.iUrikkKjnDay AND n.iNyknDnpyDay <= ?) AS dep"
            " FROM Tksk t JOIN UrgDnpy u ON u.iSkyTkskEDPNo = t.iTkskEDPNo"
            " WHERE t.iTkskShmCd = 31 AND u.iZuijiSkyKb = 0 AND u.iUrgDnpyKb = 2"
            " AND u.iSkyYoteiDay > t.iUrikkKjnDay AND u.iSkyYoteiDay <= ? GROUP BY t.iTkskEDPNo) s"
            " LEFT JOIN inv ON inv.c = s.c")
                      .arg(table, down.arg(QStringLiteral("b.base * x.mTaxRate"))));
        // One value per placeholder, in text order: the lines taxed per invoice, the deposits,
        // then the slip totals.
        q.addBindValue(kDay);
        q.addBindValue(kDay);
        q.addBindValue(kDay);
        if (!q.exec() || q.numRowsAffected() != customers()) {
            qWarning("%s", qPrintable(q.lastError().text()));
            state.SkipWithError("rows");
            return;
        }
        state.PauseTiming();
        // Same meaning at each position as the other benchmark's list; reordering one list alone
        // would make equal results differ.
        static const char *const columns[] = { "iTkskEDPNo", "mZnkUrgYn", "mZkmUrgYn", "mZeigaiUrgYn", "mZnkTaxYn",
            "mZkmTaxYn", "mChsTaxYn", "mNyknYn" };
        if (!checkTotals(state, "BM_SingleStatement", table, columns))
            return;
        tmp.DeleteTmpTbl(table, e);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The names here are the ones each benchmark passes to checkTotals, so a reported difference
    // can be matched to its side.
    return RunBenchPairs(argc, argv,
        { { "BM_BillingAggregation", BM_BillingAggregation, "BM_SingleStatement", BM_SingleStatement } });
}
