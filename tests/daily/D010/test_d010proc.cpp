// The estimate's logic object on the sample company: an estimate typed,
// computed, saved, read back, changed by two users and deleted; navigation
// in the three orders and in a search; copies from the other slips; presets,
// settings, search patterns and the consumer edition.

#include "tests/daily/D040/SlipProcTyping.h"

#include "daily/D010/D010proc.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TqcomUrgDnpy.h"

#include <QSqlRecord>

#include <memory>

namespace
{

using sliptyping::Commit;
using sliptyping::Head;
using sliptyping::Item;
using sliptyping::Line;
using sliptyping::Save;
using sliptyping::TypeSlip;

class D010ProcTest : public D040ProcEnv
{
protected:
    static std::unique_ptr<TD010Proc> makeEstimate()
    {
        auto p = std::make_unique<TD010Proc>();
        EXPECT_EQ(p->Init(), 1);
        p->MtsmrObject()->engine().setToday(kToday);
        return p;
    }

    // The estimate object of the consumer edition (edition code "4").
    static std::unique_ptr<TD010Proc> makeConsumerEstimate()
    {
        auto p = makeEstimate();
        p->SetEditionCd(QStringLiteral("4"));
        p->MtsmrObject()->engine().setToday(kToday);
        return p;
    }

    // Consumer K01 (EDP 7) and the staff class 0007 of item 18024 (EDP 901).
    void addConsumerMasters()
    {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO Kkyak (iKkyakEDPNo, cKkyakCd, cKkyakNm) VALUES (7, 'K01', "
                                "'山田 花子')")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cMstKbnNm) "
                                        "VALUES (901, 18024, '0007', '店長')")));
    }

    // Columns of a stored estimate as text, header or lines in line order.
    QStringList columns(const char *sql, long edp)
    {
        QStringList out;
        QSqlQuery q(db());
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(qlonglong(edp));
        EXPECT_TRUE(q.exec());
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out.append(q.value(i).toString());
        }
        return out;
    }

    // A saved estimate of customer 000001 with one product line; its EDP number.
    long savedEstimate(TD010Proc &p, const char *date, const char *number = nullptr)
    {
        QList<Item> head = { { 1041, "000001" }, { 18002, date } };
        if (number)
            head.append({ 18001, number });
        EXPECT_EQ(TypeSlip(p, head, { { { 18022, "1" }, { 1013, "A0001" }, { 1087, "1" } } }), QString());
        EXPECT_EQ(Save(p, true), QString());
        return p.GetHeadData(0).toLong();
    }

    // The whole stored estimate, header and lines, as text.
    QStringList stored(long edp)
    {
        return columns("SELECT * FROM Mtsmr WHERE iMtsmrEDPNo = ?", edp)
            + columns("SELECT * FROM MtsmrMs WHERE iMtsmrEDPNo = ? ORDER BY iMtsmrMsNo", edp);
    }
};

// Header totals of an estimate: added tax, included tax, amounts without
// tax, with tax included, exempt, the total and the gross margin.
const int kTotals[] = { 2016, 2017, 2019, 2020, 2021, 2022, 2028 };

QStringList totalsOf(const TSlipProc &p)
{
    QStringList out;
    for (int code : kTotals)
        out << Head(p, code);
    return out;
}

} // namespace

// --- an estimate typed, computed, saved and read back

