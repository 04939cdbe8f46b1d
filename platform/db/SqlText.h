#pragma once
// Scanning of SQL texts: tokens, statement splitting for script files, the
// cheap Transact-SQL translations, placeholder counting and the top-level
// clauses of a FROM text.
//
// The scanner knows quoted strings ('it''s'), quoted names ("a", [a], `a`),
// line comments (--) and block comments (/* */), so that a semicolon, a
// question mark or a keyword inside any of them is never taken for SQL.
// An unterminated quote or comment runs to the end of the text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace sqltext
{

enum class TokenKind { Space, Comment, String, QuotedName, Word, Number, Param, Punct };

struct Token {
    TokenKind kind;
    qsizetype pos;
    qsizetype len;
};

QList<Token> tokenize(QStringView text);

// The text with its n-th '?' outside quotes and comments (from 0) replaced by
// param(n).
QString replaceParams(const QString &sql, const std::function<QString(int)> &param);

// The statements of a script, comments removed, each trimmed and without its
// closing semicolon. The body of CREATE TRIGGER ... BEGIN ... END stays one
// statement.
QStringList splitStatements(const QString &script);

// Transact-SQL forms that translate cheaply and safely, outside quotes and comments:
//   isnull(          -> coalesce(
//   (nolock), with (nolock), with (rowlock, updlock) ...  -> dropped
//   Db..Table        -> schemaOf(Db).Table; Db is added to *databases
// Anything else is left as it is. schemaOf may be empty (the name stays).
QString translate(const QString &text, QStringList *databases = nullptr,
    const std::function<QString(const QString &)> &schemaOf = {});

// A leading "top n" (or "top (n)") is removed from the expression; returns n,
// or -1 when the expression has none.
int takeTop(QString &expression);

// Number of '?' placeholders outside quotes and comments.
int countParams(QStringView text);

// Character positions of the top-level clauses of a FROM text (outside
// parentheses, quotes and comments), -1 where absent. where/group/having
// belong to the first SELECT of a compound; order and limit are the last ones.
struct Clauses {
    qsizetype where = -1; // start of the WHERE keyword
    qsizetype whereEnd = -1; // just after the WHERE keyword
    qsizetype group = -1;
    qsizetype having = -1;
    qsizetype compound = -1; // first UNION / EXCEPT / INTERSECT
    qsizetype order = -1; // last ORDER BY
    qsizetype limit = -1; // last LIMIT
};
Clauses findClauses(QStringView text);

} // namespace sqltext
