#pragma once
// The logic object of the order-received window.
//
// TD020Proc is the slip logic base (TSlipProc) with the order's kind: an item
// buffer of 4313 texts (56 header items, then 99 lines of 43 items; the item
// tables of TqcomJchDnpy give the item code of every position). It adds what
// is the order's own: its business object, the estimate take-over, the
// carrying forward to a sales slip and its preset slips. The order's rules
// (open quantities, backlog states) live in the slip engine's order kind.
//
// No widget header is included: the tests build it without a window.

#include "daily/SlipProc.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/win/WinTypes.h"

#include <memory>

class TD020Proc : public TSlipProc
{
public:
    static constexpr int kHeadCount = TqcomJchDnpy::kHeadCount; // 56
    static constexpr int kMeisaiCount = TqcomJchDnpy::kLineItems; // 43
    static constexpr int kMaxGyou = TqcomJchDnpy::kMaxLines; // 99
    static constexpr int kSlotCount = TqcomJchDnpy::kSlotCount; // 4313

    explicit TD020Proc(HWND owner = 0);
    ~TD020Proc() override;

    TD020Proc(const TD020Proc &) = delete;
    TD020Proc &operator=(const TD020Proc &) = delete;

    // Creates the order object and empties the buffers; 1, or 0 when an
    // object cannot be made.
    short Init();

    TqcomJchDnpy *JchDnpyObject() const { return m_jch.get(); }

private:
    std::unique_ptr<TqcomJchDnpy> m_jch;
};
