// The conversion of slips: sales, estimates, deposits, orders, purchases,
// payments, standing slips and stock transfers, through their slip objects.

#include "tests/tools/L010/L010Fixtures.h"

namespace
{

// One sales line as the old file holds it. The signs of price and amount are kept apart from the
// kind: a kind-1 line of 5 at -100, amount -500, is a return, and the converter is expected to
// turn it into kind 2 with quantity -5 and price 100.
struct SalesLine {
    qint8 kind;
    const char *product;
    double qty;
    double price;
    double amount;
};

// The texts are bare pointers that the struct does not own, so whatever they point at has to live
// until WriteSales has copied it into the records. Literals need no care; generated numbers do.
struct SalesSlip {
    const char *number;
    const char *customer;
    // 2 is an ordinary sale and 3 a reserved one, which is left out or becomes an order depending
    // on TL010Context::reservedSlips.
    qint8 kind;
    // With 1 here the slip refers to the slip whose number is in refNo; with 0, refNo is left
    // empty in these tests.
    qint8 ref;
    const char *refNo;
    QList<SalesLine> lines;
    // A value of 0 or more replaces the number of lines, both in the header's count and in the
    // lines really written; -1 takes the size of the list.
    int countOverride = -1;
    quint8 shipped = 0, delivered = 0; // the old slip's marks
};

class L010SalesTest : public L010PartnerTest
{
protected:
    // Writes headers and lines as two files with nothing in a line that names its slip. The
    // converter can pair them only by order and by the count in the header, so the lines have to
    // be added in the same order as their headers.
    void WriteSales(const QList<SalesSlip> &slips)
    {
        BtiWriter heads("SSHD", 212);
        BtiWriter lines("SSLP", 220);
        for (const SalesSlip &s : slips) {
            // For slip 1005 the list is empty and the override 100, so count is 100; for slip 1003
            // both leave it at 0.
            const int count = s.countOverride >= 0 ? s.countOverride : int(s.lines.size());
            heads.add()
                .text(0, 16, QString::fromLatin1(s.number))
                .text(16, 14, QString::fromLatin1(s.customer))
                .i32(30, 20240510)
                .u8(64, quint8(s.kind))
                .u8(177, quint8(s.ref))
                .u8(176, s.shipped)
                .u8(174, s.delivered)
                .text(178, 14, QString::fromLatin1(s.refNo))
                .text(81, 55, QStringLiteral("摘要") + QString::fromLatin1(s.number))
                .u16(192, quint16(count));
            // Runs to the count and not to the end of the list, so that the line file holds what
            // the header announces. With fewer lines, the slips after an oversized one would be
            // given the wrong lines.
            for (int n = 0; n < count; ++n) {
                // Past the end of the list a plain P1 line fills up the slip. Such a line is
                // acceptable in itself, so a slip of 100 of them is refused for its length and not
                // for its content.
                const SalesLine l = n < s.lines.size() ? s.lines.at(n) : SalesLine { 1, "P1", 1, 1, 1 };
                lines.add()
                    .u8(36, quint8(l.kind))
                    .text(37, 14, QString::fromLatin1(l.product))
                    .text(51, 53, QStringLiteral("品名"))
                    .f64(104, l.qty)
                    .f64(117, l.price)
                    .f64(133, l.amount)
                    .u8(159, 2);
            }
        }
        // An ASSERT in a helper leaves just the helper: the failure is recorded, but the test body
        // that called it goes on.
        ASSERT_TRUE(heads.write(m_work, QStringLiteral("S_SLIPHD.BTI")));
        ASSERT_TRUE(lines.write(m_work, QStringLiteral("S_SLIP.BTI")));
    }
};

// Six slips of which three arrive: 1001, 1004 and 1006. The reserved 1002 and the empty 1003 are
// passed over silently, while 1005 is refused with a log entry. 1004 points at 1001, so it needs
// the key that 1001 was given on being saved.
TEST_F(L010SalesTest, SalesSlipsThroughTheSlipObjectInTwoPasses)
{
    // The last value is what sets the customers apart: 1 for K1 comes out as iZuijiSkyKb 1 on its
    // slips, 7 for K2 as 0.
    CustomerSpec adHoc { "K1", QString(), QString(), 1 };
    CustomerSpec monthly { "K2", QString(), QString(), 7 };
    WriteCustomers({ adHoc, monthly });
    BtiWriter products("CMOD", 512);
    // The 1200 at offset 153 becomes a packing quantity of 12, which is why the converted line
    // names below end in "(12入)".
    products.add()
        .text(4, 14, QStringLiteral("P1"))
        .text(70, 37, QStringLiteral("品"))
        .f64(153, 1200)
        .f64(166, 100);
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    // Stays empty on purpose: slip 1005 gets its 100 lines from the override and the filler in
    // WriteSales.
    QList<SalesLine> hundred;
    // The last three values of 1004 are the line count override, left at -1, and the shipped and
    // delivered marks, which the second query expects back as 1 and 1. The other slips keep the
    // defaults, 0 and 0.
    WriteSales({
        { "1001", "K1", 2, 0, "", { { 1, "P1", 5, 100, 500 }, { 1, "P1", 5, -100, -500 } } },
        { "1002", "K1", 3, 0, "", { { 1, "P1", 1, 100, 100 } } }, // a reserved sale
        { "1003", "K1", 2, 0, "", {} }, // no lines
        { "1004", "K2", 2, 1, "1001", { { 1, "P1", 2, 100, 200 } }, -1, 1, 1 }, // refers to 1001, shipped
        { "1005", "K2", 2, 0, "", hundred, 100 }, // more lines than a slip holds
        { "1006", "K2", 2, 0, "", { { 2, "P1", 3, 100, 300 } } },
    });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The reference is stored as a key, so the slip table is joined to itself to get the number
    // back. The join is a left one because 1001 and 1006 refer to nothing and would otherwise drop
    // out; they show "-".
    EXPECT_EQ(
        Rows(QStringLiteral(
            "SELECT h.cUrgDnpyNo, h.cInitUrgDnpyNo, h.iUrgDnpyDay, t.cTkskCd, h.iZuijiSkyKb, "
            "coalesce(m.cUrgDnpyNo, '-'), h.cTky FROM UrgDnpy h JOIN Tksk t ON t.iTkskEDPNo = h.iTkskEDPNo "
            "LEFT JOIN UrgDnpy m ON m.iUrgEDPNo = h.iMotoUrgEDPNo ORDER BY h.cUrgDnpyNo")),
        (QStringList { QStringLiteral("1001|1001|20240510|K1|1|-|摘要1001"),
            QStringLiteral("1004|1004|20240510|K2|0|1001|摘要1004"),
            QStringLiteral("1006|1006|20240510|K2|0|-|摘要1006") }));
    // The batch runs' marks come over as the old slips had them.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT cUrgDnpyNo, iHssZumi, iNhnshHkkZumi FROM UrgDnpy ORDER BY cUrgDnpyNo")),
        (QStringList { QStringLiteral("1001|0|0"), QStringLiteral("1004|1|1"), QStringLiteral("1006|0|0") }));
    // The kind follows from the old kind, the sign of the amount and the reference. 1001's second
    // line, kind 1 with -500, turns into kind 2 with quantity -5; 1006's kind 2 with +300 becomes
    // kind 1; 1004's plain kind-1 line becomes kind 2 because its slip refers to another, and
    // keeps quantity 2.
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT h.cUrgDnpyNo, m.iUrgMsNo, m.iUrgMsKb, s.cShhnCd, m.cShhnNm, m.mSry, m.mTnk "
                  "FROM UrgDnpyMs m JOIN UrgDnpy h ON h.iUrgEDPNo = m.iUrgEDPNo "
                  "JOIN Shhn s ON s.iShhnEDPNo = m.iShhnEDPNo ORDER BY h.cUrgDnpyNo, m.iUrgMsNo")),
        (QStringList { QStringLiteral("1001|1|1|P1|品名(12入)|5|100"),
            QStringLiteral("1001|2|2|P1|品名(12入)|-5|100"), QStringLiteral("1004|1|2|P1|品名(12入)|2|100"),
            QStringLiteral("1006|1|1|P1|品名(12入)|3|100") }));
    // Each pass holds the counters and writes them back once: keys in a row,
    // the number counter at the highest number brought over.
    EXPECT_EQ(Rows(QStringLiteral("SELECT min(iUrgEDPNo), max(iUrgEDPNo), count(*) FROM UrgDnpy")),
        QStringList { QStringLiteral("1|3|3") });
    // Row 8 is the number counter: 1006, the highest number among the three saved slips. Row 101
    // is the key counter: 3, in step with the highest key checked above. A counter left behind
    // would hand out a number or key already in use.
    EXPECT_EQ(Rows(QStringLiteral("SELECT iSaibanKb, iLstNo FROM Saiban WHERE iSaibanKb IN (8, 101) "
                                  "ORDER BY iSaibanKb")),
        (QStringList { QStringLiteral("8|1006"), QStringLiteral("101|3") }));
    // The one error is 1005. A reserved sale and a slip without lines are skipped and do not count
    // as errors.
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    // The log is written in cp932, so it has to be decoded before a Japanese text can be looked
    // for in it.
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cp932::decode(log.readAll()).contains(QStringLiteral("売上伝票\t1005\t0\t192\t")));
}

