// The slip engine through the sales-slip business object: rounding, codes,
// defaults, numbering, stock, atomic saves, red slips, and the settings and
// product objects.

#include "tests/platform/bizobj/slip/SlipDriver.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "platform/managers/SlipCodes.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TSlipEngine.h"
#include "platform/bizobj/TSlipEngineImpl.h"
#include "platform/bizobj/TqcomShhn.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/bizobj/TqcomUserKinouStt.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TQcomConn.h"
#include "platform/msg/TMsgCatalogue.h"
#include "tests/support/FreshStatements.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <sqlite3.h>

#include <functional>
#include <set>
#include <limits>
#include <vector>

namespace
{

class SlipEngineTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        SlipTestEnv::SetUp();
        for (SlipDriver *d : { &a, &b }) {
            d->bo.engine().setToday(kToday);
        }
    }
    void TearDown() override
    {
        // The drivers' statements go before the connections.
        a.call(6, 50);
        b.call(6, 50);
        SlipTestEnv::TearDown();
    }

    // A saved credit slip of customer 000003 with two lines.
    qint64 savedSlip(SlipDriver &d)
    {
        EXPECT_EQ(d.newSlip(), QString());
        EXPECT_EQ(d.setHead(1041, QStringLiteral("000003")), QString());
        EXPECT_EQ(d.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("5")), QString());
        EXPECT_EQ(d.addLine(1, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
        EXPECT_EQ(d.saveBoth(), QString());
        return d.edp();
    }

    // Invoice day and invoice issued as stored.
    std::pair<int, int> marks(qint64 edp)
    {
        return {
            scalar(QStringLiteral("SELECT iSkyshHkkDay FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp }).toInt(),
            scalar(QStringLiteral("SELECT iSkyshHkkZumi FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp }).toInt()
        };
    }

    void noCutoffs()
    {
        exec(QStringLiteral("DELETE FROM SkySmkrTax"));
        exec(QStringLiteral("DELETE FROM SkySmkr"));
    }

    SlipDriver a, b;
};

} // namespace

// --- rounding and codes (no database)

TEST(SlipMath, RoundsByCodeOnTheMagnitude)
{
    struct Case {
        const char *value;
        int decimals;
        int code;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        {"10.5", 0, 1, "10"}, {"10.5", 0, 2, "11"}, {"10.5", 0, 3, "11"},
        {"10.4", 0, 3, "10"}, {"10.0001", 0, 2, "11"}, {"100.05", 0, 2, "101"},
        {"-10.5", 0, 1, "-10"}, {"-10.5", 0, 2, "-11"}, {"-10.5", 0, 3, "-11"},
        {"1.2345", 2, 3, "1.23"}, {"1.235", 2, 3, "1.24"}, {"1.2301", 2, 2, "1.24"},
        {"7", 0, 9, "7"}, {"7.9", 0, 9, "7"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 d%2 c%3")
                         .arg(QLatin1StringView(c.value))
                         .arg(c.decimals)
                         .arg(c.code)
                         .toStdString());
        EXPECT_EQ(slipmath::text(slipmath::round(_CDecimal(c.value), c.decimals, slipmath::fromCode(c.code))),
            QLatin1StringView(c.expected));
    }
}

TEST(SlipMath, MulDivIsExactBeforeRounding)
{
    // 2640 contains 240 of 10 % tax exactly; 1000 contains 90.909...
    EXPECT_EQ(slipmath::text(slipmath::mulDiv(
                  _CDecimal(2640), _CDecimal(10), _CDecimal(110), 0, slipmath::Rounding::Down)),
        QStringLiteral("240"));
    EXPECT_EQ(slipmath::text(slipmath::mulDiv(
                  _CDecimal(1000), _CDecimal(10), _CDecimal(110), 0, slipmath::Rounding::Up)),
        QStringLiteral("91"));
    // 0.0001 above a whole number still rounds up (no cut at the fourth place first).
    EXPECT_EQ(slipmath::text(slipmath::mulDiv(
                  _CDecimal("1.0001"), _CDecimal(1), _CDecimal(3), 0, slipmath::Rounding::Up)),
        QStringLiteral("1"));
    EXPECT_EQ(slipmath::text(slipmath::mulDiv(
                  _CDecimal("3.0003"), _CDecimal(1), _CDecimal(3), 0, slipmath::Rounding::Up)),
        QStringLiteral("2"));
    EXPECT_EQ(slipmath::text(slipmath::mulDiv(
                  _CDecimal(-105), _CDecimal(10), _CDecimal(100), 0, slipmath::Rounding::HalfUp)),
        QStringLiteral("-11"));
}

TEST(SlipMath, ParsesBufferTexts)
{
    struct Case {
        QString text;
        bool ok;
        const char *value; // the value's text when ok
        int sign;
    };
    // clang-format off
    const Case cases[] = {
        { QStringLiteral(" 1,234.5 "),     true,  "1234.5", 1 },
        { QString(),                        true,  "0", 1 },
        { QStringLiteral(" \t"),            true,  "0", 1 },
        { QStringLiteral("12a"),            false, "0", 1 },
        { QStringLiteral("-"),              false, "0", 1 },
        { QStringLiteral("."),              false, "0", 1 },
        { QStringLiteral("+5"),             false, "0", 1 },
        { QStringLiteral("--5"),            false, "0", 1 },
        { QStringLiteral("1.2.3"),          false, "0", 1 },
        { QStringLiteral("1 2"),            false, "0", 1 },
        { QStringLiteral("１２"),           false, "0", 1 },
        { QStringLiteral("-.5"),            true,  "-0.5", -1 },
        { QStringLiteral("\t-12.25\n"),     true,  "-12.25", -1 },
        { QStringLiteral("-0"),             true,  "0", -1 },
        { QStringLiteral("12."),            true,  "12", 1 },
        { QStringLiteral(".5"),             true,  "0.5", 1 },
        { QStringLiteral("0007"),           true,  "7", 1 },
        { QStringLiteral("1.23456"),        true,  "1.2345", 1 },
        { QStringLiteral("-99999999999999.9999"), true, "-99999999999999.9999", -1 },
        { QStringLiteral("1,000,000.25"),   true,  "1000000.25", 1 },
        { QStringLiteral("123456789012345678901"), true, "123456789012345678901", 1 },
        { QStringLiteral("12345678901234567890123456"), true, "12345678901234567890123456", 1 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        _CDecimal v(7);
        EXPECT_EQ(slipmath::parse(c.text, &v), c.ok);
        if (c.ok && QByteArrayView(c.value).size() > 20) {
            // Digits past 64 bits: as the decimals' own reading of the text has it.
            EXPECT_EQ(v, _CDecimal(c.text));
            continue;
        }
        EXPECT_EQ(slipmath::text(v), QLatin1StringView(c.value));
        EXPECT_EQ(v.sign(), c.sign);
    }
}

TEST(SlipMath, UnitsAndValuesConvertBothWays)
{
    const struct {
        qint64 units;
        const char *text;
    } cases[] = {
        { 0, "0" }, { 5, "0.0005" }, { -5, "-0.0005" }, { 123450000, "12345" }, { -10001, "-1.0001" },
        { 12345, "1.2345" }, { 999'999'999'999'999'999LL, "99999999999999.9999" },
        { -999'999'999'999'999'999LL, "-99999999999999.9999" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const _CDecimal v = slipmath::fromUnits(c.units);
        EXPECT_EQ(slipmath::text(v), QLatin1StringView(c.text));
        EXPECT_EQ(v.sign(), c.units < 0 ? -1 : 1);
        EXPECT_EQ(slipmath::units(v), c.units);
        EXPECT_EQ(v, _CDecimal(c.text));
    }
}

// The engine reads whole numbers of the buffer (kinds, classes, dates) as
// trimmed().toInt() does.
TEST(SlipMath, BufferIntegersReadAsTrimmedTexts)
{
    const QString texts[] = { QString(), QStringLiteral(""), QStringLiteral("  "), QStringLiteral("12"),
        QStringLiteral(" 12 "), QStringLiteral("\t3\n"), QStringLiteral("+7"), QStringLiteral("-7"),
        QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("007"), QStringLiteral("123456789"),
        QStringLiteral("-123456789"), QStringLiteral("1234567890"), QStringLiteral("2147483648"),
        QStringLiteral("-2147483648"), QStringLiteral("1.5"), QStringLiteral("12a"), QStringLiteral("- 5"),
        QStringLiteral("--5"), QStringLiteral("１２"), QStringLiteral("1 2"), QStringLiteral("20240510"),
        QStringLiteral("123456789012345678"), QStringLiteral("-999999999999999999"),
        QStringLiteral("9223372036854775807"), QStringLiteral("-9223372036854775808"),
        QStringLiteral("9223372036854775808"), QStringLiteral("+0000000000000000001") };
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        bool ok = false, want = false;
        EXPECT_EQ(slip::intOf(t, &ok), t.trimmed().toInt(&want));
        EXPECT_EQ(ok, want);
        EXPECT_EQ(slip::intOf(t), t.trimmed().toInt());
        EXPECT_EQ(slip::longOf(t), t.trimmed().toLongLong());
    }
}

TEST(SlipMath, DatabaseValuesThatAreNoNumberAreRefused)
{
    struct Case {
        const char *name;
        QVariant value;
        bool ok;
        const char *text; // the value when ok
    };
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const Case cases[] = {
        { "NULL",                 QVariant(),                                   true,  "0" },
        { "integer",              QVariant(qint64(-1200)),                      true,  "-1200" },
        { "exact text",           QVariant(QStringLiteral("12.5")),             true,  "12.5" },
        { "float",                QVariant(0.25),                               true,  "0.25" },
        { "range edge",           QVariant(QStringLiteral("-99999999999999.9999")), true, "-99999999999999.9999" },
        { "word",                 QVariant(QStringLiteral("abc")),              false, nullptr },
        { "leading digits",       QVariant(QStringLiteral("12a")),              false, nullptr },
        { "empty text",           QVariant(QStringLiteral("")),                 false, nullptr },
        { "grouped",              QVariant(QStringLiteral("1,200")),            false, nullptr },
        { "blank",                QVariant(QStringLiteral(" 12")),              false, nullptr },
        { "infinite float",       QVariant(inf),                                false, nullptr },
        { "too large float",      QVariant(1e20),                               false, nullptr },
        { "too many digits",      QVariant(QStringLiteral("100000000000000")),  false, nullptr },
        { "beyond 64 bits",       QVariant(QStringLiteral("123456789012345678901234")), false, nullptr },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        _CDecimal v(7);
        EXPECT_EQ(slipmath::fromDb(c.value, &v), c.ok);
        EXPECT_EQ(slipmath::text(v), c.ok ? QString::fromLatin1(c.text) : QStringLiteral("0"));
    }
    EXPECT_EQ(slipmath::dbValueError(QStringLiteral("Zaiko.mZaikoSu")),
        QStringLiteral("[INTERNAL]value Zaiko.mZaikoSu"));
}

TEST(SlipMath, ValueOutsideTheRangeThrowsRatherThanWrapping)
{
    // Typed with too many digits: the engine turns the throw into E_OVERFLOW.
    const _CDecimal huge = slipmath::value(QStringLiteral("1000000000000000"));
    EXPECT_THROW((void)slipmath::units(huge), int);
    EXPECT_THROW((void)slipmath::round(huge, 0, slipmath::Rounding::Down), int);
    EXPECT_THROW(
        (void)slipmath::mulDiv(huge, _CDecimal(10), _CDecimal(100), 0, slipmath::Rounding::Down), int);
    const _CDecimal top = slipmath::value(QStringLiteral("-99999999999999.9999"));
    EXPECT_EQ(slipmath::units(top), -999'999'999'999'999'999LL);
}

TEST(SlipCodes, FormatsCodesByKind)
{
    struct Case {
        int kind;
        const char *code;
        bool ok;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        {13, " 12 ", true, "000012"}, {13, "000012", true, "000012"}, {13, "A-12", true, "A-12"},
        {13, "12345678901234", false, "12345678901234"}, {4, "1", true, "0001"}, {4, "12345", false, "12345"},
        {3, "2", true, "002"}, {33, "12", true, "12"}, {0, "7", true, "7"}, {13, "1\t2", false, "1\t2"},
        {13, "", true, ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        QString out;
        EXPECT_EQ(slipcode::format(c.kind, QString::fromUtf8(c.code), &out), c.ok);
        EXPECT_EQ(out, QString::fromUtf8(c.expected).trimmed());
    }
}

// --- a new slip

TEST_F(SlipEngineTest, NewSlipTakesTheDefaultsOfCompanyAndDay)
{
    ASSERT_EQ(a.newSlip(), QString());
    EXPECT_EQ(a.head(-1), QStringLiteral("-1"));
    EXPECT_EQ(a.head(20001), QStringLiteral("000001"));
    EXPECT_EQ(a.head(20002), QStringLiteral("20240415"));
    EXPECT_EQ(a.head(2005), QStringLiteral("20240415"));
    EXPECT_EQ(a.head(20003), QStringLiteral("2")); // company default: credit
    EXPECT_EQ(a.head(20005), QStringLiteral("2")); // tax per slip
    EXPECT_EQ(a.head(1053), QStringLiteral("1"));
    EXPECT_EQ(a.head(1012), QStringLiteral("4")); // the 10 % class of the day
    EXPECT_EQ(a.head(2036), QStringLiteral("0"));
    EXPECT_EQ(a.head(2022), QStringLiteral("0"));
    EXPECT_EQ(a.head(1007), QStringLiteral("1"));
}

// A caller that names the rows it writes (one buffer for slip after slip)
// has the next new slip empty the head, those rows and every row the engine
// wrote; a caller that names none has every slot emptied.
TEST_F(SlipEngineTest, NewSlipEmptiesTheRowsNamedAndTheRowsTheEngineWrote)
{
    const auto empty = [this](int row) {
        for (int pos = 0; pos < TqcomUrgDnpy::kLineItems; ++pos) {
            if (!a.buf.at(TqcomUrgDnpy::kind().lineSlot(row, pos)).isNull())
                return false;
        }
        return true;
    };
    ASSERT_EQ(a.newSlip(), QString());
    a.bo.engine().setRowsWritten(1);
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("1")), QString());
    // A line the engine works out past the rows named: its amounts are the engine's.
    ASSERT_EQ(a.addLine(4, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("2")), QString());
    ASSERT_FALSE(a.line(4, 2026).isEmpty());
    ASSERT_EQ(a.newSlip(), QString());
    EXPECT_TRUE(empty(0));
    EXPECT_TRUE(empty(4));
    EXPECT_EQ(a.head(1041), QString());
    EXPECT_EQ(a.head(2022), QStringLiteral("0"));

    // The name holds for one slip: the next new slip empties every slot.
    const int last = TqcomUrgDnpy::kMaxLines - 1;
    a.buf[a.slot(last, 1087)] = QStringLiteral("9");
    ASSERT_EQ(a.newSlip(), QString());
    EXPECT_TRUE(empty(last));
}

TEST_F(SlipEngineTest, CustomerBringsBillingTaxAndDates)
{
    ASSERT_EQ(a.newSlip(), QString());
    // Customer 4 is billed through its head office 000003 (closing day 31,
    // collection on the 10th two months on).
    ASSERT_EQ(a.setHead(1041, QStringLiteral("4")), QString());
    EXPECT_EQ(a.head(1041), QStringLiteral("000004"));
    EXPECT_EQ(a.head(1042), QStringLiteral("株式会社北斗電機 京都営業所"));
    EXPECT_EQ(a.head(1187), QStringLiteral("000003"));
    EXPECT_EQ(a.head(1188), QStringLiteral("株式会社北斗電機"));
    EXPECT_EQ(a.head(1009), QStringLiteral("0002"));
    EXPECT_EQ(a.head(20005), QStringLiteral("1"));
    EXPECT_EQ(a.head(2008), QStringLiteral("20240430"));
    EXPECT_EQ(a.head(2010), QStringLiteral("0"));
    EXPECT_EQ(a.head(20010), QStringLiteral("20240610"));
    // A cash customer: no billing dates.
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000008")), QString());
    EXPECT_EQ(a.head(20003), QStringLiteral("1"));
    EXPECT_EQ(a.head(2008), QString());
    EXPECT_EQ(a.head(20010), QString());
    // Unknown customer.
    EXPECT_EQ(a.setHead(1041, QStringLiteral("999999")), QStringLiteral("0-15-Z303E_TKSK_NOTFOUND"));
}

TEST_F(SlipEngineTest, WholeBufferFillsEmptyAmountsAndKeepsTypedOnes)
{
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    // Lines written straight into the buffer, as a copy-in does.
    for (int row : { 0, 1 }) {
        a.buf[a.slot(row, 20014)] = QStringLiteral("1");
        a.buf[a.slot(row, 1013)] = QStringLiteral("B0001");
        a.buf[a.slot(row, 1087)] = QStringLiteral("2");
        a.buf[a.slot(row, 1088)] = QStringLiteral("2400");
    }
    a.buf[a.slot(1, 2026)] = QStringLiteral("4000"); // typed over
    ASSERT_EQ(a.call(2, 17), QString());
    EXPECT_EQ(a.line(0, 2026), QStringLiteral("4800"));
    EXPECT_EQ(a.line(1, 2026), QStringLiteral("4000"));
    EXPECT_EQ(a.head(2036), QStringLiteral("2"));
    EXPECT_EQ(a.head(2019), QStringLiteral("8800"));
    EXPECT_EQ(a.head(2016), QStringLiteral("880")); // per line: 480 + 400
    EXPECT_EQ(a.head(2022), QStringLiteral("9680"));
}

TEST_F(SlipEngineTest, LineCheckReportsTheLineOnly)
{
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.setLine(0, 20014, QStringLiteral("1")), QString());
    ASSERT_EQ(a.setLine(0, 1087, QStringLiteral("3")), QString());
    EXPECT_EQ(a.call(3, 128, 1, 0), QStringLiteral("1-9-Z303E_SHHN_REQUIRED"));
    EXPECT_EQ(a.setLine(0, 1013, QStringLiteral("NOPE")), QStringLiteral("1-9-Z303E_SHHN_NOTFOUND"));
    EXPECT_EQ(a.setLine(0, 1032, QStringLiteral("9")), QStringLiteral("1-3-Z303E_SOUKO_NOTFOUND"));
    EXPECT_EQ(a.setLine(0, 20014, QStringLiteral("77")), QStringLiteral("1-2-Z303E_KUBUN_INVALID"));
}

// --- numbering

TEST_F(SlipEngineTest, NumbersFollowTheCounterAndTypedNumbers)
{
    savedSlip(a);
    EXPECT_EQ(a.head(20001), QStringLiteral("000001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 8")).toInt(), 1);

    // A typed higher number moves the counter on.
    ASSERT_EQ(a.newSlip(), QString());
    EXPECT_EQ(a.head(20001), QStringLiteral("000002"));
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.setHead(20001, QStringLiteral("10")), QString());
    EXPECT_EQ(a.head(20001), QStringLiteral("000010"));
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
    ASSERT_EQ(a.saveBoth(), QString());
    ASSERT_EQ(a.newSlip(), QString());
    EXPECT_EQ(a.head(20001), QStringLiteral("000011"));

    // A number in use is refused where the company does not allow it twice.
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    EXPECT_EQ(a.setHead(20001, QStringLiteral("000010")), QStringLiteral("0-2-Z303E_DNPYNO_DUPLICATE"));
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
    EXPECT_EQ(a.save(true), QStringLiteral("0-2-Z303E_DNPYNO_DUPLICATE"));
    EXPECT_EQ(a.save(false), QStringLiteral("0-2-Z303E_DNPYNO_DUPLICATE"));
    EXPECT_EQ(count("UrgDnpy"), 2);

    // Allowed twice: saved.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iDnpyNoSaiShyKb = 1")));
    a.call(6, 49);
    EXPECT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE cUrgDnpyNo = '000010'")).toInt(), 2);

    // Without the counter row a typed number in use is refused all the same,
    // and a free one brings the counter back at its number.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iDnpyNoSaiShyKb = 0")));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM Saiban WHERE iSaibanKb = 8")));
    a.call(6, 49);
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
    (void)a.setHead(20001, QStringLiteral("000010"));
    EXPECT_EQ(a.save(false), QStringLiteral("0-2-Z303E_DNPYNO_DUPLICATE"));
    EXPECT_EQ(count("UrgDnpy"), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Saiban WHERE iSaibanKb = 8")).toInt(), 0);
    ASSERT_EQ(a.setHead(20001, QStringLiteral("000012")), QString());
    EXPECT_EQ(a.save(false), QString());
    EXPECT_EQ(count("UrgDnpy"), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 8")).toInt(), 12);
}

TEST_F(SlipEngineTest, TwoNewSlipsOfferedOneNumberGetTwo)
{
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(b.newSlip(), QString());
    EXPECT_EQ(a.head(20001), QStringLiteral("000001"));
    EXPECT_EQ(b.head(20001), QStringLiteral("000001"));
    for (SlipDriver *d : { &a, &b }) {
        ASSERT_EQ(d->setHead(1041, QStringLiteral("000003")), QString());
        ASSERT_EQ(
            d->addLine(0, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
    }
    ASSERT_EQ(b.saveBoth(), QString());
    ASSERT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(b.head(20001), QStringLiteral("000001"));
    EXPECT_EQ(a.head(20001), QStringLiteral("000002"));
    // The counter fell behind numbers in use: they are passed over.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Saiban SET iLstNo = 0 WHERE iSaibanKb = 8")));
    ASSERT_EQ(a.newSlip(), QString());
    EXPECT_EQ(a.head(20001), QStringLiteral("000003"));
}

// The counters of a new slip's number (Saiban 8) and key (101) after two
// slips were saved, set off as rows copied in or an older database leave them.
struct CounterCase {
    const char *name;
    const char *setup[2];
    const char *number; // of the third slip
    qint64 edp;
    int numberCounter, edpCounter; // afterwards
};

class SlipCounterTest : public SlipEngineTest, public ::testing::WithParamInterface<CounterCase>
{
};

TEST_P(SlipCounterTest, ANewSlipTakesTheNextFreeNumberAndKey)
{
    const CounterCase &c = GetParam();
    savedSlip(a);
    savedSlip(a);
    for (const char *sql : c.setup) {
        if (sql) {
            ASSERT_TRUE(exec(QString::fromLatin1(sql)));
        }
    }
    ASSERT_EQ(a.newSlip(), QString());
    // The number offered is the one the save takes: numbers in use passed over.
    EXPECT_EQ(a.head(20001), QString::fromLatin1(c.number));
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
    ASSERT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(a.head(20001), QString::fromLatin1(c.number));
    EXPECT_EQ(a.edp(), c.edp);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 8")).toInt(), c.numberCounter);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 101")).toInt(), c.edpCounter);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE iUrgEDPNo = ?"), { c.edp }).toInt(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Counters, SlipCounterTest, ::testing::Values(
    CounterCase{"InStep", {nullptr, nullptr}, "000003", 3, 3, 3},
    CounterCase{"NumberCounterBehind", {"UPDATE Saiban SET iLstNo = 0 WHERE iSaibanKb = 8", nullptr}, "000003", 3, 3, 3},
    CounterCase{"NumberCounterMissing", {"DELETE FROM Saiban WHERE iSaibanKb = 8", nullptr}, "000003", 3, 3, 3},
    CounterCase{"NumbersAllowedTwice", {"UPDATE Saiban SET iLstNo = 0 WHERE iSaibanKb = 8",
                                        "UPDATE JshInfo SET iDnpyNoSaiShyKb = 1"}, "000001", 3, 1, 3},
    CounterCase{"KeyCounterBehind", {"UPDATE Saiban SET iLstNo = 1 WHERE iSaibanKb = 101", nullptr}, "000003", 3, 3, 3},
    CounterCase{"KeyCounterMissing", {"DELETE FROM Saiban WHERE iSaibanKb = 101", nullptr}, "000003", 3, 3, 3},
    CounterCase{"KeyCounterAhead", {"UPDATE Saiban SET iLstNo = 10 WHERE iSaibanKb = 101", nullptr}, "000003", 11, 3, 11},
    CounterCase{"BothCountersBehind", {"UPDATE Saiban SET iLstNo = 0 WHERE iSaibanKb = 8",
                                       "UPDATE Saiban SET iLstNo = 1 WHERE iSaibanKb = 101"}, "000003", 3, 3, 3},
    CounterCase{"BothCountersMissing", {"DELETE FROM Saiban WHERE iSaibanKb = 8",
                                        "DELETE FROM Saiban WHERE iSaibanKb = 101"}, "000003", 3, 3, 3},
    CounterCase{"NumberBehindKeyMissing", {"UPDATE Saiban SET iLstNo = 0 WHERE iSaibanKb = 8",
                                           "DELETE FROM Saiban WHERE iSaibanKb = 101"}, "000003", 3, 3, 3},
    CounterCase{"NumberMissingKeyAhead", {"DELETE FROM Saiban WHERE iSaibanKb = 8",
                                          "UPDATE Saiban SET iLstNo = 10 WHERE iSaibanKb = 101"}, "000003", 11, 3, 11},
    CounterCase{"NumbersInUseAcrossSixDigits",
                {"UPDATE UrgDnpy SET cUrgDnpyNo = CASE cUrgDnpyNo WHEN '000001' THEN '999999' ELSE '1000000' END",
                 "UPDATE Saiban SET iLstNo = 999998 WHERE iSaibanKb = 8"}, "1000001", 3, 1000001, 3}),
    [](const ::testing::TestParamInfo<CounterCase> &i) { return std::string(i.param.name); });
// clang-format on

// A save runs the statements it prepared before: a second real pass of the
// same object prepares none of its own.
TEST_F(SlipEngineTest, ASecondSavePreparesNoStatement)
{
    if (fdktest::OnServer())
        GTEST_SKIP() << "uses SQLite's statement list";
    savedSlip(a);
    // A slip of the same shape (its lines go in one statement by their count).
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("2")), QString());
    ASSERT_EQ(a.addLine(1, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("4")), QString());
    ASSERT_EQ(a.save(true), QString());

    QString e;
    EXPECT_EQ(fdktest::FreshStatements(db(), [&] { e = a.save(false); }), QStringList());
    ASSERT_EQ(e, QString());
}

