/*
 * Checks _CDecimal, a decimal number with a sign, an unsigned integer part and a fraction counted
 * in ten-thousandths, from parsing through arithmetic and rounding to text. Most tests walk a
 * table of texts and expected texts, build fresh values for each row and compare the result
 * through toPlainString(). That text and operator== both hide the sign of a zero, so sign() is
 * checked separately wherever it matters. Failures arrive as a thrown int, which thrownBy turns
 * into a number that can be compared.
 */
#include "base/CDecimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <type_traits>

// googletest finds PrintTo through the namespace of the argument's type, so both overloads have to
// stay outside the unnamed namespace below.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A zero prints as "0" whatever its sign, so the suffix is what tells the two zeros apart in a
// failure message.
void PrintTo(const _CDecimal &d, std::ostream *os)
{
    *os << d.toPlainString().toStdString() << (d.sign() < 0 && d.isZero() ? " (negative zero)" : "");
}

namespace
{

_CDecimal D(const char *text)
{
    // The text constructor is explicit, so returning the bare pointer would not compile.
    return _CDecimal(text);
}

// The int a call threw, or 0 when it returned.
int thrownBy(const std::function<void()> &f)
{
    // Only an int is caught; an exception of another type passes through to googletest and fails
    // the test there.
    try {
        f();
    } catch (int e) {
        return e;
    }
    return 0;
}

// Only an int converts implicitly; a double must be spelled out.
static_assert(std::is_convertible_v<int, _CDecimal>);
// Making one of these conversions implicit would stop the build here, before a test runs.
static_assert(!std::is_convertible_v<double, _CDecimal>);
static_assert(!std::is_convertible_v<qint64, _CDecimal>);
static_assert(!std::is_convertible_v<const char *, _CDecimal>);

// Largest magnitude that arithmetic accepts: one more 0.0001 gives 10^14, which throws.
constexpr const char *kMax = "99999999999999.9999";

// clang-format off
struct ParseCase { const char *text; const char *value; short sign; };
// The sign has its own column because "-" and "-0" both read as "0" yet differ in sign. In the
// first row the spaces and the comma are skipped and the digits after the fourth decimal are
// dropped, leaving 1234.5678.
const ParseCase kParseCases[] = {
    {"  1,234.56789",  "1234.5678", 1},  // fifth decimal cut, not rounded
    {"12a.5",          "12",        1},  // other character ends at once, no fraction
    {".5",             "0.5",       1},
    {"-",              "0",         1},
    {"-.5",            "0.5",       1},  // minus only counts before a digit
    {"-0",             "0",        -1},  // negative zero
    {"-12.3",          "-12.3",    -1},
    {"1,2,3.25",       "123.25",    1},
    {"1.2x3",          "1.2",       1},
    {"1.99999",        "1.9999",    1},
    {"+5",             "0",         1},
    {"\t5",            "0",         1},  // only the space is skipped
    {"7.",             "7",         1},
    {"",               "0",         1},
    {nullptr,          "0",         1},
};
// clang-format on

TEST(DecimalText, ParsesLikeTheScreens)
{
    for (const ParseCase &c : kParseCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        const _CDecimal d(c.text);
        EXPECT_EQ(d.toPlainString(), QString::fromLatin1(c.value));
        EXPECT_EQ(d.sign(), c.sign);
        // The fraction counts ten-thousandths, so 10000 would be a whole unit that was not carried
        // into the integer part.
        EXPECT_LT(d.fraction(), 10000u);
    }
}

TEST(DecimalText, QStringOverloadReadsTheSameAndStopsAtNonAscii)
{
    EXPECT_EQ(_CDecimal(QStringLiteral(" -7.25")).toPlainString(), QStringLiteral("-7.25"));
    // Full-width digits are not ASCII, so reading ends before the first digit and gives 0; in the
    // next line the 3 has already been read and is kept.
    EXPECT_EQ(_CDecimal(QStringLiteral("１２")).toPlainString(), QStringLiteral("0"));
    EXPECT_EQ(_CDecimal(QStringLiteral("3円")).toPlainString(), QStringLiteral("3"));
    EXPECT_EQ(_CDecimal(QString()).toPlainString(), QStringLiteral("0"));
}

TEST(DecimalText, TooManyIntegerDigitsStaysDefinedAndOutOfRange)
{
    const _CDecimal d("123456789012345678901234.5");
    // The first 20 digits still fit an unsigned 64-bit integer, while a 21st would overflow it.
    // The decimal point after the dropped digits is still honoured, hence a fraction of 5000.
    EXPECT_EQ(d.integerPart(), 12345678901234567890ULL); // later digits dropped
    EXPECT_EQ(d.fraction(), 5000u);
    // Construction accepts the oversized value; the first arithmetic reports it, even when adding
    // zero or multiplying by one would change nothing.
    EXPECT_EQ(thrownBy([&] { (void)(d + _CDecimal(0)); }), -1);
    EXPECT_EQ(thrownBy([&] { (void)(d * 1); }), -1);
}

// clang-format off
struct OpCase { const char *a; char op; const char *b; const char *result; }; // null result: throws -1
// Results are cut after the fourth decimal, not rounded: 123.4567 * 8.9 is 1098.76463 and becomes
// 1098.7646. The limit applies after the cut, so 9999999.9999 * 10000000.0001 =
// 99999999999999.99999999 still passes as kMax.
const OpCase kOpCases[] = {
    {kMax,                  '+', "0.0001",  nullptr},
    {kMax,                  '-', "-0.0001", nullptr},  // difference is range checked too
    {"-99999999999999.9999", '-', "0.0001", nullptr},
    {"-99999999999999.9999", '+', "-0.0001", nullptr},
    {kMax,                  '-', "0.0001",  "99999999999999.9998"},
    {kMax,                  '+', "0",       kMax},
    {"0.3",                 '-', "1",       "-0.7"},
    {"-1.5",                '+', "1.5",     "0"},
    {"1.5",                 '*', "1.5",     "2.25"},
    {"-0.0001",             '*', "0.0001",  "0"},      // cut to zero, sign +1
    {"0.5",                 '*', "0.0001",  "0"},
    {"-1.25",               '*', "-4",      "5"},
    {"123.4567",            '*', "8.9",     "1098.7646"},
    {"9999999.9999",        '*', "10000000", "99999999999000"},
    {"9999999.9999",        '*', "10000000.0001", kMax}, // last value in range
    {"9999999.9999",        '*', "10000000.0002", nullptr},
    {"10000000",            '*', "10000000", nullptr}, // product reaches 10^14
    {"4294967296",          '*', "4294967296", nullptr}, // 2^64 would wrap to 0
    {kMax,                  '*', "1.0001",  nullptr},
    {"1",                   '/', "3",       "0.3333"}, // truncated
    {"2",                   '/', "3",       "0.6666"},
    {"-1",                  '/', "3",       "-0.3333"},
    {"10",                  '/', "-4",      "-2.5"},
    {"-0.0001",             '/', "3",       "0"},
    {"1234.5678",           '/', "0.0007",  "1763668.2857"},
    {"1",                   '/', "0",       nullptr},  // division by zero throws
    {kMax,                  '/', "0.0001",  nullptr},  // quotient leaves the range
    {"9999999999999.9999",  '/', "0.1",     "99999999999999.999"},
};
// clang-format on

_CDecimal apply(const _CDecimal &a, char op, const _CDecimal &b)
{
    // Division is the default branch, so a mistyped operator in the table would silently divide.
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    default:
        return a / b;
    }
}

