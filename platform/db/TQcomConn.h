#pragma once
// Connection object of the current login.
//
// A new TQcomConn names the logged-in server, database, user and user code
// and hands out this thread's shared connection to that database (which
// stays with the registry when the object is freed). The ADO-style
// BeginTrans / CommitTrans / RollbackTrans work on the shared transaction
// levels of DbTransaction; a transaction the object began and did not end is
// rolled back when the object is freed.

#include "platform/db/TDbRegistry.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class TQcomConn
{
public:
    // The current login.
    TQcomConn();
    // Another database with the current login's user.
    explicit TQcomConn(const QString &database);
    ~TQcomConn();

    TQcomConn(const TQcomConn &) = delete;
    TQcomConn &operator=(const TQcomConn &) = delete;

    QString GetServer() const { return m_server; }
    QString GetDatabase() const { return m_database; }
    QString GetUID() const { return m_user; }
    QString GetPWD() const { return m_password; }
    qint16 GetUserCd() const { return m_userCode; }

    // The open connection; invalid when it could not be opened (errorText() says why).
    QSqlDatabase connection() const { return m_connection; }
    bool isConnected() const { return m_connection.isValid() && m_connection.isOpen(); }
    QString errorText() const { return m_error; }

    [[nodiscard]] bool BeginTrans(QString *error = nullptr);
    [[nodiscard]] bool CommitTrans(QString *error = nullptr);
    void RollbackTrans();
    bool InTransaction() const { return m_txLevel > 0; }

    // Runs one statement without rows; values bind the '?' placeholders.
    // Errors: "[SQLEXCEPT]" followed by the engine's text.
    [[nodiscard]] bool Execute(const QString &sql, QString *error = nullptr, const QVariantList &values = {});

private:
    void connect();

    QString m_server;
    QString m_database;
    QString m_user;
    QString m_password;
    qint16 m_userCode = 0;
    QSqlDatabase m_connection;
    QString m_error;
    int m_txLevel = 0;
};
