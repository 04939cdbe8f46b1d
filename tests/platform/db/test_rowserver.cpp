#include "platform/db/DbBackend.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TTmpMgr.h"
#include "platform/db/TqcomGeneralHelper.h"

#include "DbTestEnv.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{

const QString kEof = QStringLiteral("0-0-Z000N_READ_EOF");

QStringList empties(int n)
{
    return QStringList(n, QString());
}

class RowServerTest : public DbTestEnv
{
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        db = company();
        // Slips: two share date and number and differ by EDP number only.
        ASSERT_TRUE(exec(db,
            QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, cTkskNm, mTtlKngk, "
                           "dLstUpdDay) VALUES "
                           "(10, 'A001', 20240105, '山田商店', 1200, '2024-01-05 09:30:00.250'),"
                           "(20, 'A002', 20240105, NULL, 12.5, NULL),"
                           "(30, 'A002', 20240105, 'O''Brien', -3, NULL),"
                           "(40, 'B001', 20240101, '', 0.0825, NULL)")));
    }
    void TearDown() override
    {
        db = QSqlDatabase();
        DbTestEnv::TearDown();
    }

    struct Result {
        long ret;
        QStringList list;
        QString error;
    };

    static Result call(TqcomGeneralHelper &h, const QString &table, long sub, const QStringList &list)
    {
        Result r { 0, list, QString() };
        r.ret = h.DoProcAlter(table, 0, sub, &r.list, long(r.list.size()), r.error);
        return r;
    }

    // Every row by sub-control 4 (or another read step) until -1.
    static QStringList readAll(TqcomGeneralHelper &h, const QString &table, long sub, int columns)
    {
        QStringList rows;
        for (int guard = 0; guard < 10000; ++guard) {
            const Result r = call(h, table, sub, empties(columns));
            if (r.ret != 0) {
                EXPECT_EQ(r.ret, -1);
                EXPECT_EQ(r.error, kEof);
                break;
            }
            rows << r.list.join(u'|');
        }
        return rows;
    }

    QSqlDatabase db;
};

TEST_F(RowServerTest, ReadsRowsAsTextsInSelectOrder)
{
    TqcomGeneralHelper h;
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 6,
                  { QStringLiteral("iUrgEDPNo"), QStringLiteral("cTkskNm"), QStringLiteral("mTtlKngk"),
                      QStringLiteral("dLstUpdDay") })
                  .ret,
        0);
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 2, { QStringLiteral("iUrgEDPNo") }).ret, 0);
    EXPECT_EQ(readAll(h, QStringLiteral("UrgDnpy"), 4, 4),
        (QStringList { QStringLiteral("10|山田商店|1200|20240105 09:30:00.250"), QStringLiteral("20||12.5|"),
            QStringLiteral("30|O'Brien|-3|"), QStringLiteral("40||0.0825|") }));
    // At the end it stays at the end.
    const Result again
        = call(h, QStringLiteral("UrgDnpy"), 4, { QStringLiteral("old"), QStringLiteral("old") });
    EXPECT_EQ(again.ret, -1);
    EXPECT_EQ(again.error, kEof);
    EXPECT_EQ(again.list, empties(2)) << "the callers take an empty first entry as no row";
}

// The first row of a reading comes through Qt's driver, the rows after it
// on SQLite from the engine's own statement: a value reads the same in
// either place.
TEST_F(RowServerTest, EveryRowReadsAsTheFirstDoes)
{
    const bool sqlite = DbBackend::of(db).streamsResults();
    struct Case {
        QVariant name, amount;
        bool sqliteOnly;
    };
    const Case cases[] = {
        { QStringLiteral("山田商店"), 1200, false },
        { QVariant(), 12.5, false },
        { QStringLiteral(""), -3, false },
        { QStringLiteral("2024-01-05 09:30:00.250"), 0.0825, false },
        { QStringLiteral("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴ"), -0.00005, false },
        { QStringLiteral("2024-01-05T09:30:00"), 12345678901234LL, false },
        { QByteArray("\xe5\xb1\xb1\xe7\x94\xb0"), 1e13 + 0.5, true },
    };
    for (const Case &c : cases) {
        if (c.sqliteOnly && !sqlite)
            continue;
        SCOPED_TRACE(c.name.toString().toStdString());
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM UrgDnpy")));
        for (int key : { 1, 2, 3 })
            ASSERT_TRUE(fdktest::ExpectSql(db,
                QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cTkskNm, mTtlKngk) VALUES (?, ?, ?)"),
                { key, c.name, c.amount }));
        TqcomGeneralHelper h;
        ASSERT_EQ(call(h, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("cTkskNm"), QStringLiteral("mTtlKngk") }).ret,
            0);
        ASSERT_EQ(call(h, QStringLiteral("UrgDnpy"), 2, { QStringLiteral("iUrgEDPNo") }).ret, 0);
        const QStringList rows = readAll(h, QStringLiteral("UrgDnpy"), 4, 2);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows.at(1), rows.at(0));
        EXPECT_EQ(rows.at(2), rows.at(0));
    }
}

TEST_F(RowServerTest, CallersSetTheStepsInAnyOrder)
{
    const QStringList orders[] = {
        { QStringLiteral("6"), QStringLiteral("0"), QStringLiteral("2") },
        { QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("2") },
        { QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("0") },
        { QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("6") },
    };
    for (const QStringList &order : orders) {
        SCOPED_TRACE(order.join(u',').toStdString());
        TqcomGeneralHelper h;
        for (const QString &step : order) {
            if (step == u'6')
                ASSERT_EQ(call(h, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("iUrgEDPNo") }).ret, 0);
            else if (step == u'0')
                ASSERT_EQ(call(h, QStringLiteral("UrgDnpy"), 0,
                              { QStringLiteral("iUrgDnpyDay = 20240105"), QString(),
                                  QStringLiteral("iUrgEDPNo <> 20") })
                              .ret,
                    0);
            else
                ASSERT_EQ(call(h, QStringLiteral("UrgDnpy"), 2, { QStringLiteral("iUrgEDPNo desc") }).ret, 0);
        }
        EXPECT_EQ(readAll(h, QStringLiteral("UrgDnpy"), 4, 1),
            (QStringList { QStringLiteral("30"), QStringLiteral("10") }));
        // 3 runs afresh and gives the first row.
        const Result first = call(h, QStringLiteral("UrgDnpy"), 3, empties(1));
        EXPECT_EQ(first.ret, 0);
        EXPECT_EQ(first.list, QStringList { QStringLiteral("30") });
    }
}

