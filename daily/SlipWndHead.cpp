/*
 * Handles focus, edits and clicks on the window's controls, and the tax-rate combo. Ctrl_Enter
 * holds the focus back while an error is open or the line just left fails its check. Ctrl_Exit
 * compares a header field with the slip in m_proc, commits a difference through CommitItem and
 * repaints; check boxes do the same in Ctrl_Click. iSuppress and iReading silence these handlers
 * while the window itself moves the focus or fills controls. The tax methods work on m_taxTable,
 * so FillTaxCombo has to load it before they can find a rate.
 */
#include "daily/SlipWnd.h"

#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "framework/ZelCommon.h"
#include "framework/ZelControls.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/text/CConv.h"
#include "platform/text/CConvYmd.h"
#include "platform/win/WinMessages.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace
{

// The slip number the focus reaches by keys or as the window comes to the
// front is selected whole, so that what is typed replaces the offered
// number; a click places the cursor as usual.
void selectNumberOnEntry(QObject *control)
{
    auto *edit = qobject_cast<QLineEdit *>(control);
    if (!edit || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // After the edit's own focus handling, which places the cursor.
    QMetaObject::invokeMethod(
        edit,
        [e = QPointer<QLineEdit>(edit)] {
            // The call is queued, so by the time it runs the edit may be destroyed or the focus
            // may have moved on; the QPointer and hasFocus cover both.
            if (e && e->hasFocus())
                e->selectAll();
        },
        Qt::QueuedConnection);
}

} // namespace

void TSlipWnd::Ctrl_Enter(QObject *Sender)
{
    // Noted ahead of the guards, so it names the focused control even while the handlers are
    // suppressed.
    m_focusCtrl = Sender;
    if (iSuppress || !m_gen || !m_proc)
        return;
    if (qobject_cast<TTGrid *>(Sender)) {
        // With inHead cleared, the next header field entered runs CheckRow on the line being left.
        m_focus.inHead = false;
        return;
    }
    if (qobject_cast<TFunctionBar *>(Sender))
        return;
    long area = 0, kind = 0, item = 0, index = 0;
    if (m_gen->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    if (area == 0 && item == ItemNumber())
        selectNumberOnEntry(Sender);
    if (m_focus.HasError()) {
        ErrFocus();
        return;
    }
    // These are the buttons Ctrl_Click uses to move to the previous, next or a new slip. Entering
    // one skips the line check below.
    if (item == 99001) {
        m_focus.lineCleared = true;
        return;
    }
    if (!m_focus.inHead && !CheckRow(m_focus.editRow)) {
        if (Items().headDates.contains(int(item))) {
            // For a date field the way back to the error is posted instead of taken at once, and
            // iSuppress keeps the focus handlers quiet in the meantime.
            iSuppress = 1;
            m_retry = 3;
            PostMessage(Handle(), WM_CAL_GETERRFOCUS, 0, 0);
        } else if (m_focus.HasError()) {
            ErrFocus();
        }
        return;
    }
    m_focus.IntoHead(int(item));
    if (!m_altF4)
        Mask();
}

// Works by elimination: controls that commit nothing on leaving return first, then unchanged
// values, then slip numbers that lead to another slip. What remains is committed, and the window
// is repainted from m_proc.
void TSlipWnd::Ctrl_Exit(QObject *Sender)
{
    auto clearPending = [this] {
        iPendingKey = 0;
        iPendingKeyCode = 0;
    };
    if (iReading || iSuppress || !m_gen || !m_proc) {
        clearPending();
        return;
    }
    if (qobject_cast<TTGrid *>(Sender)) {
        // The cell is checked by the row and column being edited, as m_focus keeps them, not by
        // the grid's current row.
        CheckCellEscape(Sender, m_focus.editRow, m_focus.editCol, false);
        clearPending();
        return;
    }
    // Check boxes are committed in Ctrl_Click, so leaving one has nothing to store.
    if (ClassNameIs(Sender, "TRefWin") || ClassNameIs(Sender, "TZelBitBtn")
        || ClassNameIs(Sender, "TZelButton") || ClassNameIs(Sender, "TZelRadioButton")
        || ClassNameIs(Sender, "TZelCheckBox") || qobject_cast<TFunctionBar *>(Sender)) {
        clearPending();
        return;
    }
    long area = 0, kind = 0, item = 0, index = 0;
    if (m_gen->GetKmkCd(area, kind, item, index, Sender, -1) != 0 || area != 0 || index != 1
        || item == m_proc->kind().items.akaden) {
        clearPending();
        return;
    }
    // A field of no header item names another slip to take in by its list
    // (the order the lines come from); any other such field is not the slip's.
    const RefEntry *source = RefOf(int(item), 0);
    const bool shownOnly = m_proc->GetHeadIndex(item) == 0;
    if (shownOnly && !(source && (source->flags & RefSource))) {
        clearPending();
        return;
    }
    QString newText;
    // A list with free text (an editable list) holds its text, a plain list a code.
    const bool codeList = qobject_cast<const QComboBox *>(Sender) && !ClassNameIs(Sender, "TZelEditCmbBox");
    if (codeList) {
        if (item > 0 && item == Items().taxCombo) {
            taxComboExit(qobject_cast<QComboBox *>(Sender));
            return;
        }
        qint64 v = 0;
        if (m_gen->GetValue(0, 0, item, 1, -1, v) != 0) {
            clearPending();
            return;
        }
        // Undoes the generator's factor of 10000: a value of 30000 is code 3.
        newText = QString::number(v / 10000);
    } else if (m_gen->GetText(0, 0, item, 1, -1, newText) != 0) {
        clearPending();
        return;
    }
    // A date of "0" means no date. As an empty text it equals an empty stored date, so leaving an
    // untouched field commits nothing.
    if (Items().headDates.contains(int(item)) && newText.trimmed() == QLatin1String("0"))
        newText.clear();
    // A field outside the slip has no stored value, so it is compared with the text last shown.
    // Lists are also compared as numbers, which makes "01" equal to "1" and an empty value equal
    // to 0.
    const QString oldText = shownOnly ? ShownHeadText(int(item)) : m_proc->GetData(item, 0, 0);
    // A list's code 0 is the empty value of a new slip.
    if ((oldText.trimmed().isEmpty() && newText.trimmed().isEmpty()) || oldText.trimmed() == newText.trimmed()
        || (codeList && oldText.trimmed().toLongLong() == newText.trimmed().toLongLong())) {
        iSkipDate = 1;
        clearPending();
        return;
    }
    // The result of ChangeDenNo steers the rest: 4 restores the old number and keeps the focus, 2
    // moves to the slip found, 5 offers the list, and 1 and 3 give the shown slip the new number.
    // For other items it stays 0.
    short denNo = 0;
    if (item == ItemNumber()) {
        long edp = -1;
        denNo = ChangeDenNo(newText, edp);
        DenNoChanged(denNo);
        if (denNo == 4) {
            SetHeadText(int(item), oldText);
            clearPending();
            m_gen->SetFocus(0, 0, item, 1, -1);
            return;
        }
        if (denNo == 2) {
            clearPending();
            (void)MovePos(edp);
            return;
        }
    }
    if (IsRefItem(int(item)) || denNo == 5) {
        // Without a pending key no list is opened, and DisplayHead puts the stored values back
        // over what was typed.
        if (!iPendingKey) {
            DisplayHead();
            clearPending();
            return;
        }
        // A number several slips carry opens their list (a kind without a
        // list of its slips keeps the typed number on the shown slip).
        if (!newText.trimmed().isEmpty() && (DispRefWnd(int(item), 0) != 0 || denNo != 5))
            return;
    }
    // The return just above, after the list was opened, is the one that keeps the pending key;
    // from here on it is dropped.
    clearPending();
    if (shownOnly) {
        // Emptied: there is nothing of the slip to commit.
        DisplayHead();
        return;
    }
    if (denNo == 1 || denNo == 3) {
        // The number is stored before NumberAnew, which ends by running SetField on it.
        // MarkChangedNew comes after, because NumberAnew still has to see whether the shown slip
        // was a saved one.
        m_proc->SetData(item, 0, 0, newText);
        NumberAnew();
        Mask();
        m_shownSlip.MarkChangedNew();
    }
    ClearCustomerWarnings(int(item));
    // A refused commit ends here, without the repaint that follows a successful one.
    if (!CommitItem(int(item), 0, 0, oldText, newText, denNo == 1 ? 1 : 0))
        return;
    HeadCommitted(int(item), newText);
    DisplayHead();
    // Only the items listed in repaintLinesAfter cause the lines to be painted again; header and
    // footer are repainted after every commit.
    if (Items().repaintLinesAfter.contains(int(item)))
        DisplayDetail();
    DisplayFoot();
    Mask();
    SetStatus();
    SetFunctionBarState();
}

// Gives an amount the sign its line calls for. On a normal slip 500 on a return or discount line
// becomes -500 and -500 stays; on a red slip it is the reverse, so -500 becomes 500. Zero, empty
// texts, other roles and items not listed for the role come back unchanged. A total discount
// follows the discount list.
QString TSlipWnd::WithLineSign(int kind, int item, const QString &text) const
{
    const slip::LineRole role = m_proc->kind().roleOf(kind);
    const bool takesSign = (role == slip::LineRole::Return && Items().returnSigned.contains(item))
        || ((role == slip::LineRole::Discount || role == slip::LineRole::TotalDiscount)
            && Items().discountSigned.contains(item));
    if (!takesSign || text.trimmed().isEmpty())
        return text;
    const long kindItem = m_proc->kind().items.akaden;
    const bool red = kindItem > 0 && m_proc->GetData(kindItem, 0, 0).trimmed().toInt() == 2;
    const _CDecimal v = slipmath::value(text);
    if (red ? v < _CDecimal() : v > _CDecimal())
        return CConv::NotCommaStr(v * -1, 2);
    return text;
}

// Frees a slip that takes a new number from the slips it was tied to. The kind goes back to 1 and
// the header links are emptied; the line links are emptied only if the slip had been saved.
// SetData empties a link in the buffer and SetField then processes it, so the two belong together
// in this order.
void TSlipWnd::NumberAnew()
{
    // Items whose kind lacks them are no position of the buffer: storing and
    // committing them does nothing.
    const bool wasSaved = !m_shownSlip.IsNew();
    QString ignored;
    if (const long kindItem = m_proc->kind().items.akaden; kindItem > 0)
        m_proc->SetData(kindItem, 0, 0, QStringLiteral("1"));
    if (const int cancelled = m_proc->kind().rulesOf().redSourcePos(); cancelled >= 0)
        m_proc->SetHeadData(cancelled, QString());
    for (long code : Items().headLinks) {
        m_proc->SetData(code, 0, 0, QString());
        (void)m_proc->SetField(code, 0, ignored, 0, 0, QString(), 1);
    }
    if (wasSaved) {
        const int slot = m_proc->OrderLinkSlot();
        // Bounded by maxLines as well, so a larger line count cannot reach past the rows of the
        // buffer.
        for (int row = 0; row < std::min(m_proc->LineCount(), m_proc->maxLines()); ++row) {
            if (slot >= 0)
                m_proc->SetMeisaiData(row, slot, QString());
            for (long code : Items().lineLinks) {
                m_proc->SetData(code, 1, row, QString());
                (void)m_proc->SetField(code, 1, ignored, 0, row, QString(), 1);
            }
        }
    }
    DisplayDetail();
    (void)m_proc->SetField(ItemNumber(), 0, ignored, 0, 0, QString(), 1);
}

void TSlipWnd::Ctrl_Change(QObject *Sender)
{
    TTGrid *grid = GetGridPtr();
    if (!grid || iSuppress || iReading || !m_gen)
        return;
    long area = 0, kind = 0, item = 0, index = 0;
    if (m_gen->GetKmkCd(area, kind, item, index, Sender, -1) != 0 || area != 1 || item != ItemLineKind())
        return;
    const int row = int(grid->GetIntegerProp(19));
    // Reads the kind from the cell, not from m_proc, because it has only just been typed. An
    // emptied cell passes -1, unlike the 0 that DisplayDetail gives a row without a line.
    const QString text = CellText(ItemLineKind(), row);
    ChangeKubun(row, text.trimmed().isEmpty() ? -1 : m_proc->GetSgyCd(ItemLineKind(), text));
}

void TSlipWnd::Ctrl_Click(QObject *Sender)
{
    SetFunctionBarState();
    TTGrid *grid = GetGridPtr();
    if (!grid || iSuppress || !m_gen || !m_proc)
        return;
    m_focus.curRow = int(grid->GetIntegerProp(19));
    long area = 0, kind = 0, item = 0, index = 0;
    if (m_gen->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    if (item == 99001) {
        // Marking the focus as in the header keeps Ctrl_Enter from checking a line when the move
        // lands in a header field.
        m_focus.inHead = true;
        if (index == 1)
            (void)MovePrev();
        else if (index == 2)
            (void)MoveNext();
        else if (index == 3)
            (void)MoveNew();
        return;
    }
    if (ClassNameIs(Sender, "TRefWin")) {
        // A list for a line item opens only when the current row already has a line kind.
        if (area == 1 && LineKind(m_focus.curRow) < 1)
            return;
        (void)DispRefWnd(int(item), 1);
        return;
    }
    // The slip-kind box is taken out before the general check box branch, since its three states
    // are not a plain 0 or 1.
    if (item == m_proc->kind().items.akaden) {
        AkadenClick();
        return;
    }
    if (ClassNameIs(Sender, "TZelCheckBox") && area == 0) {
        QString t;
        if (m_gen->GetText(0, 0, item, 1, -1, t) != 0)
            return;
        const QString oldText = m_proc->GetData(item, 0, 0);
        // Compared as numbers, so an empty stored value and an unticked box count as equal and
        // nothing is committed.
        if (t.trimmed().toInt() == oldText.trimmed().toInt())
            return;
        if (CommitItem(int(item), 0, 0, oldText, t.trimmed())) {
            m_shownSlip.MarkChanged();
            HeadCommitted(int(item), t.trimmed());
            DisplayHead();
            // DisplayHead covers the header; DisplayChanged adds the lines the commit touched and
            // the footer.
            DisplayChanged();
        }
    }
}

// ---------------------------------------------------------------------------
// Tax-rate combo

QComboBox *TSlipWnd::taxCombo() const
{
    QWidget *w = nullptr;
    long col = -1;
    if (!m_gen || Items().taxCombo == 0 || m_gen->GetCtrlObject(0, 0, Items().taxCombo, 1, w, col) != 0)
        return nullptr;
    return qobject_cast<QComboBox *>(w);
}

// The names and m_taxTable come from one read, so combo entry i is table row i. SetCurSelZeiritu
// and taxComboExit rely on that. If the read fails, the message is shown and the combo keeps its
// entries.
void TSlipWnd::FillTaxCombo()
{
    auto *combo = taxCombo();
    if (!combo || !m_proc)
        return;
    QStringList names;
    QString err;
    if (!m_proc->ReadTaxTable(&names, m_taxTable, err)) {
        TMsgMgr::Instance()->DispMsg(Handle(), err);
        return;
    }
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(names);
}

void TSlipWnd::SetCurSelZeiritu()
{
    auto *combo = taxCombo();
    if (!combo || m_taxTable.isEmpty())
        return;
    const int item = Items().taxCombo;
    const int stored = m_proc->GetData(item, 0, 0).trimmed().toInt();
    const int cls = CurrentTaxClass();
    for (int i = 0; i < m_taxTable.size(); ++i) {
        if (m_taxTable.at(i).iTaxRateKbCd != cls)
            continue;
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(i);
        // A slip without a class gets the one found by date, so this display step also writes to
        // m_proc. From then on CurrentTaxClass returns the stored class and no longer looks at the
        // date.
        if (stored == 0) {
            m_proc->SetData(item, 0, 0, QString::asprintf("%d", cls));
            QString err;
            if (m_proc->SetField(item, 0, err, 0, 0, QString(), m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip field" << item << "not set:" << err;
        }
        return;
    }
}

// The entry of the combo is a row of the tax table: its class is committed.
void TSlipWnd::taxComboExit(QComboBox *combo)
{
    // An index of -1 means no entry is selected, and there is no class to commit.
    if (!combo || combo->currentIndex() < 0 || combo->currentIndex() >= m_taxTable.size())
        return;
    const int item = Items().taxCombo;
    const QString cls = QString::number(m_taxTable.at(combo->currentIndex()).iTaxRateKbCd);
    const QString old = m_proc->GetData(item, 0, 0);
    if (old.trimmed() == cls)
        return;
    if (CommitItem(item, 0, 0, old, cls)) {
        DisplayHead();
        DisplayDetail();
        DisplayFoot();
        Mask();
    }
}

// The class stored in the slip comes first. Without one, the first table row whose span holds the
// slip date decides, both end days included, with today standing in for a missing date. If no row
// fits, the result is 0.
int TSlipWnd::CurrentTaxClass() const
{
    if (!m_proc)
        return 0;
    const int item = Items().taxCombo;
    int cls = item ? m_proc->GetData(item, 0, 0).trimmed().toInt() : 0;
    if (cls != 0)
        return cls;
    int date = Items().slipDate ? m_proc->GetData(Items().slipDate, 0, 0).trimmed().toInt() : 0;
    if (date == 0)
        date = CConvYmd::GetNowDate();
    for (const StTaxTable &t : m_taxTable) {
        if (t.iTaxRateKaiseiKshDay <= date && date <= t.iTaxRateKaiseiShryDay)
            return t.iTaxRateKbCd;
    }
    return 0;
}

long TSlipWnd::CalcTaxRate() const
{
    const int cls = CurrentTaxClass();
    for (const StTaxTable &t : m_taxTable) {
        // The small addend makes up for binary rounding: 0.29 * 100 comes out just below 29 in a
        // double and would be cut to 28. A true fraction is still dropped, so 0.075 gives 7. A
        // class missing from the table gives 0.
        if (t.iTaxRateKbCd == cls) // stored as a fraction; whole percent, truncated
            return long(t.mTaxRate * 100 + 1e-9);
    }
    return 0;
}
