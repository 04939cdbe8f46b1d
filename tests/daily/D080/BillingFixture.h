#pragma once
// A company for the billing tests: the sample company made by the first
// start, its customers and slips replaced by a fixture whose amounts the
// tests compute by hand (billing day 2025-01-31, closing group 31):
//   100001  group 31, tax per line, rounding down; an earlier cutoff on
//           2024-12-31 (balance 50,000, billed 52,000); a sale and a return in
//           the period, a sale before it and one after the billing day; a
//           deposit in the period and one before it
//   100002  group 31 head office, tax per slip, rounding half up, opening
//           balance 15,000 on 2024-12-31; a slip with a tax line, a deposit
//   100003  its branch (billed to 100002): a tax-included and an untaxed line
//   100004  group 31, tax per invoice, rounding down: two slips, one with a return
//   100005  group 20, tax per line
//   100006  ad hoc (group 0), tax per line, two ad-hoc slips and a deposit
// Tax classes 4 (10 %) and 5 (reduced 8 %) of the seed rows.

#include "tests/support/SampleCompanyEnv.h"

#include "platform/managers/TNameMgr.h"
#include "platform/text/CConvYmd.h"

#include <QDir>

class BillingFixture : public SampleCompanyEnv
{
protected:
    static constexpr int kDay = 20250131;

    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        if (HasFatalFailure())
            return;
        UseDataFolder();
        // The user folder of the test's own (printer settings per form,
        // EanSetting.ini): tests running beside it never share them.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("user"))));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, path(QStringLiteral("user")) + QLatin1Char('/')));
        MakeSampleCompany(&m_company);
        if (HasFatalFailure())
            return;
        fdktest::LogIn(m_company, 1);
        CConvYmd::SetNowDate(20250210);
        fill();
    }

    void TearDown() override
    {
        TNameMgr::Release();
        CConvYmd::SetNowDate(0);
        SampleCompanyEnv::TearDown();
    }

    QSqlDatabase db()
    {
        QString error;
        QSqlDatabase d = TDbRegistry::instance().current(&error);
        EXPECT_TRUE(d.isValid()) << error.toStdString();
        return d;
    }

    void sql(const QString &s, const QVariantList &v = {}) { fdktest::ExpectSql(db(), s, v); }
    QVariant scalar(const QString &s, const QVariantList &v = {}) { return fdktest::ScalarSql(db(), s, v); }

    void customer(int edp, const char *code, int group, int timing, int rounding, int baseDay, int balance,
        int billTo = 0)
    {
        sql(QStringLiteral(
                "INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iTkskShmCd, iTaxKsnTmng, iTaxHsShr,"
                " iUrikkKjnDay, mUrikkKjnDayZndk, iSkyTkskEDPNo, iKshShmkrKb, iKshYoteiTsk, iKshYoteiDay)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 1, 31)"),
            { edp, QString::fromLatin1(code), QStringLiteral("得意先%1").arg(edp), group, timing, rounding,
                baseDay, balance, billTo ? billTo : edp });
    }

    struct Line {
        int cls; // tax class
        int taxKb; // 1 added, 2 included, 3 untaxed
        int amount;
        int tax; // the line's own tax (added or contained)
    };

    // A sales slip with its lines; totals as the slip engine keeps them.
    void slip(int edp, int customerEdp, int billTo, int day, int timing, QList<Line> lines, int addedTax,
        int chsTax = 0, int adhoc = 0, int rounding = 1)
    {
        int znk = 0, zkm = 0, zeigai = 0, zkmTax = 0;
        for (const Line &l : lines) {
            if (l.taxKb == 1)
                znk += l.amount;
            else if (l.taxKb == 2) {
                zkm += l.amount;
                zkmTax += l.tax;
            } else
                zeigai += l.amount;
        }
        sql(QStringLiteral(
                "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTaxKsnTmng, iTaxHsShr,"
                " iTkskEDPNo, iSkyTkskEDPNo, iSkyYoteiDay, iZuijiSkyKb, iTaxRateKbCd, mZnkTtl, mZkmTtl,"
                " mZeigaiTtl, mZnkTaxTtl, mZkmTaxTtl, mChsTaxTtl, mTtlKngk, cTkskNm)"
                " VALUES (?, ?, ?, 2, ?, ?, ?, ?, ?, ?, 4, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { edp, QStringLiteral("%1").arg(edp, 6, 10, QLatin1Char('0')), day, timing, rounding, customerEdp,
                billTo, day, adhoc, znk, zkm, zeigai, addedTax, zkmTax, chsTax,
                znk + zkm + zeigai + addedTax + chsTax, QStringLiteral("得意先%1").arg(customerEdp) });
        int no = 1;
        for (const Line &l : lines)
            sql(QStringLiteral(
                    "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxRateKbCd, iTaxKb, mKngk,"
                    " mZnkTaxYn, mZkmTaxYn, cShhnNm) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                { edp, no++, l.cls, l.taxKb, l.amount, l.taxKb == 1 ? l.tax : 0, l.taxKb == 2 ? l.tax : 0,
                    QStringLiteral("商品") });
    }

    void deposit(int edp, int customerEdp, int day, int amount)
    {
        sql(QStringLiteral(
                "INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, mTtlKngk)"
                " VALUES (?, ?, ?, ?, ?)"),
            { edp, QStringLiteral("N%1").arg(edp), day, customerEdp, amount });
        sql(QStringLiteral("INSERT INTO NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, mKngk, cBikou)"
                           " VALUES (?, 1, 1, ?, '振込')"),
            { edp, amount });
    }

    void fill()
    {
        for (const char *t : { "UrgDnpyMs", "UrgDnpy", "NyknDnpyMs", "NyknDnpy", "SkySmkr", "Hsssk", "Tksk" })
            sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        customer(1, "100001", 31, 1, 1, 20241130, 0);
        customer(2, "100002", 31, 2, 3, 20241231, 15000);
        customer(3, "100003", 31, 2, 3, 20241231, 0, 2);
        customer(4, "100004", 31, 3, 1, 20241231, 0);
        customer(5, "100005", 20, 1, 1, 20241231, 0);
        customer(6, "100006", 0, 1, 1, 20241231, 1000);
        // 100001: the earlier cutoff, a slip it billed, the period's slips.
        sql(QStringLiteral("INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, iZnkSkyDay, mKnkSkyYn, mZnSkyYn)"
                           " VALUES (1, 20241231, 20241130, 52000, 50000)"));
        slip(101, 1, 1, 20241220, 1, { { 4, 1, 7000, 700 } }, 700);
        sql(QStringLiteral("UPDATE UrgDnpy SET iSkyshHkkDay = 20241231 WHERE iUrgEDPNo = 101"));
        slip(102, 1, 1, 20250110, 1, { { 4, 1, 12345, 1234 }, { 5, 1, 999, 79 } }, 1313);
        slip(103, 1, 1, 20250120, 1, { { 4, 1, -2000, -200 } }, -200);
        slip(104, 1, 1, 20250205, 1, { { 4, 1, 5000, 500 } }, 500);
        deposit(201, 1, 20241225, 10000);
        deposit(202, 1, 20250115, 30000);
        // 100002 and its branch.
        slip(111, 2, 2, 20250105, 2, { { 4, 1, 1005, 100 }, { 4, 1, 1000, 100 }, { 5, 1, 1250, 100 } }, 301,
            50, 0, 3);
        slip(112, 3, 2, 20250125, 2, { { 4, 2, 1100, 100 }, { 4, 3, 500, 0 } }, 0, 0, 0, 3);
        deposit(203, 2, 20250120, 5000);
        // 100004, taxed per invoice: the slips carry no added tax.
        slip(121, 4, 4, 20250110, 3, { { 4, 1, 333, 0 }, { 5, 1, 111, 0 } }, 0);
        slip(122, 4, 4, 20250111, 3, { { 4, 1, 333, 0 }, { 5, 1, 111, 0 }, { 4, 1, -100, 0 } }, 0);
        // 100005, closing on the 20th.
        slip(131, 5, 5, 20250115, 1, { { 4, 1, 1000, 100 } }, 100);
        // 100006, ad hoc.
        slip(141, 6, 6, 20250110, 1, { { 4, 1, 2000, 200 } }, 200, 0, 1);
        slip(142, 6, 6, 20250125, 1, { { 5, 1, 500, 40 } }, 40, 0, 1);
        slip(143, 6, 6, 20241215, 1, { { 4, 1, 300, 30 } }, 30, 0, 1);
        deposit(204, 6, 20250112, 700);
    }

    QString m_company;
};