TEST_F(RowServerTest, ChangedStepRunsTheQueryAgain)
{
    TqcomGeneralHelper h;
    call(h, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("iUrgEDPNo") });
    call(h, QStringLiteral("UrgDnpy"), 2, { QStringLiteral("iUrgEDPNo") });
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 4, empties(1)).list.value(0), QStringLiteral("10"));
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 4, empties(1)).list.value(0), QStringLiteral("20"));
    // The same select list set again: a new reading from the first row.
    call(h, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("iUrgEDPNo") });
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 4, empties(1)).list.value(0), QStringLiteral("10"));
    call(h, QStringLiteral("UrgDnpy"), 0, { QStringLiteral("iUrgEDPNo > 15") });
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 4, empties(1)).list.value(0), QStringLiteral("20"));
    // 256 restarts the reading.
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 4, empties(1)).list.value(0), QStringLiteral("30"));
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 260, empties(1)).list.value(0), QStringLiteral("20"));
}

TEST_F(RowServerTest, WholeRowsInTableOrderWithoutSelectList)
{
    // The menu-bar protocol: order (2), then 260, then 4; values are the table's columns in order.
    TqcomGeneralHelper h;
    ASSERT_EQ(
        call(h, QStringLiteral("UrgDnpy"), 2, { QStringLiteral("iUrgDnpyDay"), QStringLiteral("iUrgEDPNo") })
            .ret,
        0);
    const Result first = call(h, QStringLiteral("UrgDnpy"), 260, empties(6));
    ASSERT_EQ(first.ret, 0);
    EXPECT_EQ(first.list,
        (QStringList { QStringLiteral("40"), QStringLiteral("B001"), QStringLiteral("20240101"), QString(),
            QStringLiteral("0.0825"), QString() }));
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 4, empties(6)).list.value(0), QStringLiteral("10"));
}

TEST_F(RowServerTest, CountThenReadGivesTheFirstRow)
{
    // ExistDnpy / SearchDenNo: 6, 0, 5 then 4.
    TqcomGeneralHelper h;
    call(h, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("iUrgEDPNo") });
    call(h, QStringLiteral("UrgDnpy"), 0, { QStringLiteral("cUrgDnpyNo = 'A002'") });
    const Result count = call(h, QStringLiteral("UrgDnpy"), 5, { QString() });
    EXPECT_EQ(count.ret, 2);
    EXPECT_EQ(count.list, QStringList { QString() });
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 4, empties(1)).list.value(0), QStringLiteral("20"));

    TqcomGeneralHelper none;
    call(none, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("iUrgEDPNo") });
    call(none, QStringLiteral("UrgDnpy"), 0, { QStringLiteral("iUrgEDPNo = 99") });
    EXPECT_EQ(call(none, QStringLiteral("UrgDnpy"), 5, { QString() }).ret, 0);
    const Result eof = call(none, QStringLiteral("UrgDnpy"), 3, empties(1));
    EXPECT_EQ(eof.ret, -1);
    EXPECT_EQ(eof.error, kEof);

    // A work-table count without select list or condition.
    TqcomGeneralHelper all;
    EXPECT_EQ(call(all, QStringLiteral("UrgDnpy"), 5, { QString() }).ret, 4);
}

TEST_F(RowServerTest, KeysetNavigationOverAFromText)
{
    const QString base = QStringLiteral("\t\tUrgDnpy AS UD  WHERE (UD.iUrgEDPNo IS NOT NULL) ");
    TqcomGeneralHelper h;
    // Count: "count(*)" (6), then 132 over the slip condition.
    ASSERT_EQ(call(h, base, 6, { QStringLiteral("count(*)") }).ret, 0);
    const Result count = call(h, base, 132, empties(1));
    EXPECT_EQ(count.ret, 0);
    EXPECT_EQ(count.list, QStringList { QStringLiteral("4") });

    const QStringList keys = { QStringLiteral("top 1 UD.iUrgEDPNo"), QStringLiteral("UD.cUrgDnpyNo"),
        QStringLiteral("UD.iUrgDnpyDay") };
    auto next = [&](int edp, const QString &no, int day) {
        const QString text = base
            + QStringLiteral("AND (UD.iUrgDnpyDay >= %1 or UD.cUrgDnpyNo >= '%2' or UD.iUrgEDPNo >= %3) ")
                  .arg(day)
                  .arg(no)
                  .arg(edp)
            + QStringLiteral("AND (UD.iUrgDnpyDay <> %1 or UD.cUrgDnpyNo <> '%2' or UD.iUrgEDPNo <> %3) ")
                  .arg(day)
                  .arg(no)
                  .arg(edp)
            + QStringLiteral("AND (UD.iUrgDnpyDay > %1 or (UD.iUrgDnpyDay = %1 and UD.cUrgDnpyNo > '%2') or "
                             "(UD.iUrgDnpyDay = %1 and UD.cUrgDnpyNo = '%2' and UD.iUrgEDPNo > %3)) ")
                  .arg(day)
                  .arg(no)
                  .arg(edp)
            + QStringLiteral(" ORDER BY UD.iUrgDnpyDay, UD.cUrgDnpyNo, UD.iUrgEDPNo ");
        EXPECT_EQ(call(h, text, 6, keys).ret, 0);
        return call(h, text, 132, empties(3));
    };
    // Date order: 40 (0101) -> 10 -> 20 -> 30 (same date and number, told apart by EDP) -> end.
    Result r = next(40, QStringLiteral("B001"), 20240101);
    EXPECT_EQ(
        r.list, (QStringList { QStringLiteral("10"), QStringLiteral("A001"), QStringLiteral("20240105") }));
    r = next(10, QStringLiteral("A001"), 20240105);
    EXPECT_EQ(r.list.value(0), QStringLiteral("20"));
    r = next(20, QStringLiteral("A002"), 20240105);
    EXPECT_EQ(r.list.value(0), QStringLiteral("30"));
    r = next(30, QStringLiteral("A002"), 20240105);
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.error, kEof);

    // Last: the same text twice gives the same row twice (6 starts a new reading).
    const QString last
        = base + QStringLiteral(" ORDER BY UD.iUrgDnpyDay DESC, UD.cUrgDnpyNo DESC, UD.iUrgEDPNo DESC ");
    for (int i = 0; i < 2; ++i) {
        call(h, last, 6, keys);
        EXPECT_EQ(call(h, last, 132, empties(3)).list.value(0), QStringLiteral("30"));
    }
    EXPECT_TRUE(h.general()->lastStatement().endsWith(QStringLiteral("LIMIT 1")))
        << h.general()->lastStatement().toStdString();

    // ReadDnpyKey: 136 over the condition and the key.
    const QString key = base + QStringLiteral("AND (UD.iUrgEDPNo = 20) ");
    call(h, key, 6,
        { QStringLiteral("UD.iUrgEDPNo"), QStringLiteral("UD.cUrgDnpyNo"),
            QStringLiteral("UD.iUrgDnpyDay") });
    EXPECT_EQ(call(h, key, 136, empties(3)).list.value(0), QStringLiteral("20"));
}

