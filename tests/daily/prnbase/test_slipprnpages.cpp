// The page list of the slip printings (lines cut into pages by the rule of
// each kind of slip) and the sheets of each file of a split PDF.
#include "daily/SlipPrnPages.h"
#include "platform/print/TPrtSlipReader.h"

#include <gtest/gtest.h>

#include <vector>

using slipprn::PageLine;
using slipprn::PageRule;
using slipprn::SlipPage;

namespace
{

// Lines 1.. of the given kinds; a kind below zero is a taxed line of kind 1.
QList<PageLine> linesOf(std::initializer_list<int> kinds)
{
    QList<PageLine> lines;
    int no = 0;
    for (int k : kinds)
        lines.append(PageLine { ++no, k < 0 ? 1 : k, k < 0 });
    return lines;
}

// Zero lines per page means no limit: three lines then stay on one page, 1 to 3.
PageRule rule(int perPage, bool tax = false)
{
    PageRule r;
    r.linesPerPage = perPage;
    r.taxLine = tax;
    return r;
}

// A page with the tax line alone. It covers no lines, so both ends are -1.
constexpr SlipPage taxPage { -1, -1, true };

struct Case {
    const char *name;
    QList<PageLine> lines;
    // May differ from the number of lines given. A page closes at the line whose number equals the
    // count, so three lines counted as two give the pages 1-2 and 3-3.
    int count; // the slip's line count
    PageRule rule;
    std::vector<SlipPage> pages;
};

// A line of kind 10 or 12 is the last on its page even if there is room left: kinds 1, 10, 1, 12,
// 1 at four per page give 1-2, 3-4 and 5-5.
PageRule withBreaks(PageRule r)
{
    r.breakKinds = { 10, 12 };
    return r;
}

// The tax line appears only if some line of the slip is taxed. The second argument matters when
// the last page is full: with two lines at two per page, true adds a page for the tax line and
// false leaves just page 1-2.
PageRule salesSlip(int perPage, bool taxPage)
{
    PageRule r = rule(perPage, true);
    r.taxNeedsTaxedLine = true;
    r.taxOwnPage = taxPage;
    return r;
}

// Lines of kind 8 use no row but stay inside the page's line numbers. Kinds 1, 8, 1, 1 at three
// per page fill three rows, yet the page runs from 1 to 4.
PageRule unified(int perPage)
{
    PageRule r = salesSlip(perPage, true);
    r.skipKinds = { 8 };
    return r;
}

// A slip without lines still gets one page, which holds the tax line alone.
PageRule emptyTax(int perPage)
{
    PageRule r = rule(perPage, true);
    r.taxPageOfEmptySlip = true;
    return r;
}

// Leaves the other tax settings on, which shows that they have no effect without taxLine: an empty
// slip then gives no page.
PageRule withoutTax(PageRule r)
{
    r.taxLine = false;
    return r;
}

// The limit of six and the tax line are set on purpose: the result must be a single page with both
// ends -1, with or without lines.
PageRule onePage()
{
    PageRule r = rule(6, true);
    r.onePagePerSlip = true;
    return r;
}

} // namespace

