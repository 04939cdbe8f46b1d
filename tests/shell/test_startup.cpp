/*
 * Takes the program through its start and its exit, with the login prompt and the main loop
 * replaced by lambdas and a scripted responder recording the messages. A start prepares its names,
 * claims the instance lock, prepares the databases, logs in and enters the main loop; tests call
 * single steps or leave them to Run(). Starts within a test share one lock folder, which is how
 * one copy finds another. The exit tests close a real main window and watch its function windows
 * go in turn. The file dialog's Japanese texts are checked in a child process.
 */
#include "ShellTestEnv.h"

#include "platform/bizobj/TQcomConnection.h"
#include "platform/win/InstanceGuard.h"
#include "shell/Bkupproc.h"
#include "shell/Closer.h"
#include "shell/ShellApp.h"
#include "shell/Startup.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The login session and the FDK_LOGIN_ variables are process-wide, so they are cleared around a
// test; otherwise the login of one test would carry over into the next.
class StartupTest : public ShellTestEnv
{
protected:
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        TQcomConnection::resetSession();
        qunsetenv("FDK_LOGIN_USER");
        qunsetenv("FDK_LOGIN_PASSWORD_FILE");
        qunsetenv("FDK_LOGIN_DB");
    }
    void TearDown() override
    {
        TQcomConnection::resetSession();
        qunsetenv("FDK_LOGIN_USER");
        qunsetenv("FDK_LOGIN_PASSWORD_FILE");
        ShellTestEnv::TearDown();
    }

    // Two objects made here in one test stand for two copies of the program, because they use the
    // same lock folder. The factory captures the fixture, so the result must not outlive it.
    std::unique_ptr<TShellStartup> Startup()
    {
        auto s = std::make_unique<TShellStartup>(Edition { QStringLiteral("_FPX"), false });
        s->SetFolderBases(bases);
        s->SetLockFolder(path("locks"));
        s->SetDeps([this] { return Deps(); });
        return s;
    }

    int CompanyLogCount(const QString &code)
    {
        // The sample company may not exist yet when nothing was logged.
        if (!TDbRegistry::instance().databaseExists(QStringLiteral("FDK_SAMPLE01")))
            return 0;
        // An entry of the program itself carries the same code in both columns: 0010 is written at
        // the start, 0011 at the end.
        return Scalar(
            QStringLiteral("SELECT count(*) FROM OpeLog WHERE cSyoriCd = '%1' AND cOpeCd = '%1'").arg(code))
            .toInt();
    }

    // The permissions are set after the writing, so they hold whatever the umask is and also when
    // the file exists already. An ASSERT in here leaves only this helper, not the test that called
    // it.
    void WritePasswordFile(const QString &file, const QByteArray &text, QFileDevice::Permissions perms)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ASSERT_TRUE(f.setPermissions(perms));
    }
};

TEST_F(StartupTest, SecondStartIsRefusedWithTheRunningMessage)
{
    auto first = Startup();
    ASSERT_TRUE(first->PrepareEnvironment());
    ASSERT_TRUE(first->CheckSingleInstance());

    TScriptedResponder responder;
    auto second = Startup();
    ASSERT_TRUE(second->PrepareEnvironment());
    EXPECT_FALSE(second->CheckSingleInstance());
    EXPECT_TRUE(second->Refused());
    ASSERT_EQ(1, responder.Shown().size());
    const TMsgShown &m = responder.Shown().first();
    EXPECT_EQ(QStringLiteral("販売管理Sがすでに起動されているか、または終了処理中です。\n"
                             "「OK」ボタンをクリックしてこのメッセージを閉じて、しばらく待ってからもう一度操"
                             "作してください。\n\n"
                             "※複数の販売管理Sを同時に起動することはできません。"),
        m.text);
    EXPECT_EQ(QStringLiteral("販売管理起動"), m.caption);
    EXPECT_EQ(TMsgKind::Warning, m.kind);
    EXPECT_EQ(TMsgButtons::Ok, m.buttons);

    // Once the first copy has ended, a start goes through.
    first->CloseInstanceGuard();
    // The refused second start still exists at this point, so this also shows that it keeps no
    // hold on the lock.
    auto third = Startup();
    ASSERT_TRUE(third->PrepareEnvironment());
    EXPECT_TRUE(third->CheckSingleInstance());
    EXPECT_FALSE(third->Refused());
}

