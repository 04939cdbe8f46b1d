/*
 * Checks that values keep their content and their text form on the way to and from the database,
 * on SQLite and on the server engine. The table tests call the dbvalue functions directly; the
 * fixture tests take a connection from company() and pass rows through QSqlQuery, a row stream, a
 * row writer or a prepared write, then compare what comes back. Those three are got from factory
 * functions that answer null and fill an error text on failure, so the pointer is asserted before
 * it is used. After a provoked failure the tests run a further statement, to show that the
 * connection or the statement goes on.
 */
#include "platform/db/DbValue.h"

#include "platform/db/DbPreparedWrite.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbTransaction.h"

#include "DbTestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace
{

// One row of the table below: a value and the text it must render as. The name appears in failure
// messages and, with its punctuation replaced, in the test's own name.
struct ValueCase {
    const char *name;
    QVariant value;
    // UTF-8, as the test decodes it with fromUtf8. An empty string stands for NULL and for an
    // empty text alike, since both render the same.
    const char *text;
};

// GoogleTest finds this overload by the argument's type and uses it to print a parameter. Without
// it a failing case would be shown as the raw bytes of the struct.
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
    // The comparison above cannot tell the two apart, because QString treats a null and an empty
    // string as equal. Hence this check of its own, which matters for the null and invalid cases.
    EXPECT_FALSE(text.isNull()) << "NULL must read as an empty text, not a null one";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueTextTest, ::testing::ValuesIn(kValues), [](const ::testing::TestParamInfo<ValueCase> &info) {
        std::string n = info.param.name;
        // GoogleTest takes only letters, digits and underscores in a parameter name, and each name
        // once. "money half" becomes "money_half"; two cases whose names differ in punctuation
        // alone would collide here.
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(ValueText, StoredFormRoundTrips)
{
    // The 7 milliseconds must be padded to "007" in the stored form. Reading that form back must
    // then give the same display text as formatting the time directly, so the two writers cannot
    // drift apart.
    const QDateTime t(QDate(2023, 12, 31), QTime(23, 59, 58, 7));
    EXPECT_EQ(dbvalue::storedDateTime(t), QStringLiteral("2023-12-31 23:59:58.007"));
    EXPECT_EQ(dbvalue::toText(dbvalue::storedDateTime(t)), dbvalue::dateTimeText(t));
}

// Both forms as Qt's own formatting writes them, at the edges of their fields.
TEST(ValueText, TimesAreWrittenAsQtWritesTheirFormats)
{
    // Each entry strains one field: a leap day at midnight, one-digit parts beside 999 ms, 1 ms
    // and 10 ms that need padding, the years 9999 and 1000 at the ends of four digits, 999 that
    // needs a leading zero, and a time in UTC. The last is an invalid time, for which Qt's
    // toString gives an empty text.
    const QDateTime times[] = { QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
        QDateTime(QDate(1999, 1, 9), QTime(9, 5, 3, 999)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 1)),
        QDateTime(QDate(1000, 1, 1), QTime(12, 0, 0, 10)), QDateTime(QDate(999, 5, 5), QTime(1, 2, 3)),
        QDateTime(QDate(2024, 4, 1), QTime(8, 30), QTimeZone::utc()), QDateTime() };
    for (const QDateTime &t : times) {
        SCOPED_TRACE(t.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(dbvalue::storedDateTime(t), t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        EXPECT_EQ(dbvalue::dateTimeText(t), t.toString(QStringLiteral("yyyyMMdd HH:mm:ss.zzz")));
    }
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
    // The text NULL of row 1 and the empty text of row 2 both come out as nothing between the
    // bars. The amount -0.12345 shows the rounding to four places, giving -0.1235.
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

namespace
{

TEST(ValueText, AmountsInTenThousandths)
{
    // An amount is held as a whole number of ten-thousandths, so 12.5 is 125000 units. The way
    // back drops trailing zeros, which is why "1000.0000" returns as "1000". The cases 1.23454 and
    // 1.234549 both stay at 12345 units: the fifth decimal alone decides, and rounding digit by
    // digit from the right would wrongly reach 12346. The largest accepted amount has 14 digits
    // before the point; 100000000000000 is refused although its 10^18 units would fit a qint64.
    struct Case {
        const char *text;
        bool ok;
        qint64 units;
        const char *back; // unitsText of the units
    };
    // clang-format off
    const Case cases[] = {
        { "1200", true, 12000000, "1200" },
        { "1000.0000", true, 10000000, "1000" },
        { "12.5", true, 125000, "12.5" },
        { "-3", true, -30000, "-3" },
        { "0.0825", true, 825, "0.0825" },
        { "-0.00005", true, -1, "-0.0001" }, // half away from zero
        { "1.23454", true, 12345, "1.2345" },
        { "1.234549", true, 12345, "1.2345" },
        { "-0.0000", true, 0, "0" },
        { ".5", true, 5000, "0.5" },
        { "99999999999999.9999", true, 999999999999999999, "99999999999999.9999" },
        { "100000000000000", false, 0, "" },
        { "", false, 0, "" },
        { "-", false, 0, "" },
        { "1e5", false, 0, "" },
        { "1.2.3", false, 0, "" },
        { "abc", false, 0, "" },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Compared only when the text is accepted; for a refused text the test asks nothing about
        // what is left in here.
        qint64 u = 0;
        ASSERT_EQ(c.ok, dbvalue::unitsOfText(QByteArrayView(c.text), &u));
        if (c.ok) {
            EXPECT_EQ(c.units, u);
            EXPECT_EQ(QString::fromLatin1(c.back), dbvalue::unitsText(u));
        }
    }
    // The same text as the floating rendering of the amount.
    for (const qint64 u :
        { qint64(0), qint64(1), qint64(-1), qint64(125000), qint64(-33333), qint64(123456789012345) }) {
        // The largest sample, 123456789012345 units, is 12345678901.2345. Its 15 significant
        // digits are still within what a double keeps, so the two renderings can be asked to agree
        // exactly.
        EXPECT_EQ(dbvalue::moneyText(double(u) / 10000), dbvalue::unitsText(u)) << u;
    }
}

TEST_F(ValueFromDbTest, RowStreamReadsTheValuesTheRowServerReads)
{
    QSqlDatabase db = company();
    ASSERT_TRUE(exec(db,
        QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, mTtlKngk, dLstUpdDay, cTkskNm) "
                       "VALUES (1, 'A1', 1200, '2024-04-01 10:20:30.400', NULL), "
                       "(2, 'A2', 12.5, NULL, ''), (3, 'A3', -0.12345, NULL, 'x'), (4, 'A4', 0, NULL, '売上')")));
    // The second condition leaves no row out, as none is numbered A9. It is there so that a text
    // is bound beside an integer.
    const QString sql = QStringLiteral("SELECT mTtlKngk, dLstUpdDay, cTkskNm, iUrgEDPNo FROM UrgDnpy"
                                       " WHERE iUrgEDPNo >= ? AND cUrgDnpyNo <> ? ORDER BY iUrgEDPNo");
    QString error;
    std::unique_ptr<DbRowStream> s = DbRowStream::open(db, sql, { 1, QStringLiteral("A9") }, &error);
    ASSERT_TRUE(s) << error.toStdString();
    QStringList rows;
    while (s->next()) {
        qint64 amount = 0, edp = 0;
        // The amount comes as units, not as a double: 12.5 is read as 125000, and -0.12345 as
        // -1235 after rounding, which unitsText turns into "-0.1235".
        ASSERT_TRUE(s->units(0, &amount));
        ASSERT_TRUE(s->integer(3, &edp));
        // Declared inside the loop so that a row with a NULL date prints an empty field and not
        // the date of the row before.
        QString updated;
        const QByteArrayView t = s->text(1);
        if (!t.isNull()) {
            EXPECT_TRUE(dbvalue::renderStoredDateTime(QString::fromUtf8(t), &updated));
        }
        // A NULL must show in both ways of asking. The empty text in column 2 of the second row is
        // the counterpart: its view is not null, so the row reads "12.5|||2|0", while the first
        // row reads NULL and 1 there.
        EXPECT_EQ(t.isNull(), s->isNull(1));
        const QByteArrayView name = s->text(2);
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(dbvalue::unitsText(amount), updated, name.isNull() ? QStringLiteral("NULL") : QString::fromUtf8(name))
                    .arg(edp)
                    .arg(s->isNull(2));
    }
    EXPECT_TRUE(s->error().isEmpty()) << s->error().toStdString();
    EXPECT_EQ(rows,
        (QStringList { QStringLiteral("1200|20240401 10:20:30.400|NULL|1|1"), QStringLiteral("12.5|||2|0"),
            QStringLiteral("-0.1235||x|3|0"), QStringLiteral("0||売上|4|0") }));
    // The stream is ended before the connection is used for other statements below.
    s.reset();

    // The connection goes on with other statements; a statement that cannot
    // run gives the engine's text.
    EXPECT_EQ(4, scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt());
    // A column that does not exist is refused by open() itself: no stream is returned and the
    // reason is in error, so the caller need not call next() to find out.
    EXPECT_FALSE(DbRowStream::open(db, QStringLiteral("SELECT nothing FROM UrgDnpy"), {}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();
}

// Inside a transaction a long reading gets every row once, in order, and a
// stream given up halfway leaves the connection and its transaction usable.
TEST_F(ValueFromDbTest, RowStreamInATransactionReadsLongResultsAndStopsCleanly)
{
    QSqlDatabase db = company();
    ASSERT_TRUE(db.transaction());
    // Makes the numbers 1 to the bound count, each with its double, without needing a table.
    // Position and content of every row are therefore known in advance.
    const QString sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                       " SELECT i, i * 2 FROM n ORDER BY i");
    QString error;
    // The counts lie just below, on and just above 1000, and further out. A reader that fetches in
    // blocks would lose or repeat a row at such an edge, or miss the end when the last block is
    // exactly full.
    for (const int count : { 1, 999, 1000, 1001, 2000, 4096, 10001 }) {
        std::unique_ptr<DbRowStream> s = DbRowStream::open(db, sql, { count }, &error);
        ASSERT_TRUE(s) << error.toStdString();
        qint64 read = 0, wrong = 0;
        while (s->next()) {
            qint64 i = 0, twice = 0;
            ASSERT_TRUE(s->integer(0, &i));
            ASSERT_TRUE(s->integer(1, &twice));
            ++read;
            // The whole comparison is the condition of the ?: here. As read was raised just
            // before, the first row must hold 1, the second 2 and so on; a lost, repeated or
            // misplaced row makes i differ from read. Counting the bad rows gives one failure per
            // length instead of thousands.
            wrong += i != read || twice != 2 * i ? 1 : 0;
        }
        EXPECT_TRUE(s->error().isEmpty()) << s->error().toStdString();
        EXPECT_EQ(count, read);
        EXPECT_EQ(0, wrong);
    }
    {
        // Only 5 of the 20000 rows are read before the scope destroys the stream, so the result is
        // abandoned with rows still to come.
        std::unique_ptr<DbRowStream> s = DbRowStream::open(db, sql, { 20000 }, &error);
        ASSERT_TRUE(s) << error.toStdString();
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(s->next());
        }
    }
    // Runs in the transaction begun at the top, after the abandoned stream. It would fail if the
    // stream had left its statement in the way or had broken the transaction.
    ASSERT_TRUE(exec(db, QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo) VALUES (7, 'B7')")));
    EXPECT_TRUE(db.commit());
    EXPECT_EQ(1, scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE iUrgEDPNo = 7")).toInt());
}

// A statement that fails while its rows come (here at its 2,500th row) ends
// the reading with the engine's text, never as its last row.
TEST_F(ValueFromDbTest, RowStreamFailingHalfWayReportsTheFailure)
{
    QSqlDatabase db = company();
    // At row 2499 the sum is -9223372036854775807, whose absolute value still fits. At row 2500 it
    // is -9223372036854775808, which has no positive counterpart in 64 bits, so abs() raises an
    // error there.
    const QString sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                                       " SELECT i, abs(-9223372036854775807 + 2499 - i) FROM n"); // out of range at 2,500
    for (const bool inTransaction : { true, false }) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction) {
            ASSERT_TRUE(db.transaction());
        }
        QString error;
        std::unique_ptr<DbRowStream> s = DbRowStream::open(db, sql, {}, &error);
        ASSERT_TRUE(s) << error.toStdString();
        qint64 read = 0;
        while (s->next())
            ++read;
        // Only an upper limit is set. Up to 2499 good rows come before the failure, but a reader
        // that fetches in blocks may lose the good rows of the failing block as well.
        EXPECT_LT(read, 2500);
        // next() answers false at the end of the rows and on a failure alike. The error text is
        // what tells the two apart, so a caller must look at it after the loop.
        EXPECT_TRUE(s->error().startsWith(QStringLiteral("[SQLEXCEPT]"))) << s->error().toStdString();
        s.reset();
        if (inTransaction) {
            // The failed statement ran inside this transaction, so it is rolled back before the
            // connection is tried again; without that the server would refuse the SELECT below.
            EXPECT_TRUE(db.rollback());
        }
        EXPECT_EQ(1, scalar(db, QStringLiteral("SELECT 1")).toInt());
    }
}

// Integers read whole to the ends of their range, negative ones too.
TEST_F(ValueFromDbTest, RowStreamReadsIntegersWhole)
{
    QSqlDatabase db = company();
    QString error;
    std::unique_ptr<DbRowStream> s = DbRowStream::open(db,
        QStringLiteral("SELECT -42, 0, 7, 123456789012345678, -123456789012345678, 9223372036854775807,"
                       " -9223372036854775807, NULL"),
        {}, &error);
    ASSERT_TRUE(s) << error.toStdString();
    ASSERT_TRUE(s->next()) << s->error().toStdString();
    // The values of 18 and 19 digits lie beyond 2^53, where a double no longer holds every
    // integer. Reading 123456789012345678 by way of a double would change its last digits.
    const qint64 expected[] = { -42, 0, 7, 123456789012345678, -123456789012345678, 9223372036854775807LL,
        -9223372036854775807LL };
    for (int c = 0; c < 7; ++c) {
        // Starts at 1, which is none of the expected values, so a call that answers true without
        // storing anything is noticed, also for the column that holds 0.
        qint64 v = 1;
        EXPECT_TRUE(s->integer(c, &v)) << c;
        EXPECT_EQ(expected[c], v) << c;
    }
    qint64 v = 1;
    // The NULL in the last column is answered with false, not with a zero.
    EXPECT_FALSE(s->integer(7, &v));
    EXPECT_FALSE(s->next());
}

TEST_F(ValueFromDbTest, RowWriterWritesRowsAndReportsARefusedOne)
{
    QSqlDatabase db = company();
    QString error;
    const QByteArray odd = QStringLiteral("売\t\\N\n").toUtf8(); // not a NULL in the copy form
    ASSERT_TRUE(db.transaction());
    {
        std::unique_ptr<DbRowWriter> w = DbRowWriter::open(db, QStringLiteral("UrgDnpy"),
            { QStringLiteral("iUrgEDPNo"), QStringLiteral("iUrgDnpyDay") }, &error);
        ASSERT_TRUE(w) << error.toStdString();
        for (qint64 i = 1; i <= 3000; ++i) {
            // The day is a plain number worked out from the key, so that a single row can be
            // checked later: key 2999 gives 20240400 + 29 = 20240429.
            const qint64 row[2] = { i, 20240400 + i % 30 };
            ASSERT_TRUE(w->add(row)) << w->error().toStdString();
        }
        // finish() by itself must free the connection for the next writer. The assignment below
        // opens the second one first and destroys the old one only afterwards.
        ASSERT_TRUE(w->finish()) << w->error().toStdString();
        // Texts as they stand (the server's copy form escapes them), NULL and the empty text.
        w = DbRowWriter::open(db, QStringLiteral("UrgDnpy"),
            { QStringLiteral("iUrgEDPNo"), QStringLiteral("cUrgDnpyNo"), QStringLiteral("cTkskNm") }, &error);
        ASSERT_TRUE(w) << error.toStdString();
        // One array serves both rows, so what the first row set must be set anew for the second.
        // That is why the null flag of the third value is taken back before its text is given.
        DbRowWriter::Value v[3];
        v[0].number = 3001;
        v[1].text = QByteArrayView("A\tB\\C\r\nD");
        v[2].null = true;
        ASSERT_TRUE(w->add(v)) << w->error().toStdString();
        v[0].number = 3002;
        // A view of length 0 that does point somewhere: the empty text, to be stored as '' and not
        // as NULL. The last count on row 3002 checks this.
        v[1].text = QByteArrayView("", 0);
        v[2].null = false;
        v[2].text = odd;
        ASSERT_TRUE(w->add(v)) << w->error().toStdString();
        ASSERT_TRUE(w->finish()) << w->error().toStdString();
    }
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(3002, scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt());
    EXPECT_EQ(20240400 + 2999 % 30,
        scalar(db, QStringLiteral("SELECT iUrgDnpyDay FROM UrgDnpy WHERE iUrgEDPNo = 2999")).toInt());
    EXPECT_EQ(QStringLiteral("A\tB\\C\r\nD"),
        scalar(db, QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy WHERE iUrgEDPNo = 3001")).toString());
    EXPECT_EQ(1, scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE iUrgEDPNo = 3001 AND cTkskNm IS NULL")).toInt());
    EXPECT_EQ(QString::fromUtf8(odd),
        scalar(db, QStringLiteral("SELECT cTkskNm FROM UrgDnpy WHERE iUrgEDPNo = 3002")).toString());
    EXPECT_EQ(1, scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE iUrgEDPNo = 3002 AND cUrgDnpyNo = ''")).toInt());

    // A row the table refuses (a key that is there) fails the writing, when
    // added or at the end, and the connection goes on.
    {
        std::unique_ptr<DbRowWriter> w
            = DbRowWriter::open(db, QStringLiteral("UrgDnpy"), { QStringLiteral("iUrgEDPNo") }, &error);
        ASSERT_TRUE(w) << error.toStdString();
        // Key 7 was written by the loop above.
        const qint64 row[1] = { 7 };
        const bool added = w->add(row);
        // The refusal may come from either call, as a writer is free to collect rows and send them
        // at the end. If add() already fails, finish() is not called.
        EXPECT_FALSE(added && w->finish());
        EXPECT_TRUE(w->error().startsWith(QStringLiteral("[SQLEXCEPT]"))) << w->error().toStdString();
    }
    // Still the 3000 rows of the first writer and the 2 of the second, so the refused writing left
    // nothing behind.
    EXPECT_EQ(3002, scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy")).toInt());
    EXPECT_FALSE(DbRowWriter::open(db, QStringLiteral("NoTable"), { QStringLiteral("x") }, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();
}

// The same values written by the driver and by a prepared write read back
// alike: NULL and the empty text apart, numbers of every kind, texts.
TEST_F(ValueFromDbTest, PreparedWriteStoresWhatTheDriverStores)
{
    QSqlDatabase db = company();
    const bool embedded = db.driverName() == QLatin1StringView("QSQLITE");
    // The fields are variants because the kind of value bound is what is tested: the same column
    // gets a double, an integer, a typed null or an invalid variant from row to row.
    struct Row {
        QVariant number, day, name, total;
    };
    // clang-format off
    const Row rows[] = {
        { QStringLiteral("A1"), 20240401, QVariant(QMetaType::fromType<QString>()), 1200.0 },
        { QStringLiteral(""), qlonglong(20240402), QStringLiteral(""), qlonglong(1200) },
        { QStringLiteral("売上 "), embedded ? QVariant(true) : QVariant(5), QVariant(), 12.5 },
        { QStringLiteral("x"), QVariant(QMetaType::fromType<qlonglong>()), QStringLiteral("得意先"), -3 },
        { QString(QLatin1String("")), uint(7), QVariant(QMetaType::fromType<int>()), 0.0825 },
        { QStringLiteral("\U0001F600札"), 8, QStringLiteral("ｶﾅ\u00e9\U0002000B"), 1 },
        // A lone surrogate: the embedded engine's own conversion, as the driver's.
        { QString(QChar(0xd800)) + QLatin1Char('a'), 9,
            embedded ? QVariant(QLatin1Char('b') + QString(QChar(0xdc00))) : QVariant(QStringLiteral("b")), 2 },
        // A half at the very end; a name longer than the conversion's room on the stack.
        { QStringLiteral("c") + QChar(0xd83d), 10,
            embedded ? QVariant(QString(300, u'得') + QStringLiteral("\U0001F600")) : QVariant(QStringLiteral("得")), 3 },
    };
    // clang-format on
    const QString sql = QStringLiteral(
        "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, cTkskNm, mTtlKngk) VALUES (?, ?, ?, ?, ?)");
    QString error;
    std::unique_ptr<DbPreparedWrite> w = DbPreparedWrite::prepare(db, sql, &error);
    ASSERT_TRUE(w) << error.toStdString();
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(sql));
    int key = 0;
    for (const Row &r : rows) {
        ++key;
        // A null day is replaced by 0 for both ways of writing, so NULL is tried in the name
        // column only.
        const QVariant values[] = { key, r.number, r.day.isNull() ? QVariant(0) : r.day, r.name, r.total };
        for (int i = 0; i < 5; ++i) {
            q.bindValue(i, values[i]);
            // Both statements get the same values except for the key: the driver writes rows 1 to
            // 8, the prepared write rows 101 to 108, and each pair is compared below.
            w->bind(i, i == 0 ? QVariant(key + 100) : values[i]);
        }
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(w->exec()) << w->error().toStdString();
    }
    // SQLite keeps a type with every stored value, and a number stored as text could still render
    // the same. The joined typeof() results bring such a difference out. The server's columns have
    // fixed types, so an empty text fills the sixth column there.
    const QString read = embedded
        ? QStringLiteral("SELECT cUrgDnpyNo, iUrgDnpyDay, cTkskNm IS NULL, cTkskNm, mTtlKngk, typeof(cUrgDnpyNo) "
                         "|| typeof(iUrgDnpyDay) || typeof(cTkskNm) || typeof(mTtlKngk) FROM UrgDnpy WHERE iUrgEDPNo = ?")
        : QStringLiteral("SELECT cUrgDnpyNo, iUrgDnpyDay, cTkskNm IS NULL, cTkskNm, mTtlKngk, '' FROM UrgDnpy "
                         "WHERE iUrgEDPNo = ?");
    // Answers the six columns of a row as texts, or an empty list if the row is missing or the
    // query fails.
    const auto texts = [&](int k) {
        QSqlQuery r(db);
        r.prepare(read);
        r.addBindValue(k);
        QStringList out;
        if (r.exec() && r.next()) {
            for (int i = 0; i < 6; ++i)
                out << dbvalue::toText(r.value(i));
        }
        return out;
    };
    for (int k = 1; k <= key; ++k) {
        const QStringList driver = texts(k);
        // Needed before the comparison: if both rows were missing, two empty lists would compare
        // as equal.
        ASSERT_EQ(driver.size(), 6) << k;
        EXPECT_EQ(texts(k + 100), driver) << "row " << k << ": " << driver.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(texts(1).at(2), QStringLiteral("1")) << "a null text is NULL";
    EXPECT_EQ(texts(2).at(2), QStringLiteral("0")) << "an empty text is not NULL";

    // A refused row says why in the callers' form, and the statement goes on.
    const auto bindRow = [&](int k) {
        w->bind(0, k);
        for (int i = 1; i < 5; ++i)
            w->bind(i, QVariant(0));
    };
    // Key 101 is taken already, by the first row of the prepared write, so the table refuses this
    // one.
    bindRow(101);
    EXPECT_FALSE(w->exec());
    EXPECT_TRUE(w->error().startsWith(QStringLiteral("[SQLEXCEPT]"))) << w->error().toStdString();
    // The same object is bound and run again without a new prepare; the refused row must not have
    // left it in a failed state.
    bindRow(200);
    ASSERT_TRUE(w->exec()) << w->error().toStdString();
    EXPECT_FALSE(DbPreparedWrite::prepare(db, QStringLiteral("INSERT INTO NoTable VALUES (?)"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();

    // Statements let go (as before dropping a work table) are prepared again.
    TDbRegistry::instance().releaseStatements(db);
    bindRow(201);
    ASSERT_TRUE(w->exec()) << w->error().toStdString();
    EXPECT_EQ(2, scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE iUrgEDPNo IN (200, 201)")).toInt());
}

// A prepared write takes its turn while a reading of its connection is not
// read to its end, as do a transaction's begin and commit; the rows it
// returns read as the driver reads them; once gone, it leaves no statement
// prepared on the server.
TEST_F(ValueFromDbTest, PreparedWriteRunsBesideAReadingAndLeavesNothingBehind)
{
    QSqlDatabase db = company();
    const bool embedded = db.driverName() == QLatin1StringView("QSQLITE");
    // Counts the statements prepared in this session of the server. On the embedded engine it
    // answers 0 each time, so the comparison at the end holds there by itself.
    const auto onServer = [&] {
        return embedded ? 0 : scalar(db, QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt();
    };
    for (int k = 1; k <= 600; ++k) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, iUrgDnpyDay, mTtlKngk) VALUES (?, ?, ?)"));
        q.addBindValue(k);
        q.addBindValue(20240401);
        q.addBindValue(k + 0.25);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Taken after the inserts, so that anything the driver's own queries may have left prepared is
    // in the count and does not look like a leftover of the prepared writes.
    const int before = onServer();
    const QString sql = QStringLiteral("UPDATE UrgDnpy SET cTkskNm = ?, mTtlKngk = mTtlKngk + ? WHERE iUrgEDPNo = ? "
                                       "RETURNING iUrgEDPNo, cTkskNm, mTtlKngk");
    QString error;
    {
        std::unique_ptr<DbPreparedWrite> ours = DbPreparedWrite::prepare(db, sql, &error);
        ASSERT_TRUE(ours) << error.toStdString();
        // The same statement run by way of the driver's query, as the measure for the types and
        // values that the other one returns.
        std::unique_ptr<DbPreparedWrite> driver = DbPreparedWrite::viaQuery(db, sql, &error);
        ASSERT_TRUE(driver) << error.toStdString();
        const auto run = [](DbPreparedWrite &w, int key, QList<QVariantList> *rows) {
            w.bind(0, QStringLiteral("得意先"));
            w.bind(1, 0.5);
            w.bind(2, key);
            return w.exec(rows);
        };
        QList<QVariantList> mine, theirs;
        ASSERT_TRUE(run(*ours, 1, &mine)) << ours->error().toStdString();
        ASSERT_TRUE(run(*driver, 2, &theirs)) << driver->error().toStdString();
        ASSERT_EQ(mine.size(), 1);
        ASSERT_EQ(theirs.size(), 1);
        ASSERT_EQ(mine[0].size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(mine[0][i].typeId(), theirs[0][i].typeId()) << "column " << i;
        EXPECT_EQ(mine[0][0].toLongLong(), 1);
        EXPECT_EQ(mine[0][1].toString(), QStringLiteral("得意先"));
        // Row 1 was inserted with 1 + 0.25 and the update adds 0.5. RETURNING gives the values
        // after the update, hence 1.75.
        EXPECT_DOUBLE_EQ(mine[0][2].toDouble(), 1.75);

        // Readings left half way (the server sends their rows one at a time).
        QSqlQuery reading(db);
        // Has to be set before the query is executed to have an effect on how its rows are
        // fetched.
        reading.setForwardOnly(true);
        const auto readHalfWay = [&] {
            return reading.exec(QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy ORDER BY iUrgEDPNo")) && reading.next();
        };
        ASSERT_TRUE(readHalfWay());
        ASSERT_TRUE(run(*ours, 3, &mine)) << ours->error().toStdString();
        // The list still held the row of the earlier run, so a size of 1 also shows that exec()
        // replaces its content and does not append to it.
        EXPECT_EQ(mine.size(), 1);
        // The reading is started afresh before each step, so that the begin, the write inside the
        // transaction and the commit each meet one with 599 of its 600 rows unread.
        ASSERT_TRUE(readHalfWay());
        {
            DbTransaction tx(db);
            ASSERT_TRUE(tx.isActive()) << tx.errorText().toStdString();
            ASSERT_TRUE(readHalfWay());
            ASSERT_TRUE(run(*ours, 4, &mine)) << ours->error().toStdString();
            EXPECT_EQ(mine.size(), 1);
            ASSERT_TRUE(readHalfWay());
            ASSERT_TRUE(tx.commit()) << tx.errorText().toStdString();
        }
        reading.finish();
        // Rows 1, 3 and 4 come from the prepared write and row 2 from the driver's, each updated
        // once.
        EXPECT_EQ(4, scalar(db, QStringLiteral("SELECT count(*) FROM UrgDnpy WHERE cTkskNm = '得意先'")).toInt());
    }
    // Checked after the inner scope, because the statements are given up only when the objects
    // holding them are destroyed.
    EXPECT_EQ(onServer(), before) << "statements left prepared on the server";
}

// A kept statement does not keep its connection open: the registry closes
// the file (no descriptor of the process stays on it), and the statement
// then fails instead of writing through a connection that was closed.
TEST_F(ValueFromDbTest, PreparedWriteLetsItsConnectionClose)
{
    QSqlDatabase db = company(QStringLiteral("Comp02"));
    // Taken while the connection is at hand, as db is emptied before the path is needed. A name
    // that is no existing file gives an empty path, and the look at the descriptors is then left
    // out.
    const QString file = QFileInfo(db.databaseName()).canonicalFilePath();
    QString error;
    std::unique_ptr<DbPreparedWrite> w
        = DbPreparedWrite::prepare(db, QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo) VALUES (?)"), &error);
    ASSERT_TRUE(w) << error.toStdString();
    w->bind(0, 1);
    ASSERT_TRUE(w->exec()) << w->error().toStdString();
    // A QSqlDatabase is a shared handle, and a copy held here would keep the connection in use. It
    // is dropped before the registry is told to close.
    db = QSqlDatabase();
    TDbRegistry::instance().close(QStringLiteral("Comp02"));
    if (!file.isEmpty()) {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            EXPECT_NE(fd.symLinkTarget(), file) << "the database file is still open";
    }
    // The statement object has outlived its connection. Binding to it is still allowed, and the
    // failure is reported by exec().
    w->bind(0, 2);
    EXPECT_FALSE(w->exec());
}

} // namespace
