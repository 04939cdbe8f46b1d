/*
 * Shows a table whose cell values live in m_cells, apart from the view: only rows in or near the
 * viewport own table items, which syncView passes from row to row. A move of the current cell goes
 * through moveTo, which writes the open editor back, opens the new cell's editor and queues the
 * leave and enter signals that flushMoves sends in order. Keys arrive in keyPressEvent or, from a
 * cell editor, in eventFilter. closeEditor finds its cell by m_curRow and m_curCol, so it has to
 * run before these change.
 */
#include "platform/screen/TGrid.h"

#include "platform/screen/GridAssist.h"
#include "platform/screen/ScreenColor.h"
#include "platform/win/WinMessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace
{

const QColor kDisabledBack(236, 236, 236);

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

TTGrid::TTGrid(QWidget *parent)
    : QTableWidget(parent)
{
    setObjectName("TTGrid");
    // The view's own editing stays off; cells are edited by the column's editor widget, which
    // openEditor places over the cell.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Tab moves between the cells (the form's navigation leaves it to the grid).
    setTabKeyNavigation(true);
    setFocusPolicy(Qt::StrongFocus);
    setWordWrap(false);
    verticalHeader()->hide();
    // One fixed height for the rows is what lets viewRows work out the rows on view by a division.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setRows(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TTGrid::onScroll);
    // Focus is followed for the whole application, because a cell editor takes it away from the
    // grid without the operator leaving the grid.
    connect(qApp, &QApplication::focusChanged, this, &TTGrid::onFocusChanged);
    gridassist::InstallCutTextHints(this);
}

// Spare items were detached with takeItem, so the table no longer owns them and they are deleted
// here. Those still placed go with the table.
TTGrid::~TTGrid()
{
    for (QTableWidgetItem *it : m_spareItems)
        delete it;
}

int TTGrid::AddColumn(int item, const QString &title, int widthPixels)
{
    const int col = columnCount();
    insertColumn(col);
    setHorizontalHeaderItem(col, new QTableWidgetItem(title));
    setColumnWidth(col, widthPixels);
    Column c;
    c.item = item;
    m_columns.append(c);
    // Rows that hold data grow with the columns. An empty list stands for a row without data and
    // stays empty until ensureCell needs it.
    for (QList<CellData> &row : m_cells) {
        if (!row.isEmpty())
            row.resize(m_columns.size());
    }
    syncView(true);
    return col;
}

void TTGrid::SetColumnEditor(int col, const TCellEditor &editor)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].editor = editor;
    if (QWidget *w = editor.widget) {
        // As a child of the viewport the editor shares the coordinates of visualRect, which
        // openEditor uses to place it.
        w->setParent(viewport());
        w->hide();
        // A list's widgets are made now so that the grid sees its keys first.
        if (auto *combo = qobject_cast<QComboBox *>(w))
            (void)combo->view();
        w->installEventFilter(this);
        // Keys go to the inner widget that has the focus, such as a list's line edit, so the
        // children need the filter too. Children added later are not covered.
        for (QWidget *child : w->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
}

// Nothing is redrawn, and stored cells keep the shown text they were given, so the kind is best
// set before the first text.
void TTGrid::SetColumnKind(int col, ColumnKind kind)
{
    if (col >= 0 && col < m_columns.size())
        m_columns[col].kind = kind;
}

void TTGrid::SetColumnReadOnly(int col, bool readOnly)
{
    if (col >= 0 && col < m_columns.size())
        m_columns[col].readOnly = readOnly;
}

void TTGrid::SetColumnAlignment(int col, Qt::Alignment align)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].align = align | Qt::AlignVCenter;
    refreshColumn(col);
}

QWidget *TTGrid::ColumnEditor(int col) const
{
    return col >= 0 && col < m_columns.size() ? m_columns.at(col).editor.widget.data() : nullptr;
}

int TTGrid::ColumnItem(int col) const
{
    return col >= 0 && col < m_columns.size() ? m_columns.at(col).item : 0;
}

// When several columns carry the same item the leftmost is returned; -1 when none does.
int TTGrid::ColumnOfItem(int item) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).item == item)
            return c;
    }
    return -1;
}

