#include "platform/db/TqcomGeneral.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlKnownTables.h"
#include "platform/db/SqlText.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

#include <atomic>
#include <map>
#include <memory>

namespace
{

const char kReadEof[] = "0-0-Z000N_READ_EOF";

// Rows a cursor keeps behind the newest one it has read: a paged reader
// steps back a page of 500 rows and a screen without running its statement
// again.
constexpr qsizetype kWindowRows = 1024;

// Rows of one fetch from a cursor of the server.
constexpr int kFetchRows = 1000;

QString fetchText(const QString &cursor)
{
    return QStringLiteral("FETCH FORWARD %1 FROM ").arg(kFetchRows) + cursor;
}

bool isNullValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    default:
        return false;
    }
}

// The statement with each '?' replaced by its value as the driver's literal:
// the form in which QPSQL itself sends bound values (EXECUTE with literals),
// for the statements it cannot prepare, such as DECLARE.
QString withLiterals(const QString &sql, const QVariantList &values, const QSqlDriver *driver)
{
    return sqltext::replaceParams(sql, [&](int i) {
        const QVariant &v = values.at(i);
        QSqlField f(QString(), v.metaType());
        if (!isNullValue(v))
            f.setValue(v);
        return driver->formatValue(f);
    });
}

QStringList nonBlank(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries) {
        if (!e.trimmed().isEmpty())
            out << e;
    }
    return out;
}

// First positive of the positions, or fallback.
qsizetype firstOf(std::initializer_list<qsizetype> positions, qsizetype after, qsizetype fallback)
{
    qsizetype best = -1;
    for (qsizetype p : positions) {
        if (p > after && (best < 0 || p < best))
            best = p;
    }
    return best < 0 ? fallback : best;
}

// The holder of type T of a connection the registry opened, one per
// connection of this thread, asked by the registry when it finishes the
// connection's statements; null for any other connection.
template <typename T>
T *ofConnection(const QSqlDatabase &db)
{
    TDbRegistry &registry = TDbRegistry::instance();
    if (registry.databaseName(db).isEmpty())
        return nullptr;
    thread_local std::map<QString, std::unique_ptr<T>> holders;
    std::unique_ptr<T> &h = holders[db.connectionName()];
    if (!h)
        h = std::make_unique<T>();
    registry.addStatementHolder(db, h.get());
    return h.get();
}

// The parts a look-up's statement is composed of, on its connection.
struct ComposeKey {
    QString connection;
    QString table;
    QStringList columns;
    QStringList conditions;
    QStringList order;
    bool operator==(const ComposeKey &) const = default;
};

size_t qHash(const ComposeKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.connection, k.table, k.columns, k.conditions, k.order);
}

} // namespace

// Look-up statements kept prepared per connection of this thread, so that
// a reading of a text read before takes its statement back instead of
// preparing it again (on the server a PREPARE and a DEALLOCATE less). Only
// the registry's connections: it asks for them to be dropped before a DROP
// TABLE or DETACH and when the connection closes; a statement prepared
// before that is not taken back, nor one prepared under another schema
// stamp of the engine (another connection changed a table since).
class TqcomStatementCache : public DbStatementHolder
{
public:
    ~TqcomStatementCache() override { TDbRegistry::instance().removeStatementHolder(this); }

    // The cache of the connection; null for a connection the registry did not open.
    static TqcomStatementCache *of(const QSqlDatabase &db) { return ofConnection<TqcomStatementCache>(db); }

    quint64 generation() const { return m_generation; }

    // The kept statement of the text, when it was prepared under the stamp;
    // *tx: the transaction it last ran in (TDbRegistry::transactionId).
    std::optional<QSqlQuery> take(const QString &sql, const QString &stamp, quint64 *tx, int *columns)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->sql == sql) {
                std::optional<QSqlQuery> q;
                if (it->stamp == stamp) {
                    q.emplace(std::move(it->query));
                    *tx = it->tx;
                    *columns = it->columns;
                }
                m_entries.erase(it);
                return q;
            }
        }
        return std::nullopt;
    }

    // A finished statement handed back, when it was prepared in the cache's
    // present generation; the oldest goes when the cache is full.
    void put(quint64 generation, const QString &sql, const QString &stamp, quint64 tx, int columns,
        QSqlQuery &&query)
    {
        if (generation != m_generation)
            return;
        m_entries.push_back({ sql, stamp, tx, columns, std::move(query) });
        if (m_entries.size() > kCachedStatements)
            m_entries.pop_front();
    }

    void releaseStatements() override
    {
        m_entries.clear();
        ++m_generation;
    }

