#pragma once
// A whole number's decimal digits written into the end of a buffer of the
// caller's, without a string or the C library's formatting.

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <utility>

namespace numtext
{

// The digits of v, a '-' before them when negative, ending at the end of
// buf: [first, end).
template <typename Char, std::size_t N>
std::pair<Char *, Char *> digits(qint64 v, std::array<Char, N> &buf)
{
    static_assert(N >= 20);
    quint64 m = v < 0 ? quint64(-(v + 1)) + 1 : quint64(v);
    Char *const end = buf.data() + N;
    Char *p = end;
    do {
        *--p = Char('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (v < 0)
        *--p = Char('-');
    return { p, end };
}

} // namespace numtext
