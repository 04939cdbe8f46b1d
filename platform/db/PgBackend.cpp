// The server engine: PostgreSQL, one schema per database.

#include "base/NumText.h"
#include "platform/db/DbBackend.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/DbPreparedWrite.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDbRegistry.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringEncoder>
#include <QSysInfo>
#include <QTimeZone>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <libpq-fe.h>
#include <sys/types.h>
#include <vector>

namespace
{

const char kVersionTable[] = "fdk_schema_version";
const int kConnectTimeoutSeconds = 5;

QString schemaOf(const QString &dbName)
{
    return dbName.toLower();
}

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(u'"', QLatin1StringView("\"\""));
    return u'"' + q + u'"';
}

// 32-bit FNV-1a of the host name: the first key of a client's presence lock.
qint32 hostKey(const QString &host)
{
    quint32 h = 2166136261u;
    for (const char c : host.toLower().toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return qint32(h);
}

// Key of the transaction lock that serialises the migrations of one schema.
qint64 schemaKey(const QString &schema)
{
    return (qint64(0x46444B) << 32) | quint32(hostKey(schema));
}

PGconn *pgHandleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(h.data());
}

bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error,
    QSqlQuery *out = nullptr)
{
    QSqlQuery q(db);
    if (!dbquery::run(q, sql, values)) {
        if (error)
            *error = dberror::sqlExcept(q);
        return false;
    }
    if (out)
        *out = q;
    return true;
}

// A step the connection does without: its failure is logged with the step's name.
void runLogged(QSqlDatabase &db, const char *step, const QString &sql, const QVariantList &values)
{
    QString error;
    if (!run(db, sql, values, &error))
        qCWarning(lcDb) << step << "failed:" << error;
}

bool exists(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    return run(db, sql, values, nullptr, &q) && q.next();
}

// The operator's text for a connection that failed.
QString connectErrorText(const DbServer &s, const QSqlError &e)
{
    const QString where = s.port > 0 ? QStringLiteral("%1:%2").arg(s.host).arg(s.port) : s.host;
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port),
                     dbname = s.database.toUtf8(), user = s.user.toUtf8(),
                     timeout = QByteArray::number(kConnectTimeoutSeconds);
    const char *keys[] = { "host", "port", "dbname", "user", "connect_timeout", nullptr };
    const char *values[] = { host.constData(), port.constData(), dbname.constData(), user.constData(),
        timeout.constData(), nullptr };
    if (::PQpingParams(keys, values, 0) == PQPING_NO_RESPONSE)
        return QStringLiteral("データベースサーバー %1 に接続できません。サーバー名、ポート番号とネットワークを"
                              "確認してください。")
            .arg(where);
    const QString text = dberror::engineText(e);
    if (text.contains(QLatin1StringView("role"), Qt::CaseInsensitive)
        || text.contains(QLatin1StringView("password"), Qt::CaseInsensitive)
        || text.contains(QLatin1StringView("authentication"), Qt::CaseInsensitive)
        || text.contains(QLatin1StringView("pg_hba.conf"))) {
        return QStringLiteral("データベースサーバー %1 にユーザー %2 で接続できません。パスワードが違うか、"
                              "接続が許可されていません。")
            .arg(where, s.user);
    }
    if (text.contains(QLatin1StringView("does not exist")))
        return QStringLiteral("データベースサーバー %1 にデータベース %2 がありません。").arg(where, s.database);
    return QStringLiteral("データベースサーバー %1 に接続できません: %2").arg(where, text);
}

// The connection's schema first; unqualified names reach the management
// database too, as on an embedded connection.
QString searchPath(const QString &dbName)
{
    const QString schema = schemaOf(dbName);
    const QString manage = schemaOf(TDbRegistry::instance().manageDbName());
    return QStringLiteral("SET search_path TO %1%2, public")
        .arg(quoted(schema), manage == schema ? QString() : QStringLiteral(", ") + quoted(manage));
}

QString pgError(const PGresult *r, PGconn *h)
{
    const char *state = r ? ::PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char *text = r ? ::PQresultErrorMessage(r) : ::PQerrorMessage(h);
    return dberror::sqlExcept(QSqlError(QString(), QString::fromUtf8(text).trimmed(), QSqlError::StatementError,
        QString::fromLatin1(state ? state : "")));
}

// The statement with '?' outside quotes and comments as $1, $2 ...
QString numberedParams(const QString &sql)
{
    return sqltext::replaceParams(sql, [](int n) { return QLatin1Char('$') + QString::number(n + 1); });
}

// Parameter texts as libpq takes them: every text in one buffer, each ended
// by its NUL, a null value without one; integers written without a heap
// text of their own.
class PgParamTexts
{
public:
    explicit PgParamTexts(qsizetype count) { m_at.reserve(size_t(count)); }

    void addNull() { m_at.push_back(-1); }
    void addInteger(qlonglong value)
    {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        add(QByteArrayView(text, end - text));
    }
    void add(QByteArrayView text)
    {
        m_at.push_back(m_buf.size());
        m_buf.append(text);
        m_buf.append('\0');
    }
    void addText(const QString &text)
    {
        if (!QStringView(text).isValidUtf16()) {
            add(text.toUtf8()); // a lone surrogate as Qt writes it
            return;
        }
        m_at.push_back(m_buf.size());
        const qsizetype at = m_buf.size();
        QStringEncoder toUtf8(QStringEncoder::Utf8);
        m_buf.resize(at + toUtf8.requiredSpace(text.size()) + 1);
        char *end = toUtf8.appendToBuffer(m_buf.data() + at, text);
        *end++ = '\0';
        m_buf.truncate(end - m_buf.constData());
    }