// The slips go in chunks of a savepoint: a slip refused half written (its
// header in, a line refused by the database) or before any write takes none
// of its rows with it, and the slips before it in its chunk are there once,
// numbered and keyed in a row.
TEST_F(L010SalesTest, SlipsRefusedAmongOthersLeaveTheRestOfTheirChunk)
{
    // The 200 slips hold 16 refused ones: 6 by a trigger in the database after the header is in,
    // and 10 for their length before anything is written. That leaves 184 slips with 368 lines,
    // and the counters, the keys and the log have to agree with these figures.
    WriteCustomers({ { "K1", QString(), QString(), 7 } });
    BtiWriter products("CMOD", 512);
    products.add().text(4, 14, QStringLiteral("P1")).text(70, 37, QStringLiteral("品")).f64(166, 100);
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    // The places are the first slip, the last one, three in a row around 64 and one further on, so
    // that a refusal meets the start, the end and the neighbourhood of a chunk border.
    const QSet<int> byDatabase { 0, 63, 64, 65, 130, 199 };
    // Owns the number texts. The slips keep pointers from constData(), so this has to outlive the
    // WriteSales call.
    std::vector<QByteArray> numbers;
    numbers.reserve(200);
    QList<SalesSlip> slips;
    QStringList refused;
    for (int i = 0; i < 200; ++i) {
        numbers.push_back(QByteArray::number(2000 + i));
        // These ten slips get an override of 100, so WriteSales writes 100 lines for each of them,
        // the two listed ones and 98 fillers.
        const bool tooLong = i >= 100 && i < 110; // refused before anything is written
        // 7 is the quantity the trigger below refuses; the amount is worked out from it, 700 in
        // place of 200, so that quantity, price and amount still agree.
        const double second = byDatabase.contains(i) ? 7 : 2;
        // The first line has quantity 1 and passes the trigger. When the second is refused, the
        // header and one line are therefore already in the database and have to be taken back.
        slips.append({ numbers.back().constData(), "K1", 2, 0, "",
            { { 1, "P1", 1, 100, 100 }, { 1, "P1", second, 100, 100 * second } }, tooLong ? 100 : -1 });
        if (tooLong || byDatabase.contains(i))
            refused.append(QString::fromLatin1(numbers.back()));
    }
    WriteSales(slips);
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // The same refusal is set up for both kinds of database: PostgreSQL needs a function for a
    // trigger to call, while SQLite takes the condition and the RAISE in the trigger itself. It
    // has to be in place before Convert runs.
    if (fdktest::OnServer()) {
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral("CREATE FUNCTION f_refuse() RETURNS trigger AS $$ BEGIN IF NEW.mSry = 7 THEN RAISE "
                           "EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
        // On PostgreSQL a raised exception makes the whole transaction unusable until it is rolled
        // back, at least to a savepoint. Without one, the refused line would take the good slips
        // before it down too.
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral(
                "CREATE TRIGGER t_refuse BEFORE INSERT ON UrgDnpyMs FOR EACH ROW EXECUTE FUNCTION f_refuse()")));
    } else {
        // On SQLite, RAISE(ABORT) undoes the one INSERT and leaves the transaction open. The
        // header and the first line therefore stay unless the converter rolls them back itself.
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON UrgDnpyMs WHEN NEW.mSry = 7 BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END")));
    }
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // Highest key minus lowest plus 1 equals the number of slips just when the keys have no gap,
    // so 184 three times also shows that the refused slips used up no key and that no slip was
    // saved twice.
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*), count(DISTINCT cUrgDnpyNo), max(iUrgEDPNo) - min(iUrgEDPNo) + 1 "
                                  "FROM UrgDnpy")),
        QStringList { QStringLiteral("184|184|184") });
    // 184 slips of two lines make 368. A line left over from a refused slip would raise the first
    // figure, and a slip saved without its lines would lower the second.
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*), count(DISTINCT iUrgEDPNo) FROM UrgDnpyMs")),
        QStringList { QStringLiteral("368|184") });
    EXPECT_EQ(Rows(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy WHERE cUrgDnpyNo IN ('%1')")
                      .arg(refused.join(QStringLiteral("', '")))),
        QStringList());
    // The last slip, 2199, is among the refused, so the number counter stops at 2198. The key
    // counter stands at 184, the number of slips saved.
    EXPECT_EQ(Rows(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb IN (8, 101) ORDER BY iSaibanKb")),
        (QStringList { QStringLiteral("2198"), QStringLiteral("184") }));
    // 6 slips refused by the trigger and 10 for their length.
    EXPECT_EQ(cnv.Log().TotalErrors(), 16);
    // The space in front of the figure matters: without it "16件" would also be found in a text
    // such as "116件".
    EXPECT_TRUE(m_convertedSummary.contains(QStringLiteral(" 184件"))) << m_convertedSummary.toStdString();
    EXPECT_TRUE(m_errorSummary.contains(QStringLiteral(" 16件"))) << m_errorSummary.toStdString();
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    // Exactly one entry for each refused number: 0 would be a slip lost silently, and 2 a slip
    // logged again when its chunk was gone over a second time.
    for (const QString &number : std::as_const(refused)) {
        SCOPED_TRACE(number.toStdString());
        EXPECT_EQ(text.count(QStringLiteral("売上伝票\t%1\t").arg(number)), 1);
    }
}

} // namespace

