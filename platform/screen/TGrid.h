#pragma once
// TTGrid: the grid of the generated screens (detail lines, footer totals,
// status cells).
//
// Cells hold texts; a column may have one editor control (TLEdit, TNumEdit,
// a combo box, a date picker) that the grid lays over the current cell while
// the grid has the focus. Leaving a cell writes the editor's value into the
// cell first, so the events below always see the new text.
//
// A list cell (a combo box editor) is chosen with the keys alone. Typed
// characters (capitals with Shift too; not with Ctrl, Alt or Meta, and a
// modifier key alone types nothing) pick, with the list closed, the entry
// whose code or name begins with the text typed since the cell was entered,
// as the operator's choice (the combo box's activated signal); a character
// that begins no entry opens the list. Space or Alt+Down opens the list too;
// an empty cell's list opens with nothing chosen. Up and Down move in it;
// characters typed there move the highlight the same way; Enter takes the
// highlighted entry (none: the cell stays as it was) and goes on to the next
// cell as after a typed value; Esc closes the list and keeps the value. With
// the list closed, Enter and the arrows move between cells as elsewhere: a
// cell passed keeps its value, an empty one stays empty.
//
// Space on a line without an open editor turns its check cell (a picture
// column) exactly as a click on it does. Ctrl+Home and Ctrl+End go to the
// first and the last line offered, from an editor too.
//
// Events of a move from one cell to another, in this order, each only when
// it applies: CellEscape(old cell, new cell), LineOut(old line), LineIn(new
// line, previous line), CellEnter(new cell). The focus entering the grid
// gives CellEnter of the current cell, the focus leaving it CellEscape with
// the new cell -1, -1. A move requested by a handler while events run (a
// property set, SetCurCell) takes effect at once; its events follow after the
// running handler returns, so the order above always holds.
//
// Cell values live in the grid's own store, one record a cell written; the
// view's items exist only for the rows on view and are handed on to the rows
// that come on view as it scrolls, so a long list costs its rows' values, not
// an item a cell. A row whose cells are all empty again holds nothing.
//
// Integer properties (GetIntegerProp / SetIntegerProp): 18 first row shown,
// 19 current row, 20 current column, 21 rows visible, 22 rows offered for
// input (rows held beyond them are hidden), 23 rows held, 24 row height,
// 25 column count, 99 the selected part (-1 titles, 0 body); others are
// stored and read back.

#include <QPixmap>
#include <QHash>
#include <QPointer>
#include <QTableWidget>

#include <functional>
#include <vector>

class QComboBox;

// A grid line record. Line: the line entered (LineIn) or left (LineOut);
// PrevLine: the line that was current before the move (for LineOut the same
// as Line).
struct _STGINFO {
    long Line = -1;
    long PrevLine = -1;
};

// The editor of a column, seen through three operations so that the grid
// does not depend on the control classes.
struct TCellEditor {
    QPointer<QWidget> widget;
    std::function<QString()> get; // the edited value as cell text
    std::function<void(const QString &)> set; // show a cell text for editing
    std::function<QString(const QString &)> display; // the shown form of a cell text
    std::function<QString(const QString &)> normalize; // the stored form of a text written to a cell
    std::function<int(const QString &)> find; // a list's entry of a cell text, -1 when none
    // A list's first entry whose code or name begins with a typed text, -1 when none.
    std::function<int(const QString &)> match;
};

class TTGrid : public QTableWidget
{
    Q_OBJECT

public:
    // Column style bits the window code tests.
    static constexpr long kStyleNoCheck = 0x80000; // the cell check passes the column over
    static constexpr long kStyleOwnColour = 0x4000; // the cell shows its own colour
    // A column style of the body with this bit hides the column; of the
    // titles, only the column's title text.
    static constexpr long kStyleHidden = 0x8000;

    enum ColumnKind { Plain, Picture };

    explicit TTGrid(QWidget *parent = nullptr);
    ~TTGrid() override;

    // Building (the generator): one column per item code.
    int AddColumn(int item, const QString &title, int widthPixels);
    void SetColumnEditor(int col, const TCellEditor &editor);
    void SetColumnKind(int col, ColumnKind kind);
    void SetColumnReadOnly(int col, bool readOnly);
    void SetColumnAlignment(int col, Qt::Alignment align);
    QWidget *ColumnEditor(int col) const;
    int ColumnItem(int col) const;
    int ColumnOfItem(int item) const; // -1 when no column has the item
    // The column whose editor is the widget (or holds it), -1 when none.
    int ColumnOfEditor(const QObject *widget) const;

    long GetIntegerProp(long id) const;
    void SetIntegerProp(long id, long value);

    // Cell texts of the selected part (titles when it is -1). The current
    // cell answers its editor's value while the editor is open.
    QString Get_CellText(long row, long col) const;
    void Set_CellText(long row, long col, const QString &text);
    bool Get_CellEnabled(long row, long col) const;
    void Set_CellEnabled(long row, long col, bool enabled);
    long Get_CellStyle(long row, long col) const;
    void Set_CellStyle(long row, long col, long style);
    void Set_CellColor(long row, long col, quint32 colour);
    quint32 Get_CellColor(long row, long col) const; // 0 when none was set
    bool HasCellColor(long row, long col) const; // a colour of the cell's own was set

