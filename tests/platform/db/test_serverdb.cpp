// The server engine's own behaviour: bad servers at login, the version kept
// in the schema, another program's schema, session work tables, nested
// transactions without our BEGIN, and the exclusive control of dead clients.
// Runs only with FDK_TEST_PG (scripts/test-pg.sh).
#include "DbTestEnv.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbServerSettings.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TTmpMgr.h"


namespace
{

// Runs the database layer against a PostgreSQL server and checks refused logins, schema versions,
// session work tables, savepoints and client presence. The fixture skips its tests when no server
// is set, and the skip returns before the base set-up. Tests reach their connections through one
// shared registry, so a test that changes the server settings there must put them back. The two
// tests on DbTestEnv itself and the one without a fixture only turn settings text into a DbServer,
// so this skip does not hold them back.
class ServerDbTest : public DbTestEnv
{
protected:
    void SetUp() override
    {
        if (!fdktest::OnServer())
            GTEST_SKIP() << "needs the PostgreSQL server (FDK_TEST_PG)";
        DbTestEnv::SetUp();
    }

    static TDbRegistry &reg() { return TDbRegistry::instance(); }
};

TEST_F(ServerDbTest, BadServersAreRefusedWithATextAndNothingIsMade)
{
    // A copy, because setServer() below replaces the registry's settings and the good ones must
    // come back before the last check.
    const DbServer good = reg().server();
    struct Case {
        const char *what;
        DbServer server;
        const char *fragment;
    };
    DbServer unreachable = good;
    // To libpq a host that begins with a slash is the folder of a Unix socket, so a missing folder
    // fails on this machine without a name lookup.
    unreachable.host = path(QStringLiteral("no-such-socket-folder"));
    DbServer wrongUser = good;
    wrongUser.user = QStringLiteral("nobody_here");
    DbServer noDatabase = good;
    noDatabase.database = QStringLiteral("fdk_no_such_db");
    const Case cases[] = {
        { "unreachable", unreachable, "接続できません" },
        { "user", wrongUser, "ユーザー nobody_here" },
        { "database", noDatabase, "データベース fdk_no_such_db がありません" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reg().setServer(c.server);
        QString error;
        EXPECT_FALSE(reg().serverConnection(&error).isValid());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fragment))) << error.toStdString();
        // The first start meets the same bad server and has to give up too; the check after the
        // loop shows that it made no management database.
        EXPECT_FALSE(dbschema::firstStart(&error));
    }
    // The good server comes back first, since databaseExists() needs a login that works. The loop
    // uses EXPECT only, so a failed case cannot leave the test before this line.
    reg().setServer(good);
    EXPECT_FALSE(reg().databaseExists(reg().manageDbName()));
}

