// The order's logic object and backlog on the sample company: orders saved,
// sales slips taken from them lowering the open quantities, changed and
// deleted giving them back, over-drawing refused (also by a second window
// saving against the same order), the order's own save keeping what was
// delivered, and an integrity run of random saves, changes and deletes.

#include "tests/daily/D040/SlipProcTyping.h"

#include "daily/D010/D010proc.h"
#include "daily/D020/D020proc.h"
#include "platform/bizobj/TqcomUrgDnpy.h"

#include <QSqlQuery>

#include <memory>
#include <random>
#include <tuple>

namespace
{

using sliptyping::Commit;
using sliptyping::Head;
using sliptyping::Item;
using sliptyping::Line;
using sliptyping::Save;
using sliptyping::TypeSlip;

// An order line a sales line takes from: order line number, quantity and
// the sales line's product.
struct Take {
    int orderLine;
    const char *qty;
    const char *product = "A0001";
};

class D020ProcTest : public D040ProcEnv
{
protected:
    static std::unique_ptr<TD020Proc> makeOrder()
    {
        auto p = std::make_unique<TD020Proc>();
        EXPECT_EQ(p->Init(), 1);
        p->JchDnpyObject()->engine().setToday(kToday);
        return p;
    }

    // A saved order of customer 000001, one product line of A0001 per
    // quantity; its EDP number.
    long savedOrder(const QStringList &quantities)
    {
        auto p = makeOrder();
        QList<QList<Item>> lines;
        QList<QByteArray> texts;
        for (const QString &q : quantities)
            texts.append(q.toUtf8());
        for (const QByteArray &q : std::as_const(texts))
            lines.append({ { 19007, "1" }, { 1013, "A0001" }, { 1087, q.constData() } });
        EXPECT_EQ(TypeSlip(*p, { { 1041, "000001" } }, lines), QString());
        EXPECT_EQ(Save(*p, true), QString());
        return p->GetHeadData(0).toLong();
    }

    // A new sales slip with one product line per take, each linked to its
    // order line as the order take-over links it; the save's error.
    QString salesFrom(TD040Proc &s, long order, const QList<Take> &takes)
    {
        QList<QList<Item>> lines;
        for (const Take &t : takes)
            lines.append({ { 20014, "1" }, { 1013, t.product }, { 1087, t.qty } });
        EXPECT_EQ(TypeSlip(s, { { 1041, "000001" } }, lines), QString());
        for (int row = 0; row < takes.size(); ++row)
            link(s, row, order, takes.at(row).orderLine);
        return Save(s, true);
    }

    static void link(TD040Proc &s, int row, long order, int orderLine)
    {
        s.SetMeisaiData(row, s.OrderLinkSlot(), QString::number(order));
        s.SetData(19045, 1, row, QString::number(orderLine));
    }

    // A column of an order's lines in line order, as the row server renders it.
    QStringList orderColumn(long order, const char *column)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT %1 FROM JchDnpyMs WHERE iJchEDPNo = ? ORDER BY iJchMsNo")
                      .arg(QLatin1StringView(column)));
        q.addBindValue(qlonglong(order));
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next())
            out.append(QString::number(q.value(0).toDouble()));
        return out;
    }
    QStringList openOf(long order) { return orderColumn(order, "mJchZanSry"); }
    // The shipped marks (2006) of an order's lines and of its header.
    QStringList marksOf(long order)
    {
        QStringList marks = orderColumn(order, "iHssZumi");
        marks.prepend(
            scalar(QStringLiteral("SELECT iHssZumi FROM JchDnpy WHERE iJchEDPNo = ?"), { qlonglong(order) })
                .toString());
        return marks;
    }
    int stateOf(long order)
    {
        return scalar(
            QStringLiteral("SELECT iJchJoutai FROM JchDnpy WHERE iJchEDPNo = ?"), { qlonglong(order) })
            .toInt();
    }
    QString stampOf(long order)
    {
        return scalar(
            QStringLiteral("SELECT dLstUpdDay FROM JchDnpy WHERE iJchEDPNo = ?"), { qlonglong(order) })
            .toString();
    }
};

} // namespace

// --- the order itself

