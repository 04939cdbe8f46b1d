#pragma once
// The engine of a benchmark run: SQLite in a temporary folder by default, or
// the PostgreSQL database named by FDK_BENCH_PG ("host=... port=... user=...
// dbname=..."), whose schemas of the names given are dropped first.

#include "platform/db/DbSchema.h"
#include "platform/db/DbServerSettings.h"
#include "platform/db/TDbRegistry.h"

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
