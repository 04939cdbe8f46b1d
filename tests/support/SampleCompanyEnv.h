#pragma once
// The common ground of the database test fixtures: a private temporary
// folder, the connection registry pointed at a data folder inside it, the
// databases made through the one creation path (one by name, or the
// management database and the sample company of the first start), a login,
// the process-wide data managers released around every test, and statements
// with bound values.
//
// A folder's own fixture derives from SampleCompanyEnv and keeps its extras
// (its own schema, settings, windows) to itself.

#include "platform/db/DbQuery.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbServerSettings.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/managers/TGngMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/managers/TUserMgr.h"
#include "platform/managers/TWndInfMgr.h"
#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l.at(i).toStdString() << '"';
    *os << '}';
}

namespace fdktest
{

// The managers that keep rows of the company database between calls.
inline void ReleaseDataManagers()
{
    TCmpMgr::Release();
    TDBCommon::Release();
    TEnvMgr::Release();
    TGngMgr::Release();
    TOPLogger::Release();
    TTaxMgr::Release();
    TUserMgr::Release();
    TWndInfMgr::Release();
}

// The PostgreSQL server of the test run: FDK_TEST_PG="host=<socket folder or
// host> port=<n> user=<name> dbname=<maintenance database>" (what
// scripts/pg-test-cluster.sh prints). Without it the tests run on SQLite only.
inline DbServer TestServer()
{
    const QString spec = qEnvironmentVariable("FDK_TEST_PG");
    if (spec.trimmed().isEmpty())
        return DbServer();
    DbServer base;
    base.database = QStringLiteral("postgres");
    return dbserversettings::fromConnectionText(spec, base);
}

inline bool OnServer()
{
    return TestServer().isSet();
}

// For a test of the embedded engine's files (headers, permissions, PRAGMAs, locks).
#define FDK_EMBEDDED_ONLY()                                                                            \
    do {                                                                                               \
        if (fdktest::OnServer())                                                                       \
            GTEST_SKIP() << "a test of the embedded engine's files";                                   \
    } while (0)

// The maintenance connection of the test server (one per process).
inline QSqlDatabase AdminConnection(const DbServer &s)
{
    const QString name = QStringLiteral("fdktest/admin");
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name);
        if (db.isOpen())
            return db;
    }
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setDatabaseName(s.database);
    if (db.open())
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
    return db;
}

// From version 15 a new database is written through the log by default,
// several times slower than copying the template's files (a test cluster
// runs without fsync).
inline QString FileCopy(QSqlDatabase admin)
{
    QSqlQuery q(admin);
    const bool files = q.exec(QStringLiteral("SHOW server_version_num")) && q.next() && q.value(0).toInt() >= 150000;
    return files ? QStringLiteral(" STRATEGY FILE_COPY") : QString();
}

// An empty database with the byte order of codes.
inline QString CreateSql(QSqlDatabase admin, const QString &name, const QString &from = QStringLiteral("template0"))
{
    return QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'%3")
        .arg(name, from, FileCopy(admin));
}

