// The estimate's work that grows with the data, each beside its plain
// baseline in the same run (BenchPairs.h: alternating rounds, medians):
//
//   keyset_next_<N> / plain_day_<N>   2,000 moves to the next estimate in
//       date order through slipnav::Navigator (a NULL date sorts as 0), one
//       after the other from the middle, against 2,000 plain queries of the
//       first estimate from a day on by the same index; N = 10,000 and
//       100,000 estimates, about one in twenty without a date. Flat: the
//       ratios and the times of both N stay alike.
//   keyset_prev_<N> / plain_key_<N>   2,000 moves backwards, against 2,000
//       look-ups of an estimate by its EDP number (the primary key).
//   estimate_save / plain_insert      200 estimates of ten lines (on the
//       100,000) saved by the estimate object's real pass (3 / 0), against
//       the same writes done with plain prepared statements: both counters
//       moved on, the header and the ten lines (one multi-row insert), one
//       transaction per estimate. Each round of either side ends by
//       comparing what it wrote (its estimates but their numbers and time
//       stamps, the counters it moved) with the other side's: a side that
//       differs stops with an error (BenchSame.h).
//
// Every group is registered before the run (BenchPairs.h), so that a filter
// may pick any benchmark alone and the JSON output holds every group.
//
// Run by hand: bench_d010 (FDK_BENCH_ROUNDS rounds, 5 by default); on the
// server of FDK_BENCH_PG when it is set (BenchServer.h).

#include "daily/SlipNav.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/SlipCodes.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include "BenchPairs.h"
#include "BenchPlain.h"
#include "BenchSame.h"
#include "BenchServer.h"
#include "BenchSlipDriver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace
{

constexpr int kMoves = 2000;
constexpr int kSaves = 200;

const char *const kProducts[]
    = { "A0001", "A0002", "A0004", "A0005", "B0001", "B0002", "B0003", "B0004", "C0001", "C0002" };

std::unique_ptr<QTemporaryDir> folder;
long stored = 0;

QSqlDatabase current()
{
    QString error;
    return TDbRegistry::instance().current(&error);
}

// The estimates 1 .. n: about a hundred a day, one in twenty without a date,
// numbered apart from the numbers the counter gives.
void growTo(long n)
{
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        OpenSampleCompany(folder->filePath(QStringLiteral("data")));
    }
    if (n <= stored)
        return;
    QSqlQuery q(current());
    if (!q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
            "INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo) "
            "SELECT i, 'M' || substr(CAST(1000000 + i AS TEXT), 2), "
            "CASE WHEN i % 20 = 7 THEN NULL ELSE "
            "20200101 + (i / 100) % 28 + (i / 2800) % 12 * 100 + i / 33600 * 10000 END, 1 FROM n")
                    .arg(stored + 1)
                    .arg(n)))
        qFatal("estimates: %s", qPrintable(q.lastError().text()));
    AnalyzeOnServer(current());
    stored = n;
}

void moves(benchmark::State &state, long n, slipnav::Dir dir)
{
    growTo(n);
    slipnav::Navigator nav(TQcomMtsmr::kind());
    nav.setOrder(slipnav::Order::Date);
    QString err;
    slipnav::Key key;
    if (nav.fetch(slipnav::Dir::Pos, slipnav::Key { n / 2, QString(), -1 }, &key, &err) != 1) {
        state.SkipWithError("no estimate");
        return;
    }
    for (auto _ : state) {
        slipnav::Key at = key, to;
        for (int i = 0; i < kMoves; ++i) {
            if (nav.fetch(dir, at, &to, &err) != 1) {
                state.SkipWithError("no estimate");
                return;
            }
            at = to;
        }
        benchmark::DoNotOptimize(at.edp);
    }
}

