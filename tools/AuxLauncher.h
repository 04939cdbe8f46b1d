#pragma once
// The launchers of the maker's outside programs: "L020" the report layout
// editor, "L050" text-data input and "L060" text-data output. Each window is
// a hidden launcher (TLauncherWnd): when shown it starts its program from the
// install folder with the connection data of the current login, waits until
// the program ends while the windows stay painted, and closes itself.
//
// The options go as an argument list, never through a shell, so that a blank
// or an option inside a value stays inside its value. The login password and
// the access word are not put on the command line (any local user can read
// that): the program reads them from its standard input, one per line,
// "-w:<access word>" then "-p:<password>".
//
// A program that is not installed takes the failure path: "L020" shows
// "L020E_NG_EXEC", "L050"/"L060" their own message box; nothing else
// happens and the window closes as after a run.

#include "tools/LauncherWnd.h"

#include <QStringList>

#include <memory>

class QProcess;
class TMMHelper;
class TMsgMgr;

// Waits for the process to end. pump 1: the application's windows are
// painted and its posted messages delivered meanwhile, keyboard and mouse
// input is held back; returns early when the application is closing. pump 0:
// blocks without an event loop. True when the process has ended.
bool WaitForProcess(QProcess *process, int pump);

class TAuxLauncherWnd : public TLauncherWnd
{
    Q_OBJECT

public:
    struct Kind {
        const char *code; // "L020"
        int programEntry; // name-table entry of the program file
        const char *option; // "-i", "-e" or null
        bool modal; // WM_MODAL_STATE around the wait
        const char *failureText; // message-box text; null: the message code "L020E_NG_EXEC"
    };

    TAuxLauncherWnd(const Kind &kind, QWidget *owner);
    ~TAuxLauncherWnd() override;

    // The argument list of the program (without the secrets) and what goes to its input.
    static QStringList Arguments(const Kind &kind, const QString &server, const QString &database,
        const QString &user, const QString &level);
    static QByteArray Secrets(const QString &accessWord, const QString &password);

    // Test seam: the folder the program is started from (default: the install folder).
    static void SetProgramFolderOverride(const QString &folder);

protected:
    void RunTool() override;
    void FreeObjects() override;
    void ShowFailure();
    void SendModalState(quint32 flags);

    Kind m_kind;
    TMsgMgr *pMsgMgr = nullptr;
    std::unique_ptr<TMMHelper> pMMHelper;
};

class TL020WndFrm : public TAuxLauncherWnd
{
    Q_OBJECT
public:
    static const Kind kKind;
    explicit TL020WndFrm(QWidget *owner = nullptr);
};

class TL050WndFrm : public TAuxLauncherWnd
{
    Q_OBJECT
public:
    static const Kind kKind;
    explicit TL050WndFrm(QWidget *owner = nullptr);
};

class TL060WndFrm : public TAuxLauncherWnd
{
    Q_OBJECT
public:
    static const Kind kKind;
    explicit TL060WndFrm(QWidget *owner = nullptr);
};
