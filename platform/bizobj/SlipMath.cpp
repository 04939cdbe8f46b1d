/*
 * Does slip arithmetic on whole counts of ten-thousandths: units turns a decimal into such a
 * count, roundQuotient divides and rounds it, and fromUnits turns the count back. round and mulDiv
 * both take that path, so they share one treatment of sign and remainder. Texts come in through
 * parse, which is lenient about blanks and commas; database values pass a stricter check in fromDb
 * before they reach it.
 */
#include "platform/bizobj/SlipMath.h"

#include "platform/db/DbValue.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace slipmath
{

namespace
{

using i128 = __int128;

// Indexed by a number of places, 0 to 4, so callers clamp their decimals first.
constexpr qint64 kPow10[] = { 1, 10, 100, 1000, 10000 };
// Fourteen digits: times 10000 plus the fraction this stays below 10^18, which a qint64 holds.
constexpr quint64 kMaxInteger = 99'999'999'999'999ULL;

// For example -25 / 10 with HalfUp: magnitude 25 gives q 2 and r 5, 5 * 2 reaches 10, so q becomes
// 3 and the result is -3. Down gives -2.
i128 roundQuotient(i128 num, i128 den, Rounding mode)
{
    // den > 0; the magnitude is rounded and the sign put back.
    const bool negative = num < 0;
    const i128 mag = negative ? -num : num;
    i128 q = mag / den;
    const i128 r = mag % den;
    switch (mode) {
    case Rounding::Down:
        break;
    case Rounding::Up:
        if (r != 0)
            ++q;
        break;
    case Rounding::HalfUp:
        if (r * 2 >= den)
            ++q;
        break;
    }
    return negative ? -q : q;
}

} // namespace

Rounding fromCode(int code)
{
    switch (code) {
    case 2:
        return Rounding::Up;
    case 3:
        return Rounding::HalfUp;
    default:
        return Rounding::Down;
    }
}

qint64 units(const _CDecimal &v)
{
    // A text of too many digits makes a value outside the decimals' range.
    if (v.integerPart() > kMaxInteger)
        throw _CDecimal::kRangeError;
    const qint64 mag = qint64(v.integerPart()) * 10000 + qint64(v.fraction());
    return v.sign() < 0 ? -mag : mag;
}

_CDecimal fromUnits(qint64 u)
{
    const bool negative = u < 0;
    const quint64 mag = negative ? quint64(-u) : quint64(u);
    // Written as the decimals read it, without a QString.
    char text[32];
    char *end = text + sizeof text;
    *--end = '\0';
    // The text is filled from its end backwards. The fraction is written as exactly four digits,
    // because its leading zeros count: 120500 has frac 500 and becomes "12.0500".
    quint64 frac = mag % 10000;
    if (frac) {
        for (int i = 0; i < 4; ++i, frac /= 10)
            *--end = char('0' + frac % 10);
        *--end = '.';
    }
    quint64 whole = mag / 10000;
    // Runs at least once, so a value below one still gets its "0" before the point: 500 becomes
    // "0.0500".
    do {
        *--end = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative)
        *--end = '-';
    return _CDecimal(end);
}

_CDecimal round(const _CDecimal &v, int decimals, Rounding mode)
{
    decimals = qBound(0, decimals, 4);
    // The step is one unit of the last place kept. 12.3456 to one place: 123456 / 1000 is 123
    // remainder 456, Up makes it 124, and 124 * 1000 reads back as 12.4.
    const qint64 step = kPow10[4 - decimals];
    const i128 q = roundQuotient(units(v), step, mode);
    return fromUnits(qint64(q * step));
}

_CDecimal mulDiv(const _CDecimal &a, const _CDecimal &b, const _CDecimal &c, int decimals, Rounding mode)
{
    const i128 cu = units(c);
    if (cu == 0)
        return _CDecimal();
    decimals = qBound(0, decimals, 4);
    // (au/1e4) (bu/1e4) / (cu/1e4) in units of 10^-decimals:
    // au bu 10^decimals / (cu 1e4).
    i128 num = i128(units(a)) * i128(units(b)) * kPow10[decimals];
    // 100 × 1 / 3 to 0 places: num is 1000000 * 10000 * 1, den is 30000 * 10000, the quotient 33
    // remains after HalfUp, and 33 * 10000 units are 33.
    i128 den = cu * 10000;
    // roundQuotient needs a positive divisor; turning both signs keeps the quotient's own sign.
    if (den < 0) {
        den = -den;
        num = -num;
    }
    const i128 q = roundQuotient(num, den, mode);
    return fromUnits(qint64(q * kPow10[4 - decimals]));
}

bool parse(const QString &text, _CDecimal *value)
{
    // Digits with a sign and a point (nearly every text): checked and handed
    // to the decimals' reading in place, without a QString.
    {
        const QChar *p = text.constData(), *end = p + text.size();
        while (p != end && p->isSpace())
            ++p;
        while (end != p && end[-1].isSpace())
            --end;
        if (p == end) {
            *value = _CDecimal();
            return true;
        }
        char ascii[32];
        qsizetype n = 0;
        // At most 24 characters, plus an inserted "0" and the terminator, fit in ascii. Longer
        // texts take the QString path below.
        bool digits = false, point = false, plain = end - p <= 24;
        if (plain && p->unicode() == u'-') {
            ascii[n++] = '-';
            ++p;
            // "-.5": the decimals' reading would lose the sign.
            if (p != end && p->unicode() == u'.')
                ascii[n++] = '0';
        }
        for (; plain && p != end; ++p) {
            const char16_t c = p->unicode();
            if (c >= u'0' && c <= u'9')
                digits = true;
            else if (c == u'.' && !point)
                point = true;
            else
                plain = false; // commas and the rest: below
            ascii[n++] = char(c);
        }
        // A text without a digit, such as "-" or ".", falls through to the path below, which
        // refuses it.
        if (plain && digits) {
            ascii[n] = '\0';
            *value = _CDecimal(ascii);
            return true;
        }
    }
    *value = _CDecimal();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    qsizetype i = 0;
    if (t.at(0) == QLatin1Char('-'))
        ++i;
    bool digits = false;
    bool point = false;
    // Commas are accepted only before the point: "1,234.5" passes, "1.2,3" is refused. On refusal
    // *value stays the zero set above.
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.unicode() >= '0' && c.unicode() <= '9')
            digits = true;
        else if (c == QLatin1Char(',') && !point)
            continue;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
        return false;
    // "-.5": the decimals' text reading would lose the sign.
    if (t.startsWith(QLatin1StringView("-.")))
        *value = _CDecimal(QStringLiteral("-0") + t.mid(1));
    else
        *value = _CDecimal(t);
    return true;
}

