#pragma once
// The one form of an engine error as the callers report it: "[SQLEXCEPT]"
// followed by the engine's own text (the driver's text when the engine gave none).
// A database that another program holds longer than the busy time-out is not
// an engine fault the operator could read: it becomes the message code
// kBusyCode (nothing was saved, try again).

#include <QString>

class QSqlError;
class QSqlQuery;

namespace dberror
{

// Message code of a database held by another program past the busy time-out.
inline constexpr char kBusyCode[] = "0-0-0000E_DB_BUSY";

// The database was busy or locked (SQLite BUSY/LOCKED; PostgreSQL lock not
// available, serialization failure or deadlock).
bool isBusy(const QSqlError &e);

// A unique index refused the row (SQLite CONSTRAINT_UNIQUE or PRIMARYKEY;
// PostgreSQL unique_violation).
bool isUniqueViolation(const QSqlError &e);

// The engine's text of the error.
QString engineText(const QSqlError &e);
QString engineText(const QSqlQuery &q);

// "[SQLEXCEPT]" and the engine's text; kBusyCode for a busy database.
QString sqlExcept(const QSqlError &e);
QString sqlExcept(const QSqlQuery &q);

} // namespace dberror
