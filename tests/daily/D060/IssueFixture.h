/*
 * Gives each test its own logged-in company with a fixed date and a few rows whose keys and sums
 * can be worked out by hand. SetUp makes the company, logs in and only then fills the tables,
 * because the SQL helpers work on the registry's current connection. Tests change rows through
 * sql() or slip() and read results back with scalar() and flag(). A test with several cases can
 * call fill() again to start each from the same rows.
 */
#pragma once
// A company for the batch-issue tests: the sample company with its
// customers, staff and sales slips replaced by a small fixture.
//   customers  1 "000001" closing group 31 (delivery-note modes), tag 2
//              2 "000002" ad hoc, group 0 (invoice modes)
//              3 "000003" group 31, billed to 2
//   staff      1 "0001", 2 "0002"
//   slips      11 "000011" cust 1, staff 1, 2025-01-10, credit
//              12 "000012" cust 1, staff 1, 2025-01-11, delivery note issued
//              13 "000013" cust 2, staff 1, 2025-01-10, credit
//              14 "000014" cust 2, staff 2, 2025-01-12, invoice issued
//              15 "000015" cust 1, staff 2, 2025-01-10, cash
//              16 "000016" cust 1, staff 2, 2025-01-20, slip tag 3
//              17 "000017" cust 3, staff 1, 2025-01-10, credit
// Slips billed to customer 2 are ad-hoc slips. Each slip has two lines.

#include "tests/support/SampleCompanyEnv.h"

#include "platform/text/CConvYmd.h"

class IssueFixture : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        // A fatal assertion leaves only the function it stands in, so SetUp has to ask before it
        // goes on.
        if (HasFatalFailure())
            return;
        UseDataFolder();
        MakeSampleCompany(&m_company);
        if (HasFatalFailure())
            return;
        fdktest::LogIn(m_company, 1);
        CConvYmd::SetNowDate(20250110);
        fill();
    }

    void TearDown() override
    {
        // The date is set through a static call and not held by the fixture, so it is put back
        // here for later tests.
        CConvYmd::SetNowDate(0);
        SampleCompanyEnv::TearDown();
    }

    // Looked up at each call and not kept. A function that returns a value cannot use ASSERT, so a
    // failed lookup is reported and the invalid connection still returned.
    QSqlDatabase db()
    {
        QString error;
        QSqlDatabase d = TDbRegistry::instance().current(&error);
        EXPECT_TRUE(d.isValid()) << error.toStdString();
        return d;
    }

    void sql(const QString &s, const QVariantList &v = {}) { fdktest::ExpectSql(db(), s, v); }
    QVariant scalar(const QString &s, const QVariantList &v = {}) { return fdktest::ScalarSql(db(), s, v); }

    void customer(int edp, const char *code, int group, int billTo, int tag)
    {
        sql(QStringLiteral("INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iTkskShmCd, iSkyTkskEDPNo, iFsn1)"
                           " VALUES (?, ?, ?, ?, ?, ?)"),
            { edp, QString::fromLatin1(code), QStringLiteral("得意先%1").arg(edp), group, billTo, tag });
    }

    // billTo is not looked up from the customer, so the caller must pass the one given to
    // customer(). Amounts follow from the key: slip 12 has net 1200, tax 120 and total 1320, made
    // of two lines of 600 with tax 60 each.
    void slip(int edp, int cust, int billTo, int staff, int day, int kind, int nhnsh = 0, int skysh = 0,
        int tag = 0)
    {
        sql(QStringLiteral(
                "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo,"
                " iSkyTkskEDPNo, iJshTntshEDPNo, iHssYoteiDay, iNhnshHkkZumi, iSkyshHkkZumi, iFsn1,"
                " iZuijiSkyKb, iTaxRateKbCd, iTaxKsnTmng, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk, cTkskNm)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 4, 1, 2, ?, ?, ?, ?)"),
            { edp, QStringLiteral("%1").arg(edp, 6, 10, QLatin1Char('0')), day, kind, cust, billTo, staff,
                day, nhnsh, skysh, tag, billTo == 2 ? 1 : 0, edp * 100, edp * 10, edp * 110,
                QStringLiteral("得意先%1").arg(cust) });
        // The two lines must agree with the line count of 2 written as a literal in the slip's
        // head.
        for (int no = 1; no <= 2; ++no)
            sql(QStringLiteral(
                    "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxRateKbCd, iTaxKb, mSry,"
                    " mTnk, mKngk, mZnkTaxYn, cShhnNm) VALUES (?, ?, 1, 4, 1, 1, ?, ?, ?, ?)"),
                { edp, no, edp * 50, edp * 50, edp * 5, QStringLiteral("商品%1-%2").arg(edp).arg(no) });
    }

    void fill()
    {
        // Emptying the tables first lets fill() run again without duplicate keys; lines go before
        // their slips, and slips before customers and staff.
        for (const char *t :
            { "UrgDnpyMs", "UrgDnpy", "NyknDnpyMs", "NyknDnpy", "SkySmkr", "Hsssk", "Tksk", "Tntsh" })
            sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        customer(1, "000001", 31, 1, 2);
        customer(2, "000002", 0, 2, 0);
        customer(3, "000003", 31, 2, 0);
        sql(QStringLiteral(
            "INSERT INTO Tntsh (iJshTntshEDPNo, cJshTntshCd, cTntshNm) VALUES (1, '0001', '担当一'),"
            " (2, '0002', '担当二')"));
        slip(11, 1, 1, 1, 20250110, 2);
        // Slips 12 and 14 carry the only issued flags, and IssueKindSetsItsFlags relies on their
        // sum of 2.
        slip(12, 1, 1, 1, 20250111, 2, 1);
        slip(13, 2, 2, 1, 20250110, 2);
        slip(14, 2, 2, 2, 20250112, 2, 0, 1);
        slip(15, 1, 1, 2, 20250110, 1);
        slip(16, 1, 1, 2, 20250120, 2, 0, 0, 3);
        slip(17, 3, 2, 1, 20250110, 2);
    }

    // The column name becomes part of the statement, as a placeholder can stand only for a value.
    int flag(int edp, const char *column)
    {
        return scalar(QStringLiteral("SELECT ") + QLatin1String(column)
                + QStringLiteral(" FROM UrgDnpy WHERE iUrgEDPNo = ?"),
            { edp })
            .toInt();
    }

    QString m_company;
};
