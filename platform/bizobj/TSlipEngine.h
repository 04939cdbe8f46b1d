#pragma once
// The slip engine: the one place that knows the rules of a slip's amounts,
// tax, totals, numbering, stock and concurrency. The business objects of the
// sales, estimate, order-received and deposit slips run on it, each with the
// description of its kind (SlipKind.h). The engine's files each do one job
// (TSlipEngine.cpp says which file does what).
//
// DoProc(lCtrl, lSubCtrl, lRow, lField, struc, sError, RetVal) works on the
// caller's item buffer `struc` (the kind's slot count; a shorter list is
// padded with null slots):
//   6 / 50        drop the document held (cached masters, read state)
//   6 / 49        prepare for a read (fixed tables are read afresh)
//   0 / 0         read the slip whose key "[=n]" (EDP number) is in slot 0
//   0 / 3         complete the read (nothing left to do; kept for the protocol)
//   1 / 273       a new slip with its defaults, row 0, item 0
//   1 / bits      one item changed: 1 header or 2 line, 16 new or 32 saved
//                 slip, 256 copied in (master values then fill only empty
//                 items); lRow = line + 1 for a line, lField = 1-based item
//                 position (0: the whole line or header)
//   2 / 17, 33    take the whole buffer: everything derived is computed again
//   3 / 128, 0    save a new slip: check pass, real pass
//   4 / 128, 0    save the slip as changed
//   3,4 / 128     with lRow = line + 1: check that line only
//   5 / 128, 0    delete the slip
// RetVal is 0, or -1 when sError holds an error.
//
// Messages (sError): message codes joined by ";", each "row-item-" placed:
// row 0 the header, n line n; item the 1-based position in its item table
// ("0-15-Z303E_TKSK_NOTFOUND"). E codes are errors, W codes warnings. A
// check pass writes nothing and reports errors and warnings; a real pass
// reports errors only, and then nothing at all has been written: the whole
// slip (header, lines, stock, counters) goes in one transaction. Conflicts
// are reported alone: "0-0-Z000E_CHANGE_ANOTHERUSER" (another user saved the
// slip since it was read), "0-0-Z000E_CHANGE_ANOTHERPROC" (the same user in
// another window or program), "0-0-Z000E_DELETE_ANOTHERUSER" (it is gone).
// An exception of the decimals' range becomes "0-0-<scope>E_OVERFLOW".
// Billing: a save locks its billing customer as the cutoff does, and a real
// pass checks again, under that lock, whether the slip has fallen into
// billing done since its check pass; then it is refused with
// "0-0-<scope>E_SEIKYU_SHIMEKIRI", unless that check pass warned of it
// (W_CHANGE_SEIKYUJYOUTAI) and the caller went on. The marks of the batch
// runs (SlipMarks.h) are theirs: a save of a stored slip leaves them as
// stored and hands them back in the buffer, a new slip stores them empty.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace slip
{
struct Kind;
}

class TSlipEngine
{
public:
    explicit TSlipEngine(const slip::Kind &kind);
    ~TSlipEngine();

    TSlipEngine(const TSlipEngine &) = delete;
    TSlipEngine &operator=(const TSlipEngine &) = delete;

    void DoProc(
        long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal);

    const slip::Kind &kind() const;

    // The day a new slip is dated; 0 (the default) takes today (CConvYmd).
    void setToday(int ymd);

    // Whether a new slip (1 / 273) is offered the next number of its counter
    // (the default). A caller that always types its own numbers (the data
    // conversion) switches it off: the numbering setting and the counter are
    // then not read for every new slip; the save numbers as it would.
    void setOfferNumber(bool offer);

    // The caller holds a savepoint of its own around each real save and rolls
    // it back whenever the save reports an error (the data conversion, one
    // savepoint per record): the save then opens no level of its own inside
    // it, and a refused save may leave writes for that rollback to undo.
    // Off by default; a save outside any transaction always opens its own.
    void setCallerSavepoint(bool on);

