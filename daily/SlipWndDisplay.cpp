/*
 * Copies the slip held by m_proc into the window: header and status fields through m_gen, lines
 * through the detail grid. DisplayAll paints everything from the first row on, while
 * DisplayChanged paints only the header items and rows that ChangedSlots reports, and then the
 * footer. Both reach the header through DisplayHeadItem and a line through DisplayDetailLine,
 * which clears the row and sets its kind before the items are filled in. The grid's current row
 * and its number of offered rows are shared state, so the order of the painting steps matters.
 */
#include "daily/SlipWnd.h"

#include "daily/SlipProc.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/screen/ScreenColor.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QSet>
#include <QSignalBlocker>

// ---------------------------------------------------------------------------
// Display

void TSlipWnd::DisplayAll()
{
    // While iReading is set, Ctrl_Exit and Ctrl_Change return early, so values painted here are
    // not taken for input. It has to drop back to 0 at the end, or later edits would be ignored.
    iReading = 1;
    TTGrid *grid = GetGridPtr();
    if (grid) {
        // DisplayDetail and DisplayFoot read property 19 back as the current row. It goes to 0
        // before they run, or the footer would show the stock for the row left over from the
        // previous slip.
        m_focus.curRow = 0;
        grid->SetIntegerProp(18, 0);
        grid->SetIntegerProp(19, 0);
    }
    DisplayHead();
    DisplayFoot();
    DisplayDetail();
    SetStatus();
    DisplayKensuu();
    Mask();
    SetFunctionBar();
    if (grid) {
        m_focus.ClearEdit();
        grid->SetIntegerProp(20, 0);
        FirstFocus();
    }
    iReading = 0;
}

void TSlipWnd::DisplayHeadItem(int pos)
{
    const long code = m_proc->GetHeadKmkCd(pos);
    if (code <= 0 || !m_gen)
        return;
    QWidget *w = nullptr;
    long col = -1;
    if (m_gen->GetCtrlObject(0, 0, code, 1, w, col) != 0 || !w)
        return;
    const QString text = m_proc->GetHeadData(pos);
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        // The stored value runs one ahead of the box state: 0 and 1 show as "0", 2 as "1" and 3 as
        // "2". Any other number leaves the box as it was. A text that is no number, the empty one
        // included, reads as 0.
        const int v = text.trimmed().toInt();
        if (check->isTristate() || code == m_proc->kind().items.akaden) {
            if (v == 0 || v == 1)
                (void)m_gen->SetText(0, 0, code, 1, -1, QStringLiteral("0"));
            else if (v == 2)
                (void)m_gen->SetText(0, 0, code, 1, -1, QStringLiteral("1"));
            else if (v == 3)
                (void)m_gen->SetText(0, 0, code, 1, -1, QStringLiteral("2"));
        } else {
            (void)m_gen->SetText(0, 0, code, 1, -1, v != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        }
        return;
    }
    // A list with free text (the estimate's subject) shows the text it holds;
    // a plain list the entry of the code.
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->isEditable()) {
        if (code > 0 && code == Items().taxCombo)
            return; // the tax-rate combo follows the tax table (SetCurSelZeiritu)
        // A code the list has no entry for (a new slip's empty value) shows
        // no entry, never the entry of the slip shown before.
        if (m_gen->SetValue(0, 0, code, 1, -1, qint64(text.trimmed().toLongLong()) * 10000) != 0) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(-1);
        }
        return;
    }
    (void)m_gen->SetText(0, 0, code, 1, -1, text);
}

void TSlipWnd::DisplayHead()
{
    if (!m_proc)
        return;
    // The slip-kind box offers its grey state only to a slip of kind 3, so
    // that a click on a normal slip ticks it instead of greying it.
    const long kindItem = m_proc->kind().items.akaden;
    QWidget *kindBox = nullptr;
    long col = -1;
    if (kindItem > 0 && m_gen && m_gen->GetCtrlObject(0, 0, kindItem, 1, kindBox, col) == 0) {
        if (auto *check = qobject_cast<QCheckBox *>(kindBox))
            check->setTristate(m_proc->GetData(kindItem, 0, 0).trimmed().toInt() == 3);
    }
    for (int pos = 0; pos < m_proc->headCount(); ++pos)
        DisplayHeadItem(pos);
    // The loop leaves out the tax combo. Its entry is chosen once the other fields are painted,
    // and a slip without a tax class gets one stored on the way.
    SetCurSelZeiritu();
    DisplayHeadNames();
    showSlipKind();
}

