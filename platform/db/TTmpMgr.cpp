/*
 * Names, creates, fills, analyzes and drops scratch tables, with SQL suited to the engine behind
 * the connection. A name must come from GetTmpTblNm before CreateTmpTbl accepts it, because both
 * consult one process-wide set of names; the later operations check only the form of the name.
 * Column texts are not passed through: TranslateColumns parses them and writes new ones, so only
 * recognised pieces reach the engine. DropStaleTables uses the process id inside each name to find
 * tables whose owner is gone.
 */
#include "platform/db/TTmpMgr.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"

#include "platform/db/SqlKnownTables.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDbRegistry.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <unistd.h>

namespace
{

// Guards g_handedOut, which all threads of the process share.
QMutex g_namesMutex;
// Names are added and not taken out, even when their table is dropped, so a name is not handed out
// twice in one process.
QSet<QString> g_handedOut; // lower case
std::atomic<int> g_counter { 0 };

// Portable type of a Transact-SQL column type; empty when unknown.
QString portableType(const QString &type, const QList<int> &args, const DbBackend &engine)
{
    // An empty result makes TranslateColumns refuse the definition. That covers unknown types and
    // also a known type with arguments it does not take, such as int(4).
    const QString t = type.toLower();
    if (t == QLatin1StringView("int") || t == QLatin1StringView("integer")
        || t == QLatin1StringView("smallint") || t == QLatin1StringView("tinyint")
        || t == QLatin1StringView("bit"))
        return args.isEmpty() ? QStringLiteral("INTEGER") : QString();
    if (t == QLatin1StringView("bigint"))
        return args.isEmpty() ? QStringLiteral("BIGINT") : QString();
    if (t == QLatin1StringView("money") || t == QLatin1StringView("smallmoney"))
        return args.isEmpty() ? QStringLiteral("NUMERIC(19,4)") : QString();
    if (t == QLatin1StringView("decimal") || t == QLatin1StringView("numeric")) {
        if (args.size() == 2)
            return QStringLiteral("NUMERIC(%1,%2)").arg(args[0]).arg(args[1]);
        if (args.size() == 1)
            return QStringLiteral("NUMERIC(%1)").arg(args[0]);
        return QStringLiteral("NUMERIC");
    }
    // Arguments are accepted and dropped here, so float(53) and float give the same column type.
    if (t == QLatin1StringView("float") || t == QLatin1StringView("real"))
        return engine.columnType(DbBackend::ColumnType::Real);
    // A missing length means 1, as in a Transact-SQL column definition: varchar gives VARCHAR(1),
    // nvarchar(20) gives VARCHAR(20).
    if (t == QLatin1StringView("char") || t == QLatin1StringView("varchar") || t == QLatin1StringView("nchar")
        || t == QLatin1StringView("nvarchar")) {
        if (args.size() > 1)
            return QString();
        // Fixed-width char would pad with blanks in PostgreSQL; codes are kept without them.
        return QStringLiteral("VARCHAR(%1)").arg(args.isEmpty() ? 1 : args[0]);
    }
    if (t == QLatin1StringView("text") || t == QLatin1StringView("ntext"))
        return args.isEmpty() ? QStringLiteral("TEXT") : QString();
    if (t == QLatin1StringView("datetime") || t == QLatin1StringView("smalldatetime")
        || t == QLatin1StringView("datetime2") || t == QLatin1StringView("date"))
        // As the schema's date-times, so that they copy into the tables as they are.
        return engine.columnType(DbBackend::ColumnType::DateTime);
    if (t == QLatin1StringView("image") || t == QLatin1StringView("varbinary")
        || t == QLatin1StringView("binary"))
        return engine.columnType(DbBackend::ColumnType::Binary);
    return QString();
}

// False with the error text when name is not a work table's.
bool workTable(const QString &name, QString &error)
{
    // Tests the form of the name only. Whether this process handed it out is a separate question,
    // which CreateTmpTbl asks through IsHandedOut.
    if (SqlDialect::isWorkTableName(name))
        return true;
    error = QStringLiteral("[SQLEXCEPT]作業テーブル名が不正です: %1").arg(name);
    return false;
}

} // namespace

