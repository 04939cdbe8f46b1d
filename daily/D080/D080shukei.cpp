// The billing aggregation: candidate customers, starting values of the
// previous cutoff, period amounts and balances, into a billing work table.
//
// Statements are set-based and portable: correlated subqueries instead of
// UPDATE ... FROM, EXISTS instead of IN over joins, every value from the
// conditions bound. Work-table names are only those TTmpMgr handed out.

#include "daily/D080/D080proc.h"

#include "daily/D080/D080util.h"
#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TTmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TTaxMgr.h"

#include <QMap>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

using namespace d080;

namespace
{

using F = TqcomSkySmkr::Field;

const QString kAborted = QStringLiteral("集計処理を中断しました。");

// The fewest customers of a pass of the period amounts (but the last).
constexpr qint64 kCustomersPerPass = 5000;

QString sub(QString sql, const QString &t)
{
    return sql.replace(QStringLiteral("$T"), t);
}

// The rows an ad-hoc step updates: all, or only customer edp's (its value appended to b).
QString onlyRow(qint64 edp, QVariantList &b)
{
    if (edp == 0)
        return QString();
    b << edp;
    return QStringLiteral(" WHERE iTkskEDPNo = ?");
}

} // namespace

// A statement on the work table t ($T), after checking its name.
bool TD080Proc::execOn(const QString &t, const QString &sql, const QVariantList &binds, QString &e)
{
    return validTable(t, e) && exec(sub(sql, t), binds, e);
}

// ---------------------------------------------------------------------------
// Cutoff layout

bool TD080Proc::SelectShmTksk(
    const QString &t, const QString &last, const StD080KnskJkn &k, QString &e, int *inserted)
{
    if (inserted)
        *inserted = 0;
    QString f;
    QVariantList fb;
    if (!MakeTkskWhere(k, f, fb))
        return false;
    if (!validTable(t, e) || (!last.isEmpty() && !validTable(last, e)))
        return false;
    const qint64 d = atol(k.cSkyDay);
    const int c = targetCode(k);

    // Sales (and deposits) of the period after each kind of previous cutoff.
    const QString urgSmkr = QStringLiteral(
        "EXISTS (SELECT 1 FROM UrgDnpy u JOIN SkySmkr s ON s.iTkskEDPNo = u.iSkyTkskEDPNo"
        " WHERE u.iSkyTkskEDPNo = Tksk.iTkskEDPNo AND s.iSkyshHkkDay = ? AND u.iSkyYoteiDay > s.iZnkSkyDay"
        " AND u.iSkyYoteiDay <= ?)");
    const QString urgLast
        = sub(QStringLiteral("EXISTS (SELECT 1 FROM UrgDnpy u JOIN $L l ON l.iTkskEDPNo = u.iSkyTkskEDPNo"
                             " WHERE u.iSkyTkskEDPNo = Tksk.iTkskEDPNo AND u.iSkyYoteiDay > l.iSkyshHkkDay "
                             "AND u.iSkyYoteiDay <= ?)"),
            QString())
              .replace(QStringLiteral("$L"), last);
    const QString noCutoff
        = QStringLiteral("NOT EXISTS (SELECT 1 FROM SkySmkr s WHERE s.iTkskEDPNo = Tksk.iTkskEDPNo)");
    const QString urgKjn
        = QStringLiteral("EXISTS (SELECT 1 FROM UrgDnpy u WHERE u.iSkyTkskEDPNo = Tksk.iTkskEDPNo"
                         " AND u.iSkyYoteiDay > Tksk.iUrikkKjnDay AND u.iSkyYoteiDay <= ?)");
    const QString nykSmkr = QStringLiteral(
        "EXISTS (SELECT 1 FROM NyknDnpy n JOIN SkySmkr s ON s.iTkskEDPNo = n.iTkskEDPNo"
        " WHERE n.iTkskEDPNo = Tksk.iTkskEDPNo AND s.iSkyshHkkDay = ? AND n.iNyknDnpyDay > s.iZnkSkyDay"
        " AND n.iNyknDnpyDay <= ?)");
    const QString nykLast = QStringLiteral(
        "EXISTS (SELECT 1 FROM NyknDnpy n JOIN $L l ON l.iTkskEDPNo = n.iTkskEDPNo"
        " WHERE n.iTkskEDPNo = Tksk.iTkskEDPNo AND n.iNyknDnpyDay > l.iSkyshHkkDay AND n.iNyknDnpyDay <= ?)")
                                .replace(QStringLiteral("$L"), last);
    const QString nykKjn
        = QStringLiteral("EXISTS (SELECT 1 FROM NyknDnpy n WHERE n.iTkskEDPNo = Tksk.iTkskEDPNo"
                         " AND n.iNyknDnpyDay > Tksk.iUrikkKjnDay AND n.iNyknDnpyDay <= ?)");

    // Without an earlier-cutoff table (no cutoff before the billing day) the
    // candidates found through it are none.
    struct Cand {
        QString x;
        QVariantList b;
        bool throughLast = false;
    };
    QList<Cand> set;
    if (c == 2) {
        set << Cand { QStringLiteral("EXISTS (SELECT 1 FROM SkySmkr s WHERE s.iTkskEDPNo = Tksk.iTkskEDPNo"
                                     " AND s.iSkyshHkkDay = ? AND s.mZnkUrikkKrksh <> 0)"),
            { d } }
            << Cand { QStringLiteral(
                          "EXISTS (SELECT 1 FROM SkySmkr s JOIN $L l ON l.iTkskEDPNo = s.iTkskEDPNo"
                          " AND l.iSkyshHkkDay = s.iSkyshHkkDay WHERE s.iTkskEDPNo = Tksk.iTkskEDPNo"
                          " AND s.mZnSkyYn <> 0)")
                          .replace(QStringLiteral("$L"), last),
                   {}, true }
            << Cand { noCutoff + QStringLiteral(" AND Tksk.mUrikkKjnDayZndk <> 0"), {} };
    } else if (c == 3) {
        set << Cand { urgSmkr, { d, d } } << Cand { urgLast, { d }, true }
            << Cand { noCutoff + QStringLiteral(" AND ") + urgKjn, { d } };
    } else if (c == 4) {
        set << Cand { QStringLiteral("(%1 OR %2)").arg(nykSmkr, urgSmkr), { d, d, d, d } }
            << Cand { QStringLiteral("(%1 OR %2)").arg(nykLast, urgLast), { d, d }, true }
            << Cand { noCutoff + QStringLiteral(" AND (%1 OR %2)").arg(nykKjn, urgKjn), { d, d } };
    } else {
        set << Cand { QString(), {} };
    }
    for (const Cand &cand : std::as_const(set)) {
        if (cand.throughLast && last.isEmpty())
            continue;
        QString sql = QStringLiteral(
            "INSERT INTO $T (iTkskEDPNo, cTkskCd, cTkskNm, iKshShmkrKb, iKshShmkrKkn, iKshYoteiTsk, "
            "iKshYoteiDay, iZnkSkyDay, mZnkZnSkyYn, mZnkSkyYn)"
            " SELECT Tksk.iTkskEDPNo, Tksk.cTkskCd, Tksk.cTkskNm, Tksk.iKshShmkrKb, Tksk.iKshShmkrKkn,"
            " Tksk.iKshYoteiTsk, Tksk.iKshYoteiDay, Tksk.iUrikkKjnDay, Tksk.mUrikkKjnDayZndk,"
            " Tksk.mUrikkKjnDayZndk FROM Tksk LEFT JOIN Tntsh"
            " ON Tksk.iJshTntshEDPNo = Tntsh.iJshTntshEDPNo WHERE ");
        sql = sub(sql, t) + f;
        QVariantList b = fb;
        if (!cand.x.isEmpty()) {
            sql += QStringLiteral(" AND ") + cand.x
                + sub(QStringLiteral(
                          " AND NOT EXISTS (SELECT 1 FROM $T w WHERE w.iTkskEDPNo = Tksk.iTkskEDPNo)"),
                    t);
            b += cand.x.isEmpty() ? QVariantList() : cand.b;
        }
        // Only customers without a cutoff after the billing day (one on it is
        // re-aggregated): all of them when the run found none on or after it.
        if (!(m_runTarget && m_runNoCutoffFromDay)) {
            sql += QStringLiteral(
                " AND (NOT EXISTS (SELECT 1 FROM SkySmkr s5 WHERE s5.iTkskEDPNo = Tksk.iTkskEDPNo"
                " AND s5.iSkyshHkkDay >= ?) OR EXISTS (SELECT 1 FROM SkySmkr s6"
                " WHERE s6.iTkskEDPNo = Tksk.iTkskEDPNo AND s6.iSkyshHkkDay = ?))");
            b << d << d;
        }
        sql += QStringLiteral(" AND Tksk.iUrikkKjnDay < ?");
        b << d;
        qint64 n = -1;
        if (!exec(sql, b, e, &n))
            return false;
        if (inserted)
            *inserted = n < 0 || *inserted < 0 ? -1 : *inserted + int(n);
    }
    return true;
}

