// Linked output: the records handed over are read in the order given (a
// record that is gone gives no row), an unknown hand-over is refused, and a
// text that CP932 cannot hold refuses the file rather than change it.

#include "platform/dialogs/YC10Renkei.h"

#include "SampleDbTest.h"

#include <gtest/gtest.h>

namespace
{

class LinkedOutput : public SampleDbTest
{
protected:
    void SetUp() override
    {
        SampleDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // Keys and codes sit in the 9000s to stay apart from the sample's rows. The slips below
        // name the two customers crosswise, 9101 with 9002 and 9102 with 9001, so a mix-up of keys
        // shows.
        sql(QStringLiteral("INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, cPostNo, cAddress1, cKsh)"
                           " VALUES (9001, 'L9001', '一番商店', '100-0001', '東京都千代田区1', '様'),"
                           " (9002, 'L9002', '二番商店', '', '大阪府2', '御中')"));
        sql(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm)"
                           " VALUES (9101, 'L09101', 20250105, 9002, '二番商店'),"
                           " (9102, 'L09102', 20250106, 9001, '一番商店')"));
    }
};

TEST_F(LinkedOutput, RowsFollowTheHandedOrderAndSkipWhatIsGone)
{
    // The code decides what the ids mean: slips for D070-1, customers for D070-2. The id 9999
    // exists as neither, and an empty list is a success with no rows.
    struct ReadCase {
        const char *code;
        QList<long> ids;
        QStringList firsts; // the first field of each row
    };
    // clang-format off
    const ReadCase cases[] = {
        { "D070-1", { 9102, 9999, 9101 }, { "L09102", "L09101" } },
        { "D070-2", { 9002, 9001, 9999 }, { "L9002", "L9001" } },
        { "D070-2", {}, {} },
    };
    // clang-format on
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.code);
        QList<QStringList> rows;
        QString e;
        ASSERT_TRUE(yc10::read(QString::fromLatin1(c.code), c.ids, &rows, &e)) << e.toStdString();
        QStringList firsts;
        for (const QStringList &r : rows) {
            // Rows are as wide as the column list of their kind even where fields are empty, so
            // positions stay fixed.
            EXPECT_EQ(r.size(), yc10::columns(yc10::kindOf(QString::fromLatin1(c.code))).size());
            firsts << r.value(0);
        }
        EXPECT_EQ(firsts, c.firsts);
    }
    QList<QStringList> rows;
    QString e;
    ASSERT_TRUE(yc10::read(QStringLiteral("D070-1"), { 9101 }, &rows, &e));
    // The stored day 20250105 is written as 2025/01/05, and the customer's name stands in twice,
    // the second time as addressee.
    EXPECT_EQ(rows.value(0),
        (QStringList {
            "L09101", "2025/01/05", "L9002", "二番商店", "二番商店", "", "大阪府2", "", "", "", "御中", "" }))
        << "no ship-to: the customer is the addressee";
    EXPECT_FALSE(yc10::read(QStringLiteral("D070-3"), { 9001 }, &rows, &e));
    EXPECT_EQ(e, QStringLiteral("YC10E_UNKNOWN_CODE"));
}

TEST(LinkedOutputFile, ATextOutsideCp932RefusesTheFile)
{
    QByteArray bytes;
    QString e, bad;
    // The first character of the second name lies outside the Basic Multilingual Plane and has no
    // CP932 code, while the first row converts in full.
    const QList<QStringList> rows { { "C1", "吉田", "", "", "", "", "", "", "" },
        { "C2", QStringLiteral("\U00020BB7野家"), "", "", "", "", "", "", "" } };
    EXPECT_FALSE(yc10::csv(yc10::Kind::Customers, rows, &bytes, &e, &bad));
    EXPECT_EQ(e, QStringLiteral("YC10E_NOT_CP932"));
    // The row at fault is named by its first field.
    EXPECT_EQ(bad, QStringLiteral("C2"));
    // The good row before it is not handed out either: the caller gets a whole file or nothing.
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_TRUE(yc10::csv(yc10::Kind::Customers, rows.mid(0, 1), &bytes, &e, &bad));
    // The name becomes the CP932 bytes 8B67 9363, empty fields are still quoted and the line ends
    // in CR LF. Comparing the end leaves open what stands before the row.
    EXPECT_TRUE(bytes.endsWith("\"C1\",\"\x8b\x67\x93\x63\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"));
}

} // namespace
