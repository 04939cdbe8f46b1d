// The calculator: its arithmetic, tax keys and the modal run that hands the
// value back.

#include "platform/screen/Calc.h"
#include "platform/screen/DTPickerEx.h"

#include "ScreenTestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

struct CalcCase {
    const char *name;
    const char *keys;
    long rate;
    const char *start;
    const char *shown;
};

class CalcKeys : public ::testing::TestWithParam<CalcCase>
{
};

TEST_P(CalcKeys, ShowsTheResult)
{
    TCalcEngine e;
    e.SetTaxRate(GetParam().rate);
    e.Start(_CDecimal(GetParam().start));
    for (const QChar c : QString::fromUtf8(GetParam().keys)) {
        if (c == 'T')
            e.AddTax();
        else if (c == 'R')
            e.RemoveTax();
        else if (c == 'N')
            e.Negate();
        else if (c == 'B')
            e.Back();
        else
            EXPECT_TRUE(e.Key(c)) << int(c.unicode());
    }
    EXPECT_EQ(e.Display(), QString::fromUtf8(GetParam().shown));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CalcKeys, ::testing::Values(
    CalcCase{"Sum",             "12+3=",          10, "0",    "15"},
    CalcCase{"Chain",           "2+3*4=",         10, "0",    "20"},      // left to right, as a desk calculator
    CalcCase{"Quotient",        "10/4=",          10, "0",    "2.5"},
    CalcCase{"QuotientCut",     "2/3=",           10, "0",    "0.6666"},  // cut at the fourth decimal
    CalcCase{"StartValue",      "*2=",            10, "1250", "2500"},
    CalcCase{"DivideByZero",    "5/0=",           10, "0",    "E"},
    CalcCase{"ErrorIsKept",     "5/0=3+1=",       10, "0",    "E"},
    CalcCase{"Clear",           "5/0=c7",         10, "0",    "7"},
    CalcCase{"AddTax",          "1000T",          10, "0",    "1100"},
    CalcCase{"AddTaxEight",     "T",               8, "250",  "270"},
    CalcCase{"RemoveTax",       "1100R",          10, "0",    "1000"},
    CalcCase{"TaxOnOperand",    "100+200T=",      10, "0",    "320"},
    CalcCase{"Decimals",        "1.23456",        10, "0",    "1.2345"},  // four decimals at most
    CalcCase{"OnePoint",        "1..5",           10, "0",    "1.5"},
    CalcCase{"LeadingPoint",    ".5+1=",          10, "0",    "1.5"},
    CalcCase{"Negate",          "12N+2=",         10, "0",    "-10"},
    CalcCase{"Back",            "123B",           10, "0",    "12"},
    CalcCase{"Overflow",        "99999999999999*10=", 10, "0", "E"},
    CalcCase{"FourteenDigits",  "123456789012345", 10, "0",   "12345678901234"}
), [](const ::testing::TestParamInfo<CalcCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(Calc, ModalRunHandsBackTheConfirmedValue)
{
    TestApp();
    TCalc calc;
    calc.SetTaxRate(10);
    _CDecimal value("1500");
    QTimer::singleShot(0, [&] {
        TCalcDlg *dlg = calc.Dialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->DisplayEdit()->text(), "1500");
        QTest::keyClicks(dlg, "*2");
        QTest::keyClick(dlg, Qt::Key_Return); // the pending operation runs, then OK
    });
    ASSERT_TRUE(calc.GetCalcValue(value));
    EXPECT_EQ(value, _CDecimal("3000"));
    EXPECT_EQ(calc.Dialog(), nullptr);
}

TEST(Calc, CancelLeavesTheValue)
{
    TestApp();
    TCalc calc;
    _CDecimal value("7");
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(calc.Dialog(), "+1");
        QTest::keyClick(calc.Dialog(), Qt::Key_Escape);
    });
    EXPECT_FALSE(calc.GetCalcValue(value));
    EXPECT_EQ(value, _CDecimal("7"));
}

