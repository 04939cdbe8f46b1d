#pragma once
// Exact rounding of slip amounts.
//
// Values are _CDecimal (four places). A rounding is named at each point by
// the company or customer code that governs it: 1 切捨 (toward zero),
// 2 切上 (away from zero, whenever anything is cut off), 3 四捨五入 (half
// away from zero). Any other code truncates, as the databases' default 1
// does. Negative values round by their magnitude, so a return line rounds as
// its sale would. mulDiv works on exact integers: a × b / c is never cut
// before it is rounded.

#include "base/CDecimal.h"

#include <QString>

namespace slipmath
{

enum class Rounding { Down, Up, HalfUp };

Rounding fromCode(int code);

// Signed count of ten-thousandths. A value outside the decimals' range (a text
// of too many digits) throws _CDecimal::kRangeError, as their operations do.
qint64 units(const _CDecimal &v);
_CDecimal fromUnits(qint64 u);

// Rounds to 0..4 places.
_CDecimal round(const _CDecimal &v, int decimals, Rounding mode);

// a × b / c rounded to `decimals` places; c must not be zero (zero gives zero).
_CDecimal mulDiv(const _CDecimal &a, const _CDecimal &b, const _CDecimal &c, int decimals, Rounding mode);

// A buffer text read as a value: blanks and an empty text are zero, "," is
// skipped. False (value zero) for a text that is not a plain number.
bool parse(const QString &text, _CDecimal *value);
_CDecimal value(const QString &text);

// The exact text of a value ("1200", "12.5", "-3").
inline QString text(const _CDecimal &v)
{
    return v.toPlainString();
}

} // namespace slipmath