// The neighbour by the date index in its plainest form: the first estimate
// from the middle estimate's day on.
void plainByDay(benchmark::State &state, long n)
{
    growTo(n);
    QSqlDatabase db = current();
    QSqlQuery day(db);
    day.prepare(QStringLiteral("SELECT coalesce(iMtsmrDay, 0) FROM Mtsmr WHERE iMtsmrEDPNo = ?"));
    day.addBindValue(qlonglong(n / 2));
    if (!day.exec() || !day.next()) {
        state.SkipWithError("no estimate");
        return;
    }
    const QVariant from = day.value(0);
    day.finish(); // no read lock held across the moves, as the navigator holds none
    // Prepared once, as the navigator keeps its statement.
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT iMtsmrEDPNo, cMtsmrNo, iMtsmrDay FROM Mtsmr WHERE coalesce(iMtsmrDay, 0) "
                       ">= ? ORDER BY coalesce(iMtsmrDay, 0), cMtsmrNo, iMtsmrEDPNo LIMIT 1"));
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            q.bindValue(0, from);
            if (!q.exec() || !q.next()) {
                state.SkipWithError("no estimate");
                return;
            }
            benchmark::DoNotOptimize(q.value(0));
            q.finish();
        }
    }
}

void plainByKey(benchmark::State &state, long n)
{
    growTo(n);
    QSqlDatabase db = current();
    // Prepared once, as the navigator keeps its statement.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iMtsmrEDPNo, cMtsmrNo, iMtsmrDay FROM Mtsmr WHERE iMtsmrEDPNo = ?"));
    for (auto _ : state) {
        for (qlonglong edp = n / 2; edp < n / 2 + kMoves; ++edp) {
            q.bindValue(0, edp);
            if (!q.exec() || !q.next()) {
                state.SkipWithError("no estimate");
                return;
            }
            benchmark::DoNotOptimize(q.value(0));
            q.finish();
        }
    }
}

// --- saving

using Estimate = BenchSlipDriver<TQcomMtsmr>;

// An estimate of customer 000003 with ten product lines, typed through the object.
QStringList typed(Estimate &e)
{
    return e.typed("000003", 18022, kProducts);
}

// What a round is about to change: its estimates and the counters.
benchsame::SlipRound roundStart()
{
    return benchsame::SlipRound(current(), QStringLiteral("Mtsmr"), QStringLiteral("MtsmrMs"),
        QStringLiteral("iMtsmrEDPNo"), QStringLiteral("cMtsmrNo"), { benchsame::countersMoved() });
}

struct Rows;
Rows &templateRows();

void estimateSave(benchmark::State &state)
{
    growTo(10000);
    // The template's save first: the first save moves the key counter past
    // the stored estimates, which must not fall into either side's round.
    (void)templateRows();
    Estimate e;
    const QStringList slip = typed(e);
    const benchsame::SlipRound start = roundStart();
    for (auto _ : state) {
        for (int i = 0; i < kSaves; ++i) {
            e.buf = slip;
            e.buf[0] = QStringLiteral("-1");
            e.buf[1] = QString();
            const QString err = e.call(3, 0);
            if (!err.isEmpty()) {
                state.SkipWithError(qPrintable(err));
                return;
            }
        }
    }
    start.check(state, "estimate save", "estimate_save");
}

// The rows of one estimate as the object's real pass stores them, read back
// once; the plain side stores them again under new numbers.
struct Rows {
    QStringList headColumns, lineColumns;
    QVariantList head;
    QList<QVariantList> lines;
    int headKey = -1, headNumber = -1, lineKey = -1;
};

Rows &templateRows()
{
    static Rows rows;
    if (!rows.head.isEmpty())
        return rows;
    Estimate e;
    e.buf = typed(e);
    if (!e.call(3, 0).isEmpty())
        qFatal("template estimate not saved");
    const qlonglong edp = e.buf.at(0).trimmed().toLongLong();
    QSqlQuery q(current());
    q.prepare(QStringLiteral("SELECT * FROM Mtsmr WHERE iMtsmrEDPNo = ?"));
    q.addBindValue(edp);
    if (!q.exec() || !q.next())
        qFatal("template estimate not read");
    for (int i = 0; i < q.record().count(); ++i) {
        rows.headColumns << q.record().fieldName(i);
        rows.head << q.value(i);
    }
    q.prepare(QStringLiteral("SELECT * FROM MtsmrMs WHERE iMtsmrEDPNo = ? ORDER BY iMtsmrMsNo"));
    q.addBindValue(edp);
    if (!q.exec())
        qFatal("template lines not read");
    while (q.next()) {
        QVariantList l;
        rows.lineColumns.clear();
        for (int i = 0; i < q.record().count(); ++i) {
            rows.lineColumns << q.record().fieldName(i);
            l << q.value(i);
        }
        rows.lines << l;
    }
    auto column = [](const QStringList &columns, const char *name) {
        return int(columns.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QLatin1String(name)), QRegularExpression::CaseInsensitiveOption)));
    };
    rows.headKey = column(rows.headColumns, "iMtsmrEDPNo");
    rows.headNumber = column(rows.headColumns, "cMtsmrNo");
    rows.lineKey = column(rows.lineColumns, "iMtsmrEDPNo");
    return rows;
}

