/*
 * Checks the argument block that one manager leaves for another: a processing code and ten keys in
 * zero-terminated byte fields of fixed size. A block is filled through its setters, stored by one
 * TArgMgr and fetched by a second, so the store has to be shared between the objects and outlive
 * the sender. The remaining tests work on the block alone, covering how long texts are cut and how
 * fields without a terminator are read.
 */
#include "platform/managers/TArgMgr.h"

#include "base/Cp932.h"
#include "tests/platform/msg/TestSupport.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{

// The stored block is shared by all managers, so it is cleared on both sides of a test to keep one
// test's block out of the next.
class ArgMgrTest : public ::testing::Test
{
protected:
    void SetUp() override { TArgMgr::Reset(); }
    void TearDown() override { TArgMgr::Reset(); }
};

TEST_F(ArgMgrTest, BlockTravelsBetweenManagers)
{
    StARGINFO out;
    out.SetCode(QStringLiteral("D090"));
    out.SetKey(1, QStringLiteral("12500"));
    out.SetKey(2, QStringLiteral("T0001"));
    out.SetKey(3, QStringLiteral("1024"));
    {
        // The sender is destroyed before the receiver reads, which proves that the block doesn't
        // live in the sending object.
        TArgMgr sender;
        ASSERT_TRUE(sender.SetArgInfo(out));
    }
    StARGINFO in;
    TArgMgr receiver;
    EXPECT_EQ(receiver.GetArgInfo(in), 1);
    // Compares all bytes, including those behind the terminators, so unused parts of the fields
    // must be zero and travel unchanged.
    EXPECT_EQ(std::memcmp(&in, &out, sizeof(StARGINFO)), 0);
    EXPECT_EQ(in.Code().left(4), QStringLiteral("D090"));
    EXPECT_EQ(in.Key(0), QString());
    EXPECT_EQ(in.Key(1), QStringLiteral("12500"));
    EXPECT_EQ(in.Key(3), QStringLiteral("1024"));

    // An ordinary start stores an all-zero block.
    ASSERT_TRUE(receiver.SetArgInfo(StARGINFO()));
    // The return value is 1 for an all-zero block too, so a receiver must look at the code to see
    // whether it was given anything.
    EXPECT_EQ(receiver.GetArgInfo(in), 1);
    EXPECT_EQ(in.Code(), QString());
    const StARGINFO zero;
    EXPECT_EQ(std::memcmp(&in, &zero, sizeof(StARGINFO)), 0);
}

TEST_F(ArgMgrTest, TextsAreCutToTheirFieldsWithoutSplittingACharacter)
{
    struct Case {
        const char *name;
        QString text;
        int field; // -1 the code, else the key index
        QString stored;
    };
    const QString a30 = QString(30, QLatin1Char('A'));
    const QString kana15 = QString(15, QChar(0x30A2)); // 30 bytes
    // clang-format off
    const Case cases[] = {
        {"code fits 30 bytes",        a30,                                -1, a30},
        {"code cut at 30 bytes",      a30 + QStringLiteral("B"),          -1, a30},
        {"code of 15 wide chars",     kana15,                             -1, kana15},
        // 29 single bytes and a double-byte character would need 31 bytes: it goes whole.
        {"code never splits",         QString(29, QLatin1Char('A')) + QChar(0x30A2), -1, QString(29, QLatin1Char('A'))},
        {"key fits 259 bytes",        QString(259, QLatin1Char('k')),      0, QString(259, QLatin1Char('k'))},
        {"key cut at 259 bytes",      QString(300, QLatin1Char('k')),      9, QString(259, QLatin1Char('k'))},
        {"key of wide chars",         QString(130, QChar(0x6771)),         4, QString(129, QChar(0x6771))},
        {"half-width kana is 1 byte", QString(259, QChar(0xFF71)),         2, QString(259, QChar(0xFF71))},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Lengths count CP932 bytes. 130 double-byte characters need 260 bytes, one more than a
        // key holds, so 129 of them (258 bytes) are kept and the odd byte stays unused.
        SCOPED_TRACE(c.name);
        StARGINFO info;
        if (c.field < 0)
            info.SetCode(c.text);
        else
            info.SetKey(c.field, c.text);
        const QString got = c.field < 0 ? info.Code() : info.Key(c.field);
        EXPECT_EQ(got, c.stored);
        // The last byte of every field stays zero.
        EXPECT_EQ(info.cSyoriCd[30], '\0');
        for (const auto &key : info.cKey)
            EXPECT_EQ(key[259], '\0');
        EXPECT_LE(cp932::byteLength(got), c.field < 0 ? 30 : 259);
    }
}

TEST_F(ArgMgrTest, FieldsWithoutTheirZeroAreReadWithinTheField)
{
    StARGINFO info;
    // Overwrites the terminator byte too. Reading must stop at the field's size, 31 or 260 bytes,
    // and not run on into the next field.
    std::memset(info.cSyoriCd, 'C', sizeof(info.cSyoriCd));
    std::memset(info.cKey[0], 'K', sizeof(info.cKey[0]));
    EXPECT_EQ(info.Code(), QString(31, QLatin1Char('C')));
    EXPECT_EQ(info.Key(0), QString(260, QLatin1Char('K')));
    EXPECT_EQ(info.Key(1), QString());
    // Valid indexes are 0 to 9. Reading outside them gives an empty text, and writing outside them
    // changes nothing.
    EXPECT_EQ(info.Key(10), QString());
    info.SetKey(-1, QStringLiteral("x")); // ignored
    EXPECT_EQ(info.Key(0), QString(260, QLatin1Char('K')));
}

} // namespace
