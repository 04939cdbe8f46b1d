/*
 * Checks the layer that lets one set of SQL texts run on both engines: names are tested and
 * quoted, clauses written in the engine's form, older SQL forms rewritten, scripts split and work
 * tables made from column definitions. The plain tests compare texts and need no connection; those
 * on DialectDbTest run the produced SQL on the engine in use. Most checks are tables of cases
 * walked by a loop, with SCOPED_TRACE naming the case that failed. The kColumns table serves two
 * tests, one for its refused rows and one that picks accepted rows by index, so its order matters.
 * Work tables go through the same order each time: a name is handed out, the table created, used
 * and dropped.
 */
#include "platform/db/DbBackend.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/DbSchema.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlText.h"
#include "platform/db/TTmpMgr.h"
#include "platform/db/TqcomGeneral.h"

#include "DbTestEnv.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{

// A work table name is "Tmp_", digits, "_", digits, with that capital T. Tmp_123_4 passes both
// tests; Tmp_123_ and Tmp__4 lack a number and tmp_1_2 has the wrong case, so they are identifiers
// only. Identifiers are ASCII letters, digits and underscores that do not start with a digit.
struct NameCase {
    const char *name;
    bool identifier;
    bool workTable;
};

// clang-format off
const NameCase kNames[] = {
    {"UrgDnpy", true, false},
    {"_x1", true, false},
    {"Tmp_123_4", true, true},
    {"Tmp_123_", true, false},
    {"Tmp__4", true, false},
    {"Tmp_12a_4", true, false},
    {"tmp_1_2", true, false},
    {"1abc", false, false},
    {"", false, false},
    {"Urg Dnpy", false, false},
    {"UrgDnpy;drop", false, false},
    {"Urg\"Dnpy", false, false},
    {"売上", false, false},
    {"a.b", false, false},
    {"x-y", false, false},
};
// clang-format on

TEST(SqlDialect, IdentifierAndWorkTablePatterns)
{
    for (const NameCase &c : kNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SqlDialect::isIdentifier(QString::fromUtf8(c.name)), c.identifier);
        EXPECT_EQ(SqlDialect::isWorkTableName(QString::fromUtf8(c.name)), c.workTable);
    }
    // The longest identifier has 64 characters; one more is refused.
    EXPECT_TRUE(SqlDialect::isIdentifier(QString(64, u'a')));
    EXPECT_FALSE(SqlDialect::isIdentifier(QString(65, u'a')));
}

// An empty out means that the name is refused. QString compares a null and an empty text as equal,
// so either one passes.
struct CrossCase {
    const char *in;
    const char *out;
};

