/*
 * Exercises the table of numbered names: which ones Initiate fills in, which stay missing, and how
 * a name is set and read back as a QString or as CP932 bytes. The fixture releases the shared
 * manager before and after each test, so a test starts with no names and calls Initiate only if it
 * needs the built-in ones.
 */
#include "platform/managers/TNameMgr.h"

#include "tests/platform/msg/TestSupport.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{

class NameMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TNameMgr::Release();
        mgr = TNameMgr::Instance();
    }
    void TearDown() override { TNameMgr::Release(); }

    TNameMgr *mgr = nullptr;
};

TEST_F(NameMgrTest, NothingBeforeInitiateThenTheOwnRow)
{
    QString text;
    // Index 0 has a value as soon as Initiate has run, so the failure here shows that Initiate
    // fills the table and not Instance.
    EXPECT_FALSE(mgr->GetName(0, text));
    ASSERT_TRUE(mgr->Initiate());

    struct Case {
        int index;
        const char16_t *text;
    };
    const Case cases[] = {
        { 0, u"1" },
        { 2, u"frontpro" },
        { 5, u"HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro\\Registration" },
        { 8, u"LocalEnv.frontpro" },
        { 10, u"fmdsgn15.exe" },
        { 30, u"Ltextio.exe" },
        { 34, u"お気に入り" },
        { 37, u"ヴェッサ共有" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(mgr->GetName(c.index, text));
        EXPECT_EQ(text, QString::fromUtf16(c.text));
    }
    // The index-11 word is nine lower-case letters.
    ASSERT_TRUE(mgr->GetName(11, text));
    EXPECT_EQ(text.size(), 9);
    EXPECT_EQ(text, text.toLower());
    // Folders and the never-written indexes are left to the start-up.
    for (int index : { 9, 13, 20, 21, 29, 35, 36, 38 }) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(mgr->GetName(index, text));
    }
}

TEST_F(NameMgrTest, SetAndGetByIndex)
{
    // Names can be set without Initiate having run.
    EXPECT_TRUE(mgr->SetName(35, QStringLiteral("/home/u/Documents/Vessar/Frontlite/")));
    EXPECT_TRUE(mgr->SetName(20, QString()));
    QString text;
    EXPECT_TRUE(mgr->GetName(35, text));
    EXPECT_EQ(text, QStringLiteral("/home/u/Documents/Vessar/Frontlite/"));
    // An empty name exists; it is not the same as a missing one.
    EXPECT_TRUE(mgr->GetName(20, text));
    EXPECT_EQ(text, QString());

    // -1 and 39 lie outside the table, so setting them fails and stores nothing.
    EXPECT_FALSE(mgr->SetName(-1, QStringLiteral("x")));
    EXPECT_FALSE(mgr->SetName(39, QStringLiteral("x")));
    EXPECT_FALSE(mgr->GetName(39, text));

    // Terminate also drops names that were set by hand.
    mgr->Terminate();
    EXPECT_FALSE(mgr->GetName(35, text));
}

// The size must cover the CP932 bytes and the closing zero. Five characters of two bytes make 10,
// so a size of 10 fails and 11 is the smallest that works; a name is not cut to fit.
TEST_F(NameMgrTest, BufferMustHoldTheWholeNameAndItsZero)
{
    ASSERT_TRUE(mgr->SetName(34, QStringLiteral("お気に入り"))); // 10 CP932 bytes
    char buffer[32];
    // The fill makes a stray write visible.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(mgr->GetName(34, buffer, 10));
    EXPECT_EQ(buffer[0], 'x'); // untouched on failure
    ASSERT_TRUE(mgr->GetName(34, buffer, 11));
    EXPECT_EQ(QByteArray(buffer), QByteArray("\x82\xa8\x8b\x43\x82\xc9\x93\xfc\x82\xe8"));
    EXPECT_EQ(buffer[10], '\0');

    // Name 34 exists, so these two failures come from the null buffer and the zero size alone.
    EXPECT_FALSE(mgr->GetName(34, nullptr, 11));
    EXPECT_FALSE(mgr->GetName(34, buffer, 0));
    EXPECT_FALSE(mgr->GetName(3, buffer, 32)); // never written
}

TEST_F(NameMgrTest, ReleaseStartsAfresh)
{
    ASSERT_TRUE(mgr->SetName(1, QStringLiteral("frontlite.exe")));
    TNameMgr::Release();
    QString text;
    EXPECT_FALSE(TNameMgr::Instance()->GetName(1, text));
}

} // namespace
