/*
 * Checks the conversion between Gregorian dates, written as yyyymmdd integers, and Japanese era
 * years, in both directions. The tests share the TGngMgr singleton; the first one releases it
 * before fetching it, so that it starts from a fresh instance. Lookups by index and by name are
 * checked against the same five eras that the conversions use.
 */
#include "platform/managers/TGngMgr.h"

#include <gtest/gtest.h>

namespace
{

struct WarekiCase {
    int date;
    const char *era; // "" = none
    int year;
};

// An era's first year runs from its start day to 31 December, and the count goes up each 1
// January: 18681231 is still year 1, 18690101 already year 2.
TEST(GngMgr, GregorianToEraAtEveryBoundary)
{
    // clang-format off
    const WarekiCase cases[] = {
        {18680124, "", 0},
        {18680125, "明治", 1},
        {18681231, "明治", 1},
        {18690101, "明治", 2},
        {19120729, "明治", 45},
        {19120730, "大正", 1},
        {19261224, "大正", 15},
        {19261225, "昭和", 1},
        {19890107, "昭和", 64},
        {19890108, "平成", 1},
        {20190430, "平成", 31},
        {20190501, "令和", 1},
        {20240229, "令和", 6},
        {20230229, "", 0},   // no such day
        {20191301, "", 0},
        {0, "", 0},
        {99991231, "令和", 7981},
    };
    // clang-format on
    TGngMgr::Release();
    TGngMgr *m = TGngMgr::Instance();
    for (const WarekiCase &c : cases) {
        SCOPED_TRACE(c.date);
        StGNG g;
        int year = -1;
        const int r = m->ToWareki(c.date, g, year);
        if (*c.era == 0) {
            EXPECT_EQ(r, -1);
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(g.cGngNm, QString::fromUtf8(c.era));
        EXPECT_EQ(year, c.year);
        // And back.
        int back = 0;
        // Month and day are cut out of the integer: 20190501 / 100 % 100 gives 5 and 20190501 %
        // 100 gives 1.
        ASSERT_EQ(m->ToSeireki(g.iGngCd, year, c.date / 100 % 100, c.date % 100, back), 0);
        EXPECT_EQ(back, c.date);
    }
}

TEST(GngMgr, EraDatesOutsideTheirEraAreRefused)
{
    TGngMgr *m = TGngMgr::Instance();
    StGNG heisei;
    ASSERT_EQ(m->FindGng(QStringLiteral("平成"), heisei), 0);
    int d = 0;
    EXPECT_EQ(m->ToSeireki(heisei.iGngCd, 31, 4, 30, d), 0);
    EXPECT_EQ(d, 20190430);
    EXPECT_EQ(m->ToSeireki(heisei.iGngCd, 31, 5, 1, d), -1); // 令和元年
    // Year 1 of this era is 1989, but it begins on 8 January, so the 7th lies one day too early.
    EXPECT_EQ(m->ToSeireki(heisei.iGngCd, 1, 1, 7, d), -1); // 昭和64年
    EXPECT_EQ(m->ToSeireki(heisei.iGngCd, 0, 1, 8, d), -1);
    // Year 4 is 1992, a leap year, yet 30 February still does not exist.
    EXPECT_EQ(m->ToSeireki(heisei.iGngCd, 4, 2, 30, d), -1);
    EXPECT_EQ(m->ToSeireki(99, 1, 1, 1, d), -1);
    EXPECT_EQ(d, 20190430); // untouched by refusals
}

TEST(GngMgr, TableRowsAndLookUps)
{
    TGngMgr *m = TGngMgr::Instance();
    ASSERT_EQ(m->GetCount(), 5);
    StGNG g;
    ASSERT_EQ(m->GetGngData(0, g), 0);
    EXPECT_EQ(g.cGngNm, QStringLiteral("明治"));
    EXPECT_EQ(g.iStartDay, 18680125);
    EXPECT_EQ(g.iEndDay, 19120729);
    ASSERT_EQ(m->GetGngData(4, g), 0);
    EXPECT_EQ(g.cGngAlpha, QStringLiteral("R"));
    EXPECT_EQ(g.iStartDay, 20190501);
    // The current era has no end, so its last day is the largest date, which is why 99991231
    // converts to year 9999 - 2019 + 1 = 7981.
    EXPECT_EQ(g.iEndDay, 99991231);
    EXPECT_EQ(m->GetGngData(5, g), -1);
    EXPECT_EQ(m->GetGngData(-1, g), -1);
    // An era is found by its full name, its first character or its letter in either case.
    for (const char *name : { "令和", "令", "R", "r" }) {
        StGNG f;
        ASSERT_EQ(m->FindGng(QString::fromUtf8(name), f), 0) << name;
        EXPECT_EQ(f.iStartDay, 20190501);
    }
    EXPECT_EQ(m->FindGng(QStringLiteral("X"), g), -1);
    EXPECT_EQ(m->FindGng(QString(), g), -1);
}

} // namespace
