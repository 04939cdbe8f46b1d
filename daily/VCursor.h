#pragma once
// Paged row cursor of the batch lists (billing, batch issue, labels).
//
// TVList holds one slot per row of a result, null while the row is not
// loaded; TVCursor owns that list and keeps a window of page-size rows
// loaded around the rows a grid shows. SetPos makes a row current, computes
// which rows enter the window and which leave it (Move), frees the leaving
// ones, tells the owner about them through the cache-out function and has the
// instance read the entering ones (ReadPage). The window always spans
// page-size row numbers, even where the result ends earlier; the ranges
// handed out are clipped to the row count.
//
// An instance (TD080VCsr, ...) only counts its result (OpenRows), reads a
// range of rows into the empty slots (ReadPage, PutRow) and says when its
// reader is gone (CloseRows); everything else is here.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <type_traits>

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

template <class P> class TVCursor
{
    static_assert(std::is_pointer_v<P>, "the rows are owned through pointers");

public:
    using RowData = std::remove_pointer_t<P>;
    using CacheOutFn = void (*)(void *user, int first, int count);

    explicit TVCursor(int pageSize = 100) { m_list.iPageSize = pageSize; }
    virtual ~TVCursor() { ClearList(); }
    TVCursor(const TVCursor &) = delete;
    TVCursor &operator=(const TVCursor &) = delete;

    int iVisibleRows = 0;
    int iPageSize = 100;
    bool bWindowValid = false;
    TVList<P> *pList = nullptr;
    int iCurrent = 0;
    int iFirst = 0, iLast = -1; // the loaded window, inclusive

    // Loads the rows of range r into their empty slots; false with the error text.
    [[nodiscard]] virtual bool ReadPage(const TVRange &r, QString &error) = 0;

    // Makes row the current row (clamped into the result) and moves the
    // window so that the visible rows from it on are loaded. "[INTERNAL]0003"
    // when the cursor is not open.
    [[nodiscard]] bool SetPos(int row, QString &error)
    {
        if (!m_open) {
            error = QStringLiteral("[INTERNAL]0003");
            return false;
        }
        const TVRange r = Move(row, GetCount());
        StorePage(r, error);
        if (m_cacheOut)
            m_cacheOut(m_cacheUser, r.dropFirst, r.dropCount);
        return ReadPage(r, error);
    }

    // Frees the rows of the drop range of r; always true, the error text empty.
    bool StorePage(const TVRange &r, QString &error)
    {
        for (int i = qMax(r.dropFirst, 0); i < r.dropFirst + r.dropCount && i < m_list.size(); ++i) {
            delete m_list.at(i);
            m_list[i] = nullptr;
        }
        error.clear();
        return true;
    }

    // Frees every row and removes the slots.
    void ClearList()
    {
        for (P row : std::as_const(m_list))
            delete row;
        m_list.clear();
    }

    // The row count found when the cursor opened.
    int GetCount() const { return m_list.iRowCount; }
    bool IsOpen() const { return m_open; }
    // The row of that number, null when it is not loaded.
    P RowAt(int row) const { return row >= 0 && row < m_list.size() ? m_list.at(row) : nullptr; }
    // The row `offset` places after the current row.
    P Row(int offset) const { return RowAt(iCurrent + offset); }

    // The owner is told about every window move with the rows that left it
    // (also when none did).
    void SetCacheOut(CacheOutFn fn, void *user)
    {
        m_cacheOut = fn;
        m_cacheUser = user;
    }

    // The window for a new current row: which rows to read and which to drop.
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

protected:
    // Opens over a result of count rows: the rows of an earlier result are
    // freed, one empty slot a row is made, and the window is placed afresh
    // by the next positioning.
    void OpenRows(int count)
    {
        ClearList();
        count = qMax(count, 0);
        m_list.iRowCount = count;
        m_list.reserve(count);
        for (int i = 0; i < count; ++i)
            m_list.append(nullptr);
        pList = &m_list;
        iPageSize = m_list.iPageSize;
        bWindowValid = false;
        iCurrent = 0;
        iFirst = 0;
        iLast = -1;
        m_open = true;
    }
    // The reader is gone: positioning fails from now on; loaded rows stay
    // until ClearList.
    void CloseRows() { m_open = false; }
    // Puts a row read for slot i there (owned from now on); a slot that is
    // out of the result or already loaded keeps what it has.
    void PutRow(int i, std::unique_ptr<RowData> row)
    {
        if (i >= 0 && i < m_list.size() && !m_list.at(i))
            m_list[i] = row.release();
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

    TVList<P> m_list;
    bool m_open = false;
    CacheOutFn m_cacheOut = nullptr;
    void *m_cacheUser = nullptr;
};
