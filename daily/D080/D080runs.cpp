// The runs over the checked customers of the billing list: cutoff,
// cancellation, ad-hoc billing, and the invoice print table.
//
// Row i of the list, mark i and the i-th work-table row in code order are one
// customer. Each run is one transaction: a failure anywhere undoes every
// customer of the run, and the operation log is written only after it stood.

#include "daily/D080/D080proc.h"

#include "daily/D080/D080util.h"
#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TTmpMgr.h"
#include "platform/managers/TOPLogger.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace d080;

namespace
{

using F = TqcomSkySmkr::Field;

QString dayText(const QString &day)
{
    const QString d = day.trimmed();
    return QStringLiteral("%1/%2/%3").arg(d.mid(0, 4), d.mid(4, 2), d.mid(6, 2));
}

void log(const QString &code, const QString &name, const QString &when, const QString &action)
{
    TOPLogger::Instance()->Collection(4, QStringLiteral("D080"),
        QStringLiteral("請求先コード：%1 請求先名：%2 %3").arg(code.trimmed(), name.trimmed(), when), action);
}

} // namespace

// ---------------------------------------------------------------------------
// Business object wrappers

bool TD080Proc::ClearSkySmkr(QStringList &rec, QString &error, bool release)
{
    if (!m_sky)
        return false;
    long rv = 0;
    if (release) {
        m_sky->DoProc(6, 50, 0, 0, rec, error, rv);
        if (rv != 0)
            return false;
    }
    m_sky->DoProc(6, 49, 0, 0, rec, error, rv);
    return rv == 0;
}

bool TD080Proc::ReadSkySmkr(const QString &code, const QString &day, QStringList &rec, QString &error)
{
    if (!m_sky)
        return false;
    while (rec.size() < F::kFieldCount)
        rec.append(QString());
    rec[F::fTkskCd] = QStringLiteral("[='") + FormatSqlCd(code, 13) + QStringLiteral("']");
    rec[F::fSkyDay] = QStringLiteral("[=") + day.trimmed() + QStringLiteral("]");
    long rv = 0;
    m_sky->DoProc(0, 0, 0, 0, rec, error, rv);
    if (rv != 0)
        return false;
    m_sky->DoProc(0, 3, 0, 0, rec, error, rv);
    return rv == 0;
}

bool TD080Proc::InsertSkySmkr(bool check, QStringList &rec, QString &error)
{
    if (!m_sky)
        return false;
    long rv = 0;
    m_sky->DoProc(3, check ? 128 : 0, 0, 0, rec, error, rv);
    return rv == 0;
}

bool TD080Proc::DeleteSkySmkr(bool check, QStringList &rec, QString &error)
{
    if (!m_sky)
        return false;
    long rv = 0;
    m_sky->DoProc(5, check ? 128 : 0, 0, 0, rec, error, rv);
    return rv == 0;
}

bool TD080Proc::IsReadEof(const QString &error)
{
    return !error.trimmed().isEmpty() && error.contains(QLatin1String("Z000N_READ_EOF"));
}

// ---------------------------------------------------------------------------
// Runs

