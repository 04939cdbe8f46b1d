// The business objects of the slips this system only reads (estimates,
// orders, purchase orders, purchase slips): their item tables against their
// columns, reading by EDP number on the sample company, and the refusal of
// everything but reading.

#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"

#include <QSet>

namespace
{

// Fixture for objects whose slips are read by EDP number. A test inserts rows with SQL, passes an
// object and a buffer to read(), then picks single items out of the flat text buffer with head()
// and line(). The buffer holds the header items first and then the lines one after another, so it
// must already have the object's kSlotCount entries when read() gets it.
class SlipReaderTest : public SlipTestEnv
{
protected:
    // Reads an EDP number through a reader; the error text of the read.
    template <class Obj> QString read(Obj &obj, QStringList &block, qint64 edp)
    {
        // The text is shared by the calls below, but ret is never looked at: a read counts as
        // failed when this text is not empty.
        QString err;
        long ret = 0;
        obj.DoProc(6, 49, 0, 0, block, err, ret);
        // The wanted number goes into slot 0 as text, for example "[=7]" for 7. After a successful
        // read the same slot holds the plain number, "7".
        block[0] = QStringLiteral("[=%1]").arg(edp);
        // The order matters: sub-function 0 comes first and 3 runs only if it left no error, so
        // the text handed back belongs to the first step that failed.
        for (long sub : { 0L, 3L }) {
            obj.DoProc(0, sub, 0, 0, block, err, ret);
            if (!err.isEmpty())
                return err;
        }
        return QString();
    }

    // Obj is not used in the body. It cannot be deduced from the arguments either, so callers must
    // name it, which keeps these calls in the same form as line().
    template <class Obj> static QString head(const QStringList &b, int pos) { return b.at(pos); }
    template <class Obj> static QString line(const QStringList &b, int row, int pos)
    {
        // Both row and pos count from 0, while the line numbers in the tables start at 1. Row 1,
        // position 2 is therefore slot kHeadCount + kLineItems + 2.
        return b.at(Obj::kHeadCount + row * Obj::kLineItems + pos);
    }
};

// Expected layout of one slip kind. The figures are written out by hand and not taken from the
// kind, so a shifted or dropped item in its tables shows up as a difference.
struct KindCase {
    const char *name;
    const slip::Kind &kind;
    int slots;
    int countPos; // header position of 2036
    int kindPos; // line position of the line kind
    // Item code that must be found at kindPos and must also be the one the kind declares as its
    // lineKindItem.
    int kindItem;
};

} // namespace

