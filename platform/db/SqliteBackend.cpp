// The embedded engine: SQLite files in the data folder.

#include "platform/db/DbBackend.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/DbPreparedWrite.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringEncoder>
#include <QTime>
#include <QVarLengthArray>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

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
    // The file is not opened here: closing a descriptor of a file drops every
    // lock the process holds on it, those of its open connections included,
    // and another program would then take the file for unused. The engine
    // checks the header when it opens the file; an empty file it would take
    // for a new database.
    if (fi.size() == 0) {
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
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("データベースが他のプログラムで使用中です（%1 ミリ秒待ちました）: %2")
            .arg(busyTimeout)
            .arg(path);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("データベースファイルではないか、壊れています: %1").arg(path);
    case SQLITE_READONLY:
        return QStringLiteral("データベースファイルに書き込みできません（読み取り専用）: %1").arg(path);
    default:
        return QStringLiteral("データベースを開けません: %1: %2").arg(path, dberror::engineText(e));
    }
}

bool ensureDataFolder(QString *error)
{
    const QString folder = TDbRegistry::instance().dataFolder();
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

bool pragmaInt(QSqlDatabase &db, const char *pragma, int *value, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1StringView(pragma))) || !q.next()) {
        *error = dberror::sqlExcept(q);
        return false;
    }
    *value = q.value(0).toInt();
    return true;
}

sqlite3 *sqliteHandleOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

QString sqliteError(sqlite3 *h)
{
    return dberror::sqlExcept(QSqlError(QString(), QString::fromUtf8(::sqlite3_errmsg(h)),
        QSqlError::StatementError, QString::number(::sqlite3_extended_errcode(h))));
}

// The schemas of a registry connection's databases, watched through one
// statement kept prepared over each database's schema table: stepping it
// makes the engine compare every database's schema version with the one it
// was prepared under, and re-prepare it on a change (its own or another
// connection's), which reads the changed schema into the connection first.
// A re-prepare, or another list of databases, gives a new stamp. The probe
// stays open until the look-up has run (done()), so that both read in one
// read transaction: one step more per look-up, no lock more.
class SchemaWatch final : public DbStatementHolder
{
public:
    ~SchemaWatch() override { TDbRegistry::instance().removeStatementHolder(this); }

    // The watch of the connection; null for one the registry did not open
    // (and, with known, for one not watched yet).
    static SchemaWatch *of(const QSqlDatabase &db, sqlite3 *h, bool known = false)
    {
        thread_local std::unordered_map<sqlite3 *, std::unique_ptr<SchemaWatch>> watches;
        if (known) {
            const auto it = watches.find(h);
            return it != watches.end() && it->second->m_handle == h ? it->second.get() : nullptr;
        }
        std::unique_ptr<SchemaWatch> &w = watches[h];
        if (w && w->m_handle == h)
            return w.get();
        if (TDbRegistry::instance().databaseName(db).isEmpty()) {
            watches.erase(h);
            return nullptr;
        }
        if (!w)
            w = std::make_unique<SchemaWatch>();
        w->m_handle = h;
        TDbRegistry::instance().addStatementHolder(db, w.get());
        return w.get();
    }

    QString stamp()
    {
        done();
        bool changed = !m_probe || !sameDatabases();
        if (changed && !prepareProbe())
            return newStamp();
        const int rc = ::sqlite3_step(m_probe);
        if (rc == SQLITE_ROW)
            m_open = true;
        else
            ::sqlite3_reset(m_probe);
        const int reprepared = ::sqlite3_stmt_status(m_probe, SQLITE_STMTSTATUS_REPREPARE, 0);
        // A failed step leaves the schemas unknown: what is prepared next reads them anew.
        if (rc != SQLITE_ROW || reprepared != m_reprepared)
            changed = true;
        m_reprepared = reprepared;
        return changed ? newStamp() : m_stamp;
    }

    // Ends the probe's reading (and with it the read transaction, unless a
    // statement run since still reads).
    void done()
    {
        if (m_open)
            ::sqlite3_reset(m_probe);
        m_open = false;
    }

    void releaseStatements() override { done(); }
    void connectionClosing() override
    {
        dropProbe();
        m_handle = nullptr;
    }

private:
    // Every attached database but the connection's own temporary one.
    template <typename F> void forDatabases(F &&f) const
    {
        for (int i = 0; const char *name = ::sqlite3_db_name(m_handle, i); ++i) {
            if (i != 1)
                f(name);
        }
    }

