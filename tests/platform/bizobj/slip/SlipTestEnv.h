#pragma once
// A private data folder with the sample company made by the first start
// (real schema and seed rows), logged in as user 1, slips dated 2024-04-15.

#include "tests/support/SampleCompanyEnv.h"

#include "platform/text/CConvYmd.h"

class SlipTestEnv : public SampleCompanyEnv
{
protected:
    static constexpr int kToday = 20240415;

    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        if (HasFatalFailure())
            return;
        UseDataFolder();
        MakeSampleCompany(&m_company);
        if (HasFatalFailure())
            return;
        login(1);
        CConvYmd::SetNowDate(kToday);
    }

    void TearDown() override
    {
        CConvYmd::SetNowDate(0);
        SampleCompanyEnv::TearDown();
    }

    void login(qint16 user) { fdktest::LogIn(m_company, user); }

    QSqlDatabase db()
    {
        QString error;
        QSqlDatabase d = TDbRegistry::instance().current(&error);
        EXPECT_TRUE(d.isValid()) << error.toStdString();
        return d;
    }

    bool exec(const QString &sql, const QVariantList &values = {})
    {
        return fdktest::ExpectSql(db(), sql, values);
    }

    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return fdktest::ScalarSql(db(), sql, values);
    }

    // Stock of a product code in a warehouse code, as the readers render it.
    QString stock(const QString &product, const QString &warehouse)
    {
        const QVariant v
            = scalar(QStringLiteral("SELECT z.mZaikoSu FROM SkbtsShhnZaiko z JOIN Shhn s ON s.iShhnEDPNo = "
                                    "z.iShhnEDPNo JOIN Souko w ON "
                                    "w.iSoukoEDPNo = z.iSoukoEDPNo WHERE s.cShhnCd = ? AND w.cSoukoCd = ?"),
                { product, warehouse });
        return v.isNull() ? QString() : QString::number(v.toDouble());
    }

    int count(const char *table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1StringView(table))).toInt();
    }

    QString m_company;
};
