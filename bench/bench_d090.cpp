// The deposit window's work that grows with the data, each beside its plain
// baseline in the same run (BenchPairs.h: alternating rounds, medians):
//
//   keyset_next_<N> / plain_day_<N>   2,000 moves to the next deposit in
//       date order through slipnav::Navigator, one after the other from the
//       middle (N/2), and from near the end (N - 3,000), against 2,000 plain
//       queries of the first deposit from a day on by the same index; N =
//       100,000 deposits. Flat: the moves cost the same wherever they start.
//   footer_10k / plain_footer_10k     100 footers (last billed amount,
//       deposits since, balance) of a new deposit of a customer with 10,000
//       stored deposits through TD090Proc::GetFootData with a recompute,
//       against 100 runs of one hand-written statement that gives the same
//       three figures.
//
// Run by hand: bench_d090 (FDK_BENCH_ROUNDS rounds, 5 by default); on the
// server of FDK_BENCH_PG when it is set (BenchServer.h).

#include "daily/D090/D090proc.h"
#include "daily/SlipNav.h"
#include "platform/bizobj/TqcomNyknDnpy.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "BenchPairs.h"
#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kMoves = 2000;
constexpr int kFooters = 100;

std::unique_ptr<QTemporaryDir> folder;
long stored = 0;

QSqlDatabase current()
{
    QString error;
    return TDbRegistry::instance().current(&error);
}

// Deposits 1 .. n, about a hundred a day, of the eight sample customers in
// turn but every tenth of customer 000003 (EDP 3), whose billing is cut off
// in the middle of them.
void growTo(long n)
{
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        OpenSampleCompany(folder->filePath(QStringLiteral("data")));
        QSqlQuery q(current());
        if (!q.exec(QStringLiteral(
                "INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, mKnkSkyYn) VALUES (3, 20220630, 80000)"))
            || !q.exec(QStringLiteral(
                "UPDATE Tksk SET iUrikkKjnDay = 20191231, mUrikkKjnDayZndk = 50000 WHERE iTkskEDPNo = 3")))
            qFatal("billing: %s", qPrintable(q.lastError().text()));
    }
    if (n <= stored)
        return;
    QSqlQuery q(current());
    if (!q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
            "INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, mTtlKngk) "
            "SELECT i, 'N' || substr(CAST(1000000 + i AS TEXT), 2), "
            "20200101 + (i / 100) % 28 + (i / 2800) % 12 * 100 + i / 33600 * 10000, "
            "CASE WHEN i % 10 = 3 THEN 3 ELSE 1 + i % 8 END, 1000 + i % 7 * 1000 FROM n")
                    .arg(stored + 1)
                    .arg(n)))
        qFatal("deposits: %s", qPrintable(q.lastError().text()));
    AnalyzeOnServer(current());
    stored = n;
}

template <long N, long From> void keysetNext(benchmark::State &state)
{
    growTo(N);
    slipnav::Navigator nav(TqcomNyknDnpy::kind());
    nav.setOrder(slipnav::Order::Date);
    QString err;
    slipnav::Key key;
    if (nav.fetch(slipnav::Dir::Pos, slipnav::Key { From, QString(), -1 }, &key, &err) != 1) {
        state.SkipWithError("no deposit");
        return;
    }
    for (auto _ : state) {
        slipnav::Key at = key, to;
        for (int i = 0; i < kMoves; ++i) {
            if (nav.fetch(slipnav::Dir::Next, at, &to, &err) != 1) {
                state.SkipWithError("no deposit");
                return;
            }
            at = to;
        }
        benchmark::DoNotOptimize(at.edp);
    }
}

// The neighbour by the date index in its plainest form.
template <long N, long From> void plainDay(benchmark::State &state)
{
    growTo(N);
    QSqlDatabase db = current();
    QSqlQuery day(db);
    day.prepare(QStringLiteral("SELECT iNyknDnpyDay FROM NyknDnpy WHERE iNyknEDPNo = ?"));
    day.addBindValue(qlonglong(From));
    if (!day.exec() || !day.next()) {
        state.SkipWithError("no deposit");
        return;
    }
    const QVariant from = day.value(0);
    day.finish(); // no read lock held across the moves, as the navigator holds none
    // Prepared once, as the navigator keeps its statement.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay FROM NyknDnpy WHERE iNyknDnpyDay "
                             ">= ? ORDER BY iNyknDnpyDay, cNyknDnpyNo, iNyknEDPNo LIMIT 1"));
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            q.bindValue(0, from);
            if (!q.exec() || !q.next()) {
                state.SkipWithError("no deposit");
                return;
            }
            benchmark::DoNotOptimize(q.value(0));
            q.finish();
        }
    }
}

void footer(benchmark::State &state)
{
    growTo(100000);
    TD090Proc proc;
    if (!proc.Init()) {
        state.SkipWithError("no logic object");
        return;
    }
    QString err;
    if (!proc.ReadDnpy(-1, err) || proc.SetField(1115, 0, err, 0, 0, QStringLiteral("000003"), 1) != 0) {
        state.SkipWithError("no deposit");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kFooters; ++i) {
            TD090Proc::Foot f;
            if (!proc.GetFootData(f, err, true, true)) {
                state.SkipWithError("footer");
                return;
            }
            benchmark::DoNotOptimize(f.balance);
        }
    }
}

// The three figures in one statement: the last cutoff, the deposits after
// it, the balance from the base day.
void plainFooter(benchmark::State &state)
{
    growTo(100000);
    QSqlDatabase db = current();
    for (auto _ : state) {
        for (int i = 0; i < kFooters; ++i) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT s.mKnkSkyYn, (SELECT coalesce(sum(n.mTtlKngk), 0) FROM NyknDnpy "
                                     "n WHERE n.iTkskEDPNo = "
                                     "t.iTkskEDPNo AND n.iNyknDnpyDay > coalesce(s.iSkyshHkkDay, "
                                     "t.iUrikkKjnDay)), t.mUrikkKjnDayZndk "
                                     "+ (SELECT coalesce(sum(u.mTtlKngk), 0) FROM UrgDnpy u WHERE "
                                     "u.iSkyTkskEDPNo = t.iTkskEDPNo AND "
                                     "u.iUrgDnpyKb = 2 AND u.iUrgDnpyDay > t.iUrikkKjnDay) - (SELECT "
                                     "coalesce(sum(n.mTtlKngk), 0) FROM "
                                     "NyknDnpy n WHERE n.iTkskEDPNo = t.iTkskEDPNo AND n.iNyknDnpyDay > "
                                     "t.iUrikkKjnDay) FROM Tksk t "
                                     "LEFT JOIN SkySmkr s ON s.iTkskEDPNo = t.iTkskEDPNo AND s.iSkyshHkkDay "
                                     "= (SELECT max(iSkyshHkkDay) "
                                     "FROM SkySmkr WHERE iTkskEDPNo = t.iTkskEDPNo) WHERE t.cTkskCd = ?"));
            q.addBindValue(QStringLiteral("000003"));
            if (!q.exec() || !q.next()) {
                state.SkipWithError("footer");
                return;
            }
            benchmark::DoNotOptimize(q.value(2));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int result = RunBenchPairs(argc, argv,
        {
            { "keyset_next_mid_100k", keysetNext<100000, 50000>, "plain_day_mid_100k",
                plainDay<100000, 50000> },
            { "keyset_next_end_100k", keysetNext<100000, 97000>, "plain_day_end_100k",
                plainDay<100000, 97000> },
            { "footer_10k", footer, "plain_footer_10k", plainFooter },
        });
    TDbRegistry::instance().reset();
    folder.reset();
    return result;
}
