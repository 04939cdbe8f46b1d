#pragma once
// The fixture of the shared-dialog tests: the sample company made by the
// first start, logged in as user 1, and a connection for the test's rows.

#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"

class SampleDbTest : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SampleCompanyEnv::SetUp();
        if (HasFatalFailure())
            return;
        UseDataFolder();
        MakeSampleCompany(&m_company);
        if (HasFatalFailure())
            return;
        fdktest::LogIn(m_company, 1);
        m_db = OpenDb(m_company);
    }

    void sql(const QString &s, const QVariantList &v = {}) { fdktest::ExpectSql(m_db, s, v); }

    QString m_company;
    QSqlDatabase m_db;
};
