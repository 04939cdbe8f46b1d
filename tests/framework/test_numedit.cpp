// The currency edit: conversions, display styles, range and input errors.

#include "FrameworkTest.h"

#include "framework/NumEdit.h"
#include "framework/ZelForm.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using fwtest::Key;

namespace
{

// Checks TNumEdit first as a pure conversion and then as a live control. The table and the plain
// tests call the static Convert() and ChkCharPrms(), which need no widget. The fixture tests put
// the control on a form beside a second line edit and move the focus between the two, because
// entering and leaving is what switches between the plain text and the display text. Both halves
// share the error codes: 0 for none, -1 empty, -2 below the range, -3 above it, -4 a second
// decimal point, -5 a misplaced minus, -6 unusable text.
constexpr quint32 kComma = TNumEdit::kCommaStyle;
constexpr quint32 kRed = TNumEdit::kMinusRedStyle;
constexpr quint32 kYen = TNumEdit::kYenStyle;
constexpr quint32 kTri = TNumEdit::kTriangleStyle;
constexpr quint32 kBra = TNumEdit::kBracketStyle;

// clang-format off
struct ConvCase { const char *name; quint32 style; int decimals; const char *text; bool ok; int err; const char *out; bool red; };
// A failing row expects its input back unchanged and never red. An empty text is ok and yet has
// err -1, so the two columns are separate facts. The digit limit counts leading zeros:
// 000000000000001 has fifteen digits and gives -3, although its value is 1. Decimals are cut, not
// rounded, so 1234567.899 at two places gives 1234567.89. Brackets go outermost, and the yen sign
// stands before the minus.
const ConvCase kConvCases[] = {
    {"CommaYenCutsThirdDecimal", kComma | kYen, 2, "1234567.891",      true,  0, "¥1,234,567.89",   false},
    {"PlainCutsNotRounds",       0,             2, "1234567.899",      true,  0, "1234567.89",      false},
    {"TriangleBracketNegative",  kTri | kBra,   0, "-500",             true,  0, "(△500)",          false},
    {"TriangleBracketPositive",  kTri | kBra,   0, "500",              true,  0, "(500)",           false},
    {"AllStylesReadBack",        0,             2, "(¥△1,234.50)",     true,  0, "-1234.50",        false},
    {"YenWithBackslash",         0,             0, "\\1,000",          true,  0, "1000",            false},
    {"YenBeforeSign",            kYen,          0, "-5",               true,  0, "¥-5",             false},
    {"CommasAnywhere",           0,             0, "1,2,3",            true,  0, "123",             false},
    {"TrailingMinus",            0,             0, "12-",              true,  0, "-12",             false},
    {"TrailingMinusAfterComma",  0,             0, "1,000-",           true,  0, "-1000",           false},
    {"LeadingTriangle",          0,             0, "△12",              true,  0, "-12",             false},
    {"MinusInside",              0,             0, "1-2",              false, -5, "1-2",            false},
    {"TwoMinus",                 0,             0, "--1",              false, -5, "--1",            false},
    {"MinusBothEnds",            0,             0, "-1-",              false, -5, "-1-",            false},
    {"TwoPoints",                0,             0, "1.2.3",            false, -4, "1.2.3",          false},
    {"Letter",                   0,             0, "12a",              false, -6, "12a",            false},
    {"Blank",                    0,             0, "1 2",              false, -6, "1 2",            false},
    {"FullWidthDigits",          0,             0, "１２",             false, -6, "１２",           false},
    {"TriangleNotFirst",         0,             0, "1△2",              false, -6, "1△2",            false},
    {"BracketInside",            0,             0, "((12))",           false, -6, "((12))",         false},
    {"MinusOnly",                0,             0, "-",                false, -6, "-",              false},
    {"CommaOnly",                0,             0, ",",                false, -6, ",",              false},
    {"Empty",                    0,             0, "",                 true,  -1, "",               false},
    {"FourteenDigits",           0,             0, "99999999999999",   true,  0, "99999999999999",  false},
    {"FifteenDigits",            0,             0, "100000000000000",  false, -3, "100000000000000", false},
    {"FifteenDigitsNegative",    0,             0, "-100000000000000", false, -2, "-100000000000000", false},
    {"LeadingZerosCount",        0,             0, "000000000000001",  false, -3, "000000000000001", false},
    {"NegativeZeroHasNoSign",    kTri | kRed,   0, "-0",               true,  0, "0",               false},
    {"LeadingPoint",             0,             2, ".5",               true,  0, "0.50",            false},
    {"PadsDecimals",             0,             2, "12",               true,  0, "12.00",           false},
    {"ZeroDecimalsDropFraction", 0,             0, "12.9",             true,  0, "12",              false},
    {"FourDecimals",             0,             4, "12.34567",         true,  0, "12.3456",         false},
    {"LeadingZerosGo",           0,             1, "007.50",           true,  0, "7.5",             false},
    {"CommaGroups",              kComma,        2, "-1234567.5",       true,  0, "-1,234,567.50",   false},
    {"NoCommaBelowFourDigits",   kComma,        0, "123",              true,  0, "123",             false},
    {"CommaFourDigits",          kComma,        0, "1234",             true,  0, "1,234",           false},
    {"RedNegative",              kRed,          0, "-5",               true,  0, "-5",              true},
    {"RedNotForPositive",        kRed,          0, "5",                true,  0, "5",               false},
};
// clang-format on

class ConvTable : public ::testing::TestWithParam<ConvCase>
{
};

// Runs with the widest limits, so that a row fails because of its own text and not because of a
// narrowed range.
TEST_P(ConvTable, Converts)
{
    const ConvCase &k = GetParam();
    const TNumEdit::Conversion c = TNumEdit::Convert(
        k.style, QString::fromUtf8(k.text), k.decimals, TNumEdit::MinLimit(), TNumEdit::MaxLimit());
    EXPECT_EQ(c.ok, k.ok);
    EXPECT_EQ(c.err, k.err);
    // Both sides are compared as QString decoded from UTF-8, since the table holds yen signs,
    // triangles and full-width digits.
    EXPECT_EQ(c.text, QString::fromUtf8(k.out));
    EXPECT_EQ(c.red, k.red);
}

// The row name becomes part of the test name, so it has to be unique and made of letters and
// digits, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Texts, ConvTable, ::testing::ValuesIn(kConvCases),
    [](const ::testing::TestParamInfo<ConvCase> &i) { return std::string(i.param.name); });