TEST_F(RowServerTest, FunctionQueryWithJoinsAndTsqlForms)
{
    // 134 then 388, then 132 for the next rows; (nolock) and isnull translated.
    const QString from
        = QStringLiteral("UrgDnpy UrgDnpy (nolock) \r\n left join Kmk with (nolock) on Kmk.iKetaSu = "
                         "UrgDnpy.iUrgEDPNo / 10 \r\nwhere UrgDnpy.iUrgEDPNo <> 40 \r\norder by "
                         "UrgDnpy.iUrgEDPNo asc \r\n");
    TqcomGeneralHelper h;
    ASSERT_EQ(call(h, from, 134,
                  { QStringLiteral("UrgDnpy.iUrgEDPNo"), QStringLiteral("isnull(UrgDnpy.cTkskNm, '(なし)')"),
                      QStringLiteral("isnull(Kmk.cKmkNm, '')") })
                  .ret,
        0);
    const Result first = call(h, from, 388, empties(3));
    ASSERT_EQ(first.ret, 0) << first.error.toStdString();
    EXPECT_EQ(first.list, (QStringList { QStringLiteral("10"), QStringLiteral("山田商店"), QString() }));
    EXPECT_EQ(call(h, from, 132, empties(3)).list,
        (QStringList { QStringLiteral("20"), QStringLiteral("(なし)"), QString() }));
    EXPECT_EQ(call(h, from, 132, empties(3)).list.value(0), QStringLiteral("30"));
    EXPECT_EQ(call(h, from, 132, empties(3)).error, kEof);

    // 131: a table with its own lowercase where.
    TqcomGeneralHelper k;
    call(k, QStringLiteral("Kmk where iKmkCd = 20013"), 6, { QStringLiteral("iKetaSu") });
    EXPECT_EQ(call(k, QStringLiteral("Kmk where iKmkCd = 20013"), 131, empties(1)).list,
        QStringList { QStringLiteral("12") });
}

TEST_F(RowServerTest, ConditionsMergeIntoAFromTextKeepingItsMeaning)
{
    // The text's own WHERE holds an OR: the added conditions must not bind to one side of it.
    const QString from
        = QStringLiteral("UrgDnpy u where u.iUrgEDPNo = 10 or u.iUrgEDPNo = 30 order by u.iUrgEDPNo");
    TqcomGeneralHelper h;
    call(h, from, 6, { QStringLiteral("u.iUrgEDPNo") });
    call(h, from, 0, { QStringLiteral("u.cUrgDnpyNo = 'A002'") });
    EXPECT_EQ(readAll(h, from, 132, 1), QStringList { QStringLiteral("30") });

    const QString noWhere = QStringLiteral("UrgDnpy u");
    TqcomGeneralHelper g;
    call(g, noWhere, 134, { QStringLiteral("u.iUrgEDPNo") });
    call(g, noWhere, 0, { QStringLiteral("u.iUrgDnpyDay = 20240105") });
    call(g, noWhere, 2, { QStringLiteral("u.iUrgEDPNo desc") });
    EXPECT_EQ(readAll(g, noWhere, 132, 1),
        (QStringList { QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("10") }));
}

TEST_F(RowServerTest, CrossDatabaseNames)
{
    QSqlDatabase manage = TDbRegistry::instance().open(QStringLiteral("FrontMng"), nullptr);
    ASSERT_TRUE(exec(manage, QStringLiteral("DELETE FROM KshKnr")));
    ASSERT_TRUE(exec(
        manage, QStringLiteral("INSERT INTO KshKnr VALUES (1, '本社', 'Comp01'), (2, '支社', 'Comp02')")));
    company(QStringLiteral("Comp02"));
    ASSERT_TRUE(exec(TDbRegistry::instance().open(QStringLiteral("Comp02"), nullptr),
        QStringLiteral("UPDATE JshInfo SET cJshInfoNChr8 = 'D2'")));
    DbLogin login;
    login.database = QStringLiteral("Comp01");
    TDbRegistry::instance().setLogin(login);

    // GetDataName: management name + "..KshKnr", 6, 0, 3.
    TqcomGeneralHelper h;
    call(h, QStringLiteral("FrontMng..KshKnr"), 6, { QStringLiteral("cDataNm") });
    call(h, QStringLiteral("FrontMng..KshKnr"), 0, { QStringLiteral("cDbNm='Comp01'") });
    EXPECT_EQ(call(h, QStringLiteral("FrontMng..KshKnr"), 3, empties(1)).list,
        QStringList { QStringLiteral("本社") });

    // ReadCmpDbList: the other databases, then each one's JshInfo, attached on demand.
    const QString others = QStringLiteral("FrontMng..KshKnr WHERE cDbNm <> 'Comp01'");
    TqcomGeneralHelper l;
    call(l, others, 6, { QStringLiteral("COUNT(*)") });
    EXPECT_EQ(call(l, others, 132, empties(1)).list, QStringList { QStringLiteral("1") });
    call(l, others, 6, { QStringLiteral("cDbNm") });
    const QString name = call(l, others, 132, empties(1)).list.value(0);
    EXPECT_EQ(name, QStringLiteral("Comp02"));
    TqcomGeneralHelper d;
    call(d, name + QStringLiteral("..JshInfo"), 6, { QStringLiteral("cJshInfoNChr8") });
    EXPECT_EQ(call(d, name + QStringLiteral("..JshInfo"), 132, empties(1)).list,
        QStringList { QStringLiteral("D2") });

    // The own database named the long way.
    TqcomGeneralHelper own;
    call(own, QStringLiteral("Comp01..Kmk"), 6, { QStringLiteral("count(*)") });
    EXPECT_EQ(
        call(own, QStringLiteral("Comp01..Kmk"), 3, empties(1)).list, QStringList { QStringLiteral("2") });
}

TEST_F(RowServerTest, FailuresAreNeverReportedAsEndOfRows)
{
    struct Case {
        const char *name;
        QString table;
        long sub;
        QStringList columns;
        const char *errorStart;
        const char *reason = nullptr; // a part of the error text
    };
    const Case cases[] = {
        { "unknown table", QStringLiteral("NoSuchTable"), 4, { QStringLiteral("x") }, "[SQLEXCEPT]" },
        { "table name with injection", QStringLiteral("UrgDnpy;DROP TABLE Kmk"), 4, { QStringLiteral("x") },
            "[SQLEXCEPT]", "「;」" },
        { "stacked statement after a comment", QStringLiteral("UrgDnpy /* ; */ ; DELETE FROM Kmk"), 4,
            { QStringLiteral("x") }, "[SQLEXCEPT]", "「;」" },
        { "unknown column", QStringLiteral("UrgDnpy"), 4, { QStringLiteral("nope") }, "[SQLEXCEPT]" },
        { "syntax error in FROM text", QStringLiteral("UrgDnpy where where"), 132, { QStringLiteral("1") },
            "[SQLEXCEPT]" },
        { "unknown database", QStringLiteral("NoDb..KshKnr"), 4, { QStringLiteral("1") }, "[SQLEXCEPT]" },
        { "unknown step", QStringLiteral("UrgDnpy"), 7, { QStringLiteral("x") }, "[INTERNAL]" },
        { "step out of range", QStringLiteral("UrgDnpy"), 4096, { QStringLiteral("x") }, "[INTERNAL]" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TqcomGeneralHelper h;
        call(h, c.table, 6, c.columns);
        const Result r = call(h, c.table, c.sub, { QStringLiteral("old") });
        EXPECT_EQ(r.ret, -1);
        EXPECT_TRUE(r.error.startsWith(QLatin1StringView(c.errorStart))) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains(QLatin1StringView("not an error"))) << r.error.toStdString();
        if (c.reason) {
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << r.error.toStdString();
        }
        EXPECT_FALSE(TqcomGeneral::IsReadEof(r.error));
    }
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Kmk")).toInt(), 2);

    TqcomGeneralHelper h;
    QStringList list { QString() };
    QString error;
    EXPECT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 1, 4, &list, 1, error), -1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("[INTERNAL]")));

    // After a failure the helper recovers with a corrected step.
    call(h, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("nope") });
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 4, empties(1)).ret, -1);
    call(h, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("iUrgEDPNo") });
    EXPECT_EQ(call(h, QStringLiteral("UrgDnpy"), 3, empties(1)).ret, 0);
}

