// The slip engine: items: a new slip's defaults, what a changed header or
// line item fills in from the masters (customer, product, billing days)
// and what a new slip date changes.

#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/managers/SlipCodes.h"
#include "platform/db/TDbRegistry.h"
#include "platform/text/CCheck.h"
#include "platform/text/CConvYmd.h"

#include <algorithm>

using namespace slip;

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
    // A slip layout without a billing day gets none of the three items, even if it has a place for
    // a collection day.
    if (h.billingDay < 0)
        return;
    const QString empty(QLatin1String(""));
    // Cash is working number 1. The items are blanked rather than left alone, so a slip switched
    // from credit to cash keeps no dates from before.
    if (work(k.items.trKind, head(h.trKind)) == 1) {
        setHead(h.billingDay, empty);
        setHead(h.adHoc, empty);
        setHead(h.collectDay, empty);
        return;
    }
    Customer b;
    // With no billing customer found, or a slip date that is no real day, the dates already on the
    // slip stay as they are.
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
        // Counting from the first of the month keeps addMonths from clipping a long day. With
        // closing 20, 20250120 bills on 20250120, while 20250121 moves to 20250220. With closing
        // 30, 20250131 is past the closing day, so it moves to February and is cut to 20250228.
        QDate m(d.year(), d.month(), 1);
        if (d.day() > b.closing)
            m = m.addMonths(1);
        billDay = CConvYmd::FromDate(QDate(m.year(), m.month(), qMin(b.closing, m.daysInMonth())));
    }
    setHead(h.billingDay, num(billDay));
    setHead(h.adHoc, b.closing == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    // Collection counts from the billing day, not from the slip date. With kind 1 and 30 days,
    // billing on 20250120 gives 20250219.
    int collect = billDay;
    if (b.collectKb == 1) {
        collect = CConvYmd::AddDays(billDay, b.collectDays);
    } else if (b.collectKb == 2) {
        const QDate bd = CConvYmd::ToDate(billDay);
        const QDate m = QDate(bd.year(), bd.month(), 1).addMonths(b.collectMonth);
        // Zero, a negative day or a day beyond the month's length all mean the month end. Billing
        // on 20250131 with one month and day 31 gives 20250228.
        const int day = b.collectDay <= 0 || b.collectDay >= m.daysInMonth() ? m.daysInMonth() : b.collectDay;
        collect = CConvYmd::FromDate(QDate(m.year(), m.month(), day));
    }
    setHead(h.collectDay, num(collect));
}

