// The sales slip of one order by every path that hands it over, driven by
// keys on the real windows: F11 in the order window, the order list and the
// typed order number in the sales window, and the estimate taken through an
// order or straight into the sales slip. Each stores the same slip: the
// customer's tax timing and rounding, the same tax, the same lines, and on
// the lines the order's number and the quantity ordered.

#include "daily/D020/D020wnd.h"
#include "daily/D040/D040wnd.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/managers/TArgMgr.h"
#include "platform/msg/TMsgResponder.h"

#include "tests/support/SlipWndFixture.h"

#include <QAbstractButton>
#include <QSqlRecord>

#include <QTest>

#include <functional>

namespace
{

class D040HandOverTest : public SlipWndTest<TSlipWnd>
{
protected:
    void SetUp() override
    {
        SlipWndTest<TSlipWnd>::SetUp();
        if (HasFatalFailure())
            return;
        TArgMgr::Reset();
        // The customer taxes per line and rounds up; the company per slip and cuts.
        ASSERT_TRUE(
            exec(QStringLiteral("UPDATE Tksk SET iTaxKsnTmng = 1, iTaxHsShr = 2 WHERE cTkskCd = '000002'")));
    }

    void TearDown() override
    {
        TArgMgr::Reset();
        SlipWndTest<TSlipWnd>::TearDown();
    }

    TD020WndFrm *openOrders()
    {
        return qobject_cast<TD020WndFrm *>(openCode(QStringLiteral("D020"), QStringLiteral("受注入力")));
    }
    TD040WndFrm *openSales()
    {
        return qobject_cast<TD040WndFrm *>(openCode(QStringLiteral("D040"), QStringLiteral("売上伝票入力")));
    }

    // Pens 3 × 333 and calculators 5 × 201 at 10 %: tax 99.9 and 100.5 a line.
    void typeLines(TSlipWnd *w, int kindItem)
    {
        typeHead(w, 1041, QStringLiteral("2"));
        const char *const rows[][3] = { { "A0001", "3", "333" }, { "B0001", "5", "201" } };
        for (int r = 0; r < 2; ++r) {
            typeCell(w, r, kindItem, QStringLiteral("1"));
            typeCell(w, r, 1013, QString::fromLatin1(rows[r][0]));
            typeCell(w, r, 1087, QString::fromLatin1(rows[r][1]));
            typeCell(w, r, 1088, QString::fromLatin1(rows[r][2]));
        }
    }

    // The stored sales slip: tax timing and rounding, the tax and totals,
    // then each line's kind, product, quantity, price, amount, tax, order
    // number, order line and quantity ordered.
    QStringList storedSlip()
    {
        QStringList out;
        QSqlQuery h(db());
        EXPECT_TRUE(h.exec(QStringLiteral(
            "SELECT iTaxKsnTmng, iTaxHsShr, mZnkTaxTtl, mChsTaxTtl, mTtlKngk, iUrgEDPNo FROM UrgDnpy")));
        if (!h.next())
            return out;
        // Numbers as the engines render them alike (PostgreSQL gives its money four places).
        const auto number = [](const QVariant &v) { return slipmath::text(slipmath::value(v.toString())); };
        const char *const names[] = { "iTaxKsnTmng", "iTaxHsShr", "mZnkTaxTtl", "mChsTaxTtl", "mTtlKngk" };
        for (int i = 0; i < 5; ++i)
            out << QStringLiteral("%1=%2").arg(QLatin1StringView(names[i]), number(h.value(i)));
        const qint64 edp = h.value(5).toLongLong();
        EXPECT_FALSE(h.next()) << "one slip";
        QSqlQuery l(db());
        l.prepare(
            QStringLiteral("SELECT u.iUrgMsKb, s.cShhnCd, u.mSry, u.mTnk, u.mKngk, u.mZnkTaxYn, "
                           "u.cJchDnpyNo, u.iJchMsNo, u.mJchZanSry FROM UrgDnpyMs u LEFT JOIN Shhn s ON "
                           "s.iShhnEDPNo = u.iShhnEDPNo WHERE u.iUrgEDPNo = ? ORDER BY u.iUrgMsNo"));
        l.addBindValue(edp);
        EXPECT_TRUE(l.exec());
        while (l.next()) {
            QStringList line;
            for (int i = 0; i < l.record().count(); ++i)
                line << (i == 1 || i == 6 ? l.value(i).toString().trimmed() : number(l.value(i)));
            out << line.join(QLatin1Char('|'));
        }
        return out;
    }

    // The order of the two lines typed and saved in the order window by keys.
    void saveOrder(TD020WndFrm *o, TScriptedResponder &answers)
    {
        typeLines(o, 19007);
        key(o, Qt::Key_F2);
        ASSERT_EQ(count("JchDnpy"), 1) << answers.Codes().join(',').toStdString();
    }

