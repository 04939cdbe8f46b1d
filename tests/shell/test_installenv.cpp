/*
 * Checks what the program sets up for its user before it works: the name table of the edition,
 * private folders, files copied from the install folder, the stored server name and the package
 * names. Most tests store a setting or a file, call one function of the environment and read the
 * outcome back through the name manager, the settings or the file modes. The name manager is a
 * single shared object, so tests that fill it with other rows clear it first. Folder tests work
 * below the test's own folder, reached through path().
 */
#include "ShellTestEnv.h"

#include "base/Cp932.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace
{

// One cell of the name table: the edition, the index in its row and the text expected there.
struct NameCase {
    const char *name;
    const char *edition;
    int index;
    const char *expected; // nullptr: not written; "@user"/"@data"/"@common" + tail: below the test folders
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

// clang-format off
const NameCase nameCases[] = {
    // The full edition writes only the LAN marker and the folders; the rest is the manager's own row.
    {"FPX_0",  "_FPX", 0,  "1"},
    {"FPX_1",  "_FPX", 1,  "frontdesk.exe"},
    {"FPX_5",  "_FPX", 5,  "HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro\\Registration"},
    {"FPX_8",  "_FPX", 8,  "LocalEnv.frontpro"},
    {"FPX_20", "_FPX", 20, nullptr},
    {"FPX_35", "_FPX", 35, "@user" "Vessar/Frontpro/"},
    {"FPX_36", "_FPX", 36, "@data" "Vessar/Frontpro/"},
    {"FPX_38", "_FPX", 38, "@common" "Vessar Shared/Common/"},
    // The sales-only edition writes its whole row.
    {"FLT_0",  "_FLT", 0,  "2"},
    {"FLT_1",  "_FLT", 1,  "frontlite.exe"},
    {"FLT_2",  "_FLT", 2,  "frontlite"},
    {"FLT_3",  "_FLT", 3,  "HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontlite"},
    {"FLT_4",  "_FLT", 4,  "HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontlite\\Condition"},
    {"FLT_5",  "_FLT", 5,  "HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontlite\\Registration"},
    {"FLT_6",  "_FLT", 6,  "QFrontliteMNG_DATA.MDL"},
    {"FLT_7",  "_FLT", 7,  "QFrontliteMDL_DATA.MDL"},
    {"FLT_8",  "_FLT", 8,  "LocalEnv.frontlite"},
    {"FLT_9",  "_FLT", 9,  nullptr},
    {"FLT_10", "_FLT", 10, "fmdsgn15.exe"},
    {"FLT_11", "_FLT", 11, "vessaraux"},
    {"FLT_12", "_FLT", 12, "L1"},
    {"FLT_20", "_FLT", 20, nullptr},
    {"FLT_30", "_FLT", 30, "Ltextio.exe"},
    {"FLT_31", "_FLT", 31, "13"},
    {"FLT_32", "_FLT", 32, "7"},
    {"FLT_33", "_FLT", 33, "Frontpro.chm"},
    {"FLT_34", "_FLT", 34, "お気に入り"},
    {"FLT_35", "_FLT", 35, "@user" "Vessar/Frontlite/"},
    {"FLT_36", "_FLT", 36, "@data" "Vessar/Frontlite/"},
    {"FLT_37", "_FLT", 37, "ヴェッサ共有"},
    {"FLT_38", "_FLT", 38, "@common" "Vessar Shared/Common/"},
    // The rows of the other editions of the table.
    {"FCR_0",  "_FCR", 0,  "4"},
    {"FCR_2",  "_FCR", 2,  "frontcore"},
    {"FCR_33", "_FCR", 33, "Frontcore.chm"},
    {"FQX_2",  "_FQX", 2,  "frontedge"},
    {"FQX_12", "_FQX", 12, "L3"},
};
// clang-format on

class NameTable : public ::testing::TestWithParam<NameCase>
{
protected:
    // Needs just the application object, not the folders and settings of ShellTestEnv, because the
    // bases are handed over as plain text.
    void SetUp() override { ShellTestApp(); }
    // Drops the shared name table, so that no later test reads names left by this edition.
    void TearDown() override { TNameMgr::Release(); }
};

TEST_P(NameTable, RowOfTheEdition)
{
    const NameCase &c = GetParam();
    // The bases end in a slash, since the tails in the table, such as Vessar/Frontpro/, begin
    // without one.
    StFOLDERBASES bases { QStringLiteral("/home/u/Documents/"), QStringLiteral("/home/u/.local/share/"),
        QStringLiteral("/home/u/.local/share/") };
    // Starts from a new, empty table. A name left from an earlier case would make GetName succeed
    // for an index that this edition must not write.
    TNameMgr::Release();
    TNameMgr::Instance()->Initiate();
    FillNameTable(QString::fromLatin1(c.edition), bases);
    QString value;
    const bool written = TNameMgr::Instance()->GetName(c.index, value);
    if (!c.expected) {
        EXPECT_FALSE(written) << value.toStdString();
        return;
    }
    QString expected = QString::fromUtf8(c.expected);
    expected.replace(QStringLiteral("@user"), bases.UserBase);
    expected.replace(QStringLiteral("@data"), bases.DataBase);
    expected.replace(QStringLiteral("@common"), bases.CommonFiles);
    ASSERT_TRUE(written);
    EXPECT_EQ(expected, value);
}

INSTANTIATE_TEST_SUITE_P(Editions, NameTable, ::testing::ValuesIn(nameCases),
    [](const auto &info) { return std::string(info.param.name); });

// Gives the permission bits alone, without the file type. A path that cannot be read gives -1,
// which no real mode equals, so a missing file fails the comparison.
int modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Makes the folders above the file first, so tests can write into install/pform without preparing
// it. A failed ASSERT ends this helper, not the test that called it.
void writeFile(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file reads as empty, so the callers compare with texts that are not empty.
QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using InstallFolders = ShellTestEnv;

TEST_F(InstallFolders, LanMarkerFollowsPackageSubType)
{
    // The comparison is exact: with and for set the marker, while With and the empty text do not.
    for (const char *subType : { "with", "for", "With", "" }) {
        SCOPED_TRACE(subType);
        ASSERT_EQ(TRegMgr::Ok,
            TRegMgr().SetString(
                EditionKey(), QStringLiteral("PackageSubType"), QString::fromLatin1(subType)));
        // Clears the names before each refill. Otherwise the Lan written for the value for would
        // still be there when With expects an empty marker.
        TNameMgr::Instance()->Terminate();
        TNameMgr::Instance()->Initiate();
        FillNameTable(QStringLiteral("_FPX"), bases);
        const bool lan = QByteArray(subType) == "with" || QByteArray(subType) == "for";
        EXPECT_EQ(lan ? QStringLiteral("Lan") : QString(), NameOf(nameidx::LanMarker));
    }
}

// Calls nothing itself: the folders must already be there when the set-up of the fixture is done.
TEST_F(InstallFolders, FoldersArePrivateAndMaintenanceFoldersExist)
{
    const QString data = NameOf(nameidx::DataFolder);
    EXPECT_EQ(path("share/Vessar/Frontpro") + u'/', data);
    for (const QString &f : { data, data + QStringLiteral("qMente/W/"), data + QStringLiteral("qMente/M/"),
             NameOf(nameidx::UserFolder) + QStringLiteral("pform/") }) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_TRUE(QFileInfo(f).isDir());
        EXPECT_EQ(0700, modeOf(f));
    }
}

TEST_F(InstallFolders, VessarFoldersOpenToEveryoneAreMadePrivate)
{
    // What the original's "cacls ... Everyone:F" would have left behind.
    QDir().mkpath(path("docs/Vessar"));
    // Sets the mode by chmod because the umask would take bits away from a folder that mkpath
    // creates.
    ASSERT_EQ(0, ::chmod(QFile::encodeName(path("docs/Vessar")).constData(), 0777));
    SecureVessarFolders(bases);
    EXPECT_EQ(0700, modeOf(path("docs/Vessar")));
    // This folder was not opened up here; the call covers the data side as well as the documents
    // side.
    EXPECT_EQ(0700, modeOf(path("share/Vessar")));
}

TEST_F(InstallFolders, DataPathGetsItsSlashAndItsMaintenanceFolders)
{
    // Stored without a slash at the end, which later code relies on when it appends names such as
    // qMente/W/ directly.
    ASSERT_EQ(
        TRegMgr::Ok, TRegMgr().SetString(EditionKey(), QStringLiteral("DataPath"), path("elsewhere/data")));
    PrepareUserFolders();
    EXPECT_EQ(path("elsewhere/data") + u'/', NameOf(nameidx::DataFolder));
    EXPECT_TRUE(QFileInfo(path("elsewhere/data/qMente/W")).isDir());
    EXPECT_TRUE(QFileInfo(path("elsewhere/data/qMente/M")).isDir());
}

TEST_F(InstallFolders, CopiesFromTheInstallFolderNeverOverwrite)
{
    const QString user = NameOf(nameidx::UserFolder);
    writeFile(path("install/LocalEnv.frontpro"), "from install");
    writeFile(path("install/pform/D040A00.prn"), "form A");
    writeFile(path("install/pform/D040B00.prn"), "form B");
    writeFile(path("install/pform/readme.txt"), "not a form");
    // Put in place before the copy runs, under the same name as form B of the install folder, to
    // show which of the two wins.
    writeFile(user + QStringLiteral("pform/D040B00.prn"), "changed by the user");

    PrepareUserFolders();

    EXPECT_EQ("from install", readFile(user + QStringLiteral("LocalEnv.frontpro")));
    // A copied file is readable and writable by its owner alone, whatever mode the source had.
    EXPECT_EQ(0600, modeOf(user + QStringLiteral("LocalEnv.frontpro")));
    EXPECT_EQ("form A", readFile(user + QStringLiteral("pform/D040A00.prn")));
    EXPECT_EQ("changed by the user", readFile(user + QStringLiteral("pform/D040B00.prn")));
    // Of the files in pform, the .prn forms are copied and the text file stays behind.
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("pform/readme.txt")));

    writeFile(path("install/LocalEnv.frontpro"), "newer install");
    // A second run, as after an update: the user's file was itself copied from the install folder,
    // and still it is not replaced.
    PrepareUserFolders();
    EXPECT_EQ("from install", readFile(user + QStringLiteral("LocalEnv.frontpro")));
}

