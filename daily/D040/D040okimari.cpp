// TD040Proc: preset slips pasted over the slip (the set products are the
// base's, SlipProcOkimari.cpp).

#include "daily/D040/D040proc.h"

#include <iterator>

namespace
{

// clang-format off
// Header slots of the record and their items.
const TSlipProc::PresetSlot kOkmrHeadSlots[] = {
    {3, 20003}, {7, 1041}, {9, 1042}, {10, 1062}, {11, 1063}, {12, 1009}, {13, 1187}, {15, 1188},
    {19, 2004}, {20, 20004}, {21, 20005}, {22, 1053}, {23, 20006}, {24, 20013}, {25, 2032},
    {26, 20044}, {27, 20045}, {28, 20046}, {29, 20047}, {50, 2036},
};
// The 28 items of a record line, from its slot 2 on.
const long kOkmrLineItems[] = {
    20052, 20014, 1032, 1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093, 1028, 1086, 1087, 1021,
    1088, 10024, 1012, 1129, 2003, 20015, 2025, 2026, 20048, 20049, 20050, 20051,
};
// clang-format on

const TSlipProc::PresetLayout kSalesPreset { "3", kOkmrHeadSlots, int(std::size(kOkmrHeadSlots)),
    kOkmrLineItems, int(std::size(kOkmrLineItems)) };

} // namespace

// ---------------------------------------------------------------------------
// Preset slips

void TD040Proc::SetOkimariDlg(QStringList &record)
{
    MakePresetRecord(record, kSalesPreset);
}

int TD040Proc::PasteOkimari(const QStringList &record, int mode, int step, QString &errText)
{
    return PastePresetRecord(record, kSalesPreset, mode, step, errText);
}

// A cash slip bills nobody: the billing items of the preset are dropped.
void TD040Proc::presetLaid(int row)
{
    if (row < 0 && GetSgyCd(20003, GetData(20003, 0, 0)) == 1) {
        for (long code : { 2008L, 2009L, 20009L, 2010L, 20010L })
            SetData(code, 0, 0, QString());
    }
}

QList<long> TD040Proc::OkmrFreeItems() const
{
    return { 20048, 20049, 20050, 20051, 20036, 20037, 20038, 20039, 20040, 20041, 20042, 20043 };
}
