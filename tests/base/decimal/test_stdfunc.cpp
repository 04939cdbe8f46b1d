/*
 * Checks the quoting, conversion and splitting helpers of TStdFunc, and its string setters,
 * against fixed inputs and results. Table rows for quoting and number parsing go through both the
 * narrow and the wide form, so CP932 bytes and QString text must give matching answers. The
 * setters run on an object that the fixture builds afresh for each test. Steps within a setter
 * test share one field, so their order matters: each starts from the null, empty or filled state
 * the step before left.
 */
#include "base/StdFunc.h"

#include "base/Cp932.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Google Test finds this by argument-dependent lookup in QString's own namespace, so it has to
// stay outside the anonymous one below. Null and empty print differently because the setter tests
// tell them apart.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << (s.isNull() ? std::string("(null)") : '"' + s.toStdString() + '"');
}

namespace
{

// clang-format off
struct QuoteCase { const char *text; int flag; const char *result; };
// Flag 0 spares only a text that is nothing but '' once outer blanks are ignored. In a''b the pair
// sits inside other text, so both quotes double and four come out.
const QuoteCase kQuoteCases[] = {
    {"O'Neil",        1, "O''Neil"},
    {"O'Neil",        0, "O''Neil"},
    {"''",            0, "''"},          // an already quoted empty literal
    {"''",            1, "''''"},
    {" ''\t",         0, " ''\t"},       // blanks around it count as the same
    {" '' ",          1, " '''' "},      // never trimmed when quoting
    {"a''b",          0, "a''''b"},
    {"'",             0, "''"},
    {"abc ",          1, "abc "},
    {"",              0, ""},
    {"\x83\x5C'",     1, "\x83\x5C''"},  // ソ' : the 0x5C trail byte is left alone
};
// clang-format on

TEST(SqlQuote, DoublesSingleQuotes)
{
    for (const QuoteCase &c : kQuoteCases) {
        // The label takes the bytes as Latin-1, so a CP932 row reads garbled in a failure message;
        // the checks themselves are unaffected.
        SCOPED_TRACE(QStringLiteral("%1 flag %2").arg(QString::fromLatin1(c.text)).arg(c.flag).toStdString());
        EXPECT_EQ(TStdFunc::SqlQuote(c.text, c.flag), QByteArray(c.result));
        EXPECT_EQ(TStdFunc::SqlQuote(QByteArray(c.text), c.flag), QByteArray(c.result));
        EXPECT_EQ(TStdFunc::SqlQuote(cp932::decode(c.text), c.flag), cp932::decode(c.result));
    }
}

TEST(SqlQuote, NullTextGivesEmpty)
{
    // Qt compares a null and an empty byte array as equal, so this settles the length, not which
    // of the two comes back.
    EXPECT_EQ(TStdFunc::SqlQuote(static_cast<const char *>(nullptr), 0), QByteArray(""));
    EXPECT_TRUE(TStdFunc::SqlQuote(QString(), 1).isEmpty());
}

class SetBStrTest : public ::testing::Test
{
protected:
    TStdFunc func;
    const QByteArray uriage = QByteArray("\x94\x84\x8F\xE3"); // 売上 in CP932
};

TEST_F(SetBStrTest, WideKeepsEqualStringAndNullsOnNullText)
{
    QString field = QString::fromUtf8("売上"); // allocated, so sharing can be seen
    // This copy keeps the old buffer alive, so a newly allocated string cannot land at the same
    // address and pass for the unchanged one.
    const QString before = field;
    func.SetBStrW(field, QStringLiteral("売上"));
    EXPECT_TRUE(field.isSharedWith(before));

    func.SetBStrW(field, QStringLiteral("売掛"));
    EXPECT_EQ(field, QStringLiteral("売掛"));

    func.SetBStrW(field, QString());
    EXPECT_TRUE(field.isNull());

    // The field is null here, and Qt's == finds null and empty equal. A setter that skipped the
    // assignment on equality alone would leave it null.
    func.SetBStrW(field, QStringLiteral(""));
    EXPECT_FALSE(field.isNull()); // an empty text is not an unset field
    EXPECT_TRUE(field.isEmpty());
}

TEST_F(SetBStrTest, AnsiConvertsFromCp932)
{
    QString field;
    func.SetBStrA(field, uriage.constData());
    EXPECT_EQ(field, QStringLiteral("売上"));
    func.SetBStrA(field, "");
    EXPECT_FALSE(field.isNull());
    EXPECT_TRUE(field.isEmpty());
    // The opposite step, from empty to null, which plain equality would miss as well.
    func.SetBStrA(field, nullptr);
    EXPECT_TRUE(field.isNull());
}

TEST_F(SetBStrTest, NarrowCompareKeepsTheSameString)
{
    QString field;
    func.SetBStr(field, uriage.constData());
    EXPECT_EQ(field, QStringLiteral("売上"));

    const QString before = field;
    func.SetBStr(field, uriage.constData());
    EXPECT_TRUE(field.isSharedWith(before)); // equal bytes: no new string

    // One trailing blank makes the texts differ, so the comparison neither trims nor pads.
    func.SetBStr(field, "\x94\x84\x8F\xE3 ");
    EXPECT_FALSE(field.isSharedWith(before));
    EXPECT_EQ(field, QStringLiteral("売上 "));

    func.SetBStr(field, nullptr);
    EXPECT_TRUE(field.isNull());
    func.SetBStr(field, "");
    EXPECT_FALSE(field.isNull());
}

TEST_F(SetBStrTest, VirtualSlotsAreOverridable)
{
    struct Recording : TStdFunc {
        QStringList calls;
        void SetBStr(QString &field, const char *text) override
        {
            calls << QStringLiteral("SetBStr");
            // The qualified name bypasses virtual dispatch; a plain SetBStr call would recurse
            // without end.
            TStdFunc::SetBStr(field, text);
        }
    } rec;
    TStdFunc &base = rec;
    QString field;
    base.SetBStr(field, "x");
    EXPECT_EQ(rec.calls, QStringList { QStringLiteral("SetBStr") });
    EXPECT_EQ(field, QStringLiteral("x"));
}

TEST(BStrToAnsi, Cp932Bytes)
{
    // 売上, half-width ｱ, then a digit (split so \xB1 does not swallow it).
    const QByteArray expected = QByteArray("\x94\x84\x8F\xE3\xB1") + '1';
    EXPECT_EQ(TStdFunc::BStrToAnsi(QStringLiteral("売上ｱ1")), expected);
    EXPECT_EQ(TStdFunc::BStrToAnsi(QStringLiteral("－")), QByteArray("\x81\x7C"));
    EXPECT_EQ(TStdFunc::BStrToAnsi(QString()), QByteArray(""));
}

// clang-format off
struct LongCase { const char *text; int value; };
// Blanks, one optional sign, then digits up to the first other character: "1,000" stops at the
// comma and gives 1, and "- 5" gives 0 because a blank follows the sign. The last row is too large
// even for 64 bits, so clamping must also hold when a wider integer would overflow.
const LongCase kLongCases[] = {
    {"12abc",        12},
    {"  -42",       -42},
    {"+7",            7},
    {"\t\n 5",        5},
    {"abc",           0},
    {"- 5",           0},
    {"1.9",           1},
    {"1,000",         1},
    {"",              0},
    {"2147483647",    INT_MAX},
    {"-2147483648",   INT_MIN},
    {"99999999999",   INT_MAX},   // clamped as the 32-bit atol does
    {"-99999999999999999999999", INT_MIN},
};
// clang-format on

TEST(Numbers, LeadingIntegerNarrowAndWide)
{
    for (const LongCase &c : kLongCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TStdFunc::AtoL(c.text), c.value);
        EXPECT_EQ(TStdFunc::WtoL(QString::fromLatin1(c.text)), c.value);
    }
    EXPECT_EQ(TStdFunc::AtoL(nullptr), 0);
    EXPECT_EQ(TStdFunc::WtoL(QString()), 0);
    EXPECT_EQ(TStdFunc::WtoL(QStringLiteral("12円")), 12);
    // Full-width digits do not count, although QChar::isDigit accepts them.
    EXPECT_EQ(TStdFunc::WtoL(QStringLiteral("１２")), 0);
}

