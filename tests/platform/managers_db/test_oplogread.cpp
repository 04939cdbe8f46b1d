// Reading the operation log back for the viewer: period ends, order, limit.

#include "tests/platform/managers_db/MgrTestEnv.h"

#include "platform/managers/TOPLogger.h"

#include <QRegularExpression>

namespace
{

// Writes rows with chosen time stamps straight into OpeLog and reads them back through
// TOPLogger::ReadLog, so that period, order and limit can be checked without depending on the
// clock.
class OpLogReadTest : public MgrTestEnv
{
protected:
    // stamp: the stored form "yyyy-mm-dd hh:mm:ss.zzz".
    void addRow(const char *stamp, int user, const QString &code, const QString &action,
        const QString &text1 = QString(), const QString &text2 = QString())
    {
        // Qt binds a null QString as SQL NULL, so a text left out is turned into an empty string
        // first.
        execCompany(
            QStringLiteral("INSERT INTO OpeLog (dOpeDay, iUserCd, cSyoriCd, cOpeNm, cOpeText1, cOpeText2)"
                           " VALUES (?, ?, ?, ?, ?, ?)"),
            { QString::fromLatin1(stamp), user, code, action, text1.isNull() ? QStringLiteral("") : text1,
                text2.isNull() ? QStringLiteral("") : text2 });
    }

    // For reads that must succeed: it also expects the error text to stay empty. Refusals call
    // ReadLog directly instead.
    static TOPLogPage read(int from, int to, int limit = TOPLogFilter::kDefaultLimit)
    {
        TOPLogFilter f;
        f.fromDay = from;
        f.toDay = to;
        f.limit = limit;
        TOPLogPage page;
        QString error;
        EXPECT_TRUE(TOPLogger::ReadLog(f, &page, &error)) << error.toStdString();
        EXPECT_EQ(error, QString());
        return page;
    }

