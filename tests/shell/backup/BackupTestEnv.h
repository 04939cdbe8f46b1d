#pragma once
// The shell's private installation plus what a backup test needs: the
// sample company, a fixed clock, and a reader of backup files that shares
// no code with the writer (libsodium for the password, the gcab program for
// the cabinet, the engine's integrity check for the database file, or
// pg_restore into a database of its own for a server's dump).

#include "base/Cp932.h"
#include "shell/Bkupdump.h"
#include "shell/Bkupproc.h"
#include "tests/shell/ShellTestEnv.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sodium.h>

namespace backuptest
{

// Decrypts a payload written with a password; empty on any failure.
inline QByteArray Decrypt(const QByteArray &enc, const QString &password)
{
    if (sodium_init() < 0)
        return {};
    const int tag = 8, salt = crypto_pwhash_SALTBYTES, hdr = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
    if (enc.size() < tag + salt + 16 + hdr || !enc.startsWith("FDKSS01\n"))
        return {};
    const auto *p = reinterpret_cast<const unsigned char *>(enc.constData());
    auto le64 = [](const unsigned char *b) {
        unsigned long long v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    };
    const unsigned long long ops = le64(p + tag + salt);
    const unsigned long long mem = le64(p + tag + salt + 8);
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    const QByteArray pw = password.toUtf8();
    if (crypto_pwhash(key, sizeof key, pw.constData(), pw.size(), p + tag, ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    crypto_secretstream_xchacha20poly1305_state st;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&st, p + tag + salt + 16, key) != 0)
        return {};
    QByteArray out;
    qsizetype pos = tag + salt + 16 + hdr;
    const qsizetype chunk = 65536 + crypto_secretstream_xchacha20poly1305_ABYTES;
    unsigned char tagOut = 0;
    while (tagOut != crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
        const qsizetype n = qMin(chunk, enc.size() - pos);
        if (n < qsizetype(crypto_secretstream_xchacha20poly1305_ABYTES))
            return {};
        QByteArray plain(n, '\0');
        unsigned long long plen = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&st, reinterpret_cast<unsigned char *>(plain.data()), &plen,
                &tagOut, p + pos, n, nullptr, 0)
            != 0)
            return {};
        out.append(plain.constData(), qsizetype(plen));
        pos += n;
    }
    return pos == enc.size() ? out : QByteArray();
}

// Unpacks a cabinet with the gcab program; the one member's path, or empty.
inline QString ExtractCab(const QString &cab, const QString &folder)
{
    QProcess p;
    p.start(QStringLiteral("gcab"), { QStringLiteral("-x"), QStringLiteral("-C"), folder, cab });
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

// Row counts of every table of the connection's database (on the server:
// of the schema), names in lower case; false when they cannot be read.
inline bool CountTables(QSqlDatabase db, const QString &schema, QMap<QString, int> *counts)
{
    QSqlQuery t(db);
    if (schema.isEmpty()) {
        if (!t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
            return false;
    } else {
        t.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = ? "
                                 "AND table_type = 'BASE TABLE' ORDER BY table_name"));
        t.addBindValue(schema);
        if (!t.exec())
            return false;
    }
    QStringList tables;
    while (t.next())
        tables << t.value(0).toString();
    for (const QString &table : tables) {
        const QString quoted = schema.isEmpty() ? QStringLiteral("\"%1\"").arg(table)
                                                : QStringLiteral("%1.\"%2\"").arg(schema, table);
        QSqlQuery c(db);
        if (!c.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoted)) || !c.next())
            return false;
        (*counts)[table.toLower()] = c.value(0).toInt();
    }
    return !tables.isEmpty();
}

// The server's dump restored by pg_restore into a database of its own, then
// counted; the database goes again afterwards.
inline bool RestoreDumpAndCount(const QString &dump, QMap<QString, int> *counts)
{
    fdktest::ServerDatabase target;
    QString error;
    if (!target.create(&error))
        return false;
    const DbServer s = target.server();
    QProcess p;
    p.start(bkupdump::ClientFolder() + QStringLiteral("/pg_restore"),
        { QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--host=") + s.host,
            QStringLiteral("--port=") + QString::number(s.port), QStringLiteral("--username=") + s.user,
            QStringLiteral("--dbname=") + s.database, dump });
    bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString name = QStringLiteral("restored-dump");
    if (ok) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setDatabaseName(s.database);
        ok = db.open() && CountTables(db, QStringLiteral("fdk_sample01"), counts);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    target.drop();
    return ok;
}

// True when the restored payload is a whole database of the test's engine:
// a database file that passes the integrity check, or a server dump that
// pg_restore takes. *counts gets every table's row count.
inline bool OpenAndCount(const QString &file, QMap<QString, int> *counts)
{
    if (fdktest::OnServer())
        return RestoreDumpAndCount(file, counts);
    const QString name = QStringLiteral("verify-%1").arg(quintptr(counts));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
                && q.value(0).toString() == "ok";
            ok = CountTables(db, QString(), counts) && ok;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Restores a backup file into folder: the database file's path, or empty when it does not restore.
inline QString Restore(const QString &backup, const QString &password, const QString &folder, QByteArray *block)
{
    QFile f(backup);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (all.size() <= TBkupProc::kInfoSize)
        return {};
    if (block)
        *block = all.left(TBkupProc::kInfoSize);
    QByteArray payload = all.mid(TBkupProc::kInfoSize);
    if (payload.startsWith("FDKSS01\n")) {
        payload = Decrypt(payload, password);
        if (payload.isEmpty())
            return {};
    }
    QDir().mkpath(folder);
    if (payload.startsWith("MSCF")) {
        const QString cab = folder + QStringLiteral("/payload.cab");
        QFile out(cab);
        if (!out.open(QIODevice::WriteOnly) || out.write(payload) != payload.size())
            return {};
        out.close();
        const QString into = folder + QStringLiteral("/x");
        QDir().mkpath(into);
        return ExtractCab(cab, into);
    }
    const QString db = folder + QStringLiteral("/raw.payload");
    QFile out(db);
    if (!out.open(QIODevice::WriteOnly) || out.write(payload) != payload.size())
        return {};
    return db;
}

// A zero-ended text of the block.
inline QString BlockText(const QByteArray &block, int offset, int size)
{
    const QByteArray slot = block.mid(offset, size);
    const int end = slot.indexOf('\0');
    return cp932::decode(end < 0 ? slot : slot.left(end));
}

} // namespace backuptest

class BackupTestEnv : public ShellTestEnv
{
protected:
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        MakeDatabases();
        TBkupProc::Now = [] { return QDateTime(QDate(2024, 1, 15), QTime(10, 30)); };
    }

    void TearDown() override
    {
        TBkupProc::Now = [] { return QDateTime::currentDateTime(); };
        ShellTestEnv::TearDown();
    }

    // The sample company's record, filled as the driver fills it.
    StKshInfo Record()
    {
        StKshInfo rec;
        rec.cDbNm = QStringLiteral("FDK_SAMPLE01");
        TBkupProc proc;
        QString error;
        EXPECT_TRUE(proc.GetKshInfo(rec, error)) << error.toStdString();
        return rec;
    }

    // Row counts of the sample company's tables as they are now.
    QMap<QString, int> SourceCounts()
    {
        QMap<QString, int> counts;
        if (fdktest::OnServer())
            EXPECT_TRUE(backuptest::CountTables(Company(), QStringLiteral("fdk_sample01"), &counts));
        else
            EXPECT_TRUE(backuptest::OpenAndCount(
                TDbRegistry::instance().filePath(QStringLiteral("FDK_SAMPLE01")), &counts));
        return counts;
    }
};
