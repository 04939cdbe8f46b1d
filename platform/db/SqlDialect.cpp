/*
 * Builds SQL fragments that differ between database engines, checks the names put into them, and
 * remembers which tables a connection is known to have. Engine-specific wording comes from the
 * backend a dialect points to, while validation, upserts and LIKE patterns are composed here.
 * Names pass through isIdentifier, and a refused one gives an empty string or false, so callers
 * must test the result before using it. isKnownTable asks the catalogue once per name and keeps
 * the positive answer on the connection's driver.
 */
#include "platform/db/SqlDialect.h"

#include "platform/db/DbBackend.h"
#include "platform/db/SqlKnownTables.h"
#include "platform/db/TTmpMgr.h"

#include <QObject>
#include <QSet>
#include <QSqlDriver>

#include <atomic>

namespace
{

constexpr QLatin1StringView kKnownTables("fdk_known_tables");

// Shared by all connections, hence atomic. The name sets have no lock and rely on Qt's rule that a
// connection is used from one thread.
std::atomic<quint64> knownGeneration { 0 };

// The tables the catalogue named on a connection, kept on its driver so
// that they go with the connection, for the database it has open.
class KnownTables : public QObject
{
public:
    explicit KnownTables(QObject *driver)
        : QObject(driver)
    {
        setObjectName(kKnownTables);
    }
    // Runs when the driver deletes its children, so a closed-down connection also changes the
    // generation.
    ~KnownTables() override { ++knownGeneration; }
    QString database;
    QSet<QString> names; // "schema.table" in lower case
};

// Returns null for an invalid connection, or when nothing is stored yet and make is false. Even a
// plain lookup empties the set if the connection now has another database name, so names never
// carry over.
KnownTables *knownTables(const QSqlDatabase &db, bool make)
{
    QSqlDriver *driver = db.isValid() ? db.driver() : nullptr;
    if (!driver)
        return nullptr;
    // Only this file makes children of that name.
    auto *known = static_cast<KnownTables *>(driver->findChild<QObject *>(kKnownTables, Qt::FindDirectChildrenOnly));
    if (!known && make)
        known = new KnownTables(driver);
    // A new object starts with an empty database name, so its first use normally passes through
    // here too and raises the generation.
    if (known && known->database != db.databaseName()) {
        ++knownGeneration;
        known->names.clear();
        known->database = db.databaseName();
    }
    return known;
}

} // namespace

bool sqlknown::contains(const QSqlDatabase &db, const QString &key)
{
    const KnownTables *known = knownTables(db, false);
    return known && known->names.contains(key);
}

void sqlknown::insert(const QSqlDatabase &db, const QString &key)
{
    if (KnownTables *known = knownTables(db, true))
        known->names.insert(key);
}

// A changed value means that remembered names may have been dropped somewhere; adding a name to an
// existing set does not change it.
quint64 sqlknown::generation()
{
    return knownGeneration.load();
}

void sqlknown::forget(const QSqlDatabase &db)
{
    ++knownGeneration;
    if (KnownTables *known = knownTables(db, false))
        known->names.clear();
}

SqlDialect::SqlDialect(Engine engine)
    : m_backend(engine == Engine::PostgreSQL ? &DbBackend::server() : &DbBackend::embedded())
{
}

SqlDialect SqlDialect::forConnection(const QSqlDatabase &db)
{
    return SqlDialect(DbBackend::of(db));
}

QString SqlDialect::limitClause(int count, int offset) const
{
    // A negative count becomes LIMIT 0, which returns no rows rather than all of them.
    QString s = QStringLiteral(" LIMIT %1").arg(qMax(0, count));
    if (offset > 0)
        s += QStringLiteral(" OFFSET %1").arg(offset);
    return s;
}

QString SqlDialect::currentDateTime() const
{
    return m_backend->currentDateTime();
}

