// Billing aggregation of a company with 5,000 billing customers and 500,000
// sales slip lines (100,000 slips of five lines, a fifth of the customers
// taxed per invoice, one deposit per customer), against one hand-written
// statement that computes the same per-customer period totals.
//
//   build/bin/bench_billing --benchmark_min_time=1

#include "daily/D080/D080proc.h"
#include "platform/db/DbSchema.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/TTmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TTaxMgr.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kCustomers = 5000;
constexpr int kSlips = 100000;
constexpr int kLines = 5;
constexpr int kDay = 20250131;

struct Company {
    QTemporaryDir dir;
    QString name;
    bool ok = false;

    Company()
    {
        static int argc = 1;
        static char arg0[] = "bench_billing";
        static char *argv[] = { arg0, nullptr };
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        TDbRegistry &r = TDbRegistry::instance();
        r.setDataFolder(dir.filePath(QStringLiteral("data")));
        QString error;
        if (!dbschema::firstStart(&error, &name))
            return;
        DbLogin login;
        login.database = name;
        login.userCode = 1;
        r.setLogin(login);
        QSqlDatabase db = r.current(&error);
        QSqlQuery q(db);
        for (const char *t : { "UrgDnpyMs", "UrgDnpy", "NyknDnpy", "SkySmkr", "Hsssk", "Tksk" })
            q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        q.exec(QStringLiteral("BEGIN"));
        QSqlQuery c(db), u(db), m(db), n(db);
        c.prepare(QStringLiteral("INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iTkskShmCd, iTaxKsnTmng, iTaxHsShr,"
                                 " iUrikkKjnDay, mUrikkKjnDayZndk, iSkyTkskEDPNo) VALUES (?, ?, ?, 31, ?, 1, 20241231, ?, ?)"));
        for (int i = 1; i <= kCustomers; ++i) {
            c.addBindValue(i);
            c.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            c.addBindValue(QStringLiteral("得意先%1").arg(i));
            c.addBindValue(i % 5 == 0 ? 3 : 1);
            c.addBindValue(i * 10);
            c.addBindValue(i);
            c.exec();
        }
        u.prepare(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTaxKsnTmng,"
                                 " iTkskEDPNo, iSkyTkskEDPNo, iSkyYoteiDay, iTaxRateKbCd, mZnkTtl, mZnkTaxTtl, mTtlKngk)"
                                 " VALUES (?, ?, ?, 2, ?, ?, ?, ?, 4, ?, ?, ?)"));
        m.prepare(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxRateKbCd, iTaxKb, mKngk,"
                                 " mZnkTaxYn) VALUES (?, ?, 1, ?, 1, ?, ?)"));
        for (int s = 1; s <= kSlips; ++s) {
            const int cust = (s - 1) % kCustomers + 1;
            const bool invoice = cust % 5 == 0;
            const int day = 20250101 + (s % 30);
            int total = 0, tax = 0;
            for (int l = 1; l <= kLines; ++l) {
                const int amount = 100 * l + s % 97;
                const int lineTax = invoice ? 0 : amount * (l % 2 ? 10 : 8) / 100;
                m.addBindValue(s);
                m.addBindValue(l);
                m.addBindValue(l % 2 ? 4 : 5);
                m.addBindValue(amount);
                m.addBindValue(lineTax);
                m.exec();
                total += amount;
                tax += lineTax;
            }
            u.addBindValue(s);
            u.addBindValue(QStringLiteral("%1").arg(s, 8, 10, QLatin1Char('0')));
            u.addBindValue(day);
            u.addBindValue(invoice ? 3 : 1);
            u.addBindValue(cust);
            u.addBindValue(cust);
            u.addBindValue(day);
            u.addBindValue(total);
            u.addBindValue(tax);
            u.addBindValue(total + tax);
            u.exec();
        }
        n.prepare(QStringLiteral("INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, mTtlKngk)"
                                 " VALUES (?, ?, 20250115, ?, 1000)"));
        for (int i = 1; i <= kCustomers; ++i) {
            n.addBindValue(i);
            n.addBindValue(QStringLiteral("N%1").arg(i));
            n.addBindValue(i);
            n.exec();
        }
        ok = q.exec(QStringLiteral("COMMIT"));
        q.exec(QStringLiteral("ANALYZE"));
    }
};

Company &company()
{
    static Company c;
    return c;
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
    proc.InitKnskJkn(k);
    k.cTkskShmCd = QStringLiteral("31");
    k.cSkyDay = QString::number(kDay);
    for (auto _ : state) {
        QString table;
        int rows = 0;
        if (!proc.ExecShukei(table, rows, e, k) || rows != kCustomers) {
            state.SkipWithError(e.toUtf8().constData());
            return;
        }
        state.PauseTiming();
        proc.DeleteTmpTable(table, e);
        state.ResumeTiming();
    }
    state.counters["customers"] = kCustomers;
}
BENCHMARK(BM_BillingAggregation)->Unit(benchmark::kMillisecond);

// The same per-customer period totals (sales by tax handling, tax, tax
// lines, deposits) in one statement.
void BM_SingleStatement(benchmark::State &state)
{
    if (!company().ok) {
        state.SkipWithError("fixture");
        return;
    }
    QString e;
    QSqlDatabase db = TDbRegistry::instance().current(&e);
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT t.iTkskEDPNo, sum(u.mZnkTtl), sum(u.mZkmTtl), sum(u.mZeigaiTtl), sum(u.mZnkTaxTtl),"
            " sum(u.mZkmTaxTtl), sum(u.mChsTaxTtl),"
            " (SELECT coalesce(sum(n.mTtlKngk), 0) FROM NyknDnpy n WHERE n.iTkskEDPNo = t.iTkskEDPNo"
            " AND n.iNyknDnpyDay > t.iUrikkKjnDay AND n.iNyknDnpyDay <= ?)"
            " FROM Tksk t JOIN UrgDnpy u ON u.iSkyTkskEDPNo = t.iTkskEDPNo"
            " WHERE t.iTkskShmCd = 31 AND u.iZuijiSkyKb = 0 AND u.iUrgDnpyKb = 2"
            " AND u.iSkyYoteiDay > t.iUrikkKjnDay AND u.iSkyYoteiDay <= ? GROUP BY t.iTkskEDPNo"));
        q.addBindValue(kDay);
        q.addBindValue(kDay);
        int rows = 0;
        if (q.exec())
            while (q.next())
                ++rows;
        if (rows != kCustomers) {
            state.SkipWithError("rows");
            return;
        }
    }
}
BENCHMARK(BM_SingleStatement)->Unit(benchmark::kMillisecond);

} // namespace
