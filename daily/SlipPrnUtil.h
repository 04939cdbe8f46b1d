#pragma once
// Small helpers of the slip printings: amounts in units of 1/10,000,
// rounding codes, CP932 line splits.

#include "base/CDecimal.h"
#include "base/Cp932.h"

#include <QPair>
#include <QString>

#include <initializer_list>

namespace slipprn
{

inline const QString &Eof()
{
    static const QString eof = QStringLiteral("0-0-Z000N_READ_EOF");
    return eof;
}

inline bool In(const QString &code, std::initializer_list<const char *> list)
{
    for (const char *c : list)
        if (code == QLatin1String(c))
            return true;
    return false;
}

// A value in units of 1/10,000 as a decimal.
inline _CDecimal Dec(qint64 units)
{
    const qint64 a = units < 0 ? -units : units;
    return _CDecimal(QString::asprintf("%s%lld.%04lld", units < 0 ? "-" : "", a / 10000, a % 10000));
}

inline qint64 Units(const _CDecimal &d)
{
    const qint64 v = qint64(d.integerPart()) * 10000 + qint64(d.fraction());
    return d.sign() < 0 ? -v : v;
}

// Whole yen with the rounding mode (0 half up, 1 up, 2 truncate).
inline QString Yen(qint64 units, int mode = 0)
{
    _CDecimal d = Dec(units);
    return d.toQString(0, mode);
}

// The decimal rounding mode of a rounding code (1 truncate, 2 up, 3 half up).
inline int ModeOf(int code)
{
    return code > 3 ? code - 3 : 3 - code;
}

// An edited amount without its thousands separators (the empty text stays empty).
inline QString NotComma(const QString &text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    return s;
}

// Split after at most n CP932 bytes, never inside a double-byte character.
inline QPair<QString, QString> SplitBytes(const QString &text, int n)
{
    if (cp932::byteLength(text) <= n)
        return { text, QString() };
    const QString head = cp932::cut(text, n);
    return { head, text.mid(head.size()) };
}

// A line of n or n + 1 bytes: n + 1 when byte n begins a double-byte character.
inline QPair<QString, QString> LineBytes(const QString &text, int n)
{
    if (cp932::byteLength(text) <= n)
        return { text, QString() };
    QString head = cp932::cut(text, n);
    if (cp932::byteLength(head) < n)
        head = cp932::cut(text, n + 1);
    return { head, text.mid(head.size()) };
}

} // namespace slipprn
