/*
 * Keeps one record per Qt connection, keyed by a name built from the database and the calling
 * thread, and hands out connections that are already open and migrated. A request goes from
 * open(), create() or current() through openConnection(), which records the connection, lets the
 * backend open it and has prepareConnection() bring it into shape; removeConnection() undoes all
 * of this. The same record carries the transaction levels, their marks, the kept statements, the
 * statement holders and the databases attached on demand. One mutex guards the settings and the
 * records; it is not recursive, so the methods copy what they need under it and release it before
 * they run SQL, call holders or call each other.
 */
#include "platform/db/TDbRegistry.h"

#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"

#include "platform/db/DbSchema.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/SqlKnownTables.h"
#include "platform/db/SqlText.h"
#include "platform/db/TTmpMgr.h"
#include "platform/db/DbLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif


namespace
{

const char kDefaultManageDb[] = "FrontMng";
const char kDefaultSchemaRoot[] = ":/schema";
// In milliseconds, like the argument of setBusyTimeout().
const int kDefaultBusyTimeout = 5000;

// Qt builds this path from the organisation and application names, so these must be set before the
// first call of instance(). It is worked out anew for reset() instead of being remembered.
QString defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/data");
}

} // namespace

TDbRegistry &TDbRegistry::instance()
{
    // Built on the first call, also when several threads arrive at once; the settings of the
    // constructor, mallopt() included, take effect only from then on.
    static TDbRegistry registry;
    return registry;
}

TDbRegistry::TDbRegistry()
    : m_dataFolder(defaultDataFolder())
    , m_manageDbName(QLatin1StringView(kDefaultManageDb))
    , m_schemaRoot(QLatin1StringView(kDefaultSchemaRoot))
    , m_busyTimeout(kDefaultBusyTimeout)
{
#if defined(__GLIBC__)
    // Server results come in batches whose memory is freed and taken again
    // at once; with glibc's defaults the heap's top goes back to the system
    // after every batch and is faulted in anew (twice the reading's time).
    // Keep up to 32 MiB of freed heap, and blocks up to 4 MiB in the heap.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    // mallopt() works on the whole process, not just on this class. Setting either threshold also
    // turns off glibc's own adjusting of them while the program runs.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

TDbRegistry::~TDbRegistry() = default;

// The names are copied first because removeConnection() takes m_mutex itself and erases from
// m_connections, which would deadlock or upset a loop over the hash. m_lastMark is left as it is,
// so marks stay unique across a reset.
void TDbRegistry::reset()
{
    QStringList names;
    {
        QMutexLocker lock(&m_mutex);
        names = m_connections.keys();
    }
    for (const QString &name : std::as_const(names))
        removeConnection(name);
    QMutexLocker lock(&m_mutex);
    m_connections.clear();
    m_staleChecked.clear();
    m_dataFolder = defaultDataFolder();
    m_manageDbName = QLatin1StringView(kDefaultManageDb);
    m_schemaRoot = QLatin1StringView(kDefaultSchemaRoot);
    m_busyTimeout = kDefaultBusyTimeout;
    m_login = DbLogin();
    m_server = DbServer();
    ++m_epoch;
}

void TDbRegistry::setDataFolder(const QString &folder)
{
    QMutexLocker lock(&m_mutex);
    m_dataFolder = folder;
}

QString TDbRegistry::dataFolder() const
{
    QMutexLocker lock(&m_mutex);
    return m_dataFolder;
}

void TDbRegistry::setManageDbName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_manageDbName = name;
}

QString TDbRegistry::manageDbName() const
{
    QMutexLocker lock(&m_mutex);
    return m_manageDbName;
}

void TDbRegistry::setSchemaRoot(const QString &root)
{
    QMutexLocker lock(&m_mutex);
    m_schemaRoot = root;
}

QString TDbRegistry::schemaRoot() const
{
    QMutexLocker lock(&m_mutex);
    return m_schemaRoot;
}

void TDbRegistry::setBusyTimeout(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    // A negative time-out is stored as 0.
    m_busyTimeout = qMax(0, milliseconds);
}

