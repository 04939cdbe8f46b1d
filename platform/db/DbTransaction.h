#pragma once
// Scope guard of a database transaction.
//
// The guard begins a transaction when it is made and rolls it back when it
// goes out of scope without commit(). Guards nest: inside an open transaction
// of the same connection the guard is a savepoint, so a batch (cutoff,
// import, conversion) can call the same save as a window inside its own outer
// transaction: an inner failure undoes only the inner work, and nothing is
// written until the outermost guard commits. Guards must be closed in the
// reverse order of their making (which scopes do by themselves).
//
// The levels are kept per connection by TDbRegistry, shared with
// TQcomConn::BeginTrans; code must not issue BEGIN/COMMIT of its own.

#include <QSqlDatabase>
#include <QString>

class DbTransaction
{
public:
    enum Mode {
        // Writes: the outermost level takes the write lock at once.
        Write,
        // Reads of one object in several statements (a slip's header and its
        // lines): every statement sees the same saved version, never half of
        // two. Takes no write lock; do not write inside it. Nested in an
        // open transaction it is a savepoint of that one.
        ReadSnapshot,
    };

    explicit DbTransaction(QSqlDatabase db, Mode mode = Write);
    ~DbTransaction();

    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    // False when the transaction could not begin (errorText() says why);
    // the work must not go on then.
    [[nodiscard]] bool isActive() const { return m_level > 0 && !m_done; }
    bool isNested() const { return m_level > 1; }
    int level() const { return m_level; }

    // Commits (outermost) or releases the savepoint (nested). On failure the
    // guard stays open and rolls back at the end of its scope.
    [[nodiscard]] bool commit();
    // Rolls back now; the guard is done afterwards.
    void rollback();

    QString errorText() const { return m_error; }

private:
    QSqlDatabase m_db;
    int m_level = 0;
    bool m_done = false;
    QString m_error;
};
