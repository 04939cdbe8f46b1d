// What the slip windows with products (estimate, order, sales) do alike,
// each window opened from the menu on the sample company and worked with
// keys on its real widgets: the stock of the current line's product in the
// footer, and the customer's warnings in the error list.

#include "daily/SlipWnd.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include "tests/support/SlipWndFixture.h"

#include <QTableWidget>

#include <functional>

namespace
{

class SlipKindsWndTest : public SlipWndTest<TSlipWnd>
{
protected:
    struct Kind {
        const char *function;
        const char *title;
        int lineKind; // the line-kind item of a line
        const char *scope; // of the business object's message codes
    };
    // clang-format off
    static constexpr Kind kEstimate { "D010", "見積入力",     18022, "Z301" };
    static constexpr Kind kOrder    { "D020", "受注入力",     19007, "Z302" };
    static constexpr Kind kSales    { "D040", "売上伝票入力", 20014, "Z303" };
    // clang-format on

    TSlipWnd *open(const Kind &k)
    {
        return openCode(QString::fromLatin1(k.function), QString::fromUtf8(k.title));
    }

    // The window with customer 000001 and a line of product A0001.
    TSlipWnd *openWithAProductLine(const Kind &k)
    {
        TSlipWnd *w = open(k);
        if (!w)
            return nullptr;
        typeHead(w, 1041, QStringLiteral("1"));
        typeCell(w, 0, k.lineKind, QStringLiteral("1"));
        typeCell(w, 0, 1013, QStringLiteral("A0001"));
        return w;
    }

    // Shown again without a change, so that a window opened after it starts clean.
    void close(TSlipWnd *w)
    {
        seam(w).slip.SetModified(false);
        delete w;
        QApplication::processEvents();
    }

    // The warning codes of the error list.
    static QStringList accepted(TSlipWnd *w)
    {
        QStringList out;
        for (const TMMHelper::Accepted &a : w->MMHelper()->AcceptedWarnings())
            out << a.code;
        return out;
    }