    static QStringList times(const TOPLogPage &page)
    {
        QStringList out;
        for (const TOPLogEntry &e : page.rows)
            out << e.when;
        return out;
    }
};

// The rows sit one millisecond on either side of the month's borders, so a comparison that drops
// the last day after midnight, or lets in the first instant of May, shows up.
TEST_F(OpLogReadTest, BothEndsOfThePeriodAreWholeDays)
{
    addRow("2024-03-31 23:59:59.999", kUser, QStringLiteral("D040"), QStringLiteral("開始"));
    addRow("2024-04-01 00:00:00.000", kUser, QStringLiteral("D040"), QStringLiteral("開始"));
    addRow("2024-04-15 12:00:00.000", kUser, QStringLiteral("D040"), QStringLiteral("開始"));
    addRow("2024-04-30 23:59:59.999", kUser, QStringLiteral("D040"), QStringLiteral("開始"));
    addRow("2024-05-01 00:00:00.000", kUser, QStringLiteral("D040"), QStringLiteral("開始"));

    struct Case {
        const char *name;
        int from, to;
        QStringList expected;
    };
    // Newest first, and the milliseconds are cut off rather than rounded: 23:59:59.999 appears as
    // 23:59:59.
    const QStringList april { QStringLiteral("2024/04/30 23:59:59"), QStringLiteral("2024/04/15 12:00:00"),
        QStringLiteral("2024/04/01 00:00:00") };
    // A day of 0 leaves that end of the period open. A start after the end is no error; it gives
    // an empty page, as read() expects success.
    const Case cases[] = {
        { "month", 20240401, 20240430, april },
        { "one day", 20240415, 20240415, { QStringLiteral("2024/04/15 12:00:00") } },
        { "first day only", 20240401, 20240401, { QStringLiteral("2024/04/01 00:00:00") } },
        { "last day of March", 20240331, 20240331, { QStringLiteral("2024/03/31 23:59:59") } },
        { "day without rows", 20240416, 20240429, {} },
        { "from after to", 20240430, 20240401, {} },
        { "open start", 0, 20240401,
            { QStringLiteral("2024/04/01 00:00:00"), QStringLiteral("2024/03/31 23:59:59") } },
        { "open end", 20240501, 0, { QStringLiteral("2024/05/01 00:00:00") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TOPLogPage page = read(c.from, c.to);
        EXPECT_EQ(times(page), c.expected);
        EXPECT_FALSE(page.more);
    }
    EXPECT_EQ(read(0, 0).rows.size(), 5) << "no period: every row";
}

TEST_F(OpLogReadTest, NewestFirstWithUserNamesAndTexts)
{
    // Removed first so that the insert cannot meet an existing row and the name is known.
    execCompany(QStringLiteral("DELETE FROM Visitor WHERE iUserCd = ?"), { int(kUser) });
    execCompany(QStringLiteral("INSERT INTO Visitor (iUserCd, cUserNm, cName) VALUES (?, 'sato', '佐藤')"),
        { int(kUser) });
    // Inserted out of order on purpose.
    addRow("2024-04-02 09:00:00.000", kUser, QStringLiteral("D040"), QStringLiteral("印刷"),
        QStringLiteral("売上伝票"), QStringLiteral("D040A00"));
    addRow("2024-04-02 17:30:00.500", 99, QStringLiteral("D080"), QStringLiteral("締め開始"),
        QStringLiteral("得意先 0001"));
    // This row is one millisecond later than the first one, so the two look alike in the viewer's
    // format and only the stored stamp can order them. Its first text is left out.
    addRow("2024-04-02 09:00:00.001", 1, QStringLiteral("D040"), QStringLiteral("PDF出力"), QString(),
        QStringLiteral("/tmp/a.pdf"));

    const TOPLogPage page = read(20240401, 20240430);
    ASSERT_EQ(page.rows.size(), 3);
    const TOPLogEntry &a = page.rows.at(0);
    EXPECT_EQ(a.when, QStringLiteral("2024/04/02 17:30:00"));
    EXPECT_EQ(a.userCd, 99);
    EXPECT_EQ(a.userName, QString()) << "a user without a Visitor row";
    EXPECT_EQ(a.code, QStringLiteral("D080"));
    EXPECT_EQ(a.action, QStringLiteral("締め開始"));
    EXPECT_EQ(a.text, QStringLiteral("得意先 0001"));

    const TOPLogEntry &b = page.rows.at(1);
    EXPECT_EQ(b.when, QStringLiteral("2024/04/02 09:00:00")) << "milliseconds order the rows, not shown";
    EXPECT_EQ(b.userName, QStringLiteral("管理者"));
    // With only one text present, it stands alone without the separator.
    EXPECT_EQ(b.text, QStringLiteral("/tmp/a.pdf"));

    const TOPLogEntry &c = page.rows.at(2);
    EXPECT_EQ(c.userName, QStringLiteral("佐藤"));
    EXPECT_EQ(c.action, QStringLiteral("印刷"));
    // Two texts are joined with a slash between spaces, the first one leading.
    EXPECT_EQ(c.text, QStringLiteral("売上伝票 / D040A00"));
}

TEST_F(OpLogReadTest, LimitKeepsTheNewestAndSaysMoreWereLeftOut)
{
    for (int day = 1; day <= 5; ++day) {
        // The day is padded to two digits, giving 2024-04-01 for day 1, as the stored form
        // requires. The byte array is a named variable so that constData() stays valid during the
        // call.
        const QByteArray stamp
            = QStringLiteral("2024-04-%1 10:00:00.000").arg(day, 2, 10, QLatin1Char('0')).toLatin1();
        addRow(stamp.constData(), kUser, QStringLiteral("D040"), QStringLiteral("開始"));
    }
    struct Case {
        int limit;
        qsizetype rows;
        bool more;
        QString oldest;
    };
    // Five rows exist. A limit of 4 keeps 5 April back to 2 April and reports more; a limit of
    // exactly 5 leaves nothing out, so more must be false. Zero and negative limits fall back to
    // the default instead of giving an empty page.
    const Case cases[] = {
        { 1, 1, true, QStringLiteral("2024/04/05 10:00:00") },
        { 4, 4, true, QStringLiteral("2024/04/02 10:00:00") },
        { 5, 5, false, QStringLiteral("2024/04/01 10:00:00") },
        { 6, 5, false, QStringLiteral("2024/04/01 10:00:00") },
        { 0, 5, false, QStringLiteral("2024/04/01 10:00:00") }, // the default limit
        { -3, 5, false, QStringLiteral("2024/04/01 10:00:00") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        const TOPLogPage page = read(20240401, 20240430, c.limit);
        // ASSERT, because first() and last() below must not be called on an empty list.
        ASSERT_EQ(page.rows.size(), c.rows);
        EXPECT_EQ(page.more, c.more);
        EXPECT_EQ(page.rows.first().when, QStringLiteral("2024/04/05 10:00:00"));
        EXPECT_EQ(page.rows.last().when, c.oldest);
    }
}

TEST_F(OpLogReadTest, ReadsWhatTheLoggerWrote)
{
    // The row comes from the logger itself here, which shows that what it writes is in a form
    // ReadLog understands.
    ASSERT_TRUE(TOPLogger::Instance()->Collection_Start(QStringLiteral("D040")));
    const TOPLogPage page = read(0, 0);
    ASSERT_EQ(page.rows.size(), 1);
    EXPECT_EQ(page.rows.at(0).code, QStringLiteral("D040"));
    EXPECT_EQ(page.rows.at(0).action, QStringLiteral("開始"));
    EXPECT_EQ(page.rows.at(0).userCd, kUser);
    // The time is that of the test run, so only its shape can be checked.
    const QRegularExpression shape(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    EXPECT_TRUE(shape.match(page.rows.at(0).when).hasMatch()) << page.rows.at(0).when.toStdString();
}

TEST_F(OpLogReadTest, RefusesDaysThatAreNoDatesAndNeedsALogin)
{
    TOPLogPage page;
    // The page is filled beforehand, so that the checks after the refusal prove that it was
    // cleared.
    page.rows << TOPLogEntry();
    page.more = true;
    QString error;
    TOPLogFilter f;
    f.fromDay = 20240231;
    EXPECT_FALSE(TOPLogger::ReadLog(f, &page, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(page.rows.isEmpty()) << "an earlier page is not left behind";
    EXPECT_FALSE(page.more);

    // The start is opened again, leaving month 13 in the end day as the only reason to refuse.
    f.fromDay = 0;
    f.toDay = 20241301;
    EXPECT_FALSE(TOPLogger::ReadLog(f, &page, &error));

    // With both days at 0 the filter is valid, so this refusal can come only from the missing
    // login.
    TDbRegistry::instance().setLogin(DbLogin());
    f.toDay = 0;
    EXPECT_FALSE(TOPLogger::ReadLog(f, &page, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A plain TEST without the fixture, as the period is worked out from the given day and no database
// is needed.
TEST(OpLogFilter, ThisMonthRunsFromTheFirstToTheLastDay)
{
    struct Case {
        int today, from, to;
    };
    // The end follows the calendar: February runs to the 29th in 2024 and to the 28th in 2023. The
    // given day may itself be the first or last of the month, and December stays within its year.
    const Case cases[] = {
        { 20240415, 20240401, 20240430 },
        { 20240201, 20240201, 20240229 }, // leap year
        { 20230228, 20230201, 20230228 },
        { 20231231, 20231201, 20231231 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today);
        const TOPLogFilter f = TOPLogFilter::ThisMonth(c.today);
        EXPECT_EQ(f.fromDay, c.from);
        EXPECT_EQ(f.toDay, c.to);
        EXPECT_EQ(f.limit, TOPLogFilter::kDefaultLimit);
    }
}

} // namespace