TEST_F(SlipReaderTest, ItemTablesFitTheirColumns)
{
    const KindCase cases[] = {
        { "estimate", TQcomMtsmr::kind(), 3824, 58, 1, 18022 },
        { "order", TqcomJchDnpy::kind(), 4313, 52, 1, 19007 },
        { "purchase order", TqcomHtchDnpy::kind(), 4208, 47, 1, 23008 },
        { "purchase slip", TqcomShirDnpy::kind(), 4314, 54, 1, 24010 },
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        const slip::Kind &k = c.kind;
        EXPECT_EQ(k.slotCount(), c.slots);
        // The reading tests below take the number of lines from these same positions, for example
        // 58 for an estimate and 47 for a purchase order.
        EXPECT_EQ(k.headPositionOf(2036), c.countPos);
        EXPECT_EQ(k.linePositionOf(c.kindItem), c.kindPos);
        EXPECT_EQ(k.lineKindItem, c.kindItem);
        // Every column has a position of its own inside the buffer.
        QSet<int> seen;
        for (int i = 0; i < k.headColumnCount; ++i) {
            const slip::Column &col = k.headColumns[i];
            // Header columns must all have a slot; -1 is not accepted here, unlike for the line
            // columns.
            EXPECT_TRUE(col.pos >= 0 && col.pos < k.headCount) << col.name;
            EXPECT_FALSE(seen.contains(col.pos)) << col.name;
            seen.insert(col.pos);
        }
        // Line positions count from the start of a line, not from the start of the buffer, so they
        // may repeat header positions and need an empty set.
        seen.clear();
        for (int i = 0; i < k.lineColumnCount; ++i) {
            const slip::Column &col = k.lineColumns[i];
            // A line column may have -1, which is no position inside a line. Since -1 goes into
            // the set like any other value, at most one column of a kind can use it.
            EXPECT_TRUE(col.pos >= -1 && col.pos < k.lineItems) << col.name;
            EXPECT_FALSE(seen.contains(col.pos)) << col.name;
            seen.insert(col.pos);
        }
        // The columns exist in the table (a select of all of them runs).
        for (const auto &[table, cols, count] :
            { std::tuple { k.headTable, k.headColumns, k.headColumnCount },
                std::tuple { k.lineTable, k.lineColumns, k.lineColumnCount } }) {
            QStringList names;
            for (int i = 0; i < count; ++i)
                names.append(QString::fromLatin1(cols[i].name));
            // A misspelt or missing column makes the statement itself fail, so the tables need no
            // rows for this check.
            QSqlQuery q(db());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2")
                                   .arg(names.join(QStringLiteral(", ")), QString::fromLatin1(table))))
                << table << ": " << q.lastError().text().toStdString();
        }
    }
    // Positions the copies into a sales slip rely on.
    const slip::Kind &e = TQcomMtsmr::kind();
    for (const auto &[code, pos] : { std::pair { 1041, 11 }, { 1042, 12 }, { 1009, 19 }, { 1062, 20 },
             { 18016, 21 }, { 18017, 24 }, { 2032, 25 } })
        EXPECT_EQ(e.headPositionOf(code), pos) << code;
    const slip::Kind &o = TqcomJchDnpy::kind();
    // These numbers are repeated as bare positions in the order test below: 8 and 14 give the two
    // customer codes, 19 the memo text. Moving an item means changing both tests.
    for (const auto &[code, pos] : { std::pair { 2004, 5 }, { 1041, 8 }, { 1042, 9 }, { 1062, 11 },
             { 1063, 12 }, { 1009, 13 }, { 1187, 14 }, { 1188, 15 }, { 19006, 19 }, { 2032, 20 } })
        EXPECT_EQ(o.headPositionOf(code), pos) << code;
    EXPECT_EQ(o.linePositionOf(1032), 2);
    EXPECT_EQ(o.linePositionOf(1013), 6);
    EXPECT_EQ(o.linePositionOf(19008), 24);
    // The same item 1013 sits at 6 in an order, 7 in a purchase order and 10 in a purchase slip,
    // so a position taken from one kind must not be used for another.
    EXPECT_EQ(TqcomHtchDnpy::kind().linePositionOf(1013), 7);
    EXPECT_EQ(TqcomShirDnpy::kind().linePositionOf(1013), 10);
}

