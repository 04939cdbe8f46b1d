// The runs over the checked customers of the billing list: cutoff,
// cancellation, ad-hoc billing, and the invoice print table.
//
// Row i of the list, mark i and the i-th work-table row in code order are one
// customer. Each run is one transaction that first locks its checked
// customers: a failure anywhere undoes every customer of the run, and the
// operation log is written only after it stood.

#include "daily/D080/D080proc.h"

#include "daily/D080/D080util.h"
#include "platform/bizobj/SlipMarks.h"
#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TTmpMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/text/CConv.h"
#include "daily/DailyLog.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace d080;

namespace
{

using F = TqcomSkySmkr::Field;

QString dayText(const QString &day)
{
    const QString d = day.trimmed();
    return QStringLiteral("%1/%2/%3").arg(d.mid(0, 4), d.mid(4, 2), d.mid(6, 2));
}

QString logText(const QString &code, const QString &name, const QString &when)
{
    return QStringLiteral("請求先コード：%1 請求先名：%2 %3").arg(code.trimmed(), name.trimmed(), when);
}

} // namespace

// ---------------------------------------------------------------------------
// Business object wrappers

// One call of the business object; true when it answered 0.
bool TD080Proc::skyProc(long ctrl, long sub, QStringList &rec, QString &error)
{
    if (!m_sky)
        return false;
    long rv = 0;
    m_sky->DoProc(ctrl, sub, 0, 0, rec, error, rv);
    return rv == 0;
}

bool TD080Proc::ClearSkySmkr(QStringList &rec, QString &error, bool release)
{
    return (!release || skyProc(6, 50, rec, error)) && skyProc(6, 49, rec, error);
}

bool TD080Proc::ReadSkySmkr(const QString &code, const QString &day, QStringList &rec, QString &error)
{
    if (!m_sky)
        return false;
    while (rec.size() < F::kFieldCount)
        rec.append(QString());
    rec[F::fTkskCd] = QStringLiteral("[='") + FormatSqlCd(code, 13) + QStringLiteral("']");
    rec[F::fSkyDay] = QStringLiteral("[=") + day.trimmed() + QStringLiteral("]");
    return skyProc(0, 0, rec, error) && skyProc(0, 3, rec, error);
}

bool TD080Proc::InsertSkySmkr(bool check, QStringList &rec, QString &error)
{
    return skyProc(3, check ? 128 : 0, rec, error);
}

bool TD080Proc::DeleteSkySmkr(bool check, QStringList &rec, QString &error)
{
    return skyProc(5, check ? 128 : 0, rec, error);
}

bool TD080Proc::IsReadEof(const QString &error)
{
    return !error.trimmed().isEmpty() && error.contains(QLatin1String("Z000N_READ_EOF"));
}

// ---------------------------------------------------------------------------
// Runs

// The skeleton of a run over work table t: the rows of select (in list
// order, one per mark) inside one transaction; each handles a checked row and
// may add a log line. The operation log is written only after the commit.
bool TD080Proc::runMarked(const QString &t, const QString &select, const QString &message,
    const QString &action, TD080Progress *p, QString &error,
    const std::function<bool(QSqlQuery &, QStringList &, QStringList &)> &each)
{
    TD080Progress none;
    if (!p)
        p = &none;
    p->StartScale(message);
    p->DispScale(0);
    QStringList logs;
    bool ok = true;
    {
        DbTransaction tr(m_db);
        ok = tr.isActive();
        if (!ok)
            error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
        ok = ok && lockChecked(t, error);
        QSqlQuery q(m_db);
        dbquery::readForward(q);
        if (ok && !q.exec(select)) {
            error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
            ok = false;
        }
        QStringList rec;
        ok = ok && (!m_sky || ClearSkySmkr(rec, error, false));
        const int count = GetSelCount();
        p->DispScale(5);
        for (int i = 0; ok && i < count; ++i) {
            if (!q.next()) {
                error = QStringLiteral("0-0-Z000N_READ_EOF");
                ok = false;
                break;
            }
            if (GetSelMark(i) == 1)
                ok = each(q, rec, logs);
            p->DispScale(5 + int(90.0 * (i + 1) / count));
        }
        q.finish();
        QString clearError;
        if (m_sky && !ClearSkySmkr(rec, clearError, true))
            qCWarning(lcDaily) << "D080: billing object not released:" << clearError;
        if (ok && !tr.commit()) {
            error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
            ok = false;
        }
    }
    if (ok) {
        // The run's log lines in one transaction of their own: one disk write
        // for the run, not one a customer. The log is a side record: a line
        // that is not written leaves the run as it is.
        DbTransaction lines(m_db);
        for (const QString &l : std::as_const(logs))
            TOPLogger::Instance()->Collection(4, QStringLiteral("D080"), l, action);
        if (lines.isActive() && !lines.commit())
            qCWarning(lcDaily) << "D080: operation log not written:" << lines.errorText();
        p->DispScale(100);
    }
    p->EndScale();
    return ok;
}

