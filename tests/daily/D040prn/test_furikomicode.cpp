// Payment-slip codes: OCR lines, the convenience-store barcode data and the
// agency lines with their check digits.
#include "platform/bizobj/TFurikomiCode.h"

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
    EXPECT_EQ(o.line1.left(12), QStringLiteral("512345101234"));
    EXPECT_EQ(o.line2.left(12), QStringLiteral("667078765432"));
    EXPECT_EQ(o.line3.left(12), QStringLiteral("840531123456"));
    for (const QString &l : { o.line1, o.line2, o.line3 }) {
        ASSERT_EQ(l.size(), 13);
        EXPECT_EQ(weighted(l.left(12), 1, 3) + l.back().digitValue(), (weighted(l.left(12), 1, 3) + 9) / 10 * 10);
    }
    ASSERT_EQ(o.line4.size(), 8);
    EXPECT_EQ(o.line4.left(6), QStringLiteral("754321"));
    const int c = (o.line1.back().digitValue() + o.line2.back().digitValue() + o.line3.back().digitValue()) % 10;
    EXPECT_EQ(o.line4.at(6).digitValue(), c);
    EXPECT_EQ((weighted(o.line4.left(7), 3, 1) + o.line4.back().digitValue()) % 10, 0);
}

TEST(FurikomiCode, BarcodeDataHas44DigitsAndAVerifyingCheckDigit)
{
    const QString b = TFurikomiCode::MakeConveniBarcode(912345, 12345, 1234567, 7, 1234567, 12, 240531, 31500, 31500);
    ASSERT_EQ(b.size(), 44);
    EXPECT_EQ(b.left(2), QStringLiteral("91"));
    EXPECT_EQ(b.mid(2, 6), QStringLiteral("912345"));
    EXPECT_EQ(b.mid(8, 5), QStringLiteral("12345"));
    EXPECT_EQ(b.mid(13, 1), QStringLiteral("1"));
    EXPECT_EQ(b.mid(14, 6), QStringLiteral("234567"));
    EXPECT_EQ(b.mid(20, 2), QStringLiteral("07"));
    EXPECT_EQ(b.mid(22, 7), QStringLiteral("1234567"));
    EXPECT_EQ(b.mid(29, 1), QStringLiteral("9")); // print count 12 is coded as 9
    EXPECT_EQ(b.mid(30, 6), QStringLiteral("240531"));
    EXPECT_EQ(b.mid(36, 1), QStringLiteral("1")); // stamp: amount reaches the threshold
    EXPECT_EQ(b.mid(37, 6), QStringLiteral("031500"));
    EXPECT_TRUE(TFurikomiCode::VerifyBarcode(b));
    EXPECT_EQ(weighted(b, 3, 1) % 10, 0);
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
    for (const QString &l : { d.line1, d.line2 }) {
        // A: odd positions from 3 weighted 9, 8, ..., 2, 9 ...; even positions once.
        int sum = 0, w = 9;
        for (int pos = 3; pos <= l.size(); ++pos) {
            const int v = l.at(pos - 1).digitValue();
            if (pos % 2) {
                sum += v * w;
                w = w == 2 ? 9 : w - 1;
            } else {
                sum += v;
            }
        }
        EXPECT_EQ(l.at(1).digitValue(), sum % 10);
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
        EXPECT_EQ(l.at(0).digitValue(), sum % 11 == 10 ? 0 : sum % 11);
    }
}

} // namespace
