#pragma once
// TqcomSkySmkr: the billing-cutoff business object (table SkySmkr).
//
// A cutoff row is one billing customer on one billing day. Its period runs
// from the day after the customer's latest earlier cutoff (or after its
// receivables base day iUrikkKjnDay when it has none) to the billing day.
// The row holds:
//   previous billed amount  mKnkSkyYn of the earlier cutoff (else the base-day balance)
//   balance brought in      mZnSkyYn of the earlier cutoff (else the base-day balance)
//   deposits                NyknDnpy of the customer dated in the period
//   carried over            balance brought in - deposits
//   sales                   the billed sales slips of the period (UrgDnpy with
//                           iSkyTkskEDPNo = the customer, iZuijiSkyKb 0, a slip
//                           kind of work code 2 under item 20004, iSkyYoteiDay
//                           in the period): tax-added, tax-included and untaxed
//                           amounts; branch slips billed to a head office count
//                           for the head office
//   tax                     slips taxed per line or per slip: the slips' own tax
//                           (2016, 2017); slips taxed per invoice (timing 3)
//                           carry no added tax, and the cutoff adds it once per
//                           tax class over all their tax-added lines of the
//                           period, one rounding per class by the customer's
//                           tax rounding (iTaxHsShr); contained tax is the slips'
//   adjustment              the slips' tax lines (2018)
//   balance                 brought in + sales + added tax + adjustment - deposits
//   billed                  the amount a caller hands over (fKnkSkyYn); when it
//                           hands none, the balance, or with the period-only
//                           flag (fKknUrgOnly "1") the period's sales, added tax
//                           and adjustment (carried over and deposits left out),
//                           computed in the locked save from the slips it marks
// and, in SkySmkrTax, the taxable amounts and the tax per tax class (rates
// from TTaxMgr, as fractions), each slip's by SkySlipTax: the added tax
// column adds up to the added tax and adjustment, the contained one to the
// contained tax. Saving marks the period's slips billed
// (UrgDnpy.iSkyshHkkDay = the billing day); deleting removes the row and
// its tax rows and unmarks exactly those slips. A second cutoff of the same
// customer and day is refused, and so is a cutoff before a later one; only
// the latest cutoff of a customer can be deleted. A save or a delete is one
// transaction (nested in the caller's when there is one) that first locks the
// customer's row (SkyLockCustomer), as slip saves of the customer do: a slip
// save lands wholly before the cutoff reads, or after it commits.
//
// DoProc(lCtrl, lSubCtrl, lRow, lField, struc, sError, RetVal) on the record
// struc (kFieldCount texts, the positions below, 0-based):
//   6 / 50        release the record (all fields emptied)
//   6 / 49        prepare an empty record
//   1 / 17        compute the period of the customer code in field 0 for the
//                 billing day in field 1: every amount field filled
//   1 / 18        the same for every customer of a billing work table (name in
//                 field 0, a name TTmpMgr handed out) without a cutoff on the
//                 day in field 1, set-based: the table's iZnkSkyDay is the day
//                 before each customer's period, and the sales, tax and
//                 deposit columns (mKnkZnkUrgYn .. mKnkChsTaxYn, mKnkNyknYn)
//                 and the balance mZnSkyYn are written; with lField > 0
//                 only the customers numbered lRow to lField (iTkskEDPNo)
//   0 / 0, 0 / 3  read the row keyed "[='code']" (field 0) and "[=day]"
//                 (field 1); "0-0-Z000N_READ_EOF" when there is none
//   3 / 128, 0    save a new row for field 0 / field 1 (check pass, real pass)
//   5 / 128, 0    delete the row read last
// RetVal 0, or -1 with the message code in sError ("0-0-D080E_...").
// The key texts are parsed and bound, never placed into a statement.

#include "base/CDecimal.h"

#include <QString>
#include <QStringList>

class QSqlDatabase;

#include <exception>
#include <functional>
#include <map>
#include <memory>

