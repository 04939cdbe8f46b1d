/*
 * Tests the launcher windows L040, L090 and L100, which open one dialog, log viewer or document
 * and then close themselves. Most tests use a subclass that overrides the step opening the tool
 * and records what it sees, while one runs the real log viewer. Each window is opened in the
 * recording main window, the test spins until the window has destroyed itself, and the closing
 * report is compared. As the window is gone by then, the records live in objects owned by the
 * test, which must outlive it.
 */
#include "tools/L040wnd.h"
#include "tools/L090wnd.h"
#include "tools/L100wnd.h"

#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "tests/tools/entry/MainStub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

using fdktest::Drain;
using fdktest::TMainStub;

// The order matters: the placement is saved while the window still exists, and only then is the
// closing reported.
const QList<UINT> kClosedReport { WM_SAVE_PLACEMENT, WM_FUNCTION_CLOSED };

// What the operator could see of a launcher window while its tool runs.
struct Sight {
    // Starts as true, so a test that expects a hidden window fails if the tool step never ran and
    // nothing was recorded.
    bool visible = true;
    QSize frame;
    QString caption;
};

// Judges by the parent frame when there is one, as that is what stands on the screen. A frame of 0
// by 0 counts as hidden even if Qt calls it visible. The caption is taken from the window itself.
Sight SightOf(const QWidget *w)
{
    const QWidget *frame = w->parentWidget() ? w->parentWidget() : w;
    return { frame->isVisible() && frame->width() > 0 && frame->height() > 0, frame->size(),
        w->windowTitle() };
}

// ---------------------------------------------------------------- L040

// What the L040 host saw; kept outside the window, which frees itself.
struct L040Seen {
    int shown = 0;
    QWidget *dialogParent = nullptr;
    Sight sight;
};

class TestL040 : public TL040WndFrm
{
public:
    // Without a record from the test, the window writes into its own, so the code in OnShow never
    // meets a null pointer.
    explicit TestL040(L040Seen *seen = nullptr)
        : m_seen(seen ? seen : &m_own)
    {
    }
    bool makeDialog = true;

protected:
    // Stands in for the real dialog. Returning null plays the case where no dialog can be made.
    TZelForm *CreateDlg() override
    {
        if (!makeDialog)
            return nullptr;
        auto *dlg = new TZelForm(this);
        // Runs when the dialog is shown. The close is put off by a zero timer, so the showing
        // finishes first; with dlg as its context, the timer is dropped if the dialog is destroyed
        // before it fires.
        dlg->OnShow = [this, dlg] {
            ++m_seen->shown;
            m_seen->dialogParent = dlg->parentWidget();
            m_seen->sight = SightOf(this);
            // The operator closes the dialog in whatever way.
            QTimer::singleShot(0, dlg, [dlg] { dlg->close(); });
        };
        return dlg;
    }

private:
    L040Seen m_own;
    L040Seen *m_seen;
};

TEST(L040Host, ClosingTheDialogClosesTheHost)
{
    TMainStub main;
    QPointer<TestL040> host = new TestL040;
    host->setWindowTitle(QStringLiteral("払込取扱票印刷"));
    main.Watch(host);
    // The handle is taken now because the last check needs it after the window is gone.
    const HWND handle = win::RegisterWindow(host);
    QPointer<QMdiSubWindow> frame = main.Open(host);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return !host; }));
    Drain();
    EXPECT_FALSE(frame) << "no empty frame stays in the main window";

    EXPECT_EQ(main.Codes(), kClosedReport);
    EXPECT_TRUE(main.messages.at(0).windowAlive);
    EXPECT_EQ(main.messages.at(1).lParam, static_cast<LPARAM>(handle));
}

TEST(L040Host, ShowsTheDialogOnceOverTheHiddenHost)
{
    TMainStub main;
    L040Seen seen;
    // The plain pointer is kept for comparing addresses only: host is null by the time the parent
    // is checked, and raw must not be followed then.
    auto *raw = new TestL040(&seen);
    QPointer<TestL040> host = raw;
    main.Open(raw);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return !host; }));
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.dialogParent, raw) << "the dialog belongs to the host";
    EXPECT_FALSE(seen.sight.visible);
    EXPECT_EQ(seen.sight.caption, QString());
}

