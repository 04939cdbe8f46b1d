// The screen generator: building, addressing by item code, texts, values,
// enabled state, layout changes and the control events it routes to the form.

#include "platform/screen/SurfaceGenerator.h"

#include "ScreenTestSupport.h"
#include "framework/NumEdit.h"
#include "framework/ZelCommon.h"
#include "framework/ZelControls.h"
#include "platform/screen/ControlKit.h"
#include "platform/screen/DTPickerEx.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/ScreenColor.h"
#include "platform/screen/TGrid.h"
#include "platform/screen/TabCtrlEx.h"
#include "platform/screen/TitleBarEx.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QStyleOptionSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class Generator : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestApp(); }

    void SetUp() override
    {
        form = std::make_unique<TRecordingForm>();
        gen = std::make_unique<TSurfaceGenerator>();
        ASSERT_EQ(gen->CreateDisplay(TestFile("testscreen.json"), 0, 1, form.get(), false), 0)
            << gen->LastError().toStdString();
    }

    void TearDown() override
    {
        gen.reset();
        form.reset();
    }

    QWidget *ctrl(long area, long kind, long item, long index)
    {
        QWidget *w = nullptr;
        long col = -1;
        (void)gen->GetCtrlObject(area, kind, item, index, w, col);
        return w;
    }

    QString text(long area, long kind, long item, long index, long row = -1)
    {
        QString t = "<none>";
        (void)gen->GetText(area, kind, item, index, row, t);
        return t;
    }

    std::unique_ptr<TRecordingForm> form;
    std::unique_ptr<TSurfaceGenerator> gen;
};

} // namespace

TEST_F(Generator, RefusesWhatItCannotBuild)
{
    TRecordingForm other;
    TSurfaceGenerator g1;
    EXPECT_EQ(g1.CreateDisplay("NOSUCH", 0, 0, &other, false), -1); // no resource ":/screens/NOSUCH.json"
    EXPECT_FALSE(g1.LastError().isEmpty());
    TSurfaceGenerator g2;
    EXPECT_EQ(g2.CreateDisplay(TestFile("testscreen.json"), 2, 0, &other, false), -1); // no layout 2
    EXPECT_EQ(g2.CreateDisplay(TestFile("testscreen.json"), 0, 0, nullptr, false), -1);
    EXPECT_EQ(gen->CreateDisplay(TestFile("testscreen.json"), 0, 0, form.get(), false), -1); // built already
}

TEST_F(Generator, BuildsEveryControlClassAtItsAddress)
{
    struct Row {
        long area, kind, item, index;
        const char *cls;
    };
    // clang-format off
    const Row rows[] = {
        {0, 1, 20001, 0, "TLabel"},      {0, 1, 20001, 1, "TLEdit"},
        {0, 5, 20002, 1, "TDTPickerEx"}, {0, 1, 1041, 2, "TRefWin"},
        {0, 5, 1012, 1, "TZelComboBox"}, {0, 1, 20003, 1, "TZelEditCmbBox"},
        {0, 4, 20007, 0, "TZelCheckBox"}, {0, 3, 20005, 1, "TNumEdit"},
        {0, 3, 1053, 2, "TZelRadioButton"}, {0, 1, 99001, 1, "TZelButton"},
        {0, 1, 99001, 3, "TZelBitBtn"},  {0, 3, 20013, 1, "TZelEditButton"},
        {0, 3, 20021, 0, "TZelChipHelp"}, {0, 3, 99012, 1, "TTabCtrlEx"},
        {1, 1, 1013, 0, "TTGrid"},       {1, 1, 1013, 1, "TLEdit"},
        {1, 1, 1087, 1, "TNumEdit"},     {1, 1, 20014, 1, "TZelComboBox"},
        {1, 1, 2008, 1, "TDTPickerEx"},  {1, 1, 20052, 1, "TTGrid"},
        {3, 1, 2016, 1, "TTGrid"},       {5, 1, 1085, 0, "TTGrid"},
    };
    // clang-format on
    for (const Row &r : rows) {
        SCOPED_TRACE(QString("%1/%2/%3/%4").arg(r.area).arg(r.kind).arg(r.item).arg(r.index).toStdString());
        QWidget *w = ctrl(r.area, r.kind, r.item, r.index);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(ClassNameIs(w, r.cls)) << w->metaObject()->className();
    }
    // The generated bars and the missing item.
    EXPECT_TRUE(ClassNameIs(gen->GetFunctionBarObject(), "TFunctionBar"));
    EXPECT_EQ(gen->GetFunctionBarObject()->Get_Text(22), "機能");
    EXPECT_EQ(gen->GetTitleBarObject()->text(), "テスト画面");
    QWidget *w = reinterpret_cast<QWidget *>(1);
    long col = 7;
    EXPECT_EQ(gen->GetCtrlObject(0, 1, 4711, 1, w, col), -1);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(col, -1);
}

TEST_F(Generator, GridItemsAnswerWithTheirColumn)
{
    QWidget *w = nullptr;
    long col = -1;
    ASSERT_EQ(gen->GetCtrlObject(1, 1, 1087, 0, w, col), 0);
    auto *grid = qobject_cast<TTGrid *>(w);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(grid->ColumnItem(col), 1087);
    ASSERT_EQ(gen->GetCtrlObject(1, 1, 1087, 1, w, col), 0);
    EXPECT_EQ(w, grid->ColumnEditor(4));
    EXPECT_EQ(col, 4);
    EXPECT_EQ(grid->GetIntegerProp(25), 11);
    EXPECT_EQ(grid->GetIntegerProp(22), 3);
    EXPECT_EQ(grid->GetIntegerProp(23), 99);
}

