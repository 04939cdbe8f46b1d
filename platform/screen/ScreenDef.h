#pragma once
// Screen definitions: what TSurfaceGenerator builds for a screen code.
//
// A screen is a JSON file (resources/screens/<code>.json, see the README
// there) with one or more layouts. Each layout lists its controls by address
// (area, kind, item code, index), its grids with their columns by item code,
// the 24 captions of the function-key bar and the title bar. Positions and
// sizes are in character cells: one cell is the width of a half-width
// character and the height of one line of input controls.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One list entry set: captions and the code of each entry (the code is what
// GetValue answers, times 10,000; without codes an entry's code is its index).
struct TScreenList {
    QStringList captions;
    QList<qint64> codes;

    bool isEmpty() const { return captions.isEmpty(); }
    // Code of the entry at the index; -1 outside the list.
    qint64 codeAt(int index) const;
    // Index of the entry with the code; -1 when there is none.
    int indexOf(qint64 code) const;
};

// One control of a layout (label, edit, button, list, check box ...).
struct TScreenCtrlDef {
    int area = 0;
    int kind = 1;
    int item = 0;
    int index = 1;
    QString cls; // control class: TLabel, TLEdit, TNumEdit, TZelComboBox ...
    int x = 0, y = 0, w = 10, h = 1; // character cells
    QString label; // caption or initial text
    TScreenList list;
    int bytes = 0; // input limit in CP932 bytes, 0 = none
    quint32 style = 0; // style word of the control class (TNumEdit, TLEdit bits)
    bool hasStyle = false;
    int decimals = 0; // TNumEdit decimal places
    bool hasRange = false;
    qint64 minValue = 0, maxValue = 0; // TNumEdit range, currency ×10,000
    bool threeState = false; // check box with a greyed state
    bool enabled = true;
    bool visible = true;
    bool skip = false; // passed over by the focus (MakeSkipTbl); a TRefWin is by default
    QString align; // "left", "right", "center"
    int editKind = 0; // TZelEditButton kind 0 mail, 1 browser, 2 file, 3 picture
    int tabItem = 0; // tab control (item code) whose page holds the control, 0 = none
    int tabPage = -1;
    bool hasColor = false, hasBkColor = false;
    quint32 color = 0, bkColor = 0; // Windows colours 0x00BBGGRR
    QString name; // object name of the widget
};

// One column of a grid, addressed by its item code.
struct TScreenColumnDef {
    int item = 0;
    QString title;
    int width = 8; // character cells
    QString editor; // TLEdit, TNumEdit, TZelComboBox, TZelEditCmbBox, TDTPickerEx, check, bmp, none
    int decimals = 0;
    quint32 style = 0; // column style bits (0x80000 not validated, 0x4000 count colour ...)
    quint32 numStyle = 0; // TNumEdit style word of the column's editor
    bool hasNumStyle = false;
    int bytes = 0;
    TScreenList list;
    QString align;
    bool readOnly = false;
    bool hasColor = false, hasBkColor = false;
    quint32 color = 0, bkColor = 0;
    QString caption; // initial text of row 0 (status and footer cells)
};

// A grid: the detail grid (area 1), the footer (area 3) or a status grid (area 5).
struct TScreenGridDef {
    int area = 1;
    int kind = 1;
    int x = 0, y = 0, w = 40, h = 5;
    int rows = 1; // rows held
    int offered = -1; // rows offered for input, -1 = all held rows
    bool titles = true; // a title row above the body
    QString anchor; // "", "right", "bottom", "fill": grows with the form
    QString name;
    QList<TScreenColumnDef> columns;
};

struct TScreenLayoutDef {
    QString name;
    int w = 80, h = 24; // character cells of the generated area
    QList<TScreenCtrlDef> controls;
    QList<TScreenGridDef> grids;
};

struct TScreenDef {
    QString code;
    QString caption;
    // The title and function-key bars belong to the screen: a layout change keeps them.
    bool hasTitleBar = false;
    QString titleText;
    bool hasFunctionBar = false;
    QStringList functionKeys; // 24 captions, position 0 = F1 ... 12 = Shift+F1
    QList<TScreenLayoutDef> layouts;
};

// Reads a screen definition from JSON text. False with a reason in error when
// the text is not a valid definition; nothing of it is kept then.
[[nodiscard]] bool ParseScreenDef(const QByteArray &json, TScreenDef &out, QString &error);

// Reads the file (a path or a ":/" resource path) and parses it.
[[nodiscard]] bool LoadScreenDef(const QString &path, TScreenDef &out, QString &error);