namespace
{

// Two estimates without usable lines, one good estimate, a sales slip made from it, and two
// deposits go through one conversion. The link from the sale to the estimate can only come out
// right if the estimate already has its key when the sale is saved.
TEST_F(L010SalesTest, EstimatesAndDepositsThroughTheirSlipObjects)
{
    CustomerSpec k1 { "K1", QString(), QString(), 7 };
    WriteCustomers({ k1 });
    BtiWriter products("CMOD", 512);
    products.add()
        .text(4, 14, QStringLiteral("P1"))
        .text(70, 37, QStringLiteral("品"))
        .f64(153, 1200)
        .f64(166, 100);
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    BtiWriter heads("ESHD", 372);
    BtiWriter lines("ESMA", 188);
    // No count is set at offset 345, so this estimate has no lines and the first line in the line
    // file belongs to E1.
    heads.add()
        .text(0, 14, QStringLiteral("E0"))
        .text(14, 14, QStringLiteral("K1"))
        .i32(28, 20240401); // no lines
    // The count of 2 claims the two line records that follow. The lines carry no estimate number,
    // so the order in which they are added decides whose they are.
    heads.add()
        .text(0, 14, QStringLiteral("E1"))
        .text(14, 14, QStringLiteral("K1"))
        .i32(28, 20240402)
        .text(47, 45, QStringLiteral("春の見積"))
        .u8(345, 2);
    lines
        .add() // old kind 0: a goods line
        .text(34, 14, QStringLiteral("P1"))
        .text(48, 53, QStringLiteral("品名"))
        .f64(101, 2)
        .text(109, 5, QStringLiteral("個"))
        .f64(114, 100)
        .f64(130, 200);
    lines.add().u8(33, 4).text(48, 53, QStringLiteral("小計")); // old kind 4: kind 3
    // 0xFF is read as a signed byte, so the count is -1 and not 255. The estimate is refused, and
    // this is the one error expected at the end.
    heads.add()
        .text(0, 14, QStringLiteral("E2"))
        .text(14, 14, QStringLiteral("K1"))
        .u8(345, 0xFF); // count -1
    ASSERT_TRUE(heads.write(m_work, QStringLiteral("ESTIHD.BTI")));
    ASSERT_TRUE(lines.write(m_work, QStringLiteral("ESTIMATE.BTI")));
    // The file has to exist before the block below can patch it; SalesSlip has no member for the
    // estimate number.
    WriteSales({ { "1001", "K1", 2, 0, "", { { 1, "P1", 1, 100, 100 } } } });
    {
        // The sales slip came from estimate E1.
        QFile f(QDir(m_work).filePath(QStringLiteral("S_SLIPHD.BTI")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // 16 bytes of file header come before the first record, so this is offset 50 of the only
        // sales header.
        ASSERT_TRUE(f.seek(16 + 50));
        ASSERT_EQ(f.write("E1", 2), 2);
    }
    BtiWriter deposits("RSHD", 68);
    BtiWriter depositLines("RSLP", 100);
    deposits.add()
        .text(0, 14, QStringLiteral("N1"))
        .text(14, 14, QStringLiteral("K1"))
        .i32(28, 20240510)
        .u8(43, 2);
    // The count of 2 in N1 takes these two lines in the order written; the kinds 3 and 1 are
    // carried over as they are. The 120.5 shows that the fraction of an amount is kept.
    depositLines.add().u8(33, 3).text(34, 31, QStringLiteral("振込")).f64(65, 5000);
    depositLines.add().u8(33, 1).text(34, 31, QStringLiteral("現金")).f64(65, 120.5);
    deposits.add().text(0, 14, QStringLiteral("N2")).text(14, 14, QStringLiteral("K1")).u8(43, 0);
    ASSERT_TRUE(deposits.write(m_work, QStringLiteral("R_SLIPHD.BTI")));
    ASSERT_TRUE(depositLines.write(m_work, QStringLiteral("R_SLIP.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The joins are inner ones and give one row for each line of a saved estimate. The subtotal
    // line has become kind 3, with no quantity, no price and no packing suffix, unlike the goods
    // line above it.
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT h.cMtsmrNo, h.cInitMtsmrNo, h.iMtsmrDay, t.cTkskCd, h.cMtsmrKnm, m.iMtsmrMsNo, "
                  "m.iMtsmrMsKb, m.cShhnNm, m.mSry, m.mTnk FROM Mtsmr h JOIN Tksk t ON t.iTkskEDPNo = "
                  "h.iTkskEDPNo JOIN MtsmrMs m ON m.iMtsmrEDPNo = h.iMtsmrEDPNo ORDER BY m.iMtsmrMsNo")),
        (QStringList { QStringLiteral("E1|E1|20240402|K1|春の見積|1|1|品名(12入)|2|100"),
            QStringLiteral("E1|E1|20240402|K1|春の見積|2|3|小計|0|0") }));
    // The sale keeps the key of the estimate and not its number; the join turns it back into E1.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT h.cUrgDnpyNo, e.cMtsmrNo FROM UrgDnpy h JOIN Mtsmr e ON e.iMtsmrEDPNo = "
                            "h.iMtsmrEDPNo")),
        QStringList { QStringLiteral("1001|E1") });
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT h.cNyknDnpyNo, h.iNyknDnpyDay, t.cTkskCd, m.iNyknMsNo, m.iNyknMsKb, "
                  "m.cBikou, m.mKngk FROM NyknDnpy h JOIN Tksk t ON t.iTkskEDPNo = h.iTkskEDPNo JOIN "
                  "NyknDnpyMs m ON m.iNyknEDPNo = h.iNyknEDPNo ORDER BY m.iNyknMsNo")),
        (QStringList { QStringLiteral("N1|20240510|K1|1|3|振込|5000"),
            QStringLiteral("N1|20240510|K1|2|1|現金|120.5") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1); // E2's count
}

} // namespace

namespace
{

// The same files are converted twice, with and without the wish to bring reserved sales over.
// Without it 2001 and 2003 are left out; with it 2001 becomes an order, and 2003 has no lines to
// make one of. The ordinary sale 2002 arrives both times.
TEST_F(L010SalesTest, ReservedSalesBecomeOrdersWhenAskedFor)
{
    CustomerSpec k1 { "K1", QString(), QString(), 7 };
    WriteCustomers({ k1 });
    BtiWriter products("CMOD", 512);
    products.add()
        .text(4, 14, QStringLiteral("P1"))
        .text(70, 37, QStringLiteral("品"))
        .f64(153, 1200)
        .f64(166, 100);
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    // The three lines of 2001 are one of each sort: goods, a line of kind 5 without a product, and
    // goods at a negative price.
    WriteSales({
        { "2001", "K1", 3, 0, "",
            { { 1, "P1", 2, 100, 200 }, { 5, "", 0, 0, 0 }, { 1, "P1", 1, -100, -100 } } },
        { "2002", "K1", 2, 0, "", { { 1, "P1", 1, 100, 100 } } },
        { "2003", "K1", 3, 0, "", {} },
    });
    // In an order the old kind 5 becomes 4 and keeps just its name. The negative line becomes kind
    // 7 and keeps its own signs, quantity 1 and price -100; as a sales line the same values would
    // become kind 2 with quantity -1 and price 100.
    const struct {
        bool asked;
        QStringList orders;
    } cases[] = {
        { false, {} },
        { true,
            { QStringLiteral("2001|K1|1|1|P1|品名(12入)|2|100"), QStringLiteral("2001|K1|2|4||品名|0|0"),
                QStringLiteral("2001|K1|3|7|P1|品名(12入)|1|-100") } },
    };
    // The case without orders goes first, so the order table is looked at before a run has put
    // anything into it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
        // Both runs use one database; the sale of the run before is taken out so that the 2002
        // found below is this run's own.
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM UrgDnpy")));
        // A copy, so that the flag set for one case does not stay in the fixture's context.
        TL010Context ctx = m_ctx;
        ctx.reservedSlips = c.asked;
        TL010Cnv cnv(ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(Rows(QStringLiteral(
                      "SELECT h.cJchDnpyNo, t.cTkskCd, m.iJchMsNo, m.iJchMsKb, coalesce(s.cShhnCd, ''), "
                      "m.cShhnNm, m.mSry, m.mTnk FROM JchDnpy h JOIN Tksk t ON t.iTkskEDPNo = "
                      "h.iTkskEDPNo JOIN JchDnpyMs m ON m.iJchEDPNo = h.iJchEDPNo LEFT JOIN Shhn s ON "
                      "s.iShhnEDPNo = m.iShhnEDPNo ORDER BY m.iJchMsNo")),
            c.orders);
        // The reserved sales never become sales slips.
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy")), QStringList { QStringLiteral("2002") });
        // Leaving a reserved sale out, as well as finding one without lines, is no error.
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
}

} // namespace

namespace
{

// There is no product here: WritePurchases gives P1 to the lines it writes. The sign of the
// amount, not of the quantity, tells an ordinary line from a return.
struct PurchaseLine {
    qint8 kind;
    double qty;
    double price;
    double amount;
};

// As in SalesSlip, the texts are borrowed pointers that have to live until the file is written.
struct PurchaseSlip {
    const char *number;
    const char *supplier;
    // 0 is an ordinary slip and 1 one that refers to the slip in refNo. In class 1 the meaning of
    // the line signs is turned round, and the converted slip gets iAkdnSht 2 in place of 1.
    qint8 slipClass;
    const char *refNo;
    QList<PurchaseLine> lines;
};

// Builds on the sales fixture, so that a test can write sales and purchases side by side.
class L010PurchaseTest : public L010SalesTest
{
protected:
    // Gives the tests two suppliers and the product P1. The base class goes first.
    void SetUp() override
    {
        L010SalesTest::SetUp();
        // S1 paid at any time (closing group 0), S2 on the 25th.
        BtiWriter base("LYBA", 336);
        // Base data and closing data are two files without a common key: the first record of one
        // belongs to the first of the other. S1 therefore gets the empty closing record and S2 the
        // one with 6, which comes out as closing day 25.
        base.add().text(0, 14, QStringLiteral("S1")).text(96, 41, QStringLiteral("仕入一"));
        base.add().text(0, 14, QStringLiteral("S2")).text(96, 41, QStringLiteral("仕入二"));
        BtiWriter lay("LAYM", 192);
        lay.add();
        lay.add().u16(18, 6);
        ASSERT_TRUE(base.write(m_work, QStringLiteral("LAYBASE.BTI")));
        ASSERT_TRUE(lay.write(m_work, QStringLiteral("LAY.BTI")));
        BtiWriter products("CMOD", 512);
        products.add()
            .text(4, 14, QStringLiteral("P1"))
            .text(70, 37, QStringLiteral("品"))
            .f64(153, 1200)
            .f64(166, 100);
        ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    }