// Customer 000001 is taxed per slip. A reduced-rate food (C0001, 800 a box,
// cost 500), a standard-rate calculator (B0001, 2400, cost 1500) and a
// discount of 300 on the calculator line.
TEST_F(D010ProcTest, ThreeLinesWithAReducedRateAndADiscount)
{
    auto p = makeEstimate();
    ASSERT_EQ(
        TypeSlip(*p, { { 1041, "000001" } },
            { { { 18022, "1" }, { 1013, "C0001" }, { 1087, "3" } },
                { { 18022, "1" }, { 1013, "B0001" }, { 1087, "2" } }, { { 18022, "2" }, { 2026, "300" } } }),
        QString());
    // By hand: amounts 3 x 800 = 2400 and 2 x 2400 = 4800, the discount -300;
    // tax per rate on the slip: 8 % of 2400 = 192, 10 % of (4800 - 300) = 450;
    // margin 3 x (800 - 500) + 2 x (2400 - 1500) - 300 = 2400.
    const QStringList amounts = { Line(*p, 0, 2026), Line(*p, 1, 2026), Line(*p, 2, 2026) };
    EXPECT_EQ(amounts, QStringList({ "2400", "4800", "-300" }));
    EXPECT_EQ(Line(*p, 0, 1012), QStringLiteral("5")); // the reduced class
    EXPECT_EQ(Line(*p, 1, 1012), QStringLiteral("4"));
    const QStringList totals = { "642", "0", "6900", "0", "0", "7542", "2400" };
    EXPECT_EQ(totalsOf(*p), totals);
    EXPECT_EQ(Head(*p, 2036), QStringLiteral("3"));

    const QString stockBefore = stock(QStringLiteral("B0001"), QStringLiteral("001"));
    ASSERT_EQ(Save(*p, true), QString());
    const long edp = p->GetHeadData(0).toLong();
    ASSERT_GT(edp, 0);
    // An estimate moves no stock; its number is the next of the estimates' counter (settings 5).
    EXPECT_EQ(stock(QStringLiteral("B0001"), QStringLiteral("001")), stockBefore);
    EXPECT_EQ(Head(*p, 18001), QStringLiteral("000001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 5")).toInt(), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM MtsmrMs WHERE iMtsmrEDPNo = ?"), { qlonglong(edp) }), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMtsmrDay FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { qlonglong(edp) })
                  .toInt(),
        kToday);

    auto q = makeEstimate();
    QString err;
    ASSERT_EQ(q->ReadDnpy(edp, err), 1) << err.toStdString();
    EXPECT_EQ(totalsOf(*q), totals);
    EXPECT_EQ(Head(*q, 18001), Head(*p, 18001));
    EXPECT_EQ(Line(*q, 0, 1013), QStringLiteral("C0001"));
    EXPECT_EQ(Line(*q, 2, 18022), QStringLiteral("2"));
    EXPECT_EQ(Line(*q, 2, 2026), QStringLiteral("-300"));
    long keyEdp = 0, keyDay = 0;
    QString keyNo;
    ASSERT_TRUE(q->GetDnpyKey(keyEdp, keyDay, keyNo));
    EXPECT_EQ(keyEdp, edp);
    EXPECT_EQ(keyDay, kToday);
}

// Bad input: each refused with the estimate's message, nothing written.
TEST_F(D010ProcTest, BadInputIsRefusedAndNothingIsWritten)
{
    auto p = makeEstimate();
    QString err;
    ASSERT_EQ(p->NewDnpy(err), 1);
    ASSERT_EQ(Commit(*p, 1041, 0, 0, QStringLiteral("000001")), QString());
    ASSERT_EQ(Commit(*p, 18022, 1, 0, QStringLiteral("1")), QString());
    ASSERT_EQ(Commit(*p, 1013, 1, 0, QStringLiteral("B0001")), QString());
    // clang-format off
    sliptyping::ExpectRefusals(*p, {
        {"customer that does not exist", 1041, 0, "999999", "0-12-Z301E_TKSK_NOTFOUND", "000001"},
        {"date that is no date", 18002, 0, "20240231", "0-3-Z301E_DATE_INVALID", "20240415"},
        {"product that does not exist", 1013, 1, "ZZZZ", "1-3-Z301E_SHHN_NOTFOUND", "B0001"},
    });
    // clang-format on
    // A subject over its 44 bytes (the screen cuts what is typed) is refused.
    const QString subject = QString(23, QChar(0x898B));
    EXPECT_EQ(Commit(*p, 18003, 0, 0, subject), QString());
    EXPECT_EQ(Save(*p, true), QStringLiteral("0-4-Z301E_LENGTH_OVER"));
    ASSERT_EQ(Commit(*p, 18003, 0, 0, QString(22, QChar(0x898B))), QString());
    // Prices beyond the item's digits and beyond the decimals' range: the
    // commit never throws, the save is refused with the overflow.
    for (const char *price : { "99999999999999999", "999999999999999999999999999" }) {
        SCOPED_TRACE(price);
        (void)Commit(*p, 1088, 1, 0, QString::fromLatin1(price));
        const QString refused = Save(*p, true);
        EXPECT_TRUE(refused.contains(QStringLiteral("Z301E_OVERFLOW"))
            || refused.contains(QStringLiteral("Z301E_NUMBER_INVALID")))
            << refused.toStdString();
    }
    EXPECT_EQ(count("Mtsmr"), 0);
    EXPECT_EQ(count("MtsmrMs"), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 103")).toInt(), 0);
}

// The estimate date may be left open: NULL in the table, "" in the buffer.
TEST_F(D010ProcTest, AnEstimateWithoutADate)
{
    auto p = makeEstimate();
    const long edp = savedEstimate(*p, "");
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT iMtsmrDay FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { qlonglong(edp) })
            .isNull());
    auto q = makeEstimate();
    QString err;
    ASSERT_EQ(q->ReadDnpy(edp, err), 1) << err.toStdString();
    EXPECT_EQ(Head(*q, 18002), QString());
    // A date given later is stored as the date.
    ASSERT_EQ(Commit(*q, 18002, 0, 0, QStringLiteral("20240501"), 0), QString());
    ASSERT_EQ(Save(*q, false), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMtsmrDay FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { qlonglong(edp) })
                  .toInt(),
        20240501);
}

// --- changed by another user meanwhile, deleted

