// The paged window of the list cursor.

#include "daily/VCursor.h"

#include <gtest/gtest.h>

namespace
{

struct Cursor : TVCursor<int *> {
    Cursor()
    {
        iPageSize = 500;
        iVisibleRows = 30;
    }
};

TEST(D080Cursor, WindowMovesReadAndDropOnlyWhatChanges)
{
    Cursor c;
    TVRange r = c.Move(1000, 3000);
    EXPECT_EQ(r.readFirst, 990);
    EXPECT_EQ(r.readCount, 500);
    EXPECT_EQ(r.dropCount, 0);

    r = c.Move(1470, 3000);
    EXPECT_EQ(r.readFirst, 1490);
    EXPECT_EQ(r.readCount, 480);
    EXPECT_EQ(r.dropFirst, 990);
    EXPECT_EQ(r.dropCount, 480);
    EXPECT_EQ(c.iFirst, 1470);

    r = c.Move(1460, 3000);
    EXPECT_EQ(r.readFirst, 990);
    EXPECT_EQ(r.readCount, 480);
    EXPECT_EQ(r.dropFirst, 1490);
    EXPECT_EQ(r.dropCount, 480);

    // Inside the window: nothing moves.
    r = c.Move(1000, 3000);
    EXPECT_EQ(r.readCount, 0);
    EXPECT_EQ(r.dropCount, 0);
}

TEST(D080Cursor, ClampsAndClipsToTheResult)
{
    Cursor c;
    TVRange r = c.Move(50, 0);
    EXPECT_EQ(c.iCurrent, 0);
    EXPECT_EQ(r.readCount, 0);
    Cursor d;
    r = d.Move(-5, 120);
    EXPECT_EQ(d.iCurrent, 0);
    EXPECT_EQ(r.readCount, 120);
    Cursor e;
    e.Move(999, 120);
    EXPECT_EQ(e.iCurrent, 119);
}

} // namespace