    // The estimate of the same two lines for the same customer.
    void addEstimate()
    {
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, cTkskNm, iJshTntshEDPNo, "
            "cTky, iMsGyouSu) VALUES (9, '000031', 20240410, 2, '有限会社みどり園芸', 1, '', 2)")));
        ASSERT_TRUE(exec(QStringLiteral(
            "INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, cShhnNm, iHnbIriSu, mSry, "
            "cTni, mTnk, mGnkTnk, iTaxRateKbCd, iTaxKb, iKaniTaxJgyKb, cBikou, mKngk) VALUES "
            "(9, 1, 1, 1, 'ボールペン 黒', 10, 3, '本', 333, 60, 4, 1, 2, '', 999), "
            "(9, 2, 1, 6, '電卓 12桁', 1, 5, '台', 201, 1500, 4, 1, 2, '', 1005)")));
    }

    // The visible list of the window's look-up (null: none shown).
    static TRefKen1 *shownList(TSlipWnd *w)
    {
        TRefKen1 *list = nullptr;
        for (TRefKen1 *r : w->findChildren<TRefKen1 *>())
            list = r->isVisible() ? r : list;
        return list;
    }

    static QString shown(TSlipWnd *w, int item)
    {
        QString t;
        (void)w->Generator()->GetText(0, 0, item, 1, -1, t);
        return t.trimmed();
    }
};

// Each path makes the sales slip of one order (or of the estimate it came
// from) by keys, the slip is saved by F2 and compared as stored, then
// deleted by F4, which gives the order its open quantities back. Before the
// slip is saved the window shows the order's number in the header and the
// quantity ordered on each line taken from an order.
TEST_F(D040HandOverTest, EveryPathStoresTheSameSlip)
{
    TScriptedResponder answers;
    TD020WndFrm *o = openOrders();
    ASSERT_NE(o, nullptr);
    saveOrder(o, answers);
    addEstimate();
    const qint64 order = scalar(QStringLiteral("SELECT iJchEDPNo FROM JchDnpy")).toLongLong();
    const QString number = scalar(QStringLiteral("SELECT cJchDnpyNo FROM JchDnpy")).toString();
    TD040WndFrm *sales = nullptr;
    const auto salesWindow = [&]() -> TD040WndFrm * {
        if (!sales)
            sales = openSales();
        EXPECT_EQ(sales->MoveNew(), 1);
        return sales;
    };
    // The order in the order window carried by F11 into a sales window the shell opens.
    const auto carryByF11 = [&](qint64 edp) -> TD040WndFrm * {
        EXPECT_EQ(o->MovePos(long(edp)), 1);
        answers.Push(6);
        key(o, Qt::Key_F11);
        EXPECT_EQ(answers.Codes().value(0), QStringLiteral("D020N_JCHCOPY"));
        delete sales;
        sales = openSales();
        return sales;
    };
    struct Path {
        const char *name;
        std::function<TD040WndFrm *()> take;
        bool fromOrder; // the lines name an order
    };
    const Path paths[] = {
        { "F11 in the order window", [&] { return carryByF11(order); }, true },
        { "order list in the sales window",
            [&] {
                TD040WndFrm *s = salesWindow();
                QWidget *button = nullptr;
                long col = -1;
                EXPECT_EQ(s->Generator()->GetCtrlObject(0, 0, 19001, 2, button, col), 0);
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                TRefKen1 *list = shownList(s);
                EXPECT_NE(list, nullptr);
                answers.Push(6);
                if (list)
                    list->Choose(0);
                QApplication::processEvents();
                return s;
            },
            true },
        { "typed order number",
            [&] {
                TD040WndFrm *s = salesWindow();
                answers.Push(6);
                typeHead(s, 19001, number);
                return s;
            },
            true },
        { "estimate to order to sales",
            [&]() -> TD040WndFrm * {
                EXPECT_EQ(o->MoveNew(), 1);
                answers.Push(6);
                typeHead(o, 18001, QStringLiteral("000031"));
                key(o, Qt::Key_F2);
                const qint64 made = scalar(QStringLiteral("SELECT max(iJchEDPNo) FROM JchDnpy")).toLongLong();
                EXPECT_NE(made, order) << answers.Codes().join(',').toStdString();
                answers.Clear();
                return carryByF11(made);
            },
            true },
        { "estimate to sales",
            [&] {
                TD040WndFrm *s = salesWindow();
                answers.Push(6);
                typeHead(s, 18001, QStringLiteral("000031"));
                return s;
            },
            false },
    };
    for (const Path &p : paths) {
        SCOPED_TRACE(p.name);
        answers.Clear();
        TD040WndFrm *s = p.take();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Proc()->LineCount(), 2) << answers.Codes().join(',').toStdString();
        EXPECT_TRUE(seam(s).slip.Modified());
        // The order the lines came from: the last one saved when it was made from the estimate.
        const QString taken = p.fromOrder
            ? scalar(QStringLiteral("SELECT cJchDnpyNo FROM JchDnpy WHERE iJchEDPNo = ?"),
                { line(s, 0, 19001).isEmpty() ? qint64(0) : s->Proc()->GetMeisaiData(0, 4).toLongLong() })
                  .toString()
            : QString();
        EXPECT_EQ(shown(s, 19001), taken);
        EXPECT_EQ(cell(s, 0, 2014), p.fromOrder ? QStringLiteral("3.00") : QString());
        EXPECT_EQ(cell(s, 1, 2014), p.fromOrder ? QStringLiteral("5.00") : QString());
        answers.Clear();
        key(s, Qt::Key_F2);
        ASSERT_EQ(count("UrgDnpy"), 1) << answers.Codes().join(',').toStdString();
        // Per line, rounded up: 99.9 and 100.5 give 100 and 101.
        const QString link = p.fromOrder ? taken : QString();
        const QStringList expected = {
            QStringLiteral("iTaxKsnTmng=1"),
            QStringLiteral("iTaxHsShr=2"),
            QStringLiteral("mZnkTaxTtl=201"),
            QStringLiteral("mChsTaxTtl=0"),
            QStringLiteral("mTtlKngk=2205"),
            QStringLiteral("1|A0001|3|333|999|100|%1|%2|%3")
                .arg(link, p.fromOrder ? QStringLiteral("1") : QStringLiteral("0"),
                    p.fromOrder ? QStringLiteral("3") : QStringLiteral("0")),
            QStringLiteral("1|B0001|5|201|1005|101|%1|%2|%3")
                .arg(link, p.fromOrder ? QStringLiteral("2") : QStringLiteral("0"),
                    p.fromOrder ? QStringLiteral("5") : QStringLiteral("0")),
        };
        EXPECT_EQ(storedSlip(), expected);
        ASSERT_EQ(s->MovePrev(), 1);
        answers.Push(6);
        key(s, Qt::Key_F4);
        ASSERT_EQ(count("UrgDnpy"), 0);
    }
}

