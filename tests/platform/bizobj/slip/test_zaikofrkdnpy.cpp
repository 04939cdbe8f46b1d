// The stock-transfer business object: stock leaves a line's warehouse and
// enters its destination, a change or deletion puts it back, partners by
// transfer kind, and refusals that write nothing.

#include "tests/platform/bizobj/slip/SlipDriver.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "platform/bizobj/TqcomZaikoFrkDnpy.h"

#include <gtest/gtest.h>

namespace
{

// Saves stock transfers through TqcomZaikoFrkDnpy and compares the stock of four products in two
// warehouses before and after. The driver writes a slip straight into the object's buffer and
// saves it; the fixture adds a supplier and turns the stock into a list of texts that can be
// compared with kSeedStock. The first test carries one slip through saving, changing and deleting,
// so each of its expected numbers depends on the step before. The others cover transfers to
// partners and slips that must be refused.
struct ZaikoFrkDriver : BoDriver<TqcomZaikoFrkDnpy> {
    // Counted from 0 and used with lineSlot, while the other line items are found by their item
    // code. The refusals below count items from 1, so this column appears there as item 4.
    static constexpr int kToWarehousePos = 3;

    // A new transfer of a kind, its lines set straight into the buffer (as
    // the data conversion fills it) and then saved without a check pass.
    struct Line {
        const char *kind;
        const char *product;
        const char *from;
        const char *to;
        const char *qty;
    };
    // Fills head and lines of a fresh slip and returns the error text of newSlip or of the save;
    // an empty answer means it was stored. The codes reach the save as they stand, so it is the
    // save that has to resolve or refuse them.
    QString saveNew(const QString &number, const QString &kind, const QList<Line> &lines,
        const QString &customer = QString(), const QString &supplier = QString())
    {
        const QString e = newSlip();
        if (!e.isEmpty())
            return e;
        buf[hp(26001)] = number;
        buf[hp(26003)] = kind;
        buf[hp(1041)] = customer;
        buf[hp(24004)] = supplier;
        for (int n = 0; n < lines.size(); ++n) {
            const Line &l = lines.at(n);
            buf[slot(n, 26052)] = QString::number(n + 1);
            buf[slot(n, 26010)] = QString::fromLatin1(l.kind);
            buf[slot(n, 1013)] = QString::fromLatin1(l.product);
            buf[slot(n, 1032)] = QString::fromLatin1(l.from);
            buf[TqcomZaikoFrkDnpy::kind().lineSlot(n, kToWarehousePos)] = QString::fromLatin1(l.to);
            buf[slot(n, 1087)] = QString::fromLatin1(l.qty);
        }
        // An empty list puts "0" here, which the save refuses with MEISAI_NONE.
        buf[hp(2036)] = QString::number(lines.size());
        return save(false);
    }
};

class ZaikoFrkDnpyTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        SlipTestEnv::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for before the database is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Shirsk (iShirskEDPNo, cShirskCd, cShirskNm) VALUES "
                                        "(1, 'S001', '文具卸')")));
    }
    void TearDown() override
    {
        z.call(6, 50);
        SlipTestEnv::TearDown();
    }

    // Stock of the products A0001, A0002, A0004 and A0005 in warehouses 001 and 002.
    QStringList stocks()
    {
        QStringList out;
        for (const char *p : { "A0001", "A0002", "A0004", "A0005" }) {
            for (const char *w : { "001", "002" }) {
                // An empty answer becomes "-", which keeps a missing quantity apart from a zero:
                // A0002 in 002 starts as "-" and is "0" after the deletion.
                const QString s = stock(QLatin1String(p), QLatin1String(w));
                out << QStringLiteral("%1@%2=%3")
                           .arg(QLatin1String(p), QLatin1String(w), s.isEmpty() ? QStringLiteral("-") : s);
            }
        }
        return out;
    }

    ZaikoFrkDriver z;
};

// The order must be that of stocks(): product first, then warehouse. Index 3 is therefore the
// second product in the second warehouse, A0002@002.
const QStringList kSeedStock { QStringLiteral("A0001@001=500"), QStringLiteral("A0001@002=120"),
    QStringLiteral("A0002@001=300"), QStringLiteral("A0002@002=-"), QStringLiteral("A0004@001=240"),
    QStringLiteral("A0004@002=-"), QStringLiteral("A0005@001=80"), QStringLiteral("A0005@002=40") };