    // Here the count in the header is the size of the list, with no override. As with the sales,
    // the line records do not name their slip and have to follow the order of the headers.
    void WritePurchases(const QList<PurchaseSlip> &slips)
    {
        BtiWriter heads("LSHD", 225);
        BtiWriter lines("LSLP", 192);
        for (const PurchaseSlip &s : slips) {
            heads.add()
                .text(0, 16, QString::fromLatin1(s.number))
                .text(16, 14, QString::fromLatin1(s.supplier))
                .i32(30, 20240610)
                .u8(44, 2)
                .text(89, 55, QStringLiteral("仕入摘要"))
                .u8(182, quint8(s.slipClass))
                .text(183, 14, QString::fromLatin1(s.refNo))
                .u16(197, quint16(s.lines.size()));
            for (const PurchaseLine &l : s.lines) {
                lines.add()
                    .u8(36, quint8(l.kind))
                    .text(37, 14, QStringLiteral("P1"))
                    .text(51, 53, QStringLiteral("仕入品"))
                    .f64(104, l.qty)
                    .f64(117, l.price)
                    .f64(125, l.amount)
                    .u8(151, 2);
            }
        }
        ASSERT_TRUE(heads.write(m_work, QStringLiteral("L_SLIPHD.BTI")));
        ASSERT_TRUE(lines.write(m_work, QStringLiteral("L_SLIP.BTI")));
    }
};

// Five slips of which three are saved: 2002 has no lines and is skipped, and 2005 is refused. 2003
// needs 2001's key, hence a second pass for the slips that refer to others.
TEST_F(L010PurchaseTest, PurchaseSlipsInTwoPassesWithTheSignRule)
{
    WritePurchases({
        { "2001", "S1", 0, "", { { 1, 5, 100, 500 }, { 1, 5, 100, -500 }, { 2, 3, -100, 300 } } },
        { "2002", "S2", 0, "", {} }, // no lines: neither saved nor counted
        { "2003", "S2", 1, "2001", { { 1, 5, 100, 500 }, { 2, 2, 100, -200 } } }, // refers to 2001
        { "2004", "S2", 1, "9999", { { 1, 1, 100, 100 } } }, // its slip is not there
        { "2005", "S9", 0, "", { { 1, 1, 100, 100 } } }, // no such supplier: refused
    });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The totals are the sums of the signed amounts: 500 - 500 + 300 for 2001 and 500 - 200 for
    // 2003, both 300. 2004 is saved although its reference is not found: the key stays empty,
    // shown as "-", and the number 9999 is kept as text.
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT h.cShirDnpyNo, h.cInitShirDnpyNo, h.iShirDnpyDay, s.cShirskCd, h.iZuijiShharKb, "
                  "h.iAkdnSht, coalesce(m.cShirDnpyNo, '-'), h.cMotoShirDnpyNo, h.cTky, h.mTtlKngk "
                  "FROM ShirDnpy h JOIN Shirsk s ON s.iShirskEDPNo = h.iShirskEDPNo LEFT JOIN ShirDnpy m "
                  "ON m.iShirEDPNo = h.iMotoShirEDPNo ORDER BY h.cShirDnpyNo")),
        (QStringList { QStringLiteral("2001|2001|20240610|S1|1|1|-||仕入摘要|300"),
            QStringLiteral("2003|2003|20240610|S2|0|2|2001|2001|仕入摘要|300"),
            QStringLiteral("2004|2004|20240610|S2|0|2|-|9999|仕入摘要|100") }));
    // Pass 0: a kind-1 line below 0 goes as a return of minus its quantity, a
    // kind-2 line above 0 as an ordinary line; pass 1 turns the rule round.
    EXPECT_EQ(Rows(QStringLiteral("SELECT h.cShirDnpyNo, m.iShirMsNo, m.iShirMsKb, m.cShhnNm, m.mSry, m.mTnk "
                                  "FROM ShirDnpyMs m JOIN ShirDnpy h ON h.iShirEDPNo = m.iShirEDPNo "
                                  "ORDER BY h.cShirDnpyNo, m.iShirMsNo")),
        (QStringList { QStringLiteral("2001|1|1|仕入品(12入)|5|100"),
            QStringLiteral("2001|2|2|仕入品(12入)|-5|100"), QStringLiteral("2001|3|1|仕入品(12入)|3|100"),
            QStringLiteral("2003|1|2|仕入品(12入)|5|100"), QStringLiteral("2003|2|1|仕入品(12入)|-2|100"),
            QStringLiteral("2004|1|2|仕入品(12入)|1|100") }));
    // Only the unknown supplier of 2005 counts. An empty slip and a reference that leads nowhere
    // are not errors.
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cp932::decode(log.readAll())
                    .contains(QStringLiteral("仕入伝票\t2005\t0\t5\t仕入先が登録されていません。")));
    // The suppliers keep their closing groups.
    EXPECT_EQ(Rows(QStringLiteral("SELECT cShirskCd, iShirskShmCd FROM Shirsk ORDER BY cShirskCd")),
        (QStringList { QStringLiteral("S1|0"), QStringLiteral("S2|25") }));
}

// One payment with two lines and one without lines. What the converter cannot match is left blank
// or mapped, so the run ends without an error.
TEST_F(L010PurchaseTest, PaymentSlipsWithTheirKindsAndOwnAccount)
{
    BtiWriter heads("HSHD", 80);
    BtiWriter lines("HSLP", 100);
    // The fee of 440 is stored on its own and does not enter the total: 5000 + 12.5 gives the
    // 5012.5 expected below. The count of 2 stands at offset 43.
    heads.add()
        .text(0, 14, QStringLiteral("H1"))
        .text(14, 14, QStringLiteral("S2"))
        .i32(28, 20240620)
        .u8(45, 9) // no own account 9: left out
        .u8(46, 1)
        .f64(48, 440)
        .u16(43, 2);
    lines.add().u8(33, 3).text(34, 31, QStringLiteral("振込")).f64(65, 5000);
    // Old kind 0 has no place as it stands and becomes 8; kind 3 in the line before stays 3.
    lines.add().u8(33, 0).text(34, 31, QStringLiteral("その他")).f64(65, 12.5);
    heads.add().text(0, 14, QStringLiteral("H2")).text(14, 14, QStringLiteral("S2")); // no lines
    ASSERT_TRUE(heads.write(m_work, QStringLiteral("H_SLIPHD.BTI")));
    ASSERT_TRUE(lines.write(m_work, QStringLiteral("H_SLIP.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The own account comes out as 0, since 9 does not exist. The supplier's name is stored in the
    // slip as well as reached through the key.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "SELECT h.cShharDnpyNo, h.iShharDnpyDay, s.cShirskCd, h.cShirskNm, h.iJshKouzaCd, "
            "h.iFrkmTsryFtn, h.mBankFrkmTsry, h.mTtlKngk, m.iShharMsNo, m.iShharMsKb, m.cBikou, m.mKngk "
            "FROM ShharDnpy h JOIN Shirsk s ON s.iShirskEDPNo = h.iShirskEDPNo JOIN ShharDnpyMs m ON "
            "m.iShharEDPNo = h.iShharEDPNo ORDER BY m.iShharMsNo")),
        (QStringList { QStringLiteral("H1|20240620|S2|仕入二|0|1|440|5012.5|1|3|振込|5000"),
            QStringLiteral("H1|20240620|S2|仕入二|0|1|440|5012.5|2|8|その他|12.5") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 0);
}

// In edition 2 the purchase side is passed over: a good purchase slip leaves no row, and a payment
// file that cannot be read does no harm.
TEST_F(L010PurchaseTest, PurchaseSideIsLeftInTheSalesOnlyEdition)
{
    WritePurchases({ { "2001", "S1", 0, "", { { 1, 5, 100, 500 } } } });
    // Not even opened: a broken payment file does not matter.
    ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("H_SLIPHD.BTI")), "XXXX"));
    TL010Context ctx = m_ctx;
    ctx.edition = 2;
    TL010Cnv cnv(ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM ShirDnpy")), QStringList { QStringLiteral("0") });
    // The counter-check with the fixture's own edition: the same files now make the run fail with
    // the tag of the payment headers, which shows that the broken file really would have been
    // noticed.
    TL010Cnv full(m_ctx, nullptr);
    EXPECT_EQ(Convert(full), TL010Cnv::Failed);
    EXPECT_EQ(m_errorTag, QStringLiteral("HSHD"));
}

