#pragma once
// The tables SqlDialect::isKnownTable has found on a connection, kept for the
// connection's life (the row server asks before every statement). A table
// not found is asked for again each time, so a new one is seen at once; the
// program's own drops (a script, a work table, a detached database) call
// forget, so a dropped one is gone at once.

#include <QSqlDatabase>

namespace sqlknown
{

// True when the catalogue has named the table (schema and table in lower case) on the connection.
bool contains(const QSqlDatabase &db, const QString &key);
void insert(const QSqlDatabase &db, const QString &key);
// Everything kept for the connection goes.
void forget(const QSqlDatabase &db);
// Changes whenever a connection's tables are forgotten (or go with it): a
// table found under the same generation is still known.
quint64 generation();

} // namespace sqlknown