TEST_F(ZaikoFrkDnpyTest, StockMovesBetweenWarehousesAndGoesBackOnChangeAndDeletion)
{
    ASSERT_EQ(stocks(), kSeedStock);
    // A0002 leaves its product's warehouse (001); A0005's negative quantity
    // moves the other way; A0003 is not kept in stock and needs no destination.
    ASSERT_EQ(z.saveNew(QStringLiteral("Z-1"), QStringLiteral("1"),
                  { { "1", "A0001", "001", "002", "30" }, { "1", "A0002", "", "002", "5" },
                      { "1", "A0005", "002", "001", "-2" }, { "10", "", "", "", "" },
                      { "1", "A0003", "", "", "1" } }),
        QString());
    const qint64 edp = z.edp();
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 108")).toLongLong(), edp);
    // A0001: 500 - 30 = 470 and 120 + 30 = 150. A0002: 300 - 5 = 295, and 5 where nothing was.
    // A0005 goes from 002 to 001 with -2, so 002 gains (40 + 2 = 42) and 001 loses (80 - 2 = 78).
    EXPECT_EQ(stocks(),
        (QStringList { QStringLiteral("A0001@001=470"), QStringLiteral("A0001@002=150"),
            QStringLiteral("A0002@001=295"), QStringLiteral("A0002@002=5"), QStringLiteral("A0004@001=240"),
            QStringLiteral("A0004@002=-"), QStringLiteral("A0005@001=78"), QStringLiteral("A0005@002=42") }));
    // Counts the lines stored as 001 to 002: A0001 and A0002. The A0005 line runs the other way,
    // and the inner joins drop lines without a destination.
    EXPECT_EQ(fdktest::ScalarSql(db(),
                  QStringLiteral("SELECT count(*) FROM ZaikoFrkDnpyMs m JOIN Souko a ON a.iSoukoEDPNo = "
                                 "m.iSoukoEDPNo JOIN Souko b ON b.iSoukoEDPNo = m.iSakiSoukoEDPNo "
                                 "WHERE m.iZaikoFrkEDPNo = ? AND a.cSoukoCd = '001' AND b.cSoukoCd = '002'"),
                  { edp })
                  .toInt(),
        2); // A0002 is stored with the warehouse it left

    // Read back, the first line changed to 10: only the difference moves.
    ASSERT_EQ(z.read(edp), QString());
    EXPECT_EQ(z.head(26001), QStringLiteral("Z-1"));
    EXPECT_EQ(z.buf.at(TqcomZaikoFrkDnpy::kind().lineSlot(0, ZaikoFrkDriver::kToWarehousePos)),
        QStringLiteral("002"));
    // 30 becomes 10, so 20 go back: 470 + 20 = 490 and 150 - 20 = 130. Booking the new quantity on
    // top of the old one would give 460 and 160.
    ASSERT_EQ(z.setLine(0, 1087, QStringLiteral("10")), QString());
    ASSERT_EQ(z.saveBoth(), QString());
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("490"));
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("002")), QStringLiteral("130"));

    // Deleted: every warehouse holds what it held before.
    ASSERT_EQ(z.read(edp), QString());
    ASSERT_EQ(z.call(5, 128), QString());
    ASSERT_EQ(z.call(5, 0), QString());
    EXPECT_EQ(count("ZaikoFrkDnpy"), 0);
    EXPECT_EQ(count("ZaikoFrkDnpyMs"), 0);
    QStringList back = kSeedStock;
    // The entry that the transfer made for A0002 in 002 stays behind with 0, the one place where
    // the stock differs from the seed.
    back[3] = QStringLiteral("A0002@002=0");
    EXPECT_EQ(stocks(), back);
}

