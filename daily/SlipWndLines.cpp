/*
 * Inserts, deletes, copies and pastes lines of the slip on the grid's current row. The operations
 * that change lines check the row, back up the data, change the business object and then
 * redisplay; if the change is refused, the backup is restored and the row marks in m_mm are put
 * back in step. Copying fills a clip in the business object, and iClipFilled must be set before a
 * paste is let through.
 */
#include "daily/SlipWnd.h"

#include "daily/SlipProc.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

// ---------------------------------------------------------------------------
// Line operations

int TSlipWnd::CurrentRow()
{
    // The grid's current row is the authority; without a grid the last known row is kept.
    if (TTGrid *g = GetGridPtr())
        m_focus.curRow = int(g->GetIntegerProp(19));
    return m_focus.curRow;
}

void TSlipWnd::AfterLineOp()
{
    // Leaves one row beyond the last line for new input, up to the limit. With a limit of 10, 3
    // lines give 4 and 10 lines stay at 10.
    if (TTGrid *g = GetGridPtr())
        g->SetIntegerProp(22, qMin(m_proc->LineCount() + 1, m_proc->maxLines()));
}

// False means the user accepted the message and the operation stands. True means it was undone,
// and the caller must stop; this relies on BackupData having run before the change. The wait
// cursor is taken down while the message is up.
bool TSlipWnd::LineOpRefused(const QString &errText, const std::function<void()> &undoMarks)
{
    m_wait->DestroyCursor();
    if (DispErr(errText)) {
        m_wait->CreateCursor(1, 0);
        return false;
    }
    undoMarks();
    m_proc->RestoreData(m_shownSlip.NewFlag());
    SetFunctionBarState();
    m_focus.ClearError();
    DisplayDetail();
    return true;
}

// A line operation stops with a message when refuse holds; otherwise the
// line check of the row decides (its warnings accepted go on).
int TSlipWnd::checkLineOp(int row, bool refuse, const char *message)
{
    // Line operations have no row to act on while the focus is in the head.
    if (m_focus.inHead)
        return 0;
    if (refuse) {
        m_msg->DispMsg(Handle(), QString::fromLatin1(message));
        SetFunctionBarState();
        return 0;
    }
    QString err;
    if (m_proc->CheckMeisaiRow(m_shownSlip.NewFlag(), row, err))
        return 1;
    return DispErr(err) ? 1 : 0;
}

bool TSlipWnd::linesLocked(int row)
{
    if (!LineChangeRefused(row, 0))
        return false;
    SetFunctionBarState();
    return true;
}

int TSlipWnd::CheckInsertRow(int row)
{
    // With a limit of 10, the check passes at 9 lines and refuses at 10.
    if (!checkLineOp(row, m_proc->LineCount() >= m_proc->maxLines(), "1000N_MEISAI_99_OVER"))
        return 0;
    return linesLocked(row) ? 0 : 1;
}

// The line check is left out, so a line that would fail it can still be deleted.
int TSlipWnd::CheckDeleteRow(int row)
{
    return linesLocked(row) ? 0 : 1;
}

int TSlipWnd::CheckCopyRow(int row)
{
    if (m_focus.inHead || linesLocked(row))
        return 0;
    return checkLineOp(row, m_proc->kind().roleOf(LineKind(row)) == slip::LineRole::TotalDiscount,
        "1000N_GOUKEI_NEBIKI_COPY");
}

int TSlipWnd::CheckPasteRow(int row)
{
    if (m_focus.inHead || !iClipFilled)
        return 0;
    // A row whose kind is not 0 already holds a line, so overwriting it needs consent.
    if (m_proc->GetData(ItemLineKind(), 1, row).trimmed().toInt() != 0
        && !AskGoOn(QStringLiteral("1000N_DETAILPASTE")))
        return 0;
    return linesLocked(row) ? 0 : 1;
}

void TSlipWnd::F3S_Proc()
{
    TTGrid *g = GetGridPtr();
    if (!g)
        return;
    const int row = CurrentRow();
    m_wait->CreateCursor(1, 0);
    if (!CheckInsertRow(row)) {
        m_wait->DestroyCursor();
        SetFunctionBarState();
        return;
    }
    const int kindCol = g->ColumnOfItem(ItemLineKind());
    if (kindCol >= 0) {
        iSuppress = 1;
        g->SetCurCell(row, kindCol);
        iSuppress = 0;
    }
    m_proc->BackupData();
    QString err;
    const short ok = m_proc->InsertRow(row, m_shownSlip.NewFlag(), err);
    // The marks shift even when InsertRow failed, since the user may still accept the error; the
    // undo passed to LineOpRefused takes the row out again.
    m_mm->InsertRow(row);
    if (!ok && LineOpRefused(err, [this, row] { m_mm->DeleteRow(row); }))
        return;
    m_shownSlip.LinesChanged(true);
    AfterLineOp();
    m_wait->DestroyCursor();
    // The new line is a product line.
    if (StartProductLine(row))
        DisplayDetail();
    DisplayFoot();
    SetFunctionBarState();
}

