#pragma once
// The order-received business object, reading side: tables JchDnpy /
// JchDnpyMs, item buffer of 56 header items and 99 lines of 43 items (4313
// texts), EDP counter 102, order numbers of settings 6, messages "Z302...".
//
// Header position 6 has no item code: the EDP number of the estimate the
// order was made from. Orders are entered by the order function; here they
// are only read (TSlipReader.h).

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipReader.h"

class TqcomJchDnpy : public TSlipReader
{
public:
    static constexpr int kHeadCount = 56;
    static constexpr int kLineItems = 43;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 4313

    // Item code of each position (-1: the key slot and position 6).
    static const int kHeadKmkTbl[kHeadCount];
    static const int kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TqcomJchDnpy();
};