// So does the next slip of a document: the new slip with its offered
// number, the check pass and the real pass.
TEST_F(SlipEngineTest, ASecondNewSlipAndItsSavePrepareNoStatement)
{
    if (fdktest::OnServer())
        GTEST_SKIP() << "uses SQLite's statement list";
    savedSlip(a);
    a.isNew = true;
    QString e;
    const QStringList fresh = fdktest::FreshStatements(db(), [&] {
        e = a.call(1, 273);
        e += a.setHead(1041, QStringLiteral("000003"));
        e += a.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("5"));
        e += a.addLine(1, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1"));
        e += a.saveBoth();
    });
    ASSERT_EQ(e, QString());
    EXPECT_EQ(a.head(20001), QStringLiteral("000002"));
    EXPECT_EQ(fresh, QStringList());
}

// A new row leaves a column to its default only where the schema's default
// is the very zero the slip would write.
TEST_F(SlipEngineTest, ZeroDefaultsAreReadFromTheSchemaOfEitherEngine)
{
    const struct {
        const char *shown;
        int kind; // 0 none, 1 zero, 2 empty text
    } shown[] = {
        { "0", 1 }, { " 0 ", 1 }, { "''", 2 }, { "''::character varying", 2 }, { "0::numeric", 1 },
        { "1", 0 }, { "'0'", 0 }, { "'0'::character varying", 0 }, { "NULL", 0 }, { "", 0 }, { "(0)", 0 },
    };
    for (const auto &c : shown) {
        SCOPED_TRACE(c.shown);
        DbBackend::ZeroDefaults zd;
        DbBackend::addZeroDefault(QStringLiteral("cCol"), QString::fromUtf8(c.shown), &zd);
        EXPECT_EQ(zd.zeros.contains(QStringLiteral("ccol")), c.kind == 1);
        EXPECT_EQ(zd.empties.contains(QStringLiteral("ccol")), c.kind == 2);
    }
    DbBackend::ZeroDefaults head, lines;
    ASSERT_TRUE(DbBackend::of(db()).zeroDefaults(db(), QStringLiteral("UrgDnpy"), &head));
    ASSERT_TRUE(DbBackend::of(db()).zeroDefaults(db(), QStringLiteral("UrgDnpyMs"), &lines));
    EXPECT_TRUE(head.empties.contains(QStringLiteral("curgdnpyno")));
    EXPECT_TRUE(head.zeros.contains(QStringLiteral("mttlkngk")));
    EXPECT_TRUE(lines.zeros.contains(QStringLiteral("msry")));
    for (const char *always : { "iurgedpno", "dlstupdday" }) {
        EXPECT_FALSE(head.zeros.contains(QLatin1String(always)) || head.empties.contains(QLatin1String(always)))
            << always;
    }
    DbBackend::ZeroDefaults none;
    EXPECT_FALSE(DbBackend::of(db()).zeroDefaults(db(), QStringLiteral("NoSuchTable"), &none));

    // Written, a slip reads back the same with its zeros left to the defaults.
    const qint64 edp = savedSlip(a);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpyMs WHERE iUrgEDPNo = ? AND mSry <> 0"), { edp })
                  .toInt(),
        2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE iUrgEDPNo = ? AND cTky = '' AND mTtlKngk > 0"),
                  { edp })
                  .toInt(),
        1);
}

