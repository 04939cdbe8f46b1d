// The rules of a slip: defaults, line amounts, tax, totals and checks.
//
// Line kinds (the work code of the line-kind item, SlipKind.h roles):
//   product   amount = quantity × unit price, rounded to the amount's
//             decimals by the company's amount rounding (iHnbHsSyr)
//   return    the same with quantity and packs below zero (above zero on a
//             red slip); a value typed with the wrong sign is turned
//   discount, total discount
//             the amount is typed and kept below zero (above on a red
//             slip); a discount takes the tax class and handling of the
//             product line above it
//   other     quantity × price when both are given, else the typed amount
//   advance   typed amount, outside the tax, no gross profit
//   comment   no amounts
//   tax line  its tax amount (2025) is added to the slip's tax lines (2018)
//   payment   a deposit's or payment's typed amount, outside the tax; it
//             must not be 0, and a bill needs its due date (the kind's
//             bill items), which a line of any other payment kind drops
// Quantity from packs: when packs or units per pack change and both are
// given, quantity = packs × units per pack (quantity decimals, iSryHsShr).
// Packs from quantity: when the quantity changes on a line with units per
// pack, packs = quantity ÷ units per pack, cut to the packs' decimals (a
// part pack is not a pack); an emptied quantity empties the packs.
// An amount is computed again when an item it depends on changes; a whole
// buffer that is handed over keeps the amounts it has and computes only the
// empty ones, so an amount the operator typed over stays.
//
// Tax: a line's handling is its 1129 item (1 外税 added, 2 内税 included,
// 3 非課税, 4 免税, 5 対象外 none); where it is empty, the customer's
// iTkskNInt1 unless 6, else the product's iHnbjTaxKb, else 1. Its class is
// the line's 1012, else the slip's; a product with a class of its own (a
// reduced-rate product) takes that class while it is valid on the slip
// date and the day's reduced class otherwise. Rates are Tax.mTaxRate (a fraction)
// through TTaxMgr's percent.
// Tax rounding is the slip's 1053 (from the customer's iTaxHsShr), else the
// company's iTaxHsShr. By the slip's tax timing (20005, from the customer's
// iTaxKsnTmng); a kind without these items takes the partner's settings
// (the customer's, or the supplier's on the purchase side) at each
// computation:
//   1 per line     each line's tax rounded; the slip's tax is their sum
//   2 per slip     the lines' amounts summed per class, each sum taxed and
//                  rounded once
//   3 per invoice  tax added on top is left to the billing (2016 = 0, lines'
//                  2023 = 0); tax contained in included amounts per slip
// Lines always show their own tax (2023 added, 2024 contained) except added
// tax under timing 3.
//
// Totals: 2019 amounts with tax added, 2020 amounts with tax included, 2021
// amounts without tax (and advances), 2016 added tax, 2017 contained tax,
// 2018 tax lines, 2022 = 2019 + 2016 + 2020 + 2021 + 2018, 2028 = sum of
// the lines' gross profit, 2036 = the line count (the last line with a kind).
// Gross profit of a line = amount - contained tax - cost × quantity (the
// cost rounded as amounts are); discounts count in full, advances not.

#include "platform/managers/SlipCodes.h"
#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"
#include "platform/text/CCheck.h"
#include "platform/text/CConvYmd.h"
#include "base/Cp932.h"

#include <QMap>

#include <array>

using namespace slip;

