// The order window, driven headless through its real widgets: opened from
// the daily package's entry, typed with keys and cell edits, footer figures
// checked against hand-computed values, saved, moved over, searched,
// changed, deleted; a second window meets the other user's save; a saved
// order is carried forward to the sales window.

#include "daily/D010/D010proc.h"
#include "daily/D020/D020proc.h"
#include "daily/D020/D020wnd.h"
#include "daily/D020/D021dlg.h"
#include "daily/D040/D040wnd.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/dialogs/TYA20DlgFrm.h"
#include "platform/dialogs/TYA50DlgFrm.h"
#include "platform/dialogs/TYA52DlgFrm.h"
#include "platform/managers/TArgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/TGrid.h"

#include "tests/daily/D040/SlipProcTyping.h"
#include "tests/support/DriveDialog.h"
#include "tests/support/KeyInput.h"
#include "tests/support/SlipWndFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QTableWidget>

#include <functional>
#include <memory>

namespace
{

class D020WndTest : public SlipWndTest<TD020WndFrm>
{
protected:
    static constexpr StoredKind kStored { "JchDnpy", "JchDnpyMs", "iJchEDPNo", "iJchMsNo" };

    void TearDown() override
    {
        TArgMgr::Reset();
        SlipWndTest<TD020WndFrm>::TearDown();
    }

    TD020WndFrm *open() { return openCode(QStringLiteral("D020"), QStringLiteral("受注入力")); }

    long orders() { return scalar(QStringLiteral("SELECT count(*) FROM JchDnpy")).toLongLong(); }

    // Customer 000001 (tax per slip, cut): reduced-rate tea (8 %), pens
    // (10 %, at the customer's own price of 100) and a discount of 100.
    void typeThreeLines(TD020WndFrm *w)
    {
        typeHead(w, 1041, QStringLiteral("1"));
        typeCell(w, 0, 19007, QStringLiteral("1"));
        typeCell(w, 0, 1013, QStringLiteral("C0001"));
        typeCell(w, 0, 1087, QStringLiteral("2"));
        typeCell(w, 1, 19007, QStringLiteral("1"));
        typeCell(w, 1, 1013, QStringLiteral("A0001"));
        typeCell(w, 1, 1087, QStringLiteral("10"));
        typeCell(w, 2, 19007, QStringLiteral("2"));
        typeCell(w, 2, 2026, QStringLiteral("100"));
    }

    // A saved order of the three lines, carried to the destination (19003)
    // given, shipped directly or not; the window left on it.
    qint64 saveThreeLines(
        TD020WndFrm *w, TScriptedResponder &answers, const QString &destination = {}, bool direct = false)
    {
        if (!destination.isEmpty())
            chooseHead(w, 19003, destination);
        tick(w, 2004, direct);
        typeThreeLines(w);
        key(w, Qt::Key_F2);
        EXPECT_GT(orders(), 0) << answers.Codes().join(QLatin1Char(',')).toStdString();
        const qint64 edp = scalar(QStringLiteral("SELECT max(iJchEDPNo) FROM JchDnpy")).toLongLong();
        EXPECT_EQ(w->MovePos(long(edp)), 1);
        return edp;
    }

    // The header list of a class item moved by keys to its n-th entry and left.
    static void chooseHead(TD020WndFrm *w, int item, const QString &entry)
    {
        activate(w);
        ASSERT_EQ(w->Generator()->SetFocus(0, 0, item, 1, -1), 0);
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        ASSERT_NE(combo, nullptr);
        // Up and Down move between fields: the entry is picked in the open list.
        fdktest::Press(w, Qt::Key_Down, Qt::AltModifier);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        fdktest::Press(w, Qt::Key_Home);
        for (int i = 1; i < entry.toInt(); ++i)
            fdktest::Press(w, Qt::Key_Down);
        fdktest::Press(w, Qt::Key_Return);
        ASSERT_EQ(combo->currentIndex(), entry.toInt() - 1);
        fdktest::Press(w, Qt::Key_Return);
    }

    static void tick(TD020WndFrm *w, int item, bool on)
    {
        QWidget *made = nullptr;
        long col = -1;
        ASSERT_EQ(w->Generator()->GetCtrlObject(0, 0, item, 1, made, col), 0);
        auto *box = qobject_cast<QAbstractButton *>(made);
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != on)
            box->click();
        QApplication::processEvents();
    }

    // F11 on the saved sales order shown, then the sales window the shell
    // starts with the block the order window stored.
    // Closed unchanged at the end of the test.
    static void dropSales(TD040WndFrm *sales)
    {
        seam(sales).slip.SetModified(false);
        delete sales;
    }
    using SalesWindow = std::unique_ptr<TD040WndFrm, decltype(&dropSales)>;