// --- stock

TEST_F(SlipEngineTest, StockMovesOnSaveChangeAndDelete)
{
    ASSERT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("500"));
    const qint64 edp = savedSlip(a);
    ASSERT_GT(edp, 0);
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("495"));
    // A0003 is not stock-managed: no row appears.
    EXPECT_EQ(stock(QStringLiteral("A0003"), QStringLiteral("001")), QString());

    // Change: 5 -> 7, and a return of 2 into the Osaka warehouse.
    ASSERT_EQ(a.setLine(0, 1087, QStringLiteral("7")), QString());
    ASSERT_EQ(a.addLine(2, QStringLiteral("2"), QStringLiteral("A0001"), QStringLiteral("2")), QString());
    EXPECT_EQ(a.line(2, 1087), QStringLiteral("-2"));
    ASSERT_EQ(a.setLine(2, 1032, QStringLiteral("2")), QString());
    EXPECT_EQ(a.line(2, 1032), QStringLiteral("002"));
    // A stock line whose warehouse was emptied moves the product's own warehouse.
    ASSERT_EQ(a.addLine(3, QStringLiteral("1"), QStringLiteral("A0002"), QStringLiteral("3")), QString());
    ASSERT_EQ(a.setLine(3, 1032, QString()), QString());
    ASSERT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("493"));
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("002")), QStringLiteral("122"));
    EXPECT_EQ(stock(QStringLiteral("A0002"), QStringLiteral("001")), QStringLiteral("297"));
    ASSERT_EQ(a.read(edp), QString());
    EXPECT_EQ(a.line(3, 1032), QStringLiteral("001"));

    // An unchanged save moves nothing.
    ASSERT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("493"));

    // The connection closed and opened again: the next save moves stock on the new one.
    TDbRegistry::instance().closeThreadConnections();
    ASSERT_EQ(a.setLine(0, 1087, QStringLiteral("8")), QString());
    ASSERT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("492"));

    // Delete gives everything back.
    EXPECT_EQ(a.call(5, 128), QString());
    EXPECT_EQ(a.call(5, 0), QString());
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("500"));
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("002")), QStringLiteral("120"));
    EXPECT_EQ(stock(QStringLiteral("A0002"), QStringLiteral("001")), QStringLiteral("300"));
    EXPECT_EQ(count("UrgDnpy"), 0);
    EXPECT_EQ(count("UrgDnpyMs"), 0);
}