TEST_F(ServerDbTest, VersionAndKindLiveInTheSchemaAndNewerOrForeignSchemasAreRefused)
{
    QSqlDatabase db = company();
    EXPECT_EQ(dbschema::storedVersion(db), 2);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT kind FROM fdk_schema_version")).toInt(),
        dbschema::kCompanyApplicationId);
    // 9 is above the 2 that the scripts reach, so the schema looks as if a newer program had
    // written it.
    ASSERT_TRUE(exec(db, QStringLiteral("UPDATE fdk_schema_version SET version = 9")));
    // Give up this handle before the registry closes the connection: Qt wants no QSqlDatabase copy
    // in use when a connection is removed.
    db = QSqlDatabase();
    reg().close(QStringLiteral("Comp01"));
    QString error;
    EXPECT_FALSE(reg().open(QStringLiteral("Comp01"), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("新しい"))) << error.toStdString();

    // A schema of another program: tables, no version of ours. Nothing is added to it.
    QSqlDatabase raw = OpenObserver(QStringLiteral("raw"), QStringLiteral("public"));
    // PostgreSQL folds unquoted names to lower case. The registry is asked for OtherApp below and
    // must find otherapp, while the pg_tables query compares its literal as written.
    ASSERT_TRUE(exec(raw, QStringLiteral("CREATE SCHEMA otherapp")));
    ASSERT_TRUE(exec(raw, QStringLiteral("CREATE TABLE otherapp.customers (id INTEGER)")));
    EXPECT_TRUE(reg().databaseExists(QStringLiteral("OtherApp")));
    EXPECT_FALSE(reg().open(QStringLiteral("OtherApp"), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("このプログラムのデータベースではありません"))) << error.toStdString();
    // Still one table, customers: the refused open() put no version table beside it.
    EXPECT_EQ(scalar(raw, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'otherapp'")).toInt(), 1);
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    // A failing step leaves the schema at its old version; a failed creation leaves no schema.
    writeSchema(QStringLiteral("company/0003_bad.sql"),
        "ALTER TABLE UrgDnpy ADD COLUMN cNew TEXT;\nINSERT INTO NoSuchTable VALUES (1);\n");
    // In the bad step the ALTER is valid and the INSERT names a table that does not exist, so the
    // creation fails after real changes. The whole schema has to go, not just the last step.
    EXPECT_FALSE(dbschema::createCompanyDatabase(QStringLiteral("Comp02"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("0003_bad.sql"))) << error.toStdString();
    EXPECT_FALSE(reg().databaseExists(QStringLiteral("Comp02")));
}

TEST_F(ServerDbTest, WorkTablesBelongToTheirSession)
{
    QSqlDatabase db = company();
    TTmpMgr tmp(db);
    QString name, error;
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error)) << error.toStdString();
    ASSERT_TRUE(tmp.CreateTmpTbl(name, QStringLiteral("[cCd] [varchar](10) NOT NULL, [mKngk] [money]"), error))
        << error.toStdString();
    // The table name is put into the text, since a placeholder can stand only for a value; the two
    // values are bound.
    ASSERT_TRUE(tmp.ExecuteQuery(QStringLiteral("INSERT INTO %1 (cCd, mKngk) VALUES (?, ?)").arg(name),
        { QStringLiteral("A"), 12.5 }, error))
        << error.toStdString();
    EXPECT_TRUE(SqlDialect::forConnection(db).isKnownTable(db, name));
    // Another client's session does not see it.
    QSqlDatabase other = OpenObserver(QStringLiteral("other"), QStringLiteral("Comp01"));
    // The observer looks into the same schema, Comp01, so it is the session that hides the table.
    // RunSql() reports the failure as false, which is the result wanted here.
    EXPECT_FALSE(fdktest::RunSql(other, QStringLiteral("SELECT * FROM %1").arg(name)));
    // Close, clear the handle, then remove the name: Qt counts a connection as in use while a copy
    // of its handle lives.
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    EXPECT_TRUE(tmp.DeleteTmpTbl(name, error)) << error.toStdString();
}

TEST_F(ServerDbTest, GuardInsideATransactionOpenedWithoutItIsASavepoint)
{
    QSqlDatabase db = company();
    // Plain SQL opens the transaction, so the guard has to learn of it from the connection. A
    // second BEGIN would only draw a warning from PostgreSQL, and a COMMIT by the guard would then
    // end the caller's transaction.
    ASSERT_TRUE(exec(db, QStringLiteral("BEGIN")));
    {
        DbTransaction inner(db);
        ASSERT_TRUE(inner.isActive()) << inner.errorText().toStdString();
        ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO Kmk (iKmkCd, cKmkNm) VALUES (1, 'x')")));
        // Releases the savepoint only. The row with code 1 becomes permanent when the outer
        // transaction commits, which it never does here.
        ASSERT_TRUE(inner.commit());
    }
    // The caller's transaction is still open: its rollback takes the guard's work too.
    EXPECT_TRUE(DbBackend::of(db).inTransaction(db));
    ASSERT_TRUE(exec(db, QStringLiteral("ROLLBACK")));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Kmk WHERE iKmkCd = 1")).toInt(), 0);
}

TEST_F(ServerDbTest, ClientWhoseSessionsAreGoneIsDead)
{
    QSqlDatabase db = company();
    const DbBackend &b = DbBackend::of(db);
    // Nobody holds the presence of a client on another machine: its entries may go.
    EXPECT_FALSE(b.clientAlive(db, QStringLiteral("pc-elsewhere"), 4242));
    // This process holds its own on every session, and runs.
    EXPECT_TRUE(b.clientAlive(db, DbBackend::localHost(), QCoreApplication::applicationPid()));
}

