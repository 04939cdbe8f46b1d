// The grid of the generated screens: cell and line events with their
// arguments and order, cell editors, properties and row operations.

#include "platform/screen/GridAssist.h"
#include "platform/screen/ScreenDef.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include "ScreenTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

class Grid : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestApp(); }

    void SetUp() override
    {
        form = std::make_unique<TRecordingForm>();
        gen = std::make_unique<TSurfaceGenerator>();
        ASSERT_EQ(gen->CreateDisplay(TestFile("testscreen.json"), 0, 1, form.get(), false), 0);
        QWidget *w = nullptr;
        long c = 0;
        ASSERT_EQ(gen->GetCtrlObject(1, 1, 1013, 0, w, c), 0);
        grid = qobject_cast<TTGrid *>(w);
        ASSERT_TRUE(ShowActive(form.get()));
        ASSERT_EQ(gen->SetFocus(0, 1, 1042, 1, -1), 0);
        form->log.clear();
    }

    void TearDown() override
    {
        gen.reset();
        form.reset();
    }

    int col(long item) const { return grid->ColumnOfItem(item); }
    QStringList events() const { return form->Only({ "Cell", "Line", "Enter", "Exit" }); }
    QString cellText(long item, long row)
    {
        QString t;
        (void)gen->GetText(1, 0, item, 1, row, t);
        return t;
    }

    std::unique_ptr<TRecordingForm> form;
    std::unique_ptr<TSurfaceGenerator> gen;
    TTGrid *grid = nullptr;
};

} // namespace

TEST_F(Grid, EnteringTheGridEntersItsCurrentCell)
{
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 0), 0);
    EXPECT_EQ(events(),
        QStringList({ "Exit(Item1042_1)", "Enter(DetailGrid)", QString("CellEnter(0,%1)").arg(col(1013)) }));
    EXPECT_EQ(grid->GetIntegerProp(19), 0);
    EXPECT_EQ(grid->GetIntegerProp(20), col(1013));
    ASSERT_NE(grid->ActiveEditor(), nullptr);
    EXPECT_TRUE(grid->ActiveEditor()->hasFocus());
    EXPECT_EQ(gen->IsInput(1, 1, 1013, 1, 0), 1);

    // Leaving it: the cell is left first, then the grid.
    form->log.clear();
    ASSERT_EQ(gen->SetFocus(0, 1, 1041, 1, -1), 0);
    EXPECT_EQ(events(),
        QStringList(
            { QString("CellEscape(0,%1,-1,-1)").arg(col(1013)), "Exit(DetailGrid)", "Enter(Item1041_1)" }));
}

TEST_F(Grid, TypedTextIsInTheCellWhenTheEscapeEventRuns)
{
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 0), 0);
    QWidget *editor = grid->ActiveEditor();
    QString seen = "<none>";
    QString whileEditing = "<none>";
    form->onCellEscape = [&](long row, long c, long, long) {
        if (c == col(1013))
            seen = cellText(1013, row);
    };
    QTest::keyClicks(editor, "P100");
    whileEditing = cellText(1013, 0); // the current cell answers the editor's text
    form->log.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(whileEditing, "P100");
    EXPECT_EQ(seen, "P100");
    // Enter goes on to the next input cell of the row (1014), a key event first.
    EXPECT_EQ(form->Only({ "KeyDown", "Cell" }),
        QStringList({ QString("KeyDown(Cell1013,%1,0)").arg(int(Qt::Key_Return), 0, 16),
            QString("CellEscape(0,%1,0,%2)").arg(col(1013)).arg(col(1014)),
            QString("CellEnter(0,%1)").arg(col(1014)) }));
    EXPECT_EQ(grid->item(0, col(1013))->text(), "P100");
}

// A cell that already holds a text is entered with the text selected whole:
// typing replaces it (the product name after the product code, say).
TEST_F(Grid, TypingIntoAFilledCellReplacesItsText)
{
    ASSERT_EQ(gen->SetText(1, 0, 1014, 1, 0, "BALLPEN"), 0);
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 0), 0);
    QTest::keyClicks(grid->ActiveEditor(), "P1");
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Return);
    ASSERT_EQ(grid->GetIntegerProp(20), col(1014));
    QTest::keyClicks(grid->ActiveEditor(), "5");
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Return);
    EXPECT_EQ(cellText(1014, 0), "5");

    // The same when the program fills the open cell after it was entered.
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 0), 0);
    ASSERT_EQ(grid->GetIntegerProp(20), col(1013));
    form->onCellEnter = [&](long row, long c) {
        if (c == col(1014))
            (void)gen->SetText(1, 0, 1014, 1, row, "BALLPEN");
    };
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Return);
    ASSERT_EQ(grid->GetIntegerProp(20), col(1014));
    QTest::keyClicks(grid->ActiveEditor(), "7");
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Return);
    EXPECT_EQ(cellText(1014, 0), "7");
}