// The engine keeps its connection between calls only while the login stays:
// logged in elsewhere, a save is not written into the company before.
TEST_F(SlipEngineTest, SaveFollowsTheLogin)
{
    const qint64 edp = savedSlip(a);
    ASSERT_GT(edp, 0);
    ASSERT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("495"));
    ASSERT_EQ(a.setLine(0, 1087, QStringLiteral("7")), QString());
    fdktest::LogIn(QStringLiteral("NoSuchCompany"), 1);
    EXPECT_NE(a.saveBoth(), QString());
    login(1);
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("495"));
    // Back at the company, the same engine saves there again.
    ASSERT_EQ(a.setLine(0, 1087, QStringLiteral("7")), QString());
    ASSERT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("493"));
}

// More stock keys than one statement of the engine writes (32 a statement):
// every key moves, on save and back on delete.
TEST_F(SlipEngineTest, StockOfManyProductsMovesEveryKey)
{
    constexpr int kProducts = 70;
    ASSERT_TRUE(exec(QStringLiteral("CREATE TEMPORARY TABLE ManyShhn AS SELECT * FROM Shhn WHERE cShhnCd = 'A0001'")));
    const qint64 base = scalar(QStringLiteral("SELECT max(iShhnEDPNo) FROM Shhn")).toLongLong();
    for (int i = 1; i <= kProducts; ++i) {
        ASSERT_TRUE(exec(QStringLiteral("UPDATE ManyShhn SET iShhnEDPNo = ?, cShhnCd = ?"),
            { base + i, QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')) }));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Shhn SELECT * FROM ManyShhn")));
    }
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE ManyShhn")));

    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    for (int i = 1; i <= kProducts; ++i) {
        ASSERT_EQ(a.addLine(i - 1, QStringLiteral("1"), QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')),
                      QString::number(i)),
            QString());
    }
    ASSERT_EQ(a.saveBoth(), QString());
    for (int i : { 1, 32, 33, 64, 65, kProducts }) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stock(QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("001")),
            QString::number(-i));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SkbtsShhnZaiko z JOIN Shhn s ON s.iShhnEDPNo = "
                                    "z.iShhnEDPNo WHERE s.cShhnCd LIKE 'M%' AND z.mZaikoSu <> 0"))
                  .toInt(),
        kProducts);

    EXPECT_EQ(a.call(5, 128), QString());
    EXPECT_EQ(a.call(5, 0), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SkbtsShhnZaiko z JOIN Shhn s ON s.iShhnEDPNo = "
                                    "z.iShhnEDPNo WHERE s.cShhnCd LIKE 'M%' AND z.mZaikoSu <> 0"))
                  .toInt(),
        0);
}

