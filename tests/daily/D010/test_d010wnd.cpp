// The estimate window, driven headless through its real widgets: opened
// from the daily package's entry, typed with keys and cell edits, footer
// figures checked against hand-computed values, saved, moved over in the
// three orders, searched, changed, deleted; a second window meets the other
// user's save; a saved estimate becomes a sales slip.

#include "daily/D010/D010proc.h"
#include "daily/D010/D010wnd.h"
#include "daily/D010/D011dlg.h"
#include "daily/D010/D013dlg.h"
#include "daily/D010/D014dlg.h"
#include "daily/D020/D020proc.h"
#include "daily/D020/D020wnd.h"
#include "daily/D040/D040proc.h"
#include "daily/D040/D040wnd.h"
#include "framework/LEdit.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/dialogs/TYA20DlgFrm.h"
#include "platform/dialogs/TYA50DlgFrm.h"
#include "platform/dialogs/TYA60DlgFrm.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/text/TCnvMgr.h"

#include "tests/daily/D040/SlipProcTyping.h"
#include "tests/support/DriveDialog.h"
#include "tests/support/KeyInput.h"
#include "tests/support/SlipWndFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>

namespace
{

class D010WndTest : public SlipWndTest<TD010WndFrm>
{
protected:
    static constexpr StoredKind kStored { "Mtsmr", "MtsmrMs", "iMtsmrEDPNo", "iMtsmrMsNo" };

    void TearDown() override
    {
        TNameMgr::Instance()->SetName(0, QString());
        TArgMgr::Reset();
        SlipWndTest<TD010WndFrm>::TearDown();
    }

    TD010WndFrm *open() { return openCode(QStringLiteral("D010"), QStringLiteral("見積入力")); }

    long estimates() { return scalar(QStringLiteral("SELECT count(*) FROM Mtsmr")).toLongLong(); }

    // The text of a header label (a name shown beside its code).
    static QString label(TD010WndFrm *w, int item)
    {
        QString shown;
        EXPECT_EQ(w->Generator()->GetText(0, 0, item, 1, -1, shown), 0) << item;
        return shown;
    }

    // The reference window on screen, or null.
    static TRefKen1 *shownList(TD010WndFrm *w)
    {
        TRefKen1 *list = nullptr;
        for (TRefKen1 *r : w->findChildren<TRefKen1 *>())
            list = r->isVisible() ? r : list;
        return list;
    }

    // Customer 000001 (tax per slip, cut): reduced-rate tea (8 %), pens
    // (10 %, at the customer's own price of 100) and a discount of 100.
    void typeThreeLines(TD010WndFrm *w, const QString &number = QString())
    {
        if (!number.isEmpty())
            typeHead(w, 18001, number);
        typeHead(w, 1041, QStringLiteral("1"));
        typeCell(w, 0, 18022, QStringLiteral("1"));
        typeCell(w, 0, 1013, QStringLiteral("C0001"));
        typeCell(w, 0, 1087, QStringLiteral("2"));
        typeCell(w, 1, 18022, QStringLiteral("1"));
        typeCell(w, 1, 1013, QStringLiteral("A0001"));
        typeCell(w, 1, 1087, QStringLiteral("10"));
        typeCell(w, 2, 18022, QStringLiteral("2"));
        typeCell(w, 2, 2026, QStringLiteral("100"));
    }

    // Consumers K01 and K02, and 000001, a consumer whose code is also a
    // customer's; the staff class 0007 of item 18024.
    void addConsumers()
    {
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO Kkyak (iKkyakEDPNo, cKkyakCd, cKkyakNm) VALUES "
                           "(7, 'K01', '山田 花子'), (8, 'K02', '佐藤 一郎'), (9, '000001', '鈴木 次郎')")));
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cMstKbnNm) VALUES "
                                "(901, 18024, '0007', '店長')")));
    }

    // The window in the consumer edition, its consumers added.
    TD010WndFrm *openConsumerEdition()
    {
        addConsumers();
        TNameMgr::Instance()->SetName(0, QStringLiteral("4"));
        return open();
    }

    // A consumer estimate typed on a new estimate and saved: the consumer,
    // the staff class 0007, two of product C0001 and a free product text of
    // 5,000; its EDP number, the window on a new estimate again.
    qint64 saveConsumerEstimate(TD010WndFrm *w, const QString &consumer, TScriptedResponder &answers)
    {
        EXPECT_EQ(w->MoveNew(), 1);
        typeHead(w, 1041, consumer);
        typeHead(w, 1009, QStringLiteral("7"));
        typeCell(w, 0, 18022, QStringLiteral("1"));
        typeCell(w, 0, 1013, QStringLiteral("C0001"));
        typeCell(w, 0, 1087, QStringLiteral("2"));
        typeCell(w, 1, 18022, QStringLiteral("1"));
        typeCell(w, 1, 1013, QStringLiteral("SETUP-1"));
        typeCell(w, 1, 1087, QStringLiteral("1"));
        typeCell(w, 1, 1088, QStringLiteral("5000"));
        const long before = estimates();
        key(w, Qt::Key_F2);
        EXPECT_EQ(estimates(), before + 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(w->MoveNew(), 1);
        return scalar(QStringLiteral("SELECT max(iMtsmrEDPNo) FROM Mtsmr")).toLongLong();
    }

    // F7 with conditions typed in the search dialog by keys: the consumer
    // (its name shown on leaving the field) and the staff class; then act
    // (F5 and Enter to show, or copy mode and F12).
    void searchByConsumer(TD010WndFrm *w, const QString &consumer, const QString &name,
        const std::function<void(TYA10DlgFrm *)> &act)
    {
        w->ModalRunner = [consumer, name, act](QWidget *d) {
            auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
            if (!dlg)
                return 2;
            EXPECT_TRUE(dlg->Edition4);
            dlg->JknData.dateFrom = 0;
            dlg->JknData.dateTo = 0;
            return fdktest::DriveModal(dlg, [dlg, consumer, name, act] {
                fdktest::FocusOn(dlg->Control(3, 1041, 1));
                fdktest::DialogType(dlg, consumer);
                fdktest::DialogKey(dlg, Qt::Key_Tab);
                EXPECT_EQ(dlg->Text(3, 1042, 1), name);
                fdktest::FocusOn(dlg->Control(3, 1009, 1));
                fdktest::DialogType(dlg, QStringLiteral("7"));
                fdktest::DialogKey(dlg, Qt::Key_Tab);
                EXPECT_EQ(dlg->Text(3, 1010, 1), QStringLiteral("店長"));
                act(dlg);
            });
        };
        key(w, Qt::Key_F7);
        w->ModalRunner = nullptr;
    }

    // A saved estimate of the three lines; the window left on it.
    qint64 saveThreeLines(TD010WndFrm *w, TScriptedResponder &answers)
    {
        typeThreeLines(w);
        key(w, Qt::Key_F2);
        EXPECT_EQ(estimates(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
        const qint64 edp = scalar(QStringLiteral("SELECT max(iMtsmrEDPNo) FROM Mtsmr")).toLongLong();
        EXPECT_EQ(w->MovePos(long(edp)), 1);
        return edp;
    }
};

TEST_F(D010WndTest, OpensFromTheMenuOnANewEstimate)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->Generator(), nullptr);
    EXPECT_TRUE(seam(w).slip.IsNew());
    EXPECT_EQ(seam(w).slip.Edp(), -1);
    EXPECT_EQ(head(w, 18002), QString::number(kToday));
    ASSERT_NE(w->Bar(), nullptr);
    EXPECT_TRUE(w->Bar()->Get_Mask(1)); // no customer yet
    EXPECT_TRUE(w->Bar()->Get_Mask(3)); // nothing to cancel
    EXPECT_FALSE(w->Bar()->Get_Mask(7)); // printing
    EXPECT_FALSE(w->Bar()->Get_Used(10)); // F11 is not the estimate's
    // The focus is in the header, on a field the operator types first.
    QWidget *f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr);
    long area = -1, kind = 0, item = 0, index = 0;
    ASSERT_EQ(w->Generator()->GetKmkCd(area, kind, item, index, f, -1), 0);
    EXPECT_EQ(area, 0);
    EXPECT_TRUE(item == 18001 || item == 18003 || item == 1041) << item;
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// Footer, tax and margin of the typed estimate against figures worked out
// by hand from the sample masters: tea 2 × 800 = 1,600 at 8 %, pens
// 10 × 100 (the customer's price) = 1,000 at 10 %, a discount of 100.
TEST_F(D010WndTest, TypedEstimateFootsAsComputedByHand)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    // The subject is an editable list: it keeps the typed text, not a list code.
    typeHead(w, 18003, QStringLiteral("OFFICE-2024"));
    EXPECT_EQ(head(w, 18003).trimmed(), QStringLiteral("OFFICE-2024"));
    typeThreeLines(w);
    expectThreeLinesFooted(w);
    // The margin 900 / 2,500 (the item shows one decimal).
    EXPECT_EQ(foot(w, 2035), QStringLiteral("36.0"));
    EXPECT_FALSE(w->Bar()->Get_Mask(1));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// The estimate typed with the keyboard alone, the keys travelling as the