int TDbRegistry::busyTimeout() const
{
    QMutexLocker lock(&m_mutex);
    return m_busyTimeout;
}

void TDbRegistry::setLogin(const DbLogin &login)
{
    QMutexLocker lock(&m_mutex);
    m_login = login;
    // A caller that keeps the answer of current() compares epochs; without this step it would go
    // on using the former login's database.
    ++m_epoch;
}

DbLogin TDbRegistry::login() const
{
    QMutexLocker lock(&m_mutex);
    return m_login;
}

// Connections are closed before m_server changes, so holders finish their statements while
// backend() still answers the old engine. The set of checked databases is emptied too, because the
// same name on another server is another database.
void TDbRegistry::setServer(const DbServer &server)
{
    QStringList names;
    {
        QMutexLocker lock(&m_mutex);
        names = m_connections.keys();
    }
    for (const QString &name : std::as_const(names))
        removeConnection(name);
    QMutexLocker lock(&m_mutex);
    m_connections.clear();
    m_staleChecked.clear();
    m_server = server;
    ++m_epoch;
}

DbServer TDbRegistry::server() const
{
    QMutexLocker lock(&m_mutex);
    return m_server;
}

// Returns one of two backend objects, which callers may tell apart by address, as
// serverConnection() does. The answer holds only until the next setServer().
const DbBackend &TDbRegistry::backend() const
{
    QMutexLocker lock(&m_mutex);
    return m_server.isSet() ? DbBackend::server() : DbBackend::embedded();
}

QSqlDatabase TDbRegistry::serverConnection(QString *error)
{
    QString dummy;
    QString *err = error ? error : &dummy;
    const DbBackend &b = backend();
    if (&b == &DbBackend::embedded()) {
        *err = QStringLiteral("データベースサーバーは設定されていません");
        return QSqlDatabase();
    }
    // The colon part keeps this name apart from those of connectionName(): a database called
    // "server" gets "fdk/server/<thread>", not "fdk/:server/<thread>".
    const QString conn = QStringLiteral("fdk/:server/%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    if (QSqlDatabase::contains(conn)) {
        // With false Qt only looks the connection up; otherwise it would try to open a closed one
        // by itself.
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        if (db.isOpen())
            return db;
        removeConnection(conn);
    }
    {
        // The record goes in before the opening because removeConnection() closes and removes only
        // connections it finds marked with a database name or serverLevel. Without it a failed
        // opening would leave the Qt connection behind.
        QMutexLocker lock(&m_mutex);
        Connection c;
        c.thread = QThread::currentThreadId();
        c.serverLevel = true;
        m_connections.insert(conn, c);
    }
    QSqlDatabase db;
    if (b.open(&db, conn, QString(), false, err))
        return db;
    // Qt wants no handle on a connection left when it is removed, so the local one is let go
    // first.
    db = QSqlDatabase();
    removeConnection(conn);
    return QSqlDatabase();
}

bool TDbRegistry::isManageDb(const QString &dbName) const
{
    return dbName.compare(manageDbName(), Qt::CaseInsensitive) == 0;
}

// Tries the name as given and lists the folder only when no such file exists. With
// "FrontMng.sqlite" on a case-sensitive disk, "frontmng" misses the first test and is found by the
// loop. When nothing matches, the path in the caller's spelling is returned, so a non-empty result
// does not mean that the file exists.
QString TDbRegistry::filePath(const QString &dbName) const
{
    if (!SqlDialect::isIdentifier(dbName))
        return QString();
    const QDir folder(dataFolder());
    const QString exact = folder.filePath(dbName + QStringLiteral(".sqlite"));
    if (QFileInfo::exists(exact))
        return exact;
    // Database names are not case-sensitive; file names are.
    const QStringList files = folder.entryList({ QStringLiteral("*.sqlite") }, QDir::Files);
    for (const QString &f : files) {
        if (f.compare(dbName + QStringLiteral(".sqlite"), Qt::CaseInsensitive) == 0)
            return folder.filePath(f);
    }
    return exact;
}