private:
    static constexpr std::size_t kCachedStatements = 64;
    struct Entry {
        QString sql;
        QString stamp;
        quint64 tx;
        int columns;
        QSqlQuery query;
    };
    std::deque<Entry> m_entries; // oldest first
    quint64 m_generation = 0;
};

// Server connections of their own for the readings that stream, per
// connection of the registry on this thread: a reading there holds its rows
// as they were at the opening while the registry's connection goes on with
// other statements (QPSQL would drop a streaming result at the next one).
// Each reading has one to itself; a finished one goes back to the idle list.
// They are closed with the registry's connection.
class TqcomReaderPool : public DbStatementHolder
{
public:
    ~TqcomReaderPool() override
    {
        TDbRegistry::instance().removeStatementHolder(this);
        closeIdle();
    }

    // The pool of the connection; null for a connection the registry did not open.
    static TqcomReaderPool *of(const QSqlDatabase &db) { return ofConnection<TqcomReaderPool>(db); }

    // An idle reader, or a new one while there are fewer than the limit;
    // empty when none can be had.
    QString take(const QSqlDatabase &db)
    {
        while (!m_idle.isEmpty()) {
            const QString name = m_idle.takeLast();
            if (QSqlDatabase::database(name, false).isOpen()) {
                m_taken.insert(name, m_generation);
                return name;
            }
            QSqlDatabase::removeDatabase(name);
        }
        if (m_taken.size() >= kReaders)
            return QString();
        const QString name = db.connectionName() + QStringLiteral("/reader/%1").arg(++m_serial);
        QSqlDatabase reader;
        QString error;
        const bool ok = DbBackend::of(db).open(
            &reader, name, TDbRegistry::instance().databaseName(db), false, &error);
        reader = QSqlDatabase();
        if (!ok) {
            qCDebug(lcDb) << "row server: no reader connection:" << error;
            QSqlDatabase::removeDatabase(name);
            return QString();
        }
        m_taken.insert(name, m_generation);
        return name;
    }

    // A reader given back with no statement on it.
    void put(const QString &name)
    {
        // One taken before its connection closed is closed too.
        if (m_taken.take(name) == m_generation)
            m_idle.append(name);
        else
            close(name);
    }

    void releaseStatements() override { }