// window system delivers them: Enter through the header to the customer,
// into the first line, the kind from its list, a product and a quantity.
TEST_F(D010WndTest, EstimateTypedWithTheKeysAlone)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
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
    ASSERT_EQ(w->Generator()->SetFocus(0, 0, 18001, 1, -1), 0);
    for (long item : { 18002L, 18003L, 1041L }) {
        fdktest::Press(w, Qt::Key_Return);
        EXPECT_EQ(focusItem(), item);
    }
    fdktest::Type(w, "1");
    fdktest::Press(w, Qt::Key_Return);
    ASSERT_EQ(head(w, 1041), QStringLiteral("000001"));
    const auto cellItem = [g] { return g->ActiveEditor() ? g->ColumnItem(g->GetIntegerProp(20)) : 0; };
    for (int i = 0; i < 30 && cellItem() != 18022; ++i)
        fdktest::Press(w, Qt::Key_Return);
    ASSERT_EQ(cellItem(), 18022);
    fdktest::Press(w, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    fdktest::Press(w, Qt::Key_Down); // the list opens with nothing chosen
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_EQ(line(w, 0, 18022), QStringLiteral("1"));
    EXPECT_EQ(cellItem(), 1013);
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
    EXPECT_EQ(estimates(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// A total beyond the footer cell's width, or beyond the decimals' range,
// shows the overflow mark: never a failure.
TEST_F(D010WndTest, FooterOverflowShowsTheMark)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    int digits = 0, decimals = 0;
    ASSERT_GT(w->Proc()->GetKetaSu(2022, digits, decimals), 0);
    const QString mark = TCnvMgr::MakeOverFlow(digits, decimals, 1);
    struct Case {
        const char *name;
        int item;
        const char *value;
        int footItem;
    };
    // clang-format off
    const Case cases[] = {
        { "total too wide",         2022, "123456789012345",       2022 },
        { "sum beyond the range",   2019, "99999999999999.9999",   2029 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->Proc()->SetData(c.item, 0, 0, QString::fromLatin1(c.value));
        if (c.item == 2019)
            w->Proc()->SetData(2021, 0, 0, QString::fromLatin1(c.value));
        w->DisplayFoot();
        int d = 0, k = 0;
        (void)w->Proc()->GetKetaSu(c.footItem, k, d);
        EXPECT_EQ(foot(w, c.footItem), TCnvMgr::MakeOverFlow(k, d, 1));
    }
    EXPECT_FALSE(mark.isEmpty());
}

TEST_F(D010WndTest, SaveNavigateChangeAndDelete)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    const QString number = head(w, 18001).trimmed();
    const qint64 saved = expectThreeLinesSavedByF2(w, answers, kStored);

    // Previous from the new estimate is the saved one, shown as saved.
    ASSERT_EQ(w->MovePrev(), 1);
    EXPECT_EQ(seam(w).slip.Edp(), saved);
    EXPECT_FALSE(seam(w).slip.IsNew());
    EXPECT_EQ(head(w, 18001).trimmed(), number);
    EXPECT_EQ(cell(w, 1, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(foot(w, 2022), money("2718"));

    // Change a quantity and save again: the pens now 12 × 100.
    expectQuantityChangeSavedByF2(w, saved, kStored);
    // Delete: asked, answered Yes, the window ends on a new estimate.
    expectDeletedByF4(w, answers, kStored);
}

// Three estimates whose dates, numbers and EDP numbers run in different
// orders: setting 4032 picks the order the window moves in.
TEST_F(D010WndTest, NavigationInTheThreeOrders)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    struct Made {
        const char *number;
        int date;
    };
    // Saved in this order (EDP 1, 2, 3).
    const Made made[] = { { "M-0002", 20240410 }, { "M-0003", 20240405 }, { "M-0001", 20240412 } };
    QList<qint64> edp;
    for (const Made &m : made) {
        typeHead(w, 18001, QString::fromLatin1(m.number));
        ASSERT_EQ(head(w, 18001).trimmed(), QString::fromLatin1(m.number));
        setDate(w, 18002, m.date);
        ASSERT_EQ(head(w, 18002).trimmed(), QString::number(m.date));
        typeHead(w, 1041, QStringLiteral("1"));
        typeCell(w, 0, 18022, QStringLiteral("1"));
        typeCell(w, 0, 1013, QStringLiteral("A0001"));
        key(w, Qt::Key_F2);
        edp << scalar(QStringLiteral("SELECT iMtsmrEDPNo FROM Mtsmr WHERE cMtsmrNo = ?"),
            { QString::fromLatin1(m.number) })
                   .toLongLong();
        ASSERT_GT(edp.last(), 0) << answers.Codes().join(QLatin1Char(',')).toStdString();
    }
    struct Order {
        const char *name;
        const char *setting;
        QList<int> backwards; // indexes into made, from the last
    };
    // clang-format off
    const Order orders[] = {
        { "date",   "1", { 2, 0, 1 } },
        { "number", "2", { 1, 0, 2 } },
        { "EDP",    "3", { 2, 1, 0 } },
    };
    // clang-format on
    for (const Order &o : orders) {
        SCOPED_TRACE(o.name);
        w->Proc()->SetKinouStt(4032, QString::fromLatin1(o.setting));
        ASSERT_EQ(w->InitCondition(), 1);
        ASSERT_EQ(w->MoveNew(), 1);
        for (int i : o.backwards) {
            ASSERT_EQ(w->MovePrev(), 1);
            EXPECT_EQ(seam(w).slip.Edp(), edp.at(i));
        }
        // Forward again to the first of the three.
        for (int k = o.backwards.size() - 2; k >= 0; --k) {
            ASSERT_EQ(w->MoveNext(), 1);
            EXPECT_EQ(seam(w).slip.Edp(), edp.at(o.backwards.at(k)));
        }
    }
}

// F7: the dialog searches estimates (the caller kind of estimates) and the
// window moves within what it found.
TEST_F(D010WndTest, SearchThroughTheDialog)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const qint64 saved = saveThreeLines(w, answers);
    EXPECT_FALSE(seam(w).slip.Modified());
    expectSearchByF7(w, saved, 0, QStringLiteral("D010"), answers);
}

// The same estimate changed in two windows: the later save meets the other
// user's message and nothing of it is written.
TEST_F(D010WndTest, SecondWindowGetsTheOtherUserMessage)
{
    TScriptedResponder answers;
    addSecondUser();
    TD010WndFrm *a = open();
    ASSERT_NE(a, nullptr);
    const qint64 saved = saveThreeLines(a, answers);
    TD010WndFrm *b = open();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->MovePos(long(saved)), 1);
    expectTheOtherUsersSaveStands(a, b, answers, QStringLiteral("SELECT mSry FROM MtsmrMs WHERE iMtsmrMsNo = 1"));
    EXPECT_EQ(slipmath::value(line(a, 0, 1087)), slipmath::value(QStringLiteral("4")));
}

// 売上伝票作成: the saved estimate goes to the sales window as key 2; a
// changed estimate is saved first when the operator agrees; the sales
// window opens with the estimate's lines.
TEST_F(D010WndTest, EstimateBecomesASalesSlip)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    // A new, unchanged estimate has nothing to hand over.
    EXPECT_TRUE(w->IsCommandMasked(TD010WndFrm::kMakeSales));

    // A typed estimate: declined, nothing is saved or handed over.
    typeThreeLines(w);
    EXPECT_FALSE(w->IsCommandMasked(TD010WndFrm::kMakeSales));
    TArgMgr::Reset();
    answers.Push(7);
    w->RunCommand(TD010WndFrm::kMakeSales);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("D010N_MAKE_URIAGE") });
    EXPECT_EQ(estimates(), 0);
    StARGINFO info;
    TArgMgr().GetArgInfo(info);
    EXPECT_TRUE(info.Code().isEmpty());

    // Agreed: saved, shown as saved, handed over.
    answers.Clear();
    answers.Push(6);
    QMenu *menu = w->BuildPopup(1, w);
    QAction *make = menu->findChild<QAction *>(QStringLiteral("UrgDnpy"));
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->text(), QStringLiteral("売上伝票作成(&I)"));
    EXPECT_TRUE(make->isEnabled());
    make->trigger();
    delete menu;
    ASSERT_EQ(estimates(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    const qint64 saved = scalar(QStringLiteral("SELECT iMtsmrEDPNo FROM Mtsmr")).toLongLong();
    EXPECT_EQ(seam(w).slip.Edp(), saved);
    EXPECT_FALSE(seam(w).slip.Modified());
    TArgMgr().GetArgInfo(info);
    EXPECT_EQ(info.Code(), QStringLiteral("D040"));
    EXPECT_EQ(info.Key(0), QString());
    EXPECT_EQ(info.Key(1), QString::number(saved));

    // The sales window the shell starts with that block takes the lines in.
    answers.Clear();
    QString code = QStringLiteral("D040");
    QString caption = QStringLiteral("売上伝票入力");
    QPointer<TD040WndFrm> sales = qobject_cast<TD040WndFrm *>(StartFunctionDailyMenuD(code, caption));
    ASSERT_TRUE(sales);
    sales->show();
    QApplication::processEvents();
    EXPECT_EQ(sales->Proc()->LineCount(), 3) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(sales->Proc()->GetData(1013, 1, 0), QStringLiteral("C0001"));
    EXPECT_EQ(sales->Proc()->GetData(1013, 1, 1), QStringLiteral("A0001"));
    EXPECT_EQ(sales->Proc()->GetData(1041, 0, 0).trimmed(), QStringLiteral("000001"));
    seam(sales).slip.SetModified(false);
    delete sales;
}

// 受注伝票作成: the saved estimate goes to the order window as key 2; the
// order window opens on a new order holding the estimate's customer and
// lines and keeps the order number it offered.
TEST_F(D010WndTest, EstimateBecomesAnOrder)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsCommandMasked(TD010WndFrm::kMakeOrder));
    const qint64 saved = saveThreeLines(w, answers);
    ASSERT_GT(saved, 0);
    answers.Clear();
    TArgMgr::Reset();
    QMenu *menu = w->BuildPopup(1, w);
    QAction *make = menu->findChild<QAction *>(QStringLiteral("JchDnpy"));
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->text(), QStringLiteral("受注伝票作成(&C)"));
    EXPECT_TRUE(make->isEnabled());
    make->trigger();
    delete menu;
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    StARGINFO info;
    TArgMgr().GetArgInfo(info);
    EXPECT_EQ(info.Code(), QStringLiteral("D020"));
    EXPECT_EQ(info.Key(0), QString());
    EXPECT_EQ(info.Key(1), QString::number(saved));

    QString code = QStringLiteral("D020");
    QString caption = QStringLiteral("受注入力");
    QPointer<TD020WndFrm> order = qobject_cast<TD020WndFrm *>(StartFunctionDailyMenuD(code, caption));
    ASSERT_TRUE(order);
    order->show();
    QApplication::processEvents();
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(order->Proc()->LineCount(), 3);
    EXPECT_EQ(order->Proc()->GetData(1013, 1, 0), QStringLiteral("C0001"));
    EXPECT_EQ(order->Proc()->GetData(1013, 1, 1), QStringLiteral("A0001"));
    EXPECT_EQ(order->Proc()->GetData(1041, 0, 0).trimmed(), QStringLiteral("000001"));
    EXPECT_FALSE(order->Proc()->GetData(19001, 0, 0).trimmed().isEmpty());
    EXPECT_TRUE(seam(order).slip.Modified());
    seam(order).slip.SetModified(false);
    delete order;
    TArgMgr::Reset();
}