    bool sameDatabases() const
    {
        std::size_t n = 0;
        bool same = true;
        forDatabases([&](const char *name) {
            same = same && n < m_databases.size() && m_databases[n] == name;
            ++n;
        });
        return same && n == m_databases.size();
    }

    bool prepareProbe()
    {
        dropProbe();
        QByteArray sql = "SELECT 1";
        forDatabases([&](const char *name) {
            m_databases.emplace_back(name);
            sql += ", (SELECT 1 FROM \"" + QByteArray(name).replace('"', "\"\"")
                + "\".sqlite_master LIMIT 1)";
        });
        if (::sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &m_probe, nullptr)
            != SQLITE_OK) {
            dropProbe();
            return false;
        }
        m_reprepared = 0;
        return true;
    }

    void dropProbe()
    {
        m_open = false;
        if (m_probe && m_handle)
            ::sqlite3_finalize(m_probe);
        m_probe = nullptr;
        m_databases.clear();
    }

    QString newStamp()
    {
        static std::atomic<quint64> serial { 0 };
        m_stamp = QString::number(++serial);
        return m_stamp;
    }

    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_probe = nullptr;
    bool m_open = false; // stepped and not reset yet
    std::vector<QByteArray> m_databases; // as the probe reads them
    int m_reprepared = 0; // the probe's re-prepares at its last step
    QString m_stamp;
};

