#include "platform/db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dberror
{

QString engineText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

QString engineText(const QSqlQuery &q)
{
    return engineText(q.lastError());
}

QString sqlExcept(const QSqlError &e)
{
    return QStringLiteral("[SQLEXCEPT]") + engineText(e);
}

QString sqlExcept(const QSqlQuery &q)
{
    return sqlExcept(q.lastError());
}

} // namespace dberror
