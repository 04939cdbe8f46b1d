/*
 * Adds up the taxed lines of a slip per tax class, works out the tax of each class and turns the
 * result into one text. RateTotals builds the rows and asks IsReducedClass about each;
 * RateTotalsText formats them in the order it is given. Classes and rates come from the shared
 * TTaxMgr.
 */
#include "daily/SlipPrnTax.h"

#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/print/TPrtMgr.h"

#include <QMap>

#include <algorithm>

namespace slipprn
{

// With a standard rate of 10%, a class at 8% is reduced but one at 0% is not. A failed look-up
// also gives false.
bool IsReducedClass(int taxClass, int day)
{
    StTAX t, standard;
    TTaxMgr *tax = TTaxMgr::Instance();
    return tax->GetTaxFromCd(taxClass, t) == 0 && tax->GetTaxDataEx(standard, day, TTaxMgr::kStandard) == 0
        && t.iTaxRateKbCd != standard.iTaxRateKbCd && t.mTaxRate < standard.mTaxRate && !t.mTaxRate.isZero();
}

QList<RateTotal> RateTotals(const QList<TaxLine> &lines, int timing, int rounding, int day, bool invoiceTax)
{
    struct Sums {
        _CDecimal added, addedTax, incl, inclTax;
    };
    QMap<int, Sums> byClass;
    for (const TaxLine &l : lines) {
        // Lines with another handling carry no tax and enter neither the amounts nor the tax.
        if (l.taxKb != 1 && l.taxKb != 2)
            continue;
        Sums &s = byClass[l.taxClass];
        if (l.taxKb == 1) {
            s.added += l.amount;
            s.addedTax += l.tax;
        } else {
            s.incl += l.amount;
            s.inclTax += l.tax;
        }
    }
    QList<RateTotal> rows;
    for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
        RateTotal r;
        if (TTaxMgr::Instance()->GetTaxFromCd(it.key(), r.tax) != 0)
            continue;
        const Sums &s = *it;
        // Only added tax can be computed per invoice; included tax goes through SkySlipClassTax at
        // any timing.
        const _CDecimal added = timing == 3 && invoiceTax
            ? SkyInvoiceTax(s.added, r.tax.mTaxRate, rounding)
            : SkySlipClassTax(timing, rounding, r.tax.mTaxRate, true, s.added, s.addedTax);
        r.taxAmount = added + SkySlipClassTax(timing, rounding, r.tax.mTaxRate, false, s.incl, s.inclTax);
        r.amount = s.added + s.incl;
        r.reduced = IsReducedClass(r.tax.iTaxRateKbCd, day);
        rows.append(r);
    }
    // The map delivers classes by ascending code, and the stable sort keeps that order among equal
    // rates.
    std::stable_sort(rows.begin(), rows.end(),
        [](const RateTotal &a, const RateTotal &b) { return b.tax.mTaxRate < a.tax.mTaxRate; });
    return rows;
}

QString RateTotalsText(const QList<RateTotal> &rows)
{
    const auto yen = [](_CDecimal d) { return TPrtMgr::EditComma(d.toQString(0, 0)); };
    QStringList parts;
    bool reduced = false;
    for (const RateTotal &r : rows) {
        reduced = reduced || r.reduced;
        parts << QStringLiteral("%1%2対象 %3円(消費税 %4円)")
                     .arg(r.reduced ? QStringLiteral("※") : QString(), r.tax.cTaxKbNm.trimmed(),
                         yen(r.amount), yen(r.taxAmount));
    }
    if (reduced)
        parts << QStringLiteral("※は軽減税率対象");
    return parts.join(QStringLiteral("　"));
}

} // namespace slipprn
