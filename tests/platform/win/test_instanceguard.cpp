/*
 * Checks that one copy of the program at a time can start, using lock files in a private folder. A
 * TInstanceGuard turns a mutex name and a marker name into two lock files, and Open succeeds only
 * if no other guard holds either of them. The tests place two guards on the same folder to play
 * two copies, and tell the reasons for a refusal apart by HasMutexHandle and MutexExisted. Close
 * releases what a guard holds, after which another can open.
 */
#include "platform/win/InstanceGuard.h"

#include "platform/win/PrivateFolder.h"
#include "tests/platform/msg/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace
{

class InstanceGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set; the folder is not created here, so the tests can see how the guard
        // makes it or put something else in its place.
        folder = dir.path() + QStringLiteral("/Vessar");
    }

    QTemporaryDir dir;
    QString folder;
    const QString mutexName = TInstanceGuard::MutexName(QStringLiteral("1"));
    const QString markerName = TInstanceGuard::MarkerName(QStringLiteral("1"));
};

TEST_F(InstanceGuardTest, NamesFollowTheEdition)
{
    // Editions 1 and 2 share their names and so shut each other out, while edition 4 has its own
    // pair and can run beside them.
    EXPECT_EQ(TInstanceGuard::MutexName(QStringLiteral("2")), QStringLiteral("Global\\FrontdeskMUT"));
    EXPECT_EQ(TInstanceGuard::MarkerName(QStringLiteral("2")), QStringLiteral("FrontdeskETC"));
    EXPECT_EQ(TInstanceGuard::MutexName(QStringLiteral("4")), QStringLiteral("Global\\FrontcoreMUT"));
    EXPECT_EQ(TInstanceGuard::MarkerName(QStringLiteral("4")), QStringLiteral("FrontcoreETC"));

    TInstanceGuard guard(folder);
    EXPECT_EQ(guard.LockFileFor(mutexName), folder + QStringLiteral("/FrontdeskMUT.lock"));
    EXPECT_EQ(guard.LockFileFor(markerName), folder + QStringLiteral("/FrontdeskETC.lock"));
    EXPECT_EQ(guard.LockFileFor(QStringLiteral("../x")), QString());
    EXPECT_EQ(guard.LockFileFor(QStringLiteral("Global\\a/b")), QString());
    EXPECT_EQ(guard.LockFileFor(QString()), QString());
}

TEST_F(InstanceGuardTest, SecondCopyIsRefused)
{
    TInstanceGuard first(folder);
    // Asking before any Open must work too, when the folder is not there yet.
    EXPECT_FALSE(first.RunningMarkerExists(markerName));
    ASSERT_TRUE(first.Open(mutexName, markerName));
    EXPECT_TRUE(first.HasMutexHandle());
    EXPECT_TRUE(first.HasMarker());

    // The folder is the user's own.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    TInstanceGuard second(folder);
    EXPECT_TRUE(second.RunningMarkerExists(markerName));
    // The mutex exists: refused with a mutex handle, so the start-up shows the running message.
    EXPECT_FALSE(second.Open(mutexName, markerName));
    EXPECT_TRUE(second.HasMutexHandle());
    EXPECT_TRUE(second.MutexExisted());
    EXPECT_FALSE(second.HasMarker());
    // The refused guard lets go of its mutex handle, so that the same object can try again below.
    second.Close();

    // Once the first copy has ended, a new one starts.
    first.Close();
    EXPECT_FALSE(second.RunningMarkerExists(markerName));
    EXPECT_TRUE(second.Open(mutexName, markerName));
}

TEST_F(InstanceGuardTest, MarkerHeldWithoutMutexStillRefuses)
{
    // A copy that is closing holds only its marker.
    TInstanceGuard closing(folder);
    // The other mutex name leaves the usual mutex free, so only the shared marker can cause the
    // refusal.
    ASSERT_TRUE(closing.Open(QStringLiteral("Global\\OtherMUT"), markerName));

    TInstanceGuard starting(folder);
    EXPECT_FALSE(starting.Open(mutexName, markerName));
    EXPECT_TRUE(starting.HasMutexHandle());
    // This is how the case differs from SecondCopyIsRefused: the mutex was new, and the marker
    // alone stopped the start.
    EXPECT_FALSE(starting.MutexExisted());
}

TEST_F(InstanceGuardTest, MarkerOfADeadCopyDoesNotBlock)
{
    // The folder must exist with the right permissions before the files are put in it, or Open
    // would fail for another reason. The files are there but nobody holds a lock on them, so it is
    // the lock that counts and not the file.
    ASSERT_TRUE(win::EnsurePrivateFolder(folder));
    for (const QString &name : { QStringLiteral("FrontdeskMUT.lock"), QStringLiteral("FrontdeskETC.lock") }) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TInstanceGuard guard(folder);
    EXPECT_FALSE(guard.RunningMarkerExists(markerName));
    EXPECT_TRUE(guard.Open(mutexName, markerName));
}

TEST_F(InstanceGuardTest, FolderOfAnotherKindIsNotUsed)
{
    // A symbolic link in place of the folder is refused: no mutex handle.
    ASSERT_TRUE(QFile::link(dir.path(), folder));
    // The link points to a real directory, so following it would succeed; the guard has to look at
    // the link itself.
    TInstanceGuard guard(folder);
    EXPECT_FALSE(guard.Open(mutexName, markerName));
    EXPECT_FALSE(guard.HasMutexHandle());
}

TEST_F(InstanceGuardTest, ProgramsStartedMeanwhileDoNotKeepTheLock)
{
    TInstanceGuard guard(folder);
    ASSERT_TRUE(guard.Open(mutexName, markerName));

    qint64 pid = 0;
    // Started while the locks are held, and still running after Close. If the child inherited the
    // open lock files, it could keep the locks alive and the next guard would be refused.
    ASSERT_TRUE(
        QProcess::startDetached(QStringLiteral("/bin/sleep"), { QStringLiteral("5") }, QString(), &pid));
    guard.Close();

    TInstanceGuard next(folder);
    EXPECT_FALSE(next.RunningMarkerExists(markerName));
    EXPECT_TRUE(next.Open(mutexName, markerName));
    // Ends the helper early. The check matters because kill with pid 0 would signal the test's
    // whole process group.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
}

TEST(TerminalServer, NeverAnotherSessionOfTheUser)
{
    EXPECT_FALSE(IsTerminalServer());
    EXPECT_NE(CheckSumUser(QStringLiteral("frontdesk.exe")), 2);
}

} // namespace
