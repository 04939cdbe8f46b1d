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
#include <QVariant>

class QSqlQuery;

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
[[nodiscard]] bool parse(const QString &text, _CDecimal *value);
// The value of a buffer text that its checks have passed (zero when it is
// not a number). Never for a value read from the database: see fromDb.
_CDecimal value(const QString &text);

// A value as a query returns it: NULL is zero. False (value zero) for
// anything else that is not a number of the decimals' range (a text or an
// empty text in a number column, a float that is not finite, too many
// digits), so that a damaged row is reported instead of counted as zero.
// *outOfRange tells a well-formed number beyond the range (a sum that
// overflowed) from a damaged value.
[[nodiscard]] bool fromDb(const QVariant &v, _CDecimal *value, bool *outOfRange = nullptr);
// The error text of a value fromDb refused: "[INTERNAL]" and the column's
// name, never the value.
QString dbValueError(const QString &column);
// Column i of the query's current row through fromDb; false with
// dbValueError(the column's name) in *error.
[[nodiscard]] bool columnValue(const QSqlQuery &q, int i, _CDecimal *value, QString *error);

// The exact text of a value ("1200", "12.5", "-3").
inline QString text(const _CDecimal &v)
{
    return v.toPlainString();
}

} // namespace slipmath
