// Reading 100,000 rows (FDK_BENCH_ROWS) through the row server (DoProcAlter, sub-control 4
// loop, and the cursor steps 8/9) against the same rows read on the engine's
// own handle (a prepared statement stepped on SQLite, one result of libpq on
// the server) and written as the same texts (the row server renders amounts
// and stored time stamps). Every side hashes each row's texts and compares
// the digest with the other sides' (BenchSame.h). Goal: at most 1.25 times
// the plain read. Each reading pairs with the plain read in alternating
// rounds (BenchPairs.h: FDK_BENCH_ROUNDS rounds, medians, each side's peak
// memory). BM_RowServerLookUp / BM_PlainLookUp: look-ups by key (see there).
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
#include <QCryptographicHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "BenchPairs.h"
#include "BenchSame.h"
#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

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

// The texts the row server hands out, written plainly from the engine's
// texts of these columns: the amount with at most four decimals and no
// trailing zeros, the stored time stamp as yyyymmdd hh:mm:ss.zzz.
void plainRow(const char *const *v, QStringList &row)
{
    row[0] = QString::fromUtf8(v[0]);
    row[1] = QString::fromUtf8(v[1]);
    row[2] = QString::fromUtf8(v[2]);
    row[3] = QString::fromUtf8(v[3]);
    QString amount = QString::number(std::strtod(v[4], nullptr), 'f', 4);
    while (amount.endsWith(u'0'))
        amount.chop(1);
    if (amount.endsWith(u'.'))
        amount.chop(1);
    row[4] = amount;
    const QString t = QString::fromUtf8(v[5]);
    const QStringView w(t);
    QString stamp;
    stamp.reserve(21);
    stamp.append(w.sliced(0, 4)).append(w.sliced(5, 2)).append(w.sliced(8, 2)).append(u' ');
    stamp.append(w.sliced(11, 8)).append(u'.').append(w.sliced(20, 3));
    row[5] = stamp;
}

const char kSelect[] = "SELECT iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, cTkskNm, mTtlKngk, dLstUpdDay "
                       "FROM UrgDnpy ORDER BY iUrgEDPNo";

// The rows of kSelect read on the engine's own handle, each handed to `row`
// as its six texts; the row count, or -1.
int plainRead(const QSqlDatabase &db, const std::function<void(const char *const *)> &row)
{
    const QVariant h = db.driver()->handle();
    int rows = 0;
    if (db.driverName() == QLatin1String("QPSQL")) {
        PGconn *c = *static_cast<PGconn *const *>(h.data());
        PGresult *r = PQexecParams(c, kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            return -1;
        }
        const char *v[6];
        for (rows = 0; rows < PQntuples(r); ++rows) {
            for (int i = 0; i < 6; ++i)
                v[i] = PQgetvalue(r, rows, i);
            row(v);
        }
        PQclear(r);
        return rows;
    }
    sqlite3 *c = *static_cast<sqlite3 *const *>(h.data());
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(c, kSelect, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    const char *v[6];
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < 6; ++i) {
            const unsigned char *t = sqlite3_column_text(st, i);
            v[i] = t ? reinterpret_cast<const char *>(t) : "";
        }
        row(v);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// The texts of every row a side read, hashed as they come.
struct RowsDigest {
    QCryptographicHash hash { QCryptographicHash::Sha1 };
    void add(const QStringList &row) { hash.addData(row.join(u'\t').append(u'\n').toUtf8()); }
    void check(benchmark::State &state, const char *side, const char *pair = "row server")
    {
        (void)benchsame::check(state, pair, side, hash.result());
    }
};

void BM_PlainPreparedQuery(benchmark::State &state)
{
    QSqlDatabase db = env().db;
    for (auto _ : state) {
        RowsDigest digest;
        QStringList row(kColumns.size());
        const int rows = plainRead(db, [&](const char *const *v) {
            plainRow(v, row);
            digest.add(row);
        });
        if (rows != rowCount())
            state.SkipWithError("wrong row count");
        else
            digest.check(state, "BM_PlainPreparedQuery");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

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
        RowsDigest digest;
        QStringList row(kColumns.size());
        while (h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 4, &row, row.size(), error) == 0) {
            digest.add(row);
            ++rows;
        }
        if (rows != rowCount())
            state.SkipWithError("wrong row count");
        else
            digest.check(state, "BM_RowServerNextRow");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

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
        RowsDigest digest;
        QStringList row(kColumns.size());
        long r = h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 8, &row, row.size(), error);
        while (r == 0) {
            digest.add(row);
            ++rows;
            r = h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 9, &row, row.size(), error);
        }
        if (rows != rowCount())
            state.SkipWithError("wrong row count");
        else
            digest.check(state, "BM_RowServerCursor");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