TEST_F(InstallFolders, CreateFolderChainMakesEveryMissingFolderPrivate)
{
    EXPECT_TRUE(CreateFolderChain(path("a/b/c/")));
    EXPECT_EQ(0700, modeOf(path("a")));
    EXPECT_EQ(0700, modeOf(path("a/b/c")));
    writeFile(path("plain"), "x");
    // The chain would have to pass through a plain file, which cannot hold a folder, so the result
    // is false.
    EXPECT_FALSE(CreateFolderChain(path("plain/sub/")));
    // A relative path is refused, as it would depend on the current directory.
    EXPECT_FALSE(CreateFolderChain(QStringLiteral("relative/path/")));
}

TEST_F(InstallFolders, SlotsOfTheLocalSettingsFile)
{
    // The text holds Japanese characters and a backslash, the two things most easily changed on
    // the way through a settings file.
    EXPECT_TRUE(SaveTextSlot(30, QStringLiteral("サーバー\\INST")));
    QString text;
    EXPECT_TRUE(LoadTextSlot(30, &text));
    EXPECT_EQ(QStringLiteral("サーバー\\INST"), text);
    // Slot 31 was not written, and a missing slot is reported as false.
    EXPECT_FALSE(LoadTextSlot(31, &text));
    EXPECT_EQ(0600, modeOf(LocalSettingsFile()));
}

