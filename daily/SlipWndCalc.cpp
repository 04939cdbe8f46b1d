// TSlipWnd: the unit-price dialog and the pack / quantity calculation of a
// product line (Space in the unit price, pack and quantity cells, a digit
// in the pack and quantity cells of a product with a formula).

#include "daily/SlipWnd.h"

#include "base/CDecimal.h"
#include "daily/DailyLog.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TYA30DlgFrm.h"
#include "platform/dialogs/TYA40DlgFrm.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"

#include <QLineEdit>

// Returns 1 when the focused line cell was dealt with here, 0 in the head and in other cells. An
// item of 0 or less is refused before the comparisons, so it cannot match a cell the slip kind
// does not have.
int TSlipWnd::TankaIrisuu()
{
    if (m_focus.inHead)
        return 0;
    const WndItems &its = Items();
    if (m_focus.item <= 0)
        return 0;
    if (m_focus.item == its.pack) {
        // The dialog answers 0 when the line is no product line or its product has no formula of
        // this kind; the cell is then opened for typing. The key counts as handled either way.
        if (!IrisuuDialog())
            setCellReadOnly(its.pack, false);
        return 1;
    }
    if (m_focus.item == its.quantity) {
        if (!SuuRyouDialog())
            setCellReadOnly(its.quantity, false);
        return 1;
    }
    if (m_focus.item == its.unitPrice) {
        TankaDialog();
        return 1;
    }
    return 0;
}

// Every item other than the pack goes to the quantity dialog, so callers pass only one of these
// two.
int TSlipWnd::DigitDialog(int item)
{
    return item == Items().pack ? IrisuuDialog() : SuuRyouDialog();
}

// The cell stays locked only if calcDialog showed its dialog (result 1), because its value then
// comes from the formula.
void TSlipWnd::EnterCalcCell(int item)
{
    setCellReadOnly(item, false);
    if (DigitDialog(item) != 1)
        setCellReadOnly(item, false);
}

// Works on the active editor only, and only while the grid's current column holds the item;
// otherwise nothing happens.
void TSlipWnd::setCellReadOnly(int item, bool on)
{
    if (TTGrid *g = GetGridPtr()) {
        if (auto *e = qobject_cast<QLineEdit *>(g->ActiveEditor());
            e && g->ColumnItem(g->currentColumn()) == item)
            e->setReadOnly(on);
    }
}

// Returns 0 if no dialog was shown and 1 once it was, even when the values were refused.
// formulaKind must equal the product's own kind: 1 computes the pack, 2 the quantity.
int TSlipWnd::calcDialog(int item, int formulaKind)
{
    const int row = m_focus.editRow;
    if (!IsProductLine(LineKind(row)))
        return 0;
    const TSlipProc::ShhnInfo info = Proc()->GetShhnInfo(Proc()->GetData(1013, 1, row));
    if (info.iKsnshkCd == 0 || info.iKsnshkKb != formulaKind)
        return 0;
    setCellReadOnly(item, true);
    TYA40DlgFrm dlg(this);
    dlg.SetKsnCode(info.iKsnshkCd);
    dlg.SetKsnData1(Proc()->GetData(1091, 1, row));
    dlg.SetKsnData2(Proc()->GetData(1092, 1, row));
    dlg.SetKsnData3(Proc()->GetData(1093, 1, row));
    // Taken before any field is touched, so a refusal below can undo all five fields together.
    Proc()->BackupData();
    if (RunModal(&dlg) == 1) {
        QString answer = dlg.GetKsnAnser();
        // On a return line the quantity is negative, written plain with two places.
        if (item == Items().quantity && m_proc->kind().roleOf(LineKind(row)) == slip::LineRole::Return
            && slipmath::value(answer) > _CDecimal())
            answer = CConv::NotCommaStr(slipmath::value(answer) * -1, 2);
        const QString values[] = { QString::number(dlg.GetKsnCode()), dlg.GetKsnData1(), dlg.GetKsnData2(),
            dlg.GetKsnData3(), answer };
        // Runs parallel to values[]. The computed answer comes last, after the formula code and
        // its three inputs are in place.
        const long items[] = { 1089, 1091, 1092, 1093, item };
        // The old formula fields are emptied first, so no new value is checked against a leftover
        // one. A refusal here is only logged.
        for (long code : { 1089L, 1091L, 1092L, 1093L }) {
            Proc()->SetData(code, 1, row, QString());
            QString ignored;
            if (Proc()->SetField(code, 1, ignored, 0, row, QString(), m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip field" << code << "not set:" << ignored;
        }
        bool ok = true;
        // Stops at the first field that SetField refuses and DispErr does not let pass.
        for (int i = 0; i < 5 && ok; ++i) {
            Proc()->SetData(items[i], 1, row, values[i]);
            QString err;
            ok = Proc()->SetField(items[i], 1, err, 0, row, QString(), m_shownSlip.NewFlag()) == 0
                || DispErr(err);
        }
        if (!ok) {
            Proc()->RestoreData(m_shownSlip.NewFlag());
            DisplayDetailLine(row);
            ReturnFocus();
            SetFunctionBarState();
            return 1;
        }
    }
    m_shownSlip.MarkChanged();
    DisplayDetailLine(row);
    DisplayFoot();
    Mask();
    SetFunctionBarState();
    return 1;
}

int TSlipWnd::IrisuuDialog()
{
    return Items().pack > 0 ? calcDialog(Items().pack, 1) : 0;
}

int TSlipWnd::SuuRyouDialog()
{
    return Items().quantity > 0 ? calcDialog(Items().quantity, 2) : 0;
}

// Only a confirmed price is stored, and SetField must take it before the slip is marked changed.
// Focus returns to the unit price cell after a cancel too.
void TSlipWnd::TankaDialog()
{
    const int row = m_focus.editRow;
    if (!IsProductLine(LineKind(row)))
        return;
    TYA30DlgFrm dlg(this);
    _CDecimal price;
    QString text = Proc()->GetData(1129, 1, row);
    dlg.SetParameters(2, 0, Proc()->GetShhnEDPNo(Proc()->GetData(1013, 1, row)),
        Proc()->GetTkskEDPNo(Proc()->GetData(ItemCustomer(), 0, 0).trimmed()), &price, false, true, true,
        &text, Proc()->GetData(1129, 1, row).trimmed().toLong());
    if (RunModal(&dlg) == 1) {
        Proc()->SetData(Items().unitPrice, 1, row, dlg.GetPrice());
        QString err;
        if (Proc()->SetField(Items().unitPrice, 1, err, 0, row, QString(), m_shownSlip.NewFlag()) == 0
            || DispErr(err)) {
            m_shownSlip.MarkChanged();
            DisplayDetailLine(row);
            DisplayFoot();
            Mask();
        }
    }
    SetFunctionBarState();
    (void)Generator()->SetFocus(1, 0, Items().unitPrice, 1, row);
}
