/*
 * Turns numbers into plain text first and then, for the comma forms, inserts separators into that
 * text.
 */
#include "platform/text/CConv.h"

namespace
{

QString plainText(const _CDecimal &value, int decimals)
{
    _CDecimal v(value);
    const QString text = v.toQString(qBound(0, decimals, 4), 0);
    return text.isNull() ? QStringLiteral("0") : text;
}

} // namespace

QString CConv::InsertComma(const QString &plain)
{
    qsizetype start = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = plain.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = plain.size();
    QString out = plain;
    // Going from right to left keeps the remaining positions valid: "-1234567.5" gets commas at 5
    // and then 2, giving "-1,234,567.5". Stopping at start prevents "-,123".
    for (qsizetype pos = end - 3; pos > start; pos -= 3)
        out.insert(pos, QLatin1Char(','));
    return out;
}

QString CConv::CommaStr(const _CDecimal &value, int decimals)
{
    return InsertComma(plainText(value, decimals));
}

QString CConv::CommaStr(qint64 value)
{
    return InsertComma(QString::number(value));
}

QString CConv::NotCommaStr(const _CDecimal &value, int decimals)
{
    return plainText(value, decimals);
}