TEST_F(Generator, GetKmkCdGivesBackEveryAddress)
{
    const TScreenLayoutDef &l = gen->Definition().layouts.at(0);
    int checked = 0;
    for (const TScreenCtrlDef &c : l.controls) {
        if (c.item == 0)
            continue;
        SCOPED_TRACE(QString("%1/%2").arg(c.item).arg(c.index).toStdString());
        QWidget *w = ctrl(c.area, c.kind, c.item, c.index);
        ASSERT_NE(w, nullptr);
        long area = -9, kind = -9, item = -9, index = -9;
        ASSERT_EQ(gen->GetKmkCd(area, kind, item, index, w, -1), 0);
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(index, c.index);
        ++checked;
    }
    EXPECT_GT(checked, 20);

    // A grid column and a cell editor.
    auto *grid = qobject_cast<TTGrid *>(ctrl(1, 1, 1013, 0));
    long area = 0, kind = 0, item = 0, index = 0;
    ASSERT_EQ(gen->GetKmkCd(area, kind, item, index, grid, grid->ColumnOfItem(1088)), 0);
    EXPECT_EQ(area, 1);
    EXPECT_EQ(item, 1088);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(gen->GetKmkCd(area, kind, item, index, ctrl(1, 1, 1013, 1), -1), 0);
    EXPECT_EQ(item, 1013);
    EXPECT_EQ(index, 1);
    // Inner widgets answer for their control; strangers and a grid without a column do not.
    auto *combo = qobject_cast<QComboBox *>(ctrl(0, 1, 20003, 1));
    ASSERT_EQ(gen->GetKmkCd(area, kind, item, index, combo->lineEdit(), -1), 0);
    EXPECT_EQ(item, 20003);
    QLineEdit stranger;
    EXPECT_NE(gen->GetKmkCd(area, kind, item, index, &stranger, -1), 0);
    EXPECT_NE(gen->GetKmkCd(area, kind, item, index, grid, -1), 0);
    EXPECT_NE(gen->GetKmkCd(area, kind, item, index, gen->GetFunctionBarObject(), -1), 0);
}

TEST_F(Generator, TextsRoundTripByClass)
{
    struct Row {
        long area, kind, item, index;
        QString write;
        QString read;
    };
    // clang-format off
    const Row rows[] = {
        {0, 1, 20001, 1, "A-12", "A-12"},
        {0, 1, 20001, 0, "番号", "番号"},                 // label caption
        {0, 3, 20005, 1, "1234.5", "1234.50"},          // number field: plain form with its decimals
        {0, 3, 20005, 1, "-12", "-12.00"},
        {0, 3, 20005, 1, "", ""},
        {0, 5, 1012, 1, "2", "2"},                      // list: the selected index
        {0, 5, 1012, 1, "7", "-1"},                     // an index outside the list selects nothing
        {0, 1, 20003, 1, "現金", "現金"},                // editable list: its text
        {0, 4, 20007, 0, "1", "1"},                     // check box state
        {0, 4, 20007, 0, "2", "2"},                     // greyed
        {0, 4, 20007, 0, "0", "0"},
        {0, 3, 1053, 2, "1", "1"},                      // radio button
        {0, 5, 20002, 1, "20240229", "20240229"},       // date
        {0, 5, 20002, 1, "", "0"},                      // no date
        {0, 1, 99001, 1, "戻る", "戻る"},               // button caption
        {0, 3, 20013, 1, "https://example.com/", "https://example.com/"},
        {0, 3, 99012, 1, "1", "1"},                     // tab page
    };
    // clang-format on
    for (const Row &r : rows) {
        SCOPED_TRACE(QString("%1 <- %2").arg(r.item).arg(r.write).toStdString());
        EXPECT_EQ(gen->SetText(r.area, r.kind, r.item, r.index, -1, r.write), 0);
        EXPECT_EQ(text(r.area, r.kind, r.item, r.index), r.read);
    }
    // Writing controls raises no change or click events.
    EXPECT_EQ(form->Only({ "Change", "Click" }), QStringList());
}

TEST_F(Generator, MissingItemsAreReportedAndLeftAlone)
{
    QString t = "kept";
    EXPECT_EQ(gen->GetText(0, 1, 4711, 1, -1, t), -1);
    EXPECT_EQ(t, "kept");
    EXPECT_EQ(gen->SetText(0, 1, 4711, 1, -1, "x"), -1);
    EXPECT_EQ(gen->SetText(0, 0, -1, 1, -1, "x"), -1); // unnamed slots of an item table
    qint64 v = 5;
    EXPECT_EQ(gen->GetValue(0, 1, 4711, 1, -1, v), -1);
    bool on = true;
    EXPECT_EQ(gen->GetEnabled(0, 1, 4711, 1, on, 0), -1);
    EXPECT_EQ(gen->SetEnabled(0, 1, 4711, -1, false, -1), -1);
    EXPECT_EQ(gen->IsInput(0, 1, 4711, 1, -1), 0);
    EXPECT_EQ(gen->SetFocus(0, 1, 4711, 1, -1), -1);
    // Wrong area: the header item is not a grid item.
    EXPECT_EQ(gen->GetText(1, 1, 20001, 1, 0, t), -1);
}