TEST(DecimalArithmetic, ResultsAndRangeOfSumDifferenceProductQuotient)
{
    for (const OpCase &c : kOpCases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.a).arg(QChar(c.op)).arg(c.b).toStdString());
        const _CDecimal a(c.a);
        const _CDecimal b(c.b);
        // Declared outside the lambda and captured by reference so that the result outlives the
        // call.
        _CDecimal r;
        const int thrown = thrownBy([&] { r = apply(a, c.op, b); });
        if (!c.result) {
            EXPECT_EQ(thrown, -1);
            // Operands stay as they were.
            EXPECT_EQ(a, _CDecimal(c.a));
            EXPECT_EQ(b, _CDecimal(c.b));
            continue;
        }
        // An unexpected throw would leave r without a result to compare, so the whole test stops
        // here and later rows do not run.
        ASSERT_EQ(thrown, 0);
        EXPECT_EQ(r.toPlainString(), QString::fromLatin1(c.result));
        // The text comparison above would pass for a negative zero too.
        if (r.isZero()) {
            EXPECT_EQ(r.sign(), 1);
        }
        EXPECT_LT(r.fraction(), 10000u);
    }
}

TEST(DecimalArithmetic, ArithmeticGivesZeroAPositiveSign)
{
    const _CDecimal negativeZero("-0");
    // Without a negative operand to start from, the checks below would prove nothing.
    ASSERT_EQ(negativeZero.sign(), -1);
    EXPECT_EQ((negativeZero + _CDecimal(0)).sign(), 1);
    EXPECT_EQ((negativeZero - _CDecimal(0)).sign(), 1);
    EXPECT_EQ((negativeZero * 5).sign(), 1);
    EXPECT_EQ((_CDecimal("-3") * 0).sign(), 1);
    // The exact product -0.00004 is cut to zero, and the minus must go with it.
    EXPECT_EQ((_CDecimal("-0.0001") * 0.4).sign(), 1);
}