TEST_F(D010ProcTest, ConflictsWithAnotherWindowOrUserAndDelete)
{
    auto p = makeEstimate();
    const long edp = savedEstimate(*p, "20240415");
    struct Case {
        const char *name;
        qint16 secondUser;
        const char *message;
    };
    const Case cases[] = {
        { "the same user in another window", 1, "0-0-Z000E_CHANGE_ANOTHERPROC" },
        { "another user", 2, "0-0-Z000E_CHANGE_ANOTHERUSER" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        login(1);
        QString err;
        ASSERT_EQ(p->ReadDnpy(edp, err), 1) << err.toStdString();
        auto q = makeEstimate();
        ASSERT_EQ(q->ReadDnpy(edp, err), 1) << err.toStdString();
        ASSERT_EQ(Commit(*p, 1087, 1, 0, QStringLiteral("4"), 0), QString());
        ASSERT_EQ(Save(*p, false), QString());
        const QStringList after = stored(edp);
        login(c.secondUser);
        ASSERT_EQ(Commit(*q, 1087, 1, 0, QStringLiteral("9"), 0), QString());
        EXPECT_EQ(Save(*q, false), QString::fromLatin1(c.message));
        EXPECT_EQ(stored(edp), after);
    }
    // Deleted by one, then saved or deleted by the other.
    login(1);
    QString err;
    auto q = makeEstimate();
    ASSERT_EQ(q->ReadDnpy(edp, err), 1);
    ASSERT_EQ(p->ReadDnpy(edp, err), 1);
    ASSERT_EQ(p->DeleteDnpy(1, err), 1) << err.toStdString();
    ASSERT_EQ(p->DeleteDnpy(0, err), 1) << err.toStdString();
    EXPECT_EQ(count("Mtsmr"), 0);
    EXPECT_EQ(count("MtsmrMs"), 0);
    ASSERT_EQ(Commit(*q, 1087, 1, 0, QStringLiteral("9"), 0), QString());
    EXPECT_EQ(Save(*q, false), QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
    EXPECT_EQ(q->DeleteDnpy(0, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
    EXPECT_EQ(count("Mtsmr"), 0);
}

// --- navigation

// Four estimates: A numbered Z001 of 04-20, B of 04-10, C without a date,
// D of 04-10 again. Each order visits them its own way, forwards from a new
// estimate and backwards from the end; a search keeps to its estimates.
TEST_F(D010ProcTest, NavigationInTheThreeOrdersAndInASearch)
{
    auto p = makeEstimate();
    const long a = savedEstimate(*p, "20240420", "Z001");
    const long b = savedEstimate(*p, "20240410");
    const long c = savedEstimate(*p, "");
    const long d = savedEstimate(*p, "20240410");
    ASSERT_EQ(QList<long>({ a, b, c, d }), QList<long>({ 1, 2, 3, 4 }));

    auto walk = [&](slipnav::Order order, bool backward) {
        p->SetNavOrder(order);
        long n = 0, edp = -1, date = 0;
        QString err, number;
        EXPECT_EQ(p->GetDnpyCount(n, p->Navigator().condition().isEmpty() ? 0 : 1, err), 1)
            << err.toStdString();
        QList<long> seen;
        while (
            (backward ? p->MovePrevKey(edp, number, err, date) : p->MoveNextKey(edp, number, err, date)) == 1
            && seen.size() < 10)
            seen << edp;
        EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
        return seen;
    };
    struct Case {
        const char *name;
        slipnav::Order order;
        QList<long> forward;
    };
    const Case cases[] = {
        // No date sorts first; then by number within a day.
        { "date", slipnav::Order::Date, { c, b, d, a } },
        { "number", slipnav::Order::Number, { b, c, d, a } },
        { "key", slipnav::Order::Key, { a, b, c, d } },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(walk(k.order, false), k.forward);
        QList<long> back(k.forward.rbegin(), k.forward.rend());
        EXPECT_EQ(walk(k.order, true), back);
    }
    // The setting orders the moves (4032: 2 number order).
    QString err;
    ASSERT_EQ(p->ReadKinouStt(err), 1) << err.toStdString();
    p->SetKinouStt(4032, QStringLiteral("2"));
    EXPECT_EQ(p->Navigator().order(), slipnav::Order::Number);

    // A search: the estimates of 04-10.
    slipnav::Condition cond;
    ASSERT_TRUE(cond.add(TQcomMtsmr::kind(), QStringLiteral("iMtsmrDay"), slipnav::Condition::Eq, 20240410));
    p->SetSearchCondition(cond);
    long n = 0;
    ASSERT_EQ(p->GetDnpyCount(n, 1, err), 1) << err.toStdString();
    EXPECT_EQ(n, 2);
    long edp = b, date = 20240410;
    QString number = QStringLiteral("000001");
    ASSERT_EQ(p->MoveNextKey(edp, number, err, date), 1);
    EXPECT_EQ(edp, d);
    EXPECT_EQ(p->MoveNextKey(edp, number, err, date), 0);
    EXPECT_TRUE(p->ReadDnpyKey(b));
    EXPECT_FALSE(p->ReadDnpyKey(a));
    EXPECT_TRUE(p->ExistDnpy(a));
    long found = 0, foundEdp = 0;
    EXPECT_TRUE(p->SearchDenNo(QStringLiteral("Z001"), found, foundEdp));
    EXPECT_EQ(foundEdp, a);
}

// --- copies

class D010CopyTest : public D010ProcTest
{
protected:
    // An estimate of three lines on screen, new.
    std::unique_ptr<TD010Proc> estimateOfThreeLines()
    {
        auto e = makeEstimate();
        EXPECT_EQ(TypeSlip(*e, { { 1041, "000003" } },
                      { { { 18022, "1" }, { 1013, "A0001" }, { 1087, "1" } },
                          { { 18022, "1" }, { 1013, "A0003" }, { 1087, "1" } },
                          { { 18022, "7" }, { 18023, "記事" } } }),
            QString());
        return e;
    }
};

// A sales slip of two product lines and a return between them: the return
// is left out and the lines numbered without its gap; 2036 the lines copied.
TEST_F(D010CopyTest, FromASalesSlip)
{
    ASSERT_EQ(TypeSlip(*proc, { { 1041, "000005" } },
                  { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "2" }, { 20015, "納品済" } },
                      { { 20014, "2" }, { 1013, "A0001" }, { 1087, "1" } },
                      { { 20014, "1" }, { 1013, "C0001" }, { 1087, "1" } } }),
        QString());
    ASSERT_EQ(Save(*proc, true), QString());
    const long sales = proc->GetHeadData(0).toLong();

    for (short range : { short(0), short(1) }) {
        SCOPED_TRACE(range);
        auto e = estimateOfThreeLines();
        const QString number = Head(*e, 18001);
        QString err;
        ASSERT_EQ(e->CopyFromUrgDnpy(range, sales, 1, err, 0), 0) << err.toStdString();
        EXPECT_EQ(Head(*e, 2036), QStringLiteral("2"));
        EXPECT_EQ(Head(*e, 1041), range == 0 ? QStringLiteral("000005") : QStringLiteral("000003"));
        EXPECT_EQ(Head(*e, 18001), number);
        EXPECT_EQ(Line(*e, 0, 1013), QStringLiteral("B0001"));
        EXPECT_EQ(Line(*e, 0, 18023), QStringLiteral("納品済"));
        EXPECT_EQ(Line(*e, 1, 18060), QStringLiteral("2"));
        EXPECT_EQ(Line(*e, 1, 1013), QStringLiteral("C0001"));
        EXPECT_EQ(Line(*e, 2, 18022), QString());
        EXPECT_FALSE(Head(*e, 2022).isEmpty());
        ASSERT_EQ(Save(*e, true), QString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT iMsGyouSu FROM Mtsmr WHERE iMtsmrEDPNo = ?"),
                      { qlonglong(e->GetHeadData(0).toLong()) })
                      .toInt(),
            2);
    }
}

// An order's two lines replace the estimate's three: with the header or the
// lines only, and a purchase order's line; every copy sets 2036 to the lines
// it copied.
TEST_F(D010CopyTest, FromAnOrderAndAPurchaseOrderTheLineCountIsTheCopied)
{
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, cTkskNm, iJshTntshEDPNo, cTky, "
        "iMsGyouSu) VALUES (3, '000005', 20240401, 1, '株式会社山田商店', 1, '受注メモ', 2)")));
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iShhnEDPNo, cShhnNm, mSry, "
                       "mTnk, iTaxRateKbCd, "
                       "iTaxKb, cBikou, mKngk) VALUES (3, 1, 1, 6, '電卓 12桁', 2, 2400, 4, 1, ?, 4800), "
                       "(3, 2, 7, 0, '', 0, 0, 0, 0, '記事', 0)"),
        { QString(20, QChar(0x6025)) })); // a memo of 40 bytes, beyond the 30 a line memo takes
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Shirsk (iShirskEDPNo, cShirskCd, cShirskNm) VALUES (1, "
                                    "'000101', '株式会社文具卸')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO HtchDnpy (iHtchEDPNo, cHtchDnpyNo, iShirskEDPNo, iMsGyouSu) "
                                    "VALUES (5, 'H0001', 1, 1)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO HtchDnpyMs (iHtchEDPNo, iHtchMsNo, iHtchMsKb, iSoukoEDPNo, iShhnEDPNo, cShhnNm, "
        "iShirIrisu, mSry, cTni, mTnk, iTaxRateKbCd, iTaxKb, cBikou, mKngk) VALUES "
        "(5, 1, 1, 1, 1, 'ボールペン 黒', 10, 20, '本', 60, 4, 1, '発注分', 1200)")));

    struct Case {
        const char *name;
        int source;
        short range;
        const char *customer;
        const char *lines;
    };
    const Case cases[] = {
        { "order with its header", TD010Proc::SrcJchDnpy, 0, "000001", "2" },
        { "order, lines only", TD010Proc::SrcJchDnpy, 1, "000003", "2" },
        { "purchase order", TD010Proc::SrcHtchDnpy, 0, "000003", "1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto e = estimateOfThreeLines();
        QString err;
        ASSERT_EQ(e->CopyFrom(c.source, c.range, c.source == TD010Proc::SrcJchDnpy ? 3 : 5, 1, err, 0), 0)
            << err.toStdString();
        EXPECT_EQ(Head(*e, 2036), QString::fromLatin1(c.lines));
        EXPECT_EQ(Head(*e, 1041), QString::fromLatin1(c.customer));
        EXPECT_EQ(Line(*e, 2, 18022), QString());
        if (c.source == TD010Proc::SrcJchDnpy) {
            EXPECT_EQ(Line(*e, 0, 18023), QString(15, QChar(0x6025)));
        }
        ASSERT_EQ(Save(*e, true), QString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM MtsmrMs WHERE iMtsmrEDPNo = ?"),
                      { qlonglong(e->GetHeadData(0).toLong()) })
                      .toInt(),
            QString::fromLatin1(c.lines).toInt());
    }
}

