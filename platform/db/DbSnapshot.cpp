/*
 * Copies an SQLite database file with the engine's backup interface and verifies the result. It
 * opens connections of its own through the C interface, apart from those of QSqlDatabase. Take
 * copies, closes both files and then runs Check on the copy; one ok flag carries the outcome
 * through, and the target survives only if it is still true at the end.
 */
#include "platform/db/DbSnapshot.h"

#include <QFile>

#include <sqlite3.h>

namespace dbsnapshot
{

namespace
{

// sqlite3_open_v2 can return a connection even when it fails, so closing depends on db being set
// and not on the success of openFile.
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};

bool openFile(Handle &h, const QString &file, int flags, QString *error)
{
    const QByteArray path = QFile::encodeName(file);
    if (sqlite3_open_v2(path.constData(), &h.db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(h.db ? sqlite3_errmsg(h.db) : "open"));
        return false;
    }
    // Lets a call wait up to 10 seconds for another connection's lock before it reports
    // SQLITE_BUSY.
    sqlite3_busy_timeout(h.db, 10000);
    return true;
}

bool exec(sqlite3 *db, const char *sql, QString *error)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

} // namespace

bool Check(const QString &file, QString *error)
{
    Handle h;
    if (!openFile(h, file, SQLITE_OPEN_READONLY, error))
        return false;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(h.db));
        return false;
    }
    bool ok = false;
    QString first;
    // A sound file gives the single row "ok"; otherwise the rows describe problems, and the first
    // becomes the reason. A step that yields no row counts as a failure too.
    if (sqlite3_step(st) == SQLITE_ROW) {
        first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        ok = first == QLatin1String("ok");
    } else {
        first = QString::fromUtf8(sqlite3_errmsg(h.db));
    }
    sqlite3_finalize(st);
    if (!ok && error)
        *error = first;
    return ok;
}

bool Take(const QString &source, const QString &target, QString *error)
{
    if (!QFile::exists(source)) {
        if (error)
            *error = QStringLiteral("%1: no such database file").arg(source);
        return false;
    }
    // An older copy is gone from here on, even when the new one fails.
    QFile::remove(target);
    bool ok = false;
    {
        // Both connections close at the end of this block, before Check opens the target and
        // before a failed target is removed.
        Handle src;
        Handle dst;
        if (openFile(src, source, SQLITE_OPEN_READONLY, error)
            && openFile(dst, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) {
            sqlite3_backup *b = sqlite3_backup_init(dst.db, "main", src.db, "main");
            if (!b) {
                if (error)
                    *error = QString::fromUtf8(sqlite3_errmsg(dst.db));
            } else {
                // All pages in one step: one read transaction, one committed state.
                int rc = sqlite3_backup_step(b, -1);
                // Only lock conflicts are tried again. The pauses add up to 10 seconds at most
                // (100 times 100 ms), besides any waiting inside the steps.
                for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 100; ++tries) {
                    sqlite3_sleep(100);
                    rc = sqlite3_backup_step(b, -1);
                }
                // Needed after every successful init, whatever the step returned, because it
                // releases the backup. The step's error goes first in the message.
                const int fin = sqlite3_backup_finish(b);
                if (rc != SQLITE_DONE || fin != SQLITE_OK) {
                    if (error)
                        *error = QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : fin));
                } else {
                    // A source in write-ahead mode passes that mode on with its pages; this
                    // switches the copy back, so that it needs no log file beside it.
                    ok = exec(dst.db, "PRAGMA journal_mode=DELETE", error);
                }
            }
        }
    }
    if (ok)
        ok = Check(target, error);
    if (ok)
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    else
        QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    return ok;
}

} // namespace dbsnapshot