    // A header field emptied by keys and left with Enter.
    static void emptyHead(TSlipWnd *w, int item)
    {
        activate(w);
        ASSERT_EQ(w->Generator()->SetFocus(0, 0, item, 1, -1), 0);
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, Qt::Key_End);
        QTest::keyClick(f, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClick(f, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Space on a header code field lists its records; the one of code is chosen.
    static void chooseInList(TSlipWnd *w, int item, const QString &code)
    {
        activate(w);
        ASSERT_EQ(w->Generator()->SetFocus(0, 0, item, 1, -1), 0);
        key(w, Qt::Key_Space);
        TRefKen1 *list = w->RefForm1();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        for (int r = 0; r < list->ListView()->rowCount(); ++r) {
            if (list->ListView()->item(r, 0)->text().trimmed() == code) {
                list->Choose(r);
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << code.toStdString() << " is not listed";
    }
};

// Where the company keeps its stock per warehouse (setting 1), a product
// line shows the stock of its warehouse (A0001: 500 in 001 of 620); with
// the stock kept as one (2), or on a line without a warehouse (estimates),
// the stock of all warehouses.
TEST_F(SlipKindsWndTest, StockOfALineFollowsTheCompanysWarehouseSetting)
{
    TScriptedResponder answers;
    struct Case {
        Kind kind;
        int setting; // JshInfo.iJshInfoNInt5
        const char *stock;
    };
    // clang-format off
    const Case cases[] = {
        { kEstimate, 1, "620.00" },
        { kEstimate, 2, "620.00" },
        { kOrder,    1, "500.00" },
        { kOrder,    2, "620.00" },
        { kSales,    1, "500.00" },
        { kSales,    2, "620.00" },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.function);
        SCOPED_TRACE(c.setting);
        ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iJshInfoNInt5 = ?"), { c.setting }));
        TSlipWnd *w = open(c.kind);
        ASSERT_NE(w, nullptr);
        typeHead(w, 1041, QStringLiteral("1"));
        typeCell(w, 0, c.kind.lineKind, QStringLiteral("1"));
        typeCell(w, 0, 1013, QStringLiteral("A0001"));
        if (w->Proc()->GetMeisaiIndex(1032) > 0) {
            EXPECT_EQ(line(w, 0, 1032).trimmed(), QStringLiteral("001"));
        }
        EXPECT_EQ(foot(w, 10111), QString::fromLatin1(c.stock));
        close(w);
    }
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// The boxes follow the quantity typed over them, cut to whole boxes, and
// the quantity follows the boxes typed (A0001: 10 to a box), on the grid
// the clerk sees as in the slip.
TEST_F(SlipKindsWndTest, BoxesFollowTheQuantity)
{
    TScriptedResponder answers;
    struct Step {
        int item; // typed
        const char *text;
        const char *boxes; // the grid's 1086 and 1087 after it
        const char *quantity;
    };
    // clang-format off
    const Step steps[] = {
        { 1086, "1",  "1", "10.00" },
        { 1087, "25", "2", "25.00" },
        { 1087, "30", "3", "30.00" },
        { 1086, "4",  "4", "40.00" },
        { 1087, "9",  "",  "9.00" }, // no whole box: a blank cell
    };
    // clang-format on
    for (const Kind &kind : { kEstimate, kOrder, kSales }) {
        SCOPED_TRACE(kind.function);
        TSlipWnd *w = openWithAProductLine(kind);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(cell(w, 0, 1028), QStringLiteral("10"));
        for (const Step &s : steps) {
            SCOPED_TRACE(s.item);
            SCOPED_TRACE(s.text);
            typeCell(w, 0, s.item, QString::fromLatin1(s.text));
            EXPECT_EQ(cell(w, 0, 1086), QString::fromLatin1(s.boxes));
            EXPECT_EQ(cell(w, 0, 1087), QString::fromLatin1(s.quantity));
        }
        close(w);
    }
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// A new slip nobody has touched, in a window just opened and passed through
// with Enter (its lists shown as they are), gives way to another slip
// without the question about discarding what was typed: by the button of
// the slip before and by that slip's number typed.
TEST_F(SlipKindsWndTest, AnUntouchedNewSlipShowsAnotherWithoutAQuestion)
{
    TScriptedResponder answers;
    for (const Kind &kind : { kEstimate, kOrder, kSales }) {
        SCOPED_TRACE(kind.function);
        TSlipWnd *w = openWithAProductLine(kind);
        ASSERT_NE(w, nullptr);
        const int numberItem = w->Proc()->kind().items.number;
        const QString number = head(w, numberItem).trimmed();
        key(w, Qt::Key_F2);
        ASSERT_FALSE(seam(w).slip.Modified()) << answers.Codes().join(QLatin1Char(',')).toStdString();
        close(w);
        const std::pair<const char *, std::function<void(TSlipWnd *)>> ways[] = {
            { "the button",
                [](TSlipWnd *x) {
                    QWidget *previous = nullptr;
                    long col = -1;
                    ASSERT_EQ(x->Generator()->GetCtrlObject(0, 0, 99001, 1, previous, col), 0);
                    QTest::mouseClick(previous, Qt::LeftButton);
                    QApplication::processEvents();
                } },
            { "the number", [&](TSlipWnd *x) { typeHead(x, numberItem, number); } },
        };
        for (const auto &[way, show] : ways) {
            SCOPED_TRACE(way);
            answers.Clear();
            w = open(kind);
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(seam(w).slip.Modified());
            // Enter through the header into the grid, nothing typed.
            activate(w);
            for (int i = 0; i < 30 && !w->GetGridPtr()->ActiveEditor(); ++i)
                key(w, Qt::Key_Return);
            EXPECT_FALSE(seam(w).slip.Modified());
            show(w);
            EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
            EXPECT_FALSE(seam(w).slip.IsNew());
            EXPECT_EQ(head(w, numberItem).trimmed(), number);
            close(w);
        }
    }
}

// The warehouse cell shows the warehouse's short name for its code: Enter
// on it unchanged goes on to the next cell; no list of warehouses opens.
TEST_F(SlipKindsWndTest, EnterOnAnUnchangedWarehouseGoesOn)
{
    TScriptedResponder answers;
    for (const Kind &kind : { kOrder, kSales }) {
        SCOPED_TRACE(kind.function);
        TSlipWnd *w = openWithAProductLine(kind);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(line(w, 0, 1032).trimmed(), QStringLiteral("001"));
        ASSERT_NE(cell(w, 0, 1032).trimmed(), QStringLiteral("001")) << "the cell shows the name";
        const bool modified = seam(w).slip.Modified();
        sliptyping::focusCell(w, 0, 1032);
        TTGrid *g = w->GetGridPtr();
        const int warehouseCol = g->ColumnOfItem(1032);
        ASSERT_EQ(g->GetIntegerProp(20), warehouseCol);
        key(w, Qt::Key_Return);
        EXPECT_TRUE(!w->RefForm1() || !w->RefForm1()->isVisible()) << "no list opened";
        EXPECT_NE(g->GetIntegerProp(20), warehouseCol) << "Enter went on";
        EXPECT_EQ(line(w, 0, 1032).trimmed(), QStringLiteral("001"));
        EXPECT_EQ(seam(w).slip.Modified(), modified);
        close(w);
    }
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// A customer under caution (000003) warns when it is entered, and the
// accepted warning is kept in the error list. A change of the customer to
// bill (the billing customer where the window has that field, else the
// customer), typed, emptied or chosen in the list, even the same one chosen
// again, clears it: the next save asks again about the customer it holds.
TEST_F(SlipKindsWndTest, ACustomerChangeClearsTheCustomersWarnings)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTrhkChuiKb = 1 WHERE cTkskCd = '000003'")));
    TScriptedResponder answers;
    struct Change {
        const char *name;
        std::function<void(TSlipWnd *, int item)> act;
    };
    // clang-format off
    const Change changes[] = {
        { "typed",        [](TSlipWnd *w, int item) { typeHead(w, item, QStringLiteral("1")); } },
        { "emptied",      [](TSlipWnd *w, int item) { emptyHead(w, item); } },
        { "chosen",       [](TSlipWnd *w, int item) { chooseInList(w, item, QStringLiteral("000001")); } },
        { "chosen again", [](TSlipWnd *w, int item) { chooseInList(w, item, QStringLiteral("000003")); } },
    };
    struct Case {
        Kind kind;
        int item; // the item whose change clears the warnings
    };
    const Case cases[] = {
        { kEstimate, 1041 },
        { kOrder,    1187 },
        { kSales,    1187 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.function);
        const QString warning = QString::fromLatin1(c.kind.scope) + QStringLiteral("W_BLACK_WARNING");
        for (const Change &change : changes) {
            SCOPED_TRACE(change.name);
            TSlipWnd *w = open(c.kind);
            ASSERT_NE(w, nullptr);
            answers.Clear();
            answers.Push(6);
            typeHead(w, 1041, QStringLiteral("3"));
            ASSERT_EQ(head(w, 1041).trimmed(), QStringLiteral("000003"));
            ASSERT_EQ(answers.Codes(), QStringList { warning });
            ASSERT_TRUE(accepted(w).contains(warning));
            change.act(w, c.item);
            EXPECT_FALSE(accepted(w).contains(warning)) << accepted(w).join(QLatin1Char(',')).toStdString();
            close(w);
        }
    }
}

} // namespace
