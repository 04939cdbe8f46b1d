// The conversion of customers and suppliers, their ship-to and prices, and
// their closing balances as the first cutoffs.

#include "tests/tools/L010/L010Fixtures.h"

namespace
{

// The rows compared are the whole of Tksk, so the template's own customers must be gone after the
// run. The specs mix ordinary values with ones that have no match, to show the mapping and the
// fallbacks in one run.
TEST_F(L010PartnerTest, CustomersWithTermsFormsStaffAndClosingGroups)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(
        fdktest::ExpectSql(db, QStringLiteral("UPDATE JshInfo SET iBmnKaisouSu = 1, iHnbTaxKsnHsShr = 3")));
    // 305 is the only staff record. K1 refers to it and gets the code padded to four places, "
    // 305"; K3 refers to 999 and ends without staff, which is not counted as an error.
    BtiWriter charge("CHAR", 264);
    charge.add().i16(0, 305).text(2, 15, QStringLiteral("山田"));
    ASSERT_TRUE(charge.write(m_work, QStringLiteral("CHARGE.BTI")));
    // ABC is not kana, so it goes to cSkinKey, and cSkinKana takes the first five characters of
    // the longer reading. Closing code 7 becomes day 31, 8000 becomes a rate of 80, and form
    // number -1 gives 0.
    CustomerSpec a { "K1", QStringLiteral("ABC"), QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ"), 7, 8000, 3, 2, 0, 1, 10, 3, 1,
        -1, 1, 305 };
    // The code's apostrophe is stored as a double quote; the name keeps it. Closing code 2 becomes
    // day 5, 12345 becomes 123.45, and the 9 for iTnkKb falls back to 0. ｱｲ is kana already, so it
    // fills cSkinKana and ｿﾉﾀ is not used.
    CustomerSpec b { "K'2", QStringLiteral("ｱｲ"), QStringLiteral("ｿﾉﾀ"), 2, 12345, 9, 1, 0, 0, 0, 10, 2, 4, 0,
        0 };
    // With the second value empty both search columns stay empty, even though ｶﾅ is given.
    // iKshShmkrKb keeps its 1 because 30 days come with it; K'2 has the same 1 with 0 days and
    // ends with 0.
    CustomerSpec c { "K3", QString(), QStringLiteral("ｶﾅ"), 1, 0, 4, 1, 30, 0, 0, 0, 0, 0, 0, 999 };
    WriteCustomers({ a, b, c, a });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The double quote sorts before the digit 1, so K"2 comes first. The last column is 1 when
    // iSkyTkskEDPNo holds the row's own number.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "SELECT t.cTkskCd, t.cInitTkskCd, t.cTkskNm, t.cSkinKana, t.cSkinKey, t.cPostNo, t.cKsh, "
            "t.iTkskShmCd, t.mKkrts, t.iTnkKb, t.iTaxKsnTmng, t.iTaxHsShr, t.iKshShmkrKb, t.iKshShmkrKkn, "
            "t.iKshYoteiTsk, t.iKshYoteiDay, t.iShtNhnshYsk, t.iShtSkyshYsk, t.iShtTkhbnSeal, "
            "coalesce(s.cJshTntshCd, ''), t.cDkjKmkNaiyou2, t.iDkjKmkSch3, t.iTkskNInt1, "
            "CASE WHEN t.iSkyTkskEDPNo = t.iTkskEDPNo THEN 1 ELSE 0 END FROM Tksk t "
            "LEFT JOIN Tntsh s ON s.iJshTntshEDPNo = t.iJshTntshEDPNo ORDER BY t.cTkskCd")),
        (QStringList { QStringLiteral("K\"2|K\"2|株式会社K'2|ｱｲ||105-0011|様|5|123.45|0|3|3|0|0|0|0|0|"
                                      "20101000|401003||独自2|77|6|1"),
            QStringLiteral("K1|K1|株式会社K1|ｶﾌﾞｼｷ|ABC|105-0011|様|31|80|3|1|3|2|0|1|10|7501000|19701000|0| "
                           "305|独自2|77|6|1"),
            QStringLiteral("K3|K3|株式会社K3|||105-0011|様|0|0|4|3|3|1|30|0|0|0|0|0||独自2|77|6|1") }));
    // The closing day 5 had no group in the template.
    EXPECT_EQ(
        fdktest::ScalarSql(db, QStringLiteral("SELECT cTkskShmGrpNm FROM TkskShmGrp WHERE iTkskShmCd = 5"))
            .toString(),
        QStringLiteral("5日締め"));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1); // K1 twice
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cp932::decode(log.readAll()).contains(QStringLiteral("得意先\tK1\t0\t0\t")));
}

