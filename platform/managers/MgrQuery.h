#pragma once
// The read the data managers share: one statement with bound values on the
// current company connection. A failure is the registry's text (no login, no
// connection) or "[SQLEXCEPT]" followed by the engine's text.

#include "platform/db/SqlDialect.h"

#include <QString>
#include <QVariantList>

class QSqlQuery;

namespace mgrquery
{

// "[SQLEXCEPT]" and the engine's text of the statement's last error.
QString sqlError(const QSqlQuery &q);

// Prepares sql on the current company connection, binds values in order and
// runs it; *q is then positioned before the first row.
[[nodiscard]] bool runCurrent(QSqlQuery *q, const QString &sql, const QVariantList &values, QString *error);

// The dialect of the current company connection.
SqlDialect currentDialect();

} // namespace mgrquery