    SalesWindow carryToSales(TD020WndFrm *w, TScriptedResponder &answers)
    {
        TArgMgr::Reset();
        answers.Push(6);
        key(w, Qt::Key_F11);
        StARGINFO info;
        TArgMgr().GetArgInfo(info);
        EXPECT_EQ(info.Code(), QStringLiteral("D040"));
        answers.Clear();
        QString code = QStringLiteral("D040");
        QString caption = QStringLiteral("売上伝票入力");
        SalesWindow sales(qobject_cast<TD040WndFrm *>(StartFunctionDailyMenuD(code, caption)), &dropSales);
        if (!sales)
            return sales;
        sales->show();
        QApplication::setActiveWindow(sales.get());
        QApplication::processEvents();
        return sales;
    }

    static QString joined(const TScriptedResponder &answers)
    {
        return answers.Codes().join(QLatin1Char(','));
    }

    // A saved estimate of customer 000002 with two product lines (pens 3,
    // tea 4); its EDP number and its estimate number.
    std::pair<long, QString> savedEstimate()
    {
        TD010Proc p;
        EXPECT_EQ(p.Init(), 1);
        p.MtsmrObject()->engine().setToday(kToday);
        EXPECT_EQ(sliptyping::TypeSlip(p, { { 1041, "000002" } },
                      { { { 18022, "1" }, { 1013, "A0001" }, { 1087, "3" } },
                          { { 18022, "1" }, { 1013, "C0001" }, { 1087, "4" } } }),
            QString());
        EXPECT_EQ(sliptyping::Save(p, true), QString());
        return { p.GetHeadData(0).toLong(), p.GetData(18001, 0, 0).trimmed() };
    }

    // F7 in copy mode: the search dialog's copy check box by keys, the
    // source kind picked, F12 takes the source.
    static void copyOf(TD020WndFrm *w, int kind, long source)
    {
        w->ModalRunner = [kind, source](QWidget *d) {
            auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
            if (!dlg)
                return 2;
            dlg->JknData.dateFrom = 20240101;
            dlg->JknData.dateTo = 0;
            const int r = fdktest::DriveModal(dlg, [dlg, kind] { copyByKeys(dlg, kind); });
            EXPECT_EQ(dlg->CopyKind, kind);
            EXPECT_EQ(dlg->EDPNo, source);
            return r;
        };
        key(w, Qt::Key_F7);
        w->ModalRunner = nullptr;
    }

    // The lines' products and quantities as shown.
    static QStringList shownLines(TD020WndFrm *w)
    {
        QStringList out;
        for (int r = 0; r < w->Proc()->LineCount(); ++r) {
            const QString q = line(w, r, 1087).trimmed();
            out << line(w, r, 1013) + u'/' + (q.isEmpty() ? q : CConv::CommaStr(slipmath::value(q), 0));
        }
        return out;
    }
};

TEST_F(D020WndTest, OpensFromTheMenuOnANewOrder)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->Generator(), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("受注入力"));
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_EQ(seam(w).slip.Edp(), -1);
    EXPECT_EQ(head(w, 19002), QString::number(kToday));
    ASSERT_NE(w->Bar(), nullptr);
    EXPECT_TRUE(w->Bar()->Get_Mask(1)); // no customer yet
    EXPECT_TRUE(w->Bar()->Get_Mask(3)); // nothing to cancel
    EXPECT_TRUE(w->Bar()->Get_Mask(10)); // a new order is not carried
    EXPECT_TRUE(w->Bar()->Get_Mask(13)); // no number to change
    EXPECT_TRUE(w->Bar()->Get_Used(10));
    // The focus is in the header, on a field the operator types first.
    QWidget *f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr);
    long area = -1, kind = 0, item = 0, index = 0;
    ASSERT_EQ(w->Generator()->GetKmkCd(area, kind, item, index, f, -1), 0);
    EXPECT_EQ(area, 0);
    EXPECT_TRUE(item == 19001 || item == 1041) << item;
    EXPECT_TRUE(answers.Codes().isEmpty()) << joined(answers).toStdString();
}

// Footer, tax and margin of the typed order against figures worked out by
// hand from the sample masters: tea 2 × 800 = 1,600 at 8 %, pens 10 × 100
// (the customer's price) = 1,000 at 10 %, a discount of 100.
TEST_F(D020WndTest, TypedOrderFootsAsComputedByHand)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    expectThreeLinesFooted(w);
    // The discount line opens its amount and closes the product's cells.
    const auto open = [w](int row, int item) { return w->Generator()->IsInput(1, 1, item, 1, row) == 1; };
    EXPECT_TRUE(open(2, 2026));
    EXPECT_FALSE(open(2, 1087));
    EXPECT_FALSE(open(2, 2005));
    EXPECT_TRUE(open(0, 1087));
    EXPECT_FALSE(open(0, 2014)); // the open quantity is the business object's
    EXPECT_FALSE(w->Bar()->Get_Mask(1));
    EXPECT_TRUE(answers.Codes().isEmpty()) << joined(answers).toStdString();
}

