/*
 * Runs the work-table manager and the short integer read against a real company database and
 * checks results, changed-row counts and error texts. The path is the same in most tests: a name
 * is handed out, a table is created under it, filled, read back and dropped. The fixture holds one
 * connection, which has to be let go before the registry is reset or the environment torn down.
 * The last tests play a restart by resetting the registry and opening the company again, since
 * that first open is where tables of dead processes are cleared.
 */
#include "platform/db/DbBackend.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TTmpMgr.h"
#include "platform/db/TqcomGeneralHelper.h"

#include "DbTestEnv.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

// Each column is NOT NULL, and iTkskEDPNo alone has no default, so an insert may name just that
// column. The test that binds a null text relies on cTkskNm refusing it.
const QString kBillingColumns = QStringLiteral(
    "[iTkskEDPNo] [int]         NOT NULL, [cTkskCd] [char](13)    NOT NULL DEFAULT (''), "
    "[cTkskNm] [varchar](60) NOT NULL DEFAULT (''), [mZnSkyYn] [money]       NOT NULL DEFAULT (0), "
    "[dLstUpdDay] [datetime]   NOT NULL DEFAULT ('')");

class TmpMgrTest : public DbTestEnv
{
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        db = company();
    }
    void TearDown() override
    {
        // A QSqlDatabase is a shared handle: while a copy lives, Qt counts the connection as in
        // use, so the fixture's copy goes before the base removes the rest.
        db = QSqlDatabase();
        DbTestEnv::TearDown();
    }
    bool tableExists(const QString &name)
    {
        return DbBackend::of(db).tableExists(db, QString(), name);
    }
    // The next start: a fresh registry opens the database for the first time.
    void nextStart()
    {
        // The order counts. The old handle is released before the reset, and the data folder and
        // schema root are set again before the open that needs them. A failed open is only an
        // EXPECT here, so callers check db.isValid() themselves.
        TDbRegistry &r = TDbRegistry::instance();
        db = QSqlDatabase();
        r.reset();
        UseDataFolder();
        r.setSchemaRoot(path(QStringLiteral("schema")));
        QString error;
        db = r.open(QStringLiteral("Comp01"), &error);
        EXPECT_TRUE(db.isValid()) << error.toStdString();
    }
    QSqlDatabase db;
};

// Global because a Qt message handler is a plain function pointer and cannot capture a test's
// local list.
QStringList g_dbWarnings;

// While installed it takes the place of the handler before it, so messages that are not warnings
// of the fdk.db category are dropped without output.
void keepDbWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("fdk.db"))
        g_dbWarnings << text;
}

TEST_F(TmpMgrTest, HandsOutFreshNamesOfItsPattern)
{
    // Two managers, because a name must be unique across the process and not just within one
    // instance.
    TTmpMgr a, b;
    QString n1, n2, n3, error;
    ASSERT_TRUE(a.GetTmpTblNm(n1, error)) << error.toStdString();
    ASSERT_TRUE(a.GetTmpTblNm(n2, error));
    ASSERT_TRUE(b.GetTmpTblNm(n3, error));
    // With process id 4321 a name such as Tmp_4321_7 matches. The process id in the name is what
    // later lets a start tell whose table it is.
    const QRegularExpression pattern(QStringLiteral("^Tmp_%1_\\d+$").arg(::getpid()));
    for (const QString &n : { n1, n2, n3 }) {
        EXPECT_TRUE(pattern.match(n).hasMatch()) << n.toStdString();
        EXPECT_TRUE(TTmpMgr::IsHandedOut(n));
    }
    EXPECT_NE(n1, n2);
    EXPECT_NE(n2, n3);
    EXPECT_NE(n1, n3);
}

