/*
 * Builds a throwaway shell installation around each test and gives the test a main window wired to
 * scripted parts. SetUp points settings, run folder and window store into the temporary folder
 * before it writes any defaults; a test then calls MakeDatabases if it needs data, and Main, which
 * builds the window from Deps. The packages on 'D' and 'L' call back into MakeWindow, whose
 * TestWindow reports its closing to the main window by messages. The fixture and the exclusive
 * control share one ExcScript, so a test can set answers and read calls while the main window
 * holds the control. TearDown destroys the window before the singletons it may use.
 */
#pragma once
// A private installation for the shell tests: settings, folders and the real
// management and sample company databases in a temporary folder, a scripted
// exclusive control, a test package whose windows behave like function
// windows, and a scripted message responder.

#include "framework/ZelForm.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/managers/TSaveMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/win/PrivateFolder.h"
#include "platform/win/WinMessages.h"
#include "shell/ExcControl.h"
#include "shell/InstallEnv.h"
#include "shell/Mdifrm.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <stdexcept>

// Exclusive control that answers from a script and records the calls.
struct ExcScript {
    struct Answer {
        int result;
        qint16 runningUser;
        QString runningCode;
    };
    QList<Answer> answers; // taken in order; 0 once empty
    QStringList entries; // codes asked for
    QStringList removed; // codes released ("*" for all)
    bool server = true;
};

class ScriptedExc : public TExcControl
{
public:
    explicit ScriptedExc(std::shared_ptr<ExcScript> script)
        : m_script(std::move(script))
    {
    }
    // The code is recorded before an answer is looked up, so refused entries are listed too. With
    // one scripted answer, the first call returns its result and fills both running values; the
    // second returns 0 and leaves them as the caller set them.
    int EntryProc(qint16, const QString &code, qint16 &runningUser, QString &runningCode) override
    {
        m_script->entries << code;
        if (m_script->answers.isEmpty())
            return 0;
        const ExcScript::Answer a = m_script->answers.takeFirst();
        runningUser = a.runningUser;
        runningCode = a.runningCode;
        return a.result;
    }
    // Succeeds whatever the script holds; with all set, the code is dropped and "*" recorded
    // instead.
    bool RemoveProc(qint16, const QString &code, bool all) override
    {
        m_script->removed << (all ? QStringLiteral("*") : code);
        return true;
    }
    bool IsServer() const override { return m_script->server; }

private:
    std::shared_ptr<ExcScript> m_script;
};

// A function window as the packages make them: it stores its placement and
// reports its closing to the main window, and counts WM_FUNCTION_ACTIVATE.
class TestWindow : public TZelForm
{
public:
    TestWindow(HWND mainForm, const QString &code)
        : m_main(mainForm)
        , m_code(code)
    {
        setObjectName(code);
        setWindowTitle(code);
        resize(300, 200);
    }
    // Runs the callback while this class's members still exist. It must not throw out of a
    // destructor, and what it captures must outlive the window.
    ~TestWindow() override
    {
        if (onDestroy)
            onDestroy();
    }
    void Dispatch(TMessage &m) override
    {
        // Counted and swallowed: TZelForm does not see this message, so a test observes the
        // request without its effects.
        if (m.Msg == WM_FUNCTION_ACTIVATE) {
            ++activations;
            return;
        }
        TZelForm::Dispatch(m);
    }
    bool refuseClose = false;
    int activations = 0;
    std::function<void()> onDestroy;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        // A refusal leaves before either message goes out, so the main window hears nothing of the
        // attempt.
        if (refuseClose) {
            e->ignore();
            return;
        }
        // The placement is sent, not posted, because it carries a raw pointer that is good only
        // while the window lives. The closing is posted, so it carries the handle instead: the
        // window may be gone when the message is handled.
        SendMessage(m_main, WM_SAVE_PLACEMENT, 0, reinterpret_cast<LPARAM>(this));
        PostMessage(m_main, WM_FUNCTION_CLOSED, 0, LPARAM(win::HandleOf(this)));
        e->accept();
    }

private:
    HWND m_main;
    QString m_code;
};

// The one application object of the test program.
inline QApplication *ShellTestApp()
{
    return fdktest::EnsureApplication();
}

