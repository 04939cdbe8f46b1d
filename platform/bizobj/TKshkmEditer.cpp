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

namespace kshkm
{

namespace
{

const QString kGone = QStringLiteral("Z000E_DELETE_ANOTHERUSER");
const QString kSalesGone = QStringLiteral("D090E_KSHKM_NOURG");
const QString kMarked = QStringLiteral("D090E_KSHKM_ZUMI");

// The customer a sales slip is billed to.
const char kBilledTo[] = "CASE WHEN iSkyTkskEDPNo <> 0 THEN iSkyTkskEDPNo ELSE iTkskEDPNo END";

using slipmarks::Mark;

QString salesMarks(const QString &where)
{
    return slipmarks::update({ Mark::Reconciled, Mark::ReconciledBy }, where);
}

bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values, const char *step, QString *dbError)
{
    if (dbquery::run(q, sql, values))
        return true;
    qCWarning(lcBizobj) << "kshkm" << step << dberror::engineText(q);
    *dbError = dberror::sqlExcept(q);
    return false;
}

// Marks or unmarks a sales slip; a mark keeps the deposit that made it (0: none).
bool markSales(const QSqlDatabase &db, int mark, qint64 edp, qint64 by, QString *code, QString *dbError)
{
    code->clear();
    QSqlQuery q(db);
    // Marked only from unmarked: two deposits never reconcile one sales slip.
    const bool done = mark
        ? exec(q, salesMarks(QStringLiteral("iUrgEDPNo = ? AND iKshkmZumi = 0")), { 1, by, edp },
            "sales mark", dbError)
        : exec(q, salesMarks(QStringLiteral("iUrgEDPNo = ?")), { 0, 0, edp }, "sales mark", dbError);
    if (!done)
        return false;
    if (q.numRowsAffected() > 0)
        return true;
    if (!exec(q, QStringLiteral("SELECT iKshkmZumi FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp }, "sales read",
            dbError))
        return false;
    *code = q.next() ? (mark ? kMarked : QString()) : kSalesGone;
    return code->isEmpty();
}

} // namespace

bool apply(const QSqlDatabase &db, int target, int mode, qint64 edp, QString *code, QString *dbError)
{
    code->clear();
    const int mark = mode == 1 ? 1 : 0;
    QSqlQuery q(db);
    if (target == SalesSlip)
        return markSales(db, mark, edp, 0, code, dbError);
    if (target == DepositSlip) {
        if (!exec(q, slipmarks::update({ Mark::DepositReconciled }, QStringLiteral("iNyknEDPNo = ?")),
                { mark, edp }, "deposit mark", dbError))
            return false;
        if (q.numRowsAffected() == 0) {
            *code = kGone;
            return false;
        }
        return exec(q, slipmarks::update({ Mark::DepositLinesReconciled }, QStringLiteral("iNyknEDPNo = ?")),
            { mark, edp }, "deposit lines mark", dbError);
    }
    *dbError = QStringLiteral("[INTERNAL]KSHKM_TARGET");
    return false;
}

bool reconcile(const QSqlDatabase &db, qint64 urgEdp, qint64 nyknEdp, QString *code, QString *dbError)
{
    return markSales(db, 1, urgEdp, nyknEdp, code, dbError)
        && apply(db, DepositSlip, 1, nyknEdp, code, dbError);
}

bool release(const QSqlDatabase &db, qint64 nyknEdp, bool changed, int *released, QString *dbError)
{
    *released = 0;
    if (nyknEdp <= 0)
        return true;
    QSqlQuery q(db);
    // The index on the mark holds only marked slips: a statement reaches it
    // only when it states that condition too.
    const QString sql = salesMarks(changed
            ? QStringLiteral("iKshkmNyknEDPNo = ? AND iKshkmNyknEDPNo <> 0 AND %1 <> (SELECT n.iTkskEDPNo "
                             "FROM NyknDnpy n WHERE n.iNyknEDPNo = ?)")
                  .arg(QLatin1String(kBilledTo))
            : QStringLiteral("iKshkmNyknEDPNo = ? AND iKshkmNyknEDPNo <> 0"));
    const QVariantList values
        = changed ? QVariantList { 0, 0, nyknEdp, nyknEdp } : QVariantList { 0, 0, nyknEdp };
    if (!exec(q, sql, values, "sales release", dbError))
        return false;
    *released = q.numRowsAffected();
    if (*released <= 0)
        return true;
    // The deposit reconciles nothing any more (a deleted one has no rows left).
    for (const Mark m : { Mark::DepositReconciled, Mark::DepositLinesReconciled }) {
        if (!exec(q, slipmarks::update({ m }, QStringLiteral("iNyknEDPNo = ?")), { 0, nyknEdp },
                "deposit release", dbError))
            return false;
    }
    return true;
}

bool billedCustomer(const QSqlDatabase &db, qint64 urgEdp, qint64 *tkskEdp, QString *dbError)
{
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT %1 FROM UrgDnpy WHERE iUrgEDPNo = ?").arg(QLatin1String(kBilledTo)),
            { urgEdp }, "sales customer", dbError))
        return false;
    *tkskEdp = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

} // namespace kshkm

bool TKshkmEditer::Init(QString &errText)
{
    QString err;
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
    if (!kshkm::apply(db, target, mode, n, &code, &dbError)) {
        errText = code.isEmpty() ? dbError : QStringLiteral("0-0-") + code;
        return false;
    }
    if (!tx.commit()) {
        errText = tx.errorText();
        return false;
    }
    errText.clear();
    return true;
}
