/*
 * Exercises the settings store that keeps registry-style keys in INI files: the path a key maps
 * to, the defaults written for each edition, and the result codes of reads and writes. The fixture
 * points the settings root and XDG_DATA_HOME into a temporary folder before a test runs, and puts
 * both back afterwards. Values are read either as a QString or, with a buffer size, as CP932
 * bytes.
 */
#include "platform/managers/TRegMgr.h"

#include "tests/platform/msg/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace
{

// The keys of the two editions differ in one part only, which is enough to give each its own file.
const QString proKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro\\Registration");
const QString liteKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontlite\\Registration");

// Gives the permission bits, or 0 if the path cannot be examined; 0 matches none of the modes
// expected below, so a missing file fails the check.
mode_t modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // The mask removes the file type: 0100600 for a regular file becomes 0600.
    return st.st_mode & 0777;
}

class RegMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        TRegMgr::SetConfigRoot(dir.path() + QStringLiteral("/config"));
        // Kept for TearDown. qgetenv does not tell an unset variable from an empty one, so both
        // end up unset again.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    }
    void TearDown() override
    {
        TRegMgr::SetConfigRoot(QString());
        if (savedDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
    }

    // Returns the value and, if rc is given, the result code. A caller that has to tell an empty
    // value from a missing one must pass rc.
    QString read(const QString &key, const QString &name, int *rc = nullptr)
    {
        QString value;
        const int r = reg.GetString(key, name, value);
        if (rc)
            *rc = r;
        return value;
    }

    QTemporaryDir dir;
    QByteArray savedDataHome;
    TRegMgr reg;
};

