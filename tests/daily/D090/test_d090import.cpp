// The collection services' deposit files: the verdict of every data row,
// title rows and empty lines, both shapes and both agency layouts, and the
// round trip from printed payment slips to the rows read back.

#include "base/Cp932.h"
#include "base/CsvMgr.h"
#include "platform/bizobj/TCollectFile.h"
#include "platform/bizobj/TFurikomiCode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace
{

using collect::StCollectRow;
using collect::Verdict;

// The readers are built with this as the own company code. A shape A line carries it with a
// leading zero, "012345", and still has to match, while "054321" is another company's.
const QString kOwn = QStringLiteral("12345");

// A shape A (postal) line: kind, date 1, agency, company field, payment
// number parts, amount, date 2.
QStringList shapeA(const QString &kind, const QString &agency, const QString &company, const QString &no1,
    const QString &no2, const QString &amount, const QString &date1 = QStringLiteral("20240401"),
    const QString &date2 = QStringLiteral("20240403"))
{
    // The field count tells the shapes apart: 15 fields here, 13 in shapeB. Keep the empty fields,
    // since dropping one shifts the amount and date 2 and makes the line fit neither shape.
    return { kind, date1, QStringLiteral("1230"), agency, company, QString(), QString(), no1, no2, amount,
        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), date2, QStringLiteral("20240405") };
}

// A shape B (convenience store) line: kind, date 1, barcode text, payment
// number parts, amount, date 2.
QStringList shapeB(const QString &kind, const QString &barcode, const QString &no1, const QString &no2,
    const QString &amount, const QString &date1 = QStringLiteral("20240401"),
    const QString &date2 = QStringLiteral("20240402"))
{
    // These are 13 fields, with the barcode text standing where shape A has its agency, so this
    // shape has no company field of its own; the company code comes out of the barcode.
    return { kind, date1, QStringLiteral("0915"), barcode, no1, no2, QString(), amount, QString(), QString(),
        QString(), date2, QString() };
}

// "EAN", then 91 and the routing code 929023, then the company code and one more digit.
// PrintedSlipsReadBackToTheirCustomerAndSlip builds the same text from an encoded barcode, without
// that last digit.
const QString kEan = QStringLiteral("EAN91929023") + kOwn + QStringLiteral("1");

