#pragma once
// Where the operator is in a slip window and the edit in progress.

// The header or the detail grid and the item focused there; the grid's
// current row; the cell whose edit is in progress (0: none); the place the
// error list sends the focus back to (-1: none); and whether the line being
// left was cleared, so that leaving it checks nothing.
struct TSlipFocus {
    bool inHead = true;
    int item = 0;
    int curRow = 0;
    int editRow = 0;
    int editCol = 0;
    int editItem = 0;
    int errRow = -1;
    int errItem = -1;
    bool lineCleared = false;

    // The focus went to a header field.
    void IntoHead(int headItem)
    {
        inHead = true;
        item = headItem;
    }
    // A cell's edit begins; true when it is another cell than the last.
    bool EditCell(int row, int col, int cellItem)
    {
        const bool other = cellItem != editItem || row != editRow;
        editRow = row;
        editCol = col;
        editItem = cellItem;
        return other;
    }
    // A slip was read or repainted: no cell is being edited, nothing focused.
    void ClearEdit()
    {
        editItem = editRow = editCol = 0;
        item = 0;
    }
    bool HasError() const { return errItem != -1 || errRow != -1; }
    void ClearError() { errItem = errRow = -1; }
};