// The order typed with the keyboard alone, the keys travelling as the
// window system delivers them: Enter through the header to the customer,
// into the first line, the kind from its list, a product and a quantity.
TEST_F(D020WndTest, OrderTypedWithTheKeysAlone)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    TTGrid *g = w->GetGridPtr();
    ASSERT_NE(g, nullptr);
    auto focusItem = [w] {
        QWidget *f = QApplication::focusWidget();
        long area = -1, kind = 0, item = 0, index = 0;
        for (; f; f = f->parentWidget())
            if (w->Generator()->GetKmkCd(area, kind, item, index, f, -1) == 0)
                return area == 0 ? item : -item;
        return 0L;
    };
    ASSERT_EQ(w->Generator()->SetFocus(0, 0, 19001, 1, -1), 0);
    for (int i = 0; i < 10 && focusItem() != 1041; ++i)
        fdktest::Press(w, Qt::Key_Return);
    ASSERT_EQ(focusItem(), 1041);
    fdktest::Type(w, "1");
    fdktest::Press(w, Qt::Key_Return);
    ASSERT_EQ(head(w, 1041), QStringLiteral("000001"));
    const auto cellItem = [g] { return g->ActiveEditor() ? g->ColumnItem(g->GetIntegerProp(20)) : 0; };
    for (int i = 0; i < 30 && cellItem() != 19007; ++i)
        fdktest::Press(w, Qt::Key_Return);
    ASSERT_EQ(cellItem(), 19007);
    fdktest::Press(w, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    fdktest::Press(w, Qt::Key_Down); // the list opens with nothing chosen
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_EQ(line(w, 0, 19007), QStringLiteral("1"));
    for (int i = 0; i < 4 && cellItem() != 1013; ++i)
        fdktest::Press(w, Qt::Key_Return);
    ASSERT_EQ(cellItem(), 1013);
    fdktest::Type(w, "C0001");
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_EQ(line(w, 0, 1013), QStringLiteral("C0001"));
    for (int i = 0; i < 8 && cellItem() != 1087; ++i)
        fdktest::Press(w, Qt::Key_Return);
    ASSERT_EQ(cellItem(), 1087);
    fdktest::Type(w, "2");
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_EQ(slipmath::value(line(w, 0, 2026)), slipmath::value(QStringLiteral("1600")));
    EXPECT_EQ(foot(w, 2022), money("1728"));
    fdktest::Press(w, Qt::Key_F2);
    EXPECT_EQ(orders(), 1) << joined(answers).toStdString();
    // A product line keeps all of its quantity open until it is sold.
    EXPECT_EQ(slipmath::value(scalar(QStringLiteral("SELECT mJchZanSry FROM JchDnpyMs")).toString()),
        slipmath::value(QStringLiteral("2")));
}

TEST_F(D020WndTest, SaveNavigateChangeAndDelete)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    const QString number = head(w, 19001).trimmed();
    ASSERT_FALSE(number.isEmpty());
    const qint64 saved = expectThreeLinesSavedByF2(w, answers, kStored);

    // Previous from the new order is the saved one, shown as saved.
    ASSERT_EQ(w->MovePrev(), 1);
    EXPECT_EQ(seam(w).slip.Edp(), saved);
    EXPECT_FALSE(seam(w).slip.IsNew());
    EXPECT_EQ(head(w, 19001).trimmed(), number);
    EXPECT_EQ(cell(w, 1, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(foot(w, 2022), money("2718"));
    // Nothing is sold yet: a product line shows all of its quantity open,
    // the discount line no open quantity at all.
    EXPECT_EQ(cell(w, 1, 2014), cell(w, 1, 1087));
    EXPECT_FALSE(cell(w, 1, 2014).isEmpty());
    EXPECT_EQ(cell(w, 2, 2014), QString());
    EXPECT_FALSE(w->Bar()->Get_Mask(10)); // a saved open order is carried
    EXPECT_FALSE(w->Bar()->Get_Mask(13));

    // Change a quantity and save again: the pens now 12 × 100.
    expectQuantityChangeSavedByF2(w, saved, kStored);
    // Delete: asked, answered Yes, the window ends on a new order.
    expectDeletedByF4(w, answers, kStored);
}

// F7: the dialog searches orders (the caller kind of orders) and the window
// moves within what it found; F3 ends the search.
TEST_F(D020WndTest, SearchThroughTheDialog)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const qint64 saved = saveThreeLines(w, answers);
    expectSearchByF7(w, saved, 1, QStringLiteral("D020"), answers);
}