// The memo and dates dialogs: OK without a change changes nothing; a
// changed memo or date is committed and marks the estimate changed.
TEST_F(D010WndTest, MemoAndDatesDialogs)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const qint64 saved = saveThreeLines(w, answers);
    ASSERT_FALSE(seam(w).slip.Modified());

    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TD013DlgFrm *>(d);
        if (!dlg)
            return 2;
        return confirm(dlg, [] {});
    };
    w->DispMemoDlg();
    EXPECT_FALSE(seam(w).slip.Modified());

    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TD013DlgFrm *>(d);
        if (!dlg)
            return 2;
        return confirm(dlg, [dlg] {
            auto *c = qobject_cast<QComboBox *>(dlg->Ctrl(1, 18017));
            ASSERT_NE(c, nullptr);
            c->setEditText(QStringLiteral("至急"));
        });
    };
    w->DispMemoDlg();
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_EQ(head(w, 18017).trimmed(), QStringLiteral("至急"));

    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TD014DlgFrm *>(d);
        if (!dlg)
            return 2;
        return confirm(dlg, [dlg] {
            auto *p = qobject_cast<TDTPickerEx *>(dlg->Ctrl(1, 18012));
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->SetDateByValue(20240501));
        });
    };
    w->DispHmbDlg();
    EXPECT_EQ(head(w, 18012).trimmed(), QStringLiteral("20240501"));
    key(w, Qt::Key_F2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cTky FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { saved }).toString(),
        QStringLiteral("至急"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMtsmrHzk2 FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { saved }).toInt(),
        20240501);
}

