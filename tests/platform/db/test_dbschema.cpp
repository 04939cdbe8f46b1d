/*
 * Checks how numbered scripts bring a database to its current version and how seed scripts fill a
 * new one. Tests rename or add scripts in the test's schema folder, then create or reopen a
 * company, because pending steps are applied when the registry opens a file. Between such changes
 * the connection is closed, as a cached one would be returned without looking at the scripts. The
 * results are read from the stored version, the tables and the error text, and failures must leave
 * either the old state or no file at all.
 */
#include "platform/db/DbSchema.h"
#include "platform/db/TDbRegistry.h"

#include "DbTestEnv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{

class SchemaTest : public DbTestEnv
{
protected:
    TDbRegistry &reg() { return TDbRegistry::instance(); }
    QString fileOf(const QString &name)
    {
        return path(QStringLiteral("data/") + name + QStringLiteral(".sqlite"));
    }
};

TEST_F(SchemaTest, FreshCompanyGetsEveryStepAndTheSeedOnce)
{
    QString error;
    ASSERT_TRUE(dbschema::ensureManagementDatabase(&error)) << error.toStdString();
    ASSERT_TRUE(dbschema::createCompanyDatabase(QStringLiteral("Comp01"), &error)) << error.toStdString();
    QSqlDatabase db = reg().open(QStringLiteral("Comp01"), &error);
    // The company folder holds steps 0001 and 0002, and the stored version is the number of the
    // last step applied.
    EXPECT_EQ(dbschema::storedVersion(db), 2);
    if (!fdktest::OnServer()) {
        EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA application_id")).toInt(), dbschema::kCompanyApplicationId);
    }
    // This text and the next come through only if the script reader respects quoted semicolons,
    // doubled quotes and a comment after a statement.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT cKmkNm FROM Kmk WHERE iKmkCd = 20013")).toString(),
        QStringLiteral("伝票番号; 桁数"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT cKmkNm FROM Kmk WHERE iKmkCd = 2022")).toString(),
        QStringLiteral("it's"));

    // Reopening applies nothing again: the seed rows are there once.
    db = QSqlDatabase();
    // The handle was emptied first, so that no copy refers to the connection being closed.
    reg().close(QStringLiteral("Comp01"));
    db = reg().open(QStringLiteral("Comp01"), &error);
    ASSERT_TRUE(db.isValid()) << error.toStdString();
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Kmk")).toInt(), 2);
}

TEST_F(SchemaTest, OlderDatabaseIsUpgradedInPlaceWithoutSeeding)
{
    // Made when only step 1 existed.
    QFile::rename(path(QStringLiteral("schema/company/0002_jshinfo.sql")), path(QStringLiteral("step2.sql")));
    QString error;
    ASSERT_TRUE(dbschema::createCompanyDatabase(QStringLiteral("Comp01"), &error)) << error.toStdString();
    QSqlDatabase db = reg().open(QStringLiteral("Comp01"), &error);
    EXPECT_EQ(dbschema::storedVersion(db), 1);
    // A row from the time of version 1, which has to survive the upgrade.
    ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo) VALUES (1, 'A1')")));
    db = QSqlDatabase();
    reg().close(QStringLiteral("Comp01"));

    // The program now knows steps 2 and 3.
    QFile::rename(path(QStringLiteral("step2.sql")), path(QStringLiteral("schema/company/0002_jshinfo.sql")));
    writeSchema(QStringLiteral("company/0003_memo.sql"),
        "ALTER TABLE UrgDnpy ADD COLUMN cMemo VARCHAR(100) NOT NULL DEFAULT '';\n");
    db = reg().open(QStringLiteral("Comp01"), &error);
    ASSERT_TRUE(db.isValid()) << error.toStdString();
    EXPECT_EQ(dbschema::storedVersion(db), 3);
    // The old row takes the empty default of the new column, so the joined text is A1, a slash and
    // nothing more.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT cUrgDnpyNo || '/' || cMemo FROM UrgDnpy")).toString(),
        QStringLiteral("A1/"));
    // Step 2 brings its own row, so exactly one row means that the step ran once.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM JshInfo")).toInt(), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Kmk")).toInt(), 2)
        << "seed rows are for new databases only";
}

