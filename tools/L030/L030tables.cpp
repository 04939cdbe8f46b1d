// Fixed tables of the journal export: output formats and default patterns.

#include "tools/L030/L030types.h"

#include "base/Cp932.h"

namespace
{

// A text field: CP932, cut to width - 1 bytes, zero-padded.
void putText(QByteArray &block, int offset, int width, const QByteArray &bytes)
{
    // One byte less than the width leaves the field's last byte at the zero pack() filled in, so
    // getText() finds an end: a 261-byte field holds at most 260 bytes of text.
    const QByteArray cut = cp932::cutBytes(bytes, width - 1);
    // As many bytes are replaced as are put in, so the block keeps its size and the later fields
    // their offsets.
    block.replace(offset, cut.size(), cut);
}

QByteArray getText(const QByteArray &block, int offset, int width)
{
    QByteArray b = block.mid(offset, width);
    const qsizetype end = b.indexOf('\0');
    return end >= 0 ? b.left(end) : b;
}

} // namespace

QByteArray L030SaveData::pack() const
{
    QByteArray block(kSize, '\0');
    putText(block, 0, 261, cp932::encode(outPath));
    putText(block, 261, 261, cp932::encode(accFolder));
    // Name and identifier go in together: without a name both fields stay zero, even when accInfo
    // has bytes.
    if (!accName.isEmpty()) {
        putText(block, 522, 60, cp932::encode(accName));
        // The identifier is raw bytes, so it may fill its field without a terminator. Both lengths
        // are capped at 261 so that it ends with the block (582 + 261 = 843) and cannot lengthen
        // it.
        block.replace(582, qMin<qsizetype>(261, accInfo.size()), accInfo.left(261));
    }
    return block;
}

L030SaveData L030SaveData::unpack(const QByteArray &block)
{
    L030SaveData d;
    // A short block gives empty choices rather than some of the fields; bytes past kSize are
    // ignored.
    if (block.size() < kSize)
        return d;
    d.outPath = cp932::decode(getText(block, 0, 261));
    d.accFolder = cp932::decode(getText(block, 261, 261));
    d.accName = cp932::decode(getText(block, 522, 60));
    // No end is looked for here: a shorter identifier comes back with its zero padding, and one
    // never packed as 261 zeros, not as an empty array.
    d.accInfo = block.mid(582, 261);
    return d;
}

namespace l030
{

namespace
{

// Editions of the accounting product, in the order the list shows them.
constexpr const char *kOutTypeNames[kOutTypeCount] = {
    "アカウナ 旧形式", "アカウナ 1", "アカウナ 2", "アカウナ 3", "アカウナ 4", "アカウナ 5",
    "アカウナ 6", "アカウナ 7", "アカウナ 8", "アカウナ 9", "アカウナ 10", "アカウナ 11",
    "アカウナ 12", "アカウナ 13", "アカウナ 14", "アカウナ 15", "アカウナ 16", "アカウナ 17",
    "アカウナ 18", "アカウナ 19", "アカウナ 20", "アカウナ 21", "アカウナ 22", "アカウナ 23",
    "アカウナ 24", "アカウナ 25", "アカウナ 26", "アカウナ 27", "アカウナ 28", "アカウナ 29",
};

// clang-format off
constexpr DefaultPattern kDefaults[] = {
    { 1, 1, 134, 500, true, false }, { 1, 2, 550, 134, false, true }, { 1, 3, 520, 134, false, true },
    { 1, 4, 520, 134, false, true }, { 1, 5, 134, 500, true, false }, { 1, 6, 134, 500, true, false },
    { 1, 7, 134, 910, true, false }, { 1, 8, 134, 360, true, false },
    { 2, 1, 100, 500, false, false }, { 2, 2, 550, 100, false, false }, { 2, 3, 520, 100, false, false },
    { 2, 4, 520, 100, false, false }, { 2, 5, 100, 500, false, false }, { 2, 6, 100, 500, false, false },
    { 2, 7, 100, 910, false, false }, { 2, 8, 100, 360, false, false },
    { 3, 1, 100, 134, false, true }, { 3, 2, 100, 134, false, true }, { 3, 3, 106, 134, false, true },
    { 3, 4, 130, 134, false, true }, { 3, 5, 310, 134, false, true }, { 3, 6, 762, 134, false, true },
    { 3, 7, 520, 134, false, true }, { 3, 8, 310, 134, false, true },
    { 4, 1, 610, 300, false, true }, { 4, 2, 300, 634, true, false }, { 4, 3, 300, 624, true, false },
    { 4, 4, 300, 624, true, false }, { 4, 5, 970, 300, false, true }, { 4, 6, 195, 300, false, true },
    { 5, 1, 610, 100, false, false }, { 5, 2, 100, 634, false, false }, { 5, 3, 100, 624, false, false },
    { 5, 4, 100, 624, false, false }, { 5, 5, 970, 100, false, false }, { 5, 6, 195, 100, false, false },
    { 6, 1, 300, 100, true, false }, { 6, 2, 300, 100, true, false }, { 6, 3, 300, 104, true, false },
    { 6, 4, 300, 302, true, false }, { 6, 5, 300, 173, true, false }, { 6, 6, 300, 104, true, false },
    { 6, 7, 300, 624, true, false }, { 6, 8, 300, 173, true, false }, { 6, 9, 762, 104, false, false },
};
// clang-format on

} // namespace

bool outTypeHasHeader(int index)
{
    // Agrees with TL030Writer::header(), which gives no bytes for iSytrykKsk below 2, that is
    // index 0.
    return index >= 1 && index < kOutTypeCount;
}

bool outTypeLayoutA(int index)
{
    // TL030Writer chooses the field order of its lines by this; an index not listed gets the other
    // layout.
    return index == 0 || index == 1 || index == 4 || index == 6 || index == 8 || index == 10;
}

bool outTypeDirect(int index)
{
    return index >= 4;
}

bool outTypeExtended(int index, bool direct)
{
    // The direct flag matters for index 9 alone: 9 is extended with direct false, 11 with either
    // value.
    return (index >= 11 && index < kOutTypeCount) || (index == 9 && !direct);
}

QString outTypeName(int index)
{
    if (index < 0 || index >= kOutTypeCount)
        return QString();
    return QString::fromUtf8(kOutTypeNames[index]);
}

const DefaultPattern *defaultPatterns(int *count)
{
    *count = int(sizeof(kDefaults) / sizeof(kDefaults[0]));
    // The table is static, so the pointer stays valid and the caller must not free it.
    return kDefaults;
}

} // namespace l030