bool TD080Proc::SetZnkSkyInfo(const QString &t, const QString &last, const StD080KnskJkn &k, QString &e)
{
    if (!validTable(t, e) || (!last.isEmpty() && !validTable(last, e)))
        return false;
    const qint64 d = atol(k.cSkyDay);
    // 1. A cutoff row on the billing day: the values it was computed from.
    if (!exec(sub(QStringLiteral(
                      "UPDATE $T SET (iZnkSkyDay, mZnkZnSkyYn) = (SELECT s.iZnkSkyDay, s.mZnkUrikkKrksh"
                      " FROM SkySmkr s WHERE s.iTkskEDPNo = $T.iTkskEDPNo AND s.iSkyshHkkDay = ?)"
                      " WHERE EXISTS (SELECT 1 FROM SkySmkr s WHERE s.iTkskEDPNo = $T.iTkskEDPNo"
                      " AND s.iSkyshHkkDay = ?)"),
                  t),
            { d, d }, e))
        return false;
    // 2. The latest earlier cutoff wins over 1 (there is none without the table).
    if (!last.isEmpty()
        && !exec(
            sub(QStringLiteral("UPDATE $T SET (iZnkSkyDay, mZnkZnSkyYn) = (SELECT s.iSkyshHkkDay, s.mZnSkyYn"
                               " FROM SkySmkr s JOIN $L l ON l.iTkskEDPNo = s.iTkskEDPNo AND l.iSkyshHkkDay "
                               "= s.iSkyshHkkDay"
                               " WHERE s.iTkskEDPNo = $T.iTkskEDPNo)"
                               " WHERE EXISTS (SELECT 1 FROM $L l WHERE l.iTkskEDPNo = $T.iTkskEDPNo)"),
                t)
                .replace(QStringLiteral("$L"), last),
            {}, e))
        return false;
    // 3. No cutoff at all: the receivables base day and its balance (rows
    // that hold them already, as SelectShmTksk makes them, are not written).
    return exec(
        sub(QStringLiteral(
                "UPDATE $T SET (iZnkSkyDay, mZnkZnSkyYn) = (SELECT Tksk.iUrikkKjnDay,"
                " Tksk.mUrikkKjnDayZndk FROM Tksk WHERE Tksk.iTkskEDPNo = $T.iTkskEDPNo)"
                " WHERE NOT EXISTS (SELECT 1 FROM SkySmkr s WHERE s.iTkskEDPNo = $T.iTkskEDPNo)"
                " AND EXISTS (SELECT 1 FROM Tksk WHERE Tksk.iTkskEDPNo = $T.iTkskEDPNo"
                " AND (Tksk.iUrikkKjnDay <> $T.iZnkSkyDay OR Tksk.mUrikkKjnDayZndk <> $T.mZnkZnSkyYn))"),
            t),
        {}, e);
}