TEST(Calc, AnErrorCannotBeConfirmed)
{
    TestApp();
    TCalc calc;
    _CDecimal value("1");
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(calc.Dialog(), "/0");
        QTest::keyClick(calc.Dialog(), Qt::Key_Return); // refused: shows E
        EXPECT_TRUE(calc.Dialog()->isVisible());
        EXPECT_EQ(calc.Dialog()->DisplayEdit()->text(), "E");
        QTest::keyClick(calc.Dialog(), Qt::Key_Escape);
    });
    EXPECT_FALSE(calc.GetCalcValue(value));
    EXPECT_EQ(value, _CDecimal("1"));
}

TEST(DatePicker, DatesAsIntegers)
{
    TestApp();
    TDTPickerEx p;
    EXPECT_EQ(p.GetDateByValue(), 0);
    EXPECT_TRUE(p.SetDateByValue(20240229));
    EXPECT_EQ(p.GetDateByValue(), 20240229);
    EXPECT_FALSE(p.SetDateByValue(20230229)); // no such day
    EXPECT_FALSE(p.SetDateByValue(18991231));
    EXPECT_EQ(p.GetDateByValue(), 20240229);
    EXPECT_TRUE(p.SetDateByValue(0));
    EXPECT_EQ(p.GetDateByValue(), 0);

    p.AddEscapeKey(123, 0);
    p.AddEscapeKey(123, 0);
    EXPECT_TRUE(p.IsEscapeKey(123, 0));
    EXPECT_FALSE(p.IsEscapeKey(123, 1));
    p.RemoveEscapeKey(123, 0);
    EXPECT_FALSE(p.IsEscapeKey(123, 0));
}

TEST(DatePicker, EscapeKeysGoOnToTheParent)
{
    TestApp();
    struct Parent : QWidget {
        QList<int> keys;
        void keyPressEvent(QKeyEvent *e) override { keys << e->key(); }
    } parent;
    auto *p = new TDTPickerEx(&parent);
    ASSERT_TRUE(ShowActive(&parent));
    p->setFocus();
    QTest::keyClick(p, Qt::Key_F12);
    EXPECT_TRUE(parent.keys.isEmpty());
    p->AddEscapeKey(123, 0);
    QTest::keyClick(p, Qt::Key_F12);
    EXPECT_EQ(parent.keys, QList<int>({ Qt::Key_F12 }));
}

// Tabbing into the field selects its year; however the focus leaves it (the
// window losing the front to another, a pop-up, a click elsewhere) and
// whatever is written into it afterwards, no section stays highlighted.
TEST(DatePicker, LeavingTheFieldLeavesNoSectionHighlighted)
{
    TestApp();
    QWidget form;
    auto *before = new QLineEdit(&form);
    auto *p = new TDTPickerEx(&form);
    auto *after = new QLineEdit(&form);
    before->move(0, 0);
    p->move(0, 30);
    after->move(0, 60);
    ASSERT_TRUE(p->SetDateByValue(20261214));
    ASSERT_TRUE(ShowActive(&form));
    auto *text = p->findChild<QLineEdit *>();
    ASSERT_TRUE(text);
    QWidget other;
    const struct {
        const char *name;
        std::function<void()> leave;
    } ways[] = {
        { "another window comes to the front", [&] { ASSERT_TRUE(ShowActive(&other)); } },
        { "focus moved as a window was activated", [&] { after->setFocus(Qt::ActiveWindowFocusReason); } },
        { "a pop-up took the focus", [&] { after->setFocus(Qt::PopupFocusReason); } },
        { "click on another field", [&] { after->setFocus(Qt::MouseFocusReason); } },
        // The value written back once the field was left, and a section
        // selected without the focus.
        { "the date written and a section selected after leaving", [&] {
             after->setFocus(Qt::TabFocusReason);
             ASSERT_TRUE(p->SetDateByValue(20261215));
             ASSERT_TRUE(p->SetDateByValue(20261214));
             p->setSelectedSection(QDateTimeEdit::MonthSection);
         } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(ShowActive(&form));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(p->hasFocus());
        ASSERT_TRUE(text->hasSelectedText());
        way.leave();
        EXPECT_FALSE(p->hasFocus());
        EXPECT_FALSE(text->hasSelectedText()) << text->selectedText().toStdString();
        EXPECT_EQ(p->GetDateByValue(), 20261214);
    }
}
