// TSlipProc: a set product expanded into one line per component, and the
// commits of copied and pasted items.

#include "daily/SlipProc.h"

#include "daily/DailyLog.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TqcomShhn.h"

namespace
{

// A slot of a product component line (0-based).
QString componentSlot(const QStringList &block, int c, int slot)
{
    return block.value(TqcomShhn::kHeadCount + TqcomShhn::kLineItems * c + slot);
}

} // namespace

void TSlipProc::MakePresetRecord(QStringList &record, const PresetLayout &layout)
{
    // Only the slots of the layout are written: the others are the dialog's.
    while (record.size() < kPresetRecordSlots)
        record.append(QString());
    const QString kind = QString::fromLatin1(layout.kind);
    record[0] = kind;
    for (int i = 0; i < layout.headCount; ++i)
        record[layout.head[i].slot] = GetData(layout.head[i].item, 0, 0);
    const int count = qBound(0, GetData(2036, 0, 0).trimmed().toInt(), maxLines());
    for (int k = 0; k < count; ++k) {
        const int at = kPresetRecordHead + kPresetRecordLine * k;
        record[at] = kind;
        for (int i = 0; i < layout.lineCount; ++i)
            record[at + 2 + i] = GetData(layout.line[i], 1, k);
    }
}

int TSlipProc::PastePresetRecord(
    const QStringList &record, const PresetLayout &layout, int mode, int stage, QString &errText)
{
    errText.clear();
    if (stage == 0 || stage == 1) {
        const long code = stage == 0 ? 1041 : 1187;
        SetData(code, 0, 0, record.value(stage == 0 ? 7 : 13));
        (void)SetField(code, 0, errText, 1, 0, QString(), mode);
        return stage + 1;
    }
    if (stage != 2)
        return 0;
    // A preset holds at most 99 lines; a record claiming more is refused
    // before anything of it is laid over the slip.
    const int count = record.value(50).trimmed().toInt();
    if (count < 0 || count > maxLines()) {
        errText = QStringLiteral("1000N_MEISAI_99_OVER");
        return 3;
    }
    for (int i = 0; i < layout.headCount; ++i)
        SetData(layout.head[i].item, 0, 0, record.value(layout.head[i].slot));
    presetLaid(-1);
    for (int row = 0; row < maxLines(); ++row) {
        for (int i = 0; i < lineItems(); ++i)
            SetMeisaiData(row, i, QString());
    }
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < layout.lineCount; ++i)
            SetData(layout.line[i], 1, k, record.value(kPresetRecordHead + kPresetRecordLine * k + 2 + i));
        presetLaid(k);
    }
    return SetAllData(mode, errText) ? 0 : 3;
}

// A header item committed as a copied item (names and other values that
// the master gives are then taken only where the slip has none).
bool TSlipProc::CommitCopied(long code, int mode, QString &errText)
{
    return SetField(code, 0, errText, 1, 0, QString(), mode) == 0;
}

// A line item committed on the way, the step going on either way: a refusal
// is only logged.
void TSlipProc::CommitLogged(long code, long row, short copyFlag, int mode)
{
    QString err;
    if (SetField(code, 1, err, copyFlag, row, QString(), mode) != 0)
        qCWarning(lcDaily) << "slip field" << code << "not set:" << err;
}

short TSlipProc::SetFieldAt(int index, short detail, QString &errText, int line, int mode)
{
    const long sub = 256 + (mode != 0 ? 16 : 32) + (detail ? 2 : 1);
    return businessCall(1, sub, detail ? line + 1 : 0, index + 1, errText) ? 0 : -1;
}

int TSlipProc::OkmrShhnCount() const
{
    return m_shhnBlock.value(TqcomShhn::kCountSlot).toInt();
}