bool TD080Proc::SetSkySyr(const QString &t, QString &e, const StD080KnskJkn &k)
{
    // Only the rows whose mark changes are written.
    const QString mark
        = QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM SkySmkr s WHERE s.iTkskEDPNo = $T.iTkskEDPNo"
                         " AND s.iSkyshHkkDay = ?) THEN 1 ELSE 0 END");
    return execOn(t, QStringLiteral("UPDATE $T SET iSkySyr = %1 WHERE iSkySyr <> %1").arg(mark),
        { atol(k.cSkyDay), atol(k.cSkyDay) }, e);
}

bool TD080Proc::SetZnkFromKjnZndk(const QString &t, QString &e, const StD080KnskJkn &k)
{
    // Billed at the latest earlier cutoff; without one the base-day balance
    // (rows that hold it already, as SelectShmTksk makes them, are not written).
    const QString base = QStringLiteral(
        "coalesce((SELECT Tksk.mUrikkKjnDayZndk FROM Tksk WHERE Tksk.iTkskEDPNo = $T.iTkskEDPNo), 0)");
    const QString earlier
        = QStringLiteral("FROM SkySmkr s WHERE s.iTkskEDPNo = $T.iTkskEDPNo AND s.iSkyshHkkDay < ?");
    return execOn(t,
        QStringLiteral(
            "UPDATE $T SET mZnkSkyYn = coalesce((SELECT s.mKnkSkyYn %1 ORDER BY s.iSkyshHkkDay DESC"
            " LIMIT 1), %2) WHERE EXISTS (SELECT 1 %1) OR mZnkSkyYn <> %2")
            .arg(earlier, base),
        { atol(k.cSkyDay), atol(k.cSkyDay) }, e);
}

bool TD080Proc::SetKnkFromSkySmkr(const QString &t, QString &e, const StD080KnskJkn &k)
{
    const qint64 d = atol(k.cSkyDay);
    return execOn(t,
        QStringLiteral("UPDATE $T SET (mKnkNyknYn, mKnkZnkUrgYn, mKnkZkmUrgYn, mKnkZeigaiUrgYn,"
                       " mKnkZnkTaxYn, mKnkZkmTaxYn, mKnkChsTaxYn, mKnkSkyYn, mZnSkyYn) ="
                       " (SELECT s.mKnkNyknYn, s.mKnkZnkUrgYn, s.mKnkZkmUrgYn, s.mKnkZeigaiUrgYn,"
                       " s.mKnkZnkTaxYn, s.mKnkZkmTaxYn, s.mKnkChsTaxYn, s.mKnkSkyYn, s.mZnSkyYn"
                       " FROM SkySmkr s WHERE s.iTkskEDPNo = $T.iTkskEDPNo AND s.iSkyshHkkDay = ?)"
                       " WHERE EXISTS (SELECT 1 FROM SkySmkr s WHERE s.iTkskEDPNo = $T.iTkskEDPNo"
                       " AND s.iSkyshHkkDay = ?)"),
        { d, d }, e);
}

bool TD080Proc::OpenMiShmTksk(const QString &t, int &count, const StD080KnskJkn &k, QString &e)
{
    count = 0;
    if (m_pendingPos >= 0) {
        e = QStringLiteral("[INTERNAL]0030");
        return false;
    }
    if (!m_sky || !validTable(t, e))
        return false;
    QSqlQuery q(m_db);
    if (!runQuery(q,
            sub(QStringLiteral("SELECT iTkskEDPNo, cTkskCd FROM $T WHERE NOT EXISTS (SELECT 1 FROM SkySmkr s"
                               " WHERE s.iTkskEDPNo = $T.iTkskEDPNo AND s.iSkyshHkkDay = ?) ORDER BY "),
                t)
                + codeOrder(m_db),
            { atol(k.cSkyDay) }, e))
        return false;
    m_pendingEdp.clear();
    m_pendingCode.clear();
    while (q.next()) {
        m_pendingEdp << q.value(0).toString();
        m_pendingCode << q.value(1).toString().trimmed();
    }
    count = m_pendingEdp.size();
    if (count > 0)
        m_pendingPos = 0;
    return true;
}