TTmpMgr::TTmpMgr()
    : m_useLogin(true)
{
}

TTmpMgr::TTmpMgr(const QSqlDatabase &db)
    : m_db(db)
    , m_useLogin(false)
{
}

bool TTmpMgr::connection(QSqlDatabase *db, QString &error) const
{
    if (m_useLogin) {
        QString e;
        *db = TDbRegistry::instance().current(&e);
        if (!db->isValid()) {
            error = QStringLiteral("[SQLEXCEPT]") + e;
            return false;
        }
    } else {
        *db = m_db;
    }
    // Applies to both sources: a connection given to the constructor may have been closed since.
    if (!db->isValid() || !db->isOpen()) {
        error = QStringLiteral("[SQLEXCEPT]データベースに接続されていません");
        return false;
    }
    return true;
}

bool TTmpMgr::IsHandedOut(const QString &name)
{
    QMutexLocker lock(&g_namesMutex);
    // The set holds lower-case names, so the look-up has to fold case as well.
    return g_handedOut.contains(name.toLower());
}

bool TTmpMgr::GetTmpTblNm(QString &name, QString &error)
{
    QSqlDatabase db;
    if (!connection(&db, error))
        return false;
    // With process id 4321 the first name is "Tmp_4321_1". DropStaleTables reads the id back from
    // this form, so the two must change together.
    const qint64 pid = ::getpid();
    // A session's own temporary tables are all named here, each name once:
    // only tables shared between processes can be in the way.
    const DbBackend &engine = DbBackend::of(db);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate = QStringLiteral("Tmp_%1_%2").arg(pid).arg(++g_counter);
        // A table left by an earlier process with the same id can hold the name. The attempt has
        // used up its number, so the next one tries a new name. This query runs before the mutex
        // is taken, so it does not hold up other threads.
        if (engine.workTablesShared() && engine.tableExists(db, QString(), candidate))
            continue;
        QMutexLocker lock(&g_namesMutex);
        // The test and the insert stay under one lock; otherwise two threads could both find the
        // same name free.
        if (g_handedOut.contains(candidate.toLower()))
            continue;
        g_handedOut.insert(candidate.toLower());
        name = candidate;
        return true;
    }
    error = QStringLiteral("[INTERNAL]作業テーブル名を決められません");
    return false;
}