bool TDbRegistry::databaseExists(const QString &dbName) const
{
    // The name is checked first, so the backend is not asked about anything that is not an
    // identifier.
    return SqlDialect::isIdentifier(dbName) && backend().databaseExists(dbName);
}

QString TDbRegistry::connectionName(const QString &dbName)
{
    // Asked for at every statement of the row server: the last one is kept.
    thread_local QString lastDb;
    thread_local QString lastName;
    // The empty test matters on a thread's first call, when an empty dbName would equal the still
    // empty lastDb. Both variables belong to the thread, so the thread id in the kept name stays
    // right. The comparison minds case but the name does not: "FrontMng" and "FRONTMNG" both give
    // "fdk/frontmng/<thread>".
    if (lastName.isEmpty() || dbName != lastDb) {
        lastName = QStringLiteral("fdk/%1/%2")
                       .arg(dbName.toLower())
                       .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
        lastDb = dbName;
    }
    return lastName;
}

QSqlDatabase TDbRegistry::open(const QString &dbName, QString *error)
{
    return openConnection(dbName, false, error);
}

QSqlDatabase TDbRegistry::create(const QString &dbName, QString *error, bool sample)
{
    return openConnection(dbName, true, error, sample);
}

// Works on a copy of the login, so a setLogin() from another thread cannot change the name halfway
// through.
QSqlDatabase TDbRegistry::current(QString *error)
{
    const DbLogin l = login();
    QString dummy;
    QString *err = error ? error : &dummy;
    if (l.database.isEmpty()) {
        *err = QStringLiteral("データベースにログインしていません");
        return QSqlDatabase();
    }
    return openConnection(l.database, false, err);
}

// Returns this thread's open connection if there is one, else opens and prepares a new one.
// Failure gives an invalid QSqlDatabase with the reason in *error, and the record made for the
// attempt is removed again.
QSqlDatabase TDbRegistry::openConnection(const QString &dbName, bool create, QString *error, bool sample)
{
    QString dummy;
    QString *err = error ? error : &dummy;
    if (!SqlDialect::isIdentifier(dbName)) {
        *err = QStringLiteral("データベース名が不正です: %1").arg(dbName);
        return QSqlDatabase();
    }
    const QString conn = connectionName(dbName);
    if (QSqlDatabase::contains(conn)) {
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        if (db.isOpen()) {
            // A database already open on this thread surely exists, so create is refused here; in
            // other cases the backend gets the create flag and decides.
            if (create) {
                *err = QStringLiteral("データベースはすでにあります: %1").arg(dbName);
                return QSqlDatabase();
            }
            // Migration, attaching and clean-up are not repeated: a connection that failed them
            // was removed and cannot be found here.
            return db;
        }
        removeConnection(conn);
    }

    const DbBackend &b = backend();
    {
        // This block ends the life of the handle before removeConnection() below takes the
        // connection away from Qt.
        QSqlDatabase db;
        {
            // Recorded before the opening so that a failure can be cleaned up by
            // removeConnection(), and so that databaseName() and runKept() already know the
            // connection as ours while the schema is migrated.
            QMutexLocker lock(&m_mutex);
            Connection c;
            c.dbName = dbName;
            c.thread = QThread::currentThreadId();
            m_connections.insert(conn, c);
            ++m_epoch;
        }
        if (!b.open(&db, conn, dbName, create, err)) {
            db = QSqlDatabase();
            removeConnection(conn);
            return QSqlDatabase();
        }
        if (prepareConnection(db, dbName, create, err, sample))
            return db;
    }
    // Reached only when the opening worked but the preparation failed. The connection is closed
    // before discardNew() removes the half-made database; a create that failed in b.open() has
    // returned above and discards nothing.
    removeConnection(conn);
    if (create)
        b.discardNew(dbName);
    return QSqlDatabase();
}