TEST_F(Grid, CtrlKeyDownCanSwallowEnterInACell)
{
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 0), 0);
    form->onCtrlKeyDown = [](int &key) {
        if (key == Qt::Key_Return)
            key = 0;
    };
    form->log.clear();
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Return);
    EXPECT_TRUE(form->Only({ "Cell" }).isEmpty());
    EXPECT_EQ(grid->GetIntegerProp(20), col(1013));
}

TEST_F(Grid, LineEventsCarryTheLineAndThePreviousLine)
{
    ASSERT_EQ(gen->SetFocus(1, 1, 1014, 1, 0), 0);
    form->log.clear();
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Down);
    const QString c = QString::number(col(1014));
    EXPECT_EQ(events(),
        QStringList({ "CellEscape(0," + c + ",1," + c + ")", "LineOut(0,0)", "LineIn(1,0)",
            "CellEnter(1," + c + ")" }));
    form->log.clear();
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Down);
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Down); // only three rows are offered
    EXPECT_EQ(grid->GetIntegerProp(19), 2);
    EXPECT_EQ(form->Only({ "LineIn" }), QStringList({ "LineIn(2,1)" }));
    form->log.clear();
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Up);
    EXPECT_EQ(form->Only({ "Line" }), QStringList({ "LineOut(2,2)", "LineIn(1,2)" }));
}

TEST_F(Grid, TabSkipsCellsThatTakeNoInputAndLeavesAtTheEnd)
{
    // Row 2: only 1013 and 1087 take input.
    for (long item : { 20014, 1014, 1088, 2008, 20015 })
        ASSERT_EQ(gen->SetEnabled(1, 1, item, 1, false, 2), 0);
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 2), 0);
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Tab);
    EXPECT_EQ(grid->GetIntegerProp(20), col(1087));
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetIntegerProp(20), col(1013));
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Tab);
    form->log.clear();
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Tab); // past the last input cell of the last row
    EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(events().first(), QString("CellEscape(2,%1,-1,-1)").arg(col(1087)));
    EXPECT_TRUE(events().contains("Exit(DetailGrid)"));
}

TEST_F(Grid, AMoveAskedInsideAnEventRunsAfterIt)
{
    ASSERT_EQ(gen->SetFocus(1, 1, 1014, 1, 0), 0);
    // Like a window that sends the focus to the line-kind column of an empty line.
    form->onCellEnter = [&](long row, long c) {
        if (row == 1 && c != col(20014)) {
            grid->SetIntegerProp(20, col(20014));
            EXPECT_EQ(grid->GetIntegerProp(20), col(20014)); // at once
            form->log << "handler done";
        }
    };
    form->log.clear();
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Down);
    const QString k = QString::number(col(20014)), n = QString::number(col(1014));
    EXPECT_EQ(form->Only({ "Cell", "Line", "handler" }),
        QStringList(
            { "CellEscape(0," + n + ",1," + n + ")", "LineOut(0,0)", "LineIn(1,0)", "CellEnter(1," + n + ")",
                "handler done", "CellEscape(1," + n + ",1," + k + ")", "CellEnter(1," + k + ")" }));
    EXPECT_TRUE(qobject_cast<QComboBox *>(grid->ActiveEditor()) != nullptr);
}

TEST_F(Grid, ListAndNumberEditorsWriteTheirCells)
{
    ASSERT_EQ(gen->SetFocus(1, 1, 20014, 1, 0), 0);
    auto *combo = qobject_cast<QComboBox *>(grid->ActiveEditor());
    ASSERT_NE(combo, nullptr);
    form->log.clear();
    combo->setCurrentIndex(2);
    Q_EMIT combo->activated(2); // the operator's choice
    EXPECT_EQ(form->Only({ "Change" }), QStringList({ "Change(Cell20014)" }));
    ASSERT_EQ(gen->SetFocus(1, 1, 1087, 1, 0), 0);
    EXPECT_EQ(cellText(20014, 0), "3"); // the code of 値引
    EXPECT_EQ(grid->item(0, col(20014))->text(), "値引");
    QTest::keyClicks(grid->ActiveEditor(), "1234.567");
    QTest::keyClick(grid->ActiveEditor(), Qt::Key_Tab);
    EXPECT_EQ(cellText(1087, 0), "1234.56"); // two places, cut not rounded
    EXPECT_EQ(grid->item(0, col(1087))->text(), "1,234.56");
    // Typing into a number cell raises no change event.
    EXPECT_TRUE(form->Only({ "Change(Cell1087)" }).isEmpty());
}

