// The first fills' work rows (line sums to the ten-thousandth, tax rows per
// rate with the slip's rest, split by detail kind, the look-up errors); the
// tax method's second fills: lines summed by detail kind and tax column,
// one tax row per slip (per rate), the slip's tax type; and the second
// journal generator's computation class by that tax type.

#include "platform/db/DbValue.h"
#include "tests/tools/L030/L030Fixture.h"
#include "tools/L030/L030run.h"

#include <QSqlQuery>

namespace
{

struct Line {
    int kind, taxKb, rateCd;
    const char *amount, *included, *lineTax;
};

struct Slip {
    int edp;
    int kb; // 1 cash, 2 credit
    int partner, payee; // partner keys (payee / billing 0 = none)
    int nint1, akdn;
    const char *taxTotal; // sales: one column; purchases: the first of the four
    QList<Line> lines;
};

struct VariantCase {
    const char *name;
    bool sales;
    QList<Slip> slips;
    // Work rows "kind/taxKb/reverse/type/amount/tax/rate", in writing order.
    QStringList rows;
    const char *err = ""; // the fill's error, when it fails
};

// Customers: 901 per slip (iTaxKsnTmng 2), 903 per line (1). Suppliers the same.
// clang-format off
const VariantCase kVariantCases[] = {
    { "salesPerSlipGivesTaxType2", true,
        { { 1, 2, 901, 901, 0, 0, "600", { { 1, 1, 4, "5000", "0", "0" }, { 3, 1, 4, "-1000", "0", "0" },
                                           { 1, 1, 4, "1000", "0", "0" } } } },
        { "8/0/0/2/0/600/10", "1/1/0/2/6000/0/10", "3/1/0/2/-1000/0/10" } },
    { "salesPerLineFoldsIntoTaxIncluded", true,
        { { 2, 2, 903, 903, 0, 0, "100", { { 1, 1, 4, "1000", "0", "100" } } } },
        { "1/2/0/1/0/100/10", "1/2/0/1/1000/0/10", "2/2/0/1/0/0/10", "3/2/0/1/0/0/10", "4/2/0/1/0/0/10",
          "5/2/0/1/0/0/10", "6/2/0/1/0/0/10", "7/2/0/1/0/0/10" } },
    { "salesNegativeTotalReversesUnlessRedSlip", true,
        { { 3, 2, 901, 901, 0, 1, "-200", { { 2, 1, 4, "-2000", "0", "0" } } },
          { 4, 2, 901, 901, 0, 2, "-200", { { 2, 1, 4, "-2000", "0", "0" } } } },
        { "8/0/1/2/0/-200/10", "2/1/0/2/-2000/0/10", "8/0/0/2/0/-200/10", "2/1/0/2/-2000/0/10" } },
    { "salesSumsRoundHalfUpOnTheMagnitude", true,
        { { 5, 2, 901, 901, 0, 0, "0", { { 1, 1, 4, "100.4", "0", "0" }, { 1, 1, 4, "100.2", "0", "0" },
                                         { 2, 1, 4, "-0.5", "0", "0" } } } },
        { "8/0/0/2/0/0/10", "1/1/0/2/201/0/10", "2/1/0/2/-1/0/10" } },
    { "salesSkippedLinesStillGiveTheTaxRow", true,
        { { 6, 2, 901, 901, 0, 0, "0", { { 8, 1, 4, "50", "0", "0" }, { 1, 0, 4, "70", "0", "0" } } } },
        { "1/2/0/1/0/0/10", "1/2/0/1/0/0/10", "2/2/0/1/0/0/10", "3/2/0/1/0/0/10", "4/2/0/1/0/0/10",
          "5/2/0/1/0/0/10", "6/2/0/1/0/0/10", "7/2/0/1/0/0/10" } },
    { "salesKinds5And6GoToTheLastColumn", true,
        { { 7, 2, 901, 901, 0, 0, "100", { { 1, 1, 4, "1000", "0", "0" }, { 6, 1, 4, "500", "0", "0" } } } },
        { "8/0/0/2/0/100/10", "1/1/0/2/1000/0/10", "6/5/0/2/500/0/10" } },
    // Reduced rate: one tax row per rate, each cell at its line's rate.
    { "salesTwoRatesSplitTheTaxRow", true,
        { { 8, 2, 901, 901, 0, 0, "740", { { 1, 1, 4, "5000", "0", "500" }, { 1, 1, 5, "3000", "0", "240" } } } },
        { "8/0/0/2/0/500/10", "1/1/0/2/5000/0/10", "8/0/0/2/0/240/8", "1/1/0/2/3000/0/8" } },
    { "cashSaleWithoutBillingCustomerUsesTheCustomer", true,
        { { 9, 1, 901, 0, 0, 0, "100", { { 1, 1, 4, "1000", "0", "0" } } } },
        { "8/0/0/2/0/100/10", "1/1/0/2/1000/0/10" } },
    { "purchaseTaxIncludedSplitOffGivesTaxType2", false,
        { { 11, 2, 901, 901, 1, 0, "120", { { 1, 2, 4, "1080", "80", "0" }, { 1, 2, 4, "540", "40", "0" } } } },
        { "6/0/0/2/0/120/10", "1/2/0/2/1500/0/10" } },
    { "purchaseMixedGivesTaxType1WithFiveRows", false,
        { { 12, 2, 901, 901, 1, 0, "40.5", { { 1, 1, 4, "1000", "0", "0" }, { 2, 2, 4, "-540", "-40", "0" },
                                            { 6, 1, 4, "99", "0", "0" } } } },
        { "1/2/0/1/0/41/10", "1/2/0/1/1000/0/10", "2/2/0/1/-500/0/10", "3/2/0/1/0/0/10", "4/2/0/1/0/0/10",
          "5/2/0/1/0/0/10" } },
    { "purchaseNegativeHalfRoundsAwayAndReverses", false,
        { { 13, 2, 901, 901, 0, 1, "-0.5", { { 2, 1, 4, "-100", "0", "0" } } } },
        { "6/0/1/2/0/-1/10", "2/1/0/2/-100/0/10" } },
    { "creditPurchaseWithoutPayeeFailsAfterTheSlipBefore", false,
        { { 14, 2, 901, 901, 0, 0, "10", { { 1, 1, 4, "100", "0", "0" } } },
          { 15, 2, 901, 0, 0, 0, "10", { { 1, 1, 4, "100", "0", "0" } } } },
        { "6/0/0/2/0/10/10", "1/1/0/2/100/0/10" }, "ERR_SHIRSK_INFO" },
};
// clang-format on

// The first fills: work rows in any order (compared sorted).
struct FirstCase {
    const char *name;
    bool sales;
    int split; // tax split by detail kind
    QList<Slip> slips;
    QStringList rows;
    const char *err = "";
};

// Rate classes: 2 is 5 %, 4 is 10 %, 5 the reduced 8 %; 77 does not exist.
// clang-format off
const FirstCase kFirstCases[] = {
    { "decimalsStayExactAndTaxIncludedNetsRoundPerLine", true, 0,
        { { 41, 2, 901, 901, 0, 0, "40.5", { { 1, 1, 4, "100.4", "0", "0" }, { 1, 1, 4, "100.2", "0", "0" },
                                            { 2, 2, 4, "1000.5", "90.95", "0" }, { 3, 2, 4, "-0.5", "0", "0" } } } },
        { "8/0/0/0/0/41/10", "1/1/0/0/200.6/0/10", "2/2/0/0/910/0/10", "3/2/0/0/-1/0/10" } },
    // Summed by the engine or here: each tax-included line rounds before the sum.
    { "taxIncludedLinesOfOneKindRoundEachBeforeTheirSum", true, 0,
        { { 49, 2, 901, 901, 0, 0, "20", { { 1, 2, 4, "100.5", "0", "10" }, { 1, 2, 4, "100.5", "0", "10" },
                                          { 1, 2, 4, "-50.5", "0", "0" } } } },
        { "8/0/0/0/0/20/10", "1/2/0/0/151/0/10" } },
    { "twoRatesTheRestOnTheSlipsOwnRate", true, 0,
        { { 42, 2, 901, 901, 0, 0, "741", { { 1, 1, 4, "5000", "0", "500" }, { 1, 1, 5, "3000", "0", "240" } } } },
        { "8/0/0/0/0/501/10", "8/0/0/0/0/240/8", "1/1/0/0/5000/0/10", "1/1/0/0/3000/0/8" } },
    { "theRestOnTheLowestRateWhenTheSlipsOwnIsUnused", true, 0,
        { { 43, 2, 901, 901, 0, 0, "131", { { 1, 1, 2, "1000", "0", "50" }, { 1, 1, 5, "1000", "0", "80" } } } },
        { "8/0/0/0/0/51/5", "8/0/0/0/0/80/8", "1/1/0/0/1000/0/5", "1/1/0/0/1000/0/8" } },
    { "slipWithoutLinesGivesItsTaxRow", true, 0,
        { { 44, 1, 901, 0, 0, 0, "7", {} } },
        { "8/0/0/0/0/7/10" } },
    { "purchaseNegativeReversesUnlessRedAndSkipsKinds6And7", false, 0,
        { { 45, 2, 901, 901, 0, 1, "-0.5", { { 2, 1, 4, "-100", "0", "0" }, { 6, 1, 4, "99", "0", "0" },
                                            { 7, 1, 4, "5", "0", "0" } } },
          { 46, 2, 901, 901, 0, 2, "-3", { { 2, 1, 4, "-30", "0", "0" } } } },
        { "6/0/1/0/0/-1/10", "2/1/0/0/-100/0/10", "6/0/0/0/0/-3/10", "2/1/0/0/-30/0/10" } },
    // Split: per detail kind and rate the lines' tax; the rest under the
    // lowest kind with a taxed line without tax (kind 9 keeps no kind).
    { "splitByDetailKindWithTheRest", true, 1,
        { { 47, 2, 901, 901, 0, 0, "131", { { 1, 1, 4, "1000", "0", "100" }, { 3, 1, 4, "200", "0", "0" },
                                           { 2, 3, 5, "300", "0", "0" }, { 9, 1, 5, "50", "0", "30" } } } },
        { "1/2/0/0/0/100/10", "1/2/0/0/0/30/8", "3/2/0/0/0/1/10", "1/1/0/0/1000/0/10", "3/1/0/0/200/0/10",
          "2/3/0/0/300/0/8" } },
    { "splitWithoutTaxGivesOneRowOfTheTotal", true, 1,
        { { 48, 2, 901, 901, 0, 1, "-20", { { 1, 3, 4, "500", "0", "0" } } } },
        { "2/2/0/0/0/-20/10", "1/3/0/0/500/0/10" } },
    // The first slip in number order with a look-up that fails decides the error.
    { "unknownLineRateBeforeAMissingCustomer", true, 0,
        { { 51, 2, 901, 901, 0, 0, "0", { { 1, 1, 4, "1", "0", "0" } } },
          { 52, 2, 901, 901, 0, 0, "0", { { 1, 1, 77, "1", "0", "0" } } },
          { 53, 2, 999, 999, 0, 0, "0", { { 1, 1, 4, "1", "0", "0" } } } },
        {}, "0-0-Z000N_READ_EOF" },
    { "missingCustomerBeforeAnUnknownLineRate", true, 0,
        { { 51, 2, 999, 999, 0, 0, "0", { { 1, 1, 4, "1", "0", "0" } } },
          { 52, 2, 901, 901, 0, 0, "0", { { 1, 1, 77, "1", "0", "0" } } } },
        {}, "ERR_TKSK_INFO" },
    { "creditPurchaseWithoutPayee", false, 0,
        { { 54, 2, 901, 0, 0, 0, "0", { { 1, 1, 4, "1", "0", "0" } } } },
        {}, "ERR_SHIRSK_INFO" },
};
// clang-format on

} // namespace

