/*
 * Opens the lookup list for a head field or a grid cell and takes the chosen record back into the
 * slip. DispRefWnd() notes the item, the row and whether it came from the grid in members that
 * RefForm1_Close() reads later, so they must be set before a list can close. The close is reached
 * through OnClose of a shown list, or directly when the typed text already names a record. A
 * chosen code is normally written with SetData(), checked with SetField() and put back if the
 * operator refuses its error. The flags in the window's table of references decide the exceptions.
 */
#include "daily/SlipWnd.h"

#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/msg/TMMHelper.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QApplication>
#include <QKeyEvent>

// ---------------------------------------------------------------------------
// Reference windows

bool TSlipWnd::IsRefItem(int item) const
{
    // Answered for line kind 1 only: an item whose entries all leave that kind out is not
    // reported.
    return RefOf(item, 1) != nullptr;
}

// The first matching entry wins, so the order of the table matters. lineKinds is a bit mask in
// which 0 stands for every kind; a mask of 6 matches line kinds 1 and 2 but not 0. Null means the
// item has no list on such a line.
const TSlipWnd::RefEntry *TSlipWnd::RefOf(int item, int lineKind) const
{
    for (const RefEntry &e : Items().refs) {
        if (e.item != item)
            continue;
        // The range test comes before the shift, which is undefined for a negative count or one of
        // 32 and above. A line kind outside the range matches only entries with a mask of 0.
        if (e.lineKinds == 0 || (lineKind >= 0 && lineKind < 32 && (e.lineKinds & (1u << lineKind))))
            return &e;
    }
    return nullptr;
}

// Answers 1 when a list was shown or a record was taken, and 0 when the caller has to carry on
// itself. With browse 0 the typed text is tried first, and the list appears only if it names no
// record; with browse 1 the list opens without that check.
int TSlipWnd::DispRefWnd(int item, int browse)
{
    if (m_refBusy)
        return 0;
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return 0;
    m_refRow = int(grid->GetIntegerProp(19));
    // Grid or head is decided from the entry for line kind 1. The entry really used is looked up
    // again below with the row's own kind, or 0 for the head.
    const RefEntry *lineRef = RefOf(item, 1);
    m_refFromGrid = lineRef && (lineRef->flags & RefLine);
    const int lineKind = m_refFromGrid ? LineKind(m_refRow) : 0;
    int refKind = 0, option = 0;
    const RefEntry *ref = RefOf(item, lineKind);
    if (item == ItemNumber() && Items().numberRefKind > 0) {
        refKind = Items().numberRefKind;
    } else if (ref) {
        refKind = ref->kind;
        option = ref->option;
        // May replace the kind and option of the entry, so refKind can differ from ref->kind from
        // here on; the free-text branch below relies on that difference.
        RefListOf(item, lineKind, refKind, option);
    } else {
        return 0;
    }
    m_refItem = item;
    delete m_ref;
    m_ref = new TRefKen1(this);
    m_ref->OnClose = [this](TRefKen1 *s, int &a) { RefForm1_Close(s, a); };
    m_ref->iRefKind = refKind;
    m_ref->iOption = option;
    // A blank or non-numeric date becomes 0.
    m_ref->iDate = m_proc->GetData(ItemDate(), 0, 0).trimmed().toInt();
    if (browse == 0)
        m_ref->cStartText = (m_refFromGrid ? CellText(item, m_refRow) : HeadText(item)).trimmed();
    if (ref && (ref->flags & RefWithCustomer))
        m_ref->cTkskCd = m_proc->GetData(ItemCustomer(), 0, 0);
    if (browse == 1 || m_ref->IsRecordExist() != 1) {
        if (browse == 0 && ref && (ref->flags & RefFreeText)) {
            // A list chosen by a setting, then the table's; a text that names
            // neither stays as a free entry for the caller to commit.
            if (refKind != ref->kind) {
                m_ref->iRefKind = ref->kind;
                m_ref->iOption = ref->option;
                m_ref->cStartText = m_refFromGrid ? CellText(item, m_refRow) : HeadText(item);
                if (m_ref->IsRecordExist() == 1) {
                    int action = 0;
                    RefForm1_Close(m_ref, action);
                    return 1;
                }
            }
            // Nothing is written to the buffer here; 0 leaves the typed text to the caller.
            m_shownSlip.MarkChanged();
            return 0;
        }
        m_ref->Show();
        return 1;
    }
    int action = 0;
    RefForm1_Close(m_ref, action);
    // The record has been taken, yet 0 is answered. RefForm1_Close() in turn does not replay a
    // pending grid key for such an item.
    if (ref && (ref->flags & RefKeepKey))
        return 0;
    return 1;
}

