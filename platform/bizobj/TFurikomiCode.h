#pragma once
// The machine-readable codes of the postal transfer collection agency's
// payment slips: four OCR lines, the 44 digits of the convenience-store
// GS1-128 barcode (application identifier 91) and the two agency lines.
// Every width, fill and check digit is fixed: deposit data is read back
// against them. No state.

#include <QString>

struct StOcrLines {
    QString line1, line2, line3, line4;
};

struct StDaikoLines {
    QString line1, line2;
};

class TFurikomiCode
{
public:
    // Five-digit deadline (OCR) and six-digit deadline (barcode); "no deadline"
    // is 99999 / 999999.
    static StOcrLines MakeOcrLines(int companyCode, int routingCode, long customerNo, int dataId, long slipNo,
        int deadline5, long amount);
    static QString MakeConveniBarcode(int routingCode6, int companyCode, long customerNo, int dataId, long slipNo,
        int printCount, int deadline6, long amount, long stampThreshold);
    static int MakeKakuninNo(int companyCode);
    // account: 11 digits; region: 17 digits.
    static StDaikoLines MakeDaikoLines(const QString &account, long amount, int companyCode, const QString &region,
        int routingCode, int kakuninNo);

    // Check digit over the first len-1 digits: weights 1-3 (odd positions once)
    // or 3-1 (odd positions three times), as the last character.
    static int CheckDigit10(const QString &digits, bool oddTimesThree);
    // Writes A and B into positions 1 and 2 of an agency line built with "00" there.
    static QString DaikoCheckDigits(const QString &line);
    // True when the last digit is the 3-1 weighted check digit of the others.
    static bool VerifyBarcode(const QString &digits44);
};
