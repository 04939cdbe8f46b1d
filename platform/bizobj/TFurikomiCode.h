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

// The two kinds of payment slip: the postal transfer slip with OCR lines and
// the convenience-store slip with the barcode. Both carry the agency lines.
enum class FurikomiKind { Postal, Conveni };

// What one payment slip's codes carry. The customer number is carried as
// N mod 1,000,000 in the barcode and N mod 10,000,000 in the OCR lines (its
// five high digits in line 1, its two low digits in line 2).
struct StFurikomiData {
    FurikomiKind kind = FurikomiKind::Postal;
    int routingCode = 0; // the agency's company code: 5 digits (postal), 6 (convenience store)
    int companyCode = 0; // company identification code, 5 digits
    long customerNo = 0; // the billing customer's number
    int dataId = 0; // 2 digits
    long slipNo = 0; // 7 digits; 0 on invoices
    int printCount = 0; // reissue digit of the barcode, 9 at most; 0 in the OCR lines
    int deadline = 0; // ymmdd (postal) or yymmdd (convenience store); 99999 / 999999 none
    long amount = 0; // whole yen, 0 to 999,999
    bool stamp = false; // barcode: the amount reaches the revenue-stamp threshold
    QString agencyAccount; // the agency's transfer account, 11 digits

    bool operator==(const StFurikomiData &) const = default;
};

// Every code of one slip: the OCR lines (postal) or the barcode data
// (convenience store), and the agency lines.
struct StFurikomiCodes {
    StOcrLines ocr;
    QString barcode;
    StDaikoLines daiko;
};

// The payment number of a collection service's deposit record, cut into its
// parts. A number that begins with "1" is one this system printed: the
// customer number, the two-digit data ID and the slip number follow; any
// other number holds the customer number and the slip number only.
struct StPaymentNo {
    bool lead1 = false;
    long customerNo = 0;
    QString dataId; // the two characters, as they stand; empty without the lead "1"
    long slipNo = 0;
};

class TFurikomiCode
{
public:
    // The one encoder of sales-slip and invoice payment slips. False, with
    // "D040E_FURIKOMI_MINUS" or "D040E_OVERFLOW", for an amount the six-digit
    // fields cannot carry (negative, or 1,000,000 yen and more); every other
    // field is cut to its width.
    [[nodiscard]] static bool Encode(const StFurikomiData &d, StFurikomiCodes &out, QString &error);
    // Reads the codes of a slip of the kind back, checking every check digit
    // and that the agency lines agree with the slip's own codes. False with
    // a reason for codes that are not such a slip's. The agency account is
    // taken as the line holds it.
    [[nodiscard]] static bool Decode(
        FurikomiKind kind, const StFurikomiCodes &codes, StFurikomiData &out, QString &error);
    // The data as the codes of its kind keep it: what Decode gives back.
    static StFurikomiData Carried(const StFurikomiData &d);

    // The payment number that the collection service reports for a paid
    // slip: the seventeen digits "1", customer (7), data ID, slip number of
    // the OCR lines (postal), or the sixteen of the barcode, "1", customer
    // (6), data ID, slip number (convenience store). Empty for codes of the
    // wrong shape.
    static QString PaymentNo(FurikomiKind kind, const StFurikomiCodes &codes);
    // Cuts a reported payment number by the layout of its kind (postal
    // seventeen characters, convenience store sixteen). The numbers are read
    // as the deposit import reads numbers: leading digits, 0 without any.
    // True when the number is all digits of the kind's length with the lead
    // "1", so that it can be one this system printed.
    static bool Decode(FurikomiKind kind, const QString &paymentNo, StPaymentNo &out);

    // Barcode module word of JshInfo: adjustment (0 to 2) in the high 16 bits,
    // module width (1/100 mm) in the low 16 bits. Words stored the older way,
    // width high and adjustment low, still read right: a high half above 2
    // can only be a width. A width of 0 reads as 16.
    static int PackModule(int width, int adjustment);
    static void UnpackModule(int word, int &width, int &adjustment);

    // Five-digit deadline (OCR) and six-digit deadline (barcode); "no deadline"
    // is 99999 / 999999.
    static StOcrLines MakeOcrLines(int companyCode, int routingCode, long customerNo, int dataId, long slipNo,
        int deadline5, long amount);
    static QString MakeConveniBarcode(int routingCode6, int companyCode, long customerNo, int dataId,
        long slipNo, int printCount, int deadline6, long amount, long stampThreshold);
    static int MakeKakuninNo(int companyCode);
    // account: 11 digits; region: 17 digits.
    static StDaikoLines MakeDaikoLines(const QString &account, long amount, int companyCode,
        const QString &region, int routingCode, int kakuninNo);

    // Check digit over the first len-1 digits: weights 1-3 (odd positions once)
    // or 3-1 (odd positions three times), as the last character.
    static int CheckDigit10(const QString &digits, bool oddTimesThree);
    // Writes A and B into positions 1 and 2 of an agency line built with "00" there.
    static QString DaikoCheckDigits(const QString &line);
    // True when the last digit is the 3-1 weighted check digit of the others.
    static bool VerifyBarcode(const QString &digits44);
};