    // The column's style of the selected part (titles or body).
    long Get_ColStyle(long col) const;
    void Set_ColStyle(long col, long style);
    void Set_ColColor(long col, quint32 colour);
    void Set_ColBkColor(long col, quint32 colour);
    quint32 Get_ColBkColor(long col) const;
    // The column's text and back colours; false when none was set.
    bool ColColor(long col, quint32 &colour) const;
    bool ColBkColor(long col, quint32 &colour) const;
    long Get_ColWidth(long col) const;
    void Set_ColWidth(long col, long width);
    bool Get_ColEventEnable(long col) const;
    void Set_ColEventEnable(long col, bool enable);
    bool Get_ColEnabled(long col) const;
    void Set_ColEnabled(long col, bool enabled);

    // Pictures of a picture column; a cell shows the picture at its value.
    void ClearColBmp(long col);
    void AddColBmp(long col, const QPixmap &picture);

    void SelectPart(long part);
    void ClearContents(); // every body text, cell colour and cell style
    void ReleaseCells(long row); // the texts of one row
    void InsertRow(long row); // an empty row at row; the last held row drops out
    void RemoveRow(long row); // rows below move up; an empty row is added at the end

    // Moves the current cell (with the events above).
    void SetCurCell(long row, long col);
    // Whether the cell takes input: offered row, enabled cell and column, not read-only.
    bool IsCellInput(long row, long col) const;
    // The editor laid over the current cell, or null.
    QWidget *ActiveEditor() const;

    // The focus entered or left the grid. By default the grid follows the
    // focus itself (within its top-level window); the generator, which
    // follows the focus of the whole form, takes this over with
    // SetFocusManaged(true) and calls these two.
    void SetFocusManaged(bool managed);
    void FocusEntered();
    void FocusLeft();

Q_SIGNALS:
    void CellEnter(long row, long col);
    void CellEscape(long row, long col, long newRow, long newCol);
    void LineIn(const _STGINFO &info);
    void LineOut(const _STGINFO &info);
    void RButtonDown(long x, long y);
    void LButtonDown(long row, long col);
    void BmpDown(long row, long n, long col);
    void VScroll(long oldTop, long newTop);
    // Enter or Tab past the last input cell, Shift+Tab before the first.
    void LeaveRequested(bool forward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void updateEditorGeometries() override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Column {
        int item = 0;
        TCellEditor editor;
        ColumnKind kind = Plain;
        bool readOnly = false;
        bool enabled = true;
        bool events = true;
        long style = 0;
        long titleStyle = 0;
        quint32 colour = 0;
        bool hasColour = false;
        quint32 bkColour = 0;
        bool hasBkColour = false;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        QList<QPixmap> pictures;
    };
    struct Move {
        long oldRow, oldCol, newRow, newCol;
        bool enterOnly;
    };

    // One cell's values (an empty text and no own state: the cell as new).
    struct CellData {
        QString raw; // the text as stored
        QString shown; // its shown form, made when it was stored
        qlonglong style = 0;
        quint32 colour = 0;
        bool hasColour = false;
        bool disabled = false;
        bool isEmpty() const { return raw.isEmpty() && !style && !hasColour && !disabled; }
    };

    const CellData *cell(long row, long col) const;
    CellData *ensureCell(long row, long col);
    void dropIfEmpty(long row);
    bool validCell(long row, long col) const;
    void refreshCell(long row, long col);
    void refreshColumn(long col);
    void fillItem(QTableWidgetItem *it, long row, long col) const;
    void storeCell(CellData &d, long col, const QString &text);
    void setRows(int rows);
    void viewRows(long &first, long &last) const;
    void syncView(bool refill = false);
    void applyOffered();
    void moveTo(long row, long col);
    void dispatch(const Move &move);
    void flushMoves();
    void openEditor();
    void enterCurrent();
    void closeEditor(bool commit);
    bool handleNavigationKey(int key, Qt::KeyboardModifiers mods);
    bool handleListKey(QComboBox *combo, QKeyEvent *event);
    void takeListEntry(QComboBox *combo);
    // The entry of the characters typed so far with this one; a key that
    // makes no code with them begins a code of its own (-1: no entry).
    int typedEntry(const QString &typed);
    void pickEntry(QComboBox *combo, int entry);
    // The check cell of a line that Space turns: the current column when it
    // is a picture column, else the line's first picture column; -1 when
    // that cell has no pictures or is disabled.
    long checkColumn(long row) const;
    // A left click on a cell after the move to it: a picture cell turns to
    // its next picture (BmpDown), then LButtonDown.
    void clickPicture(long row, long col);
    bool stepCell(bool forward);
    void stepRow(int delta);
    void onScroll(int value);
    void onFocusChanged(QWidget *old, QWidget *now);

    QList<Column> m_columns;
    long m_offered = 1;
    // As last applied: rows from m_hiddenFrom hidden, of m_hiddenRows rows.
    int m_hiddenFrom = 0, m_hiddenRows = 0;
    long m_curRow = 0;
    long m_curCol = 0;
    long m_part = 0;
    long m_topRow = 0;
    bool m_editing = false; // the editor stands over the current cell
    bool m_hasFocus = false;
    bool m_focusManaged = false;
    bool m_mouseEntering = false; // the focus comes with a click: enter the clicked cell
    bool m_enterPending = false;
    QString m_typedCode; // characters typed into the list cell since it was entered
    int m_dispatchDepth = 0;
    QList<Move> m_pending;
    QHash<long, long> m_props; // properties without a meaning here
    std::vector<QList<CellData>> m_cells; // by row; empty for a row that holds nothing
    long m_itemFirst = 0, m_itemLast = -1; // the rows that hold items (those on view)
    std::vector<QTableWidgetItem *> m_spareItems; // items taken from rows that left the view
};