TEST_F(StartupTest, CancelledLoginEndsCleanlyWithoutAMainWindow)
{
    // A prompt that answers false is a cancelled login. Run() then returns 0 and shows no message,
    // since the user chose to stop.
    TQcomConnection::setPrompt([](const QString &, LoginEntry *) { return false; });
    auto s = Startup();
    bool loopRan = false;
    s->SetMainLoop([&loopRan](TMainForm *) {
        loopRan = true;
        return 0;
    });
    TScriptedResponder responder;
    EXPECT_EQ(0, s->Run());
    EXPECT_FALSE(loopRan);
    EXPECT_TRUE(responder.Shown().isEmpty());
    EXPECT_FALSE(s->Refused());
    // The databases of a first start exist now, with no program start logged.
    EXPECT_EQ(0, CompanyLogCount(QStringLiteral("0010")));
    // The guard was given back.
    TNameMgr::Instance()->Initiate();
    FillNameTable(QStringLiteral("_FPX"), bases);
    // Another start gets the lock although s is still alive, so Run() must have released it itself
    // and not left that to the destructor.
    auto next = Startup();
    ASSERT_TRUE(next->PrepareEnvironment());
    EXPECT_TRUE(next->CheckSingleInstance());
}

TEST_F(StartupTest, StartRemovesWhatAKilledBackupLeftAndNothingElse)
{
    // A backup killed while it packed its plain copy and wrote beside its destination.
    const QString work = TBkupProc::WorkFolder();
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(path("dest")));
    const QString partial = path("dest/.company.backup.partial");
    auto write = [](const QString &file, const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QStringList left { QStringLiteral("BACKUP.TMP"), QStringLiteral("BACKUP.CAB"),
        QStringLiteral("BACKUP.CAB.a1B2c3") };
    for (const QString &name : left)
        write(work + u'/' + name, "SQLite format 3");
    // The destination can be any folder, so BACKUP.PARTIAL keeps the path of the half-written
    // file, in the encoding of file names. The start removes the file named there and does not go
    // by a pattern: .other.partial in the same folder stays.
    write(work + QStringLiteral("/BACKUP.PARTIAL"), QFile::encodeName(partial));
    write(partial, "half");
    // What is not the backup's stays.
    write(work + QStringLiteral("/notes.txt"), "mine");
    write(path("dest/company.backup"), "whole");
    write(path("dest/.other.partial"), "not ours");

    TQcomConnection::setPrompt([](const QString &, LoginEntry *) { return false; });
    auto s = Startup();
    EXPECT_EQ(0, s->Run());
    EXPECT_EQ(QStringList { QStringLiteral("notes.txt") }, QDir(work).entryList(QDir::Files | QDir::Hidden));
    EXPECT_EQ((QStringList { QStringLiteral(".other.partial"), QStringLiteral("company.backup") }),
        QDir(path("dest")).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

TEST_F(StartupTest, FullRunLogsTheProgramsStartAndEnd)
{
    TQcomConnection::setPrompt([](const QString &, LoginEntry *e) {
        e->database = QStringLiteral("FDK_SAMPLE01");
        e->user = QStringLiteral("admin");
        e->password = QStringLiteral("sample");
        return true;
    });
    auto s = Startup();
    QString title;
    int actions = 0;
    // The replaced main loop does what a short session would: it reads the window, posts the close
    // and pumps. No function window is open, so one Pump() is enough for the exit.
    s->SetMainLoop([&](TMainForm *main) {
        title = main->windowTitle();
        actions = int(main->FunctionActions().size());
        PostMessage(main->Handle(), WM_CLOSE, 0, 0);
        Pump();
        EXPECT_TRUE(main->isHidden());
        return 0;
    });
    EXPECT_EQ(0, s->Run());
    EXPECT_EQ(QStringLiteral("販売管理 - 株式会社サンプル商事"), title);
    EXPECT_EQ(20, actions);
    // Run() is over, and the log belongs to the company database, so a login to it is set again
    // for the two counts.
    TDbRegistry::instance().setLogin(
        DbLogin { QString(), QStringLiteral("FDK_SAMPLE01"), QString(), QString(), 1 });
    EXPECT_EQ(1, CompanyLogCount(QStringLiteral("0010")));
    EXPECT_EQ(1, CompanyLogCount(QStringLiteral("0011")));
}

TEST_F(StartupTest, BrokenInstallationSettingsEndTheStart)
{
    // The settings lost their management database name.
    ASSERT_TRUE(QFile::remove(TRegMgr::FileForKey(EditionKey())));
    // The name and the folder are written back, so the settings exist and the message can still
    // name the product; what else was in them is missing.
    ASSERT_EQ(TRegMgr::Ok,
        TRegMgr().SetString(EditionKey(), QStringLiteral("PackageName"), QStringLiteral("販売管理")));
    ASSERT_EQ(
        TRegMgr::Ok, TRegMgr().SetString(EditionKey(), QStringLiteral("InstallFolder"), path("install")));
    auto s = Startup();
    bool loopRan = false;
    s->SetMainLoop([&loopRan](TMainForm *) {
        loopRan = true;
        return 0;
    });
    TScriptedResponder responder;
    EXPECT_EQ(0, s->Run());
    EXPECT_FALSE(loopRan);
    ASSERT_EQ(1, responder.Shown().size());
    EXPECT_EQ(QStringLiteral("販売管理 のレジストリ環境が壊れているか、正しくインストールされていません。\n"
                             "販売管理 を再インストールしてから再度起動してください。"),
        responder.Shown().first().text);
    EXPECT_EQ(QStringLiteral("販売管理"), responder.Shown().first().caption);
}

TEST_F(StartupTest, UnreadableManagementDatabaseEndsTheStart)
{
    QDir().mkpath(NameOf(nameidx::DataFolder));
    QFile f(NameOf(nameidx::DataFolder) + QStringLiteral("FrontMng.sqlite"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An SQLite file begins with a fixed text, so 4096 bytes of x exist as a file but cannot be
    // opened as a database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    auto s = Startup();
    bool loopRan = false;
    s->SetMainLoop([&loopRan](TMainForm *) {
        loopRan = true;
        return 0;
    });
    TScriptedResponder responder;
    EXPECT_EQ(0, s->Run());
    EXPECT_FALSE(loopRan);
    ASSERT_EQ(1, responder.Shown().size());
    EXPECT_TRUE(responder.Shown().first().text.startsWith(QStringLiteral("管理データベースを開けません。")));
}

TEST_F(StartupTest, NonInteractiveLoginTakesThePasswordOnlyFromAPrivateFile)
{
    auto s = Startup();
    ASSERT_TRUE(s->PrepareEnvironment());
    ASSERT_TRUE(s->PrepareDatabases());
    const QString file = path("pw");
    qputenv("FDK_LOGIN_USER", "admin");
    qputenv("FDK_LOGIN_PASSWORD_FILE", QFile::encodeName(file));

    // The password is right, so the refusal can only come from the permissions: with read access
    // for others the mode is 0604, and the message names 0600.
    WritePasswordFile(
        file, "sample\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    {
        TScriptedResponder responder;
        EXPECT_EQ(0, s->Login());
        ASSERT_EQ(1, responder.Shown().size());
        EXPECT_TRUE(responder.Shown().first().text.contains(QStringLiteral("0600")));
    }
    WritePasswordFile(file, "wrong\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        TScriptedResponder responder;
        EXPECT_EQ(TQcomConnection::kRefused, s->Login());
        ASSERT_EQ(1, responder.Shown().size());
        EXPECT_TRUE(responder.Shown().first().text.startsWith(QStringLiteral("ログインできませんでした。")));
    }
    // The line end after the password is not part of it: the file holds sample and a newline, and
    // the login goes through. FDK_LOGIN_DB is not set, so the company database is chosen without
    // it.
    WritePasswordFile(file, "sample\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(TQcomConnection::kLoggedIn, s->Login());
    EXPECT_EQ(QStringLiteral("FDK_SAMPLE01"), TDbRegistry::instance().login().database);
    EXPECT_EQ(1, TDbRegistry::instance().login().userCode);
}

TEST_F(StartupTest, PurgeIsDueOnlyForTheSameManagementDatabaseWithItsFile)
{
    auto s = Startup();
    ASSERT_TRUE(s->PrepareEnvironment());
    // Slot 23 works as a one-time hold: FALSE, in whatever case, makes this call answer no and
    // turns the slot to TRUE, so the next call gets to the real conditions.
    ASSERT_TRUE(SaveTextSlot(23, QStringLiteral("fAlSe")));
    EXPECT_FALSE(s->IsDatabasePurgeDue());
    QString slot;
    ASSERT_TRUE(LoadTextSlot(23, &slot));
    EXPECT_EQ(QStringLiteral("TRUE"), slot);
    // The name in slot 29 matches now, but the data file is missing, so the answer stays no. An
    // empty file is enough below, as its presence is what counts; a different name in the slot
    // makes the answer no again.
    ASSERT_TRUE(SaveTextSlot(29, QStringLiteral("FrontMng")));
    EXPECT_FALSE(s->IsDatabasePurgeDue());
    QFile mdf(NameOf(nameidx::DataFolder) + QStringLiteral("FrontMng_Data.mdf"));
    ASSERT_TRUE(mdf.open(QIODevice::WriteOnly));
    mdf.close();
    EXPECT_TRUE(s->IsDatabasePurgeDue());
    ASSERT_TRUE(SaveTextSlot(29, QStringLiteral("Other")));
    EXPECT_FALSE(s->IsDatabasePurgeDue());
}

class ExitTest : public ShellTestEnv
{
protected:
    void SetUp() override
    {
        ShellTestEnv::SetUp();
        MakeDatabases();
    }
    void Start(const QString &code)
    {
        Action(code)->trigger();
        Pump();
    }
};

TEST_F(ExitTest, ExitClosesEveryFunctionWindowThenTheMainWindow)
{
    TMainForm *main = Main();
    main->show();
    Start(QStringLiteral("D010"));
    Start(QStringLiteral("D040"));
    // The handles are taken while the windows exist; IsWindow() can still be asked about them
    // afterwards, when the objects are gone.
    const HWND d010 = win::HandleOf(WindowOf(QStringLiteral("D010")));
    const HWND d040 = win::HandleOf(WindowOf(QStringLiteral("D040")));
    PostMessage(main->Handle(), WM_CLOSE, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), fdktest::kPatienceMs);
    EXPECT_FALSE(IsWindow(d010));
    EXPECT_FALSE(IsWindow(d040));
    EXPECT_TRUE(exc->removed.contains(QStringLiteral("*")));

    // The windows open at the exit come back, in their closing order, at the next start.
    m_main.reset();
    // The old window goes first and the singletons after it. The name table is filled again before
    // Main(), as at a start in a new process, so the list of windows has to come from storage.
    ResetSingletons();
    TNameMgr::Instance()->Initiate();
    FillNameTable(QStringLiteral("_FPX"), bases);
    offered.clear();
    TMainForm *next = Main();
    next->show();
    Pump();
    QStringList reopened;
    for (const StFUNCWND &w : next->WindowList())
        reopened << w.cSyoriCd;
    EXPECT_EQ((QStringList { QStringLiteral("D010"), QStringLiteral("D040") }), reopened);
}

TEST_F(ExitTest, AWindowThatStaysOpenEndsTheExit)
{
    TMainForm *main = Main();
    main->show();
    Start(QStringLiteral("D010"));
    Start(QStringLiteral("D020"));
    Start(QStringLiteral("D040"));
    WindowOf(QStringLiteral("D020"))->refuseClose = true;
    const HWND d040 = win::HandleOf(WindowOf(QStringLiteral("D040")));
    TCloser *closer = nullptr;
    PostMessage(main->Handle(), WM_CLOSE, 0, 0);
    Pump();
    // The closer is a child of the main window and is made while WM_CLOSE is handled, so it is
    // looked for after the Pump() and not before.
    closer = main->findChild<TCloser *>();
    ASSERT_TRUE(closer);
    QTRY_VERIFY_WITH_TIMEOUT(closer->IsFinished(), fdktest::kPatienceMs);
    Pump();
    EXPECT_EQ(2, closer->ReturnValue());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(nullptr, WindowOf(QStringLiteral("D010")));
    EXPECT_TRUE(WindowOf(QStringLiteral("D020")));
    // The third window was not asked.
    EXPECT_TRUE(IsWindow(d040));
    EXPECT_FALSE(exc->removed.contains(QStringLiteral("*")));
}

// The closer follows each window's own answer, however long the window takes
// to go: a window that accepted its close but keeps its object (hidden, freed
// later) is no refusal, and the next window is asked.
TEST_F(ExitTest, AWindowThatAcceptedItsCloseIsNoRefusal)
{
    TMainForm *main = Main();
    main->show();
    Start(QStringLiteral("D010"));
    Start(QStringLiteral("D040"));
    QPointer<TestWindow> kept = WindowOf(QStringLiteral("D010"));
    ASSERT_TRUE(kept);
    // Without this attribute a close hides the window and keeps the object, so a closer that
    // waited for its destruction would wait in vain.
    kept->setAttribute(Qt::WA_DeleteOnClose, false);
    const HWND d040 = win::HandleOf(WindowOf(QStringLiteral("D040")));
    PostMessage(main->Handle(), WM_CLOSE, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(main->isHidden(), fdktest::kPatienceMs);
    EXPECT_FALSE(IsWindow(d040)) << "the second window was asked too";
    EXPECT_TRUE(exc->removed.contains(QStringLiteral("*")));
    delete kept.data();
}

TEST_F(ExitTest, ExitWithoutFunctionWindowsIsImmediate)
{
    TShellDeps deps = Deps();
    deps.makeDirectMenu = [](QWidget *, TMenuData *) { return new QWidget; };
    TMainForm *main = Main(std::move(deps));
    main->show();
    SendMessage(main->Handle(), WM_INSTRUCTOR_START, 0, 0);
    // Only the direct menu is open: it does not hold the exit.
    ASSERT_TRUE(main->DirectMenuWindow());
    ASSERT_TRUE(main->DirectMenuWindow()->isVisible());
    // No Pump() follows this call, so the main window must be hidden by the time close() returns.
    main->close();
    EXPECT_TRUE(main->isHidden());
    EXPECT_EQ(QStringList { QStringLiteral("*") }, exc->removed);
    EXPECT_EQ(nullptr, main->MenuData());
}

} // namespace

namespace
{

class RefusalTest : public StartupTest
{
};

TEST_F(RefusalTest, RefusalNamesTheProgramThatHoldsTheLock)
{
    // frontlite runs: it holds the lock under its own name.
    TInstanceGuard lite(path("locks"));
    // The name goes in before Open() takes the lock, and the refused start shows it in place of
    // its own product name.
    lite.SetHolderName(QStringLiteral("Frontlite"));
    ASSERT_TRUE(lite.Open(TInstanceGuard::MutexName(QStringLiteral("1")), TInstanceGuard::MarkerName(QStringLiteral("1"))));

    TScriptedResponder responder;
    auto s = Startup();
    s->PrepareNames();
    EXPECT_FALSE(s->CheckSingleInstance());
    ASSERT_EQ(1, responder.Shown().size());
    EXPECT_TRUE(responder.Shown().first().text.startsWith(QStringLiteral("Frontliteがすでに起動されている")))
        << responder.Shown().first().text.toStdString();
}

TEST_F(RefusalTest, ARefusedStartCreatesNothing)
{
    TInstanceGuard other(path("locks"));
    other.SetHolderName(QStringLiteral("販売管理S"));
    ASSERT_TRUE(other.Open(TInstanceGuard::MutexName(QStringLiteral("1")), TInstanceGuard::MarkerName(QStringLiteral("1"))));

    // A machine where this program never ran.
    StFOLDERBASES fresh;
    // The fixture's Startup() is not used, as it would set the fixture's own folders. These bases
    // and the settings' root lie below fresh, so a single folder or file made there by the refused
    // start would show. The lock folder stays outside, shared with the holder.
    fresh.UserBase = path("fresh/docs") + u'/';
    fresh.DataBase = path("fresh/share") + u'/';
    fresh.CommonFiles = path("fresh/share") + u'/';
    TRegMgr::SetConfigRoot(path("fresh/config"));
    TScriptedResponder responder;
    auto s = std::make_unique<TShellStartup>(Edition { QStringLiteral("_FPX"), false });
    s->SetFolderBases(fresh);
    s->SetLockFolder(path("locks"));
    bool loopRan = false;
    s->SetMainLoop([&loopRan](TMainForm *) {
        loopRan = true;
        return 0;
    });
    EXPECT_EQ(0, s->Run());
    EXPECT_TRUE(s->Refused());
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(1, responder.Shown().size());
    EXPECT_FALSE(QFileInfo::exists(path("fresh"))) << "no folder, no setting";
}

// Qt's own texts and dates as a clerk sees them in the file dialog. Qt reads
// the system's date forms once, before the application object exists, so the
// dialog is checked in a process of its own, started from an English session.
TEST(JapaneseQt, DISABLED_FileDialogInItsOwnProcess)
{
    // PrepareJapaneseDates() must run before the application object is made, and ShellTestApp()
    // makes it right after. An application left by another test would spoil that order, which is
    // why this test runs alone.
    ASSERT_EQ(nullptr, QCoreApplication::instance());
    shellapp::PrepareJapaneseDates();
    shellapp::UseJapanese(*ShellTestApp());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // setFileTime() needs an open file. The fixed time also shows the form of the hour: 9:05 is
    // expected without a leading zero.
    ASSERT_TRUE(
        file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(9, 5)), QFileDevice::FileModificationTime));
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("参照"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_TRUE(model);
    const QModelIndex sub = model->index(dir.filePath(QStringLiteral("sub")));
    const QModelIndex txt = model->index(dir.filePath(QStringLiteral("a.txt")));
    // The model reads file details in the background, so the date in column 3 is awaited before
    // the comparisons.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model->data(txt.siblingAtColumn(3)).isValid(); }, fdktest::kPatienceMs));

    const auto label = [&dialog](const char *name) {
        auto *l = dialog.findChild<QLabel *>(QLatin1String(name));
        return l ? l->text() : QString();
    };
    EXPECT_EQ(QStringLiteral("ファイル名(&N):"), label("fileNameLabel"));
    EXPECT_EQ(QStringLiteral("ファイルの種類:"), label("fileTypeLabel"));
    EXPECT_EQ(QStringLiteral("更新日"), model->headerData(3, Qt::Horizontal).toString());
    EXPECT_EQ(QStringLiteral("フォルダ"), model->data(sub.siblingAtColumn(2)).toString());
    EXPECT_EQ(QStringLiteral("2026/12/14 9:05"), model->data(txt.siblingAtColumn(3)).toString());
}

TEST(JapaneseQt, FileDialogTextsAndDatesAreJapanese)
{
    ShellTestApp();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An English session is forced, so the Japanese texts have to come from the program. LC_ALL
    // outranks LANG and the single LC_ variables.
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QDir::tempPath()); // an earlier test may have left a folder since removed
    // The child is this test program itself. A DISABLED_ test is passed over even when the filter
    // names it, so the second switch is needed.
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=JapaneseQt.DISABLED_FileDialogInItsOwnProcess"),
            QStringLiteral("--gtest_also_run_disabled_tests") });
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(0, child.exitCode()) << output.toStdString();
    // The exit code can be 0 also when the filter matches no test, so the output must show that
    // one test ran.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