// Shift+F2 on a saved estimate: the number dialog, then both passes write
// the new number; a new estimate has no number to change.
TEST_F(D010WndTest, NumberChangeOfASavedEstimate)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Bar()->Get_Mask(13));
    const qint64 saved = saveThreeLines(w, answers);
    w->Mask();
    EXPECT_FALSE(w->Bar()->Get_Mask(13));
    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TYA50DlgFrm *>(d);
        if (!dlg)
            return 2;
        dlg->NumberEdit()->setText(QStringLiteral("M-77"));
        return dlg->Confirm() ? 1 : 2;
    };
    key(w, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(head(w, 18001).trimmed(), QStringLiteral("M-77")) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cMtsmrNo FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { saved }).toString(),
        QStringLiteral("M-77"));
    EXPECT_FALSE(seam(w).slip.Modified());
}

// Shift+F11: the settings dialog of screen "D011"; a layout saved there
// rebuilds the window in that layout.
TEST_F(D010WndTest, FunctionSettingsChangeTheLayout)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seam(w).iLayout, 0);
    w->ModalRunner = [](QWidget *d) {
        auto *dlg = qobject_cast<TD011DlgFrm *>(d);
        if (!dlg)
            return 2;
        return confirm(dlg, [dlg] {
            auto *layout = qobject_cast<QComboBox *>(dlg->Ctrl(3, 1576));
            ASSERT_NE(layout, nullptr);
            layout->setCurrentIndex(1);
            auto *pattern = qobject_cast<QComboBox *>(dlg->Ctrl(3, 18073));
            ASSERT_NE(pattern, nullptr);
            EXPECT_EQ(pattern->itemText(0), QStringLiteral("かんたん商品検索"));
        });
    };
    key(w, Qt::Key_F11, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(seam(w).iLayout, 1);
    QString s;
    w->Proc()->GetKinouStt(4035, s);
    EXPECT_EQ(s.trimmed(), QStringLiteral("2"));
}

// Edition "4": no information or ledger, F5 on the customer opens the
// consumer master, the staff is a class of kind 18024.
TEST_F(D010WndTest, EditionFourBranches)
{
    TScriptedResponder answers;
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO Kkyak (iKkyakEDPNo, cKkyakCd, cKkyakNm) VALUES (7, 'K01', '山田 花子')")));
    TNameMgr::Instance()->SetName(0, QStringLiteral("4"));
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsEdition4());
    EXPECT_FALSE(w->Bar()->Get_Used(8));
    EXPECT_FALSE(w->Bar()->Get_Used(20));
    typeHead(w, 1041, QStringLiteral("K01"));
    EXPECT_TRUE(w->Bar()->Get_Mask(8));
    EXPECT_TRUE(w->Bar()->Get_Mask(20));
    struct Case {
        const char *name;
        int item;
        const char *code;
        QStringList keys;
    };
    // clang-format off
    const Case cases[] = {
        { "customer", 1041, "N010", { "K01" } },
        { "staff",    1009, "B040", { "18024" } },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TArgMgr::Reset();
        seam(w).focus.IntoHead(c.item);
        w->Mask();
        EXPECT_FALSE(w->Bar()->Get_Mask(4));
        ASSERT_TRUE(w->RunKey(Qt::Key_F5, false));
        StARGINFO info;
        TArgMgr().GetArgInfo(info);
        EXPECT_EQ(info.Code(), QString::fromLatin1(c.code));
        for (int i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(info.Key(i), c.keys.at(i)) << i;
    }
    // Their pop-up entries are not shown.
    for (int menu : { 0, 1 }) {
        std::unique_ptr<QMenu> popup(w->BuildPopup(menu, w));
        for (const char *name : { "Jyouhou", "Jyouhou2", "Mototyo" })
            EXPECT_EQ(popup->findChild<QAction *>(QLatin1String(name)), nullptr) << name;
    }
    // The ship-to has no master jump in the edition "4".
    seam(w).focus.item = 1062;
    w->Mask();
    EXPECT_TRUE(w->Bar()->Get_Mask(4));
}