bool TD080Proc::MakeShm(const QString &table, const StD080KnskJkn &k, QString &error, TD080Progress *p)
{
    TD080Progress none;
    if (!p)
        p = &none;
    if (!m_sky || !validTable(table, error))
        return false;
    const bool periodOnly = atol(k.cKknUrgOnly) == 1;
    const QString amount = periodOnly
        ? QStringLiteral("mKnkZnkUrgYn + mKnkZkmUrgYn + mKnkZeigaiUrgYn + mKnkZnkTaxYn + mKnkChsTaxYn")
        : QStringLiteral("mZnkZnSkyYn + mKnkZnkUrgYn + mKnkZkmUrgYn + mKnkZeigaiUrgYn + mKnkZnkTaxYn + mKnkChsTaxYn - mKnkNyknYn");
    // No range row for the billed amount means no limit.
    double low = -1e15, high = 1e15;
    if (!ReadSntkKmkHani(15011, low, high, error))
        return false;
    p->StartScale(QStringLiteral("請求締切中です。しばらくお待ちください....."));
    p->DispScale(0);
    struct Done {
        QString code, name;
    };
    QList<Done> done;
    bool ok = true;
    {
        DbTransaction tr(m_db);
        ok = tr.isActive();
        if (!ok)
            error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
        QSqlQuery q(m_db);
        dbquery::readForward(q, m_db);
        if (ok && !q.exec(QStringLiteral("SELECT cTkskCd, iSkySyr, %1, cTkskNm FROM %2 ORDER BY %3")
                              .arg(amount, table, codeOrder(m_db)))) {
            error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
            ok = false;
        }
        QStringList rec;
        ok = ok && ClearSkySmkr(rec, error, false);
        const int count = GetSelCount();
        p->DispScale(5);
        for (int i = 0; ok && i < count; ++i) {
            if (!q.next()) {
                error = QStringLiteral("0-0-Z000N_READ_EOF");
                ok = false;
                break;
            }
            if (GetSelMark(i) == 1 && q.value(1).toInt() == 0) {
                const _CDecimal billed = dec(q.value(2));
                const double value = billed.toPlainString().toDouble();
                if (value < low || value > high) {
                    error = QStringLiteral("D080E_IRREGULAR_DATA");
                    ok = false;
                    break;
                }
                ok = ClearSkySmkr(rec, error, true);
                if (ok) {
                    rec[F::fTkskCd] = q.value(0).toString().trimmed();
                    rec[F::fSkyDay] = QString::number(atol(k.cSkyDay));
                    rec[F::fKnkSkyYn] = slipmath::text(billed);
                    ok = InsertSkySmkr(true, rec, error) && InsertSkySmkr(false, rec, error);
                }
                if (ok)
                    done.append({ q.value(0).toString(), q.value(3).toString() });
            }
            p->DispScale(5 + int(90.0 * (i + 1) / count));
        }
        q.finish();
        QString ignored;
        (void)ClearSkySmkr(rec, ignored, true);
        if (ok && !tr.commit()) {
            error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
            ok = false;
        }
    }
    if (ok)
        for (const Done &d : std::as_const(done))
            log(d.code, d.name, QStringLiteral("請求日：") + dayText(k.cSkyDay), QStringLiteral("締め開始"));
    if (ok)
        p->DispScale(100);
    p->EndScale();
    return ok;
}

bool TD080Proc::DeleteShm(const QString &table, QString &error, TD080Progress *p)
{
    TD080Progress none;
    if (!p)
        p = &none;
    if (!m_sky || !validTable(table, error))
        return false;
    p->StartScale(QStringLiteral("請求締切を取消中です。しばらくお待ちください....."));
    p->DispScale(0);
    struct Done {
        QString code, name, day;
    };
    QList<Done> done;
    bool ok = true;
    {
        DbTransaction tr(m_db);
        ok = tr.isActive();
        if (!ok)
            error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
        QSqlQuery q(m_db);
        dbquery::readForward(q, m_db);
        // The latest cutoff of each listed customer, whatever day the list was made for.
        if (ok && !q.exec(QStringLiteral("SELECT u.cTkskCd, (SELECT max(sk.iSkyshHkkDay) FROM SkySmkr sk"
                                         " WHERE sk.iTkskEDPNo = u.iTkskEDPNo), u.cTkskNm FROM %1 u ORDER BY %2")
                              .arg(table, codeOrder(m_db, QStringLiteral("u."))))) {
            error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
            ok = false;
        }
        QStringList rec;
        ok = ok && ClearSkySmkr(rec, error, false);
        const int count = GetSelCount();
        p->DispScale(5);
        for (int i = 0; ok && i < count; ++i) {
            if (!q.next()) {
                error = QStringLiteral("0-0-Z000N_READ_EOF");
                ok = false;
                break;
            }
            const QString day = q.value(1).isNull() ? QString() : q.value(1).toString();
            if (GetSelMark(i) == 1 && atol(day) != 0) {
                ok = ClearSkySmkr(rec, error, true);
                if (ok && !ReadSkySmkr(q.value(0).toString(), day, rec, error)) {
                    if (IsReadEof(error)) {
                        error.clear();
                        continue;
                    }
                    ok = false;
                }
                ok = ok && DeleteSkySmkr(true, rec, error) && DeleteSkySmkr(false, rec, error);
                if (ok)
                    done.append({ q.value(0).toString(), q.value(2).toString(), day });
            }
            p->DispScale(5 + int(90.0 * (i + 1) / count));
        }
        q.finish();
        QString ignored;
        (void)ClearSkySmkr(rec, ignored, true);
        if (ok && !tr.commit()) {
            error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
            ok = false;
        }
    }
    if (ok)
        for (const Done &d : std::as_const(done))
            log(d.code, d.name, QStringLiteral("請求日：") + dayText(d.day), QStringLiteral("締め取消"));
    if (ok)
        p->DispScale(100);
    p->EndScale();
    return ok;
}