// The schema comes first, then the management database, then the work tables. A false return makes
// openConnection() drop the connection, so callers do not get one with an old schema or without an
// existing management database.
bool TDbRegistry::prepareConnection(
    QSqlDatabase &db, const QString &dbName, bool created, QString *error, bool sample)
{
    const bool manage = isManageDb(dbName);
    QString migrateError;
    if (!dbschema::migrate(db, manage ? dbschema::Kind::Management : dbschema::Kind::Company, created,
            &migrateError, sample)) {
        *error = migrateError;
        return false;
    }

    // A company database can be opened before there is a management database; it is then simply
    // not attached. A connection that is already open does not pass here again.
    if (!manage && databaseExists(manageDbName())) {
        if (!attach(db, manageDbName(), error))
            return false;
    }

    const DbBackend &b = DbBackend::of(db);
    if (!b.workTablesShared())
        return true;
    bool firstOpen = false;
    {
        // Looking and inserting under one lock lets a single thread do the clean-up when several
        // open the database at once. The key is lower-cased because names ignore case. It is
        // entered before the work is done, so a failed clean-up is not tried again until reset()
        // or setServer() empties the set.
        QMutexLocker lock(&m_mutex);
        const QString key = dbName.toLower();
        if (!m_staleChecked.contains(key)) {
            m_staleChecked.insert(key);
            firstOpen = true;
        }
    }
    if (firstOpen) {
        QString staleError;
        // A failed clean-up leaves tables behind but does not stop the program.
        if (TTmpMgr::DropStaleTables(db, &staleError) < 0)
            qCWarning(lcDb) << "stale work tables not dropped:" << dbName << staleError;
    }
    return true;
}

bool TDbRegistry::attach(QSqlDatabase db, const QString &dbName, QString *error)
{
    QString dummy;
    QString *err = error ? error : &dummy;
    if (!SqlDialect::isIdentifier(dbName)) {
        *err = QStringLiteral("データベース名が不正です: %1").arg(dbName);
        return false;
    }
    if (!db.isValid() || !db.isOpen()) {
        *err = QStringLiteral("データベースに接続されていません");
        return false;
    }
    // For a connection the registry did not open the own name is empty, which no checked
    // identifier equals, so the request goes on to the backend.
    if (databaseName(db).compare(dbName, Qt::CaseInsensitive) == 0)
        return true;
    const DbBackend &b = DbBackend::of(db);
    // Notes a database as one that may be detached to make room. The management database is left
    // out, so it is not given up for another one.
    auto attached = [&] {
        if (!isManageDb(dbName)) {
            QMutexLocker lock(&m_mutex);
            auto it = m_connections.find(db.connectionName());
            if (it != m_connections.end() && !it->attachedOnDemand.contains(dbName, Qt::CaseInsensitive))
                it->attachedOnDemand.append(dbName);
        }
        return true;
    };
    // Three outcomes: Ok is noted, Failed ends here with the backend's text, and what remains
    // means that there is no room, which the steps below try to make.
    DbBackend::Attach result = b.attach(db, dbName, err);
    if (result == DbBackend::Attach::Ok)
        return attached();
    if (result == DbBackend::Attach::Failed)
        return false;

    // The engine's limit of attached databases: let go of those attached on demand.
    QStringList onDemand;
    {
        QMutexLocker lock(&m_mutex);
        onDemand = m_connections.value(db.connectionName()).attachedOnDemand;
    }
    // Stops at the first database that can be detached, then attaches once more. With A, B, C
    // noted and D wanted, A goes and the list becomes B, C, D. The order is that of attaching, not
    // of last use. The loop runs over a copy because detach() changes the stored list. Inside a
    // transaction every detach() is refused, and the second attempt decides the result.
    for (const QString &old : std::as_const(onDemand)) {
        QString detachError;
        if (detach(db, old, &detachError))
            break;
    }
    if (b.attach(db, dbName, err) != DbBackend::Attach::Ok)
        return false;
    return attached();
}