// Three standing slips: class 0 with two lines, class 3 with one, and one with neither name nor
// lines. The values are stored slot by slot as text, so the checks read single slots.
TEST_F(L010PurchaseTest, StandingSlipsBecomePresetsWithTheirLines)
{
    BtiWriter heads("FSHD", 128);
    BtiWriter lines("FSLP", 152);
    // No count is written for these headers: here the lines carry the number of their slip at
    // offset 0, unlike the lines of sales and purchases.
    heads.add()
        .u16(0, 15)
        .text(8, 31, QStringLiteral("毎月の納品"))
        .u8(57, 0)
        .text(80, 22, QStringLiteral("前"))
        .text(102, 26, QStringLiteral("後"));
    // Class 3 gives iOkmrDnpyShbts 2, while class 0 gives 3; the class also decides below how a
    // negative line is stored.
    heads.add().u16(0, 16).text(8, 31, QStringLiteral("特別")).u8(57, 3);
    heads.add().u16(0, 17); // no lines, no name: stored under its number
    // 15: an ordinary line and a kind-1 line of a negative amount.
    lines.add()
        .i16(0, 15)
        .u8(3, 1)
        .text(4, 14, QStringLiteral("P1"))
        .text(18, 53, QStringLiteral("品"))
        .f64(71, 2)
        .f64(84, 100)
        .f64(100, 200);
    lines.add().i16(0, 15).u8(3, 1).text(4, 14, QStringLiteral("P1")).f64(71, 3).f64(84, -100).f64(100, -300);
    // 16 (class 3): the same negative line becomes kind 7 with its signs.
    lines.add().i16(0, 16).u8(3, 1).text(4, 14, QStringLiteral("P1")).f64(71, 3).f64(84, -100).f64(100, -300);
    ASSERT_TRUE(heads.write(m_work, QStringLiteral("F_SLIPHD.BTI")));
    ASSERT_TRUE(lines.write(m_work, QStringLiteral("F_SLIP.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The unnamed slip takes its number, 17, as its name. It is kept with 0 lines, whereas an
    // empty sales or purchase slip is dropped.
    EXPECT_EQ(Rows(QStringLiteral("SELECT iOkmrDnpyShbts, iOkmrNo, cOkmrNm, iMsGyouSu FROM OkmrDnpy "
                                  "ORDER BY iOkmrNo")),
        (QStringList { QStringLiteral("3|15|毎月の納品|2"), QStringLiteral("2|16|特別|1"),
            QStringLiteral("3|17|17|0") }));
    const auto slot = [&](int number, int line, int item) {
        const QStringList v = Rows(QStringLiteral("SELECT s.cData FROM OkmrDnpyMs s JOIN OkmrDnpy h ON "
                                                  "h.iOkmrEDPNo = s.iOkmrEDPNo WHERE h.iOkmrNo = %1 AND "
                                                  "s.iSlotNo = %2")
                                       .arg(number)
                                       .arg(line < 0 ? item : 53 + 38 * line + item));
        return v.isEmpty() ? QStringLiteral("<none>") : v.first();
    };
    // The texts before and after, two fields in the old header, are joined in one slot.
    EXPECT_EQ(slot(15, -1, 24), QStringLiteral("前後"));
    EXPECT_EQ(slot(16, -1, 3), QStringLiteral("<none>"));
    EXPECT_EQ(slot(15, 0, 3), QStringLiteral("1"));
    EXPECT_EQ(slot(15, 0, 6), QStringLiteral("品(12入)"));
    // In slip 15 the line of -300 becomes kind 2: the minus moves from the price to the quantity,
    // giving -3 at 100. The same record in slip 16 becomes kind 7.
    EXPECT_EQ(slot(15, 1, 3), QStringLiteral("2"));
    EXPECT_EQ(slot(15, 1, 16), QStringLiteral("-3"));
    EXPECT_EQ(slot(15, 1, 18), QStringLiteral("100"));
    EXPECT_EQ(slot(16, 0, 3), QStringLiteral("7"));
    EXPECT_EQ(slot(16, 0, 16), QStringLiteral("<none>")); // kind 7 is no goods line of class 3
    EXPECT_EQ(cnv.Log().TotalErrors(), 0);
}

// The dictionary already has two rows for 123-4567 and one for 765-4321. The usable records of a
// code go into its rows by order of sequence, and the code without a record keeps what it had.
TEST_F(L010PurchaseTest, PostalCodesOverwriteTheDictionaryRowsOfTheirCode)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // These rows have to be there before the conversion, since the records only overwrite rows and
    // the expected result holds no new one.
    ASSERT_TRUE(fdktest::ExpectSql(db,
        QStringLiteral("INSERT INTO PostNo (cPostNo, iPostNoSeq, cAddress1) VALUES ('123-4567', 1, 'A'), "
                       "('123-4567', 2, 'B'), ('765-4321', 1, 'C')")));
    BtiWriter post("POST", 96);
    post.add()
        .text(0, 8, QStringLiteral("1234567"))
        .text(8, 41, QStringLiteral("一"))
        .text(49, 6, QStringLiteral("ｱ"));
    post.add().text(0, 8, QStringLiteral("1234567")).text(8, 41, QStringLiteral("空")); // no code texts
    // Takes the second row although it is the third record: the one before it has no code texts
    // and uses up no row. Its text is at offset 67 and lands in cPostNoNChr4; one at offset 49
    // lands in cPostNoNChr1.
    post.add()
        .text(0, 8, QStringLiteral("1234567"))
        .text(8, 41, QStringLiteral("二"))
        .text(67, 29, QStringLiteral("ｲ"));
    // A usable record too, but the code's two rows are taken by then. It shows up nowhere and is
    // not an error.
    post.add()
        .text(0, 8, QStringLiteral("1234567"))
        .text(8, 41, QStringLiteral("三"))
        .text(49, 6, QStringLiteral("ｳ"));
    post.add()
        .text(0, 8, QStringLiteral("12X4567"))
        .text(49, 6, QStringLiteral("ｴ")); // not a number: refused
    ASSERT_TRUE(post.write(m_work, QStringLiteral("POSTCODE.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT cPostNo, iPostNoSeq, cAddress1, cPostNoNChr1, cPostNoNChr4 FROM PostNo "
                            "ORDER BY cPostNo, iPostNoSeq")),
        (QStringList { QStringLiteral("123-4567|1|一|ｱ|"), QStringLiteral("123-4567|2|二||ｲ"),
            QStringLiteral("765-4321|1|C||") }));
    // The one error is the code with a letter in it.
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    EXPECT_EQ(TL010Cnv::FmtPostNo(1234567), QStringLiteral("123-4567"));
    // The number is filled up with zeros to seven digits before the hyphen goes in after the
    // third: 12 becomes 0000012 and then 000-0012.
    EXPECT_EQ(TL010Cnv::FmtPostNo(12), QStringLiteral("000-0012"));
}

// The converter in a process of its own, killed inside a step: the company
// database is what it was before that step began, never half of the step.
TEST_F(L010PurchaseTest, AKilledRunLeavesNoHalfStep)
{
    FDK_EMBEDDED_ONLY();
    fdktest::EnsureApplication();
    // The worker program has to stand beside the test program. The check below makes a missing one
    // fail at once, with no wait for a process that cannot start.
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/l010_worker");
    ASSERT_TRUE(QFileInfo(worker).isExecutable());
    CustomerSpec k1 { "K1", QString(), QString(), 7 };
    WriteCustomers({ k1 });
    QList<SalesSlip> sales;
    QList<PurchaseSlip> purchases;
    // The numbers are left empty at first and are filled in below, once the texts they point at
    // exist.
    for (int i = 0; i < 40; ++i) {
        sales.append({ "", "K1", 2, 0, "", { { 1, "P1", 1, 100, 100 } } });
        purchases.append({ "", "S2", 0, "", { { 1, 1, 100, 100 } } });
    }
    // Keeps the number texts alive for both the sales and the purchases, which hold pointers into
    // them until the files are written.
    QList<QByteArray> numbers;
    for (int i = 0; i < 40; ++i)
        numbers.append(QByteArray::number(3000 + i));
    for (int i = 0; i < 40; ++i) {
        sales[i].number = numbers.at(i).constData();
        purchases[i].number = numbers.at(i).constData();
    }
    WriteSales(sales);
    WritePurchases(purchases);
    BtiWriter zaikoHeads("ZSHD", 256);
    BtiWriter zaikoLines("ZSLP", 256);
    // 40 slips of one line in each of the three files, enough for the stop at the 25th poll to
    // fall in the middle of a step.
    for (int i = 0; i < 40; ++i) {
        zaikoHeads.add().text(0, 14, QStringLiteral("Z%1").arg(i)).i32(28, 20240701).u8(35, 1).u16(109, 1);
        zaikoLines.add().u8(37, 1).text(38, 14, QStringLiteral("P1")).f64(105, 2);
    }
    ASSERT_TRUE(zaikoHeads.write(m_work, QStringLiteral("Z_SLIPHD.BTI")));
    ASSERT_TRUE(zaikoLines.write(m_work, QStringLiteral("Z_SLIP.BTI")));
    // Besides the slips themselves, the counters and the stock are listed: they change along with
    // the slips, so a half-kept step could show there as well.
    const QStringList tables { QStringLiteral("Shhn"), QStringLiteral("Tksk"), QStringLiteral("Shirsk"),
        QStringLiteral("UrgDnpy"), QStringLiteral("UrgDnpyMs"), QStringLiteral("ShirDnpy"),
        QStringLiteral("ShirDnpyMs"), QStringLiteral("ZaikoFrkDnpy"), QStringLiteral("ZaikoFrkDnpyMs"),
        QStringLiteral("Saiban"), QStringLiteral("SkbtsShhnZaiko") };
    int round = 0;
    // The database after a process stopped at that moment and killed there.
    const auto killedAt = [&](const QString &step, int poll) {
        // A new database for each call, so that no run finds rows of an earlier one.
        const QString db = QStringLiteral("KILL%1").arg(++round);
        CreateDatabase(db);
        QProcess p;
        p.start(worker,
            { QStringLiteral("step"), TDbRegistry::instance().dataFolder(), db, m_work, m_ctx.logPath, step,
                QString::number(poll) });
        EXPECT_TRUE(p.waitForStarted(-1));
        QByteArray out;
        // The worker reports with a line of text when it has stopped. If it ends without doing so,
        // waitForReadyRead returns false and the loop ends too; the comparison below then fails
        // and shows its error output.
        while (!out.contains("\n") && p.waitForReadyRead(-1))
            out += p.readAllStandardOutput();
        EXPECT_EQ(out, QByteArray("stopped\n")) << p.readAllStandardError().toStdString();
        ::kill(pid_t(p.processId()), SIGKILL);
        // The process has to be gone before the database is opened, so that its files and locks
        // are no longer held.
        p.waitForFinished(-1);
        QStringList counts;
        QSqlDatabase d = OpenDb(db);
        for (const QString &t : tables)
            counts << t + QLatin1Char('=')
                    + fdktest::ScalarSql(d, QStringLiteral("SELECT count(*) FROM %1").arg(t)).toString();
        // The counters advance within their rows, which a row count does not show; the sum of
        // their values does.
        counts << QStringLiteral("SaibanSum=")
                + fdktest::ScalarSql(d, QStringLiteral("SELECT sum(iLstNo) FROM Saiban")).toString();
        return counts;
    };
    // The steps are told apart by the message shown when they begin, so these texts have to match
    // the converter's own to the character.
    const QString salesStep = QStringLiteral("売上伝票のコンバート中です。お待ちください.....");
    const QString purchaseStep = QStringLiteral("仕入伝票のコンバート中です。お待ちください.....");
    const QString transferStep = QStringLiteral("在庫振替伝票のコンバート中です。お待ちください.....");
    for (const QString &step : { salesStep, purchaseStep, transferStep }) {
        SCOPED_TRACE(step.toStdString());
        // Poll 0 stops at the beginning of the step and gives the state to compare with; poll 25
        // stops in the middle of it. Being equal means that nothing of the step was left behind.
        const QStringList before = killedAt(step, 0);
        const QStringList inside = killedAt(step, 25);
        EXPECT_EQ(inside, before);
        // Guards against two empty databases being equal: the customer from an earlier step has to
        // be there already.
        EXPECT_TRUE(before.contains(QStringLiteral("Tksk=1"))) << before.join(QLatin1Char(' ')).toStdString();
    }
    // The purchase step comes after the sales slips, which stay whole, and the transfers after both.
    EXPECT_TRUE(killedAt(purchaseStep, 25).contains(QStringLiteral("UrgDnpy=40")));
    EXPECT_TRUE(killedAt(transferStep, 25).contains(QStringLiteral("ShirDnpy=40")));
}

} // namespace

namespace
{

// One line and one slip of the older version's stock transfers, as the
// generator writes them; the expected rows are made from the same values.
struct ZaikoLine {
    // The defaults make a complete, acceptable line, so a test sets only what it is about.
    qint8 kind = 1; // 1 a product, 10 a text line
    QByteArray product = "P1";
    QString name;
    double qty = 1;
    QString remark;
    QString remark2;
};

struct ZaikoSlip {
    // Raw bytes and not a QString, because one of the refused slips needs a number that is no
    // valid cp932 text.
    QByteArray number;
    // 1 is a transfer between the own warehouses and has no partner, 2 names a customer in partner
    // and 3 a supplier.
    qint8 kind = 1;
    QByteArray partner;
    qint32 day = 20240701;
    // Stored as a signed number in iZaikoFrkNInt1; -128 and 127 are tried.
    qint8 spare = 0;
    QString memo;
    QList<ZaikoLine> lines;
};

class L010ZaikoTest : public L010PurchaseTest
{
protected:
    // Runs after the base class and writes the product file anew, so that P2 is there beside P1.
    // P2 has no packing quantity, which lets the tests tell names with the suffix from names
    // without.
    void SetUp() override
    {
        L010PurchaseTest::SetUp();
        CustomerSpec k1 { "K1", QString(), QString(), 7 };
        WriteCustomers({ k1 });
        // P1 with a packing quantity of 12 (its names take "(12入)"), P2 without.
        BtiWriter products("CMOD", 512);
        products.add().text(4, 14, QStringLiteral("P1")).text(70, 37, QStringLiteral("品一")).f64(153, 1200);
        products.add().text(4, 14, QStringLiteral("P2")).text(70, 37, QStringLiteral("品二"));
        ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    }

    // Returns the file as bytes and does not write it, so that a test can cut or spoil it first.
    // Given a count, the file header states that number of records in place of the real one.
    static QByteArray zaikoHeads(const QList<ZaikoSlip> &slips, std::optional<qint32> count = {})
    {
        BtiWriter heads("ZSHD", 256);
        for (const ZaikoSlip &s : slips) {
            heads.add()
                .bytes(0, 14, s.number)
                .bytes(14, 14, s.partner)
                .i32(28, s.day)
                .u8(35, quint8(s.kind))
                .u8(36, quint8(s.spare))
                .text(37, 72, s.memo)
                .u16(109, quint16(s.lines.size()));
        }
        return heads.bytes(count);
    }

    // As with the headers, the result is bytes. With drop, that many whole records of 256 bytes
    // are taken off the end while the slip headers still announce them.
    static QByteArray zaikoLines(const QList<ZaikoSlip> &slips, int drop = 0)
    {
        BtiWriter lines("ZSLP", 256);
        for (const ZaikoSlip &s : slips) {
            for (int n = 0; n < s.lines.size(); ++n) {
                const ZaikoLine &l = s.lines.at(n);
                lines.add()
                    .u8(14, quint8(n + 1))
                    .u8(37, quint8(l.kind))
                    .bytes(38, 14, l.product)
                    .text(52, 53, l.name)
                    .f64(105, l.qty)
                    .text(113, 38, l.remark)
                    .text(151, 105, l.remark2);
            }
        }
        QByteArray out = lines.bytes();
        out.chop(256 * drop);
        return out;
    }

    void WriteZaiko(const QList<ZaikoSlip> &slips)
    {
        ASSERT_TRUE(
            BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIPHD.BTI")), zaikoHeads(slips)));
        ASSERT_TRUE(
            BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIP.BTI")), zaikoLines(slips)));
    }

    // Header and line rows of the converted transfers, in the order saved.
    QStringList ZaikoHeadRows()
    {
        // Sorted by key, which is the order of saving, so that comparing the lists also checks
        // that the transfers kept the order of the file. One partner column stays empty, or both
        // for kind 1.
        return Rows(QStringLiteral(
            "SELECT h.cZaikoFrkDnpyNo, h.iZaikoFrkDnpyDay, h.iFrkKb, coalesce(t.cTkskCd, ''), "
            "coalesce(s.cShirskCd, ''), h.iZaikoFrkNInt1, h.cTky, h.iMsGyouSu FROM ZaikoFrkDnpy h "
            "LEFT JOIN Tksk t ON t.iTkskEDPNo = h.iTkskEDPNo LEFT JOIN Shirsk s ON s.iShirskEDPNo = "
            "h.iShirskEDPNo ORDER BY h.iZaikoFrkEDPNo"));
    }
    QStringList ZaikoLineRows()
    {
        QStringList rows;
        QSqlQuery q(OpenDb(QStringLiteral("CONV05")));
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT h.cZaikoFrkDnpyNo, m.iZaikoFrkMsNo, m.iZaikoFrkMsKb, coalesce(p.cShhnCd, ''), m.cShhnNm, "
            "m.mSry, m.cBikou, m.cBikou2, m.iSoukoEDPNo, m.iSakiSoukoEDPNo FROM ZaikoFrkDnpyMs m JOIN "
            "ZaikoFrkDnpy h ON h.iZaikoFrkEDPNo = m.iZaikoFrkEDPNo LEFT JOIN Shhn p ON p.iShhnEDPNo = "
            "m.iShhnEDPNo ORDER BY h.iZaikoFrkEDPNo, m.iZaikoFrkMsNo")));
        while (q.next()) {
            // 15 digits show 9999999.99 in full; with the usual 6 it would read 1e+07 and hide a
            // loss.
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(),
                            QString::number(q.value(5).toDouble(), 'g', 15), q.value(6).toString(),
                            q.value(7).toString(), q.value(8).toString())
                        .arg(q.value(9).toString());
        }
        return rows;
    }

    // What a converted slip holds, from the generator's values.
    static QString ExpectedHead(const ZaikoSlip &s)
    {
        // An apostrophe in a number is expected to arrive as a double quote: Z'01 becomes Z"01.
        // ExpectedLines does the same, since the line rows start with the number too.
        const QString number = QString::fromLatin1(s.number).replace(QLatin1Char('\''), QLatin1Char('"'));
        // The partner belongs to the customer column for kind 2 and to the supplier column for
        // kind 3; the other stays empty.
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
            .arg(number)
            .arg(s.day)
            .arg(int(s.kind))
            .arg(s.kind == 2 ? QString::fromLatin1(s.partner) : QString(),
                s.kind == 3 ? QString::fromLatin1(s.partner) : QString())
            .arg(int(s.spare))
            .arg(s.memo)
            .arg(s.lines.size());
    }
    static QStringList ExpectedLines(const ZaikoSlip &s)
    {
        const QString number = QString::fromLatin1(s.number).replace(QLatin1Char('\''), QLatin1Char('"'));
        QStringList out;
        for (int n = 0; n < s.lines.size(); ++n) {
            const ZaikoLine &l = s.lines.at(n);
            // A text line, kind 10, keeps its name and the second remark. Product, quantity and
            // first remark are expected to be dropped even where the old line has them.
            const bool goods = l.kind != 10;
            QString name = l.name;
            const QString suffix = QStringLiteral("(12入)");
            // The suffix is 6 bytes in cp932 and goes on only while the whole stays below 40: a
            // name of 33 bytes takes it, giving 39, and one of 36 would reach 42 and stays as it
            // is. An empty name becomes the suffix alone.
            if (goods && l.product == "P1" && cp932::byteLength(name + suffix) < 40)
                name += suffix;
            // The two zeros at the end are the warehouse keys: P1 and P2 are not kept in stock in
            // these tests, so no warehouse is needed.
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|0|0")
                       .arg(number)
                       .arg(n + 1)
                       .arg(int(l.kind))
                       .arg(goods ? QString::fromLatin1(l.product) : QString(), name,
                           QString::number(goods ? l.qty : 0.0, 'g', 15), goods ? l.remark : QString(),
                           l.remark2);
        }
        return out;
    }

    // Cuts the log down to the transfer entries, as "number|message". The fields are split by
    // tabs: field 1 is the slip number and the message starts at field 4; the two between are left
    // out.
    QStringList ZaikoLogLines()
    {
        QFile log(m_ctx.logPath);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString &line : cp932::decode(log.readAll()).split(QStringLiteral("\r\n"))) {
            if (line.startsWith(QStringLiteral("在庫振替伝票\t")))
                out << line.section(QLatin1Char('\t'), 1, 1) + QLatin1Char('|')
                        + line.section(QLatin1Char('\t'), 4);
        }
        return out;
    }
};