// A private PostgreSQL database for one test: made from template0 with the
// byte order of codes, dropped at the end of the test.
class ServerDatabase
{
public:
    // Creates the database; false with the reason when the server refuses.
    bool create(QString *error)
    {
        static int counter = 0;
        const DbServer s = TestServer();
        m_name = QStringLiteral("fdk_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        QSqlDatabase admin = AdminConnection(s);
        if (!admin.isOpen()) {
            *error = admin.lastError().text();
            return false;
        }
        QSqlQuery q(admin);
        (void)q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        if (!q.exec(CreateSql(admin, m_name))) {
            *error = q.lastError().text();
            m_name.clear();
            return false;
        }
        return true;
    }

    // The server setting of the registry for this database.
    DbServer server() const
    {
        DbServer s = TestServer();
        s.database = m_name;
        return s;
    }

    void drop()
    {
        if (m_name.isEmpty())
            return;
        QSqlDatabase admin = AdminConnection(TestServer());
        QSqlQuery q(admin);
        (void)q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        m_name.clear();
    }

private:
    QString m_name;
};

// The login TQcomConn hands out; userName is left empty unless given.
inline void LogIn(const QString &database, qint16 user, const QString &userName = QString())
{
    DbLogin login;
    login.database = database;
    login.user = userName;
    login.userCode = user;
    TDbRegistry::instance().setLogin(login);
}

// Runs a statement with bound values; false, and the driver's text in
// *error, when it fails. Asserts nothing: callers that expect a failure use it.
inline bool RunSql(
    QSqlDatabase db, const QString &sql, const QVariantList &values = {}, QString *error = nullptr)
{
    QSqlQuery q(db);
    const bool ok = dbquery::run(q, sql, values);
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

// RunSql that reports a failure as a test failure.
inline bool ExpectSql(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QString error;
    const bool ok = RunSql(db, sql, values, &error);
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << error.toStdString();
    return ok;
}

// The first value of the first row; invalid when the statement fails or finds nothing.
inline QVariant ScalarSql(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!dbquery::run(q, sql, values) || !q.next())
        return QVariant();
    return q.value(0);
}

// The first start's databases on the test server, made once a cluster and
// copied into the test's own database, which must be untouched: the schema
// steps cost the server about half a second a test. False (nothing changed)
// where the copy cannot be taken; the caller then runs the first start.
inline QString SampleTemplateName()
{
    const TDbRegistry &r = TDbRegistry::instance();
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(r.manageDbName().toUtf8());
    QStringList files;
    QDirIterator it(r.schemaRoot(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &f : std::as_const(files)) {
        QFile file(f);
        h.addData(f.toUtf8());
        if (file.open(QIODevice::ReadOnly))
            h.addData(file.readAll());
    }
    return QStringLiteral("fdk_tpl_") + QString::fromLatin1(h.result().toHex().left(16));
}

// The server's sessions on a database.
inline int Sessions(const QSqlDatabase &admin, const QString &database)
{
    return ScalarSql(admin, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ?"), { database })
        .toInt();
}

inline bool SampleFromTemplate(QString *company)
{
    TDbRegistry &r = TDbRegistry::instance();
    const DbServer own = r.server();
    QSqlDatabase admin = AdminConnection(TestServer());
    if (!own.isSet() || !SqlDialect::isIdentifier(own.database) || !admin.isOpen()
        || Sessions(admin, own.database) != 0)
        return false;
    const QString tpl = SampleTemplateName();
    constexpr int kLock = 81310;
    if (!RunSql(admin, QStringLiteral("SELECT pg_advisory_lock(?)"), { kLock }))
        return false;
    struct Unlock {
        QSqlDatabase db;
        ~Unlock() { RunSql(db, QStringLiteral("SELECT pg_advisory_unlock(?)"), { kLock }); }
    } unlock { admin };
    QString made = ScalarSql(admin,
        QStringLiteral("SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = ?"), { tpl })
                       .toString();
    if (made.isEmpty()) {
        const QString build = QStringLiteral("fdk_tplb_%1").arg(QCoreApplication::applicationPid());
        RunSql(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(build));
        if (!RunSql(admin, CreateSql(admin, build)))
            return false;
        DbServer b = own;
        b.database = build;
        r.setServer(b);
        QString error, name;
        const bool ok = dbschema::firstStart(&error, &name) && SqlDialect::isIdentifier(name);
        r.setServer(own); // closes the builder's connections
        // A closed connection's server process ends a moment later.
        for (int i = 0; i < fdktest::kPatienceMs / 50 && Sessions(admin, build) != 0; ++i)
            QThread::msleep(50);
        if (!ok || !RunSql(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(build, tpl))
            || !RunSql(admin, QStringLiteral("COMMENT ON DATABASE %1 IS '%2'").arg(tpl, name))) {
            RunSql(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(build));
            return false;
        }
        made = name;
    }
    if (!RunSql(admin, QStringLiteral("DROP DATABASE %1").arg(own.database)))
        return false;
    if (!RunSql(admin, CreateSql(admin, own.database, tpl))) {
        RunSql(admin, CreateSql(admin, own.database)); // empty again for the first start
        return false;
    }
    *company = made;
    return true;
}

} // namespace fdktest

class SampleCompanyEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        fdktest::ReleaseDataManagers();
        TDbRegistry::instance().reset();
        if (fdktest::OnServer()) {
            QString error;
            ASSERT_TRUE(m_server.create(&error)) << error.toStdString();
            TDbRegistry::instance().setServer(m_server.server());
        }
    }

    void TearDown() override
    {
        fdktest::ReleaseDataManagers();
        TDbRegistry::instance().reset();
        m_server.drop();
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // The registry's data folder (default: "data" in the temporary folder).
    void UseDataFolder(const QString &folder = QString(), int busyTimeoutMs = 200)
    {
        TDbRegistry &r = TDbRegistry::instance();
        r.setDataFolder(folder.isEmpty() ? path(QStringLiteral("data")) : folder);
        r.setBusyTimeout(busyTimeoutMs);
    }

    // A database from the schema files and seed rows.
    static void CreateDatabase(const QString &name)
    {
        QString error;
        ASSERT_TRUE(TDbRegistry::instance().create(name, &error).isValid())
            << name.toStdString() << ": " << error.toStdString();
    }

    // The management database and the sample company, as the first start
    // makes them; the company's database name goes to *made.
    static void MakeSampleCompany(QString *made = nullptr)
    {
        QString error, name;
        if (fdktest::OnServer() && fdktest::SampleFromTemplate(&name)) {
            if (made)
                *made = name;
            return;
        }
        ASSERT_TRUE(dbschema::firstStart(&error, &name)) << error.toStdString();
        if (made)
            *made = name;
    }

    static QSqlDatabase OpenDb(const QString &name)
    {
        QString error;
        QSqlDatabase db = TDbRegistry::instance().open(name, &error);
        EXPECT_TRUE(db.isValid()) << name.toStdString() << ": " << error.toStdString();
        return db;
    }

    // A second connection of the test's engine to a database, outside the
    // registry, as another program would have it.
    QSqlDatabase OpenObserver(const QString &connectionName, const QString &dbName)
    {
        if (!fdktest::OnServer()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
            db.setDatabaseName(TDbRegistry::instance().filePath(dbName));
            db.open();
            return db;
        }
        const DbServer s = m_server.server();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setDatabaseName(s.database);
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("SET search_path TO %1, public").arg(dbName.toLower()));
        return db;
    }

    QTemporaryDir m_dir;
    fdktest::ServerDatabase m_server;
};