TEST(DecimalArithmetic, ProductWithInteger)
{
    EXPECT_EQ((D("12.3456") * -2).toPlainString(), QStringLiteral("-24.6912"));
    // The magnitude of INT_MIN does not fit an int, so negating it as an int would overflow; the
    // product needs a wider type.
    EXPECT_EQ((D("-1") * INT_MIN).toPlainString(), QStringLiteral("2147483648"));
    EXPECT_EQ((D("0.0001") * INT_MAX).toPlainString(), QStringLiteral("214748.3647"));
    // 50000000 * 2000000 is exactly 10^14, the first value outside the range.
    EXPECT_EQ(thrownBy([] { (void)(D("50000000") * 2000000); }), -1);
}

// clang-format off
struct DoubleCase { double x; const char *value; short sign; };
// Many decimals have no exact double, so rounding at the fifth decimal before the cut keeps
// 1234.5678 from turning into 1234.5677 when it is stored slightly low. A tiny negative number
// keeps its minus after rounding to zero, but -0.0 does not compare below zero and gets sign 1.
const DoubleCase kDoubleCases[] = {
    {1234.5678,   "1234.5678", 1},
    {0.99996,     "0.9999",    1},   // fifth decimal rounded, then cut
    {0.999996,    "1",         1},   // rounding carries into the integer part
    {5.999996,    "6",         1},
    {-1.5,        "-1.5",     -1},
    {-0.000001,   "0",        -1},   // a negative zero, as the text constructor can make
    {-0.0,        "0",         1},
    {99999999999999.0, "99999999999999", 1},
};
// clang-format on

TEST(DecimalDouble, ConstructorRoundsAtTheFifthDecimal)
{
    for (const DoubleCase &c : kDoubleCases) {
        SCOPED_TRACE(c.x);
        const _CDecimal d(c.x);
        EXPECT_EQ(d.toPlainString(), QString::fromLatin1(c.value));
        EXPECT_EQ(d.sign(), c.sign);
        EXPECT_LT(d.fraction(), 10000u);
    }
}

TEST(DecimalDouble, OutOfRangeAndNotANumberThrow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The bound itself is excluded, while 99999999999999.0 was accepted above. NaN makes every
    // ordered comparison false, so a check written only as "too large" or "too small" would let it
    // through.
    for (const double x : { 1e14, -1e14, inf, -inf, nan }) {
        SCOPED_TRACE(x);
        EXPECT_EQ(thrownBy([x] { _CDecimal d(x); }), -1);
        EXPECT_EQ(thrownBy([x] { (void)(D("1") * x); }), -1);
    }
}