bool TSlipEngine::Impl::fillCustomer(const Customer &c, bool copy)
{
    // Writes an item only if the slip has it. In copy mode, text that came with the copy wins and
    // only blanks are filled.
    auto put = [&](int pos, const QString &v) {
        if (pos < 0 || (copy && !head(pos).trimmed().isEmpty()))
            return;
        setHead(pos, v);
    };
    // Written in copy mode too, so the item holds the master's own form of the code.
    setHead(h.customer, c.code);
    put(h.customerName, c.name);
    put(h.honorific, c.honorific);
    put(h.taxTiming, num(c.taxTiming));
    put(h.taxRounding, num(c.taxRounding));
    // A staff member already entered survives a change of customer, in copy mode or not. The
    // customer record holds the internal number, so codeOf has to turn it into the code the item
    // shows.
    if (h.staff >= 0 && head(h.staff).trimmed().isEmpty() && c.staffEdp != 0) {
        QString code;
        if (!codeOf(*headMaster(h.staff), c.staffEdp, &code))
            return false;
        setHead(h.staff, code);
    }
    Customer b;
    if (!customerByEdp(c.billingEdp, &b))
        return false;
    // A customer whose billing customer is not found is billed itself.
    const Customer &bill = b.found ? b : c;
    put(h.billing, bill.code);
    put(h.billingName, bill.name);
    // Both kinds come from the same working number, so they agree: sell kind 1 gives 1, everything
    // else 2. valueOfWork turns that number into the value stored in each item. A copied slip
    // keeps its kinds.
    if (!copy && h.trKind >= 0) {
        const int w = c.sellKind == 1 ? 1 : 2;
        setHead(h.trKind, num(valueOfWork(k.items.trKind, w)));
        setHead(h.sellKind, num(valueOfWork(k.items.sellKind, w)));
    }
    // Has to follow the trade kind, which decides whether there are dates at all. The dates are
    // worked out again in copy mode too.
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
    // Zero stands for "not set" throughout this method, so each step falls through to the next
    // when its price or rate is zero.
    _CDecimal special, rate;
    // A consumer has no prices of its own (its number is no customer's).
    if (c.found && !consumers && !specialPrice(c.edp, p.edp, &special, &rate))
        return _CDecimal();
    if (!special.isZero())
        return special;
    if (rate.isZero())
        rate = c.priceRate;
    // A rate is a percentage of the retail price: retail 1000 at rate 80 gives 800. Without a
    // retail price the rate has no base, and the rank price below is used instead.
    if (!rate.isZero() && !p.retail.isZero()) {
        return slipmath::mulDiv(
            p.retail, rate, _CDecimal(100), decimals(1088), slipmath::fromCode(company.priceRounding));
    }
    // A rank outside 1 to 4 counts as 1, which also keeps the index into the price arrays in
    // range.
    const int rank = c.priceKb >= 1 && c.priceKb <= 4 ? c.priceKb : 1;
    _CDecimal price = included ? p.incl[rank] : p.excl[rank];
    if (price.isZero())
        price = included ? p.incl[1] : p.excl[1];
    // The product has no tax-included price, so one is made from the price without tax, of the
    // same rank if set, else price 1. At 10 percent, 1000 becomes 1000 * 110 / 100 = 1100. An
    // unknown tax class adds nothing.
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
    // Same rule as for the header: a copied line keeps what it has and only its blanks are filled.
    auto put = [&](int pos, const QString &v) {
        if (pos < 0 || (copy && !line(row, pos).trimmed().isEmpty()))
            return;
        setLine(row, pos, v);
    };
    const QString empty(QLatin1String(""));
    setLine(row, l.product, p.code);
    put(l.productName, p.name);
    put(l.unit, p.unit);
    // A zero in the master leaves the item blank instead of showing "0"; the formula below works
    // the same way.
    put(l.perPack, p.perPack != 0 ? num(p.perPack) : empty);
    put(l.formula, p.formula != 0 ? num(p.formula) : empty);
    // Only a blank warehouse takes the product's default, so one picked earlier stays when the
    // product changes.
    if (l.warehouse >= 0 && line(row, l.warehouse).trimmed().isEmpty() && p.warehouseEdp != 0) {
        QString code;
        if (!codeOf(*lineMaster(l.warehouse), p.warehouseEdp, &code))
            return false;
        setLine(row, l.warehouse, code);
    }
    const int kb = defaultTaxKb(&p);
    put(l.taxKb, num(valueOfWork(1129, kb)));
    // The product's class is resolved for the slip date. When that gives 0, the line takes the
    // slip's class.
    const int cls = classFor(slipDate(), p.taxClass);
    put(l.taxClass, num(cls != 0 ? cls : headClass()));
    Customer c;
    if (!currentCustomer(&c))
        return false;
    // Handling and class are read back from the line instead of using kb and cls, because in copy
    // mode the line may have kept its own values. Handling 2 asks for the price with tax included,
    // so both must be set before the price is looked up.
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
    // A handling already on the line is never overwritten here.
    if (l.taxKb < 0 || !line(row, l.taxKb).trimmed().isEmpty())
        return;
    // The result is ignored on purpose: the customer's handling counts only if the customer was
    // found and the handling is 1 to 5; otherwise the defaults below apply.
    Customer c;
    (void)currentCustomer(&c);
    const bool customerKb = c.found && c.taxKb >= 1 && c.taxKb <= 5;
    switch (role) {
    case LineRole::Discount:
        // Searches upwards for the nearest product or return line, passing over other kinds: a
        // discount on row 3 with another discount on row 2 and a product on row 1 follows row 1.
        // The class taken from there replaces the slip's class set at the top of this method.
        for (int r = row - 1; r >= 0; --r) {
            const LineRole above = roleOf(r);
            if (above == LineRole::Product || above == LineRole::Return) {
                const LineTax t = lineTax(r);
                setLine(row, l.taxKb, num(valueOfWork(1129, t.handling)));
                setLine(row, l.taxClass, num(t.taxClass));
                return;
            }
        }
        // No product line stands above, so the discount is treated like a total discount.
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
        // Without a handling of the customer's own the item stays blank here, and fillProduct
        // fills it once the product is known.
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
    // A class still valid on the new day is kept, even if it is not the standard one. If the day
    // has no standard class, the old one stays.
    if (h.taxClass >= 0 && !classValidOn(headInt(h.taxClass), date)) {
        const int cls = standardClass(date);
        if (cls != 0)
            setHead(h.taxClass, num(cls));
    }
    for (int row = 0; row < lineCount(); ++row) {
        if (!taxable(roleOf(row)))
            continue;
        const int cls = lineInt(row, l.taxClass);
        // Lines with no class yet are left blank, and a class valid on the day is not touched.
        if (cls == 0 || classValidOn(cls, date))
            continue;
        Product p;
        if (!product(line(row, l.product).trimmed(), &p))
            return false;
        // The product is read again because its class may map to a different one on the new day.
        // The slip's class is the fallback, which is why the header is brought up to date before
        // the lines.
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
    // A position outside the header means "recalculate only". In this method and setLineItem,
    // false means a lookup failed, while a wrong entry adds a message and returns true before
    // anything is recalculated.
    if (pos < 0 || pos >= k.headCount) {
        recalcAll();
        return true;
    }
    const QString text = head(pos).trimmed();
    // Puts the formatted code back into the item before the lookup, so the item shows that form
    // even when no master record is found.
    auto formatted = [&](int kind) {
        QString f;
        (void)slipcode::format(kind, text, &f);
        setHead(pos, f);
        return f;
    };
    if (pos == h.customer) {
        // Clearing the customer blanks only the name; billing, staff and tax items keep their
        // values.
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
                // Unlike the defaults in lineDefaults, this replaces a handling already on the
                // line, but only on product and return lines. Discounts and other lines keep
                // theirs.
                for (int row = 0; row < lineCount(); ++row) {
                    const LineRole r = roleOf(row);
                    if (r == LineRole::Product || r == LineRole::Return)
                        setLine(row, l.taxKb, num(valueOfWork(1129, c.taxKb)));
                }
            }
            // This is a warning, not an error: the customer has already been filled in and the
            // recalculation below still runs.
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
            // The closing group and collection terms belong to the billing customer, so the dates
            // change with it.
            setBillingDates();
        }
    } else if (pos == h.date) {
        // A blank date passes only where the slip allows it; anything else must be a real date
        // before the classes and billing days are derived from it.
        if (!(dateOptional && text.isEmpty()) && !CCheck::CheckDate(text.toInt())) {
            addMsg(0, pos, "E_DATE_INVALID", true);
            return true;
        }
        if (!onDateChanged())
            return false;
    } else if (pos == h.billingDay || pos == h.shipDay || pos == h.collectDay || pos == h.invoiceDay) {
        // "0" counts as no date, just like a blank. These days are only checked, and nothing else
        // is derived from them.
        if (!text.isEmpty() && text != QLatin1StringView("0") && !CCheck::CheckDate(text.toInt())) {
            addMsg(0, pos, "E_DATE_INVALID", true);
            return true;
        }
    } else if (pos == h.trKind) {
        if (!text.isEmpty() && !isClass(k.items.trKind, text)) {
            addMsg(0, pos, "E_KUBUN_INVALID", true);
            return true;
        }
        // The sell kind follows through the working number, since the two items may store
        // different values for the same meaning. A copied slip keeps its own.
        if (!copy && h.sellKind >= 0)
            setHead(h.sellKind, num(valueOfWork(k.items.sellKind, work(k.items.trKind, text))));
        // A change to cash blanks the billing items, and a change away from cash works them out
        // again.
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
        // Where the company allows numbers to be used again, duplicates are not looked for.
        // Otherwise an existing slip passes its own internal number along with the number to
        // check, and a new slip passes 0.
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
        // Handles the remaining header items that have a master. Customer and billing customer are
        // caught by earlier branches because they fill in more than a name.
        if (!text.isEmpty()) {
            const char *missing = namedMissing(*ref);
            Named n;
            if (!named(*ref, formatted(ref->codeKind), &n))
                return false;
            if (!n.found) {
                addMsg(0, pos, missing, true);
                return true;
            }
            // The ship-to is the one item in this branch that also brings its name along; a name
            // already on a copied slip stays.
            if (pos == h.shipTo && (!copy || head(h.shipToName).trimmed().isEmpty()))
                setHead(h.shipToName, n.name);
        }
    }
    recalcAll();
    if (!isNew) {
        // Only a slip that already exists is asked for its billed state. The message is a warning
        // on the slip as a whole, so the change itself stands.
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
    // A negative position recalculates this line and the totals without checking any item.
    if (pos < 0) {
        recalcLine(row, 0);
        recalcTotals();
        return true;
    }
    const QString text = line(row, pos).trimmed();
    // The position indexes lineCodes directly, so a caller must pass one that exists in the line
    // layout.
    const int code = k.lineCodes[pos];
    if (pos == l.kind) {
        if (text.isEmpty() || text == QLatin1StringView("0")) {
            // No kind: the line is gone.
            clearLine(row);
            recalcTotals();
            return true;
        }
        // The value must belong to the kind item and also have a working number of at least 1, so
        // a listed value that maps to 0 is refused.
        if (!isClass(k.lineKindItem, text) || work(k.lineKindItem, text) < 1) {
            addMsg(row + 1, pos, "E_KUBUN_INVALID", true);
            return true;
        }
        lineDefaults(row, roleOf(row));
    } else if (pos == l.product) {
        if (!text.isEmpty()) {
            // The formatted code is used only for the lookup. The line gets the master's code
            // through fillProduct when the product exists, and keeps the typed text when it does
            // not.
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
            // Written before the lookup, so the formatted code stays on the line even when the
            // warehouse is not found.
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
        // Items that must hold a number are recognised by item code, not by position, so the check
        // works for any line layout. Items outside this list are accepted as typed.
        static const int kNumbers[] = { 1028, 1086, 1087, 1088, 10024, 2025, 2026, 1091, 1092, 1093 };
        for (int n : kNumbers) {
            _CDecimal v;
            if (code == n && !slipmath::parse(text, &v)) {
                addMsg(row + 1, pos, "E_NUMBER_INVALID", true);
                return true;
            }
        }
    }
    // The item code tells recalcLine which item was changed. Totals come second because they
    // depend on the recalculated line.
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
    // The head and the rows that can hold text: every slot unless the caller
    // named its rows.
    const int rows = rowsWritten < 0 ? k.maxLines : std::min(k.maxLines, std::max(rowsWritten, rowsTouched));
    // The first slot of the row after the last used one marks the end, so the header and the used
    // rows are covered in one run.
    const qsizetype used = rowsWritten < 0 ? buf->size() : std::min(buf->size(), qsizetype(k.lineSlot(rows, 0)));
    QString *slots = buf->data();
    for (qsizetype i = 0; i < used; ++i) {
        // Slots that are already null are skipped, which saves writing to a mostly empty buffer.
        if (!slots[i].isNull())
            slots[i] = QString();
    }
    // Reset only after clearing, because the row counts above decide how much is cleared.
    rowsWritten = -1;
    rowsTouched = 0;
    knownLineCount = -1;
    const int date = today != 0 ? today : CConvYmd::GetNowDate();
    setHead(h.edp, QStringLiteral("-1"));
    setHead(h.date, num(date));
    setHead(h.shipDay, num(date));
    // Slip kinds 1 and 3 of the company start with working number 1 (cash), the others with 2.
    // Trade kind and sell kind get the same number so that they agree.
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
    // A number is offered only if the slip type has a counter, the layout has a number item and
    // the caller wants one.
    if (counter && h.no >= 0 && offerNumber) {
        // The setting, the counter's last number and whether the number
        // after it is taken, in one read.
        QSqlQuery &q = stmt(sql.peekNumber);
        if (!run(q, { user, k.settingsNo, counter->counterKind }))
            return false;
        const bool read = q.next();
        const QString mode = read ? q.value(0).toString().trimmed() : QString();
        // No row or a null counter value means nothing has been counted yet. The count then starts
        // from 0, and nothing is known about the next number.
        const bool counted = read && !q.value(1).isNull();
        const qint64 last = counted ? q.value(1).toLongLong() : 0;
        const bool nextTaken = counted && q.value(2).toInt() != 0;
        // The statement is shared, so all values are copied out first and it is released before
        // the search below runs queries of its own.
        q.finish();
        // A user without a setting gets an empty mode here and is therefore offered a number.
        if (mode != QLatin1StringView("0")) {
            const QString next = counted ? slipcode::numberText(last + 1) : QString();
            // Answers for the first candidate from the read above and asks the database only for
            // later ones. With a last number of 41, the state of 42 is already known; if it is
            // taken, 43 needs a query.
            const auto used = [&](const QString &number, bool *taken) {
                if (!next.isEmpty() && number == next) {
                    *taken = nextTaken;
                    return true;
                }
                return numberTaken(number, 0, taken);
            };
            if (!slipcode::peekNumberAfter(last, company.allowReuse, used, &previewNumber, &dbError))
                return false;
            // The number goes into the item and is also kept in previewNumber. It is only looked
            // up here; nothing in this method moves the counter on.
            setHead(h.no, previewNumber);
        }
    }
    recalcTotals();
    return true;
}