TEST_F(RowServerTest, ListMarshalling)
{
    TqcomGeneralHelper h;
    call(h, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("iUrgEDPNo"), QStringLiteral("cUrgDnpyNo") });
    call(h, QStringLiteral("UrgDnpy"), 2, { QStringLiteral("iUrgEDPNo") });

    // A count above the list's length marshals only the list.
    QStringList one { QStringLiteral("x") };
    QString error = QStringLiteral("previous text");
    EXPECT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 3, &one, 5, error), 0);
    EXPECT_EQ(one, QStringList { QStringLiteral("10") });
    EXPECT_EQ(error, QString()) << "the error text is replaced by the server's";

    // A smaller count leaves the later entries untouched.
    QStringList three { QString(), QString(), QStringLiteral("keep") };
    EXPECT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 4, &three, 1, error), 0);
    EXPECT_EQ(three, (QStringList { QStringLiteral("20"), QString(), QStringLiteral("keep") }));

    // A returned row shorter than the count replaces only what it holds (value slots past the columns).
    QStringList wide { QString(), QString(), QStringLiteral("slot"), QStringLiteral("slot") };
    EXPECT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 4, &wide, 4, error), 0);
    EXPECT_EQ(wide,
        (QStringList {
            QStringLiteral("30"), QStringLiteral("A002"), QStringLiteral("slot"), QStringLiteral("slot") }));

    // An empty list sends nothing and changes nothing.
    QStringList none;
    EXPECT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 4, &none, 3, error), 0);
    EXPECT_TRUE(none.isEmpty());

    // The pointer overload with a null error text and a null list.
    EXPECT_EQ(
        h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 4, nullptr, 0, static_cast<QString *>(nullptr)), -1);
}

TEST_F(RowServerTest, BoundValuesForNewCode)
{
    TqcomGeneralHelper h;
    QStringList cols { QStringLiteral("iUrgEDPNo") };
    QString error;
    h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 6, &cols, 1, error);
    QStringList conds { QStringLiteral("cTkskNm = ?"), QStringLiteral("iUrgDnpyDay = ?") };
    ASSERT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 0, &conds, 2,
                  QVariantList { QStringLiteral("O'Brien"), 20240105 }, error),
        0);
    QStringList row { QString() };
    ASSERT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 4, &row, 1, error), 0) << error.toStdString();
    EXPECT_EQ(row, QStringList { QStringLiteral("30") });

    // Values of a FROM text and of conditions merged into it keep their places.
    const QString from
        = QStringLiteral("UrgDnpy u where u.iUrgDnpyDay = ? and u.cUrgDnpyNo <> ? order by u.iUrgEDPNo");
    TqcomGeneralHelper g;
    QStringList gc { QStringLiteral("u.iUrgEDPNo") };
    g.DoProcAlter(from, 0, 6, &gc, 1, QVariantList { 20240105, QStringLiteral("A001") }, error);
    QStringList gw { QStringLiteral("u.iUrgEDPNo > ?") };
    g.DoProcAlter(from, 0, 0, &gw, 1, QVariantList { 25 }, error);
    QStringList r { QString() };
    ASSERT_EQ(g.DoProcAlter(from, 0, 132, &r, 1, error), 0) << error.toStdString();
    EXPECT_EQ(r, QStringList { QStringLiteral("30") });
    EXPECT_EQ(g.DoProcAlter(from, 0, 132, &r, 1, error), -1);
    // A placeholder without its value is refused, not read as NULL.
    TqcomGeneralHelper unbound;
    QStringList uc { QStringLiteral("u.iUrgEDPNo") };
    unbound.DoProcAlter(from, 0, 6, &uc, 1, error);
    EXPECT_EQ(unbound.DoProcAlter(from, 0, 132, &r, 1, error), -1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("[INTERNAL]"))) << error.toStdString();
    QStringList count { QString() };
    EXPECT_EQ(unbound.DoProcAlter(from, 0, 5, &count, 1, error), -1);

    // Other values for the same text: a new reading.
    ASSERT_EQ(g.DoProcAlter(from, 0, 132, &r, 1, QVariantList { 20240101, QStringLiteral("x") }, error), 0)
        << error.toStdString();
    EXPECT_EQ(r, QStringList { QStringLiteral("40") });
    g.DoProcAlter(from, 0, 0, &gw, 1, QVariantList { 45 }, error);
    EXPECT_EQ(g.DoProcAlter(from, 0, 132, &r, 1, error), -1);
    EXPECT_EQ(error, kEof);
}

