#pragma once
// The purchase-slip business object: the slip engine with the purchase
// slip's description (tables ShirDnpy / ShirDnpyMs, item buffer of 57 header
// items and 99 lines of 43 items, 4314 texts; EDP counter 106, messages
// "Z306..."). DoProc is the whole protocol of TSlipEngine.h; the slip
// windows read it as a copy source, the data conversion writes through it.
//
// The partner is the supplier (24004, its name 24005): a supplier that does
// not exist refuses the save like an unknown customer ("Z306E_TKSK_NOTFOUND").
// Amounts and tax follow the slip engine's rules; a purchase puts its goods
// lines' quantities into stock. The slip number is the one given (purchases
// have no counter of their own); no billing rules apply.
//
//   header  0 EDP number, 1 number 24001, 2 date 24002, 3 cash (1) or
//           credit (2), 4 supplier code 24004, 5 supplier name 24005, 6
//           payee code, 7 staff 1009, 8 tax class 1012, 9 ad-hoc payment, 10
//           red slip 20007 (2: its returns keep positive quantities), 11 journal split, 12 consignment, 13 and 14 notes 1048
//           and 1049, 15 memo, 16 number of the older version, 17 payment
//           due day, 18 payment closing day, 19 and 20 EDP number and number
//           of the slip a red slip refers to, 46 to 53 totals 2016, 2017,
//           2037, 2018 to 2022, 54 line count 2036, 55 and 56 last update
//           1007 and 1008
//   line    0 line number 24052, 1 line kind 24010, 2 warehouse 1032, 3 line
//           code, 4 line code kind, 10 to 23 1013, 1014, 1018, 1019, 1020,
//           1089, 1091, 1092, 1093, 1028, 1086, 1087, 1021, 1088, 24 tax
//           class 1012, 25 tax handling 1129, 26 remark, 27 to 30 2023 to 2026
// Every other position stays empty.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipObject.h"

class TqcomShirDnpy : public TSlipObject
{
public:
    static constexpr int kHeadCount = 57;
    static constexpr int kLineItems = 43;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 4314
    static constexpr int kCountPos = 54;

    // Item code of each position (-1: none).
    static const int kHeadKmkTbl[kHeadCount];
    static const int kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TqcomShirDnpy();
};