// clang-format off
struct FloatCase { const char *text; double value; };
// An exponent mark without digits is left out, so "1e" reads as 1.
const FloatCase kFloatCases[] = {
    {"12.5abc",   12.5},
    {"  -3.25",   -3.25},
    {"+1e3",      1000.0},
    {".5",        0.5},
    {"1,5",       1.0},
    {"1e",        1.0},
    {"abc",       0.0},
    {"",          0.0},
    {"0.0001",    0.0001},
};
// clang-format on

TEST(Numbers, LeadingNumberNarrowAndWide)
{
    for (const FloatCase &c : kFloatCases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(TStdFunc::AtoF(c.text), c.value);
        EXPECT_DOUBLE_EQ(TStdFunc::WtoF(QString::fromLatin1(c.text)), c.value);
    }
    EXPECT_EQ(TStdFunc::AtoF(nullptr), 0.0);
    EXPECT_EQ(TStdFunc::WtoF(QString()), 0.0);
    EXPECT_DOUBLE_EQ(TStdFunc::WtoF(QStringLiteral("2.5円")), 2.5);
}

// clang-format off
struct SplitCase { const char *name; QByteArray text; int maxBytes; QStringList pieces; };
// Pieces are cut by bytes first and trimmed afterwards. With 4 bytes, "  ab   cd " is cut into "
// ab", "   c" and "d ", giving ab, c, d; trimming the whole text first would give ab, cd. A limit
// below a character's width still takes that whole character, and 0 returns the text untrimmed.
const SplitCase kSplitCases[] = {
    {"ascii",            "abcdefgh",            3, {"abc", "def", "gh"}},
    {"trimmed, blanks dropped", "  ab   cd ",   4, {"ab", "c", "d"}},
    {"no cut inside a character", "\x82\xA0\x82\xA2\x82\xA4", 3,
        {QStringLiteral("あ"), QStringLiteral("い"), QStringLiteral("う")}},
    {"mixed widths",     "a\x82\xA0\x82\xA2",   2, {"a", QStringLiteral("あ"), QStringLiteral("い")}},
    {"piece narrower than a character", "\x82\xA0", 1, {QStringLiteral("あ")}},
    {"whole text",       " a b ",               0, {" a b "}},
    {"empty",            "",                    5, {}},
};
// clang-format on

TEST(SplitText, PiecesByBytes)
{
    for (const SplitCase &c : kSplitCases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that pieces or an error from one row cannot leak into the
        // next.
        QStringList list;
        QString err;
        EXPECT_TRUE(TStdFunc::SplitText(c.text, c.maxBytes, &list, err));
        EXPECT_EQ(list, c.pieces);
        EXPECT_TRUE(err.isEmpty());
    }
}

TEST(SplitText, NoListIsAnError)
{
    QString err;
    EXPECT_FALSE(TStdFunc::SplitText("abc", 2, nullptr, err));
    EXPECT_EQ(err, QStringLiteral("0000E_OUTOFMEMORY"));
}

} // namespace
