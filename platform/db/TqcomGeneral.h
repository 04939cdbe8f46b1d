#pragma once
// The general row server: table rows as lists of texts.
//
// One object keeps the state of one reading: table text, select list,
// conditions, order, and the open result with its position. The callers set
// the steps in any order; the statement is composed and run at the first
// read after a change (any call of 6, 0 or 2, another table text or other
// bound values marks the reading changed, even when the texts are the same).
//
// DoProcAlter(sTable, nCtrl = 0, nSubCtrl, sData, nDataCount, sError) -> RetVal.
// nSubCtrl = step + 128 (sTable is a complete "FROM ... WHERE ... ORDER BY"
// text) + 256 (run the statement afresh before the read). Steps:
//   6  select list, one expression per entry ("UD.iUrgEDPNo", "count(*)",
//      "sum(mZaikoSu)", "b.cUserNm as uncUserNm"); a leading "top n" of an
//      entry becomes LIMIT n; no entries: every column in table order
//   0  conditions, one per entry, each in parentheses, ANDed; blank entries skipped
//   2  order terms ("iOmomi desc")
//   5  runs a count of the rows the reading selects; RetVal = the count
//   3  runs the statement afresh and reads its first row
//   4  next row; the first read after a change runs the statement
//   8  cursor to the first row and read it
//   9  advance the cursor one row and read it
//   12 read the row under the cursor (the first row when none is current)
//   13 cursor to the zero-based row number in entry 0 (the list is not changed)
// A read puts the row's values into the first entries (column order, at most
// nDataCount; entries past the last column keep their texts). Steps 6, 0 and
// 2 leave the list as it was.
//
// Results: 0 success (5: the count). End of rows: -1, sError
// "0-0-Z000N_READ_EOF" and the entries emptied. Failure: -1 as well (callers
// test "not -1" for a row), with sError "[SQLEXCEPT]" and the engine's text,
// or "[INTERNAL]" for a call the server does not know; never the end-of-rows
// text. Values come back rendered by dbvalue::toText.
//
// Table text: a plain name ("UrgDnpy", "FrontMng..KshKnr", "Tmp_12_3") must
// be a table or view of the connection or a work table handed out by TTmpMgr;
// any other text is taken as a FROM text (with or without the 128 bit, since
// callers pass FROM texts with 6, 9, 12 and 13 as well). Conditions and order
// set for a FROM text are merged into its WHERE and ORDER BY.
//
// Translation: the table, FROM, select, condition and order texts come only
// from our own code, written in the portable subset; the server translates
// the cheap Transact-SQL forms: "top n" at the start of a select entry ->
// LIMIT n, "isnull(" -> "coalesce(", "Db..Table" -> "Db.Table" (the database
// attached on demand; the connection's own database becomes "main"),
// "(nolock)" and other lock hints dropped. Nothing else ("top" inside a FROM
// text, string "+", len) is translated.
//
// Safety: new code binds values. The overload with a QVariantList binds them
// to the '?' placeholders: with step 0 those of the conditions, with any other
// step those of a FROM text (they stay with the text until it changes).
//
// Steps 3 and 4 stream the rows: the row read and the one after it are held,
// and the statement stays open until its last row has been read (so a
// one-row read leaves nothing open; TDbRegistry may ask for it earlier,
// before a DROP TABLE or DETACH, or the exit backup; the rows not yet read
// are then kept in memory). The cursor steps 8, 9, 12 and 13 stream too,
// keeping the first row and a window of the last 1024 rows read: moving
// within them, or on, reads nothing again; a move behind the window runs
// the statement again and passes over the rows before the one asked for
// (as does a cursor whose statement TDbRegistry asked for early, when it
// reads on). Memory stays flat in the number of rows. Row n stays the row it
// was at the opening (the count the callers take with 5 at the same time)
// while the cursor reads on from where it stands, unless on SQLite the
// connection itself writes the rows ahead of it (SQLite leaves open whether
// a running statement sees them; a sorted reading does not); a run again
// sees the tables as they are then.
//
// Engines: SQLite steps through its statement. On PostgreSQL, outside a
// transaction, the reading streams on a server connection of its own
// (opened as the connection was, kept for the next reading; at most four
// readings of a connection at once), whose statement holds the rows as they
// were at the opening while the connection goes on with other statements,
// its writes and transactions included. Until it ends or TDbRegistry asks
// for it, such a reading holds a share lock of its tables (a DROP TABLE of
// another connection waits). A reading of a work table (a temporary table of
// the connection's session), a fifth one at once, or one that the other
// connection cannot run, is a cursor of the server WITH HOLD on the
// connection itself, fetched in batches of 1000 rows, which holds the rows
// as they were at the opening too (the server makes the whole result first).
// A reading begun by step 3 (mostly a look-up of one row), and any reading
// inside a transaction (whose rollback would close such a cursor), take the
// whole result at once from a prepared statement. Prepared statements are
// kept per connection of the registry and taken back by the next reading of
// the same text (on the server one EXECUTE instead of PREPARE, EXECUTE and
// DEALLOCATE); they are dropped whenever the registry asks for the
// connection's statements (DROP TABLE, DETACH, closing).
//
// A placeholder without a value is refused rather than read as NULL.

