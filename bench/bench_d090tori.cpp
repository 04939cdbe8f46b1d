// The deposit data import beside a plain loop inserting the same deposits
// (BenchPairs.h: alternating rounds, medians):
//
//   import_<N> / plain_insert_<N>   a collection file of N postal transfer
//       rows, each paying one credit sales slip of customer 000003, imported
//       through TD090Torikomi (business object, reconciliation, row
//       identity, both logs), against a loop that inserts the same deposit
//       headers and lines and marks the sales slips, one transaction a row,
//       with prepared statements. N = 100,000 (FDK_BENCH_ROWS).
//
// Run by hand: bench_d090tori (FDK_BENCH_ROUNDS rounds, 5 by default); on
// the server of FDK_BENCH_PG when it is set (BenchServer.h).

#include "base/Cp932.h"
#include "daily/D090/D090proc.h"
#include "daily/D090/D090tori.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "platform/text/CConvYmd.h"

#include <QFile>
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

constexpr qint64 kFirstUrg = 1000001;
std::unique_ptr<QTemporaryDir> folder;
int rows = 0;
QString importFile;

QSqlDatabase current()
{
    QString error;
    return TDbRegistry::instance().current(&error);
}

void exec(const QString &sql)
{
    QSqlQuery q(current());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void setUp()
{
    if (folder)
        return;
    rows = qEnvironmentVariableIsSet("FDK_BENCH_ROWS") ? qEnvironmentVariableIntValue("FDK_BENCH_ROWS")
                                                       : 100000;
    folder = std::make_unique<QTemporaryDir>();
    OpenSampleCompany(folder->filePath(QStringLiteral("data")));
    CConvYmd::SetNowDate(20240415);
    (void)TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.FD"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                        "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, "
                        "iSkyTkskEDPNo, mTtlKngk) SELECT i, 'U' || CAST(i AS TEXT), 20240401, 2, 3, 3, "
                        "1000 + i % 500 FROM n")
             .arg(kFirstUrg)
             .arg(kFirstUrg + rows - 1));
    QByteArray bytes;
    for (int i = 0; i < rows; ++i) {
        const qint64 urg = kFirstUrg + i;
        const QString no = QString::asprintf("1%07d01%07lld", 3, urg % 10000000);
        bytes += QStringLiteral("12,20240410,1230,059961,012345,,,%1,%2,%3,,,,20240413,x\r\n")
                     .arg(no.left(8), no.mid(8))
                     .arg(1000 + urg % 500)
                     .toLatin1();
    }
    importFile = folder->filePath(QStringLiteral("paid.csv"));
    QFile f(importFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("import file");
}

// No deposits and no reconciled sales slip, outside the timing.
void clear(benchmark::State &state)
{
    state.PauseTiming();
    exec(QStringLiteral("DELETE FROM NyknDnpyMs"));
    exec(QStringLiteral("DELETE FROM NyknDnpy"));
    exec(QStringLiteral("UPDATE UrgDnpy SET iKshkmZumi = 0 WHERE iKshkmZumi <> 0"));
    state.ResumeTiming();
}

void importRun(benchmark::State &state)
{
    setUp();
    TD090Proc proc;
    if (!proc.Init()) {
        state.SkipWithError("no logic object");
        return;
    }
    for (auto _ : state) {
        clear(state);
        TD090Torikomi tori(&proc, folder->path() + QLatin1Char('/'));
        tori.InitTorikomiStt();
        tori.SetOwnCompany(QStringLiteral("12345"), QStringLiteral("01"));
        tori.Stt().filePath = importFile;
        if (!tori.ExecTorikomi(QList<bool>(rows, true), nullptr) || tori.Count().yubin != rows) {
            state.SkipWithError("import");
            return;
        }
    }
}

// The same deposits as the import leaves them, inserted row by row.
void plainInsert(benchmark::State &state)
{
    setUp();
    QSqlDatabase db = current();
    for (auto _ : state) {
        clear(state);
        QSqlQuery head(db), line(db), mark(db);
        head.prepare(QStringLiteral(
            "INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, cTkskNm, "
            "iJshTntshEDPNo, iKshkmZumi, mTtlKngk, iMsGyouSu, iLstUpdU, dLstUpdDay, cTrkmKey) VALUES "
            "(?, ?, 20240413, 3, ?, 0, 1, ?, 1, 1, CURRENT_TIMESTAMP, ?)"));
        line.prepare(QStringLiteral("INSERT INTO NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, cBikou, "
                                    "iKshkmZumi, mKngk) VALUES (?, 1, 3, ?, 1, ?)"));
        mark.prepare(QStringLiteral("UPDATE UrgDnpy SET iKshkmZumi = 1 WHERE iUrgEDPNo = ?"));
        const QString name = QStringLiteral("株式会社サンプル");
        const QString bikou = QStringLiteral("コンビニ 入金【郵便振替】");
        for (int i = 0; i < rows; ++i) {
            const qint64 urg = kFirstUrg + i;
            const qlonglong amount = 1000 + urg % 500;
            DbTransaction tx(db);
            head.addBindValue(qlonglong(i + 1));
            head.addBindValue(QString::number(i + 1));
            head.addBindValue(name);
            head.addBindValue(amount);
            head.addBindValue(QString::number(urg));
            line.addBindValue(qlonglong(i + 1));
            line.addBindValue(bikou);
            line.addBindValue(amount);
            mark.addBindValue(qlonglong(urg));
            if (!tx.isActive() || !head.exec() || !line.exec() || !mark.exec() || !tx.commit()) {
                state.SkipWithError("insert");
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int result
        = RunBenchPairs(argc, argv, { { "import_100k", importRun, "plain_insert_100k", plainInsert } });
    TDbRegistry::instance().reset();
    folder.reset();
    return result;
}