class L030VariantTest : public L030Env
{
protected:
    void SetUp() override
    {
        L030Env::SetUp();
        if (HasFatalFailure())
            return;
        MakeEngine(true);
        if (HasFatalFailure())
            return;
        Sql(QStringLiteral("insert into Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iTaxKsnTmng) values"
                           " (901, 'T001', '山田商事', 2), (903, 'T003', '明細商店', 1)"));
        Sql(QStringLiteral("insert into Shirsk (iShirskEDPNo, cShirskCd, cShirskNm, iTaxKsnTmng) values"
                           " (901, 'S001', '田中製作所', 2), (903, 'S003', '明細工業', 1)"));
    }

    void Insert(bool sales, const Slip &s)
    {
        const QString H = sales ? QStringLiteral("Urg") : QStringLiteral("Shir");
        Sql(QStringLiteral("insert into %1Dnpy (i%1EDPNo, i%1DnpyDay, i%1DnpyKb, %2, %3, iTaxRateKbCd,"
                           " i%1DnpyNInt1, iAkdnSht, mZnkTaxTtl, iLstUpdU, dLstUpdDay)"
                           " values (?, 20240405, ?, ?, ?, 4, ?, ?, ?, 3, '2024-04-05 09:00:00.000')")
                .arg(H, sales ? QStringLiteral("iTkskEDPNo") : QStringLiteral("iShirskEDPNo"),
                    sales ? QStringLiteral("iSkyTkskEDPNo") : QStringLiteral("iShharShirskEDPNo")),
            { s.edp, s.kb, s.partner, s.payee, s.nint1, s.akdn, QString::fromLatin1(s.taxTotal) });
        int no = 1;
        for (const Line &l : s.lines) {
            Sql(QStringLiteral("insert into %1DnpyMs (i%1EDPNo, i%1MsNo, i%1MsKb, iTaxKb, iTaxRateKbCd, mKngk,"
                               " mZkmTaxYn, mZnkTaxYn) values (?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(H),
                { s.edp, no++, l.kind, l.taxKb, l.rateCd, QString::fromLatin1(l.amount),
                    QString::fromLatin1(l.included), QString::fromLatin1(l.lineTax) });
        }
    }

    // The company holds only these slips; the conditions take every slip kind.
    L030_R1DATA OnlySlips(bool sales, const QList<Slip> &slips)
    {
        Sql(QStringLiteral("delete from UrgDnpyMs"));
        Sql(QStringLiteral("delete from UrgDnpy"));
        Sql(QStringLiteral("delete from ShirDnpyMs"));
        Sql(QStringLiteral("delete from ShirDnpy"));
        for (const Slip &s : slips)
            Insert(sales, s);
        L030_R1DATA j = AprilConditions(26);
        j.iKkUrDnpy = j.iKUrDnpy = j.iKkShirDnpy = j.iGnknShirDnpy = 1;
        return j;
    }

    QStringList WorkRows(const QString &table)
    {
        QStringList out;
        QSqlQuery q(m_db);
        // In the order written: the row id here, a fresh table's own order on the server.
        EXPECT_TRUE(q.exec(QStringLiteral("select iMsKbn, iTaxKb, iSwkGyktnKbn, iTokureiType, mKngk, mZei, iTaxRate"
                                          " from %1%2")
                               .arg(table, fdktest::OnServer() ? QString() : QStringLiteral(" order by rowid"))));
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < 7; ++i)
                f << dbvalue::toText(q.value(i));
            out << f.join(QLatin1Char('/'));
        }
        return out;
    }
};

