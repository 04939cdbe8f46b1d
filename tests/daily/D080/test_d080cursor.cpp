// The paged list cursor shared by the batch windows, over an in-memory result.

#include "daily/VCursor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// A result of `count` rows; row i reads as generation * 100000 + i, so rows
// of an earlier result are told apart from the rows of the current one.
struct MemCursor : TVCursor<int *> {
    explicit MemCursor(int pageSize)
        : TVCursor(pageSize)
    {
    }
    void open(int count, int gen = 1)
    {
        generation = gen;
        OpenRows(count);
    }
    void lose() { CloseRows(); }
    bool ReadPage(const TVRange &r, QString &error) override
    {
        if (!IsOpen()) {
            error = QStringLiteral("closed");
            return false;
        }
        for (int i = r.readFirst; i < r.readFirst + r.readCount; ++i) {
            EXPECT_EQ(RowAt(i), nullptr) << "row " << i << " read while loaded";
            PutRow(i, std::make_unique<int>(generation * 100000 + i));
            ++rowsRead;
        }
        return true;
    }
    static void cacheOut(void *user, int first, int count)
    {
        auto *c = static_cast<MemCursor *>(user);
        for (int i = first; i < first + count; ++i)
            c->dropped.insert(i);
    }
    std::set<int> loaded() const
    {
        std::set<int> out;
        for (int i = 0; i < GetCount(); ++i)
            if (RowAt(i))
                out.insert(i);
        return out;
    }

    int generation = 1;
    int rowsRead = 0;
    std::set<int> dropped;
};

// After each positioning: the rows on screen are loaded with the current
// result's values, at most a page is held, the rows the owner was told about
// are exactly those that left, and Row(offset) counts from the current row.
void checkPosition(MemCursor &c, int row, int visible)
{
    const std::set<int> before = c.loaded();
    c.dropped.clear();
    QString e;
    ASSERT_TRUE(c.SetPos(row, e)) << e.toStdString();
    const std::set<int> after = c.loaded();
    const int count = c.GetCount();
    EXPECT_EQ(c.iCurrent, count == 0 ? 0 : qBound(0, row, count - 1));
    for (int i = c.iCurrent; i < qMin(c.iCurrent + visible, count); ++i) {
        ASSERT_NE(c.RowAt(i), nullptr) << "row " << i << " on screen not loaded";
        EXPECT_EQ(*c.RowAt(i), c.generation * 100000 + i);
    }
    EXPECT_LE(int(after.size()), c.iPageSize);
    std::set<int> left;
    for (int i : before)
        if (!after.count(i))
            left.insert(i);
    EXPECT_EQ(c.dropped, left);
    if (count > 0) {
        EXPECT_EQ(c.Row(1), c.RowAt(c.iCurrent + 1));
    }
}

struct PagingCase {
    const char *name;
    int count, page, visible;
    std::vector<int> positions;
    int firstLoaded, lastLoaded; // the window after the last move
    int rowsRead; // rows read in all
};

void PrintTo(const PagingCase &c, std::ostream *os)
{
    *os << c.name;
}

class D080CursorPaging : public testing::TestWithParam<PagingCase>
{
};

TEST_P(D080CursorPaging, KeepsTheScreenLoadedAndReadsEachRowOncePerVisit)
{
    const PagingCase &p = GetParam();
    MemCursor c(p.page);
    c.iVisibleRows = p.visible;
    c.SetCacheOut(&MemCursor::cacheOut, &c);
    c.open(p.count);
    for (int row : p.positions) {
        SCOPED_TRACE(row);
        checkPosition(c, row, p.visible);
    }
    const std::set<int> rows = c.loaded();
    if (p.lastLoaded < 0) {
        EXPECT_TRUE(rows.empty());
    } else {
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(*rows.begin(), p.firstLoaded);
        EXPECT_EQ(*rows.rbegin(), p.lastLoaded);
        EXPECT_EQ(int(rows.size()), p.lastLoaded - p.firstLoaded + 1);
    }
    EXPECT_EQ(c.rowsRead, p.rowsRead);
}

// clang-format off
const PagingCase kPaging[] = {
    // The first window starts a third of a screen above the row.
    { "FirstPositioning", 3000, 500, 30, { 1000 }, 990, 1489, 500 },
    // A screen past the window reads only what enters it.
    { "ForwardByScreens", 3000, 500, 30, { 0, 30, 480, 530, 1000 }, 1000, 1499, 500 + 480 + 500 },
    { "BackByScreens", 3000, 500, 30, { 2970, 2940, 2500, 2470, 2000, 1520 }, 1050, 1549, 40 + 490 + 500 + 480 },
    // A jump beyond the window reads a whole window and drops the old one.
    { "JumpsFarAndNear", 3000, 500, 30, { 0, 2900, 10, 1500, 1480, 1500 }, 1500, 1999,
        500 + 100 + 500 + 500 + 490 + 490 },
    { "EndOfResult", 1200, 500, 30, { 0, 1199, 1190, 5000 }, 1199, 1199, 500 + 1 + 479 },
    { "SmallerThanAPage", 120, 500, 30, { 0, 90, 119, 40, -5 }, 0, 119, 120 },
    { "Empty", 0, 500, 30, { 0, 10, -1 }, -1, -1, 0 },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, D080CursorPaging, testing::ValuesIn(kPaging),
    [](const testing::TestParamInfo<PagingCase> &i) { return std::string(i.param.name); });

// A new result of another size (the list aggregated again) drops every row
// of the old one and places the window afresh inside the new one.
TEST(D080Cursor, AResultOfAnotherSizeStartsAfresh)
{
    MemCursor c(500);
    c.iVisibleRows = 30;
    c.open(3000, 1);
    checkPosition(c, 2500, 30);
    for (const auto &[count, row] :
        { std::pair { 200, 2500 }, std::pair { 4000, 3900 }, std::pair { 0, 5 } }) {
        SCOPED_TRACE(count);
        c.open(count, c.generation + 1);
        EXPECT_TRUE(c.loaded().empty());
        checkPosition(c, row, 30);
        for (int i : c.loaded())
            EXPECT_EQ(*c.RowAt(i), c.generation * 100000 + i);
    }
}

TEST(D080Cursor, PositioningNeedsAnOpenReader)
{
    MemCursor c(500);
    QString e;
    EXPECT_FALSE(c.SetPos(0, e));
    EXPECT_EQ(e, QStringLiteral("[INTERNAL]0003"));
    c.open(50);
    ASSERT_TRUE(c.SetPos(0, e));
    c.lose();
    EXPECT_FALSE(c.SetPos(10, e));
    EXPECT_EQ(e, QStringLiteral("[INTERNAL]0003"));
    // The rows read stay until the list is cleared.
    EXPECT_NE(c.RowAt(10), nullptr);
    c.ClearList();
    EXPECT_EQ(c.RowAt(10), nullptr);
}

} // namespace