    qsizetype size() const { return qsizetype(m_at.size()); }
    // The pointers, once every value is in.
    const char *const *pointers()
    {
        m_ptrs.assign(m_at.size(), nullptr);
        for (size_t i = 0; i < m_at.size(); ++i) {
            if (m_at[i] >= 0)
                m_ptrs[i] = m_buf.constData() + m_at[i];
        }
        return m_ptrs.data();
    }

private:
    QByteArray m_buf;
    std::vector<qsizetype> m_at;
    std::vector<const char *> m_ptrs;
};

// Values as texts of no stated type, which the server types by where they
// stand, as it types a prepared statement's parameters: NULL (a null text
// too, as Qt binds it), integers, finite floating values and texts; false
// for any other kind.
bool untypedParams(const QVariantList &values, PgParamTexts *texts)
{
    for (const QVariant &v : values) {
        if (v.isNull()) {
            texts->addNull();
        } else if (dbvalue::isInteger(v)) {
            texts->addInteger(v.toLongLong());
        } else if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble())) {
            // As Qt writes it: the shortest text that reads back the same.
            texts->add(QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
        } else if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            if (s.isNull())
                texts->addNull();
            else
                texts->addText(s);
        } else {
            return false;
        }
    }
    return true;
}

// A read's values: integers as bigint, everything else as a literal of
// unknown type.
void typedParams(const QVariantList &values, PgParamTexts *texts, std::vector<Oid> *types)
{
    types->assign(size_t(values.size()), 0);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.isNull()) {
            texts->addNull();
        } else if (dbvalue::isInteger(v)) {
            texts->addInteger(v.toLongLong());
            (*types)[size_t(i)] = 20; // bigint
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            texts->add(QByteArray::number(v.toDouble(), 'g', 17));
        } else {
            texts->addText(v.toString());
        }
    }
}

// A field as an integer: the server's integer text read without the C
// library's locale work, anything else as strtoll reads it; false for NULL.
bool pgInteger(const PGresult *r, int row, int column, qint64 *value)
{
    const char *t = ::PQgetvalue(r, row, column);
    const bool negative = *t == '-';
    const char *d = negative ? t + 1 : t;
    qint64 v = 0;
    int n = 0;
    for (; d[n] >= '0' && d[n] <= '9' && n < 18; ++n)
        v = v * 10 + (d[n] - '0');
    *value = n > 0 && d[n] == '\0' ? (negative ? -v : v) : std::strtoll(t, nullptr, 10);
    // NULL comes as the empty text.
    return *t != '\0' || !::PQgetisnull(r, row, column);
}

// A select sent with its values as text. Inside a transaction its rows come
// through a cursor of the transaction in batches, the next batch asked for
// before the rows of this one are handed out, so that the server makes it
// meanwhile; outside one, one row at a time (single-row mode). Either way
// the server sends rows while they are read and memory stays flat.
class PgRowStream : public DbRowStream
{
public:
    explicit PgRowStream(PGconn *h)
        : m_h(h)
    {
    }
    ~PgRowStream() override
    {
        ::PQclear(m_rows);
        ::PQclear(m_first);
        // The connection takes no other statement before the last result.
        if (m_pending)
            ::PQclear(takeResult());
        while (!m_done) {
            PGresult *r = ::PQgetResult(m_h);
            m_done = r == nullptr;
            ::PQclear(r);
        }
        closeCursor();
    }

    bool send(const QString &sql, const QVariantList &values, QString *error)
    {
        const QString text = numberedParams(sql);
        PgParamTexts texts(values.size());
        std::vector<Oid> types;
        typedParams(values, &texts, &types);
        const char *const *ptrs = texts.pointers();
        if (::PQtransactionStatus(m_h) == PQTRANS_INTRANS)
            return declare(text, types, ptrs, error);
        const QByteArray statement = text.toUtf8();
        if (!::PQsendQueryParams(m_h, statement.constData(), int(values.size()), types.data(), ptrs, nullptr,
                nullptr, 0)) {
            *error = pgError(nullptr, m_h);
            m_done = true;
            return false;
        }
        ::PQsetSingleRowMode(m_h);
        // The first result: a statement that cannot run fails here, as on the
        // embedded engine.
        m_first = ::PQgetResult(m_h);
        const ExecStatusType status = ::PQresultStatus(m_first);
        if (m_first && status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            *error = pgError(m_first, m_h);
            return false;
        }
        return true;
    }

    bool next() override
    {
        if (!m_cursor.isEmpty())
            return nextOfBatch();
        ::PQclear(m_rows);
        m_rows = nullptr;
        while (!m_done) {
            PGresult *r = m_first ? m_first : ::PQgetResult(m_h);
            m_first = nullptr;
            if (!r) {
                m_done = true;
                break;
            }
            const ExecStatusType status = ::PQresultStatus(r);
            if (status == PGRES_SINGLE_TUPLE) {
                m_rows = r;
                m_at = 0;
                return true;
            }
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && m_error.isEmpty())
                m_error = pgError(r, m_h);
            ::PQclear(r);
        }
        return false;
    }
    bool isNull(int column) const override { return ::PQgetisnull(m_rows, m_at, column) != 0; }
    bool integer(int column, qint64 *value) const override { return pgInteger(m_rows, m_at, column, value); }
    bool units(int column, qint64 *value) const override
    {
        const char *t = ::PQgetvalue(m_rows, m_at, column);
        if (*t == '\0' && isNull(column))
            return false;
        const Oid type = ::PQftype(m_rows, column);
        if (type == 700 || type == 701) { // real, double precision
            const double d = std::strtod(t, nullptr);
            if (!(std::fabs(d) < 1e14))
                return false;
            *value = std::llround(d * 10000);
            return true;
        }
        return dbvalue::unitsOfText(QByteArrayView(t, ::PQgetlength(m_rows, m_at, column)), value);
    }
    QByteArrayView text(int column) const override
    {
        if (isNull(column))
            return QByteArrayView();
        return QByteArrayView(::PQgetvalue(m_rows, m_at, column), ::PQgetlength(m_rows, m_at, column));
    }

