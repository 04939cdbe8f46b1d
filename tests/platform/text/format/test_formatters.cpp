// Number, date and era texts of the screens.

#include "platform/text/CCheck.h"
#include "platform/text/CConv.h"
#include "platform/text/CConvYmd.h"
#include "platform/text/TCnvMgr.h"
#include "platform/managers/TDateHpr.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <thread>

// Googletest finds this overload by the argument's type and uses it to show a QString in a failed
// comparison as quoted text instead of as a container of characters.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A value that rounds to zero loses
// its sign (-0.4 gives 0), missing decimals are filled with zeros, and a request for 7 decimals is
// cut to 4.
TEST(CConv, WritesNumbersWithAndWithoutSeparators)
{
    struct Case {
        const char *value;
        int decimals;
        const char *comma;
        const char *plain;
    };
    // clang-format off
    const Case cases[] = {
        {"0", 0, "0", "0"},
        {"999", 0, "999", "999"},
        {"1000", 0, "1,000", "1000"},
        {"-1234567.891", 2, "-1,234,567.89", "-1234567.89"},
        {"1234.5", 2, "1,234.50", "1234.50"},
        {"2.5", 0, "3", "3"},
        {"-2.5", 0, "-3", "-3"},
        {"-0.4", 0, "0", "0"},
        {"123456.1234", 4, "123,456.1234", "123456.1234"},
        {"5", 7, "5.0000", "5.0000"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CConv::CommaStr(_CDecimal(c.value), c.decimals), QLatin1StringView(c.comma));
        EXPECT_EQ(CConv::NotCommaStr(_CDecimal(c.value), c.decimals), QLatin1StringView(c.plain));
    }
    // The integer overload takes no decimals; the minus sign does not count towards the groups of
    // three.
    EXPECT_EQ(CConv::CommaStr(qint64(-1234567)), QStringLiteral("-1,234,567"));
}

TEST(CConvYmd, DatesAsNumbers)
{
    // A date set here replaces the clock until 0 is set, which brings back today's date. The reset
    // also keeps the fixed date from reaching later tests.
    CConvYmd::SetNowDate(20240229);
    EXPECT_EQ(CConvYmd::GetNowDate(), 20240229);
    CConvYmd::SetNowDate(0);
    EXPECT_EQ(CConvYmd::GetNowDate(), CConvYmd::FromDate(QDate::currentDate()));
    EXPECT_EQ(CConvYmd::ToSlashText(20240604), QStringLiteral("2024/06/04"));
    // 31 February does not exist: the text is empty and the day is not moved into March.
    EXPECT_EQ(CConvYmd::ToSlashText(20240231), QString());
    // 2024 is a leap year, so two days after 28 February is 1 March, by way of the 29th.
    EXPECT_EQ(CConvYmd::AddDays(20240228, 2), 20240301);
    EXPECT_EQ(CConvYmd::MonthEnd(20230210), 20230228);
    EXPECT_EQ(CConvYmd::MonthEnd(0), 0);
}

// The clock's local time is the system's, in a zone ahead of UTC and in one
// behind it (each on a thread of its own: the offset is kept a minute).
TEST(CConvYmd, NowIsTheLocalTimeOfTheZone)
{
    // TZ belongs to the whole process, so the old value is kept and put back at the end. A null
    // value means it was not set, which differs from set but empty.
    const QByteArray oldZone = qgetenv("TZ");
    for (const char *zone : { "Asia/Tokyo", "America/New_York", "UTC" }) {
        qputenv("TZ", zone);
        ::tzset();
        QDateTime before, now, after;
        // The join comes at once, so the captured references stay valid and the three times are
        // complete before they are compared.
        std::thread([&] {
            before = QDateTime::currentDateTime();
            now = CConvYmd::Now();
            after = QDateTime::currentDateTime();
        }).join();
        EXPECT_LE(before.toMSecsSinceEpoch(), now.toMSecsSinceEpoch()) << zone;
        EXPECT_LE(now.toMSecsSinceEpoch(), after.toMSecsSinceEpoch()) << zone;
        EXPECT_EQ(now.offsetFromUtc(), after.offsetFromUtc()) << zone;
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        // The format has fixed widths and runs from year to millisecond, so text order is time
        // order. This catches a clock with the right instant but the wrong local hour, which the
        // comparisons in milliseconds would miss.
        EXPECT_LE(before.toString(format), now.toString(format)) << zone;
        EXPECT_LE(now.toString(format), after.toString(format)) << zone;
    }
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    ::tzset();
}