// The consumer edition typed by keys: a consumer and a staff class taken
// without their lists, the class's name beside it, a product and a free
// product text that opens no list; saved with the consumer, read back.
TEST_F(D010WndTest, ConsumerEstimateTypedAndSaved)
{
    TScriptedResponder answers;
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO Kkyak (iKkyakEDPNo, cKkyakCd, cKkyakNm) VALUES (7, 'K01', '山田 花子')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cMstKbnNm) VALUES "
                                    "(901, 18024, '0007', '店長')")));
    TNameMgr::Instance()->SetName(0, QStringLiteral("4"));
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsEdition4());
    // A customer's code names no consumer: the consumer list opens on it.
    typeHead(w, 1041, QStringLiteral("000001"));
    TRefKen1 *list = shownList(w);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->iRefKind, 24);
    EXPECT_EQ(list->cStartText, QStringLiteral("000001"));
    list->close();
    QApplication::processEvents();
    EXPECT_EQ(head(w, 1041), QString());
    typeHead(w, 1041, QStringLiteral("K01"));
    EXPECT_EQ(head(w, 1041), QStringLiteral("K01"));
    EXPECT_EQ(head(w, 1042), QStringLiteral("山田 花子"));
    typeHead(w, 1009, QStringLiteral("7"));
    EXPECT_EQ(head(w, 1009), QStringLiteral("0007"));
    EXPECT_EQ(label(w, 1010), QStringLiteral("店長"));
    typeCell(w, 0, 18022, QStringLiteral("1"));
    typeCell(w, 0, 1013, QStringLiteral("C0001"));
    typeCell(w, 0, 1087, QStringLiteral("2"));
    typeCell(w, 1, 18022, QStringLiteral("1"));
    typeCell(w, 1, 1013, QStringLiteral("SETUP-1"));
    EXPECT_EQ(shownList(w), nullptr);
    EXPECT_EQ(line(w, 1, 1013), QStringLiteral("SETUP-1"));
    typeCell(w, 1, 1087, QStringLiteral("1"));
    typeCell(w, 1, 1088, QStringLiteral("5000"));
    EXPECT_EQ(slipmath::value(line(w, 0, 2026)), slipmath::value(QStringLiteral("1600")));
    EXPECT_EQ(slipmath::value(line(w, 1, 2026)), slipmath::value(QStringLiteral("5000")));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    key(w, Qt::Key_F2);
    ASSERT_EQ(estimates(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    const qint64 edp = scalar(QStringLiteral("SELECT max(iMtsmrEDPNo) FROM Mtsmr")).toLongLong();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iMtsmrNInt2 FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { edp }).toInt(), 7);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iMtsmrNKb1 FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { edp }).toInt(), 901);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cMtsmrMsNChr1 FROM MtsmrMs WHERE iMtsmrEDPNo = ? AND iMtsmrMsNo = 2"),
            { edp })
            .toString(),
        QStringLiteral("SETUP-1"));
    ASSERT_EQ(w->MovePos(long(edp)), 1);
    EXPECT_EQ(head(w, 1041), QStringLiteral("K01"));
    EXPECT_EQ(label(w, 1010), QStringLiteral("店長"));
    EXPECT_EQ(cell(w, 1, 1013), QStringLiteral("SETUP-1"));
}

// The lists of the consumer edition: the consumers for the customer, the
// product list, or the classes of the search pattern of setting 4037.
TEST_F(D010WndTest, ConsumerEditionLists)
{
    TScriptedResponder answers;
    TNameMgr::Instance()->SetName(0, QStringLiteral("4"));
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeCell(w, 0, 18022, QStringLiteral("1"));
    struct Case {
        const char *pattern; // setting 4037
        int item;
        int kind;
        int option;
    };
    // clang-format off
    const Case cases[] = {
        { "0",    1041, 24, 0 },
        { "0",    1009, 4,  18024 },
        { "0",    1013, 25, 0x100 },
        { "1023", 1013, 4,  1023 },
        { "1041", 1013, 25, 0x100 }, // not a search pattern
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        SCOPED_TRACE(c.item);
        w->Proc()->SetKinouStt(4037, QString::fromLatin1(c.pattern));
        w->GetGridPtr()->SetCurCell(0, w->GetGridPtr()->ColumnOfItem(1013));
        ASSERT_EQ(w->DispRefWnd(c.item, 1), 1);
        ASSERT_NE(w->RefForm1(), nullptr);
        EXPECT_EQ(w->RefForm1()->iRefKind, c.kind);
        EXPECT_EQ(w->RefForm1()->iOption, c.option);
        w->RefForm1()->close();
    }
    // The product list closed without a choice keeps the cell's text as a
    // free product text.
    w->Proc()->SetKinouStt(4037, QStringLiteral("0"));
    ASSERT_EQ(w->Generator()->SetText(1, 0, 1013, 1, 0, QStringLiteral("FREE-2")), 0);
    ASSERT_EQ(w->DispRefWnd(1013, 1), 1);
    ASSERT_NE(w->RefForm1(), nullptr);
    w->RefForm1()->close();
    QApplication::processEvents();
    EXPECT_EQ(line(w, 0, 1013), QStringLiteral("FREE-2"));
    EXPECT_TRUE(seam(w).slip.Modified());
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
}

// The consumer edition's search: the estimates of the consumer and staff
// class typed in the dialog, never those of a customer with the same code;
// the navigation stays within them.
TEST_F(D010WndTest, ConsumerEstimatesSearchedByTheirConsumer)
{
    TScriptedResponder answers;
    TD010WndFrm *w = openConsumerEdition();
    ASSERT_NE(w, nullptr);
    const qint64 first = saveConsumerEstimate(w, QStringLiteral("K01"), answers);
    (void)saveConsumerEstimate(w, QStringLiteral("K02"), answers);
    // An ordinary estimate of customer 000001 (the code of consumer 鈴木).
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, cTkskNm) "
                            "VALUES (990, '000990', 20240401, 1, '株式会社山田商店')")));
    answers.Clear();
    searchByConsumer(w, QStringLiteral("K01"), QStringLiteral("山田 花子"), [](TYA10DlgFrm *dlg) {
        fdktest::DialogKey(dlg, Qt::Key_F5);
        EXPECT_EQ(dlg->Rows().size(), 1);
        fdktest::DialogKey(dlg, Qt::Key_Return);
    });
    EXPECT_EQ(w->m_f7Result, 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(seam(w).iSearchMode, 1);
    EXPECT_EQ(seam(w).slip.Edp(), first);
    EXPECT_EQ(seam(w).lDnpyCount, 1);
    EXPECT_EQ(head(w, 1041), QStringLiteral("K01"));
    key(w, Qt::Key_F3);
    EXPECT_EQ(seam(w).iSearchMode, 0);
    // A customer's code names no consumer's estimate.
    searchByConsumer(w, QStringLiteral("000001"), QStringLiteral("鈴木 次郎"), [](TYA10DlgFrm *dlg) {
        fdktest::DialogKey(dlg, Qt::Key_F5);
        EXPECT_TRUE(dlg->Rows().isEmpty());
    });
    EXPECT_EQ(seam(w).iSearchMode, 0);
}

