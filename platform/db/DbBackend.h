#pragma once
// What differs between the embedded engine and the server, behind one face.
//
// SQLite (embedded, one machine): a file per database in the data folder,
// other databases ATTACHed to a connection under their own names, the
// schema version in PRAGMA user_version, work tables as ordinary tables
// named by process, one writer at a time (BEGIN IMMEDIATE), and LIKE set on
// each connection to compare letters by their case, as the server's does.
//
// PostgreSQL (server, several users): one PostgreSQL database holds the
// management database and every company database, each as a schema of its
// own name in lower case; a connection's search path is its schema, so
// "FrontMng.KshKnr" names the management schema's table from a company
// connection. The schema version is kept in the table fdk_schema_version of
// each schema, work tables are temporary tables of the session, and readers
// that write later lock their rows (SELECT ... FOR UPDATE).
//
// This is the one place where the engines differ: connections, versions,
// transactions and the statement forms that are not the same in both.
// TDbRegistry picks the backend by its server setting and is the only
// caller of the connection functions; statements are written through
// SqlDialect, which asks the connection's backend for the forms that differ.

#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>

class DbPreparedWrite;
class DbQueryStepper;
class DbRowStream;
class DbRowWriter;

class DbBackend
{
public:
    virtual ~DbBackend() = default;

    static const DbBackend &embedded();
    static const DbBackend &server();
    // The backend of a connection (by its driver).
    static const DbBackend &of(const QSqlDatabase &db);
    // The backend of a query's driver.
    static const DbBackend &of(const QSqlDriver *driver);

    // --- Connections (TDbRegistry) ---
    // True when the database (file or schema) exists.
    virtual bool databaseExists(const QString &dbName) const = 0;
    // Adds the Qt connection connName, opens it for dbName and prepares the
    // session; with create, the database must not exist and is made empty
    // (its schema follows in the migration's transaction).
    virtual bool open(QSqlDatabase *db, const QString &connName, const QString &dbName, bool create,
        QString *error) const
        = 0;
    // Removes a database this process has just made (its connection closed
    // first), when the making failed later on: nothing of it may stay.
    virtual void discardNew(const QString &dbName) const = 0;
    // Another database readable as "dbName.Table" on the connection (opened
    // and migrated through the registry first). Full: the engine's limit of
    // attached databases is reached.
    enum class Attach { Ok, Full, Failed };
    virtual Attach attach(QSqlDatabase db, const QString &dbName, QString *error) const = 0;
    [[nodiscard]] virtual bool detach(QSqlDatabase db, const QString &dbName, QString *error) const = 0;
    // The name the connection's own database goes by in a dotted table name.
    virtual QString ownDatabaseAlias(const QString &dbName) const = 0;

    // --- Schema version (DbSchema), inside the migration's transaction ---
    struct Version {
        int version = 0;
        int kindId = 0; // 0: not marked yet
        bool foreign = false; // tables of another program
    };
    // Serialises migrations of the database between processes.
    [[nodiscard]] virtual bool lockSchema(QSqlDatabase db, const QString &dbName, QString *error) const = 0;
    [[nodiscard]] virtual bool readVersion(QSqlDatabase db, Version *v, QString *error) const = 0;
    [[nodiscard]] virtual bool writeVersion(QSqlDatabase db, int version, int kindId, QString *error) const
        = 0;
    // The stored version, -1 when it cannot be read.
    virtual int storedVersion(const QSqlDatabase &db) const = 0;

    // --- Tables ---
    // schema empty: the connection's own database (and its temporary tables).
    virtual bool tableExists(const QSqlDatabase &db, const QString &schema, const QString &table) const = 0;
    // The columns of a table of the connection's own database whose default
    // is the zero of their type: the number 0 (zeros) or the empty text
    // (empties), names in lower case. False when the table cannot be read.
    struct ZeroDefaults {
        QSet<QString> zeros;
        QSet<QString> empties;
    };
    [[nodiscard]] virtual bool zeroDefaults(const QSqlDatabase &db, const QString &table, ZeroDefaults *out) const
        = 0;
    // CREATE statement of a work table (quoted name, column list).
    virtual QString createWorkTable(const QString &quotedName, const QString &columns) const = 0;
    // True when work tables outlive their session (and must be cleaned up by process).
    virtual bool workTablesShared() const = 0;
    // Work-table names ("Tmp_...") present in the connection's own database.
    virtual QStringList workTables(const QSqlDatabase &db, QString *error) const = 0;

