#pragma once
// Conversions of the screens: the overflow marker of a number cell.

#include <QString>

class TCnvMgr
{
public:
    // The display width of an item of `digits` integer digits and `decimals`
    // places: the digits, with `withComma` one separator per three digits,
    // and "." plus the places when there are any.
    static int DisplayWidth(int digits, int decimals, int withComma);
    // A text of "*" as wide as the cell, which cannot be read as a number.
    static QString MakeOverFlow(int digits, int decimals, int withComma);
};