bool TDbRegistry::detach(QSqlDatabase db, const QString &dbName, QString *error)
{
    QString dummy;
    QString *err = error ? error : &dummy;
    if (!SqlDialect::isIdentifier(dbName)) {
        *err = QStringLiteral("データベース名が不正です: %1").arg(dbName);
        return false;
    }
    // Counts only levels begun through the registry; for a transaction begun in another way the
    // answer is left to the backend.
    if (transactionDepth(db) > 0) {
        *err = QStringLiteral("[SQLEXCEPT]トランザクション中は切り離せません: %1").arg(dbName);
        return false;
    }
    releaseStatements(db);
    sqlknown::forget(db);
    if (!DbBackend::of(db).detach(db, dbName, err))
        return false;
    // The note is removed only after the engine has let go, so the list does not lose a database
    // that is still attached.
    QMutexLocker lock(&m_mutex);
    auto it = m_connections.find(db.connectionName());
    if (it != m_connections.end())
        it->attachedOnDemand.removeIf(
            [&](const QString &n) { return n.compare(dbName, Qt::CaseInsensitive) == 0; });
    return true;
}

// Translates the text, or takes the kept translation, then attaches the databases it names. sql
// must not be null, and it is already filled in when an attach fails, so the return value has to
// be checked before it is used.
bool TDbRegistry::translate(QSqlDatabase db, const QString &text, QString *sql, QString *error)
{
    const QString own = databaseName(db);
    // The same texts come again and again (a look-up's columns and
    // conditions): their translations are kept per own database.
    struct Translated {
        QString sql;
        QStringList databases;
    };
    thread_local QHash<QString, Translated> translated;
    // The own database is part of the key because its name is replaced by an alias: the same text
    // gives different SQL on the connections of two databases. The newline separates the two
    // parts.
    const QString key = own + u'\n' + text;
    auto kept = translated.constFind(key);
    if (kept == translated.cend()) {
        const QString alias = DbBackend::of(db).ownDatabaseAlias(own);
        Translated t;
        t.sql = sqltext::translate(text, &t.databases, [&](const QString &name) {
            return !own.isEmpty() && name.compare(own, Qt::CaseInsensitive) == 0 ? alias : name;
        });
        // Texts with values written into them would let the table grow without end, so it is
        // emptied as a whole at 4096 entries.
        if (translated.size() >= 4096)
            translated.clear();
        kept = translated.insert(key, t);
    }
    *sql = kept->sql;
    // A copy, so that the loop does not depend on the table entry staying in place while attach()
    // runs.
    const QStringList databases = kept->databases;
    // Done on a kept translation as well, since a database may have been detached to make room
    // since the last call.
    for (const QString &name : databases) {
        if (!own.isEmpty() && name.compare(own, Qt::CaseInsensitive) == 0)
            continue;
        if (!attach(db, name, error))
            return false;
    }
    return true;
}

QString TDbRegistry::databaseName(const QSqlDatabase &db) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(db.connectionName());
    return it == m_connections.cend() ? QString() : it->dbName;
}

// Takes the record out first, then deals with holders and the Qt connection without the lock,
// since a holder may call back into the registry. An unknown name does no harm, though the epoch
// still moves on.
void TDbRegistry::removeConnection(const QString &connectionName)
{
    QList<DbStatementHolder *> holders;
    bool ours = false;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_connections.find(connectionName);
        if (it != m_connections.end()) {
            holders = it->holders;
            // A record made by addStatementHolder() or beginTransaction() for someone else's
            // connection has neither mark. Such a connection is forgotten here but not closed.
            ours = !it->dbName.isEmpty() || it->serverLevel;
            // Erasing the record also lets go of its kept statements, which must be gone before
            // the connection closes.
            m_connections.erase(it);
        }
    }
    // Two rounds, so that every holder has finished its statements before the first one is told
    // that the connection is closing.
    for (DbStatementHolder *h : std::as_const(holders))
        h->releaseStatements();
    for (DbStatementHolder *h : std::as_const(holders))
        h->connectionClosing();
    if (ours && QSqlDatabase::contains(connectionName)) {
        {
            // The handle lives only in this block; QSqlDatabase::removeDatabase() expects none to
            // be in use.
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    ++m_epoch;
}

void TDbRegistry::close(const QString &dbName)
{
    removeConnection(connectionName(dbName));
}

void TDbRegistry::closeThreadConnections()
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QStringList names;
    {
        // Only collects the names, since removeConnection() locks again and erases from the hash
        // being walked.
        QMutexLocker lock(&m_mutex);
        for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
            if (it->thread == self)
                names << it.key();
        }
    }
    for (const QString &n : std::as_const(names))
        removeConnection(n);
}