    void connectionClosing() override
    {
        closeIdle();
        // Readers still taken are closed when they come back.
        ++m_generation;
    }

private:
    static void close(const QString &name)
    {
        {
            QSqlDatabase reader = QSqlDatabase::database(name, false);
            if (reader.isOpen())
                reader.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    void closeIdle()
    {
        for (const QString &name : std::as_const(m_idle))
            close(name);
        m_idle.clear();
    }

    // Readings streaming at once on one connection; more take the rows
    // through a held cursor of the connection itself.
    static constexpr int kReaders = 4;
    QStringList m_idle;
    QHash<QString, quint64> m_taken; // name -> generation when taken
    quint64 m_generation = 1;
    int m_serial = 0;
};

TqcomGeneral::TqcomGeneral()
    : m_useLogin(true)
{
}

TqcomGeneral::TqcomGeneral(const QSqlDatabase &db)
    : m_db(db)
    , m_useLogin(false)
{
}

TqcomGeneral::~TqcomGeneral()
{
    // A cursor of the server would hold its rows until the session ends.
    // (The registry knows a reading only while it is active: finishQuery lets go.)
    finishQuery();
    parkQuery();
}

QString TqcomGeneral::ReadEofText()
{
    return QLatin1StringView(kReadEof);
}

bool TqcomGeneral::IsReadEof(const QString &error)
{
    return error.contains(QLatin1StringView(kReadEof));
}

long TqcomGeneral::DoProcAlter(const QString &sTable, long nCtrl, long nSubCtrl, QStringList &sData,
    long nDataCount, QString &sError, const QVariantList *bindValues)
{
    // On the login's connection the object holds no reference between calls,
    // so that the registry can close the connection at any time.
    struct Release {
        TqcomGeneral *self;
        ~Release()
        {
            // Only a call that took the connection lets it go (rows read from
            // the open result need none).
            if (self->m_useLogin && self->m_dbTaken) {
                self->m_db = QSqlDatabase();
                self->m_dbTaken = false;
            }
        }
    } release { this };

    sError = QStringLiteral("");
    const long count = qMax(0L, qMin(nDataCount, long(sData.size())));
    if (nCtrl != 0 || nSubCtrl < 0 || nSubCtrl >= 512) {
        sError = QStringLiteral("[INTERNAL]DoProcAlter %1/%2 は使えません").arg(nCtrl).arg(nSubCtrl);
        return -1;
    }
    const long step = nSubCtrl & 127;
    const bool restart = (nSubCtrl & 256) != 0;

    if (sTable != m_table) {
        m_table = sTable;
        m_tableValues.clear();
        m_dirty = true;
    }
    if (bindValues && step != 0 && *bindValues != m_tableValues) {
        m_tableValues = *bindValues;
        m_dirty = true;
    }

    switch (step) {
    case 6:
        m_columns = sData.mid(0, count);
        m_dirty = true;
        return 0;
    case 0:
        m_conditions = nonBlank(sData.mid(0, count));
        m_conditionValues = bindValues ? *bindValues : QVariantList();
        m_dirty = true;
        return 0;
    case 2:
        m_order = nonBlank(sData.mid(0, count));
        m_dirty = true;
        return 0;
    case 5:
        return countRows(sError);
    case 3:
        return read(Read::First, restart, sData, count, sError);
    case 4:
        return read(Read::Next, restart, sData, count, sError);
    case 8:
        return read(Read::CursorFirst, restart, sData, count, sError);
    case 9:
        return read(Read::CursorNext, restart, sData, count, sError);
    case 12:
        return read(Read::Current, restart, sData, count, sError);
    case 13:
        return position(restart, sData, sError);
    default:
        sError = QStringLiteral("[INTERNAL]DoProcAlter %1/%2 は使えません").arg(nCtrl).arg(nSubCtrl);
        return -1;
    }
}

long TqcomGeneral::read(Read how, bool restart, QStringList &data, long count, QString &error)
{
    const bool cursor = how == Read::CursorFirst || how == Read::CursorNext || how == Read::Current;
    bool run = restart || m_dirty || !m_executed || how == Read::First;
    // A streamed result cannot go back to its first row.
    if (how == Read::CursorFirst && !m_cursor)
        run = true;
    if (run) {
        // Step 3 reads a first row, mostly the one row of a look-up.
        m_wholeResult = how == Read::First;
        if (!execute(cursor, error)) {
            data = QStringList(count, QStringLiteral(""));
            return -1;
        }
    }
    qint64 row = 0;
    switch (how) {
    case Read::First:
    case Read::CursorFirst:
        row = 0;
        break;
    case Read::Next:
    case Read::CursorNext:
        row = m_pos + 1;
        break;
    case Read::Current:
        row = qMax<qint64>(m_pos, 0);
        break;
    }
    return deliver(row, data, count, error);
}

long TqcomGeneral::position(bool restart, QStringList &data, QString &error)
{
    bool ok = false;
    const qint64 row = data.isEmpty() ? -1 : data.first().trimmed().toLongLong(&ok);
    if (!ok || row < 0) {
        error = QStringLiteral("[INTERNAL]行番号が不正です: %1").arg(data.value(0));
        return -1;
    }
    const bool run = restart || m_dirty || !m_executed || (!m_cursor && row < m_base);
    if (run) {
        m_wholeResult = false;
        if (!execute(true, error))
            return -1;
    }
    const QStringList *values = nullptr;
    switch (rowAt(row, &values, error)) {
    case RowStatus::Ok:
        m_pos = row;
        return 0;
    case RowStatus::End:
        m_pos = row;
        error = ReadEofText();
        return -1;
    case RowStatus::Error:
        resetResult();
        return -1;
    }
    return -1;
}

long TqcomGeneral::deliver(qint64 row, QStringList &data, long count, QString &error)
{
    const QStringList *values = nullptr;
    switch (rowAt(row, &values, error)) {
    case RowStatus::Ok: {
        m_pos = row;
        const long n = qMin(count, long(values->size()));
        if (n == values->size())
            data = *values;
        else
            data = values->mid(0, n);
        return 0;
    }
    case RowStatus::End:
        m_pos = row;
        error = ReadEofText();
        data = QStringList(count, QStringLiteral(""));
        return -1;
    case RowStatus::Error:
        resetResult();
        data = QStringList(count, QStringLiteral(""));
        return -1;
    }
    return -1;
}

long TqcomGeneral::countRows(QString &error)
{
    QString select;
    QVariantList values;
    if (!compose(&select, &values, error))
        return -1;
    if (sqltext::countParams(select) != values.size()) {
        error = QStringLiteral("[INTERNAL]プレースホルダーの数 %1 と値の数 %2 が合いません")
                    .arg(sqltext::countParams(select))
                    .arg(values.size());
        return -1;
    }
    QSqlQuery q(m_db);
    const QString sql = QStringLiteral("SELECT count(*) FROM (%1) AS fdk_rows").arg(select);
    m_lastSql = sql;
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : std::as_const(values))
            q.addBindValue(v);
        ok = q.exec() && q.next();
    }
    if (!ok) {
        error = dberror::sqlExcept(q.lastError());
        return -1;
    }
    return long(q.value(0).toLongLong());
}