TEST(SqlDialect, CrossDatabaseNamesAndQuoting)
{
    const SqlDialect d;
    // clang-format off
    const CrossCase cases[] = {
        {"ManageDb..KshKnr", "ManageDb.KshKnr"},
        {"FrontMng.KshKnr", "FrontMng.KshKnr"},
        {"KshKnr", "KshKnr"},
        {" Comp01..JshInfo ", "Comp01.JshInfo"},
        {"Manage Db..KshKnr", ""},
        {"x..y..z", ""},
        {"..KshKnr", ""},
        {"db..", ""},
    };
    // clang-format on
    for (const CrossCase &c : cases) {
        SCOPED_TRACE(c.in);
        // The two dots of the older form become one, and blanks around the name are cut. A blank
        // inside, a third part or an empty part gives no name at all: "db.." is refused, not
        // shortened to "db".
        EXPECT_EQ(d.crossDatabaseName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    // With database and table given apart, the same one-dot form comes out.
    EXPECT_EQ(
        d.crossDatabaseName(QStringLiteral("Comp01"), QStringLiteral("Tax")), QStringLiteral("Comp01.Tax"));
    EXPECT_EQ(d.quoteIdentifier(QStringLiteral("iKmkCd")), QStringLiteral("\"iKmkCd\""));
    // A name holding a quote is refused, not escaped. Callers get an empty text and have to check
    // for it before they build a statement.
    EXPECT_EQ(d.quoteIdentifier(QStringLiteral("a\"; drop")), QString());
}

TEST(SqlDialect, EngineFormsRefuseWhatTheyCannotWrite)
{
    const SqlDialect lite;
    // The key column b is not among the inserted columns, so no conflict on it could be told from
    // the values. The second call fails on its table name.
    EXPECT_EQ(lite.upsert(QStringLiteral("T"), { QStringLiteral("a") }, { QStringLiteral("b") }), QString());
    EXPECT_EQ(
        lite.upsert(QStringLiteral("T;x"), { QStringLiteral("a") }, { QStringLiteral("a") }), QString());
}

// The engine's date-time expression gives exactly the stored form.
class DialectDbTest : public DbTestEnv
{
};

TEST_F(DialectDbTest, CurrentDateTimeHasTheStoredShape)
{
    QSqlDatabase db = company();
    // currentDateTime() gives an SQL expression, not a value, so it has to be selected to be seen.
    const QVariant v = scalar(db, QStringLiteral("SELECT ") + SqlDialect::forConnection(db).currentDateTime());
    // A driver may hand back a real date-time or a text. The first is written in the stored form,
    // so that one pattern serves both; an invalid date-time would give an empty text and fail.
    const QString now = v.typeId() == QMetaType::QDateTime
        ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
        : v.toString();
    // Exactly three digits after the point, 23 characters in all. A fixed width matters wherever
    // such values are kept as text, since they then sort by time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(now)
                    .hasMatch())
        << now.toStdString();
}

// The engine's forms of a clause, run on the engine: a page of rows, a row
// read for update inside a transaction, an upsert that inserts, updates or
// leaves a row, and a quoted column name.
TEST_F(DialectDbTest, EngineFormsRunOnTheEngine)
{
    QSqlDatabase db = company();
    const SqlDialect d = SqlDialect::forConnection(db);
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("INSERT INTO Kmk (iKmkCd, cKmkNm) VALUES (?, ?)"),
            { i, QStringLiteral("k%1").arg(i) }));
    // Returns the first column of each row as text. The lambda uses EXPECT because an ASSERT
    // returns without a value and would not compile here; a failed statement is reported and gives
    // an empty list.
    const auto column = [&](const QString &sql, const QVariantList &values = {}) {
        QSqlQuery q(db);
        EXPECT_TRUE(dbquery::run(q, sql, values)) << sql.toStdString() << q.lastError().text().toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // The bound of 5 keeps other rows out of the pages, such as code 2022 read at the end of this
    // test. The order makes the pages predictable.
    const QString five = QStringLiteral("SELECT iKmkCd FROM Kmk WHERE iKmkCd <= 5 ORDER BY iKmkCd");
    EXPECT_EQ(column(five + d.limitClause(2)), (QStringList { "1", "2" }));
    // The second argument is the number of rows to pass over: after 1, 2 and 3 the page of two is
    // 4 and 5. Passing over all 5 gives an empty page, not an error.
    EXPECT_EQ(column(five + d.limitClause(2, 3)), (QStringList { "4", "5" }));
    EXPECT_EQ(column(five + d.limitClause(2, 5)), QStringList());
    {
        // A row lock lasts only as long as its transaction, so the read needs one around it.
        // Nothing is written, so the block ends without a commit.
        DbTransaction tx(db);
        ASSERT_TRUE(tx.isActive());
        EXPECT_EQ(column(QStringLiteral("SELECT cKmkNm FROM Kmk WHERE iKmkCd = ?") + d.forUpdate(), { 3 }),
            QStringList { "k3" });
    }
    const QString named = QStringLiteral("SELECT cKmkNm FROM Kmk WHERE iKmkCd = 6");
    // The first list names the columns in the order their values are bound, the second the key
    // that decides between insert and update. Values are bound once, even for the update.
    const QString upsert = d.upsert(
        QStringLiteral("Kmk"), { QStringLiteral("iKmkCd"), QStringLiteral("cKmkNm") }, { QStringLiteral("iKmkCd") });
    ASSERT_TRUE(fdktest::ExpectSql(db, upsert, { 6, QStringLiteral("new") }));
    EXPECT_EQ(column(named), QStringList { "new" });
    ASSERT_TRUE(fdktest::ExpectSql(db, upsert, { 6, QStringLiteral("changed") }));
    EXPECT_EQ(column(named), QStringList { "changed" });
    // With the key as the only column there is nothing to update, so an existing row has to stay
    // as it is: "changed" is still there and the count is still 1.
    const QString keep
        = d.upsert(QStringLiteral("Kmk"), { QStringLiteral("iKmkCd") }, { QStringLiteral("iKmkCd") });
    ASSERT_TRUE(fdktest::ExpectSql(db, keep, { 6 }));
    EXPECT_EQ(column(named), QStringList { "changed" });
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Kmk WHERE iKmkCd = 6")), QStringList { "1" });
    // PostgreSQL folds unquoted names to lower case but takes quoted ones as written, so the
    // quoted form has to agree with the way the column was created.
    EXPECT_EQ(column(QStringLiteral("SELECT %1 FROM Kmk WHERE iKmkCd = 2022")
                         .arg(d.quoteIdentifier(QStringLiteral("cKmkNm")))),
        QStringList { "it's" });
}