TEST_F(Generator, KindSeparatesTheSameItemAndZeroFindsAny)
{
    ASSERT_EQ(gen->SetText(0, 2, 2005, 1, -1, "abc"), 0);
    ASSERT_EQ(gen->SetText(0, 3, 2005, 1, -1, "5"), 0);
    EXPECT_EQ(text(0, 2, 2005, 1), "abc");
    EXPECT_EQ(text(0, 3, 2005, 1), "5");
    EXPECT_EQ(text(0, 0, 2005, 1), "abc"); // the first in the screen
    EXPECT_EQ(text(0, 0, 1041, 0), "得意先");
}

TEST_F(Generator, ValuesAreCurrencyTimesTenThousand)
{
    qint64 v = 0;
    // Number field.
    ASSERT_EQ(gen->SetValue(0, 3, 20005, 1, -1, 12345000), 0);
    EXPECT_EQ(text(0, 3, 20005, 1), "1234.50");
    ASSERT_EQ(gen->GetValue(0, 3, 20005, 1, -1, v), 0);
    EXPECT_EQ(v, 12345000);
    EXPECT_NE(gen->SetValue(0, 3, 20005, 1, -1, 1000000000), 0); // above its maximum of 99999
    // List: the code of the entry.
    ASSERT_EQ(gen->SetValue(0, 5, 1012, 1, -1, 20000), 0);
    EXPECT_EQ(text(0, 5, 1012, 1), "1");
    ASSERT_EQ(gen->GetValue(0, 5, 1012, 1, -1, v), 0);
    EXPECT_EQ(v, 20000);
    EXPECT_NE(gen->SetValue(0, 5, 1012, 1, -1, 50000), 0); // no entry has code 5
    EXPECT_EQ(text(0, 5, 1012, 1), "1");
    // A list filled by the window: the entry's own data is its code.
    auto *combo = qobject_cast<QComboBox *>(ctrl(0, 5, 1012, 1));
    combo->clear();
    combo->addItem("5%", 5);
    combo->addItem("3%", 33);
    ASSERT_EQ(gen->SetValue(0, 5, 1012, 1, -1, 330000), 0);
    EXPECT_EQ(combo->currentIndex(), 1);
    // Check box, date, edits.
    ASSERT_EQ(gen->SetValue(0, 4, 2004, 0, -1, 10000), 0);
    EXPECT_EQ(text(0, 4, 2004, 0), "1");
    ASSERT_EQ(gen->SetValue(0, 5, 20002, 1, -1, 202401310000LL), 0);
    EXPECT_EQ(qobject_cast<TDTPickerEx *>(ctrl(0, 5, 20002, 1))->GetDateByValue(), 20240131);
    ASSERT_EQ(gen->SetValue(0, 1, 20001, 1, -1, -25000), 0);
    EXPECT_EQ(text(0, 1, 20001, 1), "-2.5");
    ASSERT_EQ(gen->SetText(0, 1, 20001, 1, -1, "1,250.75"), 0);
    ASSERT_EQ(gen->GetValue(0, 1, 20001, 1, -1, v), 0);
    EXPECT_EQ(v, 12507500);
    ASSERT_EQ(gen->SetText(0, 1, 20001, 1, -1, "12a"), 0);
    EXPECT_NE(gen->GetValue(0, 1, 20001, 1, -1, v), 0);
}

