/*
 * Checks the entry function of the daily package, which turns a code into a window. A table of
 * codes runs through one parameterised test: a known code must give a hidden, parentless window of
 * the expected class, while any other text in the table must give null, with both strings left as
 * they were. A second test calls the entry twice with one code and expects two separate windows.
 * The application object is set up before a window is made.
 */
#include "daily/Dpackmain.h"

#include "tests/platform/msg/TestSupport.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct EntryCase {
    const char *name;
    const char *code;
    const char *windowClass; // null: the entry answers null
    bool captioned = true; // the entry gives the window the caller's caption
};

// Printed in quotes so that the blank in a code such as "D030 " can be seen in a failure message.
void PrintTo(const EntryCase &c, std::ostream *os)
{
    *os << '"' << c.code << '"';
}

// clang-format off
const EntryCase kCases[] = {
    // The daily codes, in the order they are compared.
    { "D010",            "D010",     "TD010WndFrm" },
    { "D020",            "D020",     "TD020WndFrm" },
    { "D030",            "D030",     "TD030WndFrm" },
    { "D040",            "D040",     "TD040WndFrm" },
    { "D050",            "D050",     "TD050WndFrm" },
    { "D060",            "D060",     "TD060WndFrm" },
    { "D070",            "D070",     "TD070WndFrm" },
    { "D080",            "D080",     "TD080WndFrm" },
    { "D090",            "D090",     "TD090WndFrm" },
    { "D040AUTO",        "D040AUTO", "TD040WndFrm", false }, // runs its task once shown
    { "D060AUTO",        "D060AUTO", "TD060WndFrm", false }, // runs its task once shown
    { "D070AUTO",        "D070AUTO", "TD070WndFrm", false }, // runs its task once shown
    { "D090AUTO",        "D090AUTO", "TD090WndFrm", false }, // runs its task once shown
    // Codes that are not the daily package's.
    { "Empty",           "",         nullptr       },
    { "CutShort",        "D04",      nullptr       },
    { "TooLong",         "D0400",    nullptr       },
    { "LowerCase",       "d030",     nullptr       },
    { "LowerCaseSlip",   "d040",     nullptr       },
    { "TrailingBlank",   "D030 ",    nullptr       },
    { "LeadingBlank",    " D050",    nullptr       },
    { "HostWithAuto",    "D030AUTO", nullptr       },
    { "AutoLowerCase",   "D040auto", nullptr       },
    { "BetweenCodes",    "D035",     nullptr       },
    { "AfterLastCode",   "D100",     nullptr       },
    { "ToolCode",        "L070",     nullptr       },
    { "LetterO",         "D03O",     nullptr       },
};
// clang-format on

class DailyEntryTest : public ::testing::TestWithParam<EntryCase>
{
protected:
    void SetUp() override { fdktest::EnsureApplication(); }
};

TEST_P(DailyEntryTest, AnswersItsCodesOnly)
{
    const EntryCase &c = GetParam();
    QString code = QString::fromUtf8(c.code);
    QString caption = QStringLiteral("伝票入力メニュー");
    // The window has no parent to delete it, so the pointer held here does.
    std::unique_ptr<QWidget> window(StartFunctionDailyMenuD(code, caption));

    EXPECT_EQ(code, QString::fromUtf8(c.code)) << "the code is left unchanged";
    EXPECT_EQ(caption, QStringLiteral("伝票入力メニュー")) << "the caption is left unchanged";
    if (!c.windowClass) {
        EXPECT_EQ(window, nullptr);
        return;
    }
    // Fatal, because the checks below dereference the window.
    ASSERT_NE(window, nullptr);
    // Compares the exact class name, so D040 and D040AUTO must both answer TD040WndFrm itself.
    EXPECT_STREQ(window->metaObject()->className(), c.windowClass);
    // Works in both directions: for the AUTO codes the title must differ from the caption passed
    // in.
    EXPECT_EQ(window->windowTitle() == caption, c.captioned) << window->windowTitle().toStdString();
    // Owned by the application, shown by the caller.
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_FALSE(window->isVisible());
}

// Test names come from the name column, because a code may be empty or hold a blank, which
// googletest does not accept in a name.
INSTANTIATE_TEST_SUITE_P(Codes, DailyEntryTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });

TEST(DailyEntry, EveryCallMakesANewWindowWithItsOwnCaption)
{
    fdktest::EnsureApplication();
    QString code = QStringLiteral("D050");
    QString first = QStringLiteral("発行・請求");
    QString empty;
    std::unique_ptr<QWidget> a(StartFunctionDailyMenuD(code, first));
    // Made while the first window still lives; otherwise a new window could get the same address
    // and the comparison below would prove nothing.
    std::unique_ptr<QWidget> b(StartFunctionDailyMenuD(code, empty));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->windowTitle(), first);
    EXPECT_EQ(b->windowTitle(), QString()) << "an empty caption gives an empty caption";
}

} // namespace