// A few dozen transfers with edge values, among them refused ones, each
// converted slip compared with the generator's values.
TEST_F(L010ZaikoTest, TransfersAreConvertedAsWrittenAndRefusalsLoggedExactly)
{
    const double quantities[]
        = { 1, 12.5, -3, 0, 9999999.99, 0.01 }; // the quantity item's 7 digits, 2 decimals
    QList<ZaikoSlip> good;
    // Cycles of different lengths mix the values: the kind goes round every 3 slips, the spare
    // number from -1 to 3 every 5, the quantities every 6, and the number of lines from 1 to 3.
    for (int i = 0; i < 36; ++i) {
        ZaikoSlip s;
        s.number = QByteArray("Z") + QByteArray::number(1000 + i);
        s.kind = qint8(1 + i % 3);
        // Kind 1 gets no partner. The suppliers take turns, S1 for odd slips and S2 for even ones.
        s.partner = s.kind == 2 ? "K1" : s.kind == 3 ? (i % 2 ? "S1" : "S2") : "";
        s.day = 20240401 + i % 28;
        s.spare = qint8(i % 5 - 1);
        s.memo = QStringLiteral("移動%1").arg(i);
        for (int n = 0; n < 1 + i % 3; ++n) {
            ZaikoLine l;
            // The second line of an even slip is a text line; the others are goods.
            l.kind = n == 1 && i % 2 == 0 ? 10 : 1;
            l.product = (i + n) % 2 ? "P2" : "P1";
            l.name = QStringLiteral("振替品%1-%2").arg(i).arg(n);
            l.qty = quantities[(i + n) % 6];
            l.remark = QStringLiteral("備考%1").arg(n);
            l.remark2 = QStringLiteral("第二備考%1").arg(i);
            s.lines << l;
        }
        good << s;
    }
    // Edges: a quote in the number, texts of their whole width, a name that
    // leaves no room for the packing suffix, the extremes of the spare
    // number, 99 lines, and a text line that carries a product and a quantity.
    good[1].number = "Z'01";
    good[2].number = "Z123456789012";
    // One byte below the width of its field: 35 characters of two bytes and one of one make 71 of
    // 72. The two remarks likewise fill 37 of 38 and 104 of 105.
    good[3].memo = QString(35, QChar(0x5009)) + QLatin1Char('x'); // 71 bytes
    good[3].lines[0].remark = QString(18, QChar(0x5009)) + QLatin1Char('y'); // 37 bytes
    good[3].lines[0].remark2 = QString(52, QChar(0x5009)); // 104 bytes
    good[4].lines[0].name = QString(17, QChar(0x54C1)) + QStringLiteral("ab"); // 36 bytes: no suffix
    good[4].lines[0].product = "P1";
    good[5].spare = 127;
    good[6].spare = -128;
    // 99 lines is the most a slip may have; refused slip R5 has one more.
    good[7].lines = QList<ZaikoLine>(99, ZaikoLine {});
    good[8].lines[0].kind = 10;
    good[8].lines[0].qty = 5;
    good[8].lines[0].remark = QStringLiteral("記事には数量なし");

    // Refused, each counted and logged once; the 100-line slip's lines are
    // still read past, so the slips after it get their own lines.
    ZaikoLine unknownProduct;
    unknownProduct.product = "PX";
    ZaikoLine badKind;
    badKind.kind = 5;
    ZaikoLine noNumber;
    noNumber.qty = std::nan("");
    // One cause in each: unknown customer, unknown supplier, unknown transfer kind, unknown
    // product, 100 lines, unknown line kind, a quantity that is no number, and a slip number with
    // a broken double-byte character. R4 and R6 begin with a good line, so they fail after part of
    // the slip has been read.
    const QList<ZaikoSlip> refused {
        { "R1", 2, "K9", 20240701, 0, QString(), { ZaikoLine {} } },
        { "R2", 3, "S9", 20240701, 0, QString(), { ZaikoLine {} } },
        { "R3", 4, "", 20240701, 0, QString(), { ZaikoLine {} } },
        { "R4", 1, "", 20240701, 0, QString(), { ZaikoLine {}, unknownProduct } },
        { "R5", 1, "", 20240701, 0, QString(), QList<ZaikoLine>(100, ZaikoLine {}) },
        { "R6", 1, "", 20240701, 0, QString(), { ZaikoLine {}, badKind } },
        { "R7", 1, "", 20240701, 0, QString(), { noNumber } },
        { "R8\x81\x20", 1, "", 20240701, 0, QString(), { ZaikoLine {} } },
    };
    const ZaikoSlip empty { "E1", 1, "", 20240701, 0, QString(), {} }; // neither saved nor counted
    QList<ZaikoSlip> all;
    // Puts the eight refused slips after good slips 0, 4, 8 and so on up to 28, and the empty one
    // after slip 10. A reader that lost its place in the line file would give the next good slip
    // wrong lines.
    for (int i = 0; i < good.size(); ++i) {
        all << good.at(i);
        if (i % 4 == 0 && i / 4 < refused.size())
            all << refused.at(i / 4);
        if (i == 10)
            all << empty;
    }
    WriteZaiko(all);
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();

    QStringList heads, lines;
    // Only the good slips give expected rows, in file order, so a refused slip that got through
    // would show up as an extra row.
    for (const ZaikoSlip &s : std::as_const(good)) {
        heads << ExpectedHead(s);
        lines << ExpectedLines(s);
    }
    // Compared as one text with line breaks, so that a failure shows the differing rows and not
    // two long lists.
    EXPECT_EQ(
        ZaikoHeadRows().join(QLatin1Char('\n')).toStdString(), heads.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(
        ZaikoLineRows().join(QLatin1Char('\n')).toStdString(), lines.join(QLatin1Char('\n')).toStdString());

    EXPECT_EQ(cnv.Log().TotalErrors(), 8);
    const QStringList logged = ZaikoLogLines();
    EXPECT_EQ(logged.size(), 8) << logged.join(QLatin1Char('\n')).toStdString();
    // R8 is not looked up by its number because of its broken bytes; the total of 8 entries covers
    // it.
    for (const char *key : { "R1", "R2", "R3", "R4", "R5", "R6", "R7" }) {
        EXPECT_EQ(
            logged.filter(QRegularExpression(QStringLiteral("^%1\\|").arg(QLatin1String(key)))).size(), 1)
            << key;
    }
    EXPECT_TRUE(logged.filter(QStringLiteral("得意先が登録されていません")).size() == 1);
    EXPECT_TRUE(logged.filter(QStringLiteral("仕入先が登録されていません")).size() == 1);
    EXPECT_TRUE(m_errorSummary.contains(QRegularExpression(QStringLiteral("在庫振替伝票 +8件"))))
        << m_errorSummary.toStdString();
}

// A progress that makes P1 a product kept in stock in warehouse 001 and
// saves a transfer of its own just before the transfer step begins.
class ZaikoStepHook : public TL010Progress
{
public:
    void DispMessage(const QString &text) override
    {
        // The product rows do not exist before the conversion has made them, so the change cannot
        // be made earlier in the test.
        if (text != QStringLiteral("在庫振替伝票のコンバート中です。お待ちください....."))
            return;
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        QSqlQuery q(db);
        // Sets ok for the first time; if the step message never comes, it stays false and the
        // test's check of ok fails.
        ok = q.exec(QStringLiteral("UPDATE Shhn SET iZaikoKnrUm = 1, iSoukoEDPNo = 1 WHERE cShhnCd = 'P1'"));
        TqcomZaikoFrkDnpy bo;
        QStringList b(TqcomZaikoFrkDnpy::kSlotCount);
        long rv = 0;
        bo.DoProc(6, 49, 0, 0, b, error, rv);
        bo.DoProc(1, 273, 0, 0, b, error, rv);
        b[1] = QStringLiteral("OLD1");
        b[3] = QStringLiteral("1");
        // The slots of the first line begin here, after those of the header. The line moves 7 of
        // P1 from warehouse 001 to 002.
        const int at = TqcomZaikoFrkDnpy::kHeadCount;
        b[at + 1] = QStringLiteral("1");
        b[at + 2] = QStringLiteral("001");
        b[at + 3] = QStringLiteral("002");
        b[at + 6] = QStringLiteral("P1");
        b[at + 17] = QStringLiteral("7");
        // The number of lines has its own slot and has to be 1 for the line above to count.
        b[TqcomZaikoFrkDnpy::kCountPos] = QStringLiteral("1");
        bo.DoProc(3, 0, 0, 0, b, error, rv);
        // Both the product change and the saving have to succeed; the error text is kept for the
        // test's failure message.
        ok = ok && rv == 0;
        saved = error;
    }
    void DispScale(int) override { }
    bool CheckCancel(const QString &text) override
    {
        // Cancels only within the transfer step, so the steps before it are finished and kept.
        return cancelInStep && text == QStringLiteral("在庫振替伝票のコンバート中です。お待ちください.....");
    }

    bool ok = false;
    bool cancelInStep = false;
    QString saved;
};

// A transfer already in the database is replaced by the converted ones, and the stock has to
// follow both ways: the old movement is undone and the new ones are booked.
TEST_F(L010ZaikoTest, ConvertedTransfersMoveStockAndTheOldOnesGiveTheirsBack)
{
    ZaikoLine p1;
    p1.qty = 4;
    ZaikoLine p1b;
    p1b.qty = 2.5;
    ZaikoLine p2;
    p2.product = "P2";
    p2.qty = 9;
    // T1 and T2 go to partners and need no warehouse of their own given. T3 moves P1, now a stock
    // product, between own warehouses without naming them and is refused.
    WriteZaiko({ { "T1", 2, "K1", 20240701, 0, QString(), { p1 } },
        { "T2", 3, "S1", 20240701, 0, QString(), { p1b, p2 } },
        // Between the own warehouses without a destination: P1 is kept in stock now.
        { "T3", 1, "", 20240701, 0, QString(), { p1 } } });
    ZaikoStepHook hook;
    TL010Cnv cnv(m_ctx, &hook);
    // Checked before hook.ok: if the conversion itself failed, the hook may not have been reached.
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    ASSERT_TRUE(hook.ok) << hook.saved.toStdString();
    // OLD1 is gone, and T3 was refused.
    EXPECT_EQ(Rows(QStringLiteral("SELECT cZaikoFrkDnpyNo FROM ZaikoFrkDnpy ORDER BY cZaikoFrkDnpyNo")),
        (QStringList { QStringLiteral("T1"), QStringLiteral("T2") }));
    // OLD1 moved 7 from 001 to 002 and gave them back; T1 and T2 took 6.5 out of 001.
    QStringList stock;
    QSqlQuery q(OpenDb(QStringLiteral("CONV05")));
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT p.cShhnCd, w.cSoukoCd, z.mZaikoSu FROM SkbtsShhnZaiko z JOIN Shhn p "
                              "ON p.iShhnEDPNo = z.iShhnEDPNo JOIN Souko w ON w.iSoukoEDPNo = "
                              "z.iSoukoEDPNo ORDER BY p.cShhnCd, w.cSoukoCd")));
    while (q.next())
        stock << QStringLiteral("%1@%2=%3")
                     .arg(q.value(0).toString(), q.value(1).toString(),
                         QString::number(q.value(2).toDouble()));
    // Warehouse 001 went to -7 and back to 0 with OLD1, then down by 4 and 2.5 to -6.5; 002 went
    // to 7 and back to 0. P2 is not kept in stock, so its 9 leave no row.
    EXPECT_EQ(stock, (QStringList { QStringLiteral("P1@001=-6.5"), QStringLiteral("P1@002=0") }));
    EXPECT_EQ(ZaikoLogLines(), QStringList { QStringLiteral("T3|倉庫を入力してください。") });
}

