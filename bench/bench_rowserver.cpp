// Reading 100,000 rows (FDK_BENCH_ROWS) through the row server (DoProcAlter, sub-control 4
// loop, and the cursor steps 8/9) against the same rows through a plain
// prepared forward-only QSqlQuery that writes the same texts (the row server
// renders amounts and stored time stamps). Goal: at most 1.25 times the plain
// query.
//
// BM_*Memory/N report the peak heap in use while the first N rows are read
// (counter peak_kib, above the heap before the reading; sampled every 256
// rows from malloc's statistics, so their times are not comparable).
//
// SQLite in a temporary folder, or the server of FDK_BENCH_PG (BenchServer.h).

#include "platform/db/TDbRegistry.h"
#include "platform/db/TqcomGeneralHelper.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{

// FDK_BENCH_ROWS changes the number of rows (100,000).
int rowCount()
{
    static const int n = [] {
        const int v = qEnvironmentVariableIntValue("FDK_BENCH_ROWS");
        return v > 0 ? v : 100000;
    }();
    return n;
}

const QStringList kColumns
    = { QStringLiteral("iUrgEDPNo"), QStringLiteral("cUrgDnpyNo"), QStringLiteral("iUrgDnpyDay"),
          QStringLiteral("cTkskNm"), QStringLiteral("mTtlKngk"), QStringLiteral("dLstUpdDay") };

struct Env {
    QTemporaryDir dir;
    QSqlDatabase db;
};

Env &env()
{
    static std::unique_ptr<Env> e = [] {
        auto env = std::make_unique<Env>();
        const QString schema = env->dir.filePath(QStringLiteral("schema/company"));
        QDir().mkpath(schema);
        QDir().mkpath(env->dir.filePath(QStringLiteral("schema/manage")));
        QFile f(schema + QStringLiteral("/0001_slips.sql"));
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write("CREATE TABLE UrgDnpy (iUrgEDPNo INTEGER PRIMARY KEY, cUrgDnpyNo VARCHAR(12) NOT NULL "
                "DEFAULT '',\n"
                "  iUrgDnpyDay INTEGER NOT NULL DEFAULT 0, cTkskNm VARCHAR(60),\n"
                "  mTtlKngk NUMERIC(19,4) NOT NULL DEFAULT 0, dLstUpdDay TEXT);\n");
        f.close();
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(env->dir.filePath(QStringLiteral("data")));
        r.setSchemaRoot(env->dir.filePath(QStringLiteral("schema")));
        const bool server = UseBenchServer({ r.manageDbName(), QStringLiteral("Bench01") });
        QString error;
        env->db = r.create(QStringLiteral("Bench01"), &error);
        if (!env->db.isValid())
            std::abort();
        DbLogin login;
        login.database = QStringLiteral("Bench01");
        r.setLogin(login);
        QSqlQuery q(env->db);
        const bool ok = q.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO UrgDnpy SELECT i, 'U' || i, 20240101 + i % 28, '得意先' || (i % "
                           "500), i * 12.5 / 7.0, "
                           "'2024-01-02 03:04:05.678' FROM n")
                .arg(rowCount()));
        // Reads come from the database file, not from the write-ahead log.
        if (!ok || (!server && !q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))))
            std::abort();
        return env;
    }();
    return *e;
}

// The texts the row server hands out, written plainly for these columns: the
// amount with at most four decimals and no trailing zeros, the stored time
// stamp as yyyymmdd hh:mm:ss.zzz.
void plainRow(const QSqlQuery &q, QStringList &row)
{
    row[0] = q.value(0).toString();
    row[1] = q.value(1).toString();
    row[2] = q.value(2).toString();
    row[3] = q.value(3).toString();
    QString amount = QString::number(q.value(4).toDouble(), 'f', 4);
    while (amount.endsWith(u'0'))
        amount.chop(1);
    if (amount.endsWith(u'.'))
        amount.chop(1);
    row[4] = amount;
    const QString t = q.value(5).toString();
    const QStringView v(t);
    QString stamp;
    stamp.reserve(21);
    stamp.append(v.sliced(0, 4)).append(v.sliced(5, 2)).append(v.sliced(8, 2)).append(u' ');
    stamp.append(v.sliced(11, 8)).append(u'.').append(v.sliced(20, 3));
    row[5] = stamp;
}

// The last row as the row server reads it (once).
const QStringList &lastRowOfTheServer()
{
    static const QStringList last = [] {
        TqcomGeneralHelper h;
        QString error;
        const QString table = QStringLiteral("UrgDnpy");
        QStringList cols = kColumns;
        QStringList cond { QStringLiteral("iUrgEDPNo = ?") };
        QStringList row(kColumns.size());
        if (h.DoProcAlter(table, 0, 6, &cols, cols.size(), error) != 0
            || h.DoProcAlter(table, 0, 0, &cond, 1, { rowCount() }, error) != 0
            || h.DoProcAlter(table, 0, 3, &row, row.size(), error) != 0)
            std::abort();
        return row;
    }();
    return last;
}

