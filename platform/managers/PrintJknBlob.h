#pragma once
// The saved print-condition blob: typed key/value items.
//
// Little-endian, no header, items without gaps:
//   u32 n   byte length of the key (CP932) with its terminating zero
//   n       the key, zero-terminated
//   u32     type: 1 text, 2 integer
//   u32     type 2: the value (signed 32-bit); type 1: text length t with its zero
//   t       type 1 only: the text (CP932), zero-terminated
// and eight zero bytes at the end (a reader stops at a key length of 0).
//
// The reader trusts nothing: every length is checked against what is left,
// keys and texts must end in their zero, the type must be 1 or 2, and the end
// mark must be there. A blob that fails any of this is refused as a whole
// with a reason; nothing is read past its end.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace prtjkn
{

constexpr int kMaxBlob = 7500;
constexpr uint32_t kText = 1;
constexpr uint32_t kInt = 2;

struct Item {
    QByteArray key; // CP932, without its zero
    uint32_t type = kInt;
    int32_t value = 0;
    QByteArray text; // CP932, without its zero
};

class Writer
{
public:
    void addInt(const QString &key, int32_t value);
    void addText(const QString &key, const QString &text);
    // The items and the end mark.
    QByteArray finish() const;

private:
    QByteArray m_data;
};

// The items of a blob in their order; nullopt and a reason for a corrupt one.
std::optional<QList<Item>> Read(const QByteArray &blob, QString &error);

// First item with the key (the whole key must match).
const Item *Find(const QList<Item> &items, const QString &key);

} // namespace prtjkn
