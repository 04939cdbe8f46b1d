#pragma once
// The plain sides' statements in their most direct form: on SQLite
// prepared, bound and stepped on the engine's own handle; on the server a
// prepared query (the program's writes go through one too).

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace benchplain
{

// One statement, prepared once; placeholders '?' numbered from 0.
class Statement
{
public:
    Statement(const QSqlDatabase &db, const QString &sql)
        : m_query(db)
    {
        if (db.driverName() == QLatin1String("QPSQL")) {
            m_ok = m_query.prepare(sql);
            return;
        }
        const QVariant h = db.driver()->handle();
        m_db = *static_cast<sqlite3 *const *>(h.data());
        const QByteArray text = sql.toUtf8();
        m_ok = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_st,
                   nullptr)
            == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_ok; }

    void bind(int pos, const QVariant &v)
    {
        if (!m_st) {
            m_query.bindValue(pos, v);
            return;
        }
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
        if (!m_st)
            return m_query.exec();
        const int rc = sqlite3_step(m_st);
        sqlite3_reset(m_st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    // Runs a statement that returns one integer.
    bool execValue(qlonglong *value)
    {
        if (!m_st) {
            if (!m_query.exec() || !m_query.next())
                return false;
            *value = m_query.value(0).toLongLong();
            m_query.finish();
            return true;
        }
        const bool row = sqlite3_step(m_st) == SQLITE_ROW;
        if (row)
            *value = sqlite3_column_int64(m_st, 0);
        sqlite3_reset(m_st);
        return row;
    }

    // Runs a reading statement and hands each row's first `columns` columns,
    // as integers, to row.
    bool execRows(int columns, const std::function<void(const qlonglong *)> &row)
    {
        qlonglong v[8] = {};
        columns = std::min(columns, 8);
        if (!m_st) {
            if (!m_query.exec())
                return false;
            while (m_query.next()) {
                for (int i = 0; i < columns; ++i)
                    v[i] = m_query.value(i).toLongLong();
                row(v);
            }
            m_query.finish();
            return true;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                v[i] = sqlite3_column_int64(m_st, i);
            row(v);
        }
        sqlite3_reset(m_st);
        return rc == SQLITE_DONE;
    }

    // Runs a statement that returns one text: false without a row.
    bool execText(QString *value)
    {
        if (!m_st) {
            if (!m_query.exec() || !m_query.next())
                return false;
            *value = m_query.value(0).toString();
            m_query.finish();
            return true;
        }
        const bool row = sqlite3_step(m_st) == SQLITE_ROW;
        if (row) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_st, 0));
            *value = QString::fromUtf8(text, sqlite3_column_bytes(m_st, 0));
        }
        sqlite3_reset(m_st);
        return row;
    }

private:
    QSqlQuery m_query;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st = nullptr;
    bool m_ok = false;
};

} // namespace benchplain
