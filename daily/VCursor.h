#pragma once
// Paged row cursor of the batch lists (billing, batch issue, labels).
//
// TVList holds one slot per row of a result, null while the row is not
// loaded; TVCursor keeps a window of page-size rows loaded around the rows a
// grid shows. Move computes, for a new current row, which rows enter the
// window (read) and which leave it (drop); the owner loads and frees them.
// The window always spans page-size row numbers, even where the result ends
// earlier; the ranges handed out are clipped to the row count.

#include <QList>
#include <QtGlobal>

template <class Row> class TVList : public QList<Row>
{
public:
    virtual ~TVList() = default;
    int iRowCount = 0;
    int iPageSize = 100;
};

struct TVRange {
    int readFirst = 0, readCount = 0, dropFirst = 0, dropCount = 0;
};

template <class Row> class TVCursor
{
public:
    virtual ~TVCursor() = default;

    int iVisibleRows = 0;
    int iPageSize = 100;
    bool bWindowValid = false;
    TVList<Row> *pList = nullptr;
    int iCurrent = 0;
    int iFirst = 0, iLast = -1; // the loaded window, inclusive

    // Makes row the current row (clamped into the result) and gives the ranges
    // that move the window so that the visible rows from it on are loaded.
    TVRange Move(int row, int count)
    {
        TVRange r;
        iCurrent = qBound(0, row, qMax(count - 1, 0));
        if (!bWindowValid) {
            int start = iCurrent == 0 ? 0 : qMax(iCurrent - iVisibleRows / 3, 0);
            r.readFirst = start;
            r.readCount = iPageSize;
            iFirst = start;
            iLast = start + iPageSize - 1;
            bWindowValid = true;
        } else {
            const int top = iCurrent, bottom = iCurrent + iVisibleRows - 1;
            if (!(top >= iFirst && bottom <= iLast)) {
                const int s = top < iFirst ? qMax(bottom - iPageSize + 1, 0) : top;
                const int t = s + iPageSize - 1;
                if (s < iFirst) {
                    if (t >= iFirst) {
                        r = { s, iFirst - s, t + 1, iLast - t };
                    } else {
                        r = { s, iPageSize, iFirst, iLast - iFirst + 1 };
                    }
                } else if (s <= iLast) {
                    r = { iLast + 1, t - iLast, iFirst, s - iFirst };
                } else {
                    r = { s, iPageSize, iFirst, iLast - iFirst + 1 };
                }
                iFirst = s;
                iLast = t;
            }
        }
        clip(r.readFirst, r.readCount, count);
        clip(r.dropFirst, r.dropCount, count);
        return r;
    }

private:
    static void clip(int first, int &n, int count)
    {
        if (first >= count)
            n = 0;
        else if (first + n > count)
            n = count - first;
        if (n < 0)
            n = 0;
    }
};