TEST_F(Generator, EnabledStateAndInput)
{
    bool on = false;
    ASSERT_EQ(gen->GetEnabled(0, 1, 1041, 1, on, 0), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(gen->IsInput(0, 1, 1041, 1, -1), 1);
    EXPECT_EQ(gen->IsInput(0, 1, 1041, 0, -1), 0); // a label takes no input

    // Index -1: every control of the item.
    ASSERT_EQ(gen->SetEnabled(0, 1, 1041, -1, false, -1), 0);
    for (long index : { 0, 1, 2 }) {
        ASSERT_EQ(gen->GetEnabled(0, 1, 1041, index, on, 0), 0);
        EXPECT_FALSE(on) << index;
    }
    EXPECT_EQ(gen->IsInput(0, 1, 1041, 1, -1), 0);
    ASSERT_EQ(gen->SetEnabled(0, 1, 1041, 1, true, -1), 0);
    EXPECT_EQ(gen->IsInput(0, 1, 1041, 1, -1), 1);
    ASSERT_EQ(gen->GetEnabled(0, 1, 1041, 2, on, 0), 0);
    EXPECT_FALSE(on); // only the input control came back

    // A disabled form does not make its controls report disabled.
    form->setEnabled(false);
    ASSERT_EQ(gen->GetEnabled(0, 1, 1041, 1, on, 0), 0);
    EXPECT_TRUE(on);
    form->setEnabled(true);

    // Grid cells: per row, read-only columns, rows not offered.
    EXPECT_EQ(gen->IsInput(1, 1, 1013, 1, 0), 1);
    ASSERT_EQ(gen->SetEnabled(1, 1, 1013, 1, false, 1), 0);
    EXPECT_EQ(gen->IsInput(1, 1, 1013, 1, 1), 0);
    EXPECT_EQ(gen->IsInput(1, 1, 1013, 1, 2), 1);
    ASSERT_EQ(gen->GetEnabled(1, 1, 1013, 1, on, 1), 0);
    EXPECT_FALSE(on);
    EXPECT_EQ(gen->IsInput(1, 1, 2026, 1, 0), 0); // read-only column
    EXPECT_EQ(gen->IsInput(1, 1, 20052, 1, 0), 0); // no editor
    EXPECT_EQ(gen->IsInput(1, 1, 1013, 1, 3), 0); // only three rows offered
    ASSERT_EQ(gen->SetEnabled(1, 1, 1014, -1, false, -1), 0); // the whole column
    EXPECT_EQ(gen->IsInput(1, 1, 1014, 1, 0), 0);
}

TEST_F(Generator, GridCellsKeepPlainTextAndShowTheColumnStyle)
{
    auto *grid = qobject_cast<TTGrid *>(ctrl(1, 1, 1013, 0));
    auto shown = [grid](long item, int row) { return grid->item(row, grid->ColumnOfItem(item))->text(); };

    ASSERT_EQ(gen->SetText(1, 0, 1013, 1, 0, "A001"), 0);
    EXPECT_EQ(text(1, 0, 1013, 1, 0), "A001");
    // Number cells keep the plain number, shown in the editor's style.
    ASSERT_EQ(gen->SetText(1, 0, 1087, 1, 1, "1,234.5"), 0);
    EXPECT_EQ(text(1, 0, 1087, 1, 1), "1234.50");
    EXPECT_EQ(shown(1087, 1), "1,234.50");
    ASSERT_EQ(gen->SetText(1, 0, 1088, 1, 1, "-500"), 0);
    EXPECT_EQ(shown(1088, 1), "(-500.00)"); // comma, bracket
    // The style at the time of writing stays with the cell.
    auto *num = qobject_cast<TNumEdit *>(ctrl(1, 1, 1087, 1));
    num->SetBracketStyle(true);
    ASSERT_EQ(gen->SetText(1, 0, 1087, 1, 2, "7"), 0);
    num->SetBracketStyle(false);
    EXPECT_EQ(shown(1087, 2), "(7.00)");
    EXPECT_EQ(shown(1087, 1), "1,234.50");
    // List cells hold the code and show the caption.
    ASSERT_EQ(gen->SetValue(1, 0, 20014, 1, 0, 20000), 0);
    EXPECT_EQ(text(1, 0, 20014, 1, 0), "2");
    EXPECT_EQ(shown(20014, 0), "返品");
    qint64 v = 0;
    ASSERT_EQ(gen->GetValue(1, 0, 20014, 1, 0, v), 0);
    EXPECT_EQ(v, 20000);
    // Dates.
    ASSERT_EQ(gen->SetText(1, 0, 2008, 1, 0, "20240401"), 0);
    EXPECT_EQ(shown(2008, 0), "2024/04/01");
    // Footer and status cells (row 0), the captions of the definition.
    EXPECT_EQ(text(5, 1, 1085, 0, 0), "件数：");
    ASSERT_EQ(gen->SetText(3, 1, 2016, 1, 0, "12,000"), 0);
    EXPECT_EQ(text(3, 1, 2016, 1, 0), "12,000");
    // Row -1: the current row. Rows outside the grid fail.
    ASSERT_EQ(gen->SetText(1, 0, 1014, 1, -1, "current"), 0);
    EXPECT_EQ(text(1, 0, 1014, 1, 0), "current");
    EXPECT_EQ(gen->SetText(1, 0, 1014, 1, 99, "x"), -1);
    // The selected part of the grid does not change where texts go.
    grid->SelectPart(-1);
    ASSERT_EQ(gen->SetText(1, 0, 1014, 1, 0, "body"), 0);
    EXPECT_EQ(grid->Get_CellText(0, grid->ColumnOfItem(1014)), "商品名"); // the title
    grid->SelectPart(0);
    EXPECT_EQ(grid->Get_CellText(0, grid->ColumnOfItem(1014)), "body");
}

TEST_F(Generator, LayoutChangeKeepsWhatTheOperatorSees)
{
    ASSERT_EQ(gen->SetText(0, 1, 20001, 1, -1, "100"), 0);
    ASSERT_EQ(gen->SetText(0, 1, 1041, 1, -1, "C001"), 0);
    ASSERT_EQ(gen->SetText(0, 5, 1012, 1, -1, "2"), 0);
    ASSERT_EQ(gen->SetText(0, 3, 20005, 1, -1, "5"), 0);
    ASSERT_EQ(gen->SetEnabled(0, 1, 1041, 1, false, -1), 0);
    ASSERT_EQ(gen->SetText(1, 0, 1013, 1, 1, "P-7"), 0);
    auto *grid = qobject_cast<TTGrid *>(ctrl(1, 1, 1013, 0));
    grid->SetIntegerProp(22, 5);

    ASSERT_EQ(gen->ChangeState(1), 0);
    EXPECT_EQ(gen->Layout(), 1);
    EXPECT_EQ(text(0, 1, 20001, 1), "100");
    EXPECT_EQ(text(0, 1, 20001, 0), "番号"); // captions are the new layout's
    EXPECT_EQ(text(0, 1, 1041, 1), "C001");
    EXPECT_EQ(gen->IsInput(0, 1, 1041, 1, -1), 0);
    EXPECT_EQ(text(0, 5, 1012, 1), "2");
    EXPECT_EQ(ctrl(0, 3, 20005, 1), nullptr); // not in this layout
    auto *grid1 = qobject_cast<TTGrid *>(ctrl(1, 1, 1013, 0));
    ASSERT_NE(grid1, nullptr);
    EXPECT_EQ(grid1->GetIntegerProp(25), 3);
    EXPECT_EQ(grid1->GetIntegerProp(22), 5);
    EXPECT_EQ(text(1, 0, 1013, 1, 1), "P-7");
    EXPECT_EQ(gen->GetFunctionBarObject()->Get_Text(1), "登録"); // the bars stay

    EXPECT_EQ(gen->ChangeState(7), -1);
    EXPECT_EQ(gen->Layout(), 1);
    ASSERT_EQ(gen->ChangeState(0), 0);
    EXPECT_EQ(text(0, 1, 1041, 1), "C001");
    EXPECT_EQ(text(0, 3, 20005, 1), ""); // was not carried through layout 1
}

TEST_F(Generator, TitleBarFollowsTheCalls)
{
    gen->Set_TitleText("売上伝票（標準）");
    gen->Set_TitleFlg(1);
    gen->Set_TitleBkColor(0x000000FF);
    TTitleBarEx *t = gen->GetTitleBarObject();
    EXPECT_EQ(t->text(), "売上伝票（標準）");
    EXPECT_EQ(t->TitleFlg(), 1);
    EXPECT_EQ(t->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Set before the screen is built, applied when it is.
    TRecordingForm other;
    TSurfaceGenerator g;
    g.Set_TitleText("先に");
    ASSERT_EQ(g.CreateDisplay(TestFile("testscreen.json"), 1, 0, &other, false), 0);
    EXPECT_EQ(g.GetTitleBarObject()->text(), "先に");
}

TEST_F(Generator, LayoutFollowsTheFormSize)
{
    ASSERT_TRUE(ShowActive(form.get())); // a hidden form gets its resize events when shown
    auto *grid = qobject_cast<TTGrid *>(ctrl(1, 1, 1013, 0));
    TFunctionBar *bar = gen->GetFunctionBarObject();
    form->resize(1200, 800);
    EXPECT_EQ(bar->geometry().bottom(), 799);
    EXPECT_EQ(bar->width(), 1200);
    const int wide = grid->width();
    form->resize(1000, 800);
    gen->ResizeFdkview();
    EXPECT_LT(grid->width(), wide); // anchored: follows the form
    EXPECT_GE(grid->width(), 90 * 6);
}

// The grid that grows downwards takes the form's spare height and gives it
// back where the form is lower than its screen (down to a title and three
// rows): the grids below it move with its bottom, never lie under it, and
// stay in view without scrolling. A form too low for that scrolls down
// only: the content leaves room for the scroll bar beside it.
TEST_F(Generator, WhatLiesBelowTheGrowingGridMovesWithItsBottom)
{
    ASSERT_TRUE(ShowActive(form.get()));
    auto *grid = qobject_cast<TTGrid *>(ctrl(1, 1, 1013, 0));
    auto *foot = qobject_cast<TTGrid *>(ctrl(3, 1, 2016, 0));
    auto *status = qobject_cast<TTGrid *>(ctrl(5, 1, 1085, 0));
    auto *view = form->findChild<QScrollArea *>(QStringLiteral("FdkView"));
    ASSERT_TRUE(grid && foot && status && view);
    const QSize needed = gen->NeededSize();
    const int bar = view->verticalScrollBar()->sizeHint().width();
    const int gap = foot->y() - (grid->y() + grid->height());
    // clang-format off
    const struct { const char *name; int width, height; bool inView; } cases[] = {
        { "as needed",        needed.width(),       needed.height(),       true },
        { "taller",           needed.width(),       needed.height() + 200, true },
        { "three rows lower", needed.width(),       needed.height() - 80,  true },
        { "far too low",      needed.width() + bar, needed.height() / 3,   false },
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->resize(c.width, c.height);
        gen->ResizeFdkview();
        QApplication::processEvents();
        EXPECT_EQ(foot->y() - (grid->y() + grid->height()), gap) << "the footer keeps its place below the grid";
        EXPECT_EQ(status->y(), foot->y());
        EXPECT_GE(grid->height(), 4 * (grid->horizontalHeader()->height() + 2)) << "a title and three rows";
        if (c.inView) {
            EXPECT_LE(foot->y() + foot->height(), view->viewport()->height());
            EXPECT_FALSE(view->verticalScrollBar()->isVisible());
        } else {
            EXPECT_TRUE(view->verticalScrollBar()->isVisible());
        }
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    }
}

// ---------------------------------------------------------------- events

TEST_F(Generator, FocusMovesRaiseExitThenEnter)
{
    ASSERT_TRUE(ShowActive(form.get()));
    ASSERT_EQ(gen->SetFocus(0, 1, 20001, 1, -1), 0);
    form->log.clear();
    ASSERT_EQ(gen->SetFocus(0, 1, 1041, 1, -1), 0);
    EXPECT_EQ(form->Only({ "Enter", "Exit" }), QStringList({ "Exit(Item20001_1)", "Enter(Item1041_1)" }));

    // Focus to another window and back is no leave and no enter.
    form->log.clear();
    QWidget other;
    ASSERT_TRUE(ShowActive(&other));
    ASSERT_TRUE(ShowActive(form.get()));
    EXPECT_TRUE(form->Only({ "Enter", "Exit" }).isEmpty()) << form->log.join(' ').toStdString();

    // An inner widget of a control is the control.
    form->log.clear();
    ASSERT_EQ(gen->SetFocus(0, 1, 20003, 1, -1), 0);
    EXPECT_EQ(form->Only({ "Enter" }), QStringList({ "Enter(Item20003_1)" }));
}

TEST_F(Generator, OperatorChangesAndClicksReachTheForm)
{
    ASSERT_TRUE(ShowActive(form.get()));
    ASSERT_EQ(gen->SetFocus(0, 1, 1041, 1, -1), 0);
    form->log.clear();
    QTest::keyClicks(ctrl(0, 1, 1041, 1), "C9");
    EXPECT_EQ(form->Only({ "Change" }), QStringList({ "Change(Item1041_1)", "Change(Item1041_1)" }));
    EXPECT_EQ(text(0, 1, 1041, 1), "C9");

    form->log.clear();
    QTest::mouseClick(ctrl(0, 1, 99001, 2), Qt::LeftButton);
    QTest::mouseClick(ctrl(0, 4, 2004, 0), Qt::LeftButton);
    EXPECT_EQ(form->Only({ "Click" }), QStringList({ "Click(Item99001_2)", "Click(Item2004_0)" }));
    EXPECT_EQ(text(0, 4, 2004, 0), "1");

    // The two radio buttons of one item exclude each other.
    QTest::mouseClick(ctrl(0, 3, 1053, 1), Qt::LeftButton);
    QTest::mouseClick(ctrl(0, 3, 1053, 2), Qt::LeftButton);
    EXPECT_EQ(text(0, 3, 1053, 1), "0");
    EXPECT_EQ(text(0, 3, 1053, 2), "1");
    ASSERT_EQ(gen->SetText(0, 3, 1053, 2, -1, "0"), 0); // and can both be cleared by code
    EXPECT_EQ(text(0, 3, 1053, 2), "0");

    // A list opened and closed.
    form->log.clear();
    auto *combo = qobject_cast<QComboBox *>(ctrl(0, 5, 1012, 1));
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(form->Only({ "CloseUp" }), QStringList({ "CloseUp(Item1012_1)" }));
}

TEST_F(Generator, KeysInControlsReachCtrlKeyDownWhichMayClearThem)
{
    ASSERT_TRUE(ShowActive(form.get()));
    ASSERT_EQ(gen->SetFocus(0, 1, 1042, 1, -1), 0);
    form->log.clear();
    form->onCtrlKeyDown = [](int &key) {
        if (key == Qt::Key_X)
            key = 0;
    };
    QTest::keyClicks(ctrl(0, 1, 1042, 1), "axb");
    EXPECT_EQ(text(0, 1, 1042, 1), "ab");
    EXPECT_EQ(form->Only({ "KeyDown" }).size(), 3);
    EXPECT_EQ(
        form->Only({ "KeyDown" }).at(1), QString("KeyDown(Item1042_1,%1,0)").arg(int(Qt::Key_X), 0, 16));
    form->log.clear();
    QTest::keyClick(ctrl(0, 1, 1042, 1), Qt::Key_F5, Qt::ShiftModifier);
    const QString shift = QString::number(int(Qt::ShiftModifier), 16);
    EXPECT_EQ(form->Only({ "KeyDown" }),
        QStringList({ QString("KeyDown(Item1042_1,%1,%2)").arg(int(Qt::Key_Shift), 0, 16).arg(shift),
            QString("KeyDown(Item1042_1,%1,%2)").arg(int(Qt::Key_F5), 0, 16).arg(shift) }));
}

TEST_F(Generator, TabPagesShowTheirControls)
{
    ASSERT_TRUE(ShowActive(form.get()));
    QWidget *page0 = ctrl(0, 3, 20060, 1);
    QWidget *page1 = ctrl(0, 3, 20061, 1);
    EXPECT_TRUE(page0->isVisible());
    EXPECT_FALSE(page1->isVisible());
    auto *tab = qobject_cast<TTabCtrlEx *>(ctrl(0, 3, 99012, 1));
    tab->setFocus();
    form->log.clear();
    QTest::keyClick(tab, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tab->currentIndex(), 1);
    EXPECT_FALSE(page0->isVisible());
    EXPECT_TRUE(page1->isVisible());
    EXPECT_EQ(form->Only({ "Tab" }), QStringList({ "Tab(1)" }));
    QTest::keyClick(tab, Qt::Key_PageDown, Qt::ControlModifier); // wraps round
    EXPECT_EQ(tab->currentIndex(), 0);
    // Focusing an item on another page turns to it, without a tab event.
    form->log.clear();
    ASSERT_EQ(gen->SetFocus(0, 3, 20061, 1, -1), 0);
    EXPECT_EQ(tab->currentIndex(), 1);
    EXPECT_TRUE(page1->hasFocus());
    EXPECT_TRUE(form->Only({ "Tab" }).isEmpty());
    EXPECT_EQ(gen->TabChange(tab, 0), 0);
    EXPECT_EQ(gen->TabChange(tab, 5), -1);
}

TEST_F(Generator, SkippedControlsLeaveTheTabOrder)
{
    TScreenDef def;
    QString error;
    ASSERT_TRUE(ParseScreenDef(R"({"layouts":[{"controls":[
        {"class":"TLEdit","item":1,"pos":[0,0]},
        {"class":"TLEdit","item":2,"pos":[0,1],"skip":true},
        {"class":"TRefWin","item":2,"index":2,"pos":[1,1]},
        {"class":"TLEdit","item":3,"pos":[0,2]},
        {"class":"TRefWin","item":3,"index":2,"pos":[1,2],"skip":false}]}]})",
        def, error))
        << error.toStdString();
    TRecordingForm f;
    TSurfaceGenerator g;
    ASSERT_EQ(g.CreateDisplay(def, 0, 0, &f), 0);
    ASSERT_TRUE(ShowActive(&f));
    ASSERT_EQ(g.SetFocus(0, 1, 1, 1, -1), 0);
    QWidget *w1 = nullptr, *w3 = nullptr;
    long col = 0;
    (void)g.GetCtrlObject(0, 1, 1, 1, w1, col);
    (void)g.GetCtrlObject(0, 1, 3, 1, w3, col);
    QTest::keyClick(w1, Qt::Key_Return);
    EXPECT_TRUE(w3->hasFocus()); // past the skipped edit and the reference button
    QWidget *ref3 = nullptr;
    (void)g.GetCtrlObject(0, 1, 3, 2, ref3, col);
    QTest::keyClick(w3, Qt::Key_Return);
    EXPECT_TRUE(ref3 && ref3->hasFocus()); // a button the screen keeps in the order
    EXPECT_EQ(g.IsInput(0, 1, 2, 1, -1), 1); // still takes input by mouse or code
    EXPECT_EQ(g.SetFocus(0, 1, 2, 1, -1), 0);
}