bool TTmpMgr::TranslateColumns(const QString &columns, const DbBackend &engine, QString *ddl, QString *error)
{
    // Works in two passes: the text is cut into definitions, then each is parsed from left to
    // right with index i. On an engine with plain types, "[cd] int NOT NULL DEFAULT ((0)), nm
    // varchar(20)" becomes cd INTEGER NOT NULL DEFAULT (0), nm VARCHAR(20), with the names quoted
    // for the engine. *ddl is written only when every definition has passed.
    const SqlDialect dialect(engine);
    using sqltext::TokenKind;
    const QList<sqltext::Token> all = sqltext::tokenize(columns);
    // Significant tokens, split into column definitions at top-level commas.
    QList<QList<sqltext::Token>> defs(1);
    // Counts open parentheses, so the comma in decimal(10,2) does not end a definition.
    int depth = 0;
    for (const sqltext::Token &t : all) {
        if (t.kind == TokenKind::Space)
            continue;
        if (t.kind == TokenKind::Comment) {
            *error = QStringLiteral("作業テーブルの列定義にコメントは使えません");
            return false;
        }
        const QChar c = columns.at(t.pos);
        if (t.kind == TokenKind::Punct && c == u'(')
            ++depth;
        else if (t.kind == TokenKind::Punct && c == u')')
            --depth;
        if (t.kind == TokenKind::Punct && c == u',' && depth == 0) {
            defs.append(QList<sqltext::Token>());
            continue;
        }
        defs.last().append(t);
    }

    auto text = [&](const sqltext::Token &t) { return columns.mid(t.pos, t.len); };
    // Strips the delimiters, so [cd] gives cd. A token that is neither a word nor a quoted name
    // gives an empty text.
    auto name = [&](const sqltext::Token &t) {
        const QString s = text(t);
        if (t.kind == TokenKind::QuotedName && s.size() >= 2)
            return s.mid(1, s.size() - 2);
        return t.kind == TokenKind::Word ? s : QString();
    };
    // This and isWord answer false past the end of the definition, which lets the parser look at i
    // + 1 without a bounds check of its own.
    auto isPunct = [&](const QList<sqltext::Token> &d, qsizetype i, QChar c) {
        return i < d.size() && d[i].kind == TokenKind::Punct && columns.at(d[i].pos) == c;
    };
    auto isWord = [&](const QList<sqltext::Token> &d, qsizetype i, QLatin1StringView w) {
        return i < d.size() && d[i].kind == TokenKind::Word
            && text(d[i]).compare(w, Qt::CaseInsensitive) == 0;
    };

    QStringList out;
    for (const QList<sqltext::Token> &d : std::as_const(defs)) {
        const QString whole = d.isEmpty()
            ? QString()
            : columns.mid(d.first().pos, d.last().pos + d.last().len - d.first().pos);
        auto refuse = [&]() {
            *error = QStringLiteral("作業テーブルの列定義を解釈できません: %1").arg(whole);
            return false;
        };
        // A definition needs at least a name and a type. An empty text or a stray comma leaves an
        // empty definition, which is refused here.
        if (d.size() < 2)
            return refuse();
        const QString col = name(d[0]);
        const QString type = name(d[1]);
        // The type is only a key for portableType and is not copied into the result.
        if (!SqlDialect::isIdentifier(col) || !SqlDialect::isIdentifier(type))
            return refuse();
        qsizetype i = 2;
        QList<int> args;
        // Reads the argument list: (19,4) gives args 19 and 4. Empty parentheses, a word such as
        // max, or a number too large for an int is refused.
        if (isPunct(d, i, u'(')) {
            ++i;
            while (true) {
                if (i >= d.size() || d[i].kind != TokenKind::Number)
                    return refuse();
                bool ok = false;
                args.append(text(d[i]).toInt(&ok));
                if (!ok || args.last() <= 0)
                    return refuse();
                ++i;
                if (isPunct(d, i, u')')) {
                    ++i;
                    break;
                }
                if (!isPunct(d, i, u','))
                    return refuse();
                ++i;
            }
        }
        const QString portable = portableType(type, args, engine);
        if (portable.isEmpty())
            return refuse();
        QString def = dialect.quoteIdentifier(col) + u' ' + portable;
        // A server time stamp cannot hold the empty text; NULL reads the same ("").
        const bool stamp
            = engine.dateTimeIsStamp() && portable == engine.columnType(DbBackend::ColumnType::DateTime);
        // Remembered rather than acted on at once, because NOT NULL may come before or after the
        // DEFAULT.
        bool emptyStamp = false;

        // The options may come in any order. Whatever matches no branch is refused, so
        // unrecognised text cannot slip into the statement.
        while (i < d.size()) {
            if (isWord(d, i, QLatin1StringView("not")) && isWord(d, i + 1, QLatin1StringView("null"))) {
                def += QStringLiteral(" NOT NULL");
                i += 2;
            } else if (isWord(d, i, QLatin1StringView("null"))) {
                def += QStringLiteral(" NULL");
                ++i;
            } else if (isWord(d, i, QLatin1StringView("primary"))
                && isWord(d, i + 1, QLatin1StringView("key"))) {
                def += QStringLiteral(" PRIMARY KEY");
                i += 2;
            } else if (isWord(d, i, QLatin1StringView("default"))) {
                ++i;
                // DEFAULT 0, DEFAULT (0), DEFAULT ((0)), DEFAULT (''), DEFAULT (-1), DEFAULT NULL
                int parens = 0;
                // The opening parentheses are counted and the same number must close after the
                // literal. The output has exactly one pair, so DEFAULT -1 and DEFAULT ((-1)) both
                // give DEFAULT (-1).
                while (isPunct(d, i, u'(')) {
                    ++parens;
                    ++i;
                }
                QString literal;
                // The minus sign is a token of its own, so a negative number takes two tokens.
                if (isPunct(d, i, u'-') && i + 1 < d.size() && d[i + 1].kind == TokenKind::Number) {
                    literal = u'-' + text(d[i + 1]);
                    i += 2;
                } else if (i < d.size()
                    && (d[i].kind == TokenKind::Number || d[i].kind == TokenKind::String
                        || isWord(d, i, QLatin1StringView("null")))) {
                    literal = text(d[i]);
                    ++i;
                } else {
                    return refuse();
                }
                for (; parens > 0; --parens) {
                    if (!isPunct(d, i, u')'))
                        return refuse();
                    ++i;
                }
                if (stamp && literal == QLatin1StringView("''"))
                    emptyStamp = true;
                else
                    def += QStringLiteral(" DEFAULT (%1)").arg(literal);
            } else {
                return refuse();
            }
        }
        // With the empty default left out, a row that omits the column gets NULL, which NOT NULL
        // would reject. So "d datetime NOT NULL DEFAULT ('')" ends up with neither clause.
        if (emptyStamp)
            def.replace(QStringLiteral(" NOT NULL"), QString());
        out << def;
    }
    *ddl = out.join(QStringLiteral(", "));
    return true;
}