bool TD080Proc::FetchMiShmTksk(const QString &, QString &edp, QString &code, QString &e)
{
    if (m_pendingPos < 0) {
        e = QStringLiteral("[INTERNAL]0031");
        return false;
    }
    if (m_pendingPos >= m_pendingEdp.size()) {
        e = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    edp = m_pendingEdp.at(m_pendingPos);
    code = m_pendingCode.at(m_pendingPos);
    ++m_pendingPos;
    e.clear();
    return true;
}

bool TD080Proc::UpdateKnkYn(
    const QString &t, const QString &edp, const StD080KnskJkn &k, const QString &code, QString &e)
{
    if (m_pendingPos < 0) {
        e = QStringLiteral("[INTERNAL]0032");
        return false;
    }
    if (!m_sky) {
        e = QStringLiteral("[INTERNAL]0033");
        return false;
    }
    if (!validTable(t, e))
        return false;
    QStringList &r = m_own;
    if (!ClearSkySmkr(r, e, true))
        return false;
    r[F::fTkskCd] = code;
    r[F::fSkyDay] = QString::number(atol(k.cSkyDay));
    long rv = 0;
    m_sky->DoProc(1, 17, 0, 0, r, e, rv);
    if (rv != 0)
        return false;
    return exec(
        sub(QStringLiteral("UPDATE $T SET mKnkNyknYn = ?, mKnkZnkUrgYn = ?, mKnkZkmUrgYn = ?,"
                           " mKnkZeigaiUrgYn = ?, mKnkZnkTaxYn = ?, mKnkZkmTaxYn = ?, mKnkChsTaxYn = ?"
                           " WHERE iTkskEDPNo = ?"),
            t),
        { r[F::fKnkNyknYn], r[F::fKnkZnkUrgYn], r[F::fKnkZkmUrgYn], r[F::fKnkZeigaiUrgYn], r[F::fKnkZnkTaxYn],
            r[F::fKnkZkmTaxYn], r[F::fKnkChsTaxYn], atol(edp) },
        e);
}

bool TD080Proc::CalcKnkYn(const QString &t, const StD080KnskJkn &k, QString &e, qint64 from, qint64 to)
{
    if (!m_sky) {
        e = QStringLiteral("[INTERNAL]0033");
        return false;
    }
    if (!validTable(t, e))
        return false;
    QStringList r;
    if (!ClearSkySmkr(r, e, false))
        return false;
    r[F::fTkskCd] = t;
    r[F::fSkyDay] = QString::number(atol(k.cSkyDay));
    long rv = 0;
    m_sky->DoProc(1, 18, long(from), long(to), r, e, rv);
    return rv == 0;
}

void TD080Proc::CloseMiShmTksk()
{
    m_pendingPos = -1;
    m_pendingEdp.clear();
    m_pendingCode.clear();
}

bool TD080Proc::CalcZnSkyYn(const QString &t, QString &e, const StD080KnskJkn &k)
{
    return execOn(t,
        // Rows that hold it already (the business object's pass computes it) are not written.
        QStringLiteral("UPDATE $T SET mZnSkyYn = %1 WHERE NOT EXISTS (SELECT 1 FROM SkySmkr s"
                       " WHERE s.iTkskEDPNo = $T.iTkskEDPNo AND s.iSkyshHkkDay = ?) AND mZnSkyYn <> %1")
            .arg(QStringLiteral("mZnkZnSkyYn + mKnkZnkUrgYn + mKnkZkmUrgYn + mKnkZeigaiUrgYn + mKnkZnkTaxYn"
                                " + mKnkChsTaxYn - mKnkNyknYn")),
        { atol(k.cSkyDay) }, e);
}

bool TD080Proc::DeleteZeroBalance(const QString &t, QString &e, const StD080KnskJkn &k, int *deleted)
{
    if (deleted)
        *deleted = 0;
    if (!validTable(t, e))
        return false;
    const int c = targetCode(k);
    if (c < 5)
        return true;
    const QString where = c == 5 ? QStringLiteral("round(mZnSkyYn, 4) = 0") : NothingToBill(true);
    qint64 n = -1;
    if (!exec(sub(QStringLiteral("DELETE FROM $T WHERE ") + where, t), {}, e, &n))
        return false;
    if (deleted)
        *deleted = int(n);
    return true;
}

// ---------------------------------------------------------------------------
// Ad-hoc layout

bool TD080Proc::InsertSkyTksk(const QString &t, QString &e, const StD080KnskJkn &k)
{
    QString f;
    QVariantList b;
    if (!MakeTkskWhere(k, f, b))
        return false;
    return execOn(t,
        QStringLiteral("INSERT INTO $T (iTkskEDPNo, cTkskCd, cTkskNm) SELECT Tksk.iTkskEDPNo,"
                       " Tksk.cTkskCd, Tksk.cTkskNm FROM Tksk LEFT JOIN Tntsh"
                       " ON Tksk.iJshTntshEDPNo = Tntsh.iJshTntshEDPNo WHERE ")
            + f,
        b, e);
}

bool TD080Proc::CalcKknIznKrks(const QString &t, QString &e, const StD080KnskJkn &k)
{
    return adhocCarried(t, k, 0, e);
}

bool TD080Proc::adhocCarried(const QString &t, const StD080KnskJkn &k, qint64 only, QString &e)
{
    if (!validTable(t, e))
        return false;
    const qint64 from = atol(k.cSkyYoteiDayFr);
    QString cu, cn;
    QVariantList bu, bn;
    slipStaffTagsFor(k, QStringLiteral("u"), cu, bu);
    slipStaffTagsFor(k, QStringLiteral("nd"), cn, bn);
    // The base-day balance, plus the ad-hoc sales before the period, less the deposits before it.
    QVariantList b { from };
    b += bu;
    b << from;
    b += bn;
    const QString rows = onlyRow(only, b);
    return exec(
        sub(QStringLiteral(
                "UPDATE $T SET mKknIznKrks = (SELECT t.mUrikkKjnDayZndk FROM Tksk t"
                " WHERE t.iTkskEDPNo = $T.iTkskEDPNo)"
                " + coalesce((SELECT sum(u.mZnkTtl + u.mZkmTtl + u.mZeigaiTtl + u.mZnkTaxTtl + u.mChsTaxTtl)"
                " FROM UrgDnpy u JOIN Tksk ON u.iSkyTkskEDPNo = Tksk.iTkskEDPNo"
                " WHERE u.iSkyYoteiDay > Tksk.iUrikkKjnDay AND u.iSkyYoteiDay < ? AND u.iZuijiSkyKb = 1"
                " AND u.iUrgDnpyKb = 2")
                + cu
                + QStringLiteral(" AND u.iSkyTkskEDPNo = $T.iTkskEDPNo), 0)"
                                 " - coalesce((SELECT sum(nd.mTtlKngk) FROM NyknDnpy nd JOIN Tksk t ON "
                                 "nd.iTkskEDPNo = t.iTkskEDPNo"
                                 " WHERE nd.iNyknDnpyDay > t.iUrikkKjnDay AND nd.iNyknDnpyDay < ?")
                + cn + QStringLiteral(" AND nd.iTkskEDPNo = $T.iTkskEDPNo), 0)") + rows,
            t),
        b, e);
}

bool TD080Proc::CalcKknNNyknYn(const QString &t, QString &e, const StD080KnskJkn &k)
{
    return adhocDeposits(t, k, 0, e);
}

bool TD080Proc::adhocDeposits(const QString &t, const StD080KnskJkn &k, qint64 only, QString &e)
{
    QString w;
    QVariantList b;
    if (!MakeNyknDnpyWhere(k, w, b))
        return false;
    const QString rows = onlyRow(only, b);
    return execOn(t,
        QStringLiteral("UPDATE $T SET mKknNNyknYn = coalesce((SELECT sum(NyknDnpy.mTtlKngk) FROM NyknDnpy"
                       " WHERE ")
            + w + QStringLiteral(" AND NyknDnpy.iTkskEDPNo = $T.iTkskEDPNo), 0)") + rows,
        b, e);
}

namespace
{

// UPDATE of one column of the ad-hoc work table from a sum over the slips.
QString urgSum(const QString &t, const QString &column, const QString &expr, const QString &w)
{
    // The cutoff form of the slip condition names Tksk: give it the row's customer.
    return sub(QStringLiteral("UPDATE $T SET %1 = coalesce((SELECT %2 FROM UrgDnpy JOIN Tksk"
                              " ON Tksk.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo WHERE %3"
                              " AND UrgDnpy.iSkyTkskEDPNo = $T.iTkskEDPNo), 0)")
                   .arg(column, expr, w),
        t);
}

} // namespace

// One column of the ad-hoc work table (of all rows, or of customer only's
// row) from a sum over the slips of the conditions.
bool TD080Proc::sumSlips(const QString &t, const StD080KnskJkn &k, const QString &column, const QString &expr,
    QString &e, qint64 only)
{
    QString w;
    QVariantList b;
    if (!MakeUrgDnpyWhere(k, w, b))
        return false;
    const QString rows = onlyRow(only, b);
    return validTable(t, e) && exec(urgSum(t, column, expr, w) + rows, b, e);
}

bool TD080Proc::CalcKknNUrgYn(const QString &t, QString &e, const StD080KnskJkn &k)
{
    return adhocSales(t, k, 0, e);
}

bool TD080Proc::adhocSales(const QString &t, const StD080KnskJkn &k, qint64 only, QString &e)
{
    return sumSlips(t, k, QStringLiteral("mKknNUrgYn"),
        QStringLiteral("sum(UrgDnpy.mZnkTtl + UrgDnpy.mZkmTtl + UrgDnpy.mZeigaiTtl - UrgDnpy.mZkmTaxTtl)"), e,
        only);
}

bool TD080Proc::CalcKnkTaxYn(const QString &t, QString &e, const StD080KnskJkn &k)
{
    return adhocTax(t, k, 0, e);
}

bool TD080Proc::adhocTax(const QString &t, const StD080KnskJkn &k, qint64 only, QString &e)
{
    QString w;
    QVariantList b;
    return sumSlips(t, k, QStringLiteral("mKnkTaxYn"),
               QStringLiteral("sum(UrgDnpy.mZnkTaxTtl + UrgDnpy.mZkmTaxTtl + UrgDnpy.mChsTaxTtl)"), e, only)
        && MakeUrgDnpyWhere(k, w, b) && addInvoiceTax(t, w, b, e, only);
}

bool TD080Proc::recalcAdHocRow(const QString &t, const StD080KnskJkn &k, qint64 edp, QString &e)
{
    return edp != 0 && adhocCarried(t, k, edp, e) && adhocDeposits(t, k, edp, e) && adhocSales(t, k, edp, e)
        && adhocTax(t, k, edp, e);
}

// Slips taxed per invoice carry no added tax: the billing adds it once per
// tax class over the customer's tax-added lines (of customer only, when
// given), rounded by its setting.
bool TD080Proc::addInvoiceTax(const QString &t, const QString &w, QVariantList b, QString &e, qint64 only)
{
    QString w2 = w;
    if (only != 0) {
        w2 += QStringLiteral(" AND UrgDnpy.iSkyTkskEDPNo = ?");
        b << only;
    }
    QSqlQuery q(m_db);
    if (!runQuery(q,
            sub(QStringLiteral(
                    "SELECT UrgDnpy.iSkyTkskEDPNo, Tksk.iTaxHsShr,"
                    " CASE WHEN m.iTaxRateKbCd <> 0 THEN m.iTaxRateKbCd ELSE UrgDnpy.iTaxRateKbCd END,"
                    " sum(m.mKngk) FROM UrgDnpy JOIN UrgDnpyMs m ON m.iUrgEDPNo = UrgDnpy.iUrgEDPNo"
                    " JOIN Tksk ON Tksk.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo"
                    " JOIN $T w ON w.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo"
                    " WHERE UrgDnpy.iTaxKsnTmng = 3 AND m.iTaxKb = 1 AND "),
                t)
                + w2 + QStringLiteral(" GROUP BY UrgDnpy.iSkyTkskEDPNo, Tksk.iTaxHsShr, 3"),
            b, e))
        return false;
    QMap<qint64, _CDecimal> tax;
    while (q.next()) {
        StTAX r;
        if (TTaxMgr::Instance()->GetTaxFromCd(q.value(2).toInt(), r) != 0) {
            e = QStringLiteral("0-0-D080E_NO_TAXRATE");
            return false;
        }
        _CDecimal base;
        if (!slipmath::columnValue(q, 3, &base, &e))
            return false;
        tax[q.value(0).toLongLong()] += SkyInvoiceTax(base, r.mTaxRate, q.value(1).toInt());
    }
    q.finish();
    for (auto it = tax.cbegin(); it != tax.cend(); ++it)
        if (!exec(sub(QStringLiteral("UPDATE $T SET mKnkTaxYn = mKnkTaxYn + ? WHERE iTkskEDPNo = ?"), t),
                { slipmath::text(it.value()), it.key() }, e))
            return false;
    return true;
}

bool TD080Proc::CalcKnkZkmTaxYn(const QString &t, QString &e, const StD080KnskJkn &k)
{
    return sumSlips(t, k, QStringLiteral("mKnkZkmTaxYn"), QStringLiteral("sum(UrgDnpy.mZkmTaxTtl)"), e);
}

bool TD080Proc::SetSkyZm(const QString &t, QString &e, const StD080KnskJkn &k)
{
    // 1 only when every slip of the period is billed (0 without slips).
    return sumSlips(t, k, QStringLiteral("iSkyZm"),
        QStringLiteral("CASE WHEN min(UrgDnpy.iSkyshHkkZumi) >= 1 THEN 1 ELSE 0 END"), e);
}

bool TD080Proc::DeleteZeroRows(const QString &t, QString &e, const StD080KnskJkn &k)
{
    if (!validTable(t, e))
        return false;
    const int c = GetSgyCd(50121, int(atol(k.cSelKb)));
    QString where;
    switch (c) {
    case 2:
        where = QStringLiteral("round(mKknIznKrks, 4) = 0");
        break;
    case 3:
        where = QStringLiteral("round(mKknNUrgYn, 4) = 0");
        break;
    case 4:
        where = QStringLiteral("round(mKknNNyknYn, 4) = 0 AND round(mKknNUrgYn, 4) = 0");
        break;
    case 5:
        where = QStringLiteral("round(mKknIznKrks - mKknNNyknYn + mKknNUrgYn + mKnkTaxYn, 4) = 0");
        break;
    case 6:
        where = NothingToBill(false);
        break;
    default:
        return true;
    }
    return execOn(t, QStringLiteral("DELETE FROM $T WHERE ") + where, {}, e);
}

// ---------------------------------------------------------------------------
// Drivers

QString TD080Proc::NothingToBill(bool cutoff)
{
    return cutoff ? QStringLiteral("round(mZnkZnSkyYn - mKnkNyknYn, 4) = 0 AND mKnkNyknYn = 0"
                                   " AND round(mKnkZnkUrgYn + mKnkZkmUrgYn + mKnkZeigaiUrgYn, 4) = 0"
                                   " AND mKnkSkyYn = 0 AND round(mZnSkyYn, 4) = 0")
                  : QStringLiteral("round(mKknIznKrks, 4) = 0 AND round(mKknNNyknYn, 4) = 0"
                                   " AND round(mKknNUrgYn, 4) = 0 AND round(mKnkTaxYn, 4) = 0");
}

int TD080Proc::targetCode(const StD080KnskJkn &k) const
{
    return m_runTarget ? *m_runTarget : GetSgyCd(50121, int(atol(k.cSelKb)));
}

int TD080Proc::cutoffWorkRows(
    const QString &t, const QString &last, const StD080KnskJkn &k, bool &onDay, bool &earlier, QString &error)
{
    onDay = earlier = false;
    if (!validTable(t, error) || (!last.isEmpty() && !validTable(last, error)))
        return -1;
    // Rows with an earlier cutoff are those of the earlier-cutoff table.
    const QString throughLast = last.isEmpty()
        ? QStringLiteral("0")
        : QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM $T w JOIN $L l ON l.iTkskEDPNo = w.iTkskEDPNo)"
                         " THEN 1 ELSE 0 END")
              .replace(QStringLiteral("$L"), last);
    QSqlQuery q(m_db);
    if (!runQuery(q,
            sub(QStringLiteral(
                    "SELECT count(*), CASE WHEN EXISTS (SELECT 1 FROM $T w JOIN SkySmkr s"
                    " ON s.iTkskEDPNo = w.iTkskEDPNo WHERE s.iSkyshHkkDay = ?) THEN 1 ELSE 0 END, ")
                    + throughLast + QStringLiteral(" FROM $T"),
                t),
            { atol(k.cSkyDay) }, error)
        || !q.next())
        return -1;
    onDay = q.value(1).toInt() != 0;
    earlier = q.value(2).toInt() != 0;
    return q.value(0).toInt();
}

