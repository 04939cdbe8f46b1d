// TD040Proc: preset slips pasted over the slip (the set products are the
// base's, SlipProcOkimari.cpp).

#include "daily/D040/D040proc.h"

#include <iterator>

namespace
{

// The preset exchange record: 53 header slots, then 99 lines of 38.
constexpr int kOkmrHead = 53;
constexpr int kOkmrLine = 38;
constexpr int kOkmrSlots = kOkmrHead + kOkmrLine * TD040Proc::kMaxGyou;

struct OkmrHeadSlot {
    int slot;
    long item;
    bool toDialogOnly;
};
// clang-format off
// Header slots of the record (1-based positions less one) and their items.
const OkmrHeadSlot kOkmrHeadSlots[] = {
    {3, 20003, false}, {7, 1041, false}, {9, 1042, false}, {10, 1062, false}, {11, 1063, false},
    {12, 1009, false}, {13, 1187, false}, {15, 1188, false}, {19, 2004, false}, {20, 20004, false},
    {21, 20005, false}, {22, 1053, false}, {23, 20006, false}, {24, 20013, false}, {25, 2032, false},
    {26, 20044, false}, {27, 20045, false}, {28, 20046, false}, {29, 20047, false}, {50, 2036, false},
};
// The 28 items of a record line, from its slot 2 on.
const long kOkmrLineItems[] = {
    20052, 20014, 1032, 1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093, 1028, 1086, 1087, 1021,
    1088, 10024, 1012, 1129, 2003, 20015, 2025, 2026, 20048, 20049, 20050, 20051,
};
// clang-format on
constexpr int kOkmrModeSlot = 0;
constexpr int kOkmrLineCountSlot = 50;

int okmrLine(int k)
{
    return kOkmrHead + kOkmrLine * k;
}

const QString kOverLines = QStringLiteral("1000N_MEISAI_99_OVER");

} // namespace

// ---------------------------------------------------------------------------
// Preset slips

void TD040Proc::SetOkimariDlg(QStringList &record)
{
    if (record.size() < kOkmrSlots)
        record = QStringList(kOkmrSlots, QString());
    record[kOkmrModeSlot] = QStringLiteral("3");
    for (const OkmrHeadSlot &h : kOkmrHeadSlots)
        record[h.slot] = GetData(h.item, 0, 0);
    const int count = qBound(0, GetData(2036, 0, 0).trimmed().toInt(), kMaxGyou);
    for (int k = 0; k < count; ++k) {
        record[okmrLine(k)] = QStringLiteral("3");
        for (int i = 0; i < int(std::size(kOkmrLineItems)); ++i)
            record[okmrLine(k) + 2 + i] = GetData(kOkmrLineItems[i], 1, k);
    }
}

int TD040Proc::PasteOkimari(const QStringList &record, int mode, int step, QString &errText)
{
    errText.clear();
    auto slot = [&](int s) { return record.value(s); };
    switch (step) {
    case 0:
    case 1: {
        const long code = step == 0 ? 1041 : 1187;
        SetData(code, 0, 0, slot(step == 0 ? 7 : 13));
        (void)SetField(code, 0, errText, 1, 0, QString(), mode);
        return step + 1;
    }
    case 2: {
        // A preset holds at most 99 lines; a record claiming more is refused
        // before anything of it is laid over the slip.
        const int count = slot(kOkmrLineCountSlot).trimmed().toInt();
        if (count < 0 || count > kMaxGyou) {
            errText = kOverLines;
            return 3;
        }
        for (const OkmrHeadSlot &h : kOkmrHeadSlots)
            SetData(h.item, 0, 0, slot(h.slot));
        if (GetSgyCd(20003, GetData(20003, 0, 0)) == 1) {
            for (long code : { 2008L, 2009L, 20009L, 2010L, 20010L })
                SetData(code, 0, 0, QString());
        }
        for (int row = 0; row < kMaxGyou; ++row)
            for (int i = 0; i < kMeisaiCount; ++i)
                SetMeisaiData(row, i, QString());
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < int(std::size(kOkmrLineItems)); ++i)
                SetData(kOkmrLineItems[i], 1, k, slot(okmrLine(k) + 2 + i));
        return SetAllData(mode, errText) ? 0 : 3;
    }
    default:
        return 0;
    }
}

QList<long> TD040Proc::OkmrFreeItems() const
{
    return { 20048, 20049, 20050, 20051, 20036, 20037, 20038, 20039, 20040, 20041, 20042, 20043 };
}
