#include "platform/bizobj/TFurikomiCode.h"

#include <algorithm>

namespace
{

QString withCheck(const QString &line, bool oddTimesThree)
{
    QString s = line;
    s[s.size() - 1] = QChar(u'0' + TFurikomiCode::CheckDigit10(line, oddTimesThree));
    return s;
}

} // namespace

int TFurikomiCode::CheckDigit10(const QString &digits, bool oddTimesThree)
{
    int sum = 0;
    for (qsizetype i = 0; i + 1 < digits.size(); ++i) {
        const int d = digits.at(i).digitValue();
        const bool odd = (i % 2) == 0; // position i + 1
        sum += d * ((odd == oddTimesThree) ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

StOcrLines TFurikomiCode::MakeOcrLines(
    int companyCode, int routingCode, long customerNo, int dataId, long slipNo, int deadline5, long amount)
{
    StOcrLines o;
    o.line1 = withCheck(QString::asprintf("5%05d1%05d0", companyCode % 100000, int((customerNo % 10000000) / 1000)), false);
    o.line2 = withCheck(QString::asprintf("6%02d%02d%07ld0", int(customerNo % 100), dataId % 100, slipNo % 10000000), false);
    o.line3 = withCheck(QString::asprintf("8%05d%06ld0", deadline5 % 100000, amount % 1000000), false);
    const int c = (o.line1.back().digitValue() + o.line2.back().digitValue() + o.line3.back().digitValue()) % 10;
    o.line4 = withCheck(QString::asprintf("7%05d%1d0", routingCode % 100000, c), true);
    return o;
}

QString TFurikomiCode::MakeConveniBarcode(int routingCode6, int companyCode, long customerNo, int dataId,
    long slipNo, int printCount, int deadline6, long amount, long stampThreshold)
{
    const int stamp = amount >= stampThreshold ? 1 : 0;
    const QString s = QString::asprintf("91%06d%05d1%06ld%02d%07ld%1d%06d%d%06ld0", routingCode6 % 1000000,
        companyCode % 100000, customerNo % 1000000, dataId % 100, slipNo % 10000000, printCount > 9 ? 9 : printCount,
        deadline6 % 1000000, stamp, amount % 1000000);
    return withCheck(s, true);
}

int TFurikomiCode::MakeKakuninNo(int companyCode)
{
    int s = 0;
    for (int c = companyCode % 100000, i = 0; i < 5; ++i, c /= 10)
        s += c % 10;
    if (s % 10 == 0)
        s = 1;
    return (s % 10) * 100 + (2 * s % 10) * 10 + (3 * s % 10);
}

QString TFurikomiCode::DaikoCheckDigits(const QString &line)
{
    QString s = line;
    const qsizetype len = s.size();
    int sum = 0, w = 9;
    for (qsizetype pos = 3; pos <= len; ++pos) {
        const int d = std::max(0, s.at(pos - 1).digitValue());
        if (pos % 2 == 1) {
            sum += d * w;
            w = w == 2 ? 9 : w - 1;
        } else {
            sum += d;
        }
    }
    s[1] = QChar(u'0' + sum % 10);
    sum = 0;
    w = 2;
    for (qsizetype pos = 2; pos <= len; ++pos) {
        const int d = std::max(0, s.at(pos - 1).digitValue());
        if (pos % 2 == 0) {
            sum += d * w;
            w = w == 9 ? 2 : w + 1;
        } else {
            sum += d;
        }
    }
    const int b = sum % 11;
    s[0] = QChar(u'0' + (b == 10 ? 0 : b));
    return s;
}

StDaikoLines TFurikomiCode::MakeDaikoLines(
    const QString &account, long amount, int companyCode, const QString &region, int routingCode, int kakuninNo)
{
    StDaikoLines d;
    // Blanks of a short account stay blanks; they count as 0 in the check digits.
    const QString acc = account.rightJustified(11, QLatin1Char(' '), true);
    d.line1 = DaikoCheckDigits(QStringLiteral("00") + acc + QStringLiteral("00000")
        + QString::asprintf("%06ld", amount % 1000000) + QStringLiteral("2") + QStringLiteral("000000000")
        + QString::asprintf("%05d", companyCode % 100000));
    d.line2 = DaikoCheckDigits(QStringLiteral("00") + region.left(17).rightJustified(17, QLatin1Char('0'))
        + QStringLiteral("000000000") + QString::asprintf("%05d", routingCode % 100000)
        + QString::asprintf("%03d", kakuninNo % 1000) + QStringLiteral("00000000"));
    return d;
}

bool TFurikomiCode::VerifyBarcode(const QString &digits44)
{
    if (digits44.size() != 44)
        return false;
    for (QChar c : digits44)
        if (!c.isDigit())
            return false;
    return CheckDigit10(digits44, true) == digits44.back().digitValue();
}