void TDbRegistry::addStatementHolder(const QSqlDatabase &db, DbStatementHolder *holder)
{
    QMutexLocker lock(&m_mutex);
    // Creates a record when the connection is not known yet. Its empty dbName marks it as not
    // ours, and the thread is entered so that closeThreadConnections() finds it.
    Connection &c = m_connections[db.connectionName()];
    if (c.thread == nullptr)
        c.thread = QThread::currentThreadId();
    if (!c.holders.contains(holder))
        c.holders.append(holder);
}

// The registry keeps plain pointers and does not own the holders, so a holder has to be taken out
// before it is destroyed. Every connection is searched because one holder may be entered on
// several.
void TDbRegistry::removeStatementHolder(DbStatementHolder *holder)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        it->holders.removeAll(holder);
}

// The holders are called on a copied list without the lock, so they may add or remove themselves
// meanwhile.
void TDbRegistry::releaseStatements(const QSqlDatabase &db)
{
    QList<DbStatementHolder *> holders;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_connections.constFind(db.connectionName());
        if (it != m_connections.cend())
            holders = it->holders;
    }
    for (DbStatementHolder *h : std::as_const(holders))
        h->releaseStatements();
}

// The savepoint texts differ only by their level number, so the table stays about as small as the
// deepest nesting. It belongs to one connection and is used without the lock, on that connection's
// thread.
struct TDbRegistry::KeptStatements {
    // By text, prepared.
    QHash<QString, QSqlQuery> byText;
};

// Callers pass a non-null error, since it is written without a test. There are three ways: the
// backend's runOnce(), a one-time query for a connection that is not ours, and the kept statement.
bool TDbRegistry::runKept(QSqlDatabase &db, const QString &sql, QString *error)
{
    // The server's engine runs such a statement in one message on its handle.
    const DbBackend &backend = DbBackend::of(db);
    if (!backend.preparesSavepoints())
        return backend.runOnce(db, sql, {}, nullptr, error);
    std::shared_ptr<KeptStatements> kept;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_connections.find(db.connectionName());
        // Only a connection of ours: its statements go before it closes (removeConnection).
        if (it != m_connections.end() && !it->dbName.isEmpty()) {
            if (!it->kept)
                it->kept = std::make_shared<KeptStatements>();
            kept = it->kept;
        }
    }
    if (!kept) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        *error = dberror::sqlExcept(q);
        return false;
    }
    auto it = kept->byText.find(sql);
    if (it == kept->byText.end()) {
        QSqlQuery q(db);
        // Only a statement that was prepared is kept, so a failed one is prepared afresh at the
        // next call.
        if (!q.prepare(sql)) {
            *error = dberror::sqlExcept(q);
            return false;
        }
        it = kept->byText.insert(sql, q);
    }
    const bool ok = it->exec();
    if (!ok)
        *error = dberror::sqlExcept(*it);
    // Ends the run but leaves the statement prepared for the next exec(). An unfinished statement
    // could stand in the way of later ones; the error text is taken before this.
    it->finish();
    return ok;
}