void BM_PlainPreparedQuery(benchmark::State &state)
{
    QSqlDatabase db = env().db;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, cTkskNm, mTtlKngk, dLstUpdDay "
                                 "FROM UrgDnpy ORDER BY iUrgEDPNo"));
        q.exec();
        int rows = 0;
        QStringList row(kColumns.size());
        while (q.next()) {
            plainRow(q, row);
            ++rows;
        }
        if (rows != rowCount())
            state.SkipWithError("wrong row count");
        else if (row != lastRowOfTheServer())
            state.SkipWithError("the plain side's texts differ from the row server's");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}
BENCHMARK(BM_PlainPreparedQuery)->Unit(benchmark::kMillisecond);

void BM_RowServerNextRow(benchmark::State &state)
{
    env();
    for (auto _ : state) {
        TqcomGeneralHelper h;
        QString error;
        QStringList cols = kColumns;
        h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 6, &cols, cols.size(), error);
        QStringList order { QStringLiteral("iUrgEDPNo") };
        h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 2, &order, 1, error);
        int rows = 0;
        QStringList row(kColumns.size());
        while (h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 4, &row, row.size(), error) == 0)
            ++rows;
        if (rows != rowCount())
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}
BENCHMARK(BM_RowServerNextRow)->Unit(benchmark::kMillisecond);

void BM_RowServerCursor(benchmark::State &state)
{
    env();
    for (auto _ : state) {
        TqcomGeneralHelper h;
        QString error;
        QStringList cols = kColumns;
        h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 6, &cols, cols.size(), error);
        QStringList order { QStringLiteral("iUrgEDPNo") };
        h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 2, &order, 1, error);
        int rows = 0;
        QStringList row(kColumns.size());
        long r = h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 8, &row, row.size(), error);
        while (r == 0) {
            ++rows;
            r = h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 9, &row, row.size(), error);
        }
        if (rows != rowCount())
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}
BENCHMARK(BM_RowServerCursor)->Unit(benchmark::kMillisecond);

// Heap in use (small blocks and mapped ones).
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// Runs read(limit, sample) once per iteration; sample() is called by the
// reader every row and keeps the peak heap above the level at the start.
void measurePeak(benchmark::State &state, const std::function<int(int, const std::function<void()> &)> &read)
{
    env();
    const int limit = int(state.range(0));
    qint64 peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 base = heapInUse();
        int n = 0;
        const int rows = read(limit, [&] {
            if (++n % 256 == 0)
                peak = std::max(peak, heapInUse() - base);
        });
        peak = std::max(peak, heapInUse() - base);
        if (rows != limit)
            state.SkipWithError("wrong row count");
    }
    state.counters["peak_kib"] = double(peak) / 1024.0;
}

void BM_PlainQueryMemory(benchmark::State &state)
{
    measurePeak(state, [](int limit, const std::function<void()> &sample) {
        QSqlQuery q(env().db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, cTkskNm, mTtlKngk, dLstUpdDay "
                                 "FROM UrgDnpy WHERE iUrgEDPNo <= ? ORDER BY iUrgEDPNo"));
        q.addBindValue(limit);
        q.exec();
        int rows = 0;
        QStringList row(kColumns.size());
        while (q.next()) {
            plainRow(q, row);
            ++rows;
            sample();
        }
        return rows;
    });
}
BENCHMARK(BM_PlainQueryMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RowServerCursorMemory(benchmark::State &state)
{
    measurePeak(state, [](int limit, const std::function<void()> &sample) {
        TqcomGeneralHelper h;
        QString error;
        const QString table = QStringLiteral("UrgDnpy");
        QStringList cols = kColumns;
        QStringList order { QStringLiteral("iUrgEDPNo") };
        QStringList cond { QStringLiteral("iUrgEDPNo <= ?") };
        if (h.DoProcAlter(table, 0, 6, &cols, cols.size(), error) != 0
            || h.DoProcAlter(table, 0, 2, &order, 1, error) != 0
            || h.DoProcAlter(table, 0, 0, &cond, 1, { limit }, error) != 0)
            return -1;
        int rows = 0;
        QStringList row(kColumns.size());
        for (long r = h.DoProcAlter(table, 0, 8, &row, row.size(), error); r == 0;
             r = h.DoProcAlter(table, 0, 9, &row, row.size(), error)) {
            ++rows;
            sample();
        }
        return rows;
    });
}
BENCHMARK(BM_RowServerCursorMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