// Another estimate copied into a stored one keeps the number and the date.
TEST_F(D010CopyTest, FromAnotherEstimateIntoAStoredOne)
{
    auto p = makeEstimate();
    const long source = savedEstimate(*p, "20240401");
    auto e = estimateOfThreeLines();
    ASSERT_EQ(Commit(*e, 18002, 0, 0, QStringLiteral("20240405")), QString());
    ASSERT_EQ(Save(*e, true), QString());
    const long target = e->GetHeadData(0).toLong();
    const QString number = Head(*e, 18001);
    QString err;
    ASSERT_EQ(e->ReadDnpy(target, err), 1);
    ASSERT_EQ(e->CopyFromMtsmr(0, source, 0, err, 0), 0) << err.toStdString();
    EXPECT_EQ(Head(*e, 2036), QStringLiteral("1"));
    EXPECT_EQ(Head(*e, 1041), QStringLiteral("000001"));
    EXPECT_EQ(Head(*e, 18001), number);
    EXPECT_EQ(Head(*e, 18002), QStringLiteral("20240405"));
    ASSERT_EQ(Save(*e, false), QString());
    EXPECT_EQ(count("Mtsmr"), 2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM MtsmrMs WHERE iMtsmrEDPNo = ?"), { qlonglong(target) })
            .toInt(),
        1);
    // A source that does not exist stops at step 1.
    EXPECT_EQ(e->CopyFromMtsmr(0, 99, 0, err, 0), 1);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
}

