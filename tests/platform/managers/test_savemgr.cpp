/*
 * Exercises a store of numbered binary blocks that share one text file. Open sets the path and
 * checks a file that is already there, the first Save creates a missing one, and later loads and
 * saves look at the file again, so changes made by others are noticed. The fixture gives each test
 * its own path in a temporary folder and a released manager; its helpers save zero-padded texts
 * and return the raw file for comparison.
 */
#include "platform/managers/TSaveMgr.h"

#include "tests/platform/msg/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace
{

class SaveMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + QStringLiteral("/LocalEnv.frontpro");
        TSaveMgr::Release();
        mgr = TSaveMgr::Instance();
    }
    void TearDown() override { TSaveMgr::Release(); }

    // Saves a text as a fixed-size block filled up with zeros: "ON" in 260 bytes is two letters
    // and 258 zeros. A text of size bytes or more is cut to fit and then has no closing zero.
    int saveText(int slot, int size, const QByteArray &text)
    {
        QByteArray block(size, '\0');
        std::memcpy(block.data(), text.constData(), size_t(qMin<qsizetype>(text.size(), size)));
        return mgr->Save(slot, size, block.constData());
    }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray fileBytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
    TSaveMgr *mgr = nullptr;
};

TEST_F(SaveMgrTest, SlotsRoundTrip)
{
    ASSERT_EQ(mgr->Open(path), TSaveMgr::Ok);
    EXPECT_FALSE(QFile::exists(path)); // created by the first save

    // The zeros between the values and the 0xff byte show that a block is stored by its size and
    // not as a string. The elements not listed are zero.
    const char binary[22] = { 1, 0, 0, 2, '\xff', 0, 'A' };
    ASSERT_EQ(mgr->Save(5, sizeof(binary), binary), TSaveMgr::Ok);
    ASSERT_EQ(saveText(30, 260, "SRV01\\SQLEXPRESS"), TSaveMgr::Ok);
    ASSERT_EQ(saveText(32, 260, "ON"), TSaveMgr::Ok);
    const char off = 0;
    ASSERT_EQ(mgr->Save(50, 1, &off), TSaveMgr::Ok);
    ASSERT_EQ(saveText(32, 260, "OFF"), TSaveMgr::Ok); // replaced
    // Closing and opening again makes the loads below depend on what is in the file.
    mgr->Close();

    ASSERT_EQ(mgr->Open(path), TSaveMgr::Ok);
    char block5[22];
    ASSERT_EQ(mgr->Load(5, sizeof(block5), block5), TSaveMgr::Ok);
    EXPECT_EQ(std::memcmp(block5, binary, sizeof(binary)), 0);
    char text[260];
    ASSERT_EQ(mgr->Load(30, sizeof(text), text), TSaveMgr::Ok);
    EXPECT_STREQ(text, "SRV01\\SQLEXPRESS");
    ASSERT_EQ(mgr->Load(32, sizeof(text), text), TSaveMgr::Ok);
    EXPECT_STREQ(text, "OFF");
    // Starts as something other than 0, so that the loaded zero can be told from an untouched
    // variable.
    char one = 'x';
    ASSERT_EQ(mgr->Load(50, 1, &one), TSaveMgr::Ok);
    EXPECT_EQ(one, 0);
}

// The size saved and the size asked for may differ, and both cases return Ok. Four bytes loaded
// into 8 give ABCD and four zeros; loaded into 2 they give AB. The cut is not reported, so the
// caller has to know how much room it needs.
TEST_F(SaveMgrTest, LoadFitsTheCallersBlock)
{
    ASSERT_EQ(mgr->Open(path), TSaveMgr::Ok);
    ASSERT_EQ(mgr->Save(6, 4, "ABCD"), TSaveMgr::Ok);

    char big[8];
    std::memset(big, 'x', sizeof(big));
    ASSERT_EQ(mgr->Load(6, sizeof(big), big), TSaveMgr::Ok);
    EXPECT_EQ(QByteArray(big, 8), QByteArray("ABCD\0\0\0\0", 8));

    char small[2];
    ASSERT_EQ(mgr->Load(6, sizeof(small), small), TSaveMgr::Ok);
    EXPECT_EQ(QByteArray(small, 2), QByteArray("AB"));
}

