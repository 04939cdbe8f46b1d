#pragma once
// The stock-transfer business object: the slip engine with the transfer
// slip's description (tables ZaikoFrkDnpy / ZaikoFrkDnpyMs, item buffer of
// 37 header items and 99 lines of 32 items, 3205 texts; EDP counter 108,
// messages "Z308..."). DoProc is the whole protocol of TSlipEngine.h.
//
// The transfer kind (26003) says where the goods go: 1 from one of the own
// warehouses into another, 2 to a customer who keeps them, 3 to a supplier
// who keeps them; kind 2 needs its customer (1041), kind 3 its supplier
// (24004), and a partner code that names nobody is refused. A product line
// (line kind 26010: 1 a product, 10 a text line) takes its quantity out of
// its warehouse (1032; the product's when empty) and, when it names one,
// puts it into the destination warehouse; a transfer between the own
// warehouses needs the destination for a product kept in stock. A negative
// quantity moves the other way. Changing or deleting a slip puts back what
// it moved. No prices, amounts or tax; the slip number is the one given.
//
//   header  0 EDP number, 1 number 26001, 2 date 26002, 3 transfer kind
//           26003, 4 customer code 1041, 5 supplier code 24004, 6 staff
//           1009, 7 a number kept for the older version, 9 memo, 34 line
//           count 2036, 35 and 36 last update 1007 and 1008
//   line    0 line number 26052, 1 line kind 26010, 2 warehouse 1032, 3
//           destination warehouse, 6 product code 1013, 7 product name
//           1014, 17 quantity 1087, 18 remark, 19 second remark
// Every other position stays empty (15 and 16, packs and pieces of the
// older version, are not kept).

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipObject.h"

class TqcomZaikoFrkDnpy : public TSlipObject
{
public:
    static constexpr int kHeadCount = 37;
    static constexpr int kLineItems = 32;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 3205
    static constexpr int kCountPos = 34;

    static const int kHeadKmkTbl[kHeadCount];
    static const int kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TqcomZaikoFrkDnpy();
};