// An order typed and saved takes the next number of its counter and its EDP
// number, stores its lines with everything open, and a second reading user
// who saves after a change of the first is told so.
TEST_F(D020ProcTest, AnOrderIsNumberedStoredAndGuardedAgainstAnotherUser)
{
    const long order = savedOrder({ "3", "2" });
    ASSERT_GT(order, 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cJchDnpyNo FROM JchDnpy WHERE iJchEDPNo = ?"), { qlonglong(order) })
            .toString(),
        QStringLiteral("000001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 102")).toLongLong(), order);
    EXPECT_EQ(openOf(order), QStringList({ "3", "2" }));
    EXPECT_EQ(stateOf(order), 1);

    auto first = makeOrder();
    auto second = makeOrder();
    QString err;
    ASSERT_EQ(first->ReadDnpy(order, err), 1);
    ASSERT_EQ(second->ReadDnpy(order, err), 1);
    ASSERT_EQ(Commit(*first, 1087, 1, 0, QStringLiteral("4")), QString());
    ASSERT_EQ(Save(*first, false), QString());
    EXPECT_EQ(openOf(order), QStringList({ "4", "2" }));
    login(2);
    ASSERT_EQ(Commit(*second, 1087, 1, 1, QStringLiteral("9")), QString());
    EXPECT_EQ(Save(*second, false), QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER"));
    ASSERT_EQ(first->DeleteDnpy(1, err), 1) << err.toStdString();
    ASSERT_EQ(first->DeleteDnpy(0, err), 1) << err.toStdString();
    EXPECT_EQ(second->DeleteDnpy(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
    EXPECT_EQ(count("JchDnpyMs"), 0);
}

// Bad input on an order: each refused with the order's message, nothing written.
TEST_F(D020ProcTest, BadInputIsRefusedAndNothingIsWritten)
{
    auto p = makeOrder();
    QString err;
    ASSERT_EQ(p->NewDnpy(err), 1);
    ASSERT_EQ(Commit(*p, 1041, 0, 0, QStringLiteral("000001")), QString());
    ASSERT_EQ(Commit(*p, 19007, 1, 0, QStringLiteral("1")), QString());
    ASSERT_EQ(Commit(*p, 1013, 1, 0, QStringLiteral("B0001")), QString());
    // clang-format off
    sliptyping::ExpectRefusals(*p, {
        {"customer that does not exist", 1041, 0, "999999", "0-9-Z302E_TKSK_NOTFOUND", "000001"},
        {"date that is no date", 19002, 0, "20240231", "0-3-Z302E_DATE_INVALID", "20240415"},
        {"product that does not exist", 1013, 1, "ZZZZ", "1-7-Z302E_SHHN_NOTFOUND", "B0001"},
    });
    // clang-format on
    // A memo over its 60 bytes is refused at the save.
    ASSERT_EQ(Commit(*p, 19006, 0, 0, QString(31, QChar(0x898B))), QString());
    EXPECT_EQ(Save(*p, true), QStringLiteral("0-20-Z302E_LENGTH_OVER"));
    ASSERT_EQ(Commit(*p, 19006, 0, 0, QString(30, QChar(0x898B))), QString());
    // Amounts beyond the decimals' range: never an exception, the save is refused.
    for (const char *qty : { "99999999999999999", "999999999999999999999999999" }) {
        SCOPED_TRACE(qty);
        (void)Commit(*p, 1087, 1, 0, QString::fromLatin1(qty));
        const QString refused = Save(*p, true);
        EXPECT_TRUE(refused.contains(QStringLiteral("Z302E_OVERFLOW"))
            || refused.contains(QStringLiteral("Z302E_NUMBER_INVALID")))
            << refused.toStdString();
    }
    EXPECT_EQ(count("JchDnpy"), 0);
    EXPECT_EQ(count("JchDnpyMs"), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 102")).toInt(), 0);
}

// The line tests the window redraws by: a discount line (kind 2) follows
// the line above it, within the lines in use only.
TEST_F(D020ProcTest, ALineThatFollowsTheOneAbove)
{
    auto p = makeOrder();
    ASSERT_EQ(TypeSlip(*p, { { 1041, "000001" } },
                  { { { 19007, "1" }, { 1013, "A0001" }, { 1087, "3" } }, { { 19007, "2" }, { 2026, "100" } },
                      { { 19007, "1" }, { 1013, "B0001" }, { 1087, "1" } } }),
        QString());
    ASSERT_EQ(Head(*p, 2036), QStringLiteral("3"));
    const long expected[] = { 1, 0, 0, 0 };
    for (long row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(p->CheckNextMeisaiKbn(row), expected[row]);
    }
    EXPECT_EQ(p->CheckNextMeisaiKbn(98), 0);
}

// The orders in date order and, by setting 4032 of function 6, in number
// order; a move past the last order fails and leaves the key as it was.
TEST_F(D020ProcTest, NavigationFollowsTheSettingAndAFailedMoveKeepsTheKey)
{
    auto p = makeOrder();
    QList<long> orders;
    for (const char *day : { "20240412", "20240410", "20240411" }) {
        QString err;
        ASSERT_EQ(TypeSlip(*p, { { 1041, "000001" }, { 19002, day } },
                      { { { 19007, "1" }, { 1013, "A0001" }, { 1087, "1" } } }),
            QString());
        ASSERT_EQ(Save(*p, true), QString());
        orders.append(p->GetHeadData(0).toLong());
    }
    auto walk = [&](long edp, QString number, long date) {
        QList<long> seen { edp };
        QString err;
        while (p->MoveNextKey(edp, number, err, date) == 1)
            seen.append(edp);
        return std::make_tuple(seen, edp, number, date);
    };
    QString err;
    ASSERT_EQ(p->ReadKinouStt(err), 1) << err.toStdString();
    const auto [byDate, lastEdp, lastNo, lastDay] = walk(orders[1], QStringLiteral("000002"), 20240410);
    EXPECT_EQ(byDate, QList<long>({ orders[1], orders[2], orders[0] }));
    // The failed move past the last order left its key.
    EXPECT_EQ(lastEdp, orders[0]);
    EXPECT_EQ(lastNo, QStringLiteral("000001"));
    EXPECT_EQ(lastDay, 20240412);

    p->SetKinouStt(4032, QStringLiteral("2"));
    const auto [byNumber, e, n, d] = walk(orders[0], QStringLiteral("000001"), 20240412);
    EXPECT_EQ(byNumber, orders);
}

// The settings of function 6 keep the sales slip's places; the date of the
// last saved order moves only with a save that went through.
TEST_F(D020ProcTest, SettingsOfFunctionSixAndTheLastSavedDate)
{
    const long order = savedOrder({ "1" });
    auto p = makeOrder();
    QString err;
    ASSERT_EQ(p->ReadKinouStt(err), 1) << err.toStdString();
    const std::pair<long, int> slots[] = { { 4031, 12 }, { 4032, 13 }, { 4033, 14 }, { 4035, 16 } };
    for (const auto &[code, slot] : slots)
        p->SetKinouStt(code, QString::number(slot % 3 + 1));
    ASSERT_EQ(p->ReadDnpy(order, err), 1);
    ASSERT_EQ(Commit(*p, 1087, 1, 0, QStringLiteral("3"), 0), QString());
    ASSERT_EQ(Save(*p, false), QString());
    ASSERT_EQ(p->HozonKinouStt(0, err), 1) << err.toStdString();
    const auto slot = [&](int n) {
        return scalar(
            QStringLiteral("SELECT cSttAtai FROM UserKinouStt WHERE iUserCd = 1 AND iKinouSttNo = 6 AND "
                           "iSlotNo = ?"),
            { n })
            .toString();
    };
    for (const auto &[code, s] : slots) {
        SCOPED_TRACE(code);
        EXPECT_EQ(slot(s), QString::number(s % 3 + 1));
    }
    EXPECT_EQ(slot(5), QString::number(kToday));

    // Another window changes the order; this one's save fails and its date stays.
    auto other = makeOrder();
    ASSERT_EQ(other->ReadDnpy(order, err), 1);
    ASSERT_EQ(p->ReadDnpy(order, err), 1);
    ASSERT_EQ(Commit(*other, 1087, 1, 0, QStringLiteral("4"), 0), QString());
    ASSERT_EQ(Save(*other, false), QString());
    ASSERT_EQ(Commit(*p, 19002, 0, 0, QStringLiteral("20240420"), 0), QString());
    EXPECT_EQ(Save(*p, false), QStringLiteral("0-0-Z000E_CHANGE_ANOTHERPROC"));
    ASSERT_EQ(p->HozonKinouStt(0, err), 1) << err.toStdString();
    EXPECT_EQ(slot(5), QString::number(kToday));
}

// --- a sales slip taken from an order

// The sales window's take-over of an order links every line with something
// open; its save lowers the open quantities, a change adjusts them and a
// delete gives them back, with the order's state following.
TEST_F(D020ProcTest, TakeOverSaveChangeAndDeleteMoveTheOpenQuantities)
{
    const long order = savedOrder({ "10", "5" });
    EXPECT_EQ(openOf(order), QStringList({ "10", "5" }));
    EXPECT_EQ(stateOf(order), 1);

    QString err;
    ASSERT_EQ(proc->NewDnpy(err), 1) << err.toStdString();
    int step = 0;
    do
        step = proc->PasteJyutyu(order, 1, err, step);
    while (step != 0 && step < 4);
    ASSERT_EQ(step, 0) << err.toStdString();
    ASSERT_EQ(Line(*proc, 0, 1087), QStringLiteral("10"));
    ASSERT_EQ(Line(*proc, 1, 19045), QStringLiteral("2"));
    ASSERT_EQ(Commit(*proc, 1087, 1, 0, QStringLiteral("4")), QString());
    ASSERT_EQ(Save(*proc, true), QString());
    const long sales = proc->GetHeadData(0).toLong();
    EXPECT_EQ(openOf(order), QStringList({ "6", "0" }));
    EXPECT_EQ(orderColumn(order, "mUrgZumiSry"), QStringList({ "4", "5" }));
    EXPECT_EQ(stateOf(order), 2);
    // Shipped marks: the header's, then the lines'; the second line is delivered in full.
    EXPECT_EQ(marksOf(order), QStringList({ "0", "0", "1" }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT iRnkSkKb FROM JchDnpy WHERE iJchEDPNo = ?"), { qlonglong(order) })
                  .toInt(),
        1);

    ASSERT_EQ(proc->ReadDnpy(sales, err), 1) << err.toStdString();
    ASSERT_EQ(Commit(*proc, 1087, 1, 0, QStringLiteral("10")), QString());
    ASSERT_EQ(Save(*proc, false), QString());
    EXPECT_EQ(openOf(order), QStringList({ "0", "0" }));
    EXPECT_EQ(stateOf(order), 3);
    EXPECT_EQ(marksOf(order), QStringList({ "1", "1", "1" }));

    // The order's own save renews the marks: a line ordered up is open again.
    auto o = makeOrder();
    ASSERT_EQ(o->ReadDnpy(order, err), 1) << err.toStdString();
    ASSERT_EQ(Commit(*o, 1087, 1, 0, QStringLiteral("12")), QString());
    ASSERT_EQ(Save(*o, false), QString());
    EXPECT_EQ(marksOf(order), QStringList({ "0", "0", "1" }));
    EXPECT_EQ(stateOf(order), 2);
    ASSERT_EQ(o->ReadDnpy(order, err), 1) << err.toStdString();
    ASSERT_EQ(Commit(*o, 1087, 1, 0, QStringLiteral("10")), QString());
    ASSERT_EQ(Save(*o, false), QString());
    EXPECT_EQ(marksOf(order), QStringList({ "1", "1", "1" }));

    ASSERT_EQ(proc->ReadDnpy(sales, err), 1) << err.toStdString();
    ASSERT_EQ(proc->DeleteDnpy(1, err), 1) << err.toStdString();
    ASSERT_EQ(proc->DeleteDnpy(0, err), 1) << err.toStdString();
    EXPECT_EQ(openOf(order), QStringList({ "10", "5" }));
    EXPECT_EQ(stateOf(order), 1);
    EXPECT_EQ(marksOf(order), QStringList({ "0", "0", "0" }));
}

// Taking more than is open, another product than the order line's or an
// order line that does not exist is refused with the sales slip's message
// at the line, already by the check pass, and nothing of the slip or the
// order is written.
TEST_F(D020ProcTest, OverDrawingIsRefusedAndWritesNothing)
{
    struct Case {
        const char *name;
        QList<Take> takes;
        const char *error;
    };
    // clang-format off
    const Case cases[] = {
        {"one line above the open quantity", {{1, "11"}}, "1-20-Z303E_JCHZAN_OVER"},
        {"two lines of one order line above it together", {{1, "6"}, {1, "5"}}, "1-20-Z303E_JCHZAN_OVER"},
        {"an order line that does not exist", {{7, "1"}}, "1-7-Z303E_JCH_NOTFOUND"},
        {"another product than the order line's", {{1, "1", "B0001"}}, "1-9-Z303E_JCH_SHHN_DIFF"},
        {"a line of another product besides a good one", {{1, "1"}, {1, "1", "B0001"}},
         "2-9-Z303E_JCH_SHHN_DIFF"},
    };
    // clang-format on
    const long order = savedOrder({ "10" });
    const QString stamp = stampOf(order);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = makeProc();
        EXPECT_EQ(salesFrom(*s, order, c.takes), QString::fromLatin1(c.error));
        // The check pass alone says so.
        QString err;
        EXPECT_EQ(s->HozonNew(1, err), 0);
        EXPECT_EQ(err, QString::fromLatin1(c.error));
        EXPECT_EQ(count("UrgDnpy"), 0);
        EXPECT_EQ(openOf(order), QStringList({ "10" }));
        EXPECT_EQ(stampOf(order), stamp);
    }

    // A change above the open quantity is refused the same way; the stored slip stays.
    ASSERT_EQ(salesFrom(*proc, order, { { 1, "4" } }), QString());
    const long sales = proc->GetHeadData(0).toLong();
    QString err;
    ASSERT_EQ(proc->ReadDnpy(sales, err), 1);
    ASSERT_EQ(Commit(*proc, 1087, 1, 0, QStringLiteral("12")), QString());
    EXPECT_EQ(Save(*proc, false), QStringLiteral("1-20-Z303E_JCHZAN_OVER"));
    EXPECT_EQ(proc->HozonUpd(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("1-20-Z303E_JCHZAN_OVER"));
    // What the stored slip took counts as open for its own change.
    ASSERT_EQ(Commit(*proc, 1087, 1, 0, QStringLiteral("10")), QString());
    EXPECT_EQ(proc->HozonUpd(1, err), 1) << err.toStdString();
    ASSERT_EQ(Commit(*proc, 1087, 1, 0, QStringLiteral("12")), QString());
    EXPECT_EQ(openOf(order), QStringList({ "6" }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { qlonglong(sales) })
                  .toDouble(),
        4.0);
}

// A sales slip drawing on more order lines than one statement takes: 40
// lines of one order and 5 of another, one order line named by two lines
// (netted), lines sold in full. The open quantities, the shipped marks and
// the states follow every line through the save, a change of lines at both
// ends and the delete; an over-draw by the last line is refused.
TEST_F(D020ProcTest, ASlipOfManyOrderLinesDrawsEachOfThem)
{
    const long big = savedOrder(QStringList(40, QStringLiteral("10")));
    const long small = savedOrder(QStringList(5, QStringLiteral("4")));
    struct Take {
        long order;
        int orderLine;
        int qty;
    };
    QList<Take> takes;
    for (int n = 1; n <= 40; ++n)
        takes.append({ big, n, n % 10 == 0 ? 10 : n % 4 + 1 });
    for (int n = 1; n <= 5; ++n)
        takes.append({ small, n, 4 });
    takes.append({ big, 2, 3 }); // order line 2 a second time
    // The open quantities the takes leave, by order.
    const auto open = [&](long order, int lines, int from) {
        QStringList out(lines, QString::number(from));
        for (const Take &t : std::as_const(takes)) {
            if (t.order == order)
                out[t.orderLine - 1] = QString::number(out[t.orderLine - 1].toInt() - t.qty);
        }
        return out;
    };
    const auto typed = [&](TD040Proc &s) {
        QList<QList<Item>> lines;
        QList<QByteArray> qty;
        for (const Take &t : std::as_const(takes))
            qty.append(QByteArray::number(t.qty));
        for (const QByteArray &q : std::as_const(qty))
            lines.append({ { 20014, "1" }, { 1013, "A0001" }, { 1087, q.constData() } });
        EXPECT_EQ(TypeSlip(s, { { 1041, "000001" } }, lines), QString());
        for (int row = 0; row < takes.size(); ++row)
            link(s, row, takes.at(row).order, takes.at(row).orderLine);
    };

    // Over-drawn by its last line (order line 2: 3 + 8 of 10), refused at
    // the first line naming that order line.
    takes.last().qty = 8;
    auto refused = makeProc();
    typed(*refused);
    EXPECT_EQ(Save(*refused, true), QStringLiteral("2-20-Z303E_JCHZAN_OVER"));
    EXPECT_EQ(openOf(big), QStringList(40, QStringLiteral("10")));
    EXPECT_EQ(count("UrgDnpy"), 0);

    takes.last().qty = 3;
    typed(*proc);
    ASSERT_EQ(Save(*proc, true), QString());
    const long sales = proc->GetHeadData(0).toLong();
    EXPECT_EQ(openOf(big), open(big, 40, 10));
    EXPECT_EQ(openOf(small), QStringList(5, QStringLiteral("0")));
    // Shipped marks: the header's, then the lines' (every tenth line sold in full).
    QStringList bigMarks(41, QStringLiteral("0"));
    for (int n = 10; n <= 40; n += 10)
        bigMarks[n] = QStringLiteral("1");
    EXPECT_EQ(marksOf(big), bigMarks);
    EXPECT_EQ(marksOf(small), QStringList(6, QStringLiteral("1")));
    EXPECT_EQ(stateOf(big), 2);
    EXPECT_EQ(stateOf(small), 3);

    // A change of the first and the last lines: order line 1 gives back, 2 takes more.
    QString err;
    ASSERT_EQ(proc->ReadDnpy(sales, err), 1) << err.toStdString();
    ASSERT_EQ(Commit(*proc, 1087, 1, 0, QStringLiteral("1")), QString());
    ASSERT_EQ(Commit(*proc, 1087, 1, long(takes.size() - 1), QStringLiteral("6")), QString());
    ASSERT_EQ(Save(*proc, false), QString());
    takes.first().qty = 1;
    takes.last().qty = 6;
    EXPECT_EQ(openOf(big), open(big, 40, 10));
    EXPECT_EQ(marksOf(big), bigMarks);

    ASSERT_EQ(proc->ReadDnpy(sales, err), 1) << err.toStdString();
    ASSERT_EQ(proc->DeleteDnpy(1, err), 1) << err.toStdString();
    ASSERT_EQ(proc->DeleteDnpy(0, err), 1) << err.toStdString();
    EXPECT_EQ(openOf(big), QStringList(40, QStringLiteral("10")));
    EXPECT_EQ(openOf(small), QStringList(5, QStringLiteral("4")));
    EXPECT_EQ(marksOf(big), QStringList(41, QStringLiteral("0")));
    EXPECT_EQ(marksOf(small), QStringList(6, QStringLiteral("0")));
    EXPECT_EQ(stateOf(big), 1);
    EXPECT_EQ(stateOf(small), 1);
}

// Two windows take 7 of an order line of 10 at once: both check passes see
// 10 open, the first real pass takes 7, the second is refused and writes
// nothing.
TEST_F(D020ProcTest, TwoSalesSlipsFromOneOrderNeverTakeMoreThanOrdered)
{
    const long order = savedOrder({ "10" });
    auto first = makeProc();
    auto second = makeProc();
    QString err;
    for (TD040Proc *s : { first.get(), second.get() }) {
        ASSERT_EQ(
            TypeSlip(*s, { { 1041, "000001" } }, { { { 20014, "1" }, { 1013, "A0001" }, { 1087, "7" } } }),
            QString());
        link(*s, 0, order, 1);
        ASSERT_EQ(s->HozonNew(1, err), 1) << err.toStdString();
    }
    ASSERT_EQ(first->HozonNew(0, err), 1) << err.toStdString();
    EXPECT_EQ(second->HozonNew(0, err), 0);
    EXPECT_EQ(err, QStringLiteral("1-20-Z303E_JCHZAN_OVER"));
    EXPECT_EQ(count("UrgDnpy"), 1);
    EXPECT_EQ(openOf(order), QStringList({ "3" }));
    // A check pass now sees what the first took.
    EXPECT_EQ(second->HozonNew(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("1-20-Z303E_JCHZAN_OVER"));
    // The refused window takes what is left.
    ASSERT_EQ(Commit(*second, 1087, 1, 0, QStringLiteral("3")), QString());
    EXPECT_EQ(Save(*second, true), QString());
    EXPECT_EQ(openOf(order), QStringList({ "0" }));
}

// --- the order's own save and delete

// What sales slips delivered is theirs: the order's save keeps it whatever
// its buffer says, refuses to shrink a line below it or to drop it, and the
// order cannot be deleted while something was delivered from it. An order
// window that had the order open before the sales save finds it changed.
TEST_F(D020ProcTest, OrderSaveKeepsWhatWasDelivered)
{
    const long order = savedOrder({ "10", "3" });
    auto o = makeOrder();
    QString err;
    ASSERT_EQ(o->ReadDnpy(order, err), 1) << err.toStdString();
    ASSERT_EQ(salesFrom(*proc, order, { { 1, "4" } }), QString());
    ASSERT_EQ(Commit(*o, 1087, 1, 1, QStringLiteral("6")), QString());
    // The same user in another window.
    EXPECT_EQ(Save(*o, false), QStringLiteral("0-0-Z000E_CHANGE_ANOTHERPROC"));

    ASSERT_EQ(o->ReadDnpy(order, err), 1) << err.toStdString();
    EXPECT_EQ(Line(*o, 0, 19053), QStringLiteral("4"));
    EXPECT_EQ(Line(*o, 0, 2014), QStringLiteral("6"));
    struct Case {
        const char *name;
        int row;
        long code;
        const char *text;
    };
    // clang-format off
    const Case refused[] = {
        {"below the delivered quantity", 0, 1087, "3"},
        {"another product", 0, 1013, "B0001"},
    };
    // clang-format on
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(o->ReadDnpy(order, err), 1);
        (void)Commit(*o, c.code, 1, c.row, QString::fromLatin1(c.text));
        EXPECT_EQ(Save(*o, false), QStringLiteral("1-18-Z302E_JCHZAN_RENKEI"));
        EXPECT_EQ(openOf(order), QStringList({ "6", "3" }));
    }
    // Dropping the delivered line: the second line, of 3, moves up into its place.
    ASSERT_EQ(o->ReadDnpy(order, err), 1);
    ASSERT_EQ(o->DeleteRow(0, 0, err), 1) << err.toStdString();
    EXPECT_EQ(Save(*o, false), QStringLiteral("1-18-Z302E_JCHZAN_RENKEI"));

    // A larger quantity is fine; a delivered quantity typed into the buffer is not taken.
    ASSERT_EQ(o->ReadDnpy(order, err), 1);
    ASSERT_EQ(Commit(*o, 1087, 1, 0, QStringLiteral("8")), QString());
    o->SetData(19053, 1, 0, QStringLiteral("0"));
    ASSERT_EQ(Save(*o, false), QString());
    EXPECT_EQ(openOf(order), QStringList({ "4", "3" }));
    EXPECT_EQ(orderColumn(order, "mUrgZumiSry"), QStringList({ "4", "0" }));
    EXPECT_EQ(stateOf(order), 2);

    ASSERT_EQ(o->ReadDnpy(order, err), 1);
    EXPECT_EQ(o->DeleteDnpy(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-5-Z302E_JCHZAN_RENKEI"));
    EXPECT_EQ(count("JchDnpy"), 1);
}

// A copy of a carried order saved as a new order starts unlinked: nothing
// delivered, everything open, the state "open".
TEST_F(D020ProcTest, ANewOrderFromACarriedOneStartsUnlinked)
{
    const long order = savedOrder({ "10" });
    ASSERT_EQ(salesFrom(*proc, order, { { 1, "10" } }), QString());
    auto o = makeOrder();
    QString err;
    ASSERT_EQ(o->ReadDnpy(order, err), 1);
    ASSERT_EQ(Head(*o, 19004), QStringLiteral("3"));
    ASSERT_EQ(Head(*o, 2006), QStringLiteral("1"));
    o->SetHeadData(0, QString());
    o->SetData(19001, 0, 0, QString());
    ASSERT_EQ(Save(*o, true), QString());
    const long copy = o->GetHeadData(0).toLong();
    ASSERT_NE(copy, order);
    EXPECT_EQ(openOf(copy), QStringList({ "10" }));
    EXPECT_EQ(orderColumn(copy, "mUrgZumiSry"), QStringList({ "0" }));
    EXPECT_EQ(stateOf(copy), 1);
    EXPECT_EQ(marksOf(order), QStringList({ "1", "1" }));
    EXPECT_EQ(marksOf(copy), QStringList({ "0", "0" }));
    EXPECT_EQ(Head(*o, 19004), QStringLiteral("1"));
    EXPECT_EQ(Head(*o, 2006), QString());
    EXPECT_EQ(Line(*o, 0, 2006), QString());
}

// --- the estimate take-over

// An estimate taken over into a new order: header and product lines come
// along, a heading line of the estimate stays behind, the memo is cut to the
// order memo's 30 bytes on a character boundary, the estimate link (header
// position 6) is what the last step commits and what the save stores.
TEST_F(D020ProcTest, EstimateTakeOverFillsTheOrderAndKeepsTheLink)
{
    auto est = std::make_unique<TD010Proc>();
    ASSERT_EQ(est->Init(), 1);
    est->MtsmrObject()->engine().setToday(kToday);
    // 1 + 15 x 2 = 31 CP932 bytes: a cut at 30 bytes would split the last character.
    const QString memo = QStringLiteral("a") + QString(15, QChar(0x3042));
    const QByteArray memoText = memo.toUtf8();
    ASSERT_EQ(TypeSlip(*est, { { 1041, "000001" }, { 18017, memoText.constData() } },
                  { { { 18022, "1" }, { 1013, "A0001" }, { 1087, "3" } }, { { 18022, "9" } },
                      { { 18022, "1" }, { 1013, "B0001" }, { 1087, "2" } } }),
        QString());
    ASSERT_EQ(Save(*est, true), QString());
    const long estimate = est->GetHeadData(0).toLong();

    auto o = makeOrder();
    QString err;
    ASSERT_EQ(o->NewDnpy(err), 1);
    ASSERT_TRUE(o->ReadMtsmr(estimate));
    short step = 0;
    do {
        step = short(o->SetMtsmrData(estimate, 1, step, err));
        ASSERT_FALSE(HasErrorEntry(err)) << err.toStdString();
    } while (step != 0 && step < 5);
    ASSERT_EQ(step, 0);
    EXPECT_EQ(Head(*o, 19006), QStringLiteral("a") + QString(14, QChar(0x3042)));
    EXPECT_EQ(o->GetHeadData(6), QString::number(estimate));
    EXPECT_EQ(Head(*o, 18001), Head(*est, 18001));
    EXPECT_EQ(Head(*o, 1041), QStringLiteral("000001"));
    EXPECT_EQ(Head(*o, 2036), QStringLiteral("2"));
    const QStringList products = { Line(*o, 0, 1013), Line(*o, 1, 1013) };
    EXPECT_EQ(products, QStringList({ "A0001", "B0001" }));
    EXPECT_EQ(Line(*o, 1, 19045), QStringLiteral("2"));
    EXPECT_EQ(Line(*o, 0, 2005), QString::number(kToday));
    EXPECT_EQ(Line(*o, 0, 2014), QStringLiteral("3"));
    EXPECT_EQ(Head(*o, 2022), Head(*est, 2022));

    ASSERT_EQ(Save(*o, true), QString());
    const QVariantList key = { qlonglong(o->GetHeadData(0).toLong()) };
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMtsmrEDPNo FROM JchDnpy WHERE iJchEDPNo = ?"), key).toLongLong(),
        estimate);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cMtsmrNo FROM JchDnpy WHERE iJchEDPNo = ?"), key).toString(),
        Head(*est, 18001));
}

// A product read as a set without components is refused before any line
// moves: the order's lines stay as they were.
TEST_F(D020ProcTest, ASetProductWithoutComponentsChangesNothing)
{
    auto o = makeOrder();
    ASSERT_EQ(TypeSlip(*o, { { 1041, "000001" } },
                  { { { 19007, "1" }, { 1013, "A0001" }, { 1087, "2" } },
                      { { 19007, "1" }, { 1013, "B0001" }, { 1087, "3" } } }),
        QString());
    QString err;
    long components = -1;
    ASSERT_EQ(o->ReadShhnObj(QStringLiteral("A0001"), components, err), 1) << err.toStdString();
    ASSERT_EQ(components, 0);
    const QStringList before = o->WorkBuffer();
    EXPECT_EQ(o->GetOkmrShhn(1, 0, 0, err, 1), 1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(o->WorkBuffer(), before);
}

// A preset record made from one order and pasted over a new one gives the
// same lines; a record claiming more than 99 lines is refused before any
// of it is laid over.
TEST_F(D020ProcTest, PresetRecordRoundTripAndItsLineCap)
{
    auto o = makeOrder();
    ASSERT_EQ(TypeSlip(*o, { { 1041, "000001" }, { 19006, "memo" } },
                  { { { 19007, "1" }, { 1013, "A0001" }, { 1087, "2" } },
                      { { 19007, "1" }, { 1013, "B0001" }, { 1087, "3" } } }),
        QString());
    QStringList record;
    o->MakeOkimariData(record);
    ASSERT_EQ(record.size(), TD020Proc::kOkmrSlots);
    EXPECT_EQ(record[0], QStringLiteral("2"));
    EXPECT_EQ(record[TD020Proc::kOkmrHead], QStringLiteral("2"));

    auto p = makeOrder();
    QString err;
    ASSERT_EQ(TypeSlip(*p, { { 19002, "20240420" } }, {}), QString());
    short stage = 0;
    do
        stage = short(p->PasteOkimari(record, 1, err, stage));
    while (stage != 0 && stage < 3);
    ASSERT_EQ(stage, 0) << err.toStdString();
    EXPECT_EQ(Head(*p, 19006), QStringLiteral("memo"));
    EXPECT_EQ(Head(*p, 2036), QStringLiteral("2"));
    for (long code : { 1013L, 1087L, 2026L }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Line(*p, 1, code), Line(*o, 1, code));
    }
    EXPECT_EQ(Line(*p, 0, 2005), QStringLiteral("20240420"));

    const QStringList before = p->WorkBuffer();
    record[50] = QStringLiteral("100");
    EXPECT_EQ(p->PasteOkimari(record, 1, err, 2), 3);
    EXPECT_EQ(err, QStringLiteral("1000N_MEISAI_99_OVER"));
    EXPECT_EQ(p->WorkBuffer(), before);
}

// --- copies from other slips

// A copy onto a new order (F7, range 0) from a carried order or from a sales
// slip: the lines come along with everything open, the copy starts unlinked
// (no state of the source, nothing delivered), the estimate link and number
// are emptied, and the copy saves as a fresh order.
TEST_F(D020ProcTest, ACopyStartsUnlinkedWhateverItsSource)
{
    const long order = savedOrder({ "10", "5" });
    ASSERT_EQ(salesFrom(*proc, order, { { 1, "10" }, { 2, "5" } }), QString());
    const long sales = proc->GetHeadData(0).toLong();
    ASSERT_EQ(stateOf(order), 3);
    ASSERT_TRUE(
        exec(QStringLiteral("UPDATE JchDnpy SET iMtsmrEDPNo = 99, cMtsmrNo = 'M1' WHERE iJchEDPNo = ?"),
            { qlonglong(order) }));
    struct Case {
        const char *name;
        int source;
        long edp;
    };
    const Case cases[] = {
        { "a carried order", TD020Proc::SrcJchDnpy, order },
        { "its sales slip", TD020Proc::SrcUrgDnpy, sales },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = makeOrder();
        QString err;
        ASSERT_EQ(o->NewDnpy(err), 1);
        short step = 0;
        do {
            step = short(o->CopyFrom(c.source, 0, c.edp, 1, err, step));
            ASSERT_FALSE(HasErrorEntry(err)) << err.toStdString();
        } while (step != 0 && step < 4);
        ASSERT_EQ(step, 0);
        EXPECT_FALSE(o->IsRenkei());
        EXPECT_EQ(Head(*o, 2036), QStringLiteral("2"));
        EXPECT_EQ(Head(*o, 18001), QString());
        EXPECT_EQ(o->GetHeadData(6), QString());
        const QStringList open = { Line(*o, 0, 2014), Line(*o, 1, 2014) };
        EXPECT_EQ(open, QStringList({ "10", "5" }));
        EXPECT_EQ(Line(*o, 0, 19053), QString());
        ASSERT_EQ(Save(*o, true), QString());
        const long copy = o->GetHeadData(0).toLong();
        EXPECT_EQ(openOf(copy), QStringList({ "10", "5" }));
        EXPECT_EQ(stateOf(copy), 1);
    }
    EXPECT_EQ(stateOf(order), 3);
}

// --- integrity over a generated company

// Random sales slips against a few orders, changed and deleted at random,
// some of them over-drawing: after every step each order line's delivered
// quantity is the sum of the sales lines naming it, and its open quantity
// what is ordered less that, never below zero.
TEST_F(D020ProcTest, OpenQuantitiesFollowRandomSavesChangesAndDeletes)
{
    std::mt19937 rnd(20240415);
    auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    QList<long> orders;
    for (int i = 0; i < 4; ++i)
        orders.append(savedOrder({ QString::number(5 + pick(10)), QString::number(1 + pick(5)), "7" }));
    QList<long> slips;
    const QString check = QStringLiteral(
        "SELECT count(*) FROM JchDnpyMs m WHERE m.mUrgZumiSry <> coalesce((SELECT sum(s.mSry) FROM UrgDnpyMs "
        "s "
        "WHERE s.iJchEDPNo = m.iJchEDPNo AND s.iJchMsNo = m.iJchMsNo), 0) OR m.mJchZanSry <> m.mSry - "
        "m.mUrgZumiSry OR m.mJchZanSry < 0 OR m.iHssZumi <> CASE WHEN m.mUrgZumiSry <> 0 AND m.mJchZanSry = "
        "0 THEN 1 ELSE 0 END");
    int refused = 0;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        auto s = makeProc();
        QString err;
        const int what = slips.isEmpty() ? 0 : pick(3);
        if (what == 0) {
            const long order = orders.at(pick(orders.size()));
            QList<Take> takes;
            QList<QByteArray> qty;
            for (int n = 1 + pick(3); n > 0; --n)
                qty.append(QByteArray::number(1 + pick(6)));
            for (const QByteArray &q : std::as_const(qty))
                takes.append({ 1 + pick(3), q.constData() });
            const QString e = salesFrom(*s, order, takes);
            if (e.isEmpty())
                slips.append(s->GetHeadData(0).toLong());
            else
                ++refused;
        } else if (what == 1) {
            ASSERT_EQ(s->ReadDnpy(slips.at(pick(slips.size())), err), 1) << err.toStdString();
            const int row = pick(s->GetData(2036, 0, 0).toInt());
            ASSERT_EQ(Commit(*s, 1087, 1, row, QString::number(pick(8))), QString());
            if (!Save(*s, false).isEmpty())
                ++refused;
        } else {
            const int i = pick(slips.size());
            ASSERT_EQ(s->ReadDnpy(slips.at(i), err), 1) << err.toStdString();
            ASSERT_EQ(s->DeleteDnpy(0, err), 1) << err.toStdString();
            slips.removeAt(i);
        }
        ASSERT_EQ(scalar(check).toInt(), 0);
    }
    // The run did over-draw and did save: both paths were taken.
    EXPECT_GT(refused, 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt(), 0);
}