TEST(L040Host, WithoutADialogItJustCloses)
{
    TMainStub main;
    QPointer<TestL040> host = new TestL040;
    // Must be set before Open, because showing the host is what asks for the dialog.
    host->makeDialog = false;
    main.Open(host);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return !host; }));
    Drain();
    EXPECT_EQ(main.Codes(), kClosedReport);
}

// ---------------------------------------------------------------- L090

// What the L090 host saw; kept outside the window, which frees itself.
struct L090Seen {
    int logs = 0;
    Sight sight;
};

class TestL090 : public TL090WndFrm
{
public:
    explicit TestL090(L090Seen *seen)
        : m_seen(seen)
    {
    }

protected:
    // Counts the call, records the host's state, then shows the frame and the window again. Events
    // are processed before it returns, so a second start caused by that show would happen here and
    // raise logs to 2.
    void ShowLog() override
    {
        ++m_seen->logs;
        m_seen->sight = SightOf(this);
        // Showing the window again while the tool runs does not run it again.
        if (auto *frame = parentWidget())
            frame->show();
        show();
        QCoreApplication::processEvents();
    }

private:
    L090Seen *m_seen;
};

TEST(L090Viewer, ShowsTheLogOnceWithoutEverShowingItself)
{
    TMainStub main;
    L090Seen seen;
    auto *raw = new TestL090(&seen);
    QPointer<TestL090> host = raw;
    // A caption is set so that the later check for an empty one proves it was cleared.
    raw->setWindowTitle(QStringLiteral("操作ログ"));
    main.Watch(raw);
    main.Open(raw);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return !host; }));
    Drain();

    EXPECT_EQ(seen.logs, 1);
    EXPECT_FALSE(seen.sight.visible);
    EXPECT_EQ(seen.sight.caption, QString()) << "the caption is cleared when shown";
    EXPECT_EQ(main.Codes(), kClosedReport);
}

TEST(L090Viewer, OpensTheLogViewerModallyOverTheMainWindow)
{
    TMainStub main;
    QPointer<TL090WndFrm> host = new TL090WndFrm;
    QString shownClass;
    QWidget *shownParent = nullptr;
    bool modal = false;
    bool hostHidden = false;
    // Closes the viewer as the operator would, once it is up.
    QTimer poll;
    // The viewer runs modally and blocks the normal flow, so this timer does its checks from
    // inside the modal loop. It returns and tries again every 10 ms until a modal widget is up,
    // then stops so that it acts once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (!dlg)
            return;
        poll.stop();
        shownClass = QString::fromLatin1(dlg->metaObject()->className());
        shownParent = dlg->parentWidget();
        modal = dlg->isModal();
        hostHidden = host && !SightOf(host).visible;
        // Queued, so the dialog closes after this handler has returned. All facts are copied out
        // above, as the dialog cannot be read afterwards.
        QMetaObject::invokeMethod(dlg, "reject", Qt::QueuedConnection);
    });
    poll.start(10);
    main.Watch(host);
    main.Open(host);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return !host; }));
    Drain();

    EXPECT_EQ(shownClass, QStringLiteral("TOPLogViewDlg"));
    // The parent is the main window and not the host, which stays hidden.
    EXPECT_EQ(shownParent, &main);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(hostHidden);
    EXPECT_EQ(main.Codes(), kClosedReport);
}

// ---------------------------------------------------------------- L100

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro\\Registration");

class TestL100 : public TL100WndFrm
{
public:
    // Belongs to the test and must be set before the window is opened, as OpenDocument writes
    // through it unchecked.
    QStringList *opened = nullptr;
    bool viewerWorks = true;

protected:
    // Records the path and answers as the case demands, so no real viewer is started.
    bool OpenDocument(const QString &path) override
    {
        *opened << path;
        return viewerWorks;
    }
};

struct ManualCase {
    const char *name;
    bool folderSet;
    bool manualThere;
    bool viewerWorks;
    bool expectOpened;
    const char *expectCode; // "" for a plain-text message, null for none
};

void PrintTo(const ManualCase &c, std::ostream *os)
{
    *os << c.name;
}

// clang-format off
const ManualCase kManualCases[] = {
    { "Opens",           true,  true,  true,  true,  nullptr              },
    { "NoInstallFolder", false, true,  true,  false, "0000E_SYSTEM_ERROR" },
    { "NoManual",        true,  false, true,  false, ""                   },
    { "NoViewer",        true,  true,  false, true,  ""                   },
};
// clang-format on

