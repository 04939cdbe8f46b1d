// Reading 100,000 rows through the row server (DoProcAlter, sub-control 4
// loop, and the cursor steps 8/9) against the same rows through a plain
// prepared forward-only QSqlQuery. The row server may cost at most twice the
// plain query.

#include "platform/db/TDbRegistry.h"
#include "platform/db/TqcomGeneralHelper.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{

constexpr int kRows = 100000;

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
                .arg(kRows));
        // Reads come from the database file, not from the write-ahead log.
        if (!ok || (!server && !q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))))
            std::abort();
        return env;
    }();
    return *e;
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
            for (int i = 0; i < kColumns.size(); ++i)
                row[i] = q.value(i).toString();
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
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
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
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
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowServerCursor)->Unit(benchmark::kMillisecond);

} // namespace
