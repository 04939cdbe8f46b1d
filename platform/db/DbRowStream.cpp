/*
 * Passes each open or read on to the backend of its connection, and holds the reading of integers
 * that a backend inherits unless it has its own: a row stream flattened into one list. With 2
 * columns, the rows (1, NULL) and (3, 4) give 1, 0, 3, 4.
 */
#include "platform/db/DbRowStream.h"

#include "platform/db/DbBackend.h"

std::unique_ptr<DbRowStream> DbRowStream::open(
    const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    return DbBackend::of(db).openRowStream(db, sql, values, error);
}

bool DbRowStream::readIntegers(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
    int columns, QList<qint64> *out, QString *error)
{
    // The inherited reading only appends, so numbers of an earlier call would otherwise stay in
    // front.
    out->clear();
    return DbBackend::of(db).readIntegers(db, sql, values, columns, out, error);
}

bool DbBackend::readIntegers(const QSqlDatabase &db, const QString &sql, const QVariantList &values, int columns,
    QList<qint64> *out, QString *error) const
{
    const std::unique_ptr<DbRowStream> s = openRowStream(db, sql, values, error);
    if (!s)
        return false;
    while (s->next()) {
        for (int c = 0; c < columns; ++c) {
            qint64 v = 0;
            if (!s->integer(c, &v))
                v = 0;
            out->append(v);
        }
    }
    if (!s->error().isEmpty()) {
        *error = s->error();
        return false;
    }
    return true;
}

std::unique_ptr<DbRowWriter> DbRowWriter::open(
    const QSqlDatabase &db, const QString &table, const QStringList &columns, QString *error)
{
    return DbBackend::of(db).openRowWriter(db, table, columns, error);
}

bool DbRowWriter::add(const qint64 *numbers)
{
    // Text and null keep their defaults, so each value goes in as a number; a row has at most 32
    // of them.
    Value values[32];
    Q_ASSERT(m_columns <= 32);
    for (int i = 0; i < m_columns; ++i)
        values[i].number = numbers[i];
    return add(values);
}