// --- a failed real pass writes nothing

TEST_F(SlipEngineTest, FailedRealPassLeavesNothingAndCanBeRepeated)
{
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("5")), QString());
    ASSERT_EQ(a.addLine(1, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
    ASSERT_EQ(a.addLine(2, QStringLiteral("1"), QStringLiteral("A0004"), QStringLiteral("1")), QString());
    // The third line cannot be written.
    if (fdktest::OnServer()) {
        ASSERT_TRUE(exec(
            QStringLiteral("CREATE FUNCTION f_fail() RETURNS trigger AS $$ BEGIN IF NEW.iUrgMsNo = 3 "
                           "THEN RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(exec(QStringLiteral(
            "CREATE TRIGGER t_fail BEFORE INSERT ON UrgDnpyMs FOR EACH ROW EXECUTE FUNCTION f_fail()")));
    } else {
        ASSERT_TRUE(
            exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON UrgDnpyMs WHEN NEW.iUrgMsNo = 3 "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    }
    EXPECT_EQ(a.save(true), QString());
    const QString error = a.save(false);
    EXPECT_TRUE(error.startsWith(QLatin1StringView("[SQLEXCEPT]"))) << error.toStdString();
    EXPECT_EQ(count("UrgDnpy"), 0);
    EXPECT_EQ(count("UrgDnpyMs"), 0);
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("500"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 8")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 101")).toInt(), 0);
    EXPECT_EQ(a.head(-1), QStringLiteral("-1"));

    // Once the fault is gone the same save stores the slip once.
    ASSERT_TRUE(exec(fdktest::OnServer() ? QStringLiteral("DROP TRIGGER t_fail ON UrgDnpyMs")
                                         : QStringLiteral("DROP TRIGGER t_fail")));
    EXPECT_EQ(a.save(false), QString());
    EXPECT_EQ(count("UrgDnpy"), 1);
    EXPECT_EQ(count("UrgDnpyMs"), 3);
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("495"));
}

// A caller that saves each slip inside a savepoint of its own (the data
// conversion) gets no level of the engine's inside it, stores its own header
// columns with a new slip's insert only, and rolls a refused save back itself.
TEST_F(SlipEngineTest, InsideTheCallersSavepointASaveStoresTheCallersColumnsAndLeavesARefusalToIt)
{
    TSlipEngine &engine = a.bo.engine();
    engine.setCallerSavepoint(true);
    EXPECT_FALSE(engine.setNewSlipColumns({ { QStringLiteral("cInitUrgDnpyNo; DROP TABLE Shhn"), 1 } }));
    DbTransaction run(db());
    ASSERT_TRUE(run.isActive());
    const auto saveOne = [&](const QString &number, const QList<std::pair<QString, QVariant>> &own) {
        DbTransaction record(db());
        EXPECT_TRUE(record.isActive());
        EXPECT_EQ(a.newSlip(), QString());
        EXPECT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
        (void)a.setHead(20001, number); // a number in use is the save's to refuse
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(a.addLine(n, QStringLiteral("1"), QStringLiteral("A0003"), QString::number(n + 1)), QString());
        }
        EXPECT_TRUE(engine.setNewSlipColumns(own));
        // The statements of the save that open or close a level (SQLite's trace).
        QStringList levels;
        sqlite3 *handle = nullptr;
        if (!fdktest::OnServer()) {
            const QVariant h = db().driver()->handle();
            handle = *static_cast<sqlite3 *const *>(h.data());
            sqlite3_trace_v2(
                handle, SQLITE_TRACE_STMT,
                [](unsigned, void *out, void *, void *sql) {
                    const QString text = QString::fromUtf8(static_cast<const char *>(sql));
                    if (text.startsWith(QLatin1StringView("SAVEPOINT")) || text.startsWith(QLatin1StringView("RELEASE")))
                        static_cast<QStringList *>(out)->append(text);
                    return 0;
                },
                &levels);
        }
        const QString e = a.save(false);
        if (handle)
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        EXPECT_EQ(levels, QStringList());
        if (e.isEmpty()) {
            EXPECT_TRUE(record.commit());
        } else {
            record.rollback();
        }
        return e;
    };
    ASSERT_EQ(saveOne(QStringLiteral("20"),
                  { { QStringLiteral("cInitUrgDnpyNo"), QStringLiteral("A-20") },
                      { QStringLiteral("iZuijiSkyKb"), 1 } }),
        QString());
    const qint64 first = a.edp();
    // The kind's own value of iZuijiSkyKb (000003 closes on a day) gives way to the caller's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cInitUrgDnpyNo || '/' || iZuijiSkyKb FROM UrgDnpy WHERE iUrgEDPNo = ?"),
                  { first })
                  .toString(),
        QStringLiteral("A-20/1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { first }).toInt(), 3);
    // The columns went with that save: the next slip has none.
    ASSERT_EQ(saveOne(QStringLiteral("21"), {}), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT cInitUrgDnpyNo || '/' || iZuijiSkyKb FROM UrgDnpy WHERE iUrgEDPNo = ?"),
                  { a.edp() })
                  .toString(),
        QStringLiteral("/0"));
    // A refused save (a number in use) is undone by the caller's rollback: counters as before.
    const int number = scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 8")).toInt();
    const int key = scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 101")).toInt();
    EXPECT_EQ(saveOne(QStringLiteral("20"), {}), QStringLiteral("0-2-Z303E_DNPYNO_DUPLICATE"));
    ASSERT_TRUE(run.commit());
    EXPECT_EQ(count("UrgDnpy"), 2);
    EXPECT_EQ(count("UrgDnpyMs"), 6);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 8")).toInt(), number);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 101")).toInt(), key);
    // Outside any transaction a save opens its own all the same.
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
    EXPECT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(count("UrgDnpy"), 3);
}