    // A run saving many new slips inside one transaction of its own (the
    // data conversion) holds the kind's counters: holdCounters locks and
    // reads them once, in that transaction and outside the savepoints of the
    // saves; the saves then number from them without writing them, and
    // endHeldCounters writes them back once, before the run commits. A save
    // the caller rolls back gives its numbers back, as it would unheld. The
    // counters' rows stay locked meanwhile, so no other save of the kind
    // numbers before the commit; nothing else on the connection may move
    // them while they are held (endHeldCounters then fails). False with
    // *error: a database failure, or no transaction open.
    bool holdCounters(QString *error);
    bool endHeldCounters(QString *error);

    // Header columns the caller stores with a new slip besides what the kind
    // writes (the data conversion's old slip number), or in place of the
    // kind's value of that column; the next real save of a new slip writes
    // them in its insert (nothing else reads them), and every real save
    // clears them. False, and nothing is set, when a name is no identifier.
    bool setNewSlipColumns(const QList<std::pair<QString, QVariant>> &columns);

    // A caller that makes slip after slip in one buffer (the data
    // conversion) names, after a new-slip command, the rows below which it
    // writes the lines of that slip: the next new-slip command then empties
    // the head, those rows and the rows the engine wrote itself, not every
    // slot of the buffer. Without it (or after that command) it empties all.
    void setRowsWritten(int rows);

    // The owner's own writes that belong to a real save of a slip (a
    // deposit's reconciliation of a sales slip): run inside the slip's
    // transaction after the slip is written, with its EDP number. False with
    // *code set: a message code of its own ("D090E_KSHKM_ZUMI"), reported
    // alone, and nothing of the save stays; false with *code empty: a
    // database failure (*dbError). An empty function (the default) does nothing.
    // A new slip's marks are taken as its insert wrote them: the owner's
    // writes after a new slip leave the slip's own marks alone (it names
    // them in its new rows instead, setNewRows).
    using AfterWrite = std::function<bool(
        const QSqlDatabase &db, qint64 edp, bool isNew, QString *code, QString *dbError)>;
    void setAfterWrite(AfterWrite f);
    // The owner's values of a new slip's rows, asked for by a real save of a
    // new slip just before it inserts them (every check passed): header
    // columns as setNewSlipColumns takes them (after those), line columns in
    // place of the kind's values in every line. When a unique index refuses
    // the header's insert over one of the owner's header columns (the
    // engine's text names its column or index), the save reports `refused`
    // alone (when not empty) instead of a database failure; nothing stays.
    struct NewRows {
        QList<std::pair<QString, QVariant>> head;
        QList<std::pair<QString, QVariant>> lines;
        QString refused;
        QStringList refusedBy; // column or index names, without regard to case
    };
    using NewRowsOf = std::function<NewRows()>;
    void setNewRows(NewRowsOf f);
    // The same for a real deletion: run inside its transaction after the
    // slip's rows are deleted; results as AfterWrite.
    using AfterRemove
        = std::function<bool(const QSqlDatabase &db, qint64 edp, QString *code, QString *dbError)>;
    void setAfterRemove(AfterRemove f);
    // A statement of those writes, run with its values on the connection of
    // the save: prepared once and kept with the engine's own statements, so
    // that a run of saves prepares it only for the first. The query with its
    // result (until the next statement of the same text), or null with
    // *dbError set (and *failure, when given, the engine's error). Only
    // inside AfterWrite and AfterRemove.
    QSqlQuery *runKept(
        const QString &sql, const QVariantList &values, QString *dbError, QSqlError *failure = nullptr);
    // The same for a write that returns rows (RETURNING), kept as the
    // engine's inserts are: *rows its rows, or false with *dbError set.
    bool runReturning(
        const QString &sql, const QVariantList &values, QList<QVariantList> *rows, QString *dbError);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