TEST(SlipPrnPages, CutsLinesIntoPagesByRule)
{
    const Case cases[] = {
        { "lines per page", linesOf({ 1, 1, 1, 1, 1 }), 5, rule(2), { { 1, 2 }, { 3, 4 }, { 5, 5 } } },
        { "no limit", linesOf({ 1, 1, 1 }), 3, rule(0), { { 1, 3 } } },
        { "exactly full", linesOf({ 1, 1, 1, 1 }), 4, rule(2), { { 1, 2 }, { 3, 4 } } },
        { "no lines", {}, 0, rule(3), {} },
        { "breaking kinds end their page", linesOf({ 1, 10, 1, 12, 1 }), 5, withBreaks(rule(4)),
            { { 1, 2 }, { 3, 4 }, { 5, 5 } } },
        { "other kinds do not", linesOf({ 1, 10, 1 }), 3, rule(4), { { 1, 3 } } },
        { "tax line below the last line", linesOf({ 1, 1, 1 }), 3, rule(4, true), { { 1, 3, true } } },
        { "tax line without a limit", linesOf({ 1, 1, 1 }), 3, rule(0, true), { { 1, 3, true } } },
        { "full last page: tax line alone", linesOf({ 1, 1, 1, 1 }), 4, rule(2, true),
            { { 1, 2 }, { 3, 4 }, taxPage } },
        { "last line breaking: tax line alone", linesOf({ 1, 12 }), 2, withBreaks(rule(5, true)),
            { { 1, 2 }, taxPage } },
        { "breaking line before the last", linesOf({ 10, 1 }), 2, withBreaks(rule(5, true)),
            { { 1, 1 }, { 2, 2, true } } },
        { "empty slip: tax line alone", {}, 0, emptyTax(3), { taxPage } },
        { "empty slip without a tax line", {}, 0, withoutTax(emptyTax(3)), {} },
        { "no taxed line: no tax line", linesOf({ 1, 1 }), 2, salesSlip(5, true), { { 1, 2 } } },
        { "a taxed line carries to the last page", linesOf({ -1, 1, 1 }), 3, salesSlip(2, true),
            { { 1, 2 }, { 3, 3, true } } },
        { "taxed full last page", linesOf({ 1, -1 }), 2, salesSlip(2, true), { { 1, 2 }, taxPage } },
        { "taxed full last page, no page of its own", linesOf({ 1, -1 }), 2, salesSlip(2, false),
            { { 1, 2 } } },
        { "skipped kinds take no row", linesOf({ 1, 8, 1, 1 }), 4, unified(3), { { 1, 4, false } } },
        { "skipped kinds, taxed", linesOf({ -1, 8, 1 }), 3, unified(2), { { 1, 3 }, taxPage } },
        { "fewer lines than counted close their page", linesOf({ 1, 1, 1 }), 5, rule(2, true),
            { { 1, 2 }, { 3, 3, true } } },
        { "more lines than counted go on", linesOf({ 1, 1, 1 }), 2, rule(0), { { 1, 2 }, { 3, 3 } } },
        { "one page per slip", linesOf({ 1, 1, 1 }), 3, onePage(), { { -1, -1 } } },
        { "one page per slip without lines", {}, 0, onePage(), { { -1, -1 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SlipPage> got = slipprn::SlipPages(c.lines, c.count, c.rule);
        // Fatal, because the loop below indexes the expected pages by the size of the result.
        ASSERT_EQ(got.size(), qsizetype(c.pages.size()));
        for (qsizetype i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got.at(i).first, c.pages.at(size_t(i)).first);
            EXPECT_EQ(got.at(i).last, c.pages.at(size_t(i)).last);
            EXPECT_EQ(got.at(i).taxLine, c.pages.at(size_t(i)).taxLine);
        }
    }
}

TEST(SlipPrnPages, NumberedLinesArePositions)
{
    const QList<PageLine> lines = slipprn::NumberedLines(3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).no, 1);
    EXPECT_EQ(lines.at(2).no, 3);
    EXPECT_TRUE(slipprn::NumberedLines(0).isEmpty());
}

namespace
{

FDKPDF_SPLITINFO splitOf(long edp, const char *file, bool chosen = true)
{
    FDKPDF_SPLITINFO s;
    s.bSelect = chosen ? 1 : 0;
    s.lEDPNo = edp;
    s.cFileName = QString::fromLatin1(file);
    return s;
}

// pageSlips names the slip of each printed entry in order, and perSheet says how many entries
// share a sheet. Ranges are sheet numbers counted from 1: with two per sheet, entry 4 is on sheet
// (4 - 1) / 2 + 1 = 2.
struct SplitCase {
    const char *name;
    QList<FDKPDF_SPLITINFO> split;
    QList<long> pageSlips;
    int perSheet;
    QList<slipprn::SplitRange> ranges;
};

} // namespace

TEST(SlipPrnPages, SplitRangesGiveEachChosenSlipItsSheets)
{
    using R = slipprn::SplitRange;
    // A sheet shared by two slips goes into both files: at two per sheet, slip 7 with entries 1 to
    // 3 takes sheets 1-2 and slip 9 with entry 4 takes sheet 2 again. Ranges follow the order of
    // the split list, not of the pages, and a perSheet of 0 counts as 1.
    const SplitCase cases[] = {
        { "a page per entry", { splitOf(7, "a.pdf"), splitOf(9, "b.pdf") }, { 7, 7, 9 }, 1,
            { R { "a.pdf", 1, 2 }, R { "b.pdf", 3, 3 } } },
        { "not chosen", { splitOf(7, "a.pdf", false), splitOf(9, "b.pdf") }, { 7, 9 }, 1,
            { R { "b.pdf", 2, 2 } } },
        { "no page, no file", { splitOf(5, "a.pdf"), splitOf(9, "b.pdf") }, { 9 }, 1, { R { "b.pdf", 1, 1 } } },
        { "no file name", { splitOf(9, "") }, { 9 }, 1, {} },
        { "two entries a sheet", { splitOf(7, "a.pdf"), splitOf(9, "b.pdf") }, { 7, 7, 7, 9 }, 2,
            { R { "a.pdf", 1, 2 }, R { "b.pdf", 2, 2 } } },
        { "three entries a sheet", { splitOf(9, "b.pdf") }, { 7, 7, 7, 9, 9 }, 3, { R { "b.pdf", 2, 2 } } },
        { "entries per sheet below one", { splitOf(9, "b.pdf") }, { 7, 9 }, 0, { R { "b.pdf", 2, 2 } } },
        { "the list's order", { splitOf(9, "b.pdf"), splitOf(7, "a.pdf") }, { 7, 9 }, 1,
            { R { "b.pdf", 2, 2 }, R { "a.pdf", 1, 1 } } },
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<R> got = slipprn::SplitRanges(c.split, c.pageSlips, c.perSheet);
        ASSERT_EQ(got.size(), c.ranges.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got.at(i).file, c.ranges.at(i).file);
            EXPECT_EQ(got.at(i).first, c.ranges.at(i).first);
            EXPECT_EQ(got.at(i).last, c.ranges.at(i).last);
        }
    }
}

