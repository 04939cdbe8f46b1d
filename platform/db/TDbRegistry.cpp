#include "platform/db/TDbRegistry.h"

#include "platform/db/DbError.h"

#include "platform/db/DbSchema.h"
#include "platform/db/SqlDialect.h"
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

#include <unistd.h>

namespace
{

const char kDriver[] = "QSQLITE";
const char kDefaultManageDb[] = "FrontMng";
const char kDefaultSchemaRoot[] = ":/schema";
const int kDefaultBusyTimeout = 5000;

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/data");
}

// Permission bits rather than access(): the program may run as root, and a
// file its owner made read-only is to be treated as read-only all the same.
bool ownerMay(const QFileInfo &fi, QFileDevice::Permission ownerBit, bool viaAccess)
{
    if (fi.ownerId() == ::geteuid())
        return fi.permissions().testFlag(ownerBit);
    return viaAccess;
}

bool isWritable(const QFileInfo &fi)
{
    return ownerMay(fi, QFileDevice::WriteOwner, fi.isWritable());
}

bool isReadable(const QFileInfo &fi)
{
    return ownerMay(fi, QFileDevice::ReadOwner, fi.isReadable());
}

// Checks an existing file before SQLite opens it, so that nothing is ever
// written over a file that is not ours.
bool checkExistingFile(const QString &path, QString *error)
{
    const QFileInfo fi(path);
    if (!fi.exists()) {
        *error = QStringLiteral("データベースファイルが見つかりません: %1").arg(path);
        return false;
    }
    if (!fi.isFile()) {
        *error = QStringLiteral("データベースファイルではありません: %1").arg(path);
        return false;
    }
    if (!isReadable(fi)) {
        *error = QStringLiteral("データベースファイルを読み取れません: %1").arg(path);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("データベースファイルを読み取れません: %1").arg(path);
        return false;
    }
    const QByteArray header = f.read(16);
    if (header != QByteArray("SQLite format 3\0", 16)) {
        *error = QStringLiteral("データベースファイルではないか、壊れています: %1").arg(path);
        return false;
    }
    if (!isWritable(fi)) {
        *error = QStringLiteral("データベースファイルに書き込みできません（読み取り専用）: %1").arg(path);
        return false;
    }
    for (const char *suffix : { "-wal", "-shm" }) {
        const QFileInfo side(path + QLatin1StringView(suffix));
        if (side.exists() && !isWritable(side)) {
            *error = QStringLiteral("データベースファイルに書き込みできません（読み取り専用）: %1")
                         .arg(side.filePath());
            return false;
        }
    }
    const QFileInfo folder(fi.absolutePath());
    if (!isWritable(folder)) {
        *error = QStringLiteral("データフォルダーに書き込みできません: %1").arg(folder.filePath());
        return false;
    }
    return true;
}

// Error text of a failed statement while opening, in terms the operator can act on.
QString openErrorText(const QSqlError &e, const QString &path, int busyTimeout)
{
    const int code = e.nativeErrorCode().toInt();
    switch (code & 0xFF) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("データベースが他のプログラムで使用中です（%1 ミリ秒待ちました）: %2")
            .arg(busyTimeout)
            .arg(path);
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("データベースファイルではないか、壊れています: %1").arg(path);
    case 8: // SQLITE_READONLY
        return QStringLiteral("データベースファイルに書き込みできません（読み取り専用）: %1").arg(path);
    default:
        return QStringLiteral("データベースを開けません: %1: %2")
            .arg(path, dberror::engineText(e));
    }
}

void removeFiles(const QString &path)
{
    for (const char *suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(path + QLatin1StringView(suffix));
}

} // namespace

TDbRegistry &TDbRegistry::instance()
{
    static TDbRegistry registry;
    return registry;
}

TDbRegistry::TDbRegistry()
    : m_dataFolder(defaultDataFolder())
    , m_manageDbName(QLatin1StringView(kDefaultManageDb))
    , m_schemaRoot(QLatin1StringView(kDefaultSchemaRoot))
    , m_busyTimeout(kDefaultBusyTimeout)
{
}

TDbRegistry::~TDbRegistry() = default;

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
}

DbLogin TDbRegistry::login() const
{
    QMutexLocker lock(&m_mutex);
    return m_login;
}

bool TDbRegistry::isManageDb(const QString &dbName) const
{
    return dbName.compare(manageDbName(), Qt::CaseInsensitive) == 0;
}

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
    const QString path = filePath(dbName);
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString TDbRegistry::connectionName(const QString &dbName)
{
    return QStringLiteral("fdk/%1/%2")
        .arg(dbName.toLower())
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

bool TDbRegistry::ensureDataFolder(QString *error) const
{
    const QString folder = dataFolder();
    QDir dir(folder);
    if (dir.exists())
        return true;
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("データフォルダーを作成できません: %1").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, kPrivateFolder);
    return true;
}

QSqlDatabase TDbRegistry::open(const QString &dbName, QString *error)
{
    return openConnection(dbName, false, error);
}