// The same order changed in two windows: the later save meets the other
// user's message and nothing of it is written.
TEST_F(D020WndTest, SecondWindowGetsTheOtherUserMessage)
{
    TScriptedResponder answers;
    addSecondUser();
    TD020WndFrm *a = open();
    ASSERT_NE(a, nullptr);
    const qint64 saved = saveThreeLines(a, answers);
    TD020WndFrm *b = open();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->MovePos(long(saved)), 1);
    expectTheOtherUsersSaveStands(a, b, answers, QStringLiteral("SELECT mSry FROM JchDnpyMs WHERE iJchMsNo = 1"));
}

// F11 by the carry destination: the block the shell gets (code and keys),
// the questions asked, and where the window ends. A declined or refused
// carry leaves the window on the order.
TEST_F(D020WndTest, CarryForwardByDestination)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char *name;
        const char *destination; // code of 19003
        bool direct;
        bool changed;
        QList<int> replies;
        QStringList asked;
        const char *function; // null: nothing carried
        int key; // the key (0-based) that holds the order
    };
    // clang-format off
    const Case cases[] = {
        { "sales",                  "1", false, false, { 6 }, { "D020N_JCHCOPY" },              "D040", 2 },
        { "sales declined",         "1", false, false, { 7 }, { "D020N_JCHCOPY" },              nullptr, 0 },
        { "stock transfer",         "2", false, false, { 6 }, { "D020N_JCHCOPY" },              "F010", 1 },
        { "direct shipment",        "2", true,  false, {},    { "1000N_TYOKUSO_HARAIDASI_NO" }, nullptr, 0 },
        { "changed, saved first",   "1", false, true,  { 6 }, { "D020N_NEW_URIDEN" },           "D040", 2 },
        { "changed, not saved",     "1", false, true,  { 7 }, { "D020N_NEW_URIDEN" },           nullptr, 0 },
        { "changed direct shipment","2", true,  true,  { 6 }, { "D020N_NEW_URIDEN", "1000N_TYOKUSO_HARAIDASI_NO" }, nullptr, 0 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seam(w).slip.SetModified(false);
        ASSERT_EQ(w->MoveNew(), 1);
        const qint64 saved = saveThreeLines(w, answers, QString::fromLatin1(c.destination), c.direct);
        ASSERT_EQ(head(w, 19003), QString::fromLatin1(c.destination));
        ASSERT_EQ(head(w, 2004), c.direct ? QStringLiteral("1") : QStringLiteral("0"));
        if (c.changed)
            typeHead(w, 19006, QStringLiteral("URGENT"));
        EXPECT_EQ(seam(w).slip.Modified(), c.changed);
        w->Mask();
        ASSERT_FALSE(w->Bar()->Get_Mask(10));
        TArgMgr::Reset();
        answers.Clear();
        for (int r : c.replies)
            answers.Push(r);
        key(w, Qt::Key_F11);
        EXPECT_EQ(answers.Codes(), c.asked);
        StARGINFO info;
        TArgMgr().GetArgInfo(info);
        if (!c.function) {
            EXPECT_TRUE(info.Code().isEmpty());
            EXPECT_FALSE(seam(w).slip.IsNew()) << "the window stays on the order";
            continue;
        }
        EXPECT_EQ(info.Code(), QString::fromLatin1(c.function));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(info.Key(k), k == c.key ? QString::number(saved) : QString()) << k;
        EXPECT_TRUE(seam(w).slip.IsNew()) << "the window starts a new order";
        EXPECT_FALSE(seam(w).slip.Modified());
        // What the operator chose to save before the carry stands.
        if (c.changed) {
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT cTky FROM JchDnpy WHERE iJchEDPNo = ?"), { saved }).toString(),
                QStringLiteral("URGENT"));
        }
    }
}

// A booked or void order is not carried (F11 and 払出 masked); the
// customer of an order is changed only while it is open.
TEST_F(D020WndTest, OrderStateMasksCarryAndCustomerChange)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    (void)saveThreeLines(w, answers);
    struct Case {
        const char *state;
        bool masked;
    };
    const Case cases[] = { { "0", false }, { "1", false }, { "2", false }, { "3", true }, { "4", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        w->Proc()->SetData(19004, 0, 0, QString::fromLatin1(c.state));
        w->Mask();
        EXPECT_EQ(w->Bar()->Get_Mask(10), c.masked);
        std::unique_ptr<QMenu> popup(w->BuildPopup(1, w));
        QAction *carry = popup->findChild<QAction *>(QStringLiteral("Haraidasi"));
        ASSERT_NE(carry, nullptr);
        EXPECT_EQ(carry->text(), QStringLiteral("払出(&H)"));
        EXPECT_EQ(carry->isEnabled(), !c.masked);
        QAction *customer = popup->findChild<QAction *>(QStringLiteral("TokuiSakiSeikyuSaki"));
        ASSERT_NE(customer, nullptr);
        EXPECT_EQ(customer->isEnabled(), c.state == QLatin1String("0") || c.state == QLatin1String("1"));
    }
}