bool TqcomGeneral::connection(QString &error)
{
    if (m_useLogin) {
        QString e;
        m_db = TDbRegistry::instance().current(&e);
        m_dbTaken = true;
        if (!m_db.isValid()) {
            error = QStringLiteral("[SQLEXCEPT]") + e;
            return false;
        }
    }
    if (!m_db.isValid() || !m_db.isOpen()) {
        error = QStringLiteral("[SQLEXCEPT]データベースに接続されていません");
        return false;
    }
    return true;
}

bool TqcomGeneral::compose(QString *sql, QVariantList *values, QString &error)
{
    if (!connection(error))
        return false;
    TDbRegistry &registry = TDbRegistry::instance();
    const SqlDialect dialect = SqlDialect::forConnection(m_db);
    // A look-up of a table of the connection's own database composes the
    // same statement again and again: it is kept by its parts, when no part
    // names another database (which is attached on demand). The table is
    // checked every time.
    struct Composed {
        QString sql;
        QString table;
        quint64 known; // 1 + the known tables' generation when the table was last found
    };
    thread_local QHash<ComposeKey, Composed> composed;
    // Only plain parts are kept: a key found was plain when it was kept.
    ComposeKey key { m_db.connectionName(), m_table, m_columns, m_conditions, m_order };
    const auto kept = composed.find(key);
    if (kept != composed.end()) {
        // Found under the same generation, a table (not a work table) is still known.
        const quint64 known = sqlknown::generation() + 1;
        if (kept->known != known) {
            if (!dialect.isKnownTable(m_db, kept->table)) {
                error = QStringLiteral("[SQLEXCEPT]テーブルがありません: %1").arg(m_table.trimmed());
                return false;
            }
            if (!SqlDialect::isWorkTableName(kept->table))
                kept->known = known;
        }
        *sql = kept->sql;
        *values = m_conditionValues;
        return true;
    }
    const auto plain = [](const QStringList &parts) {
        for (const QString &p : parts) {
            if (p.contains(QLatin1StringView("..")))
                return false;
        }
        return true;
    };
    const bool keep = !m_table.contains(u'.') && plain(m_columns) && plain(m_conditions) && plain(m_order);
    auto translate = [&](const QString &text, QString *out) {
        QString why;
        if (registry.translate(m_db, text, out, &why))
            return true;
        error = why.startsWith(u'[') ? why : QStringLiteral("[SQLEXCEPT]") + why;
        return false;
    };

    // Select list, with "top n" taken out of its entries.
    int limit = -1;
    QStringList columns;
    // An entry without its "top n", kept for the entries that come again.
    struct Entry {
        QString expression;
        int top;
    };
    thread_local QHash<QString, Entry> entries;
    for (const QString &entry : std::as_const(m_columns)) {
        auto kept = entries.constFind(entry);
        if (kept == entries.cend()) {
            QString e = entry;
            const int top = sqltext::takeTop(e);
            if (entries.size() >= 4096)
                entries.clear();
            kept = entries.insert(entry, { e, top });
        }
        const QString &e = kept->expression;
        const int top = kept->top;
        if (top >= 0)
            limit = limit < 0 ? top : qMin(limit, top);
        QString t;
        if (!translate(e.trimmed(), &t))
            return false;
        columns << t;
    }
    const QString select = columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "));

    QStringList conditions;
    for (const QString &c : std::as_const(m_conditions)) {
        QString t;
        if (!translate(c.trimmed(), &t))
            return false;
        conditions << u'(' + t + u')';
    }
    QStringList order;
    for (const QString &o : std::as_const(m_order)) {
        QString t;
        if (!translate(o.trimmed(), &t))
            return false;
        order << t;
    }
    const QString where = conditions.join(QStringLiteral(" AND "));

    const QString table = m_table.trimmed();
    QString db, name;
    if (SqlDialect::splitTableName(table, &db, &name)) {
        // A plain table name: checked against the schema before it is used.
        const QString own = registry.databaseName(m_db);
        if (!db.isEmpty() && db.compare(own, Qt::CaseInsensitive) == 0)
            db.clear();
        if (!db.isEmpty()) {
            QString why;
            if (!registry.attach(m_db, db, &why)) {
                error = why.startsWith(u'[') ? why : QStringLiteral("[SQLEXCEPT]") + why;
                return false;
            }
        }
        const QString checked = db.isEmpty() ? name : db + u'.' + name;
        if (!dialect.isKnownTable(m_db, checked)) {
            error = QStringLiteral("[SQLEXCEPT]テーブルがありません: %1").arg(table);
            return false;
        }
        QString s
            = QStringLiteral("SELECT %1 FROM %2")
                  .arg(select,
                      db.isEmpty() ? dialect.quoteIdentifier(name)
                                   : dialect.quoteIdentifier(db) + u'.' + dialect.quoteIdentifier(name));
        if (!where.isEmpty())
            s += QStringLiteral(" WHERE ") + where;
        if (!order.isEmpty())
            s += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        if (limit >= 0)
            s += dialect.limitClause(limit);
        if (keep && db.isEmpty()) {
            if (composed.size() >= 4096)
                composed.clear();
            composed.insert(key, { s, checked, 0 });
        }
        *sql = s;
        *values = m_conditionValues;
        return true;
    }

    // A FROM text of our own code.
    QString from;
    if (!translate(m_table, &from))
        return false;
    while (from.endsWith(u';') || (!from.isEmpty() && from.back().isSpace()))
        from.chop(1);
    QVariantList bound = m_tableValues;
    if (!where.isEmpty()) {
        const sqltext::Clauses c = sqltext::findClauses(from);
        qsizetype at;
        if (c.where >= 0) {
            const qsizetype end
                = firstOf({ c.group, c.having, c.compound, c.order, c.limit }, c.where, from.size());
            from = from.left(c.whereEnd) + u' ' + where + QStringLiteral(" AND (")
                + from.mid(c.whereEnd, end - c.whereEnd) + QStringLiteral(") ") + from.mid(end);
            at = c.whereEnd;
        } else {
            const qsizetype end
                = firstOf({ c.group, c.having, c.compound, c.order, c.limit }, -1, from.size());
            from = from.left(end) + QStringLiteral(" WHERE ") + where + u' ' + from.mid(end);
            at = end;
        }
        // The condition values go between the text's placeholders before and after them.
        const int before = qMin<int>(sqltext::countParams(QStringView(from).left(at)), int(bound.size()));
        QVariantList merged = bound.mid(0, before);
        merged += m_conditionValues;
        merged += bound.mid(before);
        bound = merged;
    }
    if (!order.isEmpty()) {
        const sqltext::Clauses c = sqltext::findClauses(from);
        const qsizetype at = c.limit >= 0 && c.limit > c.order ? c.limit : from.size();
        const QString terms = order.join(QStringLiteral(", "));
        from = from.left(at) + (c.order >= 0 ? QStringLiteral(", ") : QStringLiteral(" ORDER BY ")) + terms
            + u' ' + from.mid(at);
    }
    QString s = QStringLiteral("SELECT %1 FROM %2").arg(select, from);
    if (limit >= 0 && sqltext::findClauses(from).limit < 0)
        s += dialect.limitClause(limit);
    *sql = s;
    *values = bound;
    return true;
}

