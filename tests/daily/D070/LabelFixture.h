/*
 * Builds the database state that label tests run against and gives them helpers to extend and
 * inspect it. SetUp prepares the environment, creates and logs in to the sample company, pins the
 * current date, and only then calls fill(), which needs that login's connection. Rows go in
 * through customer() and slip(), customers first because a slip copies its customer's name from
 * the table. Derived tests add rows with the same helpers and read results back through scalar(),
 * shipped() and logTexts().
 */
#pragma once
// A company for the shipping-label tests: the sample company with its
// customers, ship-to addresses and sales slips replaced by a small fixture.
//   customers 1 "000001" 山田商店, address lines that a 30-byte cut meets
//               inside a double-byte character, closing group 20, tag 2
//             2 "000002" みどり園芸, closing group 31, marked "no labels"
//               (iTkskNInt2 1)
//             3 "A'01"   北斗電機 (a code with a quote), closing group 99,
//               which the company does not have
//   ship-to   1 "000001" 山田商店 第二倉庫 of customer 1
//   staff     1 "0001"
//   slips     21 "000021" cust 1, 2025-01-10, to ship-to 1, tag 1
//             22 "000022" cust 2, 2025-01-10
//             23 "000023" cust 1, 2025-01-11, shipped
//             24 "000024" cust 3, 2025-01-20
//             25 "000025" cust 1, 2025-01-10, planned shipping 2025-01-15
// Each slip has two product lines; the first product of slip 21 is fragile.

#include "tests/support/SampleCompanyEnv.h"

#include "platform/text/CConvYmd.h"

