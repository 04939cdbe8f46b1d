// Keyset navigation over the sales slips: the three orders, ties, the end of
// the slips, conditions with bound values.

#include "daily/D040/D040proc.h"
#include "daily/SlipNav.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/db/TDbRegistry.h"

#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include <QSqlQuery>

namespace
{

class SlipNavTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        SlipTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        // edp, number, day: two slips share day and number (told apart by the EDP number).
        const char *rows[][3] = {
            { "1", "000003", "20240401" },
            { "2", "000001", "20240402" },
            { "3", "000002", "20240402" },
            { "4", "000002", "20240402" },
            { "5", "O'NE", "20240331" },
        };
        for (const auto &r : rows)
            ASSERT_TRUE(
                exec(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo) "
                                    "VALUES (?, ?, ?, 1)"),
                    { QString::fromLatin1(r[0]).toInt(), QString::fromLatin1(r[1]),
                        QString::fromLatin1(r[2]).toInt() }));
    }

    // Every slip in the order, walking next from a new slip's position.
    QList<qint64> walk(slipnav::Order order, slipnav::Dir dir)
    {
        slipnav::Navigator nav(TqcomUrgDnpy::kind());
        nav.setOrder(order);
        QList<qint64> out;
        slipnav::Key key; // a new slip: no number
        QString err;
        for (int guard = 0; guard < 10; ++guard) {
            slipnav::Key next;
            const int r = nav.fetch(dir, key, &next, &err);
            EXPECT_GE(r, 0) << err.toStdString();
            if (r != 1)
                break;
            out << next.edp;
            key = next;
        }
        return out;
    }
};

TEST_F(SlipNavTest, ThreeOrdersForwardAndBack)
{
    struct Case {
        const char *name;
        slipnav::Order order;
        QList<qint64> forward;
    };
    // Numbers compare by their bytes: "O'NE" after the digits.
    const Case cases[] = {
        { "date", slipnav::Order::Date, { 5, 1, 2, 3, 4 } },
        { "number", slipnav::Order::Number, { 2, 3, 4, 1, 5 } },
        { "key", slipnav::Order::Key, { 1, 2, 3, 4, 5 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(c.order, slipnav::Dir::Next), c.forward);
        QList<qint64> back = c.forward;
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(walk(c.order, slipnav::Dir::Prev), back);
    }
}

// The navigator keeps its statements prepared between moves: they hold no
// read lock (a work table of the connection can be dropped between two
// moves), and a connection closed and opened again gets new ones.
TEST_F(SlipNavTest, KeptStatementsHoldNoLockAndFollowANewConnection)
{
    slipnav::Navigator nav(TqcomUrgDnpy::kind());
    QString err;
    slipnav::Key key, next;
    ASSERT_EQ(nav.fetch(slipnav::Dir::Next, key, &next, &err), 1) << err.toStdString();
    EXPECT_EQ(next.edp, 5);
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE NavWork (a INTEGER)")));
    key = next;
    ASSERT_EQ(nav.fetch(slipnav::Dir::Next, key, &next, &err), 1) << err.toStdString();
    EXPECT_EQ(next.edp, 1);
    EXPECT_TRUE(exec(QStringLiteral("DROP TABLE NavWork")));

    TDbRegistry::instance().closeThreadConnections();
    key = next;
    ASSERT_EQ(nav.fetch(slipnav::Dir::Next, key, &next, &err), 1) << err.toStdString();
    EXPECT_EQ(next.edp, 2);
    ASSERT_EQ(nav.fetch(slipnav::Dir::Prev, next, &key, &err), 1) << err.toStdString();
    EXPECT_EQ(key.edp, 1);
}

TEST_F(SlipNavTest, SettingOfTheOrder)
{
    struct Case {
        const char *setting;
        slipnav::Order order;
    };
    const Case cases[] = { { "", slipnav::Order::Date }, { "0", slipnav::Order::Date },
        { "1", slipnav::Order::Date }, { "2", slipnav::Order::Number }, { "3", slipnav::Order::Key },
        { "4", slipnav::Order::None }, { "x", slipnav::Order::None } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(slipnav::orderOfSetting(QString::fromLatin1(c.setting)), c.order);
    }
}

TEST_F(SlipNavTest, LogicObjectMovesKeepTheKeyAtTheEnds)
{
    TD040Proc p;
    ASSERT_EQ(p.Init(), 1);
    QString err;
    long count = 0;
    ASSERT_EQ(p.GetDnpyCount(count, 0, err), 1) << err.toStdString();
    EXPECT_EQ(count, 5);
    // Previous from a new slip is the last slip of the order.
    long edp = -1, date = 0;
    QString no;
    ASSERT_EQ(p.MovePrevKey(edp, no, err, date), 1);
    EXPECT_EQ(edp, 4);
    EXPECT_EQ(no, QStringLiteral("000002"));
    EXPECT_EQ(date, 20240402);
    // Next from the last slip: none, the key stays.
    EXPECT_EQ(p.MoveNextKey(edp, no, err, date), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
    EXPECT_EQ(edp, 4);
    QString other;
    EXPECT_EQ(p.GetNextKey(edp, no, other, date), 0);
    EXPECT_EQ(p.GetPrevKey(edp, no, other, date), 1);
    EXPECT_EQ(other, QStringLiteral("000002"));
    EXPECT_EQ(p.GetNextKey(-1, QString(), other, 0), 0);
    // A typed number with a quote is a bound value like any other.
    long n = 0, found = -1;
    EXPECT_TRUE(p.SearchDenNo(QStringLiteral("O'NE"), n, found));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(found, 5);
    EXPECT_TRUE(p.SearchDenNo(QStringLiteral("2"), n, found));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(p.SearchDenNo(QStringLiteral("' OR '1'='1"), n, found));
    EXPECT_TRUE(p.ExistDnpy(3));
    EXPECT_FALSE(p.ExistDnpy(99));
    // Last with no slip at all keeps the key and counts as done.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM UrgDnpy")));
    edp = 7;
    EXPECT_EQ(p.MoveLastKey(edp, no, err, date), 1);
    EXPECT_EQ(edp, 7);
}

TEST_F(SlipNavTest, ConditionTermsAreColumnsOfTheKindAndBound)
{
    slipnav::Condition c;
    const slip::Kind &k = TqcomUrgDnpy::kind();
    EXPECT_FALSE(c.add(k, QStringLiteral("iUrgDnpyDay) OR (1=1"), slipnav::Condition::Eq, 1));
    EXPECT_FALSE(c.add(k, QStringLiteral("cShhnCd"), slipnav::Condition::Eq, 1));
    EXPECT_TRUE(c.isEmpty());
    ASSERT_TRUE(c.add(k, QStringLiteral("iUrgDnpyDay"), slipnav::Condition::Ge, 20240402));
    ASSERT_TRUE(
        c.add(k, QStringLiteral("cUrgDnpyNo"), slipnav::Condition::StartsWith, QStringLiteral("00000")));
    TD040Proc p;
    ASSERT_EQ(p.Init(), 1);
    p.SetSearchCondition(c);
    QString err;
    long count = 0;
    ASSERT_EQ(p.GetDnpyCount(count, 1, err), 1) << err.toStdString();
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(p.ReadDnpyKey(3));
    EXPECT_FALSE(p.ReadDnpyKey(1));
    // Outside search mode the condition is all slips.
    ASSERT_EQ(p.GetDnpyCount(count, 0, err), 1);
    EXPECT_EQ(count, 5);
    // A LIKE wildcard typed into a condition is a character.
    slipnav::Condition w;
    ASSERT_TRUE(w.add(k, QStringLiteral("cUrgDnpyNo"), slipnav::Condition::StartsWith, QStringLiteral("%")));
    p.SetSearchCondition(w);
    ASSERT_EQ(p.GetDnpyCount(count, 1, err), 1);
    EXPECT_EQ(count, 0);
    // A product of the lines (and a class of it) stands on the key column only.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo) "
                                    "VALUES (2, 1, 1, 1), (4, 1, 1, 6)")));
    slipnav::Condition lines;
    EXPECT_FALSE(lines.add(k, QStringLiteral("iUrgDnpyDay"), slipnav::Condition::LineProduct, 1));
    struct Case {
        slipnav::Condition::Op op;
        qint64 value;
        long count;
    };
    // Product 1 is of class 9, product 6 of class 10; both of class 12.
    const Case cases[] = { { slipnav::Condition::LineProduct, 1, 1 },
        { slipnav::Condition::LineProduct, -1, 0 }, { slipnav::Condition::LineProductClass, 10, 1 },
        { slipnav::Condition::LineProductClass, 12, 2 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        lines.clear();
        ASSERT_TRUE(lines.add(k, QStringLiteral("iUrgEDPNo"), c.op, c.value));
        p.SetSearchCondition(lines);
        ASSERT_EQ(p.GetDnpyCount(count, 1, err), 1) << err.toStdString();
        EXPECT_EQ(count, c.count);
    }
}