// Runs the SQL first and records the level only when it worked, so that tx mirrors what the engine
// has open. On an idle connection the first call runs BEGIN and returns 1, the second runs
// SAVEPOINT fdk_sp2 and returns 2. If someone else began the transaction, the first call runs
// SAVEPOINT fdk_sp1 and returns 1; closing that level leaves their transaction open.
int TDbRegistry::beginTransaction(QSqlDatabase db, QString *error, bool readSnapshot)
{
    QString dummy;
    QString *err = error ? error : &dummy;
    if (!db.isValid() || !db.isOpen()) {
        *err = QStringLiteral("[SQLEXCEPT]データベースに接続されていません");
        return 0;
    }
    int depth;
    {
        QMutexLocker lock(&m_mutex);
        depth = int(m_connections[db.connectionName()].tx.size());
    }
    const DbBackend &b = DbBackend::of(db);
    TxKind kind = TxKind::Savepoint;
    // Someone may have opened a transaction without us: nest under it.
    if (depth == 0 && !b.inTransaction(db)) {
        if (!runKept(db,
                b.beginStatement(readSnapshot ? DbBackend::TxMode::ReadSnapshot : DbBackend::TxMode::Write),
                err))
            return 0;
        kind = TxKind::Begin;
    }
    if (kind == TxKind::Savepoint && !runKept(db, QStringLiteral("SAVEPOINT fdk_sp%1").arg(depth + 1), err))
        return 0;
    QMutexLocker lock(&m_mutex);
    Connection &c = m_connections[db.connectionName()];
    if (!c.thread)
        c.thread = QThread::currentThreadId(); // a connection the registry did not open
    // Decided by the outermost level alone. A snapshot asked for inside another transaction is a
    // plain savepoint and does not make that transaction read-only.
    if (c.tx.isEmpty())
        c.snapshot = kind == TxKind::Begin && readSnapshot;
    c.tx.append(kind);
    c.marks.append(++m_lastMark);
    return int(c.tx.size());
}

// Closes only the innermost level: with three open, level 2 is refused. When the engine refuses
// the COMMIT or RELEASE, the level stays recorded, so the caller can still pass it to
// rollbackTransaction().
bool TDbRegistry::commitTransaction(QSqlDatabase db, int level, QString *error)
{
    QString dummy;
    QString *err = error ? error : &dummy;
    TxKind kind;
    {
        QMutexLocker lock(&m_mutex);
        const QList<TxKind> &tx = m_connections[db.connectionName()].tx;
        if (level <= 0 || level != tx.size()) {
            *err = QStringLiteral("[INTERNAL]トランザクションの入れ子が順に閉じられていません");
            return false;
        }
        kind = tx.at(level - 1);
    }
    if (kind == TxKind::Begin) {
        if (!runKept(db, QStringLiteral("COMMIT"), err))
            return false;
    } else if (!runKept(db, QStringLiteral("RELEASE SAVEPOINT fdk_sp%1").arg(level), err)) {
        return false;
    }
    QMutexLocker lock(&m_mutex);
    Connection &c = m_connections[db.connectionName()];
    c.tx.removeLast();
    // The mark leaves the open levels without entering undone, which is how writtenAtMarkStands()
    // knows that a released savepoint's writes still count.
    c.marks.removeLast();
    if (c.tx.isEmpty())
        c.undone.clear();
    // The backend works on the connection next and must not do so under the registry's mutex.
    lock.unlock();
    if (kind == TxKind::Begin)
        DbBackend::of(db).boundLog(db);
    return true;
}