// Null as the Qt driver takes it: no value, or a null text, blob or time.
bool isDriverNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt *st, int at, const QString &text)
{
    // A text is never NULL here (the engine takes a null pointer for NULL).
    if (text.isEmpty())
        return ::sqlite3_bind_text(st, at, "", 0, SQLITE_STATIC);
    // Valid UTF-16 goes in as its UTF-8, the file's encoding (the engine's
    // own conversion is a loop a character), made on the stack for a short
    // text; a lone surrogate as the driver binds it.
    if (!QStringView(text).isValidUtf16())
        return ::sqlite3_bind_text16(st, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    QVarLengthArray<char, 512> utf8(toUtf8.requiredSpace(text.size()));
    const char *out = toUtf8.appendToBuffer(utf8.data(), text);
    return ::sqlite3_bind_text(st, at, utf8.constData(), int(out - utf8.constData()), SQLITE_TRANSIENT);
}

// Binds a value at a 1-based position as the Qt driver binds it, so that a
// row reads back the same; the engine's result code.
int bindAsDriver(sqlite3_stmt *st, int at, const QVariant &v)
{
    if (isDriverNull(v))
        return ::sqlite3_bind_null(st, at);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        return ::sqlite3_bind_int(st, at, v.toInt());
    case QMetaType::Double:
        return ::sqlite3_bind_double(st, at, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return ::sqlite3_bind_int64(st, at, v.toLongLong());
    case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(v.constData());
        return ::sqlite3_bind_blob(st, at, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QString:
        return bindText(st, at, *static_cast<const QString *>(v.constData()));
    case QMetaType::QDateTime:
        return bindText(st, at, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(st, at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        return bindText(st, at, v.toString());
    }
}

// A prepared statement stepped on the connection's handle.
class SqliteRowStream : public DbRowStream
{
public:
    SqliteRowStream(sqlite3 *h, sqlite3_stmt *st)
        : m_h(h)
        , m_st(st)
    {
    }
    ~SqliteRowStream() override { ::sqlite3_finalize(m_st); }

    // Binds the values as the driver would; false with *error on a failure.
    bool bind(const QVariantList &values, QString *error)
    {
        for (int i = 0; i < values.size(); ++i) {
            if (bindAsDriver(m_st, i + 1, values.at(i)) != SQLITE_OK) {
                *error = sqliteError(m_h);
                return false;
            }
        }
        return true;
    }

    bool next() override
    {
        if (m_done)
            return false;
        const int rc = ::sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        m_done = true;
        if (rc != SQLITE_DONE)
            m_error = sqliteError(m_h);
        return false;
    }
    bool isNull(int column) const override { return ::sqlite3_column_type(m_st, column) == SQLITE_NULL; }
    bool integer(int column, qint64 *value) const override
    {
        // Every call takes the connection's lock: the type only for a 0.
        *value = ::sqlite3_column_int64(m_st, column);
        return *value != 0 || !isNull(column);
    }
    bool units(int column, qint64 *value) const override
    {
        switch (::sqlite3_column_type(m_st, column)) {
        case SQLITE_INTEGER: {
            const qint64 v = ::sqlite3_column_int64(m_st, column);
            if (v <= -100000000000000 || v >= 100000000000000)
                return false;
            *value = v * 10000;
            return true;
        }
        case SQLITE_FLOAT: {
            // Rounded to four places as the row server's text is (moneyText).
            const double d = ::sqlite3_column_double(m_st, column);
            if (!(std::fabs(d) < 1e14))
                return false;
            char t[32];
            const int n = std::snprintf(t, sizeof t, "%.4f", d);
            return dbvalue::unitsOfText(QByteArrayView(t, n), value);
        }
        case SQLITE_NULL:
            return false;
        default:
            return dbvalue::unitsOfText(text(column), value);
        }
    }
    QByteArrayView text(int column) const override
    {
        const auto *t = reinterpret_cast<const char *>(::sqlite3_column_text(m_st, column));
        return t ? QByteArrayView(t, ::sqlite3_column_bytes(m_st, column)) : QByteArrayView();
    }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_st;
    bool m_done = false;
};

// A forward-only query's statement stepped on from the row Qt has read.
class SqliteQueryStepper : public DbQueryStepper
{
public:
    explicit SqliteQueryStepper(sqlite3_stmt *st)
        : m_st(st)
    {
    }
    int columns() const override { return ::sqlite3_column_count(m_st); }
    bool step(QString *error) override
    {
        const int rc = ::sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            *error = sqliteError(::sqlite3_db_handle(m_st));
        return false;
    }
    void render(QString *out, int columns) const override
    {
        for (int i = 0; i < columns; ++i) {
            switch (::sqlite3_column_type(m_st, i)) {
            case SQLITE_INTEGER:
                out[i] = QString::number(::sqlite3_column_int64(m_st, i));
                break;
            case SQLITE_FLOAT:
                out[i] = dbvalue::moneyText(::sqlite3_column_double(m_st, i));
                break;
            case SQLITE_NULL:
                out[i] = QStringLiteral("");
                break;
            case SQLITE_BLOB:
                out[i] = QString::fromUtf8(
                    static_cast<const char *>(::sqlite3_column_blob(m_st, i)), ::sqlite3_column_bytes(m_st, i));
                break;
            default: {
                const auto *t = reinterpret_cast<const char *>(::sqlite3_column_text(m_st, i));
                out[i] = dbvalue::storedText(QString::fromUtf8(t, ::sqlite3_column_bytes(m_st, i)));
                break;
            }
            }
        }
    }

protected:
    sqlite3_stmt *m_st;
};

// A kept statement run on the handle, Qt's query left aside: bound, its first
// row stepped at once (inside the caller's read transaction), and reset when
// the reading is done.
class SqliteRunStepper final : public SqliteQueryStepper
{
public:
    using SqliteQueryStepper::SqliteQueryStepper;
    ~SqliteRunStepper() override { ::sqlite3_reset(m_st); }

    bool start(const QVariantList &values, QString *error)
    {
        ::sqlite3_reset(m_st);
        ::sqlite3_clear_bindings(m_st);
        if (::sqlite3_bind_parameter_count(m_st) != values.size()) {
            *error = QStringLiteral("[INTERNAL]プレースホルダーの数 %1 と値の数 %2 が合いません")
                         .arg(::sqlite3_bind_parameter_count(m_st))
                         .arg(values.size());
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            if (bindAsDriver(m_st, i + 1, values.at(i)) != SQLITE_OK) {
                *error = sqliteError(::sqlite3_db_handle(m_st));
                return false;
            }
        }
        m_pending = ::sqlite3_step(m_st);
        if (m_pending != SQLITE_ROW && m_pending != SQLITE_DONE) {
            *error = sqliteError(::sqlite3_db_handle(m_st));
            return false;
        }
        return true;
    }

    bool step(QString *error) override
    {
        if (m_pending != 0) {
            const bool row = m_pending == SQLITE_ROW;
            m_pending = row ? 0 : SQLITE_DONE;
            return row;
        }
        // Stepped past its end, the engine would run the statement again.
        if (!SqliteQueryStepper::step(error)) {
            m_pending = SQLITE_DONE;
            return false;
        }
        return true;
    }

private:
    int m_pending = 0; // the first step's result, until it is read; SQLITE_DONE at the end
};

// One prepared insert, stepped per row.
class SqliteRowWriter : public DbRowWriter
{
public:
    SqliteRowWriter(sqlite3 *h, sqlite3_stmt *st, int columns)
        : DbRowWriter(columns)
        , m_h(h)
        , m_st(st)
    {
    }
    ~SqliteRowWriter() override { ::sqlite3_finalize(m_st); }

    using DbRowWriter::add;
    bool add(const Value *values) override
    {
        if (!m_error.isEmpty())
            return false;
        for (int i = 0; i < m_columns; ++i) {
            const Value &v = values[i];
            if (v.null)
                ::sqlite3_bind_null(m_st, i + 1);
            else if (v.text.isNull())
                ::sqlite3_bind_int64(m_st, i + 1, v.number);
            else
                ::sqlite3_bind_text(m_st, i + 1, v.text.data(), int(v.text.size()), SQLITE_STATIC);
        }
        const int rc = ::sqlite3_step(m_st);
        ::sqlite3_reset(m_st);
        if (rc != SQLITE_DONE) {
            m_error = sqliteError(m_h);
            return false;
        }
        return true;
    }
    bool finish() override { return m_error.isEmpty(); }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_st;
};

// A write statement kept prepared on the connection's handle. The values are
// bound as the Qt driver binds them, so that a row reads back the same.
class SqlitePreparedWrite : public DbPreparedWrite
{
public:
    SqlitePreparedWrite(const QSqlDatabase &db, const QString &sql)
        : DbPreparedWrite(db)
        , m_sql(sql.toUtf8())
    {
    }
    ~SqlitePreparedWrite() override { finalize(); }

    // Prepares it when it is not (first use, or released since).
    bool ready()
    {
        if (m_st)
            return true;
        m_h = sqliteHandleOf(m_db);
        if (!m_h) {
            m_error = QStringLiteral("[SQLEXCEPT]no connection");
            return false;
        }
        if (::sqlite3_prepare_v3(m_h, m_sql.constData(), int(m_sql.size()), SQLITE_PREPARE_PERSISTENT, &m_st,
                nullptr)
            != SQLITE_OK) {
            m_error = sqliteError(m_h);
            finalize();
            return false;
        }
        return true;
    }

    void bind(int pos, const QVariant &v) override
    {
        if (!m_bindError.isEmpty() || !ready()) {
            if (m_bindError.isEmpty())
                m_bindError = m_error;
            return;
        }
        if (bindAsDriver(m_st, pos + 1, v) != SQLITE_OK)
            m_bindError = sqliteError(m_h);
    }

    bool exec() override { return step(nullptr); }

    bool exec(QList<QVariantList> *rows) override
    {
        rows->clear();
        return step(rows);
    }

    void releaseStatements() override { finalize(); }

private:
    // Steps the statement with its values; the rows it answers go to *rows
    // (without rows a row is an error, as for any write).
    bool step(QList<QVariantList> *rows)
    {
        if (!m_bindError.isEmpty()) {
            m_error = m_bindError;
            m_bindError.clear();
            if (m_st)
                ::sqlite3_reset(m_st);
            return false;
        }
        if (!ready())
            return false;
        int rc = ::sqlite3_step(m_st);
        for (; rows && rc == SQLITE_ROW; rc = ::sqlite3_step(m_st)) {
            const int columns = ::sqlite3_column_count(m_st);
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(columnAsDriver(i));
            rows->append(std::move(row));
        }
        if (rc != SQLITE_DONE)
            m_error = sqliteError(m_h);
        // Reset at once: a statement left stepping would keep its lock.
        ::sqlite3_reset(m_st);
        return rc == SQLITE_DONE;
    }

    void finalize()
    {
        ::sqlite3_finalize(m_st);
        m_st = nullptr;
    }

    // A value as the Qt driver reads it.
    QVariant columnAsDriver(int i) const
    {
        switch (::sqlite3_column_type(m_st, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(::sqlite3_column_int64(m_st, i)));
        case SQLITE_FLOAT:
            return QVariant(::sqlite3_column_double(m_st, i));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(::sqlite3_column_blob(m_st, i)),
                ::sqlite3_column_bytes(m_st, i)));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QVariant(QString(reinterpret_cast<const QChar *>(::sqlite3_column_text16(m_st, i)),
                ::sqlite3_column_bytes16(m_st, i) / int(sizeof(QChar))));
        }
    }

    QByteArray m_sql;
    sqlite3 *m_h = nullptr;
    sqlite3_stmt *m_st = nullptr;
    QString m_bindError;
};

// The size of database i's write-ahead log file: through the log the
// connection holds open (no look-up of its path), by its name when it holds
// none; 0 when there is no log.
qint64 logSize(sqlite3 *h, int i)
{
    const char *name = ::sqlite3_db_name(h, i);
    sqlite3_file *log = nullptr;
    if (::sqlite3_file_control(h, name, SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods) {
        sqlite3_int64 size = 0;
        if (log->pMethods->xFileSize(log, &size) == SQLITE_OK)
            return size;
    }
    const char *file = ::sqlite3_db_filename(h, name);
    if (!file || !*file)
        return 0;
    struct stat st;
    const std::string wal = std::string(file) + "-wal";
    return ::stat(wal.c_str(), &st) == 0 ? qint64(st.st_size) : 0;
}

// The connection's handle for a stream or writer; null with *error when there is none.
sqlite3 *sqliteStreamHandle(const QSqlDatabase &db, QString *error)
{
    sqlite3 *h = sqliteHandleOf(db);
    if (!h)
        *error = QStringLiteral("[SQLEXCEPT]no connection");
    return h;
}

class SqliteBackend : public DbBackend
{
public:
    bool databaseExists(const QString &dbName) const override
    {
        const QString path = TDbRegistry::instance().filePath(dbName);
        return !path.isEmpty() && QFileInfo::exists(path);
    }

    bool open(QSqlDatabase *out, const QString &connName, const QString &dbName, bool create,
        QString *error) const override
    {
        TDbRegistry &registry = TDbRegistry::instance();
        if (!ensureDataFolder(error))
            return false;
        const QString path = registry.filePath(dbName);
        if (create) {
            if (QFileInfo::exists(path)) {
                *error = QStringLiteral("データベースファイルはすでにあります: %1").arg(path);
                return false;
            }
            // Made here, private from the first moment; SQLite takes an empty file as a new database.
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile)) {
                *error = QStringLiteral("データベースファイルを作成できません: %1: %2")
                             .arg(path, f.errorString());
                return false;
            }
        } else if (!checkExistingFile(path, error)) {
            return false;
        }
        const bool ok = openFile(out, connName, path, error);
        if (!ok && create)
            discardNew(dbName);
        return ok;
    }

    static bool openFile(QSqlDatabase *out, const QString &connName, const QString &path, QString *error)
    {
        const int timeout = TDbRegistry::instance().busyTimeout();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
        *out = db;
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout));
        if (!db.open()) {
            *error = openErrorText(db.lastError(), path, timeout);
            return false;
        }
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
        if (!q.exec(QStringLiteral("PRAGMA journal_size_limit = %1").arg(DbBackend::kLogBound))) {
            *error = openErrorText(q.lastError(), path, timeout);
            return false;
        }
        q.finish();
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
            *error = openErrorText(q.lastError(), path, timeout);
            return false;
        }
        // LIKE compares letters by their case, as on the server and as codes
        // compare; an engine that ignores the setting would search otherwise.
        if (!q.exec(QStringLiteral("PRAGMA case_sensitive_like = ON"))
            || !q.exec(QStringLiteral("SELECT 'a' LIKE 'A'")) || !q.next()) {
            *error = openErrorText(q.lastError(), path, timeout);
            return false;
        }
        if (q.value(0).toInt() != 0) {
            *error = QStringLiteral("データベースの検索で大文字と小文字を区別できません: %1").arg(path);
            return false;
        }
        return true;
    }

    void discardNew(const QString &dbName) const override
    {
        const QString path = TDbRegistry::instance().filePath(dbName);
        if (path.isEmpty())
            return;
        for (const char *suffix : { "", "-wal", "-shm", "-journal" })
            QFile::remove(path + QLatin1StringView(suffix));
    }

    Attach attach(QSqlDatabase db, const QString &dbName, QString *error) const override
    {
        {
            QSqlQuery list(db);
            if (!list.exec(QStringLiteral("PRAGMA database_list"))) {
                *error = dberror::sqlExcept(list);
                return Attach::Failed;
            }
            while (list.next()) {
                if (list.value(1).toString().compare(dbName, Qt::CaseInsensitive) == 0)
                    return Attach::Ok;
            }
        }
        TDbRegistry &registry = TDbRegistry::instance();
        // Open it on its own first: this checks the file and brings its schema up to date.
        if (!registry.open(dbName, error).isValid())
            return Attach::Failed;
        const QString path = registry.filePath(dbName);
        if (!checkExistingFile(path, error))
            return Attach::Failed;
        if (sqlite3 *h = sqliteHandleOf(db);
            h && attachedCount(db) >= ::sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, -1)) {
            *error = QStringLiteral("[SQLEXCEPT]同時に開けるデータベースの数を超えました: %1").arg(dbName);
            return Attach::Full;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(dbName));
        q.addBindValue(path);
        if (!q.exec()) {
            *error = dberror::sqlExcept(q);
            return Attach::Failed;
        }
        // The limit is the database's own, not the connection's.
        QSqlQuery limit(db);
        if (!limit.exec(QStringLiteral("PRAGMA \"%1\".journal_size_limit = %2")
                            .arg(dbName)
                            .arg(DbBackend::kLogBound)))
            qCDebug(lcDb) << "journal_size_limit:" << dberror::engineText(limit);
        return Attach::Ok;
    }

    // Databases attached to the connection (main and temp not counted).
    static int attachedCount(const QSqlDatabase &db)
    {
        QSqlQuery list(db);
        int n = 0;
        if (list.exec(QStringLiteral("PRAGMA database_list"))) {
            while (list.next()) {
                const QString name = list.value(1).toString();
                if (name != QLatin1StringView("main") && name != QLatin1StringView("temp"))
                    ++n;
            }
        }
        return n;
    }

    bool detach(QSqlDatabase db, const QString &dbName, QString *error) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DETACH DATABASE \"%1\"").arg(dbName))) {
            *error = dberror::sqlExcept(q);
            return false;
        }
        return true;
    }

    QString ownDatabaseAlias(const QString &) const override { return QStringLiteral("main"); }

    bool lockSchema(QSqlDatabase, const QString &, QString *) const override
    {
        // BEGIN IMMEDIATE of the migration holds the write lock already.
        return true;
    }

    bool readVersion(QSqlDatabase db, Version *v, QString *error) const override
    {
        *v = Version();
        return pragmaInt(db, "user_version", &v->version, error)
            && pragmaInt(db, "application_id", &v->kindId, error);
    }

    bool writeVersion(QSqlDatabase db, int version, int kindId, QString *error) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version))
            || !q.exec(QStringLiteral("PRAGMA application_id = %1").arg(kindId))) {
            *error = dberror::sqlExcept(q);
            return false;
        }
        return true;
    }

    int storedVersion(const QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    bool tableExists(const QSqlDatabase &db, const QString &schema, const QString &table) const override
    {
        // The schemas of the connection: main, temp and every attached database.
        QStringList schemas;
        {
            QSqlQuery list(db);
            if (!list.exec(QStringLiteral("PRAGMA database_list")))
                return false;
            while (list.next())
                schemas << list.value(1).toString();
        }
        if (!schemas.contains(QLatin1StringView("temp"), Qt::CaseInsensitive))
            schemas << QStringLiteral("temp");
        for (const QString &s : std::as_const(schemas)) {
            if (!schema.isEmpty() && s.compare(schema, Qt::CaseInsensitive) != 0)
                continue;
            // s comes from the engine's own list; quoted all the same.
            QString quoted = s;
            quoted.replace(u'"', QLatin1StringView("\"\""));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT 1 FROM \"%1\".sqlite_master WHERE type IN ('table', 'view') "
                                     "AND name = ? COLLATE NOCASE")
                          .arg(quoted));
            q.addBindValue(table);
            if (q.exec() && q.next())
                return true;
        }
        return false;
    }

    bool zeroDefaults(const QSqlDatabase &db, const QString &table, ZeroDefaults *out) const override
    {
        *out = ZeroDefaults();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?)"));
        q.addBindValue(table);
        return readZeroDefaults(q, out);
    }

    QString createWorkTable(const QString &quotedName, const QString &columns) const override
    {
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedName, columns);
    }

    bool workTablesShared() const override { return true; }

    QStringList workTables(const QSqlDatabase &db, QString *error) const override
    {
        QStringList names;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Tmp\\_%' ESCAPE '\\'"))) {
            if (error)
                *error = dberror::sqlExcept(q);
            return names;
        }
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    bool streamsResults() const override { return true; }

    bool runOnce(const QSqlDatabase &db, const QString &sql, const QVariantList &values, qint64 *affected,
        QString *error) const override
    {
        return dbquery::runOnceQuery(db, sql, values, affected, error);
    }

    std::unique_ptr<DbRowStream> openRowStream(
        const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error) const override
    {
        sqlite3 *h = sqliteStreamHandle(db, error);
        if (!h)
            return nullptr;
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        if (::sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            *error = sqliteError(h);
            ::sqlite3_finalize(st);
            return nullptr;
        }
        auto stream = std::make_unique<SqliteRowStream>(h, st);
        if (!stream->bind(values, error))
            return nullptr;
        return stream;
    }

    // The engine's statement under a forward-only query, or null.
    static sqlite3_stmt *statementOf(QSqlQuery &q)
    {
        if (!q.isForwardOnly() || !q.result())
            return nullptr;
        const QVariant h = q.result()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
            return nullptr;
        return *static_cast<sqlite3_stmt *const *>(h.data());
    }

    std::unique_ptr<DbQueryStepper> stepperOf(QSqlQuery &q, bool) const override
    {
        sqlite3_stmt *st = statementOf(q);
        return st ? std::make_unique<SqliteQueryStepper>(st) : nullptr;
    }

    std::unique_ptr<DbQueryStepper> runOnHandle(QSqlQuery &q, const QVariantList &values, QString *error) const override
    {
        sqlite3_stmt *st = statementOf(q);
        if (!st)
            return nullptr;
        auto run = std::make_unique<SqliteRunStepper>(st);
        if (!run->start(values, error))
            return nullptr;
        return run;
    }

    std::unique_ptr<DbRowWriter> openRowWriter(
        const QSqlDatabase &db, const QString &table, const QStringList &columns, QString *error) const override
    {
        sqlite3 *h = sqliteStreamHandle(db, error);
        if (!h)
            return nullptr;
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray text = QStringLiteral("insert into %1 (%2) values (%3)")
                                    .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                    .toUtf8();
        sqlite3_stmt *st = nullptr;
        if (::sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            *error = sqliteError(h);
            ::sqlite3_finalize(st);
            return nullptr;
        }
        return std::make_unique<SqliteRowWriter>(h, st, int(columns.size()));
    }

    std::unique_ptr<DbPreparedWrite> prepareWrite(
        const QSqlDatabase &db, const QString &sql, QString *error) const override
    {
        auto w = std::make_unique<SqlitePreparedWrite>(db, sql);
        if (!w->ready()) {
            *error = w->error();
            return nullptr;
        }
        return w;
    }

    bool preparesSavepoints() const override { return true; }
    bool groupsBeforeSending() const override { return false; }

    QString versionText(const QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT sqlite_version()")) || !q.next())
            return QString();
        return QStringLiteral("SQLite ") + q.value(0).toString();
    }

    QString currentDateTime() const override
    {
        // %f is seconds with three fraction digits.
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')");
    }

    QString binaryCollation() const override { return QStringLiteral(" COLLATE BINARY"); }

    // Without statistics of a range's rows the planner takes any range for
    // a narrow one and sorts what it finds, even under a LIMIT.
    QString indexedBy(const QString &index) const override { return QStringLiteral(" INDEXED BY ") + index; }

    QString quotedName(const QString &identifier) const override { return u'"' + identifier + u'"'; }

    QString columnType(ColumnType type) const override
    {
        // In the order of ColumnType; date-times as the schema's texts
        // "yyyy-mm-dd hh:mm:ss.zzz".
        static const char *const names[] = { "REAL", "TEXT", "BLOB" };
        return QLatin1StringView(names[int(type)]);
    }

    bool dateTimeIsStamp() const override { return false; }

    QString beginStatement(TxMode mode) const override
    {
        // Writers take the write lock at once, so that two writers wait for each
        // other instead of failing; a reader's snapshot begins at its first read.
        return mode == TxMode::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN DEFERRED");
    }

    bool inTransaction(const QSqlDatabase &db) const override
    {
        sqlite3 *h = sqliteHandleOf(db);
        return h && ::sqlite3_get_autocommit(h) == 0;
    }

    // The database-wide write lock serialises writers already.
    bool lockTable(QSqlDatabase, const QString &, QString *) const override { return true; }
    QString forUpdate() const override { return QString(); }

    bool isRetryable(const QString &) const override { return false; }

    QString schemaStamp(const QSqlDatabase &db) const override
    {
        sqlite3 *h = sqliteHandleOf(db);
        if (!h)
            return QString();
        if (SchemaWatch *w = SchemaWatch::of(db, h))
            return w->stamp();
        // Another connection: a statement over each schema table makes it read
        // a changed schema again, then the versions.
        auto step = [h](const QByteArray &sql, qint64 *value) {
            sqlite3_stmt *st = nullptr;
            const bool row
                = ::sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK
                && ::sqlite3_step(st) == SQLITE_ROW;
            if (row && value)
                *value = ::sqlite3_column_int64(st, 0);
            ::sqlite3_finalize(st);
        };
        QString stamp;
        for (int i = 0; const char *name = ::sqlite3_db_name(h, i); ++i) {
            if (i == 1)
                continue;
            const QByteArray schema = '"' + QByteArray(name).replace('"', "\"\"") + '"';
            qint64 version = -1;
            step("SELECT 1 FROM " + schema + ".sqlite_master LIMIT 1", nullptr);
            step("PRAGMA " + schema + ".schema_version", &version);
            stamp += QString::fromUtf8(name) + u'=' + QString::number(version) + u';';
        }
        return stamp;
    }
    void schemaStampDone(const QSqlDatabase &db) const override
    {
        if (sqlite3 *h = sqliteHandleOf(db)) {
            if (SchemaWatch *w = SchemaWatch::of(db, h, true))
                w->done();
        }
    }
    bool isStalePlan(const QString &) const override { return false; }

    void boundLog(QSqlDatabase db) const override
    {
        sqlite3 *h = sqliteHandleOf(db);
        if (!h || ::sqlite3_get_autocommit(h) == 0)
            return;
        bool large = false;
        for (int i = 0; !large && ::sqlite3_db_name(h, i); ++i) {
            if (i != 1) // temp has no log
                large = logSize(h, i) > DbBackend::kLogBound;
        }
        if (!large)
            return;
        // The pages are copied first without the write lock, so that other
        // clients' saves go on meanwhile. Truncating takes the write lock and
        // waits for the readers through the busy handler: without it, a held
        // write lock or a reader still on the log leaves the file for the
        // next writer to cut to journal_size_limit.
        int frames = 0;
        int copied = 0;
        (void)::sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
        int timeout = 0;
        sqlite3_stmt *st = nullptr;
        if (::sqlite3_prepare_v2(h, "PRAGMA busy_timeout", -1, &st, nullptr) == SQLITE_OK
            && ::sqlite3_step(st) == SQLITE_ROW)
            timeout = ::sqlite3_column_int(st, 0);
        ::sqlite3_finalize(st);
        ::sqlite3_busy_timeout(h, 0);
        const int rc = ::sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
        ::sqlite3_busy_timeout(h, timeout);
        // Busy: a reader or a writer is on the log; the next end tries again.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            qCDebug(lcDb) << "checkpoint:" << ::sqlite3_errstr(rc);
    }

    int setPageCache(QSqlDatabase db, int size) const override
    {
        int old = 0;
        QString ignored;
        if (!pragmaInt(db, "cache_size", &old, &ignored))
            return 0;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA cache_size = %1").arg(size)))
            return 0;
        return old;
    }

    int setTempStore(QSqlDatabase db, int mode) const override
    {
        int old = 0;
        QString ignored;
        if (mode < 0 || mode > 2 || !pragmaInt(db, "temp_store", &old, &ignored))
            return -1;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA temp_store = %1").arg(mode)))
            return -1;
        return old;
    }

    bool announceClient(QSqlDatabase, const QString &, qint64, QString *) const override { return true; }

    bool clientAlive(const QSqlDatabase &, const QString &host, qint64 pid) const override
    {
        // Every client of an embedded database runs on this machine.
        return host.compare(localHost(), Qt::CaseInsensitive) != 0 || processRuns(pid);
    }
};

} // namespace

const DbBackend &DbBackend::embedded()
{
    static const SqliteBackend backend;
    return backend;
}
