/*
 * Runs a prepared statement many times through a QSqlQuery and holds the entry points that are the
 * same for both engines. prepare() asks the connection's backend for its own implementation, while
 * viaQuery() builds the one here and hands it out only once its text has been prepared. Bound
 * values wait in the query until exec(), and a failed run leaves its text in m_error.
 */
#include "platform/db/DbPreparedWrite.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

class QueryPreparedWrite : public DbPreparedWrite
{
public:
    explicit QueryPreparedWrite(const QSqlDatabase &db)
        : DbPreparedWrite(db)
        , m_query(db)
    {
    }

    bool prepare(const QString &sql, QString *error)
    {
        if (m_query.prepare(sql))
            return true;
        *error = dberror::sqlExcept(m_query);
        return false;
    }

    void bind(int pos, const QVariant &value) override { m_query.bindValue(pos, value); }

    bool exec() override
    {
        // The driver's query is not to be run once its connection has closed.
        if (!m_db.isOpen()) {
            m_error = QStringLiteral("[SQLEXCEPT]no connection");
            return false;
        }
        if (m_query.exec())
            return true;
        m_error = dberror::sqlExcept(m_query);
        m_query.finish();
        return false;
    }

    bool exec(QList<QVariantList> *rows) override
    {
        rows->clear();
        if (!exec())
            return false;
        // The statement's columns, read from the driver once.
        if (m_columns < 0)
            m_columns = m_query.record().count();
        const int columns = m_columns;
        while (m_query.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(m_query.value(i));
            rows->append(std::move(row));
        }
        // next() answers false at the end and on a failure alike, so only the last error tells a
        // whole result from a broken one.
        if (m_query.lastError().isValid()) {
            // The text is taken before finish(), which resets the last error of an active query.
            m_error = dberror::sqlExcept(m_query);
            m_query.finish();
            return false;
        }
        m_query.finish();
        return true;
    }

    // The driver keeps its own statements.
    void releaseStatements() override { }

private:
    QSqlQuery m_query;
    // -1 means not counted yet; 0 is a real count, of a statement that returns no rows.
    int m_columns = -1;
};

} // namespace

DbPreparedWrite::DbPreparedWrite(const QSqlDatabase &db)
    : m_db(db)
{
    // The registry is given this object's address, so the destructor has to take it out again.
    TDbRegistry::instance().addStatementHolder(db, this);
}

DbPreparedWrite::~DbPreparedWrite()
{
    TDbRegistry::instance().removeStatementHolder(this);
}

std::unique_ptr<DbPreparedWrite> DbPreparedWrite::prepare(const QSqlDatabase &db, const QString &sql, QString *error)
{
    return DbBackend::of(db).prepareWrite(db, sql, error);
}

std::unique_ptr<DbPreparedWrite> DbPreparedWrite::viaQuery(const QSqlDatabase &db, const QString &sql, QString *error)
{
    auto w = std::make_unique<QueryPreparedWrite>(db);
    // A refused text destroys w here, which also takes it out of the registry.
    if (!w->prepare(sql, error))
        return nullptr;
    return w;
}
