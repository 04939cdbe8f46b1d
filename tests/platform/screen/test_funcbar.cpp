// The function-key bar: positions, shift state, masks, drop-down menus, and
// its events through the generator.

#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/VirtualKey.h"

#include "ScreenTestSupport.h"
#include "tests/support/Patience.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class FuncBar : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestApp(); }

    void SetUp() override
    {
        form = std::make_unique<TRecordingForm>();
        gen = std::make_unique<TSurfaceGenerator>();
        ASSERT_EQ(gen->CreateDisplay(TestFile("testscreen.json"), 0, 1, form.get(), false), 0);
        bar = gen->GetFunctionBarObject();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(ShowActive(form.get()));
        // Every position in use for these tests.
        for (int i = 0; i < TFunctionBar::kPositions; ++i)
            bar->Set_Used(i, true);
        bar->setFocus();
        form->log.clear();
    }

    void TearDown() override
    {
        gen.reset();
        form.reset();
    }

    static QString down(int qtKey, int shift)
    {
        return QString("BarDown(%1,%2)").arg(qtKey, 0, 16).arg(shift);
    }
    static QString up(int qtKey, int shift) { return QString("BarUp(%1,%2)").arg(qtKey, 0, 16).arg(shift); }

    std::unique_ptr<TRecordingForm> form;
    std::unique_ptr<TSurfaceGenerator> gen;
    TFunctionBar *bar = nullptr;
};

} // namespace

TEST_F(FuncBar, EveryFunctionKeyWithAndWithoutShift)
{
    for (int n = 0; n < 12; ++n) {
        for (int shift : { 0, 1 }) {
            SCOPED_TRACE(QString("F%1 shift %2").arg(n + 1).arg(shift).toStdString());
            form->log.clear();
            const Qt::Key key = static_cast<Qt::Key>(Qt::Key_F1 + n);
            QTest::keyClick(bar, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
            QStringList expected { down(key, shift), up(key, shift) };
            if (shift) // the Shift key goes down first and up last
                expected = QStringList { down(Qt::Key_Shift, 1) } + expected
                    + QStringList { up(Qt::Key_Shift, 1) };
            EXPECT_EQ(form->Only({ "BarDown", "BarUp" }), expected);
        }
    }
}

TEST_F(FuncBar, CtrlAltAndOtherKeysAreNotTheBars)
{
    QTest::keyClick(bar, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyClick(bar, Qt::Key_F5, Qt::AltModifier);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_5);
    EXPECT_TRUE(form->Only({ "BarDown" }).isEmpty()) << form->log.join(' ').toStdString();
    // The Shift key itself is reported with the shift flag 1.
    QTest::keyPress(bar, Qt::Key_Shift);
    QTest::keyRelease(bar, Qt::Key_Shift);
    EXPECT_EQ(
        form->Only({ "BarDown", "BarUp" }), QStringList({ down(Qt::Key_Shift, 1), up(Qt::Key_Shift, 1) }));
}

TEST_F(FuncBar, MasksAndUnusedPositionsBlockTheirKeys)
{
    EXPECT_FALSE(bar->Get_Mask(4));
    bar->Set_Mask(4, true); // F5
    bar->Set_Mask(13, true); // Shift+F2
    bar->Set_Used(7, false); // F8
    EXPECT_TRUE(bar->Get_Mask(4));
    EXPECT_TRUE(bar->Get_Mask(24)); // outside the bar
    EXPECT_TRUE(bar->Get_Mask(-1));
    QTest::keyClick(bar, Qt::Key_F5);
    QTest::keyClick(bar, Qt::Key_F2, Qt::ShiftModifier);
    QTest::keyClick(bar, Qt::Key_F8);
    bar->PressPosition(4);
    EXPECT_EQ(
        form->Only({ "BarDown" }), QStringList({ down(Qt::Key_Shift, 1) })); // only the Shift key itself
    EXPECT_FALSE(bar->Button(4)->isEnabled());
    form->log.clear();
    // The shifted F5 and the plain F2 are other positions.
    QTest::keyClick(bar, Qt::Key_F5, Qt::ShiftModifier);
    QTest::keyClick(bar, Qt::Key_F2);
    EXPECT_EQ(form->Only({ "BarDown" }),
        QStringList({ down(Qt::Key_Shift, 1), down(Qt::Key_F5, 1), down(Qt::Key_F2, 0) }));
    bar->Set_Mask(4, false);
    EXPECT_TRUE(bar->Button(4)->isEnabled());
}

TEST_F(FuncBar, ButtonsFollowTheShiftState)
{
    EXPECT_EQ(bar->GetIntegerProp(14), 0);
    EXPECT_TRUE(bar->Button(1)->text().contains("登録"));
    QTest::mouseClick(bar->Button(2), Qt::LeftButton); // F3
    bar->SetIntegerProp(14, 1);
    EXPECT_EQ(bar->GetIntegerProp(14), 1);
    EXPECT_TRUE(bar->Button(1)->text().contains("コード変更"));
    QTest::mouseClick(bar->Button(2), Qt::LeftButton); // Shift+F3
    EXPECT_EQ(form->Only({ "BarDown", "BarUp" }),
        QStringList({ down(Qt::Key_F3, 0), up(Qt::Key_F3, 0), down(Qt::Key_F3, 1), up(Qt::Key_F3, 1) }));
    // Captions set by the window.
    bar->Set_Text(10, "入金");
    bar->SetIntegerProp(14, 0);
    EXPECT_TRUE(bar->Button(10)->text().contains("入金"));
}

TEST_F(FuncBar, DropDownMenusReportTheirCommands)
{
    bar->SetFuncBarMenu(5, { { 1200, "おきまり" }, { 1201, "売上一括" } });
    bar->SetFuncBarMenu(13, { { 1202, "伝票番号" }, { 1203, "得意先／請求先" } });
    bar->EnableFuncBarMenu(13, 1203, true);
    ASSERT_NE(bar->FuncBarMenu(5), nullptr);
    EXPECT_FALSE(bar->FuncBarMenu(13)->actions().at(1)->isEnabled());
    EXPECT_TRUE(bar->FuncBarMenu(13)->actions().at(0)->isEnabled());

    // F6 opens its menu instead of reporting the key.
    QTest::keyClick(bar, Qt::Key_F6);
    EXPECT_TRUE(form->Only({ "BarDown" }).isEmpty());
    QMenu *menu = bar->FuncBarMenu(5);
    EXPECT_TRUE(menu->isVisible());
    menu->actions().at(1)->trigger();
    menu->hide();
    EXPECT_EQ(form->Only({ "BarMenu" }), QStringList({ "BarMenu(1201)" }));

    // A key-down posted to the bar with lParam 1 opens the Shift+F2 menu.
    bar->PostKeyDown(vk::F1 + 1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(bar->FuncBarMenu(13)->isVisible(), fdktest::kPatienceMs);
    bar->FuncBarMenu(13)->hide();
    // A masked position opens nothing.
    // (Posted calls run in order: once a later key has arrived, the masked one
    // has been handled.)
    bar->Set_Mask(13, true);
    form->log.clear();
    bar->PostKeyDown(vk::F1 + 1, 1);
    bar->PostKeyDown(vk::F1 + 2, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Only({ "BarDown" }).isEmpty(); }, fdktest::kPatienceMs));
    EXPECT_EQ(form->Only({ "BarDown" }), QStringList({ down(Qt::Key_F3, 0) }));
    EXPECT_FALSE(bar->FuncBarMenu(13)->isVisible());
    form->log.clear();
    // Removing the menu makes F6 an ordinary key again.
    bar->SetFuncBarMenu(5, {});
    EXPECT_EQ(bar->FuncBarMenu(5), nullptr);
    QTest::keyClick(bar, Qt::Key_F6);
    EXPECT_EQ(form->Only({ "BarDown" }), QStringList({ down(Qt::Key_F6, 0) }));
}

