/*
 * Moves what is typed in a cell into the slip buffer, and takes it back when the slip refuses it.
 * TGrid_CellEnter records the cell being edited in m_focus; on leaving, CheckCellEscape compares
 * the text with the stored value and passes a change through SetData and then SetField.
 * TGrid_LineOut commits the last cell before it has the whole line checked, so the line check sees
 * the newest value. DispErr decides whether a message lets the value stand, and ErrFocus later
 * leads to the place of the error. The modified flags in m_shownSlip decide which lines are
 * checked, so each refusal sets them back.
 */
#include "daily/SlipWnd.h"

#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "framework/NumEdit.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QComboBox>
#include <QGuiApplication>

namespace
{

// Two numbers of a cell are the same; an empty text is zero, as the grid
// shows a zero as an empty cell.
bool sameNumber(const QString &a, const QString &b)
{
    // "1,200" and "1200" are therefore the same number, and so are an empty text and "0".
    auto plain = [](const QString &t) {
        const QString p = QString(t).remove(QLatin1Char(',')).trimmed();
        return p.isEmpty() ? QStringLiteral("0") : p;
    };
    _CDecimal x, y;
    const bool okA = slipmath::parse(plain(a), &x);
    const bool okB = slipmath::parse(plain(b), &y);
    // If either text is no number, the two are compared as typed, commas included.
    if (!okA || !okB)
        return a.trimmed() == b.trimmed();
    return x == y;
}

} // namespace

// ---------------------------------------------------------------------------
// Editing

bool TSlipWnd::CommitItem(
    int item, short flag, int row, const QString &oldText, const QString &newText, short copy)
{
    // Kept so that a refused value alone does not leave the slip marked as modified.
    const bool keptModified = m_shownSlip.Modified();
    m_proc->SetData(item, flag, row, newText);
    // Values passed through while the layout changes are not the operator's edits.
    if (!m_layoutChanging)
        m_shownSlip.MarkChanged();
    QString err;
    if (m_proc->SetField(item, flag, err, copy, row, QString(), m_shownSlip.NewFlag()) == 0)
        return true;
    // A message that DispErr lets pass leaves the new value in place.
    if (DispErr(err))
        return true;
    m_shownSlip.SetModified(keptModified);
    m_proc->SetData(item, flag, row, oldText);
    QString again;
    // The old value goes through SetField again, not just SetData, so that what the slip works out
    // from the item follows it back.
    if (m_proc->SetField(item, flag, again, 0, row, QString(), m_shownSlip.NewFlag()) != 0)
        qCWarning(lcDaily) << "slip field" << item << "not set:" << again;
    if (flag == 0) {
        DisplayHead();
        // A refusal without a place is put on this head item. The index counts from 1, as ErrFocus
        // expects.
        if (m_focus.errRow == 0 && m_focus.errItem == 0)
            m_focus.errItem = m_proc->GetHeadIndex(item);
    } else {
        DisplayDetailLine(row);
    }
    ReturnFocus();
    return false;
}

void TSlipWnd::TGrid_CellEnter(QObject *, long Row, long Col)
{
    SetFunctionBarState();
    if (iSuppress || Row < 0 || Col < 0 || !m_proc)
        return;
    m_focus.lineCleared = false;
    // A waiting error takes precedence over the cell entered; ErrFocus clears it before moving, so
    // the next entry runs normally.
    if (m_focus.HasError()) {
        ErrFocus();
        return;
    }
    // Must come before curRow is updated, since it compares the old row with the new one.
    if (Row != m_focus.curRow || m_focus.inHead)
        DisplayFoot();
    m_focus.curRow = int(Row);
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return;
    const int item = grid->ColumnItem(int(Col));
    if (item <= 0)
        return;
    int kind = LineKind(int(Row));
    // A click into the product code of the next line to fill starts a product
    // line there; keys still lead through the line kind first.
    if (item != ItemLineKind() && kind < 1 && item == Items().product && Row == GetMesaiGyouSuu()
        && (QGuiApplication::mouseButtons() & Qt::LeftButton)
        && !LineChangeRefused(int(Row), ItemLineKind())) {
        // Lets a product line that could not be started be undone completely.
        m_proc->BackupData();
        if (StartProductLine(int(Row))) {
            DisplayDetailLine(int(Row));
            kind = LineKind(int(Row));
        } else {
            m_proc->RestoreData(m_shownSlip.NewFlag());
        }
    }
    // A line without a kind accepts input only in its kind cell, so the focus is sent there. The
    // message is shown only above the last line in use: with 5 lines, for rows 0 to 3.
    if (item != ItemLineKind() && kind < 1) {
        if (Row < GetMesaiGyouSuu() - 1)
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_INSERT_LINE_CANSEL"));
        const int kc = grid->ColumnOfItem(ItemLineKind());
        if (kc >= 0)
            grid->SetCurCell(Row, kc);
        return;
    }
    m_focus.item = item;
    ChangeKubun(int(Row), 0);
    m_focus.inHead = false;
    const int lineNo = m_proc->kind().items.lineNo;
    // Rows count from 0 and line numbers from 1, so row 2 must hold "3". A blank number reads as 0
    // and is filled in the same way.
    if (lineNo > 0 && m_proc->GetData(lineNo, 1, Row).trimmed().toInt() != Row + 1 && kind >= 1) {
        m_proc->SetData(lineNo, 1, Row, QString::number(Row + 1));
        QString err;
        if (m_proc->SetField(lineNo, 1, err, 0, Row, QString(), m_shownSlip.NewFlag()) != 0)
            qCWarning(lcDaily) << "slip field" << lineNo << "not set:" << err;
        SetCellText(lineNo, int(Row), QString::number(Row + 1));
    }
    // A disabled cell is not recorded by EditCell and does not open a calculation.
    if (!GetEnable(kind, item, int(Row)))
        return;
    const bool otherCell = m_focus.EditCell(int(Row), int(Col), item);
    // The pack and quantity cells open their calculation once per entry.
    if (otherCell && item > 0 && (item == Items().pack || item == Items().quantity))
        EnterCalcCell(item);
    if (!m_altF4)
        Mask();
}

