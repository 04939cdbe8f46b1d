#include "platform/db/DbValue.h"

#include "DbTestEnv.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace
{

struct ValueCase {
    const char *name;
    QVariant value;
    const char *text;
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

// clang-format off
const ValueCase kValues[] = {
    {"null text", QVariant(QMetaType::fromType<QString>()), ""},
    {"null integer", QVariant(QMetaType::fromType<qlonglong>()), ""},
    {"invalid", QVariant(), ""},
    {"integer", QVariant(qlonglong(1200)), "1200"},
    {"negative integer", QVariant(qlonglong(-3)), "-3"},
    {"int", QVariant(int(42)), "42"},
    {"money whole", QVariant(1200.0), "1200"},
    {"money half", QVariant(12.5), "12.5"},
    {"money zero", QVariant(0.0), "0"},
    {"money negative", QVariant(-3.0), "-3"},
    {"money four places", QVariant(0.0825), "0.0825"},
    {"money rounded to four places", QVariant(1.23456), "1.2346"},
    {"money binary noise", QVariant(0.1 + 0.2), "0.3"},
    {"money tiny negative is zero", QVariant(-0.00001), "0"},
    {"money large", QVariant(99999999999.9999), "99999999999.9999"},
    {"text", QVariant(QStringLiteral("売上 ")), "売上 "},
    {"empty text", QVariant(QStringLiteral("")), ""},
    {"stored date-time", QVariant(QStringLiteral("2024-03-05 07:08:09.123")), "20240305 07:08:09.123"},
    {"stored date-time without fraction", QVariant(QStringLiteral("2024-03-05 07:08:09")), "20240305 07:08:09.000"},
    {"stored date-time one digit fraction", QVariant(QStringLiteral("2024-03-05 07:08:09.5")), "20240305 07:08:09.500"},
    {"stored date-time six digits", QVariant(QStringLiteral("2024-03-05T23:59:59.999999")), "20240305 23:59:59.999"},
    {"not a date-time: month 13", QVariant(QStringLiteral("2024-13-05 07:08:09.123")), "2024-13-05 07:08:09.123"},
    {"not a date-time: text around", QVariant(QStringLiteral("x2024-03-05 07:08:09")), "x2024-03-05 07:08:09"},
    {"not a date-time: date only", QVariant(QStringLiteral("2024-03-05")), "2024-03-05"},
    {"not a date-time: slashes", QVariant(QStringLiteral("2024/03/05 07:08:09")), "2024/03/05 07:08:09"},
    {"date-time value", QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6))), "20240102 03:04:05.006"},
    {"date value", QVariant(QDate(2024, 1, 2)), "20240102 00:00:00.000"},
    {"bool", QVariant(true), "1"},
};
// clang-format on

class ValueTextTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(ValueTextTest, RendersAsTheCallersExpect)
{
    const ValueCase &c = GetParam();
    const QString text = dbvalue::toText(c.value);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    EXPECT_FALSE(text.isNull()) << "NULL must read as an empty text, not a null one";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueTextTest, ::testing::ValuesIn(kValues), [](const ::testing::TestParamInfo<ValueCase> &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(ValueText, StoredFormRoundTrips)
{
    const QDateTime t(QDate(2023, 12, 31), QTime(23, 59, 58, 7));
    EXPECT_EQ(dbvalue::storedDateTime(t), QStringLiteral("2023-12-31 23:59:58.007"));
    EXPECT_EQ(dbvalue::toText(dbvalue::storedDateTime(t)), dbvalue::dateTimeText(t));
}

// What SQLite actually hands back for money, integer, text and date-time columns.
class ValueFromDbTest : public DbTestEnv
{
};

TEST_F(ValueFromDbTest, ColumnsOfTheEngineRenderThroughOneFunction)
{
    QSqlDatabase db = company();
    ASSERT_TRUE(exec(db,
        QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, mTtlKngk, dLstUpdDay, cTkskNm) "
                       "VALUES (1, 'A1', 1200, '2024-04-01 10:20:30.400', NULL), "
                       "(2, 'A2', 12.5, NULL, ''), (3, 'A3', -0.12345, NULL, 'x')")));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(
        QStringLiteral("SELECT mTtlKngk, dLstUpdDay, cTkskNm, iUrgEDPNo FROM UrgDnpy ORDER BY iUrgEDPNo")));
    QStringList rows;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < 4; ++i)
            r << dbvalue::toText(q.value(i));
        rows << r.join(u'|');
    }
    EXPECT_EQ(rows,
        (QStringList { QStringLiteral("1200|20240401 10:20:30.400||1"), QStringLiteral("12.5|||2"),
            QStringLiteral("-0.1235||x|3") }));
}

} // namespace
