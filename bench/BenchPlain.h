/*
 * Gives a benchmark one small statement object over two engines. The constructor picks the engine
 * by the connection's driver name, and binding and running then branch on whether the server
 * handle is set. On SQLite, values go straight into the prepared statement and rows are read while
 * it is stepped. On the server, values are kept as texts until a run sends them together, and a
 * callback reads the result before it is freed. Bind before running; bound values stay for later
 * runs until bound again.
 */
#pragma once
// The plain sides' statements in their most direct form: on SQLite
// prepared, bound and stepped on the engine's own handle; on the server
// prepared on libpq's handle and run with its values as texts.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>

namespace benchplain
{

// One statement, prepared once; placeholders '?' numbered from 0.
class Statement
{
public:
    Statement(const QSqlDatabase &db, const QString &sql)
    {
        // The variant holds the engine's pointer itself, so data() is the address of that pointer
        // and is read through once. The handle still belongs to the connection, which must outlive
        // this object.
        const QVariant h = db.driver()->handle();
        if (db.driverName() == QLatin1String("QPSQL")) {
            m_pg = *static_cast<PGconn *const *>(h.data());
            // Prepared names are shared by a whole server connection, so the process-wide counter
            // keeps two live statements from claiming the same one.
            static std::atomic<int> next { 0 };
            m_name = "bench_plain_" + QByteArray::number(++next);
            QByteArray text = sql.toUtf8();
            // Turns "a = ? AND b = ?" into "a = $1 AND b = $2". Every question mark is taken as a
            // placeholder, so the SQL may not hold one inside a quoted text.
            for (int n = 1; text.contains('?'); ++n)
                text.replace(text.indexOf('?'), 1, '$' + QByteArray::number(n));
            PGresult *r = PQprepare(m_pg, m_name.constData(), text.constData(), 0, nullptr);
            m_ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            return;
        }
        m_db = *static_cast<sqlite3 *const *>(h.data());
        const QByteArray text = sql.toUtf8();
        m_ok = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_st,
                   nullptr)
            == SQLITE_OK;
    }
    ~Statement()
    {
        // Does nothing on a null statement, which is what the server side and a failed prepare
        // leave.
        sqlite3_finalize(m_st);
        if (m_pg && m_ok)
            PQclear(PQexec(m_pg, ("DEALLOCATE " + m_name).constData()));
    }
    // A copy would release the same prepared statement a second time.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_ok; }

    void bind(int pos, const QVariant &v)
    {
        if (m_pg) {
            // The list's size is also the parameter count sent; a position skipped over stays a
            // null array and goes as NULL.
            if (size_t(pos) >= m_values.size())
                m_values.resize(size_t(pos) + 1);
            m_values[size_t(pos)] = serverText(v);
            return;
        }
        // SQLite counts parameters from 1, so position 0 becomes 1.
        const int i = pos + 1;
        if (v.isNull()) {
            sqlite3_bind_null(m_st, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(m_st, i, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_st, i, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLite has to take its own copy, because b is gone before the statement is stepped.
            sqlite3_bind_blob(m_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(m_st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }

    bool exec()
    {
        if (m_pg)
            return run([](const PGresult *) { });
        const int rc = sqlite3_step(m_st);
        // Without the reset, later binds on this statement would be refused. Bound values survive
        // it.
        sqlite3_reset(m_st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    // Runs a statement that returns one integer.
    bool execValue(qlonglong *value)
    {
        if (m_pg) {
            bool row = false;
            return run([&](const PGresult *r) {
                row = PQntuples(r) > 0;
                if (row)
                    *value = std::atoll(PQgetvalue(r, 0, 0));
            }) && row;
        }
        const bool row = sqlite3_step(m_st) == SQLITE_ROW;
        // The column must be read before the reset ends the row. A NULL reads as 0 here, and also
        // on the server, where its text is empty.
        if (row)
            *value = sqlite3_column_int64(m_st, 0);
        sqlite3_reset(m_st);
        return row;
    }

    // Runs a reading statement and hands each row's first `columns` columns,
    // as integers, to row.
    bool execRows(int columns, const std::function<void(const qlonglong *)> &row)
    {
        // One buffer serves all rows, so the callback must copy what it wants to keep. A request
        // for 10 columns is cut to 8.
        qlonglong v[8] = {};
        columns = std::min(columns, 8);
        if (m_pg) {
            return run([&](const PGresult *r) {
                for (int at = 0; at < PQntuples(r); ++at) {
                    for (int i = 0; i < columns; ++i)
                        v[i] = std::atoll(PQgetvalue(r, at, i));
                    row(v);
                }
            });
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                v[i] = sqlite3_column_int64(m_st, i);
            row(v);
        }
        sqlite3_reset(m_st);
        // Any other code means that stepping broke off, though earlier rows were already handed
        // over.
        return rc == SQLITE_DONE;
    }

    // Runs a statement that returns one text: false without a row.
    bool execText(QString *value)
    {
        if (m_pg) {
            bool row = false;
            return run([&](const PGresult *r) {
                row = PQntuples(r) > 0;
                if (row)
                    *value = QString::fromUtf8(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
            }) && row;
        }
        const bool row = sqlite3_step(m_st) == SQLITE_ROW;
        if (row) {
            // The text is fetched first so that the byte count then refers to its UTF-8 form; the
            // pointer is copied from before the reset.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_st, 0));
            *value = QString::fromUtf8(text, sqlite3_column_bytes(m_st, 0));
        }
        sqlite3_reset(m_st);
        return row;
    }

private:
    // A value as the server reads its text (NULL as no text).
    static QByteArray serverText(const QVariant &v)
    {
        if (v.isNull())
            return QByteArray();
        switch (v.typeId()) {
        case QMetaType::Bool:
            // Digits suit an integer column as well as a boolean one, which "true" would not.
            return v.toBool() ? "1" : "0";
        case QMetaType::Double:
            return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate).toLatin1();
        default: {
            // An empty text stays a text (a null QByteArray is NULL here).
            const QByteArray t = v.toString().toUtf8();
            return t.isEmpty() ? QByteArray("") : t;
        }
        }
    }

    // Runs the server's statement with the values bound; its result to read.
    bool run(const std::function<void(const PGresult *)> &read)
    {
        std::vector<const char *> values;
        for (const QByteArray &b : m_values)
            values.push_back(b.isNull() ? nullptr : b.constData());
        // No lengths or formats are passed, as all values are terminated texts; the final 0 asks
        // for text results, which the readers parse.
        PGresult *r = PQexecPrepared(m_pg, m_name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        // The reader must finish here, since PQclear frees the memory its values point into.
        if (ok)
            read(r);
        PQclear(r);
        return ok;
    }

    PGconn *m_pg = nullptr;
    QByteArray m_name;
    std::vector<QByteArray> m_values;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st = nullptr;
    bool m_ok = false;
};

} // namespace benchplain
