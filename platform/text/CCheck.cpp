/*
 * Tests texts and date numbers and answers 1 or 0. CheckDate limits the range itself and leaves
 * the calendar to CConvYmd.
 */
#include "platform/text/CCheck.h"

#include "platform/text/CConvYmd.h"

int CCheck::CheckSpace(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QChar(0x3000) && c != QLatin1Char('\t'))
            return 0;
    }
    return 1;
}

int CCheck::CheckDate(int ymd)
{
    if (ymd < 18680101 || ymd > 99991231)
        return 0;
    // 20230229 passes the range test but is no calendar day, so it gives 0.
    return CConvYmd::ToDate(ymd).isValid() ? 1 : 0;
}

int CCheck::CheckNumeric(const QString &text, int decimals)
{
    qsizetype i = 0;
    if (text.startsWith(QLatin1Char('-')))
        ++i;
    int intDigits = 0;
    // isDigit also accepts digits of other scripts, such as full-width ones; the bound of 128
    // leaves only 0 to 9.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++intDigits;
    }
    if (intDigits == 0)
        return 0;
    if (i == text.size())
        return 1;
    if (text.at(i) != QLatin1Char('.'))
        return 0;
    ++i;
    int fracDigits = 0;
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++fracDigits;
    }
    // With decimals 2, "1.25" passes, while "1." and "1.250" fail.
    return i == text.size() && fracDigits > 0 && fracDigits <= decimals ? 1 : 0;
}