private:
    // Rows of one batch of a cursor.
    static constexpr int kBatch = 1000;

    // types and ptrs: one a value.
    bool declare(const QString &text, const std::vector<Oid> &types, const char *const *ptrs, QString *error)
    {
        static std::atomic<quint64> serial { 0 };
        const QByteArray name = "fdk_stream_" + QByteArray::number(++serial);
        const QByteArray statement = "DECLARE " + name + " NO SCROLL CURSOR FOR " + text.toUtf8();
        PGresult *r = ::PQexecParams(
            m_h, statement.constData(), int(types.size()), types.data(), ptrs, nullptr, nullptr, 0);
        const bool declared = ::PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!declared)
            *error = pgError(r, m_h);
        ::PQclear(r);
        m_done = true; // no result outstanding but a fetch's
        if (!declared)
            return false;
        m_cursor = name;
        // The first batch read here: a statement that fails while it runs
        // fails at its opening, as on the embedded engine.
        if (!fetch() || !takeBatch()) {
            *error = m_error;
            return false;
        }
        return true;
    }

    bool fetch()
    {
        const QByteArray statement = "FETCH FORWARD " + QByteArray::number(kBatch) + " FROM " + m_cursor;
        m_pending = ::PQsendQuery(m_h, statement.constData()) != 0;
        if (!m_pending)
            m_error = pgError(nullptr, m_h);
        return m_pending;
    }
    // The result of the fetch sent (null after an error, error() set).
    PGresult *takeResult()
    {
        m_pending = false;
        PGresult *rows = nullptr;
        while (PGresult *r = ::PQgetResult(m_h)) {
            if (::PQresultStatus(r) == PGRES_TUPLES_OK && !rows && m_error.isEmpty()) {
                rows = r;
                continue;
            }
            if (m_error.isEmpty())
                m_error = pgError(r, m_h);
            ::PQclear(r);
        }
        if (!m_error.isEmpty()) {
            ::PQclear(rows);
            rows = nullptr;
        }
        return rows;
    }
    // The fetched batch becomes the rows handed out, the next one asked for
    // when this one is full; false on an error.
    bool takeBatch()
    {
        ::PQclear(m_rows);
        m_rows = takeResult();
        m_at = -1;
        m_count = m_rows ? ::PQntuples(m_rows) : 0;
        if (!m_rows)
            return false;
        if (m_count == kBatch && !fetch())
            return false;
        return true;
    }
    bool nextOfBatch()
    {
        while (m_rows) {
            if (++m_at < m_count)
                return true;
            if (!m_pending) {
                ::PQclear(m_rows);
                m_rows = nullptr;
                closeCursor();
                return false;
            }
            if (!takeBatch())
                return false;
        }
        return false;
    }
    void closeCursor()
    {
        // Cursors end with their transaction anyway; one closed early gives
        // back what its result holds on the server. (It fails harmlessly in
        // a transaction that has failed.)
        if (m_cursor.isEmpty() || m_pending || ::PQtransactionStatus(m_h) != PQTRANS_INTRANS)
            return;
        ::PQclear(::PQexec(m_h, ("CLOSE " + m_cursor).constData()));
        m_cursor.clear();
    }

    PGconn *m_h;
    PGresult *m_rows = nullptr; // the current row's result
    int m_at = 0; // the current row in it
    int m_count = 0; // rows of a batch
    PGresult *m_first = nullptr; // read by send, not handed out yet (a row at a time)
    QByteArray m_cursor; // the cursor of a batched reading
    bool m_pending = false; // a fetch sent, its result not taken
    bool m_done = false;
};

// COPY ... FROM STDIN in text form, sent in blocks.
class PgRowWriter : public DbRowWriter
{
public:
    PgRowWriter(PGconn *h, int columns)
        : DbRowWriter(columns)
        , m_h(h)
    {
        m_block.reserve(kBlock + 256);
    }
    ~PgRowWriter() override
    {
        // Not finished: the copy is abandoned (the transaction fails with it).
        if (m_open) {
            ::PQputCopyEnd(m_h, "abandoned");
            drain();
        }
    }

    using DbRowWriter::add;
    bool add(const Value *values) override
    {
        if (!m_open)
            return false;
        for (int i = 0; i < m_columns; ++i) {
            const Value &v = values[i];
            if (i > 0)
                m_block += '\t';
            if (v.null) {
                m_block += "\\N";
            } else if (v.text.isNull()) {
                appendNumber(v.number);
            } else {
                // The copy's text form: backslash, tab and line ends escaped;
                // the runs between them as they are.
                const char *run = v.text.data();
                for (const char &c : v.text) {
                    const char *escaped = c == '\\' ? "\\\\"
                        : c == '\t'                ? "\\t"
                        : c == '\n'                ? "\\n"
                        : c == '\r'                ? "\\r"
                                                   : nullptr;
                    if (!escaped)
                        continue;
                    m_block.append(run, &c - run);
                    m_block += escaped;
                    run = &c + 1;
                }
                m_block.append(run, v.text.data() + v.text.size() - run);
            }
        }
        m_block += '\n';
        return m_block.size() < kBlock || send();
    }
    bool finish() override
    {
        if (!m_open)
            return m_error.isEmpty();
        if (!send())
            return false;
        m_open = false;
        if (::PQputCopyEnd(m_h, nullptr) != 1)
            m_error = pgError(nullptr, m_h);
        drain();
        return m_error.isEmpty();
    }
    // After COPY was sent: true when the server waits for the rows.
    bool start(const QString &sql, QString *error)
    {
        PGresult *r = ::PQexec(m_h, sql.toUtf8().constData());
        m_open = ::PQresultStatus(r) == PGRES_COPY_IN;
        if (!m_open)
            *error = pgError(r, m_h);
        ::PQclear(r);
        if (!m_open)
            drain();
        return m_open;
    }

private:
    static constexpr qsizetype kBlock = 1 << 16;
    void appendNumber(qint64 n)
    {
        std::array<char, 24> buf;
        const auto [first, end] = numtext::digits(n, buf);
        m_block.append(first, end - first);
    }
    bool send()
    {
        if (!m_block.isEmpty() && ::PQputCopyData(m_h, m_block.constData(), int(m_block.size())) != 1) {
            m_error = pgError(nullptr, m_h);
            return false;
        }
        m_block.resize(0);
        return true;
    }
    void drain()
    {
        while (PGresult *r = ::PQgetResult(m_h)) {
            const ExecStatusType status = ::PQresultStatus(r);
            if (status != PGRES_COMMAND_OK && m_error.isEmpty())
                m_error = pgError(r, m_h);
            ::PQclear(r);
        }
    }