// Gives the row the product line kind and runs the field's processing on it. A result of 0, or an
// accepted message, counts as success.
bool TSlipWnd::StartProductLine(int row)
{
    const QString product = QString::number(m_proc->GetKoteiKbnCd(ItemLineKind(), 1));
    m_proc->SetData(ItemLineKind(), 1, row, product);
    QString err;
    return m_proc->SetField(ItemLineKind(), 1, err, 0, row, QString(), m_shownSlip.NewFlag()) == 0
        || DispErr(err);
}

void TSlipWnd::F4S_Proc()
{
    TTGrid *g = GetGridPtr();
    if (!g)
        return;
    const int row = CurrentRow();
    if (!CheckDeleteRow(row)) {
        SetFunctionBarState();
        return;
    }
    // Rows count from 0, but the user is shown numbers from 1.
    if (!AskGoOn(QStringLiteral("1000N_CONFIRM_DELETE_DETAIL"), { QString::number(row + 1) }))
        return;
    m_wait->CreateCursor(1, 0);
    m_proc->BackupData();
    QString err;
    const short ok = m_proc->DeleteRow(row, m_shownSlip.NewFlag(), err);
    m_mm->DeleteRow(row);
    if (ok) {
        if (m_focus.editItem > 0)
            SetCellText(m_focus.editItem, row, QString());
    } else if (LineOpRefused(err, [this, row] { m_mm->InsertRow(row); })) {
        return;
    }
    m_shownSlip.LinesChanged(false);
    AfterLineOp();
    DisplayDetail();
    DisplayFoot();
    const int kindCol = g->ColumnOfItem(ItemLineKind());
    if (kindCol >= 0) {
        // After the last line is deleted nothing moves up into the row, so its kind cell is
        // blanked.
        if (LineKind(row) < 1)
            SetCellText(ItemLineKind(), row, QString());
        iSuppress = 1;
        g->SetCurCell(row, kindCol);
        iSuppress = 0;
    }
    m_wait->DestroyCursor();
    SetFunctionBarState();
}

void TSlipWnd::F6S_Proc()
{
    if (!GetGridPtr())
        return;
    const int row = CurrentRow();
    if (!CheckCopyRow(row)) {
        SetFunctionBarState();
        return;
    }
    // The whole line is copied first, then items are struck from the clip. Those in clipAlways
    // stay, those in clipWhenOpen stay while their cell is open, and of the rest only items with a
    // cell that takes no input are cleared.
    m_proc->CopyRow(row);
    const int kind = LineKind(row);
    for (int pos = 0; pos < m_proc->lineItems(); ++pos) {
        const int item = int(m_proc->GetMeisaiKmkCd(pos));
        if (item <= 0)
            continue;
        if (Items().clipAlways.contains(item))
            continue;
        if (Items().clipWhenOpen.contains(item) && GetEnable(kind, item, row))
            continue;
        // A cell of the layout that cannot take input is the business object's to fill.
        QWidget *w = nullptr;
        long col = -1;
        if (m_gen->GetCtrlObject(1, 0, item, 1, w, col) == 0 && m_gen->IsInput(1, 0, item, 1, row) != 1)
            m_proc->ClearClipItem(pos);
    }
    iClipFilled = 1;
    SetFunctionBarState();
}

void TSlipWnd::F7S_Proc()
{
    if (!GetGridPtr())
        return;
    const int row = CurrentRow();
    m_wait->CreateCursor(1, 0);
    if (!CheckPasteRow(row)) {
        m_wait->DestroyCursor();
        SetFunctionBarState();
        return;
    }
    m_proc->BackupData();
    QString err;
    // The undo is empty because the marks of the row are cleared only at the end, once the paste
    // stands.
    if (!m_proc->PasteRow(row, m_shownSlip.NewFlag(), err) && LineOpRefused(err, [] {}))
        return;
    AfterLineOp();
    DisplayDetail();
    DisplayFoot();
    m_shownSlip.LinesChanged(true);
    SetFunctionBarState();
    m_wait->DestroyCursor();
    m_mm->ClearRow(row);
}
