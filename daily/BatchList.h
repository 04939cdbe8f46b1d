#pragma once
// TBatchList: the check-marked list of a batch window (billing, batch issue, labels)
// on its grid, over the window's paged cursor (TVCursor).
//
// The grid holds only the rows on view: a fill or a scroll positions the
// cursor on the first row shown and writes the rows from it; the rows the
// cursor drops from its window are released from the grid. The mark column
// shows the record's mark as the picture index ("0" / "1"); a click or Space
// turns it. Marks belong to the window's records (the hooks read and set
// them), never to row positions. The window keeps its columns and says how
// a row shows (the write hook).

#include "daily/VCursor.h"
#include "platform/screen/TGrid.h"

#include <QPixmap>
#include <QString>

#include <functional>

namespace batchlist
{
// The two pictures of the mark column: empty box, ticked box.
QPixmap MarkPicture(bool checked);
// A yyyymmdd text as shown: yyyy/mm/dd, the era form when eraType is 1;
// empty for no date ("", 0, 9999xxxx).
QString EditDate(const QString &text, int eraType);
} // namespace batchlist

// What a batch window asks of its list, whatever its rows.
class TBatchListCore
{
public:
    virtual ~TBatchListCore() = default;
    virtual TTGrid *Grid() const = 0;
    virtual int Count() const = 0;
    virtual bool Listed() const = 0;
    virtual void Resized() = 0;
    virtual void Scroll(long oldTop, long newTop) = 0;
    virtual bool BmpDown(long row, long col) = 0;
    virtual void Refresh() = 0;
};

template <class Row> class TBatchList : public TBatchListCore
{
public:
    using Cursor = TVCursor<Row *>;
    struct Hooks {
        std::function<Cursor *()> cursor;
        std::function<bool(const Row &)> marked;
        std::function<void(const Row &, bool)> mark;
        std::function<void(int, const Row &)> write; // the row's columns but the mark
        std::function<void(const QString &)> error;
        std::function<void()> lost; // the cursor failed: the window lets it go
    };

    // spareRows: rows the grid offers beyond the count (its property 23).
    explicit TBatchList(int spareRows = 0)
        : m_spare(spareRows)
    {
    }
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The grid of the screen now built and its mark column (-1 none).
    void Attach(TTGrid *grid, int markCol)
    {
        m_grid = grid;
        m_markCol = markCol;
        if (!m_grid)
            return;
        m_visible = qMax(1, int(m_grid->GetIntegerProp(21)));
        if (m_markCol < 0)
            return;
        m_bmpLock = true;
        m_grid->ClearColBmp(m_markCol);
        m_grid->AddColBmp(m_markCol, batchlist::MarkPicture(false));
        m_grid->AddColBmp(m_markCol, batchlist::MarkPicture(true));
        m_bmpLock = false;
    }
    TTGrid *Grid() const override { return m_grid; }
    int Count() const override { return m_count; }
    bool Listed() const override { return m_listed; }
    bool Ready() const { return m_ready; }
    int VisibleRows() const { return m_visible; }

    // No list: the grid empty.
    void Clear()
    {
        m_listed = false;
        m_count = 0;
        if (!m_grid)
            return;
        m_grid->ClearContents();
        m_grid->SetIntegerProp(23, qMax(m_spare, 1));
        m_grid->SetIntegerProp(22, 1);
        hidePictures();
    }

    // A new list of count rows from the hooks' cursor, shown from its top.
    void Show(int count)
    {
        m_count = count;
        m_listed = true;
        Cursor *c = m_hooks.cursor();
        if (!c || !m_grid)
            return;
        c->iVisibleRows = m_visible;
        c->SetCacheOut(&TBatchList::CacheOut, this);
        m_ready = false;
        m_grid->ClearContents();
        m_grid->SetIntegerProp(23, qMax(m_count + m_spare, 1));
        m_grid->SetIntegerProp(22, qMax(m_count, 1));
        Attach(m_grid, m_markCol);
        if (m_count == 0)
            hidePictures();
        m_grid->SetIntegerProp(18, 0);
        m_grid->SetIntegerProp(19, 0);
        Review(0);
        m_ready = true;
    }

    // Writes the rows on view from top.
    void Review(int top)
    {
        Cursor *c = m_hooks.cursor();
        if (!c)
            return;
        m_ready = false;
        QString e;
        if (!c->SetPos(top, e)) {
            m_hooks.error(e);
            m_hooks.lost();
            Clear();
            m_ready = true;
            return;
        }
        for (int i = 0; i < m_visible + 1; ++i)
            writeLine(top + i);
        m_ready = true;
    }
    // The rows on view from the grid's first row shown.
    void Review() { Review(m_grid ? int(m_grid->GetIntegerProp(18)) : 0); }

    // The grid's size changed: as many rows on view as fit.
    void Resized() override
    {
        if (!m_grid)
            return;
        m_visible = qMax(1, int(m_grid->GetIntegerProp(21)));
        if (Cursor *c = m_hooks.cursor()) {
            c->iVisibleRows = m_visible;
            if (m_listed)
                Review();
        }
    }

    void Scroll(long oldTop, long newTop) override
    {
        if (oldTop != newTop && m_listed && m_ready)
            Review(int(newTop));
    }

    // A click on a picture (or Space on its line): the grid has turned it
    // already, its index is the mark.
    bool BmpDown(long row, long col) override
    {
        if (m_bmpLock || !m_listed || !m_ready || !m_grid || m_markCol < 0 || col != m_markCol)
            return false;
        Cursor *c = m_hooks.cursor();
        const Row *data = c ? c->RowAt(int(row)) : nullptr;
        if (!data)
            return false;
        m_hooks.mark(*data, m_grid->Get_CellText(row, col).trimmed() == u"1");
        return true;
    }

    // Writes the rows again where they are (after the marks changed), the current row kept.
    void Refresh() override
    {
        const int current = m_grid ? int(m_grid->GetIntegerProp(19)) : 0;
        Review();
        if (m_grid)
            m_grid->SetIntegerProp(19, current);
    }

private:
    // The grid shows an empty mark cell as the first picture: a list without
    // rows takes the pictures away, so that its empty row offers no mark.
    void hidePictures()
    {
        if (m_markCol < 0)
            return;
        m_bmpLock = true;
        m_grid->ClearColBmp(m_markCol);
        m_bmpLock = false;
    }

    static void CacheOut(void *user, int first, int count)
    {
        auto *self = static_cast<TBatchList *>(user);
        if (!self->m_grid)
            return;
        for (int r = first; r < first + count; ++r)
            self->m_grid->ReleaseCells(r);
    }

    void writeLine(int r)
    {
        Cursor *c = m_hooks.cursor();
        const Row *row = c && m_grid && r >= 0 && r < m_count ? c->RowAt(r) : nullptr;
        if (!row)
            return;
        if (m_markCol >= 0)
            m_grid->Set_CellText(
                r, m_markCol, m_hooks.marked(*row) ? QStringLiteral("1") : QStringLiteral("0"));
        m_hooks.write(r, *row);
    }

    Hooks m_hooks;
    TTGrid *m_grid = nullptr;
    int m_markCol = -1;
    int m_spare = 0;
    int m_count = 0;
    int m_visible = 10;
    bool m_listed = false;
    bool m_ready = true;
    bool m_bmpLock = false;
};