#include "platform/db/DbRowStream.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <deque>
#include <memory>
#include <optional>

class TqcomReaderPool;
class TqcomStatementCache;

class TqcomGeneral : public DbStatementHolder
{
public:
    // On the current login's database of the calling thread.
    TqcomGeneral();
    explicit TqcomGeneral(const QSqlDatabase &db);
    ~TqcomGeneral() override;

    TqcomGeneral(const TqcomGeneral &) = delete;
    TqcomGeneral &operator=(const TqcomGeneral &) = delete;

    // sData holds the array sent (nDataCount entries) and receives the array
    // returned, which may be shorter.
    long DoProcAlter(const QString &sTable, long nCtrl, long nSubCtrl, QStringList &sData, long nDataCount,
        QString &sError, const QVariantList *bindValues = nullptr);

    void releaseStatements() override;

    // The statement of the last run (for diagnostics; it holds no values).
    QString lastStatement() const { return m_lastSql; }

    static QString ReadEofText();
    static bool IsReadEof(const QString &error);

private:
    enum class RowStatus { Ok, End, Error };
    enum class Read { First, Next, CursorFirst, CursorNext, Current };

    long read(Read how, bool restart, QStringList &data, long count, QString &error);
    long position(bool restart, QStringList &data, QString &error);
    long countRows(QString &error);
    long deliver(qint64 row, QStringList &data, long count, QString &error);

    bool connection(QString &error);
    bool compose(QString *sql, QVariantList *values, QString &error);
    // A new result: streamed, or a cursor that keeps its first row and a window.
    bool execute(bool cursor, QString &error);
    // Runs the reading's statement (the held rows stay as they are).
    bool open(QString &error);
    bool prepared(const QString &sql, const QVariantList &values, QString &error);
    // A savepoint statement around a kept statement's first run in a transaction.
    bool runGuard(const QString &sql, QString &error);
    // On a server connection of the reading's own; false when none can run it.
    bool stream(const QString &sql, const QVariantList &values);
    bool declare(const QString &sql, const QVariantList &values, QString &error);
    // The statement's next row; false at the end (error empty) or on a failure.
    bool advance(QString &error);
    // The statement's next row, rendered and held when render is set.
    RowStatus pull(bool render, QString &error);
    void push(QStringList &&values);
    RowStatus rowAt(qint64 row, const QStringList **values, QString &error);
    QStringList renderRow();
    void finishQuery();
    void dropStepper();
    // The prepared statement back to the connection's cache of look-ups (or dropped).
    void parkQuery();
    void resetResult();

    QSqlDatabase m_db;
    bool m_useLogin;
    bool m_dbTaken = false; // m_db taken from the login by this call

    // The reading.
    QString m_table;
    QVariantList m_tableValues;
    QStringList m_columns;
    QStringList m_conditions;
    QVariantList m_conditionValues;
    QStringList m_order;
    bool m_dirty = true;

    // The result.
    std::optional<QSqlQuery> m_query;
    // The rows after the first, taken on the engine's own handle (DbBackend::stepperOf).
    std::unique_ptr<DbQueryStepper> m_stepper;
    bool m_stepperAsked = false;
    QString m_preparedSql;
    TqcomStatementCache *m_cache = nullptr; // where m_query goes back when done
    quint64 m_cacheGeneration = 0;
    QString m_schemaStamp; // the engine's schema stamp when m_query was prepared
    quint64 m_keptTx = 0; // the transaction m_query last ran in (TDbRegistry::transactionId)
    int m_preparedColumns = -1; // m_query's columns, once known
    bool m_executed = false;
    bool m_active = false; // the statement still has rows to give
    bool m_cursor = false; // cursor reads: row 0 and a window are kept
    bool m_resume = false; // the cursor's statement was finished early
    bool m_wholeResult = false; // the server's whole result, not a cursor
    QString m_serverCursor; // name of the server's cursor, while open
    QString m_reader; // connection of the streaming result, while open
    TqcomReaderPool *m_readerPool = nullptr; // where m_reader goes back
    int m_fetched = 0; // rows of the server cursor's last batch
    int m_columnCount = 0;
    std::deque<QStringList> m_rows;
    std::optional<QStringList> m_first; // row 0 of a cursor
    qint64 m_base = 0; // row number of m_rows.front()
    qint64 m_pos = -1; // current row
    QString m_pendingError; // failure met while draining the rows
    QString m_lastSql;
};
