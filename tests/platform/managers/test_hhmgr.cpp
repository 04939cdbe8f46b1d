/*
 * Exercises help lookup at two levels: turning a topic such as "::/D/D040.htm" into a file path,
 * and opening that file through a replaceable opener, which here only records the URLs it gets.
 * The fixture builds a temporary install folder with a single page and resets the shared managers
 * around each test. The last test does without the manager: it walks the help pages in the
 * program's resources and compares the function keys they list with the screen definition of the
 * same code.
 */
#include "platform/managers/THHMgr.h"

#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "tests/platform/msg/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class HHMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The steps below build on one another: the folder must exist before the page can be
        // created in it, and each ASSERT ends the setup at the first step that fails.
        fdktest::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        // The trailing slash is needed, because paths are formed by plain concatenation, as in
        // install + "help/D".
        install = dir.path() + QStringLiteral("/install/");
        ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("help/D")));
        // Opening for writing creates the page. It stays empty, since the tests check which file
        // is opened and not what is in the installed one.
        QFile topic(install + QStringLiteral("help/D/D040.htm"));
        ASSERT_TRUE(topic.open(QIODevice::WriteOnly));
        THHMgr::Release();
        // The lambda captures this, so it must not outlive the fixture. Returning true reports the
        // URL as opened.
        THHMgr::SetOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener refers to members of this fixture, so it is taken out before they are
        // destroyed.
        THHMgr::SetOpener(nullptr);
        THHMgr::Release();
        TNameMgr::Release();
        TRegMgr::SetConfigRoot(QString());
    }

    QTemporaryDir dir;
    QString install;
    // URLs passed to the opener, oldest first. A refused topic adds nothing, which the size checks
    // rely on.
    QList<QUrl> opened;
};

// The mapping does not need the page to exist: only D040 is on disk, yet YAC0 and L110 give a path
// too. Backslashes become slashes, so "::\L\L110.html" ends in help/L/L110.html. A parent step,
// another suffix, a blank in the name or a topic with no page at all gives an empty path.
TEST_F(HHMgrTest, TopicsMapToHelpFilesOfTheInstallFolder)
{
    struct Case {
        const char *topic;
        QString file;
    };
    // clang-format off
    const Case cases[] = {
        {"::/D/D040.htm",        dir.path() + QStringLiteral("/install/help/D/D040.htm")},
        {"::/YA/YAC0.htm",       dir.path() + QStringLiteral("/install/help/YA/YAC0.htm")},
        {"::\\L\\L110.html",     dir.path() + QStringLiteral("/install/help/L/L110.html")},
        {"::/D/../../secret.htm", QString()},
        {"::/D/D040.exe",        QString()},
        {"::/D/D 040.htm",       QString()},
        {"::/",                  QString()},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.topic);
        EXPECT_EQ(THHMgr::TopicFile(install, QString::fromUtf8(c.topic)), c.file);
    }
    // The install folder must be absolute; with a relative one even a well-formed topic gives no
    // path.
    EXPECT_EQ(THHMgr::TopicFile(QStringLiteral("relative"), QStringLiteral("::/D/D040.htm")), QString());
}

TEST_F(HHMgrTest, OpensOnlyInstalledTopicsAfterInitiate)
{
    THHMgr *hh = THHMgr::Instance();
    // Folder and page both exist from here on, so the 0 on the next call can only come from the
    // missing Initiate.
    hh->SetInstallFolder(install);
    EXPECT_EQ(hh->OpenTopicEx(QStringLiteral("::/D/D040.htm")), 0); // not started yet

    // The install folder comes from the edition's settings.
    TRegMgr::SetConfigRoot(dir.path() + QStringLiteral("/config"));
    // The names must be loaded first, because name 5 is the settings key under which InstallFolder
    // is stored.
    TNameMgr::Instance()->Initiate();
    QString key;
    ASSERT_TRUE(TNameMgr::Instance()->GetName(5, key));
    ASSERT_EQ(TRegMgr().SetString(key, QStringLiteral("InstallFolder"), install), TRegMgr::Ok);
    ASSERT_TRUE(hh->Initiate());
    EXPECT_EQ(hh->InstallFolder(), install);

    EXPECT_EQ(hh->OpenTopicEx(QStringLiteral("::/D/D040.htm")), 1);
    {
        // Scoped to the two failing calls, so that it collects their messages and no others.
        TScriptedResponder responder;
        EXPECT_EQ(hh->OpenTopicEx(QStringLiteral("::/Z/Z999.htm")), 0); // no page anywhere
        // Resolved, this path would be the installed D040 page; the parent step alone makes it
        // fail.
        EXPECT_EQ(hh->OpenTopicEx(QStringLiteral("::/D/../D/D040.htm")), 0);
        ASSERT_EQ(responder.Shown().size(), 2) << "F1 is never silent";
        EXPECT_EQ(responder.Shown().at(0).code, QStringLiteral("0000N_NO_HELP"));
        EXPECT_TRUE(responder.Shown().at(0).text.contains(QStringLiteral("Z999")));
    }
    // Still one URL: neither of the refused topics reached the opener.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(install + QStringLiteral("help/D/D040.htm")));

    // Not installed: the page bundled with the program.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/cache")));
    EXPECT_EQ(hh->OpenTopicEx(QStringLiteral("::/D/D010.htm")), 1);
    // Unset ahead of the next ASSERT, which would leave the function on failure with the variable
    // still set.
    qunsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.last().toLocalFile().endsWith(QStringLiteral("/help/D/D010.htm")));
    EXPECT_TRUE(opened.last().toLocalFile().startsWith(dir.path() + QStringLiteral("/cache/")));

    hh->Terminate();
    // The same topic opened earlier in this test, so the 0 shows that Terminate puts the manager
    // back into its stopped state.
    EXPECT_EQ(hh->OpenTopicEx(QStringLiteral("::/D/D040.htm")), 0);
}