    PGconn *m_h;
    bool m_open = false;
    QByteArray m_block;
};

// The connection's handle for a stream or writer; null with *error when there is none.
PGconn *pgStreamHandle(const QSqlDatabase &db, QString *error)
{
    PGconn *h = pgHandleOf(db);
    if (!h)
        *error = QStringLiteral("[SQLEXCEPT]no connection");
    return h;
}

// The rows of a result the server sends one at a time (single-row mode),
// from the row after the one Qt has read, written as dbvalue::toText writes
// the values Qt's driver makes of them. Only for columns of the kinds below;
// a reading with any other kind stays Qt's.
class PgQueryStepper : public DbQueryStepper
{
public:
    // first: Qt's row, read in place until the first step.
    PgQueryStepper(PGconn *conn, const PGresult *first)
        : m_conn(conn)
        , m_first(first)
    {
    }
    ~PgQueryStepper() override
    {
        ::PQclear(m_row);
        if (m_stepped && !m_done) {
            // The rest of the result goes; the connection is free for the next.
            while (PGresult *r = ::PQgetResult(m_conn))
                ::PQclear(r);
        }
    }

    // The columns' kinds from the first row; false for a kind not written here.
    bool takeKinds(const PGresult *first)
    {
        const int n = ::PQnfields(first);
        m_kinds.resize(n);
        for (int i = 0; i < n; ++i) {
            switch (::PQftype(first, i)) {
            case 20: // int8
            case 21: // int2
            case 23: // int4
            case 26: // oid
                m_kinds[i] = Kind::Integer;
                break;
            case 700: // float4
            case 701: // float8
            case 1700: // numeric
                m_kinds[i] = Kind::Number;
                break;
            case 16: // bool
                m_kinds[i] = Kind::Bool;
                break;
            case 19: // name
            case 25: // text
            case 1042: // bpchar
            case 1043: // varchar
                m_kinds[i] = Kind::Text;
                break;
            default:
                return false;
            }
        }
        return true;
    }

    bool step(QString *error) override
    {
        ::PQclear(m_row);
        m_row = nullptr;
        m_first = nullptr;
        m_stepped = true;
        if (m_done)
            return false;
        PGresult *r = ::PQgetResult(m_conn);
        if (r && ::PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            m_row = r;
            return true;
        }
        // The end (an empty result closing the rows), or a failure.
        if (r && ::PQresultStatus(r) != PGRES_TUPLES_OK)
            *error = pgError(r, m_conn);
        ::PQclear(r);
        while (PGresult *rest = ::PQgetResult(m_conn))
            ::PQclear(rest);
        m_done = true;
        return false;
    }

    void render(QString *out, int columns) const override
    {
        const PGresult *row = m_row ? m_row : m_first;
        for (int i = 0; i < columns && i < m_kinds.size(); ++i) {
            if (!row || ::PQgetisnull(row, 0, i)) {
                out[i] = QStringLiteral("");
                continue;
            }
            const char *v = ::PQgetvalue(row, 0, i);
            const int len = ::PQgetlength(row, 0, i);
            switch (m_kinds[i]) {
            case Kind::Integer:
                out[i] = QString::fromLatin1(v, len);
                break;
            case Kind::Number:
                out[i] = dbvalue::moneyText(QByteArrayView(v, len).toDouble());
                break;
            case Kind::Bool:
                out[i] = v[0] == 't' ? QStringLiteral("1") : QStringLiteral("0");
                break;
            case Kind::Text:
                out[i] = dbvalue::storedText(QString::fromUtf8(v, len));
                break;
            }
        }
    }

private:
    enum class Kind { Integer, Number, Bool, Text };
    PGconn *m_conn;
    const PGresult *m_first; // Qt's
    PGresult *m_row = nullptr; // the stepper's own
    QList<Kind> m_kinds;
    bool m_stepped = false; // the result is read here, no longer by Qt
    bool m_done = false;
};

// A write kept prepared on the server under a name of its own and run with
// its values as texts of no stated type (the server typed them when it was
// prepared, as it types Qt's prepared statements): parse, bind and execute
// in one message, without Qt's EXECUTE text to build and parse per run. A
// run with a value of another kind, or while a result of Qt's is still
// being read on the connection, goes as Qt's prepared query.
class PgPreparedWrite : public DbPreparedWrite
{
public:
    PgPreparedWrite(const QSqlDatabase &db, const QString &sql)
        : DbPreparedWrite(db)
        , m_sql(sql)
        , m_text(numberedParams(sql).toUtf8())
    {
    }
    ~PgPreparedWrite() override { release(); }

