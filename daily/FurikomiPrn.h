#pragma once
// The payment-slip fields that the sales-slip and the invoice printing fill
// alike: the codes (OCR lines or barcode), the printed amount and tax, the
// agency lines one digit a group, the subscriber and the payer lines for the
// collection agency. The caller passes a setter that writes one field of its
// part (group, item, text); the codes come from the one encoder
// TFurikomiCode::Encode.

#include "platform/bizobj/TFurikomiCode.h"

#include <QString>

#include <functional>

namespace furikomiprn
{

using FieldSetter = std::function<void(int group, int item, const QString &text)>;

struct Flags {
    bool overflow6 = false; // the amount does not fit the six digits (or is negative): no codes
    bool overflow30 = false; // 300,000 yen or more on a convenience-store slip: no barcode
};

// The due field of the codes: choice 0 the due day, 1 the fixed day,
// other none; the last five (postal) or six (convenience store) digits,
// 99999 / 999999 when there is no day.
int DeadlineField(FurikomiKind kind, int choice, long dueDay, long fixedDay);

// Codes, printed amount (99021), tax (99033) and agency lines (99026, 99027).
Flags SetCodes(
    const FieldSetter &set, const StFurikomiData &d, const QString &amountText, const QString &taxText);

// Subscriber lines for the agency (99031): the suffix "口" or "係" after the last line.
void SetAgencySubscriber(const FieldSetter &set, const QString &line1, const QString &line2, bool kuchi);

// Payer lines for the agency (99028): 18 bytes a line (19 where a double-byte
// character would be cut), department and honorific last; an honorific on a
// line of its own is cut or padded with blanks to 18 bytes.
void SetAgencyPayer(
    const FieldSetter &set, const QString &name, const QString &dept, const QString &honorific);

// The barcode module settings of the payment slips for the print engine:
// the two keys of section EANMODSETTING of EanSetting.ini in the user's
// work folder (CP932, CR LF), every other line kept. False when the folder
// is unknown or the file cannot be written.
[[nodiscard]] bool WriteEanSetting(int moduleWidth, int adjustment);

} // namespace furikomiprn