bool TD080Proc::startCutoffRun(const StD080KnskJkn &k, bool &anyEarlier, bool &anyOnDay, QString &error)
{
    anyEarlier = anyOnDay = true;
    m_runNoCutoffFromDay = false;
    if (!TDBCommon::Instance()) {
        m_runTarget = GetSgyCd(50121, int(atol(k.cSelKb)));
        return true;
    }
    // The work code as TDBCommon::GetSgyCd reads it (0 when there is none).
    const qint64 day = atol(k.cSkyDay);
    QList<qint64> r;
    if (!DbRowStream::readIntegers(m_db,
            QStringLiteral(
                "SELECT (SELECT iSgyCd FROM KoteiKbn WHERE iKmkCd = 50121 AND iKoteiKbnCd = ?),"
                " CASE WHEN EXISTS (SELECT 1 FROM SkySmkr WHERE iSkyshHkkDay < ?) THEN 1 ELSE 0 END,"
                " CASE WHEN EXISTS (SELECT 1 FROM SkySmkr WHERE iSkyshHkkDay = ?) THEN 1 ELSE 0 END,"
                " CASE WHEN EXISTS (SELECT 1 FROM SkySmkr WHERE iSkyshHkkDay >= ?) THEN 1 ELSE 0 END"),
            { qlonglong(int(atol(k.cSelKb))), day, day, day }, 4, &r, &error))
        return false;
    if (r.size() != 4) {
        error = QStringLiteral("[SQLEXCEPT]no row");
        return false;
    }
    m_runTarget = qint16(r.at(0));
    anyEarlier = r.at(1) != 0;
    anyOnDay = r.at(2) != 0;
    m_runNoCutoffFromDay = r.at(3) == 0;
    return true;
}

