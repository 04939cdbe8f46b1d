/*
 * Tests StartFunctionToolMenu, which turns a tool code into a new, unshown window and answers null
 * for a code it does not know. A table pairs each code with the class name expected, and near
 * misses such as a wrong length, case or blank must give null. The caller owns the result, so the
 * tests hold it in a unique_ptr.
 */
#include "tools/Lpackmain.h"

#include "tests/platform/msg/TestSupport.h"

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
};

// The quotes make blanks and the empty code visible in the output, as in " L070".
void PrintTo(const EntryCase &c, std::ostream *os)
{
    *os << '"' << c.code << '"';
}

// clang-format off
const EntryCase kCases[] = {
    // The tool codes, in the order they are compared.
    { "L010",          "L010",     "TL010WndFrm" },
    { "L020",          "L020",     "TL020WndFrm" },
    { "L030",          "L030",     "TL030WndFrm" },
    { "L040",          "L040",     "TL040WndFrm" },
    { "L050",          "L050",     "TL050WndFrm" },
    { "L060",          "L060",     "TL060WndFrm" },
    { "L070",          "L070",     "TL070WndFrm" },
    { "L080",          "L080",     "TL080WndFrm" },
    { "L090",          "L090",     "TL090WndFrm" },
    { "L100",          "L100",     "TL100WndFrm" },
    { "L110",          "L110",     "TL110WndFrm" },
    // Codes that are not the tool package's.
    { "Empty",         "",         nullptr       },
    { "CutShort",      "L07",      nullptr       },
    { "TooLong",       "L0700",    nullptr       },
    { "LowerCase",     "l070",     nullptr       },
    { "LeadingBlank",  " L070",    nullptr       },
    { "TrailingBlank", "L100 ",    nullptr       },
    { "WithAuto",      "L070AUTO", nullptr       },
    { "BetweenCodes",  "L075",     nullptr       },
    { "AfterLastCode", "L120",     nullptr       },
    { "DailyCode",     "D030",     nullptr       },
    { "OtherLetter",   "M070",     nullptr       },
};
// clang-format on

class ToolEntryTest : public ::testing::TestWithParam<EntryCase>
{
protected:
    // Qt needs an application object before any widget can be made.
    void SetUp() override { fdktest::EnsureApplication(); }
};

TEST_P(ToolEntryTest, AnswersItsCodesOnly)
{
    const EntryCase &c = GetParam();
    // Code and caption are kept in variables so that the test can check afterwards that the call
    // did not alter them.
    QString code = QString::fromUtf8(c.code);
    QString caption = QStringLiteral("ツールメニュー");
    std::unique_ptr<QWidget> window(StartFunctionToolMenu(code, caption));

    EXPECT_EQ(code, QString::fromUtf8(c.code)) << "the code is left unchanged";
    EXPECT_EQ(caption, QStringLiteral("ツールメニュー")) << "the caption is left unchanged";
    if (!c.windowClass) {
        EXPECT_EQ(window, nullptr);
        // Ends the test here for unknown codes, as the checks below follow the pointer.
        return;
    }
    ASSERT_NE(window, nullptr);
    // The name comes from Qt's meta object, so it tells the actual class and not merely a common
    // base.
    EXPECT_STREQ(window->metaObject()->className(), c.windowClass);
    EXPECT_EQ(window->windowTitle(), caption);
    // Having no parent leaves the unique_ptr as the sole owner; a parent would delete the window
    // as well.
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_FALSE(window->isVisible()) << "the tool starts only when the caller shows the window";
}

// Uses the name field and not the code, because values like "" or "L100 " cannot serve as test
// names.
INSTANTIATE_TEST_SUITE_P(Codes, ToolEntryTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });

TEST(ToolEntry, EveryCallMakesANewWindowWithItsOwnCaption)
{
    fdktest::EnsureApplication();
    QString code = QStringLiteral("L070");
    QString first = QStringLiteral("ツール");
    QString empty;
    std::unique_ptr<QWidget> a(StartFunctionToolMenu(code, first));
    // The first window is still alive at this point, so two different addresses prove two separate
    // windows.
    std::unique_ptr<QWidget> b(StartFunctionToolMenu(code, empty));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->windowTitle(), first);
    EXPECT_EQ(b->windowTitle(), QString()) << "an empty caption gives an empty caption";
}

} // namespace