TEST_F(SaveMgrTest, FailuresAreReported)
{
    char block[4];
    EXPECT_EQ(mgr->Load(1, 4, block), TSaveMgr::NotOpen);
    EXPECT_EQ(mgr->Save(1, 4, "abcd"), TSaveMgr::NotOpen);
    EXPECT_EQ(mgr->Open(QStringLiteral("relative/LocalEnv")), TSaveMgr::BadArgument);

    ASSERT_EQ(mgr->Open(path), TSaveMgr::Ok);
    // NoSlot stands for a file that does not exist yet as well as for a file without that slot.
    EXPECT_EQ(mgr->Load(23, 4, block), TSaveMgr::NoSlot); // no file yet
    ASSERT_EQ(mgr->Save(1, 4, "abcd"), TSaveMgr::Ok);
    EXPECT_EQ(mgr->Load(23, 4, block), TSaveMgr::NoSlot);
    EXPECT_EQ(mgr->Load(-1, 4, block), TSaveMgr::BadArgument);
    EXPECT_EQ(mgr->Load(1, 0, block), TSaveMgr::BadArgument);
    EXPECT_EQ(mgr->Load(1, 4, nullptr), TSaveMgr::BadArgument);
    EXPECT_EQ(mgr->Save(TSaveMgr::MaxSlot + 1, 4, "abcd"), TSaveMgr::BadArgument);

    // A folder that does not exist cannot take the file.
    ASSERT_EQ(mgr->Open(dir.path() + QStringLiteral("/missing/LocalEnv")), TSaveMgr::Ok);
    // Open succeeded because the file need not exist; the missing folder shows only when the first
    // Save tries to write.
    EXPECT_EQ(mgr->Save(1, 4, "abcd"), TSaveMgr::WriteFailed);
}

TEST_F(SaveMgrTest, FileIsPrivateAndWrittenWhole)
{
    ASSERT_EQ(mgr->Open(path), TSaveMgr::Ok);
    ASSERT_EQ(saveText(30, 260, "server"), TSaveMgr::Ok);

    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("LocalEnv.frontpro") });
    // A marker line comes first, then one line for each slot with its number, a tab and the data
    // in base64.
    EXPECT_TRUE(fileBytes().startsWith("FDK-LOCALENV 1\n30\t"));
}

TEST_F(SaveMgrTest, ForeignFileIsNeverOverwritten)
{
    {
        // The inner scope closes the file, so that its bytes are on disk before the manager looks
        // at it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\nserver=abc\n");
    }
    // Without the marker line the file is taken as foreign. Open then leaves the manager closed,
    // which is why the Save after it reports NotOpen.
    EXPECT_EQ(mgr->Open(path), TSaveMgr::BadFile);
    EXPECT_EQ(mgr->Save(30, 4, "abcd"), TSaveMgr::NotOpen);
    EXPECT_EQ(fileBytes(), QByteArray("[Settings]\nserver=abc\n"));

    // A file damaged after it was opened is not written over either.
    QFile::remove(path);
    ASSERT_EQ(mgr->Open(path), TSaveMgr::Ok);
    ASSERT_EQ(mgr->Save(1, 2, "ab"), TSaveMgr::Ok);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("2\tnot base64!\n");
    }
    const QByteArray damaged = fileBytes();
    char block[2];
    // The line of slot 1 is intact, yet the load fails, because one bad line makes the whole file
    // count as damaged. Saving is refused as well, as rewriting the file would lose what the bad
    // line held.
    EXPECT_EQ(mgr->Load(1, 2, block), TSaveMgr::BadFile);
    EXPECT_EQ(mgr->Save(3, 2, "cd"), TSaveMgr::BadFile);
    EXPECT_EQ(fileBytes(), damaged);
}

TEST_F(SaveMgrTest, SlotsSavedMeanwhileByAnotherProgramStay)
{
    ASSERT_EQ(mgr->Open(path), TSaveMgr::Ok);
    ASSERT_EQ(mgr->Save(23, 5, "FALSE"), TSaveMgr::Ok);
    {
        // Another program adds slot 29 ("FrontMng") to the same file.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("29\t" + QByteArray("FrontMng").toBase64() + "\n");
    }
    // This Save has to read the file again before it writes; working from the slots it knew
    // earlier, it would drop slot 29.
    ASSERT_EQ(mgr->Save(23, 4, "TRUE"), TSaveMgr::Ok);
    // FrontMng fills all 8 loaded bytes, so the ninth stays zero and ends the string.
    char block[9] = {};
    ASSERT_EQ(mgr->Load(29, 8, block), TSaveMgr::Ok);
    EXPECT_STREQ(block, "FrontMng");
    // The slot now holds 4 bytes, and the load fills the other 4 with zeros, so nothing of
    // FrontMng or of the longer FALSE is left.
    ASSERT_EQ(mgr->Load(23, 8, block), TSaveMgr::Ok);
    EXPECT_STREQ(block, "TRUE");
}

} // namespace