TEST_F(ZaikoFrkDnpyTest, PartnersTakeTheGoodsOutOfTheWarehouse)
{
    // A transfer to a partner needs no destination. This line names no warehouse either, so A0004
    // leaves 001: 240 - 4 = 236. The next slip names 002 and takes its goods there: 120 - 20 =
    // 100.
    ASSERT_EQ(z.saveNew(QStringLiteral("Z-2"), QStringLiteral("2"), { { "1", "A0004", "", "", "4" } },
                  QStringLiteral("000003")),
        QString());
    ASSERT_EQ(z.saveNew(QStringLiteral("Z-3"), QStringLiteral("3"), { { "1", "A0001", "002", "", "20" } },
                  QString(), QStringLiteral("S001")),
        QString());
    EXPECT_EQ(stock(QStringLiteral("A0004"), QStringLiteral("001")), QStringLiteral("236"));
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("002")), QStringLiteral("100"));
    // The join finds a row only if the save turned the customer code into the customer's key.
    EXPECT_EQ(fdktest::ScalarSql(db(),
                  QStringLiteral("SELECT t.cTkskCd || '/' || h.iFrkKb FROM ZaikoFrkDnpy h JOIN Tksk t ON "
                                 "t.iTkskEDPNo = h.iTkskEDPNo WHERE h.cZaikoFrkDnpyNo = 'Z-2'"))
                  .toString(),
        QStringLiteral("000003/2"));
    EXPECT_EQ(fdktest::ScalarSql(db(),
                  QStringLiteral("SELECT s.cShirskCd || '/' || h.iFrkKb FROM ZaikoFrkDnpy h JOIN Shirsk s ON "
                                 "s.iShirskEDPNo = h.iShirskEDPNo WHERE h.cZaikoFrkDnpyNo = 'Z-3'"))
                  .toString(),
        QStringLiteral("S001/3"));
}

TEST_F(ZaikoFrkDnpyTest, RefusalsNameTheirItemAndWriteNothing)
{
    using Line = ZaikoFrkDriver::Line;
    struct Case {
        const char *what;
        const char *kind;
        QList<Line> lines;
        const char *customer;
        const char *supplier;
        // Row, item and message key, joined by hyphens. Row 0 is the head, lines and items count
        // from 1: "1-4" is the destination of the first line.
        const char *error;
    };
    const Line good { "1", "A0001", "001", "002", "1" };
    // clang-format off
    const Case cases[] = {
        {"no destination of a stock product", "1", {{"1", "A0001", "001", "", "1"}}, "", "", "1-4-Z308E_SOUKO_REQUIRED"},
        {"unknown destination", "1", {{"1", "A0001", "001", "999", "1"}}, "", "", "1-4-Z308E_SOUKO_NOTFOUND"},
        {"unknown warehouse", "1", {{"1", "A0001", "998", "002", "1"}}, "", "", "1-3-Z308E_SOUKO_NOTFOUND"},
        {"customer kind without customer", "2", {good}, "", "", "0-5-Z308E_TKSK_REQUIRED"},
        {"unknown customer", "2", {good}, "999999", "", "0-5-Z308E_TKSK_NOTFOUND"},
        {"supplier kind without supplier", "3", {good}, "", "", "0-6-Z308E_SHIRSK_REQUIRED"},
        {"unknown supplier", "3", {good}, "", "S999", "0-6-Z308E_SHIRSK_NOTFOUND"},
        {"unknown partner of another kind", "1", {good}, "", "S999", "0-6-Z308E_SHIRSK_NOTFOUND"},
        {"unknown transfer kind", "4", {good}, "", "", "0-4-Z308E_KUBUN_INVALID"},
        {"unknown line kind", "1", {good, {"5", "A0001", "001", "002", "1"}}, "", "", "2-2-Z308E_KUBUN_INVALID"},
        {"unknown product", "1", {{"1", "ZZZZ", "001", "002", "1"}}, "", "", "1-7-Z308E_SHHN_NOTFOUND"},
        {"no lines", "1", {}, "", "", "0-35-Z308E_MEISAI_NONE"},
    };
    // clang-format on
    TMsgCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load(QStringLiteral(":/messages.tsv")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A partner code is looked up even if the kind does not need it: kind 1 with supplier S999
        // is refused at item 6.
        const QString e = z.saveNew(QStringLiteral("Z-9"), QLatin1String(c.kind), c.lines,
            QLatin1String(c.customer), QLatin1String(c.supplier));
        EXPECT_EQ(e, QLatin1String(c.error));
        // The message key is what follows the last hyphen, and the catalogue must have an entry
        // for it.
        EXPECT_NE(catalogue.Find(
                      QLatin1String(c.error).mid(QLatin1String(c.error).lastIndexOf(QLatin1Char('-')) + 1)),
            nullptr);
        EXPECT_EQ(count("ZaikoFrkDnpy"), 0);
        EXPECT_EQ(stocks(), kSeedStock);
    }
}

} // namespace