// A run holding the counters (the data conversion): the saves number from
// them without writing them, a level the caller rolls back gives its numbers
// back, and the end of the run writes the counters once.
TEST_F(SlipEngineTest, HeldCountersNumberARunAndGiveBackWhatARollbackUndid)
{
    TSlipEngine &engine = a.bo.engine();
    engine.setCallerSavepoint(true);
    savedSlip(a); // number 000001, key 1
    // The key counter fell behind the table (rows copied in).
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Saiban SET iLstNo = 0 WHERE iSaibanKb = 101")));
    const auto counter = [&](int kind) {
        return scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = ?"), { kind }).toInt();
    };
    QString e;
    EXPECT_FALSE(engine.holdCounters(&e));
    EXPECT_TRUE(e.startsWith(QLatin1StringView("[INTERNAL]NUMBERING"))) << e.toStdString();

    // One slip, typed number (empty: the next of the counter), in a level of its own.
    const auto saveOne = [&](const QString &number, bool keep) {
        DbTransaction record(db());
        EXPECT_TRUE(record.isActive());
        EXPECT_EQ(a.newSlip(), QString());
        EXPECT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
        if (!number.isEmpty())
            (void)a.setHead(20001, number);
        EXPECT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1")), QString());
        const QString saved = a.save(false);
        if (saved.isEmpty() && keep) {
            EXPECT_TRUE(record.commit());
        } else {
            record.rollback();
        }
        return saved.isEmpty() ? QStringLiteral("%1/%2").arg(a.head(20001)).arg(a.edp()) : saved;
    };
    {
        DbTransaction run(db());
        ASSERT_TRUE(run.isActive());
        ASSERT_TRUE(engine.holdCounters(&e)) << e.toStdString();
        EXPECT_EQ(saveOne(QStringLiteral("30"), true), QStringLiteral("000030/2")) << "past the highest key";
        EXPECT_EQ(saveOne(QStringLiteral("50"), false), QStringLiteral("000050/3")); // undone by the caller
        EXPECT_EQ(saveOne(QStringLiteral("40"), true), QStringLiteral("000040/3"));
        EXPECT_EQ(saveOne(QStringLiteral("30"), true), QStringLiteral("0-2-Z303E_DNPYNO_DUPLICATE"));
        // An outer level rolled back takes the saves of the levels inside it.
        {
            DbTransaction part(db());
            EXPECT_EQ(saveOne(QStringLiteral("60"), true), QStringLiteral("000060/4"));
            EXPECT_EQ(saveOne(QString(), true), QStringLiteral("000061/5"));
            part.rollback();
        }
        // The offered number left as it is: the next of the held counter is taken.
        EXPECT_EQ(saveOne(QString(), true), QStringLiteral("000041/4"));
        EXPECT_EQ(counter(8), 1) << "not written before the end";
        EXPECT_EQ(counter(101), 0);
        ASSERT_TRUE(engine.endHeldCounters(&e)) << e.toStdString();
        EXPECT_EQ(counter(8), 41);
        EXPECT_EQ(counter(101), 4);
        ASSERT_TRUE(run.commit());
    }
    EXPECT_EQ(count("UrgDnpy"), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT max(iUrgEDPNo) FROM UrgDnpy")).toInt(), 4);

    // Unheld again: the next save moves the counters itself.
    EXPECT_EQ(saveOne(QString(), true), QStringLiteral("000042/5"));
    EXPECT_EQ(counter(8), 42);

    // A counter moved on the connection while held is a fault, not overwritten.
    {
        DbTransaction run(db());
        ASSERT_TRUE(engine.holdCounters(&e)) << e.toStdString();
        EXPECT_EQ(saveOne(QString(), true), QStringLiteral("000043/6"));
        ASSERT_TRUE(exec(QStringLiteral("UPDATE Saiban SET iLstNo = 99 WHERE iSaibanKb = 101")));
        EXPECT_FALSE(engine.endHeldCounters(&e));
        EXPECT_TRUE(e.startsWith(QLatin1StringView("[INTERNAL]NUMBERING"))) << e.toStdString();
        run.rollback();
    }
    // A hold whose transaction has ended numbers nothing: the save fails, writes nothing, and the hold is gone.
    {
        DbTransaction run(db());
        ASSERT_TRUE(engine.holdCounters(&e)) << e.toStdString();
        run.rollback();
    }
    EXPECT_TRUE(saveOne(QString(), true).startsWith(QLatin1StringView("[INTERNAL]NUMBERING")));
    EXPECT_EQ(count("UrgDnpy"), 5);
    EXPECT_EQ(saveOne(QString(), true), QStringLiteral("000043/6"));
    EXPECT_EQ(counter(8), 43);
    EXPECT_EQ(counter(101), 6);
}

// Another program holds the write lock longer than the busy time-out: every
// write path answers the one busy message code and writes nothing.
TEST_F(SlipEngineTest, BusyDatabaseGivesOneMessageOnEveryWritePath)
{
    if (qEnvironmentVariableIsSet("FDK_TEST_PG"))
        GTEST_SKIP() << "SQLite's busy time-out; the server waits on row locks (test_slipconcurrency)";
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("5")), QString());
    ASSERT_EQ(a.save(true), QString());

    ASSERT_TRUE(exec(QStringLiteral("PRAGMA busy_timeout = 20")));
    const QString other = QStringLiteral("another-program");
    {
        QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        w.setDatabaseName(TDbRegistry::instance().filePath(m_company));
        ASSERT_TRUE(w.open());
        QSqlQuery q(w);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    const QString busy = QString::fromLatin1(dberror::kBusyCode);

    EXPECT_EQ(a.save(false), busy) << "slip save";
    TqcomUserKinouStt settings;
    QStringList block(TqcomUserKinouStt::kSlotCount, QString());
    block[0] = QStringLiteral("[=1]");
    block[1] = QStringLiteral("[=8]");
    block[2] = QStringLiteral("1");
    QString e;
    long r = 0;
    settings.DoProc(4, 0, 0, 0, block, e, r);
    EXPECT_EQ(e, busy) << "settings save";
    {
        DbTransaction tx(db());
        EXPECT_FALSE(tx.isActive());
        EXPECT_EQ(tx.errorText(), busy) << "transaction guard";
    }
    TQcomConn conn;
    EXPECT_FALSE(conn.BeginTrans(&e));
    EXPECT_EQ(e, busy) << "business-object connection";
    EXPECT_FALSE(conn.Execute(QStringLiteral("UPDATE Saiban SET iLstNo = iLstNo + 1"), &e));
    EXPECT_EQ(e, busy) << "statement outside a transaction";

    const QList<TErrEntry> shown = ParseErrorText(busy);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().code, QStringLiteral("0000E_DB_BUSY"));
    EXPECT_EQ(shown.first().kind, TErrEntry::Kind::Error);

    QSqlDatabase::database(other).rollback();
    QSqlDatabase::removeDatabase(other);
    EXPECT_EQ(count("UrgDnpy"), 0);
    EXPECT_EQ(count("UserKinouStt"), 0);
    // Once the other program is done, the same save goes through.
    EXPECT_EQ(a.save(false), QString());
    EXPECT_EQ(count("UrgDnpy"), 1);
}

