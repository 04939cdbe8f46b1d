#pragma once
// The sample company, logged in as its administrator (user 1), for the
// batch printing tests; the automatic-task record starts empty.

#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TNameMgr.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"

class L110CompanyTest : public SampleCompanyEnv
{
protected:
    static constexpr const char *kSampleCompany = "FDK_SAMPLE01";

    void SetUp() override
    {
        fdktest::EnsureApplication();
        SampleCompanyEnv::SetUp();
        UseDataFolder();
        TNameMgr::Release();
        MakeSampleCompany();
        ASSERT_FALSE(HasFatalFailure());
        fdktest::LogIn(QLatin1String(kSampleCompany), 1, QStringLiteral("admin"));
        m_db = OpenDb(QLatin1String(kSampleCompany));
        TAutoTaskforFdk::Inst()->Reset();
    }

    void TearDown() override
    {
        TAutoTaskforFdk::Release();
        TNameMgr::Release();
        SampleCompanyEnv::TearDown();
    }

    QSqlDatabase m_db;
};
