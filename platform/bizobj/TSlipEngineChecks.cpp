// The slip engine: checks of a save or a line: the header, the lines, the
// texts' lengths, the billed state and the warnings of a check pass.

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/text/CCheck.h"
#include "platform/text/CConvYmd.h"
#include "base/Cp932.h"

#include <array>

using namespace slip;

namespace
{

// Powers of ten for the digit limits that every check of a line compares
// with; a wider limit is multiplied out (and may leave the range).
_CDecimal pow10(int digits)
{
    constexpr int kTabled = 13; // 10^14 is out of the range
    static const std::array<_CDecimal, kTabled + 1> table = [] {
        std::array<_CDecimal, kTabled + 1> t;
        t[0] = 1;
        for (int i = 1; i <= kTabled; ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    if (digits <= kTabled)
        return table[qMax(0, digits)];
    _CDecimal v = table[kTabled];
    for (int i = kTabled; i < digits; ++i)
        v = v * 10;
    return v;
}

_CDecimal absOf(const _CDecimal &v)
{
    return v < _CDecimal() ? v * -1 : v;
}

} // namespace

// ---------------------------------------------------------------------------
// Checks

bool TSlipEngine::Impl::checkHead(bool isNew)
{
    if (h.date >= 0 && !(dateOptional && head(h.date).trimmed().isEmpty())
        && !CCheck::CheckDate(headInt(h.date)))
        addMsg(0, h.date, "E_DATE_INVALID", true);
    for (int pos : { h.billingDay, h.shipDay, h.collectDay, h.invoiceDay }) {
        const int d = headInt(pos);
        if (pos >= 0 && d != 0 && !CCheck::CheckDate(d))
            addMsg(0, pos, "E_DATE_INVALID", true);
    }
    if (h.customer >= 0) {
        Customer c;
        if (!currentCustomer(&c))
            return false;
        if (head(h.customer).trimmed().isEmpty())
            addMsg(0, h.customer, customerRequired(), true);
        else if (!c.found)
            addMsg(0, h.customer, customerMissing(), true);
    }
    if (h.billing >= 0 && !head(h.billing).trimmed().isEmpty()) {
        Customer b;
        if (!billingCustomer(&b))
            return false;
        if (!b.found)
            addMsg(0, h.billing, "E_SKYSK_NOTFOUND", true);
    }
    for (const int pos : { h.staff, h.shipTo, h.slipClass }) {
        const QString code = head(pos).trimmed();
        if (pos < 0 || code.isEmpty())
            continue;
        Named n;
        if (!named(*headMaster(pos), code, &n))
            return false;
        if (!n.found)
            addMsg(0, pos, namedMissing(*headMaster(pos)), true);
    }
    if (!checkTransferHead())
        return false;
    if (h.taxClass >= 0 && headInt(h.taxClass) != 0 && !taxRow(headInt(h.taxClass)))
        addMsg(0, h.taxClass, "E_TAXRATE_INVALID", true);
    if (h.trKind >= 0 && !isClass(k.items.trKind, head(h.trKind)))
        addMsg(0, h.trKind, "E_KUBUN_INVALID", true);

    bool anyLine = false;
    for (int row = 0, n = lineCount(); row < n; ++row)
        anyLine = anyLine || roleOf(row) != LineRole::None;
    if (!anyLine)
        addMsg(0, h.t2036, "E_MEISAI_NONE", true);

    const QString number = head(h.no).trimmed();
    const bool automatic = isNew && (number.isEmpty() || number == previewNumber);
    if (!automatic && number.isEmpty())
        addMsg(0, h.no, "E_DNPYNO_REQUIRED", true);
    if (!automatic && !number.isEmpty() && !company.allowReuse) {
        bool taken = false;
        const qint64 except = isNew ? 0 : head(h.edp).trimmed().toLongLong();
        if (!numberTaken(number, except, &taken))
            return false;
        if (held.on)
            numberChecked = NumberCheck { number, except, TDbRegistry::instance().transactionId(db), taken };
        if (taken)
            addMsg(0, h.no, "E_DNPYNO_DUPLICATE", true);
    }
    const int totalDigits = digits(2022);
    if (totalDigits > 0 && absOf(headValue(h.t2022)) >= pow10(totalDigits))
        addMsg(0, h.t2022, "E_OVERFLOW", true);

    // A red slip needs the slip it cancels, which must not be cancelled already.
    if (isNew && redSlip() && h.redSource >= 0) {
        const qint64 source = head(h.redSource).trimmed().toLongLong();
        if (source > 0) {
            QSqlQuery &q = stmt(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                    .arg(headColumnName(h.akaden), QString::fromLatin1(k.headTable),
                                        QString::fromLatin1(k.keyColumn)));
            if (!run(q, { source }))
                return false;
            const bool found = q.next();
            const int stored = found ? q.value(0).toInt() : 0;
            q.finish();
            if (found && stored == valueOfWork(k.items.akaden, 3))
                addMsg(0, h.redSource, "E_AKADEN_ZUMI", true);
        }
    }
    return true;
}

// A transfer names the partner its kind asks for, and a partner code that
// is given must name one (else it would be stored as none).
bool TSlipEngine::Impl::checkTransferHead()
{
    const Rules::TransferItems t = rules.transferItems();
    if (t.kind < 0)
        return true;
    const int kindItem = k.headCodes[t.kind];
    if (!isClass(kindItem, head(t.kind))) {
        addMsg(0, t.kind, "E_KUBUN_INVALID", true);
        return true;
    }
    const int w = work(kindItem, head(t.kind));
    const struct {
        int pos;
        int work;
        const char *required;
    } partners[] = { { t.customer, 2, "E_TKSK_REQUIRED" }, { t.supplier, 3, "E_SHIRSK_REQUIRED" } };
    for (const auto &pt : partners) {
        if (pt.pos < 0)
            continue;
        const QString code = head(pt.pos).trimmed();
        if (code.isEmpty()) {
            if (w == pt.work)
                addMsg(0, pt.pos, pt.required, true);
            continue;
        }
        Named n;
        if (!named(*headMaster(pt.pos), code, &n))
            return false;
        if (!n.found)
            addMsg(0, pt.pos, namedMissing(*headMaster(pt.pos)), true);
    }
    return true;
}

bool TSlipEngine::Impl::checkLine(int row)
{
    const LineRole role = roleOf(row);
    const int r = row + 1;
    // A kind that is no class has no role either: refused, not dropped unseen.
    if (!line(row, l.kind).trimmed().isEmpty() && !isClass(k.lineKindItem, line(row, l.kind))) {
        addMsg(r, l.kind, "E_KUBUN_INVALID", true);
        return true;
    }
    if (role == LineRole::None)
        return true;
    const QString productCode = line(row, l.product).trimmed();
    const Product *found = productOf(productCode);
    if (!found)
        return false;
    const Product &p = *found;
    if (role == LineRole::Product || role == LineRole::Return) {
        if (productCode.isEmpty() && line(row, l.productName).trimmed().isEmpty())
            addMsg(r, l.product, "E_SHHN_REQUIRED", true);
        else if (!productCode.isEmpty() && !p.found && !freeProducts)
            addMsg(r, l.product, "E_SHHN_NOTFOUND", true);
        // A warehouse given names one; an empty one is refused when the line needs it.
        const auto warehouse = [&](int pos, bool needed) {
            const QString code = line(row, pos).trimmed();
            if (code.isEmpty()) {
                if (needed)
                    addMsg(r, pos, "E_SOUKO_REQUIRED", true);
                return true;
            }
            Named n;
            if (!named(*lineMaster(pos), code, &n))
                return false;
            if (!n.found)
                addMsg(r, pos, "E_SOUKO_NOTFOUND", true);
            return true;
        };
        if (!warehouse(l.warehouse, p.found && p.stock && p.warehouseEdp == 0 && rules.stockSign() != 0))
            return false;
        // A transfer between the own warehouses puts a stock product somewhere.
        const Rules::TransferItems t = rules.transferItems();
        if (t.toWarehouse >= 0
            && !warehouse(t.toWarehouse,
                p.found && p.stock && t.kind >= 0 && work(k.headCodes[t.kind], head(t.kind)) == 1))
            return false;
    }
    for (size_t i = 0; i < std::size(kLineNumberCodes); ++i) {
        const int code = kLineNumberCodes[i];
        const int pos = lineNumberPos[i];
        if (pos < 0)
            continue;
        const QString &text = line(row, pos);
        const int dg = digits(code);
        qint64 whole = 0;
        // A whole number (nearly every line's) is checked without the decimals;
        // parse takes no plus sign.
        if (dg <= 13 && plainNumber(text, 18, &whole, false)) {
            qint64 limit = 1;
            for (int d = 0; d < dg; ++d)
                limit *= 10;
            if (dg > 0 && (whole < 0 ? -whole : whole) >= limit)
                addMsg(r, pos, "E_OVERFLOW", true);
            continue;
        }
        _CDecimal v;
        if (!slipmath::parse(text, &v)) {
            addMsg(r, pos, "E_NUMBER_INVALID", true);
            continue;
        }
        if (dg > 0 && absOf(v) >= pow10(dg))
            addMsg(r, pos, "E_OVERFLOW", true);
    }
    if (role == LineRole::Payment) {
        if (lineValue(row, l.amount).isZero())
            addMsg(r, l.amount, "E_KNGK_REQUIRED", true);
        if (rules.paymentRole(work(k.lineKindItem, line(row, l.kind))) == PaymentRole::Bill) {
            const int due = lineInt(row, l.billDue);
            if (due == 0)
                addMsg(r, l.billDue, "E_TGTKJT_REQUIRED", true);
            else if (!CCheck::CheckDate(due))
                addMsg(r, l.billDue, "E_DATE_INVALID", true);
        }
    }
    if (taxable(role)) {
        const LineTax t = lineTax(row);
        if (!taxRow(t.taxClass))
            addMsg(r, l.taxClass, "E_TAXRATE_INVALID", true);
        const QString kb = line(row, l.taxKb).trimmed();
        if (!kb.isEmpty() && !isClass(1129, kb))
            addMsg(r, l.taxKb, "E_TAXKB_INVALID", true);
    }
    return true;
}

// Texts longer than their columns hold (CP932 bytes), or with a character
// CP932 cannot hold or a NUL (peers would read '?' or a cut text): row 0 the
// header, n line n.
bool TSlipEngine::Impl::checkTexts(int row)
{
    const Column *cols = row == 0 ? k.headColumns : k.lineColumns;
    const int count = row == 0 ? k.headColumnCount : k.lineColumnCount;
    for (int i = 0; i < count; ++i) {
        const Column &c = cols[i];
        if (c.type != ColType::Text)
            continue;
        const QString t = row == 0 ? head(c.pos) : line(row - 1, c.pos);
        qsizetype bytes = 0;
        if (!cp932::storableLength(t, &bytes))
            addMsg(row, c.pos, "E_CHAR_INVALID", true);
        else if (c.textBytes > 0 && bytes > c.textBytes)
            addMsg(row, c.pos, "E_LENGTH_OVER", true);
    }
    return true;
}

// A credit slip that falls into billing already done: an issued invoice
// (the stored slip's flag), or a billing cutoff of its billing customer on
// or after its billing day (the stored and the new one).
bool TSlipEngine::Impl::billedState(bool isNew, bool *billed)
{
    *billed = false;
    if (h.billingDay < 0)
        return true;
    QList<std::pair<qint64, int>> checks;
    if (work(k.items.trKind, head(h.trKind)) != 1) {
        Customer b;
        if (!billingCustomer(&b))
            return false;
        if (b.found)
            checks.append({ b.edp, headInt(h.billingDay) != 0 ? headInt(h.billingDay) : slipDate() });
    }
    if (!isNew) {
        const QString issuedColumn = headColumnName(h.invoiceIssued);
        const QString dayColumn = headColumnName(h.billingDay);
        const QString billingColumn = headColumnName(h.billing);
        QList<QVariantList> rows;
        if (!runReturning(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                              .arg(issuedColumn.isEmpty() ? QStringLiteral("0") : issuedColumn, dayColumn,
                                  billingColumn, QString::fromLatin1(k.headTable), QString::fromLatin1(k.keyColumn)),
                { head(h.edp).trimmed().toLongLong() }, &rows))
            return false;
        if (!rows.isEmpty()) {
            const QVariantList &v = rows.first();
            if (v.value(0).toInt() == 1)
                *billed = true;
            if (v.value(1).toInt() != 0)
                checks.append({ v.value(2).toLongLong(), v.value(1).toInt() });
        }
    }
    QList<QVariantList> cut;
    for (const auto &c : std::as_const(checks)) {
        if (*billed)
            break;
        if (!runReturning(QStringLiteral("SELECT 1 FROM SkySmkr WHERE iTkskEDPNo = ? AND iSkyshHkkDay >= ?"),
                { c.first, c.second }, &cut))
            return false;
        *billed = !cut.isEmpty();
    }
    return true;
}

// Warnings of a save's check pass (whole) or a line check:
//   BEFORE_KJNDAY      the billing day (the slip date without one) is on or
//                      before the billing customer's receivables base date,
//                      which the opening balance already holds
//   CHANGE_SEIKYUJYOUTAI  the slip falls into billing already done
//   BLACK_WARNING      the customer is marked for caution, or the slip takes
//                      the billing customer's receivables above the limit
//   BEFORE_JYUTYUDAY   a line carried from an order is dated before the order
//   DATE_FUTURE        the slip date is more than a year after today (most
//                      often a mistyped year)
bool TSlipEngine::Impl::checkWarnings(bool isNew, bool whole)
{
    if (whole) {
        const int date = h.date >= 0 ? headInt(h.date) : 0;
        const QDate now = CConvYmd::ToDate(today != 0 ? today : CConvYmd::GetNowDate());
        if (date != 0 && CCheck::CheckDate(date) && CConvYmd::ToDate(date) > now.addYears(1))
            addMsg(0, h.date, "W_DATE_FUTURE", false);
        Customer c, b;
        if (!currentCustomer(&c) || !billingCustomer(&b))
            return false;
        const int day = headInt(h.billingDay) != 0 ? headInt(h.billingDay) : slipDate();
        if (b.found && b.baseDay > 0 && day <= b.baseDay)
            addMsg(0, h.billingDay >= 0 ? h.billingDay : h.date, "W_BEFORE_KJNDAY", false);
        bool billed = false;
        if (!billedState(isNew, &billed))
            return false;
        if (billed)
            addMsg(0, -1, "W_CHANGE_SEIKYUJYOUTAI", false);
        billedWarned = billed;
        bool black = c.found && c.caution == 1;
        if (!black && b.found && b.creditLimit > _CDecimal() && rules.creditSql()
            && work(k.items.trKind, head(h.trKind)) != 1) {
            QSqlQuery &q = stmt(QString::fromLatin1(rules.creditSql()));
            const qint64 self = isNew ? 0 : head(h.edp).trimmed().toLongLong();
            if (!run(q, { b.edp, b.baseDay, self, b.edp, b.baseDay }))
                return false;
            const _CDecimal moved = q.next() ? _CDecimal(dbvalue::toText(q.value(0))) : _CDecimal();
            q.finish();
            black = b.baseBalance + moved + headValue(h.t2022) > b.creditLimit;
        }
        if (black)
            addMsg(0, h.customer, "W_BLACK_WARNING", false);
    }
    if (l.orderNo >= 0 && rules.orderRef().dateSql) {
        const int date = slipDate();
        for (int row = 0, n = lineCount(); row < n; ++row) {
            const qint64 orderEdp = l.orderEdp >= 0 ? lineInt(row, l.orderEdp) : 0;
            const QString orderNo = line(row, l.orderNo).trimmed();
            if (roleOf(row) == LineRole::None || (orderEdp == 0 && orderNo.isEmpty()))
                continue;
            QSqlQuery &q = stmt(QString::fromLatin1(rules.orderRef().dateSql));
            if (!run(q, { orderEdp, orderEdp, orderNo, orderNo }))
                return false;
            const int orderDay = q.next() ? q.value(0).toInt() : 0;
            q.finish();
            if (orderDay != 0 && date < orderDay)
                addMsg(row + 1, l.orderNo, "W_BEFORE_JYUTYUDAY", false);
        }
    }
    return true;
}