// Climbs from the widget through its parents, so a list's line edit or popup view leads to the
// column of the list.
int TTGrid::ColumnOfEditor(const QObject *widget) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        const QWidget *e = m_columns.at(c).editor.widget;
        for (const QObject *o = widget; e && o; o = o->parent()) {
            if (o == e)
                return c;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- properties

long TTGrid::GetIntegerProp(long id) const
{
    // Ids without a case of their own are plain storage in m_props and read 0 until they are set.
    switch (id) {
    case 18:
        return m_topRow;
    case 19:
        return m_curRow;
    case 20:
        return m_curCol;
    case 21: {
        // Counts whole rows only: a viewport 250 pixels high with rows of 24 gives 10.
        const int h = verticalHeader()->defaultSectionSize();
        return h > 0 ? viewport()->height() / h : 0;
    }
    case 22:
        return m_offered;
    case 23:
        return rowCount();
    case 24:
        return verticalHeader()->defaultSectionSize();
    case 25:
        return columnCount();
    case 98:
        return isEnabled() ? 1 : 0;
    case 99:
        return m_part;
    default:
        return m_props.value(id, 0);
    }
}

void TTGrid::SetIntegerProp(long id, long value)
{
    switch (id) {
    case 18:
        updateGeometries(); // the scroll range follows the rows offered
        verticalScrollBar()->setValue(static_cast<int>(value));
        break;
    case 19:
        // Setting the row or column takes the same way as an operator's move, so the open editor
        // is written back and signals may go out.
        SetCurCell(value, m_curCol);
        break;
    case 20:
        SetCurCell(m_curRow, value);
        break;
    case 21:
    case 25:
        break; // follow from the size and the columns
    case 22:
        // Offering more rows than exist makes the missing ones; offering fewer only hides rows and
        // keeps their contents.
        m_offered = qMax(0L, value);
        if (m_offered > rowCount())
            setRows(static_cast<int>(m_offered));
        applyOffered();
        break;
    case 23:
        // At least one row stays, and the offered count is cut to what is left before applyOffered
        // uses it.
        setRows(static_cast<int>(qMax(1L, value)));
        m_offered = qMin<long>(m_offered, rowCount());
        applyOffered();
        break;
    case 24:
        if (value > 0) {
            // Rows made before keep their size otherwise: every row gets it.
            verticalHeader()->setDefaultSectionSize(static_cast<int>(value));
            for (int r = 0; r < rowCount(); ++r)
                setRowHeight(r, static_cast<int>(value));
            syncView();
        }
        break;
    case 98:
        setEnabled(value != 0);
        break;
    case 99:
        SelectPart(value);
        break;
    default:
        m_props.insert(id, value);
        break;
    }
}

void TTGrid::applyOffered()
{
    // Only the rows whose state changes: those between the last boundary and
    // this one, and the rows made since (shown as made) past the offered.
    const int rows = rowCount(), offered = static_cast<int>(qMin<long>(m_offered, rows));
    const int kept = qMin(m_hiddenRows, rows);
    // Going from 3 offered rows to 6 in a grid of 10 shows rows 3 to 5 here; going back hides the
    // same three.
    for (int r = qMin(m_hiddenFrom, offered); r < qMin(qMax(m_hiddenFrom, offered), kept); ++r)
        setRowHidden(r, r >= offered);
    // If the 10 rows have since become 12 with 6 offered, rows 10 and 11 are hidden here. The
    // first loop stops at the rows known last time.
    for (int r = qMax(kept, offered); r < rows; ++r)
        setRowHidden(r, true);
    m_hiddenFrom = offered;
    m_hiddenRows = rows;
    // The current row is pulled back to the last one offered, after its editor has been closed on
    // the old row. No leave or enter signals are queued for this. With nothing offered the current
    // row stays.
    if (m_offered > 0 && m_curRow >= m_offered) {
        closeEditor(true);
        m_curRow = m_offered - 1;
        if (m_hasFocus)
            openEditor();
    }
    syncView();
}

void TTGrid::setRows(int rows)
{
    // Rows dropped at the end take their items with them.
    if (m_itemLast >= rows)
        m_itemLast = rows - 1;
    setRowCount(rows);
    // Kept in step with the row count, since cells are addressed by row number directly.
    m_cells.resize(static_cast<size_t>(rowCount()));
}

// ---------------------------------------------------------------- cells and items

const TTGrid::CellData *TTGrid::cell(long row, long col) const
{
    // The size of m_cells is checked on its own because setRows changes the row count first and
    // m_cells after it.
    if (!validCell(row, col) || static_cast<size_t>(row) >= m_cells.size())
        return nullptr;
    const QList<CellData> &cells = m_cells[static_cast<size_t>(row)];
    return col < cells.size() ? &cells.at(col) : nullptr;
}

// Gives the row its full set of cells on first use. The pointer holds only until the row is
// dropped or resized, so do not use it after dropIfEmpty.
TTGrid::CellData *TTGrid::ensureCell(long row, long col)
{
    if (!validCell(row, col))
        return nullptr;
    if (static_cast<size_t>(row) >= m_cells.size())
        m_cells.resize(static_cast<size_t>(rowCount()));
    QList<CellData> &cells = m_cells[static_cast<size_t>(row)];
    if (cells.size() < m_columns.size())
        cells.resize(m_columns.size());
    return &cells[col];
}

// Rows without any content go back to an empty list, which cell() answers with null and readers
// take as default values.
void TTGrid::dropIfEmpty(long row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_cells.size())
        return;
    QList<CellData> &cells = m_cells[static_cast<size_t>(row)];
    if (std::all_of(cells.cbegin(), cells.cend(), [](const CellData &d) { return d.isEmpty(); }))
        cells = QList<CellData>();
}

bool TTGrid::validCell(long row, long col) const
{
    return row >= 0 && row < rowCount() && col >= 0 && col < m_columns.size();
}

void TTGrid::storeCell(CellData &d, long col, const QString &text)
{
    // The shown form is made once, when the text is stored: a later change of
    // the editor's style (the window switches brackets per cell) leaves it.
    const Column &c = m_columns.at(col);
    // The raw text is what callers read back and what the editor is given; the shown text is only
    // for drawing, and only plain columns have a different one.
    d.raw = c.editor.normalize ? c.editor.normalize(text) : text;
    d.shown = c.kind == Plain && c.editor.display ? c.editor.display(d.raw) : d.raw;
}

void TTGrid::fillItem(QTableWidgetItem *it, long row, long col) const
{
    static const CellData kEmpty;
    const CellData *found = cell(row, col);
    const CellData &d = found ? *found : kEmpty;
    const Column &c = m_columns.at(col);
    // Without the editable flag the item cannot be edited through the view.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (c.kind == Picture) {
        // The cell's text is the picture index. An empty text converts to 0 and shows the first
        // picture; an index outside the list shows none.
        const int n = d.raw.toInt();
        it->setData(Qt::DisplayRole, QString());
        it->setData(
            Qt::DecorationRole, n >= 0 && n < c.pictures.size() ? QVariant(c.pictures.at(n)) : QVariant());
    } else {
        it->setData(Qt::DisplayRole, d.shown);
        it->setData(Qt::DecorationRole, QVariant());
    }
    it->setTextAlignment(static_cast<int>(c.align));
    const bool disabled = d.disabled || !c.enabled;
    // A cell's own colour goes before that of the column, and without either the role is cleared,
    // since a reused item may still carry the colour of another row.
    if (d.hasColour)
        it->setForeground(FromTColor(d.colour));
    else if (c.hasColour)
        it->setForeground(FromTColor(c.colour));
    else
        it->setData(Qt::ForegroundRole, QVariant());
    // The column's background goes before the grey of a disabled cell, so in such a column a
    // disabled cell does not turn grey.
    if (c.hasBkColour)
        it->setBackground(FromTColor(c.bkColour));
    else if (disabled)
        it->setBackground(kDisabledBack);
    else
        it->setData(Qt::BackgroundRole, QVariant());
}

