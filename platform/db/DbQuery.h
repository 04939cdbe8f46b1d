#pragma once
// One statement with its values bound to the '?' placeholders. Reads and row
// writes are always prepared, so that a text never runs as more than one
// statement; the others (DDL, SET, SHOW) run as they stand, because
// PostgreSQL prepares only reads and row writes.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace dbquery
{

// True when the text holds at most one statement. QPSQL sends a text to the
// server as it stands, so a second statement after a ';' would run too.
bool isSingleStatement(const QString &sql);

// Runs sql on q; false with q.lastError() set when it fails.
[[nodiscard]] bool run(QSqlQuery &q, const QString &sql, const QVariantList &values = {});

// Runs one statement that gives no rows, on the server in a single round
// trip (no statement kept prepared); the values bind as run() binds them.
// *affected (when given) gets the number of rows changed, -1 when the engine
// gives none; false with the callers' error text (dberror::sqlExcept).
[[nodiscard]] bool runOnce(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
    qint64 *affected, QString *error);

// runOnce through a QSqlQuery, as the embedded engine runs it.
[[nodiscard]] bool runOnceQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
    qint64 *affected, QString *error);

// Makes q read its rows forward only where such a result stays readable
// while other statements run on the connection; elsewhere q takes its result
// whole, so a reader may write between its rows on either engine.
void readForward(QSqlQuery &q);

} // namespace dbquery