bool TqcomGeneral::execute(bool cursor, QString &error)
{
    resetResult();
    m_cursor = cursor;
    return open(error);
}

bool TqcomGeneral::open(QString &error)
{
    QString sql;
    QVariantList values;
    if (!compose(&sql, &values, error))
        return false;
    // The placeholders and statements of a text, kept for the texts that come again.
    struct Shape {
        qsizetype params;
        qsizetype statements;
    };
    thread_local QHash<QString, Shape> shapes;
    auto shape = shapes.constFind(sql);
    if (shape == shapes.cend()) {
        if (shapes.size() >= 4096)
            shapes.clear();
        shape = shapes.insert(sql, { sqltext::countParams(sql), sqltext::splitStatements(sql).size() });
    }
    // An unbound placeholder would read as NULL and select nothing, silently.
    if (shape->params != values.size()) {
        error = QStringLiteral("[INTERNAL]プレースホルダーの数 %1 と値の数 %2 が合いません")
                    .arg(shape->params)
                    .arg(values.size());
        return false;
    }
    // The engine refuses a second statement without a reason of its own.
    if (shape->statements > 1) {
        error = QStringLiteral("[SQLEXCEPT]一度に実行できる文は一つだけです（「;」の後に別の文があります）");
        return false;
    }
    m_lastSql = sql;
    dropStepper();
    qCDebug(lcDbStatements).noquote() << sql;
    const DbBackend &backend = DbBackend::of(m_db);
    // QPSQL either takes a whole result or streams one that the next
    // statement of the connection discards: a reading streams on a
    // connection of its own, or else through a cursor of the server in
    // batches that stay readable. A look-up's one row comes faster in the
    // one round trip of a prepared statement; inside a transaction, whose
    // rollback would close the cursor, the whole result is taken too.
    const bool serverCursor = !backend.streamsResults() && !m_wholeResult && !backend.inTransaction(m_db);
    const bool ok = serverCursor ? stream(sql, values) || declare(sql, values, error)
                                 : prepared(sql, values, error);
    if (!ok)
        return false;
    // A statement run on the engine's handle knows its columns as it ran.
    const int ranColumns = m_stepper ? m_stepper->columns() : -1;
    if (ranColumns >= 0)
        m_preparedColumns = ranColumns;
    else if (serverCursor || m_preparedColumns < 0)
        m_preparedColumns = m_query->record().count();
    m_columnCount = m_preparedColumns;
    m_executed = true;
    m_dirty = false;
    m_active = ranColumns >= 0 ? ranColumns > 0 : m_query->isSelect();
    if (m_active)
        TDbRegistry::instance().addStatementHolder(m_db, this);
    return true;
}

