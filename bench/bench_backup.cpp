// The backup at exit against the plain tools on the same file: a company
// database of about 200 MB backed up (consistent copy, check, cabinet,
// atomic write), copied with cp, and compressed with gzip.
//
// Run by hand: bench_backup (makes the database once in a temporary folder;
// FDK_BENCH_BACKUP_MB changes its size).

#include "platform/db/DbSchema.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "shell/Bkupproc.h"
#include "shell/InstallEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace
{

struct Company {
    QTemporaryDir dir;
    QString name;
    QString file;
    Company()
    {
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(dir.filePath(QStringLiteral("data")));
        QString error;
        if (!dbschema::firstStart(&error, &name))
            qFatal("sample company: %s", qPrintable(error));
        DbLogin l;
        l.database = name;
        l.userCode = 1;
        r.setLogin(l);
        TNameMgr::Instance()->SetName(nameidx::UserFolder, dir.filePath(QStringLiteral("home/")));
        file = r.filePath(name);
        const qint64 target = qgetenv("FDK_BENCH_BACKUP_MB").isEmpty() ? 200 : qgetenv("FDK_BENCH_BACKUP_MB").toLongLong();
        QSqlDatabase db = r.open(name, &error);
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE BenchFill (iNo INTEGER PRIMARY KEY, cText VARCHAR(400), mAmount NUMERIC(19,4))"));
        int n = 0;
        while (QFileInfo(file).size() < target * 1024 * 1024) {
            q.exec(QStringLiteral("BEGIN"));
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO BenchFill (iNo, cText, mAmount) VALUES (?, ?, ?)"));
            for (int i = 0; i < 20000; ++i, ++n) {
                ins.addBindValue(n);
                ins.addBindValue(QStringLiteral("得意先%1 商品%2 数量%3 備考：%4").arg(n % 5000).arg(n % 777).arg(n % 13)
                                     .arg(QString::number(quint64(n) * 2654435761u, 36).repeated(6)));
                ins.addBindValue(double(n % 100000) / 4);
                ins.exec();
            }
            q.exec(QStringLiteral("COMMIT"));
        }
    }
};

Company &company()
{
    static Company c;
    return c;
}

void runTool(const QString &shell)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), shell });
    p.waitForFinished(-1);
}

void BM_Backup(benchmark::State &state)
{
    Company &c = company();
    StKshInfo rec;
    rec.cDbNm = c.name;
    const QString dest = c.dir.filePath(QStringLiteral("backup.frontpro"));
    for (auto _ : state) {
        TBkupProc proc;
        QString error;
        int fast = 0;
        if (!proc.BackupDatabase(0, dest, rec, 1, fast, QString(), error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["db_MB"] = double(QFileInfo(c.file).size()) / 1048576;
    state.counters["backup_MB"] = double(QFileInfo(dest).size()) / 1048576;
}

void BM_Cp(benchmark::State &state)
{
    Company &c = company();
    const QString dest = c.dir.filePath(QStringLiteral("copy.sqlite"));
    for (auto _ : state)
        runTool(QStringLiteral("cp '%1' '%2'").arg(c.file, dest));
}

void BM_Gzip(benchmark::State &state)
{
    Company &c = company();
    const QString dest = c.dir.filePath(QStringLiteral("copy.gz"));
    for (auto _ : state)
        runTool(QStringLiteral("gzip -c '%1' > '%2'").arg(c.file, dest));
    state.counters["gzip_MB"] = double(QFileInfo(dest).size()) / 1048576;
}

} // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Gzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