// With no decimals 100.9 becomes 100 before it is compared and passes a maximum of 100. With two
// decimals 100.01 keeps its fraction and is too large. A text of -0 counts as zero, so it is not
// below a minimum of 0.
TEST(NumEditConvert, RangeDecidesAfterTheDecimalsAreCut)
{
    const _CDecimal min(0), max(100);
    EXPECT_EQ(TNumEdit::Convert(0, QStringLiteral("101"), 0, min, max).err, -3);
    EXPECT_EQ(TNumEdit::Convert(0, QStringLiteral("-1"), 0, min, max).err, -2);
    EXPECT_EQ(TNumEdit::Convert(0, QStringLiteral("100.9"), 0, min, max).err, 0);
    EXPECT_EQ(TNumEdit::Convert(0, QStringLiteral("100.01"), 2, min, max).err, -3);
    EXPECT_EQ(TNumEdit::Convert(0, QStringLiteral("-0"), 0, min, max).err, 0);
}

TEST(NumEditConvert, TypedCharacters)
{
    // Backspace is in the accepted set because it arrives as a character too; refusing it would
    // stop the user from deleting.
    for (const char c : QByteArray("0123456789,-.\b"))
        EXPECT_TRUE(TNumEdit::ChkCharPrms(QLatin1Char(c))) << c;
    // Brackets and the backslash are refused as typed characters, although Convert() accepts them
    // in a whole text such as (¥△1,234.50).
    for (const char c : QByteArray("a +()\\e"))
        EXPECT_FALSE(TNumEdit::ChkCharPrms(QLatin1Char(c))) << c;
}

