#pragma once
// The sales-slip business object: the slip engine with the sales slip's
// description (tables UrgDnpy / UrgDnpyMs, item buffer of 73 header items
// and 99 lines of 45 items, EDP counter 101, slip numbers of settings 8,
// messages "Z303...").
//
// The item tables give the item code of each buffer position; the column
// tables give where each position is stored.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipObject.h"

#include <QString>
#include <QStringList>

class TqcomUrgDnpy : public TSlipObject
{
public:
    static constexpr int kHeadCount = 73;
    static constexpr int kLineItems = 45;
    static constexpr int kMaxLines = 99;
    static constexpr int kSlotCount = kHeadCount + kLineItems * kMaxLines; // 4528

    // Item code and flag of each position.
    struct KmkEntry {
        int code;
        int flag;
    };
    static const KmkEntry kHeadKmkTbl[kHeadCount];
    static const KmkEntry kMeisaiKmkTbl[kLineItems];

    static const slip::Kind &kind();

    TqcomUrgDnpy();
};
