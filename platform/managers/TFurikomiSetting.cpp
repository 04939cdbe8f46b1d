/*
 * Loads, checks and stores the account number and the two routing codes for payment slips. Load
 * takes the registry values only as a complete, valid set and otherwise falls back to Samples,
 * which reads a set built into the program. Save applies the same digit rules before it writes, so
 * what it stores can be loaded again.
 */
#include "platform/managers/TFurikomiSetting.h"

#include "platform/managers/TRegMgr.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace
{

bool digits(const QString &s, int n)
{
    // The range 0 to 9 leaves out full-width digits.
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return s.size() == n && re.match(s).hasMatch();
}

bool valid(const QString &account, const QString &ocr, const QString &bar)
{
    return digits(account, 11) && digits(ocr, 5) && digits(bar, 6);
}

} // namespace

QString TFurikomiSetting::Key()
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\Frontpro\\Furikomi");
}

TFurikomiSetting TFurikomiSetting::Samples()
{
    TFurikomiSetting s;
    QSettings ini(QStringLiteral(":/settings/furikomi.ini"), QSettings::IniFormat);
    s.agencyAccount = ini.value(QStringLiteral("Furikomi/AgencyAccount")).toString();
    s.ocrRoutingCode = ini.value(QStringLiteral("Furikomi/OcrRoutingCode")).toInt();
    s.barcodeRoutingCode = ini.value(QStringLiteral("Furikomi/BarcodeRoutingCode")).toInt();
    // Set here rather than read, so the built-in values always carry the sample mark.
    s.sample = true;
    return s;
}

TFurikomiSetting TFurikomiSetting::Load()
{
    TRegMgr reg;
    QString account, ocr, bar, sample;
    // One missing or malformed value rejects all three, so stored and sample values are never
    // mixed.
    if (reg.GetString(Key(), QStringLiteral("AgencyAccount"), account) == TRegMgr::Ok
        && reg.GetString(Key(), QStringLiteral("OcrRoutingCode"), ocr) == TRegMgr::Ok
        && reg.GetString(Key(), QStringLiteral("BarcodeRoutingCode"), bar) == TRegMgr::Ok
        && valid(account.trimmed(), ocr.trimmed(), bar.trimmed())) {
        // No sample value (or none readable): real payment slips.
        if (reg.GetString(Key(), QStringLiteral("Sample"), sample) != TRegMgr::Ok)
            sample.clear();
        TFurikomiSetting s;
        s.agencyAccount = account.trimmed();
        // The text must have its full width, but the number drops leading zeros: "00123" becomes
        // 123.
        s.ocrRoutingCode = ocr.trimmed().toInt();
        s.barcodeRoutingCode = bar.trimmed().toInt();
        s.sample = sample.trimmed() == QLatin1String("1");
        return s;
    }
    return Samples();
}

bool TFurikomiSetting::Save(const TFurikomiSetting &s, QString &error)
{
    // Puts the leading zeros back: 123 becomes "00123". A number too long for the width is not
    // cut, so 123456 keeps six digits and fails the length test below.
    const QString ocr = QStringLiteral("%1").arg(s.ocrRoutingCode, 5, 10, QLatin1Char('0'));
    const QString bar = QStringLiteral("%1").arg(s.barcodeRoutingCode, 6, 10, QLatin1Char('0'));
    if (!valid(s.agencyAccount, ocr, bar) || s.ocrRoutingCode < 0 || s.barcodeRoutingCode < 0) {
        error = QStringLiteral("口座番号は11桁、標準の取扱番号は5桁、バーコードの取扱番号は6桁の数字で入力してください。");
        return false;
    }
    TRegMgr reg;
    if (reg.SetString(Key(), QStringLiteral("AgencyAccount"), s.agencyAccount) != TRegMgr::Ok
        || reg.SetString(Key(), QStringLiteral("OcrRoutingCode"), ocr) != TRegMgr::Ok
        || reg.SetString(Key(), QStringLiteral("BarcodeRoutingCode"), bar) != TRegMgr::Ok
        || reg.SetString(Key(), QStringLiteral("Sample"), s.sample ? QStringLiteral("1") : QStringLiteral("0"))
            != TRegMgr::Ok) {
        error = QStringLiteral("設定ファイルに書き込めませんでした。");
        return false;
    }
    return true;
}
