/*
 * Builds and parses saved print conditions as a run of typed key/value items. Writer appends each
 * item to its buffer at once, and finish adds the end mark to a copy, so more items can still be
 * added afterwards. Read moves one position through the blob and, at the first broken rule, drops
 * the items gathered so far and returns a reason.
 */
#include "platform/managers/PrintJknBlob.h"

#include "base/Cp932.h"

#include <QtEndian>

namespace prtjkn
{
namespace
{

void putU32(QByteArray &out, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

void Writer::addInt(const QString &key, int32_t value)
{
    const QByteArray k = cp932::encode(key);
    putU32(m_data, uint32_t(k.size() + 1));
    m_data.append(k).append('\0');
    putU32(m_data, kInt);
    putU32(m_data, uint32_t(value));
}

void Writer::addText(const QString &key, const QString &text)
{
    const QByteArray k = cp932::encode(key);
    QByteArray t = cp932::encode(text);
    // Cut at the first zero so that the stored length agrees with the zero-terminated text: "AB",
    // a zero and "C" is stored as "AB" with length 3.
    const qsizetype nul = t.indexOf('\0');
    if (nul >= 0)
        t.truncate(nul);
    putU32(m_data, uint32_t(k.size() + 1));
    m_data.append(k).append('\0');
    putU32(m_data, kText);
    putU32(m_data, uint32_t(t.size() + 1));
    m_data.append(t).append('\0');
}

QByteArray Writer::finish() const
{
    QByteArray out = m_data;
    // Read takes the first four zero bytes as a key length of 0 and stops there.
    out.append(8, '\0');
    return out;
}

std::optional<QList<Item>> Read(const QByteArray &blob, QString &error)
{
    QList<Item> items;
    const qsizetype size = blob.size();
    if (size > kMaxBlob) {
        error = QStringLiteral("印刷条件のデータが大きすぎます。");
        return std::nullopt;
    }
    qsizetype pos = 0;
    const auto u32 = [&](uint32_t &v) {
        if (size - pos < 4)
            return false;
        v = qFromLittleEndian<uint32_t>(blob.constData() + pos);
        pos += 4;
        return true;
    };
    const auto bad = [&](const char *what) {
        error = QStringLiteral("印刷条件のデータが壊れています。（%1、%2バイト目）").arg(QLatin1String(what)).arg(pos);
        return std::nullopt;
    };
    for (;;) {
        uint32_t n = 0;
        if (!u32(n))
            return bad("end mark missing");
        if (n == 0)
            break;
        // pos never passes size, so the difference is not negative and the cast keeps its value. n
        // is at least 1 here, which keeps the index of the last key byte valid.
        if (n > uint32_t(size - pos))
            return bad("key length");
        if (blob.at(pos + n - 1) != '\0')
            return bad("key not terminated");
        Item it;
        it.key = blob.mid(pos, n - 1);
        // A zero inside a key refuses the blob, while a zero inside a text only ends the text
        // early.
        if (it.key.contains('\0'))
            return bad("key");
        pos += n;
        if (!u32(it.type))
            return bad("type missing");
        uint32_t v = 0;
        if (!u32(v))
            return bad("value missing");
        if (it.type == kInt) {
            it.value = int32_t(v);
        } else if (it.type == kText) {
            // A length of 0 is refused because even an empty text carries its terminator, and pos
            // + v - 1 would otherwise point before the text.
            if (v == 0 || v > uint32_t(size - pos))
                return bad("text length");
            if (blob.at(pos + v - 1) != '\0')
                return bad("text not terminated");
            it.text = blob.mid(pos, v - 1);
            const qsizetype nul = it.text.indexOf('\0');
            if (nul >= 0)
                it.text.truncate(nul);
            pos += v;
        } else {
            return bad("type");
        }
        items.append(it);
    }
    return items;
}

const Item *Find(const QList<Item> &items, const QString &key)
{
    const QByteArray k = cp932::encode(key);
    // The result points into items, so it is valid only while that list lives unchanged.
    for (const Item &it : items)
        if (it.key == k)
            return &it;
    return nullptr;
}

} // namespace prtjkn
