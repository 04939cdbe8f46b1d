#pragma once
// The product business object, reading side: a product with the components
// of a set product.
//
// Block of 3178 texts: 109 header slots, then 99 component lines of 31.
//   slot 0            key "[=code]" (the product code, as the master stores it)
//   slots 1 ..        the Shhn columns in table order
//   slot 106          the number of component lines
//   component line c at 109 + 31 c, slots counted from 0:
//     0 component number, 1 product code, 2 product EDP number, 3 name,
//     4 to 6 product attributes (規格, colour, size), 7 packs per set, 8 unit,
//     9 units per pack, 10 formula, 11 to 13 formula values, 14 quantity per
//     set, 15 unit price, 16 warehouse code, 17 to 20 free texts,
//     21 to 28 additional items
// Controls: 6 / 49 and 6 / 50 nothing; 0 / 0 read ("0-0-Z000N_READ_EOF"
// when there is no such product); 0 / 3 nothing further. Products are kept
// by the master maintenance, not here: other controls are refused.

#include <QString>
#include <QStringList>

class TqcomShhn
{
public:
    static constexpr int kHeadCount = 109;
    static constexpr int kLineItems = 31;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 3178
    static constexpr int kCountSlot = 106;

    void DoProc(
        long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal);
};