bool TD080Proc::periodAmounts(const QString &t, const StD080KnskJkn &k, TD080Progress &p, QString &error)
{
    QList<qint64> pending;
    if (!DbRowStream::readIntegers(m_db,
            sub(QStringLiteral("SELECT iTkskEDPNo FROM $T WHERE iSkySyr = 0 ORDER BY iTkskEDPNo"), t), {}, 1,
            &pending, &error))
        return false;
    // Customer i of n moves the progress to 45 + 45 (i + 1) / n. A pass
    // costs a plan and a round trip whatever its size: the customers of
    // several marks go into one pass until it holds kCustomersPerPass, and
    // each mark of a pass is shown (and the abort asked) after it.
    const qint64 n = pending.size();
    qint64 first = 0;
    QList<int> marks;
    for (qint64 i = 0; i < n; ++i) {
        const int mark = int(45 + 45 * (i + 1) / n);
        if (i + 1 < n && int(45 + 45 * (i + 2) / n) == mark)
            continue;
        marks << mark;
        if (i + 1 < n && i + 1 - first < kCustomersPerPass)
            continue;
        if (!CalcKnkYn(t, k, error, pending.at(first), pending.at(i)))
            return false;
        for (const int m : std::as_const(marks)) {
            if (p.CheckAbort()) {
                error = kAborted;
                return false;
            }
            p.DispScale(m);
        }
        marks.clear();
        first = i + 1;
    }
    return true;
}

