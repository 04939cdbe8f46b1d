#pragma once
// A write statement (an insert or update, returning no rows or a few), or
// a read of a few rows, prepared once for a connection and run many times
// with new values, for the hot statements of a long run. SQLite binds each
// value on its own handle as the Qt driver binds it (NULL, integer, real,
// text, blob), without the driver's bookkeeping per value; the server
// prepares it on libpq's handle and sends the values as texts (other kinds
// as a prepared QSqlQuery). Placeholders are '?', numbered from 0.
//
// The statement is a statement holder of its connection: the registry
// finalizes it before the connection closes, and the next run prepares it
// again on a connection that is still open.

#include "platform/db/TDbRegistry.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

class DbPreparedWrite : public DbStatementHolder
{
public:
    // Null with *error (the callers' "[SQLEXCEPT]" text) when it cannot be prepared.
    static std::unique_ptr<DbPreparedWrite> prepare(const QSqlDatabase &db, const QString &sql, QString *error);
    // The statement as a prepared QSqlQuery, for an engine that binds no faster itself.
    static std::unique_ptr<DbPreparedWrite> viaQuery(const QSqlDatabase &db, const QString &sql, QString *error);

    ~DbPreparedWrite() override;
    DbPreparedWrite(const DbPreparedWrite &) = delete;
    DbPreparedWrite &operator=(const DbPreparedWrite &) = delete;

    // The value of placeholder pos for the next run (copied as it is bound);
    // every placeholder is bound again for each run.
    virtual void bind(int pos, const QVariant &value) = 0;
    // Runs the statement with the values bound; false with error() set.
    [[nodiscard]] virtual bool exec() = 0;
    // The same for a statement that returns rows (an UPDATE ... RETURNING):
    // *rows are its rows, each value as the driver reads it.
    [[nodiscard]] virtual bool exec(QList<QVariantList> *rows) = 0;
    const QString &error() const { return m_error; }

protected:
    explicit DbPreparedWrite(const QSqlDatabase &db);

    QSqlDatabase m_db;
    QString m_error;
};