// An editable list counts its limit in CP932 bytes, as a TLEdit does, and
// never keeps half of a double-byte character.
TEST(ControlKit, EditableListLimitIsInBytes)
{
    TestApp();
    QWidget parent;
    TScreenCtrlDef ctrl;
    ctrl.cls = "TZelEditCmbBox";
    ctrl.bytes = 5;
    TScreenColumnDef column;
    column.item = 1;
    column.editor = "TZelEditCmbBox";
    column.bytes = 5;
    QWidget *control = screenkit::CreateControl(ctrl, &parent);
    QWidget *cell = screenkit::CreateCellEditor(column, &parent).widget;
    for (QWidget *w : { control, cell }) {
        auto *combo = qobject_cast<QComboBox *>(w);
        ASSERT_TRUE(combo && combo->lineEdit());
        QLineEdit *line = combo->lineEdit();
        line->clear();
        line->insert(QStringLiteral("あいう")); // 6 bytes: the third character does not fit
        EXPECT_EQ(line->text(), QStringLiteral("あい"));
        QTest::keyClicks(line, "ab"); // one byte is left
        EXPECT_EQ(line->text(), QStringLiteral("あいa"));
    }
}

// On the sales slip's own screen: what the window painted (a cell marked as
// an error, the footer, the status cells of every status grid, column styles
// and colours, a header field's colours) stays through each layout switch,
// for the items the new layout has.
TEST(GeneratorD040, LayoutChangeKeepsCellColoursAndStyles)
{
    TestApp();
    TRecordingForm form;
    TSurfaceGenerator gen;
    ASSERT_EQ(gen.CreateDisplay("D040", 0, 1, &form, false), 0) << gen.LastError().toStdString();
    auto column = [&gen](long area, long item, long *col) {
        QWidget *w = nullptr;
        *col = -1;
        (void)gen.GetCtrlObject(area, 0, item, 0, w, *col);
        return qobject_cast<TTGrid *>(w);
    };
    struct Cell {
        long area, item, row;
        const char *text;
        bool coloured;
        quint32 colour;
        long style;
    };
    // clang-format off
    const Cell cells[] = {
        {1, 1087, 2, "-5", true, 255, TTGrid::kStyleOwnColour}, // an error mark
        {1, 1013, 0, "A0001", true, 0x00FF0000, 0},
        {1, 1014, 0, "緑茶", false, 0, 0x10},
        {3, 2022, 0, "12,000", true, 255, 0},
        {5, 1085, 0, "3/10", true, 255, TTGrid::kStyleOwnColour}, // the first status grid
        {5, 20009, 0, "請求書発行済", true, 255, 0},              // later ones of the same area
        {5, 2012, 0, "消込済", true, 0x000080FF, 0},
    };
    // clang-format on
    QHash<long, QString> stored; // item -> the cell's text as the grid keeps it ("-5.00")
    for (const Cell &c : cells) {
        long col = -1;
        TTGrid *g = column(c.area, c.item, &col);
        ASSERT_NE(g, nullptr) << c.item;
        ASSERT_EQ(gen.SetText(c.area, 0, c.item, 1, c.row, QString::fromUtf8(c.text)), 0) << c.item;
        ASSERT_EQ(gen.GetText(c.area, 0, c.item, 1, c.row, stored[c.item]), 0);
        EXPECT_FALSE(stored[c.item].isEmpty());
        if (c.coloured)
            g->Set_CellColor(c.row, col, c.colour);
        g->Set_CellStyle(c.row, col, c.style);
    }
    long col = -1;
    TTGrid *footer = column(3, 2028, &col);
    footer->Set_ColStyle(col, 0x8010);
    footer->Set_ColColor(col, 0x000000FF);
    TTGrid *detail = column(1, 2031, &col);
    const long defined2031 = detail->Get_ColStyle(col); // the definition's, not carried as a change
    QWidget *name = nullptr;
    ASSERT_EQ(gen.GetCtrlObject(0, 1, 1042, 1, name, col), 0);
    QPalette red = name->palette();
    red.setColor(QPalette::Text, Qt::red);
    name->setPalette(red);

    for (long layout : { 1L, 2L, 0L }) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(gen.ChangeState(layout), 0);
        for (const Cell &c : cells) {
            SCOPED_TRACE(c.item);
            long cc = -1;
            TTGrid *g = column(c.area, c.item, &cc);
            if (!g) {
                EXPECT_EQ(layout, 2) << "only the simple layout drops columns";
                continue;
            }
            QString text;
            ASSERT_EQ(gen.GetText(c.area, 0, c.item, 1, c.row, text), 0);
            EXPECT_EQ(text, stored.value(c.item));
            EXPECT_EQ(g->HasCellColor(c.row, cc), c.coloured);
            EXPECT_EQ(g->Get_CellColor(c.row, cc), c.colour);
            EXPECT_EQ(g->Get_CellStyle(c.row, cc), c.style);
            if (c.coloured) {
                ASSERT_NE(g->item(c.row, cc), nullptr);
                EXPECT_EQ(g->item(c.row, cc)->foreground().color(), FromTColor(c.colour)); // as shown
            }
        }
        footer = column(3, 2028, &col);
        EXPECT_EQ(footer->Get_ColStyle(col), 0x8010);
        quint32 colour = 0;
        EXPECT_TRUE(footer->ColColor(col, colour));
        EXPECT_EQ(colour, 0x000000FFu);
        detail = column(1, 2031, &col);
        EXPECT_EQ(detail->Get_ColStyle(col), defined2031);
        EXPECT_FALSE(detail->ColColor(col, colour));
        ASSERT_EQ(gen.GetCtrlObject(0, 1, 1042, 1, name, col), 0);
        EXPECT_EQ(name->palette().color(QPalette::Text), QColor(Qt::red));
    }
}