// Bound values select the same rows whether the reading runs inside a
// transaction or outside one (on the server: a statement of its own
// connection, or a cursor of the server, whose values go in as the driver's
// literals), and nothing stays open on the server once its rows are read or
// its helper is gone: no cursor, no statement of another session running.
TEST_F(RowServerTest, BoundValuesReadTheSameInsideAndOutsideATransaction)
{
    struct Case {
        const char *name;
        QString condition;
        QVariantList values;
        QStringList rows;
    };
    // clang-format off
    const Case cases[] = {
        { "quote", QStringLiteral("cTkskNm = ?"), { QStringLiteral("O'Brien") }, { QStringLiteral("30") } },
        { "backslash and quotes", QStringLiteral("cTkskNm = ? or cTkskNm = ?"),
          { QStringLiteral("a\\'b"), QStringLiteral("'); DROP TABLE UrgDnpy; --") }, {} },
        { "empty text", QStringLiteral("coalesce(cTkskNm, '') = ?"), { QString("") },
          { QStringLiteral("20"), QStringLiteral("40") } },
        { "null", QStringLiteral("cTkskNm = ?"), { QVariant(QString()) }, {} },
        { "kanji pattern", QStringLiteral("cTkskNm like ?"), { QStringLiteral("山田%") }, { QStringLiteral("10") } },
        { "amount", QStringLiteral("mTtlKngk = ?"), { 12.5 }, { QStringLiteral("20") } },
        { "integer and text", QStringLiteral("iUrgDnpyDay = ? and cUrgDnpyNo = ?"),
          { 20240105, QStringLiteral("A002") }, { QStringLiteral("20"), QStringLiteral("30") } },
    };
    // clang-format on
    auto openCursors = [&] {
        return fdktest::OnServer()
            ? scalar(db,
                  QStringLiteral("SELECT (SELECT count(*) FROM pg_cursors) + (SELECT count(*) FROM "
                                 "pg_stat_activity WHERE datname = current_database() AND pid <> "
                                 "pg_backend_pid() AND coalesce(state, 'idle') <> 'idle')"))
                  .toInt()
            : 0;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool inTransaction : { false, true }) {
            SCOPED_TRACE(inTransaction ? "in a transaction" : "outside");
            std::optional<DbTransaction> tx;
            if (inTransaction)
                tx.emplace(db, DbTransaction::ReadSnapshot);
            TqcomGeneralHelper h;
            QString error;
            QStringList cols { QStringLiteral("iUrgEDPNo") }, order { QStringLiteral("iUrgEDPNo") };
            QStringList conds { c.condition };
            ASSERT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 6, &cols, 1, error), 0);
            ASSERT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 2, &order, 1, error), 0);
            ASSERT_EQ(h.DoProcAlter(QStringLiteral("UrgDnpy"), 0, 0, &conds, 1, c.values, error), 0);
            EXPECT_EQ(readAll(h, QStringLiteral("UrgDnpy"), 4, 1), c.rows);
            EXPECT_EQ(openCursors(), 0);
        }
    }
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt(), 4);

    // A reading left half-way lets go when its helper goes.
    {
        TqcomGeneralHelper h;
        ASSERT_EQ(call(h, QStringLiteral("UrgDnpy"), 8, empties(1)).ret, 0);
    }
    EXPECT_EQ(openCursors(), 0);
}

// A look-up of a text read before reads the table as it is now: after its
// work table was made again with other columns, and after the connection
// was closed and opened again.
TEST_F(RowServerTest, LookUpOfATextReadBeforeReadsTheTableAsItIsNow)
{
    auto lookUp = [](const QString &table) {
        TqcomGeneralHelper h;
        QStringList row = empties(2);
        QString error;
        return h.DoProcAlter(table, 0, 3, &row, 2, error) == 0 ? row.join(u'|') : error;
    };
    TTmpMgr tmp(db);
    QString name, error;
    ASSERT_TRUE(tmp.GetTmpTblNm(name, error)) << error.toStdString();
    ASSERT_TRUE(tmp.CreateTmpTbl(name, QStringLiteral("[a] [int]"), error)) << error.toStdString();
    ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO %1 (a) VALUES (1)").arg(name)));
    EXPECT_EQ(lookUp(name), QStringLiteral("1|"));
    ASSERT_TRUE(tmp.DeleteTmpTbl(name, error)) << error.toStdString();
    ASSERT_TRUE(tmp.CreateTmpTbl(name, QStringLiteral("[a] [varchar](10), [b] [int]"), error))
        << error.toStdString();
    ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO %1 (a, b) VALUES ('x', 2)").arg(name)));
    EXPECT_EQ(lookUp(name), QStringLiteral("x|2"));
    ASSERT_TRUE(tmp.DeleteTmpTbl(name, error)) << error.toStdString();

    const QString slip = QStringLiteral("UrgDnpy");
    EXPECT_EQ(lookUp(slip).section(u'|', 0, 0), QStringLiteral("10"));
    db = QSqlDatabase();
    TDbRegistry::instance().close(QStringLiteral("Comp01"));
    db = company();
    EXPECT_EQ(lookUp(slip).section(u'|', 0, 0), QStringLiteral("10"));
}

// A look-up kept prepared reads the table as it is now after another
// connection changed it: made again with more or fewer columns, a column
// added, a column's type changed; outside a transaction and in the first
// statements of one, which goes on afterwards (the server would fail the
// kept statement once and end the transaction with it).
TEST_F(RowServerTest, LookUpReadsATableAnotherConnectionChanged)
{
    auto lookUpWith = [](TqcomGeneralHelper &h) {
        QStringList row = empties(4);
        QString error;
        return h.DoProcAlter(QStringLiteral("Shared"), 0, 3, &row, 4, error) == 0 ? row.join(u'|') : error;
    };
    auto lookUp = [&] {
        TqcomGeneralHelper h;
        return lookUpWith(h);
    };
    QSqlDatabase other = OpenObserver(QStringLiteral("other"), QStringLiteral("Comp01"));
    ASSERT_TRUE(other.isOpen());
    struct Case {
        const char *name;
        QStringList steps; // run by the other connection
        QString row;
    };
    const Case cases[] = {
        { "made again with more columns",
            { QStringLiteral("DROP TABLE Shared"),
                QStringLiteral("CREATE TABLE Shared (a VARCHAR(10), b INTEGER)"),
                QStringLiteral("INSERT INTO Shared (a, b) VALUES ('x', 2)") },
            QStringLiteral("x|2||") },
        { "a column added",
            { QStringLiteral("ALTER TABLE Shared ADD COLUMN c INTEGER"),
                QStringLiteral("UPDATE Shared SET c = 3") },
            QStringLiteral("x|2|3|") },
        { "made again with fewer columns",
            { QStringLiteral("DROP TABLE Shared"), QStringLiteral("CREATE TABLE Shared (a INTEGER)"),
                QStringLiteral("INSERT INTO Shared (a) VALUES (5)") },
            QStringLiteral("5|||") },
        { "a column's type changed",
            { QStringLiteral("DROP TABLE Shared"), QStringLiteral("CREATE TABLE Shared (a VARCHAR(10))"),
                QStringLiteral("INSERT INTO Shared (a) VALUES ('y')") },
            QStringLiteral("y|||") },
    };
    for (const bool inTransaction : { false, true }) {
        SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
        ASSERT_TRUE(exec(db, QStringLiteral("DROP TABLE IF EXISTS Shared")));
        ASSERT_TRUE(exec(db, QStringLiteral("CREATE TABLE Shared (a INTEGER)")));
        ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO Shared (a) VALUES (1)")));
        EXPECT_EQ(lookUp(), QStringLiteral("1|||"));
        // One reading that keeps its own statement over every change.
        TqcomGeneralHelper held;
        EXPECT_EQ(lookUpWith(held), QStringLiteral("1|||"));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(lookUp(), lookUp()); // kept prepared
            EXPECT_EQ(lookUpWith(held), lookUp());
            for (const QString &step : c.steps)
                ASSERT_TRUE(exec(other, step)) << step.toStdString();
            if (!inTransaction) {
                EXPECT_EQ(lookUpWith(held), c.row);
                EXPECT_EQ(lookUp(), c.row);
                continue;
            }
            DbTransaction t(db);
            ASSERT_TRUE(t.isActive()) << t.errorText().toStdString();
            EXPECT_EQ(lookUpWith(held), c.row);
            EXPECT_EQ(lookUp(), c.row);
            EXPECT_EQ(lookUp(), c.row);
            EXPECT_TRUE(exec(db, QStringLiteral("UPDATE Shared SET a = a"))) << "the transaction goes on";
            EXPECT_TRUE(t.commit()) << t.errorText().toStdString();
        }
    }
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

