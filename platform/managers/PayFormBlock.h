#pragma once
// The user's payment-form settings: a block of 165 bytes in slot 38 of the
// local settings file (TNameMgr name 35, the work folder, then name 8, the
// file name). The payment-form print dialog writes it when it prints; the
// sales slip printing reads it for its payment-slip defaults.
//
// Texts are zero-terminated CP932 bytes cut to their field (a double-byte
// character is never split); integers are 32-bit little-endian. A report
// name longer than its field leaves the field zero. Reading takes each text up
// to its first zero (or the field's end), so a damaged block still reads.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct StPayFormBlock {
    QString cTdfknNm; // prefecture name of the approval
    QString cKozaNo1; // account number, three parts
    QString cKozaNo2;
    QString cKozaNo3;
    QString cShiseiNo1; // approval number, two parts
    QString cShiseiNo2;
    QString cKnyshNmIdxNm; // text of the subscriber-name choice
    int32_t iKnyshNmIdx = 0; // 1 first name pair, 2 second, 3 own input
    QString cKnyshNm1; // subscriber name, upper and lower line
    QString cKnyshNm2;
    QString cReportNmSel; // chosen report
    int32_t iReportNo = 0;
};

namespace payform
{
constexpr int kSlot = 38;
constexpr int kSize = 165;

QByteArray Pack(const StPayFormBlock &rec);
// Any block; a shorter one reads as if zero-filled.
StPayFormBlock Unpack(const QByteArray &block);

// The local settings file; empty when either name is not known.
QString SettingsFile();
// Reads / writes the slot; false when the file cannot be opened or the slot
// was never written (the block is then left as it was).
bool Load(QByteArray &block);
bool Save(const QByteArray &block);
} // namespace payform
