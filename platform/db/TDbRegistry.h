#pragma once
// Process-wide registry of database connections.
//
// Every layer of the process shares one connection per database per thread
// (Qt connections belong to the thread that made them), so that work tables
// and transactions are seen by all. The management database (its name is a
// setting, "FrontMng" by default) is readable from every company connection
// under its own name, so "FrontMng.KshKnr" reads the company list. A
// connection's schema is brought to the latest version (DbSchema) before
// anyone uses it.
//
// The engine follows the server setting (DbBackend): without a server, the
// embedded engine, one SQLite file per database in the data folder,
// "<name>.sqlite" (folder 0700, files 0600), other databases attached on
// demand; with a server, PostgreSQL, one schema per database in the
// server's database. No other file knows which engine it runs on.
//
// An existing file is checked before SQLite touches it: a missing file, a
// file that is not an SQLite database (header "SQLite format 3\0"), a
// read-only file or one locked by another program longer than the busy
// time-out gives an error text and nothing is created or written over it.
// A server that does not answer, refuses the user, or holds a schema of
// another program or of a newer version gives a clear text as well.
//
// Test seam: reset() closes every connection and restores the defaults; the
// data folder, the management name, the schema root, the server and the
// time-out are settable.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <utility>

class DbBackend;

// A PostgreSQL server. The password is kept in memory only: it comes from a
// private file (DbServerSettings) or from the caller, never from a command
// line, and is never logged.
struct DbServer {
    QString host; // host name, address or socket folder; empty: the embedded engine
    int port = 5432;
    QString database = QStringLiteral("frontdesk"); // the PostgreSQL database holding the schemas
    QString user;
    QString password;
    bool isSet() const { return !host.isEmpty(); }
};

// The current login: what TQcomConn hands out.
struct DbLogin {
    QString server; // the configured server's host as the login server names it; empty: the configured engine
    QString database;
    QString user;
    QString password;
    qint16 userCode = 0;
};

// A component that keeps statements open on a shared connection. SQLite
// refuses DROP TABLE and DETACH while any statement of the connection is
// open, so the registry asks the holders to finish theirs first.
class DbStatementHolder
{
public:
    virtual ~DbStatementHolder() = default;
    // Finish every open statement; remaining rows may be kept in memory.
    virtual void releaseStatements() = 0;
    // The connection is closing (after releaseStatements): let go of what
    // belongs to it.
    virtual void connectionClosing() { }
};

class TDbRegistry
{
public:
    static TDbRegistry &instance();

    // Closes every connection and restores the default settings and login.
    void reset();

    void setDataFolder(const QString &folder);
    QString dataFolder() const;
    void setManageDbName(const QString &name);
    QString manageDbName() const;
    // Folder of the schema files: "<root>/manage/NNNN_x.sql", "<root>/company/...",
    // "<root>/seed/manage/*.sql", "<root>/seed/company/*.sql", "<root>/seed/sample/*.sql".
    // Default ":/schema".
    void setSchemaRoot(const QString &root);
    QString schemaRoot() const;
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const;

    void setLogin(const DbLogin &login);
    DbLogin login() const;

    // The server every database is on; an empty host: the embedded engine.
    // Changing it closes every connection.
    void setServer(const DbServer &server);
    DbServer server() const;
    // The backend of the server setting.
    const DbBackend &backend() const;
    // This thread's connection to the server itself (no database's schema);
    // invalid for the embedded engine.
    [[nodiscard]] QSqlDatabase serverConnection(QString *error);

    bool isManageDb(const QString &dbName) const;
    // Path of the database's file (found without regard to case when it exists);
    // empty when the name is not an identifier.
    QString filePath(const QString &dbName) const;
    bool databaseExists(const QString &dbName) const;

    // This thread's connection to an existing database, opened and migrated on first use.
    [[nodiscard]] QSqlDatabase open(const QString &dbName, QString *error);
    // A new database: the file is created and gets the schema and the seed rows
    // (a company's with the sample rows unless sample is false) in one
    // transaction. On failure no file is left behind.
    [[nodiscard]] QSqlDatabase create(const QString &dbName, QString *error, bool sample = true);
    // This thread's connection to the logged-in database.
    [[nodiscard]] QSqlDatabase current(QString *error);
    // Moves on whenever the login changes or a connection of the registry is
    // opened or removed: while it stays the same, current() on the same
    // thread answers the connection it answered before, as long as that is open.
    quint64 connectionEpoch() const { return m_epoch.load(std::memory_order_acquire); }

