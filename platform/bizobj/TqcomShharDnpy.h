#pragma once
// The payment-slip business object: the slip engine with the payment slip's
// description (tables ShharDnpy / ShharDnpyMs, item buffer of 39 header
// items and 99 lines of 18 items, 1821 texts; EDP counter 107, messages
// "Z307..."). DoProc is the whole protocol of TSlipEngine.h.
//
// The partner is the supplier (24004). A payment line is one payment kind
// (25004: 1 cash, 2 cheque, 3 transfer, 4 bill, 5 offset, 6 transfer fee, 7
// discount, 8 other) with its amount (2026); a bill keeps its due date and
// number, other kinds drop them. The slip total (2022) is the sum of the
// lines. A payment moves no stock and carries no tax; the slip number is the
// one given.
//
//   header  0 EDP number, 1 number 25001, 2 date 25002, 3 supplier code
//           24004, 4 staff 1009, 5 who bears the transfer fee (1 the own
//           company), 6 own bank account code, 7 transfer fee, 8 supplier
//           name 24005, 9 and 10 notes 1048 and 1049, 35 total 2022, 36 line
//           count 2036, 37 and 38 last update 1007 and 1008
//   line    0 line number 25046, 1 payment kind 25004, 2 bill due date
//           25006, 3 bill number 25007, 4 remark, 5 amount 2026

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipObject.h"

class TqcomShharDnpy : public TSlipObject
{
public:
    static constexpr int kHeadCount = 39;
    static constexpr int kLineItems = 18;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 1821

    static const int kHeadKmkTbl[kHeadCount];
    static const int kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TqcomShharDnpy();
};
