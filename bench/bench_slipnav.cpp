// Keyset navigation over stored sales slips, against the same moves as one
// plain indexed query each.
//
//   BM_KeysetNext/N    the next slip in date order from a slip in the middle
//   BM_KeysetPrev/N    the previous slip
//   BM_KeysetLast/N    the last slip
//   BM_KeysetPos/N     a given slip (jump to a number's EDP number)
//   BM_PlainByKey/N    one indexed look-up of a slip by its EDP number
//   BM_PlainByDay/N    one indexed look-up of the first slip of a day
//
// N is the number of slips stored (10,000 and 100,000). Each move goes
// through slipnav::Navigator (the logic objects' navigation), with the
// statement prepared and bound every time, as the plain queries are.
// Run by hand: bench_slipnav; on the server of FDK_BENCH_PG when it is set
// (BenchServer.h).

#include "daily/SlipNav.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/DbSchema.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{

// About a hundred slips a day, numbered in the order they were typed.
int dayOf(long i)
{
    return 20200101 + int((i / 100) % 28) + int((i / 2800) % 12) * 100 + int(i / 33600) * 10000;
}

struct Company {
    QTemporaryDir dir;
    long slips = 0;
    explicit Company(long n)
        : slips(n)
    {
        OpenSampleCompany(dir.filePath(QStringLiteral("data")));
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        // About a hundred slips a day (dayOf), numbered in the order they were typed.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo) "
                "SELECT i, substr(CAST(1000000 + i AS TEXT), 2), "
                "20200101 + (i / 100) % 28 + (i / 2800) % 12 * 100 + i / 33600 * 10000, 1 FROM n")
                        .arg(n)))
            qFatal("slips: %s", qPrintable(q.lastError().text()));
        AnalyzeOnServer(db);
    }
    ~Company() { TDbRegistry::instance().reset(); }
};

// Made on first use and dropped by main() before the registry and Qt's
// database drivers go away at exit.
std::map<long, std::unique_ptr<Company>> made;

Company &company(long n)
{
    auto &c = made[n];
    if (!c) {
        // One company at a time: the registry points at one data folder.
        made.clear();
        made[n] = std::make_unique<Company>(n);
    }
    return *made[n];
}

slipnav::Key middle(const slipnav::Navigator &nav, long n)
{
    slipnav::Key from { n / 2, QString(), -1 }, key;
    QString err;
    (void)nav.fetch(slipnav::Dir::Pos, from, &key, &err);
    return key;
}

void move(benchmark::State &state, slipnav::Dir dir)
{
    Company &c = company(state.range(0));
    slipnav::Navigator nav(TqcomUrgDnpy::kind());
    nav.setOrder(slipnav::Order::Date);
    const slipnav::Key from = middle(nav, c.slips);
    slipnav::Key to;
    QString err;
    for (auto _ : state) {
        if (nav.fetch(dir, from, &to, &err) != 1)
            state.SkipWithError("no slip");
        benchmark::DoNotOptimize(to.edp);
    }
}

void BM_KeysetNext(benchmark::State &state)
{
    move(state, slipnav::Dir::Next);
}
void BM_KeysetPrev(benchmark::State &state)
{
    move(state, slipnav::Dir::Prev);
}
void BM_KeysetLast(benchmark::State &state)
{
    move(state, slipnav::Dir::Last);
}
void BM_KeysetPos(benchmark::State &state)
{
    move(state, slipnav::Dir::Pos);
}

void plain(benchmark::State &state, const char *sql, bool byDay)
{
    Company &c = company(state.range(0));
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    // The middle slip, as the moves start from it: its EDP number or its day.
    const qlonglong key = c.slips / 2;
    const QVariant value = byDay ? QVariant(dayOf(key)) : QVariant(key);
    // Prepared once, as the navigator keeps its statements.
    QSqlQuery q(db);
    q.prepare(QString::fromLatin1(sql));
    for (auto _ : state) {
        q.bindValue(0, value);
        if (!q.exec() || !q.next())
            state.SkipWithError("no slip");
        benchmark::DoNotOptimize(q.value(0));
        q.finish();
    }
}

void BM_PlainByKey(benchmark::State &state)
{
    plain(state, "SELECT iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay FROM UrgDnpy WHERE iUrgEDPNo = ?", false);
}
void BM_PlainByDay(benchmark::State &state)
{
    plain(state,
        "SELECT iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay FROM UrgDnpy WHERE iUrgDnpyDay >= ? "
        "ORDER BY iUrgDnpyDay, cUrgDnpyNo, iUrgEDPNo LIMIT 1",
        true);
}

} // namespace

// Every move on 10,000 slips, then on 100,000.
BENCHMARK(BM_KeysetNext)->Arg(10000);
BENCHMARK(BM_KeysetPrev)->Arg(10000);
BENCHMARK(BM_KeysetLast)->Arg(10000);
BENCHMARK(BM_KeysetPos)->Arg(10000);
BENCHMARK(BM_PlainByKey)->Arg(10000);
BENCHMARK(BM_PlainByDay)->Arg(10000);
BENCHMARK(BM_KeysetNext)->Arg(100000);
BENCHMARK(BM_KeysetPrev)->Arg(100000);
BENCHMARK(BM_KeysetLast)->Arg(100000);
BENCHMARK(BM_KeysetPos)->Arg(100000);
BENCHMARK(BM_PlainByKey)->Arg(100000);
BENCHMARK(BM_PlainByDay)->Arg(100000);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.clear();
    return 0;
}
