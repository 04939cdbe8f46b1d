/*
 * Copies the login from the registry, checks that it names the server the registry serves, and
 * then borrows the registry's connection to the database. A failure while connecting does not stop
 * construction: the reason stays in m_error, and BeginTrans and Execute return it behind their own
 * tag. The transaction methods share m_txLevel, which is 0 while this object has no transaction
 * open and otherwise holds the level the registry returned.
 */
#include "platform/db/TQcomConn.h"

#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"

#include <QSqlError>
#include <QSqlQuery>

TQcomConn::TQcomConn()
{
    const DbLogin login = TDbRegistry::instance().login();
    m_server = login.server;
    m_database = login.database;
    m_user = login.user;
    m_password = login.password;
    m_userCode = login.userCode;
    connect();
}

TQcomConn::TQcomConn(const QString &database)
{
    // The login is still read in full here, so connect() applies the same server check; only the
    // database name differs.
    const DbLogin login = TDbRegistry::instance().login();
    m_server = login.server;
    m_database = database;
    m_user = login.user;
    m_password = login.password;
    m_userCode = login.userCode;
    connect();
}

TQcomConn::~TQcomConn()
{
    // Still above 0 after a failed CommitTrans too, so that transaction is also undone here.
    if (m_txLevel > 0)
        TDbRegistry::instance().rollbackTransaction(m_connection, m_txLevel);
}

void TQcomConn::connect()
{
    TDbRegistry &registry = TDbRegistry::instance();
    // A login names the configured server (the login server writes it) or
    // none; the registry's connections reach that server only.
    const QString configured = registry.server().host;
    // Case is ignored, so "DB1" matches a configured "db1". With no server configured, a login
    // that names one is refused.
    if (!m_server.isEmpty() && m_server.compare(configured, Qt::CaseInsensitive) != 0) {
        m_error = configured.isEmpty()
            ? QStringLiteral("サーバー %1 への接続には対応していません（組み込みデータベースのみ）").arg(m_server)
            : QStringLiteral("サーバー %1 は設定されたサーバー %2 と違います").arg(m_server, configured);
        return;
    }
    if (m_database.isEmpty()) {
        m_error = QStringLiteral("データベースにログインしていません");
        return;
    }
    m_connection = registry.open(m_database, &m_error);
}

bool TQcomConn::BeginTrans(QString *error)
{
    // One object holds at most one level: a second call is refused and leaves the first
    // transaction as it was.
    QString e;
    if (m_txLevel > 0) {
        e = QStringLiteral("[INTERNAL]トランザクションはすでに開始されています");
    } else if (!isConnected()) {
        e = QStringLiteral("[SQLEXCEPT]") + m_error;
    } else {
        m_txLevel = TDbRegistry::instance().beginTransaction(m_connection, &e);
        if (m_txLevel > 0)
            return true;
    }
    if (error)
        *error = e;
    return false;
}

bool TQcomConn::CommitTrans(QString *error)
{
    QString e;
    if (m_txLevel == 0) {
        e = QStringLiteral("[INTERNAL]トランザクションは開始されていません");
    } else if (TDbRegistry::instance().commitTransaction(m_connection, m_txLevel, &e)) {
        // Cleared only on success. After a failed commit InTransaction() stays true, and the
        // caller can still call RollbackTrans.
        m_txLevel = 0;
        return true;
    }
    if (error)
        *error = e;
    return false;
}

void TQcomConn::RollbackTrans()
{
    if (m_txLevel > 0)
        TDbRegistry::instance().rollbackTransaction(m_connection, m_txLevel);
    // Without this the destructor would roll the same level back a second time.
    m_txLevel = 0;
}

bool TQcomConn::Execute(const QString &sql, QString *error, const QVariantList &values)
{
    if (!isConnected()) {
        if (error)
            *error = QStringLiteral("[SQLEXCEPT]") + m_error;
        return false;
    }
    // SQLite refuses these while any statement of the connection is open.
    static const QLatin1StringView kNeedsIdle[]
        = { QLatin1StringView("drop"), QLatin1StringView("detach"), QLatin1StringView("vacuum") };
    const QString first = sql.trimmed().section(u' ', 0, 0);
    for (const auto &word : kNeedsIdle) {
        if (first.compare(word, Qt::CaseInsensitive) == 0)
            TDbRegistry::instance().releaseStatements(m_connection);
    }
    if (!dbquery::isSingleStatement(sql)) {
        if (error)
            *error = QStringLiteral("[SQLEXCEPT]一度に実行できる文は一つだけです");
        return false;
    }
    QSqlQuery q(m_connection);
    const bool ok = dbquery::run(q, sql, values);
    if (!ok && error)
        *error = dberror::sqlExcept(q);
    return ok;
}
