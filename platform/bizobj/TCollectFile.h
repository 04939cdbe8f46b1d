#pragma once
// The deposit files of the collection services: what customers paid with
// the payment slips this system prints (TFurikomiCode.h).
//
// A file is CP932 text, lines ending CR LF or LF, fields separated by ","
// and optionally enclosed in '"'. Empty lines are passed over; a line whose
// first field holds a double-byte character is a title row and is passed
// over too; every other line is a data row, numbered from 1 in file order.
// Two shapes, told apart by the field count: 15 fields (shape A, the postal
// agency's layout) and 13 (shape B, the convenience-store barcode text in
// field 3). The payment number is cut by TFurikomiCode::Decode with the
// layout the agency number selects.
//
// Every data row gets one verdict. A row of another field count, or of
// shape B without "EAN" (BadFormat), has nothing read; every other row has
// its kind, payment number, layout, company code and the number's parts,
// and only an Ok row has its amount and dates (never half of a row):
//   BadFormat    wrong field count, or shape B without "EAN"
//   BadAmount    the amount is not a whole number of the 32-bit range
//   NotSubject   a kind outside 1, 2, 3, 12, 22
//   OtherCompany the company code is not the own company's
//   Ok           every value is set
// The verdicts are checked in this order, so a row of an unknown kind is
// not a format error even when its barcode text lacks "EAN".

#include "platform/bizobj/TFurikomiCode.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class TCsvMgr;

namespace collect
{

enum class Verdict { Ok, BadFormat, BadAmount, NotSubject, OtherCompany };
enum Shape { ShapeA = 0, ShapeB = 1 };

// The record kinds and their labels in slips and logs.
enum Kind { Sokuho = 1, Kakutei = 2, SokuhoTorikeshi = 3, Yubin = 12, Teisei = 22 };
// "【速報】" ... for the five kinds, empty for any other.
QString KindLabel(int kind);
bool IsKnownKind(int kind);

struct StCollectRow {
    int rowNo = 0;
    Verdict verdict = Verdict::BadFormat;
    QStringList fields; // as split, not trimmed
    int shape = -1; // ShapeA / ShapeB; -1 for a wrong field count
    int kind = 0; // field 0, read leniently
    QString paymentNo; // the two parts joined as they stand
    FurikomiKind layout = FurikomiKind::Postal; // postal: 17 characters, convenience store: 16
    QString companyCode; // five characters of the agency text
    StPaymentNo number; // customer, data ID, slip number
    long amount = 0; // whole yen
    int date1 = 0; // received (yyyymmdd)
    int date2 = 0; // confirmed or transferred
};

// True when the field holds a double-byte character in CP932 (a title row).
bool IsHeading(QByteArrayView field0);

// The verdict and values of one data row's fields; ownCompany is the own
// company's payment-slip company code (compared without surrounding blanks).
StCollectRow ReadRow(int rowNo, const QStringList &fields, const QString &ownCompany);

// The deposit date of a row (Ok rows): mode 0 the fixed date, 1 date 1,
// 2 date 2, and for a preliminary report without date 2 its date 1.
int DepositDate(const StCollectRow &row, int dateMode, int fixedDate);

// Reads a file row by row.
class TCollectFile
{
public:
    explicit TCollectFile(QString ownCompany);
    ~TCollectFile();
    TCollectFile(const TCollectFile &) = delete;
    TCollectFile &operator=(const TCollectFile &) = delete;

    // The TCsvMgr result: 0, 11 for a file that is not text, 2 missing ...
    [[nodiscard]] int Open(const QString &path);
    // Starts again at the first line.
    [[nodiscard]] int Rewind();
    // The next data row; false at the end of the file.
    [[nodiscard]] bool Next(StCollectRow &row);
    // Lines with at least one byte (title rows included) from the current
    // position to the end; the reader is at the start afterwards.
    [[nodiscard]] int CountLines();

private:
    std::unique_ptr<TCsvMgr> m_csv;
    QString m_own;
    int m_rowNo = 0;
};

} // namespace collect
