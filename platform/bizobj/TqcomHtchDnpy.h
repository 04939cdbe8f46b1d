#pragma once
// The purchase-order business object, reading side: tables HtchDnpy /
// HtchDnpyMs, item buffer of 50 header items and 99 lines of 42 items (4208
// texts), read only (TSlipReader.h); this system enters no purchase orders.
//
// The tables hold what the readers use, and so does the buffer:
//   header  0 EDP number, 1 number, 2 date, 3 supplier code, 4 supplier
//           name, 5 staff 1009, 6 tax class 1012, 7 arrival date, 8 and 9
//           notes 1048 and 1049, 10 memo, 40 to 46 totals 2016 to 2022,
//           47 line count 2036, 48 and 49 last update 1007 and 1008
//   line    0 line number, 1 line kind 23008, 2 warehouse 1032, 7 to 20
//           1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093, 1028,
//           1086, 1087, 1021, 1088, 21 tax class 1012, 22 tax handling 1129,
//           24 remark, 25 to 28 2023 to 2026
// Every other position stays empty.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipReader.h"

class TqcomHtchDnpy : public TSlipReader
{
public:
    static constexpr int kHeadCount = 50;
    static constexpr int kLineItems = 42;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 4208
    static constexpr int kCountPos = 47;

    // Item code of each position (-1: none the readers rely on).
    static const int kHeadKmkTbl[kHeadCount];
    static const int kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TqcomHtchDnpy();
};