// --- presets, lines, settings, search patterns, edition

TEST_F(D010ProcTest, PresetRecordRoundTrip)
{
    auto p = makeEstimate();
    ASSERT_EQ(
        TypeSlip(*p, { { 1041, "000001" }, { 18003, "事務用品一式" } },
            { { { 18022, "1" }, { 1013, "B0001" }, { 1087, "2" } }, { { 18022, "9" }, { 1014, "見出し" } } }),
        QString());
    QStringList record;
    p->SetOkimariData(record);
    ASSERT_EQ(record.size(), TD010Proc::kOkmrSlots);
    EXPECT_EQ(record.at(0), QStringLiteral("1"));
    EXPECT_EQ(record.at(7), QStringLiteral("000001"));
    EXPECT_EQ(record.at(16), QStringLiteral("事務用品一式"));
    EXPECT_EQ(record.at(50), QStringLiteral("2"));
    EXPECT_EQ(record.at(53 + 5), QStringLiteral("B0001"));
    // A heading line carries its text only.
    EXPECT_EQ(record.at(53 + 38 + 6), QStringLiteral("見出し"));

    auto q = makeEstimate();
    QString err;
    ASSERT_EQ(q->NewDnpy(err), 1);
    const QString number = Head(*q, 18001);
    ASSERT_EQ(q->PasteOkimari(record, 1, 0, err), 1);
    ASSERT_EQ(q->PasteOkimari(record, 1, 1, err), 0) << err.toStdString();
    EXPECT_EQ(Head(*q, 1041), QStringLiteral("000001"));
    EXPECT_EQ(Head(*q, 18003), QStringLiteral("事務用品一式"));
    EXPECT_EQ(Head(*q, 18001), number);
    EXPECT_EQ(Line(*q, 0, 2026), QStringLiteral("4800"));
    EXPECT_EQ(Head(*q, 2036), QStringLiteral("2"));
    EXPECT_TRUE(q->IsKbnOver8After(0));
    EXPECT_FALSE(q->IsKbnOver8After(1));
    // More than 99 lines are refused before anything is laid over.
    record[50] = QStringLiteral("100");
    EXPECT_EQ(q->PasteOkimari(record, 1, 1, err), 2);
    EXPECT_EQ(err, QStringLiteral("1000N_MEISAI_99_OVER"));
    EXPECT_EQ(Head(*q, 2036), QStringLiteral("2"));
}