TEST_F(SlipReaderTest, EstimateReadsWithAndWithoutADate)
{
    // Estimate 7 has a NULL day and estimate 8 has a day but staff number 0, so each covers an
    // empty case that the other does not.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, cTkskNm, iJshTntshEDPNo, "
        "iHssskEDPNo, "
        "cHssskNm, cTky, iMstKbnEDPNo, mTtlKngk, iMsGyouSu) VALUES "
        "(7, '000012', NULL, 1, '株式会社山田商店', 2, 1, '第二倉庫', '見積メモ', 2, 2640, 2), "
        "(8, '000013', 20240410, 3, '株式会社北斗電機', 0, 0, '', '', 0, 0, 0)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, cShhnNm, mSry, mTnk, mKngk, "
        "cBikou) VALUES (7, 2, 7, 0, '', 0, 0, 0, '記事行'), (7, 1, 1, 6, '電卓 12桁', 1.5, 2400, 3600, "
        "'')")));

    TQcomMtsmr obj;
    QStringList b(TQcomMtsmr::kSlotCount, QString());
    ASSERT_EQ(read(obj, b, 7), QString());
    using M = TQcomMtsmr;
    EXPECT_EQ(head<M>(b, 0), QStringLiteral("7"));
    EXPECT_EQ(head<M>(b, 1), QStringLiteral("000012"));
    // A NULL day arrives as an empty text, not as "0".
    EXPECT_EQ(head<M>(b, 2), QString()); // no date
    // The table stores the customer's EDP number 1, while the buffer shows the customer's code.
    // Staff number 2 becomes "0002" in the same way.
    EXPECT_EQ(head<M>(b, 11), QStringLiteral("000001"));
    EXPECT_EQ(head<M>(b, 12), QStringLiteral("株式会社山田商店"));
    EXPECT_EQ(head<M>(b, 19), QStringLiteral("0002"));
    EXPECT_EQ(head<M>(b, 20), QStringLiteral("000001"));
    EXPECT_EQ(head<M>(b, 21), QStringLiteral("第二倉庫"));
    EXPECT_EQ(head<M>(b, 24), QStringLiteral("見積メモ"));
    EXPECT_EQ(head<M>(b, 25), QStringLiteral("0002"));
    // The total is the stored one. The only line with an amount has 3600, so a total added up from
    // the lines could not give 2640.
    EXPECT_EQ(head<M>(b, 57), QStringLiteral("2640"));
    EXPECT_EQ(head<M>(b, 58), QStringLiteral("2"));
    EXPECT_EQ(line<M>(b, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(line<M>(b, 0, 1), QStringLiteral("1"));
    EXPECT_EQ(line<M>(b, 0, 2), QStringLiteral("B0001"));
    EXPECT_EQ(line<M>(b, 0, 13), QStringLiteral("1.5"));
    EXPECT_EQ(line<M>(b, 0, 24), QStringLiteral("3600"));
    EXPECT_EQ(line<M>(b, 1, 1), QStringLiteral("7"));
    // Product number 0 means no product and gives an empty code; the text of such a line is still
    // read.
    EXPECT_EQ(line<M>(b, 1, 2), QString()); // no product
    EXPECT_EQ(line<M>(b, 1, 20), QStringLiteral("記事行"));
    // Only two lines are stored, so the third row has to stay empty.
    EXPECT_TRUE(line<M>(b, 2, 1).isEmpty());

    // The next read replaces everything: the other estimate has a date and no staff.
    ASSERT_EQ(read(obj, b, 8), QString());
    EXPECT_EQ(head<M>(b, 2), QStringLiteral("20240410"));
    EXPECT_EQ(head<M>(b, 19), QString());
    EXPECT_TRUE(line<M>(b, 0, 2).isEmpty());

    // A number without a row is reported as an error text by the read, not as an empty slip.
    EXPECT_EQ(read(obj, b, 99), QStringLiteral("0-0-Z000N_READ_EOF"));
}

TEST_F(SlipReaderTest, OrderAndPurchasesRead)
{
    // Both purchase documents below store supplier number 1, and their headers are expected to
    // show its code 000101, so this row must exist before they are read.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Shirsk (iShirskEDPNo, cShirskCd, cShirskNm) VALUES (1, "
                                    "'000101', '株式会社文具卸')")));
    // The two customer numbers differ, 4 and 3, so that mixing up positions 8 and 14 would be
    // noticed.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iMtsmrEDPNo, iTkskEDPNo, cTkskNm, "
        "iSkyTkskEDPNo, cSkyTkskNm, cTky, iMsGyouSu) VALUES (3, '000005', 20240401, 7, 4, '京都営業所', 3, "
        "'北斗電機', '受注メモ', 1)")));
    // The remaining quantity 4 differs from the ordered quantity 10, so position 5 can only match
    // if it is filled from the right column.
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iSoukoEDPNo, "
                            "mJchZanSry, iShhnEDPNo, mSry, cBikou) VALUES (3, 1, 1, 2, 4, 1, 10, '至急')")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO HtchDnpy (iHtchEDPNo, cHtchDnpyNo, iHtchDnpyDay, iShirskEDPNo, iMsGyouSu) VALUES (5, "
        "'H0001', 20240402, 1, 1)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO HtchDnpyMs (iHtchEDPNo, iHtchMsNo, iHtchMsKb, iSoukoEDPNo, iShhnEDPNo, mSry, mTnk, "
        "cBikou, mKngk) VALUES (5, 1, 4, 1, 1, 20, 60, '発注', 1200)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO ShirDnpy (iShirEDPNo, cShirDnpyNo, iShirDnpyDay, iShirskEDPNo, iShharShirskEDPNo, "
        "iMsGyouSu) VALUES (6, 'S0001', 20240403, 1, 1, 1)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO ShirDnpyMs (iShirEDPNo, iShirMsNo, iShirMsKb, cShirMsCd, iShhnEDPNo, mSry, mTnk, "
        "iTaxKb, mKngk) VALUES (6, 1, 2, 'X1', 6, -1, 1500, 2, -1500)")));

    TqcomJchDnpy order;
    QStringList o(TqcomJchDnpy::kSlotCount, QString());
    ASSERT_EQ(read(order, o, 3), QString());
    using J = TqcomJchDnpy;
    // No estimate is inserted in this test: the header gives the stored EDP number itself, not a
    // slip number looked up through it.
    EXPECT_EQ(head<J>(o, 6), QStringLiteral("7")); // the estimate it came from
    EXPECT_EQ(head<J>(o, 8), QStringLiteral("000004"));
    EXPECT_EQ(head<J>(o, 14), QStringLiteral("000003"));
    EXPECT_EQ(head<J>(o, 19), QStringLiteral("受注メモ"));
    EXPECT_EQ(line<J>(o, 0, 2), QStringLiteral("002"));
    EXPECT_EQ(line<J>(o, 0, 5), QStringLiteral("4"));
    EXPECT_EQ(line<J>(o, 0, 6), QStringLiteral("A0001"));
    EXPECT_EQ(line<J>(o, 0, 24), QStringLiteral("至急"));

    TqcomHtchDnpy po;
    QStringList h(TqcomHtchDnpy::kSlotCount, QString());
    ASSERT_EQ(read(po, h, 5), QString());
    using H = TqcomHtchDnpy;
    EXPECT_EQ(head<H>(h, 3), QStringLiteral("000101"));
    EXPECT_EQ(head<H>(h, 47), QStringLiteral("1"));
    EXPECT_EQ(line<H>(h, 0, 1), QStringLiteral("4"));
    EXPECT_EQ(line<H>(h, 0, 2), QStringLiteral("001"));
    EXPECT_EQ(line<H>(h, 0, 7), QStringLiteral("A0001"));
    EXPECT_EQ(line<H>(h, 0, 20), QStringLiteral("60"));
    EXPECT_EQ(line<H>(h, 0, 24), QStringLiteral("発注"));
    EXPECT_EQ(line<H>(h, 0, 28), QStringLiteral("1200"));

    TqcomShirDnpy ps;
    QStringList s(TqcomShirDnpy::kSlotCount, QString());
    ASSERT_EQ(read(ps, s, 6), QString());
    using S = TqcomShirDnpy;
    EXPECT_EQ(head<S>(s, 6), QStringLiteral("000101"));
    EXPECT_EQ(head<S>(s, 54), QStringLiteral("1"));
    EXPECT_EQ(line<S>(s, 0, 3), QStringLiteral("X1"));
    EXPECT_EQ(line<S>(s, 0, 10), QStringLiteral("B0001"));
    // Quantity and amount keep their minus sign: -1 at 1500 is stored and read as -1500.
    EXPECT_EQ(line<S>(s, 0, 21), QStringLiteral("-1"));
    EXPECT_EQ(line<S>(s, 0, 25), QStringLiteral("2"));
    EXPECT_EQ(line<S>(s, 0, 30), QStringLiteral("-1500"));
    // Number 5 exists, but as a purchase order. Each kind looks in its own table, so the purchase
    // slip reader finds nothing.
    EXPECT_EQ(read(ps, s, 5), QStringLiteral("0-0-Z000N_READ_EOF"));
}