TEST_F(L010PartnerTest, ASettingsFileShorterThanItsBaseFileStopsTheStep)
{
    CustomerSpec a { "K1", QString(), QString() };
    // Three base records stand against two settings records. Repeating K1 would not stop the step
    // by itself, as the test above shows.
    WriteCustomers({ a, a, a }, 2);
    const QStringList before = Rows(QStringLiteral("SELECT cTkskCd FROM Tksk ORDER BY cTkskCd"));
    // With an empty template the comparison at the end would also hold for a table that the failed
    // step had cleared.
    ASSERT_FALSE(before.isEmpty()); // the template's customers
    TL010Cnv cnv(m_ctx, nullptr);
    EXPECT_EQ(Convert(cnv), TL010Cnv::Failed);
    EXPECT_EQ(m_errorTag, QStringLiteral("CLSE"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT cTkskCd FROM Tksk ORDER BY cTkskCd")), before);
}

TEST_F(L010PartnerTest, SuppliersAreNotConvertedInTheSalesOnlyEdition)
{
    BtiWriter base("LYBA", 336);
    base.add()
        .text(0, 14, QStringLiteral("S1"))
        .text(14, 6, QStringLiteral("ｼｲﾚ"))
        .text(96, 41, QStringLiteral("仕入商店"))
        .text(68, 4, QStringLiteral("1"))
        .text(265, 23, QStringLiteral("営業部"));
    // The eleven characters take 22 bytes and fit the field of 23, yet edition 1 refuses the
    // record. The missing name is not the reason: a supplier with nothing but a code is accepted
    // in the tests below.
    base.add().text(0, 14, QStringLiteral("S2")).text(265, 23, QStringLiteral("とても長い部署名です。"));
    BtiWriter lay("LAYM", 192);
    // Closing code 6 becomes day 25, in the same steps of five as for customers. The bytes at 38,
    // 41 and 42 come back as iShharShmkrKb 2, iShharYoteiTsk 1 and iShharYoteiDay 31.
    lay.add().u16(18, 6).u8(38, 2).u8(41, 1).u8(42, 31).u8(96, 0);
    // The settings carry no supplier code and belong to the base record at the same position, so
    // S2 needs a blank one.
    lay.add();
    ASSERT_TRUE(base.write(m_work, QStringLiteral("LAYBASE.BTI")));
    ASSERT_TRUE(lay.write(m_work, QStringLiteral("LAY.BTI")));
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(
        db, QStringLiteral("UPDATE JshInfo SET iShrTaxKsnHsShr = 2, iMainShirKeitai = 1")));
    const struct {
        int edition;
        QStringList rows;
        int refused;
    } cases[] = {
        { 2, {}, 0 },
        { 1, { QStringLiteral("S1|仕入商店|ｼｲﾚ||001|営業部|25|1|2|2|0|1|31") }, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edition);
        // Both rounds use CONV05. Suppliers already in the table would spoil the empty result that
        // edition 2 expects.
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Shirsk")));
        TL010Context ctx = m_ctx;
        ctx.edition = c.edition;
        TL010Cnv cnv(ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT cShirskCd, cShirskNm, cSkinKana, cSkinKey, cPostNo, cShzkNm, "
                                "iShirskShmCd, iShirKeitai, iTaxKsnTmng, iShharShmkrKb, iShharShmkrKkn, "
                                "iShharYoteiTsk, iShharYoteiDay FROM Shirsk ORDER BY cShirskCd")),
            c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), c.refused);
    }
}

} // namespace

