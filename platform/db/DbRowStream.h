#pragma once
// A select read row by row on the engine's own handle of a connection, for
// long reads where a Qt value per field would cost more than the reading:
// SQLite steps its prepared statement, PostgreSQL sends the rows in batches
// of a cursor inside a transaction (one row at a time outside one), so
// memory stays flat on either engine.
//
// Placeholders are '?' as everywhere else and the values bind as they do on
// a QSqlQuery. The statement runs inside whatever transaction the connection
// is in. While a stream is open nothing else may run on the connection (the
// server's connection is busy with it): read it to its end or destroy it.
//
// Errors (of DbRowWriter too) are the callers' usual text: "[SQLEXCEPT]" and the engine's text,
// or the busy code (DbError.h).

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class DbRowStream
{
public:
    virtual ~DbRowStream() = default;

    // The statement on the connection's engine, executed; null with *error
    // set when it cannot be prepared or run.
    static std::unique_ptr<DbRowStream> open(
        const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error);

    // The integers of a short read, `columns` a row, row after row (NULL as
    // 0), read in one round trip to the server; false with *error set.
    [[nodiscard]] static bool readIntegers(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
        int columns, QList<qint64> *out, QString *error);

    // The next row; false after the last one, or on an error (error() set).
    virtual bool next() = 0;
    const QString &error() const { return m_error; }

    virtual bool isNull(int column) const = 0;
    // An integer column's value; false for NULL.
    virtual bool integer(int column, qint64 *value) const = 0;
    // An amount in ten-thousandths, rounded half away from zero; false when
    // the value is NULL or not a number within range.
    virtual bool units(int column, qint64 *value) const = 0;
    // The value as the engine writes it as text (UTF-8); a null view for NULL.
    virtual QByteArrayView text(int column) const = 0;

protected:
    QString m_error;
};

// Rows written into a table on the engine's own handle: SQLite steps one
// prepared insert per row, PostgreSQL copies them in (COPY FROM STDIN). For
// work tables filled from a reading in C++. As with a stream, nothing else
// runs on the connection until finish().
class DbRowWriter
{
public:
    // One value: a number, a text (UTF-8, as the column takes it) or NULL.
    struct Value {
        qint64 number = 0;
        QByteArrayView text; // a text when not null
        bool null = false;
    };

    virtual ~DbRowWriter() = default;

    // Null with *error set when the table cannot take rows.
    static std::unique_ptr<DbRowWriter> open(
        const QSqlDatabase &db, const QString &table, const QStringList &columns, QString *error);

    // One row, a value per column in their order; false on an error (error() set).
    virtual bool add(const Value *values) = 0;
    bool add(const qint64 *numbers);
    // Every row written; false on an error.
    virtual bool finish() = 0;
    const QString &error() const { return m_error; }

protected:
    explicit DbRowWriter(int columns)
        : m_columns(columns)
    {
    }
    const int m_columns;
    QString m_error;
};

// The rows after the current one of a forward-only select that Qt has read
// a row of, stepped on the statement's own handle and written as
// dbvalue::toText writes the driver's values (DbBackend::stepperOf), or all
// the rows of one run on the engine's handle (DbBackend::runOnHandle). The
// query stays the caller's: finish or run it again when done.
class DbQueryStepper
{
public:
    virtual ~DbQueryStepper() = default;
    // The next row; false after the last one, or with *error set.
    virtual bool step(QString *error) = 0;
    // The current row's texts, one per column.
    virtual void render(QString *out, int columns) const = 0;
    // The statement's columns as it last ran; -1 where the stepper does not know.
    virtual int columns() const { return -1; }
};
