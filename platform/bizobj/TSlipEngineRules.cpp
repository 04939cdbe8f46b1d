// The rules of a slip: line amounts, tax and totals. Defaults and items
// are in TSlipEngineItems.cpp, checks in TSlipEngineChecks.cpp.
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


#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/text/CConvYmd.h"

#include <QMap>

using namespace slip;

namespace
{

bool byQuantity(LineRole r)
{
    return r == LineRole::Product || r == LineRole::Return || r == LineRole::Other;
}

} // namespace

// ---------------------------------------------------------------------------
// Facts of the slip

LineRole TSlipEngine::Impl::roleOf(int row) const
{
    if (l.kind < 0)
        return LineRole::None;
    // Read in place: the rules ask for the roles many times a save.
    const QString &kindText = buf->at(k.lineSlot(row, l.kind));
    bool ok = false;
    const int value = intOf(kindText, &ok);
    if (!ok && kindText.trimmed().isEmpty())
        return LineRole::None;
    return k.roleOf(ok ? workOf.value(pairKey(k.lineKindItem, value), 0) : 0);
}

int TSlipEngine::Impl::lineCount() const
{
    if (l.kind < 0)
        return 0;
    if (knownLineCount >= 0)
        return knownLineCount;
    // Read in place: the rules ask for the count many times a save.
    for (int row = k.maxLines - 1; row >= 0; --row) {
        const QString &kind = buf->at(k.lineSlot(row, l.kind));
        for (const QChar c : kind) {
            if (!c.isSpace())
                return knownLineCount = row + 1;
        }
    }
    return knownLineCount = 0;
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
    const Customer *c = h.customer >= 0 ? customerEntry(head(h.customer).trimmed()) : nullptr;
    if (c && c->found)
        return { c->taxTiming, c->taxRounding };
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
