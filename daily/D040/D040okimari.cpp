// TD040Proc: preset slips pasted over the slip and set products expanded
// into one line per component.

#include "daily/D040/D040proc.h"

#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TqcomShhn.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/SlipCodes.h"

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

// A slot of a product component line (0-based).
QString component(const QStringList &block, int c, int slot)
{
    return block.value(TqcomShhn::kHeadCount + TqcomShhn::kLineItems * c + slot);
}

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

short TD040Proc::SetFieldAt(int index, short detail, QString &errText, int line, int mode)
{
    const long sub = 256 + (mode != 0 ? 16 : 32) + (detail ? 2 : 1);
    return businessCall(1, sub, detail ? line + 1 : 0, index + 1, errText) ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Set products

int TD040Proc::OkmrShhnCount() const
{
    return m_shhnBlock.value(TqcomShhn::kCountSlot).toInt();
}

void TD040Proc::SetOkmrShhnLine(int r, int c, long sets, const QString &kind)
{
    const QStringList &b = m_shhnBlock;
    SetData(20052, 1, r, QString::number(r + 1));
    SetData(20014, 1, r, kind);
    const QString code = component(b, c, 1);
    SetData(1013, 1, r, code);
    const QString name = component(b, c, 3);
    SetData(1014, 1, r, name.isEmpty() ? GetShhnNm(code) : name);
    long salesPack = 0, formula = 0, purchasePack = 0;
    GetShhnIrisu(code, salesPack, formula, purchasePack);
    const int sign = GetSgyCd(20014, kind) == 2 ? -1 : 1;
    const long packsPerSet = component(b, c, 7).trimmed().toLong();
    if ((salesPack != 0 || formula != 0 || purchasePack != 0) && packsPerSet != 0) {
        const QString perPack = component(b, c, 9);
        SetData(1028, 1, r, perPack);
        const long packs = sign * sets * packsPerSet;
        SetData(1086, 1, r, QString::number(packs));
        SetData(1087, 1, r, QString::number(perPack.trimmed().toLong() * packs));
    } else {
        // The quantity of a component per set (one when the set names none);
        // a component sold in packs but set up without packs counts the same way.
        _CDecimal per = slipmath::value(component(b, c, 14));
        if (per.isZero())
            per = _CDecimal(1);
        SetData(1087, 1, r, slipmath::text(per * _CDecimal(int(sign * sets))));
    }
    SetData(1088, 1, r, component(b, c, 15));
    SetData(1021, 1, r, component(b, c, 8));
    SetData(1129, 1, r, GetTaxKb(0, code, GetData(1041, 0, 0)));
    SetData(1018, 1, r, component(b, c, 4));
    SetData(1019, 1, r, component(b, c, 5));
    SetData(1020, 1, r, component(b, c, 6));
    SetData(1089, 1, r, component(b, c, 10));
    for (int i = 0; i < 3; ++i)
        SetData(1091 + i, 1, r, component(b, c, 11 + i));
    SetData(1032, 1, r, component(b, c, 16));
    for (int i = 0; i < 4; ++i)
        SetData(20048 + i, 1, r, component(b, c, 17 + i));
    for (int i = 0; i < 8; ++i)
        SetData(20036 + i, 1, r, component(b, c, 21 + i));
}

short TD040Proc::CheckOkmrShhnLine(int row, int mode, QString &errText)
{
    return businessCall(1, mode != 0 ? 18 : 34, row + 1, GetMeisaiIndex(1087), errText) ? 1 : 0;
}

int TD040Proc::GetOkmrShhn(long sets, int row, int step, QString &errText, int mode)
{
    errText.clear();
    const int n = OkmrShhnCount();
    if (step == 0) {
        // The expanded lines must end at line 99: never written past the table.
        if (n < 1 || row + n > kMaxGyou) {
            errText = kOverLines;
            return 1;
        }
        const QString kind = GetData(20014, 1, row);
        for (int src = kMaxGyou - 1; src > row; --src) {
            const int dst = src + n - 1;
            if (dst > kMaxGyou - 1)
                continue;
            for (int i = 0; i < kMeisaiCount; ++i)
                SetMeisaiData(dst, i, GetMeisaiData(src, i));
            const QString k = GetData(20014, 1, dst).trimmed();
            if (!k.isEmpty() && k != QLatin1String("0"))
                SetData(20052, 1, dst, QString::number(dst + 1));
        }
        for (int c = 0; c < n; ++c) {
            const int r = row + c;
            for (int i = 0; i < kMeisaiCount; ++i)
                SetMeisaiData(r, i, QString());
            SetOkmrShhnLine(r, c, sets, kind);
            commitLogged(1013, r, 1, mode);
            SetOkmrShhnLine(r, c, sets, kind);
        }
        if (!SetAllData(mode, errText))
            return 1;
    }
    for (int c = step == 0 ? 0 : step - 1; c < n; ++c) {
        if (!CheckOkmrShhnLine(row + c, mode, errText))
            return c + 2;
    }
    return 0;
}