// ---------------------------------------------------------------------------
// The control

class NumEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget is constructed.
        fwtest::EnsureApplication();
        form = std::make_unique<TZelForm>();
        auto *box = new QVBoxLayout(form.get());
        // The form is the parent and deletes both edits, so the raw pointers are valid only while
        // the form lives.
        num = new TNumEdit(form.get());
        num->setObjectName(QStringLiteral("num"));
        // A second widget that takes focus is needed, since the edit loses focus only when
        // something else gets it.
        other = new QLineEdit(form.get());
        other->setObjectName(QStringLiteral("other"));
        box->addWidget(num);
        box->addWidget(other);
    }

    // Focus events reach a widget only in an active window, so the tests that use Enter() or
    // Leave() call this first.
    void Show() { ASSERT_TRUE(fwtest::ShowActive(form.get())); }
    // For a mouse focus QLineEdit does not select its text by itself, so a full selection after
    // Enter() is the work of TNumEdit.
    void Enter() { num->setFocus(Qt::MouseFocusReason); }
    void Leave() { other->setFocus(Qt::MouseFocusReason); }
    // Replaces the text as a paste would while the control is edited.
    void Paste(const QString &text)
    {
        num->selectAll();
        // insert() removes the selected text first, so the old content is replaced and not
        // extended.
        num->insert(text);
    }

    std::unique_ptr<TZelForm> form;
    TNumEdit *num = nullptr;
    QLineEdit *other = nullptr;
};

// The typed 1234567.891 loses its third decimal on leaving and is shown with yen sign and commas,
// while LastValidText() keeps the plain 1234567.89. Entering again brings the plain form back,
// fully selected, so that the next key replaces it.
TEST_F(NumEditFixture, EditingShowsThePlainFormAndLeavingTheDisplayForm)
{
    // The new bits are added to the current style, so whatever the control starts with stays
    // switched on.
    num->SetStyle(num->Style() | kComma | kYen);
    num->SetDecimalPoint(2);
    Show();
    Enter();
    QTest::keyClicks(num, QStringLiteral("1234567.891"));
    Leave();
    EXPECT_EQ(num->text(), QStringLiteral("¥1,234,567.89"));
    EXPECT_EQ(num->GetErrCode(), 0);
    EXPECT_EQ(num->LastValidText(), QStringLiteral("1234567.89"));
    EXPECT_EQ(num->cursorPosition(), 0); // TopCaret
    Enter();
    EXPECT_EQ(num->text(), QStringLiteral("1234567.89"));
    EXPECT_EQ(num->selectedText(), num->text());
    EXPECT_EQ(num->GetStrValue(), QStringLiteral("1234567.89"));
    // The expected value is built from text because a binary double cannot hold 1234567.89
    // exactly.
    EXPECT_EQ(num->GetValue(), _CDecimal("1234567.89"));
}

// Restoration is on without being set. A bad entry then falls back to the last valid text and the
// error code returns to 0.
TEST_F(NumEditFixture, InvalidEntryIsRestoredOrEmptied)
{
    Show();
    num->SetStrValue(QStringLiteral("100"));
    Enter();
    Paste(QStringLiteral("1-2"));
    Leave();
    EXPECT_EQ(num->text(), QStringLiteral("100"));
    EXPECT_EQ(num->GetErrCode(), 0);

    // With restoration off the bad text is emptied and its code stays readable.
    num->SetRestorationStyle(false);
    Enter();
    Paste(QStringLiteral("1.2.3"));
    Leave();
    EXPECT_EQ(num->text(), QString());
    EXPECT_EQ(num->GetErrCode(), -4);
    // A null string marks the missing value; GetValue() returns 0 here, which alone could not be
    // told from an entered zero.
    EXPECT_TRUE(num->GetStrValue().isNull());
    EXPECT_EQ(num->GetValue(), _CDecimal(0));
}