bool TTmpMgr::CreateTmpTbl(const QString &name, const QString &columns, QString &error)
{
    // Both tests must pass: a well-formed name that the caller made up, or that another process
    // uses, is refused before any connection is looked up.
    if (!SqlDialect::isWorkTableName(name) || !IsHandedOut(name)) {
        error = QStringLiteral("[SQLEXCEPT]作業テーブル名が不正です: %1").arg(name);
        return false;
    }
    QSqlDatabase db;
    if (!connection(&db, error))
        return false;
    const DbBackend &engine = DbBackend::of(db);
    QString ddl;
    QString why;
    if (!TranslateColumns(columns, engine, &ddl, &why)) {
        error = QStringLiteral("[SQLEXCEPT]") + why;
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(engine.createWorkTable(SqlDialect(engine).quoteIdentifier(name), ddl))) {
        error = dberror::sqlExcept(q);
        return false;
    }
    return true;
}

bool TTmpMgr::ExecuteQuery(const QString &sql, QString &error)
{
    return ExecuteQuery(sql, QVariantList(), error);
}

bool TTmpMgr::ExecuteQuery(const QString &sql, const QVariantList &values, QString &error, qint64 *affected)
{
    QSqlDatabase db;
    if (!connection(&db, error))
        return false;
    TDbRegistry &registry = TDbRegistry::instance();
    QString translated;
    QString why;
    if (!registry.translate(db, sql, &translated, &why)) {
        // A reason that already starts with a bracketed tag is kept as it is, so the caller does
        // not see two tags.
        error = why.startsWith(u'[') ? why : QStringLiteral("[SQLEXCEPT]") + why;
        return false;
    }
    // The translated text decides, since that is what the engine runs. An open statement on the
    // connection would make it refuse the DROP.
    const QString first = translated.trimmed().section(u' ', 0, 0);
    if (first.compare(QLatin1StringView("drop"), Qt::CaseInsensitive) == 0)
        registry.releaseStatements(db);
    if (!dbquery::isSingleStatement(translated)) {
        error = QStringLiteral("[SQLEXCEPT]一度に実行できる文は一つだけです");
        return false;
    }
    return dbquery::runOnce(db, translated, values, affected, &error);
}

bool TTmpMgr::DeleteTmpTbl(const QString &name, QString &error)
{
    // Only work tables: a real table is never dropped through here.
    QSqlDatabase db;
    // The name is tested first, so a wrong one fails without looking up the connection or
    // releasing statements.
    if (!workTable(name, error) || !connection(&db, error))
        return false;
    // DROP is refused while any statement of the connection is open.
    TDbRegistry::instance().releaseStatements(db);
    // IF EXISTS makes dropping a table that is already gone a success, so cleanup can be repeated.
    QSqlQuery q(db);
    const bool dropped = q.exec(
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(SqlDialect::forConnection(db).quoteIdentifier(name)));
    // Comes before the result is tested, so the remembered tables are forgotten after a failed
    // drop as well.
    sqlknown::forget(db);
    if (!dropped) {
        error = dberror::sqlExcept(q);
        return false;
    }
    return true;
}

