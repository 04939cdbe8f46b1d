/*
 * Checks the window placement store by writing records through the manager, dropping it and
 * reading them back with a fresh one. The manager is a shared instance, so Release() followed by
 * Instance() stands for a restart, and only what reached the JSON file survives. A session calls
 * InitProc() and ReadChildWndInf() first, then changes child records in memory with
 * SetChildWndInf() and saves them with WriteChildWndInf(). Reading goes in two steps: a search
 * makes a selection, and GetChildWndInf() copies it out.
 */
#include "platform/managers/TWndInfMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

// Each test gets its own temporary folder, and the store path, which is static in the manager, is
// pointed into it and reset afterwards.
class WndInfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The old instance goes before the path changes, so the manager a test creates finds the
        // new path already set.
        TWndInfMgr::Release();
        TWndInfMgr::setStoreFile(file());
    }

    void TearDown() override
    {
        TWndInfMgr::Release();
        TWndInfMgr::setStoreFile(QString());
    }

    // The two folders do not exist in a new temporary directory, so the first write has to create
    // them. The mode checks in the first test depend on that.
    QString file() const { return m_dir.filePath(QStringLiteral("conf/Vessar/WndInf.json")); }

    // A new start of the program: a fresh manager for the company and user.
    static TWndInfMgr *start(int company = 1, int user = 7)
    {
        TWndInfMgr::Release();
        TWndInfMgr *m = TWndInfMgr::Instance();
        // EXPECT is used because the ASSERT macros only work in functions that return void.
        EXPECT_EQ(m->InitProc(company, user), 1);
        EXPECT_EQ(m->ReadChildWndInf(), 1);
        return m;
    }

    // Top is left + 1 and the width differs from the height, so swapped fields would show up in a
    // comparison.
    static STCHILDWND_POSINF child(const QString &code, int order, int active, int left, int state = 0)
    {
        STCHILDWND_POSINF r;
        r.iUserCd = 7;
        r.cSyoriCd = code;
        r.iOrder = qint16(order);
        r.iActive = qint16(active);
        r.iLeft = left;
        r.iTop = left + 1;
        r.iWidth = 640;
        r.iHeight = 480;
        r.iWndState = qint16(state);
        return r;
    }

    // Returns the codes in the order the manager would reopen them, or an empty list when the
    // search finds nothing. It also leaves that selection in the manager, which a later
    // GetChildWndInf() can still read.
    static QStringList reopenCodes(TWndInfMgr *m)
    {
        int count = -1;
        QStringList codes;
        if (m->SearchChildWndInf(count) != 1)
            return codes;
        QList<STCHILDWND_POSINF> recs;
        EXPECT_EQ(m->GetChildWndInf(recs, count), 1);
        for (const STCHILDWND_POSINF &r : recs)
            codes << r.cSyoriCd;
        return codes;
    }

    QTemporaryDir m_dir;
};

