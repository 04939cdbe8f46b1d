#include "tools/L030/L030writer.h"

#include "base/CDecimal.h"
#include "base/Cp932.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{

enum Col {
    cEdp = 0, cTrhkCd, cDay, cSybt, cMsKbn, cDRKmk, cDRHjy, cDRBmn, cDRTaxCd, cDRTaxSyr, cDRRate,
    cCRKmk, cCRHjy, cCRBmn, cCRTaxCd, cCRTaxSyr, cCRRate, cMinKngk, cTky, cTrhkNm, cUser, cUpd, cMinZei,
    cAmount, cTax
};

bool isZero(const QString &t)
{
    return t.isEmpty() || t == QLatin1String("0");
}

QString z(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// Blanks and control characters off both ends.
QString trimmed(const QString &t)
{
    qsizetype b = 0, e = t.size();
    while (b < e && t.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && t.at(e - 1).unicode() <= 0x20)
        --e;
    return t.mid(b, e - b);
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Whole yen the decimal type holds (14 digits).
constexpr qint64 kWholeLimit = 100000000000000;

// The value of a whole amount text ("-1200"); false for a decimal or a text
// beyond the decimal type's range.
bool wholeAmount(const QString &t, qint64 &v)
{
    const qsizetype n = t.size();
    qsizetype i = n > 0 && t.at(0) == u'-' ? 1 : 0;
    if (n == i || n - i > 14)
        return false;
    qint64 x = 0;
    for (; i < n; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        x = x * 10 + (c - u'0');
    }
    v = t.at(0) == u'-' ? -x : x;
    return true;
}

// Amount plus tax in whole yen: whole amounts (nearly all) add exactly as
// integers; others through the decimal type, rounded half up (a sum beyond
// its range fails there as before).
QString grossText(const QString &amount, const QString &tax)
{
    qint64 a = 0, b = 0;
    if (wholeAmount(amount, a) && wholeAmount(tax, b) && qAbs(a + b) < kWholeLimit)
        return QString::number(a + b);
    return (_CDecimal(amount) + _CDecimal(tax)).toQString(0, 0);
}

// The fields of one line, each double-quoted, separated by commas; the line
// ends with CR LF. Texts beyond ASCII (names, remarks) repeat from line to
// line, so each is converted to CP932 once. A text CP932 cannot hold gives
// no bytes and marks the line as not writable: a "?" in its place would
// reach the accounting product as part of the name.
class Fields
{
public:
    // The line is built in out, whose capacity is kept from line to line.
    Fields(QHash<QString, QByteArray> &cache, QByteArray &out)
        : m_cache(cache)
        , m_out(out)
    {
        m_out.resize(0);
        m_out.reserve(512);
    }
    QByteArray cp932(const QString &text)
    {
        if (isAscii(text))
            return text.toLatin1();
        auto it = m_cache.constFind(text);
        if (it != m_cache.constEnd())
            return *it;
        bool ok = true;
        const QByteArray bytes = cp932::encode(text, &ok);
        if (!ok) {
            m_unencodable = true;
            return QByteArray();
        }
        if (m_cache.size() >= 4096)
            m_cache.clear();
        return *m_cache.insert(text, bytes);
    }
    Fields &operator<<(const QByteArray &bytes)
    {
        std::memcpy(field(bytes.size()), bytes.constData(), size_t(bytes.size()));
        return *this;
    }
    Fields &operator<<(const char *bytes)
    {
        const size_t n = std::strlen(bytes);
        std::memcpy(field(qsizetype(n)), bytes, n);
        return *this;
    }
    Fields &operator<<(const QString &text)
    {
        if (!isAscii(text))
            return *this << cp932(text);
        return *this << QStringView(text);
    }
    // ASCII text (numbers, codes, dates).
    Fields &operator<<(QStringView text)
    {
        ascii(field(text.size()), text);
        return *this;
    }
    Fields &operator<<(int n)
    {
        char t[16];
        const int len = std::snprintf(t, sizeof t, "%d", n);
        std::memcpy(field(len), t, size_t(len));
        return *this;
    }
    // A yyyymmdd date as yyyy/mm/dd.
    Fields &slashedDay(QStringView day)
    {
        const QStringView y = day.mid(0, 4), m = day.mid(4, 2), d = day.mid(6, 2);
        char *p = field(y.size() + m.size() + d.size() + 2);
        p = ascii(p, y);
        *p++ = '/';
        p = ascii(p, m);
        *p++ = '/';
        ascii(p, d);
        return *this;
    }
    // The text in CP932, cut to width bytes without splitting a double-byte
    // character, blanks after it up to the width. A slip's lines repeat
    // their name and remark: the last text and its bytes are kept in last.
    Fields &padded(const QString &text, qsizetype width, TL030Writer::Padded &last)
    {
        if (last.width != width || last.text != text) {
            const QByteArray bytes = cp932(text);
            if (m_unencodable)
                return *this;
            // Blanks up to the width; a longer text cut at a character's end.
            last = { text, width, bytes.size() >= width ? cp932::cutBytes(bytes, width) : bytes };
            if (last.bytes.size() < width && bytes.size() < width)
                last.bytes.append(width - last.bytes.size(), ' ');
        }
        return *this << last.bytes;
    }
    // True when a text had a character CP932 cannot hold.
    bool unencodable() const { return m_unencodable; }
    void end() { m_out.append("\r\n", 2); }

private:
    static char *ascii(char *p, QStringView text)
    {
        for (const QChar c : text)
            *p++ = char(c.unicode());
        return p;
    }
    // Room for a field of n bytes after its separator and opening quote,
    // the closing quote written: the place of its bytes.
    char *field(qsizetype n)
    {
        const qsizetype at = m_out.size();
        const qsizetype open = at == 0 ? 1 : 2;
        m_out.resize(at + open + n + 1);
        char *p = m_out.data() + at;
        if (open == 2)
            *p++ = ',';
        *p++ = '"';
        p[n] = '"';
        return p;
    }

    QHash<QString, QByteArray> &m_cache;
    QByteArray &m_out;
    bool m_unencodable = false;
};

} // namespace

TL030Writer::TL030Writer(const L030_R1DATA &jkn, const StKaisha &kaisha, bool extended, RateOnDay rateOnDay)
    : m_jkn(jkn)
    , m_kaisha(kaisha)
    , m_extended(extended)
    , m_layoutA(l030::outTypeLayoutA(jkn.outTypeIndex()))
    , m_rateOnDay(std::move(rateOnDay))
{
}

QByteArray TL030Writer::header(const QString &appVersion, const QDateTime &now) const
{
    if (m_jkn.iSytrykKsk < 2)
        return QByteArray();
    const QString l1 = QStringLiteral("//QFD FMTNAME=\"SIWAKE\" FMTVER=\"%1\" APPNAME=\"トレビオ\" APPVER=\"%2\""
                                      " RTNDATE=\"%3\" RTNTIME=\"%4\"\r\n")
                           .arg(m_extended ? QStringLiteral("2.00.00") : QStringLiteral("1.00.00"), appVersion,
                               now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HHmmss")));
    const QString l2 = QStringLiteral("//QFD HUSEN1=\"%1\" HUSEN2=\"%2\"\r\n")
                           .arg(m_jkn.iFusn1 ? QStringLiteral("ON") : QStringLiteral("OFF"),
                               m_jkn.iFusn2 ? QStringLiteral("ON") : QStringLiteral("OFF"));
    return cp932::encode(l1 + l2);
}

QString TL030Writer::partnerCode(const QStringList &row)
{
    return row.at(cTrhkCd);
}

QString TL030Writer::partnerName(const QStringList &row)
{
    return row.at(cTrhkNm);
}

bool TL030Writer::line(const QStringList &row, Counters &c, QByteArray &out) const
{
    out.resize(0);
    QString amount = z(row.at(cAmount));
    QString tax = z(row.at(cTax));
    // The first row takes the start number, written or not; every written
    // row after it takes the next number.
    const bool first = c.rows++ == 0;
    if (isZero(amount) && isZero(tax)) {
        if (first)
            c.slipNo = m_jkn.iKsDnpyNo;
        return true;
    }
    c.slipNo = first ? m_jkn.iKsDnpyNo : c.slipNo + 1;
    c.lineNo = 0;

    const QString drCd = z(row.at(cDRTaxCd)), crCd = z(row.at(cCRTaxCd));
    QString drSyr = z(row.at(cDRTaxSyr)), crSyr = z(row.at(cCRTaxSyr));
    const QString sybt = row.at(cSybt), msKbn = row.at(cMsKbn);
    QString T = drSyr != QLatin1String("3") ? drSyr : crSyr;

    const bool follow = (sybt <= QLatin1String("2") && m_jkn.iUrgKaikeiTaxHh == 1)
        || (sybt >= QLatin1String("4") && m_jkn.iShirKaikeiTaxHh == 1);
    const int method = m_kaisha.iKaishaStt[2];
    const bool usable = method < 2;
    const QString cPrime = method == 0 ? QStringLiteral("1") : QStringLiteral("0");
    const bool anyCode = !isZero(drCd) || !isZero(crCd);
    if (T == QLatin1String("3") && anyCode && follow && usable) {
        if (!isZero(tax)) {
            if (m_layoutA) {
                T = cPrime;
            } else {
                if (!isZero(drCd))
                    drSyr = T = cPrime;
                if (!isZero(crCd))
                    crSyr = T = cPrime;
            }
        } else if (m_layoutA) {
            static const QStringList fixedA = { QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("16"),
                QStringLiteral("17"), QStringLiteral("24"), QStringLiteral("31"), QStringLiteral("42"),
                QStringLiteral("43"), QStringLiteral("99") };
            const bool freeA = (!isZero(drCd) && !fixedA.contains(drCd)) || (!isZero(crCd) && !fixedA.contains(crCd));
            if (freeA && msKbn != QLatin1String("9"))
                T = QStringLiteral("2");
        } else {
            static const QStringList fixedB = { QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("16"),
                QStringLiteral("17"), QStringLiteral("19"), QStringLiteral("24"), QStringLiteral("30"),
                QStringLiteral("99") };
            const bool feeKind = sybt == QLatin1String("6") && (msKbn == QLatin1String("9") || msKbn == QLatin1String("7"));
            if (!isZero(drCd) && !fixedB.contains(drCd)) {
                if (!feeKind)
                    drSyr = QStringLiteral("2");
                T = drSyr;
            }
            if (!isZero(crCd) && !fixedB.contains(crCd)) {
                if (!feeKind)
                    crSyr = QStringLiteral("2");
                T = crSyr;
            }
        }
    }
    QString N = QStringLiteral("0");
    if (!isZero(tax)) {
        const QString g = grossText(amount, tax);
        if ((m_layoutA && T == QLatin1String("1")) || (!m_layoutA && T != QLatin1String("3")))
            N = amount;
        amount = g;
        if (T == QLatin1String("3"))
            tax = QStringLiteral("0");
    }

    const QString day = row.at(cDay);
    const bool perAll = m_jkn.iSykHh == 3;
    Fields f(m_encoded, out);
    auto slipField = [&](const char *none) {
        if (m_jkn.iDnpyNoFbnHh == 3)
            f << c.slipNo;
        else
            f << (m_jkn.iDnpyNoFbnHh == 2 ? "*" : none);
    };
    const QStringView dayView(day);
    if (m_layoutA) {
        QString rate = row.at(cDRRate);
        if (isZero(rate)) {
            rate = m_rateOnDay ? m_rateOnDay(day) : QString();
            if (rate.isEmpty())
                rate = QStringLiteral("5");
        }
        auto dept = [](const QString &d) { return d == QLatin1String("10000") ? QStringLiteral("0") : z(d); };
        slipField("");
        f << dayView.mid(0, 4) << dayView.mid(4, 2) << dayView.mid(6, 2) << "0" << (T) << (rate)
          << (z(row.at(cDRKmk))) << (z(row.at(cDRHjy))) << (dept(row.at(cDRBmn))) << (drCd)
          << (z(row.at(cCRKmk))) << (z(row.at(cCRHjy))) << (dept(row.at(cCRBmn))) << (crCd)
          << (!isZero(drCd) && T == QLatin1String("1") ? N : amount)
          << (!isZero(drCd) && !isZero(tax) ? tax : QStringLiteral("0"))
          << (!isZero(crCd) && T == QLatin1String("1") ? N : amount)
          << (!isZero(crCd) && !isZero(tax) ? tax : QStringLiteral("0")) << "0" << (row.at(cTky));
        if (perAll)
            f << QByteArray();
        else
            f.padded(row.at(cTrhkNm), 20, m_lastName);
        if (!perAll && m_extended)
            f << QByteArray();
    } else {
        c.lineNo += 1;
        auto swap01 = [](const QString &s) {
            return s == QLatin1String("0") ? QStringLiteral("1") : s == QLatin1String("1") ? QStringLiteral("0") : s;
        };
        auto sideAmount = [&](const QString &cd, const QString &syr) {
            if (!isZero(cd) && syr <= QLatin1String("1"))
                return N;
            if (isZero(cd) && !isZero(amount))
                return amount;
            if (isZero(cd) && isZero(amount) && !isZero(N))
                return amount;
            if (isZero(cd) && !isZero(tax))
                return tax;
            return amount;
        };
        slipField("0");
        f << c.lineNo;
        f.slashedDay(dayView);
        f << (z(row.at(cDRKmk))) << (z(row.at(cDRHjy))) << (z(row.at(cDRBmn))) << (drCd) << "0"
          << (swap01(drSyr)) << (z(row.at(cDRRate))) << (sideAmount(drCd, drSyr))
          << (!isZero(drCd) && !isZero(tax) ? tax : QStringLiteral("0")) << (z(row.at(cCRKmk)))
          << (z(row.at(cCRHjy))) << (z(row.at(cCRBmn))) << (crCd) << "0" << (swap01(crSyr))
          << (z(row.at(cCRRate))) << (sideAmount(crCd, crSyr))
          << (!isZero(crCd) && !isZero(tax) ? tax : QStringLiteral("0"));
        if (!m_extended) {
            QString remark = trimmed(row.at(cTky));
            if (!perAll)
                remark += QStringLiteral("　") + trimmed(row.at(cTrhkNm));
            f.padded(remark, 80, m_lastRemark);
        } else {
            f << (trimmed(row.at(cTky)));
            if (perAll)
                f << QByteArray();
            else
                f.padded(trimmed(row.at(cTrhkNm)), 30, m_lastName);
        }
    }
    if (f.unencodable()) {
        out.resize(0);
        return false;
    }
    c.written += 1;
    f.end();
    return true;
}

TL030JournalFile::TL030JournalFile(const QString &target)
    : m_target(target)
    , m_file(target + QStringLiteral(".XXXXXX"))
{
}

bool TL030JournalFile::open()
{
    return !QFileInfo(m_target).isDir() && m_file.open();
}

bool TL030JournalFile::write(const QByteArray &bytes)
{
    return m_file.write(bytes) == bytes.size();
}

bool TL030JournalFile::finish()
{
    const bool ok = m_file.flush() && ::fsync(m_file.handle()) == 0;
    m_file.close();
    return ok && m_file.error() == QFileDevice::NoError;
}

bool TL030JournalFile::publish()
{
    // rename() replaces the target in one step: a reader sees the old file
    // or the new one, never a part.
    // It is called after the commit: a file that cannot take its name still
    // holds the lines the history now counts as written, so it stays.
    m_file.setAutoRemove(false);
    const QByteArray from = QFile::encodeName(m_file.fileName()), to = QFile::encodeName(m_target);
    return std::rename(from.constData(), to.constData()) == 0;
}
