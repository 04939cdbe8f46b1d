#pragma once
// Checks of typed texts.

#include <QString>

class CCheck
{
public:
    // 1 when the text holds nothing but blanks (half- and full-width) or is empty, else 0.
    static int CheckSpace(const QString &text);
    // 1 when ymd is a calendar day from 1868-01-01 to 9999-12-31, else 0.
    static int CheckDate(int ymd);
    // 1 for a plain decimal number: optional "-", digits, optional "." with at most `decimals` digits.
    static int CheckNumeric(const QString &text, int decimals);
};
