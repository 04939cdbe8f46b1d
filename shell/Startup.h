#pragma once
// Start-up and exit of the main program, in the order of its steps:
// environment and name table, folders, installation settings, single
// instance, login, main window, message loop, and at the end the exit
// program. Both editions run the same steps with their own edition code.
//
// A refusal (another copy runs or is closing), a failed or cancelled login,
// a broken installation or an unusable database ends the program cleanly
// with a message where the operator needs one; nothing on these paths
// crashes or leaves a half-made window.
//
// Non-interactive login (for a scripted start): FDK_LOGIN_USER names the
// user (code or login name), FDK_LOGIN_PASSWORD_FILE a file of the user's own
// that only the user may read or write (0600) holding the password on its
// first line, FDK_LOGIN_DB the company database (default: the first
// company). The password never travels on a command line.

#include "shell/Edition.h"
#include "shell/InstallEnv.h"
#include "shell/Mdifrm.h"

#include <QString>

#include <functional>
#include <memory>

class TInstanceGuard;

class TShellStartup
{
public:
    explicit TShellStartup(const Edition &edition);
    ~TShellStartup();

    // Test seams: folder bases and the lock folder of the instance guard.
    void SetFolderBases(const StFOLDERBASES &bases)
    {
        m_bases = bases;
        m_basesSet = true;
    }
    void SetLockFolder(const QString &folder) { m_lockFolder = folder; }
    // Replaces what happens between the login and the end of the message loop (tests).
    void SetMainLoop(std::function<int(TMainForm *)> loop) { m_loop = std::move(loop); }
    // Replaces the composition of the main window's dependencies (tests).
    void SetDeps(std::function<TShellDeps()> deps) { m_makeDeps = std::move(deps); }

    // Runs every step; the program's exit code.
    int Run();

    // Steps that tests drive one by one.
    void PrepareNames(); // the folder bases and the name table, nothing written
    bool PrepareEnvironment(); // steps 6 to 10
    [[nodiscard]] bool CheckSingleInstance(); // steps 13 to 15; false: refused (message shown)
    [[nodiscard]] bool PrepareDatabases(); // the data folder and the management database
    [[nodiscard]] long Login(); // step 19; > 0 logged in
    bool IsDatabasePurgeDue();
    void CloseInstanceGuard();

    bool Refused() const { return m_refused; }
    // The text of the running message with the short package name filled in.
    static QString RunningMessage(const QString &shortName);
    static QString RunningCaption(const QString &packageName);

private:
    int Message(const QString &text, const QString &caption = QString());
    bool EnsureBridgeServer();
    bool RunOnlineUpdate();
    bool ShowNotices();
    TShellDeps DefaultDeps() const;
    void StartExitPrograms();

    Edition m_edition;
    StFOLDERBASES m_bases;
    bool m_basesSet = false;
    QString m_lockFolder;
    std::unique_ptr<TInstanceGuard> m_guard;
    std::function<int(TMainForm *)> m_loop;
    std::function<TShellDeps()> m_makeDeps;

    bool m_refused = false;
    bool m_purgeDue = false;
    QString m_installFolder;
    QString m_programFile;
    QString m_manageDb;
    QString m_serverText;
};
