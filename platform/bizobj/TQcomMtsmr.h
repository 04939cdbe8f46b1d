#pragma once
// The estimate business object, reading side: tables Mtsmr / MtsmrMs, item
// buffer of 62 header items and 99 lines of 38 items (3824 texts), EDP
// counter 103, estimate numbers of settings 5, messages "Z301...".
//
// The estimate date (18002) may be missing: the table keeps NULL and the
// buffer an empty text. Estimates are entered by the estimate function;
// here they are only read (TSlipReader.h).

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipReader.h"

class TQcomMtsmr : public TSlipReader
{
public:
    static constexpr int kHeadCount = 62;
    static constexpr int kLineItems = 38;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 3824

    // Item code of each position (-1: the key slot).
    static const int kHeadKmkTbl[kHeadCount];
    static const int kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TQcomMtsmr();
};