class TqcomSkySmkr
{
public:
    enum Field {
        fTkskCd, // customer code / read key
        fSkyDay, // billing day yyyymmdd / read key
        fZnkSkyDay, // previous cutoff day (or base day)
        fZnkUrikkKrksh, // balance brought in
        fKnkZnkUrgYn, // sales, tax added
        fKnkZkmUrgYn, // sales, tax included
        fKnkZeigaiUrgYn, // sales outside tax
        fKnkZnkTaxYn, // added tax
        fKnkZkmTaxYn, // contained tax
        fKnkChsTaxYn, // tax adjustment (tax lines)
        fKnkNyknYn, // deposits
        fKnkSkyYn, // billed this time
        fZnSkyYn, // balance
        fZnkSkyYn, // previous billed amount
        fKrksYn, // carried over
        fKshYoteiDay, // scheduled collection day
        fTkskEDPNo, // customer EDP number
        fTaxByRate, // "class:rate:addedBase:addedTax:inclBase:inclTax" joined by "|"
        fKknUrgOnly, // "1": a save without fKnkSkyYn bills the period's sales and tax only
        kFieldCount
    };

    TqcomSkySmkr();
    ~TqcomSkySmkr();
    TqcomSkySmkr(const TqcomSkySmkr &) = delete;
    TqcomSkySmkr &operator=(const TqcomSkySmkr &) = delete;

    void DoProc(
        long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Locks the billing customer edp's row until the caller's transaction ends
// (call it inside one). Slip saves lock their billing customers the same way,
// so a billing run that locks first sums and marks every slip saved before
// it, and a save in flight finishes before the run reads (on the embedded
// engine the transaction's write lock already keeps other writers out).
// False with "[SQLEXCEPT]..." in error.
[[nodiscard]] bool SkyLockCustomer(const QSqlDatabase &db, qint64 edp, QString *error);

// The scheduled collection day of a billing day yyyymmdd by a customer's
// collection terms: kind 1 the billing day plus `days`; kind 2 the billing
// month plus `months` on `day` (cut to the month's last day); any other
// non-zero kind the billing day. 0 for kind 0, an invalid billing day, or
// terms that make no calendar date.
int SkyCollectionDay(int billingDay, int kind, int days, int months, int day);

// The tax of one slip's lines of one tax class, tax-added (added) or
// tax-included, by the slip's timing: per line (1) the lines' own tax
// (lineTax), per slip one rounding of amount by the slip's rounding code;
// tax-added lines of a slip taxed per invoice (3) carry none here (the
// invoice adds it once per class: SkyInvoiceTax). rate is a fraction.
_CDecimal SkySlipClassTax(int timing, int rounding, const _CDecimal &rate, bool added,
    const _CDecimal &amount, const _CDecimal &lineTax);
// The tax added once per class to the tax-added lines of a customer's
// slips taxed per invoice (base), rounded by the customer's rounding code.
_CDecimal SkyInvoiceTax(const _CDecimal &base, const _CDecimal &rate, int rounding);

// One slip's tax by class, so that its classes always add up to the slip's
// own tax totals. Each group of its lines (one class and tax kind) adds its
// class's tax (SkySlipClassTax), its tax lines count in their own class;
// what the slip's added total (added tax and tax lines) and contained total
// hold beyond that goes to the slip's own class. Tax-added amounts of a
// slip taxed per invoice are left in invoiceBase for SkyInvoiceTax.
class SkySlipTax
{
public:
    struct Class {
        _CDecimal addedBase, addedTax, inclBase, inclTax, invoiceBase;
    };
    // rateOf(class, rate out) answers false when the class has no rate.
    using RateOf = std::function<bool(int, _CDecimal *)>;

    SkySlipTax(
        int timing, int rounding, int slipClass, const _CDecimal &addedTotal, const _CDecimal &inclTotal);
    // A group of lines: taxKb 1 added, 2 included, other untaxed; lineAdded
    // and lineIncl the lines' own tax, taxLines their tax-line amounts. A
    // group without amount and tax lines adds no class. False (nothing
    // added) when its rate is needed and rateOf has none.
    bool add(int cls, int taxKb, const _CDecimal &amount, const _CDecimal &lineAdded,
        const _CDecimal &lineIncl, const _CDecimal &taxLines, const RateOf &rateOf);
    // The classes with the slip's rest in its own class.
    std::map<int, Class> classes() const;

private:
    int m_timing, m_rounding, m_class;
    _CDecimal m_addedTotal, m_inclTotal;
    std::map<int, Class> m_classes;
};

// The message code of an exception that stopped a call: the decimals' range
// error (an amount too large) is "0-0-D080E_KINGAKU_OVERFLOW", memory running out
// "0000E_OUTOFMEMORY", anything else an internal fault with its text.
QString SkyExceptionCode(std::exception_ptr e);