// A file that is cut short or of the wrong sort stops the conversion and names the tag of the file
// at fault; unlike a refused slip, it is not passed over. After each such run the transfer table
// has to be empty.
TEST_F(L010ZaikoTest, ShortFilesStopTheStepWithTheirTagAndCancelWritesNothing)
{
    ZaikoSlip one { "A1", 1, "", 20240701, 0, QString(), { ZaikoLine {}, ZaikoLine {} } };
    ZaikoSlip two { "A2", 1, "", 20240701, 0, QString(), { ZaikoLine {} } };
    const QList<ZaikoSlip> slips { one, two };
    // The files are kept as bytes, made from the same two slips, and each case spoils one of them.
    struct Case {
        const char *what;
        QByteArray heads, lines;
        const char *tag;
    };
    // The headers state 3 records for 2 slips, or end 100 bytes into the second record; the lines
    // lack the last of three, or come under the tag of the headers. The tag expected is that of
    // the spoiled file.
    const Case cases[] = {
        { "header file counts one more slip", zaikoHeads(slips, 3), zaikoLines(slips), "ZSHD" },
        { "header file cut in a record", zaikoHeads(slips).left(16 + 256 + 100), zaikoLines(slips), "ZSHD" },
        { "line file one line short", zaikoHeads(slips), zaikoLines(slips, 1), "ZSLP" },
        { "line file of another tag", zaikoHeads(slips), BtiWriter("ZSHD", 256).bytes(), "ZSLP" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIPHD.BTI")), c.heads));
        ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIP.BTI")), c.lines));
        TL010Cnv cnv(m_ctx, nullptr);
        EXPECT_EQ(Convert(cnv), TL010Cnv::Failed);
        EXPECT_EQ(m_errorTag, QLatin1String(c.tag));
        // A1 is whole in the short-line case and could have been converted, yet nothing of it may
        // stay: the step counts as a unit.
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT count(*) FROM ZaikoFrkDnpy")), QStringList { QStringLiteral("0") });
    }

    // Cancelled inside the step: 999 and none of its slips.
    WriteZaiko(slips);
    // The hook saves OLD1 before the step begins and asks for a cancel inside it.
    ZaikoStepHook hook;
    hook.cancelInStep = true;
    TL010Cnv cnv(m_ctx, &hook);
    EXPECT_EQ(Convert(cnv), TL010Cnv::Cancelled);
    // OLD1 is still there: the removal of the older transfers belongs to the step and is undone
    // together with it, while the row saved beforehand stays.
    EXPECT_EQ(Rows(QStringLiteral("SELECT cZaikoFrkDnpyNo FROM ZaikoFrkDnpy")),
        QStringList { QStringLiteral("OLD1") });

    // The sales-only edition opens neither file.
    ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIPHD.BTI")), "XXXX"));
    // A copy again, so that the edition is changed for this run alone.
    TL010Context ctx = m_ctx;
    ctx.edition = 2;
    TL010Cnv lite(ctx, nullptr);
    EXPECT_EQ(Convert(lite), TL010Cnv::Ok) << m_errorTag.toStdString();
}

} // namespace