// A text search compares the characters as stored, on both engines: letters
// by their case, full-width and half-width apart; wildcards typed are characters.
TEST_F(DialectDbTest, LikeComparesTheCharactersAsStored)
{
    QSqlDatabase db = company();
    const char *const names[] = { "ABC商事", "abc商会", "Abc", "ＡＢＣ物産", "ａｂｃ", "ｱｲｳ", "アイウ",
        "50%引き", "A_B", "AxB", "x\\y" };
    // Numbers the rows 1 to 11 in the order of the list, so that ORDER BY iUrgEDPNo gives the
    // finds in that order too.
    int edp = 0;
    for (const char *n : names)
        ASSERT_TRUE(
            fdktest::ExpectSql(db, QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cTkskNm) VALUES (?, ?)"),
                { ++edp, QString::fromUtf8(n) }));

    using M = SqlDialect::Match;
    struct Case {
        const char *text;
        M match;
        QStringList found;
    };
    // "bc" finds "abc商会" and "Abc" but neither the capitals of "ABC商事" nor the full-width letters.
    // "A_" finds "A_B" and not "AxB", which it would find if the underscore were a wildcard. "\\"
    // is one backslash in C++.
    const Case cases[] = {
        { "ABC", M::Start, { "ABC商事" } },
        { "abc", M::Start, { "abc商会" } },
        { "Ab", M::Start, { "Abc" } },
        { "ＡＢＣ", M::Start, { "ＡＢＣ物産" } },
        { "ａｂｃ", M::Start, { "ａｂｃ" } },
        { "bc", M::Contains, { "abc商会", "Abc" } },
        { "商", M::Contains, { "ABC商事", "abc商会" } },
        { "ｱ", M::Start, { "ｱｲｳ" } },
        { "ア", M::Start, { "アイウ" } },
        { "%", M::Contains, { "50%引き" } },
        { "A_", M::Start, { "A_B" } },
        { "\\", M::Contains, { "x\\y" } },
    };
    // like() writes the condition and likePattern() the value bound to it. The two have to agree
    // on how a typed wildcard is marked, so change them together.
    const QString sql = QStringLiteral("SELECT cTkskNm FROM UrgDnpy WHERE ")
        + SqlDialect::like(QStringLiteral("cTkskNm")) + QStringLiteral(" ORDER BY iUrgEDPNo");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QSqlQuery q(db);
        ASSERT_TRUE(dbquery::run(q, sql, { SqlDialect::likePattern(QString::fromUtf8(c.text), c.match) }))
            << q.lastError().text().toStdString();
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(DialectDbTest, KnownTablesOfMainAttachedAndWorkTables)
{
    QSqlDatabase db = company();
    const SqlDialect d = SqlDialect::forConnection(db);
    QString name, error;
    TTmpMgr tmp(db);
    // The name is handed out after d was made and the table is never created here, so
    // isKnownTable() cannot depend on a list taken when the dialect was built, nor on the
    // catalogue alone.
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error));

    struct Case {
        QString name;
        bool known;
    };
    // Names match without regard to case, and one dot serves as well as two. A qualifier narrows
    // the search: UrgDnpy is known, but not inside FrontMng. The engine's own catalogue table and
    // a text with more than a name are refused.
    const Case cases[] = {
        { QStringLiteral("UrgDnpy"), true },
        { QStringLiteral("urgdnpy"), true },
        { QStringLiteral("NoSuchTable"), false },
        { QStringLiteral("FrontMng..KshKnr"), true },
        { QStringLiteral("frontmng.kshknr"), true },
        { QStringLiteral("KshKnr"), true }, // unqualified names reach attached databases too
        { QStringLiteral("FrontMng..UrgDnpy"), false },
        { QStringLiteral("Other..KshKnr"), false },
        { name, true }, // handed out, not yet created
        { QStringLiteral("Tmp_1_999999"), false }, // pattern alone is not enough
        { QStringLiteral("UrgDnpy; DROP TABLE Kmk"), false },
        { QStringLiteral("sqlite_master"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(d.isKnownTable(db, c.name), c.known);
    }
}

// What the catalogue named is kept for the connection's life: a table the
// program makes is seen at once, and one it drops (a script, a work table
// of a process that is gone) is gone at once, for the row server too.
TEST_F(DialectDbTest, TablesTheProgramMakesOrDropsAreSeenAtOnce)
{
    QSqlDatabase db = company();
    const SqlDialect d = SqlDialect::forConnection(db);
    const QString make = path(QStringLiteral("make.sql")), drop = path(QStringLiteral("drop.sql"));
    writeFile(make, "CREATE TABLE Extra (iNo INTEGER NOT NULL);\nINSERT INTO Extra VALUES (7);\n");
    writeFile(drop, "DROP TABLE Extra;\n");
    // Each call builds a new TqcomGeneral, so whatever lets a repeated read skip the catalogue has
    // to outlive that object. A result of 0 is success; otherwise a null text is returned and the
    // reason is left in error.
    auto readExtra = [&](QString *error) {
        TqcomGeneral g(db);
        QStringList row(1);
        return g.DoProcAlter(QStringLiteral("Extra"), 0, 3, row, 1, *error) == 0 ? row.value(0) : QString();
    };
    QString error;
    // The second pass makes the table again after its drop, so a remembered "not there" must be
    // given up just as a remembered "there" is.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Asked before the script runs, so that a kept negative answer would show up in the check
        // after it.
        EXPECT_FALSE(d.isKnownTable(db, QStringLiteral("Extra")));
        ASSERT_TRUE(dbschema::runScript(db, make, &error)) << error.toStdString();
        EXPECT_TRUE(d.isKnownTable(db, QStringLiteral("Extra")));
        EXPECT_TRUE(d.isKnownTable(db, QStringLiteral("extra")));
        // Read again and again: the row server keeps what it found.
        for (int read = 0; read < 3; ++read)
            EXPECT_EQ(readExtra(&error), QStringLiteral("7")) << error.toStdString();
        ASSERT_TRUE(dbschema::runScript(db, drop, &error)) << error.toStdString();
        EXPECT_FALSE(d.isKnownTable(db, QStringLiteral("Extra")));
        // Cleared so that the text checked below can only come from this read.
        error.clear();
        EXPECT_EQ(readExtra(&error), QString());
        EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]テーブルがありません"))) << error.toStdString();
    }

    // A work table left by a process that is gone, dropped by the clean-up
    // (the embedded engine's work tables outlive their process).
    if (DbBackend::of(db).workTablesShared()) {
        // Fits the work table pattern, with a first number that the clean-up takes as a process no
        // longer running. It is made by plain SQL and never handed out, so it is known through the
        // catalogue, unlike Tmp_1_999999 in the test above.
        const QString left = QStringLiteral("Tmp_999999999_1");
        ASSERT_TRUE(exec(db, QStringLiteral("CREATE TABLE %1 (iNo INTEGER)").arg(left)));
        EXPECT_TRUE(d.isKnownTable(db, left));
        QString cleanError;
        // At least one, because the clean-up may also meet other tables left behind.
        EXPECT_GE(TTmpMgr::DropStaleTables(db, &cleanError), 1) << cleanError.toStdString();
        EXPECT_FALSE(d.isKnownTable(db, left));
    }
}

