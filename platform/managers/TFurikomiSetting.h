#pragma once
// Installation constants of the payment slips of the postal transfer
// collection agency: the agency's 11-digit transfer account, its default
// five-digit routing code (OCR slips) and its six-digit barcode routing code
// (convenience-store slips).
//
// They come from the agency's contract and live in the installation settings
// (key HKEY_LOCAL_MACHINE\Software\Vessar\<edition>\Furikomi, values
// AgencyAccount, OcrRoutingCode, BarcodeRoutingCode, Sample). A fresh
// installation gets the sample values of resources/settings/furikomi.ini,
// with Sample=1: slips printed with them carry a "見本" mark and must not be
// handed to customers. Values that are not all digits of the right length
// are refused (the sample values are then used, marked as samples).

#include <QString>

struct TFurikomiSetting {
    QString agencyAccount; // 11 digits
    int ocrRoutingCode = 0; // 5 digits
    int barcodeRoutingCode = 0; // 6 digits
    bool sample = true;

    static QString Key();
    // The installation's values, or the samples.
    static TFurikomiSetting Load();
    // The samples shipped with the program.
    static TFurikomiSetting Samples();
    // Writes the values (Sample=0); false with a reason for values of the wrong form.
    [[nodiscard]] static bool Save(const TFurikomiSetting &s, QString &error);
};