    // True when a forward-only result stays readable while other statements
    // run on the connection (SQLite); QPSQL drops it, so readers there take
    // the whole result at once.
    virtual bool streamsResults() const = 0;
    // True when SAVEPOINT, RELEASE and ROLLBACK TO can be prepared once and run
    // again (SQLite); the server prepares none of them.
    virtual bool preparesSavepoints() const = 0;
    // True when a long reading is cheaper summed by the engine (GROUP BY)
    // than sent row by row and summed by the reader: the server sends each
    // row on its own; SQLite hands rows over in the process, where its
    // grouping (a sort) costs more than the reader's sums.
    virtual bool groupsBeforeSending() const = 0;

    // A select read row by row on the engine's own handle (DbRowStream::open).
    virtual std::unique_ptr<DbRowStream> openRowStream(
        const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error) const
        = 0;

    // DbRowStream::readIntegers; out is empty on entry. By default read
    // through a row stream.
    [[nodiscard]] virtual bool readIntegers(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
        int columns, QList<qint64> *out, QString *error) const;

    // The query's rows after the one Qt has just read, taken on the engine's
    // own handle, where that is cheaper than the driver's values (the SQLite
    // driver copies every text to UTF-16, both drivers make a value of each
    // field); null where the query reads on through Qt. streamed: the server
    // sends the query's result row by row (a forward-only reading on a
    // connection of its own); a whole result stays Qt's.
    virtual std::unique_ptr<DbQueryStepper> stepperOf(QSqlQuery &q, bool streamed) const = 0;
    // A prepared forward-only select run on the engine's own handle instead
    // of by Qt: the values bound as the driver binds them and the first row
    // stepped; the stepper gives that row first, then the others, and lets
    // go of the statement's reading when it goes. Qt's query stays as it was
    // (not active). Null where the engine runs it through Qt (error empty),
    // or on a failure (error set).
    virtual std::unique_ptr<DbQueryStepper> runOnHandle(
        QSqlQuery &q, const QVariantList &values, QString *error) const
        = 0;
    // Rows of integers written into a table on the engine's own handle (DbRowWriter::open).
    virtual std::unique_ptr<DbRowWriter> openRowWriter(
        const QSqlDatabase &db, const QString &table, const QStringList &columns, QString *error) const
        = 0;

    // One statement in one round trip where the engine needs several for a
    // prepared one (dbquery::runOnce).
    [[nodiscard]] virtual bool runOnce(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
        qint64 *affected, QString *error) const
        = 0;

    // A write statement prepared once and run many times (DbPreparedWrite::prepare).
    virtual std::unique_ptr<DbPreparedWrite> prepareWrite(
        const QSqlDatabase &db, const QString &sql, QString *error) const
        = 0;

    // The engine and its version as the operator reads it ("SQLite 3.40.1",
    // "PostgreSQL 15.3"); empty when it cannot be read.
    virtual QString versionText(const QSqlDatabase &db) const = 0;

    // --- Statement forms ---
    // The current local date-time as the date-time columns store it.
    virtual QString currentDateTime() const = 0;
    // " COLLATE ..." that compares and orders texts by their bytes (codes).
    virtual QString binaryCollation() const = 0;
    // Placed after a table of a FROM: the table is read through that index.
    virtual QString indexedBy(const QString &index) const = 0;
    // A checked identifier as the engine keeps the schema's unquoted names,
    // in double quotes.
    virtual QString quotedName(const QString &identifier) const = 0;
    // Work-table column types that the engines name differently.
    enum class ColumnType { Real, DateTime, Binary };
    virtual QString columnType(ColumnType type) const = 0;
    // True when a date-time column is a time stamp, which cannot hold the empty text.
    virtual bool dateTimeIsStamp() const = 0;