bool TTmpMgr::AnalyzeTmpTbl(const QString &name, QString &error, const QStringList &columns)
{
    QSqlDatabase db;
    if (!workTable(name, error) || !connection(&db, error))
        return false;
    // The embedded engine analyzes a whole table (its statistics are rows of
    // the database, dropped with the table); the server the columns named.
    const bool embedded = &DbBackend::of(db) == &DbBackend::embedded();
    const SqlDialect dialect = SqlDialect::forConnection(db);
    QStringList quoted;
    for (const QString &c : columns) {
        // Names are checked on the embedded engine too, although its statement leaves them out, so
        // a bad name fails the same way on both engines.
        if (!SqlDialect::isIdentifier(c)) {
            error = QStringLiteral("[INTERNAL]列名が不正です: %1").arg(c);
            return false;
        }
        quoted << dialect.quoteIdentifier(c);
    }
    QSqlQuery q(db);
    // For column cd the server gets ANALYZE with the table and (cd), both quoted; with no columns,
    // or on the embedded engine, the table stands alone.
    if (!q.exec(QStringLiteral("ANALYZE %1").arg(dialect.quoteIdentifier(name))
            + (quoted.isEmpty() || embedded ? QString() : QStringLiteral(" (%1)").arg(quoted.join(QStringLiteral(", ")))))) {
        error = dberror::sqlExcept(q);
        return false;
    }
    return true;
}

bool TTmpMgr::AnalyzeTmpTblOnServer(const QString &name, QString &error, const QStringList &columns)
{
    QSqlDatabase db;
    if (!workTable(name, error) || !connection(&db, error))
        return false;
    // On the embedded engine this answers true without running anything, once the name and the
    // connection have passed their checks.
    return &DbBackend::of(db) == &DbBackend::embedded() || AnalyzeTmpTbl(name, error, columns);
}

bool TTmpMgr::DeleteTmpTbl(const QString &name)
{
    // Only the error text is discarded; the result still tells whether the drop worked.
    QString ignored;
    return DeleteTmpTbl(name, ignored);
}

int TTmpMgr::DropStaleTables(QSqlDatabase db, QString *error)
{
    const DbBackend &backend = DbBackend::of(db);
    // Temporary tables of a session go with it.
    if (!backend.workTablesShared())
        return 0;
    QString listError;
    const QStringList names = backend.workTables(db, &listError);
    // Failure is judged by the text, not by the list, because an empty list is also the normal
    // answer when nothing was left behind.
    if (!listError.isEmpty()) {
        if (error)
            *error = listError;
        return -1;
    }
    QStringList stale;
    const qint64 self = ::getpid();
    for (const QString &name : names) {
        // Names of another form are skipped, so they are neither read for a process id nor
        // dropped.
        if (!SqlDialect::isWorkTableName(name))
            continue;
        // The part between the first and second underscore: "Tmp_4321_7" gives 4321.
        const qint64 pid = name.section(u'_', 1, 1).toLongLong();
        // This process is running, so for its own id the run test would tell nothing. A table with
        // that id which was not handed out here comes from an earlier process that had the same
        // id.
        const bool dead = pid == self ? !IsHandedOut(name) : !DbBackend::processRuns(pid);
        if (dead)
            stale << name;
    }
    if (stale.isEmpty())
        return 0;
    // Done only once there is something to drop, so readers on the connection are not disturbed
    // for nothing.
    TDbRegistry::instance().releaseStatements(db);
    const SqlDialect dialect = SqlDialect::forConnection(db);
    int dropped = 0;
    // Placed before the loop so that it also holds when a later DROP fails and the method returns
    // early.
    sqlknown::forget(db);
    for (const QString &name : std::as_const(stale)) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(dialect.quoteIdentifier(name)))) {
            if (error)
                *error = dberror::sqlExcept(q);
            // The first failure ends the run: the remaining stale tables are not tried, and the
            // caller gets -1 instead of the count so far.
            return -1;
        }
        ++dropped;
    }
    return dropped;
}
