// The date picker typed into with keys: digits edit the selected section,
// the keyboard enters on the year, and eight digits in a row are a whole
// date taken or refused, however the field was entered.

#include "platform/screen/DTPickerEx.h"

#include "ScreenTestSupport.h"
#include "tests/support/KeyInput.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

class DatePickerTyping : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestApp(); }

    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        before = new QLineEdit(window.get());
        picker = new TDTPickerEx(window.get());
        after = new QLineEdit(window.get());
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        ASSERT_TRUE(ShowActive(window.get()));
    }

    // A click inside the day's digits.
    void clickOnTheDay()
    {
        QLineEdit *e = picker->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr);
        fdktest::ClickAtCharacter(e, int(e->text().size()) - 1);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *before = nullptr;
    TDTPickerEx *picker = nullptr;
    QLineEdit *after = nullptr;
};

} // namespace

TEST_F(DatePickerTyping, EightDigitsAreAWholeDateOrRefusedAndFewerEditTheSection)
{
    enum Way { Tab, ShiftTab, Click, FocusSet };
    struct Case {
        const char *name;
        int start;
        Way way;
        const char *typed;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        { "Tab, a whole date",            20240415, Tab,      "20300101",         20300101 },
        { "Shift+Tab, a whole date",      20240415, ShiftTab, "20300101",         20300101 },
        { "a click on the day",           20240415, Click,    "20300101",         20300101 },
        { "the focus set",                20240415, FocusSet, "20300101",         20300101 },
        { "a blank field",                0,        Tab,      "20300101",         20300101 },
        { "no such day is refused",       20240415, Tab,      "20240230",         20240415 },
        { "nor a thirteenth month",       20240415, ShiftTab, "20301301",         20240415 },
        { "nor a date on a clicked day",  20240415, Click,    "00000000",         20240415 },
        { "two dates in a row",           20240415, Tab,      "2030010120310202", 20310202 },
        { "a year alone",                 20240415, Tab,      "2030",             20300415 },
        { "Shift+Tab edits the year too", 20240415, ShiftTab, "2031",             20310415 },
        { "a day on a clicked day",       20240415, Click,    "09",               20240409 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        after->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(picker->SetDateByValue(c.start));
        switch (c.way) {
        case Tab:
            before->setFocus();
            fdktest::Press(window.get(), Qt::Key_Tab);
            break;
        case ShiftTab:
            fdktest::Press(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Click:
            clickOnTheDay();
            break;
        case FocusSet:
            picker->setFocus();
            break;
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(picker->hasFocus());
        fdktest::Type(window.get(), c.typed);
        EXPECT_EQ(picker->GetDateByValue(), c.expected);
    }
}