TEST(DecimalDouble, ProductWithDouble)
{
    EXPECT_EQ((D("100") * 1.08).toPlainString(), QStringLiteral("108"));
    EXPECT_EQ((D("100") * -0.5).toPlainString(), QStringLiteral("-50"));
    // The factor is brought to four decimals before multiplying: 0.999996 becomes 1, giving 2.
    // Multiplying first would give 1.999992 and end as 1.9999.
    EXPECT_EQ((D("2") * 0.999996).toPlainString(), QStringLiteral("2"));
    EXPECT_EQ((D("-3") * -0.333333).toPlainString(), QStringLiteral("0.9999"));
    EXPECT_EQ(thrownBy([] { (void)(D("20000000") * 5000000.0); }), -1);
}

// The two signs differ only in rows whose quotient is cut to zero: inPlaceSign is expected after d
// /= n, newSign from a / n.
struct DivCase {
    const char *a;
    int n;
    const char *inPlace;
    short inPlaceSign;
    short newSign;
};

TEST(DecimalDivision, ByIntegerInPlaceKeepsZeroSignNewValueDoesNot)
{
    // clang-format off
    const DivCase cases[] = {
        {"10",      4,  "2.5",   1,  1},
        {"-10",     4,  "-2.5", -1, -1},
        {"10",     -4,  "-2.5", -1, -1},
        {"-10",    -4,  "2.5",   1,  1},
        {"1",       3,  "0.3333", 1, 1},
        {"-0.0001", 3,  "0",    -1,  1},  // zero keeps its sign in place
        {"0.0001", -3,  "0",    -1,  1},  // and still flips with a negative divisor
        {"5",  INT_MIN, "0",    -1,  1},
        {"1073741824", INT_MIN, "-0.5", -1, -1},
    };
    // clang-format on
    for (const DivCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.a).arg(c.n).toStdString());
        const _CDecimal a(c.a);
        const _CDecimal q = a / c.n;
        // The in-place division works on a copy, so both forms start from the same operand.
        _CDecimal d(a);
        d /= c.n;
        EXPECT_EQ(d.toPlainString(), QString::fromLatin1(c.inPlace));
        EXPECT_EQ(d.sign(), c.inPlaceSign);
        // Equality ignores the sign of zero, so this holds even in rows where the two signs
        // differ.
        EXPECT_EQ(q, d);
        EXPECT_EQ(q.sign(), c.newSign);
    }
}

TEST(DecimalDivision, ByZeroThrowsAndLeavesTheValue)
{
    _CDecimal d("12.5");
    // The divisor has to be tested before anything is stored, or the value would be damaged when
    // the throw comes.
    EXPECT_EQ(thrownBy([&] { d /= 0; }), -1);
    EXPECT_EQ(d.toPlainString(), QStringLiteral("12.5"));
    EXPECT_EQ(thrownBy([&] { (void)(d / 0); }), -1);
}

// clang-format off
struct RoundCase { const char *value; short mode; short position; const char *result; int answer; };
// Mode 0 rounds half up, 1 rounds up and 2 cuts. A position from 1 to 4 names the first decimal
// removed, so 2 keeps one decimal; 0 acts like 1. Negative positions count integer digits from the
// units: -1 leaves tens, -2 hundreds. With 149.9999 at -2 the tens digit 4 decides, giving 100.
// The answer is 0 when mode or position is refused.
const RoundCase kRoundCases[] = {
    {"149.9999",  0, -2, "100",      1},
    {"201.5",     1, -2, "300",      1},  // fraction counts for mode 1
    {"201.0",     1, -2, "200",      1},  // units digit dropped before the test
    {"210.0",     1, -2, "300",      1},
    {"2.0001",    1,  1, "2",        1},  // only the first removed digit decides
    {"2.0001",    1,  0, "2",        1},
    {"2.1",       1,  1, "3",        1},
    {"2.5",       0,  0, "3",        1},
    {"2.4999",    0,  1, "2",        1},
    {"2.9999",    2,  1, "2",        1},
    {"-2.5",      0,  1, "-3",       1},  // magnitude rounded, sign kept
    {"-2.5",      1,  1, "-3",       1},
    {"-2.9",      2,  1, "-2",       1},
    {"1.2345",    0,  4, "1.235",    1},  // position 4 keeps three decimals
    {"1.2345",    2,  4, "1.234",    1},
    {"1.2341",    1,  4, "1.235",    1},
    {"1.005",     0,  3, "1.01",     1},
    {"9.9999",    0,  2, "10",       1},  // carry into the integer part
    {"9.95",      1,  2, "10",       1},
    {"1234.5678", 0, -1, "1230",     1},  // fraction ignored in mode 0
    {"1235",      0, -1, "1240",     1},
    {"1239.9",    2, -1, "1230",     1},
    {"1234.5678", 0, -12, "0",       1},
    {"500000000000", 0, -12, "1000000000000", 1},
    {"1234.5678", 0,  5, "1234.5678", 0},  // out of range: untouched
    {"1234.5678", 0, -13, "1234.5678", 0},
    {"1234.5678", 3,  1, "1234.5678", 0},
    {"1234.5678", -1, 1, "1234.5678", 0},
};
// clang-format on