void TTGrid::refreshCell(long row, long col)
{
    // The view may have moved without an event (a grid resized while hidden).
    long first = 0, last = -1;
    viewRows(first, last);
    if (first != m_itemFirst || last != m_itemLast)
        syncView();
    // A row without items has nothing to redraw; syncView fills it from m_cells when it comes into
    // view.
    if (row < m_itemFirst || row > m_itemLast || !validCell(row, col))
        return;
    if (QTableWidgetItem *it = item(static_cast<int>(row), static_cast<int>(col)))
        fillItem(it, row, col);
}

void TTGrid::refreshColumn(long col)
{
    // The bounds are read afresh on each turn because refreshCell may shift the range of rows with
    // items. Rows that join it are filled whole by syncView.
    for (long r = m_itemFirst; r <= m_itemLast; ++r)
        refreshCell(r, col);
}

void TTGrid::viewRows(long &first, long &last) const
{
    // First 0 with last -1 is the empty range, over which the callers' loops do not run.
    first = 0;
    last = -1;
    // While AddColumn runs the table has one column more than m_columns, so the smaller count
    // decides.
    if (rowCount() == 0 || qMin(columnCount(), int(m_columns.size())) == 0)
        return;
    first = qMax(0, rowAt(0));
    // A grid not shown yet may be sized again without an event: it holds
    // items for a screen's height, trimmed to its view when it is shown.
    int bottom = qMax(viewport()->height(), height());
    if (!isVisible())
        bottom = qMax(bottom, screen() ? screen()->availableGeometry().height() : 0);
    // Rows past those offered are hidden; the rows within the view's height
    // below the top hold items all the same, as every row has one height.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    // The extra row covers one cut off at the bottom edge: first row 5, height 240 and rows of 24
    // give rows 5 to 16, or fewer where the table ends.
    last = qMin<long>(rowCount() - 1, first + bottom / rowHeight + 1);
}

// The rows on view get items (from the rows that left it where there are
// any); with refill, the rows that kept theirs show their values afresh.
void TTGrid::syncView(bool refill)
{
    long first = 0, last = -1;
    viewRows(first, last);
    const int cols = qMin(columnCount(), int(m_columns.size()));
    // Scrolling from rows 0 to 11 to rows 3 to 14 takes the items of rows 0 to 2 here, and the
    // next loop places them in rows 12 to 14.
    for (long r = m_itemFirst; r <= m_itemLast; ++r) {
        if (r >= first && r <= last)
            continue;
        for (int c = 0; c < columnCount(); ++c) {
            if (QTableWidgetItem *it = takeItem(static_cast<int>(r), c))
                m_spareItems.push_back(it);
        }
    }
    for (long r = first; r <= last; ++r) {
        const bool kept = r >= m_itemFirst && r <= m_itemLast;
        for (int c = 0; c < cols; ++c) {
            QTableWidgetItem *it = item(static_cast<int>(r), c);
            if (it) {
                if (refill || !kept)
                    fillItem(it, r, c);
                continue;
            }
            if (m_spareItems.empty()) {
                it = new QTableWidgetItem;
            } else {
                it = m_spareItems.back();
                m_spareItems.pop_back();
            }
            // Filled before it is placed: an item inside the table would report a change to the
            // view for each role set.
            fillItem(it, r, c);
            setItem(static_cast<int>(r), c, it);
        }
    }
    m_itemFirst = first;
    m_itemLast = last;
}

QString TTGrid::Get_CellText(long row, long col) const
{
    // With the title part selected the column title is answered and the row is ignored.
    if (m_part < 0) {
        const QTableWidgetItem *h
            = col >= 0 && col < columnCount() ? horizontalHeaderItem(static_cast<int>(col)) : nullptr;
        return h ? h->text() : QString();
    }
    // The open cell answers from its editor, because what is being typed reaches m_cells only when
    // the editor closes.
    if (m_editing && row == m_curRow && col == m_curCol && m_columns.at(col).editor.get)
        return m_columns.at(col).editor.get();
    const CellData *d = cell(row, col);
    return d ? d->raw : QString();
}

void TTGrid::Set_CellText(long row, long col, const QString &text)
{
    if (m_part < 0) {
        if (QTableWidgetItem *h
            = col >= 0 && col < columnCount() ? horizontalHeaderItem(static_cast<int>(col)) : nullptr)
            h->setText(text);
        return;
    }
    CellData *d = ensureCell(row, col);
    if (!d)
        return;
    storeCell(*d, col, text);
    // A copy, because dropIfEmpty may free the cell that d points to.
    const QString raw = d->raw;
    if (raw.isEmpty())
        dropIfEmpty(row);
    refreshCell(row, col);
    // The open editor has to follow, or closing it would write its old text over the new one. It
    // gets the normalized text.
    if (m_editing && row == m_curRow && col == m_curCol && m_columns.at(col).editor.set) {
        m_columns.at(col).editor.set(raw);
        // A text the program puts into the open cell is selected as on entry:
        // typing replaces it.
        if (auto *line = qobject_cast<QLineEdit *>(m_columns.at(col).editor.widget); line && line->hasFocus())
            line->selectAll();
    }
}