TEST_F(RowServerTest, HelpersKeepTheirOwnReadings)
{
    TqcomGeneralHelper a, b;
    call(a, QStringLiteral("UrgDnpy"), 6, { QStringLiteral("iUrgEDPNo") });
    call(a, QStringLiteral("UrgDnpy"), 2, { QStringLiteral("iUrgEDPNo") });
    call(b, QStringLiteral("Kmk"), 6, { QStringLiteral("iKmkCd") });
    call(b, QStringLiteral("Kmk"), 2, { QStringLiteral("iKmkCd desc") });
    EXPECT_EQ(call(a, QStringLiteral("UrgDnpy"), 4, empties(1)).list.value(0), QStringLiteral("10"));
    EXPECT_EQ(call(b, QStringLiteral("Kmk"), 4, empties(1)).list.value(0), QStringLiteral("20013"));
    EXPECT_EQ(call(a, QStringLiteral("UrgDnpy"), 4, empties(1)).list.value(0), QStringLiteral("20"));
    EXPECT_EQ(call(b, QStringLiteral("Kmk"), 4, empties(1)).list.value(0), QStringLiteral("2022"));
}

// The paged cursors: 6, 2, 5 at open; then per page 8, 13 n, 12 and 9.
// A reader that has read its last row holds no statement open: an open one
// would keep the connection's view of the management database from before
// another connection wrote it, and the connection's own write would fail.
TEST_F(RowServerTest, ReaderAtItsLastRowLeavesTheConnectionFreeToWrite)
{
    struct Case {
        const char *name;
        QString table;
        int reads; // step 3 once, then step 4
    };
    const Case cases[] = {
        { "one-row look-up", QStringLiteral("JshInfo"), 1 },
        { "every row read, no read past the end", QStringLiteral("UrgDnpy"), 4 },
    };
    const QString manage = TDbRegistry::instance().manageDbName();
    QSqlDatabase other = OpenDb(manage);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TqcomGeneralHelper h;
        for (int i = 0; i < c.reads; ++i)
            ASSERT_EQ(call(h, c.table, i == 0 ? 3 : 4, empties(1)).ret, 0);
        // This connection reads the company list, another one changes it.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM %1.KshKnr").arg(manage)).toInt(), 2);
        ASSERT_TRUE(exec(
            other, QStringLiteral("UPDATE KshKnr SET cDataNm = 'other%1' WHERE iKshKnrCd = 1").arg(++n)));
        QString error;
        EXPECT_TRUE(fdktest::RunSql(db,
            QStringLiteral("UPDATE %1.KshKnr SET cDataNm = 'own%2' WHERE iKshKnrCd = 1").arg(manage).arg(n),
            {}, &error))
            << error.toStdString();
    }
}

class CursorTest : public RowServerTest
{
protected:
    void SetUp() override
    {
        RowServerTest::SetUp();
        QString error;
        TTmpMgr tmp(db);
        ASSERT_TRUE(tmp.GetTmpTblNm(table, error));
        ASSERT_TRUE(tmp.CreateTmpTbl(table,
            QStringLiteral("[iTkskEDPNo] [int] NOT NULL, [cTkskCd] [char](13) NOT NULL DEFAULT (''), "
                           "[mZnSkyYn] [money] NOT NULL DEFAULT (0)"),
            error))
            << error.toStdString();
        QSqlQuery q(db);
        // "T" and six digits, written in the subset both engines know.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO %2 SELECT i, 'T' || substr(CAST(1000000 + %3 - i AS TEXT), 2), i * 10.5 "
            "FROM n")
                               .arg(kRows - 1)
                               .arg(table)
                               .arg(kRows)))
            << q.lastError().text().toStdString();
    }

    // Row r in cTkskCd order: customer number kRows-1-r.
    QStringList expected(int r)
    {
        const int i = kRows - 1 - r;
        return { QStringLiteral("T%1").arg(kRows - i, 6, 10, QLatin1Char('0')), moneyOf(i * 10.5) };
    }
    static QString moneyOf(double v)
    {
        QString s = QString::number(v, 'f', 4);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        return s;
    }

    static constexpr int kRows = 3000;
    QString table;
};

TEST_F(CursorTest, PositionsAnywhereAndWalksOn)
{
    TqcomGeneralHelper h;
    ASSERT_EQ(call(h, table, 6, { QStringLiteral("cTkskCd"), QStringLiteral("mZnSkyYn") }).ret, 0);
    ASSERT_EQ(call(h, table, 2, { QStringLiteral("cTkskCd") }).ret, 0);
    ASSERT_EQ(call(h, table, 5, { QString() }).ret, kRows);

    // A page read: 8, then 13 and 12 when the page does not start at row 0, then 9 per row.
    auto readPage = [&](int first, int count) {
        QStringList rows;
        Result r = call(h, table, 8, empties(3));
        EXPECT_EQ(r.ret, 0);
        if (first > 0) {
            const Result pos = call(h, table, 13, { QString::number(first) });
            EXPECT_EQ(pos.ret, 0);
            EXPECT_EQ(pos.list, QStringList { QString::number(first) });
            r = call(h, table, 12, empties(3));
        }
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(r.ret, 0) << "row " << first + i;
            rows << r.list.mid(0, 2).join(u'|');
            EXPECT_EQ(r.list.value(2), QString()) << "value slot past the columns stays as it was";
            if (i + 1 < count)
                r = call(h, table, 9, empties(3));
        }
        return rows;
    };
    // Forward, back to the start, to the end, then back a window and a page.
    for (const auto &[first, count] : { std::pair { 990, 500 }, std::pair { 1490, 480 }, std::pair { 0, 30 },
             std::pair { 2970, 30 }, std::pair { 1470, 500 }, std::pair { 990, 480 } }) {
        SCOPED_TRACE(first);
        const QStringList rows = readPage(first, count);
        ASSERT_EQ(rows.size(), count);
        EXPECT_EQ(rows.first(), expected(first).join(u'|'));
        EXPECT_EQ(rows.last(), expected(first + count - 1).join(u'|'));
    }

    // Past the last row: the end of rows; and 9 at the last row too.
    EXPECT_EQ(call(h, table, 13, { QString::number(kRows) }).error, kEof);
    ASSERT_EQ(call(h, table, 13, { QString::number(kRows - 1) }).ret, 0);
    EXPECT_EQ(call(h, table, 9, empties(2)).error, kEof);
    EXPECT_TRUE(call(h, table, 13, { QStringLiteral("-1") }).error.startsWith(QStringLiteral("[INTERNAL]")));
    EXPECT_TRUE(call(h, table, 13, { QStringLiteral("abc") }).error.startsWith(QStringLiteral("[INTERNAL]")));
}