// Runs ReadRow on one split line per case. The failing cases also pin the order of the checks: a
// bad amount wins over an unknown kind, and an unknown kind wins over a missing EAN prefix, so
// reordering the checks in ReadRow changes verdicts here.
TEST(CollectRow, VerdictsAndValues)
{
    // The layout decides how the two number parts, read as one string, are cut. Conveni:
    // "10001230" and "70000456" give 1, 000123, 07, 0000456, so customer 123 and slip 456; shape A
    // brings the same digits split as 7 and 9. Postal: "11234567" and "017654321" give 1, 1234567,
    // 01, 7654321. A postal number without the leading 1 is not cut, and both parts are taken
    // whole. In cases that fail, layout, customer and slipNo are only fillers.
    struct Case {
        const char *name;
        QStringList fields;
        Verdict verdict;
        int kind;
        FurikomiKind layout;
        long customer, slipNo, amount;
    };
    const auto s = [](const char *t) { return QString::fromUtf8(t); };
    // The spaces around the agency are deliberate input: the field has to match after trimming, as
    // the kind " 22" has to read as 22.
    const QString agency = QStringLiteral(" 059961 "), company = QStringLiteral("012345");
    // clang-format off
    const Case cases[] = {
        {"postal, lead 1", shapeA(s("2"), agency, company, s("11234567"), s("017654321"), s("5400")),
            Verdict::Ok, 2, FurikomiKind::Postal, 1234567, 7654321, 5400},
        {"postal, no lead 1", shapeA(s("12"), agency, company, s("22345678"), s("123456789"), s("-20")),
            Verdict::Ok, 12, FurikomiKind::Postal, 22345678, 123456789, -20},
        {"postal, lead 1 read by its table", shapeA(s("12"), agency, company, s("12345678"), s("123456789"), s("1")),
            Verdict::Ok, 12, FurikomiKind::Postal, 2345678, 3456789, 1},
        {"other agency selects layout 1", shapeA(s(" 22"), s("X59962"), company, s("1000123"), s("070000456"), s("+7")),
            Verdict::Ok, 22, FurikomiKind::Conveni, 123, 456, 7},
        {"convenience store", shapeB(s("1"), kEan, s("10001230"), s("70000456"), s("1000")),
            Verdict::Ok, 1, FurikomiKind::Conveni, 123, 456, 1000},
        {"barcode of another routing selects layout 0", shapeB(s("3"), s("EAN91929024") + kOwn, s("10001230"), s("700004567"), s("1")),
            Verdict::Ok, 3, FurikomiKind::Postal, 1230, 4567, 1},
        {"14 fields", QStringList(14, s("1")), Verdict::BadFormat, 0, FurikomiKind::Postal, 0, 0, 0},
        {"no fields", QStringList{s("")}, Verdict::BadFormat, 0, FurikomiKind::Postal, 0, 0, 0},
        {"shape B without EAN", shapeB(s("2"), s("91929023") + kOwn, s("1"), s("2"), s("1")),
            Verdict::BadFormat, 0, FurikomiKind::Postal, 0, 0, 0},
        {"unknown kind before the EAN check", shapeB(s("9"), s("X"), s("1"), s("2"), s("1")),
            Verdict::NotSubject, 9, FurikomiKind::Postal, 0, 0, 0},
        {"digit-group comma", shapeA(s("2"), agency, company, s("1"), s("2"), s("1,000")),
            Verdict::BadAmount, 2, FurikomiKind::Postal, 0, 0, 0},
        {"decimal amount", shapeA(s("2"), agency, company, s("1"), s("2"), s("10.5")),
            Verdict::BadAmount, 2, FurikomiKind::Postal, 0, 0, 0},
        {"empty amount", shapeB(s("2"), kEan, s("1"), s("2"), s("")),
            Verdict::BadAmount, 2, FurikomiKind::Postal, 0, 0, 0},
        {"amount out of range", shapeB(s("2"), kEan, s("1"), s("2"), s("2147483648")),
            Verdict::BadAmount, 2, FurikomiKind::Postal, 0, 0, 0},
        {"bad amount before the kind", shapeB(s("9"), kEan, s("1"), s("2"), s("x")),
            Verdict::BadAmount, 9, FurikomiKind::Postal, 0, 0, 0},
        {"another company", shapeA(s("2"), agency, s("054321"), s("1"), s("2"), s("1")),
            Verdict::OtherCompany, 2, FurikomiKind::Postal, 0, 0, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Row number 7 is arbitrary; it has to come back unchanged for failed rows too, so that
        // they can still be named.
        const StCollectRow r = collect::ReadRow(7, c.fields, kOwn);
        EXPECT_EQ(r.rowNo, 7);
        EXPECT_EQ(int(r.verdict), int(c.verdict));
        // A format error leaves the kind at 0 even where the line held a 2, whereas the later
        // refusals keep the kind that was read.
        EXPECT_EQ(r.kind, c.kind);
        // Checked for every verdict: a row refused for another reason must report amount 0 even if
        // its amount was readable, as "another company" with its amount of 1 shows.
        EXPECT_EQ(r.amount, c.amount);
        if (c.verdict == Verdict::Ok) {
            EXPECT_EQ(int(r.layout), int(c.layout));
            EXPECT_EQ(r.number.customerNo, c.customer);
            EXPECT_EQ(r.number.slipNo, c.slipNo);
            // The code is compared without the leading zero of the shape A field, so both shapes
            // have to deliver the same five digits.
            EXPECT_EQ(r.companyCode, kOwn);
        } else {
            // Nothing of a failed row can be registered.
            EXPECT_EQ(r.date1, 0);
            EXPECT_EQ(r.date2, 0);
        }
    }
}

// Mode 0 takes the date handed in, mode 1 the row's date 1 and mode 2 its date 2. Only kind 1
// falls back to date 1 when date 2 is empty or "0"; kind 2 then yields 0, meaning no date.
TEST(CollectRow, DepositDateByMode)
{
    const auto row = [](const char *kind, const char *date1, const char *date2) {
        // Everything but the kind and the dates is kept valid, because a row that fails has both
        // dates cleared and would give 0 in modes 1 and 2.
        return collect::ReadRow(1,
            shapeB(QString::fromLatin1(kind), kEan, QStringLiteral("1"), QStringLiteral("2"),
                QStringLiteral("5"), QString::fromLatin1(date1), QString::fromLatin1(date2)),
            kOwn);
    };
    EXPECT_EQ(collect::DepositDate(row("2", "20240401", "20240402"), 0, 20240501), 20240501);
    EXPECT_EQ(collect::DepositDate(row("2", "20240401", "20240402"), 1, 20240501), 20240401);
    EXPECT_EQ(collect::DepositDate(row("2", "20240401", "20240402"), 2, 20240501), 20240402);
    // From here the date handed in is 0, so a date in the result can only have come from the row.
    EXPECT_EQ(collect::DepositDate(row("1", "20240401", ""), 2, 0), 20240401);
    EXPECT_EQ(collect::DepositDate(row("1", "20240401", "0"), 2, 0), 20240401);
    EXPECT_EQ(collect::DepositDate(row("2", "20240401", ""), 2, 0), 0);
}

// Each test gets its own temporary directory, removed together with the fixture. The helpers use
// EXPECT since they return values, and gtest's ASSERT macros need a void function; after a failed
// write or Open the test therefore runs on.
class CollectFileTest : public ::testing::Test
{
protected:
    QString write(const QByteArray &bytes)
    {
        // One fixed name, truncated on each call: a second write replaces the first file, so read
        // a file before writing the next.
        const QString path = m_dir.filePath(QStringLiteral("in.csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path;
    }
    QList<StCollectRow> readAll(const QString &path, int *lines = nullptr)
    {
        collect::TCollectFile file(kOwn);
        EXPECT_EQ(file.Open(path), 0);
        // Counting happens between Open and the first Next, so CountLines must leave the reader at
        // the start of the file; otherwise the rows below would be missing.
        if (lines)
            *lines = file.CountLines();
        QList<StCollectRow> rows;
        StCollectRow r;
        while (file.Next(r))
            rows << r;
        return rows;
    }
    QTemporaryDir m_dir;
};

TEST_F(CollectFileTest, TitleRowsAndEmptyLinesTakeNoRowNumber)
{
    QByteArray bytes
        = cp932::encode(QStringLiteral("種別,収納日,時刻,バーコード,番号1,番号2,x,金額,x,x,x,確定日,x\r\n"));
    bytes += "\r\n";
    // The quoted fields must lose their quotes before the number is cut; customer 123 comes out as
    // in the unquoted case of VerdictsAndValues.
    bytes
        += "2,20240401,0915,\"" + kEan.toLatin1() + "\",\"10001230\",\"70000456\",,\"1000\",,,,20240402,\r\n";
    bytes += "\n";
    bytes += "2,20240401,0915,EAN,1\r\n"; // truncated
    // Without the quote this would be 13 fields of unknown kind 9, hence NotSubject. With it only
    // four fields remain, hence BadFormat. The quote must also end with its line, or the next row
    // would be lost.
    bytes += "9,20240401,0915,\"unterminated,1,2,,5,,,,1,\n";
    bytes += "12,20240401,1230, 059961,012345,,,11234567,017654321,5400,,,,20240403,x"; // no line end
    int lines = 0;
    const QList<StCollectRow> rows = readAll(write(bytes), &lines);
    // Seven lines were written and the two empty ones do not count; the title row does, which is
    // why this is one more than the rows read.
    EXPECT_EQ(lines, 5);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].rowNo, 1);
    EXPECT_EQ(int(rows[0].verdict), int(Verdict::Ok));
    EXPECT_EQ(rows[0].number.customerNo, 123);
    EXPECT_EQ(rows[0].amount, 1000);
    EXPECT_EQ(rows[1].rowNo, 2);
    EXPECT_EQ(int(rows[1].verdict), int(Verdict::BadFormat));
    EXPECT_EQ(rows[2].rowNo, 3);
    EXPECT_EQ(int(rows[2].verdict), int(Verdict::BadFormat)); // the open quote swallows the separators
    EXPECT_EQ(rows[3].rowNo, 4);
    EXPECT_EQ(int(rows[3].verdict), int(Verdict::Ok));
    EXPECT_EQ(rows[3].number.customerNo, 1234567);
    EXPECT_EQ(rows[3].date2, 20240403);
}

// A line's fields are those of the CSV splitter, whether the line holds
// quotes or not: empty fields, a trailing separator, double-byte text (its
// second bytes are never a separator) and a quoted separator.
TEST_F(CollectFileTest, FieldsAsTheSplitterReadsThem)
{
    // ソ and 表 end in the byte 0x5C in CP932, the backslash, so they would show up a reader that
    // treats it as an escape.
    const QStringList lines = {
        QStringLiteral("12,20240401,1230,,012345,,,11234567,017654321,5400,,,,20240403,"),
        QStringLiteral("12,20240401,1230,入金ﾃｽﾄ表示,012345,,,11234567,017654321,5400,ソ,,,20240403,x"),
        QStringLiteral("12,20240401,1230,\"a,b\",012345,,,11234567,017654321,5400,,,,20240403,x"),
        QStringLiteral("2,20240401,0915,\"表\",10001230,70000456,,1000,,,,20240402,"),
    };
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QByteArray bytes = cp932::encode(line);
        // The expectation comes from the splitter itself, set to comma and double quote. It splits
        // the bytes first and decodes each field afterwards, and the reader has to arrive at the
        // same texts.
        TCsvMgr csv;
        csv.SetSeparator(QStringLiteral(","));
        csv.SetQuote(QStringLiteral("\""));
        QList<QByteArray> raw;
        ASSERT_GT(csv.SplitBytes(bytes, &raw), 0);
        QStringList expected;
        for (const QByteArray &f : std::as_const(raw))
            expected << cp932::decode(f);
        const QList<StCollectRow> rows = readAll(write(bytes + "\r\n"));
        ASSERT_EQ(rows.size(), 1);
        // Only the fields are compared, not the verdict: the last line has no EAN text, yet a
        // refused row must still carry its fields.
        EXPECT_EQ(rows[0].fields, expected);
    }
}