// Both the column and the cell must be enabled; an address outside the grid answers false.
bool TTGrid::Get_CellEnabled(long row, long col) const
{
    if (!validCell(row, col))
        return false;
    const CellData *d = cell(row, col);
    return m_columns.at(col).enabled && !(d && d->disabled);
}

void TTGrid::Set_CellEnabled(long row, long col, bool enabled)
{
    CellData *d = ensureCell(row, col);
    if (!d)
        return;
    d->disabled = !enabled;
    // Enabling may take away the last thing the row held; disabling is itself something to keep.
    if (enabled)
        dropIfEmpty(row);
    refreshCell(row, col);
    // Disabling the current cell stores what was typed and closes its editor. Enabling it opens
    // the editor at once, provided the grid has the focus.
    if (row == m_curRow && col == m_curCol) {
        if (!enabled)
            closeEditor(true);
        else if (m_hasFocus)
            openEditor();
    }
}

long TTGrid::Get_CellStyle(long row, long col) const
{
    const CellData *d = cell(row, col);
    return d ? long(d->style) : 0;
}

// Only stored for the caller: the drawing in fillItem does not look at a cell's style.
void TTGrid::Set_CellStyle(long row, long col, long style)
{
    if (CellData *d = ensureCell(row, col)) {
        d->style = style;
        if (!style)
            dropIfEmpty(row);
    }
}

void TTGrid::Set_CellColor(long row, long col, quint32 colour)
{
    if (CellData *d = ensureCell(row, col)) {
        d->colour = colour;
        d->hasColour = true;
        refreshCell(row, col);
    }
}

// A return of 0 may be a colour set to 0 or no colour at all; HasCellColor tells the two apart.
quint32 TTGrid::Get_CellColor(long row, long col) const
{
    const CellData *d = cell(row, col);
    return d && d->hasColour ? d->colour : 0;
}

bool TTGrid::HasCellColor(long row, long col) const
{
    const CellData *d = cell(row, col);
    return d && d->hasColour;
}

// ---------------------------------------------------------------- columns

long TTGrid::Get_ColStyle(long col) const
{
    if (col < 0 || col >= m_columns.size())
        return 0;
    // Title and cells of a column have separate styles, and the selected part decides which one is
    // meant.
    return m_part < 0 ? m_columns.at(col).titleStyle : m_columns.at(col).style;
}

void TTGrid::Set_ColStyle(long col, long style)
{
    if (col < 0 || col >= m_columns.size())
        return;
    if (m_part < 0) {
        m_columns[col].titleStyle = style;
        // A hidden title keeps its text: a transparent pen draws it.
        if (QTableWidgetItem *h = horizontalHeaderItem(static_cast<int>(col))) {
            if (style & kStyleHidden)
                h->setForeground(QColor(Qt::transparent));
            else
                h->setData(Qt::ForegroundRole, QVariant());
        }
        return;
    }
    m_columns[col].style = style;
    // For the cells the hidden bit hides the whole column, title included.
    setColumnHidden(static_cast<int>(col), (style & kStyleHidden) != 0);
}

void TTGrid::Set_ColColor(long col, quint32 colour)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].colour = colour;
    m_columns[col].hasColour = true;
    refreshColumn(col);
}

void TTGrid::Set_ColBkColor(long col, quint32 colour)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].bkColour = colour;
    m_columns[col].hasBkColour = true;
    refreshColumn(col);
}

quint32 TTGrid::Get_ColBkColor(long col) const
{
    return col >= 0 && col < m_columns.size() ? m_columns.at(col).bkColour : 0;
}

// The colour argument is left as it was when the column has none, so test the result before using
// it.
bool TTGrid::ColColor(long col, quint32 &colour) const
{
    if (col < 0 || col >= m_columns.size() || !m_columns.at(col).hasColour)
        return false;
    colour = m_columns.at(col).colour;
    return true;
}

bool TTGrid::ColBkColor(long col, quint32 &colour) const
{
    if (col < 0 || col >= m_columns.size() || !m_columns.at(col).hasBkColour)
        return false;
    colour = m_columns.at(col).bkColour;
    return true;
}

long TTGrid::Get_ColWidth(long col) const
{
    return col >= 0 && col < columnCount() ? columnWidth(static_cast<int>(col)) : 0;
}

void TTGrid::Set_ColWidth(long col, long width)
{
    if (col >= 0 && col < columnCount())
        setColumnWidth(static_cast<int>(col), static_cast<int>(width));
}

// This switch governs CellEscape and CellEnter of the column in dispatch. LineOut and LineIn go
// out regardless of it.
bool TTGrid::Get_ColEventEnable(long col) const
{
    return col >= 0 && col < m_columns.size() && m_columns.at(col).events;
}

void TTGrid::Set_ColEventEnable(long col, bool enable)
{
    if (col >= 0 && col < m_columns.size())
        m_columns[col].events = enable;
}

bool TTGrid::Get_ColEnabled(long col) const
{
    return col >= 0 && col < m_columns.size() && m_columns.at(col).enabled;
}

// Cells keep their own enabled flags, so enabling the column brings back the earlier mix of
// enabled and disabled cells.
void TTGrid::Set_ColEnabled(long col, bool enabled)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].enabled = enabled;
    refreshColumn(col);
    if (col == m_curCol) {
        if (!enabled)
            closeEditor(true);
        else if (m_hasFocus)
            openEditor();
    }
}

void TTGrid::ClearColBmp(long col)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].pictures.clear();
    refreshColumn(col);
}

// Pictures are numbered in the order they are added, from 0, and a cell picks one by that number.
void TTGrid::AddColBmp(long col, const QPixmap &picture)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].pictures.append(picture);
    refreshColumn(col);
}

