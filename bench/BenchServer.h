#pragma once
// The engine of a benchmark run: SQLite in a temporary folder by default, or
// the PostgreSQL database named by FDK_BENCH_PG ("host=... port=... user=...
// dbname=..."), whose schemas of the names given are dropped first.

#include "platform/db/DbSchema.h"
#include "platform/db/DbServerSettings.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

inline bool UseBenchServer(const QStringList &databases)
{
    const QString spec = qEnvironmentVariable("FDK_BENCH_PG");
    if (spec.trimmed().isEmpty())
        return false;
    const DbServer s = dbserversettings::fromConnectionText(spec);
    TDbRegistry &r = TDbRegistry::instance();
    r.setServer(s);
    QString error;
    QSqlDatabase db = r.serverConnection(&error);
    if (!db.isValid())
        qFatal("server: %s", qPrintable(error));
    for (const QString &name : databases)
        QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(name.toLower()));
    return true;
}

// On the server, the statistics it keeps for every table of a company in
// use: autovacuum analyses a table soon after it changes, the masters of a
// new company included. A benchmark's fresh fill has none until then, and
// the planner takes a table without them for small (a join through such a
// master was estimated at a fiftieth of its rows). The embedded engine
// keeps none unless asked, and is left as it is.
inline void AnalyzeOnServer(const QSqlDatabase &db)
{
    if (qEnvironmentVariable("FDK_BENCH_PG").trimmed().isEmpty())
        return;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("ANALYZE")))
        qFatal("analyze: %s", qPrintable(q.lastError().text()));
}

// The management database and the sample company of the first start in a
// data folder (on the bench server when one is named), logged in as user 1.
inline void OpenSampleCompany(const QString &dataFolder)
{
    TDbRegistry &r = TDbRegistry::instance();
    r.reset();
    r.setDataFolder(dataFolder);
    (void)UseBenchServer({ r.manageDbName(), QStringLiteral("FDK_SAMPLE01") });
    QString error, made;
    if (!dbschema::firstStart(&error, &made))
        qFatal("sample company: %s", qPrintable(error));
    DbLogin l;
    l.database = made;
    l.userCode = 1;
    r.setLogin(l);
}