TEST_F(CursorTest, ColumnsQualifiedByTheWorkTableName)
{
    // The billing marks: order and column named "<work table>.column".
    TqcomGeneralHelper h;
    ASSERT_EQ(call(h, table, 2, { table + QStringLiteral(".cTkskCd") }).ret, 0);
    ASSERT_EQ(call(h, table, 6, { table + QStringLiteral(".iTkskEDPNo") }).ret, 0);
    EXPECT_EQ(call(h, table, 4, empties(1)).list, QStringList { QString::number(kRows - 1) });
}

TEST_F(CursorTest, RowNumbersStayAsTheyWereWhenTheCursorOpened)
{
    TqcomGeneralHelper h;
    call(h, table, 6, { QStringLiteral("iTkskEDPNo") });
    call(h, table, 2, { QStringLiteral("iTkskEDPNo") });
    ASSERT_EQ(call(h, table, 8, empties(1)).list, QStringList { QStringLiteral("0") });
    // The same connection writes meanwhile (a row before row 100 in this order).
    ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO %1 (iTkskEDPNo) VALUES (-1)").arg(table)));
    ASSERT_EQ(call(h, table, 13, { QStringLiteral("100") }).ret, 0);
    EXPECT_EQ(call(h, table, 12, empties(1)).list, QStringList { QStringLiteral("100") });
    EXPECT_EQ(call(h, table, 13, { QString::number(kRows) }).error, kEof);
    // A new reading sees the row.
    call(h, table, 6, { QStringLiteral("iTkskEDPNo") });
    EXPECT_EQ(call(h, table, 8, empties(1)).list, QStringList { QStringLiteral("-1") });
}