TEST_F(TmpMgrTest, CreateFillReadAndDrop)
{
    TTmpMgr tmp;
    QString name, error;
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error));
    ASSERT_TRUE(tmp.CreateTmpTbl(name, kBillingColumns, error)) << error.toStdString();
    // mZnSkyYn is derived so the read below can be traced: key 20013 has iKetaSu 12 and gives 12 *
    // 1.25 = 15, key 2022 has 10 and gives 12.5. dLstUpdDay is left to its default.
    ASSERT_TRUE(
        tmp.ExecuteQuery(QStringLiteral("INSERT INTO %1 (iTkskEDPNo, cTkskCd, cTkskNm, mZnSkyYn) "
                                        "SELECT iKmkCd, 'C' || iKmkCd, isnull(cKmkNm, ''), iKetaSu * 1.25 "
                                        "FROM Kmk (nolock)")
                             .arg(name),
            error))
        << error.toStdString();
    // Touches the C2022 row alone: 12.5 + 0.5 = 13. The other row keeps its empty date, so both
    // forms of the column are read back.
    ASSERT_TRUE(tmp.ExecuteQuery(
        QStringLiteral("UPDATE %1 SET mZnSkyYn = mZnSkyYn + ?, dLstUpdDay = ? WHERE cTkskCd = ?").arg(name),
        { QVariant(0.5), QStringLiteral("2024-02-03 04:05:06.700"), QStringLiteral("C2022") }, error))
        << error.toStdString();

    // The row server reads the work table by its name.
    TqcomGeneralHelper h;
    // The column list and then the order list are handed over before a row is asked for; each call
    // after that fills the next row.
    QStringList cols { QStringLiteral("cTkskCd"), QStringLiteral("cTkskNm"), QStringLiteral("mZnSkyYn"),
        QStringLiteral("dLstUpdDay") };
    ASSERT_EQ(h.DoProcAlter(name, 0, 6, &cols, 4, error), 0);
    QStringList order { QStringLiteral("cTkskCd") };
    ASSERT_EQ(h.DoProcAlter(name, 0, 2, &order, 1, error), 0);
    QStringList row(4);
    ASSERT_EQ(h.DoProcAlter(name, 0, 4, &row, 4, error), 0) << error.toStdString();
    // C20013 comes before C2022 because the order is that of text: the fourth characters, 0 and 2,
    // decide. By number it would be the other way round.
    EXPECT_EQ(row,
        (QStringList {
            QStringLiteral("C20013"), QStringLiteral("伝票番号; 桁数"), QStringLiteral("15"), QString() }));
    ASSERT_EQ(h.DoProcAlter(name, 0, 4, &row, 4, error), 0);
    // Amounts come back without trailing zeros, and the date loses the dashes it was written with.
    EXPECT_EQ(row,
        (QStringList { QStringLiteral("C2022"), QStringLiteral("it's"), QStringLiteral("13"),
            QStringLiteral("20240203 04:05:06.700") }));

    // Dropped while the reader is still open; the name is free to be created again.
    EXPECT_TRUE(tmp.DeleteTmpTbl(name, error)) << error.toStdString();
    EXPECT_FALSE(tableExists(name));
    EXPECT_TRUE(tmp.DeleteTmpTbl(name, error)) << "dropping a table that is gone is no failure";
    QStringList again(4);
    // The open reader does not hide the drop: its next call reports -1 with the engine's error in
    // place of old rows.
    EXPECT_EQ(h.DoProcAlter(name, 0, 260, &again, 4, error), -1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();
    ASSERT_TRUE(tmp.CreateTmpTbl(name, kBillingColumns, error)) << error.toStdString();
    EXPECT_TRUE(tableExists(name));
}