// Codes are looked up in the master their column refers to: a slip class
// "0001" and a code "0001" of another master (here the customer areas, item
// 1056, in the staff column) are two rows, not one cached answer.
TEST_F(SlipEngineTest, MasterCachesAreKeptPerMaster)
{
    static const slip::MasterRef area { "MstKbn", "iMstKbnEDPNo", "cMstKbnCd", "iKmkCd", 1056, 4 };
    slip::Kind kind = TqcomUrgDnpy::kind();
    std::vector<slip::Column> heads(kind.headColumns, kind.headColumns + kind.headColumnCount);
    const int staffPos = kind.headPositionOf(1009);
    const int classPos = kind.headPositionOf(2032);
    ASSERT_GE(staffPos, 0);
    ASSERT_GE(classPos, 0);
    for (slip::Column &c : heads) {
        if (c.pos == staffPos)
            c.master = &area;
    }
    kind.headColumns = heads.data();

    TSlipEngine e(kind);
    e.setToday(kToday);
    QStringList buf(kind.slotCount(), QString());
    const auto call = [&](long ctrl, long sub, long row = 0, long field = 0) {
        QString err;
        long r = 0;
        e.DoProc(ctrl, sub, row, field, buf, err, r);
        return err;
    };
    const auto setHead = [&](int pos, const QString &text) {
        buf[pos] = text;
        return call(1, 1 | 16, 0, pos + 1);
    };
    call(6, 50);
    call(6, 49);
    ASSERT_EQ(call(1, 273), QString());
    ASSERT_EQ(setHead(kind.headPositionOf(1041), QStringLiteral("000003")), QString());
    ASSERT_EQ(setHead(classPos, QStringLiteral("0001")), QString());
    ASSERT_EQ(setHead(staffPos, QStringLiteral("0001")), QString());
    buf[kind.lineSlot(0, kind.linePositionOf(20014))] = QStringLiteral("1");
    ASSERT_EQ(call(1, 2 | 16, 1, kind.linePositionOf(20014) + 1), QString());
    buf[kind.lineSlot(0, kind.linePositionOf(1013))] = QStringLiteral("A0001");
    ASSERT_EQ(call(1, 2 | 16, 1, kind.linePositionOf(1013) + 1), QString());
    buf[kind.lineSlot(0, kind.linePositionOf(1087))] = QStringLiteral("1");
    ASSERT_EQ(call(1, 2 | 16, 1, kind.linePositionOf(1087) + 1), QString());
    ASSERT_EQ(call(3, 128), QString());
    ASSERT_EQ(call(3, 0), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT iMstKbnEDPNo FROM UrgDnpy")).toInt(), 1) << "slip class 0001";
    EXPECT_EQ(scalar(QStringLiteral("SELECT iJshTntshEDPNo FROM UrgDnpy")).toInt(), 4) << "area 0001";
    call(6, 50);
}

// A product that cannot be read while the amounts are computed is an error
// of the call, not the default tax handling.
TEST_F(SlipEngineTest, FailedMasterReadIsAnErrorNotADefault)
{
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    // Handed over whole, as a copy does: the product was never looked up.
    a.buf[a.slot(0, 20014)] = QStringLiteral("1");
    a.buf[a.slot(0, 1013)] = QStringLiteral("A0003");
    a.buf[a.slot(0, 1087)] = QStringLiteral("2");
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE Shhn RENAME TO ShhnGone")));
    const QString error = a.call(2, 0);
    EXPECT_TRUE(error.startsWith(QLatin1StringView("[SQLEXCEPT]"))) << error.toStdString();
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE ShhnGone RENAME TO Shhn")));
}

// --- concurrency

TEST_F(SlipEngineTest, ConflictsAreReportedAloneAndWriteNothing)
{
    const qint64 edp = savedSlip(a);
    ASSERT_EQ(b.read(edp), QString());
    ASSERT_EQ(a.read(edp), QString());

    // The same user saves in another window: the other one is refused.
    ASSERT_EQ(b.setLine(0, 1087, QStringLiteral("6")), QString());
    ASSERT_EQ(b.saveBoth(), QString());
    ASSERT_EQ(a.setLine(0, 1087, QStringLiteral("9")), QString());
    EXPECT_EQ(a.save(true), QStringLiteral("0-0-Z000E_CHANGE_ANOTHERPROC"));
    EXPECT_EQ(a.save(false), QStringLiteral("0-0-Z000E_CHANGE_ANOTHERPROC"));
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("494"));

    // Another user.
    ASSERT_EQ(a.read(edp), QString());
    login(2);
    ASSERT_EQ(b.setLine(0, 1087, QStringLiteral("4")), QString());
    ASSERT_EQ(b.saveBoth(), QString());
    login(1);
    EXPECT_EQ(a.save(false), QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER"));
    EXPECT_EQ(a.call(5, 0), QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER"));

    // Deleted meanwhile.
    ASSERT_EQ(a.read(edp), QString());
    ASSERT_EQ(b.read(edp), QString());
    ASSERT_EQ(b.call(5, 0), QString());
    EXPECT_EQ(a.save(true), QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
    EXPECT_EQ(a.call(5, 0), QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
    EXPECT_EQ(a.read(edp), QStringLiteral("0-0-Z000N_READ_EOF"));
}

// A stamp only moves forward: a save behind the clock of the client that
// saved last (or a second save within one millisecond) never writes back a
// stamp that an editor read before, which would let that editor's save pass.
TEST_F(SlipEngineTest, StampMovesForwardBehindAnotherClientsClock)
{
    const qint64 edp = savedSlip(a);
    ASSERT_TRUE(exec(
        QStringLiteral("UPDATE UrgDnpy SET dLstUpdDay = '2099-01-01 00:00:00.000' WHERE iUrgEDPNo = ?"), { edp }));
    ASSERT_EQ(a.read(edp), QString());
    ASSERT_EQ(b.read(edp), QString());
    const QString ahead = a.head(1008);
    ASSERT_EQ(ahead, QStringLiteral("20990101 00:00:00.000"));
    ASSERT_EQ(b.setLine(0, 1087, QStringLiteral("6")), QString());
    ASSERT_EQ(b.saveBoth(), QString());
    EXPECT_EQ(b.head(1008), QStringLiteral("20990101 00:00:00.001"));
    ASSERT_EQ(b.read(edp), QString());
    ASSERT_EQ(b.setLine(0, 1087, QStringLiteral("7")), QString());
    ASSERT_EQ(b.saveBoth(), QString());
    EXPECT_EQ(b.head(1008), QStringLiteral("20990101 00:00:00.002"));
    ASSERT_EQ(a.setLine(0, 1087, QStringLiteral("9")), QString());
    EXPECT_EQ(a.save(false), QStringLiteral("0-0-Z000E_CHANGE_ANOTHERPROC"));
}

// --- billing

// The billing marks belong to the batch runs: an editor that read the slip
// before a run and saves after it keeps what the run stored.
TEST_F(SlipEngineTest, BillingMarksOutliveAnEditorThatReadTheSlipBefore)
{
    constexpr int kDay = 20240430;
    struct Case {
        const char *name;
        bool billedWhenRead;
        std::function<void(qint64)> run;
        std::pair<int, int> stored;
    };
    const std::vector<Case> cases = {
        { "cutoff", false, [](qint64) { EXPECT_EQ(RunCutoff(QStringLiteral("000003"), kDay), QString()); },
            { kDay, 0 } },
        { "ad-hoc billing", false,
            [this](qint64 edp) {
                exec(QStringLiteral(
                         "UPDATE UrgDnpy SET iSkyshHkkZumi = 1, iSkyshHkkDay = ? WHERE iUrgEDPNo = ?"),
                    { 20240420, edp });
            },
            { 20240420, 1 } },
        { "cancellation", true,
            [](qint64) { EXPECT_EQ(CancelCutoff(QStringLiteral("000003"), kDay), QString()); }, { 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        noCutoffs();
        const qint64 edp = savedSlip(a);
        if (c.billedWhenRead) {
            ASSERT_EQ(RunCutoff(QStringLiteral("000003"), kDay), QString());
        }
        ASSERT_EQ(b.read(edp), QString());
        c.run(edp);
        (void)b.setLine(0, 1087, QStringLiteral("7")); // a warning of billing done at most
        ASSERT_EQ(b.saveBoth(), QString());
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgEDPNo = ? AND iUrgMsNo = 1"), { edp })
                .toInt(),
            7);
        EXPECT_EQ(marks(edp), c.stored);
    }

    // A new slip made from a billed one carries its marks in the buffer: it
    // is stored unbilled all the same, and its buffer says so.
    ASSERT_EQ(a.newSlip(), QString());
    ASSERT_EQ(a.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(a.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("1")), QString());
    a.buf[SlipDriver::hp(2009)] = QString::number(kDay);
    a.buf[SlipDriver::hp(20009)] = QStringLiteral("1");
    ASSERT_EQ(a.saveBoth(), QString());
    EXPECT_EQ(marks(a.edp()), std::make_pair(0, 0));
    EXPECT_EQ(a.head(2009), QString());
    EXPECT_EQ(a.head(20009), QStringLiteral("0"));
}

// A cutoff that commits between a save's check pass and its real pass: the
// real pass sees it and refuses, so the slip is never left out of billing
// unseen; saved again, the check pass warns and the slip goes in as asked.
TEST_F(SlipEngineTest, CutoffBetweenCheckAndWriteRefusesTheWrite)
{
    constexpr int kDay = 20240430;
    const QString refused = QStringLiteral("0-0-Z303E_SEIKYU_SHIMEKIRI");
    const QString warned = QStringLiteral("0-0-Z303W_CHANGE_SEIKYUJYOUTAI");
    enum Op { New, Change, Delete };
    const char *const names[] = { "new slip", "changed slip", "deleted slip" };
    for (Op op : { New, Change, Delete }) {
        SCOPED_TRACE(names[op]);
        noCutoffs();
        const int slips = count("UrgDnpy");
        qint64 edp = 0;
        if (op == New) {
            ASSERT_EQ(b.newSlip(), QString());
            ASSERT_EQ(b.setHead(1041, QStringLiteral("000003")), QString());
            ASSERT_EQ(
                b.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("2")), QString());
        } else {
            edp = savedSlip(a);
            ASSERT_EQ(b.read(edp), QString());
            ASSERT_EQ(b.setLine(0, 1087, QStringLiteral("8")), QString());
        }
        auto pass = [&](bool check) { return op == Delete ? b.call(5, check ? 128 : 0) : b.save(check); };
        ASSERT_EQ(pass(true), QString());
        ASSERT_EQ(RunCutoff(QStringLiteral("000003"), kDay), QString());
        EXPECT_EQ(pass(false), refused);
        EXPECT_EQ(count("UrgDnpy"), op == New ? slips : slips + 1);
        if (op == Change) {
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgEDPNo = ? AND iUrgMsNo = 1"),
                    { edp })
                    .toInt(),
                5);
        }
        // Warned and accepted: written.
        EXPECT_TRUE(pass(true).contains(warned));
        EXPECT_EQ(pass(false), QString());
        EXPECT_EQ(count("UrgDnpy"), op == Delete ? slips : slips + 1);
    }
}

// --- red slips

TEST_F(SlipEngineTest, RedSlipLocksTheSlipItCancels)
{
    const qint64 edp = savedSlip(a);
    const QString number = a.head(20001);
    // The red slip: the saved slip negated, as the window builds it.
    b.buf = a.buf;
    b.isNew = true;
    b.buf[0] = QStringLiteral("-1");
    b.buf[SlipDriver::hp(20001)] = QString();
    b.buf[SlipDriver::hp(20007)] = QStringLiteral("2");
    b.buf[10] = QString::number(edp);
    b.buf[SlipDriver::hp(20060)] = number;
    for (int row : { 0, 1 }) {
        for (int code : { 1087, 2026 })
            b.buf[b.slot(row, code)] = QStringLiteral("-") + b.line(row, code);
    }
    ASSERT_EQ(b.call(2, 17), QString());
    EXPECT_EQ(b.head(2022), QStringLiteral("-1188")); // -(5 x 120 + 480) - (60 + 48) tax per line
    ASSERT_EQ(b.saveBoth(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT iAkdnSht FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp }).toInt(), 3);
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("500"));

    // The cancelled slip can be neither changed nor deleted, nor cancelled twice.
    ASSERT_EQ(a.read(edp), QString());
    EXPECT_EQ(a.save(true), QStringLiteral("0-10-Z303E_AKADEN_ZUMI"));
    EXPECT_EQ(a.call(5, 128), QStringLiteral("0-10-Z303E_AKADEN_ZUMI"));

    // Deleting the red slip gives the slip back.
    ASSERT_EQ(b.call(5, 0), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT iAkdnSht FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp }).toInt(), 1);
    ASSERT_EQ(a.read(edp), QString());
    EXPECT_EQ(a.saveBoth(), QString());
}