// Every list cell (a code list and a list with typing) is chosen with the keys
// alone: a typed code picks its entry with the list closed, a key that makes
// no code with the keys before it begins a code of its own, and a key that
// begins no code opens the list (no key is lost) with nothing chosen, so
// that Enter chooses nothing; keys go as a keyboard sends them (a capital
// with Shift; Shift alone and Ctrl+key type nothing); Enter on a closed list
// passes the cell as it stands (an empty one stays empty); opened by Space or
// Alt+Down (an empty cell's on nothing chosen) and moved in with the arrows;
// Enter takes the entry and goes on to the next cell; Esc closes the list
// and keeps the value.
TEST_F(Grid, ListCellsAreChosenByKeyboard)
{
    struct Case {
        const char *name;
        long item;
        QString before;
        QList<std::pair<int, Qt::KeyboardModifiers>> keys;
        QString after;
        long nextRow, nextItem; // the current cell afterwards
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // clang-format off
    const QList<Case> cases = {
        { "Enter passes an empty list", 20014, "", { { Qt::Key_Return, none } }, "", 0, 1013 },
        { "a letter opens the list", 20014, "", { { 'A', none }, { Qt::Key_Escape, none } }, "", 0, 20014 },
        { "and Enter then chooses nothing", 20014, "", { { 'A', none }, { Qt::Key_Return, none } }, "", 0, 1013 },
        { "so with a small letter", 20014, "", { { 'x', none }, { Qt::Key_Return, none } }, "", 0, 1013 },
        { "Shift alone and Ctrl+key type nothing", 20014, "", { { Qt::Key_Shift, none }, { 'C', Qt::ControlModifier },
              { Qt::Key_Return, none } }, "", 0, 1013 },
        { "Space opens on nothing chosen", 20014, "", { { Qt::Key_Space, none }, { Qt::Key_Return, none } }, "", 0,
              1013 },
        { "the open list takes the code typed after", 20014, "", { { 'A', none }, { '0', none }, { '3', none },
              { Qt::Key_Return, none } }, "3", 0, 1013 },
        { "a code after one begins anew", 20014, "2", { { '1', none }, { '3', none }, { Qt::Key_Return, none } },
              "3", 0, 1013 },
        { "Space opens, Up goes back", 20014, "", { { Qt::Key_Space, none }, { Qt::Key_Down, none },
              { Qt::Key_Down, none }, { Qt::Key_Down, none }, { Qt::Key_Up, none }, { Qt::Key_Enter, none } },
              "2", 0, 1013 },
        { "Alt+Down opens on the value", 20014, "2", { { Qt::Key_Down, Qt::AltModifier }, { Qt::Key_Down, none },
              { Qt::Key_Return, none } }, "3", 0, 1013 },
        { "a typed code picks its entry", 20014, "", { { '3', none }, { Qt::Key_Return, none } }, "3", 0, 1013 },
        { "so does a name's beginning", 20014, "1", { { u'値', none }, { Qt::Key_Return, none } }, "3", 0, 1013 },
        { "a code typed in the open list", 20014, "3", { { Qt::Key_Space, none }, { '1', none },
              { Qt::Key_Return, none } }, "1", 0, 1013 },
        { "Esc keeps the value", 20014, "2", { { Qt::Key_Space, none }, { Qt::Key_Down, none },
              { Qt::Key_Escape, none } }, "2", 0, 20014 },
        { "Enter on a value goes on", 20014, "2", { { Qt::Key_Return, none } }, "2", 0, 1013 },
        { "Enter passes an empty list with typing", 20015, "", { { Qt::Key_Return, none } }, "", 1, 20014 },
        { "a list with typing", 20015, "", { { Qt::Key_Down, Qt::AltModifier }, { Qt::Key_Down, none },
              { Qt::Key_Down, none }, { Qt::Key_Return, none } }, "B", 1, 20014 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(gen->SetFocus(0, 1, 1042, 1, -1), 0);
        ASSERT_EQ(gen->SetText(1, 0, c.item, 1, 0, c.before), 0);
        ASSERT_EQ(gen->SetFocus(1, 1, c.item, 1, 0), 0);
        auto *combo = qobject_cast<QComboBox *>(grid->ActiveEditor());
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->hasFocus());
        form->log.clear();
        for (const auto &[key, mods] : c.keys) {
            if (key > 0x7f && key <= 0xffff)
                fdktest::TypeChar(form.get(), QChar(key)); // a character without a key
            else
                fdktest::Press(form.get(), key, mods);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(cellText(c.item, 0), c.after);
        EXPECT_EQ(grid->GetIntegerProp(19), c.nextRow);
        EXPECT_EQ(grid->GetIntegerProp(20), col(c.nextItem));
        const bool chosen = c.after != c.before;
        EXPECT_EQ(form->Only({ "Change" }).contains(QString("Change(Cell%1)").arg(c.item)), chosen);
        if (c.nextRow != 0 || c.nextItem != c.item) {
            const QString left
                = QString("CellEscape(0,%1,%2,%3)").arg(col(c.item)).arg(c.nextRow).arg(col(c.nextItem));
            EXPECT_TRUE(form->Only({ "Cell" }).contains(left));
            EXPECT_TRUE(grid->ActiveEditor() && grid->ActiveEditor()->hasFocus());
        }
    }
}

TEST_F(Grid, MouseButtonsAndPictureCells)
{
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 0), 0);
    QPixmap off(8, 8), on(8, 8);
    off.fill(Qt::white);
    on.fill(Qt::red);
    gen->ClearColBmp(col(1186));
    gen->AddColBmp(col(1186), off);
    gen->AddColBmp(col(1186), on);
    form->log.clear();
    const QRect r = grid->visualRect(grid->model()->index(1, col(1186)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(form->Only({ "BmpDown", "LButtonDown" }),
        QStringList(
            { QString("BmpDown(1,0,%1)").arg(col(1186)), QString("LButtonDown(1,%1)").arg(col(1186)) }));
    qint64 v = 0;
    ASSERT_EQ(gen->GetValue(1, 0, 1186, 1, 1, v), 0);
    EXPECT_EQ(v, 10000); // the second picture
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(gen->GetValue(1, 0, 1186, 1, 1, v), 0);
    EXPECT_EQ(v, 0);
    form->log.clear();
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, r.center());
    EXPECT_EQ(form->Only({ "RButtonDown" }), QStringList({ "RButtonDown" }));
    // A row that is not offered cannot be clicked into.
    const QRect hidden = grid->visualRect(grid->model()->index(5, col(1013)));
    EXPECT_FALSE(hidden.isValid() && grid->viewport()->rect().contains(hidden.center()));
}

// Space on a line turns its check cell with exactly the events of a click
// on it, from the check cell or another cell without an open editor; in an
// open editor Space is the editor's.
TEST_F(Grid, SpaceTurnsACheckCellAsAClickDoes)
{
    QPixmap off(8, 8), on(8, 8);
    off.fill(Qt::white);
    on.fill(Qt::red);
    gen->ClearColBmp(col(1186));
    gen->AddColBmp(col(1186), off);
    gen->AddColBmp(col(1186), on);
    const auto mark = [this] {
        qint64 v = -1;
        EXPECT_EQ(gen->GetValue(1, 0, 1186, 1, 1, v), 0);
        return v;
    };
    const QStringList clickEvents
        = { QString("BmpDown(1,0,%1)").arg(col(1186)), QString("LButtonDown(1,%1)").arg(col(1186)) };
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 1), 0);
    ASSERT_NE(grid->ActiveEditor(), nullptr);
    form->log.clear();
    fdktest::Press(form.get(), Qt::Key_Space);
    EXPECT_TRUE(form->Only({ "BmpDown", "LButtonDown" }).isEmpty()) << "the editor's key";
    EXPECT_EQ(mark(), 0);
    grid->SetCurCell(1, col(1186));
    ASSERT_EQ(grid->ActiveEditor(), nullptr);
    ASSERT_TRUE(grid->hasFocus());
    for (const qint64 turned : { 10000, 0 }) {
        form->log.clear();
        fdktest::Press(form.get(), Qt::Key_Space);
        EXPECT_EQ(form->Only({ "BmpDown", "LButtonDown" }), clickEvents);
        EXPECT_EQ(mark(), turned);
    }
    // The same line's check cell from a read-only cell.
    grid->SetColumnReadOnly(col(1014), true);
    grid->SetCurCell(1, col(1014));
    ASSERT_EQ(grid->ActiveEditor(), nullptr);
    form->log.clear();
    fdktest::Press(form.get(), Qt::Key_Space);
    EXPECT_EQ(form->Only({ "BmpDown", "LButtonDown" }), clickEvents);
    EXPECT_EQ(mark(), 10000);
    // And the click itself, for the record of its events.
    form->log.clear();
    const QRect r = grid->visualRect(grid->model()->index(1, col(1186)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(form->Only({ "BmpDown", "LButtonDown" }), clickEvents);
    EXPECT_EQ(mark(), 0);
}

// Ctrl+End goes to the last line offered and Ctrl+Home to the first, the
// column kept, from an open editor too; the line is on view.
TEST_F(Grid, CtrlHomeAndCtrlEndGoToTheFirstAndLastLine)
{
    grid->SetIntegerProp(23, 400);
    grid->SetIntegerProp(22, 300);
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 5), 0);
    ASSERT_NE(grid->ActiveEditor(), nullptr);
    fdktest::Press(form.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->GetIntegerProp(19), 299);
    EXPECT_EQ(grid->GetIntegerProp(20), col(1013));
    const QRect last = grid->visualRect(grid->model()->index(299, col(1013)));
    EXPECT_TRUE(grid->viewport()->rect().contains(last.center()));
    EXPECT_TRUE(grid->ActiveEditor() && grid->ActiveEditor()->hasFocus());
    fdktest::Press(form.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->GetIntegerProp(19), 0);
    EXPECT_EQ(grid->GetIntegerProp(18), 0);
    EXPECT_EQ(grid->GetIntegerProp(20), col(1013));
}

