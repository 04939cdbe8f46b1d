// The backup at exit against a plain consistent copy of the same company
// database of about 200 MB:
//
//   BM_Backup             the program: online copy, check, cabinet,
//                         information block, atomic write
//   BM_OnlineBackupCab    SQLite's online backup of the open connection
//                         (sqlite3_backup_* on its own handle, all pages in
//                         one step) into a file, then that file in a
//                         cabinet with the program's compression (MSZIP);
//                         on the server: pg_dump of the company's schema in
//                         its custom format, then the same cabinet
//
// Every run of either side on SQLite ends by restoring its cabinet (the
// database expanded from it and opened) and comparing its rows and schema
// with the other side's (BenchSame.h); its memory (peak_MB) is held before
// that check.
//
// Run by hand: bench_backup (makes the database once in a temporary folder,
// or on the server named by FDK_BENCH_PG; FDK_BENCH_BACKUP_MB changes its
// size, on the server the size of its tables); the two run in alternation
// (BenchPairs.h).

#include <libgcab.h>

#include "BenchPairs.h"
#include "BenchSame.h"
#include "BenchServer.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbServerSettings.h"
#include "platform/db/TDbRegistry.h"
#include "platform/files/TUtyCab.h"
#include "platform/managers/TNameMgr.h"
#include "shell/Bkupdump.h"
#include "shell/Bkupproc.h"
#include "shell/InstallEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

