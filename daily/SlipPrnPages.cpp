#include "daily/SlipPrnPages.h"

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
        if (first < 0)
            first = m.no;
        if (rule.skipKinds.contains(m.kind)) {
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

QList<SplitRange> SplitRanges(const QList<FDKPDF_SPLITINFO> &split, const QList<long> &pageSlips, int perSheet)
{
    const long sheet = std::max(perSheet, 1);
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