// A list closed without a choice over a free-entry cell: the cell's text
// (the buffer's when the cell is empty) is committed and stays.
void TSlipWnd::KeepFreeText(int item, int row)
{
    QString text = CellText(item, row).trimmed();
    if (text.isEmpty())
        text = m_proc->GetData(item, 1, row).trimmed();
    // Dropped, not replayed: the focus goes back to the same cell below.
    iPendingKey = 0;
    iPendingKeyCode = 0;
    m_shownSlip.MarkLineChanged();
    m_proc->SetData(item, 1, row, text);
    QString err;
    // The text stays in the buffer even when an error is reported; MarkChanged() follows success
    // only.
    if (m_proc->SetField(item, 1, err, 0, row, QString(), m_shownSlip.NewFlag()) != 0)
        (void)DispErr(err);
    else
        m_shownSlip.MarkChanged();
    DisplayDetailLine(row);
    DisplayFoot();
    m_gen->SetFocus(1, 0, item, 1, row);
    SetFunctionBarState();
}

// Acts only for the field that governs the warnings: the billing field where the window really has
// such a control, otherwise the customer field. Other items leave the warnings alone.
void TSlipWnd::ClearCustomerWarnings(int item)
{
    QWidget *field = nullptr;
    long col = -1;
    const int billing = Items().billing;
    const bool billingField = billing > 0 && m_gen && m_gen->GetCtrlObject(0, 0, billing, 1, field, col) == 0;
    if (item != (billingField ? billing : ItemCustomer()))
        return;
    // The business object reports the customer's warnings (caution, credit
    // limit) under one code of the kind.
    m_mm->ClrErr(QLatin1String(m_proc->kind().msgScope) + QLatin1String("W_BLACK_WARNING"));
}

