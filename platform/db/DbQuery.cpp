#include "platform/db/DbQuery.h"

#include "platform/db/DbBackend.h"
#include "platform/db/SqlText.h"

namespace
{

// Statements PostgreSQL can prepare; a prepared statement is always exactly one.
bool preparable(const QString &sql)
{
    const QString first = sql.trimmed().section(u' ', 0, 0).section(u'(', 0, 0).toLower();
    for (const char *w : { "select", "insert", "update", "delete", "with", "values" }) {
        if (first == QLatin1StringView(w))
            return true;
    }
    return false;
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
    if (values.isEmpty() && !preparable(sql))
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

void readForward(QSqlQuery &q)
{
    q.setForwardOnly(DbBackend::of(q.driver()).streamsResults());
}

} // namespace dbquery