// An order carried forward (its state's work code 2 or 3) keeps the make-up
// of its lines: each change by the keys is refused at once, naming where
// the order went (the destination of 19003), and the lines, the slip and
// its change mark stay as they were. A saved order takes no presets (F6).
TEST_F(D020WndTest, CarriedOrderRefusesLineChangesAtOnce)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const auto focusCell = [w](int row, int item) { sliptyping::focusCell(w, row, item); };
    // Space on the product cell lists the products; A0002 is chosen there.
    const auto chooseProduct = [&focusCell, w](int row) {
        focusCell(row, 1013);
        key(w, Qt::Key_Space);
        TRefKen1 *list = w->RefForm1();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isVisible());
        for (int r = 0; r < list->ListView()->rowCount(); ++r) {
            if (list->ListView()->item(r, 0)->text().trimmed() == QLatin1String("A0002")) {
                list->Choose(r);
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "A0002 is not listed";
    };
    struct Operation {
        const char *name;
        std::function<void()> act;
        QList<int> replies;
        QStringList asked;
    };
    const QString refused = QStringLiteral("1000N_JUTYUZAN_RENKEI_ERROR");
    // clang-format off
    const Operation operations[] = {
        { "insert a line",          [&] { focusCell(1, 1087); key(w, Qt::Key_F3, Qt::ShiftModifier); }, {},    { refused } },
        { "delete a line",          [&] { focusCell(1, 1087); key(w, Qt::Key_F4, Qt::ShiftModifier); }, { 6 }, { refused } },
        { "copy a line",            [&] { focusCell(1, 1087); key(w, Qt::Key_F6, Qt::ShiftModifier); }, {},    { refused } },
        { "paste over a line",      [&] { focusCell(1, 1087); key(w, Qt::Key_F7, Qt::ShiftModifier); }, { 6 }, { "1000N_DETAILPASTE", refused } },
        { "change the line kind",   [&] { typeCell(w, 1, 19007, QStringLiteral("2")); },                {},    { refused } },
        { "type another product",   [&] { typeCell(w, 1, 1013, QStringLiteral("A0002")); },             {},    { refused } },
        { "type another warehouse", [&] { typeCell(w, 1, 1032, QStringLiteral("002")); },               {},    { refused } },
        { "choose another product", [&] { chooseProduct(1); },                                           {},    { refused } },
    };
    // clang-format on
    struct Destination {
        const char *code; // of 19003
        const char *named;
    };
    const Destination destinations[] = { { "1", "売上入力" }, { "2", "在庫振替入力" } };
    for (const Destination &d : destinations) {
        SCOPED_TRACE(d.code);
        seam(w).slip.SetModified(false);
        ASSERT_EQ(w->MoveNew(), 1);
        const qint64 saved = saveThreeLines(w, answers, QString::fromLatin1(d.code));
        w->Mask();
        EXPECT_TRUE(w->Bar()->Get_Mask(5)) << "no presets over a saved order";
        // A line copied while the order is open, for the paste.
        focusCell(0, 1087);
        key(w, Qt::Key_F6, Qt::ShiftModifier);
        ASSERT_EQ(seam(w).iClipFilled, 1);
        const QStringList lines = shownLines(w);
        const QStringList warehouses = { line(w, 0, 1032), line(w, 1, 1032) };
        for (int work : { 2, 3 }) {
            SCOPED_TRACE(work);
            for (const Operation &op : operations) {
                SCOPED_TRACE(op.name);
                ASSERT_EQ(w->MovePos(long(saved)), 1);
                seam(w).iClipFilled = 1;
                const QString carried = QString::number(w->Proc()->GetKoteiKbnCd(19004, work));
                w->Proc()->SetData(19004, 0, 0, carried);
                answers.Clear();
                for (int r : op.replies)
                    answers.Push(r);
                op.act();
                EXPECT_EQ(answers.Codes(), op.asked);
                if (!answers.Shown().isEmpty()) {
                    EXPECT_EQ(answers.Shown().last().params, QStringList { QString::fromUtf8(d.named) });
                }
                EXPECT_EQ(shownLines(w), lines);
                EXPECT_EQ(line(w, 1, 19007), QStringLiteral("1"));
                EXPECT_EQ(QStringList({ line(w, 0, 1032), line(w, 1, 1032) }), warehouses);
                EXPECT_EQ(cell(w, 1, 1013).trimmed(), QStringLiteral("A0001"));
                EXPECT_FALSE(seam(w).slip.Modified());
                EXPECT_EQ(head(w, 19004), carried);
            }
        }
    }
}

