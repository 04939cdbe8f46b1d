/*
 * Runs one bound statement on the current company connection and turns a missing connection or a
 * failed run into false with a text.
 */
#include "platform/managers/MgrQuery.h"

#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlError>
#include <QSqlQuery>

namespace mgrquery
{

QString sqlError(const QSqlQuery &q)
{
    return dberror::sqlExcept(q);
}

bool runCurrent(QSqlQuery *q, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlDatabase db = TDbRegistry::instance().current(error);
    if (!db.isValid())
        return false;
    *q = QSqlQuery(db);
    if (!dbquery::run(*q, sql, values)) {
        *error = sqlError(*q);
        return false;
    }
    return true;
}

SqlDialect currentDialect()
{
    // The registry's text is dropped, so a missing connection is not reported from here.
    QString ignored;
    return SqlDialect::forConnection(TDbRegistry::instance().current(&ignored));
}

} // namespace mgrquery
