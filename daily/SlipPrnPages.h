#pragma once
// The page list of a slip printing: the lines of one slip cut into pages.
//
// A page holds up to the form's lines per page; a line of a breaking kind
// ends its page; lines of a skipped kind are not printed and take no row.
// The slip's last line ends its page by the slip's line count (lines beyond
// it go on; fewer still close their page). Where the slip prints a tax line
// it takes the row below the last line, or a page of its own when the last
// page has no room left.

#include "platform/print/PrtTypes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace slipprn
{

// One line of a slip as the page list sees it: its number, kind, and
// whether it is taxed (a line that makes the slip print its tax line).
struct PageLine {
    int32_t no = 0;
    int kind = 0;
    bool taxed = false;
};

struct PageRule {
    int linesPerPage = 0; // 0: no limit
    QList<int> breakKinds; // a line of these kinds ends its page
    QList<int> skipKinds; // not printed: no row, no count
    bool onePagePerSlip = false; // a page of no lines for every slip
    bool taxLine = false; // the tax line follows the slip's last line
    bool taxNeedsTaxedLine = false; // only once a taxed line was met
    bool taxOwnPage = true; // a full last page puts the tax line on a page of its own
    bool taxPageOfEmptySlip = false; // a slip without lines prints its tax line alone
};

// One page: first and last line number (-1: none, a page of only the tax
// line or of a slip without lines) and whether it prints the tax line.
struct SlipPage {
    int32_t first = -1;
    int32_t last = -1;
    bool taxLine = false;
    bool operator==(const SlipPage &) const = default;
};

// The pages of a slip of lineCount lines (its header's count) over its lines in order.
QList<SlipPage> SlipPages(const QList<PageLine> &lines, int lineCount, const PageRule &rule);

// The lines 1 .. count of a slip read by position.
QList<PageLine> NumberedLines(int count);

// The most page entries a run can number, and the message of a run that
// would have more (refused before its lines are read where the slips'
// headers already tell).
constexpr long kMaxPages = 32767;
QString PageOverText();
// False with PageOverText when `more` entries after `have` go past kMaxPages.
bool PagesFit(long have, long more, QString &errText);
// The fewest pages a slip of lineCount lines takes by the rule (its lines
// not read yet): what the header alone tells.
long FewestPages(int lineCount, const PageRule &rule);

// The page list of a print run and the slips held for its pages.
//
// The list keeps only its entries (slip, first and last line, tax line).
// The slips are read in chunks of at most prtslips::kPerRead, in run
// order, as the page list was made: before a page is filled its chunk is
// read (load; the chunk held before is dropped first), and after the last
// page of a chunk is drawn the chunk is dropped, so that a run holds one
// chunk at most and a preview that goes back reads its chunk again. The
// page list may leave a chunk it read held for its pages (Hold).
class PageRun
{
public:
    struct Entry {
        int32_t slip = 0;
        int32_t first = -1;
        int32_t last = -1;
        bool taxLine = false;
    };
    using Load = std::function<bool(const QList<long> &slips, QString &errText)>;
    using Drop = std::function<void()>;

    void SetReader(Load load, Drop drop)
    {
        m_load = std::move(load);
        m_drop = std::move(drop);
    }
    // What follows the drawing of the list's last entry (the run's reads let go).
    void SetAfterLast(Drop afterLast) { m_afterLast = std::move(afterLast); }
    // No entries and no chunk; the held one dropped.
    void Clear();
    // A new chunk for the slips appended next (a chunk without entries is left out).
    void NextChunk();
    // A slip's pages onto the list, in the current chunk; false with
    // PageOverText past kMaxPages.
    bool Append(long slip, const QList<SlipPage> &pages, QString &errText);
    qsizetype Count() const { return m_entries.size(); }
    // Entry n (from 1); null outside the list.
    const Entry *At(long n) const { return n >= 1 && n <= m_entries.size() ? &m_entries.at(n - 1) : nullptr; }
    // The slip of every entry, entry 1 first.
    QList<long> Slips() const;
    // Entry n is the first / the last of its slip's run of entries.
    bool OpensSlip(long n) const { return n == 1 || (At(n) && At(n - 1) && At(n - 1)->slip != At(n)->slip); }
    bool ClosesSlip(long n) const
    {
        return n == Count() || (At(n) && At(n + 1) && At(n + 1)->slip != At(n)->slip);
    }

    // The chunk of entry n (-1: none) and the slips of chunk c.
    int ChunkOf(long n) const;
    const QList<long> &ChunkSlips(int c) const { return m_chunks.at(c).slips; }
    qsizetype Chunks() const { return m_chunks.size(); }
    // Chunk c's slips are held now (the page list read them last).
    void Hold(int c) { m_held = c; }
    int HeldChunk() const { return m_held; }
    // Before entry n is filled: its chunk read unless held.
    bool Reach(long n, QString &errText);
    // Entry n, its chunk reached; null with errText (Eof outside the list).
    const Entry *Reached(long n, QString &errText);
    // After entry n was drawn: its chunk dropped when n is its last entry
    // (and the list's last: what follows it run).
    void Drawn(long n);
    // The held chunk dropped.
    void Release();

private:
    struct Chunk {
        long firstEntry = 0; // 1-based
        long lastEntry = 0;
        QList<long> slips; // distinct, in run order
    };
    QList<Entry> m_entries;
    QList<Chunk> m_chunks;
    bool m_open = false; // the last chunk takes the slips appended next
    int m_held = -1;
    Load m_load;
    Drop m_drop;
    Drop m_afterLast;
};

// Every entry of run as a Page made by fill(n, page, errText) (which reads
// its chunk as needed), entry 1 first, up to the first that cannot be made.
template <class Page, class Fill> QList<Page> EveryPage(const PageRun &run, Fill fill)
{
    QList<Page> pages;
    for (long n = 1; n <= run.Count(); ++n) {
        Page page;
        QString err;
        if (!fill(n, page, err))
            break;
        pages.append(page);
    }
    return pages;
}

// The sheets of one file of a split PDF.
struct SplitRange {
    QString file;
    long first = 0;
    long last = 0;
    bool operator==(const SplitRange &) const = default;
};

// The sheet range of each chosen slip of a split list (pageSlips: the slip
// of each page entry of the run, entry 1 first; perSheet: the entries a
// sheet carries); a slip without pages or file gets none.
QList<SplitRange> SplitRanges(const QList<FDKPDF_SPLITINFO> &split, const QList<long> &pageSlips, int perSheet);

} // namespace slipprn