QStringList TD080Proc::checkedEdps(const QString &table, QString &error, bool *ok) const
{
    QStringList out;
    *ok = false;
    if (!validTable(table, error))
        return out;
    QSqlQuery q(m_db);
    dbquery::readForward(q, m_db);
    if (!q.exec(QStringLiteral("SELECT iTkskEDPNo, cTkskCd, cTkskNm FROM %1 ORDER BY %2").arg(table, codeOrder(m_db)))) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return out;
    }
    for (int i = 0; i < GetSelCount(); ++i) {
        if (!q.next()) {
            error = QStringLiteral("0-0-Z000N_READ_EOF");
            return out;
        }
        if (GetSelMark(i) == 1)
            out << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString() }.join(QChar(0x1f));
    }
    *ok = true;
    return out;
}

bool TD080Proc::SetClaimed(const QString &table, const StD080KnskJkn &k, QString &error, TD080Progress *p)
{
    TD080Progress none;
    if (!p)
        p = &none;
    p->StartScale(QStringLiteral("請求締切中です。しばらくお待ちください....."));
    p->DispScale(10);
    bool ok = false;
    const QStringList rows = checkedEdps(table, error, &ok);
    QString w;
    QVariantList wb;
    if (ok && !MakeUrgDnpyWhere(k, w, wb)) {
        error = QStringLiteral("[INTERNAL]0023");
        ok = false;
    }
    if (ok) {
        DbTransaction tr(m_db);
        ok = tr.isActive();
        if (!ok)
            error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
        for (int i = 0; ok && i < rows.size(); ++i) {
            // The slips of the conditions, marked billed today.
            QVariantList b { GetNowDate() };
            b += wb;
            b << rows.at(i).section(QChar(0x1f), 0, 0).toLongLong();
            ok = exec(QStringLiteral("UPDATE UrgDnpy SET iSkyshHkkZumi = 1, iSkyshHkkDay = ? WHERE iUrgEDPNo IN"
                                     " (SELECT UrgDnpy.iUrgEDPNo FROM UrgDnpy JOIN Tksk"
                                     " ON Tksk.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo WHERE ")
                    + w + QStringLiteral(" AND UrgDnpy.iSkyTkskEDPNo = ?)"),
                b, error);
            p->DispScale(10 + int(85.0 * (i + 1) / rows.size()));
        }
        if (ok && !tr.commit()) {
            error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
            ok = false;
        }
    }
    if (ok) {
        const QString when = QStringLiteral("請求予定日：%1～%2").arg(dayText(k.cSkyYoteiDayFr), dayText(k.cSkyYoteiDayTo));
        for (const QString &r : rows)
            log(r.section(QChar(0x1f), 1, 1), r.section(QChar(0x1f), 2, 2), when, QStringLiteral("締め開始"));
        p->DispScale(100);
    }
    p->EndScale();
    return ok;
}
