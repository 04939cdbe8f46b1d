// TD020Proc: the order written into a preset record and preset records
// pasted over the order (the record's layout is the sales slip's).

#include "daily/D020/D020proc.h"

#include <iterator>

namespace
{

// clang-format off
// Header slots of the preset record and their items.
const TSlipProc::PresetSlot kOrderPresetHead[] = {
    {7, 1041}, {9, 1042}, {10, 1062}, {11, 1063}, {12, 1009}, {13, 1187}, {15, 1188}, {19, 2004},
    {20, 19003}, {24, 19006}, {25, 2032}, {26, 19037}, {27, 19038}, {28, 19039}, {29, 19040}, {50, 2036},
};
// The 28 items of a record line, from its slot 2 on.
const long kOrderPresetLine[] = {
    19045, 19007, 1032, 1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093, 1028, 1086, 1087, 1021,
    1088, 10024, 1012, 1129, 2003, 19008, 2025, 2026, 19041, 19042, 19043, 19044,
};
// clang-format on

const TSlipProc::PresetLayout kOrderPreset { "2", kOrderPresetHead, int(std::size(kOrderPresetHead)),
    kOrderPresetLine, int(std::size(kOrderPresetLine)) };

} // namespace

void TD020Proc::MakeOkimariData(QStringList &record)
{
    MakePresetRecord(record, kOrderPreset);
}

int TD020Proc::PasteOkimari(const QStringList &record, int mode, QString &errText, short stage)
{
    return PastePresetRecord(record, kOrderPreset, mode, stage, errText);
}

// A product line of a preset is due on the order's date.
void TD020Proc::presetLaid(int row)
{
    if (row >= 0 && GetData(19007, 1, row).trimmed().toInt() == 1)
        SetData(2005, 1, row, GetData(19002, 0, 0));
}