// Any negative part selects the titles. The choice lasts until the next call and changes what the
// cell text and column style calls refer to.
void TTGrid::SelectPart(long part)
{
    m_part = part < 0 ? -1 : part;
}

void TTGrid::ClearContents()
{
    // Texts, colours and styles go; a cell's enabled state stays.
    for (size_t r = 0; r < m_cells.size(); ++r) {
        QList<CellData> &cells = m_cells[r];
        if (cells.isEmpty())
            continue;
        for (CellData &d : cells)
            d = CellData { QString(), QString(), 0, 0, false, d.disabled };
        dropIfEmpty(long(r));
    }
    // A refill is needed, as the rows on view would otherwise go on showing their old values.
    syncView(true);
    // The editor is emptied as well; otherwise its text would return to the cell when it closes.
    if (m_editing && m_columns.at(m_curCol).editor.set)
        m_columns.at(m_curCol).editor.set(QString());
}

// Clears the texts of one row only. Unlike ClearContents it keeps colours and styles, and the
// empty text passes through each column's normalizer.
void TTGrid::ReleaseCells(long row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (static_cast<size_t>(row) < m_cells.size()) {
        QList<CellData> &cells = m_cells[static_cast<size_t>(row)];
        for (int c = 0; c < cells.size(); ++c) {
            storeCell(cells[c], c, QString());
            refreshCell(row, c);
        }
        dropIfEmpty(row);
    }
    if (m_editing && row == m_curRow && m_columns.at(m_curCol).editor.set)
        m_columns.at(m_curCol).editor.set(QString());
}

// The row count stays: contents from this row on move down by one and those of the last row are
// lost. In a grid of 5, inserting at 1 moves rows 1 to 3 to 2 to 4 and drops old row 4.
void TTGrid::InsertRow(long row)
{
    if (row < 0 || row >= rowCount())
        return;
    const bool reopen = m_editing;
    // The typed text belongs to the row as it is numbered now, so it is stored before the contents
    // shift. The current row keeps its number, and the reopened editor shows the contents that
    // have moved there.
    closeEditor(true);
    if (static_cast<size_t>(row) < m_cells.size()) {
        m_cells.insert(m_cells.begin() + row, QList<CellData>());
        m_cells.pop_back();
    }
    syncView(true);
    applyOffered();
    if (reopen && m_hasFocus)
        openEditor();
}

// The reverse of InsertRow: later contents move up by one and an empty row is added at the end.
// The row count and the number of rows offered do not change.
void TTGrid::RemoveRow(long row)
{
    if (row < 0 || row >= rowCount())
        return;
    const bool reopen = m_editing;
    closeEditor(true);
    if (static_cast<size_t>(row) < m_cells.size()) {
        m_cells.erase(m_cells.begin() + row);
        m_cells.emplace_back();
    }
    syncView(true);
    applyOffered();
    if (reopen && m_hasFocus)
        openEditor();
}

// ---------------------------------------------------------------- current cell and events

bool TTGrid::IsCellInput(long row, long col) const
{
    // Rows past those offered exist in the table but take no input.
    if (!isEnabled() || row < 0 || row >= m_offered || !validCell(row, col))
        return false;
    const Column &c = m_columns.at(col);
    return c.kind == Plain && !c.readOnly && c.editor.widget && Get_CellEnabled(row, col);
}

QWidget *TTGrid::ActiveEditor() const
{
    return m_editing ? m_columns.at(m_curCol).editor.widget.data() : nullptr;
}

void TTGrid::SetCurCell(long row, long col)
{
    moveTo(row, col);
}

void TTGrid::moveTo(long row, long col)
{
    // With no rows offered, row 0 can still be made current, though IsCellInput refuses it and no
    // editor opens.
    if (row < 0 || row >= qMax(1L, m_offered) || !validCell(row, col))
        return;
    // Staying on the same cell sends no signals; at most its editor is opened again.
    if (row == m_curRow && col == m_curCol) {
        if (m_hasFocus && !m_editing)
            openEditor();
        return;
    }
    // The old address is taken down before it is overwritten, as the signals sent later need it.
    const Move move { m_curRow, m_curCol, row, col, false };
    closeEditor(true);
    m_curRow = row;
    m_curCol = col;
    setCurrentCell(static_cast<int>(row), static_cast<int>(col), QItemSelectionModel::ClearAndSelect);
    // Scrolling comes before openEditor, which places the editor where the cell is on view at that
    // moment.
    scrollTo(model()->index(static_cast<int>(row), static_cast<int>(col)));
    if (!m_hasFocus)
        return; // a cell is entered only while the grid has the focus
    // The new cell is current and its editor open before any signal goes out, so a CellEscape
    // handler already finds the new position in the grid and must take the old one from its
    // arguments.
    openEditor();
    m_pending.append(move);
    flushMoves();
}

void TTGrid::flushMoves()
{
    // A handler may move the cell again. Its move is then only queued, and the outer loop sends it
    // once the signals of the present move are done, which keeps the moves in order.
    if (m_dispatchDepth > 0)
        return;
    // A handler may also delete the grid, after which no member may be touched, not even the depth
    // counter.
    QPointer<TTGrid> self(this);
    ++m_dispatchDepth;
    while (self && !m_pending.isEmpty())
        dispatch(m_pending.takeFirst());
    if (self)
        --m_dispatchDepth;
}