TEST_F(D010ProcTest, SettingsOfFunctionFiveAndTheLastSavedDate)
{
    auto p = makeEstimate();
    const long edp = savedEstimate(*p, "20240412");
    QString err;
    ASSERT_EQ(p->ReadKinouStt(err), 1) << err.toStdString();
    const std::pair<long, int> slots[]
        = { { 4031, 11 }, { 4032, 13 }, { 4033, 14 }, { 4034, 15 }, { 4035, 16 }, { 4037, 18 } };
    for (const auto &[code, slot] : slots)
        p->SetKinouStt(code, QString::number(slot % 3 + 1));
    ASSERT_EQ(p->ReadDnpy(edp, err), 1);
    ASSERT_EQ(Commit(*p, 1087, 1, 0, QStringLiteral("3"), 0), QString());
    ASSERT_EQ(Save(*p, false), QString());
    ASSERT_EQ(p->HozonKinouStt(0, err), 1) << err.toStdString();
    const auto slot = [&](int n) {
        return scalar(
            QStringLiteral("SELECT cSttAtai FROM UserKinouStt WHERE iUserCd = 1 AND iKinouSttNo = 5 AND "
                           "iSlotNo = ?"),
            { n })
            .toString();
    };
    for (const auto &[code, s] : slots) {
        SCOPED_TRACE(code);
        EXPECT_EQ(slot(s), QString::number(s % 3 + 1));
    }
    EXPECT_EQ(slot(5), QStringLiteral("20240412"));
}

TEST_F(D010ProcTest, SearchPatternsAndTheirSequence)
{
    auto p = makeEstimate();
    QString err, name;
    long code = 0;
    EXPECT_FALSE(p->ReadKensakuPtn(code, name, err));
    EXPECT_EQ(err, QStringLiteral("sequence"));
    ASSERT_TRUE(p->OpenKensakuPtn(err)) << err.toStdString();
    EXPECT_FALSE(p->OpenKensakuPtn(err));
    EXPECT_EQ(err, QStringLiteral("sequence"));
    QList<long> codes;
    while (p->ReadKensakuPtn(code, name, err))
        codes << code;
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
    const QList<long> shown = [&] {
        QList<long> out;
        QSqlQuery q(db());
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT iKmkCd FROM Kmk WHERE iKmkKb = 20 AND iHyj = 1 ORDER BY iKmkCd")));
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }();
    EXPECT_EQ(codes, shown);
    ASSERT_TRUE(p->CloseKensakuPtn(err));
    EXPECT_FALSE(p->CloseKensakuPtn(err));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(p->ExistKmkCd(shown.first()));
    EXPECT_FALSE(p->ExistKmkCd(1041));
}