    // Prepared on the connection's handle when it is not (first use, a new
    // connection, or released since).
    bool ready(PGconn *h)
    {
        if (h == m_h && !m_name.isEmpty())
            return true;
        m_name.clear();
        static std::atomic<quint64> next { 0 };
        const QByteArray name = "fdk_w" + QByteArray::number(++next);
        PGresult *r = ::PQprepare(h, name.constData(), m_text.constData(), 0, nullptr);
        const bool ok = ::PQresultStatus(r) == PGRES_COMMAND_OK;
        if (ok) {
            m_h = h;
            m_name = name;
        } else {
            m_error = pgError(r, h);
        }
        ::PQclear(r);
        return ok;
    }

    void bind(int pos, const QVariant &value) override
    {
        if (pos >= m_values.size())
            m_values.resize(pos + 1);
        m_values[pos] = value;
    }

    bool exec() override { return run(nullptr); }

    bool exec(QList<QVariantList> *rows) override
    {
        rows->clear();
        return run(rows);
    }

    void releaseStatements() override { release(); }

private:
    bool run(QList<QVariantList> *rows)
    {
        const QVariantList values = std::exchange(m_values, QVariantList());
        PGconn *h = pgHandleOf(m_db);
        if (!h || ::PQstatus(h) != CONNECTION_OK) {
            m_error = QStringLiteral("[SQLEXCEPT]no connection");
            return false;
        }
        PgParamTexts texts(values.size());
        if (::PQtransactionStatus(h) == PQTRANS_ACTIVE || !untypedParams(values, &texts))
            return viaQuery(values, rows);
        if (!ready(h))
            return false;
        PGresult *r
            = ::PQexecPrepared(h, m_name.constData(), int(values.size()), texts.pointers(), nullptr, nullptr, 0);
        const ExecStatusType status = ::PQresultStatus(r);
        const bool ok = status == PGRES_COMMAND_OK || (status == PGRES_TUPLES_OK && rows);
        if (!ok)
            m_error = status == PGRES_TUPLES_OK ? QStringLiteral("[SQLEXCEPT]a write answered rows")
                                                : pgError(r, h);
        else if (rows)
            readRows(r, rows);
        ::PQclear(r);
        return ok;
    }

    // The rows as the driver reads them: integers, floating values (numeric
    // too), truth values and texts; any other kind as its text.
    static void readRows(const PGresult *r, QList<QVariantList> *rows)
    {
        const int columns = ::PQnfields(r);
        for (int at = 0, n = ::PQntuples(r); at < n; ++at) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i) {
                if (::PQgetisnull(r, at, i)) {
                    row.append(QVariant());
                    continue;
                }
                const QByteArrayView v(::PQgetvalue(r, at, i), ::PQgetlength(r, at, i));
                switch (::PQftype(r, i)) {
                case 20: // int8
                    row.append(QVariant(qlonglong(v.toLongLong())));
                    break;
                case 21: // int2
                case 23: // int4
                    row.append(QVariant(v.toInt()));
                    break;
                case 700: // float4
                case 701: // float8
                case 1700: // numeric
                    row.append(QVariant(v.toDouble()));
                    break;
                case 16: // bool
                    row.append(QVariant(v == "t"));
                    break;
                default:
                    row.append(QVariant(QString::fromUtf8(v)));
                    break;
                }
            }
            rows->append(std::move(row));
        }
    }

    bool viaQuery(const QVariantList &values, QList<QVariantList> *rows)
    {
        if (!m_query) {
            m_query = DbPreparedWrite::viaQuery(m_db, m_sql, &m_error);
            if (!m_query)
                return false;
        }
        for (qsizetype i = 0; i < values.size(); ++i)
            m_query->bind(int(i), values.at(i));
        const bool ok = rows ? m_query->exec(rows) : m_query->exec();
        if (!ok)
            m_error = m_query->error();
        return ok;
    }

    // The server's statement goes while its connection is the one it was
    // made on and can take a statement; a closed connection took it along.
    void release()
    {
        m_query.reset();
        if (m_name.isEmpty())
            return;
        PGconn *h = pgHandleOf(m_db);
        const PGTransactionStatusType status = h ? ::PQtransactionStatus(h) : PQTRANS_UNKNOWN;
        if (h == m_h && ::PQstatus(h) == CONNECTION_OK && (status == PQTRANS_IDLE || status == PQTRANS_INTRANS))
            ::PQclear(::PQexec(h, ("DEALLOCATE " + m_name).constData()));
        m_name.clear();
        m_h = nullptr;
    }

    QString m_sql;
    QByteArray m_text;
    QByteArray m_name;
    PGconn *m_h = nullptr;
    QVariantList m_values;
    std::unique_ptr<DbPreparedWrite> m_query; // Qt's, for the runs it takes
};

