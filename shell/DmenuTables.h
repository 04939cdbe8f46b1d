#pragma once
// The button tables of the direct menu, built from the DirectMenu rows and
// the function actions: 3 pages of 9 groups of 15 buttons (3 rows of 5), a
// heading per page and per group, 5 buttons of tab 4 and 15 of tab 9, and
// the start position (the page and group of the first placed daily
// function). No widgets: the window draws what these tables hold.
//
// Rows come in the order of tab, position 1, position 2. A heading row (kind
// 2) of a new tab closes the page in progress once it has groups (or, before
// tab 4, items); a heading of the same tab closes the group in progress.
// A function row gets a button when its action exists and is visible and its
// tab is available; rows beyond the tables' room are dropped.

#include <QList>
#include <QString>

#include <array>

struct StDIRECTMENUINFO;

struct TDMenuButton {
    int command = 0; // action index + 1; 0 none; 5000 exit
    QString caption;
    QString image1;
    QString image2;
    int state = 0; // 1 usable, 2 shown disabled; 0 an empty slot

    bool isEmpty() const { return command == 0 && caption.isEmpty(); }
};

// What the tables need to know of a function action.
struct TDMenuAction {
    QString name; // the function code ("N070_1_2_3" for a user entry)
    QString caption;
    bool visible = false;
    bool enabled = false;
};

struct TDMenuTables {
    static constexpr int kPages = 3, kGroups = 9, kItems = 15, kTab4 = 5, kTab9 = 15;
    static constexpr int kExitCommand = 5000;

    std::array<std::array<std::array<TDMenuButton, kItems>, kGroups>, kPages> items;
    std::array<TDMenuButton, kPages> pageHeads;
    std::array<std::array<TDMenuButton, kGroups>, kPages> groupHeads;
    std::array<TDMenuButton, kTab4> tab4;
    std::array<TDMenuButton, kTab9> tab9;
    int startPage = 0;
    int startGroup = 0;
    bool startSet = false;
};

namespace dmenu
{

// Tabs 1 to 3 by the company's three flags (none set: tab 1); 4 and 9 always.
struct TabFlags {
    bool tab1 = true, tab2 = true, tab3 = true;
    bool Available(int tab) const;
};

// The index of the action named name, or -1 (the "N070_" rules of the user entries).
int FindActionIndex(const QList<TDMenuAction> &actions, const QString &name);
// The action name of a row: its code, or for "N070" the code with tab and positions.
QString RowName(const StDIRECTMENUINFO &row);

// The tables of the rows. installFolder ends in '/'.
TDMenuTables Build(const QList<TDMenuAction> &actions, const QList<StDIRECTMENUINFO> &rows, const TabFlags &tabs,
    const QString &installFolder);

// Puts the conversion entries (function codes) over the first tab-9 buttons;
// visibility and tab availability do not apply.
void ApplyConversionEntries(TDMenuTables &tables, const QList<TDMenuAction> &actions, const QStringList &codes,
    const QString &installFolder);

// The codes of fvconv.ini's section ConvInfo (count, ID01 …), and count set back to 0.
QStringList TakeConversionEntries(const QString &iniFile);

} // namespace dmenu
