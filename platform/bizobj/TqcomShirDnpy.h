#pragma once
// The purchase-slip business object, reading side: tables ShirDnpy /
// ShirDnpyMs, item buffer of 57 header items and 99 lines of 43 items (4314
// texts), read only (TSlipReader.h); this system enters no purchases.
//
// The tables hold what the readers use, and so does the buffer:
//   header  0 EDP number, 1 number, 2 date, 3 cash or credit, 4 supplier
//           code, 5 supplier name, 6 payee code, 7 staff 1009, 8 tax class
//           1012, 9 ad-hoc payment, 10 red slip, 11 journal split, 12
//           consignment, 13 and 14 notes 1048 and 1049, 15 memo, 16 number
//           of the older version, 46 to 53 totals 2016, 2017, 2037, 2018 to
//           2022, 54 line count 2036, 55 and 56 last update 1007 and 1008
//   line    0 line number, 1 line kind 24010, 2 warehouse 1032, 3 line code,
//           4 line code kind, 10 to 23 1013, 1014, 1018, 1019, 1020, 1089,
//           1091, 1092, 1093, 1028, 1086, 1087, 1021, 1088, 24 tax class
//           1012, 25 tax handling 1129, 26 remark, 27 to 30 2023 to 2026
// Every other position stays empty.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipReader.h"

class TqcomShirDnpy : public TSlipReader
{
public:
    static constexpr int kHeadCount = 57;
    static constexpr int kLineItems = 43;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 4314
    static constexpr int kCountPos = 54;

    // Item code of each position (-1: none the readers rely on).
    static const int kHeadKmkTbl[kHeadCount];
    static const int kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TqcomShirDnpy();
};