// One rewrite of the stored server name: the part before the backslash gives way to the computer
// name, and the instance after it is kept. OTHERPC\FRONTSQL on MYPC becomes MYPC\FRONTSQL, and the
// computer name DEFAULT is written as (local).
struct ServerCase {
    const char *name;
    const char *computer;
    const char *stored; // in the Server setting
    const char *expected;
};

void PrintTo(const ServerCase &c, std::ostream *os)
{
    *os << c.name;
}

// clang-format off
const ServerCase serverCases[] = {
    {"InstanceKept",       "DEFAULT", "OTHERPC\\FRONTSQL", "(local)\\FRONTSQL"},
    {"ComputerName",       "MYPC",    "OTHERPC\\FRONTSQL", "MYPC\\FRONTSQL"},
    {"NoInstance",         "MYPC",    "OTHERPC",           "MYPC"},
    {"TrailingBackslash",  "MYPC",    "OTHERPC\\",         "MYPC"},
};
// clang-format on

class ServerName : public ShellTestEnv, public ::testing::WithParamInterface<ServerCase>
{
};

TEST_P(ServerName, Rewrite)
{
    const ServerCase &c = GetParam();
    ASSERT_EQ(TRegMgr::Ok,
        TRegMgr().SetString(EditionKey(), QStringLiteral("Server"), QString::fromUtf8(c.stored)));
    // The file must be absent at the start, or the last check of this test would say nothing about
    // the rewrite.
    ASSERT_FALSE(QFileInfo::exists(LocalSettingsFile()));
    EXPECT_EQ(0, NormalizeServerName(QString::fromUtf8(c.computer)));
    QString server;
    ASSERT_EQ(TRegMgr::Ok, TRegMgr().GetString(EditionKey(), QStringLiteral("Server"), server));
    EXPECT_EQ(QString::fromUtf8(c.expected), server);
    // No local settings file is left behind by the rewrite.
    EXPECT_FALSE(QFileInfo::exists(LocalSettingsFile()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerName, ::testing::ValuesIn(serverCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InstallFolders, ServerNameOfAnExistingSettingsFileIsUpdatedThere)
{
    ASSERT_TRUE(SaveTextSlot(30, QStringLiteral("OLD\\INST")));
    // The test stores no Server setting, yet the result is 0: when the settings file exists, the
    // name in its slot 30 is rewritten, from OLD\INST to NEWPC\INST.
    EXPECT_EQ(0, NormalizeServerName(QStringLiteral("NEWPC")));
    QString slot;
    EXPECT_TRUE(LoadTextSlot(30, &slot));
    EXPECT_EQ(QStringLiteral("NEWPC\\INST"), slot);
}

TEST_F(InstallFolders, EmbeddedEngineKeepsItsEmptyServerName)
{
    // 3 reports that there is no stored name to rewrite, and the setting stays empty.
    EXPECT_EQ(3, NormalizeServerName(QStringLiteral("MYPC")));
    // Filled beforehand, so that the empty text below must have come from GetString.
    QString server = QStringLiteral("x");
    ASSERT_EQ(TRegMgr::Ok, TRegMgr().GetString(EditionKey(), QStringLiteral("Server"), server));
    EXPECT_TRUE(server.isEmpty());
    // An empty computer name has a result of its own, 1.
    EXPECT_EQ(1, NormalizeServerName(QString()));
}

TEST_F(InstallFolders, PackageNamesFallBackToTheProgramName)
{
    EXPECT_EQ(QStringLiteral("販売管理"), GetPackageName());
    EXPECT_EQ(QStringLiteral("販売管理S"), GetPackageSName());
    // Removing the settings file takes the stored package name with it, which leaves the name of
    // the running test program.
    QFile::remove(TRegMgr::FileForKey(EditionKey()));
    EXPECT_EQ(QStringLiteral("test_shell"), GetPackageName());
}

} // namespace
