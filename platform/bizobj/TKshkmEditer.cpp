/*
 * Sets and removes the reconciliation marks of sales and deposit slips by single SQL statements
 * run through a caller-supplied function. Conditions are part of the UPDATE itself, and a second
 * query asks for the reason only when no row was changed. SetKshkm wraps apply in its own
 * transaction, while reconcile and release run inside the caller's. Throughout, false with a code
 * is a refusal and false with an empty code is a failure described in dbError.
 */
#include "platform/bizobj/TKshkmEditer.h"

#include "platform/bizobj/BizLog.h"
#include "platform/bizobj/SlipMarks.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <optional>

namespace kshkm
{

namespace
{

const QString kGone = QStringLiteral("Z000E_DELETE_ANOTHERUSER");
const QString kSalesGone = QStringLiteral("D090E_KSHKM_NOURG");
const QString kMarked = QStringLiteral("D090E_KSHKM_ZUMI");
const QString kOtherCustomer = QStringLiteral("D090E_KSHKM_TKSK");

// The customer a sales slip is billed to.
const char kBilledTo[] = "CASE WHEN iSkyTkskEDPNo <> 0 THEN iSkyTkskEDPNo ELSE iTkskEDPNo END";

using slipmarks::Mark;

QString salesMarks(const QString &where)
{
    // The flag and the reconciling deposit are written together, so neither can outlive the other.
    // Values are bound in the order flag, deposit number, then those of the condition.
    return slipmarks::update({ Mark::Reconciled, Mark::ReconciledBy }, where);
}

// One statement through run; a failure is logged with its step.
QSqlQuery *exec(
    const Run &run, const QString &sql, const QVariantList &values, const char *step, QString *dbError)
{
    // With runOn the returned query is reused by the next statement, so its rows and counts must
    // be read before anything else is run.
    QSqlQuery *q = run(sql, values, dbError);
    if (!q)
        qCWarning(lcBizobj) << "kshkm" << step << *dbError;
    return q;
}

// Why a sales slip was not marked for a deposit (nyknEdp; 0: by hand): gone
// (for a deposit also billed to nobody), billed to another customer than the
// deposit's, or marked already. Always false.
bool refusal(const Run &run, qint64 edp, qint64 nyknEdp, QString *code, QString *dbError)
{
    // The deposit number is bound first because its placeholder stands in the select list, ahead
    // of the WHERE. A missing deposit yields NULL, read as 0, and so ends as another customer.
    QSqlQuery *q = exec(run,
        QStringLiteral("SELECT %1, (SELECT n.iTkskEDPNo FROM NyknDnpy n WHERE n.iNyknEDPNo = ?) FROM UrgDnpy "
                       "WHERE iUrgEDPNo = ?")
            .arg(QLatin1String(kBilledTo)),
        { nyknEdp, edp }, "sales read", dbError);
    if (!q)
        return false;
    const bool found = q->next();
    const qint64 billedTo = found ? q->value(0).toLongLong() : 0;
    const qint64 customer = found ? q->value(1).toLongLong() : 0;
    // The values are copied out before this call, as the query holds no row afterwards.
    q->finish();
    if (!found || (nyknEdp > 0 && billedTo == 0))
        *code = kSalesGone;
    else if (nyknEdp > 0 && billedTo != customer)
        *code = kOtherCustomer;
    else
        *code = kMarked;
    // A failed read also returns false but leaves the code empty, which callers take as a database
    // failure.
    return false;
}

// Marks a sales slip by hand (it names no deposit) when it is unmarked, or
// removes its mark: two deposits never reconcile one sales slip.
bool markSales(const Run &run, int mark, qint64 edp, QString *code, QString *dbError)
{
    // Cleared first, because an empty code is what tells a database failure from a refusal.
    code->clear();
    // Asking for iKshkmZumi = 0 in the update itself leaves no gap between check and write in
    // which another user could mark the slip. The bound 0 is the deposit number: a mark by hand
    // names none, and a removal forgets the earlier one.
    QSqlQuery *q = exec(run,
        salesMarks(
            mark ? QStringLiteral("iUrgEDPNo = ? AND iKshkmZumi = 0") : QStringLiteral("iUrgEDPNo = ?")),
        { mark, 0, edp }, "sales mark", dbError);
    if (!q)
        return false;
    if (q->numRowsAffected() > 0)
        return true;
    if (mark)
        return refusal(run, edp, 0, code, dbError);
    // Nothing unmarked: the slip is gone, unless it is there after all.
    q = exec(run, QStringLiteral("SELECT iKshkmZumi FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp }, "sales read",
        dbError);
    if (!q)
        return false;
    *code = q->next() ? QString() : kSalesGone;
    q->finish();
    // A slip that exists leaves the code empty, so the removal counts as done although no row was
    // reported as changed.
    return code->isEmpty();
}

} // namespace

Run runOn(const QSqlDatabase &db)
{
    // The query lives in shared storage because std::function copies its target; all copies of one
    // Run use the same query. A returned pointer is good until the next call or until the last
    // copy is gone.
    auto q = std::make_shared<std::optional<QSqlQuery>>();
    return [db, q](const QString &sql, const QVariantList &values, QString *dbError) -> QSqlQuery * {
        q->emplace(db);
        if (dbquery::run(**q, sql, values))
            return &**q;
        *dbError = dberror::sqlExcept(**q);
        return nullptr;
    };
}

bool apply(const Run &run, int target, int mode, qint64 edp, QString *code, QString *dbError)
{
    code->clear();
    // Any mode other than 1 removes the mark.
    const int mark = mode == 1 ? 1 : 0;
    if (target == SalesSlip)
        return markSales(run, mark, edp, code, dbError);
    if (target == DepositSlip) {
        // The header goes first, since its row count shows whether the deposit exists. Unlike for
        // a sales slip, the condition does not ask for an earlier mark.
        QSqlQuery *q
            = exec(run, slipmarks::update({ Mark::DepositReconciled }, QStringLiteral("iNyknEDPNo = ?")),
                { mark, edp }, "deposit mark", dbError);
        if (!q)
            return false;
        if (q->numRowsAffected() == 0) {
            *code = kGone;
            return false;
        }
        // The row count is not looked at here: a deposit without lines is no refusal.
        return exec(run,
                   slipmarks::update({ Mark::DepositLinesReconciled }, QStringLiteral("iNyknEDPNo = ?")),
                   { mark, edp }, "deposit lines mark", dbError)
            != nullptr;
    }
    *dbError = QStringLiteral("[INTERNAL]KSHKM_TARGET");
    // An unknown target, such as 1, runs no statement and is reported like a database failure,
    // with the code empty.
    return false;
}

QString reconcileStatement()
{
    // The billing customer is compared inside the update. A slip of customer 12 billed through 5
    // is marked by a deposit of 5 but not by one of 12, and a deposit that is gone matches nothing
    // because its subselect is NULL.
    static const QString statement
        = salesMarks(QStringLiteral("iUrgEDPNo = ? AND iKshkmZumi = 0 AND %1 = (SELECT n.iTkskEDPNo FROM "
                                    "NyknDnpy n WHERE n.iNyknEDPNo = ?)")
                         .arg(QLatin1String(kBilledTo)))
        + QStringLiteral(" RETURNING cUrgDnpyNo");
    return statement;
}

bool reconcile(
    const Run &run, qint64 urgEdp, qint64 nyknEdp, QString *code, QString *dbError, QString *salesNo)
{
    // Adapts a plain Run to the row-returning form. It holds run by reference, which is enough
    // because it is used only during this call, and it copies the one returned column before the
    // query is reused.
    const RunReturning mark
        = [&run](const QString &sql, const QVariantList &values, QList<QVariantList> *rows, QString *error) {
              rows->clear();
              QSqlQuery *q = run(sql, values, error);
              if (!q)
                  return false;
              while (q->next())
                  rows->append({ q->value(0) });
              q->finish();
              return true;
          };
    return reconcile(run, mark, urgEdp, nyknEdp, code, dbError, salesNo);
}

bool reconcile(const Run &run, const RunReturning &mark, qint64 urgEdp, qint64 nyknEdp, QString *code,
    QString *dbError, QString *salesNo)
{
    code->clear();
    if (salesNo)
        salesNo->clear();
    // The sales slip's customer checked by the mark itself; why it was not
    // marked is read only when it was not.
    QList<QVariantList> rows;
    // The deposit number is bound twice: once as the value stored with the mark, once to look up
    // its customer.
    if (!mark(reconcileStatement(), { 1, nyknEdp, urgEdp, nyknEdp }, &rows, dbError)) {
        qCWarning(lcBizobj) << "kshkm" << "sales mark" << *dbError;
        return false;
    }
    const bool marked = !rows.isEmpty();
    if (marked && salesNo)
        *salesNo = rows.first().value(0).toString();
    // A returned row is the proof of the mark; refusal runs only without one and turns the empty
    // result into a code.
    return marked || refusal(run, urgEdp, nyknEdp, code, dbError);
}

// With changed, only slips that no longer fit are released: after a deposit moves from customer 5
// to 8, those billed to 5 go and those billed to 8 stay. Once the deposit's row is deleted its
// subselect is NULL and that form matches nothing, so a deletion needs the other one.
QString releaseStatement(bool changed)
{
    // The deposit is never 0: stating the condition of the partial index on
    // the reconciling deposit lets the engines search it.
    return salesMarks(changed
            ? QStringLiteral("iKshkmNyknEDPNo = ? AND iKshkmNyknEDPNo <> 0 AND %1 <> (SELECT n.iTkskEDPNo "
                             "FROM NyknDnpy n WHERE n.iNyknEDPNo = ?)")
                  .arg(QLatin1String(kBilledTo))
            : QStringLiteral("iKshkmNyknEDPNo = ? AND iKshkmNyknEDPNo <> 0"));
}

bool release(const Run &run, qint64 nyknEdp, bool changed, int *released, QString *dbError)
{
    *released = 0;
    // Marks set by hand are stored with deposit number 0, so 0 must not select slips for release.
    if (nyknEdp <= 0)
        return true;
    const QVariantList values
        = changed ? QVariantList { 0, 0, nyknEdp, nyknEdp } : QVariantList { 0, 0, nyknEdp };
    QSqlQuery *q = exec(run, releaseStatement(changed), values, "sales release", dbError);
    if (!q)
        return false;
    *released = q->numRowsAffected();
    // The sales slips are updated first because their count decides whether the deposit is
    // touched; if none was released, its own marks stay, including one set by hand.
    if (*released <= 0)
        return true;
    // The deposit reconciles nothing any more (a deleted one has no rows left).
    for (const Mark m : { Mark::DepositReconciled, Mark::DepositLinesReconciled }) {
        if (!exec(run, slipmarks::update({ m }, QStringLiteral("iNyknEDPNo = ?")), { 0, nyknEdp },
                "deposit release", dbError))
            return false;
    }
    return true;
}

} // namespace kshkm

bool TKshkmEditer::Init(QString &errText)
{
    QString err;
    // Only tests that there is a connection; nothing is kept, and SetKshkm fetches it again for
    // each call.
    if (!TDbRegistry::instance().current(&err).isValid()) {
        errText = err;
        return false;
    }
    errText.clear();
    return true;
}

bool TKshkmEditer::SetKshkm(int target, int mode, const QString &edp, const QString &, QString &errText)
{
    bool ok = false;
    // Blanks around the number are accepted. Text that is no number, zero and negative values get
    // the message of a vanished slip before the database is used.
    const qint64 n = edp.trimmed().toLongLong(&ok);
    if (!ok || n <= 0) {
        errText = QStringLiteral("0-0-") + QStringLiteral("Z000E_DELETE_ANOTHERUSER");
        return false;
    }
    QString err;
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    if (!db.isValid()) {
        errText = err;
        return false;
    }
    DbTransaction tx(db);
    if (!tx.isActive()) {
        errText = tx.errorText();
        return false;
    }
    QString code, dbError;
    // Every failing return from here on leaves before the commit, so a deposit header marked
    // without its lines is not committed by this call.
    if (!kshkm::apply(kshkm::runOn(db), target, mode, n, &code, &dbError)) {
        errText = code.isEmpty() ? dbError : QStringLiteral("0-0-") + code;
        return false;
    }
    // The commit can fail too, so errText is cleared only after it has succeeded.
    if (!tx.commit()) {
        errText = tx.errorText();
        return false;
    }
    errText.clear();
    return true;
}