namespace
{

// Ship-to and prices store the internal number of their customer, supplier or product, so those
// masters must be converted earlier in the same run. The joins below turn the numbers back into
// codes.
TEST_F(L010PartnerTest, ShipToAndPartnerPricesFindTheirCustomerAndProduct)
{
    CustomerSpec k1 { "K1", QString(), QString() };
    WriteCustomers({ k1 });
    BtiWriter products("CMOD", 512);
    products.add().text(4, 14, QStringLiteral("P1")).text(70, 37, QStringLiteral("品"));
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    BtiWriter suppliers("LYBA", 336);
    suppliers.add().text(0, 14, QStringLiteral("S1"));
    BtiWriter lay("LAYM", 192);
    lay.add();
    ASSERT_TRUE(suppliers.write(m_work, QStringLiteral("LAYBASE.BTI")));
    ASSERT_TRUE(lay.write(m_work, QStringLiteral("LAY.BTI")));
    BtiWriter send("SEND", 320);
    send.add()
        .text(0, 14, QStringLiteral("H1"))
        .text(14, 14, QStringLiteral("K1"))
        .text(28, 6, QStringLiteral("ｱｲ"))
        .text(91, 41, QStringLiteral("倉庫"))
        .text(66, 4, QStringLiteral("123"))
        .text(70, 5, QStringLiteral("4567"));
    // A customer code that is given but unknown refuses the ship-to. H3 gives none at all and is
    // kept without a customer, which the LEFT JOIN shows as '-'.
    send.add().text(0, 14, QStringLiteral("H2")).text(14, 14, QStringLiteral("NONE"));
    send.add().text(0, 14, QStringLiteral("H3")).text(91, 41, QStringLiteral("共通"));
    ASSERT_TRUE(send.write(m_work, QStringLiteral("SEND.BTI")));
    // The rate is in hundredths: 12345 is read back as 123.45 and 5 as 0.05. Customer and supplier
    // prices share this layout.
    const auto price = [](BtiWriter &w, const char *partner, const char *product, double p, quint32 rate) {
        w.add()
            .text(0, 14, QString::fromLatin1(partner))
            .text(14, 14, QString::fromLatin1(product))
            .f64(28, p)
            .i32(36, qint32(rate));
    };
    BtiWriter unrc("UNRC", 80);
    price(unrc, "K1", "P1", 150.5, 12345);
    // The same pair again: the first price, 150.5, stays and this record is refused.
    price(unrc, "K1", "P1", 1, 1);
    price(unrc, "K9", "P1", 1, 1);
    price(unrc, "K1", "P9", 1, 1);
    BtiWriter unrl("UNRL", 80);
    price(unrl, "S1", "P1", 90, 5);
    ASSERT_TRUE(unrc.write(m_work, QStringLiteral("UNITPRIC.BTI")));
    ASSERT_TRUE(unrl.write(m_work, QStringLiteral("UNITPRIL.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT h.cHssskCd, h.cInitHssskCd, coalesce(t.cTkskCd, '-'), h.cHssskNm, "
                                  "h.cSkinKana, h.cPostNo FROM Hsssk h LEFT JOIN Tksk t ON t.iTkskEDPNo = "
                                  "h.iTkskEDPNo ORDER BY h.cHssskCd")),
        (QStringList { QStringLiteral("H1|H1|K1|倉庫|ｱｲ|123-4567"), QStringLiteral("H3|H3|-|共通||") }));
    EXPECT_EQ(Rows(QStringLiteral("SELECT t.cTkskCd, s.cShhnCd, p.mUrn, p.mKkrts FROM TkskbtsShhnTnk p "
                                  "JOIN Tksk t ON t.iTkskEDPNo = p.iTkskEDPNo JOIN Shhn s ON s.iShhnEDPNo = "
                                  "p.iShhnEDPNo")),
        QStringList { QStringLiteral("K1|P1|150.5|123.45") });
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT t.cShirskCd, s.cShhnCd, p.mShirTnk, p.mKkrts FROM ShirskbtsShhnTnk p "
                            "JOIN Shirsk t ON t.iShirskEDPNo = p.iShirskEDPNo JOIN Shhn s ON s.iShhnEDPNo = "
                            "p.iShhnEDPNo")),
        QStringList { QStringLiteral("S1|P1|90|0.05") });
    EXPECT_EQ(cnv.Log().TotalErrors(), 4);
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    // The last number is the byte offset of the refused field: 14 is the customer code of a
    // ship-to or the product code of a price. An unknown partner and a repeated pair give 0.
    for (const char *line : { "発送先\tH2\t0\t14\t", "得意先別商品単価表\tK1:P1\t0\t0\t",
             "得意先別商品単価表\tK9:P1\t0\t0\t", "得意先別商品単価表\tK1:P9\t0\t14\t" }) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(text.contains(QString::fromUtf8(line)));
    }
}

} // namespace