// Look-ups by key (FDK_BENCH_LOOKUPS, 20,000 a round), keys spread over
// the table: the row server (a helper per look-up, as the callers make
// them: the columns, the key's condition, step 3) against the same
// statement kept on the engine's own handle (an sqlite3_stmt reset and
// bound again; on the server a statement prepared once, run with the key),
// each row written as the row server's texts. Goal: at most 1.5 times the plain one.
int lookUpCount()
{
    static const int n = [] {
        const int v = qEnvironmentVariableIntValue("FDK_BENCH_LOOKUPS");
        return v > 0 ? v : 20000;
    }();
    return n;
}

int lookUpKey(int i)
{
    return 1 + int((qint64(i) * 7919) % rowCount());
}

const char kLookUp[] = "SELECT iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, cTkskNm, mTtlKngk, dLstUpdDay "
                       "FROM UrgDnpy WHERE iUrgEDPNo = ";

void BM_RowServerLookUp(benchmark::State &state)
{
    env();
    const QString table = QStringLiteral("UrgDnpy");
    for (auto _ : state) {
        RowsDigest digest;
        QStringList row(kColumns.size());
        for (int i = 0; i < lookUpCount(); ++i) {
            TqcomGeneralHelper h;
            QString error;
            QStringList cols = kColumns;
            QStringList cond { QStringLiteral("(iUrgEDPNo = ?)") };
            if (h.DoProcAlter(table, 0, 6, &cols, cols.size(), error) != 0
                || h.DoProcAlter(table, 0, 0, &cond, 1, { lookUpKey(i) }, error) != 0
                || h.DoProcAlter(table, 0, 3, &row, row.size(), error) != 0) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            digest.add(row);
        }
        digest.check(state, "BM_RowServerLookUp", "look-up by key");
    }
    state.SetItemsProcessed(state.iterations() * lookUpCount());
}

void BM_PlainLookUp(benchmark::State &state)
{
    QSqlDatabase db = env().db;
    const QVariant h = db.driver()->handle();
    const bool server = db.driverName() == QLatin1String("QPSQL");
    sqlite3_stmt *st = nullptr;
    PGconn *c = nullptr;
    if (server) {
        c = *static_cast<PGconn *const *>(h.data());
        PGresult *r
            = PQprepare(c, "fdk_bench_lookup", (QByteArray(kLookUp) + "$1::integer").constData(), 1, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) {
            state.SkipWithError("prepare");
            return;
        }
    } else if (sqlite3_prepare_v2(*static_cast<sqlite3 *const *>(h.data()),
                   (QByteArray(kLookUp) + '?').constData(), -1, &st, nullptr)
        != SQLITE_OK) {
        state.SkipWithError("prepare");
        return;
    }
    for (auto _ : state) {
        RowsDigest digest;
        QStringList row(kColumns.size());
        bool ok = true;
        for (int i = 0; ok && i < lookUpCount(); ++i) {
            const char *v[6];
            if (server) {
                const QByteArray key = QByteArray::number(lookUpKey(i));
                const char *param = key.constData();
                PGresult *r = PQexecPrepared(c, "fdk_bench_lookup", 1, &param, nullptr, nullptr, 0);
                ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
                if (ok) {
                    for (int k = 0; k < 6; ++k)
                        v[k] = PQgetvalue(r, 0, k);
                    plainRow(v, row);
                }
                PQclear(r);
            } else {
                sqlite3_bind_int(st, 1, lookUpKey(i));
                ok = sqlite3_step(st) == SQLITE_ROW;
                if (ok) {
                    for (int k = 0; k < 6; ++k) {
                        const unsigned char *t = sqlite3_column_text(st, k);
                        v[k] = t ? reinterpret_cast<const char *>(t) : "";
                    }
                    plainRow(v, row);
                }
                sqlite3_reset(st);
            }
            if (ok)
                digest.add(row);
        }
        if (!ok) {
            state.SkipWithError("look-up");
            break;
        }
        digest.check(state, "BM_PlainLookUp", "look-up by key");
    }
    state.SetItemsProcessed(state.iterations() * lookUpCount());
    if (server)
        PQclear(PQexec(c, "DEALLOCATE fdk_bench_lookup"));
    else
        sqlite3_finalize(st);
}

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
        QByteArray texts[6];
        const char *v[6];
        while (q.next()) {
            for (int i = 0; i < 6; ++i) {
                texts[i] = q.value(i).toString().toUtf8();
                v[i] = texts[i].constData();
            }
            plainRow(v, row);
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

int main(int argc, char **argv)
{
    return RunBenchPairs(argc, argv,
        { { "BM_RowServerNextRow", BM_RowServerNextRow, "BM_PlainPreparedQuery", BM_PlainPreparedQuery },
            { "BM_RowServerCursor", BM_RowServerCursor, "BM_PlainPreparedQuery", BM_PlainPreparedQuery },
            { "BM_RowServerLookUp", BM_RowServerLookUp, "BM_PlainLookUp", BM_PlainLookUp } });
}