// A text it cannot take, put in by the program for correction, stays while
// it is edited; leaving it as it is restores the last valid text.
TEST_F(NumEditFixture, AnUntakableTextStaysWhileEditedAndIsRestoredOnLeaving)
{
    Show();
    num->SetStrValue(QStringLiteral("100"));
    // Showing the form may already have focused the edit. Moving the focus away makes the later
    // Enter() a real focus change.
    Leave();
    // setText() puts in fifteen digits, one more than Convert() accepts.
    num->setText(QStringLiteral("100000000000000"));
    Enter();
    EXPECT_EQ(num->text(), QStringLiteral("100000000000000"));
    EXPECT_EQ(num->selectedText(), num->text());
    Leave();
    EXPECT_EQ(num->text(), QStringLiteral("100"));
}

// The fallback is shown in display form, 1,234 and not 1234. No focus change is involved, so the
// form need not be shown.
TEST_F(NumEditFixture, SetStrValueFailureShowsTheLastValidText)
{
    num->SetStyle(num->Style() | kComma);
    num->SetStrValue(QStringLiteral("1234"));
    EXPECT_EQ(num->text(), QStringLiteral("1,234"));
    num->SetStrValue(QStringLiteral("12a"));
    EXPECT_EQ(num->text(), QStringLiteral("1,234"));
    num->SetRestorationStyle(false);
    num->SetStrValue(QStringLiteral("12a"));
    EXPECT_EQ(num->text(), QString());
    EXPECT_EQ(num->GetErrCode(), -6);
}

// Unlike SetStrValue(), a refused SetValue() does not bring back the earlier 5, although
// restoration was not switched off. The next good value clears the error code.
TEST_F(NumEditFixture, SetValueOutsideTheRangeLeavesTheControlEmpty)
{
    ASSERT_TRUE(num->SetLimitMinMax(_CDecimal(0), _CDecimal(1000)));
    num->SetStrValue(QStringLiteral("5"));
    num->SetValue(_CDecimal(2000));
    EXPECT_EQ(num->text(), QString());
    EXPECT_EQ(num->GetErrCode(), -3);
    num->SetValue(_CDecimal(-1));
    EXPECT_EQ(num->text(), QString());
    EXPECT_EQ(num->GetErrCode(), -2);
    num->SetDecimalPoint(1);
    // One decimal is kept by cutting: 12.56 becomes 12.5, where rounding would give 12.6.
    num->SetValue(_CDecimal("12.56"));
    EXPECT_EQ(num->text(), QStringLiteral("12.5"));
    EXPECT_EQ(num->GetErrCode(), 0);
}

// The integer -12345 stands for -1.2345, so all four decimals are needed to show it in full. The
// upper limit 10000 means 1.0000, and 10001 is one unit above it.
TEST_F(NumEditFixture, CurrencyValuesAreTenThousandths)
{
    num->SetDecimalPoint(4);
    num->SetValueCurrency(-12345);
    EXPECT_EQ(num->text(), QStringLiteral("-1.2345"));
    EXPECT_EQ(num->GetValueCurrency(), -12345);
    ASSERT_TRUE(num->SetLimitMinMaxCurrency(0, 10000));
    num->SetValueCurrency(10001);
    EXPECT_EQ(num->GetErrCode(), -3);
}

// A refused decimal count sets -4 and keeps the old setting of 2. Limits are refused when reversed
// or when either lies beyond the widest range, while equal limits are allowed and leave a single
// valid value.
TEST_F(NumEditFixture, DecimalPointAndLimitsRejectBadSettings)
{
    num->SetDecimalPoint(2);
    num->SetDecimalPoint(5);
    EXPECT_EQ(num->GetErrCode(), -4);
    EXPECT_EQ(num->GetDecimalPoint(), 2);
    num->SetDecimalPoint(-1);
    EXPECT_EQ(num->GetDecimalPoint(), 2);

    EXPECT_FALSE(num->SetLimitMinMax(_CDecimal(10), _CDecimal(5)));
    EXPECT_FALSE(num->SetLimitMinMax(_CDecimal(0), _CDecimal("100000000000001")));
    EXPECT_FALSE(num->SetLimitMinMax(_CDecimal("-100000000000001"), _CDecimal(0)));
    EXPECT_TRUE(num->SetLimitMinMax(TNumEdit::MinLimit(), TNumEdit::MaxLimit()));
    EXPECT_TRUE(num->SetLimitMinMax(_CDecimal(7), _CDecimal(7)));
    _CDecimal lo, hi;
    num->GetLimitMinMax(&lo, &hi);
    EXPECT_EQ(lo, _CDecimal(7));
    EXPECT_EQ(hi, _CDecimal(7));
}