// The run's slips are read a chunk of pages at a time: a chunk holds up to
// kPerRead slips; it is read when a page of it is reached and not held, let
// go after its last page is drawn, and read again when a page of it comes
// back; a load that fails holds nothing.
TEST(SlipPrnPages, APageRunReadsOneChunkAtATime)
{
    // Two slips more than one chunk holds, so that a short second chunk is needed.
    const long slips = long(prtslips::kPerRead) + 2;
    // The reader's lambdas refer to these locals, so they are declared before the run and outlive
    // it. Failed loads are recorded in the list too.
    std::vector<QList<long>> loads;
    int drops = 0;
    bool failNext = false;
    slipprn::PageRun run;
    run.SetReader(
        [&](const QList<long> &keys, QString &err) {
            loads.push_back(keys);
            if (failNext)
                err = QStringLiteral("failed");
            return !failNext;
        },
        [&] { ++drops; });
    QString err;
    // Two pages for the first slip, one for each other; a slip without pages takes no place.
    ASSERT_TRUE(run.Append(1, { SlipPage { 1, 6, false }, SlipPage { 7, 8, true } }, err));
    ASSERT_TRUE(run.Append(99, {}, err));
    for (long s = 2; s <= slips; ++s)
        ASSERT_TRUE(run.Append(s, { SlipPage { 1, 1, false } }, err));
    // The first slip has two entries and each of the other slips - 1 has one, which makes slips +
    // 1.
    ASSERT_EQ(run.Count(), slips + 1);
    ASSERT_EQ(run.Chunks(), 2);
    EXPECT_EQ(run.ChunkSlips(0).size(), prtslips::kPerRead);
    EXPECT_EQ(run.ChunkSlips(1), QList<long>({ slips - 1, slips }));
    EXPECT_EQ(run.ChunkOf(1), 0);
    EXPECT_EQ(run.ChunkOf(slips + 1), 1);
    // The first slip's two entries open and close it; each other slip's one does both.
    EXPECT_TRUE(run.OpensSlip(1));
    EXPECT_FALSE(run.ClosesSlip(1));
    EXPECT_FALSE(run.OpensSlip(2));
    EXPECT_TRUE(run.ClosesSlip(2));
    EXPECT_TRUE(run.OpensSlip(3) && run.ClosesSlip(3));
    EXPECT_TRUE(run.ClosesSlip(slips + 1));
    // Entries are numbered from 1 to slips + 1, so these are the nearest numbers outside on either
    // side.
    for (const long outside : { 0L, slips + 2 }) {
        EXPECT_EQ(run.Reached(outside, err), nullptr);
        EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
    }
    EXPECT_TRUE(loads.empty()) << "nothing read for an entry outside the list";

    ASSERT_NE(run.Reached(1, err), nullptr);
    EXPECT_EQ(run.Reached(1, err)->last, 6);
    ASSERT_TRUE(run.Reach(2, err));
    EXPECT_EQ(loads.size(), 1u) << "the pages of one chunk read it once";
    // Entry 2 ends the first slip but not the chunk, so the chunk stays held.
    run.Drawn(2);
    EXPECT_EQ(run.HeldChunk(), 0);
    // The chunk's kPerRead slips take one entry each plus the extra one of slip 1.
    const long lastOfFirst = long(prtslips::kPerRead) + 1;
    run.Drawn(lastOfFirst);
    EXPECT_EQ(run.HeldChunk(), -1) << "let go after its last page";
    EXPECT_EQ(drops, 1);
    // This entry number is kPerRead + 2, the first entry of the second chunk.
    ASSERT_TRUE(run.Reach(slips, err));
    EXPECT_EQ(loads.back(), run.ChunkSlips(1));
    // A preview that goes back: the first chunk again, the second let go first.
    ASSERT_TRUE(run.Reach(1, err));
    // The third load is the first chunk read again. The second chunk is dropped although its last
    // page was never drawn, because only one chunk is held at a time.
    EXPECT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads.back(), run.ChunkSlips(0));
    EXPECT_EQ(drops, 2);
    failNext = true;
    // The chunk held until now is gone as well, so a failed load does not fall back to the old
    // one.
    EXPECT_FALSE(run.Reach(slips, err));
    EXPECT_EQ(err, QStringLiteral("failed"));
    EXPECT_EQ(run.HeldChunk(), -1);
}