TEST_F(HHMgrTest, TopicNotInstalledOpensTheBuiltInCopy)
{
    // The built-in page is written out below the cache folder before it is opened. Moving that
    // folder into dir lets the test recognise the copy and keeps the user's own cache out of it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/cache")));
    THHMgr *hh = THHMgr::Instance();
    ASSERT_TRUE(hh->Initiate());
    hh->SetInstallFolder(install);
    EXPECT_EQ(hh->OpenTopicEx(QStringLiteral("::/L/L030.htm")), 1);
    ASSERT_EQ(opened.size(), 1);
    const QString file = opened.first().toLocalFile();
    EXPECT_TRUE(file.startsWith(dir.path() + QStringLiteral("/cache/"))) << file.toStdString();
    QFile copy(file);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // A heading in the copy shows that the page's content was written and not just an empty file.
    EXPECT_TRUE(copy.readAll().contains("<h1>"));
    EXPECT_EQ(hh->OpenTopicEx(QStringLiteral("::/L/NONE.htm")), 0); // neither installed nor built in
    qunsetenv("XDG_CACHE_HOME");
}

// The function keys a screen has built, by slot (0-11 F1-F12, 12-23 with
// Shift): a window's function bar, or a dialog's buttons "caption (F5)".
struct BuiltKeys {
    // Slot to caption: slot 4 is F5 and slot 16 is Shift+F5. Keys without a caption have no entry.
    QMap<int, QString> captions;
    bool bar = false; // the captions are the function bar's
};

// Goes through the value depth first, since a button may sit at any depth of nested arrays and
// objects. Captions are added to keys without clearing it, and a later button on the same slot
// replaces an earlier one.
void collectButtons(const QJsonValue &v, BuiltKeys *keys)
{
    // The first group is greedy, so only the last bracket counts as the key: "A (B) (F5)" gives
    // the caption "A (B)".
    static const QRegularExpression label(QStringLiteral("^(.*) \\((Shift\\+)?F(\\d+)\\)$"));
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            collectButtons(e, keys);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // An object without a label yields an empty string, which cannot match.
        const QRegularExpressionMatch m = label.match(o.value(u"label").toString());
        // For "X (Shift+F5)" the number 5 and the Shift part give slot 5 - 1 + 12 = 16.
        if (m.hasMatch())
            keys->captions.insert(
                m.captured(3).toInt() - 1 + (m.captured(2).isEmpty() ? 0 : 12), m.captured(1));
        for (const QJsonValue &e : o)
            collectButtons(e, keys);
    }
}

// The function bar takes precedence: as soon as the array has entries, even empty ones, the
// buttons in the layouts are not looked at.
BuiltKeys builtKeys(const QJsonObject &screen)
{
    BuiltKeys keys;
    const QJsonArray bar = screen.value(u"functionBar").toArray();
    // The position in the array is the slot. Empty entries are passed over, so that contains() on
    // the result means a key with a caption.
    for (qsizetype i = 0; i < bar.size(); ++i)
        if (!bar.at(i).toString().isEmpty())
            keys.captions.insert(int(i), bar.at(i).toString());
    keys.bar = !bar.isEmpty();
    if (!keys.bar)
        collectButtons(screen.value(u"layouts"), &keys);
    return keys;
}

// Every help page of a window or dialog names its function keys as the
// window's function bar does, and never calls a key the screen has built
// "準備中".
TEST(HelpPages, FunctionKeysAreTheScreensOwn)
{
    // Group 1 is the whole key such as "Shift+F5", 2 the optional Shift, 3 the number and 4 the
    // text after the full-width colon, which ends at the first closing tag.
    static const QRegularExpression item(QStringLiteral("<li>((Shift\\+)?F(\\d+))：(.*?)</li>"));
    int keysSeen = 0;
    QDirIterator pages(
        QStringLiteral(":/help"), { QStringLiteral("*.htm") }, QDir::Files, QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        const QString page = pages.next();
        const QString code = QFileInfo(page).completeBaseName();
        // The page's base name is the screen's code, so D/D040.htm is held against
        // screens/D040.json. A page without such a screen is skipped.
        QFile screen(QStringLiteral(":/screens/%1.json").arg(code));
        if (!screen.open(QIODevice::ReadOnly))
            continue;
        const BuiltKeys built = builtKeys(QJsonDocument::fromJson(screen.readAll()).object());
        QFile help(page);
        ASSERT_TRUE(help.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString text = QString::fromUtf8(help.readAll());
        for (auto m = item.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch k = m.next();
            SCOPED_TRACE((code + u' ' + k.captured(1)).toStdString());
            const int slot = k.captured(3).toInt() - 1 + (k.captured(2).isEmpty() ? 0 : 12);
            const QString said = k.captured(4);
            // The caption is the text before the first full-width space. value() is empty for a
            // slot the bar lacks, so a page that describes such a key fails here.
            if (built.bar) {
                EXPECT_EQ(said.section(QStringLiteral("　"), 0, 0), built.captions.value(slot));
            }
            // This covers dialogs too, whose button captions are not compared word for word.
            if (built.captions.contains(slot)) {
                EXPECT_FALSE(said.contains(QStringLiteral("準備中"))) << said.toStdString();
            }
            ++keysSeen;
        }
    }
    // Without this the test would also pass if no page, screen or list item had been found.
    EXPECT_GT(keysSeen, 0);
}

} // namespace