bool TqcomGeneral::prepared(const QString &sql, const QVariantList &values, QString &error)
{
    const DbBackend &backend = DbBackend::of(m_db);
    // A statement kept prepared reads a table another connection may have
    // changed since: under another stamp it is prepared again.
    const QString stamp = backend.schemaStamp(m_db);
    struct StampDone {
        const DbBackend &backend;
        const QSqlDatabase &db;
        ~StampDone() { backend.schemaStampDone(db); }
    } stampDone { backend, m_db };
    bool kept = m_query && sql == m_preparedSql;
    if (kept && stamp != m_schemaStamp) {
        m_query.reset();
        m_preparedSql.clear();
        kept = false;
    }
    if (!kept) {
        parkQuery();
        m_cache = TqcomStatementCache::of(m_db);
        m_cacheGeneration = m_cache ? m_cache->generation() : 0;
        quint64 tx = 0;
        int columns = -1;
        if (std::optional<QSqlQuery> q = m_cache ? m_cache->take(sql, stamp, &tx, &columns) : std::nullopt) {
            m_query.emplace(std::move(*q));
            m_keptTx = tx;
            m_preparedColumns = columns;
            kept = true;
        } else {
            m_preparedColumns = -1;
            m_query.emplace(m_db);
            dbquery::readForward(*m_query);
            if (!m_query->prepare(sql)) {
                error = dberror::sqlExcept(m_query->lastError());
                m_query.reset();
                return false;
            }
        }
        m_preparedSql = sql;
        m_schemaStamp = stamp;
    }
    // Where the server re-plans a kept statement itself (no stamp), one whose
    // table another client changed fails once, and inside a transaction that
    // failure would end the transaction: the statement's first run in a
    // transaction goes inside a savepoint. Once it ran, its tables keep
    // their columns until the transaction ends (the server holds their
    // locks), and one prepared inside the transaction reads them as they are.
    quint64 tx = 0;
    bool guarded = false;
    if (stamp.isEmpty() && backend.inTransaction(m_db)) {
        tx = TDbRegistry::instance().transactionId(m_db);
        guarded = kept && (tx == 0 || tx != m_keptTx);
    }
    if (guarded && !runGuard(QStringLiteral("SAVEPOINT fdk_kept"), error))
        return false;
    // Where the engine can, the statement runs on its own handle: no values
    // made of the row, no column list built again per run.
    if (!guarded) {
        QString failed;
        if (std::unique_ptr<DbQueryStepper> run = backend.runOnHandle(*m_query, values, &failed)) {
            m_stepper = std::move(run);
            m_stepperAsked = true;
            m_keptTx = tx;
            return true;
        }
        if (!failed.isEmpty()) {
            error = failed;
            m_query.reset();
            m_preparedSql.clear();
            return false;
        }
    }
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, values.at(i));
    if (!m_query->exec()) {
        const QSqlError e = m_query->lastError();
        // The transaction goes on, and the statement can be let go.
        QString ignored;
        if (guarded
            && !(runGuard(QStringLiteral("ROLLBACK TO SAVEPOINT fdk_kept"), ignored)
                && runGuard(QStringLiteral("RELEASE SAVEPOINT fdk_kept"), ignored)))
            guarded = false;
        // Not kept: a statement that failed is prepared afresh next time.
        m_query.reset();
        m_preparedSql.clear();
        if (kept && backend.isStalePlan(e.nativeErrorCode())) {
            // Its table changed under it, and so may the others' kept with it.
            if (TqcomStatementCache *cache = TqcomStatementCache::of(m_db))
                cache->releaseStatements();
            // Once more, freshly prepared; not inside a transaction that the
            // failure has ended on the server.
            if (guarded || !backend.inTransaction(m_db))
                return prepared(sql, values, error);
        }
        error = dberror::sqlExcept(e);
        return false;
    }
    if (guarded && !runGuard(QStringLiteral("RELEASE SAVEPOINT fdk_kept"), error))
        return false;
    m_keptTx = tx;
    return true;
}