TEST_F(Grid, ClickFromOutsideEntersTheClickedCell)
{
    const QRect r = grid->visualRect(grid->model()->index(1, col(1014)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(form->Only({ "Cell" }), QStringList({ QString("CellEnter(1,%1)").arg(col(1014)) }));
    EXPECT_EQ(grid->GetIntegerProp(19), 1);
}

TEST_F(Grid, PropertiesRowsAndContents)
{
    EXPECT_EQ(grid->GetIntegerProp(25), 11);
    grid->SetIntegerProp(22, 50);
    EXPECT_EQ(grid->GetIntegerProp(22), 50);
    EXPECT_FALSE(grid->isRowHidden(49));
    EXPECT_TRUE(grid->isRowHidden(50));
    // Moves without the focus raise nothing.
    grid->SetIntegerProp(19, 10);
    grid->SetIntegerProp(20, col(1087));
    EXPECT_EQ(grid->GetIntegerProp(19), 10);
    EXPECT_EQ(grid->GetIntegerProp(20), col(1087));
    EXPECT_TRUE(form->Only({ "Cell", "Line" }).isEmpty());
    // Scrolling reports the old and new first row.
    form->log.clear();
    const long top = grid->GetIntegerProp(18);
    grid->SetIntegerProp(18, 20);
    EXPECT_EQ(grid->GetIntegerProp(18), 20);
    EXPECT_EQ(form->Only({ "VScroll" }), QStringList({ QString("VScroll(%1,20)").arg(top) }));
    // Fewer rows offered pull the current row in.
    grid->SetIntegerProp(22, 5);
    EXPECT_EQ(grid->GetIntegerProp(19), 4);
    // Every row has the row height, also one offered after it was set.
    for (long h : { grid->GetIntegerProp(24), 31L }) {
        grid->SetIntegerProp(22, 5);
        grid->SetIntegerProp(24, h);
        grid->SetIntegerProp(22, 99);
        for (int r = 0; r < grid->rowCount(); ++r)
            ASSERT_EQ(grid->rowHeight(r), h) << "row " << r;
    }
    grid->SetIntegerProp(22, 5);

    // Column styles, colours, row operations.
    EXPECT_EQ(grid->Get_ColStyle(col(2030)), TTGrid::kStyleNoCheck);
    grid->Set_CellStyle(0, col(1013), TTGrid::kStyleOwnColour);
    grid->Set_CellColor(0, col(1013), 255);
    EXPECT_EQ(grid->Get_CellColor(0, col(1013)), 255u);
    EXPECT_EQ(grid->item(0, col(1013))->foreground().color(), QColor(255, 0, 0));
    ASSERT_EQ(gen->SetText(1, 0, 1013, 1, 0, "L0"), 0);
    ASSERT_EQ(gen->SetText(1, 0, 1013, 1, 1, "L1"), 0);
    grid->InsertRow(0);
    EXPECT_EQ(cellText(1013, 0), "");
    EXPECT_EQ(cellText(1013, 1), "L0");
    EXPECT_EQ(cellText(1013, 2), "L1");
    EXPECT_EQ(grid->GetIntegerProp(23), 99);
    grid->RemoveRow(0);
    EXPECT_EQ(cellText(1013, 0), "L0");
    grid->ReleaseCells(0);
    EXPECT_EQ(cellText(1013, 0), "");
    grid->ClearContents();
    EXPECT_EQ(cellText(1013, 1), "");
    EXPECT_EQ(grid->Get_CellColor(0, col(1013)), 0u);
    // Column events can be switched off.
    grid->Set_ColEventEnable(col(1013), false);
    grid->SetIntegerProp(19, 0);
    form->log.clear();
    ASSERT_EQ(gen->SetFocus(1, 1, 1013, 1, 0), 0);
    EXPECT_TRUE(form->Only({ "Cell" }).isEmpty());
}

TEST(GridAlone, FollowsItsOwnFocusWithoutAGenerator)
{
    TestApp();
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *grid = new TTGrid(&window);
    grid->move(0, 30);
    grid->AddColumn(1, "a", 50);
    grid->AddColumn(2, "b", 50);
    auto *e1 = new QLineEdit;
    auto *e2 = new QLineEdit;
    for (QLineEdit *e : { e1, e2 }) {
        TCellEditor ed;
        ed.widget = e;
        ed.get = [e] { return e->text(); };
        ed.set = [e](const QString &t) { e->setText(t); };
        grid->SetColumnEditor(e == e1 ? 0 : 1, ed);
    }
    QStringList log;
    QObject::connect(
        grid, &TTGrid::CellEnter, [&](long r, long c) { log << QString("in %1 %2").arg(r).arg(c); });
    QObject::connect(grid, &TTGrid::CellEscape,
        [&](long r, long c, long, long) { log << QString("out %1 %2").arg(r).arg(c); });
    ASSERT_TRUE(ShowActive(&window));
    edit->setFocus();
    grid->setFocus();
    EXPECT_TRUE(e1->hasFocus());
    QTest::keyClicks(e1, "x");
    edit->setFocus();
    EXPECT_EQ(log, QStringList({ "in 0 0", "out 0 0" }));
    EXPECT_EQ(grid->Get_CellText(0, 0), "x");
}

namespace
{

// A grid of 30 lines and three columns, the last hidden, shown in a window.
struct PagedGrid {
    std::function<QTableView *(QWidget *)> make;
    std::function<int(QTableView *)> row;
    std::function<int(QTableView *)> column;
};

QTableView *makeScreenGrid(QWidget *parent)
{
    auto *grid = new TTGrid(parent);
    for (int c = 0; c < 3; ++c)
        grid->AddColumn(c + 1, "c", 60);
    grid->SetIntegerProp(22, 30);
    return grid;
}

QTableView *makePlainGrid(QWidget *parent)
{
    auto *grid = new QTableWidget(30, 3, parent);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setCurrentCell(0, 0);
    gridassist::InstallPagingKeys(grid);
    return grid;
}

} // namespace

// The paging keys of every grid: Page Up/Down (Shift+Up/Down alike) move by
// the lines shown but one, never past the first or the last line; Home and
// End go to the first and the last shown column.
TEST(GridPaging, PageKeysMoveByTheLinesShownButOne)
{
    TestApp();
    const PagedGrid grids[] = {
        { makeScreenGrid, [](QTableView *g) { return int(static_cast<TTGrid *>(g)->GetIntegerProp(19)); },
            [](QTableView *g) { return int(static_cast<TTGrid *>(g)->GetIntegerProp(20)); } },
        { makePlainGrid, [](QTableView *g) { return g->currentIndex().row(); },
            [](QTableView *g) { return g->currentIndex().column(); } },
    };
    for (const PagedGrid &kind : grids) {
        QWidget window;
        QTableView *grid = kind.make(&window);
        grid->setGeometry(0, 0, 240, 200);
        grid->setColumnHidden(2, true);
        ASSERT_TRUE(ShowActive(&window));
        grid->setFocus();
        const int page = gridassist::PageLines(grid);
        const int shown = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        ASSERT_GT(shown, 2);
        EXPECT_EQ(page, shown - 1);
        struct Step {
            int key;
            Qt::KeyboardModifiers mods;
            int row;
            int column;
        };
        const Step steps[] = {
            { Qt::Key_PageUp, Qt::NoModifier, 0, 0 }, // nothing above the first line
            { Qt::Key_PageDown, Qt::NoModifier, page, 0 },
            { Qt::Key_Down, Qt::ShiftModifier, 2 * page, 0 },
            { Qt::Key_End, Qt::NoModifier, 2 * page, 1 }, // the hidden column is not shown
            { Qt::Key_Up, Qt::ShiftModifier, page, 1 },
            { Qt::Key_Home, Qt::NoModifier, page, 0 },
            { Qt::Key_PageUp, Qt::NoModifier, 0, 0 },
        };
        for (const Step &s : steps) {
            QTest::keyClick(grid, Qt::Key(s.key), s.mods);
            EXPECT_EQ(kind.row(grid), s.row) << "key " << s.key;
            EXPECT_EQ(kind.column(grid), s.column) << "key " << s.key;
        }
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(grid, Qt::Key_PageDown);
        EXPECT_EQ(kind.row(grid), 29) << "not past the last line";
    }
}

// A cell whose text is cut shows the whole text as its hint; a cell that
// shows all of its text, a disabled grid and a cell with a hint of its own
// do not get it.
TEST(GridHints, ACutTextShowsWholeAsTheHint)
{
    TestApp();
    const QString longText = QStringLiteral("株式会社とても長い名前の得意先様");
    QWidget window;
    auto *screen = new TTGrid(&window);
    screen->AddColumn(1, "a", 50);
    screen->SetIntegerProp(22, 3);
    screen->Set_CellText(0, 0, longText);
    screen->Set_CellText(1, 0, "A");
    auto *plain = new QTableWidget(3, 1, &window);
    plain->move(0, 200);
    plain->setColumnWidth(0, 50);
    plain->setItem(0, 0, new QTableWidgetItem(longText));
    plain->setItem(1, 0, new QTableWidgetItem("A"));
    auto *own = new QTableWidgetItem(longText);
    own->setToolTip("own");
    plain->setItem(2, 0, own);
    gridassist::InstallCutTextHints(plain);
    ASSERT_TRUE(ShowActive(&window));
    auto hintAt = [](QTableView *grid, int row) {
        // The hint goes when the toolkit's own timer fires after the hide.
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, fdktest::kPatienceMs))
            return QStringLiteral("(the previous hint stays)");
        const QPoint pos = grid->visualRect(grid->model()->index(row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    for (QTableView *grid : { static_cast<QTableView *>(screen), static_cast<QTableView *>(plain) }) {
        EXPECT_EQ(hintAt(grid, 1), QString());
        grid->setEnabled(false);
        EXPECT_EQ(hintAt(grid, 0), QString());
        grid->setEnabled(true);
        EXPECT_EQ(hintAt(grid, 0), longText);
    }
    EXPECT_EQ(hintAt(plain, 2), QStringLiteral("own"));
}

// A list grid of the program's screens (more rows than it shows, a fixed
// width) shows every column within its width beside its scroll bar: no
// column is cut. Grids that grow with the window are sized by the window.
TEST(InstalledScreens, ListGridsShowAllTheirColumns)
{
    TestApp();
    const QStringList files = QDir(QStringLiteral(":/screens")).entryList({ QStringLiteral("*.json") });
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        TScreenDef def;
        QString err;
        ASSERT_TRUE(LoadScreenDef(QStringLiteral(":/screens/") + file, def, err)) << err.toStdString();
        for (int l = 0; l < def.layouts.size(); ++l) {
            TRecordingForm form;
            TSurfaceGenerator gen;
            if (gen.CreateDisplay(def, l, 1, &form) != 0)
                continue; // a screen the generator refuses is another test's business
            for (const TScreenGridDef &gd : def.layouts.at(l).grids) {
                if (!gd.anchor.isEmpty() || gd.rows <= gd.h - (gd.titles ? 1 : 0) || gd.name.isEmpty())
                    continue;
                auto *g = form.findChild<TTGrid *>(gd.name);
                ASSERT_TRUE(g) << file.toStdString() << " " << gd.name.toStdString();
                const int needed = g->horizontalHeader()->length() + 2 * g->frameWidth()
                    + g->verticalScrollBar()->sizeHint().width();
                EXPECT_LE(needed, g->width()) << file.toStdString() << " layout " << l << " " << gd.name.toStdString();
            }
        }
    }
}

namespace
{

// The cells of a grid that hold an item (what the view draws from).
int heldItems(const TTGrid *grid)
{
    int n = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c)
            n += grid->item(r, c) ? 1 : 0;
    }
    return n;
}

} // namespace