// --- the settings and product objects

TEST_F(SlipEngineTest, UserSettingsAreWrittenAndReadBySlot)
{
    TqcomUserKinouStt bo;
    QStringList block(TqcomUserKinouStt::kSlotCount, QString());
    block[0] = QStringLiteral("[=1]");
    block[1] = QStringLiteral("[=8]");
    block[2] = QStringLiteral("1");
    block[16] = QStringLiteral("2");
    QString e;
    long r = 0;
    bo.DoProc(4, 128, 0, 0, block, e, r);
    EXPECT_EQ(e, QString());
    bo.DoProc(4, 0, 0, 0, block, e, r);
    EXPECT_EQ(e, QString());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM UserKinouStt WHERE iUserCd = 1 AND iKinouSttNo = 8"))
            .toInt(),
        2);

    QStringList read(TqcomUserKinouStt::kSlotCount, QString());
    read[0] = QStringLiteral("[=1]");
    read[1] = QStringLiteral("[=8]");
    bo.DoProc(0, 0, 0, 0, read, e, r);
    EXPECT_EQ(e, QString());
    EXPECT_EQ(read.at(2), QStringLiteral("1"));
    EXPECT_EQ(read.at(16), QStringLiteral("2"));
    EXPECT_TRUE(read.at(3).isNull());

    block[2] = QString();
    block[3] = QString(300, QChar(u'あ'));
    bo.DoProc(4, 128, 0, 0, block, e, r);
    EXPECT_EQ(e, QStringLiteral("0-4-Z000E_LENGTH_OVER"));
    block[0] = QStringLiteral("1; DROP TABLE Visitor");
    bo.DoProc(0, 0, 0, 0, block, e, r);
    EXPECT_EQ(e, QStringLiteral("0-0-Z000E_KEY_INVALID"));
}

TEST_F(SlipEngineTest, ProductObjectReadsTheSetComponents)
{
    TqcomShhn bo;
    QStringList block(TqcomShhn::kSlotCount, QString());
    block[0] = QStringLiteral("[=A0010]");
    QString e;
    long r = 0;
    bo.DoProc(0, 0, 0, 0, block, e, r);
    ASSERT_EQ(e, QString());
    EXPECT_EQ(block.at(TqcomShhn::kCountSlot), QStringLiteral("3"));
    EXPECT_EQ(block.at(2), QStringLiteral("A0010"));
    const int second = TqcomShhn::kHeadCount + TqcomShhn::kLineItems;
    EXPECT_EQ(block.at(second + 1), QStringLiteral("A0002"));
    EXPECT_EQ(block.at(second + 3), QStringLiteral("ボールペン 赤"));
    EXPECT_EQ(block.at(second + 15), QStringLiteral("100"));
    EXPECT_EQ(block.at(second + 16), QStringLiteral("001"));

    block[0] = QStringLiteral("[=A0001' OR '1'='1]");
    bo.DoProc(0, 0, 0, 0, block, e, r);
    EXPECT_EQ(e, QStringLiteral("0-0-Z000N_READ_EOF"));
}
