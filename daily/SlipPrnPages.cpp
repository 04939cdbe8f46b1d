/*
 * Cuts slips into pages, keeps a run's page entries with the chunks their slips are read in, and
 * works out the sheets of a split PDF. PageRun::Append takes the pages of a slip as SlipPages
 * makes them and numbers them on from the entries before. While pages are filled, Reached loads an
 * entry's chunk and Drawn drops it after its last entry. m_held names the chunk held, and Reach
 * releases it before loading another.
 */
#include "daily/SlipPrnPages.h"

#include "daily/SlipPrnUtil.h"
#include "platform/print/TPrtSlipReader.h"

#include <algorithm>

namespace slipprn
{

QList<SlipPage> SlipPages(const QList<PageLine> &lines, int lineCount, const PageRule &rule)
{
    QList<SlipPage> pages;
    if (rule.onePagePerSlip) {
        pages.append(SlipPage());
        return pages;
    }
    if (lines.isEmpty() && lineCount == 0 && rule.taxLine && rule.taxPageOfEmptySlip
        && !rule.taxNeedsTaxedLine) {
        pages.append(SlipPage { -1, -1, true });
        return pages;
    }
    int onPage = 0, done = 0, total = lineCount;
    int32_t first = -1, last = -1;
    bool taxed = false;
    for (const PageLine &m : lines) {
        // Taken before the skip test, so a page can begin at the number of a line that is not
        // printed.
        if (first < 0)
            first = m.no;
        if (rule.skipKinds.contains(m.kind)) {
            // A count of 5 with one skipped line met leaves 4, so the fourth printed line ends the
            // slip.
            --total;
            continue;
        }
        ++onPage;
        ++done;
        last = m.no;
        taxed = taxed || m.taxed;
        const bool tax = rule.taxLine && (taxed || !rule.taxNeedsTaxedLine);
        const bool full = rule.linesPerPage > 0 && onPage == rule.linesPerPage;
        const bool ended = done == total;
        const bool breaks = rule.breakKinds.contains(m.kind);
        if (!full && !ended && !breaks)
            continue;
        // A breaking line closes its page to the tax line even with rows free. At 10 lines a page,
        // 9 plain lines give one page 1 to 9 with the tax line; 10 give a page 1 to 10 without it
        // and, under taxOwnPage, a second page for it alone.
        const bool noRoom = full || breaks;
        pages.append(SlipPage { first, m.no, tax && ended && !noRoom });
        if (tax && ended && noRoom && rule.taxOwnPage)
            pages.append(SlipPage { -1, -1, true });
        first = -1;
        onPage = 0;
    }
    // Lines fewer than the count still close their page.
    if (onPage > 0)
        pages.append(SlipPage { first, last, rule.taxLine && (taxed || !rule.taxNeedsTaxedLine) });
    return pages;
}

QString PageOverText()
{
    return QStringLiteral("1000E_PRINT_PAGEOVER");
}

bool PagesFit(long have, long more, QString &errText)
{
    if (have + more <= kMaxPages)
        return true;
    errText = PageOverText();
    return false;
}

long FewestPages(int lineCount, const PageRule &rule)
{
    if (rule.onePagePerSlip)
        return 1;
    if (lineCount <= 0)
        return 0;
    // Skipped lines take no row: at least one page is all that is sure.
    if (rule.linesPerPage <= 0 || !rule.skipKinds.isEmpty())
        return 1;
    // Rounded up: 21 lines at 10 a page give (21 + 9) / 10 = 3. Breaking lines can only add pages
    // to this.
    return (lineCount + rule.linesPerPage - 1) / rule.linesPerPage;
}

void PageRun::Clear()
{
    Release();
    m_entries.clear();
    m_chunks.clear();
    m_open = false;
}

void PageRun::NextChunk()
{
    // Only closes the chunk; the next Append with pages makes the new one, so no empty chunk
    // arises.
    m_open = false;
}

bool PageRun::Append(long slip, const QList<SlipPage> &pages, QString &errText)
{
    if (pages.isEmpty())
        return true;
    // Tested before anything is added, so a refused slip leaves the list as it was.
    if (!PagesFit(long(m_entries.size()), long(pages.size()), errText))
        return false;
    // m_open comes first because it is false while there is no chunk for constLast to return. All
    // pages of one call go into one chunk, however many they are; the limit counts slips, not
    // entries.
    if (!m_open || m_chunks.constLast().slips.size() >= prtslips::kPerRead) {
        m_chunks.append(Chunk { long(m_entries.size()) + 1, 0, {} });
        m_open = true;
    }
    Chunk &c = m_chunks.last();
    if (!c.slips.contains(slip))
        c.slips.append(slip);
    for (const SlipPage &p : pages)
        m_entries.append(Entry { int32_t(slip), p.first, p.last, p.taxLine });
    c.lastEntry = long(m_entries.size());
    return true;
}

QList<long> PageRun::Slips() const
{
    QList<long> slips;
    slips.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        slips << e.slip;
    return slips;
}

int PageRun::ChunkOf(long n) const
{
    if (n < 1 || n > m_entries.size())
        return -1;
    // Finds the first chunk that starts after n; the one before it holds n. With chunks starting
    // at 1, 6 and 9, entry 7 finds index 2 and so lies in chunk 1.
    const auto it = std::upper_bound(m_chunks.cbegin(), m_chunks.cend(), n,
        [](long entry, const Chunk &c) { return entry < c.firstEntry; });
    return int(it - m_chunks.cbegin()) - 1;
}

bool PageRun::Reach(long n, QString &errText)
{
    const int c = ChunkOf(n);
    // An entry outside the list counts as reached; Reached tests for that beforehand.
    if (c < 0 || c == m_held)
        return true;
    Release();
    if (m_load && !m_load(m_chunks.at(c).slips, errText)) {
        // Release would do nothing here, as m_held is already -1, so whatever a failed load had
        // read is dropped directly.
        if (m_drop)
            m_drop();
        return false;
    }
    m_held = c;
    return true;
}

const PageRun::Entry *PageRun::Reached(long n, QString &errText)
{
    const Entry *e = At(n);
    if (!e) {
        errText = Eof();
        return nullptr;
    }
    return Reach(n, errText) ? e : nullptr;
}

void PageRun::Drawn(long n)
{
    const int c = ChunkOf(n);
    // A page drawn from the middle of the chunk keeps it held for the pages that follow.
    if (c >= 0 && c == m_held && n == m_chunks.at(c).lastEntry)
        Release();
    if (n == Count() && m_afterLast)
        m_afterLast();
}

void PageRun::Release()
{
    if (m_held < 0)
        return;
    // Cleared before the drop runs, so a Release called from within it returns at once.
    m_held = -1;
    if (m_drop)
        m_drop();
}

QList<SplitRange> SplitRanges(const QList<FDKPDF_SPLITINFO> &split, const QList<long> &pageSlips, int perSheet)
{
    const long sheet = std::max(perSheet, 1);
    // Rounds up to the sheet: at two entries a sheet, entries 3 and 4 both give sheet 2.
    const auto sheetOf = [sheet](long entry) { return (entry + sheet - 1) / sheet; };
    QList<SplitRange> ranges;
    for (const FDKPDF_SPLITINFO &s : split) {
        if (!s.bSelect)
            continue;
        long first = 0, last = 0;
        for (long entry = 1; entry <= pageSlips.size(); ++entry) {
            if (pageSlips.at(entry - 1) != s.lEDPNo)
                continue;
            if (first == 0)
                first = entry;
            // The range spans everything from the slip's first entry to its last, so a slip's
            // entries must stand together in the run.
            last = entry;
        }
        // A slip that printed no page gets no file (never a range of 1 to 0).
        if (first == 0 || s.cFileName.isEmpty())
            continue;
        ranges.append(SplitRange { s.cFileName, sheetOf(first), sheetOf(last) });
    }
    return ranges;
}

QList<PageLine> NumberedLines(int count)
{
    QList<PageLine> lines;
    lines.reserve(std::max(count, 0));
    for (int i = 1; i <= count; ++i)
        lines.append(PageLine { i, 0, false });
    return lines;
}

} // namespace slipprn
