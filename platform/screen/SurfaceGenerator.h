#pragma once
// TSurfaceGenerator: builds the screen of a screen code on a form and answers
// every call by item code.
//
// One generator per window or dialog, made when it is first shown and deleted
// when it closes (the generated controls go with it). The screen comes from
// ":/screens/<code>.json"; a code ending in ".json" is read as a file path.
//
// Addressing: (area, kind, item code, index, row). Areas as the screen
// defines them (0 header, 1 detail grid, 3 footer grid, 5 status grids); kind
// is the block of the item in its area (kind or group), 0 = any; index 0 the
// label, 1 the input control, 2 to 4 further controls, -1 every control of the
// item (SetEnabled); row -1 outside grids, else the 0-based grid row. A grid
// column answers at index 0 (the grid and the column) and index 1 (its cell
// editor, or the grid when it has none); texts and values of grid items are
// the cells of the row (-1: the current row).
//
// Texts: an edit its text; a number field (TNumEdit) its plain value
// ("-1234.5", "" when empty); a check box its state (0 off, 1 on, 2 greyed);
// a radio button 0 or 1; a list its selected index ("-1" none), an editable
// list its text; a date picker yyyymmdd ("0" when empty); a tab control its
// page; labels and buttons their captions. Grid cells hold their text; a list
// column holds the code of its entry, a picture column the picture index.
//
// Values are currency: the number × 10,000. A list answers the code of its
// entry (SetValue selects the entry with that code), a check box its state,
// a date picker its date, other controls and cells the number of their text.
//
// Results: 0 done; -1 when the screen has no such control (SetText then has no
// effect). IsInput answers 1 when the control (or cell) takes input now:
// present, shown, enabled and not read-only.
//
// Events: focus enter and leave of generated controls (only moves within the
// form count), changes and clicks by the operator, keys, grid and function-bar
// events, tab changes and list close-ups go to the form's TZelFormCore slots.
// Controls changed by these calls raise no change or click events.

#include "platform/screen/ScreenDef.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>

class QButtonGroup;
class QScrollArea;
class QWidget;
class TFunctionBar;
class TTGrid;
class TTabCtrlEx;
class TTitleBarEx;
class TZelFormCore;

class TSurfaceGenerator : public QObject
{
    Q_OBJECT

public:
    TSurfaceGenerator();
    ~TSurfaceGenerator() override;

    // Builds the screen in the layout on the form. The value and flag are
    // kept for the caller (screen kind); 0 when built, -1 when the screen
    // cannot be read or the layout does not exist (nothing is built then).
    [[nodiscard]] long CreateDisplay(
        const QString &code, long layout, long value, TZelFormCore *form, bool flag);
    // Builds the same screen from a definition (tests, tools).
    [[nodiscard]] long CreateDisplay(const TScreenDef &def, long layout, long value, TZelFormCore *form);
    // Switches to another layout: the controls are rebuilt and keep the texts
    // and enabled states of the items the new layout has too. 0 when switched.
    [[nodiscard]] long ChangeState(long layout);
    long Layout() const { return m_layout; }
    // Lays the screen out to the form's size (also done on every resize).
    void ResizeFdkview();
    // The form size the built layout needs to show every control (title and function bar included).
    QSize NeededSize() const;
    // The form size that also shows every column of the grids that grow with the form.
    QSize WholeSize() const;
    // Grid layout values, set before CreateDisplay; kept for the caller, the
    // screen definition decides the grids.
    void SetGridLayout(long a, long b);
    long GridLayout(int i) const { return i == 0 || i == 1 ? m_gridLayout[i] : 0; }
    // The value passed to CreateDisplay (the caller's screen kind).
    long Value() const { return m_value; }
    // The reason of the last failed CreateDisplay.
    QString LastError() const { return m_error; }

    long GetCtrlObject(
        long area, long kind, long item, long index, QWidget *&ctrl, long &column, bool all = false);
    // The address of a control (and of a grid column); 0 when it belongs to the screen.
    long GetKmkCd(long &area, long &kind, long &item, long &index, const QObject *control, long column) const;