TEST_F(DbTestEnv, ServerSettingsFileAndPrivatePassFile)
{
    const QString pass = path(QStringLiteral("dbpass"));
    writeFile(pass, "s3cret\n");
    // Owner-only rights are set by hand, because a new file commonly gets rights that let others
    // read it, and load() refuses those.
    QFile::setPermissions(pass, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString conf = path(QStringLiteral("server.conf"));
    writeFile(conf, QStringLiteral("# office server\nhost=db.lan\nport=5433\ndatabase=fd\nuser=u1\npassfile=%1\n")
                        .arg(pass)
                        .toUtf8());
    DbServer s;
    QString error;
    ASSERT_TRUE(dbserversettings::load(conf, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.host, QStringLiteral("db.lan"));
    EXPECT_EQ(s.port, 5433);
    EXPECT_EQ(s.database, QStringLiteral("fd"));
    EXPECT_EQ(s.user, QStringLiteral("u1"));
    // The line end of the pass file is not part of the password.
    EXPECT_EQ(s.password, QStringLiteral("s3cret"));

    // A pass file others may read is refused.
    QFile::setPermissions(pass, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // Group read alone is enough for the refusal, and the message has to name the cure.
    EXPECT_FALSE(dbserversettings::load(conf, &s, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("chmod 600"))) << error.toStdString();
    // No file: the embedded engine.
    ASSERT_TRUE(dbserversettings::load(path(QStringLiteral("none.conf")), &s, &error));
    // s has been through the earlier loads, so this also shows that an old server does not stay in
    // it when the settings file is missing.
    EXPECT_FALSE(s.isSet());
    writeFile(conf, "host=db.lan\nport=x\n");
    EXPECT_FALSE(dbserversettings::load(conf, &s, &error));
}

// A pass file without a password is refused as a missing one: the login is
// never tried with an empty password.
TEST_F(DbTestEnv, EmptyPassFileIsRefusedAsAMissingOne)
{
    struct Case {
        const char *name;
        const char *content; // null: no file
    };
    // Only the first line counts as the password, so "second" is not taken. A carriage return
    // belongs to the line end, or "\r\n" would pass as a password of one character.
    const Case cases[] = {
        { "missing", nullptr },
        { "empty", "" },
        { "empty first line", "\nsecond\n" },
        { "line end only", "\r\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // c refers into the array, so the pointer difference is the case's index, 0 to 3. Each
        // case gets its own pass file, and the missing one cannot find a file of another case.
        const QString pass = path(QStringLiteral("dbpass-") + QString::number(&c - cases));
        if (c.content) {
            writeFile(pass, c.content);
            QFile::setPermissions(pass, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        const QString conf = path(QStringLiteral("server.conf"));
        writeFile(conf, QStringLiteral("host=db.lan\ndatabase=fd\npassfile=%1\n").arg(pass).toUtf8());
        DbServer s;
        QString error;
        EXPECT_FALSE(dbserversettings::load(conf, &s, &error));
        // All four cases give this one text, so an empty file reads to the user like an absent
        // one.
        EXPECT_EQ(error, QStringLiteral("パスワードファイルが見つかりません: %1").arg(pass));
        EXPECT_FALSE(s.isSet());
    }
}

// The connection text of the test and benchmark runs (FDK_TEST_PG, FDK_BENCH_PG).
TEST(ServerConnectionText, WordsOverTheBase)
{
    DbServer base;
    base.database = QStringLiteral("postgres");
    base.password = QStringLiteral("kept");
    // Blanks and tabs both part the words, also several in a row; dbname fills database, and the
    // unknown word "other" is passed over.
    const DbServer s = dbserversettings::fromConnectionText(
        QStringLiteral(" host=/tmp/pg\tport=5439  user=fd dbname=work password=leak other=1 "), base);
    EXPECT_EQ(s.host, QStringLiteral("/tmp/pg"));
    EXPECT_EQ(s.port, 5439);
    EXPECT_EQ(s.user, QStringLiteral("fd"));
    EXPECT_EQ(s.database, QStringLiteral("work"));
    EXPECT_EQ(s.password, QStringLiteral("kept")); // never from the text

    const DbServer partial = dbserversettings::fromConnectionText(QStringLiteral("host=db port=x"), base);
    EXPECT_EQ(partial.host, QStringLiteral("db"));
    // A port that is no number keeps the base's port here, and words that are absent keep the
    // base's values too.
    EXPECT_EQ(partial.port, base.port);
    EXPECT_EQ(partial.database, QStringLiteral("postgres"));
    EXPECT_FALSE(dbserversettings::fromConnectionText(QString()).isSet());
}

} // namespace