_CDecimal value(const QString &text)
{
    _CDecimal v;
    return parse(text, &v) ? v : _CDecimal();
}

bool fromDb(const QVariant &v, _CDecimal *value, bool *outOfRange)
{
    *value = _CDecimal();
    if (outOfRange)
        *outOfRange = false;
    if (v.isNull())
        return true;
    // The row server's rendering: plain digits, at most one point, no blanks or
    // grouping (a float that is not finite renders empty).
    const QString t = dbvalue::toText(v);
    // Checked here because parse alone would take an empty text as zero and skip blanks and
    // commas; in a database value these mean damage.
    qsizetype i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    _CDecimal d;
    if (digits == 0)
        return false;
    // The text is well formed by now, so a failure here is reported as out of range. Reading into
    // d first keeps *value zero when the number is refused.
    if (!parse(t, &d) || d.integerPart() > kMaxInteger) {
        if (outOfRange)
            *outOfRange = true;
        return false;
    }
    *value = d;
    return true;
}

QString dbValueError(const QString &column)
{
    return QStringLiteral("[INTERNAL]value ") + column;
}

bool columnValue(const QSqlQuery &q, int i, _CDecimal *value, QString *error)
{
    if (fromDb(q.value(i), value))
        return true;
    if (error)
        *error = dbValueError(q.record().fieldName(i));
    return false;
}

} // namespace slipmath