    long GetText(long area, long kind, long item, long index, long row, QString &text) const;
    long SetText(long area, long kind, long item, long index, long row, const QString &text);
    long GetValue(long area, long kind, long item, long index, long row, qint64 &value) const;
    long SetValue(long area, long kind, long item, long index, long row, qint64 value);
    long GetEnabled(long area, long kind, long item, long index, bool &enabled, long row) const;
    long SetEnabled(long area, long kind, long item, long index, bool enabled, long row);
    long IsInput(long area, long kind, long item, long index, long row) const;
    long SetFocus(long area, long kind, long item, long index, long row);

    // The focus order of the screen back to its definition.
    void RestorTabOrder();
    // The table of controls the focus passes over, rebuilt (-1: all).
    void MakeSkipTbl(long which);
    // Labels may take the focus.
    void Set_AllowLabelFocus(bool allow);
    // Turns a tab control of the screen to a page.
    long TabChange(QWidget *tab, long page);

    TFunctionBar *GetFunctionBarObject() const;
    TTitleBarEx *GetTitleBarObject() const;
    void Set_TitleFlg(long flag);
    void Set_TitleBkColor(quint32 colour);
    void Set_TitleText(const QString &text);

    // Pictures of a picture column of the detail grid (area 1).
    void ClearColBmp(long col);
    void AddColBmp(long col, const QPixmap &picture);

    TZelFormCore *Form() const { return m_form; }
    const TScreenDef &Definition() const { return m_def; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry;
    struct GridInfo;

    void clear();
    Entry &addEntry(const Entry &e);
    bool build(long layout);
    QWidget *buildControl(const TScreenCtrlDef &def, QWidget *parent);
    void buildGrid(const TScreenGridDef &def, QWidget *parent);
    void connectControl(Entry &e);
    void watch(QWidget *w);
    void applyTitle();
    void applyPages(TTabCtrlEx *tab);
    void applyBuddies();
    void applyFocusPolicies();
    const GridInfo *heightTaker() const;

    const Entry *find(long area, long kind, long item, long index) const;
    QList<const Entry *> findAll(long area, long kind, long item, long index) const;
    const Entry *entryOf(const QObject *widget) const;
    QWidget *ownerOf(QWidget *widget) const;
    bool isGrid(const QObject *o) const;
    long cellRow(const Entry &e, long row) const;

    void onFocusChanged(QWidget *old, QWidget *now);

    TScreenDef m_def;
    QPointer<TZelFormCore> m_form;
    long m_layout = -1;
    long m_value = 0;
    long m_gridLayout[2] = { 0, 0 };
    QString m_error;
    bool m_building = false;
    int m_quiet = 0; // writing controls: their change and click events are not the operator's
    bool m_allowLabelFocus = false;

    QList<Entry> m_entries;
    // Look-ups without a walk over every control, kept with m_entries.
    QHash<quint64, QList<int>> m_byItem; // (area, item) -> its entries, in screen order
    QHash<const QObject *, int> m_byWidget; // control -> its first entry (a grid itself has none)
    QHash<QPair<const QObject *, long>, int> m_byColumn; // (grid, column) -> the column's entry
    QHash<const QObject *, int> m_gridIndex; // grid -> its place in m_grids
    QHash<const QObject *, int> m_anyEntry; // control, grid or cell editor -> its first entry
    QHash<long, QList<int>> m_tabs; // item -> its tab controls (any area)
    QHash<QString, QButtonGroup *> m_radioGroups; // radio buttons of one item
    QList<GridInfo> m_grids;
    // The controls below the grid that takes the form's spare height, at
    // their places in the definition; they move with the grid's bottom.
    QList<QPair<QPointer<QWidget>, QPoint>> m_below;
    QPointer<QScrollArea> m_view;
    QPointer<QWidget> m_content;
    QPointer<TFunctionBar> m_bar;
    QPointer<TTitleBarEx> m_title;
    bool m_titleColourSet = false, m_titleTextSet = false;
    long m_titleFlg = 0;
    quint32 m_titleColour = 0;
    QString m_titleText;
    int m_cellW = 8, m_cellH = 24;

    QPointer<QWidget> m_focusOwner;
    quint64 m_focusSeq = 0;
};