TEST_F(SchemaTest, FailingStepLeavesTheFileAtItsOldVersion)
{
    FDK_EMBEDDED_ONLY();
    QString error;
    ASSERT_TRUE(dbschema::createCompanyDatabase(QStringLiteral("Comp01"), &error)) << error.toStdString();
    // Without closing, the open() below would return the cached connection and never meet the new
    // steps.
    reg().close(QStringLiteral("Comp01"));

    // This step is valid by itself. It must vanish all the same, because the pending steps succeed
    // or fail together: the version stays at 2 and does not stop at 3.
    writeSchema(QStringLiteral("company/0003_good.sql"), "CREATE TABLE Tax (iTaxRateKbCd INTEGER);\n");
    // The first statement works and the second fails, so the added column has to be rolled back
    // too.
    writeSchema(QStringLiteral("company/0004_bad.sql"),
        "ALTER TABLE UrgDnpy ADD COLUMN cNew TEXT;\nINSERT INTO NoSuchTable VALUES (1);\n");
    EXPECT_FALSE(reg().open(QStringLiteral("Comp01"), &error).isValid());
    // The message names both the cause and the script it came from.
    EXPECT_TRUE(error.contains(QStringLiteral("NoSuchTable"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("0004_bad.sql"))) << error.toStdString();

    // Looked at without the registry: nothing of steps 3 and 4 stayed.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    raw.setDatabaseName(fileOf(QStringLiteral("Comp01")));
    ASSERT_TRUE(raw.open());
    EXPECT_EQ(dbschema::storedVersion(raw), 2);
    EXPECT_EQ(
        scalar(raw, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Tax'")).toInt(), 0);
    QSqlQuery cols(raw);
    ASSERT_TRUE(cols.exec(QStringLiteral("PRAGMA table_info(UrgDnpy)")));
    // Column 1 of table_info is the column name.
    while (cols.next())
        EXPECT_NE(cols.value(1).toString(), QStringLiteral("cNew"));
    // Ends the statement, so that the file can be closed while the query object is still in scope.
    cols.finish();
    raw.close();
    // The handle has to let go before the connection is removed by name.
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    // Mended step: the next opening succeeds.
    writeSchema(QStringLiteral("company/0004_bad.sql"), "ALTER TABLE UrgDnpy ADD COLUMN cNew TEXT;\n");
    QSqlDatabase db = reg().open(QStringLiteral("Comp01"), &error);
    ASSERT_TRUE(db.isValid()) << error.toStdString();
    // Steps 3 and 4 both ran now, starting again from version 2.
    EXPECT_EQ(dbschema::storedVersion(db), 4);
}

TEST_F(SchemaTest, FailedCreationLeavesNoFile)
{
    // Kmk has three columns and this row gives two values, so the failure comes in the seed, after
    // the steps have already built the tables.
    writeSchema(QStringLiteral("seed/company/02_bad.sql"), "INSERT INTO Kmk VALUES ('not', 'enough');\n");
    QString error;
    EXPECT_FALSE(dbschema::createCompanyDatabase(QStringLiteral("Comp01"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The half-made database is removed, which leaves the name free for another try.
    EXPECT_FALSE(reg().databaseExists(QStringLiteral("Comp01")));
    EXPECT_FALSE(QFileInfo::exists(fileOf(QStringLiteral("Comp01")) + QStringLiteral("-wal")));
}

TEST_F(SchemaTest, RefusesNewerFilesWrongKindAndDuplicateSteps)
{
    FDK_EMBEDDED_ONLY();
    QString error;
    ASSERT_TRUE(dbschema::createCompanyDatabase(QStringLiteral("Comp01"), &error)) << error.toStdString();
    QSqlDatabase db = reg().open(QStringLiteral("Comp01"), &error);
    // The scripts end at step 2, so version 9 looks like a file written by a newer program.
    ASSERT_TRUE(exec(db, QStringLiteral("PRAGMA user_version = 9")));
    db = QSqlDatabase();
    reg().close(QStringLiteral("Comp01"));
    EXPECT_FALSE(reg().open(QStringLiteral("Comp01"), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("新しい"))) << error.toStdString();

    // A company file opened as the management database.
    QFile::copy(fileOf(QStringLiteral("Comp01")), fileOf(QStringLiteral("Mng2")));
    // The copied file also carries version 9, yet the message is about its kind, so the kind is
    // checked before the version.
    reg().setManageDbName(QStringLiteral("Mng2"));
    EXPECT_FALSE(reg().open(QStringLiteral("Mng2"), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("種類"))) << error.toStdString();
    // The usual name is put back before the next creation, which may need the management database.
    reg().setManageDbName(QStringLiteral("FrontMng"));

    // 02 and 0002 are the same step number, although the file names differ. The clash has to be
    // found before a file is made.
    writeSchema(QStringLiteral("company/02_other.sql"), "SELECT 1;\n");
    EXPECT_FALSE(dbschema::createCompanyDatabase(QStringLiteral("Comp02"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("重複"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fileOf(QStringLiteral("Comp02"))));
}

TEST_F(SchemaTest, CompanyNameMayNotBeTheManagementName)
{
    QString error;
    // The management database has not been made in this test, so it is the name itself that is
    // refused, and without regard to case.
    EXPECT_FALSE(dbschema::createCompanyDatabase(QStringLiteral("frontmng"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SchemaTest, FirstStartMakesTheManagementDatabaseAndTheSampleCompany)
{
    QString error, sample;
    // The second argument receives the name of the company made at this start.
    ASSERT_TRUE(dbschema::firstStart(&error, &sample)) << error.toStdString();
    EXPECT_EQ(sample, QStringLiteral("Sample01")) << "row 0 of the company list is not a company";
    EXPECT_TRUE(reg().databaseExists(QStringLiteral("FrontMng")));
    EXPECT_TRUE(reg().databaseExists(QStringLiteral("Sample01")));
    // Model is the database name in row 0, which is skipped.
    EXPECT_FALSE(reg().databaseExists(QStringLiteral("Model")));
    QSqlDatabase db = reg().open(QStringLiteral("Sample01"), &error);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Kmk")).toInt(), 2);
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT cDataNm FROM FrontMng.KshKnr WHERE cDbNm = 'Sample01'")).toString(),
        QStringLiteral("サンプル会社; 本店"));

    // Second start: nothing new.
    ASSERT_TRUE(dbschema::firstStart(&error, &sample)) << error.toStdString();
    // The variable still held Sample01 from the first call, so firstStart has to empty it when it
    // makes no company.
    EXPECT_TRUE(sample.isEmpty());
}

TEST_F(SchemaTest, FirstStartThatCannotMakeTheCompanyLeavesNothing)
{
    // The management scripts are sound, so the failure comes only with the company. The management
    // database has to go as well, or the next start would find it and not count as the first.
    writeSchema(QStringLiteral("seed/company/02_bad.sql"), "INSERT INTO Missing VALUES (1);\n");
    QString error, sample;
    EXPECT_FALSE(dbschema::firstStart(&error, &sample));
    EXPECT_TRUE(error.contains(QStringLiteral("Missing"))) << error.toStdString();
    EXPECT_FALSE(reg().databaseExists(QStringLiteral("FrontMng")));
    EXPECT_FALSE(reg().databaseExists(QStringLiteral("Sample01")));
}

} // namespace