namespace
{

QStringList g_screenLog;

void keepScreenLog(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (QLatin1String(context.category) == QLatin1String("fdk.screen"))
        g_screenLog << text;
}

} // namespace

TEST(GeneratorLog, EveryRefusalIsLoggedWithItsReason)
{
    TestApp();
    g_screenLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepScreenLog);
    TRecordingForm other;
    TSurfaceGenerator missing;
    EXPECT_EQ(missing.CreateDisplay("NOSUCH", 0, 0, &other, false), -1);
    TSurfaceGenerator noLayout;
    EXPECT_EQ(noLayout.CreateDisplay(TestFile("testscreen.json"), 2, 0, &other, false), -1);
    qInstallMessageHandler(previous);
    ASSERT_EQ(2, g_screenLog.size());
    EXPECT_TRUE(g_screenLog[0].contains("NOSUCH")) << g_screenLog[0].toStdString();
    EXPECT_TRUE(g_screenLog[1].contains("no layout 2")) << g_screenLog[1].toStdString();
}

// Every label and every list entry of every embedded screen is shown whole in
// the control the layout gives it (in the form's font, with the list's arrow);
// a label's mnemonic leads to a control.
TEST(GeneratedScreens, LabelsAndListEntriesAreNotClipped)
{
    TestApp();
    const QStringList files = QDir(":/screens").entryList({ "*.json" }, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &f : files) {
        TScreenDef def;
        QString error;
        ASSERT_TRUE(LoadScreenDef(":/screens/" + f, def, error)) << error.toStdString();
        for (int layout = 0; layout < def.layouts.size(); ++layout) {
            SCOPED_TRACE((f + " layout " + QString::number(layout)).toStdString());
            TRecordingForm form;
            TSurfaceGenerator gen;
            ASSERT_EQ(gen.CreateDisplay(def, layout, 0, &form), 0) << gen.LastError().toStdString();
            for (QLabel *l : form.findChildren<QLabel *>()) {
                // A mnemonic without a control to lead to would show its "&" as text.
                if (l->text().contains(QRegularExpression(QStringLiteral("&[^&]")))) {
                    EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
                }
                if (l->text().isEmpty() || l->wordWrap() || !l->isVisibleTo(&form) || l->width() <= 1)
                    continue;
                int need = 0;
                for (const QString &line : l->text().split(QLatin1Char('\n')))
                    need = qMax(need, l->fontMetrics().horizontalAdvance(line));
                EXPECT_LE(need, l->contentsRect().width()) << l->text().toStdString();
            }
            for (QAbstractButton *b : form.findChildren<QAbstractButton *>()) {
                if (b->text().isEmpty() || !b->isVisibleTo(&form) || b->inherits("TRefWin")
                    || qobject_cast<TFunctionBar *>(b->parentWidget()))
                    continue;
                // The caption, and the box of a check box or the frame of a button.
                const QString text = QString(b->text()).remove(QLatin1Char('&'));
                int need = b->fontMetrics().horizontalAdvance(text);
                if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
                    need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b)
                        + b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
                else
                    need += 4;
                EXPECT_LE(need, b->width()) << text.toStdString();
            }
            for (QDateEdit *d : form.findChildren<QDateEdit *>()) {
                if (!d->isVisibleTo(&form))
                    continue;
                QStyleOptionSpinBox opt;
                opt.initFrom(d);
                opt.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
                const int room
                    = d->style()
                          ->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, d)
                          .width();
                const QString t = d->date().toString(d->displayFormat());
                EXPECT_LE(d->fontMetrics().horizontalAdvance(t) + 4, room) << t.toStdString();
            }
            for (QComboBox *c : form.findChildren<QComboBox *>()) {
                if (!c->isVisibleTo(&form) || c->isEditable())
                    continue;
                QStyleOptionComboBox opt;
                opt.initFrom(c);
                const int room
                    = c->style()
                          ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c)
                          .width();
                for (int i = 0; i < c->count(); ++i) {
                    const QString t = c->itemText(i);
                    EXPECT_LE(c->fontMetrics().horizontalAdvance(t), room) << t.toStdString();
                }
            }
        }
    }
}