// F7 copy of a consumer estimate into an estimate, by keys: the copy keeps
// the consumer, the staff class and the free product text, and is saved
// with them.
TEST_F(D010WndTest, ConsumerEstimateCopiedByF7)
{
    TScriptedResponder answers;
    TD010WndFrm *w = openConsumerEdition();
    ASSERT_NE(w, nullptr);
    const qint64 source = saveConsumerEstimate(w, QStringLiteral("K01"), answers);
    answers.Clear();
    searchByConsumer(w, QStringLiteral("K01"), QStringLiteral("山田 花子"), [](TYA10DlgFrm *dlg) {
        copyByKeys(dlg, 0); // 見積
        EXPECT_EQ(dlg->Action, 1);
        EXPECT_EQ(dlg->CopyKind, 0);
    });
    ASSERT_EQ(w->m_f7Result, 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(head(w, 1041), QStringLiteral("K01"));
    EXPECT_EQ(head(w, 1042), QStringLiteral("山田 花子"));
    EXPECT_EQ(head(w, 1009), QStringLiteral("0007"));
    EXPECT_EQ(cell(w, 0, 1013), QStringLiteral("C0001"));
    EXPECT_EQ(cell(w, 1, 1013), QStringLiteral("SETUP-1"));
    key(w, Qt::Key_F2);
    ASSERT_EQ(estimates(), 2) << answers.Codes().join(QLatin1Char(',')).toStdString();
    const qint64 copy = scalar(QStringLiteral("SELECT max(iMtsmrEDPNo) FROM Mtsmr")).toLongLong();
    ASSERT_NE(copy, source);
    for (const char *column : { "iMtsmrNInt2", "iMtsmrNKb1", "iTkskEDPNo" }) {
        const QString sql
            = QStringLiteral("SELECT %1 FROM Mtsmr WHERE iMtsmrEDPNo = ?").arg(QLatin1String(column));
        EXPECT_EQ(scalar(sql, { copy }), scalar(sql, { source })) << column;
    }
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cMtsmrMsNChr1 FROM MtsmrMs WHERE iMtsmrEDPNo = ? AND iMtsmrMsNo = 2"),
            { copy })
            .toString(),
        QStringLiteral("SETUP-1"));
}

// A consumer estimate handed on to a sales slip and to an order: the slips
// keep customers and products only, so the consumer's name comes as the
// customer's name (no customer: the consumer's code 000001 is also a
// customer's), the staff class stays behind, a product keeps its code and a
// free product text comes as the line's product name.
TEST_F(D010WndTest, ConsumerEstimateHandedOnToASalesSlipAndAnOrder)
{
    TScriptedResponder answers;
    TD010WndFrm *w = openConsumerEdition();
    ASSERT_NE(w, nullptr);
    const qint64 saved = saveConsumerEstimate(w, QStringLiteral("000001"), answers);
    ASSERT_EQ(w->MovePos(long(saved)), 1);
    struct Case {
        long command;
        const char *code;
        const char *caption;
    };
    const Case cases[] = {
        { TD010WndFrm::kMakeSales, "D040", "売上伝票入力" },
        { TD010WndFrm::kMakeOrder, "D020", "受注入力" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        answers.Clear();
        TArgMgr::Reset();
        w->RunCommand(c.command);
        StARGINFO info;
        TArgMgr().GetArgInfo(info);
        ASSERT_EQ(info.Code(), QString::fromLatin1(c.code));
        QString code = QString::fromLatin1(c.code);
        QString caption = QString::fromUtf8(c.caption);
        QPointer<TSlipWnd> slip = qobject_cast<TSlipWnd *>(StartFunctionDailyMenuD(code, caption));
        ASSERT_TRUE(slip);
        slip->show();
        QApplication::processEvents();
        TSlipProc *p = slip->Proc();
        EXPECT_EQ(p->LineCount(), 2) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(p->GetData(1041, 0, 0).trimmed(), QString());
        EXPECT_EQ(p->GetData(1042, 0, 0).trimmed(), QStringLiteral("鈴木 次郎"));
        EXPECT_EQ(p->GetData(1009, 0, 0).trimmed(), QString());
        EXPECT_EQ(p->GetData(1013, 1, 0).trimmed(), QStringLiteral("C0001"));
        EXPECT_EQ(p->GetData(1013, 1, 1).trimmed(), QString());
        EXPECT_EQ(p->GetData(1014, 1, 1).trimmed(), QStringLiteral("SETUP-1"));
        EXPECT_EQ(slipmath::value(p->GetData(1088, 1, 1)), slipmath::value(QStringLiteral("5000")));
        seam(slip).slip.SetModified(false);
        delete slip;
    }
    TArgMgr::Reset();
}

// The consumer edition's product cell takes a free text as long as its
// column holds (40 bytes) and is shown as wide as the product name; the
// ordinary edition's takes a product code.
TEST_F(D010WndTest, ProductCellTakesTheColumnsBytes)
{
    TScriptedResponder answers;
    for (const char *edition : { "", "4" }) {
        SCOPED_TRACE(edition);
        TNameMgr::Instance()->SetName(0, QString::fromLatin1(edition));
        TD010WndFrm *w = open();
        ASSERT_NE(w, nullptr);
        TTGrid *g = w->GetGridPtr();
        ASSERT_NE(g, nullptr);
        auto *edit = qobject_cast<TLEdit *>(g->ColumnEditor(g->ColumnOfItem(1013)));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->MaxLength(), *edition ? 40 : 13);
        const long codeWidth = g->Get_ColWidth(g->ColumnOfItem(1013));
        const long nameWidth = g->Get_ColWidth(g->ColumnOfItem(1014));
        if (*edition) {
            EXPECT_EQ(codeWidth, nameWidth);
        } else {
            EXPECT_LT(codeWidth, nameWidth);
        }
        if (*edition) {
            // Full-width text: 36 of its 40 bytes, typed and kept whole.
            const QString text = QStringLiteral("据付工事一式（標準設置・配線・試運転含む）");
            typeCell(w, 0, 18022, QStringLiteral("1"));
            typeCell(w, 0, 1013, text.left(18));
            EXPECT_EQ(line(w, 0, 1013), text.left(18));
            // The layout change builds the grid again: the limit stays.
            seam(w).iLayout = 1;
            w->Form_ChangeState();
            g = w->GetGridPtr();
            edit = qobject_cast<TLEdit *>(g->ColumnEditor(g->ColumnOfItem(1013)));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->MaxLength(), 40);
        }
        seam(w).slip.SetModified(false);
        delete w;
    }
}

