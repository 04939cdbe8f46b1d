#pragma once
// A batch list's cursor (TBatchVCsr) over a long list: the rows its pages
// hold, and its page statements, each page from the list's start or end,
// or after or before a row's key, read through the index of the list's
// order, never sorted whole.

#include "tests/support/QueryPlan.h"

#include "daily/BatchProc.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <functional>

namespace fdktest
{

// n credit sales slips of customer 1 (billed to 1, staff 1) from EDP number
// firstEdp on, dated and due to ship on 2025-01-15, not issued; their numbers
// are shared by about seven slips each, in an order other than the EDP
// numbers'.
inline void AddListSlips(const QSqlDatabase &db, int n, int firstEdp)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
        " INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo, iSkyTkskEDPNo,"
        " iJshTntshEDPNo, iHssYoteiDay, iTaxRateKbCd, iTaxKsnTmng, cTkskNm)"
        " SELECT ? + i, CAST(100000 + (i * 37) % 173 AS VARCHAR(13)), 20250115, 2, 1, 1, 1, 20250115, 4, 1,"
        " '得意先1' FROM n"));
    q.addBindValue(n - 1);
    q.addBindValue(firstEdp);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("ANALYZE")));
}

// Every kind of page the cursor reads (key: a row's order key) has a plan
// that reads the rows in the list's order: no step sorts them.
template <class Row>
void ExpectPagesReadInOrder(const QSqlDatabase &db, const TBatchVCsr<Row> &cursor, const QVariantList &key)
{
    using batchproc::TPageRead;
    struct Kind {
        const char *name;
        TPageRead::From from;
        int skip;
    };
    // A short list leaves the engine its own plan; a long one names the
    // index of its order where the engine must be told (the fixture's list
    // taken as long).
    {
        TPageRead page;
        page.count = 500;
        QVariantList binds;
        ASSERT_LT(cursor.GetCount(), batchproc::OrderWalkFrom());
        EXPECT_FALSE(cursor.PageStatement(page, binds).contains(QLatin1String("INDEXED BY")));
    }
    const int walkFrom = batchproc::OrderWalkFrom();
    batchproc::SetOrderWalkFrom(0);
    const auto restore = qScopeGuard([walkFrom] { batchproc::SetOrderWalkFrom(walkFrom); });
    const Kind kinds[] = { { "from the start", TPageRead::Start, 0 }, { "after a key", TPageRead::After, 0 },
        { "before a key", TPageRead::Before, 0 }, { "from the end", TPageRead::End, 0 },
        { "a jump into the list", TPageRead::Start, 30 } };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        TPageRead page;
        page.from = k.from;
        page.skip = k.skip;
        page.count = 500;
        if (k.from == TPageRead::After || k.from == TPageRead::Before)
            page.key = key;
        QVariantList binds;
        const QString sql = cursor.PageStatement(page, binds);
        const QString plan = OrderedPlan(db, sql, binds);
        EXPECT_FALSE(plan.isEmpty()) << sql.toStdString();
        EXPECT_FALSE(PlanSorts(plan)) << plan.toStdString() << "\n" << sql.toStdString();
    }
}

// Pages a long list with its cursor (Page Down and Page Up by 19 rows,
// jumps to the end and into the middle): every row the cursor holds is the
// row of its place in the list as one statement read it whole (`whole`, the
// rows' ids; id gives a held row's). Then `remove` takes ten rows of the
// first page out of the list while it is open: that moves no row of a page
// read after it, the next page going on from the last row held, the one
// before from the first.
template <class Row, class Cursor>
void ExpectPagesFollowTheRowsHeld(Cursor &cursor, const QList<long> &whole,
    const std::function<long(const Row &)> &id, const std::function<void(const QList<long> &)> &remove)
{
    const int count = cursor.GetCount();
    ASSERT_EQ(count, whole.size());
    cursor.iVisibleRows = 20;
    QString e;
    // The rows held from `from` on are the list's rows at their places.
    auto held = [&](int top, int from) {
        SCOPED_TRACE(top);
        ASSERT_TRUE(cursor.SetPos(top, e)) << e.toStdString();
        ASSERT_LE(cursor.iFirst, top);
        for (int i = qMax(cursor.iFirst, from); i <= cursor.iLast && i < count; ++i) {
            const Row *r = cursor.RowAt(i);
            ASSERT_NE(r, nullptr) << "row " << i;
            ASSERT_EQ(id(*r), whole.at(i)) << "row " << i;
        }
    };
    for (int top = 0; top < count; top += 19)
        held(top, 0);
    for (int top = count - 1; top >= 0; top -= 19)
        held(top, 0);
    held(0, 0);
    held(count - 1, 0); // a jump to the end
    held(count / 2, 0); // and into the middle
    for (int top = count / 2; top >= 0; top -= 19)
        held(top, 0);

    held(0, 0);
    remove(whole.mid(20, 10));
    for (int top = 19; top < count - 19; top += 19)
        held(top, 100);
    held(count - 1, 100);
    for (int top = count - 1; top >= 100; top -= 19)
        held(top, 100);
}

} // namespace fdktest