QSqlDatabase TDbRegistry::create(const QString &dbName, QString *error)
{
    return openConnection(dbName, true, error);
}

QSqlDatabase TDbRegistry::current(QString *error)
{
    const DbLogin l = login();
    QString dummy;
    QString *err = error ? error : &dummy;
    if (!l.server.isEmpty()) {
        *err = QStringLiteral("サーバー %1 への接続には対応していません（組み込みデータベースのみ）")
                   .arg(l.server);
        return QSqlDatabase();
    }
    if (l.database.isEmpty()) {
        *err = QStringLiteral("データベースにログインしていません");
        return QSqlDatabase();
    }
    return openConnection(l.database, false, err);
}

QSqlDatabase TDbRegistry::openConnection(const QString &dbName, bool create, QString *error)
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
            if (create) {
                *err = QStringLiteral("データベースファイルはすでにあります: %1").arg(filePath(dbName));
                return QSqlDatabase();
            }
            return db;
        }
        removeConnection(conn);
    }

    if (!ensureDataFolder(err))
        return QSqlDatabase();
    const QString path = filePath(dbName);
    if (create) {
        if (QFileInfo::exists(path)) {
            *err = QStringLiteral("データベースファイルはすでにあります: %1").arg(path);
            return QSqlDatabase();
        }
        // Made here, private from the first moment; SQLite takes an empty file as a new database.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile)) {
            *err = QStringLiteral("データベースファイルを作成できません: %1: %2").arg(path, f.errorString());
            return QSqlDatabase();
        }
        f.close();
    } else if (!checkExistingFile(path, err)) {
        return QSqlDatabase();
    }

    const int timeout = busyTimeout();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1StringView(kDriver), conn);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout));
        {
            QMutexLocker lock(&m_mutex);
            Connection c;
            c.dbName = dbName;
            c.thread = QThread::currentThreadId();
            m_connections.insert(conn, c);
        }
        bool ok = db.open();
        if (!ok)
            *err = openErrorText(db.lastError(), path, timeout);
        else
            ok = prepareConnection(db, dbName, create, err);
        if (ok)
            return db;
    }
    removeConnection(conn);
    if (create)
        removeFiles(path);
    return QSqlDatabase();
}