namespace
{

bool taxable(LineRole r)
{
    return r == LineRole::Product || r == LineRole::Return || r == LineRole::Discount
        || r == LineRole::TotalDiscount || r == LineRole::Other;
}

bool byQuantity(LineRole r)
{
    return r == LineRole::Product || r == LineRole::Return || r == LineRole::Other;
}

QString num(qint64 n)
{
    return QString::number(n);
}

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
// Facts of the slip

LineRole TSlipEngine::Impl::roleOf(int row) const
{
    const QString kindText = line(row, l.kind).trimmed();
    if (kindText.isEmpty())
        return LineRole::None;
    return k.roleOf(work(k.lineKindItem, kindText));
}

int TSlipEngine::Impl::lineCount() const
{
    if (l.kind < 0)
        return 0;
    // Read in place: the rules ask for the count many times a save.
    for (int row = k.maxLines - 1; row >= 0; --row) {
        const QString &kind = buf->at(k.lineSlot(row, l.kind));
        for (const QChar c : kind) {
            if (!c.isSpace())
                return row + 1;
        }
    }
    return 0;
}

bool TSlipEngine::Impl::redSlip() const
{
    return h.akaden >= 0 && work(k.items.akaden, head(h.akaden)) == 2;
}

int TSlipEngine::Impl::slipDate() const
{
    const int d = headInt(h.date);
    if (d != 0)
        return d;
    return today != 0 ? today : CConvYmd::GetNowDate();
}

slipmath::Rounding TSlipEngine::Impl::amountRounding() const
{
    return slipmath::fromCode(company.amountRounding);
}

// A kind without its own timing or rounding item (orders, estimates,
// purchases) takes the partner's settings, as a sales slip's items are
// filled from them; the company's only where the partner gives none.
std::pair<int, int> TSlipEngine::Impl::partnerTax()
{
    Customer c;
    if (h.customer >= 0 && currentCustomer(&c) && c.found)
        return { c.taxTiming, c.taxRounding };
    return { company.taxTiming, company.taxRounding };
}

slipmath::Rounding TSlipEngine::Impl::taxRounding()
{
    int c = h.taxRounding >= 0 ? headInt(h.taxRounding) : partnerTax().second;
    if (c < 1 || c > 3)
        c = company.taxRounding;
    return slipmath::fromCode(c);
}

int TSlipEngine::Impl::taxTiming()
{
    int t = h.taxTiming >= 0 ? headInt(h.taxTiming) : partnerTax().first;
    if (t < 1 || t > 3)
        t = company.taxTiming;
    return t >= 1 && t <= 3 ? t : 2;
}

bool TSlipEngine::Impl::currentCustomer(Customer *out)
{
    return customer(head(h.customer).trimmed(), out);
}

bool TSlipEngine::Impl::billingCustomer(Customer *out)
{
    const QString code = head(h.billing).trimmed();
    return customer(code.isEmpty() ? head(h.customer).trimmed() : code, out);
}

int TSlipEngine::Impl::defaultTaxKb(const Product *p)
{
    Customer c;
    // A failed read leaves dbError set, which fails the whole call (DoProc);
    // the default below is never taken for a customer that could not be read.
    (void)currentCustomer(&c);
    if (c.found && c.taxKb >= 1 && c.taxKb <= 5)
        return c.taxKb;
    if (p && p->found && p->taxKb >= 1 && p->taxKb <= 5)
        return p->taxKb;
    return 1;
}

int TSlipEngine::Impl::headClass() const
{
    const int c = headInt(h.taxClass);
    return c != 0 ? c : standardClass(slipDate());
}

LineTax TSlipEngine::Impl::lineTax(int row)
{
    LineTax t;
    const LineRole role = roleOf(row);
    if (role == LineRole::Advance) {
        t.handling = 5;
    } else if (taxable(role)) {
        const QString kb = line(row, l.taxKb).trimmed();
        if (!kb.isEmpty()) {
            t.handling = work(1129, kb);
        } else {
            // As in defaultTaxKb: a failed read (null) fails the call through dbError.
            t.handling = defaultTaxKb(productOf(line(row, l.product).trimmed()));
        }
        const int cls = lineInt(row, l.taxClass);
        t.taxClass = cls != 0 ? cls : headClass();
        if (const StTAX *r = taxRow(t.taxClass))
            t.rate = r->mTaxRatePct;
    }
    return t;
}

// ---------------------------------------------------------------------------
// Line and slip amounts

// Quantities and packs of returns, and discount amounts, carry the sign
// opposite to the slip's (below zero on a normal slip, above on a red one).
void TSlipEngine::Impl::applySign(int row, LineRole role)
{
    const bool wantNegative = !redSlip();
    auto fix = [&](int pos) {
        const QString t = line(row, pos);
        if (t.trimmed().isEmpty())
            return;
        const _CDecimal v = slipmath::value(t);
        if (v.isZero())
            return;
        if ((v < _CDecimal()) != wantNegative)
            setLine(row, pos, slipmath::text(v * -1));
    };
    if (role == LineRole::Return) {
        fix(l.packs);
        fix(l.qty);
    } else if (role == LineRole::Discount || role == LineRole::TotalDiscount) {
        fix(l.amount);
    }
}

// changedCode: the item code that changed, 0 for the whole line, -1 when
// the whole buffer was handed over (amounts are then only filled in).
void TSlipEngine::Impl::recalcLine(int row, int changedCode)
{
    const LineRole role = roleOf(row);
    if (role == LineRole::None)
        return;
    setLine(row, l.no, num(row + 1));
    if (role == LineRole::Comment) {
        for (int pos : { l.tax2023, l.tax2024, l.tax2025, l.amount, l.margin }) {
            if (pos >= 0 && !line(row, pos).isEmpty())
                setLine(row, pos, QString(QLatin1String("")));
        }
        return;
    }
    if (role == LineRole::TaxLine) {
        for (int pos : { l.tax2023, l.tax2024, l.margin }) {
            if (pos >= 0 && !line(row, pos).isEmpty())
                setLine(row, pos, QString(QLatin1String("")));
        }
        return;
    }
    if (role == LineRole::Payment) {
        if (rules.paymentRole(work(k.lineKindItem, line(row, l.kind))) != PaymentRole::Bill) {
            for (int pos : { l.billDue, l.billNo }) {
                if (pos >= 0 && !line(row, pos).isEmpty())
                    setLine(row, pos, QString(QLatin1String("")));
            }
        }
        return;
    }
    applySign(row, role);

    if ((changedCode == 1086 || changedCode == 1028) && l.packs >= 0 && l.perPack >= 0) {
        const _CDecimal packs = lineValue(row, l.packs);
        const _CDecimal perPack = lineValue(row, l.perPack);
        if (!packs.isZero() && !perPack.isZero()) {
            setLine(row, l.qty,
                slipmath::text(slipmath::round(
                    packs * perPack, decimals(1087), slipmath::fromCode(company.qtyRounding))));
        }
    } else if (changedCode == 1087 && l.packs >= 0 && l.perPack >= 0) {
        const _CDecimal perPack = lineValue(row, l.perPack);
        if (!perPack.isZero()) {
            QString packs;
            if (!line(row, l.qty).trimmed().isEmpty()) {
                packs = slipmath::text(slipmath::round(
                    lineValue(row, l.qty) / perPack, decimals(1086), slipmath::Rounding::Down));
            }
            setLine(row, l.packs, packs);
        }
    }

    if (l.open >= 0) {
        setLine(row, l.open,
            slipmath::text(rules.openQuantity(role, lineValue(row, l.qty), lineValue(row, l.delivered))));
    }

    if (byQuantity(role) && l.amount >= 0) {
        static const int kAmountInputs[] = { 1086, 1028, 1087, 1088, 0, 1013 };
        bool recompute = changedCode == -1 ? line(row, l.amount).trimmed().isEmpty() : false;
        for (int c : kAmountInputs)
            recompute = recompute || changedCode == c || (changedCode == k.lineKindItem);
        const bool hasQty = !line(row, l.qty).trimmed().isEmpty();
        const bool hasPrice = !line(row, l.price).trimmed().isEmpty();
        const bool inputs = role == LineRole::Other ? (hasQty && hasPrice) : (hasQty || hasPrice);
        if (recompute && inputs) {
            const _CDecimal amount = slipmath::round(
                lineValue(row, l.qty) * lineValue(row, l.price), decimals(2026), amountRounding());
            setLine(row, l.amount, slipmath::text(amount));
        }
    }

    const LineTax t = lineTax(row);
    const _CDecimal amount = lineValue(row, l.amount);
    _CDecimal added, contained;
    if (taxable(role)) {
        if (t.handling == 1 && taxTiming() != 3)
            added = slipmath::mulDiv(amount, t.rate, _CDecimal(100), decimals(2023), taxRounding());
        else if (t.handling == 2)
            contained
                = slipmath::mulDiv(amount, t.rate, _CDecimal(100) + t.rate, decimals(2024), taxRounding());
    }
    setLine(row, l.tax2023, slipmath::text(added));
    setLine(row, l.tax2024, slipmath::text(contained));

    _CDecimal profit;
    const _CDecimal net = amount - contained;
    if (byQuantity(role)) {
        const _CDecimal cost = slipmath::round(
            lineValue(row, l.cost) * lineValue(row, l.qty), decimals(2031), amountRounding());
        profit = slipmath::round(net - cost, decimals(2031), amountRounding());
    } else if (role == LineRole::Discount || role == LineRole::TotalDiscount) {
        profit = slipmath::round(net, decimals(2031), amountRounding());
    }
    setLine(row, l.margin, slipmath::text(profit));
}

void TSlipEngine::Impl::recalcTotals()
{
    const int count = lineCount();
    _CDecimal added, contained, exempt, taxLines, profit, addedTax, containedTax;
    QMap<int, _CDecimal> addedByClass, containedByClass;
    for (int row = 0; row < count; ++row) {
        const LineRole role = roleOf(row);
        if (role == LineRole::None || role == LineRole::Comment)
            continue;
        if (role == LineRole::TaxLine) {
            taxLines += lineValue(row, l.tax2025);
            continue;
        }
        const _CDecimal amount = lineValue(row, l.amount);
        const LineTax t = lineTax(row);
        if (taxable(role) && t.handling == 1) {
            added += amount;
            addedByClass[t.taxClass] += amount;
            addedTax += lineValue(row, l.tax2023);
        } else if (taxable(role) && t.handling == 2) {
            contained += amount;
            containedByClass[t.taxClass] += amount;
            containedTax += lineValue(row, l.tax2024);
        } else {
            exempt += amount;
        }
        profit += lineValue(row, l.margin);
    }
    const int timing = taxTiming();
    if (timing != 1) {
        addedTax = _CDecimal();
        containedTax = _CDecimal();
        for (auto it = addedByClass.constBegin(); timing == 2 && it != addedByClass.constEnd(); ++it) {
            const StTAX *r = taxRow(it.key());
            if (r)
                addedTax += slipmath::mulDiv(
                    it.value(), r->mTaxRatePct, _CDecimal(100), decimals(2016), taxRounding());
        }
        for (auto it = containedByClass.constBegin(); it != containedByClass.constEnd(); ++it) {
            const StTAX *r = taxRow(it.key());
            if (r) {
                containedTax += slipmath::mulDiv(it.value(), r->mTaxRatePct, _CDecimal(100) + r->mTaxRatePct,
                    decimals(2017), taxRounding());
            }
        }
    }
    setHead(h.t2016, slipmath::text(addedTax));
    setHead(h.t2017, slipmath::text(containedTax));
    setHead(h.t2018, slipmath::text(taxLines));
    setHead(h.t2019, slipmath::text(added));
    setHead(h.t2020, slipmath::text(contained));
    setHead(h.t2021, slipmath::text(exempt));
    setHead(h.t2022, slipmath::text(added + addedTax + contained + exempt + taxLines));
    setHead(h.t2028, slipmath::text(profit));
    setHead(h.t2036, num(count));
    if (h.t2037 >= 0 && head(h.t2037).trimmed().isEmpty())
        setHead(h.t2037, QStringLiteral("0"));
}

void TSlipEngine::Impl::recalcAll()
{
    if (h.taxClass >= 0 && headInt(h.taxClass) == 0) {
        const int cls = standardClass(slipDate());
        if (cls != 0)
            setHead(h.taxClass, num(cls));
    }
    if (h.billing >= 0 && head(h.billing).trimmed().isEmpty() && !head(h.customer).trimmed().isEmpty()) {
        Customer c, b;
        if (currentCustomer(&c) && c.found && customerByEdp(c.billingEdp, &b)) {
            const Customer &bill = b.found ? b : c;
            setHead(h.billing, bill.code);
            if (head(h.billingName).trimmed().isEmpty())
                setHead(h.billingName, bill.name);
        }
    }
    const int count = lineCount();
    for (int row = 0; row < count; ++row)
        recalcLine(row, -1);
    recalcTotals();
}

// ---------------------------------------------------------------------------
// Defaults from the masters

// Billing day (2008) by the billing customer's closing group: ad hoc (0) the
// slip date, 1 to 30 the next closing day on or after the slip date (the
// month end when the month is shorter), 31 the month end; 2010 says ad hoc.
// Collection day (20010) by iKshShmkrKb: 1 the billing day plus the days,
// 2 the day iKshYoteiDay (31 = month end) iKshYoteiTsk months on, otherwise
// the billing day. A cash slip has neither.
void TSlipEngine::Impl::setBillingDates()
{
    if (h.billingDay < 0)
        return;
    const QString empty(QLatin1String(""));
    if (work(k.items.trKind, head(h.trKind)) == 1) {
        setHead(h.billingDay, empty);
        setHead(h.adHoc, empty);
        setHead(h.collectDay, empty);
        return;
    }
    Customer b;
    if (!billingCustomer(&b) || !b.found)
        return;
    const int date = slipDate();
    const QDate d = CConvYmd::ToDate(date);
    if (!d.isValid())
        return;
    int billDay = date;
    if (b.closing >= 31) {
        billDay = CConvYmd::MonthEnd(date);
    } else if (b.closing > 0) {
        QDate m(d.year(), d.month(), 1);
        if (d.day() > b.closing)
            m = m.addMonths(1);
        billDay = CConvYmd::FromDate(QDate(m.year(), m.month(), qMin(b.closing, m.daysInMonth())));
    }
    setHead(h.billingDay, num(billDay));
    setHead(h.adHoc, b.closing == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    int collect = billDay;
    if (b.collectKb == 1) {
        collect = CConvYmd::AddDays(billDay, b.collectDays);
    } else if (b.collectKb == 2) {
        const QDate bd = CConvYmd::ToDate(billDay);
        const QDate m = QDate(bd.year(), bd.month(), 1).addMonths(b.collectMonth);
        const int day = b.collectDay <= 0 || b.collectDay >= m.daysInMonth() ? m.daysInMonth() : b.collectDay;
        collect = CConvYmd::FromDate(QDate(m.year(), m.month(), day));
    }
    setHead(h.collectDay, num(collect));
}

bool TSlipEngine::Impl::fillCustomer(const Customer &c, bool copy)
{
    auto put = [&](int pos, const QString &v) {
        if (pos < 0 || (copy && !head(pos).trimmed().isEmpty()))
            return;
        setHead(pos, v);
    };
    setHead(h.customer, c.code);
    put(h.customerName, c.name);
    put(h.honorific, c.honorific);
    put(h.taxTiming, num(c.taxTiming));
    put(h.taxRounding, num(c.taxRounding));
    if (h.staff >= 0 && head(h.staff).trimmed().isEmpty() && c.staffEdp != 0) {
        QString code;
        if (!codeOf(*headMaster(h.staff), c.staffEdp, &code))
            return false;
        setHead(h.staff, code);
    }
    Customer b;
    if (!customerByEdp(c.billingEdp, &b))
        return false;
    const Customer &bill = b.found ? b : c;
    put(h.billing, bill.code);
    put(h.billingName, bill.name);
    if (!copy && h.trKind >= 0) {
        const int w = c.sellKind == 1 ? 1 : 2;
        setHead(h.trKind, num(valueOfWork(k.items.trKind, w)));
        setHead(h.sellKind, num(valueOfWork(k.items.sellKind, w)));
    }
    setBillingDates();
    return true;
}

// The unit price of a product for the customer: a customer-specific price,
// else the standard retail price times a customer rate (掛率, the
// customer-and-product rate before the customer's own; price decimals and
// rounding), else the customer's price rank 1 to 4 (tax-included price for
// a line with tax included), else price 1.
_CDecimal TSlipEngine::Impl::unitPrice(const Product &p, const Customer &c, bool included, int taxClass)
{
    _CDecimal special, rate;
    // A consumer has no prices of its own (its number is no customer's).
    if (c.found && !consumers && !specialPrice(c.edp, p.edp, &special, &rate))
        return _CDecimal();
    if (!special.isZero())
        return special;
    if (rate.isZero())
        rate = c.priceRate;
    if (!rate.isZero() && !p.retail.isZero()) {
        return slipmath::mulDiv(
            p.retail, rate, _CDecimal(100), decimals(1088), slipmath::fromCode(company.priceRounding));
    }
    const int rank = c.priceKb >= 1 && c.priceKb <= 4 ? c.priceKb : 1;
    _CDecimal price = included ? p.incl[rank] : p.excl[rank];
    if (price.isZero())
        price = included ? p.incl[1] : p.excl[1];
    if (price.isZero() && included) {
        const StTAX *r = taxRow(taxClass);
        const _CDecimal pct = r ? r->mTaxRatePct : _CDecimal();
        price = slipmath::mulDiv(p.excl[rank].isZero() ? p.excl[1] : p.excl[rank], _CDecimal(100) + pct,
            _CDecimal(100), decimals(1088), slipmath::fromCode(company.priceRounding));
    }
    return price;
}

bool TSlipEngine::Impl::fillProduct(int row, const Product &p, bool copy)
{
    auto put = [&](int pos, const QString &v) {
        if (pos < 0 || (copy && !line(row, pos).trimmed().isEmpty()))
            return;
        setLine(row, pos, v);
    };
    const QString empty(QLatin1String(""));
    setLine(row, l.product, p.code);
    put(l.productName, p.name);
    put(l.unit, p.unit);
    put(l.perPack, p.perPack != 0 ? num(p.perPack) : empty);
    put(l.formula, p.formula != 0 ? num(p.formula) : empty);
    if (l.warehouse >= 0 && line(row, l.warehouse).trimmed().isEmpty() && p.warehouseEdp != 0) {
        QString code;
        if (!codeOf(*lineMaster(l.warehouse), p.warehouseEdp, &code))
            return false;
        setLine(row, l.warehouse, code);
    }
    const int kb = defaultTaxKb(&p);
    put(l.taxKb, num(valueOfWork(1129, kb)));
    const int cls = classFor(slipDate(), p.taxClass);
    put(l.taxClass, num(cls != 0 ? cls : headClass()));
    Customer c;
    if (!currentCustomer(&c))
        return false;
    const int effectiveKb = work(1129, line(row, l.taxKb));
    const _CDecimal price = unitPrice(p, c, effectiveKb == 2, lineInt(row, l.taxClass));
    put(l.price, slipmath::text(price));
    put(l.cost, slipmath::text(p.cost));
    return true;
}

// Defaults of a line whose kind was set: the slip's tax class; a discount
// the class and handling of the product line above; a total discount and
// other sales the customer's handling (1 when it follows the product); an
// advance no tax. Product lines take theirs with the product, except a
// customer's own handling, which they take at once.
void TSlipEngine::Impl::lineDefaults(int row, LineRole role)
{
    if (l.taxClass >= 0 && line(row, l.taxClass).trimmed().isEmpty() && taxable(role))
        setLine(row, l.taxClass, num(headClass()));
    if (l.taxKb < 0 || !line(row, l.taxKb).trimmed().isEmpty())
        return;
    Customer c;
    (void)currentCustomer(&c);
    const bool customerKb = c.found && c.taxKb >= 1 && c.taxKb <= 5;
    switch (role) {
    case LineRole::Discount:
        for (int r = row - 1; r >= 0; --r) {
            const LineRole above = roleOf(r);
            if (above == LineRole::Product || above == LineRole::Return) {
                const LineTax t = lineTax(r);
                setLine(row, l.taxKb, num(valueOfWork(1129, t.handling)));
                setLine(row, l.taxClass, num(t.taxClass));
                return;
            }
        }
        setLine(row, l.taxKb, num(valueOfWork(1129, customerKb ? c.taxKb : 1)));
        break;
    case LineRole::TotalDiscount:
    case LineRole::Other:
        setLine(row, l.taxKb, num(valueOfWork(1129, customerKb ? c.taxKb : 1)));
        break;
    case LineRole::Advance:
        setLine(row, l.taxKb, num(valueOfWork(1129, 5)));
        break;
    case LineRole::Product:
    case LineRole::Return:
        if (customerKb)
            setLine(row, l.taxKb, num(valueOfWork(1129, c.taxKb)));
        break;
    default:
        break;
    }
}

// A new slip date: the slip's class and the lines' classes that are not
// valid on it follow the day; billing days follow the date.
bool TSlipEngine::Impl::onDateChanged()
{
    const int date = slipDate();
    if (h.taxClass >= 0 && !classValidOn(headInt(h.taxClass), date)) {
        const int cls = standardClass(date);
        if (cls != 0)
            setHead(h.taxClass, num(cls));
    }
    for (int row = 0; row < lineCount(); ++row) {
        if (!taxable(roleOf(row)))
            continue;
        const int cls = lineInt(row, l.taxClass);
        if (cls == 0 || classValidOn(cls, date))
            continue;
        Product p;
        if (!product(line(row, l.product).trimmed(), &p))
            return false;
        const int productClass = classFor(date, p.taxClass);
        setLine(row, l.taxClass, num(productClass != 0 ? productClass : headClass()));
    }
    setBillingDates();
    return true;
}

// ---------------------------------------------------------------------------
// Items

bool TSlipEngine::Impl::setHeadItem(int pos, bool copy, bool isNew)
{
    if (pos < 0 || pos >= k.headCount) {
        recalcAll();
        return true;
    }
    const QString text = head(pos).trimmed();
    auto formatted = [&](int kind) {
        QString f;
        (void)slipcode::format(kind, text, &f);
        setHead(pos, f);
        return f;
    };
    if (pos == h.customer) {
        if (text.isEmpty()) {
            setHead(h.customerName, QString(QLatin1String("")));
        } else {
            Customer c;
            if (!customer(formatted(customerRef ? customerRef->codeKind : 13), &c))
                return false;
            if (!c.found) {
                addMsg(0, pos, customerMissing(), true);
                return true;
            }
            if (!fillCustomer(c, copy))
                return false;
            // The lines' tax handling follows the new customer.
            if (!copy && c.taxKb >= 1 && c.taxKb <= 5) {
                for (int row = 0; row < lineCount(); ++row) {
                    const LineRole r = roleOf(row);
                    if (r == LineRole::Product || r == LineRole::Return)
                        setLine(row, l.taxKb, num(valueOfWork(1129, c.taxKb)));
                }
            }
            if (c.caution == 1)
                addMsg(0, pos, "W_BLACK_WARNING", false);
        }
    } else if (pos == h.billing) {
        if (!text.isEmpty()) {
            Customer b;
            if (!customer(formatted(13), &b))
                return false;
            if (!b.found) {
                addMsg(0, pos, "E_SKYSK_NOTFOUND", true);
                return true;
            }
            setHead(h.billing, b.code);
            if (!copy || head(h.billingName).trimmed().isEmpty())
                setHead(h.billingName, b.name);
            setBillingDates();
        }
    } else if (pos == h.date) {
        if (!(dateOptional && text.isEmpty()) && !CCheck::CheckDate(text.toInt())) {
            addMsg(0, pos, "E_DATE_INVALID", true);
            return true;
        }
        if (!onDateChanged())
            return false;
    } else if (pos == h.billingDay || pos == h.shipDay || pos == h.collectDay || pos == h.invoiceDay) {
        if (!text.isEmpty() && text != QLatin1StringView("0") && !CCheck::CheckDate(text.toInt())) {
            addMsg(0, pos, "E_DATE_INVALID", true);
            return true;
        }
    } else if (pos == h.trKind) {
        if (!text.isEmpty() && !isClass(k.items.trKind, text)) {
            addMsg(0, pos, "E_KUBUN_INVALID", true);
            return true;
        }
        if (!copy && h.sellKind >= 0)
            setHead(h.sellKind, num(valueOfWork(k.items.sellKind, work(k.items.trKind, text))));
        setBillingDates();
    } else if (pos == h.taxClass) {
        if (!text.isEmpty() && text != QLatin1StringView("0") && !taxRow(text.toInt())) {
            addMsg(0, pos, "E_TAXRATE_INVALID", true);
            return true;
        }
        // Lines without a class of their own product follow the slip's class.
        for (int row = 0; row < lineCount(); ++row) {
            if (!taxable(roleOf(row)))
                continue;
            Product p;
            if (!product(line(row, l.product).trimmed(), &p))
                return false;
            if (!p.found || p.taxClass == 0)
                setLine(row, l.taxClass, num(headClass()));
        }
    } else if (pos == h.no) {
        const QString number = formatted(13);
        if (!number.isEmpty() && !company.allowReuse) {
            bool taken = false;
            if (!numberTaken(number, isNew ? 0 : head(h.edp).trimmed().toLongLong(), &taken))
                return false;
            if (taken) {
                addMsg(0, pos, "E_DNPYNO_DUPLICATE", true);
                return true;
            }
        }
    } else if (const MasterRef *ref = headMaster(pos)) {
        if (!text.isEmpty()) {
            const char *missing = namedMissing(*ref);
            Named n;
            if (!named(*ref, formatted(ref->codeKind), &n))
                return false;
            if (!n.found) {
                addMsg(0, pos, missing, true);
                return true;
            }
            if (pos == h.shipTo && (!copy || head(h.shipToName).trimmed().isEmpty()))
                setHead(h.shipToName, n.name);
        }
    }
    recalcAll();
    if (!isNew) {
        bool billed = false;
        if (!billedState(false, &billed))
            return false;
        if (billed)
            addMsg(0, -1, "W_CHANGE_SEIKYUJYOUTAI", false);
    }
    return true;
}

bool TSlipEngine::Impl::setLineItem(int row, int pos, bool copy, bool isNew)
{
    if (pos < 0) {
        recalcLine(row, 0);
        recalcTotals();
        return true;
    }
    const QString text = line(row, pos).trimmed();
    const int code = k.lineCodes[pos];
    if (pos == l.kind) {
        if (text.isEmpty() || text == QLatin1StringView("0")) {
            // No kind: the line is gone.
            clearLine(row);
            recalcTotals();
            return true;
        }
        if (!isClass(k.lineKindItem, text) || work(k.lineKindItem, text) < 1) {
            addMsg(row + 1, pos, "E_KUBUN_INVALID", true);
            return true;
        }
        lineDefaults(row, roleOf(row));
    } else if (pos == l.product) {
        if (!text.isEmpty()) {
            QString code33;
            (void)slipcode::format(33, text, &code33);
            Product p;
            if (!product(code33, &p))
                return false;
            if (!p.found && freeProducts) {
                setLine(row, pos, text); // a free product text, kept as typed
            } else if (!p.found) {
                addMsg(row + 1, pos, "E_SHHN_NOTFOUND", true);
                return true;
            } else if (!fillProduct(row, p, copy)) {
                return false;
            }
        }
    } else if (pos == l.warehouse) {
        if (!text.isEmpty()) {
            QString code3;
            (void)slipcode::format(3, text, &code3);
            setLine(row, pos, code3);
            Named n;
            if (!named(*lineMaster(pos), code3, &n))
                return false;
            if (!n.found) {
                addMsg(row + 1, pos, "E_SOUKO_NOTFOUND", true);
                return true;
            }
        }
    } else if (pos == l.taxClass) {
        if (!text.isEmpty() && text != QLatin1StringView("0") && !taxRow(text.toInt())) {
            addMsg(row + 1, pos, "E_TAXRATE_INVALID", true);
            return true;
        }
    } else if (pos == l.billDue) {
        if (!text.isEmpty() && text != QLatin1StringView("0") && !CCheck::CheckDate(text.toInt())) {
            addMsg(row + 1, pos, "E_DATE_INVALID", true);
            return true;
        }
    } else if (pos == l.taxKb) {
        if (!text.isEmpty() && !isClass(1129, text)) {
            addMsg(row + 1, pos, "E_TAXKB_INVALID", true);
            return true;
        }
    } else {
        static const int kNumbers[] = { 1028, 1086, 1087, 1088, 10024, 2025, 2026, 1091, 1092, 1093 };
        for (int n : kNumbers) {
            _CDecimal v;
            if (code == n && !slipmath::parse(text, &v)) {
                addMsg(row + 1, pos, "E_NUMBER_INVALID", true);
                return true;
            }
        }
    }
    recalcLine(row, code);
    recalcTotals();
    if (!isNew) {
        bool billed = false;
        if (!billedState(false, &billed))
            return false;
        if (billed)
            addMsg(0, -1, "W_CHANGE_SEIKYUJYOUTAI", false);
    }
    return true;
}

bool TSlipEngine::Impl::newSlip()
{
    for (QString &s : *buf)
        s = QString();
    const int date = today != 0 ? today : CConvYmd::GetNowDate();
    setHead(h.edp, QStringLiteral("-1"));
    setHead(h.date, num(date));
    setHead(h.shipDay, num(date));
    const int w = company.dnpyKbn == 1 || company.dnpyKbn == 3 ? 1 : 2;
    setHead(h.trKind, num(valueOfWork(k.items.trKind, w)));
    setHead(h.sellKind, num(valueOfWork(k.items.sellKind, w)));
    setHead(h.taxTiming, num(company.taxTiming));
    setHead(h.taxRounding, num(company.taxRounding));
    setHead(h.akaden, num(valueOfWork(k.items.akaden, 1)));
    const int cls = standardClass(date);
    if (cls != 0)
        setHead(h.taxClass, num(cls));
    const int user = TDbRegistry::instance().login().userCode;
    setHead(h.updUser, num(user));

    // The number offered: the user's numbering setting (slot 2 of the
    // settings) "0" means numbers are typed by hand.
    previewNumber.clear();
    const slipcode::Counter *counter = slipcode::counterOf(k.settingsNo);
    if (counter && h.no >= 0 && offerNumber) {
        QSqlQuery &q = stmt(QStringLiteral(
            "SELECT cSttAtai FROM UserKinouStt WHERE iUserCd = ? AND iKinouSttNo = ? AND iSlotNo = 2"));
        if (!run(q, { user, k.settingsNo }))
            return false;
        const QString mode = q.next() ? q.value(0).toString().trimmed() : QString();
        q.finish();
        if (mode != QLatin1StringView("0")) {
            if (!slipcode::peekNumber(db, *counter, company.allowReuse, &previewNumber, &dbError))
                return false;
            setHead(h.no, previewNumber);
        }
    }
    recalcTotals();
    return true;
}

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
        if (!numberTaken(number, isNew ? 0 : head(h.edp).trimmed().toLongLong(), &taken))
            return false;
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
    for (int code : kLineNumberCodes) {
        const int pos = k.linePositionOf(code);
        if (pos < 0)
            continue;
        _CDecimal v;
        if (!slipmath::parse(line(row, pos), &v)) {
            addMsg(r, pos, "E_NUMBER_INVALID", true);
            continue;
        }
        const int dg = digits(code);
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
        QSqlQuery &q = stmt(
            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                .arg(issuedColumn.isEmpty() ? QStringLiteral("0") : issuedColumn, dayColumn, billingColumn,
                    QString::fromLatin1(k.headTable), QString::fromLatin1(k.keyColumn)));
        if (!run(q, { head(h.edp).trimmed().toLongLong() }))
            return false;
        if (q.next()) {
            if (q.value(0).toInt() == 1)
                *billed = true;
            if (q.value(1).toInt() != 0)
                checks.append({ q.value(2).toLongLong(), q.value(1).toInt() });
        }
        q.finish();
    }
    QSqlQuery &cut = stmt(QStringLiteral("SELECT 1 FROM SkySmkr WHERE iTkskEDPNo = ? AND iSkyshHkkDay >= ?"));
    for (const auto &c : std::as_const(checks)) {
        if (*billed)
            break;
        if (!run(cut, { c.first, c.second }))
            return false;
        *billed = cut.next();
        cut.finish();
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