// A filled work table tells the planner its rows once analyzed, on both
// engines (without them the embedded engine guesses a large table and
// filters whole joined tables for a few rows); the statistics go with it.
TEST_F(TmpMgrTest, AnalyzedTablesTellThePlannerTheirRows)
{
    // Each engine has one backend object, so comparing addresses tells which engine the test runs
    // on.
    const bool server = &DbBackend::of(db) == &DbBackend::server();
    // The rows the planner takes the table to hold (-1: none known).
    auto plannerRows = [&](const QString &name) {
        // The server keeps unquoted names in lower case, hence toLower(). In sqlite_stat1 the stat
        // text begins with the row count, so a cast of "50 1" yields 50; max folds several entries
        // into one and coalesce turns none into -1.
        const QString sql = server
            ? QStringLiteral("SELECT CAST(reltuples AS INTEGER) FROM pg_class WHERE oid = '%1'::regclass")
                  .arg(name.toLower())
            : QStringLiteral("SELECT coalesce((SELECT max(CAST(stat AS INTEGER)) FROM sqlite_stat1"
                             " WHERE tbl = '%1'), -1)")
                  .arg(name);
        const QVariant v = scalar(db, sql);
        // The embedded engine creates sqlite_stat1 at the first ANALYZE, so a query that yields no
        // value also counts as nothing known.
        return v.isValid() ? v.toInt() : -1;
    };
    TTmpMgr tmp(db);
    QString name, error;
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error));
    ASSERT_TRUE(tmp.CreateTmpTbl(name, kBillingColumns, error)) << error.toStdString();
    const int rows = 50;
    // Counts from 1 to 50 inside the statement. QString::arg fills the lowest marker first, so the
    // name goes to %1 although %2 stands earlier in the text.
    ASSERT_TRUE(exec(db,
        QStringLiteral("WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
                       " INSERT INTO %1 (iTkskEDPNo) SELECT i FROM n")
            .arg(name)
            .arg(rows)));
    // Guards the checks below: if the planner already knew 50 rows, they would pass without the
    // analysis doing anything.
    EXPECT_NE(plannerRows(name), rows);
    // Naming a column and naming none must both leave the row count known.
    for (const QStringList &columns : { QStringList { QStringLiteral("iTkskEDPNo") }, QStringList() }) {
        SCOPED_TRACE(columns.join(u',').toStdString());
        ASSERT_TRUE(tmp.AnalyzeTmpTbl(name, error, columns)) << error.toStdString();
        EXPECT_EQ(plannerRows(name), rows);
    }
    ASSERT_TRUE(tmp.DeleteTmpTbl(name, error)) << error.toStdString();
    // Asked of the embedded engine alone, because on the server the cast to regclass raises an
    // error once the table is gone.
    if (!server) {
        EXPECT_EQ(plannerRows(name), -1);
    }
    EXPECT_FALSE(tmp.AnalyzeTmpTbl(QStringLiteral("Kmk"), error)) << "only work tables";

    // Analyzed for the server only: the embedded engine keeps its guess.
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error));
    ASSERT_TRUE(tmp.CreateTmpTbl(name, kBillingColumns, error)) << error.toStdString();
    ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO %1 (iTkskEDPNo) VALUES (1), (2), (3)").arg(name)));
    ASSERT_TRUE(tmp.AnalyzeTmpTblOnServer(name, error, { QStringLiteral("iTkskEDPNo") })) << error.toStdString();
    // The call succeeds on both engines, yet only the server learns the 3 rows; -1 shows that the
    // embedded engine gathered no statistics.
    EXPECT_EQ(plannerRows(name), server ? 3 : -1);
    ASSERT_TRUE(tmp.DeleteTmpTbl(name, error)) << error.toStdString();
    EXPECT_FALSE(tmp.AnalyzeTmpTblOnServer(QStringLiteral("Kmk"), error)) << "only work tables";
}

