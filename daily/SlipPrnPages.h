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