void TSlipWnd::RefForm1_Close(TRefKen1 *sender, int &)
{
    if (!sender || !m_proc || m_closed)
        return;
    const int b = m_refItem;
    const int r = m_refRow;
    const bool grid = m_refFromGrid;
    // Kept because MarkChanged() runs before the new code is checked; a refusal puts this state
    // back.
    const bool keptModified = m_shownSlip.Modified();
    // For the ways out on which nothing is taken: drops the pending key, repaints the line or the
    // head, and returns the focus.
    auto restoreShown = [&] {
        iPendingKey = 0;
        iPendingKeyCode = 0;
        if (grid)
            DisplayDetailLine(r);
        else
            DisplayHead();
        ReturnFocus();
    };
    const int k = grid ? LineKind(r) : 0;
    // The slip number gets no entry, hence no flags, and is handled by its own tests below.
    const RefEntry *ref = b == ItemNumber() ? nullptr : RefOf(b, k);
    const unsigned flags = ref ? ref->flags : 0;
    if (!sender->iRecordSelected) {
        if (grid && (flags & RefFreeText)) {
            KeepFreeText(b, r);
            return;
        }
        if (!grid) {
            // Back to the field of the list, not to the one the key that
            // left it had reached.
            m_focus.IntoHead(b);
        }
        restoreShown();
        return;
    }
    const QString chosen = sender->cSelectedCode;
    const WndItems &its = Items();
    QString err;
    long result = 0;
    if ((flags & RefPhrase) && its.productName > 0) {
        // A text line takes the chosen phrase as its name.
        SetCellText(b, r, QString());
        m_proc->SetData(its.productName, 1, r, sender->cSelectedName);
        result = m_proc->SetField(its.productName, 1, err, 0, r, QString(), m_shownSlip.NewFlag());
        m_shownSlip.MarkLineChanged();
    } else {
        // Serves twice: to notice that the same code was chosen again, and to put the old code
        // back after a refusal.
        const QString current = m_proc->GetData(b, grid ? 1 : 0, r);
        // Numbers may repeat: only the shown slip itself is no change.
        const bool sameSlip = b == ItemNumber() && sender->iSelectedEDPNo == m_shownSlip.Edp();
        if (current.trimmed() == chosen.trimmed() && (b != ItemNumber() || sameSlip)) {
            // The same product chosen with another warehouse is still a change: a line in
            // warehouse 01 goes on when the list answers 02, and ends here when it answers 01.
            if (b == ItemNumber() || b != its.product || its.warehouse <= 0 || !sender->iSoukoFlg
                || sender->cSoukoCd.trimmed() == m_proc->GetData(its.warehouse, 1, r).trimmed()) {
                if (!grid)
                    ClearCustomerWarnings(b);
                restoreShown();
                return;
            }
        }
        // Asked before the buffer is touched, so a refusal needs only a repaint.
        if (grid && (b == its.product || b == its.warehouse) && LineChangeRefused(r, b)) {
            restoreShown();
            SetFunctionBarState();
            return;
        }
        if (b == ItemNumber()) {
            if (m_shownSlip.Modified()
                && !AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
                    { QStringLiteral("\n伝票番号：%1").arg(chosen.trimmed()) })) {
                restoreShown();
                return;
            }
            (void)MovePos(long(sender->iSelectedEDPNo));
            m_shownSlip.SetModified(false);
            return;
        }
        if (flags & RefSource) {
            // Only 2 counts as taken; other answers leave the change mark alone and repaint the
            // field.
            if (TakeSourceSlip(b, long(sender->iSelectedEDPNo)) == 2) {
                m_shownSlip.MarkChanged();
                DisplayAll();
            } else {
                restoreShown();
            }
            return;
        }
        if (grid && (flags & RefProduct)) {
            // On -1 neither test below applies, and the code is set as an ordinary product.
            const int set = ExpandSetProduct(chosen, r);
            if (set == 1) {
                m_shownSlip.MarkChanged();
                m_shownSlip.MarkLineChanged();
                DisplayDetail();
                DisplayFoot();
                Mask();
                return;
            }
            if (set == 0) {
                restoreShown();
                return;
            }
        }
        m_shownSlip.MarkChanged();
        if (grid) {
            m_shownSlip.MarkLineChanged();
            m_proc->SetData(b, 1, r, chosen);
            result = m_proc->SetField(b, 1, err, 0, r, QString(), m_shownSlip.NewFlag());
            // The list's warehouse is set only after the product was accepted. Its failure
            // replaces result and err, so it goes through the same question below.
            if (result == 0 && b == its.product && its.warehouse > 0 && sender->iSoukoFlg) {
                m_proc->SetData(its.warehouse, 1, r, sender->cSoukoCd);
                QString e2;
                if (m_proc->SetField(its.warehouse, 1, e2, 0, r, QString(), m_shownSlip.NewFlag()) != 0) {
                    result = -1;
                    err = e2;
                }
            }
        } else {
            m_proc->SetData(b, 0, 0, chosen);
            result = m_proc->SetField(b, 0, err, 0, 0, QString(), m_shownSlip.NewFlag());
        }
        if (!grid)
            ClearCustomerWarnings(b);
        // DispErr() answering true means the operator goes on despite the message, and the new
        // code stays. Otherwise the old code is written back and run through SetField() again,
        // because the refused one had already been through it.
        if (result != 0 && !DispErr(err)) {
            m_shownSlip.SetModified(keptModified);
            m_proc->SetData(b, grid ? 1 : 0, r, current);
            QString again;
            if (m_proc->SetField(b, grid ? 1 : 0, again, 0, r, QString(), m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip field" << b << "not set:" << again;
            if (grid)
                DisplayDetailLine(r);
            else
                DisplayHead();
            ReturnFocus();
            SetFunctionBarState();
            return;
        }
    }
    if (grid) {
        DisplayChanged();
        DisplayDetailLine(r);
    } else {
        HeadCommitted(b, chosen);
        DisplayHead();
        if (flags & RefRepaintLines)
            DisplayDetail();
        SetStatus();
    }
    DisplayFoot();
    Mask();
    // Copied out and cleared first, so the key events posted below find no pending key left.
    const int pending = iPendingKeyCode;
    const bool keyPending = iPendingKey != 0;
    iPendingKey = 0;
    iPendingKeyCode = 0;
    QWidget *focus = QApplication::focusWidget();
    // Without a pending key, a posted Tab moves on from the cell as if the code had been typed
    // there. With one, that key is sent again to the widget holding the focus. Qt owns posted
    // events and deletes them.
    if (!keyPending && grid) {
        m_gen->SetFocus(1, 0, b, 1, r);
        if (QWidget *f = QApplication::focusWidget())
            QCoreApplication::postEvent(f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    } else if (keyPending && grid && pending != 0 && !(flags & RefKeepKey) && focus) {
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, pending, Qt::NoModifier));
    } else if (!keyPending && !grid) {
        m_gen->SetFocus(0, 0, b, 1, -1);
    }
    SetFunctionBarState();
}