// The billed amount into the customer's own item of the print settings.
bool TD080Proc::setOwnItem(const QString &code, const _CDecimal &amount, int amountItem, QString &error)
{
    if (!m_printOpt.ownItem)
        return true;
    // Items 13042-13050 are own items 1-9 (columns 2-10); any other is own item 0.
    const int item = m_printOpt.ownItemCode;
    const int column = item >= 13042 && item <= 13050 ? item - 13040 : 1;
    // An item without a width of its own takes 20 bytes; a failed read fails the run.
    QSqlQuery q(m_db);
    if (!runQuery(q, QStringLiteral("SELECT iKetaSu FROM Kmk WHERE iKmkCd = ?"), { 13040 + column }, error))
        return false;
    int digits = 20;
    if (q.next() && q.value(0).toInt() > 0)
        digits = q.value(0).toInt();
    q.finish();
    if (!runQuery(q, QStringLiteral("SELECT iDecKetaSu FROM Kmk WHERE iKmkCd = ?"), { amountItem }, error))
        return false;
    const int decimals = q.next() ? qBound(0, q.value(0).toInt(), 4) : 0;
    q.finish();
    const QString value = CConv::CommaStr(amount, decimals);
    if (value.toUtf8().size() > digits) {
        error = QStringLiteral("D080E_OWNITEM_OVERFLOW");
        return false;
    }
    return exec(QStringLiteral("UPDATE Tksk SET cDkjKmkNaiyou%1 = ? WHERE cTkskCd = ?").arg(column),
        { value, code.trimmed() }, error);
}

bool TD080Proc::MakeShm(const QString &table, const StD080KnskJkn &k, QString &error, TD080Progress *p)
{
    if (!m_sky || !validTable(table, error))
        return false;
    const bool periodOnly = atol(k.cKknUrgOnly) == 1;
    // The list's amount serves the own item of customers already cut off on
    // the day; a new cutoff's amount is the one the business object computes
    // from the slips it marks, under the customer's lock (a slip saved since
    // the list was made is in it).
    const QString amount = periodOnly
        ? QStringLiteral("mKnkZnkUrgYn + mKnkZkmUrgYn + mKnkZeigaiUrgYn + mKnkZnkTaxYn + mKnkChsTaxYn")
        : QStringLiteral("mZnkZnSkyYn + mKnkZnkUrgYn + mKnkZkmUrgYn + mKnkZeigaiUrgYn + mKnkZnkTaxYn + "
                         "mKnkChsTaxYn - mKnkNyknYn");
    // No range row for the billed amount means no limit.
    double low = -1e15, high = 1e15;
    if (!ReadSntkKmkHani(15011, low, high, error))
        return false;
    const QString when = QStringLiteral("請求日：") + dayText(k.cSkyDay);
    return runMarked(table,
        QStringLiteral("SELECT cTkskCd, iSkySyr, %1, cTkskNm FROM %2 ORDER BY %3")
            .arg(amount, table, codeOrder(m_db)),
        QStringLiteral("請求締切中です。しばらくお待ちください....."), QStringLiteral("締め開始"), p, error,
        [&](QSqlQuery &q, QStringList &rec, QStringList &logs) {
            _CDecimal billed;
            if (!slipmath::columnValue(q, 2, &billed, &error))
                return false;
            // Customers already cut off on the day keep their row; their own item is still set.
            if (q.value(1).toInt() == 0) {
                if (!ClearSkySmkr(rec, error, true))
                    return false;
                rec[F::fTkskCd] = q.value(0).toString().trimmed();
                rec[F::fSkyDay] = QString::number(atol(k.cSkyDay));
                rec[F::fKknUrgOnly] = periodOnly ? QStringLiteral("1") : QStringLiteral("0");
                if (!InsertSkySmkr(true, rec, error) || !InsertSkySmkr(false, rec, error))
                    return false;
                // The saved amount is checked; outside the range the run's transaction undoes the save.
                if (!slipmath::parse(rec.at(F::fKnkSkyYn), &billed)) {
                    error = QStringLiteral("D080E_IRREGULAR_DATA");
                    return false;
                }
                const double value = billed.toPlainString().toDouble();
                if (value < low || value > high) {
                    error = QStringLiteral("D080E_IRREGULAR_DATA");
                    return false;
                }
                logs << logText(q.value(0).toString(), q.value(3).toString(), when);
            }
            return setOwnItem(q.value(0).toString(), billed, 15011, error);
        });
}

bool TD080Proc::DeleteShm(const QString &table, QString &error, TD080Progress *p)
{
    if (!m_sky || !validTable(table, error))
        return false;
    // The latest cutoff of each listed customer, whatever day the list was made for.
    return runMarked(table,
        QStringLiteral("SELECT u.cTkskCd, (SELECT max(sk.iSkyshHkkDay) FROM SkySmkr sk"
                       " WHERE sk.iTkskEDPNo = u.iTkskEDPNo), u.cTkskNm FROM %1 u ORDER BY %2")
            .arg(table, codeOrder(m_db, QStringLiteral("u."))),
        QStringLiteral("請求締切を取消中です。しばらくお待ちください....."), QStringLiteral("締め取消"), p,
        error, [&](QSqlQuery &q, QStringList &rec, QStringList &logs) {
            const QString day = q.value(1).isNull() ? QString() : q.value(1).toString();
            if (atol(day) == 0)
                return true;
            if (!ClearSkySmkr(rec, error, true))
                return false;
            if (!ReadSkySmkr(q.value(0).toString(), day, rec, error)) {
                if (!IsReadEof(error))
                    return false;
                error.clear();
                return true;
            }
            if (!DeleteSkySmkr(true, rec, error) || !DeleteSkySmkr(false, rec, error))
                return false;
            logs << logText(
                q.value(0).toString(), q.value(2).toString(), QStringLiteral("請求日：") + dayText(day));
            return true;
        });
}