// A run takes at most kMaxPages entries; the headers alone tell the fewest
// pages a slip takes.
TEST(SlipPrnPages, APageRunStopsAtThePagesItCanNumber)
{
    slipprn::PageRun run;
    QString err;
    // One entry short of the limit, so the next single page fills the run exactly and the one
    // after it is refused. The refused page leaves the count as it was.
    const QList<SlipPage> most(slipprn::kMaxPages - 1, SlipPage { 1, 1, false });
    ASSERT_TRUE(run.Append(1, most, err));
    ASSERT_TRUE(run.Append(2, { SlipPage { 1, 1, false } }, err));
    EXPECT_FALSE(run.Append(3, { SlipPage { 1, 1, false } }, err));
    EXPECT_EQ(err, slipprn::PageOverText());
    EXPECT_EQ(run.Count(), slipprn::kMaxPages);

    struct Case {
        int lines;
        PageRule rule;
        long fewest;
    };
    PageRule onePerSlip;
    onePerSlip.onePagePerSlip = true;
    PageRule skipping = rule(6);
    skipping.skipKinds = { 8 };
    // Fourteen lines at six per page need at least 3 pages. With kinds to skip, the lines may take
    // no row, so only 1 page is certain; without a limit it is 1 too.
    for (const Case &c : { Case { 14, rule(6), 3 }, Case { 0, rule(6), 0 }, Case { 0, onePerSlip, 1 },
             Case { 14, skipping, 1 }, Case { 14, rule(0), 1 } }) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(slipprn::FewestPages(c.lines, c.rule), c.fewest);
        // Never more than the cut of the lines themselves.
        QList<PageLine> lines;
        for (int n = 1; n <= c.lines; ++n)
            lines.append(PageLine { n, 1, false });
        // The estimate must be a lower bound. The lines here are all of kind 1, so the skipping
        // rule really cuts them into 3 pages while the estimate stays at 1.
        EXPECT_LE(c.fewest, slipprn::SlipPages(lines, c.lines, c.rule).size());
    }
}