TEST_F(L030VariantTest, FirstFillsMakeLineAndTaxRows)
{
    for (const FirstCase &c : kFirstCases) {
        SCOPED_TRACE(c.name);
        L030_R1DATA j = OnlySlips(c.sales, c.slips);
        j.iUrgNyknTaxSht = j.iShirShhriTaxSht = c.split;
        QString table, err;
        ASSERT_TRUE(m_proc->CreateDnpyTmpTbl(table, err)) << err.toStdString();
        const bool ok = c.sales ? m_proc->MakeUrgTmpData(table, j, err) : m_proc->MakeShirTmpData(table, j, err);
        EXPECT_EQ(QString::fromLatin1(c.err), ok ? QString() : err);
        if (ok) {
            QStringList expected = c.rows, actual = WorkRows(table);
            expected.sort();
            actual.sort();
            EXPECT_EQ(expected, actual);
        }
        m_proc->DeleteTmpTbls(table, QString(), err);
    }
}

TEST_F(L030VariantTest, SecondFillsSumTheLinesByDetailKindAndTaxColumn)
{
    for (const VariantCase &c : kVariantCases) {
        SCOPED_TRACE(c.name);
        L030_R1DATA j = OnlySlips(c.sales, c.slips);
        QString table, err;
        ASSERT_TRUE(m_proc->CreateDnpyTmpTbl(table, err)) << err.toStdString();
        const bool ok = c.sales ? m_proc->MakeUrgTmpData2(table, j, err) : m_proc->MakeShirTmpData2(table, j, err);
        EXPECT_EQ(QString::fromLatin1(c.err).isEmpty(), ok) << err.toStdString();
        if (!ok) {
            EXPECT_EQ(QString::fromLatin1(c.err), err);
        }
        EXPECT_EQ(c.rows, WorkRows(table));
        m_proc->DeleteTmpTbls(table, QString(), err);
    }
}