// A typed order number takes the order after the question, or says why it
// cannot: an order delivered in full, a number no order has (its list opens
// on the typed text). Leaving the field without Enter keeps what was shown.
TEST_F(D040HandOverTest, TypedOrderNumberTakesTheOrderOrSaysWhyNot)
{
    TScriptedResponder answers;
    TD020WndFrm *o = openOrders();
    ASSERT_NE(o, nullptr);
    saveOrder(o, answers);
    const QString number = scalar(QStringLiteral("SELECT cJchDnpyNo FROM JchDnpy")).toString();
    TD040WndFrm *s = openSales();
    ASSERT_NE(s, nullptr);

    // Declined: nothing taken, the field empty again.
    answers.Clear();
    answers.Push(7);
    typeHead(s, 19001, number);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("1000N_HARAIDASI_CONFIRMATION") });
    EXPECT_EQ(s->Proc()->LineCount(), 0);
    EXPECT_EQ(shown(s, 19001), QString());

    answers.Clear();
    answers.Push(6);
    typeHead(s, 19001, number);
    ASSERT_EQ(s->Proc()->LineCount(), 2) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(line(s, 1, 19001), number);
    EXPECT_EQ(shown(s, 19001), number);
    key(s, Qt::Key_F2);
    ASSERT_EQ(count("UrgDnpy"), 1) << answers.Codes().join(',').toStdString();

    struct Case {
        const char *name;
        QString typed;
        QStringList said;
        bool listShown;
    };
    const Case cases[] = {
        { "delivered in full", number, { QStringLiteral("1000N_JYUTYUZAN_0") }, false },
        { "no such order", QStringLiteral("999999"), {}, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(s->MoveNew(), 1);
        answers.Clear();
        typeHead(s, 19001, c.typed);
        EXPECT_EQ(answers.Codes(), c.said);
        EXPECT_EQ(s->Proc()->LineCount(), 0);
        TRefKen1 *list = shownList(s);
        EXPECT_EQ(list != nullptr, c.listShown);
        if (list) {
            EXPECT_EQ(list->SearchEdit()->text().trimmed(), c.typed);
            list->close();
            QApplication::processEvents();
        }
        EXPECT_EQ(shown(s, 19001), QString());
    }

    // Typed and left by a click elsewhere: dropped.
    ASSERT_EQ(s->MoveNew(), 1);
    activate(s);
    ASSERT_EQ(s->Generator()->SetFocus(0, 0, 19001, 1, -1), 0);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), number);
    ASSERT_EQ(s->Generator()->SetFocus(0, 0, 1041, 1, -1), 0);
    QApplication::processEvents();
    EXPECT_EQ(s->Proc()->LineCount(), 0);
    EXPECT_EQ(shown(s, 19001), QString());
}

} // namespace
