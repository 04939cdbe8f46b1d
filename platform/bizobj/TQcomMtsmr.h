#pragma once
// The estimate business object: the slip engine with the estimate's
// description (tables Mtsmr / MtsmrMs, item buffer of 62 header items and
// 99 lines of 38 items, 3824 texts; EDP counter 103, estimate numbers of
// settings 5, messages "Z301..."). DoProc is the whole protocol of
// TSlipEngine.h: read, new estimate, item commits, hand-over, save new (3),
// save changed (4), delete (5), each with its check pass (128) that writes
// nothing. A real pass writes header, lines and counters in one transaction
// or nothing; an estimate another user saved or deleted since it was read
// is refused with "0-0-Z000E_CHANGE_ANOTHERUSER" / "..._DELETE_ANOTHERUSER".
// An estimate moves no stock and is billed by nobody (the default rules).
//
// The estimate date (18002) may be left open: the table keeps NULL and the
// buffer an empty text; every other date of the estimate is 0 when empty.
// The amounts, tax per rate class, totals and gross margin are the engine's,
// as for the sales slip.
//
// The consumer edition's estimate (consumerKind) has the same items and
// tables: its customer is a consumer (Kkyak), its staff a class of item
// 18024 and its product item a free text that takes a product's data when
// it is a product's code. Its tax handling is the company's and the
// product's (a consumer has none of its own) and it has no customer prices.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipObject.h"

#include <QString>
#include <QStringList>

class TQcomMtsmr : public TSlipObject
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
    static const slip::Kind &consumerKind();

    explicit TQcomMtsmr(bool consumer = false);
};