void TSlipProc::SetOkmrShhnLine(int r, int c, long sets, const QString &kind)
{
    const QStringList &b = m_shhnBlock;
    SetData(m_kind.items.lineNo, 1, r, QString::number(r + 1));
    SetData(m_kind.lineKindItem, 1, r, kind);
    const QString code = componentSlot(b, c, 1);
    SetData(1013, 1, r, code);
    const QString name = componentSlot(b, c, 3);
    SetData(1014, 1, r, name.isEmpty() ? GetShhnNm(code) : name);
    long salesPack = 0, formula = 0, purchasePack = 0;
    GetShhnIrisu(code, salesPack, formula, purchasePack);
    const int sign = m_kind.roleOf(GetSgyCd(m_kind.lineKindItem, kind)) == slip::LineRole::Return ? -1 : 1;
    const long packsPerSet = componentSlot(b, c, 7).trimmed().toLong();
    if ((salesPack != 0 || formula != 0 || purchasePack != 0) && packsPerSet != 0) {
        const QString perPack = componentSlot(b, c, 9);
        SetData(1028, 1, r, perPack);
        const long packs = sign * sets * packsPerSet;
        SetData(1086, 1, r, QString::number(packs));
        SetData(1087, 1, r, QString::number(perPack.trimmed().toLong() * packs));
    } else {
        // The quantity of a component per set (one when the set names none);
        // a component sold in packs but set up without packs counts the same way.
        _CDecimal per = slipmath::value(componentSlot(b, c, 14));
        if (per.isZero())
            per = _CDecimal(1);
        SetData(1087, 1, r, slipmath::text(per * _CDecimal(int(sign * sets))));
    }
    SetData(1088, 1, r, componentSlot(b, c, 15));
    SetData(1021, 1, r, componentSlot(b, c, 8));
    SetData(1129, 1, r, GetTaxKb(0, code, GetData(1041, 0, 0)));
    SetData(1018, 1, r, componentSlot(b, c, 4));
    SetData(1019, 1, r, componentSlot(b, c, 5));
    SetData(1020, 1, r, componentSlot(b, c, 6));
    SetData(1089, 1, r, componentSlot(b, c, 10));
    for (int i = 0; i < 3; ++i)
        SetData(1091 + i, 1, r, componentSlot(b, c, 11 + i));
    SetData(1032, 1, r, componentSlot(b, c, 16));
    // The free items of the line, in the kind's order, from slot 17 on.
    const QList<long> free = OkmrFreeItems();
    for (int i = 0; i < free.size(); ++i)
        SetData(free.at(i), 1, r, componentSlot(b, c, 17 + i));
}

short TSlipProc::CheckOkmrShhnLine(int row, int mode, QString &errText)
{
    return businessCall(1, mode != 0 ? 18 : 34, row + 1, GetMeisaiIndex(1087), errText) ? 1 : 0;
}

int TSlipProc::GetOkmrShhn(long sets, int row, int step, QString &errText, int mode)
{
    errText.clear();
    const int n = OkmrShhnCount();
    if (step == 0) {
        // The expanded lines must end at line 99: never written past the table.
        if (n < 1 || row + n > maxLines()) {
            errText = QStringLiteral("1000N_MEISAI_99_OVER");
            return 1;
        }
        const QString kind = GetData(m_kind.lineKindItem, 1, row);
        for (int src = maxLines() - 1; src > row; --src) {
            const int dst = src + n - 1;
            if (dst > maxLines() - 1)
                continue;
            for (int i = 0; i < lineItems(); ++i)
                SetMeisaiData(dst, i, GetMeisaiData(src, i));
            const QString k = GetData(m_kind.lineKindItem, 1, dst).trimmed();
            if (!k.isEmpty() && k != QLatin1String("0"))
                SetData(m_kind.items.lineNo, 1, dst, QString::number(dst + 1));
        }
        for (int c = 0; c < n; ++c) {
            const int r = row + c;
            for (int i = 0; i < lineItems(); ++i)
                SetMeisaiData(r, i, QString());
            SetOkmrShhnLine(r, c, sets, kind);
            CommitLogged(1013, r, 1, mode);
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
