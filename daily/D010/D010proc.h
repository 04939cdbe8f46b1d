#pragma once
// The logic object of the estimate window.
//
// TD010Proc is the slip logic base (TSlipProc) with the estimate's kind: an
// item buffer of 3824 texts (62 header items, then 99 lines of 38 items; the
// item tables of TQcomMtsmr give the item code of every position). It adds
// what is the estimate's own: its business object, the readers of the slips
// it copies from and its preset slips. Nothing here computes an amount.
//
// No widget header is included: the tests build it without a window.

#include "daily/SlipProc.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/win/WinTypes.h"

#include <memory>

class TSlipEngine;

class TD010Proc : public TSlipProc
{
public:
    static constexpr int kHeadCount = TQcomMtsmr::kHeadCount; // 62
    static constexpr int kMeisaiCount = TQcomMtsmr::kLineItems; // 38
    static constexpr int kMaxGyou = TQcomMtsmr::kMaxLines; // 99
    static constexpr int kSlotCount = TQcomMtsmr::kSlotCount; // 3824

    explicit TD010Proc(HWND owner = 0);
    ~TD010Proc();

    TD010Proc(const TD010Proc &) = delete;
    TD010Proc &operator=(const TD010Proc &) = delete;

    // Creates the estimate object and empties the buffers; 1, or 0 when an
    // object cannot be made.
    short Init();

private:
    std::unique_ptr<TSlipEngine> m_mtsmr;
};
