#pragma once
// Signed fixed-point decimal for amounts, quantities, unit prices and rates.
//
// Value = sign × (integer part + fraction / 10000): a 64-bit integer part,
// exactly four decimals, sign +1 or -1. Nothing passes through binary floating
// point except the construction from a double (and the product with one),
// which rounds at the fifth decimal.
//
// Range: checked operations keep |value| < 10^14, that is a magnitude of at
// most 999,999,999,999,999,999 ten-thousandths. Leaving it throws the int -1
// (`kRangeError`). Checked: sum, difference, every product, the construction
// from a double, Round (at an integer part of 10^18) and every division by
// zero. Not checked: the text constructor and the quotients.
//
// Rounding policy: the caller names the mode at each rounding point
// (Round / ToStr): 0 half up, 1 up (away from zero, deciding by the first
// removed digit only), 2 down (toward zero). Sums and products never round;
// products and quotients cut beyond the fourth decimal.
//
// Zero: the arithmetic operators give zero the sign +1. The text constructor,
// the double constructor, Round and operator/= keep the sign they have, so a
// negative zero can exist; it compares equal to zero and ToStr / toPlainString
// write it as "0".
//
// Text: leading spaces, an optional "-", digits with "," skipped, "." and up
// to four decimals (a fifth is cut, not rounded). Anything else ends the
// number where it stands: "12a.5" is 12, "-.5" is +0.5, "-0" a negative zero.
// Integer digits that no longer fit in 64 bits are dropped (the value is then
// far outside the range, and the next checked operation throws).

#include <QString>

#include <compare>
#include <concepts>
#include <cstdint>

class _CDecimal
{
public:
    // The value thrown when a checked operation leaves the range.
    static constexpr int kRangeError = -1;

    _CDecimal() = default;
    explicit _CDecimal(const char *text);
    explicit _CDecimal(const QString &text);
    // Implicit from an int only: a double or a wider integer never slips in
    // through a narrowing conversion (d + 1.5 does not compile).
    template <std::same_as<int> Int>
    _CDecimal(Int n)
        : m_int(n < 0 ? quint64(-qint64(n)) : quint64(n))
        , m_sign(n < 0 ? -1 : 1)
    {
    }
    explicit _CDecimal(double x);
    _CDecimal(const _CDecimal &) = default;
    _CDecimal &operator=(const _CDecimal &) = default;
    virtual ~_CDecimal();

    _CDecimal operator+(const _CDecimal &rhs) const;
    _CDecimal operator-(const _CDecimal &rhs) const;
    _CDecimal operator*(const _CDecimal &rhs) const;
    _CDecimal operator*(int n) const;
    _CDecimal operator*(double x) const;
    // Quotients are truncated at the fourth decimal.
    _CDecimal operator/(const _CDecimal &rhs) const;
    _CDecimal operator/(int n) const;
    _CDecimal &operator/=(int n);

    _CDecimal &operator+=(const _CDecimal &rhs) { return *this = *this + rhs; }
    _CDecimal &operator-=(const _CDecimal &rhs) { return *this = *this - rhs; }

    // Rounds the magnitude in place at position -12..4 (4 keeps three decimals,
    // 0 and 1 whole units, -1 tens ... -12 10^12) with mode 0, 1 or 2.
    // Answers 1, or 0 (value untouched) for arguments out of range.
    int Round(short mode, short position);

    // Rounds this value in place at `decimals` places with `mode`, then writes
    // it into the object's own buffer. The pointer stays valid until the next
    // ToStr on this object. Null (value untouched) for decimals outside 0-4.
    const char *ToStr(int decimals, int mode);
    // ToStr as a QString (null when ToStr answers null).
    QString toQString(int decimals, int mode);

    // The exact value without trailing zeros: "1200", "12.5", "0", "-3".
    QString toPlainString() const;

    quint64 integerPart() const { return m_int; }
    quint32 fraction() const { return m_frac; }
    short sign() const { return m_sign; }
    bool isZero() const { return m_int == 0 && m_frac == 0; }

    // By value: a negative zero equals zero.
    friend bool operator==(const _CDecimal &a, const _CDecimal &b) { return a.units() == b.units(); }
    friend std::strong_ordering operator<=>(const _CDecimal &a, const _CDecimal &b)
    {
        return a.units() <=> b.units();
    }

private:
    __int128 units() const;
    void parse(const char *text);
    // A checked result from a signed count of ten-thousandths; zero gets +1.
    static _CDecimal fromUnits(__int128 value);
    // A product of magnitudes (i, f) with this value, range checked.
    _CDecimal multiply(quint64 i, quint32 f, short s) const;

    quint64 m_int = 0;
    quint32 m_frac = 0;
    short m_sign = 1;
    char m_text[30] = {};
};
