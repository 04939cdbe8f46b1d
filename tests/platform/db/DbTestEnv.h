/*
 * Gives each database test its own data folder and a miniature set of SQL scripts, with short
 * helpers on top of the registry singleton. SetUp lets the base fixture run, points the registry
 * at the test's schema folder and writes numbered steps and seed scripts for the management
 * database and for companies. No database is made there, so a test can still change the scripts
 * before it calls company() or the registry.
 */
#pragma once
// A private data folder and a small schema of our own for the database tests.

#include "tests/support/SampleCompanyEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class DbTestEnv : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        // A fatal failure in the base only leaves the base's SetUp, so it has to be asked for
        // here.
        if (HasFatalFailure())
            return;
        UseDataFolder();
        TDbRegistry::instance().setSchemaRoot(path(QStringLiteral("schema")));
        writeSchema(QStringLiteral("manage/0001_base.sql"),
            "CREATE TABLE KshKnr (iKshKnrCd INTEGER PRIMARY KEY, cDataNm VARCHAR(60) NOT NULL DEFAULT '',\n"
            "  cDbNm VARCHAR(30) NOT NULL DEFAULT '');\n");
        // Cutting the script at every semicolon would split the name of row 1 in two.
        writeSchema(QStringLiteral("seed/manage/01_companies.sql"),
            "-- row 0 is not a company\n"
            "INSERT INTO KshKnr VALUES (0, 'system', 'Model');\n"
            "INSERT INTO KshKnr VALUES (1, 'サンプル会社; 本店', 'Sample01');\n");
        writeSchema(QStringLiteral("company/0001_base.sql"),
            "CREATE TABLE Kmk (iKmkCd INTEGER PRIMARY KEY, cKmkNm VARCHAR(40) NOT NULL DEFAULT '',\n"
            "  iKetaSu INTEGER NOT NULL DEFAULT 0);\n"
            "/* slips */\n"
            "CREATE TABLE UrgDnpy (iUrgEDPNo INTEGER PRIMARY KEY, cUrgDnpyNo VARCHAR(12) NOT NULL DEFAULT "
            "'',\n"
            "  iUrgDnpyDay INTEGER NOT NULL DEFAULT 0, cTkskNm VARCHAR(60),\n"
            "  mTtlKngk NUMERIC(19,4) NOT NULL DEFAULT 0, dLstUpdDay TEXT);\n");
        writeSchema(QStringLiteral("company/0002_jshinfo.sql"),
            "CREATE TABLE JshInfo (cJshInfoNChr8 VARCHAR(20) NOT NULL DEFAULT '');\n"
            "INSERT INTO JshInfo VALUES ('');\n");
        writeSchema(QStringLiteral("seed/company/01_kmk.sql"),
            "INSERT INTO Kmk VALUES (20013, '伝票番号; 桁数', 12); -- a semicolon in a text\n"
            "INSERT INTO Kmk VALUES (2022, 'it''s', 10);\n");
    }

    void writeSchema(const QString &relative, const QByteArray &text)
    {
        writeFile(path(QStringLiteral("schema/") + relative), text);
    }

    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        // Leaves only this helper: the caller goes on after a failure.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A company database made through the one creation path, logged in.
    QSqlDatabase company(const QString &name = QStringLiteral("Comp01"))
    {
        TDbRegistry &r = TDbRegistry::instance();
        // Existing databases are reused, so calling again with the same name only logs in and
        // opens.
        if (!r.databaseExists(r.manageDbName()))
            CreateDatabase(r.manageDbName());
        if (!r.databaseExists(name))
            CreateDatabase(name);
        // The login moves to the company named last; user code 7 is read back by the connection
        // object test.
        fdktest::LogIn(name, 7);
        return OpenDb(name);
    }

    static QVariant scalar(const QSqlDatabase &db, const QString &sql) { return fdktest::ScalarSql(db, sql); }

    static bool exec(const QSqlDatabase &db, const QString &sql) { return fdktest::RunSql(db, sql); }
};