bool TqcomGeneral::runGuard(const QString &sql, QString &error)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    error = dberror::sqlExcept(q.lastError());
    return false;
}

bool TqcomGeneral::stream(const QString &sql, const QVariantList &values)
{
    // Work tables are temporary tables of the connection's own session.
    static const QRegularExpression workTable(
        QStringLiteral("(?<![A-Za-z0-9_])tmp_"), QRegularExpression::CaseInsensitiveOption);
    if (sql.contains(workTable))
        return false;
    TqcomReaderPool *pool = TqcomReaderPool::of(m_db);
    const QString name = pool ? pool->take(m_db) : QString();
    if (name.isEmpty())
        return false;
    parkQuery();
    const QSqlDatabase reader = QSqlDatabase::database(name, false);
    m_query.emplace(reader);
    m_query->setForwardOnly(true);
    if (!m_query->exec(withLiterals(sql, values, reader.driver()))) {
        // The connection itself runs it (and reports what fails).
        qCDebug(lcDb) << "row server: reader:" << dberror::engineText(*m_query);
        m_query.reset();
        pool->put(name);
        return false;
    }
    m_reader = name;
    m_readerPool = pool;
    return true;
}

bool TqcomGeneral::declare(const QString &sql, const QVariantList &values, QString &error)
{
    static std::atomic<quint64> serial { 0 };
    const QString name = QStringLiteral("fdk_rows_%1").arg(++serial);
    parkQuery();
    m_query.emplace(m_db);
    // A cursor WITH HOLD outlives the statement's own transaction and holds
    // the rows as they were when it opened.
    const QString text = QStringLiteral("DECLARE ") + name
        + QStringLiteral(" NO SCROLL CURSOR WITH HOLD FOR ") + withLiterals(sql, values, m_db.driver());
    if (!m_query->exec(text)) {
        error = dberror::sqlExcept(m_query->lastError());
        m_query.reset();
        return false;
    }
    if (!m_query->exec(fetchText(name))) {
        error = dberror::sqlExcept(m_query->lastError());
        if (!m_query->exec(QStringLiteral("CLOSE ") + name))
            qCDebug(lcDb) << "row server: CLOSE:" << dberror::engineText(*m_query);
        m_query.reset();
        return false;
    }
    m_serverCursor = name;
    m_fetched = m_query->size();
    return true;
}

bool TqcomGeneral::advance(QString &error)
{
    if (m_stepper)
        return m_stepper->step(&error);
    for (;;) {
        if (m_query->next()) {
            // From the first row on, the engine's own statement where it is cheaper.
            if (!m_stepperAsked) {
                m_stepperAsked = true;
                if (m_serverCursor.isEmpty())
                    m_stepper = DbBackend::of(m_db).stepperOf(*m_query, !m_reader.isEmpty());
            }
            return true;
        }
        const QSqlError e = m_query->lastError();
        if (e.isValid()) {
            error = dberror::sqlExcept(e);
            return false;
        }
        // A short batch was the cursor's last.
        if (m_serverCursor.isEmpty() || m_fetched < kFetchRows)
            return false;
        if (!m_query->exec(fetchText(m_serverCursor))) {
            error = dberror::sqlExcept(m_query->lastError());
            return false;
        }
        m_fetched = m_query->size();
    }
}

TqcomGeneral::RowStatus TqcomGeneral::pull(bool render, QString &error)
{
    if (!m_active && m_resume) {
        // A cursor whose statement was finished early runs it again and
        // passes over the rows it has already read.
        m_resume = false;
        const qint64 passed = m_base + qint64(m_rows.size());
        if (!open(error))
            return RowStatus::Error;
        for (qint64 i = 0; i < passed; ++i) {
            if (!advance(error)) {
                finishQuery();
                return error.isEmpty() ? RowStatus::End : RowStatus::Error;
            }
        }
    }
    if (!m_active) {
        if (!m_pendingError.isEmpty()) {
            error = m_pendingError;
            return RowStatus::Error;
        }
        return RowStatus::End;
    }
    if (!advance(error)) {
        finishQuery();
        return error.isEmpty() ? RowStatus::End : RowStatus::Error;
    }
    if (render)
        push(renderRow());
    return RowStatus::Ok;
}