TEST_F(WndInfTest, MainPlacementPerCompanyAndUser)
{
    TWndInfMgr *m = start();
    STMAINWND_POSINF rec;
    EXPECT_EQ(m->ReadMainWndInf(rec), 0); // nothing stored yet
    // A negative left edge is a valid placement, as on a monitor to the left of the main one, and
    // must come back unchanged.
    rec.iLeft = -20;
    rec.iTop = 30;
    rec.iWidth = 1024;
    rec.iHeight = 700;
    rec.iWndState = 2;
    ASSERT_EQ(m->WriteMainWndInf(rec), 1);

    m = start();
    STMAINWND_POSINF back;
    ASSERT_EQ(m->ReadMainWndInf(back), 1);
    EXPECT_EQ(back.iLeft, -20);
    EXPECT_EQ(back.iTop, 30);
    EXPECT_EQ(back.iWidth, 1024);
    EXPECT_EQ(back.iHeight, 700);
    EXPECT_EQ(back.iWndState, 2);

    // Company and user are changed one at a time, so both have to be part of the key.
    EXPECT_EQ(start(2, 7)->ReadMainWndInf(back), 0);
    EXPECT_EQ(start(1, 8)->ReadMainWndInf(back), 0);
    // Private to the user.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // So is every folder made for it.
    for (const QString &folder :
        { m_dir.filePath(QStringLiteral("conf")), QFileInfo(file()).absolutePath() }) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST_F(WndInfTest, ChildRecordsRoundTripAndReopenInClosingOrder)
{
    TWndInfMgr *m = start();
    ASSERT_EQ(m->SetChildWndInf(child(QStringLiteral("L020"), 0, 0, 5)), 1); // closed in normal work
    // Order 2 is stored before order 1, so the reopening list can only come out right if it is
    // sorted by order and not by insertion.
    ASSERT_EQ(m->SetChildWndInf(child(QStringLiteral("D010"), 2, 1, 50, 2)), 1);
    ASSERT_EQ(m->SetChildWndInf(child(QStringLiteral("D040"), 1, 0, 10)), 1);
    ASSERT_EQ(m->WriteChildWndInf(), 1);
    EXPECT_EQ(m->TermProc(), 1);

    m = start();
    // L020 has order 0, which keeps it out of the reopening list though its placement is saved.
    EXPECT_EQ(reopenCodes(m), (QStringList { QStringLiteral("D040"), QStringLiteral("D010") }));
    // The record of one code, for the placement of a new window.
    ASSERT_EQ(m->SearchChildWndInf(QStringLiteral("D010"), 0), 1);
    STCHILDWND_POSINF rec;
    ASSERT_EQ(m->GetChildWndInf(&rec, 1), 1);
    EXPECT_EQ(rec.cSyoriCd, QStringLiteral("D010"));
    EXPECT_EQ(rec.iUserCd, 7);
    EXPECT_EQ(rec.iOrder, 2);
    EXPECT_EQ(rec.iActive, 1);
    EXPECT_EQ(rec.iLeft, 50);
    EXPECT_EQ(rec.iTop, 51);
    EXPECT_EQ(rec.iWidth, 640);
    EXPECT_EQ(rec.iHeight, 480);
    EXPECT_EQ(rec.iWndState, 2);
    // The count asked for must match the size of the selection. Asking for two when one is held
    // fails.
    EXPECT_EQ(m->GetChildWndInf(&rec, 2), 0); // the selection holds one
    EXPECT_EQ(m->SearchChildWndInf(QStringLiteral("L020"), 0), 1);
    EXPECT_EQ(m->SearchChildWndInf(QStringLiteral("D090"), 0), 0);
    // A search that finds nothing also drops the earlier selection, so L020 can no longer be
    // fetched.
    EXPECT_EQ(m->GetChildWndInf(&rec, 1), 0);
    // Another user of the company has none.
    EXPECT_EQ(start(1, 8)->SearchChildWndInf(QStringLiteral("D010"), 0), 0);
}

TEST_F(WndInfTest, OrdersHoldForOneStartOnly)
{
    TWndInfMgr *m = start();
    ASSERT_EQ(m->SetChildWndInf(child(QStringLiteral("D040"), 1, 0, 10)), 1);
    ASSERT_EQ(m->SetChildWndInf(child(QStringLiteral("D090"), 2, 0, 20)), 1);
    ASSERT_EQ(m->WriteChildWndInf(), 1);

    // Next session: only D090 is reopened and closed again at the exit.
    m = start();
    // Both orders from the last session are still readable before the first write of this one.
    ASSERT_EQ(reopenCodes(m).size(), 2);
    ASSERT_EQ(m->SetChildWndInf(child(QStringLiteral("D090"), 1, 1, 22)), 1);
    ASSERT_EQ(m->WriteChildWndInf(), 1);

    m = start();
    // The write of the second session set D040, which was not stored again, from order 1 to 0.
    // Otherwise it would be reopened at each start from then on.
    EXPECT_EQ(reopenCodes(m), QStringList { QStringLiteral("D090") });
    // D040 keeps its placement for the next opening.
    ASSERT_EQ(m->SearchChildWndInf(QStringLiteral("D040"), 0), 1);
    STCHILDWND_POSINF rec;
    ASSERT_EQ(m->GetChildWndInf(&rec, 1), 1);
    EXPECT_EQ(rec.iLeft, 10);
    EXPECT_EQ(rec.iOrder, 0);
}

TEST_F(WndInfTest, DamagedOrForeignDataIsRefused)
{
    TWndInfMgr *m = start();
    EXPECT_EQ(m->SetChildWndInf(child(QString(), 1, 0, 0)), 0);
    EXPECT_EQ(m->SetChildWndInf(child(QStringLiteral("../x"), 1, 0, 0)), 0);
    // A code of 31 letters is refused for its length alone, since the letter itself is allowed.
    EXPECT_EQ(m->SetChildWndInf(child(QString(31, u'D'), 1, 0, 0)), 0);
    EXPECT_FALSE(m->CheckRestorSaveWnd(QStringLiteral("D040;")));
    EXPECT_TRUE(m->CheckRestorSaveWnd(QStringLiteral("D040")));

    QFile f(file());
    // Nothing has been written yet in this test, so the folder has to be made by hand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).absolutePath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text is valid JSON with bad values. The number under "main" counts as no record and the
    // entry coded "<bad>" is dropped, while the D040 entry is kept with its numbers forced into
    // range: state 9 becomes 2 and left 1e300 becomes 2147483647, the largest int.
    f.write("{\"sets\": {\"1/7\": {\"main\": 5, \"children\": [{\"code\": \"<bad>\", \"order\": 1},"
            " {\"code\": \"D040\", \"order\": 3, \"state\": 9, \"left\": 1e300}]}}}");
    f.close();
    m = start();
    STMAINWND_POSINF main;
    EXPECT_EQ(m->ReadMainWndInf(main), 0);
    EXPECT_EQ(reopenCodes(m), QStringList { QStringLiteral("D040") });
    STCHILDWND_POSINF rec;
    // No new search is needed, because reopenCodes() left D040 selected.
    ASSERT_EQ(m->GetChildWndInf(&rec, 1), 1);
    EXPECT_EQ(rec.iWndState, 2);
    EXPECT_EQ(rec.iLeft, 2147483647);

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not json at all");
    f.close();
    // start() expects ReadChildWndInf() to return 1 here too: an unreadable file counts as an
    // empty store, not as a failure.
    m = start();
    EXPECT_EQ(m->ReadMainWndInf(main), 0);
    int count = -1;
    EXPECT_EQ(m->SearchChildWndInf(count), 0);
    // The count is set even when nothing is found. It started at -1, so 0 proves the write.
    EXPECT_EQ(count, 0);
}

TEST_F(WndInfTest, NothingWithoutInitProc)
{
    TWndInfMgr *m = TWndInfMgr::Instance();
    STMAINWND_POSINF rec;
    EXPECT_EQ(m->ReadMainWndInf(rec), 0);
    EXPECT_EQ(m->WriteMainWndInf(rec), 0);
    EXPECT_EQ(m->ReadChildWndInf(), 0);
    EXPECT_EQ(m->SetChildWndInf(child(QStringLiteral("D040"), 1, 0, 0)), 0);
    // The refused write must not leave a file behind either.
    EXPECT_FALSE(QFile::exists(file()));
}

} // namespace