void TSlipWnd::TGrid_CellEscape(QObject *Sender, long Row, long Col, long, long)
{
    CheckCellEscape(Sender, Row, Col, false);
}

// Commits one cell. The order matters: find the stored item, refuse unusable numbers, stop if
// nothing changed, ask whether the line may change, handle reference codes, then store. lineLeave
// is true when TGrid_LineOut calls it.
void TSlipWnd::CheckCellEscape(QObject *control, long row, long col, bool lineLeave)
{
    TTGrid *grid = qobject_cast<TTGrid *>(control);
    if (!grid || grid != GetGridPtr() || !m_proc || iSuppress || iReading || row < 0)
        return;
    int item = grid->ColumnItem(int(col));
    const WndItems &its = Items();
    if (item <= 0 || (grid->Get_ColStyle(col) & TTGrid::kStyleNoCheck) || its.uncheckedCells.contains(item))
        return;
    // Only the item recorded on entry is committed; leaving any other cell stores nothing.
    if (item != m_focus.editItem)
        return;
    QString newText = CellText(item, int(row));
    const int kind = LineKind(int(row));
    // A column may show another item on lines of one kind. On such a line the item behind it is
    // the one compared and stored; on other lines there is nothing to store.
    for (const ShownAs &a : its.shownAs) {
        if (a.column != item)
            continue;
        if (kind != a.lineKind)
            return;
        item = a.item;
        break;
    }
    const QString oldText = m_proc->GetData(item, 1, row);
    // Setting another item can change the quantity, so its value is kept for the refusal below.
    const QString keptQty = its.quantity > 0 ? m_proc->GetData(its.quantity, 1, row) : QString();
    if (!GetEnable(kind, item, int(row)))
        return;
    // A number its cell cannot hold (beyond the decimals' range, or not a
    // number) is refused before anything is stored; the typed text stays in
    // the cell and the focus goes back to it, to be corrected.
    if (auto *num = qobject_cast<TNumEdit *>(grid->ColumnEditor(int(col))); num && !newText.trimmed().isEmpty()) {
        _CDecimal low, high;
        num->GetLimitMinMax(&low, &high);
        const TNumEdit::Conversion c
            = TNumEdit::Convert(0, newText, static_cast<int>(num->GetDecimalPoint()), low, high);
        if (!c.ok) {
            // Codes -2 and -3 are reported as an overflow, any other failure as an invalid number.
            const QLatin1String what(c.err == -2 || c.err == -3 ? "E_OVERFLOW" : "E_NUMBER_INVALID");
            (void)DispErr(QStringLiteral("%1-%2-%3%4")
                              .arg(row + 1)
                              .arg(m_proc->GetMeisaiIndex(item))
                              .arg(QLatin1String(m_proc->kind().msgScope), what));
            // The pending key tells a leave by key from one by mouse, so it must not remain for
            // the next leave.
            iPendingKey = 0;
            iPendingKeyCode = 0;
            ReturnFocus();
            return;
        }
    }
    bool same;
    const bool number = its.numberCells.contains(item);
    // Comparing numbers alone would take a blank for 0, so both must also be blank or both filled.
    if (item == ItemLineKind())
        same = oldText.trimmed().toInt() == newText.trimmed().toInt()
            && !newText.trimmed().isEmpty() == !oldText.trimmed().isEmpty();
    else if (number || qobject_cast<QComboBox *>(grid->ColumnEditor(int(col))))
        same = sameNumber(oldText, newText); // a list holds a code: 0 is no choice
    else
        same = (oldText.trimmed().isEmpty() && newText.trimmed().isEmpty())
            || oldText.trimmed() == newText.trimmed() || ShowsStored(item, oldText, newText);
    if (same) {
        if (number && item == grid->ColumnItem(int(col)))
            SetCellText(item, int(row), oldText); // a typed 0 shows as the stored value does
        return;
    }
    if (LineChangeRefused(int(row), item)) {
        m_proc->SetData(item, 1, row, oldText);
        if (item == ItemLineKind())
            ChangeKubun(int(row), 0); // the cells follow the kind kept
        DisplayDetailLine(int(row));
        SetFunctionBarState();
        return;
    }
    newText = WithLineSign(kind, item, newText);
    if (IsRefItem(item)) {
        const RefEntry *ref = RefOf(item, kind);
        const bool freeText = ref && (ref->flags & RefFreeText);
        if (!iPendingKey) {
            // Left with the mouse: a free entry is kept as typed, uncommitted;
            // a code goes back to what the buffer holds.
            m_proc->SetData(item, 1, row, freeText ? newText.trimmed() : oldText);
            if (freeText)
                m_shownSlip.MarkChanged();
            DisplayDetailLine(int(row));
            iPendingKey = 0;
            iPendingKeyCode = 0;
            return;
        }
        // A filled code goes on to be stored only if DispRefWnd returns 0 and the item takes free
        // text. A blank skips the window and is stored as empty.
        if (!newText.trimmed().isEmpty() && (DispRefWnd(item, 0) != 0 || !freeText))
            return;
        newText = newText.trimmed();
    }
    iPendingKey = 0;
    iPendingKeyCode = 0;
    const bool keptModified = m_shownSlip.Modified();
    m_proc->SetData(item, 1, row, newText);
    if (!m_layoutChanging)
        m_shownSlip.MarkChanged();
    if (item == ItemLineKind() && !newText.trimmed().isEmpty()) {
        grid->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
        m_mm->ClearRow(int(row));
    }
    QString err;
    bool ok = m_proc->SetField(item, 1, err, 0, row, QString(), m_shownSlip.NewFlag()) == 0;
    if (!ok) {
        // A refusal that names no place (a line's amount the slip cannot
        // reckon) is this cell's: the focus comes back to it.
        if (err.startsWith(QLatin1String("0-0-")))
            err = QStringLiteral("%1-%2-").arg(row + 1).arg(m_proc->GetMeisaiIndex(item)) + err.mid(4);
        // On leaving the line a refused line kind is not reported; ok stays false, so the old kind
        // is put back silently.
        if (!(lineLeave && item == ItemLineKind()))
            ok = DispErr(err);
        // The quantity is restored first, and the refused item after it.
        if (!ok && its.quantity > 0) {
            m_proc->SetData(its.quantity, 1, row, keptQty);
            QString again;
            if (m_proc->SetField(its.quantity, 1, again, 0, row, QString(), m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip field" << its.quantity << "not set:" << again;
        }
        SetFunctionBarState();
    }
    if (!ok) {
        m_shownSlip.SetModified(keptModified);
        m_proc->SetData(item, 1, row, oldText);
        QString again;
        if (m_proc->SetField(item, 1, again, 0, row, QString(), m_shownSlip.NewFlag()) != 0)
            qCWarning(lcDaily) << "slip field" << item << "not set:" << again;
        DisplayDetailLine(int(row));
        ReturnFocus();
        return;
    }
    if (item == its.product)
        ChangeKubun(int(row), 0);
    // Makes TGrid_LineOut and CheckRow check the whole line when it is left.
    m_shownSlip.MarkLineChanged();
    DisplayDetailLine(int(row));
    DisplayChanged();
    Mask();
    SetFunctionBarState();
}

void TSlipWnd::TGrid_LineOut(QObject *, const _STGINFO &Info)
{
    TTGrid *grid = GetGridPtr();
    if (!grid || iSuppress || m_focus.lineCleared || !m_proc || iReading)
        return;
    // Takes the cell from m_focus and comes before LineModified is asked, because a commit here
    // may be the line's first change.
    CheckCellEscape(grid, m_focus.editRow, m_focus.editCol, true);
    const int n = int(Info.Line);
    if (n < 0)
        return;
    // Whatever is left in the kind field of a line without a valid kind is cleared.
    if (LineKind(n) < 1) {
        if (!m_proc->GetData(ItemLineKind(), 1, n).isEmpty())
            ClearLine(n);
        ChangeKubun(n, 0);
        return;
    }
    if (!m_shownSlip.LineModified())
        return;
    if (m_proc->IsEmptyRow(n) == 1) {
        ClearLine(n);
        ChangeKubun(n, 0);
        return;
    }
    QString err;
    // The line counts as refused only if the check fails and DispErr does not let the message
    // pass.
    if (!m_proc->CheckMeisaiRow(m_shownSlip.NewFlag(), n, err) && !DispErr(err)) {
        m_shownSlip.LineChecked(n, true);
        SetFunctionBarState();
        return;
    }
    m_shownSlip.LineChecked(n, false);
    ChangeKubun(n, 0);
}

void TSlipWnd::TGrid_LineIn(QObject *, const _STGINFO &Info)
{
    // An event that stays on the same line must not clear or re-enter it.
    if (Info.Line == Info.PrevLine || !m_proc)
        return;
    if (Info.Line >= 0 && LineKind(int(Info.Line)) < 1
        && !m_proc->GetData(ItemLineKind(), 1, Info.Line).isEmpty())
        ClearLine(int(Info.Line));
    m_shownSlip.LineEntered(int(Info.Line));
}

// Returns 1 when the row may be left and 0 when it was refused or no check is made now. Rows
// outside the slip and unchanged rows pass without a check.
int TSlipWnd::CheckRow(int row)
{
    if (iSuppress || m_focus.lineCleared || !m_proc)
        return 0;
    if (row < 0 || row >= m_proc->maxLines())
        return 1;
    if (LineKind(row) < 1 || m_proc->IsEmptyRow(row) == 1) {
        if (!m_proc->GetData(ItemLineKind(), 1, row).isEmpty())
            ClearLine(row);
        // Keeps TGrid_LineOut and CheckRow from working on the cleared line again, until
        // TGrid_CellEnter resets it.
        m_focus.lineCleared = true;
        Mask();
        return 1;
    }
    if (!m_shownSlip.LineModified())
        return 1;
    QString err;
    if (m_proc->CheckMeisaiRow(m_shownSlip.NewFlag(), row, err))
        return 1;
    if (!DispErr(err)) {
        SetFunctionBarState();
        return 0;
    }
    return 1;
}

void TSlipWnd::ClearLine(int row)
{
    m_proc->SetData(ItemLineKind(), 1, row, QString());
    QString err;
    if (m_proc->SetField(ItemLineKind(), 1, err, 0, row, QString(), m_shownSlip.NewFlag()) != 0)
        qCWarning(lcDaily) << "slip field" << ItemLineKind() << "not set:" << err;
    SetCellText(ItemLineKind(), row, QString());
    DisplayDetailLine(row);
    // Asked after the kind is emptied, so the count no longer includes a line that has gone.
    if (TTGrid *g = GetGridPtr())
        g->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
}

// errRow 0 means the head and n means grid row n - 1; errItem counts from 1 in both. Row 3 with
// item 2 leads to grid row 2 and GetMeisaiKmkCd(1).
void TSlipWnd::ErrFocus()
{
    if (!m_gen || !m_focus.HasError())
        return;
    const int row = m_focus.errRow;
    const int idx = m_focus.errItem;
    // Cleared before the focus moves, or TGrid_CellEnter would see the error and call this method
    // again.
    m_focus.ClearError();
    if (row == 0) {
        if (idx <= 0) {
            FirstFocus();
            return;
        }
        const long code = m_proc->GetHeadKmkCd(idx - 1);
        // A field that takes no input cannot hold the focus, so it goes back to where it was.
        if (m_gen->IsInput(0, 0, code, 1, -1) != 1) {
            ReturnFocus();
            return;
        }
        m_focus.inHead = true;
        m_gen->RestorTabOrder();
        m_gen->SetFocus(0, 0, code, 1, -1);
        return;
    }
    if (row > 0) {
        const long code = m_proc->GetMeisaiKmkCd(idx - 1);
        if (code <= 0)
            return;
        m_gen->RestorTabOrder();
        if (m_gen->IsInput(1, 0, code, 1, row - 1) == 1)
            m_gen->SetFocus(1, 0, code, 1, row - 1);
        else
            ReturnFocus();
    }
}