class L100ManualTest : public ::testing::TestWithParam<ManualCase>
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        ASSERT_TRUE(temp.isValid());
        // Settings go to the temporary folder, so the test neither reads nor changes the user's
        // own and each case starts without an install folder.
        TRegMgr::SetConfigRoot(temp.filePath(QStringLiteral("config")));
        TNameMgr::Release();
        // The settings key is looked up in the name table under number 5; without this entry no
        // manual path can be formed.
        TNameMgr::Instance()->SetName(5, kKey);
        // An install folder with a blank in its name.
        folder = temp.filePath(QStringLiteral("Program Files/Frontpro")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(folder));
        // The folder already ends in a separator, so the name is simply appended.
        manual = folder + QString::fromUtf8(TL100WndFrm::kManualName);
    }

    // The configuration root and the name table are shared by the process and must not keep
    // pointing at a folder that is about to be removed.
    void TearDown() override
    {
        TRegMgr::SetConfigRoot(QString());
        TNameMgr::Release();
    }

    QTemporaryDir temp;
    QString folder;
    QString manual;
};

TEST_P(L100ManualTest, OpensTheManualOrSaysWhyNot)
{
    const ManualCase &c = GetParam();
    // In the NoInstallFolder case the manual is on disk, but the setting that leads to it is
    // missing, so no opening is attempted.
    if (c.folderSet) {
        ASSERT_EQ(TRegMgr().SetString(kKey, QStringLiteral("InstallFolder"), folder), TRegMgr::Ok);
    }
    if (c.manualThere) {
        QFile f(manual);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }

    TMainStub main;
    TScriptedResponder responder;
    QStringList opened;
    QPointer<TestL100> host = new TestL100;
    host->opened = &opened;
    host->viewerWorks = c.viewerWorks;
    main.Watch(host);
    main.Open(host);
    ASSERT_TRUE(fdktest::SpinUntil([&] { return !host; }));
    Drain();

    // In the NoViewer case the path is recorded although the opening fails: the attempt is made
    // first and the message follows.
    EXPECT_EQ(opened, c.expectOpened ? QStringList { manual } : QStringList());
    // Null and "" mean different things here: null expects no message at all, "" expects one
    // message without a code, which is then known by its text.
    if (!c.expectCode) {
        EXPECT_TRUE(responder.Shown().isEmpty());
    } else {
        ASSERT_EQ(responder.Shown().size(), 1);
        EXPECT_EQ(responder.Shown().at(0).code, QString::fromUtf8(c.expectCode));
        if (!*c.expectCode) {
            EXPECT_TRUE(
                responder.Shown().at(0).text.contains(QStringLiteral("帳票フリーレイアウタの使い方")));
        }
    }
    EXPECT_EQ(main.Codes(), kClosedReport) << "the window closes in every case";
}

INSTANTIATE_TEST_SUITE_P(Cases, L100ManualTest, ::testing::ValuesIn(kManualCases),
    [](const ::testing::TestParamInfo<ManualCase> &info) { return std::string(info.param.name); });

// A plain test on the parameterised fixture: it has SetUp and TearDown but no parameter, so it
// must not call GetParam.
TEST_F(L100ManualTest, ManualPathKeepsTheFolderAsWritten)
{
    ASSERT_EQ(TRegMgr().SetString(
                  kKey, QStringLiteral("InstallFolder"), QStringLiteral("  ") + folder + QStringLiteral(" ")),
        TRegMgr::Ok);
    EXPECT_EQ(TL100WndFrm::ManualPath(), manual) << "blanks around the folder are dropped";

    // chopped(1) takes off the final slash; ManualPath has to add one, so both spellings lead to
    // the same file.
    ASSERT_EQ(TRegMgr().SetString(kKey, QStringLiteral("InstallFolder"), folder.chopped(1)), TRegMgr::Ok);
    EXPECT_EQ(TL100WndFrm::ManualPath(), manual) << "a folder without its final separator";

    // Releasing the table drops entry 5, and the path must come back empty instead of being built
    // from a missing folder.
    TNameMgr::Release();
    EXPECT_EQ(TL100WndFrm::ManualPath(), QString()) << "no settings key in the name table";
}

} // namespace