class PgBackend : public DbBackend
{
public:
    bool databaseExists(const QString &dbName) const override
    {
        QString error;
        QSqlDatabase db = TDbRegistry::instance().serverConnection(&error);
        return db.isValid() && SqlDialect::isIdentifier(dbName)
            && exists(db, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), { schemaOf(dbName) });
    }

    bool open(QSqlDatabase *out, const QString &connName, const QString &dbName, bool create,
        QString *error) const override
    {
        const DbServer s = TDbRegistry::instance().server();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
        *out = db;
        db.setHostName(s.host);
        if (s.port > 0)
            db.setPort(s.port);
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        if (!s.password.isEmpty())
            db.setPassword(s.password);
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1;application_name=frontdesk").arg(kConnectTimeoutSeconds));
        if (!db.open()) {
            *error = connectErrorText(s, db.lastError());
            return false;
        }
        // The connection keeps no password once it is open.
        db.setPassword(QString());
        QSqlQuery q(db);
        if (!run(db, QStringLiteral("SHOW server_encoding"), {}, error, &q) || !q.next())
            return false;
        if (q.value(0).toString().compare(QLatin1StringView("UTF8"), Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("データベース %1 の文字コードが UTF8 ではありません（%2）。")
                         .arg(s.database, q.value(0).toString());
            return false;
        }
        // Codes are ordered by their bytes, as in the embedded engine.
        if (!run(db, QStringLiteral("SELECT datcollate FROM pg_database WHERE datname = current_database()"),
                {}, error, &q)
            || !q.next())
            return false;
        const QString collate = q.value(0).toString();
        if (collate != QLatin1StringView("C") && collate != QLatin1StringView("POSIX")
            && !collate.startsWith(QLatin1StringView("C."))) {
            *error = QStringLiteral("データベース %1 の照合順序が C ではありません（%2）。LC_COLLATE 'C' で作成して"
                                    "ください。")
                         .arg(s.database, collate);
            return false;
        }
        q.finish();
        // Date-times of the session in the client's local time, as the embedded engine writes them.
        runLogged(db, "session time zone", QStringLiteral("SELECT set_config('TimeZone', ?, false)"),
            { QString::fromUtf8(QTimeZone::systemTimeZoneId()) });
        // The server's notices (IF EXISTS, CASCADE) are not for the operator's console.
        runLogged(db, "session notices",
            QStringLiteral("SELECT set_config('client_min_messages', 'warning', false)"), {});
        // A lock held by another client longer than the busy time-out is an error, as on the embedded engine.
        if (!run(db, QStringLiteral("SELECT set_config('lock_timeout', ?, false)"),
                { QString::number(TDbRegistry::instance().busyTimeout()) }, error))
            return false;
        // The client's presence: its entries in the exclusive control stay while a session holds this.
        if (!announceClient(db, localHost(), QCoreApplication::applicationPid(), error))
            return false;
        if (dbName.isEmpty())
            return run(db, QStringLiteral("SET search_path TO public"), {}, error);

        const QString schema = schemaOf(dbName);
        const bool present
            = exists(db, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), { schema });
        if (create && present) {
            *error = QStringLiteral("データベースはすでにあります: %1").arg(dbName);
            return false;
        }
        if (!create && !present) {
            *error = QStringLiteral("データベースが見つかりません: %1（サーバー %2）").arg(dbName, s.host);
            return false;
        }
        return run(db, searchPath(dbName), {}, error);
    }

    // A new schema is made inside the migration's transaction, so a failed
    // migration leaves nothing; this removes one whose making failed later.
    void discardNew(const QString &dbName) const override
    {
        QString error;
        QSqlDatabase db = TDbRegistry::instance().serverConnection(&error);
        if (db.isValid() && SqlDialect::isIdentifier(dbName))
            runLogged(db, "discard new schema",
                QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted(schemaOf(dbName))), {});
    }

    Attach attach(QSqlDatabase, const QString &dbName, QString *error) const override
    {
        // Every schema is readable from every connection; open it once so that it is migrated.
        return TDbRegistry::instance().open(dbName, error).isValid() ? Attach::Ok : Attach::Failed;
    }

    bool detach(QSqlDatabase, const QString &, QString *) const override { return true; }

    QString ownDatabaseAlias(const QString &dbName) const override { return schemaOf(dbName); }

    bool lockSchema(QSqlDatabase db, const QString &dbName, QString *error) const override
    {
        const QString schema = schemaOf(dbName);
        if (!run(db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), { schemaKey(schema) }, error))
            return false;
        if (!exists(db, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), { schema })
            && (!run(db, QStringLiteral("CREATE SCHEMA %1").arg(quoted(schema)), {}, error)
                || !run(db, searchPath(dbName), {}, error)))
            return false;
        // The schema files write binary columns as BLOB.
        if (!exists(db,
                QStringLiteral("SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
                               "WHERE n.nspname = ? AND t.typname = 'blob'"),
                { schema })
            && !run(db, QStringLiteral("CREATE DOMAIN %1.blob AS bytea").arg(quoted(schema)), {}, error))
            return false;
        return true;
    }

    bool readVersion(QSqlDatabase db, Version *v, QString *error) const override
    {
        *v = Version();
        QSqlQuery q(db);
        if (!run(db,
                QStringLiteral("SELECT count(*), count(CASE WHEN c.relname = ? THEN 1 END) FROM pg_class c "
                               "WHERE c.relnamespace = to_regnamespace(current_schema())::oid "
                               "AND c.relkind IN ('r', 'v', 'p')"),
                { QLatin1StringView(kVersionTable) }, error, &q)
            || !q.next())
            return false;
        const qint64 tables = q.value(0).toLongLong();
        const bool marked = q.value(1).toLongLong() > 0;
        q.finish();
        if (!marked) {
            v->foreign = tables > 0;
            return true;
        }
        if (!run(db, QStringLiteral("SELECT version, kind FROM %1").arg(QLatin1StringView(kVersionTable)), {},
                error, &q))
            return false;
        if (q.next()) {
            v->version = q.value(0).toInt();
            v->kindId = q.value(1).toInt();
        }
        return true;
    }

    bool writeVersion(QSqlDatabase db, int version, int kindId, QString *error) const override
    {
        const QString t = QLatin1StringView(kVersionTable);
        return run(db,
                   QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (version INTEGER NOT NULL, kind INTEGER NOT "
                                  "NULL)")
                       .arg(t),
                   {}, error)
            && run(db, QStringLiteral("DELETE FROM %1").arg(t), {}, error)
            && run(db, QStringLiteral("INSERT INTO %1 (version, kind) VALUES (?, ?)").arg(t), { version, kindId },
                error);
    }

    int storedVersion(const QSqlDatabase &db) const override
    {
        QSqlDatabase d = db;
        Version v;
        QString error;
        if (!readVersion(d, &v, &error))
            return -1;
        return v.version;
    }

    bool tableExists(const QSqlDatabase &db, const QString &schema, const QString &table) const override
    {
        QSqlDatabase d = db;
        const QString sql = QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                           "WHERE c.relname = ? AND c.relkind IN ('r', 'v', 'p', 'm') AND ");
        // Unqualified: what the search path finds (own schema, management schema) and the session's work tables.
        if (schema.isEmpty())
            return exists(d,
                sql + QStringLiteral("(n.nspname = ANY (current_schemas(false)) OR n.oid = pg_my_temp_schema())"),
                { table.toLower() });
        return exists(d, sql + QStringLiteral("n.nspname = ?"), { table.toLower(), schema.toLower() });
    }

    bool zeroDefaults(const QSqlDatabase &db, const QString &table, ZeroDefaults *out) const override
    {
        *out = ZeroDefaults();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT column_name, column_default FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = ?"));
        q.addBindValue(table.toLower());
        return readZeroDefaults(q, out);
    }

    QString createWorkTable(const QString &quotedName, const QString &columns) const override
    {
        return QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)").arg(quotedName, columns);
    }

    bool workTablesShared() const override { return false; }

    QStringList workTables(const QSqlDatabase &, QString *) const override { return {}; }

    bool streamsResults() const override { return false; }

    // Parse, bind and execute go out together (PQexecParams), where a
    // prepared QSqlQuery costs a PREPARE, an EXECUTE and a DEALLOCATE. Values
    // of other kinds go the prepared way, as Qt binds them.
    bool runOnce(const QSqlDatabase &db, const QString &sql, const QVariantList &values, qint64 *affected,
        QString *error) const override
    {
        PGconn *h = pgHandleOf(db);
        PgParamTexts texts(values.size());
        // While Qt still reads a result on the connection, Qt's query takes the turn.
        if (!h || ::PQtransactionStatus(h) == PQTRANS_ACTIVE || !untypedParams(values, &texts))
            return dbquery::runOnceQuery(db, sql, values, affected, error);
        PGresult *r = ::PQexecParams(h, numberedParams(sql).toUtf8().constData(), int(values.size()), nullptr,
            texts.pointers(), nullptr, nullptr, 0);
        const ExecStatusType status = ::PQresultStatus(r);
        const bool ok = r && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
        if (!ok)
            *error = pgError(r, h);
        else if (affected)
            *affected = *::PQcmdTuples(r) ? std::strtoll(::PQcmdTuples(r), nullptr, 10) : -1;
        ::PQclear(r);
        return ok;
    }

    std::unique_ptr<DbRowStream> openRowStream(
        const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error) const override
    {
        PGconn *h = pgStreamHandle(db, error);
        if (!h)
            return nullptr;
        auto stream = std::make_unique<PgRowStream>(h);
        if (!stream->send(sql, values, error))
            return nullptr;
        return stream;
    }

    // The whole result in one round trip, in or out of a transaction (a
    // stream in a transaction declares, fetches and closes a cursor).
    bool readIntegers(const QSqlDatabase &db, const QString &sql, const QVariantList &values, int columns,
        QList<qint64> *out, QString *error) const override
    {
        PGconn *h = pgHandleOf(db);
        // While Qt still reads a result on the connection, the stream takes the turn.
        if (!h || ::PQtransactionStatus(h) == PQTRANS_ACTIVE)
            return DbBackend::readIntegers(db, sql, values, columns, out, error);
        PgParamTexts texts(values.size());
        std::vector<Oid> types;
        typedParams(values, &texts, &types);
        PGresult *r = ::PQexecParams(h, numberedParams(sql).toUtf8().constData(), int(values.size()),
            types.data(), texts.pointers(), nullptr, nullptr, 0);
        const bool ok = ::PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok) {
            *error = pgError(r, h);
        } else {
            const int rows = ::PQntuples(r), fields = ::PQnfields(r);
            out->reserve(qsizetype(rows) * columns);
            for (int row = 0; row < rows; ++row) {
                for (int c = 0; c < columns; ++c) {
                    qint64 v = 0;
                    if (c >= fields || !pgInteger(r, row, c, &v))
                        v = 0;
                    out->append(v);
                }
            }
        }
        ::PQclear(r);
        return ok;
    }

    std::unique_ptr<DbPreparedWrite> prepareWrite(
        const QSqlDatabase &db, const QString &sql, QString *error) const override
    {
        PGconn *h = pgStreamHandle(db, error);
        if (!h)
            return nullptr;
        auto w = std::make_unique<PgPreparedWrite>(db, sql);
        // Prepared at once where it can be, so that a statement that does not prepare says so here.
        if (::PQtransactionStatus(h) != PQTRANS_ACTIVE && !w->ready(h)) {
            *error = w->error();
            return nullptr;
        }
        return w;
    }

    // QPSQL runs the server's prepared statement itself.
    std::unique_ptr<DbQueryStepper> runOnHandle(QSqlQuery &, const QVariantList &, QString *) const override
    {
        return nullptr;
    }

    std::unique_ptr<DbQueryStepper> stepperOf(QSqlQuery &q, bool streamed) const override
    {
        // A whole result, or a cursor's batch, is read as Qt holds it.
        if (!streamed || !q.isForwardOnly() || !q.result() || !q.driver())
            return nullptr;
        const QVariant r = q.result()->handle();
        const QVariant c = q.driver()->handle();
        if (!r.isValid() || qstrcmp(r.typeName(), "pg_result*") != 0 || !c.isValid()
            || qstrcmp(c.typeName(), "pg_conn*") != 0)
            return nullptr;
        const PGresult *first = *static_cast<PGresult *const *>(r.data());
        PGconn *conn = *static_cast<PGconn *const *>(c.data());
        if (!first || !conn || ::PQresultStatus(first) != PGRES_SINGLE_TUPLE)
            return nullptr;
        auto stepper = std::make_unique<PgQueryStepper>(conn, first);
        return stepper->takeKinds(first) ? std::move(stepper) : nullptr;
    }

    std::unique_ptr<DbRowWriter> openRowWriter(
        const QSqlDatabase &db, const QString &table, const QStringList &columns, QString *error) const override
    {
        PGconn *h = pgStreamHandle(db, error);
        if (!h)
            return nullptr;
        auto writer = std::make_unique<PgRowWriter>(h, int(columns.size()));
        if (!writer->start(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QLatin1Char(','))), error))
            return nullptr;
        return writer;
    }

    bool preparesSavepoints() const override { return false; }
    bool groupsBeforeSending() const override { return true; }

    QString versionText(const QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT version()")) || !q.next())
            return QString();
        // "PostgreSQL 15.3 on x86_64-pc-linux-gnu, compiled by ..." -> "PostgreSQL 15.3"
        const QString v = q.value(0).toString();
        const qsizetype on = v.indexOf(QLatin1String(" on "));
        return on > 0 ? v.left(on) : v;
    }

    QString currentDateTime() const override
    {
        // A time stamp to the millisecond (a text would not go into the column).
        return QStringLiteral("date_trunc('milliseconds', localtimestamp)");
    }

    // The database's own order is the byte order (checked when it is opened):
    // naming "C" again would only keep the planner from the indexes, whose
    // columns have the database's order.
    QString binaryCollation() const override { return QString(); }

    // The planner weighs a LIMIT against the index of the order itself.
    QString indexedBy(const QString &) const override { return QString(); }

    // The schema writes its names unquoted, and PostgreSQL folds those to lower case.
    QString quotedName(const QString &identifier) const override { return quoted(identifier.toLower()); }

    QString columnType(ColumnType type) const override
    {
        // In the order of ColumnType; date-times as the schema's time stamps, so
        // that they copy into the tables as they are.
        static const char *const names[] = { "DOUBLE PRECISION", "TIMESTAMP", "BYTEA" };
        return QLatin1StringView(names[int(type)]);
    }

    bool dateTimeIsStamp() const override { return true; }

    QString beginStatement(TxMode mode) const override
    {
        return mode == TxMode::Write ? QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED")
                                     : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }

    bool inTransaction(const QSqlDatabase &db) const override
    {
        // A result still streaming (PQTRANS_ACTIVE) is a reading, not a transaction.
        PGconn *h = pgHandleOf(db);
        const PGTransactionStatusType status = h ? ::PQtransactionStatus(h) : PQTRANS_UNKNOWN;
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
    }

    bool lockTable(QSqlDatabase db, const QString &table, QString *error) const override
    {
        if (!SqlDialect::isIdentifier(table)) {
            *error = QStringLiteral("[INTERNAL]テーブル名が不正です: %1").arg(table);
            return false;
        }
        return run(db, QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(quoted(table.toLower())), {},
            error);
    }

    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }

    bool isRetryable(const QString &nativeCode) const override
    {
        return nativeCode == QLatin1StringView("40001") || nativeCode == QLatin1StringView("40P01");
    }

    // The server re-plans a kept statement after a change of its tables.
    QString schemaStamp(const QSqlDatabase &) const override { return QString(); }
    void schemaStampDone(const QSqlDatabase &) const override { }
    // "cached plan must not change result type"
    bool isStalePlan(const QString &nativeCode) const override
    {
        return nativeCode == QLatin1StringView("0A000");
    }

    // The server keeps its own log.
    void boundLog(QSqlDatabase) const override { }

    // The server sizes its buffers itself: nothing is sent.
    int setPageCache(QSqlDatabase, int) const override { return 0; }

    int setTempStore(QSqlDatabase, int) const override { return 0; }

    bool announceClient(QSqlDatabase db, const QString &host, qint64 pid, QString *error) const override
    {
        return run(db, QStringLiteral("SELECT pg_advisory_lock_shared(?, ?)"), { hostKey(host), qint32(pid) }, error);
    }

    bool clientAlive(const QSqlDatabase &db, const QString &host, qint64 pid) const override
    {
        if (host.compare(localHost(), Qt::CaseInsensitive) == 0)
            return processRuns(pid);
        // Every session of a live client holds its presence lock (shared); when the
        // lock can be taken, none of them is left.
        QSqlDatabase d = db;
        QSqlQuery q(d);
        const QVariantList key { hostKey(host), qint32(pid) };
        if (!run(d, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), key, nullptr, &q) || !q.next())
            return true;
        if (!q.value(0).toBool())
            return true;
        q.finish();
        runLogged(d, "process probe unlock", QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), key);
        return false;
    }
};

} // namespace