// A move from row 1, column 2 to row 2, column 0 sends CellEscape(1, 2, 2, 0), LineOut with 1 and
// 1, LineIn with 2 and 1, then CellEnter(2, 0). Within a row the two line signals are left out.
void TTGrid::dispatch(const Move &move)
{
    QPointer<TTGrid> self(this);
    if (!move.enterOnly && move.oldRow >= 0 && Get_ColEventEnable(move.oldCol))
        Q_EMIT CellEscape(move.oldRow, move.oldCol, move.newRow, move.newCol);
    // A new row of -1 means the focus left the grid; CellEscape is then the only signal.
    if (!self || move.newRow < 0)
        return;
    if (!move.enterOnly && move.oldRow != move.newRow) {
        Q_EMIT LineOut(_STGINFO { move.oldRow, move.oldRow });
        if (!self)
            return;
        Q_EMIT LineIn(_STGINFO { move.newRow, move.oldRow });
        if (!self)
            return;
    }
    if (Get_ColEventEnable(move.newCol))
        Q_EMIT CellEnter(move.newRow, move.newCol);
}

void TTGrid::openEditor()
{
    if (m_editing || !IsCellInput(m_curRow, m_curCol))
        return;
    const Column &c = m_columns.at(m_curCol);
    QWidget *e = c.editor.widget;
    // Read before m_editing is set, since Get_CellText would afterwards ask the editor, which
    // still holds the text of another cell.
    const QString raw = Get_CellText(m_curRow, m_curCol);
    m_editing = true;
    m_typedCode.clear();
    if (c.editor.set)
        c.editor.set(raw);
    e->setGeometry(visualRect(model()->index(static_cast<int>(m_curRow), static_cast<int>(m_curCol))));
    e->show();
    if (m_hasFocus)
        e->setFocus(Qt::OtherFocusReason);
}

void TTGrid::closeEditor(bool commit)
{
    if (!m_editing)
        return;
    const Column &c = m_columns.at(m_curCol);
    QWidget *e = c.editor.widget;
    if (commit && c.editor.get) {
        // Null when the row has been removed in the meantime; there is no cell left to store to.
        if (CellData *d = ensureCell(m_curRow, m_curCol)) {
            storeCell(*d, m_curCol, c.editor.get());
            if (d->raw.isEmpty())
                dropIfEmpty(m_curRow);
            refreshCell(m_curRow, m_curCol);
        }
    }
    // Cleared before the focus moves to the grid, because focusInEvent would otherwise hand it
    // straight back to the editor being closed.
    m_editing = false;
    if (!e)
        return;
    // Hiding the focused editor would hand the focus to another control.
    if (e->isAncestorOf(QApplication::focusWidget()) || e == QApplication::focusWidget())
        setFocus(Qt::OtherFocusReason);
    e->hide();
}

// While managed, onFocusChanged does nothing, and the grid takes part in focus changes only
// through calls to FocusEntered and FocusLeft.
void TTGrid::SetFocusManaged(bool managed)
{
    m_focusManaged = managed;
}

void TTGrid::onFocusChanged(QWidget *old, QWidget *now)
{
    // When the application loses the focus or another window gets it, the cell stays entered and
    // its editor open.
    if (m_focusManaged || !now || now->window() != window())
        return;
    // The grid and its editors count as one, so moving between them is neither an entry nor a
    // leave.
    const bool wasIn = old && (old == this || isAncestorOf(old));
    const bool isIn = now == this || isAncestorOf(now);
    if (isIn && !wasIn)
        FocusEntered();
    else if (wasIn && !isIn)
        FocusLeft();
}

void TTGrid::FocusEntered()
{
    if (m_hasFocus)
        return;
    m_hasFocus = true;
    // The number of rows offered may have shrunk to nothing, and then row 0 is kept as the current
    // one.
    if (m_curRow >= m_offered)
        m_curRow = qMax(0L, m_offered - 1);
    if (m_mouseEntering) {
        // The click that brought the focus is delivered next: it names the cell.
        m_mouseEntering = false;
        m_enterPending = true;
        QPointer<TTGrid> self(this);
        // Should no mouse press claim the entry first, the posted call enters the current cell.
        // mousePressEvent clears m_enterPending, so the cell is entered once.
        win::PostCall(this, [self] {
            if (self && self->m_enterPending) {
                self->m_enterPending = false;
                self->enterCurrent();
            }
        });
        return;
    }
    enterCurrent();
}

void TTGrid::enterCurrent()
{
    if (!m_hasFocus || !validCell(m_curRow, m_curCol))
        return;
    openEditor();
    // Marked as an entry without an old cell, so dispatch sends CellEnter alone. It is queued even
    // when the cell takes no input and no editor opened.
    m_pending.append(Move { -1, -1, m_curRow, m_curCol, true });
    flushMoves();
}

void TTGrid::FocusLeft()
{
    m_mouseEntering = false;
    m_enterPending = false;
    if (!m_hasFocus)
        return;
    // The text is stored before CellEscape goes out, so a handler reads the final value from the
    // cell.
    closeEditor(true);
    m_hasFocus = false;
    if (!validCell(m_curRow, m_curCol))
        return;
    m_pending.append(Move { m_curRow, m_curCol, -1, -1, false });
    flushMoves();
}

// ---------------------------------------------------------------- keys and mouse

bool TTGrid::stepCell(bool forward)
{
    const long cols = m_columns.size();
    if (cols == 0)
        return false;
    // Cells are numbered row by row: with 4 columns, row 2, column 3 is 11, and one step forward
    // gives 12, which is row 3, column 0.
    long pos = m_curRow * cols + m_curCol;
    const long last = m_offered * cols;
    for (;;) {
        pos += forward ? 1 : -1;
        if (pos < 0 || pos >= last)
            break;
        if (IsCellInput(pos / cols, pos % cols)) {
            moveTo(pos / cols, pos % cols);
            return true;
        }
    }
    // No further input cell in this direction: the grid asks to be left instead of wrapping round.
    // The key still counts as handled.
    Q_EMIT LeaveRequested(forward);
    return true;
}