// A red slip shows its lines and totals in red.
void TSlipWnd::showSlipKind()
{
    if (!m_gen)
        return;
    const int akaden = m_proc->kind().items.akaden;
    const bool red = akaden > 0 && m_proc->GetData(akaden, 0, 0).trimmed().toInt() == 2;
    // The detail grid and the footer grid (found by its slip total).
    const std::pair<int, int> grids[] = { { 1, ItemLineKind() }, { 3, Items().footTotal } };
    for (const auto &[area, item] : grids) {
        QWidget *w = nullptr;
        long col = -1;
        if (m_gen->GetCtrlObject(area, 0, item, 0, w, col) != 0)
            continue;
        auto *grid = qobject_cast<TTGrid *>(w);
        if (!grid)
            continue;
        QPalette pal = grid->palette();
        // A TColor keeps red in its low byte, so 255 is pure red. Other slips take the
        // application's text colour, because the grid's own palette may still hold the red set for
        // an earlier slip.
        pal.setColor(
            QPalette::Text, red ? FromTColor(255) : QApplication::palette(grid).color(QPalette::Text));
        grid->setPalette(pal);
    }
}

// Counts up to the last row that has a line kind, gaps included: kinds in rows 0 and 2 with row 1
// empty give 3. A slip without lines gives 0.
int TSlipWnd::GetMesaiGyouSuu() const
{
    for (int row = m_proc->maxLines() - 1; row >= 0; --row) {
        if (!m_proc->GetData(ItemLineKind(), 1, row).trimmed().isEmpty())
            return row + 1;
    }
    return 0;
}

void TSlipWnd::ClearRow(int row)
{
    if (TTGrid *g = GetGridPtr())
        g->ReleaseCells(row);
}

void TSlipWnd::DisplayDetail()
{
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return;
    m_focus.curRow = int(grid->GetIntegerProp(19));
    // The texts of every row, shown or not: a row beyond the lines would
    // otherwise keep a line of the slip shown before and hand it back when
    // offered for input. Cell colours and styles stay.
    for (int r = 0; r < grid->rowCount(); ++r)
        ClearRow(r);
    const int n = GetMesaiGyouSuu();
    int painted = 0;
    int row = 0;
    for (; row < m_proc->maxLines() && painted < n; ++row) {
        const QString k = m_proc->GetData(ItemLineKind(), 1, row).trimmed();
        if (!k.isEmpty() && k != QLatin1String("0"))
            DisplayDetailLine(row);
        ++painted;
    }
    // The first row after the lines gets kind 0, ready for a new line. A full slip has no such
    // row.
    if (row < m_proc->maxLines())
        ChangeKubun(row, 0);
    // One empty row is offered beyond the lines: 3 lines offer 4 rows, but never more than
    // maxLines.
    const int offered = qMin(n + 1, m_proc->maxLines());
    if (grid->GetIntegerProp(22) != offered)
        grid->SetIntegerProp(22, offered);
}

void TSlipWnd::DisplayDetailLine(int row)
{
    // Clearing comes first because PaintLineItem skips empty texts and closed items, whose old
    // contents would otherwise stay.
    ClearRow(row);
    ChangeKubun(row, 0);
    const int kind = LineKind(row);
    if (kind <= 0)
        return;
    const int lineTax = Items().lineTax;
    const int taxKb = lineTax > 0 ? m_proc->GetSgyCd(lineTax, m_proc->GetData(lineTax, 1, row)) : 0;
    for (int pos = 0; pos < m_proc->lineItems(); ++pos)
        PaintLineItem(row, pos, kind, taxKb);
}

