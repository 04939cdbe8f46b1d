/*
 * Extends SampleCompanyEnv so that a test starts with a company entry, code 2, that names Comp01,
 * and with a login to that database. The steps of SetUp depend on one another: data folder, both
 * databases, the entry, then the login. The static helpers look the database up by name on each
 * call and pass the SQL on to the fdktest functions.
 */
#pragma once
// A private data folder with the management database and a company database
// made from the real schema and seed rows, logged in as user 7.

#include "tests/support/SampleCompanyEnv.h"

class MgrTestEnv : public SampleCompanyEnv
{
protected:
    static constexpr qint16 kUser = 7;

    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        // A failed ASSERT leaves only the function it stands in, so fatal failures of the base
        // class must be checked for here.
        if (HasFatalFailure())
            return;
        UseDataFolder();
        CreateDatabase(TDbRegistry::instance().manageDbName());
        CreateDatabase(QStringLiteral("Comp01"));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(execManage(QStringLiteral(
            "INSERT INTO KshKnr (iKshKnrCd, cDataNm, cDbNm) VALUES (2, 'テスト商事', 'Comp01')")));
        login(QStringLiteral("Comp01"), kUser);
    }

    static void login(const QString &database, qint16 user) { fdktest::LogIn(database, user); }

    static QSqlDatabase companyDb(const QString &name = QStringLiteral("Comp01")) { return OpenDb(name); }

    static QSqlDatabase manageDb() { return OpenDb(TDbRegistry::instance().manageDbName()); }

    static bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
    {
        return fdktest::ExpectSql(db, sql, values);
    }

    static bool execCompany(const QString &sql, const QVariantList &values = {})
    {
        return exec(companyDb(), sql, values);
    }

    static bool execManage(const QString &sql, const QVariantList &values = {})
    {
        return exec(manageDb(), sql, values);
    }

    static QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
    {
        return fdktest::ScalarSql(db, sql, values);
    }
};