bool TD080Proc::aggregate(bool cutoff, bool again, const QString &t, int &rows, QString &error,
    const StD080KnskJkn &k, TD080Progress *p)
{
    TD080Progress none;
    if (!p)
        p = &none;
    auto aborted = [&]() {
        if (!p->CheckAbort())
            return false;
        error = kAborted;
        return true;
    };
    rows = 0;
    if (!cutoff) {
        using Step = bool (TD080Proc::*)(const QString &, QString &, const StD080KnskJkn &);
        // The progress after each step, of the aggregation and of the
        // re-aggregation (0: none).
        static const struct {
            Step step;
            int scale, again;
        } steps[] = { { &TD080Proc::InsertSkyTksk, 15, 15 }, { &TD080Proc::CalcKknIznKrks, 30, 30 },
            { &TD080Proc::CalcKknNNyknYn, 45, 40 }, { &TD080Proc::CalcKknNUrgYn, 60, 65 },
            { &TD080Proc::CalcKnkTaxYn, 65, 70 }, { &TD080Proc::CalcKnkZkmTaxYn, 70, 75 },
            { &TD080Proc::SetSkyZm, 80, 85 }, { &TD080Proc::DeleteZeroRows, 90, 0 } };
        for (const auto &s : steps) {
            if (!(this->*s.step)(t, error, k) || aborted())
                return false;
            if (const int scale = again ? s.again : s.scale)
                p->DispScale(scale);
        }
        rows = CountWorkRows(t, error);
        return rows >= 0;
    }
    // The target's work code is read once for the steps of the run; the
    // earlier-cutoff table is made only when there is a cutoff before the day.
    const auto forget = qScopeGuard([this] {
        m_runTarget.reset();
        m_runNoCutoffFromDay = false;
    });
    bool anyEarlier = true, anyOnDay = true;
    if (!startCutoffRun(k, anyEarlier, anyOnDay, error))
        return false;
    QString last;
    if ((anyEarlier && !MakeLastShmTable(last, error, k)) || aborted())
        return false;
    p->DispScale(6);
    int inserted = 0;
    if (!SelectShmTksk(t, last, k, error, &inserted) || aborted())
        return false;
    p->DispScale(20);
    // Without a cutoff on or before the billing day no row has one, and the
    // rows are those just written.
    bool onDay = false, earlier = false;
    rows = anyOnDay || !last.isEmpty() || inserted < 0 ? cutoffWorkRows(t, last, k, onDay, earlier, error)
                                                       : inserted;
    if (rows <= 0)
        return rows == 0;
    if (aborted())
        return false;
    // The count is a step of the aggregation only.
    if (!again)
        p->DispScale(25);
    // A step's result, then the abort check and the scale.
    auto next = [&](bool ok, int scale) {
        if (!ok || aborted())
            return false;
        p->DispScale(scale);
        return true;
    };
    // The selection gave every row the base-day values of its customer, no
    // mark and no amounts: the steps from cutoff rows only change rows that
    // have them (a cutoff on the billing day, an earlier one).
    if (!next(!(onDay || earlier) || SetZnkSkyInfo(t, last, k, error), 30)
        || !next(!onDay || SetSkySyr(t, error, k), 35)
        || !next(!earlier || SetZnkFromKjnZndk(t, error, k), 40)
        || !next(!onDay || SetKnkFromSkySmkr(t, error, k), 45))
        return false;
    // The period amounts and balances of every customer not yet cut off, by
    // the business object in set-based passes (UpdateKnkYn does the same
    // one by one, and CalcZnSkyYn then the balances).
    // The server plans the passes over the slips by the rows now in the table
    // (the columns it joins and filters on).
    if (!next(m_tmp->AnalyzeTmpTbl(t, error,
                  { QStringLiteral("iTkskEDPNo"), QStringLiteral("iZnkSkyDay"), QStringLiteral("iSkySyr") })
                && periodAmounts(t, k, *p, error),
            95))
        return false;
    int deleted = 0;
    if (!DeleteZeroBalance(t, error, k, &deleted))
        return false;
    rows = deleted < 0 ? CountWorkRows(t, error) : rows - deleted;
    if (rows < 0)
        return false;
    QString ignored;
    if (!last.isEmpty())
        DeleteTmpTable(last, ignored);
    return true;
}