// Every move is one search of an index (never a scan of the slips, so it does
// not grow with their number); a jump searches the primary key, not an order
// index. Read from SQLite's plan of each statement.
TEST_F(SlipNavTest, EveryMoveSearchesAnIndex)
{
    if (qEnvironmentVariableIsSet("FDK_TEST_PG"))
        GTEST_SKIP() << "reads SQLite's query plan";
    struct Case {
        const char *what;
        slipnav::Order order;
        slipnav::Dir dir;
        bool keyed;
        int binds;
        const char *uses; // what the plan must name
    };
    const Case cases[] = {
        { "next by date", slipnav::Order::Date, slipnav::Dir::Next, true, 3, "ix_UrgDnpy_day" },
        { "previous by date", slipnav::Order::Date, slipnav::Dir::Prev, true, 3, "ix_UrgDnpy_day" },
        { "next by number", slipnav::Order::Number, slipnav::Dir::Next, true, 3, "ix_UrgDnpy_no" },
        { "previous by number", slipnav::Order::Number, slipnav::Dir::Prev, true, 3, "ix_UrgDnpy_no" },
        { "next by key", slipnav::Order::Key, slipnav::Dir::Next, true, 1, "PRIMARY KEY" },
        { "previous by key", slipnav::Order::Key, slipnav::Dir::Prev, true, 1, "PRIMARY KEY" },
        { "jump, date order", slipnav::Order::Date, slipnav::Dir::Pos, false, 1, "PRIMARY KEY" },
        { "jump, number order", slipnav::Order::Number, slipnav::Dir::Pos, false, 1, "PRIMARY KEY" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        slipnav::Navigator nav(TqcomUrgDnpy::kind());
        nav.setOrder(c.order);
        QSqlQuery q(db());
        ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + nav.statement(c.dir, c.keyed)));
        for (int i = 0; i < c.binds; ++i)
            q.addBindValue(1);
        ASSERT_TRUE(q.exec());
        QStringList plan;
        while (q.next())
            plan << q.value(3).toString();
        const QString text = plan.join(QStringLiteral(" | "));
        EXPECT_TRUE(text.contains(QLatin1String(c.uses))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << text.toStdString();
        for (const QString &step : plan) {
            EXPECT_TRUE(step.startsWith(QStringLiteral("SEARCH"))) << text.toStdString();
        }
    }
}

} // namespace