// The order carried forward opens the sales window with the order's lines,
// and the sales slip is saved there.
TEST_F(D020WndTest, CarriedOrderBecomesASalesSlip)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    // No destination chosen: the list shows 売上入力, and that is where it goes.
    (void)saveThreeLines(w, answers);
    SalesWindow sales = carryToSales(w, answers);
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->Proc()->GetData(1013, 1, 0), QStringLiteral("C0001")) << joined(answers).toStdString();
    EXPECT_EQ(sales->Proc()->GetData(1013, 1, 1), QStringLiteral("A0001"));
    EXPECT_EQ(sales->Proc()->GetData(1041, 0, 0).trimmed(), QStringLiteral("000001"));
    EXPECT_TRUE(sales->IsModified());
    sliptyping::key(sales.get(), Qt::Key_F2);
    EXPECT_EQ(count("UrgDnpy"), 1) << joined(answers).toStdString();
}

// The sales slip saved from a carried order lowers the order's open
// quantities, never below nothing; deleting it gives them back.
TEST_F(D020WndTest, SalesSlipFromTheOrderLowersItsOpenQuantities)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const qint64 saved = saveThreeLines(w, answers, QStringLiteral("1"));
    const auto open = [this, saved](int lineNo) {
        return scalar(QStringLiteral("SELECT mJchZanSry FROM JchDnpyMs WHERE iJchEDPNo = ? AND iJchMsNo = ?"),
            { saved, lineNo })
            .toString();
    };
    SalesWindow sales = carryToSales(w, answers);
    ASSERT_TRUE(sales);
    // Three teas of the two ordered: the save stops at its check, nothing is written.
    sliptyping::typeCell(sales.get(), 0, 1087, QStringLiteral("3"));
    answers.Clear();
    sliptyping::key(sales.get(), Qt::Key_F2);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("Z303E_JCHZAN_OVER"))) << joined(answers).toStdString();
    EXPECT_EQ(count("UrgDnpy"), 0);
    EXPECT_EQ(slipmath::value(open(1)), slipmath::value(QStringLiteral("2")));
    // One of the two teas is sold now.
    sliptyping::typeCell(sales.get(), 0, 1087, QStringLiteral("1"));
    sliptyping::key(sales.get(), Qt::Key_F2);
    ASSERT_EQ(count("UrgDnpy"), 1) << joined(answers).toStdString();
    EXPECT_EQ(slipmath::value(open(1)), slipmath::value(QStringLiteral("1")));
    EXPECT_EQ(slipmath::value(open(2)), slipmath::value(QStringLiteral("0")));

    // The sales slip deleted: all of it is open again.
    const qint64 slip = scalar(QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy")).toLongLong();
    ASSERT_EQ(sales->MovePos(long(slip)), 1);
    answers.Push(6);
    sliptyping::key(sales.get(), Qt::Key_F4);
    ASSERT_EQ(count("UrgDnpy"), 0) << joined(answers).toStdString();
    EXPECT_EQ(slipmath::value(open(1)), slipmath::value(QStringLiteral("2")));
    EXPECT_EQ(slipmath::value(open(2)), slipmath::value(QStringLiteral("10")));
}