// The leading HKEY_LOCAL_MACHINE\Software is matched in any letter case and dropped; the parts
// after it become folders and the last one the .ini file. Another root, a ".." part, a slash
// inside a part, an empty part or nothing after the prefix gives an empty path.
TEST_F(RegMgrTest, KeysMapToSettingsFiles)
{
    const QString root = dir.path() + QStringLiteral("/config");
    struct Case {
        QString key;
        QString file;
    };
    // clang-format off
    const Case cases[] = {
        {proKey,  root + QStringLiteral("/Vessar/Frontpro/Registration.ini")},
        {liteKey, root + QStringLiteral("/Vessar/Frontlite/Registration.ini")},
        {QStringLiteral("hkey_local_machine\\software\\Vessar\\Frontpro\\Condition"),
                  root + QStringLiteral("/Vessar/Frontpro/Condition.ini")},
        {QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\fpx14\\Registration"),
                  root + QStringLiteral("/Vessar/fpx14/Registration.ini")},
        {QStringLiteral("HKEY_CURRENT_USER\\Software\\Vessar\\Frontpro"), QString()},
        {QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\..\\..\\etc"), QString()},
        {QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\a/b"), QString()},
        {QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\\\x"), QString()},
        {QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\"), QString()},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(TRegMgr::FileForKey(c.key), c.file);
    }
}

TEST_F(RegMgrTest, FirstStartWritesTheEditionDefaults)
{
    int rc = 0;
    // Before the defaults are written there is no file for the key, and that reads as NotFound.
    read(proKey, QStringLiteral("InstallFolder"), &rc);
    EXPECT_EQ(rc, TRegMgr::NotFound);

    const TRegDefaults defaults = TRegDefaults::ForEdition(QStringLiteral("Frontpro"));
    ASSERT_EQ(TRegMgr::EnsureDefaults(proKey, defaults), TRegMgr::Ok);

    // Both expected folders end in a slash, since the stored values do.
    const QString install = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString data = dir.path() + QStringLiteral("/data/Vessar/Frontpro/");
    struct Case {
        const char *name;
        QString value;
    };
    // clang-format off
    const Case cases[] = {
        {"InstallFolder",     install},
        {"DataPath",          data},
        {"ManageDb",          QStringLiteral("FrontMng")},
        {"Server",            QString()},
        {"PackageName",       QStringLiteral("販売管理")},
        {"PackageSubType",    QString()},
        {"AutoBackupExecute", QStringLiteral("Execute")},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Server and PackageSubType are empty by default and still read with Ok: an empty default
        // is written to the file and differs from a missing value.
        EXPECT_EQ(read(proKey, QLatin1String(c.name), &rc), c.value);
        EXPECT_EQ(rc, TRegMgr::Ok);
    }
    // Only the presence of a version is checked, not its text.
    EXPECT_FALSE(read(proKey, QStringLiteral("Version")).isEmpty());

    // Private: the settings file, its folder and the data folder.
    EXPECT_EQ(modeOf(TRegMgr::FileForKey(proKey)), 0600u);
    EXPECT_EQ(modeOf(dir.path() + QStringLiteral("/config/Vessar/Frontpro")), 0700u);
    // The data folder exists by now, so EnsureDefaults creates it as well as storing its path.
    EXPECT_EQ(modeOf(data), 0700u);

    // A value the installation changed is never put back.
    ASSERT_EQ(reg.SetString(proKey, QStringLiteral("ManageDb"), QStringLiteral("OtherMng")), TRegMgr::Ok);
    // The second run may only fill in what is missing; ManageDb is present and has to keep its new
    // text.
    ASSERT_EQ(TRegMgr::EnsureDefaults(proKey, defaults), TRegMgr::Ok);
    EXPECT_EQ(read(proKey, QStringLiteral("ManageDb")), QStringLiteral("OtherMng"));

    // The other edition has its own file.
    EXPECT_EQ(read(liteKey, QStringLiteral("ManageDb"), &rc), QString());
    EXPECT_EQ(rc, TRegMgr::NotFound);
    ASSERT_EQ(
        TRegMgr::EnsureDefaults(liteKey, TRegDefaults::ForEdition(QStringLiteral("Frontlite"))), TRegMgr::Ok);
    EXPECT_EQ(read(liteKey, QStringLiteral("PackageName")), QStringLiteral("販売管理 lite"));
    EXPECT_EQ(
        read(liteKey, QStringLiteral("DataPath")), dir.path() + QStringLiteral("/data/Vessar/Frontlite/"));
}

TEST_F(RegMgrTest, ReadsFailWhenMissingOrTooLong)
{
    ASSERT_EQ(reg.SetString(proKey, QStringLiteral("PackageName"), QStringLiteral("販売管理")), TRegMgr::Ok);
    int rc = 0;
    // Here the key's file exists and lacks the value, while in the next read the file itself is
    // missing. Both give NotFound.
    read(proKey, QStringLiteral("DataPath"), &rc);
    EXPECT_EQ(rc, TRegMgr::NotFound);
    read(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\fpx14\\Registration"),
        QStringLiteral("PackageName"), &rc);
    EXPECT_EQ(rc, TRegMgr::NotFound);
    // A blank is not allowed in a value's name, and that is reported apart from a value that is
    // not there.
    read(proKey, QStringLiteral("Bad Name"), &rc);
    EXPECT_EQ(rc, TRegMgr::InvalidParameter);

    // "販売管理" is 8 CP932 bytes: 9 with the zero.
    char buffer[16];
    // MoreData tells the caller that the value exists but the buffer is too small. Size 9 is the
    // smallest that succeeds.
    EXPECT_EQ(reg.GetString(proKey, QStringLiteral("PackageName"), 8, buffer), TRegMgr::MoreData);
    ASSERT_EQ(reg.GetString(proKey, QStringLiteral("PackageName"), 9, buffer), TRegMgr::Ok);
    EXPECT_EQ(std::strlen(buffer), 8u);
    EXPECT_EQ(QByteArray(buffer), QByteArray("\x94\xcc\x94\x84\x8a\xc7\x97\x9d"));
    // A size of 0 counts as a wrong argument and not as a buffer that is too small.
    EXPECT_EQ(reg.GetString(proKey, QStringLiteral("PackageName"), 0, buffer), TRegMgr::InvalidParameter);
    EXPECT_EQ(
        reg.SetString(QStringLiteral("HKEY_CLASSES_ROOT\\HTTP"), QStringLiteral("x"), QStringLiteral("y")),
        TRegMgr::InvalidParameter);
}

TEST_F(RegMgrTest, HandWrittenValuesReadBackWhole)
{
    const QString file = TRegMgr::FileForKey(proKey);
    // Nothing has been stored through TRegMgr in this test, so the folder of the settings file has
    // to be made by hand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds two backslashes, which read back as one. The comma does not end the value,
    // but the blank after it is dropped: "srv01\\SQL2019, 1433" gives "srv01\SQL2019,1433". The
    // blank inside the path stays.
    f.write("[General]\nServer=srv01\\\\SQL2019, 1433\nBackGroundBmp=/opt/pics/a b.bmp\n");
    // Closing writes out the buffered text before the store reads the file.
    f.close();
    EXPECT_EQ(read(proKey, QStringLiteral("Server")), QStringLiteral("srv01\\SQL2019,1433"));
    EXPECT_EQ(read(proKey, QStringLiteral("BackGroundBmp")), QStringLiteral("/opt/pics/a b.bmp"));
}

} // namespace
