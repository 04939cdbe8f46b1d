#pragma once
// The tax of a printed slip by rate: the amounts and tax of each tax class
// of its lines, the standard rate first, and whether a class is a reduced
// rate on the slip's day. What the sales slip's and the estimate's printing
// show beside their totals ("10%対象 ...円(消費税 ...円)").

#include "base/CDecimal.h"
#include "platform/managers/TTaxMgr.h"

#include <QList>
#include <QString>

namespace slipprn
{

// One taxed line: its class, handling (1 added, 2 included), amount and the tax it holds.
struct TaxLine {
    int taxClass = 0;
    int taxKb = 0;
    _CDecimal amount;
    _CDecimal tax;
};

struct RateTotal {
    StTAX tax;
    _CDecimal amount; // the lines' amounts of the class
    _CDecimal taxAmount; // the class's tax
    bool reduced = false;
};

// A valid class whose rate is below the standard rate of the day.
bool IsReducedClass(int taxClass, int day);

// The classes of the lines by the slip's timing and rounding code. With
// invoiceTax the added tax of a slip taxed per invoice (timing 3) is
// computed here once per class; without it that tax is the invoice's.
// Lines of a class the tax table has not are left out.
QList<RateTotal> RateTotals(const QList<TaxLine> &lines, int timing, int rounding, int day, bool invoiceTax);

// "10%対象 3,000円(消費税 300円)　※8%対象 ..." with the note of the reduced rate.
QString RateTotalsText(const QList<RateTotal> &rows);

} // namespace slipprn