    // --- Transactions ---
    enum class TxMode { Write, ReadSnapshot };
    virtual QString beginStatement(TxMode mode) const = 0;
    // True when the connection is inside a transaction (ours or anyone's).
    virtual bool inTransaction(const QSqlDatabase &db) const = 0;
    // Locks a table of the connection's own database against other writers
    // until the transaction ends (nothing to do where writers are serialised).
    [[nodiscard]] virtual bool lockTable(QSqlDatabase db, const QString &table, QString *error) const = 0;
    // Appended to a SELECT whose rows the transaction goes on to change.
    virtual QString forUpdate() const = 0;
    // A failure that a new try of the whole transaction may cure (deadlock, serialisation).
    virtual bool isRetryable(const QString &nativeCode) const = 0;
    // A text that changes whenever any connection changes the tables of a
    // database this connection reads (SQLite's schema versions); asking for
    // it brings the connection's own copy of the tables up to date, so that
    // what is prepared next reads them as they are. A statement kept prepared
    // under another text must be prepared again, as the driver would read a
    // changed statement's columns out of bounds. Empty where the server
    // re-plans a kept statement itself and reports a changed result type
    // (isStalePlan) instead.
    // The reading of the stamp may stay open, so that the statement run next
    // reads in the same read transaction (one lock of the files, not two):
    // schemaStampDone lets go of it once that statement has run (or failed).
    virtual QString schemaStamp(const QSqlDatabase &db) const = 0;
    virtual void schemaStampDone(const QSqlDatabase &db) const = 0;
    // The failure of a kept statement whose table changed its columns since
    // it was prepared: prepared again, it runs.
    virtual bool isStalePlan(const QString &nativeCode) const = 0;

    // The size the embedded engine keeps each database's write-ahead log to:
    // what a checkpoint leaves of the file (journal_size_limit), and the size
    // past which the end of a transaction checkpoints it at once. A long read
    // snapshot (a print run) holds the automatic checkpoints (every 1,000
    // pages) back, so the log grows with every other client's saves until
    // the snapshot ends.
    static constexpr qint64 kLogBound = 32 << 20;
    // Called when an outermost transaction of the registry has ended: a log
    // grown past kLogBound is copied into its database and emptied, without
    // waiting for any reader or writer (nothing to do on the server).
    virtual void boundLog(QSqlDatabase db) const = 0;

    // --- Session ---
    // The connection's page cache for a run over large work tables: size is
    // minus the KiB wanted, or a setting an earlier call answered (to give
    // it back). Answers the setting it replaced; 0 where the engine keeps
    // its own cache and nothing is sent (the server), or when it cannot be read.
    virtual int setPageCache(QSqlDatabase db, int size) const = 0;
    // Where the connection keeps its temporary files, the journals of
    // savepoints among them (0 the default, 1 files, 2 memory), for a run of
    // many small savepoints inside one large transaction; outside any
    // transaction. Answers the setting it replaced, -1 when it cannot be
    // read or set; the server keeps its own and answers 0.
    virtual int setTempStore(QSqlDatabase db, int mode) const = 0;

    // --- Clients ---
    // False only when the client (host, process) is known to be gone; a
    // client of this host is judged by its process, another by its session.
    virtual bool clientAlive(const QSqlDatabase &db, const QString &host, qint64 pid) const = 0;
    // Marks the session as one of the client (host, process) for as long as
    // it lasts; every server connection of the registry does so for this process.
    [[nodiscard]] virtual bool announceClient(QSqlDatabase db, const QString &host, qint64 pid, QString *error) const
        = 0;
    // Sorts one column's default as the engine shows it ("0", "''", "''::character
    // varying") into out; other defaults are left out.
    static void addZeroDefault(const QString &column, const QString &defaultText, ZeroDefaults *out);
    // Runs a prepared statement giving (column, default) rows into out;
    // false when it fails or names no column.
    static bool readZeroDefaults(QSqlQuery &q, ZeroDefaults *out);
    // The host name this process goes by in the exclusive control.
    static QString localHost();
    // True while the process runs on this machine.
    static bool processRuns(qint64 pid);
};
