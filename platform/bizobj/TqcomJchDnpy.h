#pragma once
// The order-received business object: the slip engine with the order's
// description (tables JchDnpy / JchDnpyMs, item buffer of 56 header items
// and 99 lines of 43 items, 4313 texts; EDP counter 102, order numbers of
// settings 6, messages "Z302..."). DoProc is the whole protocol of
// TSlipEngine.h: read, new order, item commits, hand-over, save new (3),
// save changed (4), delete (5), each with its check pass (128) that writes
// nothing; conflicts with another user are refused as for every slip.
//
// Header position 6 has no item code: the EDP number of the estimate the
// order was made from. The backlog (the order kind's rules, SlipRules.h):
// every order line keeps its open quantity (2014) and what sales slips
// delivered from it (19053); the header its state (19004) and where it was
// carried to (19003). Those are written by the sales slips' saves; the
// order's own save keeps them, refuses with "Z302E_JCHZAN_RENKEI" to drop a
// line something was delivered from or to shrink it below that, and refuses
// to delete such an order. A new order, a copy of a carried one included,
// starts with nothing delivered and the state "open".

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipObject.h"

class TqcomJchDnpy : public TSlipObject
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