// Takes levels off from the innermost outwards and reads the state anew each round. With three
// open and level 1 it undoes fdk_sp3, then fdk_sp2, then runs ROLLBACK. A level of 0, as a failed
// begin returns, or one already closed does nothing.
void TDbRegistry::rollbackTransaction(QSqlDatabase db, int level)
{
    while (true) {
        TxKind kind;
        int top;
        {
            QMutexLocker lock(&m_mutex);
            const QList<TxKind> &tx = m_connections[db.connectionName()].tx;
            top = int(tx.size());
            if (level <= 0 || top < level)
                return;
            kind = tx.last();
        }
        if (kind == TxKind::Begin) {
            QString failure;
            // Fails only when the engine already rolled back (e.g. disk full); the level is gone either way.
            if (!runKept(db, QStringLiteral("ROLLBACK"), &failure))
                qCDebug(lcDb) << "ROLLBACK:" << failure;
        } else {
            QString failure;
            // ROLLBACK TO undoes the writes but leaves the savepoint itself open; RELEASE then
            // takes it away, so that the next level at this depth can use the name again.
            if (!runKept(db, QStringLiteral("ROLLBACK TO SAVEPOINT fdk_sp%1").arg(top), &failure)
                || !runKept(db, QStringLiteral("RELEASE SAVEPOINT fdk_sp%1").arg(top), &failure))
                qCWarning(lcDb) << "ROLLBACK TO SAVEPOINT" << top << ":" << failure;
        }
        QMutexLocker lock(&m_mutex);
        Connection &c = m_connections[db.connectionName()];
        // Taken off even when the SQL failed, otherwise the loop would not end.
        c.tx.removeLast();
        if (c.tx.isEmpty()) {
            c.undone.clear();
        } else {
            // Levels opened inside this one have higher marks and are undone with it.
            c.undone.append({ c.marks.last(), m_lastMark });
        }
        // Only now, because the range entered above starts at this mark.
        c.marks.removeLast();
        lock.unlock();
        if (kind == TxKind::Begin)
            DbBackend::of(db).boundLog(db);
    }
}

// Levels begun through the registry only: 0 for an unknown connection and also inside a
// transaction someone else began.
int TDbRegistry::transactionDepth(const QSqlDatabase &db) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(db.connectionName());
    return it == m_connections.cend() ? 0 : int(it->tx.size());
}

quint64 TDbRegistry::transactionMark(const QSqlDatabase &db) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(db.connectionName());
    return it == m_connections.cend() || it->marks.isEmpty() ? 0 : it->marks.last();
}

quint64 TDbRegistry::transactionId(const QSqlDatabase &db) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(db.connectionName());
    return it == m_connections.cend() || it->marks.isEmpty() ? 0 : it->marks.first();
}

// Example: the transaction has mark 5, a savepoint 6 holding 7 is rolled back, giving the range 6
// to 7, and a later savepoint 8 is released. Mark 5 is open and stands; 6 and 7 lie in the range
// and do not; 8 is in no range and stands; 4 is older than the outermost mark, so it belongs to an
// earlier transaction.
bool TDbRegistry::writtenAtMarkStands(const QSqlDatabase &db, quint64 mark) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(db.connectionName());
    if (mark == 0 || it == m_connections.cend() || it->marks.isEmpty() || mark < it->marks.first())
        return false;
    // An open level's writes stand; the undone ranges end in rising order.
    if (it->marks.contains(mark))
        return true;
    // Runs from the newest range back and may stop at the first one ending before the mark, since
    // all older ones end no later.
    for (auto u = it->undone.crbegin(); u != it->undone.crend() && u->second >= mark; ++u) {
        if (u->first <= mark)
            return false;
    }
    // A mark above the last one given out was not given to anyone.
    return mark <= m_lastMark;
}

bool TDbRegistry::threadInWriteTransaction() const
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QStringList unmarked;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
            // The connection to the server itself is left out, whatever it has open.
            if (it->thread != self || it->serverLevel)
                continue;
            if (!it->tx.isEmpty() && !it->snapshot)
                return true;
            if (it->tx.isEmpty())
                unmarked << it.key();
        }
    }
    // Begun without us (a plain BEGIN or QSqlDatabase::transaction).
    for (const QString &name : std::as_const(unmarked)) {
        // Asks the engine, so it runs after the lock is released. The names are of this thread's
        // connections, which Qt allows only this thread to use.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid() && db.isOpen() && DbBackend::of(db).inTransaction(db))
            return true;
    }
    return false;
}

// Looks at the recorded levels only and counts read snapshots too. Unlike
// threadInWriteTransaction() it does not ask the engine, so a transaction begun without the
// registry is not noticed.
bool TDbRegistry::threadInTransaction() const
{
    const Qt::HANDLE self = QThread::currentThreadId();
    QMutexLocker lock(&m_mutex);
    for (const Connection &c : m_connections) {
        if (c.thread == self && !c.tx.isEmpty())
            return true;
    }
    return false;
}