void TTGrid::stepRow(int delta)
{
    // Stops at the first and last offered row and keeps the column, whether or not the cell there
    // takes input.
    const long row = qBound(0L, m_curRow + delta, qMax(0L, m_offered - 1));
    if (row != m_curRow)
        moveTo(row, m_curCol);
}

bool TTGrid::handleNavigationKey(int key, Qt::KeyboardModifiers mods)
{
    // Keys of the number pad carry this flag; without removing it, the Enter key there would not
    // count as unmodified.
    mods &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && mods == Qt::ShiftModifier))
        return stepCell(false);
    int row = 0, col = 0;
    // Home and End alone belong to an editor's text; with Ctrl they go to the
    // first and the last line.
    if (((key != Qt::Key_Home && key != Qt::Key_End) || mods == Qt::ControlModifier)
        && gridassist::PagingTarget(
            this, key, mods, int(m_curRow), int(m_curCol), int(m_offered - 1), row, col)) {
        // Only the row of the target is used here, so paging keeps the column.
        if (row != m_curRow)
            moveTo(row, m_curCol);
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return stepCell(true);
    case Qt::Key_Up:
        stepRow(-1);
        return true;
    case Qt::Key_Down:
        stepRow(1);
        return true;
    default:
        return false;
    }
}

bool TTGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Only the editor of the current column is listened to, and only while it is open.
    if (!m_editing || ColumnOfEditor(watched) != m_curCol)
        return QTableWidget::eventFilter(watched, event);
    auto *combo = qobject_cast<QComboBox *>(m_columns.at(m_curCol).editor.widget.data());
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (combo && handleListKey(combo, ke))
            return true;
        // An open list keeps its other keys.
        if (combo && combo->view()->isVisible())
            return false;
        // Tried before the editor sees the key, so Up and Down change the row even on a closed
        // list instead of its entry.
        if (handleNavigationKey(ke->key(), ke->modifiers()))
            return true;
    } else if (event->type() == QEvent::Show && combo && watched == combo->view()->parent()
        && combo->currentIndex() < 0) {
        // An empty cell's list opens with nothing chosen: Enter takes
        // nothing, Down goes to the first entry.
        combo->view()->selectionModel()->clear();
        combo->view()->setCurrentIndex(QModelIndex());
    }
    return QTableWidget::eventFilter(watched, event);
}

bool TTGrid::handleListKey(QComboBox *combo, QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool enter = mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter);
    // A modifier key alone types nothing and leaves the code typed so far.
    if (isModifierKey(key))
        return false;
    const QString typed = event->text();
    // Shift is part of typing (a capital); Ctrl, Alt or Meta make a command.
    const bool character = (mods & ~Qt::ShiftModifier) == Qt::NoModifier && !combo->isEditable()
        && typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isSpace();
    // Any other key, Enter and the arrows included, ends the code being typed, and the next
    // character starts a new one.
    if (!character)
        m_typedCode.clear();
    if (combo->view()->isVisible()) {
        if (enter) {
            takeListEntry(combo);
            return true;
        }
        if (character) {
            // The typed code moves to its entry; a key that begins none
            // leaves the list open as it is.
            if (const int entry = typedEntry(typed); entry >= 0)
                combo->view()->setCurrentIndex(combo->model()->index(entry, combo->modelColumn()));
            return true;
        }
        return false;
    }
    if (enter)
        return false; // passes the cell as it stands, an empty one too
    if (character) {
        // A code is picked at once with the list closed, so that no key
        // typed after it is lost to a list on its way up; a key that is no
        // code opens the list, so that the key is not lost either.
        if (const int entry = typedEntry(typed); entry >= 0)
            pickEntry(combo, entry);
        else
            combo->showPopup();
        return true;
    }
    return false;
}

// Suppose match knows the codes 1 and 12. Typing 1 finds the first and 2 then finds 12. A
// following 5 fails as 125 and is tried alone; if that fails too, the typed code is cleared and -1
// returned.
int TTGrid::typedEntry(const QString &typed)
{
    const TCellEditor &editor = m_columns.at(m_curCol).editor;
    const auto match = [&editor](const QString &t) { return editor.match ? editor.match(t) : -1; };
    int entry = match(m_typedCode + typed);
    m_typedCode += typed;
    if (entry < 0) {
        entry = match(typed);
        m_typedCode = entry >= 0 ? typed : QString();
    }
    return entry;
}

void TTGrid::pickEntry(QComboBox *combo, int entry)
{
    if (combo->currentIndex() == entry)
        return;
    combo->setCurrentIndex(entry);
    QPointer<TTGrid> self(this);
    // Setting the index from code does not raise the activated signals, so they are sent by hand
    // for handlers to see a choice by the operator. Picking the entry already set sends nothing.
    Q_EMIT combo->activated(entry);
    if (self && entry >= 0)
        Q_EMIT combo->textActivated(combo->itemText(entry));
}

void TTGrid::takeListEntry(QComboBox *combo)
{
    // The highlighted entry is read while the list is still open. When nothing is highlighted the
    // cell keeps its value and the step to the next cell still follows.
    const QModelIndex chosen = combo->view()->currentIndex();
    combo->hidePopup();
    const long row = m_curRow, col = m_curCol;
    QPointer<TTGrid> self(this);
    if (chosen.isValid()) {
        combo->setCurrentIndex(chosen.row());
        Q_EMIT combo->activated(chosen.row());
        if (!self)
            return;
        Q_EMIT combo->textActivated(combo->itemText(chosen.row()));
        if (!self)
            return;
    }
    // Goes on unless a handler of the choice moved the focus itself.
    if (m_editing && m_curRow == row && m_curCol == col)
        stepCell(true);
}

