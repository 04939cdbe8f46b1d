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

#include "platform/db/DbSchema.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/managers/TGngMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/managers/TUserMgr.h"
#include "platform/managers/TWndInfMgr.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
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
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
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
    if (!q.prepare(sql))
        return QVariant();
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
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
    }

    void TearDown() override
    {
        fdktest::ReleaseDataManagers();
        TDbRegistry::instance().reset();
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

    QTemporaryDir m_dir;
};
