/*
 * Logs the program in to a company and remembers that login for the whole process. Login takes its
 * texts from the caller or from the prompt, checks the server name, lets loginlogic::Check judge
 * the rest, and then makes the login current in the registry. Only after the company connection
 * has proved valid is g_session overwritten, which the getters of every object read. The mutex
 * guards the session and both prompts, and is not held while a prompt runs.
 */
#include "platform/bizobj/TQcomConnection.h"

#include "platform/db/TDbRegistry.h"
#include "platform/managers/TExcMgr.h"
#include "platform/bizobj/BizLog.h"

#include <QMutex>
#include <QMutexLocker>

namespace
{

struct Session {
    QString server;
    QString database;
    QString user;
    QString password;
    qint16 userCode = 0;
};

QMutex g_mutex;
Session g_session;
TQcomConnection::Prompt g_prompt;
TQcomConnection::DialogPrompt g_dialogPrompt;

// Returns a copy, so the caller reads a consistent set of fields without holding the lock.
Session session()
{
    QMutexLocker lock(&g_mutex);
    return g_session;
}

} // namespace

TQcomConnection::TQcomConnection(QWidget *dialogParent)
    : m_parent(dialogParent)
{
}

void TQcomConnection::setPrompt(Prompt prompt)
{
    QMutexLocker lock(&g_mutex);
    g_prompt = std::move(prompt);
}

void TQcomConnection::setDialogPrompt(DialogPrompt prompt)
{
    QMutexLocker lock(&g_mutex);
    g_dialogPrompt = std::move(prompt);
}

// Clears the test prompt too, but leaves the dialog prompt, which is installed once by the window
// layer.
void TQcomConnection::resetSession()
{
    QMutexLocker lock(&g_mutex);
    g_session = Session();
    g_prompt = nullptr;
}

bool TQcomConnection::ask(LoginEntry *entry)
{
    Prompt prompt;
    DialogPrompt dialog;
    {
        // Copies the prompts and releases the lock before going on: session() below takes the same
        // non-recursive mutex and would deadlock, as would a prompt that reads the session.
        QMutexLocker lock(&g_mutex);
        prompt = g_prompt;
        dialog = g_dialogPrompt;
    }
    const QString current = session().database;
    if (prompt)
        return prompt(current, entry);
    if (dialog)
        return dialog(m_parent, current, entry);
    qWarning("login asked without a login dialog");
    return false;
}

void TQcomConnection::Login(
    const QString &Server, const QString &DbNm, const QString &UserNm, const QString &PassWd, long &RetVal)
{
    m_error.clear();
    LoginEntry entry;
    const QString server = Server.trimmed();
    // The password is tested untrimmed, so a password of blanks alone already counts as a direct
    // login.
    if (server.isEmpty() && DbNm.trimmed().isEmpty() && UserNm.trimmed().isEmpty() && PassWd.isEmpty()) {
        if (!ask(&entry)) {
            RetVal = kCancelled;
            return;
        }
    } else {
        entry.database = DbNm.trimmed();
        entry.user = UserNm.trimmed();
        entry.password = PassWd;
    }
    // The server is the installation's setting (server.conf); a login names it or leaves it empty.
    const QString configured = TDbRegistry::instance().server().host;
    if (!server.isEmpty() && server.compare(configured, Qt::CaseInsensitive) != 0) {
        m_error = configured.isEmpty()
            ? QStringLiteral("データベースサーバー %1 は設定されていません（サーバー設定ファイル server.conf）。")
                  .arg(server)
            : QStringLiteral("データベースサーバー %1 は設定されたサーバー %2 と違います。").arg(server, configured);
        RetVal = kRefused;
        return;
    }

    // A direct login is checked here; the dialog checked its texts already.
    const LoginResult check = entry.checked.ok && entry.checked.database == entry.database
        ? entry.checked
        : loginlogic::Check(entry.database, entry.user, entry.password);
    // Nothing has been changed up to here, so a refusal needs no undoing.
    if (!check.ok) {
        m_error = check.message;
        RetVal = kRefused;
        return;
    }

    TDbRegistry &registry = TDbRegistry::instance();
    // Kept because the new login must be set before current() can try its connection; if that
    // fails, the previous login is put back.
    const DbLogin previous = registry.login();
    DbLogin login;
    login.server = configured;
    login.database = check.database;
    login.user = entry.user;
    login.userCode = check.userCode;
    registry.setLogin(login);
    QString error;
    if (!registry.current(&error).isValid()) {
        registry.setLogin(previous);
        m_error = error;
        RetVal = kRefused;
        return;
    }
    {
        QMutexLocker lock(&g_mutex);
        // The configured server is stored, not the typed text, so get_Server answers with a name
        // even when the caller left it empty.
        g_session.server = configured;
        g_session.database = check.database;
        g_session.user = entry.user;
        g_session.password = entry.password;
        g_session.userCode = check.userCode;
    }
    // The program's own entry; a busy management database does not stop the login.
    TExcMgr exc;
    if (exc.EntryLogin(check.userCode) != TExcMgr::kOk)
        qCWarning(lcBizobj) << "login entry not recorded:" << exc.lastError();
    RetVal = kLoggedIn;
}

QString TQcomConnection::get_Server() const
{
    return session().server;
}

QString TQcomConnection::get_DbNm() const
{
    return session().database;
}

QString TQcomConnection::get_UserNm() const
{
    return session().user;
}

QString TQcomConnection::get_PassWd() const
{
    return session().password;
}

qint16 TQcomConnection::get_UserCd() const
{
    return session().userCode;
}