// in and out are compared to the last blank. Where a hint is cut, the blanks on both sides stay:
// "Tksk with (nolock) where" becomes "Tksk  where" with two. Quoted texts, comments, function
// calls and IN lists have to come through unchanged, which is why a bracket alone is no sign of a
// hint.
struct TranslateCase {
    const char *name;
    const char *in;
    const char *out;
};

// clang-format off
const TranslateCase kTranslations[] = {
    {"isnull", "isnull(sum(mKngk),0)", "coalesce(sum(mKngk),0)"},
    {"isnull upper case", "ISNULL (a, 0)", "coalesce (a, 0)"},
    {"isnull in quotes", "cNm = 'isnull(x)'", "cNm = 'isnull(x)'"},
    {"isnull as column", "isnull_flag = 1", "isnull_flag = 1"},
    {"nolock", " SyoriMst (nolock) \r\n", " SyoriMst  \r\n"},
    {"nolock after alias", "UrgDnpy as H3_1 (nolock)  left join", "UrgDnpy as H3_1   left join"},
    {"with nolock", "Tksk with (nolock) where", "Tksk  where"},
    {"nested joins",
     "((UrgDnpy (nolock) left join Tksk (nolock) on UrgDnpy.iTkskEDPNo = Tksk.iTkskEDPNo) "
     "left join Tksk SkyTksk (nolock) on UrgDnpy.iSkyTkskEDPNo = SkyTksk.iTkskEDPNo)",
     "((UrgDnpy  left join Tksk  on UrgDnpy.iTkskEDPNo = Tksk.iTkskEDPNo) "
     "left join Tksk SkyTksk  on UrgDnpy.iSkyTkskEDPNo = SkyTksk.iTkskEDPNo)"},
    {"with hints", "BmnTaio with (rowlock, updlock)", "BmnTaio "},
    {"function call kept", "count(*) + max(x)", "count(*) + max(x)"},
    {"in list kept", "cSyoriCd in ('N070')", "cSyoriCd in ('N070')"},
    {"cross database", "FrontMng..KshKnr WHERE cDbNm <> 'a..b'", "FrontMng.KshKnr WHERE cDbNm <> 'a..b'"},
    {"comment kept", "a -- isnull(x)\n", "a -- isnull(x)\n"},
    {"alias column", "UD.iUrgEDPNo", "UD.iUrgEDPNo"},
    {"decimal", "x > .5", "x > .5"},
};
// clang-format on