namespace
{

// The customer is stored as K"1, so a balance finds it only if the code in the file is changed the
// same way before the look-up. The log keeps the code as the file has it.
TEST_F(L010PartnerTest, ClosingBalancesBecomeTheFirstCutoffs)
{
    CustomerSpec k1 { "K'1", QString(), QString(), 7 };
    WriteCustomers({ k1 });
    BtiWriter suppliers("LYBA", 336);
    suppliers.add().text(0, 14, QStringLiteral("S1"));
    BtiWriter lay("LAYM", 192);
    lay.add();
    ASSERT_TRUE(suppliers.write(m_work, QStringLiteral("LAYBASE.BTI")));
    ASSERT_TRUE(lay.write(m_work, QStringLiteral("LAY.BTI")));
    // The amounts of one kind lie 8 bytes apart: F starts at 162, S at 194 and T at 226, so 170
    // and 234 belong to the second group. The amount at 266 becomes mKnkSkyYn unchanged.
    BtiWriter sums("CLSM", 380);
    // F - S - T over four groups: (1000 - 200 - 100) + (50 - 0 - 0.5) = 749.5
    sums.add()
        .text(0, 18, QStringLiteral("K'1"))
        .i32(18, 20240331)
        .f64(162, 1000)
        .f64(194, 200)
        .f64(226, 100)
        .f64(170, 50)
        .f64(234, 0.5)
        .f64(266, 1200);
    sums.add().text(0, 18, QStringLiteral("K'1")).i32(18, 20240430); // groups that cancel: 0
    sums.add().text(0, 18, QStringLiteral("K9")).i32(18, 20240331).f64(162, 1);
    // The customer is known but the date is no calendar day; the log gives 18, the offset of the
    // date.
    sums.add().text(0, 18, QStringLiteral("K'1")).i32(18, 20240231).f64(162, 1);
    BtiWriter laySums("LYSM", 398);
    // 300 - 0.01 = 299.99 becomes mKrkshZndk, and the 7 goes to mShharShmkrNMny1.
    laySums.add()
        .text(0, 18, QStringLiteral("S1"))
        .i32(18, 20240320)
        .f64(174, 300)
        .f64(206, 0.01)
        .f64(278, 7);
    ASSERT_TRUE(sums.write(m_work, QStringLiteral("CLNTSUM.BTI")));
    ASSERT_TRUE(laySums.write(m_work, QStringLiteral("LAYSUM.BTI")));
    const struct {
        int edition;
        QStringList payments;
    } cases[] = {
        { 2, {} },
        { 1, { QStringLiteral("S1|20240320|299.99|7") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edition);
        QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
        // The rounds share one database, so cutoffs and suppliers of the round before must go.
        // Tksk needs no clearing here, because a conversion replaces its rows.
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM SkySmkr")));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM ShharShmkr")));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Shirsk")));
        TL010Context ctx = m_ctx;
        ctx.edition = c.edition;
        TL010Cnv cnv(ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT t.cTkskCd, s.iSkyshHkkDay, s.mZnSkyYn, s.mKnkSkyYn FROM SkySmkr s "
                                "JOIN Tksk t ON t.iTkskEDPNo = s.iTkskEDPNo ORDER BY s.iSkyshHkkDay")),
            (QStringList {
                QStringLiteral("K\"1|20240331|749.5|1200"), QStringLiteral("K\"1|20240430|0|0") }));
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT t.cShirskCd, s.iShharShmkrDay, s.mKrkshZndk, s.mShharShmkrNMny1 FROM "
                                "ShharShmkr s JOIN Shirsk t ON t.iShirskEDPNo = s.iShirskEDPNo")),
            c.payments);
        // The count is the same in both editions: edition 2 passes over the supplier balances and
        // does not count them as refused.
        EXPECT_EQ(cnv.Log().TotalErrors(), 2); // K9 unknown, 2024-02-31 no day
    }
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("請求締切\tK9:20240331\t0\t0\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("請求締切\tK'1:20240231\t0\t18\t")));
}

} // namespace