// Binds one placeholder per column, in the order of columns. For columns id, name and key id, the
// text ends in ON CONFLICT (id) DO UPDATE SET name = excluded.name, with names quoted as the
// backend does it.
QString SqlDialect::upsert(
    const QString &table, const QStringList &columns, const QStringList &keyColumns) const
{
    const QString t = crossDatabaseName(table);
    if (t.isEmpty() || columns.isEmpty() || keyColumns.isEmpty())
        return QString();
    QStringList cols, marks, keys, sets;
    for (const QString &c : columns) {
        const QString q = quoteIdentifier(c);
        if (q.isEmpty())
            return QString();
        cols << q;
        marks << QStringLiteral("?");
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            sets << QStringLiteral("%1 = excluded.%1").arg(q);
    }
    // Each key must also be an inserted column, otherwise the whole statement is refused.
    for (const QString &k : keyColumns) {
        if (!columns.contains(k, Qt::CaseInsensitive))
            return QString();
        keys << quoteIdentifier(k);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                      .arg(t, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                          keys.join(QStringLiteral(", ")));
    // With only key columns there is nothing to update, and an empty SET list would be a syntax
    // error.
    if (sets.isEmpty())
        sql += QStringLiteral("DO NOTHING");
    else
        sql += QStringLiteral("DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    return sql;
}

QString SqlDialect::binaryCollation() const
{
    return m_backend->binaryCollation();
}

QString SqlDialect::indexedBy(const QString &index) const
{
    return isIdentifier(index) ? m_backend->indexedBy(index) : QString();
}

QString SqlDialect::forUpdate() const
{
    return m_backend->forUpdate();
}

// The escape character must stay the backslash that likePattern puts before wildcards. The
// expression is inserted unchecked.
QString SqlDialect::like(const QString &expr)
{
    return expr + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

QString SqlDialect::searchText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.category() != QChar::Other_Control)
            out += c;
    }
    // Trimming comes last so that spaces uncovered by a removed control character go as well. Tabs
    // and newlines are control characters, so they vanish without leaving a space.
    return out.trimmed();
}

QString SqlDialect::likePattern(const QString &text, Match match)
{
    QString out;
    if (match == Match::Contains)
        out += u'%';
    for (QChar c : searchText(text)) {
        // The backslash is escaped too, or it would swallow the next character: 5%_a with
        // Match::Contains becomes %5\%\_a%.
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'%';
}

QString SqlDialect::quoteIdentifier(const QString &name) const
{
    if (!isIdentifier(name))
        return QString();
    return m_backend->quotedName(name);
}

// Accepts t, db.t and db..t. The outputs are optional and are written only on success.
bool SqlDialect::splitTableName(const QString &name, QString *database, QString *table)
{
    const QString n = name.trimmed();
    QString db, t;
    // The double dot is looked for first, since a single-dot split of db..t would leave .t as the
    // table. In a.b.c the remainder b.c fails the identifier check.
    const qsizetype dots = n.indexOf(QLatin1StringView(".."));
    if (dots >= 0) {
        db = n.left(dots);
        t = n.mid(dots + 2);
    } else {
        const qsizetype dot = n.indexOf(u'.');
        if (dot >= 0) {
            db = n.left(dot);
            t = n.mid(dot + 1);
        } else {
            t = n;
        }
    }
    if ((dots >= 0 || !db.isEmpty()) && !isIdentifier(db))
        return false;
    if (!isIdentifier(t))
        return false;
    if (database)
        *database = db;
    if (table)
        *table = t;
    return true;
}

QString SqlDialect::crossDatabaseName(const QString &name) const
{
    QString db, table;
    if (!splitTableName(name, &db, &table))
        return QString();
    return db.isEmpty() ? table : crossDatabaseName(db, table);
}

QString SqlDialect::crossDatabaseName(const QString &database, const QString &table) const
{
    if (!isIdentifier(database) || !isIdentifier(table))
        return QString();
    return database + u'.' + table;
}

// Explicit ASCII ranges keep out the accented and other Unicode letters that QChar::isLetter would
// accept.
bool SqlDialect::isIdentifier(QStringView name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    const QChar first = name.front();
    if (!((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z') || first == u'_'))
        return false;
    for (QChar c : name) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    }
    return true;
}

bool SqlDialect::isWorkTableName(QStringView name)
{
    // Tmp_<digits>_<digits>
    if (!name.startsWith(QLatin1StringView("Tmp_")))
        return false;
    const QStringView rest = name.mid(4);
    const qsizetype sep = rest.indexOf(u'_');
    // Both digit groups must be non-empty: Tmp_12_7 leaves 12_7 with the separator at 2, while
    // Tmp_12_ is refused. A second underscore fails the digit test below.
    if (sep <= 0 || sep == rest.size() - 1 || rest.size() > 40)
        return false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (i != sep && !rest.at(i).isDigit())
            return false;
    }
    return true;
}

bool SqlDialect::isKnownTable(const QSqlDatabase &db, const QString &name) const
{
    QString schema, table;
    if (!splitTableName(name, &schema, &table))
        return false;
    // Answered before the connection is looked at, so a handed-out work table counts as known even
    // when the connection is closed.
    if (schema.isEmpty() && isWorkTableName(table) && TTmpMgr::IsHandedOut(table))
        return true;
    if (!db.isValid() || !db.isOpen())
        return false;

    // What the catalogue named stays known for the connection's life (SqlKnownTables.h).
    const QString key = schema.toLower() + u'.' + table.toLower();
    if (sqlknown::contains(db, key))
        return true;
    // A miss is not remembered, so a table created later is found on the next call.
    if (!DbBackend::of(db).tableExists(db, schema, table))
        return false;
    sqlknown::insert(db, key);
    return true;
}