TEST(SqlText, TranslatesOnlyTheCheapForms)
{
    for (const TranslateCase &c : kTranslations) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sqltext::translate(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    QStringList dbs;
    // The optional list collects the database names in the order they are met and as they were
    // written. The callback changes only the output: FrontMng stays in the list although the text
    // now says main.
    const QString out = sqltext::translate(QStringLiteral("Comp02..JshInfo j join FrontMng..KshKnr k on 1=1"),
        &dbs,
        [](const QString &db) { return db == QLatin1StringView("FrontMng") ? QStringLiteral("main") : db; });
    EXPECT_EQ(out, QStringLiteral("Comp02.JshInfo j join main.KshKnr k on 1=1"));
    EXPECT_EQ(dbs, (QStringList { QStringLiteral("Comp02"), QStringLiteral("FrontMng") }));
}

TEST(SqlText, TopPrefix)
{
    struct Case {
        const char *in;
        int n;
        const char *rest;
    };
    const Case cases[] = {
        { "top 1 UD.iUrgEDPNo", 1, "UD.iUrgEDPNo" },
        { "  TOP 25  mKngk", 25, "  mKngk" },
        { "top (3) x", 3, "x" },
        { "topx", -1, "topx" },
        { "top x", -1, "top x" },
        { "UD.iUrgEDPNo", -1, "UD.iUrgEDPNo" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        QString e = QString::fromUtf8(c.in);
        // takeTop() cuts the prefix out of the string it is given and returns the number: "top (3)
        // x" gives 3 and leaves "x". Without a number it returns -1 and leaves the text whole,
        // since "topx" may be a column.
        EXPECT_EQ(sqltext::takeTop(e), c.n);
        EXPECT_EQ(e, QString::fromUtf8(c.rest));
    }
}

TEST(SqlText, SplitsScriptsAtStatementEnds)
{
    // The script holds semicolons that end nothing: in comments, in both kinds of quotes, after a
    // doubled quote and inside a trigger body. The END of the CASE must not be taken for the END
    // of the trigger, or the DELETE would be split off.
    const QString script
        = QStringLiteral("-- header; not a statement\n"
                         "CREATE TABLE a (x TEXT DEFAULT 'a;b');\n"
                         "INSERT INTO a VALUES ('it''s; fine'); /* c; d */ INSERT INTO a VALUES (\"q;\");\n"
                         "CREATE TRIGGER t AFTER INSERT ON a BEGIN\n"
                         "  UPDATE a SET x = CASE WHEN x = '' THEN 'e' ELSE x END;\n"
                         "  DELETE FROM a WHERE x = 'z';\n"
                         "END;\n"
                         ";;\n"
                         "SELECT 1");
    const QStringList s = sqltext::splitStatements(script);
    // ASSERT, because the lines below index the list. The empty statements of ";;" are dropped,
    // and the last statement counts without a semicolon.
    ASSERT_EQ(s.size(), 5);
    EXPECT_EQ(s[0], QStringLiteral("CREATE TABLE a (x TEXT DEFAULT 'a;b')"));
    EXPECT_EQ(s[1], QStringLiteral("INSERT INTO a VALUES ('it''s; fine')"));
    EXPECT_EQ(s[2], QStringLiteral("INSERT INTO a VALUES (\"q;\")"));
    EXPECT_TRUE(s[3].startsWith(QStringLiteral("CREATE TRIGGER t")));
    EXPECT_TRUE(s[3].endsWith(QStringLiteral("END")));
    EXPECT_TRUE(s[3].contains(QStringLiteral("DELETE FROM a")));
    EXPECT_EQ(s[4], QStringLiteral("SELECT 1"));
}

TEST(SqlText, ClausesAndPlaceholders)
{
    const QString t = QStringLiteral(
        "UrgDnpy AS UD WHERE (x IN (SELECT y FROM z WHERE w = '?' ORDER BY 1)) AND a = ? GROUP BY q "
        "UNION ALL SELECT 1 FROM t WHERE b = ? ORDER BY 1 LIMIT 3");
    // Positions are offsets into the text, -1 for a clause that is absent. The ORDER BY inside the
    // brackets belongs to the subquery and is passed over, and where stays at the first select
    // although another WHERE follows the UNION.
    const sqltext::Clauses c = sqltext::findClauses(t);
    EXPECT_EQ(c.where, t.indexOf(QStringLiteral("WHERE (x")));
    EXPECT_EQ(c.group, t.indexOf(QStringLiteral("GROUP BY")));
    EXPECT_EQ(c.compound, t.indexOf(QStringLiteral("UNION")));
    EXPECT_EQ(c.order, t.lastIndexOf(QStringLiteral("ORDER BY")));
    EXPECT_EQ(c.limit, t.indexOf(QStringLiteral("LIMIT")));
    EXPECT_EQ(c.having, -1);
    // The question mark in quotes is a character, so two of the three count. Counting it would ask
    // the caller for a value that has no place.
    EXPECT_EQ(sqltext::countParams(t), 2);
}

// The definitions come in the bracketed form of SQL Server. The first four rows are picked by
// index in the work table test below, so add new rows after them.
struct ColumnCase {
    const char *name;
    const char *in;
    const char *out; // empty: refused
};

// clang-format off
const ColumnCase kColumns[] = {
    {"billing layout",
     "[iTkskEDPNo] [int]         NOT NULL, [cTkskCd] [char](13)    NOT NULL DEFAULT (''), "
     "[mZnkZnSkyYn] [money]       NOT NULL DEFAULT (0), [iKshShmkrKb] [tinyint]     NOT NULL DEFAULT (0)",
     "\"iTkskEDPNo\" INTEGER NOT NULL, \"cTkskCd\" VARCHAR(13) NOT NULL DEFAULT (''), "
     "\"mZnkZnSkyYn\" NUMERIC(19,4) NOT NULL DEFAULT (0), \"iKshShmkrKb\" INTEGER NOT NULL DEFAULT (0)"},
    {"leading blank, no default",
     " [iTkskEDPNo]   [int] NOT NULL, [iSkyshHkkDay] [int] NOT NULL DEFAULT (0)",
     "\"iTkskEDPNo\" INTEGER NOT NULL, \"iSkyshHkkDay\" INTEGER NOT NULL DEFAULT (0)"},
    {"datetime and varchar",
     "[dLstUpdDay] [datetime]       NOT NULL DEFAULT (''), [cNm] [varchar](60) NULL",
     "\"dLstUpdDay\" TEXT NOT NULL DEFAULT (''), \"cNm\" VARCHAR(60) NULL"},
    {"decimal with scale, double parens, negative",
     "[mX] [decimal](19, 4) DEFAULT ((-1))",
     "\"mX\" NUMERIC(19,4) DEFAULT (-1)"},
    {"unknown type", "[x] [geography] NOT NULL", ""},
    {"expression default", "[x] [int] DEFAULT (getdate())", ""},
    {"injection", "[x] [int]); DROP TABLE Kmk; --", ""},
    {"check constraint", "[x] [int] CHECK (x > 0)", ""},
    {"bad column name", "[x y] [int]", ""},
    {"empty", "", ""},
};
// clang-format on

TEST(TTmpMgrColumns, RefusesWhatIsNoColumnDefinition)
{
    for (const ColumnCase &c : kColumns) {
        // A row with an out text is an accepted definition and is left to the test on the engine.
        if (*c.out)
            continue;
        SCOPED_TRACE(c.name);
        QString ddl, error;
        // Translation needs only a backend, not a connection. The definition ends up inside a
        // CREATE TABLE, so whatever is not a plain column with a known type and a constant default
        // is refused with a reason, including text after a closing bracket.
        EXPECT_FALSE(TTmpMgr::TranslateColumns(QString::fromUtf8(c.in), DbBackend::embedded(), &ddl, &error))
            << ddl.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// A work table made from each accepted definition, on the engine: a row that
// gives only the columns without a default takes every default, and such a
// column refuses a row without its value.
TEST_F(DialectDbTest, WorkTablesOfTheCallersDefinitionsTakeTheirDefaults)
{
    QSqlDatabase db = company();
    TTmpMgr tmp(db);
    struct Case {
        const char *columns;
        const char *given; // the column without a default, empty: none
        const char *read; // columns read back
        QStringList values;
    };
    // "0" and "-1" are the read forms of NUMERIC(19,4) defaults: toText() shows no trailing zeros.
    // cNm has no default but may be null, and null reads as an empty text.
    const Case cases[] = {
        { kColumns[0].in, "iTkskEDPNo", "iTkskEDPNo, cTkskCd, mZnkZnSkyYn, iKshShmkrKb", { "7", "", "0", "0" } },
        { kColumns[1].in, "iTkskEDPNo", "iTkskEDPNo, iSkyshHkkDay", { "7", "0" } },
        { kColumns[2].in, "", "dLstUpdDay, cNm", { "", "" } },
        { kColumns[3].in, "", "mX", { "-1" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        QString name, error;
        ASSERT_TRUE(tmp.GetTmpTblNm(name, error)) << error.toStdString();
        ASSERT_TRUE(tmp.CreateTmpTbl(name, QString::fromUtf8(c.columns), error)) << error.toStdString();
        const QString given = QString::fromLatin1(c.given);
        if (!given.isEmpty()) {
            QSqlQuery refused(db);
            // NULL stands for the value left out, and the NOT NULL of the definition has to stop
            // it. No transaction is opened here: PostgreSQL would refuse the later statements of a
            // transaction in which one had failed.
            EXPECT_FALSE(refused.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL)").arg(name, given)));
        }
        // An INSERT cannot have an empty column list, so a definition with nothing to give needs
        // the DEFAULT VALUES form, which both engines accept.
        ASSERT_TRUE(fdktest::ExpectSql(db,
            given.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (7)").arg(name, given)));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(c.read), name)));
        ASSERT_TRUE(q.next());
        QStringList got;
        for (int i = 0; i < c.values.size(); ++i)
            got << dbvalue::toText(q.value(i));
        EXPECT_EQ(got, c.values);
        // Ends the read before the drop: SQLite will not drop a table while a statement still
        // reads from it.
        q.finish();
        ASSERT_TRUE(tmp.DeleteTmpTbl(name, error)) << error.toStdString();
    }
}

// Date-times of work tables are the engine's time stamps, so that they copy
// into its tables: one copied from the engine's clock compares as a
// date-time with it; the empty default, which a time stamp cannot hold, is
// read as empty.
TEST_F(DialectDbTest, WorkTableDateTimesHoldTheEnginesTimeStamps)
{
    QSqlDatabase db = company();
    TTmpMgr tmp(db);
    QString name, error;
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error)) << error.toStdString();
    ASSERT_TRUE(tmp.CreateTmpTbl(name,
        QStringLiteral("[iNo] [int] NOT NULL, [dLstUpdDay] [datetime] NOT NULL DEFAULT (''),"
                       " [cNm] [char](4) NOT NULL DEFAULT ('')"),
        error))
        << error.toStdString();
    // This is the SQL text of the clock, not a moment. The engine works it out anew in each
    // statement that holds it.
    const QString now = SqlDialect::forConnection(db).currentDateTime();
    ASSERT_TRUE(
        fdktest::ExpectSql(db, QStringLiteral("INSERT INTO %1 (iNo, dLstUpdDay) SELECT 1, %2").arg(name, now)));
    // Row 2 gives neither the date-time nor the name, so both take their '' default.
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("INSERT INTO %1 (iNo) VALUES (2)").arg(name)));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT iNo, dLstUpdDay, cNm FROM %1 ORDER BY iNo").arg(name)));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(dbvalue::toText(q.value(1)).isEmpty());
    ASSERT_TRUE(q.next());
    // The same column holds a time stamp in row 1 and nothing in row 2, and the reader sees an
    // empty text for the latter.
    EXPECT_EQ(dbvalue::toText(q.value(1)), QString());
    // A char(4) column gives back its empty default without padding blanks.
    EXPECT_EQ(dbvalue::toText(q.value(2)), QString());
    q.finish();
    // The clock is read again here, later than at the insert, so the test is "not after" and not
    // "equal". It fails if the stored value and the clock do not compare as the same kind of
    // value.
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE iNo = 1 AND dLstUpdDay <= %2").arg(name, now))
            .toInt(),
        1);
    ASSERT_TRUE(tmp.DeleteTmpTbl(name, error)) << error.toStdString();
}

} // namespace