// The digits of 1a2 3x come through as 123, and Backspace still has to work past the same filter.
TEST_F(NumEditFixture, TypingDropsLettersAndSpaces)
{
    num->SetKillSpace(true);
    Show();
    Enter();
    QTest::keyClicks(num, QStringLiteral("1a2 3x"));
    EXPECT_EQ(num->text(), QStringLiteral("123"));
    QTest::keyClick(num, Qt::Key_Backspace);
    EXPECT_EQ(num->text(), QStringLiteral("12"));
}

// Commas are regrouped during typing, so the text grows by more than the typed key: after 123, a 4
// gives 1,234. The caret has to follow to the new end, or the next digit would land in the wrong
// place.
TEST_F(NumEditFixture, CommaInputStyleFormatsWhileTyping)
{
    num->SetStyle(num->Style() | kComma | TNumEdit::kCommaInputStyle);
    Show();
    Enter();
    QTest::keyClicks(num, QStringLiteral("1234567"));
    EXPECT_EQ(num->text(), QStringLiteral("1,234,567"));
    EXPECT_EQ(num->cursorPosition(), num->text().size());
    Leave();
    EXPECT_EQ(num->text(), QStringLiteral("1,234,567"));
    Enter();
    EXPECT_EQ(num->text(), QStringLiteral("1,234,567")); // the display form stays
}

// Reading the value between two checks must not disturb the colour; only a newly shown text may
// change it.
TEST_F(NumEditFixture, RedFollowsTheShownTextNotTheReading)
{
    num->SetMinusRedStyle(true);
    num->SetStrValue(QStringLiteral("-5"));
    EXPECT_EQ(zel::FontColor(num), QColor(Qt::red));
    EXPECT_EQ(num->GetValue(), _CDecimal(-5));
    EXPECT_EQ(num->GetStrValue(), QStringLiteral("-5"));
    EXPECT_EQ(zel::FontColor(num), QColor(Qt::red));
    num->SetStrValue(QStringLiteral("5"));
    EXPECT_EQ(zel::FontColor(num), QColor(Qt::black));
}

TEST_F(NumEditFixture, BackgroundFollowsFocusAndEnabled)
{
    Show();
    // The edit may hold the focus right after the form is shown, so it is moved away before the
    // unfocused colour is checked.
    Leave();
    EXPECT_EQ(zel::BackColor(num), zel::WindowColor());
    Enter();
    EXPECT_EQ(zel::BackColor(num), zel::FocusColor());
    // A TColor stores blue in its high byte and red in its low one, so the bytes appear reversed
    // against QColor: FD is the red part.
    EXPECT_EQ(zel::FocusColor(), QColor(0xFD, 0xE2, 0xBD)); // TColor 0xBDE2FD
    Leave();
    EXPECT_EQ(zel::BackColor(num), zel::WindowColor());
    num->setEnabled(false);
    EXPECT_EQ(zel::BackColor(num), zel::BtnFaceColor());
}

TEST_F(NumEditFixture, RightAlignedWithoutInputMethod)
{
    // Only the horizontal bit is tested, since the alignment value can carry a vertical flag as
    // well.
    EXPECT_TRUE(num->alignment() & Qt::AlignRight);
    // Without an input method, digits arrive as plain key presses. Full-width digits, which one
    // could produce, are refused by Convert() with -6.
    EXPECT_FALSE(num->testAttribute(Qt::WA_InputMethodEnabled));
}

} // namespace