// The unnamed last argument is the line's tax class, which this plain painting has no use for;
// PaintLine uses it to choose the amount.
void TSlipWnd::PaintLineItem(int row, int pos, int kind, int)
{
    const long code = m_proc->GetMeisaiKmkCd(pos);
    if (code <= 0 || !GetEnable(kind, int(code), row))
        return;
    const QString text = m_proc->GetMeisaiData(row, pos);
    if (!text.isEmpty())
        SetCellText(int(code), row, text);
}

// The order of the tests decides: line number, never, asStored, product, warehouse, amounts,
// alsoOn, and last the plain rule that an open cell shows its text. An item listed in both never
// and asStored therefore stays blank.
void TSlipWnd::PaintLine(int row, int pos, int kind, int taxKb, const LinePaint &rules)
{
    const int code = int(m_proc->GetMeisaiKmkCd(pos));
    if (code <= 0)
        return;
    const QString text = m_proc->GetMeisaiData(row, pos);
    const bool open = GetEnable(kind, code, row);
    const bool product = kind >= 1 && kind <= rules.productKinds;
    // An empty text is never written here; emptying an open cell is left to the test that follows.
    const auto show = [&](bool when) {
        if (when && !text.isEmpty())
            SetCellText(code, row, text);
    };
    if (pos >= 1 && text.isEmpty() && open)
        SetCellText(code, row, QString());
    if (code == rules.lineNo) {
        SetCellText(code, row, QString::number(row + 1));
        return;
    }
    if (rules.never.contains(code))
        return;
    if (rules.asStored.contains(code)) {
        show(true);
        return;
    }
    if (code == Items().product) {
        show(kind <= rules.productKinds && open);
        return;
    }
    if (code == Items().warehouse) {
        // The warehouse's short name stands for its code.
        const QString name = product && open ? m_proc->GetSoukoNm(text) : QString();
        if (!name.isEmpty())
            SetCellText(code, row, name);
        return;
    }
    // These amounts do not map one to one onto cells. PaintAmountCell puts 2023, 2024 or 2025 into
    // the cell of item 2034, depending on the line's role and tax class.
    switch (code) {
    case 2023:
    case 2024:
    case 2025:
    case 2031:
        PaintAmountCell(row, code, text, kind, taxKb, rules.amountKinds.contains(kind));
        return;
    default:
        break;
    }
    for (const auto &[item, kinds] : rules.alsoOn) {
        if (item == code) {
            show(open || kinds.contains(kind));
            return;
        }
    }
    show(open);
}

// Tells whether the shown text is just the short name PaintLine put in place of the stored
// warehouse code. A code without a name never matches.
bool TSlipWnd::ShowsStored(int item, const QString &stored, const QString &shown) const
{
    if (item != Items().warehouse || item <= 0 || stored.trimmed().isEmpty())
        return false;
    const QString name = m_proc->GetSoukoNm(stored);
    return !name.isEmpty() && name.trimmed() == shown.trimmed();
}

void TSlipWnd::DisplayKensuu()
{
    if (!m_gen)
        return;
    (void)m_gen->SetText(
        5, 0, 1085, 1, 0, StatusTitle(1085) + QLocale(QLocale::English).toString(qlonglong(m_slips.Count())));
}

void TSlipWnd::DisplayChanged()
{
    QSet<int> rows;
    bool head = false;
    for (int slot : m_proc->ChangedSlots()) {
        if (slot < m_proc->headCount()) {
            DisplayHeadItem(slot);
            head = true;
        } else {
            // Slots count the header items first, then the lines row by row. With 40 header items
            // and 20 items a line, slot 65 is (65 - 40) / 20 = row 1. The set makes a row with
            // several changed slots paint once.
            rows.insert((slot - m_proc->headCount()) / m_proc->lineItems());
        }
    }
    if (head) {
        SetCurSelZeiritu();
        showSlipKind();
    }
    for (int row : rows)
        DisplayDetailLine(row);
    if (TTGrid *grid = GetGridPtr()) {
        const int offered = qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines());
        // Here the offered rows only grow; DisplayDetail is the one that also lowers them.
        if (grid->GetIntegerProp(22) < offered)
            grid->SetIntegerProp(22, offered);
    }
    DisplayFoot();
}