// The names beside the ship-to and class codes follow the codes.
TEST_F(D010WndTest, ShipToAndClassNamesBesideTheirCodes)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w, 1041, QStringLiteral("1"));
    typeHead(w, 1062, QStringLiteral("1"));
    typeHead(w, 2032, QStringLiteral("2"));
    EXPECT_EQ(label(w, 1063), QStringLiteral("株式会社山田商店 第二倉庫"));
    EXPECT_EQ(label(w, 2033), QStringLiteral("外商"));
    typeHead(w, 2032, QStringLiteral("3"));
    EXPECT_EQ(label(w, 2033), QStringLiteral("通信販売"));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    answers.Push(6); // the typed estimate is let go
    ASSERT_EQ(w->MoveNew(), 1);
    EXPECT_EQ(label(w, 1063), QString());
    EXPECT_EQ(label(w, 2033), QString());
}

// F7 in copy mode: the search dialog's copy of a sales slip, then of an
// order, each into a new estimate: the source's lines (a sales return left
// out), the line count set to the lines copied, the estimate's own number;
// each saved as a new estimate.
TEST_F(D010WndTest, CopiesASalesSlipAndAnOrderThroughF7)
{
    TScriptedResponder answers;
    TD040Proc sales;
    ASSERT_EQ(sales.Init(), 1);
    sales.UrgDnpyObject()->engine().setToday(kToday);
    ASSERT_EQ(sliptyping::TypeSlip(sales, { { 1041, "000005" } },
                  { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "2" }, { 20015, "納品済" } },
                      { { 20014, "2" }, { 1013, "A0001" }, { 1087, "1" } },
                      { { 20014, "1" }, { 1013, "C0001" }, { 1087, "1" } } }),
        QString());
    ASSERT_EQ(sliptyping::Save(sales, true), QString());
    const long salesEdp = sales.GetHeadData(0).toLong();
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, cTkskNm, iJshTntshEDPNo, cTky, "
        "iMsGyouSu) VALUES (3, '000005', 20240401, 1, '株式会社山田商店', 1, '受注メモ', 2)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iShhnEDPNo, cShhnNm, mSry, mTnk, "
        "iTaxRateKbCd, "
        "iTaxKb, cBikou, mKngk) VALUES (3, 1, 1, 6, '電卓 12桁', 2, 2400, 4, 1, '受注分', 4800), "
        "(3, 2, 7, 0, '', 0, 0, 0, 0, '記事', 0)")));

    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    // 複写 chosen by keys, the source kind picked, F12 lists the source and takes it.
    const auto copyOf = [w](int kind, long source) {
        w->ModalRunner = [kind, source](QWidget *d) {
            auto *dlg = qobject_cast<TYA10DlgFrm *>(d);
            if (!dlg)
                return 2;
            dlg->JknData.dateFrom = 20240101;
            dlg->JknData.dateTo = 0;
            const int r = fdktest::DriveModal(dlg, [dlg, kind] { copyByKeys(dlg, kind); });
            EXPECT_EQ(dlg->Action, 1);
            EXPECT_EQ(dlg->CopyKind, kind);
            EXPECT_EQ(dlg->EDPNo, source);
            return r;
        };
        key(w, Qt::Key_F7);
        w->ModalRunner = nullptr;
    };
    struct Case {
        const char *name;
        int kind;
        long source;
        const char *customer;
        QStringList products;
        QStringList memos;
    };
    // clang-format off
    const Case cases[] = {
        { "sales slip", 2, salesEdp, "000005", { "B0001", "C0001" }, { "納品済", "" } },
        { "order",      1, 3,        "000001", { "B0001", "" },      { "受注分", "記事" } },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answers.Clear();
        ASSERT_TRUE(seam(w).slip.IsNew());
        const QString number = head(w, 18001);
        ASSERT_FALSE(number.trimmed().isEmpty());
        copyOf(c.kind, c.source);
        ASSERT_EQ(w->m_f7Result, 1);
        EXPECT_EQ(w->Proc()->LineCount(), 2) << answers.Codes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(head(w, 2036).trimmed(), QStringLiteral("2"));
        EXPECT_EQ(head(w, 1041), QString::fromLatin1(c.customer));
        EXPECT_EQ(head(w, 18001), number);
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(line(w, r, 1013), c.products.at(r)) << r;
            EXPECT_EQ(line(w, r, 18023), c.memos.at(r)) << r;
            EXPECT_EQ(cell(w, r, 18060), QString::number(r + 1)) << r;
        }
        EXPECT_EQ(line(w, 2, 18022), QString());
        EXPECT_EQ(cell(w, 0, 1013), c.products.at(0));
        EXPECT_TRUE(seam(w).slip.Modified());
        const long before = estimates();
        key(w, Qt::Key_F2);
        ASSERT_EQ(estimates(), before + 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
        const qint64 saved = scalar(QStringLiteral("SELECT max(iMtsmrEDPNo) FROM Mtsmr")).toLongLong();
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT iMsGyouSu FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { saved }).toInt(),
            2);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM MtsmrMs WHERE iMtsmrEDPNo = ?"), { saved }).toInt(),
            2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT cMtsmrNo FROM Mtsmr WHERE iMtsmrEDPNo = ?"), { saved })
                      .toString()
                      .trimmed(),
            number.trimmed());
    }
    // The sources are left as they were.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { qlonglong(salesEdp) })
            .toInt(),
        3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JchDnpyMs WHERE iJchEDPNo = 3")).toInt(), 2);
}