TEST_F(CursorTest, OpenReadingDoesNotBlockDroppingAWorkTable)
{
    // A reader stops half-way (a look-up that read one row, a cursor on its
    // first page); another table is dropped; the reader goes on where it stood.
    struct Case {
        const char *name;
        long first, next;
        int jump; // a row to move to with 13 after the drop, or -1
    };
    const Case cases[] = {
        { "row by row", 4, 4, -1 },
        { "cursor", 8, 9, -1 },
        { "cursor moved on", 8, 9, 2000 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TqcomGeneralHelper h;
        call(h, table, 6, { QStringLiteral("iTkskEDPNo") });
        call(h, table, 2, { QStringLiteral("iTkskEDPNo") });
        ASSERT_EQ(call(h, table, c.first, empties(1)).list, QStringList { QStringLiteral("0") });

        TTmpMgr tmp(db);
        QString other, error;
        ASSERT_TRUE(tmp.GetTmpTblNm(other, error));
        ASSERT_TRUE(tmp.CreateTmpTbl(other, QStringLiteral("[x] [int]"), error)) << error.toStdString();
        EXPECT_TRUE(tmp.DeleteTmpTbl(other, error)) << error.toStdString();

        int at = 0;
        if (c.jump >= 0) {
            ASSERT_EQ(call(h, table, 13, { QString::number(c.jump) }).ret, 0);
            EXPECT_EQ(call(h, table, 12, empties(1)).list, QStringList { QString::number(c.jump) });
            at = c.jump;
        }
        EXPECT_EQ(call(h, table, c.next, empties(1)).list, QStringList { QString::number(at + 1) });
        int rows = at + 2;
        while (call(h, table, c.next, empties(1)).ret == 0)
            ++rows;
        EXPECT_EQ(rows, kRows);
    }
}

// Readings of a table of their own, iNo 1 ... n and cNm "r<iNo>", sorted
// (so that on SQLite too a reading holds the rows as they were: one in key
// order walks the table itself).
class OpenReadingTest : public RowServerTest
{
protected:
    QString makeRows(int n)
    {
        const QString table = QStringLiteral("RdRows%1").arg(++m_tables);
        EXPECT_TRUE(exec(db,
            QStringLiteral("CREATE TABLE %1 (iNo INTEGER PRIMARY KEY, cNm VARCHAR(20) NOT NULL DEFAULT '')")
                .arg(table)));
        EXPECT_TRUE(exec(db,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO %2 SELECT i, 'r' || i FROM n")
                .arg(n)
                .arg(table)));
        return table;
    }
    static void open(TqcomGeneralHelper &h, const QString &table)
    {
        call(h, table, 6, { QStringLiteral("iNo"), QStringLiteral("cNm") });
        call(h, table, 2, { QStringLiteral("iNo + 0") });
    }
    static QString row(int i) { return QStringLiteral("%1|r%1").arg(i); }
    // Nothing of a reading holds the table: the connection drops it at once.
    void expectDroppable(const QString &table)
    {
        QString error;
        EXPECT_TRUE(fdktest::RunSql(db, QStringLiteral("DROP TABLE %1").arg(table), {}, &error))
            << error.toStdString();
    }

    struct Steps {
        const char *name;
        long first, next;
    };
    static constexpr Steps kSteps[] = { { "row by row", 4, 4 }, { "cursor", 8, 9 } };

private:
    int m_tables = 0;
};

TEST_F(OpenReadingTest, ConnectionWritesAndEndsItsTransactionsWhileAReadingIsOpen)
{
    constexpr int kRows = 3000;
    for (const Steps &c : kSteps) {
        SCOPED_TRACE(c.name);
        const QString table = makeRows(kRows);
        TqcomGeneralHelper h;
        open(h, table);
        ASSERT_EQ(call(h, table, c.first, empties(2)).list.join(u'|'), row(1));

        // Writes of their own, each saved at once.
        ASSERT_TRUE(exec(db, QStringLiteral("UPDATE %1 SET cNm = 'changed' WHERE iNo = 2000").arg(table)));
        ASSERT_TRUE(exec(db, QStringLiteral("DELETE FROM %1 WHERE iNo = 2500").arg(table)));
        ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO %1 VALUES (%2, 'new')").arg(table).arg(kRows + 1)));
        EXPECT_FALSE(DbBackend::of(db).inTransaction(db));
        // The caller's own transactions are outermost ones, rolled back or committed as they say.
        {
            DbTransaction t(db);
            ASSERT_TRUE(t.isActive()) << t.errorText().toStdString();
            EXPECT_FALSE(t.isNested());
            ASSERT_TRUE(exec(db, QStringLiteral("UPDATE %1 SET cNm = 'rolled back' WHERE iNo = 1").arg(table)));
            t.rollback();
        }
        {
            DbTransaction t(db);
            ASSERT_TRUE(t.isActive()) << t.errorText().toStdString();
            EXPECT_FALSE(t.isNested());
            ASSERT_TRUE(exec(db, QStringLiteral("UPDATE %1 SET cNm = 'committed' WHERE iNo = 3").arg(table)));
            ASSERT_TRUE(t.commit()) << t.errorText().toStdString();
        }
        EXPECT_FALSE(DbBackend::of(db).inTransaction(db));
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT cNm FROM %1 WHERE iNo = 1").arg(table)).toString(), "r1");
        EXPECT_EQ(
            scalar(db, QStringLiteral("SELECT cNm FROM %1 WHERE iNo = 3").arg(table)).toString(), "committed");

        // The reading goes on over the rows as they were at its opening.
        const QStringList rest = readAll(h, table, c.next, 2);
        ASSERT_EQ(rest.size(), kRows - 1);
        EXPECT_EQ(rest.first(), row(2));
        EXPECT_EQ(rest.at(1), row(3));
        EXPECT_EQ(rest.at(1998), row(2000));
        EXPECT_EQ(rest.at(2498), row(2500));
        EXPECT_EQ(rest.last(), row(kRows));
        expectDroppable(table);
    }
}

TEST_F(OpenReadingTest, ReadingsOpenAtOnceKeepTheRowsOfTheirOwnOpening)
{
    constexpr int kRows = 2000;
    constexpr int kReadings = 7;
    const QString table = makeRows(kRows);
    struct Reading {
        TqcomGeneralHelper h;
        const Steps *steps = nullptr;
        QStringList rows;
        bool done = false;
    };
    std::vector<std::unique_ptr<Reading>> readings;
    // Reading k opens when the table has kRows + k rows.
    for (int k = 0; k < kReadings; ++k) {
        auto r = std::make_unique<Reading>();
        r->steps = &kSteps[k % 2];
        open(r->h, table);
        const Result first = call(r->h, table, r->steps->first, empties(2));
        ASSERT_EQ(first.ret, 0) << first.error.toStdString();
        r->rows << first.list.join(u'|');
        readings.push_back(std::move(r));
        ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO %1 VALUES (%2, 'r%2')").arg(table).arg(kRows + k + 1)));
    }
    // Round by round, one row each, the connection writing in between.
    for (int round = 0, left = kReadings; left > 0; ++round) {
        for (auto &r : readings) {
            if (r->done)
                continue;
            const Result next = call(r->h, table, r->steps->next, empties(2));
            if (next.ret != 0) {
                ASSERT_EQ(next.error, kEof);
                r->done = true;
                --left;
                continue;
            }
            r->rows << next.list.join(u'|');
        }
        if (round == 10) {
            ASSERT_TRUE(exec(db, QStringLiteral("DELETE FROM %1 WHERE iNo > 1000").arg(table)));
        }
    }
    for (int k = 0; k < kReadings; ++k) {
        SCOPED_TRACE(k);
        const QStringList &rows = readings[std::size_t(k)]->rows;
        ASSERT_EQ(rows.size(), kRows + k);
        EXPECT_EQ(rows.at(1500), row(1501));
        EXPECT_EQ(rows.last(), row(kRows + k));
    }
    expectDroppable(table);
}

TEST_F(OpenReadingTest, ReadingStoppedHalfWayHoldsNothingOfItsTable)
{
    constexpr int kRows = 3000;
    struct Case {
        const char *name;
        const Steps &steps;
        bool abandoned; // the reader goes away; else the registry asks for its statement
    };
    const Case cases[] = {
        { "row by row, asked by the registry", kSteps[0], false },
        { "cursor, asked by the registry", kSteps[1], false },
        { "row by row, abandoned", kSteps[0], true },
        { "cursor, abandoned", kSteps[1], true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = makeRows(kRows);
        auto h = std::make_unique<TqcomGeneralHelper>();
        open(*h, table);
        ASSERT_EQ(call(*h, table, c.steps.first, empties(2)).ret, 0);
        for (int i = 2; i <= 10; ++i)
            ASSERT_EQ(call(*h, table, c.steps.next, empties(2)).list.join(u'|'), row(i));
        if (c.abandoned)
            h.reset();
        else
            TDbRegistry::instance().releaseStatements(db);
        expectDroppable(table);
        if (c.abandoned)
            continue;
        // The row after the last one read was read with it.
        EXPECT_EQ(call(*h, table, c.steps.next, empties(2)).list.join(u'|'), row(11));
        if (c.steps.next == 4) {
            // The rows not read yet were kept.
            EXPECT_EQ(readAll(*h, table, 4, 2).size(), kRows - 11);
        } else {
            // The cursor runs its statement again: the table is gone.
            const Result next = call(*h, table, c.steps.next, empties(2));
            EXPECT_EQ(next.ret, -1);
            EXPECT_TRUE(next.error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << next.error.toStdString();
        }
    }
}

// Heap in use, from malloc's statistics (constant under a sanitizer's allocator).
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// A cursor holds its first row and a window of rows, never the whole result:
// its memory does not grow with the number of rows.
TEST_F(RowServerTest, CursorHoldsAWindowNotTheWholeResult)
{
    // Slips 100 ... after the four of the fixture, read in key order (no sort
    // of the engine's own, which would count here).
    constexpr int kMany = 30000;
    ASSERT_TRUE(exec(db,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, cTkskNm, mTtlKngk) "
                       "SELECT i, 'U' || i, '得意先' || i, i * 10.5 FROM n")
            .arg(100 + kMany - 1)));
    const QString table = QStringLiteral("UrgDnpy");
    const QString last = QString::number(100 + kMany - 1);
    const int lastRow = 4 + kMany - 1;
    auto open = [&](TqcomGeneralHelper &h) {
        call(h, table, 6,
            { QStringLiteral("iUrgEDPNo"), QStringLiteral("cUrgDnpyNo"), QStringLiteral("cTkskNm"),
                QStringLiteral("mTtlKngk") });
        call(h, table, 2, { QStringLiteral("iUrgEDPNo") });
    };
    {
        // Once through, so that the engine's own caches are filled before measuring.
        TqcomGeneralHelper warm;
        open(warm);
        ASSERT_EQ(call(warm, table, 8, empties(4)).ret, 0);
        ASSERT_EQ(call(warm, table, 13, { QString::number(lastRow) }).ret, 0);
    }
    malloc_trim(0);
    const qint64 base = heapInUse();
    constexpr qint64 kLimit = 1024 * 1024; // the whole result takes 10 MiB and more
    TqcomGeneralHelper h;
    open(h);
    ASSERT_EQ(call(h, table, 8, empties(4)).list.value(0), QStringLiteral("10"));
    EXPECT_LT(heapInUse() - base, kLimit) << "opened";
    for (int i = 1; i < 5000; ++i)
        ASSERT_EQ(call(h, table, 9, empties(4)).ret, 0);
    EXPECT_LT(heapInUse() - base, kLimit) << "walked";
    ASSERT_EQ(call(h, table, 13, { QString::number(lastRow) }).ret, 0);
    EXPECT_EQ(call(h, table, 12, empties(4)).list.value(0), last);
    EXPECT_LT(heapInUse() - base, kLimit) << "at the last row";
    EXPECT_EQ(call(h, table, 8, empties(4)).list.value(0), QStringLiteral("10"));
    EXPECT_EQ(call(h, table, 9, empties(4)).list.value(0), QStringLiteral("20"));
}

} // namespace