// F7 copies into a new order: from an estimate and from an order already
// carried forward and partly sold. The copy starts unlinked (no estimate
// number or link from an order, no carry state, nothing delivered) and
// saves as a new order with all of its quantities open.
TEST_F(D020WndTest, CopiesAnEstimateAndACarriedOrderThroughF7)
{
    TScriptedResponder answers;
    const auto [estimate, estimateNo] = savedEstimate();
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const qint64 carried = saveThreeLines(w, answers, QStringLiteral("1"));
    {
        SalesWindow sales = carryToSales(w, answers);
        ASSERT_TRUE(sales);
        sliptyping::typeCell(sales.get(), 0, 1087, QStringLiteral("1"));
        sliptyping::key(sales.get(), Qt::Key_F2);
        ASSERT_EQ(count("UrgDnpy"), 1) << joined(answers).toStdString();
    }
    ASSERT_EQ(w->MovePos(long(carried)), 1);
    ASSERT_TRUE(w->D020Proc()->IsRenkei()) << "the source order is carried";
    seam(w).slip.SetModified(false);
    struct Case {
        const char *name;
        int kind;
        long source;
        const char *customer;
        QStringList lines;
        QString estimateNo;
    };
    // clang-format off
    const Case cases[] = {
        // The order first: the dialog's list of orders then holds the carried one alone.
        { "carried order", TD020Proc::SrcJchDnpy, long(carried), "000001", { "C0001/2", "A0001/10", "/0" },     QString() },
        { "estimate",      TD020Proc::SrcMtsmr,   estimate,      "000002", { "A0001/3", "C0001/4" },            estimateNo },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answers.Clear();
        seam(w).slip.SetModified(false);
        ASSERT_EQ(w->MoveNew(), 1);
        const long before = orders();
        copyOf(w, c.kind, c.source);
        ASSERT_EQ(w->m_f7Result, 1) << joined(answers).toStdString();
        EXPECT_TRUE(seam(w).slip.IsNew());
        EXPECT_TRUE(seam(w).slip.Modified());
        EXPECT_EQ(head(w, 1041), QString::fromLatin1(c.customer));
        EXPECT_EQ(shownLines(w), c.lines);
        EXPECT_EQ(head(w, 18001), c.estimateNo);
        EXPECT_FALSE(w->D020Proc()->IsRenkei());
        if (c.kind == TD020Proc::SrcJchDnpy) {
            EXPECT_EQ(w->Proc()->GetHeadData(6), QString());
        }
        // The copy is an order of its own: saved, everything of it is open.
        key(w, Qt::Key_F2);
        ASSERT_EQ(orders(), before + 1) << joined(answers).toStdString();
        const qint64 copy = scalar(QStringLiteral("SELECT max(iJchEDPNo) FROM JchDnpy")).toLongLong();
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JchDnpyMs WHERE iJchEDPNo = ? AND iJchMsKb = 1 "
                                        "AND mJchZanSry <> mSry"),
                      { copy })
                      .toInt(),
            0);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT iJchJoutai FROM JchDnpy WHERE iJchEDPNo = ?"), { copy }).toInt(),
            scalar(QStringLiteral("SELECT min(iJchJoutai) FROM JchDnpy")).toInt());
    }
}

// F6: the preset dialog's record pasted over an order taken from an
// estimate: the preset's customer and lines stand, the estimate number and
// link are emptied; Cancel in the dialog changes nothing.
TEST_F(D020WndTest, PresetPastedOverTheOrder)
{
    TScriptedResponder answers;
    const auto [estimate, estimateNo] = savedEstimate();
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    QStringList preset;
    w->D020Proc()->MakeOkimariData(preset);
    ASSERT_EQ(preset.value(0), QStringLiteral("2"));
    seam(w).slip.SetModified(false);
    ASSERT_EQ(w->MoveNew(), 1);
    answers.Push(6);
    ASSERT_EQ(w->TakeSourceSlip(18001, estimate), 2) << joined(answers).toStdString();
    ASSERT_EQ(w->Proc()->GetHeadData(6), QString::number(estimate));
    const QStringList taken = shownLines(w);
    seam(w).slip.MarkChanged();
    struct Case {
        const char *name;
        int dialog; // the dialog's answer
        QList<int> replies;
        QStringList lines;
        const char *customer;
        bool linked;
    };
    // clang-format off
    const Case cases[] = {
        { "cancelled", 2, {},    taken,                                  "000002", true  },
        { "declined",  1, { 7 }, taken,                                  "000002", true  },
        { "pasted",    1, { 6 }, { "C0001/2", "A0001/10", "/" },         "000001", false },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answers.Clear();
        for (int r : c.replies)
            answers.Push(r);
        w->ModalRunner = [&preset, &c](QWidget *d) {
            auto *dlg = qobject_cast<TYA20DlgFrm *>(d);
            if (!dlg)
                return 2;
            dlg->OkimariRecord = preset;
            dlg->NoPasteFlg = 0;
            return c.dialog;
        };
        key(w, Qt::Key_F6);
        w->ModalRunner = nullptr;
        EXPECT_EQ(
            answers.Codes(), c.replies.isEmpty() ? QStringList() : QStringList { "1000N_PASTE_OKIMARI" });
        EXPECT_EQ(shownLines(w), c.lines);
        EXPECT_EQ(head(w, 1041), QString::fromLatin1(c.customer));
        EXPECT_EQ(head(w, 18001), c.linked ? estimateNo : QString());
        EXPECT_EQ(w->Proc()->GetHeadData(6), c.linked ? QString::number(estimate) : QString());
        EXPECT_TRUE(seam(w).slip.Modified());
    }
    // The pasted order saves without the estimate.
    key(w, Qt::Key_F2);
    ASSERT_EQ(orders(), 1) << joined(answers).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMtsmrEDPNo FROM JchDnpy")).toInt(), 0);
}