void TTGrid::keyPressEvent(QKeyEvent *event)
{
    if (handleNavigationKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // Home and End on the grid itself (an editor keeps them for its text).
    int row = 0, col = 0;
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
        && gridassist::PagingTarget(this, event->key(), event->modifiers(), int(m_curRow), int(m_curCol),
            int(m_offered - 1), row, col)) {
        // Here only the column of the target counts: Home and End move within the current row.
        if (col != m_curCol)
            moveTo(m_curRow, col);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && !m_editing) {
        // Space on a line turns its check cell as a click on it does.
        if (const long col = checkColumn(m_curRow); col >= 0) {
            // A held key is swallowed but does not turn the picture again and again.
            if (!event->isAutoRepeat())
                clickPicture(m_curRow, col);
            event->accept();
            return;
        }
    }
    if (event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Goes to the neighbouring column even if it takes no input, and stops at the edges.
        const long col = m_curCol + (event->key() == Qt::Key_Left ? -1 : 1);
        if (col >= 0 && col < m_columns.size())
            moveTo(m_curRow, col);
        event->accept();
        return;
    }
    event->ignore();
}

void TTGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    m_mouseEntering = false;
    if (m_enterPending) {
        // Claims the entry that FocusEntered put off. The clicked cell becomes current without
        // signals for the old one, and enterCurrent then sends its CellEnter.
        m_enterPending = false;
        if (event->button() == Qt::LeftButton && idx.isValid() && idx.row() < m_offered) {
            m_curRow = idx.row();
            m_curCol = idx.column();
            setCurrentCell(idx.row(), idx.column());
        }
        QPointer<TTGrid> self(this);
        enterCurrent();
        if (!self)
            return;
    }
    if (event->button() == Qt::RightButton) {
        Q_EMIT RButtonDown(event->position().toPoint().x(), event->position().toPoint().y());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A click beside the cells or on a row not offered gives the grid the focus and leaves the
    // current cell alone.
    if (!idx.isValid() || idx.row() >= m_offered) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QPointer<TTGrid> self(this);
    const long row = idx.row(), col = idx.column();
    if (!m_hasFocus && !(m_curRow == row && m_curCol == col)) {
        // From outside the grid the clicked cell is the one entered.
        closeEditor(true);
        m_curRow = row;
        m_curCol = col;
        setCurrentCell(idx.row(), idx.column());
    }
    setFocus(Qt::MouseFocusReason);
    if (!self)
        return;
    // Does the real move when the grid already had the focus; on the cell already current it opens
    // the editor if that is still closed.
    moveTo(row, col);
    if (!self)
        return;
    clickPicture(row, col);
}

// Finds the cell that Space turns: the current one if its column holds pictures, else that of the
// first picture column. If this one is disabled or has no pictures the answer is -1, and later
// columns are not tried.
long TTGrid::checkColumn(long row) const
{
    if (row < 0 || row >= m_offered || !validCell(row, m_curCol))
        return -1;
    const auto isCheck = [this, row](long col) {
        const Column &c = m_columns.at(col);
        return c.kind == Picture && !c.pictures.isEmpty() && c.enabled && Get_CellEnabled(row, col);
    };
    if (m_columns.at(m_curCol).kind == Picture)
        return isCheck(m_curCol) ? m_curCol : -1;
    for (long col = 0; col < m_columns.size(); ++col) {
        if (m_columns.at(col).kind == Picture)
            return isCheck(col) ? col : -1;
    }
    return -1;
}

void TTGrid::clickPicture(long row, long col)
{
    QPointer<TTGrid> self(this);
    if (m_columns.at(col).kind == Picture && m_columns.at(col).enabled && Get_CellEnabled(row, col)) {
        const int n = m_columns.at(col).pictures.size();
        if (n > 0) {
            if (CellData *d = ensureCell(row, col)) {
                // Steps to the next picture and wraps round: with 3 pictures, 1 becomes 2 and 2
                // becomes 0. An empty cell counts as 0 and becomes 1.
                storeCell(*d, col, QString::number((d->raw.toInt() + 1) % n));
                refreshCell(row, col);
            }
        }
        // Sent after the new index is stored, so a handler reads the new state. LButtonDown
        // follows for picture cells as well.
        Q_EMIT BmpDown(row, 0, col);
        if (!self)
            return;
    }
    Q_EMIT LButtonDown(row, col);
}

void TTGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives here and not in mousePressEvent, so a fast double
    // click turns a check cell once.
    event->accept();
}

void TTGrid::focusInEvent(QFocusEvent *event)
{
    // Tells FocusEntered that a click brought the focus, so that it waits for the press to name
    // the cell.
    if (event->reason() == Qt::MouseFocusReason && !m_hasFocus)
        m_mouseEntering = true;
    QTableWidget::focusInEvent(event);
    if (QWidget *e = ActiveEditor())
        e->setFocus(event->reason());
}

bool TTGrid::focusNextPrevChild(bool next)
{
    // Tab inside the grid (also from an editor, on its way up): the next input cell.
    if (m_hasFocus || hasFocus())
        return stepCell(next);
    return QTableWidget::focusNextPrevChild(next);
}

void TTGrid::updateEditorGeometries()
{
    QTableWidget::updateEditorGeometries();
    // The open editor is not moved by the view, so it is put back over its cell after scrolling or
    // a change of size.
    if (QWidget *e = ActiveEditor())
        e->setGeometry(visualRect(model()->index(static_cast<int>(m_curRow), static_cast<int>(m_curCol))));
}

void TTGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    syncView();
}

void TTGrid::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    updateEditorGeometries();
}

void TTGrid::onScroll(int value)
{
    const long old = m_topRow;
    // The view scrolls by whole items, so the scroll bar's value is the number of the top row.
    m_topRow = value;
    syncView();
    updateEditorGeometries();
    // Sent last, when items and editor already match the new position.
    if (old != m_topRow)
        Q_EMIT VScroll(old, m_topRow);
}
