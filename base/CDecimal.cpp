#include "base/CDecimal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using u128 = unsigned __int128;

constexpr quint64 kScale = 10000;
// Largest magnitude, in ten-thousandths, a checked operation may answer.
constexpr u128 kMaxUnits = 999'999'999'999'999'999ULL;
constexpr double kMaxDouble = 1e14;

[[noreturn]] void raiseRange()
{
    throw _CDecimal::kRangeError;
}

quint64 absOf(int n)
{
    return n < 0 ? quint64(-qint64(n)) : quint64(n);
}

// Integer part and four truncated decimals of a / b (b != 0): the whole
// quotient, then five digits of long division of which the fifth is cut.
template <typename T> void divideUnits(T a, T b, quint64 &whole, quint32 &frac)
{
    whole = quint64(a / b);
    T r = a % b;
    T d = 0;
    if (r != 0) {
        for (int i = 0; i < 5; ++i) {
            r *= 10;
            d = d * 10 + r / b;
            r %= b;
        }
    }
    frac = quint32(d / 10);
}

void divideUnits(u128 a, u128 b, quint64 &whole, quint32 &frac)
{
    // Values inside the range fit in 64 bits (and so does ten times a remainder).
    constexpr u128 kFast = std::numeric_limits<quint64>::max() / 10;
    if (a <= kFast && b <= kFast)
        divideUnits<quint64>(quint64(a), quint64(b), whole, frac);
    else
        divideUnits<u128>(a, b, whole, frac);
}

} // namespace

_CDecimal::_CDecimal(const char *text)
{
    parse(text);
}

_CDecimal::_CDecimal(const QString &text)
{
    if (text.isNull())
        return;
    // Only ASCII takes part in a number; anything else becomes '?' and ends it.
    parse(text.toLatin1().constData());
}

_CDecimal::_CDecimal(double x)
{
    if (!(x >= 0)) {
        m_sign = -1;
        x = -x;
    }
    if (!(x < kMaxDouble)) // NaN too
        raiseRange();
    const double whole = std::trunc(x);
    m_int = quint64(whole);
    m_frac = quint32(std::floor((x - whole) * 100000.0 + 0.5)) / 10;
    // Just below a whole number the rounded fraction reaches one unit.
    if (m_frac >= kScale) {
        m_frac -= kScale;
        ++m_int;
    }
}

_CDecimal::~_CDecimal() = default;

void _CDecimal::parse(const char *text)
{
    if (!text)
        return;
    const char *p = text;
    while (*p == ' ')
        ++p;
    if (*p == '-') {
        ++p;
        if (*p >= '0' && *p <= '9')
            m_sign = -1;
    }
    constexpr quint64 kMaxInt = std::numeric_limits<quint64>::max();
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            const quint64 digit = quint64(*p - '0');
            if (m_int <= (kMaxInt - digit) / 10)
                m_int = m_int * 10 + digit;
        } else if (*p != ',') {
            break;
        }
    }
    if (*p != '.')
        return;
    ++p;
    quint32 digits = 0;
    int count = 0;
    for (; count < 5 && *p >= '0' && *p <= '9'; ++count, ++p)
        digits = digits * 10 + quint32(*p - '0');
    for (; count < 5; ++count)
        digits *= 10;
    m_frac = digits / 10;
}

__int128 _CDecimal::units() const
{
    const __int128 magnitude = __int128(m_int) * __int128(kScale) + m_frac;
    return m_sign < 0 ? -magnitude : magnitude;
}

_CDecimal _CDecimal::fromUnits(__int128 value)
{
    const u128 magnitude = value < 0 ? u128(-value) : u128(value);
    if (magnitude > kMaxUnits)
        raiseRange();
    const quint64 m = quint64(magnitude); // fits once in range
    _CDecimal r;
    r.m_int = m / kScale;
    r.m_frac = quint32(m % kScale);
    r.m_sign = value < 0 ? -1 : 1;
    return r;
}

_CDecimal _CDecimal::operator+(const _CDecimal &rhs) const
{
    return fromUnits(units() + rhs.units());
}

_CDecimal _CDecimal::operator-(const _CDecimal &rhs) const
{
    return fromUnits(units() - rhs.units());
}

_CDecimal _CDecimal::multiply(quint64 i2, quint32 f2, short s2) const
{
    const u128 i1 = m_int;
    const u128 f1 = m_frac;
    // Both factors are below 2^64, so the whole product cannot overflow.
    const u128 whole = i1 * i2;
    if (whole > kMaxUnits / kScale)
        raiseRange();
    // Cross terms in ten-thousandths; what lies beyond the fourth decimal is cut.
    const u128 cross = i1 * f2 + u128(i2) * f1 + quint64(m_frac) * f2 / kScale;
    // Integer part whole + cross / 10000, fraction cross % 10000.
    const u128 magnitude = whole * kScale + cross;
    if (magnitude > kMaxUnits)
        raiseRange();
    const quint64 m = quint64(magnitude);
    _CDecimal r;
    r.m_int = m / kScale;
    r.m_frac = quint32(m % kScale);
    r.m_sign = (m == 0) ? 1 : short(m_sign * s2);
    return r;
}

