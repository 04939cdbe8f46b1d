/*
 * Converts text between decoded strings and CP932 bytes, parses numbers, doubles quotes for SQL
 * and cuts text into byte-limited pieces. The field setters keep a null string (not set) apart
 * from an empty one (set but blank), and the byte-based ones decode through one helper that never
 * yields null. The number parsers for bytes and for wide text share the same integer and
 * floating-point routines, so both follow the same rules. The functions keep no state between
 * calls except a C locale created on first use.
 */
#include "base/StdFunc.h"

#include "base/Cp932.h"

#include <climits>
#include <cstdlib>
#include <locale.h>

namespace
{

// A set field must stay set even when its text is empty.
QString nonNull(QString text)
{
    if (text.isNull())
        return QString(QLatin1StringView(""));
    return text;
}

QString fromAnsi(const char *text)
{
    return nonNull(cp932::decode(QByteArray(text)));
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// atol on a byte source: blanks, sign, digits, clamped to 32 bits.
template <typename At> int readLong(At at)
{
    qsizetype i = 0;
    while (isBlank(at(i)))
        ++i;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-')
        negative = at(i++) == '-';
    qint64 value = 0;
    for (char c = at(i); c >= '0' && c <= '9'; c = at(++i)) {
        // Digits stop being added once the value passes 2147483648, so a long run cannot overflow
        // 64 bits; the rest are still consumed. "99999999999" stops at 9999999999 and is clamped
        // to 2147483647 below.
        if (value <= qint64(INT_MAX) + 1)
            value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    return int(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}

double readDouble(const char *text)
{
    // The C locale, whatever the process locale says about the decimal point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, nullptr, cLocale);
}

// Blanks as the narrow Trim removes them: every byte up to the space.
bool isTrimmed(unsigned char c)
{
    return c <= ' ';
}

template <typename Text, typename Code> bool isQuotedEmpty(const Text &text, Code code)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isTrimmed(code(text[from])))
        ++from;
    while (to > from && isTrimmed(code(text[to - 1])))
        --to;
    // True for a pair of single quotes with nothing between them, whatever blanks surround it; the
    // size test comes first and keeps both index reads in range.
    return to - from == 2 && text[from] == '\'' && text[from + 1] == '\'';
}

} // namespace

TStdFunc::~TStdFunc() = default;

void TStdFunc::SetBStrW(QString &field, const QString &text)
{
    if (text.isNull()) {
        field = QString();
        return;
    }
    // Qt compares a null string equal to an empty one, so without the null test an unset field
    // given "" would stay unset.
    if (!field.isNull() && field == text)
        return;
    field = text;
}

void TStdFunc::SetBStrA(QString &field, const char *text)
{
    field = text ? fromAnsi(text) : QString();
}

void TStdFunc::SetBStr(QString &field, const char *text)
{
    if (!text) {
        field = QString();
        return;
    }
    // The comparison is made on CP932 bytes, so a field that already encodes to the same bytes
    // keeps its present characters.
    if (!field.isNull() && cp932::encode(field) == QByteArray(text))
        return;
    field = fromAnsi(text);
}

QString TStdFunc::WithSlash(QString folder, bool windowsSeparators)
{
    if (windowsSeparators)
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QByteArray TStdFunc::BStrToAnsi(const QString &text)
{
    if (text.isEmpty())
        return QByteArray("");
    return cp932::encode(text);
}

int TStdFunc::AtoL(const char *text)
{
    if (!text)
        return 0;
    return readLong([text](qsizetype i) { return text[i]; });
}

double TStdFunc::AtoF(const char *text)
{
    return text ? readDouble(text) : 0.0;
}

int TStdFunc::WtoL(const QString &text)
{
    // Past the end reads as the terminator; non-ASCII ends the number.
    return readLong([&text](qsizetype i) {
        // A wide character must not be narrowed to char before this test, or its low byte could
        // pass for a digit.
        return i < text.size() && text[i].unicode() < 0x80 ? char(text[i].unicode()) : '\0';
    });
}

double TStdFunc::WtoF(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    // Zero-filled, so the copy ends at the first NUL or non-ASCII character and parsing stops
    // there.
    QByteArray ascii(text.size(), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0 || c >= 0x80)
            break;
        ascii[i] = char(c);
    }
    return readDouble(ascii.constData());
}

QByteArray TStdFunc::SqlQuote(const QByteArray &text, int flag)
{
    // With flag 0 a text that is already '' passes unchanged, blanks included; with another flag
    // it becomes ''''.
    if (flag == 0 && isQuotedEmpty(text, [](char c) { return static_cast<unsigned char>(c); }))
        return text;
    if (!text.contains('\''))
        return text;
    // A quote byte is never part of a double-byte character, so byte-wise is safe.
    QByteArray out;
    out.reserve(text.size() + text.count('\'') + 1);
    for (const char c : text) {
        out.append(c);
        if (c == '\'')
            out.append('\'');
    }
    return out;
}

QByteArray TStdFunc::SqlQuote(const char *text, int flag)
{
    return SqlQuote(QByteArray(text ? text : ""), flag);
}

QString TStdFunc::SqlQuote(const QString &text, int flag)
{
    // Characters above 0xFF map to 0xFF because the trim test takes one byte; U+0120 would
    // otherwise be cut to 0x20 and count as a space.
    if (flag == 0 && isQuotedEmpty(text, [](QChar c) { return c.unicode() > 0xFF ? 0xFF : c.unicode(); }))
        return text;
    if (!text.contains(QLatin1Char('\'')))
        return text;
    QString out = text;
    return out.replace(QLatin1String("'"), QLatin1String("''"));
}

bool TStdFunc::SplitText(const QByteArray &text, int maxBytes, QStringList *list, QString &err)
{
    if (!list) {
        err = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    if (maxBytes <= 0) {
        list->append(cp932::decode(text));
        return true;
    }
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QByteArray rest = text.mid(pos);
        QByteArray piece = cp932::cutBytes(rest, maxBytes);
        if (piece.isEmpty()) // one double-byte character wider than the piece
            piece = rest.left(2);
        // Advances by the untrimmed size, since the blanks removed below still belong to this
        // piece. "ab  cd" at 3 bytes gives "ab" and "cd"; a piece of blanks alone adds nothing.
        pos += piece.size();
        qsizetype from = 0;
        qsizetype to = piece.size();
        while (from < to && isTrimmed(static_cast<unsigned char>(piece[from])))
            ++from;
        while (to > from && isTrimmed(static_cast<unsigned char>(piece[to - 1])))
            --to;
        if (to > from)
            list->append(cp932::decode(piece.mid(from, to - from)));
    }
    return true;
}
