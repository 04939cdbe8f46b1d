// The run's slip work table and its fills from deposits and payments, with
// the steps every fill shares. Sales and purchases fill it in L030slips; the
// journal rows, their summary and the creation history are in L030journal.

#include "base/CDecimal.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbValue.h"
#include "platform/db/TTmpMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "tools/L030/L030proc.h"
#include "tools/L030/L030sum.h"
#include "tools/L030/L030work.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <map>

using namespace l030work;

namespace
{

// The marks stand in the order of cols, so a caller has to bind its values in exactly that order.
QString insertSql(const QString &table, const char *const (*cols)[2], int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values(%3)")
        .arg(table, columnList(cols, n), marks.join(QLatin1Char(',')));
}

QString remark(int swkSybt, int msKbn)
{
    // Kinds 1 and 2 share remark column 0, kind 3 has column 1, 4 and 5 share 2, and 6 has 3.
    // msKbn counts from 1, so remark(5, 2) reads kRemarks[1][2]. The range check below comes
    // before the table is indexed, so a bad kind gives an empty string.
    const int col = swkSybt <= 2 ? 0 : swkSybt == 3 ? 1 : swkSybt <= 5 ? 2 : 3;
    if (msKbn < 1 || msKbn > 9 || swkSybt < 1 || swkSybt > 6)
        return QString();
    return QString::fromUtf8(kRemarks[msKbn - 1][col]);
}

} // namespace

// ---------------------------------------------------------------------------
// Constants of the tables

namespace l030
{

// Groups the slip kinds as remark() does, but counts from 1 and keeps 0 for an unknown kind. The
// history joins in fillMoneySlips use the same numbers: 2 for deposits (kind 3) and 4 for payments
// (kind 6).
int historyKind(int swkSybt)
{
    switch (swkSybt) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return 0;
    }
}

// The bound here depends on the slip kind and is tighter than the one in remark(): for kind 4,
// msKbn 7 gives an empty name although remark() accepts up to 9.
QString msKbnName(int swkSybt, int msKbn)
{
    if (msKbn < 1 || msKbn > msKbnCount(swkSybt))
        return QString();
    return remark(swkSybt, msKbn);
}

int msKbnCount(int swkSybt)
{
    switch (swkSybt) {
    case 1:
    case 2:
    case 3:
        return 8;
    case 4:
    case 5:
        return 6;
    case 6:
        return 9;
    default:
        return 0;
    }
}

} // namespace l030

// Kind 0 gives the columns of the slip work table, kind 1 those of the journal rows; another kind
// gives an empty string. The insert statements take their column names from the same arrays, which
// keeps table and inserts in step.
QString TL030Proc::GetTmpColumns(int kind)
{
    QStringList pairs;
    if (kind == 0) {
        for (const auto &c : kDnpyColumns)
            pairs << QStringLiteral("[%1] %2").arg(QLatin1String(c[0]), QLatin1String(c[1]));
    } else if (kind == 1) {
        for (const auto &c : kSwkColumns)
            pairs << QStringLiteral("[%1] %2").arg(QLatin1String(c[0]), QLatin1String(c[1]));
    }
    return pairs.join(QLatin1String(", "));
}

bool TL030Proc::CreateDnpyTmpTbl(QString &name, QString &err)
{
    if (!m_tmpMgr)
        m_tmpMgr = std::make_unique<TTmpMgr>(m_db);
    name.clear();
    if (!m_tmpMgr->GetTmpTblNm(name, err))
        return false;
    return m_tmpMgr->CreateTmpTbl(name, GetTmpColumns(0), err);
}

// The prepared insert is kept between calls, so a fill prepares once per table and then only binds
// and executes. values must hold 18 entries in the order of kDnpyColumns: a shorter list would
// leave values of the previous row bound.
bool TL030Proc::insertDnpyRow(const QString &table, const QVariantList &values, QString &err)
{
    if (!m_insert || m_insertTable != table) {
        m_insert = std::make_unique<QSqlQuery>(m_db);
        if (!m_insert->prepare(insertSql(table, kDnpyColumns, 18))) {
            err = dberror::sqlExcept(*m_insert);
            // Dropping the statement makes the next call prepare again instead of executing one
            // that failed.
            m_insert.reset();
            return false;
        }
        m_insertTable = table;
    }
    for (int i = 0; i < values.size(); ++i)
        m_insert->bindValue(i, bindable(values.at(i)));
    return exec(*m_insert, err);
}

// The values are bound in the order makeWhere lists them, so select and order must not contain "?"
// marks of their own.
bool TL030Proc::openSelection(QSqlQuery &q, const L030_R1DATA &jkn, const char *dayColumn, int family,
    const QString &select, const QString &order, QString &err)
{
    const Selection s = makeWhere(jkn, dayColumn, family);
    dbquery::readForward(q);
    q.prepare(select + s.where + order);
    for (const QVariant &v : s.values)
        q.addBindValue(v);
    return exec(q, err);
}
bool TL030Proc::lookupSlipHead(bool customer, const QString &partnerKey, const QString &staffKey, Partner &p,
    QString &staff, QString &err)
{
    // An end-of-data code from a look-up becomes a code naming the master that lacks the record;
    // other errors pass through unchanged.
    if (!lookupPartner(customer, partnerKey, p, err)) {
        if (err == kReadEofCode)
            err = customer ? QStringLiteral("ERR_TKSK_INFO") : QStringLiteral("ERR_SHIRSK_INFO");
        return false;
    }
    if (!lookupStaff(staffKey, staff, err)) {
        if (err == kReadEofCode)
            err = QStringLiteral("ERR_TNTSH_INFO");
        return false;
    }
    return true;
}