// Statements go to the server in one round trip: their values still bind
// as a prepared statement's do (typed by where they stand), and the rows
// they change are counted on both engines.
TEST_F(TmpMgrTest, ValuesBindByWhereTheyStandAndChangedRowsAreCounted)
{
    TTmpMgr tmp(db);
    QString name, error;
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error));
    ASSERT_TRUE(tmp.CreateTmpTbl(name, kBillingColumns, error)) << error.toStdString();
    // Starts at a value no count can have, so a call that leaves it untouched is noticed.
    qint64 changed = -1;
    // An integer into a code column, a text into an amount, a text with a quote.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(tmp.ExecuteQuery(
            QStringLiteral("INSERT INTO %1 (iTkskEDPNo, cTkskCd, cTkskNm, mZnSkyYn) VALUES (?, ?, ?, ?)").arg(name),
            { i, 700 + i, QStringLiteral("得意先'%1").arg(i), QStringLiteral("%1.25").arg(i) }, error, &changed))
            << error.toStdString();
        EXPECT_EQ(changed, 1);
    }
    // Rows 701 and 703 gain 0.5 and 702 is left out, which makes two changed rows.
    ASSERT_TRUE(tmp.ExecuteQuery(
        QStringLiteral("UPDATE %1 SET mZnSkyYn = mZnSkyYn + CAST(? AS NUMERIC(19,4)) WHERE cTkskCd <> ?").arg(name),
        { QStringLiteral("0.5"), 702 }, error, &changed))
        << error.toStdString();
    EXPECT_EQ(changed, 2);
    // 1.75 + 2.25 + 3.75 = 7.75. Quarters are exact in binary, so the doubles can be compared for
    // equality.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT sum(mZnSkyYn) FROM %1").arg(name)).toDouble(), 7.75);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT cTkskNm FROM %1 WHERE iTkskEDPNo = 3").arg(name)).toString(),
        QStringLiteral("得意先'3"));
    ASSERT_TRUE(tmp.ExecuteQuery(QStringLiteral("DELETE FROM %1 WHERE iTkskEDPNo > ?").arg(name), { 5 }, error,
        &changed));
    // Matching no row is a success, and the count must be overwritten with 0 and not keep the 2 of
    // the update before.
    EXPECT_EQ(changed, 0);

    // A NULL (a null text binds as one) where none may stand fails the
    // statement with the engine's text and changes nothing.
    EXPECT_FALSE(tmp.ExecuteQuery(
        QStringLiteral("UPDATE %1 SET cTkskNm = ?").arg(name), { QVariant(QString()) }, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE cTkskNm LIKE '得意先%'").arg(name)).toInt(), 3);
    EXPECT_TRUE(tmp.DeleteTmpTbl(name, error));
}

// A short read of integers in one round trip; NULL reads as 0.
TEST_F(TmpMgrTest, IntegersOfAShortReadComeInRows)
{
    QList<qint64> rows;
    QString error;
    ASSERT_TRUE(DbRowStream::readIntegers(db,
        QStringLiteral("SELECT iKmkCd, CASE WHEN iKmkCd = ? THEN NULL ELSE iKetaSu END FROM Kmk ORDER BY iKmkCd"),
        { 2022 }, 2, &rows, &error))
        << error.toStdString();
    // The values come as one flat list, two per row in the order of the query: 2022 with its NULL
    // read as 0, then 20013 with 12.
    EXPECT_EQ(rows, (QList<qint64> { 2022, 0, 20013, 12 }));
    EXPECT_FALSE(DbRowStream::readIntegers(db, QStringLiteral("SELECT x FROM NoTable"), {}, 1, &rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();
    // A failed read empties the list, so the values of the good read before it cannot be taken for
    // a result.
    EXPECT_TRUE(rows.isEmpty());
}

// Inside a transaction the read sees the transaction's own writes, a failed
// one says why, and the transaction goes on after a good one.
TEST_F(TmpMgrTest, IntegersReadInsideATransactionSeeItsOwnWrites)
{
    {
        DbTransaction tx(db);
        ASSERT_TRUE(tx.isActive());
        QSqlQuery q(db);
        // Not committed yet: the read below returns 7 only if it runs on this same connection and
        // transaction.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Kmk SET iKetaSu = 7 WHERE iKmkCd = 20013")));
        QList<qint64> rows;
        QString error;
        ASSERT_TRUE(DbRowStream::readIntegers(db,
            QStringLiteral("SELECT iKetaSu, ? + 1 FROM Kmk WHERE iKmkCd = ?"), { 41, 20013 }, 2, &rows, &error))
            << error.toStdString();
        // The bound 41 has no type of its own in "? + 1"; it must arrive as a number to give 42.
        EXPECT_EQ(rows, (QList<qint64> { 7, 42 }));
        // Writing again right after the read shows that the read left nothing pending that would
        // block the connection.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Kmk SET iKetaSu = 8 WHERE iKmkCd = 20013")));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT iKetaSu FROM Kmk WHERE iKmkCd = 20013")).toInt(), 8);

    DbTransaction tx(db);
    // Seeded with a value so that the empty list at the end proves it was cleared.
    QList<qint64> rows { 1 };
    QString error;
    EXPECT_FALSE(DbRowStream::readIntegers(db, QStringLiteral("SELECT x FROM NoTable"), {}, 1, &rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(TmpMgrTest, OnlyItsOwnTablesAreMadeOrDropped)
{
    TTmpMgr tmp(db);
    QString error;
    EXPECT_FALSE(tmp.DeleteTmpTbl(QStringLiteral("Kmk"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]")));
    EXPECT_TRUE(tableExists(QStringLiteral("Kmk")));
    EXPECT_FALSE(tmp.CreateTmpTbl(QStringLiteral("Kmk2"), QStringLiteral("[x] [int]"), error));
    // Matching the pattern is not enough: creation also asks whether this process handed the name
    // out.
    EXPECT_FALSE(tmp.CreateTmpTbl(QStringLiteral("Tmp_1_424242"), QStringLiteral("[x] [int]"), error))
        << "a name of the pattern that was not handed out";
    QString name;
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error));
    // The name is a good one, so the refusal can come only from the column text, which closes the
    // list and appends a statement. Neither the new table nor the drop of Kmk may take effect.
    EXPECT_FALSE(tmp.CreateTmpTbl(name, QStringLiteral("[x] [int]); DROP TABLE Kmk; --"), error));
    EXPECT_TRUE(tableExists(QStringLiteral("Kmk")));
    EXPECT_FALSE(tableExists(name));
}

TEST_F(TmpMgrTest, StatementErrorsComeBackAsText)
{
    TTmpMgr tmp(db);
    QString error;
    EXPECT_FALSE(tmp.ExecuteQuery(QStringLiteral("UPDATE NoTable SET x = 1"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("NoTable"))) << error.toStdString();

    // One statement per call: a second one is refused, and the first does not run either.
    error.clear();
    EXPECT_FALSE(tmp.ExecuteQuery(QStringLiteral("UPDATE Kmk SET iKetaSu = 99; DELETE FROM Kmk"), error));
    EXPECT_FALSE(error.isEmpty());
    // Both parts are checked: no row carries 99, so the update did not run, and the two rows are
    // still there, so the delete did not either.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Kmk WHERE iKetaSu = 99")).toInt(), 0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Kmk")).toInt(), 2);

    // The manager made next is given no connection and depends on the registry's login. With that
    // emptied it must fail with a text already when a name is asked for.
    TDbRegistry::instance().setLogin(DbLogin());
    TTmpMgr none;
    QString name;
    EXPECT_FALSE(none.GetTmpTblNm(name, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]")));
}

TEST_F(TmpMgrTest, TablesOfACrashedRunGoAtTheNextStart)
{
    FDK_EMBEDDED_ONLY();
    // A process id that cannot run, this process's own id from an earlier run, pid 1 (always running).
    const QString dead = QStringLiteral("Tmp_2147483632_1");
    const QString earlierRun = QStringLiteral("Tmp_%1_999999").arg(::getpid());
    const QString running = QStringLiteral("Tmp_1_5");
    QString mine, error;
    {
        // The manager is gone before the restart, so the table outlives the object that made it;
        // what keeps it is that the process still knows the name.
        TTmpMgr tmp(db);
        ASSERT_TRUE(tmp.GetTmpTblNm(mine, error));
        ASSERT_TRUE(tmp.CreateTmpTbl(mine, QStringLiteral("[x] [int]"), error));
    }
    // Made by plain SQL, because CreateTmpTbl refuses names that were not handed out.
    for (const QString &t : { dead, earlierRun, running, QStringLiteral("Tmp_x_1") })
        ASSERT_TRUE(exec(db, QStringLiteral("CREATE TABLE \"%1\" (x INTEGER)").arg(t)));

    nextStart();
    ASSERT_TRUE(db.isValid());
    EXPECT_FALSE(tableExists(dead));
    // The process id is alive, but it is our own and the number was never handed out, so the table
    // can only stem from an earlier process with the same id.
    EXPECT_FALSE(tableExists(earlierRun));
    EXPECT_TRUE(tableExists(running));
    EXPECT_TRUE(tableExists(mine)) << "tables this process handed out stay";
    EXPECT_TRUE(tableExists(QStringLiteral("Tmp_x_1"))) << "not a work-table name";
    EXPECT_TRUE(tableExists(QStringLiteral("Kmk")));

    // The open above has already cleared the stale tables, so a second pass finds none to count.
    EXPECT_EQ(TTmpMgr::DropStaleTables(db, &error), 0);
}

TEST_F(TmpMgrTest, FirstOpenWarnsOnlyWhenTheCleanUpFails)
{
    FDK_EMBEDDED_ONLY();
    const QString dead = QStringLiteral("Tmp_2147483632_1");
    // A stale entry the engine cannot drop: a virtual table of a module it lacks.
    const QString undroppable = QStringLiteral(
        "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('table', '%1', '%1', 0,"
        " 'CREATE VIRTUAL TABLE %1 USING nosuchmodule()')")
                                    .arg(dead);
    struct Case {
        const char *name;
        // An empty text selects the undroppable entry, which takes several statements to plant and
        // so cannot be given here.
        const char *stale; // how a table of a crashed run is made, or null
        bool warned;
    };
    // clang-format off
    const Case cases[] = {
        { "nothing to drop",     nullptr,                                         false },
        { "stale table dropped", "CREATE TABLE \"Tmp_2147483632_1\" (x INTEGER)", false },
        { "drop refused",        "",                                              true  },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stale && *c.stale) {
            ASSERT_TRUE(exec(db, QString::fromLatin1(c.stale)));
        } else if (c.stale) {
            // SQLite accepts direct writes to sqlite_master only while writable_schema is on. The
            // planted entry is taken up when the next start reads the schema afresh.
            ASSERT_TRUE(exec(db, QStringLiteral("PRAGMA writable_schema = ON")));
            ASSERT_TRUE(exec(db, undroppable));
            ASSERT_TRUE(exec(db, QStringLiteral("PRAGMA writable_schema = OFF")));
        }
        g_dbWarnings.clear();
        // Installed around the restart alone and put back before the ASSERT below, which could
        // otherwise leave the test with the handler still in place.
        const QtMessageHandler previous = qInstallMessageHandler(keepDbWarnings);
        nextStart();
        qInstallMessageHandler(previous);
        ASSERT_TRUE(db.isValid());

        EXPECT_EQ(c.warned, !g_dbWarnings.isEmpty()) << g_dbWarnings.join(u'\n').toStdString();
        for (const QString &w : std::as_const(g_dbWarnings))
            EXPECT_TRUE(w.contains(QStringLiteral("[SQLEXCEPT]"))) << w.toStdString();
        // The warning and the leftover table go together: the table is there afterwards exactly
        // when its drop was refused.
        EXPECT_EQ(c.warned, tableExists(dead));
        // DROP TABLE would be refused for the same missing module, so the entry is deleted from
        // the schema table directly.
        if (c.warned) {
            exec(db, QStringLiteral("PRAGMA writable_schema = ON"));
            exec(db, QStringLiteral("DELETE FROM sqlite_master WHERE name = '%1'").arg(dead));
            exec(db, QStringLiteral("PRAGMA writable_schema = OFF"));
        }
    }
}

} // namespace