// A long grid holds items only for the rows on view: scrolling through every
// row leaves about a screenful, and every value, colour, style and enabled
// state written reads back (and shows) where it was written, also after rows
// were inserted and removed.
TEST(GridLong, HoldsItemsForTheRowsOnViewOnly)
{
    TestApp();
    constexpr int kRows = 3000;
    QWidget window;
    auto *grid = new TTGrid(&window);
    grid->setGeometry(0, 0, 300, 200);
    for (int c = 0; c < 4; ++c)
        grid->AddColumn(c + 1, "c", 60);
    grid->SetColumnKind(3, TTGrid::Picture);
    QPixmap off(8, 8), on(8, 8);
    off.fill(Qt::white);
    on.fill(Qt::black);
    grid->AddColBmp(3, off);
    grid->AddColBmp(3, on);
    grid->SetIntegerProp(23, kRows);
    grid->SetIntegerProp(22, kRows);
    ASSERT_TRUE(ShowActive(&window));
    auto text = [](int r, int c) { return QString("%1-%2").arg(r).arg(c); };
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < 3; ++c)
            grid->Set_CellText(r, c, text(r, c));
        grid->Set_CellText(r, 3, r % 2 ? "1" : "0");
    }
    grid->Set_CellColor(1500, 1, 255);
    grid->Set_CellStyle(1500, 1, TTGrid::kStyleOwnColour);
    grid->Set_CellEnabled(1501, 0, false);

    const int shown = grid->viewport()->height() / int(grid->GetIntegerProp(24));
    ASSERT_GT(shown, 2);
    const int bound = (shown + 2) * grid->columnCount();
    grid->setFocus();
    for (int i = 0; i < kRows && grid->GetIntegerProp(19) < kRows - 1; ++i)
        QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(grid->GetIntegerProp(19), kRows - 1);
    EXPECT_LE(heldItems(grid), bound);
    for (long top : { 0L, 1499L, 700L, long(kRows - shown) }) {
        grid->SetIntegerProp(18, top);
        SCOPED_TRACE(top);
        EXPECT_LE(heldItems(grid), bound);
        // The rows on view show their own values.
        for (int r = int(top); r < int(top) + shown && r < kRows; ++r) {
            ASSERT_NE(grid->item(r, 0), nullptr) << "row " << r;
            EXPECT_EQ(grid->item(r, 0)->text(), text(r, 0));
            EXPECT_EQ(grid->item(r, 3)->data(Qt::DecorationRole).isNull(), false);
        }
    }
    grid->SetIntegerProp(18, 1499);
    ASSERT_NE(grid->item(1501, 0), nullptr);
    EXPECT_EQ(grid->item(1500, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(grid->item(1501, 0)->background().color(), QColor(236, 236, 236));
    // Every value reads back, wherever the view is.
    grid->SetIntegerProp(18, 0);
    for (int r = 0; r < kRows; r += 97) {
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(grid->Get_CellText(r, c), text(r, c)) << r << " " << c;
        EXPECT_EQ(grid->Get_CellText(r, 3), r % 2 ? "1" : "0");
    }
    EXPECT_EQ(grid->Get_CellColor(1500, 1), 255u);
    EXPECT_EQ(grid->Get_CellStyle(1500, 1), TTGrid::kStyleOwnColour);
    EXPECT_FALSE(grid->Get_CellEnabled(1501, 0));
    EXPECT_TRUE(grid->Get_CellEnabled(1500, 0));

    // Rows inserted and removed move the values below them, on view or not.
    grid->InsertRow(2);
    EXPECT_EQ(grid->Get_CellText(2, 0), "");
    EXPECT_EQ(grid->Get_CellText(3, 0), text(2, 0));
    EXPECT_EQ(grid->Get_CellColor(1501, 1), 255u);
    ASSERT_NE(grid->item(3, 0), nullptr);
    EXPECT_EQ(grid->item(2, 0)->text(), "");
    EXPECT_EQ(grid->item(3, 0)->text(), text(2, 0));
    grid->RemoveRow(2);
    grid->RemoveRow(0);
    EXPECT_EQ(grid->Get_CellText(0, 0), text(1, 0));
    ASSERT_NE(grid->item(0, 0), nullptr);
    EXPECT_EQ(grid->item(0, 0)->text(), text(1, 0));
    EXPECT_EQ(grid->Get_CellText(kRows - 1, 0), "");
    EXPECT_EQ(grid->Get_CellColor(1499, 1), 255u);
    EXPECT_LE(heldItems(grid), bound);

    // Released and cleared rows are empty when they come on view again.
    grid->ReleaseCells(5);
    grid->SetIntegerProp(18, 1000);
    grid->SetIntegerProp(18, 0);
    EXPECT_EQ(grid->Get_CellText(5, 0), "");
    ASSERT_NE(grid->item(5, 0), nullptr);
    EXPECT_EQ(grid->item(5, 0)->text(), "");
    grid->ClearContents();
    grid->SetIntegerProp(18, 1499);
    EXPECT_EQ(grid->Get_CellText(1500, 0), "");
    EXPECT_EQ(grid->Get_CellColor(1499, 1), 0u);
    ASSERT_NE(grid->item(1500, 0), nullptr);
    EXPECT_EQ(grid->item(1500, 0)->text(), "");
}

// The rows past those offered are hidden, whatever the order the rows and the
// offered rows are set in, grown, narrowed, or rows inserted and removed.
TEST(GridRows, RowsPastTheOfferedAreHiddenAfterEveryChange)
{
    TestApp();
    QWidget window;
    auto *grid = new TTGrid(&window);
    grid->setGeometry(0, 0, 300, 200);
    grid->AddColumn(1, "a", 60);
    grid->AddColumn(2, "b", 60);
    struct Step {
        long prop, value;
    };
    const Step steps[] = { { 23, 40 }, { 22, 10 }, { 22, 30 }, { 23, 20 }, { 23, 60 }, { 22, 5 }, { 22, 70 },
        { 23, 100 }, { 22, 0 }, { 22, 100 }, { 23, 8 }, { 22, 3 }, { 23, 50 }, { 22, 50 } };
    for (const Step &s : steps) {
        grid->SetIntegerProp(s.prop, s.value);
        SCOPED_TRACE(QString("%1 = %2").arg(s.prop).arg(s.value).toStdString());
        const long offered = grid->GetIntegerProp(22);
        ASSERT_LE(offered, grid->rowCount());
        for (int r = 0; r < grid->rowCount(); ++r)
            ASSERT_EQ(grid->isRowHidden(r), r >= offered) << "row " << r << " of " << grid->rowCount();
    }
    grid->SetIntegerProp(22, 20);
    grid->InsertRow(4);
    grid->RemoveRow(30);
    for (int r = 0; r < grid->rowCount(); ++r)
        ASSERT_EQ(grid->isRowHidden(r), r >= 20) << "row " << r;
}
