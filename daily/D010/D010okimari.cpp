// TD010Proc: the estimate written into a preset record and preset records
// pasted over the estimate (the set products are the base's).

#include "daily/D010/D010proc.h"

#include <iterator>

namespace
{

struct RecordSlot {
    int slot;
    long item;
};

// clang-format off
// Header slots of the preset record and their items.
const RecordSlot kPresetHead[] = {
    {7, 1041}, {9, 1042}, {10, 1062}, {11, 18016}, {12, 1009}, {16, 18003}, {17, 18004}, {18, 18007},
    {25, 2032}, {26, 18052}, {27, 18053}, {28, 18054}, {29, 18055}, {50, 2036},
};
// Slots of a record line (slots 1 and 4 unused); textOnly: written for
// every line kind, the others only for lines of kinds below 9.
struct LineSlot {
    int slot;
    long item;
    bool textOnly;
};
const LineSlot kPresetLine[] = {
    {2, 18060, true}, {3, 18022, true}, {5, 1013, false}, {6, 1014, true}, {7, 1018, false},
    {8, 1019, false}, {9, 1020, false}, {10, 1089, false}, {11, 1091, false}, {12, 1092, false},
    {13, 1093, false}, {14, 1028, false}, {15, 1086, false}, {16, 1087, false}, {17, 1021, false},
    {18, 1088, false}, {19, 10024, false}, {20, 1012, false}, {21, 1129, false}, {22, 2003, true},
    {23, 18023, false}, {24, 2025, false}, {25, 2026, true}, {26, 18056, false}, {27, 18057, false},
    {28, 18058, false}, {29, 18059, false},
};
// clang-format on
constexpr int kPresetCountSlot = 50;

int presetLine(int k)
{
    return TD010Proc::kOkmrHead + TD010Proc::kOkmrLine * k;
}

} // namespace

void TD010Proc::SetOkimariData(QStringList &record)
{
    if (record.size() < kOkmrSlots)
        record = QStringList(kOkmrSlots, QString());
    record[0] = QStringLiteral("1");
    for (const RecordSlot &h : kPresetHead)
        record[h.slot] = GetData(h.item, 0, 0);
    const int count = qBound(0, GetData(2036, 0, 0).trimmed().toInt(), int(kMaxGyou));
    for (int k = 0; k < count; ++k) {
        record[presetLine(k)] = QStringLiteral("1");
        const bool withProduct = GetData(18022, 1, k).trimmed().toInt() < 9;
        for (const LineSlot &l : kPresetLine) {
            if (l.textOnly || withProduct)
                record[presetLine(k) + l.slot] = GetData(l.item, 1, k);
        }
    }
}

int TD010Proc::PasteOkimari(const QStringList &record, int mode, short phase, QString &errText)
{
    errText.clear();
    if (phase == 0) {
        SetData(1041, 0, 0, record.value(7));
        (void)SetField(1041, 0, errText, 1, 0, QString(), mode);
        return 1;
    }
    if (phase != 1)
        return 0;
    // A record claiming more than 99 lines is refused before anything of it is laid over.
    const int count = record.value(kPresetCountSlot).trimmed().toInt();
    if (count < 0 || count > kMaxGyou) {
        errText = QStringLiteral("1000N_MEISAI_99_OVER");
        return 2;
    }
    for (const RecordSlot &h : kPresetHead)
        SetData(h.item, 0, 0, record.value(h.slot));
    for (int row = 0; row < kMaxGyou; ++row) {
        for (int i = 0; i < kMeisaiCount; ++i)
            SetMeisaiData(row, i, QString());
    }
    for (int k = 0; k < count; ++k) {
        for (const LineSlot &l : kPresetLine)
            SetData(l.item, 1, k, record.value(presetLine(k) + l.slot));
    }
    return SetAllData(mode, errText) ? 0 : 2;
}
