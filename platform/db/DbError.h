#pragma once
// The one form of an engine error as the callers report it: "[SQLEXCEPT]"
// followed by the engine's own text (the driver's text when the engine gave none).

#include <QString>

class QSqlError;
class QSqlQuery;

namespace dberror
{

// The engine's text of the error.
QString engineText(const QSqlError &e);
QString engineText(const QSqlQuery &q);

// "[SQLEXCEPT]" and the engine's text.
QString sqlExcept(const QSqlError &e);
QString sqlExcept(const QSqlQuery &q);

} // namespace dberror
