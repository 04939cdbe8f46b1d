#pragma once
// What every grid shares, whatever its class: the hint of a cell whose text is
// cut, and the paging keys.

#include <Qt>

class QAbstractItemView;
class QTableView;

namespace gridassist
{

// A cell whose text (trimmed) is wider than the cell shows the whole text as
// its hint, over the cell, while the pointer stays in it. A cell with a hint of
// its own keeps it; a disabled view shows none.
void InstallCutTextHints(QAbstractItemView *view);

// The lines a page key moves: the lines the view shows but one, at least one.
int PageLines(const QTableView *view);

// Where a paging key takes the current cell (row, col) of a view whose last
// line is lastRow: Page Up and Page Down (Shift+Up and Shift+Down alike) by
// PageLines towards the first or the last line, never past it; Home and End to
// the first and the last shown column of the line; Ctrl+Home and Ctrl+End to
// the first and the last line, the column kept. False for any other key.
bool PagingTarget(const QTableView *view, int key, Qt::KeyboardModifiers mods, int row, int col,
    int lastRow, int &newRow, int &newCol);

// The paging keys above for a plain table: they move its current cell.
void InstallPagingKeys(QTableView *view);

} // namespace gridassist