TEST(DecimalRound, ModesAndPositions)
{
    for (const RoundCase &c : kRoundCases) {
        SCOPED_TRACE(
            QStringLiteral("%1 mode %2 position %3").arg(c.value).arg(c.mode).arg(c.position).toStdString());
        _CDecimal d(c.value);
        // Taken before the call, since Round must leave the sign alone whether it rounds or
        // refuses.
        const short sign = d.sign();
        EXPECT_EQ(d.Round(c.mode, c.position), c.answer);
        EXPECT_EQ(d.toPlainString(), QString::fromLatin1(c.result));
        EXPECT_EQ(d.sign(), sign);
    }
}

TEST(DecimalRound, NegativeZeroIsKept)
{
    _CDecimal d("-0.4");
    EXPECT_EQ(d.Round(0, 0), 1);
    EXPECT_TRUE(d.isZero());
    // Unlike arithmetic, Round keeps the minus on a result of zero.
    EXPECT_EQ(d.sign(), -1);
    EXPECT_EQ(d, _CDecimal(0));
    EXPECT_EQ(d.toPlainString(), QStringLiteral("0"));
}

TEST(DecimalRound, IntegerPartAtTenToTheEighteenThrowsAfterRounding)
{
    // Round has a wider limit than arithmetic: this value is far above 10^14, yet only the carry
    // to 10^18 makes it throw.
    _CDecimal d("999999999999999999");
    EXPECT_EQ(thrownBy([&] { d.Round(0, -1); }), -1);
    // The rounded value is already stored when the throw comes, so a caller that catches it does
    // not get the old value back.
    EXPECT_EQ(d.integerPart(), 1000000000000000000ULL);
    _CDecimal e("999999999999999999.9");
    EXPECT_EQ(thrownBy([&] { e.Round(0, 1); }), -1);
}

// clang-format off
struct ToStrCase { const char *value; int decimals; int mode; const char *text; };
// Keeping n decimals corresponds to Round position n + 1: 0.005 with two decimals is decided by
// its third and gives 0.01. The kMax row shows that text output may round up to 10^14 without
// throwing, as Round allows it. A null text marks a refused count.
const ToStrCase kToStrCases[] = {
    {"2.5",       0, 0, "3"},
    {"-2.5",      0, 0, "-3"},
    {"-2.9",      0, 2, "-2"},
    {"0.005",     2, 0, "0.01"},
    {"0.05",      2, 2, "0.05"},   // leading zeros of the fraction
    {"-0.4",      0, 0, "0"},      // negative zero written as 0
    {"-0",        2, 0, "0.00"},
    {"1.2",       3, 0, "1.200"},
    {"1234.5678", 4, 0, "1234.5678"},
    {"1234.5678", 1, 1, "1234.6"},
    {"1234.5678", 1, 2, "1234.5"},
    {kMax,        2, 0, "100000000000000.00"},
    {"1.23456",   5, 0, nullptr},
    {"1.2345",    9, 1, nullptr},
    {"1234.5",   -1, 0, nullptr},  // counts outside 0-4 are refused
    {"1.5",      std::numeric_limits<int>::max(), 0, nullptr},
    {"1.5",      std::numeric_limits<int>::min(), 0, nullptr},
};
// clang-format on