// A run under tax method 1010: the second fills and the second generator.
// A tax-included sale (tax type 1) takes computation class 3 on its revenue
// side; a per-slip sale (tax type 2) class 2.
TEST_F(L030VariantTest, RunUnderTheTaxMethodUsesTheSecondVariants)
{
    Insert(true, { 21, 2, 901, 901, 0, 0, "1000", { { 1, 2, 4, "11000", "1000", "0" } } });
    Insert(true, { 22, 2, 901, 901, 0, 0, "100", { { 1, 1, 4, "1000", "0", "0" } } });
    Insert(false, { 31, 2, 901, 901, 1, 0, "120", { { 1, 2, 4, "1080", "80", "0" }, { 1, 2, 4, "540", "40", "0" } } });
    L030_R1DATA j = AprilConditions(26);
    j.iKkUrDnpy = j.iKkShirDnpy = 1;
    QString err;
    ASSERT_TRUE(m_proc->SaveKkoSwkSksJkn(j, 0, err)) << err.toStdString();
    const QString file = path(QStringLiteral("SIWAKE.TXT"));
    TL030Run run(*m_proc);
    run.setTaxMethod(1010);
    const L030RunResult r = run.Execute(StKaisha(), file, false);
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    EXPECT_EQ(5, r.count); // slip 21's line and tax rows share one line
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(f.readAll());
    // slip 21: the folded tax-included row, class 3 on the credit (revenue) side
    EXPECT_TRUE(text.contains(QStringLiteral("\"500\",\"0\",\"0\",\"11\",\"0\",\"3\",\"10\"")))
        << text.toStdString();
    // slip 22: tax type 2, class 2
    EXPECT_TRUE(text.contains(QStringLiteral("\"500\",\"0\",\"0\",\"11\",\"0\",\"2\",\"10\"")))
        << text.toStdString();
    // slip 31: one purchase row of 1500 (tax type 2, class 2 on the debit side)
    EXPECT_TRUE(text.contains(QStringLiteral("\"610\",\"0\",\"0\",\"21\",\"0\",\"2\",\"10\",\"1500\"")))
        << text.toStdString();
}