// The consumer edition's estimate: a consumer, a staff class, a product
// line and a free product text, stored in the consumer columns (the
// customer, staff and product numbers stay 0), read back, changed and copied.
TEST_F(D010ProcTest, ConsumerEstimateStoredWithItsConsumer)
{
    addConsumerMasters();
    auto p = makeConsumerEstimate();
    ASSERT_EQ(TypeSlip(*p, { { 1041, "K01" }, { 1009, "7" } },
                  { { { 18022, "1" }, { 1013, "C0001" }, { 1087, "2" } },
                      { { 18022, "1" }, { 1013, " 出張設置作業 " }, { 1087, "1" }, { 1088, "5000" } } }),
        QString());
    EXPECT_EQ(Head(*p, 1041), QStringLiteral("K01"));
    EXPECT_EQ(Head(*p, 1042), QStringLiteral("山田 花子"));
    EXPECT_EQ(Head(*p, 1009), QStringLiteral("0007"));
    // A product's code takes the product; any other text stays as typed.
    EXPECT_EQ(Line(*p, 0, 1014), QStringLiteral("緑茶ティーバッグ 50袋"));
    EXPECT_EQ(Line(*p, 0, 2026), QStringLiteral("1600"));
    EXPECT_EQ(Line(*p, 0, 1012), QStringLiteral("5")); // the reduced class
    EXPECT_EQ(Line(*p, 1, 1013), QStringLiteral("出張設置作業"));
    EXPECT_EQ(Line(*p, 1, 1014), QString());
    EXPECT_EQ(Line(*p, 1, 2026), QStringLiteral("5000"));
    const QStringList totals = totalsOf(*p);
    ASSERT_EQ(Save(*p, true), QString());
    const long edp = p->GetHeadData(0).toLong();
    ASSERT_GT(edp, 0);

    EXPECT_EQ(columns("SELECT iTkskEDPNo, iMtsmrNInt2, cTkskNm, iJshTntshEDPNo, iMtsmrNKb1 FROM Mtsmr WHERE "
                      "iMtsmrEDPNo = ?",
                  edp),
        QStringList({ "0", "7", "山田 花子", "0", "901" }));
    EXPECT_EQ(columns("SELECT iShhnEDPNo, cMtsmrMsNChr1, cShhnNm FROM MtsmrMs WHERE iMtsmrEDPNo = ? ORDER BY "
                      "iMtsmrMsNo",
                  edp),
        QStringList({ "0", "C0001", "緑茶ティーバッグ 50袋", "0", "出張設置作業", "" }));

    auto q = makeConsumerEstimate();
    QString err;
    ASSERT_EQ(q->ReadDnpy(edp, err), 1) << err.toStdString();
    EXPECT_EQ(Head(*q, 1041), QStringLiteral("K01"));
    EXPECT_EQ(Head(*q, 1009), QStringLiteral("0007"));
    EXPECT_EQ(Line(*q, 0, 1013), QStringLiteral("C0001"));
    EXPECT_EQ(Line(*q, 1, 1013), QStringLiteral("出張設置作業"));
    EXPECT_EQ(totalsOf(*q), totals);

    // Changed: the free text becomes a product, the staff class goes.
    ASSERT_EQ(Commit(*q, 1013, 1, 1, QStringLiteral("B0001"), 0), QString());
    EXPECT_EQ(Line(*q, 1, 1014), QStringLiteral("電卓 12桁"));
    ASSERT_EQ(Commit(*q, 1009, 0, 0, QStringLiteral(""), 0), QString());
    ASSERT_EQ(Save(*q, false), QString());
    EXPECT_EQ(columns("SELECT iMtsmrNKb1, iMtsmrNInt2 FROM Mtsmr WHERE iMtsmrEDPNo = ?", edp),
        QStringList({ "0", "7" }));
    EXPECT_EQ(columns("SELECT cMtsmrMsNChr1 FROM MtsmrMs WHERE iMtsmrEDPNo = ? ORDER BY iMtsmrMsNo", edp),
        QStringList({ "C0001", "B0001" }));

    // A copy of it into a new consumer estimate keeps the consumer and the texts.
    auto c = makeConsumerEstimate();
    ASSERT_EQ(c->NewDnpy(err), 1) << err.toStdString();
    ASSERT_EQ(c->CopyFromMtsmr(0, edp, 1, err, 0), 0) << err.toStdString();
    EXPECT_EQ(Head(*c, 1041), QStringLiteral("K01"));
    EXPECT_EQ(Line(*c, 0, 1013), QStringLiteral("C0001"));
    EXPECT_EQ(Line(*c, 1, 1013), QStringLiteral("B0001"));
}

// What the consumer edition's estimate refuses, and the ordinary edition's
// refusal of a consumer: each with its message, nothing stored.
TEST_F(D010ProcTest, ConsumerEstimateRefusals)
{
    addConsumerMasters();
    struct Case {
        const char *name;
        bool consumer;
        long code;
        short flag;
        const char *text;
        const char *message;
    };
    // clang-format off
    const Case cases[] = {
        { "consumer that does not exist",     true,  1041, 0, "K99",    "0-12-Z301E_KKYAK_NOTFOUND" },
        { "a customer is no consumer",        true,  1041, 0, "000001", "0-12-Z301E_KKYAK_NOTFOUND" },
        { "staff class that does not exist",  true,  1009, 0, "0099",   "0-20-Z301E_MSTKBN_NOTFOUND" },
        { "a staff member is no staff class", true,  1009, 0, "0001",   "0-20-Z301E_MSTKBN_NOTFOUND" },
        { "a consumer is no customer",        false, 1041, 0, "K01",    "0-12-Z301E_TKSK_NOTFOUND" },
        { "a text is no product",             false, 1013, 1, "出張設置作業", "1-3-Z301E_SHHN_NOTFOUND" },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = c.consumer ? makeConsumerEstimate() : makeEstimate();
        QString err;
        ASSERT_EQ(p->NewDnpy(err), 1) << err.toStdString();
        ASSERT_EQ(Commit(*p, 18022, 1, 0, QStringLiteral("1")), QString());
        EXPECT_EQ(Commit(*p, c.code, c.flag, 0, QString::fromUtf8(c.text)), QString::fromLatin1(c.message));
    }
    // A consumer estimate without a consumer, and a free text over its 40
    // bytes: the save is refused.
    auto p = makeConsumerEstimate();
    ASSERT_EQ(
        TypeSlip(*p, {}, { { { 18022, "1" }, { 1013, "ABC" }, { 1087, "1" }, { 1088, "10" } } }), QString());
    EXPECT_EQ(Save(*p, true), QStringLiteral("0-12-Z301E_KKYAK_REQUIRED"));
    ASSERT_EQ(Commit(*p, 1041, 0, 0, QStringLiteral("K01")), QString());
    p->SetData(1013, 1, 0, QString(21, QChar(0x898B)));
    EXPECT_EQ(Save(*p, true), QStringLiteral("1-3-Z301E_LENGTH_OVER"));
    EXPECT_EQ(count("Mtsmr"), 0);
    EXPECT_EQ(count("MtsmrMs"), 0);
}

