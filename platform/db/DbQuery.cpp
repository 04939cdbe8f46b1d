/*
 * Chooses for each statement whether it is prepared or sent as it stands, then runs it with its
 * values bound in order. run() and runOnceQuery() share that choice in runUnlogged(), while
 * runOnce() logs the text and leaves the running to the connection's backend. runOnceQuery()
 * writes no log line, so a backend that runs runOnce() through it does not log the statement
 * twice.
 */
#include "platform/db/DbQuery.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/SqlText.h"

namespace
{

// Statements PostgreSQL can prepare; a prepared statement is always exactly one.
bool preparable(const QString &sql)
{
    // Cuts at the first space, then at the first bracket: "VALUES(1), (2)" gives "VALUES(1),",
    // then "values".
    const QString first = sql.trimmed().section(u' ', 0, 0).section(u'(', 0, 0).toLower();
    for (const char *w : { "select", "insert", "update", "delete", "with", "values" }) {
        if (first == QLatin1StringView(w))
            return true;
    }
    return false;
}

// A statement run (the callers below log it).
bool runUnlogged(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    // A statement with values is prepared whatever its first word, because exec(sql) has no place
    // to bind them.
    if (values.isEmpty() && !preparable(sql))
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

namespace dbquery
{

bool isSingleStatement(const QString &sql)
{
    return sqltext::splitStatements(sql).size() <= 1;
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    qCDebug(lcDbRun).noquote() << sql;
    return runUnlogged(q, sql, values);
}

bool runOnce(const QSqlDatabase &db, const QString &sql, const QVariantList &values, qint64 *affected,
    QString *error)
{
    qCDebug(lcDbRun).noquote() << sql;
    return DbBackend::of(db).runOnce(db, sql, values, affected, error);
}

bool runOnceQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values, qint64 *affected,
    QString *error)
{
    QSqlQuery q(db);
    if (!runUnlogged(q, sql, values)) {
        *error = dberror::sqlExcept(q);
        return false;
    }
    if (affected)
        *affected = q.numRowsAffected();
    return true;
}

void readForward(QSqlQuery &q)
{
    // To be called before q is prepared or run, as the mode shapes how the result is fetched.
    q.setForwardOnly(DbBackend::of(q.driver()).streamsResults());
}

} // namespace dbquery
