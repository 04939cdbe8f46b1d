#pragma once
// Number texts of the screens and slips.
//
// CommaStr writes a value with thousands separators and `decimals` places,
// NotCommaStr without separators. Both round half up at the last place shown
// (a value is displayed, never stored, through them); 0 to 4 places, other
// counts are taken as 0 or 4. A negative value keeps its "-"; zero never has
// one.

#include "base/CDecimal.h"

#include <QString>

class CConv
{
public:
    static QString CommaStr(const _CDecimal &value, int decimals);
    static QString CommaStr(qint64 value);
    static QString NotCommaStr(const _CDecimal &value, int decimals);

    // Inserts "," every three digits of the integer part of a plain number text.
    static QString InsertComma(const QString &plain);
};
