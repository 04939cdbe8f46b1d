#include "base/Cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <thread>
#include <utility>

namespace {

struct CodecCase
{
    const char *name;
    QString text;
    QByteArray bytes;
};

// Windows mappings that differ from Qt's and ICU's Shift-JIS.
const CodecCase kCodecCases[] = {
    {"ascii", QStringLiteral("ABC 123"), QByteArray("ABC 123")},
    {"hiragana", QStringLiteral("あい"), QByteArray("\x82\xA0\x82\xA2")},
    {"kanji", QStringLiteral("売上"), QByteArray("\x94\x84\x8F\xE3")},
    {"halfwidth kana", QStringLiteral("ｱｲ"), QByteArray("\xB1\xB2")},
    {"yen sign as backslash byte", QStringLiteral("\\"), QByteArray("\x5C")},
    {"fullwidth minus", QStringLiteral("－"), QByteArray("\x81\x7C")},
    {"wave dash (fullwidth tilde)", QStringLiteral("～"), QByteArray("\x81\x60")},
    {"nec circled one", QStringLiteral("①"), QByteArray("\x87\x40")},
    {"empty", QString(), QByteArray()},
};

void PrintTo(const CodecCase &c, std::ostream *os)
{
    *os << c.name;
}

class CodecTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecTest, EncodesAndDecodesLikeWindows)
{
    const CodecCase &c = GetParam();
    bool ok = false;
    EXPECT_EQ(cp932::encode(c.text, &ok), c.bytes);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cp932::decode(c.bytes, &ok), c.text);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cp932::byteLength(c.text), c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Cp932, CodecTest, ::testing::ValuesIn(kCodecCases),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(Cp932, AsciiIsTheSameBytesAloneAndBesideDoubleByteText)
{
    QString ascii;
    QByteArray bytes;
    for (char16_t c = 0; c < 0x80; ++c) {
        ascii += QChar(c);
        bytes += char(c);
    }
    bool ok = false;
    EXPECT_EQ(bytes, cp932::encode(ascii, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(QByteArray("\x94\x84") + bytes, cp932::encode(QStringLiteral("売") + ascii, &ok));
    EXPECT_TRUE(ok);
    // Length and storability of plain ASCII are the encoder's, without it.
    const QString printable = ascii.mid(1);
    EXPECT_EQ(cp932::byteLength(printable), cp932::encode(printable).size());
    EXPECT_TRUE(cp932::isStorable(printable));
    EXPECT_FALSE(cp932::isStorable(ascii)); // the NUL
    EXPECT_EQ(cp932::byteLength(ascii), bytes.size());
}

TEST(Cp932, UnmappableCharacterBecomesQuestionMark)
{
    const QString high(QChar(char16_t(0xD83D))), low(QChar(char16_t(0xDE00)));
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        { QStringLiteral("a😀b"), "a?b" },              // a pair: one '?'
        { QStringLiteral("a\U000E004Eb"), "a?b" },      // a tag character, which iconv drops
        { QStringLiteral("a\U000E0001\U000E007F"), "a??" },
        { QStringLiteral("売é"), "\x94\x84?" },
        { high + QStringLiteral("a") + low, "?a?" },     // lone halves
        { low + high, "??" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        bool ok = true;
        EXPECT_EQ(cp932::encode(c.text, &ok), c.bytes);
        EXPECT_FALSE(ok);
        EXPECT_EQ(cp932::byteLength(c.text), c.bytes.size());
    }
}

TEST(Cp932, LengthIsTheEncodersForEveryKindOfCharacter)
{
    // Counted a character at a time: each must come out as the encoder writes it.
    const QString high(QChar(char16_t(0xD83D))), low(QChar(char16_t(0xDE00)));
    const QString texts[] = {
        QStringLiteral("売上ｱｲ①～"),
        QStringLiteral("a😀b"),                         // a pair: one '?'
        QStringLiteral("売\U000E0041上"),               // a tag character: one '?'
        QStringLiteral("é売"),                           // not in CP932: one '?'
        high + QStringLiteral("売"),                     // lone halves
        QStringLiteral("売") + low,
        low + high,
        QStringLiteral("売") + high,                     // a half at the end
        QStringLiteral("売") + QChar(u'\0') + QStringLiteral("上"),
        QString(QChar(char16_t(0xFFFD))) + QChar(char16_t(0xFF9F)) + QChar(char16_t(0x3000)),
    };
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(cp932::byteLength(t), cp932::encode(t).size());
    }
    // Every character of the basic plane in one text (halves in a row pair up once).
    QString all;
    for (char32_t c = 1; c <= 0xFFFF; ++c)
        all += QChar(char16_t(c));
    EXPECT_EQ(cp932::byteLength(all), cp932::encode(all).size());
}

// Every character of the basic plane that CP932 has, in one text, comes out
// as the system's converter writes the text; a text with one it lacks comes
// out as before, the character as one '?'.
TEST(Cp932, EveryCharacterEncodesAsTheConverterWritesIt)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    const auto convert = [cd](const QString &text, QByteArray *out) {
        QByteArray in = text.toUtf8();
        out->resize(in.size() * 2 + 8);
        char *src = in.data(), *dst = out->data();
        size_t left = size_t(in.size()), room = size_t(out->size());
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool done = iconv(cd, &src, &left, &dst, &room) != size_t(-1);
        out->truncate(dst - out->constData());
        return done;
    };
    QString all;
    QByteArray one;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        const QChar ch { char16_t(c) };
        if (!ch.isSurrogate() && convert(QString(ch), &one))
            all += ch;
    }
    ASSERT_GT(all.size(), 7000); // JIS X 0208 and the Windows extensions
    QByteArray expected;
    ASSERT_TRUE(convert(QStringLiteral("a") + all + QStringLiteral("z"), &expected));
    bool ok = false;
    EXPECT_EQ(cp932::encode(QStringLiteral("a") + all + QStringLiteral("z"), &ok), expected);
    EXPECT_TRUE(ok);
    iconv_close(cd);
    EXPECT_EQ(cp932::encode(QStringLiteral("売é上"), &ok), QByteArray("\x94\x84?\x8F\xE3"));
    EXPECT_FALSE(ok);
}

