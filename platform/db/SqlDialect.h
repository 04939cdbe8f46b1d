#pragma once
// The statement forms, written once for both engines.
//
// SQLite is the embedded default; PostgreSQL is the multi-user engine (one
// database, one schema per company database). Statements are written in the
// common subset; the few forms that differ come from here, and this view
// takes them from the connection's engine (DbBackend), which holds every
// difference between the two. Identifiers never come from the operator:
// every table, work table or database name is checked against a strict
// pattern (isIdentifier) and, for tables, against the schema of the
// connection (isKnownTable) before it is placed in a statement.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>

class DbBackend;

class SqlDialect
{
public:
    enum class Engine { SQLite, PostgreSQL };

    explicit SqlDialect(Engine engine = Engine::SQLite);
    explicit SqlDialect(const DbBackend &backend)
        : m_backend(&backend)
    {
    }
    // The engine of the connection (DbBackend::of).
    static SqlDialect forConnection(const QSqlDatabase &db);

    // " LIMIT n" or " LIMIT n OFFSET m" (the same in both engines).
    QString limitClause(int count, int offset = 0) const;

    // An expression for the current local date-time as the date-time columns
    // store it: text "yyyy-mm-dd hh:mm:ss.zzz" in SQLite, a time stamp to the
    // millisecond on the server (a text there would not go into the column).
    QString currentDateTime() const;

    // INSERT INTO table (columns) VALUES (?, ...) with an update of the
    // non-key columns when a row with the same key exists. Empty when a name
    // is not an identifier or the key is not among the columns.
    QString upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const;

    // "name" quoted for the engine (in lower case for PostgreSQL, which folds
    // the schema's unquoted names); empty when name is not an identifier.
    QString quoteIdentifier(const QString &name) const;

    // "Db..Table" (or "Db.Table") as the engine names a table of another
    // database: an attached SQLite database or a PostgreSQL schema, both
    // "Db.Table". A plain "Table" stays as it is. Empty when a part is not an
    // identifier.
    QString crossDatabaseName(const QString &name) const;
    QString crossDatabaseName(const QString &database, const QString &table) const;

    // " COLLATE ..." that compares and orders texts by their bytes (codes):
    // BINARY in SQLite, "C" on the server.
    QString binaryCollation() const;

    // " INDEXED BY index" after a table of a FROM, where the engine's planner
    // must be told to read a page of a long list through the index of the
    // list's order rather than sort every row a filter index finds (SQLite);
    // empty where the planner finds that index itself (the server). The
    // index must exist and belong to that table.
    QString indexedBy(const QString &index) const;

    // " FOR UPDATE" where a reader must lock the rows it goes on to change
    // (PostgreSQL); empty where writers are serialised anyway (SQLite).
    QString forUpdate() const;

    // A text the operator gave a search (typed, kept in a saved condition or
    // handed by another function), as every search condition takes it:
    // control characters removed (a NUL would end the pattern on the embedded
    // engine and is refused by the server), blanks at both ends trimmed.
    static QString searchText(const QString &text);

    // A text search: expr LIKE ? with the backslash as escape, bound to the
    // value of likePattern. Both engines compare the characters as stored,
    // as codes compare: letters by their case, full-width and half-width
    // apart (the embedded engine's connections are set so when they open).
    static QString like(const QString &expr);
    enum class Match { Start, Contains };
    // The bound value of like(): the search text of text with its wildcards escaped.
    static QString likePattern(const QString &text, Match match);

    // Letters, digits and underscores, starting with a letter or underscore, at most 64.
    static bool isIdentifier(QStringView name);
    // A work-table name as TTmpMgr hands them out: "Tmp_<pid>_<n>".
    static bool isWorkTableName(QStringView name);

    // True when name ("Table", "Db.Table" or "Db..Table") is a table or view
    // of the connection's schema (main, temp and attached databases, compared
    // without regard to case), or an unqualified work-table name handed out by TTmpMgr.
    bool isKnownTable(const QSqlDatabase &db, const QString &name) const;

    // Splits "Db..Table" / "Db.Table" / "Table"; false when a part is not an identifier.
    static bool splitTableName(const QString &name, QString *database, QString *table);

private:
    const DbBackend *m_backend;
};