// F6: the preset dialog gets the estimate's record; the chosen preset is
// pasted over the new estimate (its number stays) and saved; a preset of
// more than 99 lines is refused and leaves the estimate as it was.
TEST_F(D010WndTest, PresetPastedByF6)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeThreeLines(w);
    QStringList preset;
    w->D010Proc()->SetOkimariData(preset);
    ASSERT_EQ(preset.value(50), QStringLiteral("3"));
    key(w, Qt::Key_F2);
    ASSERT_EQ(estimates(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(seam(w).slip.IsNew());
    const QString number = head(w, 18001);
    w->Mask();
    ASSERT_FALSE(w->Bar()->Get_Mask(5));

    QStringList offered;
    w->ModalRunner = [&preset, &offered](QWidget *d) {
        auto *dlg = qobject_cast<TYA20DlgFrm *>(d);
        if (!dlg)
            return 2;
        offered = dlg->OkimariRecord;
        dlg->OkimariRecord = preset;
        dlg->NoPasteFlg = 0;
        return 1;
    };
    key(w, Qt::Key_F6);
    EXPECT_EQ(offered.size(), TD010Proc::kOkmrSlots);
    EXPECT_EQ(offered.value(0), QStringLiteral("1")); // the estimate's record, empty
    EXPECT_EQ(offered.value(50).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(w->Proc()->LineCount(), 3) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(head(w, 1041), QStringLiteral("000001"));
    EXPECT_EQ(head(w, 18001), number);
    EXPECT_EQ(cell(w, 1, 1013), QStringLiteral("A0001"));
    EXPECT_EQ(foot(w, 2022), money("2718"));
    EXPECT_TRUE(seam(w).slip.Modified());

    // A record claiming 120 lines: refused, the estimate stays as it was.
    typeCell(w, 3, 18022, QStringLiteral("9"));
    typeCell(w, 3, 1014, QStringLiteral("残る"));
    preset[50] = QStringLiteral("120");
    answers.Clear();
    answers.Push(6);
    key(w, Qt::Key_F6);
    EXPECT_TRUE(answers.Codes().contains(QStringLiteral("1000N_MEISAI_99_OVER")))
        << answers.Codes().join(',').toStdString();
    EXPECT_EQ(w->Proc()->LineCount(), 4);
    EXPECT_EQ(answers.Codes().value(0), QStringLiteral("1000N_PASTE_OKIMARI"));
    EXPECT_EQ(line(w, 3, 1014), QStringLiteral("残る"));
    w->ModalRunner = nullptr;

    key(w, Qt::Key_F2);
    ASSERT_EQ(estimates(), 2) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM MtsmrMs WHERE iMtsmrEDPNo = (SELECT max(iMtsmrEDPNo) "
                              "FROM Mtsmr)"))
            .toInt(),
        4);
}

// A set product typed into a line becomes one line per component (the set
// dialog asked once); the estimate saves them.
TEST_F(D010WndTest, SetProductExpandsIntoItsComponents)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    typeHead(w, 1041, QStringLiteral("1"));
    int shown = 0;
    w->ModalRunner = [&shown](QWidget *d) {
        shown += qobject_cast<TYA60DlgFrm *>(d) != nullptr;
        return 1; // one set
    };
    typeCell(w, 0, 18022, QStringLiteral("1"));
    typeCell(w, 0, 1013, QStringLiteral("A0010"));
    w->ModalRunner = nullptr;
    EXPECT_EQ(shown, 1) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(w->Proc()->LineCount(), 3);
    const QStringList components = { "A0001", "A0002", "A0004" };
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(line(w, r, 1013), components.at(r)) << r;
        EXPECT_EQ(cell(w, r, 1013), components.at(r)) << r;
        EXPECT_EQ(line(w, r, 18060), QString::number(r + 1)) << r;
    }
    key(w, Qt::Key_F2);
    ASSERT_EQ(estimates(), 1) << answers.Codes().join(',').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM MtsmrMs")).toInt(), 3);
}

// The staff's name beside its code, typed or read with a stored estimate.
TEST_F(D010WndTest, StaffNameBesideTheCode)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    const auto staffName = [w] {
        QString t;
        (void)w->Generator()->GetText(0, 0, 1010, 1, -1, t);
        return t;
    };
    typeHead(w, 1009, QStringLiteral("2"));
    ASSERT_EQ(head(w, 1009).trimmed(), QStringLiteral("0002"));
    EXPECT_EQ(staffName(), QStringLiteral("佐藤 花子"));
    const qint64 saved = saveThreeLines(w, answers);
    ASSERT_EQ(w->MoveNew(), 1);
    EXPECT_EQ(staffName(), QString());
    ASSERT_EQ(w->MovePos(long(saved)), 1);
    EXPECT_EQ(staffName(), QStringLiteral("佐藤 花子"));
}

// The subject (件名), typed by keys and saved, is not carried into the next
// new estimate; reopened, the estimate shows it, leaving the field and
// closing unchanged ask nothing, and a change saved again keeps it.
TEST_F(D010WndTest, SubjectTypedSavedReopenedAndSavedAgain)
{
    TScriptedResponder answers;
    TD010WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    auto shown = [w] {
        QString t;
        EXPECT_EQ(w->Generator()->GetText(0, 0, 18003, 1, -1, t), 0);
        return t;
    };
    auto stored = [this] { return scalar(QStringLiteral("SELECT cMtsmrKnm FROM Mtsmr")).toString(); };
    typeHead(w, 18003, QStringLiteral("Roof repair"));
    ASSERT_EQ(head(w, 18003), QStringLiteral("Roof repair"));
    typeThreeLines(w);
    key(w, Qt::Key_F2);
    ASSERT_EQ(estimates(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(stored(), QStringLiteral("Roof repair"));
    EXPECT_EQ(shown(), QString());
    EXPECT_EQ(head(w, 18003), QString());

    // 前伝票 by keys: the saved estimate with its subject.
    ASSERT_EQ(w->Generator()->SetFocus(0, 0, 99001, 1, -1), 0);
    fdktest::Press(w, Qt::Key_Space);
    ASSERT_FALSE(seam(w).slip.IsNew());
    EXPECT_EQ(shown(), QStringLiteral("Roof repair"));
    ASSERT_EQ(w->Generator()->SetFocus(0, 0, 18003, 1, -1), 0);
    fdktest::Press(w, Qt::Key_Tab);
    EXPECT_FALSE(seam(w).slip.Modified());

    typeCell(w, 1, 1087, QStringLiteral("12"));
    key(w, Qt::Key_F2);
    EXPECT_EQ(stored(), QStringLiteral("Roof repair")) << answers.Codes().join(QLatin1Char(',')).toStdString();

    // 新規 clears it; the saved one shown again closes without a question.
    ASSERT_EQ(w->MoveNew(), 1);
    EXPECT_EQ(shown(), QString());
    ASSERT_EQ(w->MovePrev(), 1);
    EXPECT_EQ(shown(), QStringLiteral("Roof repair"));
    answers.Clear();
    ASSERT_EQ(w->Generator()->SetFocus(0, 0, 18003, 1, -1), 0);
    QPointer<TD010WndFrm> closing(w);
    key(w, Qt::Key_F12);
    for (int i = 0; i < 3 && closing; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(stored(), QStringLiteral("Roof repair"));
}

} // namespace