void TqcomGeneral::push(QStringList &&values)
{
    if (m_cursor && m_base == 0 && m_rows.empty())
        m_first = values;
    m_rows.push_back(std::move(values));
    if (m_cursor && qsizetype(m_rows.size()) > kWindowRows) {
        m_rows.pop_front();
        ++m_base;
    }
}

TqcomGeneral::RowStatus TqcomGeneral::rowAt(qint64 row, const QStringList **values, QString &error)
{
    qint64 head = m_base + qint64(m_rows.size());
    // Row 0 of a cursor stays at hand: every page read starts from it.
    if (row == 0 && m_first && !(m_base == 0 && head > 0)) {
        *values = &*m_first;
        return RowStatus::Ok;
    }
    if (row < m_base) {
        // Rows behind the window: the statement runs again.
        if (!execute(m_cursor, error))
            return RowStatus::Error;
        head = 0;
    }
    if (row > head) {
        // A jump passes over the rows before it without rendering them.
        m_rows.clear();
        m_base = head;
        for (; head < row; ++head) {
            const RowStatus s = pull(false, error);
            if (s != RowStatus::Ok) {
                m_base = head;
                return s;
            }
        }
        m_base = row;
    }
    while (m_base + qint64(m_rows.size()) <= row) {
        const RowStatus s = pull(true, error);
        if (s != RowStatus::Ok)
            return s;
    }
    if (!m_cursor) {
        while (m_rows.size() > 1 && m_base < row) {
            m_rows.pop_front();
            ++m_base;
        }
    }
    // One row ahead: a result whose last row has been read frees its
    // statement at once, so a one-row look-up holds nothing open. An open
    // statement keeps the whole connection in a read transaction, whose
    // view of the attached databases goes stale as soon as another
    // connection writes them; a later write of this connection then fails
    // as busy.
    if (m_active && m_base + qint64(m_rows.size()) == row + 1) {
        QString e;
        if (pull(true, e) == RowStatus::Error)
            m_pendingError = e;
    }
    *values = &m_rows[std::size_t(row - m_base)];
    return RowStatus::Ok;
}

QStringList TqcomGeneral::renderRow()
{
    QStringList values(m_columnCount);
    QString *out = values.data();
    if (m_stepper) {
        m_stepper->render(out, m_columnCount);
        return values;
    }
    for (int i = 0; i < m_columnCount; ++i)
        out[i] = dbvalue::toText(m_query->value(i));
    return values;
}

void TqcomGeneral::dropStepper()
{
    m_stepper.reset();
    m_stepperAsked = false;
}

void TqcomGeneral::finishQuery()
{
    dropStepper();
    if (m_query) {
        m_query->finish();
        if (!m_serverCursor.isEmpty() && m_query->driver() && m_query->driver()->isOpen()
            && !m_query->exec(QStringLiteral("CLOSE ") + m_serverCursor))
            qCDebug(lcDb) << "row server: CLOSE:" << dberror::engineText(*m_query);
    }
    m_serverCursor.clear();
    if (!m_reader.isEmpty()) {
        m_query.reset();
        m_readerPool->put(m_reader);
        m_reader.clear();
        m_readerPool = nullptr;
    }
    if (m_active) {
        m_active = false;
        TDbRegistry::instance().removeStatementHolder(this);
    }
}

void TqcomGeneral::parkQuery()
{
    dropStepper();
    if (m_query && !m_preparedSql.isEmpty() && !m_active && m_cache) {
        m_query->finish();
        m_cache->put(m_cacheGeneration, m_preparedSql, m_schemaStamp, m_keptTx, m_preparedColumns,
            std::move(*m_query));
    }
    m_query.reset();
    m_preparedSql.clear();
    m_cache = nullptr;
}

void TqcomGeneral::resetResult()
{
    finishQuery();
    m_rows.clear();
    m_first.reset();
    m_base = 0;
    m_pos = -1;
    m_executed = false;
    m_resume = false;
    m_pendingError.clear();
}

void TqcomGeneral::releaseStatements()
{
    if (!m_active)
        return;
    if (m_cursor) {
        // A cursor keeps only its window: it runs the statement again when it reads on.
        finishQuery();
        m_resume = true;
    } else {
        // Keep the rows not yet read, so the reader goes on as if nothing happened.
        QString e;
        while (advance(e))
            m_rows.push_back(renderRow());
        if (!e.isEmpty())
            m_pendingError = e;
        finishQuery();
    }
    // The statement may be re-prepared on another connection state (e.g. after a DROP).
    m_query.reset();
    m_preparedSql.clear();
}