void DbBackend::addZeroDefault(const QString &column, const QString &defaultText, ZeroDefaults *out)
{
    QString d = defaultText.trimmed();
    // The server shows a typed constant with its cast.
    const qsizetype cast = d.indexOf(QLatin1StringView("::"));
    if (cast > 0)
        d = d.left(cast).trimmed();
    if (d == QLatin1StringView("0"))
        out->zeros.insert(column.toLower());
    else if (d == QLatin1StringView("''"))
        out->empties.insert(column.toLower());
}

bool DbBackend::readZeroDefaults(QSqlQuery &q, ZeroDefaults *out)
{
    if (!q.exec())
        return false;
    bool any = false;
    while (q.next()) {
        any = true;
        addZeroDefault(q.value(0).toString(), q.value(1).toString(), out);
    }
    return any;
}

const DbBackend &DbBackend::server()
{
    static const PgBackend backend;
    return backend;
}

const DbBackend &DbBackend::of(const QSqlDatabase &db)
{
    if (db.isValid() && db.driverName() == QLatin1StringView("QPSQL"))
        return server();
    return embedded();
}

const DbBackend &DbBackend::of(const QSqlDriver *driver)
{
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL)
        return server();
    return embedded();
}

QString DbBackend::localHost()
{
    const QString h = QSysInfo::machineHostName();
    return h.isEmpty() ? QStringLiteral("localhost") : h;
}

bool DbBackend::processRuns(qint64 pid)
{
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
