#pragma once
// Reading and making saved print-condition blocks in tests: each key is its
// CP932 length (with the NUL) and text, a type word, then a length and bytes
// (type 1) or a 32-bit value; a zero length ends the block.

#include "base/Cp932.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>

namespace fdktest
{

inline uint32_t word32(const QByteArray &b, int at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// The keys of a block in their order.
inline QStringList blockKeys(const QByteArray &b)
{
    QStringList keys;
    int at = 0;
    while (at + 4 <= b.size()) {
        const uint32_t n = word32(b, at);
        if (n == 0)
            break;
        keys << cp932::decode(b.mid(at + 4, int(n) - 1));
        at += 4 + int(n);
        const uint32_t type = word32(b, at);
        at += 4;
        at += type == 1 ? 4 + int(word32(b, at)) : 4;
    }
    return keys;
}

// A block of one integer key.
inline QByteArray intBlock(const char *key, int32_t value)
{
    const QByteArray k = cp932::encode(QString::fromUtf8(key)) + '\0';
    QByteArray b;
    const auto put = [&](uint32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    put(uint32_t(k.size()));
    b += k;
    put(2);
    put(uint32_t(value));
    put(0);
    put(0);
    return b;
}

} // namespace fdktest