bool TDbRegistry::prepareConnection(QSqlDatabase &db, const QString &dbName, bool created, QString *error)
{
    const QString path = db.databaseName();
    const int timeout = busyTimeout();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(timeout))) {
        *error = openErrorText(q.lastError(), path, timeout);
        return false;
    }
    // Reads the schema: a damaged file shows here, before anything is written.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
        *error = openErrorText(q.lastError(), path, timeout);
        return false;
    }
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !q.next()) {
        *error = openErrorText(q.lastError(), path, timeout);
        return false;
    }
    if (q.value(0).toString().compare(QLatin1StringView("wal"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("データベースを WAL モードにできません: %1").arg(path);
        return false;
    }
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        *error = openErrorText(q.lastError(), path, timeout);
        return false;
    }

    const bool manage = isManageDb(dbName);
    QString migrateError;
    if (!dbschema::migrate(
            db, manage ? dbschema::Kind::Management : dbschema::Kind::Company, created, &migrateError)) {
        *error = migrateError;
        return false;
    }

    if (!manage && databaseExists(manageDbName())) {
        if (!attach(db, manageDbName(), error))
            return false;
    }

    bool firstOpen = false;
    {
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
        if (!TTmpMgr::DropStaleTables(db, &staleError))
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
    if (databaseName(db).compare(dbName, Qt::CaseInsensitive) == 0)
        return true;
    {
        QSqlQuery list(db);
        if (!list.exec(QStringLiteral("PRAGMA database_list"))) {
            *err = dberror::sqlExcept(list);
            return false;
        }
        while (list.next()) {
            if (list.value(1).toString().compare(dbName, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    // Open it on its own first: this checks the file and brings its schema up to date.
    QString openError;
    if (!open(dbName, &openError).isValid()) {
        *err = openError;
        return false;
    }
    if (attachFile(db, dbName, err))
        return true;
    if (!err->contains(QLatin1StringView("too many attached")))
        return false;

    // SQLite's limit of attached databases: let go of those attached on demand.
    QStringList onDemand;
    {
        QMutexLocker lock(&m_mutex);
        onDemand = m_connections.value(db.connectionName()).attachedOnDemand;
    }
    for (const QString &old : std::as_const(onDemand)) {
        QString detachError;
        if (detach(db, old, &detachError))
            break;
    }
    return attachFile(db, dbName, err);
}

bool TDbRegistry::attachFile(QSqlDatabase &db, const QString &dbName, QString *error)
{
    const QString path = filePath(dbName);
    if (!checkExistingFile(path, error))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(dbName));
    q.addBindValue(path);
    if (!q.exec()) {
        *error = dberror::sqlExcept(q);
        return false;
    }
    if (!isManageDb(dbName)) {
        QMutexLocker lock(&m_mutex);
        auto it = m_connections.find(db.connectionName());
        if (it != m_connections.end())
            it->attachedOnDemand.append(dbName);
    }
    return true;
}

bool TDbRegistry::detach(QSqlDatabase db, const QString &dbName, QString *error)
{
    QString dummy;
    QString *err = error ? error : &dummy;
    if (!SqlDialect::isIdentifier(dbName)) {
        *err = QStringLiteral("データベース名が不正です: %1").arg(dbName);
        return false;
    }
    if (transactionDepth(db) > 0) {
        *err = QStringLiteral("[SQLEXCEPT]トランザクション中は切り離せません: %1").arg(dbName);
        return false;
    }
    releaseStatements(db);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DETACH DATABASE \"%1\"").arg(dbName))) {
        *err = dberror::sqlExcept(q);
        return false;
    }
    QMutexLocker lock(&m_mutex);
    auto it = m_connections.find(db.connectionName());
    if (it != m_connections.end())
        it->attachedOnDemand.removeIf(
            [&](const QString &n) { return n.compare(dbName, Qt::CaseInsensitive) == 0; });
    return true;
}

bool TDbRegistry::translate(QSqlDatabase db, const QString &text, QString *sql, QString *error)
{
    const QString own = databaseName(db);
    QStringList databases;
    *sql = sqltext::translate(text, &databases, [&](const QString &name) {
        return !own.isEmpty() && name.compare(own, Qt::CaseInsensitive) == 0 ? QStringLiteral("main") : name;
    });
    for (const QString &name : std::as_const(databases)) {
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
    return m_connections.value(db.connectionName()).dbName;
}

void TDbRegistry::removeConnection(const QString &connectionName)
{
    QList<DbStatementHolder *> holders;
    bool ours = false;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_connections.find(connectionName);
        if (it != m_connections.end()) {
            holders = it->holders;
            ours = !it->dbName.isEmpty();
            m_connections.erase(it);
        }
    }
    for (DbStatementHolder *h : std::as_const(holders))
        h->releaseStatements();
    if (ours && QSqlDatabase::contains(connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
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
    Connection &c = m_connections[db.connectionName()];
    if (c.thread == nullptr)
        c.thread = QThread::currentThreadId();
    if (!c.holders.contains(holder))
        c.holders.append(holder);
}

void TDbRegistry::removeStatementHolder(DbStatementHolder *holder)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        it->holders.removeAll(holder);
}

void TDbRegistry::releaseStatements(const QSqlDatabase &db)
{
    QList<DbStatementHolder *> holders;
    {
        QMutexLocker lock(&m_mutex);
        holders = m_connections.value(db.connectionName()).holders;
    }
    for (DbStatementHolder *h : std::as_const(holders))
        h->releaseStatements();
}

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
    QSqlQuery q(db);
    TxKind kind = TxKind::Savepoint;
    if (depth == 0) {
        const SqlDialect dialect = SqlDialect::forConnection(db);
        if (q.exec(readSnapshot ? dialect.beginReadSnapshot() : dialect.beginTransaction())) {
            kind = TxKind::Begin;
        } else if (!q.lastError().databaseText().contains(QLatin1StringView("within a transaction"))) {
            *err = dberror::sqlExcept(q);
            return 0;
        }
        // Otherwise someone opened a transaction without us: nest under it.
    }
    if (kind == TxKind::Savepoint && !q.exec(QStringLiteral("SAVEPOINT fdk_sp%1").arg(depth + 1))) {
        *err = dberror::sqlExcept(q);
        return 0;
    }
    QMutexLocker lock(&m_mutex);
    QList<TxKind> &tx = m_connections[db.connectionName()].tx;
    tx.append(kind);
    return int(tx.size());
}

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
    QSqlQuery q(db);
    const QString sql = kind == TxKind::Begin ? QStringLiteral("COMMIT")
                                              : QStringLiteral("RELEASE SAVEPOINT fdk_sp%1").arg(level);
    if (!q.exec(sql)) {
        *err = dberror::sqlExcept(q);
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_connections[db.connectionName()].tx.removeLast();
    return true;
}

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
        QSqlQuery q(db);
        if (kind == TxKind::Begin) {
            // Fails only when the engine already rolled back (e.g. disk full); the level is gone either way.
            if (!q.exec(QStringLiteral("ROLLBACK")))
                qCDebug(lcDb) << "ROLLBACK:" << dberror::engineText(q);
        } else {
            if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT fdk_sp%1").arg(top))
                || !q.exec(QStringLiteral("RELEASE SAVEPOINT fdk_sp%1").arg(top)))
                qCWarning(lcDb) << "ROLLBACK TO SAVEPOINT" << top << ":" << dberror::engineText(q);
        }
        QMutexLocker lock(&m_mutex);
        m_connections[db.connectionName()].tx.removeLast();
    }
}

int TDbRegistry::transactionDepth(const QSqlDatabase &db) const
{
    QMutexLocker lock(&m_mutex);
    return int(m_connections.value(db.connectionName()).tx.size());
}
