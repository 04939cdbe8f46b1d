#pragma once
// Reconciliation marks (消込済, iKshkmZumi) of sales and deposit slips.
//
// A deposit that pays a sales slip marks both: the sales slip's header and
// the deposit's header and lines. The marks are the reconciliation's own:
// the slip editors never write a header's mark from their buffers (it is a
// batch item of both kinds), and setting one does not change the slip's
// concurrency stamp, so an editor that has the slip open is not disturbed.
//
// Marking a sales slip is refused when it is gone ("D090E_KSHKM_NOURG")
// or marked already ("D090E_KSHKM_ZUMI": another deposit or user reconciled
// it); marking a deposit that is gone with "Z000E_DELETE_ANOTHERUSER". A refusal
// changes nothing.
//
// A deposit pays the sales slips billed to its customer: a branch's slip
// billed through its head office is paid by a deposit of the head office.
// A sales slip marked by a deposit's save keeps that deposit's number with
// its mark (UrgDnpy.iKshkmNyknEDPNo): deleting the deposit, or changing its
// customer away from the sales slip's billing customer, takes the mark off
// again (release).
// A mark set by hand (the editor) names no deposit; removing a mark
// forgets the deposit too.

#include <QString>
#include <QVariantList>

#include <functional>

class QSqlDatabase;
class QSqlQuery;

namespace kshkm
{

enum Target { SalesSlip = 0, DepositSlip = 2 };

// Runs one statement of the marks with its values inside the caller's
// transaction: the query with its result, or null with *dbError set.
using Run = std::function<QSqlQuery *(const QString &sql, const QVariantList &values, QString *dbError)>;
// Each statement prepared afresh on db, as it stands. (A slip engine's owner
// runs them on the engine's kept statements: TSlipEngine::runKept.)
Run runOn(const QSqlDatabase &db);

// mode 1 marks, 0 removes the mark. False with *code (a message code
// without position) for a refusal, or with *code empty and *dbError for a
// database failure.
[[nodiscard]] bool apply(const Run &run, int target, int mode, qint64 edp, QString *code, QString *dbError);

// Marks the sales slip urgEdp reconciled by the deposit nyknEdp, inside
// the deposit's save (whose insert writes the deposit's own marks). Refused
// as apply, and with "D090E_KSHKM_TKSK" when the sales
// slip is billed to another customer than the deposit's (the sales slip's
// absence comes first, then the customer, then an earlier mark).
// *salesNo (when given) receives the marked sales slip's number.
[[nodiscard]] bool reconcile(const Run &run, qint64 urgEdp, qint64 nyknEdp, QString *code, QString *dbError,
    QString *salesNo = nullptr);
// Runs a write that returns rows: *rows its rows, or false with *dbError set.
using RunReturning = std::function<bool(
    const QString &sql, const QVariantList &values, QList<QVariantList> *rows, QString *dbError)>;
// The same with the mark run through mark (TSlipEngine::runReturning).
[[nodiscard]] bool reconcile(const Run &run, const RunReturning &mark, qint64 urgEdp, qint64 nyknEdp,
    QString *code, QString *dbError, QString *salesNo = nullptr);
// The statement of reconcile that marks the sales slip and answers its
// number (a row when marked); its values: 1, the deposit, the sales slip and
// the deposit again.
QString reconcileStatement();

// Takes off the marks that the deposit nyknEdp made: of every sales slip it
// reconciled (only those billed to another customer than the deposit's now
// when changed is set: the deposit was saved again), and, when there was one,
// of the deposit itself. *released: the number of sales slips unmarked.
// False on a database failure.
[[nodiscard]] bool release(const Run &run, qint64 nyknEdp, bool changed, int *released, QString *dbError);
// The statement of release that unmarks the sales slips; its values: 0, 0
// and the deposit (twice when changed).
QString releaseStatement(bool changed);

} // namespace kshkm

// The editor as the callers use it: each SetKshkm is one transaction of its
// own (a savepoint inside the caller's) on the company connection.
class TKshkmEditer
{
public:
    [[nodiscard]] bool Init(QString &errText);
    // target 0 sales slip, 2 deposit slip; mode 1 mark, 0 remove; edp the
    // slip's internal number as text. errText: "0-0-" and the message code,
    // or "[SQLEXCEPT]...".
    [[nodiscard]] bool SetKshkm(
        int target, int mode, const QString &edp, const QString &unused, QString &errText);
};
