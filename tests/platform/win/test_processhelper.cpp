/*
 * Checks program lookup and launching against a temporary install folder filled with small shell
 * scripts. The fixture writes the scripts, each test builds a helper on a folder path, and the
 * outcome is read from what comes back or is left behind: a resolved path, an exit code, the error
 * text or an args.txt file. The scripts start with #!/bin/sh, so the tests that run them need a
 * system that can execute such files, even though several program names are given in Windows
 * style.
 */
#include "platform/win/ProcessHelper.h"

#include "tests/platform/msg/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class ProcessHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        // The trailing slash is needed: file names are appended to this string directly.
        install = dir.path() + QStringLiteral("/install/");
        ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("tools")));
        // Writes each argument on a line of its own into args.txt of its working folder.
        writeProgram(QStringLiteral("exittask"),
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\nexit 3\n");
        writeProgram(QStringLiteral("tools/fmdsgn15"), "#!/bin/sh\nexit 0\n");
        QFile plain(install + QStringLiteral("readme.txt"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }

    void writeProgram(const QString &name, const char *script)
    {
        QFile f(install + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        // Without the execute permission the script could not be started. readme.txt is created
        // without this step and so serves as the file that is no program.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir dir;
    QString install;
};

TEST_F(ProcessHelperTest, ResolvesOnlyInstalledProgramsInsideTheInstallFolder)
{
    const TProcessHelper helper(install);
    const QString exittask = QFileInfo(install + QStringLiteral("exittask")).absoluteFilePath();
    // An empty expected value means refusal. "Tools\FmDsgn15.exe" has to become tools/fmdsgn15,
    // with the separator turned, the suffix dropped and lower case applied, while
    // "tools/../exittask" is refused although it would lead to an installed program.
    struct Case {
        const char *name;
        QString expected;
    };
    // clang-format off
    const Case cases[] = {
        {"Exittask.exe",        exittask},
        {"exittask",            exittask},
        {"Tools\\FmDsgn15.exe", QFileInfo(install + QStringLiteral("tools/fmdsgn15")).absoluteFilePath()},
        {"Tools\\FmDsgn15",     QString()},   // without ".exe" the name is taken as given
        {"Dbpurge15.exe",       QString()},   // not installed
        {"readme.txt",          QString()},   // not a program
        {"../install/exittask", QString()},
        {"tools/../exittask",   QString()},
        {"/bin/sh",             QString()},
        {"C:\\Windows\\notepad.exe", QString()},
        {"exittask;rm -rf x",   QString()},
        {"-rf",                 QString()},
        {"",                    QString()},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(helper.Resolve(QString::fromUtf8(c.name)), c.expected);
    }
    // A helper built on a relative folder has to resolve nothing, not even a plain name.
    EXPECT_EQ(
        TProcessHelper(QStringLiteral("relative/folder")).Resolve(QStringLiteral("exittask")), QString());
}

TEST_F(ProcessHelperTest, ArgumentsReachTheProgramAsTheyAre)
{
    const TProcessHelper helper(install);
    // Had a shell parsed these, "two words" would be split, a file named pwned would appear or
    // args.txt would be removed.
    const QStringList args { QStringLiteral("-e:frontdesk.exe"), QStringLiteral("two words"),
        QStringLiteral("$(touch pwned)"), QStringLiteral("; rm -f args.txt"), QStringLiteral("東京") };
    int exitCode = -1;
    // The script writes to its current folder, so finding args.txt under dir.path() also proves
    // that the last argument set the working folder.
    ASSERT_TRUE(helper.Run(QStringLiteral("Exittask.exe"), args, 10000, &exitCode, dir.path()));
    EXPECT_EQ(exitCode, 3);

    QFile out(dir.path() + QStringLiteral("/args.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The script ends each argument with a newline, hence the one added after the join.
    EXPECT_EQ(QString::fromUtf8(out.readAll()), args.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/pwned")));
}

TEST_F(ProcessHelperTest, GivenEnvironmentOnlyAndTheErrorOutputKept)
{
    writeProgram(QStringLiteral("tool"),
        "#!/bin/sh\necho out\necho \"pass=$PGPASSFILE inherited=${FDK_T_INHERITED:-none}\" >&2\nexit 4\n");
    // Set in the test's own process: if the child inherited it, the script would print
    // inherited=yes instead of none.
    qputenv("FDK_T_INHERITED", "yes");
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/run/user/pass"));
    const TProcessHelper helper(install);
    int exitCode = -1;
    QByteArray errors;
    ASSERT_TRUE(helper.Run(QStringLiteral("tool"), {}, env, 10000, &exitCode, &errors));
    qunsetenv("FDK_T_INHERITED");
    EXPECT_EQ(4, exitCode);
    // The script's "out" line goes to standard output and must not show up here.
    EXPECT_EQ(QByteArray("pass=/run/user/pass inherited=none\n"), errors);
    EXPECT_FALSE(helper.Run(QStringLiteral("Renewrun.exe"), {}, env, 10000, &exitCode, &errors));
}

TEST_F(ProcessHelperTest, NotInstalledIsFailure)
{
    const TProcessHelper helper(install);
    qint64 pid = 0;
    EXPECT_FALSE(helper.StartDetached(QStringLiteral("Dbpurge15.exe"), {}, QString(), &pid));
    EXPECT_FALSE(helper.Run(QStringLiteral("Renewrun.exe"), {}));
}

TEST_F(ProcessHelperTest, DetachedStartRunsInTheInstallFolder)
{
    const TProcessHelper helper(install);
    qint64 pid = 0;
    ASSERT_TRUE(
        helper.StartDetached(QStringLiteral("Exittask.exe"), { QStringLiteral("-e:x") }, QString(), &pid));
    EXPECT_GT(pid, 0);
    // A detached start gives no exit to wait for, so the test polls for the file the script
    // writes. Its place shows that an empty working folder argument meant the install folder.
    EXPECT_TRUE(fdktest::SpinUntil([&] { return QFile::exists(install + QStringLiteral("args.txt")); }));
}

} // namespace