TEST_F(FuncBar, KeysElsewhereInTheWindowGoToTheForm)
{
    // The bar reports only what reaches it; F-keys typed in a field reach the
    // form's own key handling first.
    QStringList seen;
    form->OnKeyDown = [&](int &key, Qt::KeyboardModifiers) { seen << QString::number(key, 16); };
    ASSERT_EQ(gen->SetFocus(0, 1, 1041, 1, -1), 0);
    form->log.clear();
    QWidget *w = nullptr;
    long col = 0;
    (void)gen->GetCtrlObject(0, 1, 1041, 1, w, col);
    QTest::keyClick(w, Qt::Key_F9);
    EXPECT_EQ(seen, QStringList({ QString::number(Qt::Key_F9, 16) }));
    EXPECT_TRUE(form->Only({ "BarDown" }).isEmpty());
    // The window moves the focus to the bar: the bar is entered like a control.
    bar->setFocus();
    EXPECT_EQ(form->Only({ "Exit", "Enter" }), QStringList({ "Exit(Item1041_1)", "Enter(TFunctionBar)" }));
}

TEST(VirtualKeys, TranslateBothWays)
{
    EXPECT_EQ(vk::FromQtKey(Qt::Key_F1), 0x70);
    EXPECT_EQ(vk::FromQtKey(Qt::Key_F12), 0x7B);
    EXPECT_EQ(vk::FromQtKey(Qt::Key_Escape), 27);
    EXPECT_EQ(vk::FromQtKey(Qt::Key_Backtab), vk::Tab);
    EXPECT_EQ(vk::FromQtKey(Qt::Key_A), 'A');
    EXPECT_EQ(vk::FromQtKey(Qt::Key_F13), 0);
    EXPECT_EQ(vk::ToQtKey(0x7B), Qt::Key_F12);
    EXPECT_EQ(vk::ToQtKey(vk::Return), Qt::Key_Return);
    EXPECT_EQ(vk::FunctionKeyNo(0x74), 5);
    EXPECT_EQ(vk::FunctionKeyNo(0x7C), 0);
}
