#include "tools/L030/L030writer.h"

#include "base/CDecimal.h"
#include "base/Cp932.h"
#include "base/NumText.h"

#include <QFileInfo>

#include <array>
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

// A one-character text: the field texts are compared with these often.
inline bool is(QStringView t, char16_t c)
{
    return t.size() == 1 && t.front().unicode() == c;
}

// t <= c in text order (c one character).
inline bool atMost(QStringView t, char16_t c)
{
    return t.isEmpty() || t.front().unicode() < c || is(t, c);
}

// t >= c in text order (c one character).
inline bool atLeast(QStringView t, char16_t c)
{
    return !t.isEmpty() && t.front().unicode() >= c;
}

inline bool isZero(QStringView t)
{
    return t.isEmpty() || is(t, u'0');
}

QStringView z(QStringView t)
{
    return t.isEmpty() ? QStringView(u"0") : t;
}

// Blanks and control characters off both ends.
QStringView trimmed(QStringView t)
{
    qsizetype b = 0, e = t.size();
    while (b < e && t.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && t.at(e - 1).unicode() <= 0x20)
        --e;
    return t.sliced(b, e - b);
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
bool wholeAmount(QStringView t, qint64 &v)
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
// integers, written into digits; others through the decimal type, rounded
// half up, into decimal (a sum beyond its range fails there as before).
QStringView grossText(QStringView amount, QStringView tax, std::array<char16_t, 24> &digits, QString &decimal)
{
    qint64 a = 0, b = 0;
    if (wholeAmount(amount, a) && wholeAmount(tax, b) && qAbs(a + b) < kWholeLimit) {
        const auto [from, to] = numtext::digits(a + b, digits);
        return QStringView(from, to);
    }
    decimal = (_CDecimal(amount.toString()) + _CDecimal(tax.toString())).toQString(0, 0);
    return decimal;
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
        // The whole capacity is the line's room; end() cuts it to the line.
        m_out.resize(qMax<qsizetype>(m_out.capacity(), 512));
    }
    QByteArray cp932(QStringView text)
    {
        if (isAscii(text))
            return text.toLatin1();
        const QString key = text.toString();
        auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
        bool ok = true;
        const QByteArray bytes = cp932::encode(key, &ok);
        if (!ok) {
            m_unencodable = true;
            return QByteArray();
        }
        if (m_cache.size() >= 4096)
            m_cache.clear();
        return *m_cache.insert(key, bytes);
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
    // A text: ASCII as it stands (numbers, codes, dates), others in CP932.
    Fields &operator<<(QStringView text)
    {
        const qsizetype at = m_len;
        char *p = field(text.size());
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                m_len = at; // the field again, in CP932
                return *this << cp932(text);
            }
            *p++ = char(c.unicode());
        }
        return *this;
    }
    Fields &operator<<(int n)
    {
        std::array<char, 24> t;
        const auto [from, to] = numtext::digits(n, t);
        std::memcpy(field(to - from), from, size_t(to - from));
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
    // character, blanks after it up to the width (no width: as it stands).
    // A slip's lines repeat their name and remarks: the last few texts and
    // their bytes are kept in last.
    Fields &padded(QStringView text, qsizetype width, TL030Writer::Padded &last)
    {
        for (const TL030Writer::Padded::Entry &e : last.entries) {
            if (e.width == width && e.text == text)
                return *this << e.bytes;
        }
        const QByteArray bytes = cp932(text);
        if (m_unencodable)
            return *this;
        // Blanks up to the width; a longer text cut at a character's end.
        TL030Writer::Padded::Entry &e = last.entries[last.next];
        last.next = (last.next + 1) % last.entries.size();
        e = { text.toString(), width, width >= 0 && bytes.size() >= width ? cp932::cutBytes(bytes, width) : bytes };
        if (e.bytes.size() < width && bytes.size() < width)
            e.bytes.append(width - e.bytes.size(), ' ');
        return *this << e.bytes;
    }
    // True when a text had a character CP932 cannot hold.
    bool unencodable() const { return m_unencodable; }
    void end()
    {
        room(2);
        std::memcpy(m_out.data() + m_len, "\r\n", 2);
        m_out.resize(m_len + 2);
    }

private:
    static char *ascii(char *p, QStringView text)
    {
        for (const QChar c : text)
            *p++ = char(c.unicode());
        return p;
    }
    // Room for n more bytes of the line.
    void room(qsizetype n)
    {
        if (m_len + n > m_out.size())
            m_out.resize(qMax(m_len + n, 2 * m_out.size()));
    }
    // Room for a field of n bytes after its separator and opening quote,
    // the closing quote written: the place of its bytes.
    char *field(qsizetype n)
    {
        const qsizetype at = m_len;
        const qsizetype open = at == 0 ? 1 : 2;
        room(open + n + 1);
        m_len = at + open + n + 1;
        char *p = m_out.data() + at;
        if (open == 2)
            *p++ = ',';
        *p++ = '"';
        p[n] = '"';
        return p;
    }

    QHash<QString, QByteArray> &m_cache;
    QByteArray &m_out;
    qsizetype m_len = 0; // bytes of the line so far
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

QString TL030Writer::partnerCode(const L030SumRow &row)
{
    return row[cTrhkCd].toString();
}

QString TL030Writer::partnerName(const L030SumRow &row)
{
    return row[cTrhkNm].toString();
}

bool TL030Writer::line(const L030SumRow &row, Counters &c, QByteArray &out) const
{
    out.resize(0);
    QStringView amount = z(row[cAmount]);
    QStringView tax = z(row[cTax]);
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

    const QStringView drCd = z(row[cDRTaxCd]), crCd = z(row[cCRTaxCd]);
    QStringView drSyr = z(row[cDRTaxSyr]), crSyr = z(row[cCRTaxSyr]);
    const QStringView sybt = row[cSybt], msKbn = row[cMsKbn];
    QStringView T = !is(drSyr, u'3') ? drSyr : crSyr;

    const bool follow
        = (atMost(sybt, u'2') && m_jkn.iUrgKaikeiTaxHh == 1) || (atLeast(sybt, u'4') && m_jkn.iShirKaikeiTaxHh == 1);
    const int method = m_kaisha.iKaishaStt[2];
    const bool usable = method < 2;
    const QStringView cPrime = method == 0 ? u"1" : u"0";
    const bool anyCode = !isZero(drCd) || !isZero(crCd);
    if (is(T, u'3') && anyCode && follow && usable) {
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
            if (freeA && !is(msKbn, u'9'))
                T = u"2";
        } else {
            static const QStringList fixedB = { QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("16"),
                QStringLiteral("17"), QStringLiteral("19"), QStringLiteral("24"), QStringLiteral("30"),
                QStringLiteral("99") };
            const bool feeKind = is(sybt, u'6') && (is(msKbn, u'9') || is(msKbn, u'7'));
            if (!isZero(drCd) && !fixedB.contains(drCd)) {
                if (!feeKind)
                    drSyr = u"2";
                T = drSyr;
            }
            if (!isZero(crCd) && !fixedB.contains(crCd)) {
                if (!feeKind)
                    crSyr = u"2";
                T = crSyr;
            }
        }
    }
    QStringView N = u"0";
    std::array<char16_t, 24> grossDigits;
    QString grossDecimal;
    if (!isZero(tax)) {
        const QStringView gross = grossText(amount, tax, grossDigits, grossDecimal);
        if ((m_layoutA && is(T, u'1')) || (!m_layoutA && !is(T, u'3')))
            N = amount;
        amount = gross;
        if (is(T, u'3'))
            tax = u"0";
    }

    const QStringView day = row[cDay];
    const bool perAll = m_jkn.iSykHh == 3;
    Fields f(m_encoded, out);
    auto slipField = [&](const char *none) {
        if (m_jkn.iDnpyNoFbnHh == 3)
            f << c.slipNo;
        else
            f << (m_jkn.iDnpyNoFbnHh == 2 ? "*" : none);
    };
    const QStringView zero = u"0";
    if (m_layoutA) {
        QStringView rate = row[cDRRate];
        QString rateOnDay;
        if (isZero(rate)) {
            rateOnDay = m_rateOnDay ? m_rateOnDay(day.toString()) : QString();
            rate = rateOnDay.isEmpty() ? QStringView(u"5") : QStringView(rateOnDay);
        }
        auto dept = [](QStringView d) { return d == u"10000" ? QStringView(u"0") : z(d); };
        slipField("");
        f << day.mid(0, 4) << day.mid(4, 2) << day.mid(6, 2) << "0" << T << rate << z(row[cDRKmk])
          << z(row[cDRHjy]) << dept(row[cDRBmn]) << drCd << z(row[cCRKmk]) << z(row[cCRHjy])
          << dept(row[cCRBmn]) << crCd << (!isZero(drCd) && is(T, u'1') ? N : amount)
          << (!isZero(drCd) && !isZero(tax) ? tax : zero) << (!isZero(crCd) && is(T, u'1') ? N : amount)
          << (!isZero(crCd) && !isZero(tax) ? tax : zero) << "0";
        f.padded(row[cTky], -1, m_lastRemark);
        if (perAll)
            f << QByteArray();
        else
            f.padded(row[cTrhkNm], 20, m_lastName);
        if (!perAll && m_extended)
            f << QByteArray();
    } else {
        c.lineNo += 1;
        auto swap01 = [](QStringView s) {
            return is(s, u'0') ? QStringView(u"1") : is(s, u'1') ? QStringView(u"0") : s;
        };
        auto sideAmount = [&](QStringView cd, QStringView syr) {
            if (!isZero(cd) && atMost(syr, u'1'))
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
        f.slashedDay(day);
        f << z(row[cDRKmk]) << z(row[cDRHjy]) << z(row[cDRBmn]) << drCd << "0" << swap01(drSyr) << z(row[cDRRate])
          << sideAmount(drCd, drSyr) << (!isZero(drCd) && !isZero(tax) ? tax : zero) << z(row[cCRKmk])
          << z(row[cCRHjy]) << z(row[cCRBmn]) << crCd << "0" << swap01(crSyr) << z(row[cCRRate])
          << sideAmount(crCd, crSyr) << (!isZero(crCd) && !isZero(tax) ? tax : zero);
        if (!m_extended) {
            // The remark, a full-width blank and the name, in one field.
            m_remark.resize(0);
            m_remark += trimmed(row[cTky]);
            if (!perAll) {
                m_remark += u'\u3000';
                m_remark += trimmed(row[cTrhkNm]);
            }
            f.padded(m_remark, 80, m_lastRemark);
        } else {
            f.padded(trimmed(row[cTky]), -1, m_lastRemark);
            if (perAll)
                f << QByteArray();
            else
                f.padded(trimmed(row[cTrhkNm]), 30, m_lastName);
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
    m_block += bytes;
    return m_block.size() < kBlock || writeBlock();
}

bool TL030JournalFile::writeBlock()
{
    const bool ok = m_file.write(m_block) == m_block.size();
    m_block.resize(0);
    return ok;
}

bool TL030JournalFile::startFinish()
{
    if (!writeBlock() || !m_file.flush())
        return false;
    const int fd = m_file.handle();
    m_sync = std::async(std::launch::async, [fd] { return ::fsync(fd) == 0; });
    return true;
}

bool TL030JournalFile::finish()
{
    const bool ok = m_sync.valid() ? m_sync.get() : startFinish() && m_sync.get();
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