class ShellTestEnv : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        ShellTestApp();
        SampleCompanyEnv::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // Singletons left by an earlier test would still hold that test's folders, so they go
        // before the new paths are set.
        ResetSingletons();
        TRegMgr::SetConfigRoot(path("config"));
        win::SetRuntimeFolderOverride(path("run"));
        TWndInfMgr::setStoreFile(path("config/WndInf.json"));
        QDir().mkpath(path("install"));
        QDir().mkpath(path("docs"));
        QDir().mkpath(path("share"));

        // Folder values end in a slash because names are appended to them directly, as in the user
        // folder followed by "Temp/BACKUP.TMP".
        bases.UserBase = path("docs") + u'/';
        bases.DataBase = path("share") + u'/';
        bases.CommonFiles = path("share") + u'/';
        TNameMgr::Instance()->Initiate();
        FillNameTable(QStringLiteral("_FPX"), bases);
        TRegDefaults d = TRegDefaults::ForEdition(QStringLiteral("Frontpro"));
        d.InstallFolder = path("install") + u'/';
        d.DataPath = path("share/Vessar/Frontpro") + u'/';
        d.PackageName = QStringLiteral("販売管理");
        d.PackageSName = QStringLiteral("販売管理S");
        ASSERT_EQ(TRegMgr::Ok, TRegMgr::EnsureDefaults(EditionKey(), d));
        PrepareUserFolders();

        // NameOf reads the name table, so this has to come after Initiate and FillNameTable.
        UseDataFolder(NameOf(nameidx::DataFolder), 500);
        TDbRegistry::instance().setManageDbName(QStringLiteral("FrontMng"));
    }

    void TearDown() override
    {
        // The main window goes first, while the managers and databases still exist; the data
        // managers are released before the base class tears down.
        m_main.reset();
        ResetSingletons();
        SampleCompanyEnv::TearDown();
        TRegMgr::SetConfigRoot(QString());
        win::SetRuntimeFolderOverride(QString());
        TWndInfMgr::setStoreFile(QString());
    }

    static void ResetSingletons()
    {
        TArgMgr::Reset();
        fdktest::ReleaseDataManagers();
        TMsgMgr::Release();
        TSaveMgr::Release();
        TNameMgr::Release();
    }

    using SampleCompanyEnv::path;
    // Declaring this overload would hide the base class's path, which the body itself calls; the
    // using line above keeps both visible.
    QString path(const char *relative) const { return path(QString::fromUtf8(relative)); }

    // The management database and the sample company, logged in as user 1 (or another user).
    void MakeDatabases(qint16 user = 1)
    {
        MakeSampleCompany();
        if (HasFatalFailure())
            return;
        fdktest::LogIn(QStringLiteral("FDK_SAMPLE01"), user, QString::number(user));
    }

    QSqlDatabase Company() { return OpenDb(QStringLiteral("FDK_SAMPLE01")); }

    bool Exec(const QString &sql) { return fdktest::ExpectSql(Company(), sql); }

    QVariant Scalar(const QString &sql) { return fdktest::ScalarSql(Company(), sql); }

    // The deps of a main window with the scripted exclusive control and the test package on 'D'.
    TShellDeps Deps(bool lite = false)
    {
        TShellDeps deps;
        deps.edition = Edition { lite ? QStringLiteral("_FLT") : QStringLiteral("_FPX"), lite };
        deps.packages = TPackageChain::Letters(lite);
        // These entries capture the fixture, so it must outlive any main window built from the
        // deps.
        deps.packages.SetEntry(QLatin1Char('D'), QStringLiteral("test D"),
            [this](QString &code, QString &caption) { return MakeWindow(QLatin1Char('D'), code, caption); });
        deps.packages.SetEntry(QLatin1Char('L'), QStringLiteral("test L"),
            [this](QString &code, QString &caption) { return MakeWindow(QLatin1Char('L'), code, caption); });
        // The factory holds its own reference to the script. Changing the script's contents later
        // still takes effect, but assigning a new object to exc does not reach deps already made.
        auto script = exc;
        deps.makeExcControl = [script] { return std::make_unique<ScriptedExc>(script); };
        deps.listenCopyData = false;
        deps.quitOnClose = false;
        return deps;
    }

    // Notes every offer first, as "D:" plus the code, so a test can see which packages were asked
    // even when no window came of it. While the first main window is still being constructed
    // m_main is null, and offers made then get no window.
    QWidget *MakeWindow(QChar letter, const QString &code, const QString &caption)
    {
        offered << QString(letter) + u':' + code;
        if (!code.startsWith(letter) || noWindow.contains(code) || !m_main)
            return nullptr;
        // Thrown after the offer is noted but before the caption is, so captions lists only
        // windows that were made.
        if (failingWindow.contains(code))
            throw std::runtime_error("screen definition missing");
        auto *w = new TestWindow(m_main->Handle(), code);
        w->setWindowTitle(caption);
        captions << caption;
        // Sampled at the moment the window is made, since the direct menu's state may be different
        // once the call is over.
        if (letter == QLatin1Char('L') && m_main->DirectMenuWindow())
            directMenuEnabledInL << m_main->DirectMenuWindow()->isEnabled();
        w->show();
        return w;
    }

    TMainForm *Main(TShellDeps deps)
    {
        // On a second call the new window is constructed before the old one is destroyed, so both
        // exist for a moment. The returned pointer stays owned by m_main.
        m_main = std::make_unique<TMainForm>(std::move(deps));
        return m_main.get();
    }
    TMainForm *Main() { return Main(Deps()); }

    QAction *Action(const QString &code) const
    {
        for (QAction *a : m_main->FunctionActions()) {
            if (a->objectName() == code)
                return a;
        }
        return nullptr;
    }

    TestWindow *WindowOf(const QString &code) const
    {
        HWND h = 0;
        // Null both when the code has no open window and, through the cast below, when the window
        // is not a TestWindow.
        if (m_main->FindHandleByCode(code, h) != 0)
            return nullptr;
        return dynamic_cast<TestWindow *>(win::ObjectOf(h));
    }

    // Codes of the function windows the main window lists, in its order.
    QStringList OpenCodes() const
    {
        QStringList out;
        for (const StFUNCWND &w : m_main->WindowList())
            out << w.cSyoriCd;
        return out;
    }

    static void Pump()
    {
        // Handling one event can post another, hence several rounds. Deferred deletions are sent
        // explicitly because processEvents does not deliver them by itself.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    int OpeLogCount(const QString &code, const QString &ope)
    {
        return Scalar(QStringLiteral("SELECT count(*) FROM OpeLog WHERE cSyoriCd = '%1' AND cOpeCd = '%2'")
                          .arg(code, ope))
            .toInt();
    }

    StFOLDERBASES bases;
    // Created with the fixture, so each test starts with no answers and no recorded calls.
    std::shared_ptr<ExcScript> exc = std::make_shared<ExcScript>();
    QStringList offered;
    QStringList captions;
    QStringList noWindow;
    QStringList failingWindow; // codes whose window fails to be made (throws)
    QList<bool> directMenuEnabledInL;
    std::unique_ptr<TMainForm> m_main;
};