QStringList TD080Proc::checkedEdps(const QString &table, QString &error, bool *ok) const
{
    QStringList out;
    *ok = false;
    if (!validTable(table, error))
        return out;
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    if (!q.exec(QStringLiteral("SELECT iTkskEDPNo, cTkskCd, cTkskNm FROM %1 ORDER BY %2")
                    .arg(table, codeOrder(m_db)))) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return out;
    }
    for (int i = 0; i < GetSelCount(); ++i) {
        if (!q.next()) {
            error = QStringLiteral("0-0-Z000N_READ_EOF");
            return out;
        }
        if (GetSelMark(i) == 1)
            out << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString() }.join(
                QChar(0x1f));
    }
    *ok = true;
    return out;
}

// Every checked customer of t locked before the run reads or writes, in EDP
// order as a slip save locks its billing customers: a save that moves its
// billing between two checked customers waits for the run, or the run for it,
// and never do both wait for each other (the server would refuse one). The
// per-customer locks taken later find the rows held already.
bool TD080Proc::lockChecked(const QString &t, QString &error)
{
    bool ok = false;
    const QStringList rows = checkedEdps(t, error, &ok);
    if (!ok)
        return false;
    QList<qint64> edps;
    for (const QString &r : rows)
        edps << r.section(QChar(0x1f), 0, 0).toLongLong();
    std::sort(edps.begin(), edps.end());
    for (qint64 edp : std::as_const(edps))
        if (!SkyLockCustomer(m_db, edp, &error))
            return false;
    return true;
}

bool TD080Proc::SetClaimed(const QString &table, const StD080KnskJkn &k, QString &error, TD080Progress *p)
{
    if (!validTable(table, error))
        return false;
    QString w;
    QVariantList wb;
    if (!MakeUrgDnpyWhere(k, w, wb)) {
        error = QStringLiteral("[INTERNAL]0023");
        return false;
    }
    const QString amount = atol(k.cKknUrgOnly) == 1
        ? QStringLiteral("mKknNUrgYn + mKnkTaxYn")
        : QStringLiteral("mKknIznKrks - mKknNNyknYn + mKknNUrgYn + mKnkTaxYn");
    const QString when
        = QStringLiteral("請求予定日：%1～%2").arg(dayText(k.cSkyYoteiDayFr), dayText(k.cSkyYoteiDayTo));
    return runMarked(table,
        QStringLiteral("SELECT iTkskEDPNo, cTkskCd, cTkskNm FROM %1 ORDER BY %2").arg(table, codeOrder(m_db)),
        QStringLiteral("請求締切中です。しばらくお待ちください....."), QStringLiteral("締め開始"), p, error,
        [&](QSqlQuery &q, QStringList &, QStringList &logs) {
            const qint64 edp = q.value(0).toLongLong();
            // The customer is locked (lockChecked): a slip save of the
            // customer in flight lands wholly before the marks, or after the run.
            // The slips of the conditions, marked billed today.
            QVariantList b { 1, GetNowDate() };
            b += wb;
            b << edp;
            if (!exec(slipmarks::update({ slipmarks::Mark::InvoiceIssued, slipmarks::Mark::InvoiceDay },
                          QStringLiteral("iUrgEDPNo IN (SELECT UrgDnpy.iUrgEDPNo FROM UrgDnpy JOIN Tksk"
                                         " ON Tksk.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo WHERE ")
                              + w + QStringLiteral(" AND UrgDnpy.iSkyTkskEDPNo = ?)")),
                    b, error))
                return false;
            logs << logText(q.value(1).toString(), q.value(2).toString(), when);
            // The billed amount of the slips just marked, not the list's (a
            // slip or deposit saved since the list was made is in it): the
            // customer's row is computed again under the lock, for the own
            // item and for the invoice that reads the row.
            QSqlQuery a(m_db);
            _CDecimal billed;
            if (!recalcAdHocRow(table, k, edp, error)
                || !runQuery(a, QStringLiteral("SELECT %1 FROM %2 WHERE iTkskEDPNo = ?").arg(amount, table),
                    { edp }, error))
                return false;
            if (!a.next()) {
                error = QStringLiteral("0-0-Z000N_READ_EOF");
                return false;
            }
            if (!slipmath::columnValue(a, 0, &billed, &error))
                return false;
            a.finish();
            return setOwnItem(q.value(1).toString(), billed, 2022, error);
        });
}
