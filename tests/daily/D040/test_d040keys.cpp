// A sales slip typed with the keyboard alone, the keys travelling as the
// window system delivers them (to the focus, or to an open list).

#include "tests/daily/D040/D040WndFixture.h"
#include "tests/support/KeyInput.h"

#include "platform/bizobj/SlipMath.h"
#include "platform/msg/TMsgResponder.h"

namespace
{

class D040KeysTest : public D040WndTest
{
protected:
    // The item of the grid cell whose editor has the focus, 0 when none has.
    static int cellItem(TD040WndFrm *w)
    {
        TTGrid *g = w->GetGridPtr();
        QWidget *ed = g ? g->ActiveEditor() : nullptr;
        if (!ed || !(ed == QApplication::focusWidget() || ed->isAncestorOf(QApplication::focusWidget())))
            return 0;
        return g->ColumnItem(g->GetIntegerProp(20));
    }

    // Enter until the focus is in the grid cell of the item (at most max keys).
    static bool enterTo(TD040WndFrm *w, int item, int max = 40)
    {
        for (int i = 0; i < max && cellItem(w) != item; ++i)
            fdktest::Press(w, Qt::Key_Return);
        return cellItem(w) == item;
    }

    static bool listOpen() { return QApplication::activePopupWidget() != nullptr; }
};

TEST_F(D040KeysTest, SlipTypedWithTheKeysAlone)
{
    TScriptedResponder answers;
    TD040WndFrm *w = open();
    ASSERT_NE(w, nullptr);
    TTGrid *g = w->GetGridPtr();
    ASSERT_NE(g, nullptr);

    // The slip number, then Enter through the header: the reference and
    // slip-move buttons are passed over (Enter on 前伝票 would move away).
    ASSERT_EQ(w->Generator()->SetFocus(0, 0, 20001, 1, -1), 0);
    for (int item : { 20002, 20003, 1041 }) {
        fdktest::Press(w, Qt::Key_Return);
        QString name = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        EXPECT_EQ(name, QStringLiteral("Item%1_1").arg(item));
    }
    fdktest::Type(w, "1");
    fdktest::Press(w, Qt::Key_Return);
    ASSERT_EQ(head(w, 1041), QStringLiteral("000001"));

    // Line 1: Enter on the empty line kind passes it: it stays empty and the
    // line without a kind keeps the cursor; a product code typed there opens
    // the list (its letter is no code), and Esc closes it, nothing chosen.
    // Alt+Down opens the list on 通常; Down, Up; Enter takes it and goes on
    // to the next cell of a product line.
    ASSERT_TRUE(enterTo(w, 20014));
    EXPECT_EQ(g->GetIntegerProp(19), 0);
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_FALSE(listOpen());
    EXPECT_TRUE(line(w, 0, 20014).isEmpty());
    EXPECT_EQ(cellItem(w), 20014);
    fdktest::Type(w, "A0001");
    EXPECT_TRUE(listOpen());
    fdktest::Press(w, Qt::Key_Escape);
    EXPECT_FALSE(listOpen());
    EXPECT_TRUE(line(w, 0, 20014).isEmpty());
    EXPECT_EQ(cellItem(w), 20014);
    fdktest::Press(w, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(listOpen());
    fdktest::Press(w, Qt::Key_Down);
    fdktest::Press(w, Qt::Key_Up);
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(line(w, 0, 20014), QStringLiteral("1"));
    EXPECT_EQ(cellItem(w), 1032);
    ASSERT_TRUE(enterTo(w, 1013, 3));
    fdktest::Type(w, "C0001");
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_EQ(line(w, 0, 1013), QStringLiteral("C0001"));
    ASSERT_TRUE(enterTo(w, 1087, 5));
    fdktest::Type(w, "2");
    ASSERT_TRUE(enterTo(w, 1088, 3));
    fdktest::Type(w, "1200");
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_EQ(slipmath::value(line(w, 0, 1087)), slipmath::value(QStringLiteral("2")));
    EXPECT_EQ(slipmath::value(line(w, 0, 1088)), slipmath::value(QStringLiteral("1200")));
    // Enter passes the empty business class (事業区分) and keeps it empty.
    ASSERT_TRUE(enterTo(w, 2003, 6));
    const QString business = line(w, 0, 2003);
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(line(w, 0, 2003), business);
    EXPECT_NE(cellItem(w), 2003);

    // Line 2: Space opens the list, Esc closes it and keeps the line empty;
    // a typed code (3, 値引) picks its entry, the list closed, and Enter goes on.
    ASSERT_TRUE(enterTo(w, 20014));
    EXPECT_EQ(g->GetIntegerProp(19), 1);
    fdktest::Press(w, Qt::Key_Space);
    ASSERT_TRUE(listOpen());
    fdktest::Press(w, Qt::Key_Down);
    fdktest::Press(w, Qt::Key_Escape);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(cellItem(w), 20014);
    EXPECT_TRUE(line(w, 1, 20014).isEmpty());
    fdktest::Press(w, '3');
    EXPECT_FALSE(listOpen());
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(line(w, 1, 20014), QStringLiteral("3"));
    ASSERT_TRUE(enterTo(w, 2026, 5));
    fdktest::Type(w, "100");
    fdktest::Press(w, Qt::Key_Return);
    EXPECT_EQ(line(w, 1, 2026), QStringLiteral("-100.00"));

    // F2 saves the two lines.
    fdktest::Press(w, Qt::Key_F2);
    EXPECT_EQ(slips(), 1) << answers.Codes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpyMs")).toLongLong(), 2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT p.cShhnCd FROM UrgDnpyMs m JOIN Shhn p ON p.iShhnEDPNo = m.iShhnEDPNo "
                              "WHERE m.iUrgMsNo = 1"))
            .toString(),
        QStringLiteral("C0001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT mTnk FROM UrgDnpyMs WHERE iUrgMsNo = 1")).toString(),
        QStringLiteral("1200"));
}

} // namespace
