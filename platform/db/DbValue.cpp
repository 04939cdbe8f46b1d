/*
 * Converts database values to the texts the program works with, and amounts to and from integer
 * units of 1/10000. toText picks the form by the variant's type: amounts go to moneyText, dates to
 * dateTimeText and strings through storedText. storedDateTime writes the dashed form and
 * renderStoredDateTime turns it into the undashed one, so a date reads the same whether it arrives
 * as a QDateTime or as stored text. The functions keep no state between calls.
 */
#include "platform/db/DbValue.h"

#include <cmath>

namespace dbvalue
{

namespace
{

// The form of dateTimeText.
constexpr QStringView kDateTimeText = u"yyyyMMdd HH:mm:ss.zzz";

// Value of the digits text[pos .. pos+len), or -1 when one is not a digit.
int digits(QStringView text, qsizetype pos, qsizetype len)
{
    // The caller has to make sure that pos + len lies within the text. The callers here pass at
    // most six digits, so v cannot overflow.
    int v = 0;
    for (qsizetype i = pos; i < pos + len; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

} // namespace

// Gives at most four decimals without trailing zeros: 12.5 becomes "12.5000" and then "12.5".
// Infinity and NaN give a null string.
QString moneyText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Whole amounts (most of them) need no fraction formatting.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value) == 0 ? 0 : qint64(value));
    QString s = QString::number(value, 'f', 4);
    qsizetype end = s.size();
    // Stops at the point at the latest, so zeros of the whole part survive:
    // "1000000000000000.0000" loses its fraction and then the point, nothing more.
    while (end > 0 && s.at(end - 1) == u'0')
        --end;
    if (end > 0 && s.at(end - 1) == u'.')
        --end;
    s.truncate(end);
    // A small negative such as -0.00001 is formatted as "-0.0000" and trimmed to "-0", which must
    // not show a sign.
    if (s == QLatin1StringView("-0") || s.isEmpty())
        return QStringLiteral("0");
    return s;
}

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

QString unitsText(qint64 units)
{
    // The lowest qint64 has no positive counterpart, so negating it directly would overflow.
    // Adding 1 before the negation and again after it, unsigned, gives the right magnitude.
    const quint64 m = units < 0 ? quint64(-(units + 1)) + 1 : quint64(units);
    QString t = QString::number(m / 10000);
    // The four digits keep their leading zeros: 10050 units give f = 50, "0050", and after
    // trimming "1.005". The trimming loop ends because f is not 0.
    if (const quint64 f = m % 10000; f != 0) {
        char frac[5] = { char('0' + f / 1000), char('0' + f / 100 % 10), char('0' + f / 10 % 10),
            char('0' + f % 10), 0 };
        int n = 4;
        while (frac[n - 1] == '0')
            --n;
        t += QLatin1Char('.') + QLatin1StringView(frac, n);
    }
    return units < 0 ? QLatin1Char('-') + t : t;
}

// Reads a plain decimal text without exponent or blanks; *units is written only on success. "5."
// and ".5" are accepted, while a lone sign or point has no digit and is refused.
bool unitsOfText(QByteArrayView text, qint64 *units)
{
    qsizetype i = 0, n = text.size();
    const bool negative = n > 0 && text[0] == '-';
    if (negative || (n > 0 && text[0] == '+'))
        ++i;
    // Whole part below 10^14 (the decimal type's range), four places kept,
    // the fifth rounds.
    qint64 v = 0;
    // places is -1 before the point and then counts fraction digits up to 5. A second point finds
    // it at 0 or above and is refused as a non-digit.
    int digits = 0, places = -1;
    bool roundUp = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '.' && places < 0) {
            places = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        ++digits;
        if (places < 0) {
            v = v * 10 + (c - '0');
            // With the whole part below 10^14, the four added places keep the result within 10^18,
            // which fits a qint64.
            if (v >= 100000000000000)
                return false;
        } else if (places < 4) {
            v = v * 10 + (c - '0');
            ++places;
        } else if (places == 4) {
            // Only the fifth place decides; later ones are still checked to be digits but change
            // nothing.
            roundUp = c >= '5';
            ++places;
        }
    }
    if (digits == 0)
        return false;
    // Fills up missing places: "1.5" arrives as 15 with one place and becomes 15000.
    for (int p = places < 0 ? 0 : places; p < 4; ++p)
        v *= 10;
    // Done before the sign is applied, so halves go away from zero: "1.23455" gives 12346 and
    // "-1.23455" gives -12346.
    if (roundUp)
        ++v;
    *units = negative ? -v : v;
    return true;
}