TEST_F(SlipReaderTest, OnlyReadingIsTaken)
{
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO HtchDnpy (iHtchEDPNo, cHtchDnpyNo, iShirskEDPNo) VALUES (7, '000012', 1)")));
    TqcomHtchDnpy obj;
    QStringList b(TqcomHtchDnpy::kSlotCount, QString());
    // A slip is read successfully first, so the refusals below cannot come from having nothing
    // loaded.
    ASSERT_EQ(read(obj, b, 7), QString());
    // An unsaved edit in the buffer. It must survive every refused call, and it must not reach the
    // table, where the number is still 000012 at the end.
    b[1] = QStringLiteral("999");
    const QStringList before = b;
    // A new slip, an item, the whole buffer, a save, a change, a line check, a delete.
    const long calls[][3] = { { 1, 273, 0 }, { 1, 17, 0 }, { 2, 17, 0 }, { 3, 128, 0 }, { 3, 0, 0 },
        { 4, 0, 0 }, { 4, 128, 1 }, { 5, 0, 0 }, { 0, 1, 0 } };
    // Group 0 is refused as well when the sub-function is 1, although read() uses 0 and 3 of the
    // same group.
    for (const auto &c : calls) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c[0]).arg(c[1]).toStdString());
        QString err;
        // Fresh error text and return value for each call, so an answer left over from the
        // previous one cannot satisfy the checks.
        long ret = 0;
        obj.DoProc(c[0], c[1], c[2], 0, b, err, ret);
        EXPECT_EQ(err, QStringLiteral("[INTERNAL]DOPROC"));
        EXPECT_EQ(ret, -1);
        EXPECT_EQ(b, before);
    }
    EXPECT_EQ(count("HtchDnpy"), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cHtchDnpyNo FROM HtchDnpy")).toString(), QStringLiteral("000012"));
    // The refused request for a new slip must not use up a number either, so the counter stays at
    // 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 105")).toInt(), 0);
}