// The estimate number typed into a new order takes the estimate over after
// the question: its customer and lines, the estimate link in the header;
// saved, the order keeps the estimate. Declined, the order stays empty.
TEST_F(D020WndTest, EstimateTakenOverByItsNumber)
{
    TScriptedResponder answers;
    const auto [estimate, estimateNo] = savedEstimate();
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char *name;
        int reply;
        QStringList lines;
    };
    const Case cases[] = {
        { "declined", 7, {} },
        { "taken", 6, { "A0001/3", "C0001/4" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answers.Clear();
        answers.Push(c.reply);
        typeHead(w, 18001, estimateNo);
        EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("D020N_MTSMRCOPY") });
        EXPECT_EQ(shownLines(w), c.lines);
    }
    EXPECT_EQ(head(w, 1041), QStringLiteral("000002"));
    EXPECT_EQ(head(w, 18001), estimateNo);
    EXPECT_EQ(w->Proc()->GetHeadData(6), QString::number(estimate));
    EXPECT_TRUE(seam(w).slip.Modified());
    answers.Clear();
    key(w, Qt::Key_F2);
    ASSERT_EQ(orders(), 1) << joined(answers).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMtsmrEDPNo FROM JchDnpy")).toLongLong(), estimate);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cMtsmrNo FROM JchDnpy")).toString().trimmed(), estimateNo);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JchDnpyMs")).toInt(), 2);
}

// Shift+F2's drop-down on a saved order: the number change and the
// customer change, each written through the business object.
TEST_F(D020WndTest, NumberAndCustomerChangeOfASavedOrder)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const qlonglong saved = saveThreeLines(w, answers);
    struct Case {
        const char *name;
        long command;
        std::function<int(QWidget *)> dialog;
        const char *stored;
        const char *expected;
    };
    const auto number = [](QWidget *d) {
        auto *dlg = qobject_cast<TYA50DlgFrm *>(d);
        if (!dlg)
            return 2;
        dlg->NumberEdit()->setText(QStringLiteral("J-77"));
        return dlg->Confirm() ? 1 : 2;
    };
    const auto customer = [](QWidget *d) {
        auto *dlg = qobject_cast<TYA52DlgFrm *>(d);
        if (!dlg)
            return 2;
        dlg->CustomerEdit()->setText(QStringLiteral("000002"));
        dlg->BillingEdit()->setText(QStringLiteral("000002"));
        return dlg->Confirm() ? 1 : 2;
    };
    // clang-format off
    const Case cases[] = {
        { "slip number", 1202, number,
          "SELECT cJchDnpyNo FROM JchDnpy WHERE iJchEDPNo = ?", "J-77" },
        { "customer",    1203, customer,
          "SELECT t.cTkskCd FROM JchDnpy j JOIN Tksk t ON t.iTkskEDPNo = j.iTkskEDPNo WHERE j.iJchEDPNo = ?",
          "000002" },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answers.Clear();
        w->ModalRunner = c.dialog;
        w->RunCommand(c.command);
        w->ModalRunner = nullptr;
        EXPECT_EQ(
            scalar(QString::fromLatin1(c.stored), { saved }).toString(), QString::fromLatin1(c.expected))
            << joined(answers).toStdString();
        EXPECT_FALSE(seam(w).slip.Modified());
        EXPECT_EQ(seam(w).slip.Edp(), saved);
    }
    EXPECT_EQ(head(w, 1041), QStringLiteral("000002"));
}

// Shift+F11: the settings dialog of screen "D021"; a layout saved there
// rebuilds the window in that layout, a cancelled one changes nothing.
TEST_F(D020WndTest, FunctionSettingsChangeTheLayout)
{
    TScriptedResponder answers;
    TD020WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seam(w).iLayout, 0);
    const auto chooseLayout = [](int index) {
        return [index](QWidget *d) {
            auto *dlg = qobject_cast<TD021DlgFrm *>(d);
            if (!dlg)
                return 2;
            auto pick = [dlg, index] {
                auto *layout = qobject_cast<QComboBox *>(dlg->Ctrl(3, 1576));
                ASSERT_NE(layout, nullptr);
                layout->setCurrentIndex(index);
            };
            if (index < 0)
                return 2;
            return confirm(dlg, pick);
        };
    };
    w->ModalRunner = chooseLayout(2);
    answers.Push(6); // the simple layout hides the heading items
    key(w, Qt::Key_F11, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(seam(w).iLayout, 2);
    QString s;
    w->Proc()->GetKinouStt(4035, s);
    EXPECT_EQ(s.trimmed(), QStringLiteral("3"));
    // The window works on in the layout it was rebuilt in.
    typeThreeLines(w);
    EXPECT_EQ(foot(w, 2022), money("2718"));

    w->ModalRunner = chooseLayout(-1);
    key(w, Qt::Key_F11, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(seam(w).iLayout, 2);
}

} // namespace
