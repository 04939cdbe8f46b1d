// Payment-slip codes: OCR lines, the convenience-store barcode data and the
// agency lines with their check digits, and the agency's payer lines.
#include "platform/bizobj/TFurikomiCode.h"

#include "base/Cp932.h"
#include "daily/FurikomiPrn.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace
{

int weighted(const QString &s, int oddWeight, int evenWeight)
{
    int sum = 0;
    for (int i = 0; i < s.size(); ++i)
        sum += s.at(i).digitValue() * (i % 2 == 0 ? oddWeight : evenWeight);
    return sum;
}

TEST(FurikomiCode, OcrLinesCarryTheirFieldsAndCheckDigits)
{
    const StOcrLines o = TFurikomiCode::MakeOcrLines(12345, 54321, 1234567, 7, 98765432, 40531, 123456);
    EXPECT_EQ(o.line1.left(12), QStringLiteral("512345112345"));
    EXPECT_EQ(o.line2.left(12), QStringLiteral("667078765432"));
    EXPECT_EQ(o.line3.left(12), QStringLiteral("840531123456"));
    for (const QString &l : { o.line1, o.line2, o.line3 }) {
        // The size is asserted before left(12) and back() are used, as back() needs a non-empty
        // string.
        ASSERT_EQ(l.size(), 13);
        // The check digit must lift the weighted sum to the next multiple of ten, and be 0 when
        // the sum is already one. For 512345112345 the odd places give 18 and the even places 18 *
        // 3 = 54, together 72, so the digit is 8.
        EXPECT_EQ(
            weighted(l.left(12), 1, 3) + l.back().digitValue(), (weighted(l.left(12), 1, 3) + 9) / 10 * 10);
    }
    ASSERT_EQ(o.line4.size(), 8);
    EXPECT_EQ(o.line4.left(6), QStringLiteral("754321"));
    const int c
        = (o.line1.back().digitValue() + o.line2.back().digitValue() + o.line3.back().digitValue()) % 10;
    EXPECT_EQ(o.line4.at(6).digitValue(), c);
    // The last digit is computed over seven digits that already include the combined one. For
    // 7271826 the weights 3 and 1 give 89, so 1 completes the line as 72718261.
    EXPECT_EQ((weighted(o.line4.left(7), 3, 1) + o.line4.back().digitValue()) % 10, 0);
}

TEST(FurikomiCode, BarcodeDataHas44DigitsAndAVerifyingCheckDigit)
{
    const QString b
        = TFurikomiCode::MakeConveniBarcode(912345, 12345, 1234567, 7, 1234567, 12, 240531, 31500, 31500);
    ASSERT_EQ(b.size(), 44);
    EXPECT_EQ(b.left(2), QStringLiteral("91"));
    EXPECT_EQ(b.mid(2, 6), QStringLiteral("912345"));
    EXPECT_EQ(b.mid(8, 5), QStringLiteral("12345"));
    // A constant 1 separates company and customer here. It is not the first digit of 1234567: the
    // customer field holds six digits, so that customer is carried as 234567 in the next field.
    EXPECT_EQ(b.mid(13, 1), QStringLiteral("1"));
    EXPECT_EQ(b.mid(14, 6), QStringLiteral("234567"));
    EXPECT_EQ(b.mid(20, 2), QStringLiteral("07"));
    EXPECT_EQ(b.mid(22, 7), QStringLiteral("1234567"));
    EXPECT_EQ(b.mid(29, 1), QStringLiteral("9")); // print count 12 is coded as 9
    EXPECT_EQ(b.mid(30, 6), QStringLiteral("240531"));
    EXPECT_EQ(b.mid(36, 1), QStringLiteral("1")); // stamp: amount reaches the threshold
    EXPECT_EQ(b.mid(37, 6), QStringLiteral("031500"));
    EXPECT_TRUE(TFurikomiCode::VerifyBarcode(b));
    // The check digit is the 44th, an even place with weight 1, so the sum over the whole string
    // must end in 0. This recomputes the rule apart from VerifyBarcode, so an error shared by the
    // maker and the verifier would still show.
    EXPECT_EQ(weighted(b, 3, 1) % 10, 0);
    // One below the threshold of 31500 clears the stamp digit, while the first barcode, with the
    // amount equal to it, sets the digit. The comparison thus includes the threshold itself.
    const QString below = TFurikomiCode::MakeConveniBarcode(912345, 12345, 1, 7, 1, 0, 999999, 31499, 31500);
    EXPECT_EQ(below.mid(36, 1), QStringLiteral("0"));
    EXPECT_EQ(below.mid(29, 1), QStringLiteral("0"));
}

TEST(FurikomiCode, ConfirmationNumber)
{
    EXPECT_EQ(TFurikomiCode::MakeKakuninNo(12345), 505);
    EXPECT_EQ(TFurikomiCode::MakeKakuninNo(55000), 123); // digit sum 10 counts as 1
    EXPECT_EQ(TFurikomiCode::MakeKakuninNo(99200), 123); // digit sum 20
}

TEST(FurikomiCode, AgencyLinesHaveFixedLengthsAndCheckDigits)
{
    const StDaikoLines d = TFurikomiCode::MakeDaikoLines(
        QStringLiteral("00120912345"), 123456, 12345, QStringLiteral("12345678901234567"), 12345, 505);
    ASSERT_EQ(d.line1.size(), 39);
    ASSERT_EQ(d.line2.size(), 44);
    EXPECT_EQ(d.line1.mid(2, 11), QStringLiteral("00120912345"));
    EXPECT_EQ(d.line1.mid(13, 5), QStringLiteral("00000"));
    EXPECT_EQ(d.line1.mid(18, 6), QStringLiteral("123456"));
    EXPECT_EQ(d.line1.mid(24), QStringLiteral("200000000012345"));
    EXPECT_EQ(d.line2.mid(2, 17), QStringLiteral("12345678901234567"));
    EXPECT_EQ(d.line2.mid(28, 5), QStringLiteral("12345"));
    EXPECT_EQ(d.line2.mid(33, 3), QStringLiteral("505"));
    // Both lines start with two check digits that depend on each other in order. The second digit
    // covers positions 3 to the end; the first covers positions 2 to the end and so includes the
    // second. A builder must fill the second one first.
    for (const QString &l : { d.line1, d.line2 }) {
        // A: odd positions from 3 weighted 9, 8, ..., 2, 9 ...; even positions once.
        int sum = 0, w = 9;
        for (int pos = 3; pos <= l.size(); ++pos) {
            const int v = l.at(pos - 1).digitValue();
            if (pos % 2) {
                sum += v * w;
                // The weight moves only on odd positions and runs through eight values, so
                // position 3 has 9, position 17 has 2 and position 19 has 9 again.
                w = w == 2 ? 9 : w - 1;
            } else {
                sum += v;
            }
        }
        EXPECT_EQ(l.at(1).digitValue(), sum % 10);
        // The roles are swapped for the first digit: even positions carry the weights, now rising
        // from 2 to 9, and odd positions count once.
        sum = 0;
        w = 2;
        for (int pos = 2; pos <= l.size(); ++pos) {
            const int v = l.at(pos - 1).digitValue();
            if (pos % 2 == 0) {
                sum += v * w;
                w = w == 9 ? 2 : w + 1;
            } else {
                sum += v;
            }
        }
        // A remainder of 10 does not fit one digit and is written as 0, so remainders 0 and 10
        // look alike. In the postal example the sum is 247, and 247 % 11 = 5 gives the leading 5.
        EXPECT_EQ(l.at(0).digitValue(), sum % 11 == 10 ? 0 : sum % 11);
    }
}

// Builds encoder input with the same agency account for each slip. The stamp flag is given
// directly here, while MakeConveniBarcode derives it from amount and threshold. Deadlines are
// passed as five digits for postal slips and six for convenience-store slips, matching the field
// widths.
StFurikomiData slip(FurikomiKind kind, int routing, int company, long customer, int dataId, long slipNo,
    int count, int deadline, long amount, bool stamp)
{
    StFurikomiData d;
    d.kind = kind;
    d.routingCode = routing;
    d.companyCode = company;
    d.customerNo = customer;
    d.dataId = dataId;
    d.slipNo = slipNo;
    d.printCount = count;
    d.deadline = deadline;
    d.amount = amount;
    d.stamp = stamp;
    d.agencyAccount = QStringLiteral("00120912345");
    return d;
}

// The worked examples of an invoice's slip: no slip number, no reissue digit.
// The postal slip carries the customer's seven digits whole (12345 in line
// 1, 67 in line 2), so that the reported payment number names the customer.
TEST(FurikomiCode, EncoderGivesTheWorkedExamples)
{
    StFurikomiCodes c;
    QString why;
    ASSERT_TRUE(TFurikomiCode::Encode(
        slip(FurikomiKind::Conveni, 314159, 12345, 123, 1, 0, 0, 140630, 54000, true), c, why));
    // Read in fields: 91, 314159, 12345, 1, 000123, 01, 0000000, 0, 140630, 1, 054000 and check
    // digit 6. The weighted sum of the first 43 digits is 126 + 38 = 164, so 6 brings it to 170.
    EXPECT_EQ(c.barcode, QStringLiteral("91314159123451000123010000000014063010540006"));
    // The routing field of the agency line has five places, so 314159 appears as 14159. The 505
    // after it is the value MakeKakuninNo gives for 12345; the postal example below has 000 in
    // that place.
    EXPECT_EQ(c.daiko.line2, QStringLiteral("75100012301000000000000000001415950500000000"));
    ASSERT_TRUE(TFurikomiCode::Encode(
        slip(FurikomiKind::Postal, 27182, 12345, 1234567, 1, 0, 0, 40630, 54000, false), c, why));
    EXPECT_EQ(c.ocr.line1, QStringLiteral("5123451123458"));
    EXPECT_EQ(c.ocr.line2, QStringLiteral("6670100000008"));
    EXPECT_EQ(c.ocr.line3, QStringLiteral("8406300540000"));
    EXPECT_EQ(c.ocr.line4, QStringLiteral("72718261"));
    EXPECT_EQ(c.daiko.line2, QStringLiteral("56112345670100000000000000002718200000000000"));
    EXPECT_EQ(c.daiko.line1.mid(2), QStringLiteral("0012091234500000054000200000000012345"));
}

// Whatever the encoder makes, the decoder reads back as the codes carry it.
TEST(FurikomiCode, EveryKindOfSlipRoundTrips)
{
    // clang-format off
    const StFurikomiData cases[] = {
        slip(FurikomiKind::Postal,  27182, 12345, 1234567, 1, 0, 0, 40630, 54000, false),
        slip(FurikomiKind::Postal,  99999, 99999, 9999999, 99, 9999999, 0, 99999, 999999, false),
        slip(FurikomiKind::Postal,  1, 0, 0, 0, 0, 0, 99999, 0, false),
        slip(FurikomiKind::Postal,  12345, 54321, 123456789, 7, 98765432, 3, 51231, 1, false), // cut to widths
        slip(FurikomiKind::Conveni, 314159, 12345, 123, 1, 0, 0, 140630, 54000, true),
        slip(FurikomiKind::Conveni, 999999, 99999, 999999, 99, 9999999, 9, 999999, 999999, true),
        slip(FurikomiKind::Conveni, 100000, 0, 0, 0, 0, 0, 999999, 0, false),
        slip(FurikomiKind::Conveni, 912345, 19, 7654321, 5, 1234567, 12, 261231, 299999, false),
    };
    // clang-format on
    for (const StFurikomiData &d : cases) {
        SCOPED_TRACE(QString::asprintf("kind %d customer %ld amount %ld", int(d.kind), d.customerNo, d.amount)
                         .toStdString());
        StFurikomiCodes c;
        QString why;
        ASSERT_TRUE(TFurikomiCode::Encode(d, c, why)) << why.toStdString();
        StFurikomiData back;
        ASSERT_TRUE(TFurikomiCode::Decode(d.kind, c, back, why)) << why.toStdString();
        // The comparison is with Carried(d), not with d, because fields narrower than the input
        // lose digits. Customer 7654321 on a convenience-store slip comes back as 654321, and
        // print count 12 as 9.
        const StFurikomiData want = TFurikomiCode::Carried(d);
        EXPECT_EQ(back.routingCode, want.routingCode);
        EXPECT_EQ(back.companyCode, want.companyCode);
        EXPECT_EQ(back.customerNo, want.customerNo);
        EXPECT_EQ(back.dataId, want.dataId);
        EXPECT_EQ(back.slipNo, want.slipNo);
        EXPECT_EQ(back.printCount, want.printCount);
        EXPECT_EQ(back.deadline, want.deadline);
        EXPECT_EQ(back.amount, want.amount);
        EXPECT_EQ(back.stamp, want.stamp);
        EXPECT_EQ(back.agencyAccount, want.agencyAccount);
        EXPECT_TRUE(back == want);

        // One changed digit anywhere is caught.
        const auto flipped = [](QString s, int at) {
            // Adds one and wraps 9 to 0, so the character stays a digit and differs from the old
            // one. A rejection then comes from the content, not from a non-digit.
            s[at] = QChar(u'0' + (s.at(at).digitValue() + 1) % 10);
            return s;
        };
        // Postal slips have six strings to damage, convenience-store slips three: the barcode and
        // the two agency lines. The pointer stays null for a line the kind does not use, and that
        // round is skipped.
        for (int line = 0; line < 6; ++line) {
            StFurikomiCodes bad = c;
            QString *l = nullptr;
            switch (line) {
            case 0:
                l = d.kind == FurikomiKind::Conveni ? &bad.barcode : &bad.ocr.line1;
                break;
            case 1:
                l = d.kind == FurikomiKind::Conveni ? nullptr : &bad.ocr.line2;
                break;
            case 2:
                l = d.kind == FurikomiKind::Conveni ? nullptr : &bad.ocr.line3;
                break;
            case 3:
                l = d.kind == FurikomiKind::Conveni ? nullptr : &bad.ocr.line4;
                break;
            case 4:
                l = &bad.daiko.line1;
                break;
            default:
                l = &bad.daiko.line2;
                break;
            }
            if (!l)
                continue;
            *l = flipped(*l, int(l->size()) - 3);
            StFurikomiData ignored;
            EXPECT_FALSE(TFurikomiCode::Decode(d.kind, bad, ignored, why)) << "line " << line;
        }
    }
}

// The payment number a collection service reports for a printed slip cuts
// back to the slip's customer, data ID and sales slip: customers of one to
// six digits on both kinds (seven on postal slips, whose fields hold them),
// every slip number the seven digits hold.
TEST(FurikomiCode, ReportedPaymentNumbersNameTheCustomerAndSlip)
{
    const long customers[]
        = { 1, 7, 23, 100, 123, 999, 1000, 1203, 12345, 99999, 100100, 123456, 999999, 1234567, 9999999 };
    const long slips[] = { 0, 1, 456, 1000000, 9999999 };
    for (FurikomiKind kind : { FurikomiKind::Postal, FurikomiKind::Conveni })
        for (long customer : customers)
            for (long slipNo : slips) {
                // A seven-digit customer would be cut to its last six digits in the barcode, so
                // the number could not name the customer again.
                if (kind == FurikomiKind::Conveni && customer > 999999)
                    continue; // six digits in the barcode
                SCOPED_TRACE(QString::asprintf("kind %d customer %ld slip %ld", int(kind), customer, slipNo)
                                 .toStdString());
                StFurikomiCodes c;
                QString why;
                ASSERT_TRUE(TFurikomiCode::Encode(
                    slip(kind, 27182, 12345, customer, 7, slipNo, 3, 99999, 1000, false), c, why));
                const QString number = TFurikomiCode::PaymentNo(kind, c);
                // The lengths follow from the layout: lead 1, customer of seven or six digits,
                // data ID of two and slip number of seven, making 17 or 16.
                ASSERT_EQ(number.size(), kind == FurikomiKind::Postal ? 17 : 16);
                StPaymentNo p;
                EXPECT_TRUE(TFurikomiCode::Decode(kind, number, p));
                EXPECT_TRUE(p.lead1);
                EXPECT_EQ(p.customerNo, customer);
                EXPECT_EQ(p.dataId, QStringLiteral("07"));
                EXPECT_EQ(p.slipNo, slipNo);
                // The agency line repeats the postal number.
                if (kind == FurikomiKind::Postal) {
                    EXPECT_EQ(c.daiko.line2.mid(2, 17), number);
                }
            }
}

// Numbers cut as the deposit import reads them: with and without the lead
// "1", short numbers and stray characters.
TEST(FurikomiCode, PaymentNumbersAreCutByLayout)
{
    // The printed flag is the expected return value, true only for full-length numbers with lead
    // 1. The other fields are checked even when it is false, so Decode must still fill them.
    // Without the lead 1 there is no data ID: the last nine digits of a full number are the slip
    // and those before them the customer.
    const struct {
        FurikomiKind kind;
        const char *number;
        bool printed;
        long customer;
        const char *dataId;
        long slipNo;
    } cases[] = {
        { FurikomiKind::Postal, "11234567017654321", true, 1234567, "01", 7654321 },
        { FurikomiKind::Postal, "22345678123456789", false, 22345678, "", 123456789 },
        { FurikomiKind::Postal, "12345678123456789", true, 2345678, "12", 3456789 }, // lead 1: by its table
        { FurikomiKind::Conveni, "1123456077654321", true, 123456, "07", 7654321 },
        { FurikomiKind::Conveni, "2123456712345678", false, 2123456, "", 712345678 },
        { FurikomiKind::Postal, "100001230", false, 123, "0", 0 }, // short
        { FurikomiKind::Conveni, "1000123x7", false, 123, "x7", 0 },
        { FurikomiKind::Postal, "", false, 0, "", 0 },
        { FurikomiKind::Conveni, "1 12 4560012", false, 12, "60", 12 }, // lenient: leading blank
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        StPaymentNo p;
        EXPECT_EQ(TFurikomiCode::Decode(c.kind, QString::fromLatin1(c.number), p), c.printed);
        EXPECT_EQ(p.customerNo, c.customer);
        EXPECT_EQ(p.dataId, QString::fromLatin1(c.dataId));
        EXPECT_EQ(p.slipNo, c.slipNo);
    }
}

TEST(FurikomiCode, AmountsTheSixDigitsCannotCarryAreRefused)
{
    const struct {
        long amount;
        const char *error;
    } cases[] = { { 999999, "" }, { 1000000, "D040E_OVERFLOW" }, { -1, "D040E_FURIKOMI_MINUS" }, { 0, "" } };
    for (FurikomiKind kind : { FurikomiKind::Postal, FurikomiKind::Conveni })
        for (const auto &c : cases) {
            SCOPED_TRACE(c.amount);
            StFurikomiCodes codes;
            QString why;
            const bool ok = TFurikomiCode::Encode(
                slip(kind, 314159, 1, 1, 1, 0, 0, 999999, c.amount, false), codes, why);
            // An empty expected text marks a case that must succeed, since its first character is
            // the terminating zero. The reason must be empty on success too.
            EXPECT_EQ(ok, *c.error == 0);
            EXPECT_EQ(why, QString::fromLatin1(c.error));
        }
}

// The module word: adjustment high, width low; a word stored with the width
// high (the older way, as a new company's row still holds it) reads the same.
TEST(FurikomiCode, ModuleWordPacksOneWayAndReadsTheOlderWay)
{
    // 2 * 65536 + 16 = 131088.
    EXPECT_EQ(TFurikomiCode::PackModule(16, 2), 131088);
    const struct {
        int word, width, adjustment;
    } cases[] = {
        { 131088, 16, 2 }, // written now
        { 16, 16, 0 }, { 65560, 24, 1 }, { 1048576, 16, 0 }, // older: width 16 high
        { (18 << 16) | 1, 18, 1 }, { (25 << 16) | 2, 25, 2 }, { 0, 16, 0 }, // nothing set
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        // Starting values that no case expects, so an output left unset fails the test.
        int width = 0, adjustment = -1;
        TFurikomiCode::UnpackModule(c.word, width, adjustment);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(adjustment, c.adjustment);
        TFurikomiCode::UnpackModule(TFurikomiCode::PackModule(width, adjustment), width, adjustment);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(adjustment, c.adjustment);
    }
}

// The payer lines of the agency (99028, group by group): 18 CP932 bytes a
// line, 19 where a double-byte character would be cut; an honorific on its
// own line is 18 bytes, blanks after it.
TEST(FurikomiPrn, PayerLinesCountCp932Bytes)
{
    struct Case {
        const char *name;
        const char *payer, *dept, *honorific;
        QStringList lines;
    };
    // These fill an honorific's own line to 18 bytes: 様 takes 2 bytes and 16 blanks, 御中 takes 4
    // and 14. Padding by character count would make the lines too long.
    const QString pad16(16, QLatin1Char(' ')), pad14(14, QLatin1Char(' '));
    const Case cases[] = {
        { "name, department and honorific", "山田商事店", "営業部", "様", { "山田商事店", "営業部 様" } },
        { "17-byte name, honorific on its own line", "ABCDEFGHIJKLMNOPQ", "", "様",
            { "ABCDEFGHIJKLMNOPQ", QStringLiteral("様") + pad16 } },
        { "19-byte name", "ABCDEFGHIJKLMNOPQRS", "", "様", { "ABCDEFGHIJKLMNOPQR", "S 様" } },
        { "longer honorific padded in bytes", "ABCDEFGHIJKLMNOPQ", "", "御中",
            { "ABCDEFGHIJKLMNOPQ", QStringLiteral("御中") + pad14 } },
        { "honorific beyond 18 bytes cut", "", "", "株式会社御中御中御中様", { "株式会社御中御中御" } },
        { "no honorific", "", "", "", { " " } },
        { "double-byte name of 20 bytes", "山田山田山田山田山田", "", "様",
            { "山田山田山田山田山", "田 様" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        // The setter stands in for the form and collects the lines. Comparing the group with the
        // count before appending requires groups 1, 2, 3 and so on without gaps or repeats.
        const furikomiprn::FieldSetter set = [&](int group, int item, const QString &text) {
            EXPECT_EQ(item, 99028);
            EXPECT_EQ(group, lines.size() + 1);
            lines << text;
        };
        furikomiprn::SetAgencyPayer(
            set, QString::fromUtf8(c.payer), QString::fromUtf8(c.dept), QString::fromUtf8(c.honorific));
        EXPECT_EQ(lines, c.lines);
        for (const QString &l : lines)
            EXPECT_LE(cp932::byteLength(l), 19) << l.toStdString();
    }
}

} // namespace
