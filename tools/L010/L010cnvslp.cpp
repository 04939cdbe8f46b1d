// Conversion of the sales slips (S_SLIPHD with its lines in S_SLIP) through
// the sales-slip business object, so that the slip engine numbers, prices,
// taxes and stores them as a slip typed in.

#include "tools/L010/L010cnv.h"

#include "base/Cp932.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/DbError.h"
#include "platform/db/DbValue.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

using l010::BtiFile;
using l010::BtiRecord;

namespace
{

const QString kWaitUrg = QStringLiteral("売上伝票のコンバート中です。お待ちください.....");

} // namespace

bool TL010Cnv::MoneyText(double value, QString *out)
{
    QVariant v;
    if (!MoneyValue(value, &v))
        return false;
    *out = dbvalue::moneyText(v.toDouble());
    return true;
}

int TL010Cnv::CnvUrgDnpy(int pass, QString *errorText, QString *errorTag)
{
    const QString label = QStringLiteral("売上伝票");
    m_log.BeginStep();
    const int levels = GetBmnKaisouSu();
    QSqlDatabase db = Db(errorText);
    if (!db.isValid())
        return Failed;
    BtiFile lines;
    if (!lines.open(m_workFolder, *l010::findKind(QStringLiteral("S_SLIP.BTI")), errorText)) {
        *errorTag = QStringLiteral("SSLP");
        return Failed;
    }
    // Customers by code with their closing group, ship-to names by code.
    struct Customer {
        QString name;
        int group = 0;
    };
    QHash<QString, Customer> customers;
    QHash<QString, QString> shipTo;
    {
        QSqlQuery c(db);
        QSqlQuery h(db);
        if (!c.exec(QStringLiteral("SELECT cInitTkskCd, cTkskNm, iTkskShmCd FROM Tksk"))
            || !h.exec(QStringLiteral("SELECT cInitHssskCd, cHssskNm FROM Hsssk"))) {
            *errorText = dberror::sqlExcept(c.lastError().isValid() ? c : h);
            *errorTag = QStringLiteral("SSHD");
            return Failed;
        }
        while (c.next())
            customers.insert(c.value(0).toString(), { c.value(1).toString(), c.value(2).toInt() });
        while (h.next())
            shipTo.insert(h.value(0).toString(), h.value(1).toString());
    }
    TqcomUrgDnpy bo;
    const auto call = [&](long ctrl, long sub, QStringList &b, QString *e) {
        long ret = 0;
        e->clear();
        bo.DoProc(ctrl, sub, 0, 0, b, *e, ret);
        return ret == 0;
    };
    bool linesShort = false;
    QString lineError;
    int index = 0;
    const int r = ReadFile(
        QStringLiteral("S_SLIPHD.BTI"), kWaitUrg,
        [&](const BtiRecord &rec, const QString &) {
            // The slip's lines follow in the line file whether the slip is converted or not.
            const int count = rec.u16(192);
            QList<BtiRecord> slipLines;
            for (int n = 0; n < count; ++n) {
                BtiRecord line;
                if (!lines.next(&line, &lineError)) {
                    linesShort = true;
                    return;
                }
                slipLines.append(line);
            }
            if (m_progress && index % 10 == 0)
                m_progress->DispMessage(
                    QStringLiteral("%1(%2/%3)").arg(kWaitUrg).arg(index).arg(m_fileCount));
            ++index;
            const qint8 kind = qint8(rec.u8(64));
            const qint8 ref = qint8(rec.u8(177));
            if (kind == 3 || (pass == 0 && ref == 1) || (pass == 1 && ref != 1) || count == 0)
                return; // another pass's, a reserved sale, or a slip without lines: not counted
            m_log.CountRecord();
            QString number, customer, estimate, ship, memo, refNo;
            const QString bad
                = BadTexts(rec, { { 0, 16 }, { 16, 14 }, { 50, 14 }, { 67, 14 }, { 81, 55 }, { 178, 14 } },
                    { &number, &customer, &estimate, &ship, &memo, &refNo });
            if (!bad.isEmpty())
                return Refuse(label, number, bad);
            if (count > TqcomUrgDnpy::kMaxLines)
                return Refuse(label, number, QStringLiteral("0-192-L010E_VALUE_RANGE"));
            QStringList b;
            for (int i = 0; i < TqcomUrgDnpy::kSlotCount; ++i)
                b << QString();
            QString e;
            if (!call(6, 50, b, &e) || !call(6, 49, b, &e) || !call(1, 273, b, &e))
                return Refuse(label, number, e);
            const auto put = [&](int pos, const QString &v) { b[pos] = v; };
            const auto putInt = [&](int pos, qint64 v) { b[pos] = QString::number(v); };
            // The customer first, as typed in: the object fills what follows from it.
            const QString customerCode = ReplaceQuote(customer).trimmed();
            const auto found = customers.constFind(customerCode);
            put(14, customerCode);
            {
                long ret = 0;
                bo.DoProc(1, 1 | 16, 0, 15, b, e, ret);
                if (ret != 0)
                    return Refuse(label, number, e);
            }
            putInt(3, kind);
            put(1, ReplaceQuote(number).trimmed());
            putInt(2, rec.i32(30));
            put(4, QStringLiteral("1"));
            putInt(8, qint8(rec.u8(200)));
            putInt(9, ref == 0 || ref == 2 ? 1 : ref == 1 ? 2 : ref + 1);
            if (ref == 1 && !refNo.trimmed().isEmpty()) {
                put(11, refNo);
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy WHERE cInitUrgDnpyNo = ?"));
                q.addBindValue(ReplaceQuote(refNo).trimmed());
                if (!q.exec())
                    return Refuse(label, number, dberror::sqlExcept(q));
                if (q.next())
                    putInt(10, q.value(0).toLongLong());
            }
            if (!estimate.trimmed().isEmpty()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT iMtsmrEDPNo FROM Mtsmr WHERE cInitMtsmrNo = ?"));
                q.addBindValue(ReplaceQuote(estimate).trimmed());
                if (!q.exec())
                    return Refuse(label, number, dberror::sqlExcept(q));
                if (q.next()) {
                    putInt(12, q.value(0).toLongLong());
                    put(13, ReplaceQuote(estimate));
                }
            }
            put(21, customerCode);
            if (!customerCode.isEmpty()) {
                const QString name = found == customers.cend() ? QString(QLatin1String("")) : found->name;
                put(15, name);
                put(22, name);
            }
            putInt(17, qint8(rec.u8(168)) + 1);
            const QString shipCode = ReplaceQuote(ship).trimmed();
            put(18, shipCode);
            if (!shipCode.isEmpty())
                put(19, shipTo.value(shipCode, QString(QLatin1String(""))));
            if (rec.i16(34) != 0)
                put(20, FmtTntshCd(levels, rec.i16(34)));
            if (kind != 1) {
                putInt(23, rec.i32(40));
                putInt(26, qint8(rec.u8(66)));
                putInt(27, rec.i32(46));
            }
            putInt(28, rec.i32(36));
            putInt(29, qint8(rec.u8(176)));
            putInt(30, qint8(rec.u8(174)));
            putInt(31, qint8(rec.u8(65)));
            put(33, memo);
            if (rec.u16(44) != 0)
                putInt(36, rec.u16(44));
            for (int n = 0; n < count; ++n) {
                const BtiRecord &l = slipLines.at(n);
                const int at = TqcomUrgDnpy::kHeadCount + TqcomUrgDnpy::kLineItems * n;
                QString code, name, unit, note;
                const QString badLine = BadTexts(
                    l, { { 37, 14 }, { 51, 53 }, { 112, 5 }, { 150, 9 } }, { &code, &name, &unit, &note });
                if (!badLine.isEmpty())
                    return Refuse(label, number, QStringLiteral("%1-%2").arg(n + 1).arg(badLine.mid(2)));
                const qint8 lineKind = qint8(l.u8(36));
                const double amount = l.f64(133);
                const double sub = l.f64(141);
                const qint8 subKind = qint8(l.u8(159));
                QString qty, price, cost, amountText, subText;
                if (!MoneyText(l.f64(104), &qty) || !MoneyText(std::fabs(l.f64(117)), &price)
                    || !MoneyText(l.f64(125), &cost) || !MoneyText(amount, &amountText)
                    || !MoneyText(sub, &subText))
                    return Refuse(label, number, QStringLiteral("%1-104-L010E_VALUE_RANGE").arg(n + 1));
                putInt(at + 0, n + 1);
                int sentKind = lineKind;
                if (lineKind == 1 || lineKind == 2) {
                    // The kind and the quantity's sign follow the amount; a referring slip turns them round.
                    const bool returned = pass == 0 ? (lineKind == 1 ? amount < 0 : amount <= 0)
                                                    : (lineKind == 1 ? amount > 0 : amount >= 0);
                    sentKind = pass == 0 ? (returned ? 2 : 1) : (returned ? 2 : 1);
                    const bool negative = pass == 0 ? returned : !returned;
                    const QString magnitude = qty.startsWith(QLatin1Char('-')) ? qty.mid(1) : qty;
                    put(at + 8, ReplaceQuote(code));
                    L010ShhnData product;
                    if (FindShhn(ReplaceQuote(code), &product) && !product.suffix.isEmpty()
                        && cp932::byteLength(name + product.suffix) < 40)
                        name += product.suffix;
                    put(at + 17, QStringLiteral("0"));
                    put(at + 18, QStringLiteral("0"));
                    put(at + 19,
                        negative && magnitude != QLatin1String("0") ? QLatin1Char('-') + magnitude
                                                                    : magnitude);
                    put(at + 20, unit);
                    put(at + 21, price);
                    put(at + 22, cost);
                }
                putInt(at + 1, sentKind);
                if (!name.isEmpty())
                    put(at + 9, name);
                if (lineKind != 8 && lineKind != 9)
                    putInt(at + 24, subKind + 1);
                putInt(at + 25, l.u8(175) == 0 ? 6 : qint8(l.u8(175)));
                put(at + 26, note);
                if (lineKind == 9)
                    put(at + 30, subText);
                if (subKind == 0)
                    put(at + 28, subText);
                else if (subKind == 1)
                    put(at + 29, subText);
                if (lineKind != 8 && lineKind != 9) {
                    QString total;
                    (void)MoneyText(amount + (subKind == 1 ? sub : 0.0), &total);
                    put(at + 31, total);
                }
            }
            putInt(69, count);
            QString a, bAmount, c;
            if (!MoneyText(rec.f64(136) - rec.f64(144) - rec.f64(152), &a)
                || !MoneyText(rec.f64(144), &bAmount) || !MoneyText(rec.f64(152), &c))
                return Refuse(label, number, QStringLiteral("0-136-L010E_VALUE_RANGE"));
            put(61, a);
            put(62, bAmount);
            put(64, c);
            if (!call(2, 17, b, &e) || !call(3, 0, b, &e))
                return Refuse(label, number, e);
            const qint64 edp = b.at(0).toLongLong();
            // The old number finds the slip again (referring slips, orders); a customer
            // billed at any time (closing group 0, found) has its slips billed at any time.
            QSqlQuery u(db);
            u.prepare(
                QStringLiteral("UPDATE UrgDnpy SET cInitUrgDnpyNo = ?, iZuijiSkyKb = CASE WHEN ? = 1 THEN 1 "
                               "ELSE iZuijiSkyKb END WHERE iUrgEDPNo = ?"));
            u.addBindValue(ReplaceQuote(number).trimmed());
            u.addBindValue(found != customers.cend() && found->group == 0 ? 1 : 0);
            u.addBindValue(edp);
            if (!u.exec())
                return Refuse(label, number, dberror::sqlExcept(u));
        },
        errorText, errorTag);
    if (r == Ok && linesShort) {
        *errorTag = QStringLiteral("SSLP");
        *errorText
            = lineError.isEmpty() ? QStringLiteral("S_SLIP.BTI (SSLP): 明細の件数が足りません。") : lineError;
        return Failed;
    }
    if (r == Ok)
        m_log.EndStep(label);
    return r;
}

int TL010Cnv::StepUrgDnpy(QString *errorText, QString *errorTag)
{
    const int r = CnvUrgDnpy(0, errorText, errorTag);
    return r != Ok ? r : CnvUrgDnpy(1, errorText, errorTag);
}