TEST(DecimalToStr, TextsForScreenAndPrint)
{
    for (const ToStrCase &c : kToStrCases) {
        SCOPED_TRACE(
            QStringLiteral("%1 decimals %2 mode %3").arg(c.value).arg(c.decimals).arg(c.mode).toStdString());
        _CDecimal d(c.value);
        const char *text = d.ToStr(c.decimals, c.mode);
        if (!c.text) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(d, _CDecimal(c.value)); // not rounded
            // A refusal gives a null QString, which isEmpty() alone could not tell from an empty
            // text.
            EXPECT_TRUE(_CDecimal(c.value).toQString(c.decimals, c.mode).isNull());
            continue;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        // A new value is built because ToStr has already rounded d, and rounding twice could hide
        // a difference.
        EXPECT_EQ(_CDecimal(c.value).toQString(c.decimals, c.mode), QString::fromLatin1(c.text));
    }
}

TEST(DecimalToStr, RoundsTheValueAndWritesIntoItsOwnBuffer)
{
    _CDecimal d("2.5");
    const char *first = d.ToStr(0, 0);
    EXPECT_EQ(d, _CDecimal(3)); // ToStr rounds the value itself
    _CDecimal copy(d);
    const char *second = d.ToStr(2, 0);
    // The text lives inside the object, so the next ToStr call overwrites what an earlier pointer
    // shows; first now reads "3.00" as well.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "3.00");
    // A copy must bring its own buffer; a shared one would let two values overwrite each other's
    // text.
    EXPECT_NE(copy.ToStr(0, 0), second);
}

TEST(DecimalToStr, NegativeZeroBecomesPositive)
{
    _CDecimal d("-0");
    ASSERT_EQ(d.sign(), -1);
    EXPECT_STREQ(d.ToStr(0, 0), "0");
    // Here ToStr differs from Round, which would have left the sign at -1.
    EXPECT_EQ(d.sign(), 1);
}

TEST(DecimalCompare, ByValue)
{
    EXPECT_EQ(D("-0"), D("0"));
    EXPECT_EQ(D("1.50"), D("1.5"));
    // Among negative numbers the larger magnitude is the smaller value, so comparing magnitudes
    // alone would get this wrong.
    EXPECT_LT(D("-1"), D("-0.9999"));
    EXPECT_LT(D("-0.0001"), 0);
    EXPECT_GT(D("0.0001"), 0);
    // Near 10^14 neighbouring doubles are about 0.0156 apart, so a comparison by way of double
    // would call these two equal.
    EXPECT_GT(D("99999999999999.9999"), D("99999999999999.9998"));
    EXPECT_EQ(D("5"), 5);
    EXPECT_NE(D("5.0001"), 5);
    EXPECT_LE(D("2"), D("2"));
}

TEST(DecimalPlainText, WithoutTrailingZeros)
{
    EXPECT_EQ(D("1200").toPlainString(), QStringLiteral("1200"));
    EXPECT_EQ(D("12.50").toPlainString(), QStringLiteral("12.5"));
    // The fraction is stored as the number 1 and has to be padded to four digits before trailing
    // zeros are dropped, or this would read 0.1.
    EXPECT_EQ(D("0.0001").toPlainString(), QStringLiteral("0.0001"));
    EXPECT_EQ(D("-3.0000").toPlainString(), QStringLiteral("-3"));
    EXPECT_EQ(D("-12.034").toPlainString(), QStringLiteral("-12.034"));
    EXPECT_EQ(_CDecimal(INT_MIN).toPlainString(), QStringLiteral("-2147483648"));
}

TEST(DecimalAssign, AccumulatesAndChecksTheRange)
{
    _CDecimal total;
    for (const char *amount : { "1200", "12.5", "-3", "0.0001" })
        total += _CDecimal(amount);
    EXPECT_EQ(total.toPlainString(), QStringLiteral("1209.5001"));
    total -= _CDecimal("1209.5001");
    EXPECT_TRUE(total.isZero());
    _CDecimal big(kMax);
    // A sum out of range must throw before it is stored, so the running total keeps its last valid
    // value, unlike Round at its limit.
    EXPECT_EQ(thrownBy([&] { big += _CDecimal("0.0001"); }), -1);
    EXPECT_EQ(big, _CDecimal(kMax));
}

} // namespace
