#pragma once
// The login server.
//
// Login (server, database, user, password, RetVal): with all four texts
// empty the operator is asked in the login dialog (company from the
// management database's KshKnr, user code or login name, password);
// otherwise the texts log in directly, the user being a user code or login
// name of the company's Visitor. The server is the installation's setting
// (TDbRegistry::server, from server.conf): the text must be empty or name it. RetVal: 1 logged in, 0 cancelled by the operator, -1 refused
// (unknown database or user, wrong password, no connection).
//
// On success the registry's current login is set (TDbRegistry::setLogin,
// without the password), the company connection is open, and the program's
// own entry ("0010") is made in the exclusive control. A failed login
// changes nothing: the previous login stays current.
//
// The login of the session (server, database, user and password) is
// process-wide, as the original's connection server is: a new object
// answers get_Server … get_PassWd with the last successful login, which is
// what a relogin falls back on. The password lives only in this memory; it
// is never written anywhere.
//
// Test seams: setPrompt replaces the dialog, resetSession forgets the session.

#include "platform/bizobj/TLoginLogic.h"

#include <QString>

#include <functional>

class QWidget;

struct LoginEntry {
    QString database;
    QString user;
    QString password;
    // The check the prompt made of these texts, when it made one.
    LoginResult checked;
};

class TQcomConnection
{
public:
    static constexpr long kLoggedIn = 1;
    static constexpr long kCancelled = 0;
    static constexpr long kRefused = -1;

    // Asks the operator; true with the entry of an accepted login (already
    // checked), false when cancelled. currentDatabase preselects a company.
    using Prompt = std::function<bool(const QString &currentDatabase, LoginEntry *entry)>;

    // The login dialog of the window layer; it installs itself when loaded.
    using DialogPrompt = std::function<bool(QWidget *parent, const QString &currentDatabase, LoginEntry *entry)>;

    explicit TQcomConnection(QWidget *dialogParent = nullptr);

    void Login(const QString &Server, const QString &DbNm, const QString &UserNm, const QString &PassWd,
        long &RetVal);

    QString get_Server() const;
    QString get_DbNm() const;
    QString get_UserNm() const;
    QString get_PassWd() const;
    qint16 get_UserCd() const;

    // Why the last Login did not log in (never holds the password).
    QString lastError() const { return m_error; }

    static void setPrompt(Prompt prompt);
    static void setDialogPrompt(DialogPrompt prompt);
    static void resetSession();

private:
    bool ask(LoginEntry *entry);

    QWidget *m_parent;
    QString m_error;
};