TEST(CCheck, BlanksDatesAndNumbers)
{
    EXPECT_EQ(CCheck::CheckSpace(QString()), 1);
    // The ideographic space U+3000 counts as blank, like the ASCII space and the empty text.
    EXPECT_EQ(CCheck::CheckSpace(QStringLiteral(" \u3000 ")), 1);
    EXPECT_EQ(CCheck::CheckSpace(QStringLiteral(" a ")), 0);
    EXPECT_EQ(CCheck::CheckDate(20240229), 1);
    EXPECT_EQ(CCheck::CheckDate(20230229), 0);
    EXPECT_EQ(CCheck::CheckDate(18671231), 0);
    EXPECT_EQ(CCheck::CheckNumeric(QStringLiteral("-12.34"), 2), 1);
    // The second argument is the largest number of decimals: 12.34 fits 2 and 12.345 does not. A
    // point with no digit after it is refused, and so are full-width digits.
    EXPECT_EQ(CCheck::CheckNumeric(QStringLiteral("12.345"), 2), 0);
    EXPECT_EQ(CCheck::CheckNumeric(QStringLiteral("12."), 2), 0);
    EXPECT_EQ(CCheck::CheckNumeric(QStringLiteral("１２"), 0), 0);
}

TEST(TCnvMgr, OverflowMarkerFillsTheCell)
{
    // Ten digits need 3 separators, and 2 decimals need 3 more places with their point: 10 + 3 + 3
    // = 16. Without separators 7 digits take 7 + 3 = 10, and the marker for 4 digits with
    // separators is 4 + 1 = 5 stars.
    EXPECT_EQ(TCnvMgr::DisplayWidth(10, 2, 1), 16);
    EXPECT_EQ(TCnvMgr::DisplayWidth(10, 0, 1), 13);
    EXPECT_EQ(TCnvMgr::DisplayWidth(7, 2, 0), 10);
    EXPECT_EQ(TCnvMgr::MakeOverFlow(4, 0, 1), QStringLiteral("*****"));
}

// Mode 0 pads to two digits, 1 writes numbers with slashes and no era, 2 puts the era letter in
// front, and 3 is unpadded and writes the first year as 元. Neighbouring dates test the change of
// era: 20190430 is still year 31, 20190501 is year 1 of the next.
TEST(TDateHpr, EraDatesByMode)
{
    struct Case {
        int ymd;
        int mode;
        const char *text;
    };
    // clang-format off
    const Case cases[] = {
        {20190501, 0, "令和01年05月01日"},
        {20190430, 0, "平成31年04月30日"},
        {20190501, 3, "令和元年5月1日"},
        {20240604, 3, "令和6年6月4日"},
        {20240604, 1, "06/06/04"},
        {19890107, 2, "S64.01.07"},
        {19890108, 2, "H01.01.08"},
        {19261225, 3, "昭和元年12月25日"},
        {19120730, 1, "01/07/30"},
        {19120729, 3, "明治45年7月29日"},
        {18680125, 3, "明治元年1月25日"},
    };
    // clang-format on
    TDateHpr hpr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ymd);
        QString out;
        EXPECT_TRUE(hpr.ConvWareki(out, c.ymd, c.mode));
        EXPECT_EQ(out, QString::fromUtf8(c.text));
    }
    // Filled beforehand to show that a refused date empties the text instead of leaving the old
    // one.
    QString out = QStringLiteral("x");
    EXPECT_FALSE(hpr.ConvWareki(out, 18671231, 0));
    EXPECT_EQ(out, QString());
    EXPECT_FALSE(hpr.ConvWareki(out, 20240230, 0));
    // The text overload ignores blanks around the eight digits but does not accept dashes between
    // them.
    EXPECT_TRUE(hpr.ConvWareki(out, QStringLiteral(" 20240604 "), 1));
    EXPECT_EQ(out, QStringLiteral("06/06/04"));
    EXPECT_FALSE(hpr.ConvWareki(out, QStringLiteral("2024-06-04"), 1));
}