namespace
{

// A time as Qt writes it in the format "yyyy<sep>MM<sep>dd HH:mm:ss.zzz",
// without parsing the format each time (a save writes two a slip).
QString formatDateTime(const QDateTime &value, QStringView format, bool dashes)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // The fast path writes exactly four year digits; other years and invalid values are left to
    // Qt. format is used only here, so it has to describe the same layout as dashes.
    if (!d.isValid() || !t.isValid() || d.year() < 1000 || d.year() > 9999)
        return value.toString(format);
    // Room for the longer, dashed form: 10 characters of date, a blank and 12 of time. Without
    // dashes 21 are used.
    char16_t out[23];
    qsizetype n = 0;
    const auto put = [&](int v, int width) {
        // Fills the field from its last digit backwards, which pads with zeros: 7 in width 2
        // becomes "07".
        for (int i = width - 1; i >= 0; --i, v /= 10)
            out[n + i] = char16_t(u'0' + v % 10);
        n += width;
    };
    put(d.year(), 4);
    if (dashes)
        out[n++] = u'-';
    put(d.month(), 2);
    if (dashes)
        out[n++] = u'-';
    put(d.day(), 2);
    out[n++] = u' ';
    put(t.hour(), 2);
    out[n++] = u':';
    put(t.minute(), 2);
    out[n++] = u':';
    put(t.second(), 2);
    out[n++] = u'.';
    put(t.msec(), 3);
    return QString(reinterpret_cast<const QChar *>(out), n);
}

} // namespace

QString dateTimeText(const QDateTime &value)
{
    return formatDateTime(value, kDateTimeText, false);
}

QDateTime dateTimeOfText(const QString &text)
{
    return QDateTime::fromString(text, kDateTimeText);
}

QString storedDateTime(const QDateTime &value)
{
    return formatDateTime(value, u"yyyy-MM-dd HH:mm:ss.zzz", true);
}

// Tests whether a text is a stored date and time and, unless rendered is null, writes it in the
// form of dateTimeText: "2024-03-05T14:07:09.5" becomes "20240305 14:07:09.500". *rendered stays
// untouched on false.
bool renderStoredDateTime(QStringView t, QString *rendered)
{
    // yyyy-mm-dd hh:mm:ss[.f{1,6}]
    const qsizetype n = t.size();
    // 19 characters have no fraction and 21 to 26 have one to six digits; 20 would be a point with
    // nothing after it. The test also keeps the fixed positions read below within the text.
    if (n < 19 || n > 26 || n == 20)
        return false;
    if (t.at(4) != u'-' || t.at(7) != u'-' || (t.at(10) != u' ' && t.at(10) != u'T') || t.at(13) != u':'
        || t.at(16) != u':')
        return false;
    const int year = digits(t, 0, 4);
    const int month = digits(t, 5, 2);
    const int day = digits(t, 8, 2);
    const int hour = digits(t, 11, 2);
    const int minute = digits(t, 14, 2);
    const int second = digits(t, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 59)
        return false;
    int millis = 0;
    if (n > 19) {
        if (t.at(19) != u'.')
            return false;
        const qsizetype fracLen = n - 20;
        // All fraction digits are checked, but those after the third are cut, not rounded: ".1239"
        // gives 123 ms.
        if (digits(t, 20, fracLen) < 0)
            return false;
        // First three fraction digits, padded: ".5" is 500 ms.
        for (qsizetype i = 0; i < 3; ++i)
            millis = millis * 10 + (i < fracLen ? t.at(20 + i).unicode() - u'0' : 0);
    }
    if (rendered) {
        // yyyymmdd hh:nn:ss.zzz, written in one allocation.
        QString r(21, Qt::Uninitialized);
        QChar *out = r.data();
        const QChar *in = t.data();
        // The positions of the date digits, leaving out the dashes at 4 and 7.
        for (int i : { 0, 1, 2, 3, 5, 6, 8, 9 })
            *out++ = in[i];
        *out++ = u' ';
        for (int i = 11; i < 19; ++i)
            *out++ = in[i];
        *out++ = u'.';
        *out++ = QChar(u'0' + millis / 100);
        *out++ = QChar(u'0' + millis / 10 % 10);
        *out++ = QChar(u'0' + millis % 10);
        *rendered = r;
    }
    return true;
}

// A text that is not a stored date and time comes back unchanged. That includes the rendered form,
// which has no dash at position 4, so a second pass does no harm.
QString storedText(QString text)
{
    QString rendered;
    if (text.size() >= 19 && renderStoredDateTime(text, &rendered))
        return rendered;
    return text;
}

QString toText(const QVariant &value)
{
    // Must come before the switch: a null variant can still carry a type, and a null integer would
    // otherwise read as "0".
    if (value.isNull())
        return QStringLiteral(""); // empty, not null: NULL reads as an empty text
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
        return QString::number(value.toInt());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return moneyText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QString:
        // Read in place: most texts go back as they are.
        return storedText(*static_cast<const QString *>(value.constData()));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    // A date without a time gets midnight, so it has the same length and layout as a full date and
    // time.
    case QMetaType::QDate:
        return dateTimeText(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace dbvalue