class LabelFixture : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before going on.
        if (HasFatalFailure())
            return;
        UseDataFolder();
        MakeSampleCompany(&m_company);
        if (HasFatalFailure())
            return;
        fdktest::LogIn(m_company, 1);
        // Slips dated 2025-01-10 count as today's under this date, so the default conditions
        // select 21, 22 and 25 but neither the shipped 23 nor the later 24.
        CConvYmd::SetNowDate(20250110);
        fill();
    }

    void TearDown() override
    {
        // The date is set through a static call and would outlive this test object, so it is put
        // back before the base teardown.
        CConvYmd::SetNowDate(0);
        SampleCompanyEnv::TearDown();
    }

    QSqlDatabase db()
    {
        QString error;
        QSqlDatabase d = TDbRegistry::instance().current(&error);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; an invalid connection is still returned.
        EXPECT_TRUE(d.isValid()) << error.toStdString();
        return d;
    }

    void sql(const QString &s, const QVariantList &v = {}) { fdktest::ExpectSql(db(), s, v); }
    QVariant scalar(const QString &s, const QVariantList &v = {}) { return fdktest::ScalarSql(db(), s, v); }

    void customer(int edp, const QString &code, const QString &name, const QString &a1, const QString &a2,
        int group, int noLabel, int tag)
    {
        // Every customer is its own payer (edp is bound twice) and belongs to staff 1. A null
        // second address becomes an empty string, because a null QString would be stored as SQL
        // NULL.
        sql(QStringLiteral(
                "INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, cPostNo, cAddress1, cAddress2, cTelNo1,"
                " cTelNo2, cKsh, cTkskFChr1, iTkskShmCd, iSkyTkskEDPNo, iTkskNInt2, iFsn1,"
                " iJshTntshEDPNo) VALUES (?, ?, ?, '101-0041', ?, ?, ?, '', '様',"
                " ?, ?, ?, ?, ?, 1)"),
            { edp, code, name, a1, a2.isNull() ? QStringLiteral("") : a2,
                QStringLiteral("03-0000-000%1").arg(edp), QStringLiteral("自由%1").arg(edp), group, edp,
                noLabel, tag });
    }

    void slip(int edp, int cust, int day, int shipped, int shipTo = 0, int tag = 0, int planned = 0)
    {
        // The number is the key padded to six digits, and the totals come from the key, not the
        // lines: 21 gives "000021", 2100 and 2310. Any nonzero shipTo gets the name of ship-to 1.
        sql(QStringLiteral(
                "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, "
                "iSkyTkskEDPNo,"
                " iJshTntshEDPNo, iHssYoteiDay, iHssZumi, iHssskEDPNo, cHssskNm, iFsn1, iTaxRateKbCd,"
                " iTaxKsnTmng, iMsGyouSu, mZnkTtl, mTtlKngk, cTkskNm)"
                " VALUES (?, ?, ?, 2, ?, ?, 1, ?, ?, ?, ?, ?, 4, 1, 2, ?, ?, ?)"),
            { edp, QStringLiteral("%1").arg(edp, 6, 10, QLatin1Char('0')), day, cust, cust, planned, shipped,
                shipTo, shipTo ? QStringLiteral("山田商店 第二倉庫") : QStringLiteral(""), tag, edp * 100,
                edp * 110,
                scalar(QStringLiteral("SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = ?"), { cust }) });
        // Two lines match the header's fixed line count of 2; quantities are 3 and 6. Product 0
        // leaves a line without a product record.
        for (int no = 1; no <= 2; ++no)
            sql(QStringLiteral(
                    "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, iTaxRateKbCd,"
                    " iTaxKb, mSry, mTnk, mKngk, cShhnNm) VALUES (?, ?, 1, ?, 4, 1, ?, 100, 100, ?)"),
                { edp, no, edp == 21 && no == 1 ? 900 : 0, no * 3,
                    QStringLiteral("商品%1-%2").arg(edp).arg(no) });
    }

    void fill()
    {
        // Lines are deleted before their headers. Products are not cleared, so product 900 joins
        // the sample's own.
        for (const char *t :
            { "UrgDnpyMs", "UrgDnpy", "NyknDnpyMs", "NyknDnpy", "SkySmkr", "Hsssk", "Tksk", "Tntsh" })
            sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        sql(QStringLiteral(
            "INSERT INTO Tntsh (iJshTntshEDPNo, cJshTntshCd, cTntshNm) VALUES (1, '0001', '担当一')"));
        sql(QStringLiteral("INSERT INTO Shhn (iShhnEDPNo, cShhnCd, cShhnNm, iWrmnInsts) VALUES (900, "
                           "'GLASS', 'グラス', 1)"));
        // In double-byte text the first address line takes 27 bytes; 山 ends at 29 and 田 would end
        // at 31, across the 30-byte cut.
        customer(1, QStringLiteral("000001"), QStringLiteral("山田商店"),
            QStringLiteral("東京都千代田区神田須田町1-5"), QStringLiteral("山田ビル2F"), 20, 0, 2);
        customer(2, QStringLiteral("000002"), QStringLiteral("みどり園芸"),
            QStringLiteral("東京都武蔵野市吉祥寺本町2-3-4"), QString(), 31, 1, 0);
        customer(3, QStringLiteral("A'01"), QStringLiteral("北斗電機"),
            QStringLiteral("大阪府大阪市北区梅田3-1-1"), QStringLiteral("北斗ビル10F"), 99, 0, 0);
        sql(QStringLiteral(
            "INSERT INTO Hsssk (iHssskEDPNo, cHssskCd, iTkskEDPNo, cHssskNm, cPostNo, cAddress1,"
            " cAddress2, cTelNo, cKsh, cHssskFChr1) VALUES (1, '000001', 1, '山田商店 第二倉庫',"
            " '135-0061', '東京都江東区豊洲5-1-1', '', '03-3531-0001', '御中', '倉庫メモ')"));
        slip(21, 1, 20250110, 0, 1, 1);
        slip(22, 2, 20250110, 0);
        slip(23, 1, 20250111, 1);
        slip(24, 3, 20250120, 0);
        slip(25, 1, 20250110, 0, 0, 0, 20250115);
    }

    int shipped(int edp)
    {
        // A missing slip also yields 0, so this alone does not prove that the slip exists.
        return scalar(QStringLiteral("SELECT iHssZumi FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp }).toInt();
    }

    QStringList logTexts()
    {
        QSqlQuery q(db());
        q.prepare(
            QStringLiteral("SELECT cOpeText1, cOpeText2 FROM OpeLog WHERE cSyoriCd = 'D070' AND cOpeNm = ?"
                           " ORDER BY dOpeDay"));
        q.addBindValue(QStringLiteral("発送処理"));
        EXPECT_TRUE(q.exec());
        QStringList out;
        // The two text columns are joined because one log message may span both.
        while (q.next())
            out << q.value(0).toString() + q.value(1).toString();
        return out;
    }

    QString m_company;
};