// A UTF-8 file: its Japanese title row still reads as a title (its bytes
// hold CP932 lead bytes) and its data rows as data. The rows of a UTF-16
// file are format errors, none of them importable.
TEST_F(CollectFileTest, FilesOfAnotherEncoding)
{
    const QString line = QStringLiteral("種別,x\r\n2,20240401,0915,") + kEan
        + QStringLiteral(",10001230,70000456,,1000,,,,20240402,\r\n");
    const QList<StCollectRow> rows = readAll(write(line.toUtf8()));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(int(rows[0].verdict), int(Verdict::Ok));

    QByteArray utf16("\xff\xfe");
    // Low byte first, to match the byte order mark FF FE written above.
    for (QChar c : line)
        utf16 += char(c.unicode() & 0xff), utf16 += char(c.unicode() >> 8);
    const QList<StCollectRow> wide = readAll(write(utf16));
    // Without this an empty result would let the loop below pass without checking a single row.
    EXPECT_FALSE(wide.isEmpty());
    for (const StCollectRow &r : wide)
        EXPECT_NE(int(r.verdict), int(Verdict::Ok)) << r.rowNo;
}

// Payment slips as the print engine makes them (OCR lines and barcode),
// reported back in the collection files: every row names its customer and
// sales slip, customers of one to six digits (seven on postal slips).
TEST(CollectRoundTrip, PrintedSlipsReadBackToTheirCustomerAndSlip)
{
    QTemporaryDir dir;
    const long customers[] = { 1, 12, 123, 1234, 12345, 123456, 1234567 };
    const long slips[] = { 1, 77, 9999999 };
    QByteArray bytes;
    QList<std::pair<long, long>> expected;
    for (FurikomiKind kind : { FurikomiKind::Postal, FurikomiKind::Conveni })
        for (long customer : customers)
            for (long slipNo : slips) {
                // The convenience store layout has six digits for the customer, so 1234567 cannot
                // be printed there. That leaves 21 postal and 18 convenience store slips.
                if (kind == FurikomiKind::Conveni && customer > 999999)
                    continue;
                StFurikomiData d;
                d.kind = kind;
                // These have to be the codes the reader knows, 059961 as agency and 929023 in the
                // barcode, because they select the layout the number is cut by.
                d.routingCode = kind == FurikomiKind::Postal ? 59961 : 929023;
                d.companyCode = kOwn.toInt();
                d.customerNo = customer;
                d.dataId = 1;
                d.slipNo = slipNo;
                d.deadline = 99999;
                // The amount varies with the slip, for example 1077 for slip 77 and 1999 for slip
                // 9999999. The read loop repeats this formula, so change both together.
                d.amount = 1000 + slipNo % 1000;
                d.agencyAccount = QStringLiteral("00120912345");
                StFurikomiCodes c;
                QString why;
                ASSERT_TRUE(TFurikomiCode::Encode(d, c, why));
                const QString no = TFurikomiCode::PaymentNo(kind, c);
                const QString amount = QString::number(d.amount);
                // Agency, company and barcode are taken from the encoded slip, not from the
                // constants, so a shifted position in the OCR lines or the barcode shows up as a
                // wrong verdict. Thirteen barcode characters cover 91929023 and the company code.
                QStringList f = kind == FurikomiKind::Postal
                    ? shapeA(QStringLiteral("12"), QLatin1Char('0') + c.ocr.line4.mid(1, 5),
                        QLatin1Char('0') + c.ocr.line1.mid(1, 5), no.left(8), no.mid(8), amount)
                    : shapeB(QStringLiteral("2"), QStringLiteral("EAN") + c.barcode.left(13), no.left(8),
                        no.mid(8), amount);
                bytes += cp932::encode(f.join(QLatin1Char(','))) + "\r\n";
                // Kept in the order of the lines written, since the read loop pairs rows with
                // expectations by position alone.
                expected.append({ customer, slipNo });
            }
    const QString path = dir.filePath(QStringLiteral("paid.csv"));
    {
        // The inner block closes the file, and so flushes it, before the reader opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    collect::TCollectFile file(kOwn);
    ASSERT_EQ(file.Open(path), 0);
    StCollectRow r;
    int n = 0;
    while (file.Next(r)) {
        // Stops the test before a surplus row would index past the end of the list.
        ASSERT_LT(n, expected.size());
        SCOPED_TRACE(r.fields.join(u',').toStdString());
        EXPECT_EQ(int(r.verdict), int(Verdict::Ok));
        EXPECT_EQ(r.number.customerNo, expected[n].first);
        EXPECT_EQ(r.number.slipNo, expected[n].second);
        EXPECT_EQ(r.number.dataId, QStringLiteral("01"));
        EXPECT_EQ(r.amount, 1000 + expected[n].second % 1000);
        ++n;
    }
    // Catches a reader that stops early, which the loop alone would not notice.
    EXPECT_EQ(n, expected.size());
}

} // namespace
