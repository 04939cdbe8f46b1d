#include "base/Cp932.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <iconv.h>

namespace cp932 {
namespace {

// One iconv state per direction and thread; iconv descriptors are not thread-safe.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts in; on a sequence that cannot be converted, appends `bad`,
    // skips `skip(in, pos)` bytes and goes on.
    template<typename Skip>
    QByteArray run(QByteArrayView in, const QByteArray &bad, Skip skip, bool *ok)
    {
        QByteArray out;
        if (ok)
            *ok = true;
        if (!valid()) {
            if (ok)
                *ok = false;
            return out;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 2 + 8);
        char buf[1024];
        const char *src = in.constData();
        size_t left = size_t(in.size());
        while (left > 0) {
            char *dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(m_cd, const_cast<char **>(&src), &left, &dst, &room);
            out.append(buf, dst - buf);
            if (r == size_t(-1) && errno != E2BIG) {
                // EILSEQ or EINVAL (truncated sequence at the end): replace and skip.
                if (ok)
                    *ok = false;
                out.append(bad);
                const size_t n = qMax<size_t>(1, qMin<size_t>(left, skip(src, left)));
                src += n;
                left -= n;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char *dst = buf;
        size_t room = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &room);
        out.append(buf, dst - buf);
        return out;
    }

private:
    iconv_t m_cd;
};

size_t utf8Length(const char *p, size_t left)
{
    const auto c = static_cast<unsigned char>(*p);
    size_t n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    return qMin(n, left);
}

size_t cp932Length(const char *p, size_t left)
{
    const auto c = static_cast<unsigned char>(*p);
    if (isLeadByte(c) && left >= 2 && isTrailByte(static_cast<unsigned char>(p[1])))
        return 2;
    return 1;
}

QByteArray byConverter(const QString &text, bool *ok)
{
    thread_local Converter conv("CP932", "UTF-8");
    return conv.run(text.toUtf8(), QByteArrayLiteral("?"), utf8Length, ok);
}

// The CP932 bytes of one character of the basic plane (none: it has none),
// by blocks of 256 characters, each asked of the converter once a thread
// when a text first needs it. CP932 keeps no state between characters, so a
// text's bytes are its characters' one after the other.
struct CharCode
{
    quint8 size = 0;
    char bytes[2] = {};
};

const CharCode &charCode(char16_t c)
{
    thread_local std::unique_ptr<std::array<CharCode, 256>> blocks[256];
    auto &block = blocks[c >> 8];
    if (!block) {
        block = std::make_unique<std::array<CharCode, 256>>();
        for (int i = 0; i < 256; ++i) {
            const QChar ch(char16_t((c & 0xFF00) | i));
            if (ch.isNull() || ch.isSurrogate())
                continue;
            bool ok = false;
            const QByteArray b = byConverter(QString(ch), &ok);
            if (ok && (b.size() == 1 || b.size() == 2)) {
                CharCode &code = (*block)[i];
                code.size = quint8(b.size());
                std::copy(b.cbegin(), b.cend(), code.bytes);
            }
        }
    }
    return (*block)[c & 0xFF];
}

// Hands visit each character's CP932 bytes in turn (bytes, size), as encode
// writes them: ASCII as it is (NUL too), and size 0 for a character CP932
// lacks, a pair of surrogates being one character and a lone half another.
template<typename Visit>
void forEachCode(const QString &text, Visit visit)
{
    const QChar *c = text.constData(), *end = c + text.size();
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        if (u < 0x80) {
            const char b = char(u);
            visit(&b, 1);
        } else if (QChar::isSurrogate(u)) {
            if (QChar::isHighSurrogate(u) && c + 1 != end && (c + 1)->isLowSurrogate())
                ++c;
            visit(nullptr, 0);
        } else {
            const CharCode &code = charCode(u);
            visit(code.bytes, code.size);
        }
    }
}
} // namespace

QByteArray encode(const QString &text, bool *ok)
{
    // ASCII is the same in CP932 (codes, numbers and dates, most fields).
    const QChar *c = text.constData(), *end = c + text.size();
    while (c != end && c->unicode() < 0x80)
        ++c;
    if (c == end) {
        if (ok)
            *ok = true;
        return text.toLatin1();
    }
    // A character at a time from the table; one CP932 lacks becomes one '?',
    // as byteLength counts it. (The converter would write nothing for a tag
    // character, U+E0000..U+E007F, and shift every field after it in a
    // fixed-width line.)
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *d = out.data();
    bool all = true;
    forEachCode(text, [&](const char *bytes, int size) {
        if (size == 0) {
            *d++ = '?';
            all = false;
        } else {
            d = std::copy_n(bytes, size, d);
        }
    });
    out.truncate(d - out.constData());
    if (ok)
        *ok = all;
    return out;
}

QString decode(QByteArrayView bytes, bool *ok)
{
    // Bytes 1..127 are the same characters in CP932.
    const char *b = bytes.data(), *end = b + bytes.size();
    while (b != end && *b > 0)
        ++b;
    if (b == end) {
        if (ok)
            *ok = true;
        return QString::fromLatin1(bytes);
    }
    thread_local Converter conv("UTF-8", "CP932");
    return QString::fromUtf8(conv.run(bytes, QByteArrayLiteral("\xEF\xBF\xBD"), cp932Length, ok));
}

namespace
{
// Characters 1..127 are one byte each, the same in CP932: no converter needed.
bool plainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            return false;
    }
    return true;
}
} // namespace

namespace
{
// CP932 bytes of the text as encode writes it, a character CP932 lacks as
// one '?'. *storable is cleared by such a character or a NUL.
qsizetype countBytes(const QString &text, bool *storable)
{
    *storable = true;
    qsizetype n = 0;
    forEachCode(text, [&](const char *bytes, int size) {
        *storable = *storable && size != 0 && bytes[0] != '\0';
        n += size == 0 ? 1 : size;
    });
    return n;
}
} // namespace

qsizetype byteLength(const QString &text)
{
    if (plainAscii(text))
        return text.size();
    bool storable = true;
    return countBytes(text, &storable);
}

bool storableLength(const QString &text, qsizetype *bytes)
{
    if (plainAscii(text)) {
        *bytes = text.size();
        return true;
    }
    bool storable = true;
    const qsizetype n = countBytes(text, &storable);
    if (storable)
        *bytes = n;
    return storable;
}

bool isStorable(const QString &text)
{
    qsizetype bytes = 0;
    return storableLength(text, &bytes);
}

QString storableOnly(const QString &text)
{
    if (isStorable(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype w = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString piece = text.mid(i, w);
        if (isStorable(piece))
            out += piece;
        i += w;
    }
    return out;
}

QByteArray cutBytes(const QByteArray &bytes, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype i = 0;
    while (i < maxBytes) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const qsizetype w = (isLeadByte(c) && i + 1 < bytes.size()) ? 2 : 1;
        if (i + w > maxBytes)
            break;
        i += w;
    }
    return bytes.left(i);
}

QString cut(const QString &text, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (text.size() <= maxBytes / 2 || byteLength(text) <= maxBytes)
        return text;
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // Keep surrogate pairs together.
        const qsizetype w = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const qsizetype n = encode(text.mid(i, w)).size();
        if (bytes + n > maxBytes)
            break;
        bytes += n;
        i += w;
    }
    return text.left(i);
}

} // namespace cp932