struct Company {
    QTemporaryDir dir;
    QString name;
    QString file;
    bool onServer = false;
    // The database file's size, or on the server the size of its tables.
    qint64 size(const QSqlDatabase &db) const
    {
        if (!onServer)
            return QFileInfo(file).size();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT pg_total_relation_size('benchfill')")) || !q.next())
            qFatal("size of the tables");
        return q.value(0).toLongLong();
    }
    Company()
    {
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(dir.filePath(QStringLiteral("data")));
        onServer = UseBenchServer({ r.manageDbName(), QStringLiteral("FDK_SAMPLE01") });
        QString error;
        if (!dbschema::firstStart(&error, &name))
            qFatal("sample company: %s", qPrintable(error));
        DbLogin l;
        l.database = name;
        l.userCode = 1;
        r.setLogin(l);
        TNameMgr::Instance()->SetName(nameidx::UserFolder, dir.filePath(QStringLiteral("home/")));
        file = r.filePath(name);
        const qint64 target
            = qgetenv("FDK_BENCH_BACKUP_MB").isEmpty() ? 200 : qgetenv("FDK_BENCH_BACKUP_MB").toLongLong();
        QSqlDatabase db = r.open(name, &error);
        QSqlQuery q(db);
        q.exec(QStringLiteral(
            "CREATE TABLE BenchFill (iNo INTEGER PRIMARY KEY, cText VARCHAR(400), mAmount NUMERIC(19,4))"));
        int n = 0;
        while (size(db) < target * 1024 * 1024) {
            q.exec(QStringLiteral("BEGIN"));
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO BenchFill (iNo, cText, mAmount) VALUES (?, ?, ?)"));
            for (int i = 0; i < 20000; ++i, ++n) {
                ins.addBindValue(n);
                ins.addBindValue(QStringLiteral("得意先%1 商品%2 数量%3 備考：%4")
                                     .arg(n % 5000)
                                     .arg(n % 777)
                                     .arg(n % 13)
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

// The database in a backup file restored: the cabinet found in the file
// (after the program's information block), its member expanded and opened;
// the digest of its schema and rows compared with the other side's.
void checkRestored(benchmark::State &state, const Company &c, const QString &backup, const QString &member,
    const char *side)
{
    QFile in(backup);
    if (!in.open(QIODevice::ReadOnly)) {
        state.SkipWithError("backup not readable");
        return;
    }
    const QByteArray bytes = in.readAll();
    const qsizetype at = bytes.indexOf("MSCF");
    const QString cab = c.dir.filePath(QStringLiteral("restore.cab"));
    const QString folder = c.dir.filePath(QStringLiteral("restore"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile out(cab);
    QStringList written;
    QString error;
    if (at < 0 || !out.open(QIODevice::WriteOnly) || out.write(bytes.mid(at)) < 0 || !out.flush()
        || TUtyCab::ExpandCabFaile(cab, folder, { member }, &written, &error) != 0 || written.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("restore failed: ") + error));
        return;
    }
    out.close();
    QByteArray digest;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("restored"));
        db.setDatabaseName(folder + u'/' + written.first());
        if (!db.open()) {
            state.SkipWithError("restored database not opened");
            return;
        }
        digest = benchsame::rowsDigest(db,
            { QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"),
                QStringLiteral("SELECT * FROM BenchFill ORDER BY iNo") },
            [](const QSqlField &) { return false; });
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restored"));
    QDir(folder).removeRecursively();
    QFile::remove(cab);
    (void)benchsame::check(state, "backup", side, digest);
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
    benchmem::holdPeak(); // the backup's memory, not the check's copies of its file
    QString error;
    state.counters["db_MB"] = double(c.size(TDbRegistry::instance().open(c.name, &error))) / 1048576;
    state.counters["backup_MB"] = double(QFileInfo(dest).size()) / 1048576;
    if (!c.onServer)
        checkRestored(state, c, dest, c.name + QStringLiteral(".sqlite"), "BM_Backup");
}

// The database of the open connection copied page by page into target.
bool onlineCopy(sqlite3 *source, const QByteArray &target)
{
    sqlite3 *dst = nullptr;
    bool ok = sqlite3_open(target.constData(), &dst) == SQLITE_OK;
    if (ok) {
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", source, "main");
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        ok = b && sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    sqlite3_close(dst);
    return ok;
}

// The file as the one member of an MSZIP cabinet at cab.
bool cabinet(const QByteArray &file, const QByteArray &cab)
{
    GCabCabinet *cabinet = gcab_cabinet_new();
    GCabFolder *folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GFile *in = g_file_new_for_path(file.constData());
    GFile *out = g_file_new_for_path(cab.constData());
    GCabFile *member = gcab_file_new_with_file("BENCH.sqlite", in);
    GFileOutputStream *os = g_file_replace(out, nullptr, FALSE, G_FILE_CREATE_PRIVATE, nullptr, nullptr);
    bool ok = os && gcab_folder_add_file(folder, member, FALSE, nullptr, nullptr)
        && gcab_cabinet_add_folder(cabinet, folder, nullptr)
        && gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(os), nullptr, nullptr, nullptr, nullptr);
    if (os) {
        ok = g_output_stream_close(G_OUTPUT_STREAM(os), nullptr, nullptr) && ok;
        g_object_unref(os);
    }
    for (gpointer o : { gpointer(member), gpointer(out), gpointer(in), gpointer(folder), gpointer(cabinet) })
        g_object_unref(o);
    return ok;
}

// The company's schema dumped by pg_dump in its custom format into target,
// on the bench server.
bool serverDump(const QString &dbName, const QString &target)
{
    const DbServer server = TDbRegistry::instance().server();
    const QString schema = TDbRegistry::instance().backend().ownDatabaseAlias(dbName);
    QProcess dump;
    dump.setProgram(bkupdump::ClientFolder() + QStringLiteral("/pg_dump"));
    QStringList args { QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
        QStringLiteral("--schema=") + schema, QStringLiteral("--file=") + target,
        QStringLiteral("--host=") + server.host, QStringLiteral("--port=") + QString::number(server.port),
        QStringLiteral("--dbname=") + server.database };
    if (!server.user.isEmpty())
        args << QStringLiteral("--username=") + server.user;
    dump.setArguments(args);
    dump.start();
    return dump.waitForFinished(-1) && dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0;
}

void BM_OnlineBackupCab(benchmark::State &state)
{
    Company &c = company();
    QString error;
    const QSqlDatabase db = TDbRegistry::instance().open(c.name, &error);
    const QVariant handle = db.driver()->handle();
    const QByteArray image = QFile::encodeName(c.dir.filePath(QStringLiteral("online.sqlite")));
    const QByteArray cab = QFile::encodeName(c.dir.filePath(QStringLiteral("online.cab")));
    if (c.onServer) {
        for (auto _ : state) {
            QFile::remove(QFile::decodeName(image));
            if (!serverDump(c.name, QFile::decodeName(image)) || !cabinet(image, cab))
                state.SkipWithError("pg_dump or cabinet failed");
            QFile::remove(QFile::decodeName(image));
        }
        benchmem::holdPeak();
        state.counters["cab_MB"] = double(QFileInfo(QFile::decodeName(cab)).size()) / 1048576;
        return;
    }
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        state.SkipWithError("not an embedded database");
        return;
    }
    sqlite3 *source = *static_cast<sqlite3 *const *>(handle.data());
    for (auto _ : state) {
        QFile::remove(QFile::decodeName(image));
        if (!onlineCopy(source, image) || !cabinet(image, cab))
            state.SkipWithError("online backup or cabinet failed");
        QFile::remove(QFile::decodeName(image));
    }
    benchmem::holdPeak();
    state.counters["cab_MB"] = double(QFileInfo(QFile::decodeName(cab)).size()) / 1048576;
    checkRestored(state, c, QFile::decodeName(cab), QStringLiteral("BENCH.sqlite"), "BM_OnlineBackupCab");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchPairs(
        argc, argv, { { "BM_Backup", BM_Backup, "BM_OnlineBackupCab", BM_OnlineBackupCab } });
}