bool TL030Proc::MakeNyknTmpData(const QString &table, const L030_R1DATA &jkn, QString &err)
{
    return fillMoneySlips(table, jkn, true, err);
}

bool TL030Proc::MakeShharTmpData(const QString &table, const L030_R1DATA &jkn, QString &err)
{
    return fillMoneySlips(table, jkn, false, err);
}

// Deposits (slip kind 3) and payments (6): one work row per line; a
// payment's transfer fee borne by the company (fee flag 1) is a row of
// detail kind 9 before its lines.
bool TL030Proc::fillMoneySlips(const QString &table, const L030_R1DATA &jkn, bool deposit, QString &err)
{
    const QString P = deposit ? QStringLiteral("Nykn") : QStringLiteral("Shhar");
    // Deposits select the constants 0, 0 where payments have fee and fee flag, so columns 0 to 9
    // mean the same for both and the fee test below cannot hold for a deposit. The outer join to
    // the lines also returns a slip that has none.
    const QString select
        = QStringLiteral(
            "select H.i%1EDPNo, H.i%1DnpyDay, M.i%1MsKb, H.%2, H.iJshTntshEDPNo, M.mKngk, H.iLstUpdU,"
            " H.dLstUpdDay, %3 from %1Dnpy as H left outer join %1DnpyMs as M on H.i%1EDPNo = M.i%1EDPNo"
            " left outer join KkoSwkSksRrk as R5 on H.i%1EDPNo = R5.iDnpyEDPNo and R5.iDnpyShbts = %4")
              .arg(P, deposit ? QStringLiteral("iTkskEDPNo") : QStringLiteral("iShirskEDPNo"),
                  deposit ? QStringLiteral("0, 0") : QStringLiteral("H.mBankFrkmTsry, H.iFrkmTsryFtn"),
                  deposit ? QStringLiteral("2") : QStringLiteral("4"));
    QSqlQuery q(m_db);
    if (!openSelection(q, jkn, deposit ? "iNyknDnpyDay" : "iShharDnpyDay", deposit ? 2 : 4, select,
            QStringLiteral(" order by H.i%1EDPNo, H.i%1DnpyDay, M.i%1MsNo").arg(P), err))
        return false;
    const int swk = deposit ? 3 : 6;
    QString prev;
    Partner p;
    QString staff;
    while (q.next()) {
        const QString edp = rowText(q, 0);
        auto row = [&](const QVariant &kind, const QString &amount) {
            const QVariantList v
                = { edp, rowText(q, 1), swk, kind, p.code, p.name, orZero(p.kb1), orZero(p.kb2),
                      orZero(p.kb3), staff, 0, 0, amount, 0, orZero(rowText(q, 6)), q.value(7), 0, 0 };
            return insertDnpyRow(table, v, err);
        };
        // The rows are ordered by slip number, so partner and staff are looked up once per slip
        // and reused for its lines. A payment with a fee of 500, flag 1 and two lines gives three
        // work rows: kind 9 with 500, then the lines. A slip without lines still gets its fee row.
        if (edp != prev) {
            prev = edp;
            if (!lookupSlipHead(deposit, rowText(q, 3), rowText(q, 4), p, staff, err))
                return false;
            if (rowText(q, 9) == QLatin1String("1") && !isZero(rowText(q, 8)) && !row(9, rowText(q, 8)))
                return false;
        }
        if (isZero(rowText(q, 2)))
            continue; // no line, or an unused line
        if (!row(rowText(q, 2), orZero(rowText(q, 5))))
            return false;
    }
    return endOfRows(q, err);
}

// next() returns false both after the last row and on a failed fetch; without this check a broken
// read would pass as a complete fill.
bool TL030Proc::endOfRows(const QSqlQuery &q, QString &err)
{
    if (q.lastError().isValid()) {
        err = dberror::sqlExcept(q);
        return false;
    }
    return true;
}

// When nothing can be read the result is 0, which a caller cannot tell from a stored 0.
int TL030Proc::ReadTaxHskCd()
{
    const auto v = scalarText(QStringLiteral("select iTaxHskCd from JshInfo where iJshInfoCd = 1"), {});
    return v ? v->toInt() : 0;
}

// True means stop. A rate equal to the limit passes: with a limit of 10, a row at 10 is accepted
// and one at 11 stops the run.
bool TL030Proc::ChkTaxRate(int taxRateKbCd, const QString &table, QString &err)
{
    QString rate;
    if (!GetTaxRate(QString::number(taxRateKbCd), QString(), err, rate))
        return true; // a check that cannot be made stops the run
    const auto n
        = scalarText(QStringLiteral("select count(*) from %1 where iTaxRate > ?").arg(table), { rate });
    if (!n) {
        err = QStringLiteral("[SQLEXCEPT]");
        return true;
    }
    if (*n != QLatin1String("0"))
        return true;
    const qint64 limit = rate.toLongLong();
    // Work rows held in memory are not covered by the count on the table, so they are compared
    // separately.
    return m_workRows
        && std::any_of(m_workRows->rows.begin(), m_workRows->rows.end(),
            [limit](const L030WorkRows::Row &r) { return r.rate > limit; });
}