// A consumer has no tax handling and no prices of its own: a consumer whose
// code reads as a customer's code and whose number is a customer's
// (consumer "1" of number 1, customer 000001) never lends it the customer's
// handling (for a preset line, for the blank-line test) or own price.
TEST_F(D010ProcTest, ConsumerTakesNothingOfACustomer)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Kkyak (iKkyakEDPNo, cKkyakCd, cKkyakNm) VALUES (1, '1', "
                                    "'鈴木 一郎')")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTkskNInt1 = 3 WHERE cTkskCd = '000001'")));
    const QString productKb
        = scalar(QStringLiteral("SELECT iHnbjTaxKb FROM Shhn WHERE cShhnCd = 'C0001'")).toString();
    ASSERT_NE(productKb, QStringLiteral("3"));
    auto p = makeConsumerEstimate();
    QString err;
    ASSERT_EQ(p->NewDnpy(err), 1) << err.toStdString();
    ASSERT_EQ(Commit(*p, 1041, 0, 0, QStringLiteral("1")), QString());
    ASSERT_EQ(Head(*p, 1042), QStringLiteral("鈴木 一郎"));
    EXPECT_EQ(p->GetTaxKb(0, QStringLiteral("C0001"), Head(*p, 1041)), productKb);
    p->SetData(18022, 1, 0, QStringLiteral("1"));
    p->SetData(1129, 1, 0, QStringLiteral("3"));
    EXPECT_FALSE(p->IsEmptyLine(0));
    // Customer 000001 buys pens at its own price of 100; the consumer at the list price.
    const QString listPrice
        = scalar(QStringLiteral("SELECT mHnbTnk1 FROM Shhn WHERE cShhnCd = 'A0001'")).toString();
    ASSERT_NE(slipmath::value(listPrice), slipmath::value(QStringLiteral("100")));
    p->SetData(1129, 1, 0, QString());
    ASSERT_EQ(Commit(*p, 1013, 1, 0, QStringLiteral("A0001")), QString());
    EXPECT_EQ(slipmath::text(slipmath::value(Line(*p, 0, 1088))), slipmath::text(slipmath::value(listPrice)));
}

// The tax table of a window holds ten rows, however many the table has.
TEST_F(D010ProcTest, TaxTableStopsAtTenRows)
{
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO Tax (iTaxRateKbCd, iTaxGrpCd, cTaxKbNm, iTaxRateKaiseiKshDay, "
                                "iTaxRateKaiseiShryDay, mTaxRate) VALUES (?, 1, ?, 20300101, 0, 0.1)"),
                { 20 + i, QStringLiteral("将来%1").arg(i) }));
    }
    auto p = makeEstimate();
    QStringList names;
    QList<StTaxTable> table;
    QString err;
    ASSERT_EQ(p->ReadTaxTable(&names, table, err), 1) << err.toStdString();
    EXPECT_EQ(table.size(), TSlipProc::kTaxTableRows);
    EXPECT_EQ(names.size(), TSlipProc::kTaxTableRows);
}

// Edition "4": consumers of Kkyak, the staff field a class of item 18024.
TEST_F(D010ProcTest, ConsumerEditionLookUps)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Kkyak (iKkyakEDPNo, cKkyakCd, cKkyakNm) VALUES (7, 'K01', "
                                    "'山田 花子')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cMstKbnNm) VALUES "
                                    "(901, 18024, '0007', '店長')")));
    auto p = makeEstimate();
    struct Case {
        const char *edition;
        long customer; // EDP number of the consumer K01
        const char *formatted; // customer code "1" as the look-ups bind it
    };
    const Case cases[] = {
        { "", 0, "000001" },
        { "4", 7, "1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edition);
        p->SetEditionCd(QString::fromLatin1(c.edition));
        EXPECT_EQ(p->ConsumerEdition(), c.customer != 0);
        EXPECT_EQ(p->GetTkskEDPNo(QStringLiteral("K01")), c.customer);
        QString out;
        EXPECT_EQ(p->FormatSqlCd(QStringLiteral("1"), 1041, out, false), QString::fromLatin1(c.formatted));
    }
    p->SetEditionCd(QStringLiteral("4"));
    EXPECT_EQ(p->GetTntshNm(QStringLiteral("7")), QStringLiteral("店長"));
    // The ship-to names stay those of Hsssk in every edition.
    EXPECT_EQ(p->GetHssskNm(QStringLiteral("1")), QStringLiteral("株式会社山田商店 第二倉庫"));
    p->SetEditionCd(QString());
    EXPECT_NE(p->GetTntshNm(QStringLiteral("7")), QStringLiteral("店長"));
}