TEST(Cp932, BadBytesDecodeToReplacementWithoutReadingPastTheEnd)
{
    bool ok = true;
    // A lone lead byte at the end, and a lead byte followed by a control byte.
    EXPECT_EQ(cp932::decode(QByteArray("a\x82", 2), &ok), QStringLiteral("a\uFFFD"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(cp932::decode(QByteArray("\x82\x01x", 3), &ok).right(1), QStringLiteral("x"));
    EXPECT_FALSE(ok);
}

TEST(Cp932, CutNeverSplitsADoubleByteCharacter)
{
    const QString text = QStringLiteral("AあいB");   // 1 + 2 + 2 + 1 bytes
    const struct { qsizetype max; QString want; } cases[] = {
        {0, QString()}, {1, QStringLiteral("A")}, {2, QStringLiteral("A")},
        {3, QStringLiteral("Aあ")}, {4, QStringLiteral("Aあ")}, {5, QStringLiteral("Aあい")},
        {6, text}, {100, text}, {-1, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(cp932::cut(text, c.max), c.want);
        EXPECT_EQ(cp932::cutBytes(cp932::encode(text), c.max), cp932::encode(c.want));
    }
}

TEST(Cp932, StorableTextsHaveNoUnmappableCharacterAndNoNul)
{
    const QString nul = QStringLiteral("A") + QChar(u'\0') + QStringLiteral("B");
    const struct { const char *name; QString text; bool storable; QString kept; } cases[] = {
        {"kanji, kana, yen, minus", QStringLiteral("山田ｱｲ¥−①"), true, QStringLiteral("山田ｱｲ¥−①")},
        {"empty", QString(), true, QString()},
        {"emoji (a surrogate pair)", QStringLiteral("A😀B"), false, QStringLiteral("AB")},
        {"character outside CP932", QStringLiteral("x€ÿ"), false, QStringLiteral("x")},
        {"embedded NUL", nul, false, QStringLiteral("AB")},
        {"lone surrogate", QStringLiteral("A") + QChar(0xD800), false, QStringLiteral("A")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp932::isStorable(c.text), c.storable);
        EXPECT_EQ(cp932::storableOnly(c.text), c.kept);
    }
}

// The length of a storable text is that of its encoding, whichever thread asks first.
TEST(Cp932, StorableLengthIsTheEncodedLength)
{
    const struct { const char *name; QString text; bool storable; qsizetype bytes; } cases[] = {
        {"ascii", QStringLiteral("ABC 123"), true, 7},
        {"kanji and hiragana", QStringLiteral("売上あい"), true, 8},
        {"halfwidth kana are one byte", QStringLiteral("ｱｲｳ"), true, 3},
        {"mixed", QStringLiteral("A山ｱ－①～ b"), true, 12},
        {"empty", QString(), true, 0},
        {"outside CP932 after storable ones", QStringLiteral("山田€"), false, -1},
        {"NUL after kanji", QStringLiteral("山") + QChar(u'\0'), false, -1},
        {"surrogate pair", QStringLiteral("山😀"), false, -1},
    };
    auto check = [&] {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            qsizetype bytes = -1;
            EXPECT_EQ(cp932::storableLength(c.text, &bytes), c.storable);
            if (c.storable) {
                EXPECT_EQ(bytes, c.bytes);
                EXPECT_EQ(bytes, cp932::encode(c.text).size());
            }
        }
    };
    check();
    std::thread other(check);
    other.join();
    // Every character of two blocks, one by one, as the converter has it:
    // a row of kanji, and the halfwidth and fullwidth forms.
    for (const auto &[from, to] : { std::pair { 0x4E00, 0x4F00 }, std::pair { 0xFF00, 0x10000 } }) {
        for (int c = from; c < to; ++c) {
            const QString one(QChar { char16_t(c) });
            bool ok = false;
            const QByteArray encoded = cp932::encode(one, &ok);
            qsizetype bytes = -1;
            ASSERT_EQ(cp932::storableLength(one, &bytes), ok) << c;
            if (ok) {
                ASSERT_EQ(bytes, encoded.size()) << c;
            }
        }
    }
}

} // namespace