    // Attaches another database to the connection under its own name (nothing
    // to do when it is attached already or is the connection's own database).
    // Not inside a transaction. When SQLite's limit of attached databases is
    // reached, databases attached on demand before are detached first.
    [[nodiscard]] bool attach(QSqlDatabase db, const QString &dbName, QString *error);
    [[nodiscard]] bool detach(QSqlDatabase db, const QString &dbName, QString *error);

    // The cheap Transact-SQL forms of a text from our own code translated
    // (sqltext::translate); a database named as "Db..Table" is attached on
    // demand, and the connection's own database becomes "main".
    [[nodiscard]] bool translate(QSqlDatabase db, const QString &text, QString *sql, QString *error);

    // Name of the database the connection was opened for; empty for a connection
    // the registry did not open.
    QString databaseName(const QSqlDatabase &db) const;

    // Closes this thread's connection to the database.
    void close(const QString &dbName);
    // Closes every connection of this thread (call before a worker thread ends).
    void closeThreadConnections();

    void addStatementHolder(const QSqlDatabase &db, DbStatementHolder *holder);
    void removeStatementHolder(DbStatementHolder *holder);
    void releaseStatements(const QSqlDatabase &db);

    // Transaction levels of a connection, used by DbTransaction and TQcomConn.
    // The outermost level is the backend's BEGIN, or with readSnapshot the
    // dialect's read-only snapshot; inner levels are savepoints (also inside a
    // transaction someone else began on the connection; a snapshot inside a
    // write transaction already sees one state: its own).
    // begin returns the new level (1 = outermost), 0 on failure.
    [[nodiscard]] int beginTransaction(QSqlDatabase db, QString *error, bool readSnapshot = false);
    [[nodiscard]] bool commitTransaction(QSqlDatabase db, int level, QString *error);
    // Rolls back that level and every level inside it.
    void rollbackTransaction(QSqlDatabase db, int level);
    int transactionDepth(const QSqlDatabase &db) const;
    // A mark of the connection's innermost open level (0 outside a
    // transaction): every level opened gets one of its own, never given again.
    quint64 transactionMark(const QSqlDatabase &db) const;
    // The outermost level's mark (0 outside a transaction of ours): the same
    // for every statement of one transaction, another for the next.
    quint64 transactionId(const QSqlDatabase &db) const;
    // Whether what was written at that mark is still part of the connection's
    // open transaction: false once a level holding it was rolled back, or
    // the transaction has ended.
    bool writtenAtMarkStands(const QSqlDatabase &db, quint64 mark) const;
    // True while a connection of the calling thread holds an open transaction.
    bool threadInTransaction() const;
    // True while a connection of the calling thread holds an open transaction
    // that may write: every one but a read snapshot begun here (a transaction
    // begun on a connection of ours without us counts as one that writes).
    bool threadInWriteTransaction() const;

    TDbRegistry(const TDbRegistry &) = delete;
    TDbRegistry &operator=(const TDbRegistry &) = delete;

private:
    TDbRegistry();
    ~TDbRegistry();

    enum class TxKind { Begin, Savepoint };
    struct KeptStatements;
    struct Connection {
        QString dbName;
        Qt::HANDLE thread = nullptr;
        QList<TxKind> tx;
        QList<quint64> marks; // of the levels in tx
        // Marks [first, last] a rollback undid in the open transaction, in order.
        QList<std::pair<quint64, quint64>> undone;
        bool snapshot = false; // the outermost level is a read snapshot
        // The transaction and savepoint statements of a connection of ours,
        // kept prepared where the engine allows it (a record's savepoint in a
        // long run is then no statement to compile), else kept as one query
        // object each.
        std::shared_ptr<KeptStatements> kept;
        QList<DbStatementHolder *> holders;
        QStringList attachedOnDemand; // oldest first
        bool serverLevel = false; // serverConnection()
    };

    // Runs a transaction or savepoint statement kept for the connection; false
    // with *error the engine's text.
    bool runKept(QSqlDatabase &db, const QString &sql, QString *error);
    QSqlDatabase openConnection(const QString &dbName, bool create, QString *error, bool sample = true);
    bool prepareConnection(
        QSqlDatabase &db, const QString &dbName, bool created, QString *error, bool sample);
    void removeConnection(const QString &connectionName);
    static QString connectionName(const QString &dbName);

    mutable QMutex m_mutex;
    QString m_dataFolder;
    QString m_manageDbName;
    QString m_schemaRoot;
    int m_busyTimeout;
    DbLogin m_login;
    DbServer m_server;
    QHash<QString, Connection> m_connections; // by Qt connection name
    quint64 m_lastMark = 0; // transactionMark, over all connections
    std::atomic<quint64> m_epoch { 0 }; // connectionEpoch
    QSet<QString> m_staleChecked; // databases whose stale work tables were dropped
};