_CDecimal _CDecimal::operator*(const _CDecimal &rhs) const
{
    return multiply(rhs.m_int, rhs.m_frac, rhs.m_sign);
}

_CDecimal _CDecimal::operator*(int n) const
{
    return multiply(absOf(n), 0, n < 0 ? -1 : 1);
}

_CDecimal _CDecimal::operator*(double x) const
{
    // The double becomes a decimal first: rounded at the fifth decimal.
    const _CDecimal operand(x);
    return multiply(operand.m_int, operand.m_frac, operand.m_sign);
}

_CDecimal _CDecimal::operator/(const _CDecimal &rhs) const
{
    const u128 b = u128(rhs.m_int) * kScale + rhs.m_frac;
    if (b == 0)
        raiseRange();
    const u128 a = u128(m_int) * kScale + m_frac;
    // Like the sum and the product, a quotient that leaves the range is refused.
    if (a / b > kMaxUnits / kScale)
        raiseRange();
    _CDecimal r;
    divideUnits(a, b, r.m_int, r.m_frac);
    r.m_sign = r.isZero() ? 1 : short(m_sign * rhs.m_sign);
    return r;
}

_CDecimal _CDecimal::operator/(int n) const
{
    _CDecimal r(*this);
    r /= n;
    if (r.isZero())
        r.m_sign = 1;
    return r;
}

_CDecimal &_CDecimal::operator/=(int n)
{
    if (n == 0)
        raiseRange();
    divideUnits(u128(m_int) * kScale + m_frac, u128(absOf(n)) * kScale, m_int, m_frac);
    // A zero result keeps its sign.
    if (n < 0)
        m_sign = short(-m_sign);
    return *this;
}

int _CDecimal::Round(short mode, short position)
{
    if (position < -12 || position > 4 || mode < 0 || mode > 2)
        return 0;
    u128 i = m_int;
    if (position >= 0) {
        static constexpr quint32 kStep[] = { 10000, 10000, 1000, 100, 10 };
        const quint32 a = kStep[position];
        quint32 f = m_frac;
        switch (mode) {
        case 0:
            f = (f + a / 2) / a * a;
            break;
        case 1:
            // Only the first removed digit decides: 2.0001 stays 2, 2.1 becomes 3.
            f = f / (a / 10) * (a / 10);
            if (f % a != 0)
                f = (f / a + 1) * a;
            break;
        default:
            f = f / a * a;
            break;
        }
        if (f >= kScale) {
            f -= kScale;
            ++i;
        }
        m_frac = f;
    } else {
        u128 p = 1;
        for (int k = position; k < 0; ++k)
            p *= 10;
        switch (mode) {
        case 0:
            i = (i + p / 2) / p * p;
            break;
        case 1:
            // The digit below the step is dropped first; a fraction still rounds up.
            i = i / (p / 10) * (p / 10);
            if (i % p != 0 || m_frac != 0)
                i = (i / p + 1) * p;
            break;
        default:
            i = i / p * p;
            break;
        }
        m_frac = 0;
    }
    // The value stays rounded when this throws.
    m_int = quint64(i);
    if (i >= u128(1'000'000'000'000'000'000ULL))
        raiseRange();
    return 1;
}

const char *_CDecimal::ToStr(int decimals, int mode)
{
    // Refused before anything is touched; decimals + 1 cannot overflow then.
    if (decimals < 0 || decimals > 4)
        return nullptr;
    // Answers 0 only for a mode out of range, which leaves the value as it is.
    (void)Round(short(mode), short(decimals + 1));
    if (isZero())
        m_sign = 1;
    char *out = m_text;
    if (m_sign < 0)
        *out++ = '-';
    char digits[21];
    int n = 0;
    quint64 v = m_int;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0)
        *out++ = digits[--n];
    if (decimals > 0) {
        *out++ = '.';
        const char frac[4] = { char('0' + m_frac / 1000), char('0' + m_frac / 100 % 10),
            char('0' + m_frac / 10 % 10), char('0' + m_frac % 10) };
        std::memcpy(out, frac, size_t(decimals));
        out += decimals;
    }
    *out = '\0';
    return m_text;
}

QString _CDecimal::toQString(int decimals, int mode)
{
    const char *text = ToStr(decimals, mode);
    return text ? QString::fromLatin1(text) : QString();
}

QString _CDecimal::toPlainString() const
{
    QString text = QString::number(m_int);
    if (m_frac != 0) {
        QString frac = QString::number(m_frac + kScale).mid(1);
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        text += QLatin1Char('.') + frac;
    }
    if (m_sign < 0 && !isZero())
        text.prepend(QLatin1Char('-'));
    return text;
}