void plainInsert(benchmark::State &state)
{
    growTo(10000);
    Rows &r = templateRows();
    const slipcode::Counter *numbers = slipcode::counterOf(TQcomMtsmr::kind().settingsNo);
    QSqlDatabase db = current();
    auto placeholders = [](int n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); };
    benchplain::Statement counter(db,
        QStringLiteral("UPDATE Saiban SET iLstNo = iLstNo + 1 WHERE iSaibanKb = ? RETURNING iLstNo"));
    benchplain::Statement insHead(db,
        QStringLiteral("INSERT INTO Mtsmr (%1) VALUES (%2)")
            .arg(r.headColumns.join(QStringLiteral(", ")), placeholders(r.headColumns.size())));
    // The lines in one multi-row insert, as a careful hand-written program sends them.
    const QStringList lineRows(r.lines.size(), u'(' + placeholders(r.lineColumns.size()) + u')');
    benchplain::Statement insLines(db,
        QStringLiteral("INSERT INTO MtsmrMs (%1) VALUES %2")
            .arg(r.lineColumns.join(QStringLiteral(", ")), lineRows.join(QStringLiteral(", "))));
    auto next = [&](int kind, qlonglong *value) {
        counter.bind(0, kind);
        return counter.execValue(value);
    };
    const benchsame::SlipRound start = roundStart();
    for (auto _ : state) {
        for (int i = 0; i < kSaves; ++i) {
            DbTransaction tx(db);
            qlonglong number = 0, edp = 0;
            bool ok = next(numbers->counterKind, &number) && next(TQcomMtsmr::kind().edpCounter, &edp);
            r.head[r.headKey] = edp;
            r.head[r.headNumber] = QString::number(number).rightJustified(6, QLatin1Char('0'));
            for (int c = 0; c < r.head.size(); ++c)
                insHead.bind(c, r.head.at(c));
            ok = ok && insHead.exec();
            int at = 0;
            for (QVariantList &l : r.lines) {
                l[r.lineKey] = edp;
                for (int c = 0; c < l.size(); ++c)
                    insLines.bind(at++, l.at(c));
            }
            ok = ok && insLines.exec();
            if (!ok || !tx.commit()) {
                state.SkipWithError("insert failed");
                return;
            }
        }
    }
    start.check(state, "estimate save", "plain_insert");
}

} // namespace

int main(int argc, char **argv)
{
    // The data only grows: the 10,000 first, then the 100,000.
    std::vector<std::vector<BenchPairFn>> groups;
    for (long n : { 10000L, 100000L }) {
        const std::string s = std::to_string(n / 1000) + "k";
        std::vector<BenchPairFn> pairs = {
            { "keyset_next_" + s, "plain_day_" + s,
                [n](benchmark::State &st) { moves(st, n, slipnav::Dir::Next); },
                [n](benchmark::State &st) { plainByDay(st, n); } },
            { "keyset_prev_" + s, "plain_key_" + s,
                [n](benchmark::State &st) { moves(st, n, slipnav::Dir::Prev); },
                [n](benchmark::State &st) { plainByKey(st, n); } },
        };
        // Saved last: the saved estimates take the EDP numbers after the stored ones.
        if (n == 100000)
            pairs.push_back({ "estimate_save", "plain_insert",
                [](benchmark::State &st) {
                    growTo(100000);
                    estimateSave(st);
                },
                [](benchmark::State &st) {
                    growTo(100000);
                    plainInsert(st);
                } });
        groups.push_back(pairs);
    }
    const int result = RunBenchGroups(argc, argv, groups);
    TDbRegistry::instance().reset();
    folder.reset();
    return result;
}