bool TD080Proc::ExecShukei(
    QString &table, int &rows, QString &error, const StD080KnskJkn &k, TD080Progress *p)
{
    TD080Progress none;
    if (!p)
        p = &none;
    rows = 0;
    table.clear();
    const bool cutoff = IsCutoff(k);
    p->StartScale(QStringLiteral("集計中です。しばらくお待ちください....."));
    p->DispScale(0);
    // One transaction: whatever stops the run takes its work tables with it.
    DbTransaction tr(m_db);
    if (!tr.isActive()) {
        error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
        p->EndScale();
        return false;
    }
    QString made;
    bool ok = CreateTmpTable(cutoff, made, error);
    if (ok && p->CheckAbort()) {
        error = kAborted;
        ok = false;
    }
    if (ok) {
        p->DispScale(5);
        ok = aggregate(cutoff, false, made, rows, error, k, p);
    }
    if (ok && rows == 0) {
        // Nothing to bill: no table is left.
        tr.rollback();
        p->EndScale();
        return true;
    }
    if (ok && !tr.commit()) {
        error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
        ok = false;
    }
    if (!ok) {
        tr.rollback();
        rows = 0;
        QString ignored;
        if (!made.isEmpty())
            m_tmp->DeleteTmpTbl(made, ignored);
        p->EndScale();
        return false;
    }
    table = made;
    p->DispScale(100);
    p->EndScale();
    return true;
}

bool TD080Proc::ReMakeTmpTable(
    const StD080KnskJkn &k, const QString &table, int &rows, QString &error, TD080Progress *p)
{
    TD080Progress none;
    if (!p)
        p = &none;
    rows = 0;
    if (!validTable(table, error))
        return false;
    const bool cutoff = IsCutoff(k);
    p->StartScale(QStringLiteral("再集計中です。しばらくお待ちください....."));
    p->DispScale(0);
    // Made again with the columns of the conditions' layout and filled in one
    // transaction: a failure keeps the old table and rows.
    DbTransaction tr(m_db);
    bool ok = tr.isActive();
    if (!ok)
        error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
    ok = ok && ReCreateTmpTable(cutoff, table, error);
    if (ok) {
        p->DispScale(5);
        ok = aggregate(cutoff, true, table, rows, error, k, p);
    }
    if (ok && !tr.commit()) {
        error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
        ok = false;
    }
    if (!ok) {
        tr.rollback();
        rows = 0;
    } else {
        p->DispScale(100);
    }
    p->EndScale();
    return ok;
}
