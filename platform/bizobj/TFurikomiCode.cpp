/*
 * Builds the machine-readable codes of a payment slip and reads them back, through static
 * functions that share no state. Encode makes the OCR lines or the barcode first and derives the
 * agency lines from them, because those repeat the slip's own digits. Decode goes the other way:
 * it checks shape and check digits, cuts out the fields, rebuilds the agency lines with the same
 * makers and compares. A width or position changed in a maker must therefore also change in the
 * cutting code, in regionOf and in PaymentNo.
 */
#include "platform/bizobj/TFurikomiCode.h"

#include "base/StdFunc.h"

#include <algorithm>

namespace
{

QString withCheck(const QString &line, bool oddTimesThree)
{
    // The last character is only a placeholder that the check digit overwrites, so the line must
    // not be empty and its format has to end in one spare digit.
    QString s = line;
    s[s.size() - 1] = QChar(u'0' + TFurikomiCode::CheckDigit10(line, oddTimesThree));
    return s;
}

} // namespace

int TFurikomiCode::CheckDigit10(const QString &digits, bool oddTimesThree)
{
    // The result brings the weighted sum up to a multiple of ten. For "1230" with oddTimesThree
    // the sum is 3 + 2 + 9 = 14 and the digit 4; without it the sum is 1 + 6 + 3 = 10, and the
    // outer remainder turns 10 into 0.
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
    // The customer's seven digits: five in line 1, the last two in line 2, so
    // that the reported payment number (line 1 from "1", line 2 from its
    // second digit) holds the whole number.
    o.line1 = withCheck(
        QString::asprintf("5%05d1%05d0", companyCode % 100000, int((customerNo % 10000000) / 100)), false);
    o.line2 = withCheck(
        QString::asprintf("6%02d%02d%07ld0", int(customerNo % 100), dataId % 100, slipNo % 10000000), false);
    o.line3 = withCheck(QString::asprintf("8%05d%06ld0", deadline5 % 100000, amount % 1000000), false);
    const int c
        = (o.line1.back().digitValue() + o.line2.back().digitValue() + o.line3.back().digitValue()) % 10;
    o.line4 = withCheck(QString::asprintf("7%05d%1d0", routingCode % 100000, c), true);
    return o;
}

QString TFurikomiCode::MakeConveniBarcode(int routingCode6, int companyCode, long customerNo, int dataId,
    long slipNo, int printCount, int deadline6, long amount, long stampThreshold)
{
    const int stamp = amount >= stampThreshold ? 1 : 0;
    // The widths 2+6+5+1+6+2+7+1+6+1+6+1 make the 44 digits that Decode cuts by position; a value
    // wider than its field would shift everything behind it.
    const QString s = QString::asprintf("91%06d%05d1%06ld%02d%07ld%1d%06d%d%06ld0", routingCode6 % 1000000,
        companyCode % 100000, customerNo % 1000000, dataId % 100, slipNo % 10000000,
        printCount > 9 ? 9 : printCount, deadline6 % 1000000, stamp, amount % 1000000);
    return withCheck(s, true);
}

int TFurikomiCode::MakeKakuninNo(int companyCode)
{
    // The three digits are the last digits of s, 2s and 3s, where s is the digit sum of the code:
    // 12345 gives 15 and so 505. A sum ending in 0 counts as 1 and gives 123, which keeps the
    // result apart from the 0 that postal slips carry.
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
    // The second position comes first, from position 3 on: odd positions are weighted 9 down to 2
    // and around again, even ones once. "00123" gives 9 + 2 + 24 = 35, so 5 is written.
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
    // This pass starts at position 2 and so includes the digit just written; the order of the two
    // passes matters. "05123" gives 10 + 1 + 6 + 3 = 20, remainder 9 by 11, and the line becomes
    // "95123". The old first two characters never enter either sum, so running a finished line
    // through again returns it unchanged, which Decode relies on.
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

StDaikoLines TFurikomiCode::MakeDaikoLines(const QString &account, long amount, int companyCode,
    const QString &region, int routingCode, int kakuninNo)
{
    StDaikoLines d;
    // Blanks of a short account stay blanks; they count as 0 in the check digits.
    const QString acc = account.rightJustified(11, QLatin1Char(' '), true);
    // 2+11+5+6+1+9+5 characters make the 39 that Decode expects; an account longer than 11 keeps
    // its first 11.
    d.line1 = DaikoCheckDigits(QStringLiteral("00") + acc + QStringLiteral("00000")
        + QString::asprintf("%06ld", amount % 1000000) + QStringLiteral("2") + QStringLiteral("000000000")
        + QString::asprintf("%05d", companyCode % 100000));
    // 2+17+9+5+3+8 digits make 44. A short region is filled with zeros on the left, unlike the
    // account, because Decode wants this line to be all digits.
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

// ---------------------------------------------------------------------------
// The whole slip

namespace
{

bool allDigits(const QString &s, qsizetype size)
{
    if (s.size() != size)
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

int num(const QString &s, qsizetype from, qsizetype n)
{
    // Callers check length and digits beforehand, and the longest piece they cut has seven digits,
    // so the value fits an int.
    return s.mid(from, n).toInt();
}

// The seventeen digits of agency line 2 that repeat the slip's own codes.
QString regionOf(const StFurikomiData &d, const StFurikomiCodes &c)
{
    // From the "1" at index 13 up to and including the print count: 1+6+2+7+1 digits.
    if (d.kind == FurikomiKind::Conveni)
        return c.barcode.mid(13, 17);
    // Customer 1234567, data ID 1 and slip 42 give "112345", "67" and "010000042". The lines in c
    // must already be built.
    return c.ocr.line1.mid(6, 6) + QString::asprintf("%02d", int(d.customerNo % 100)) + c.ocr.line2.mid(3, 9);
}

} // namespace

bool TFurikomiCode::Encode(const StFurikomiData &d, StFurikomiCodes &out, QString &error)
{
    // The amount is refused where other fields are cut, since a remainder would print another sum:
    // 1234567 yen as 234567. A refusal leaves out untouched.
    if (d.amount < 0) {
        error = QStringLiteral("D040E_FURIKOMI_MINUS");
        return false;
    }
    if (d.amount > 999999) {
        error = QStringLiteral("D040E_OVERFLOW");
        return false;
    }
    StFurikomiCodes c;
    int kakunin = 0;
    // The agency line has room for five digits only, so a six-digit convenience-store code loses
    // its first digit there while the barcode keeps all six.
    int routing5 = d.routingCode % 100000;
    if (d.kind == FurikomiKind::Conveni) {
        // The caller has already decided about the stamp, so the threshold is chosen to reproduce
        // that: 0 is reached by any accepted amount, amount + 1 never is.
        c.barcode = MakeConveniBarcode(d.routingCode, d.companyCode, d.customerNo, d.dataId, d.slipNo,
            d.printCount, d.deadline, d.amount, d.stamp ? 0 : d.amount + 1);
        kakunin = MakeKakuninNo(d.companyCode);
    } else {
        c.ocr = MakeOcrLines(
            d.companyCode, d.routingCode, d.customerNo, d.dataId, d.slipNo, d.deadline, d.amount);
    }
    c.daiko = MakeDaikoLines(d.agencyAccount, d.amount, d.companyCode, regionOf(d, c), routing5, kakunin);
    out = c;
    return true;
}

StFurikomiData TFurikomiCode::Carried(const StFurikomiData &d)
{
    // Repeats the cuts Encode makes, so that the result can be compared with Decode's by ==. The
    // amount stays whole because Encode refuses what does not fit.
    StFurikomiData c = d;
    c.companyCode %= 100000;
    c.dataId %= 100;
    c.slipNo %= 10000000;
    c.agencyAccount = d.agencyAccount.rightJustified(11, QLatin1Char(' '), true);
    if (d.kind == FurikomiKind::Conveni) {
        c.routingCode %= 1000000;
        c.customerNo %= 1000000;
        c.printCount = qMin(d.printCount, 9);
        c.deadline %= 1000000;
    } else {
        c.routingCode %= 100000;
        c.customerNo %= 10000000;
        // The OCR lines have no place for the print count or the stamp, and Decode leaves both at
        // their defaults.
        c.printCount = 0;
        c.deadline %= 100000;
        c.stamp = false;
    }
    return c;
}

bool TFurikomiCode::Decode(
    FurikomiKind kind, const StFurikomiCodes &codes, StFurikomiData &out, QString &error)
{
    const auto fail = [&](const char *why) {
        error = QString::fromLatin1(why);
        return false;
    };
    StFurikomiData d;
    d.kind = kind;
    if (kind == FurikomiKind::Conveni) {
        const QString &b = codes.barcode;
        // VerifyBarcode comes first because it guarantees the 44 characters that the access at
        // index 13 needs.
        if (!VerifyBarcode(b) || !b.startsWith(QLatin1String("91")) || b.at(13) != QLatin1Char('1'))
            return fail("barcode: not the 44 digits of a payment slip");
        d.routingCode = num(b, 2, 6);
        d.companyCode = num(b, 8, 5);
        d.customerNo = num(b, 14, 6);
        d.dataId = num(b, 20, 2);
        d.slipNo = num(b, 22, 7);
        d.printCount = num(b, 29, 1);
        d.deadline = num(b, 30, 6);
        d.stamp = b.at(36) == QLatin1Char('1');
        d.amount = num(b, 37, 6);
    } else {
        const StOcrLines &o = codes.ocr;
        // The allDigits tests stand before the single-character tests, which would otherwise index
        // into a line that may be too short.
        const bool shape = allDigits(o.line1, 13) && allDigits(o.line2, 13) && allDigits(o.line3, 13)
            && allDigits(o.line4, 8) && o.line1.startsWith(QLatin1Char('5'))
            && o.line1.at(6) == QLatin1Char('1') && o.line2.startsWith(QLatin1Char('6'))
            && o.line3.startsWith(QLatin1Char('8')) && o.line4.startsWith(QLatin1Char('7'));
        if (!shape)
            return fail("OCR lines: wrong length or lead digit");
        for (const QString *l : { &o.line1, &o.line2, &o.line3 })
            if (CheckDigit10(*l, false) != l->back().digitValue())
                return fail("OCR lines: check digit");
        const int sum
            = (o.line1.back().digitValue() + o.line2.back().digitValue() + o.line3.back().digitValue()) % 10;
        if (CheckDigit10(o.line4, true) != o.line4.back().digitValue() || o.line4.at(6).digitValue() != sum)
            return fail("OCR lines: check digit of line 7");
        d.companyCode = num(o.line1, 1, 5);
        d.customerNo = long(num(o.line1, 7, 5)) * 100 + num(o.line2, 1, 2);
        d.dataId = num(o.line2, 3, 2);
        d.slipNo = num(o.line2, 5, 7);
        d.deadline = num(o.line3, 1, 5);
        d.amount = num(o.line3, 6, 6);
        d.routingCode = num(o.line4, 1, 5);
    }
    const StDaikoLines &a = codes.daiko;
    // The first line is tested by length only, as its account may hold blanks. Recomputing the
    // check digits must give back the very same line.
    if (a.line1.size() != 39 || !allDigits(a.line2, 44) || DaikoCheckDigits(a.line1) != a.line1
        || DaikoCheckDigits(a.line2) != a.line2)
        return fail("agency lines: wrong length or check digits");
    d.agencyAccount = a.line1.mid(2, 11);
    // Only the slip's own codes are needed here, since regionOf reads nothing else.
    StFurikomiCodes mine;
    mine.ocr = codes.ocr;
    mine.barcode = codes.barcode;
    const int kakunin = kind == FurikomiKind::Conveni ? MakeKakuninNo(d.companyCode) : 0;
    const StDaikoLines expected = MakeDaikoLines(
        d.agencyAccount, d.amount, d.companyCode, regionOf(d, mine), d.routingCode % 100000, kakunin);
    // Comparing whole lines also covers the fixed zeros, the amount and the company code; the
    // account alone is taken from the line itself and cannot disagree.
    if (expected.line1 != a.line1 || expected.line2 != a.line2)
        return fail("agency lines: do not agree with the slip's codes");
    out = d;
    return true;
}

QString TFurikomiCode::PaymentNo(FurikomiKind kind, const StFurikomiCodes &codes)
{
    // Sixteen digits, one fewer than regionOf takes: the print count is left out, so a reissued
    // slip reports the same payment number.
    if (kind == FurikomiKind::Conveni)
        return allDigits(codes.barcode, 44) ? codes.barcode.mid(13, 16) : QString();
    const StOcrLines &o = codes.ocr;
    if (!allDigits(o.line1, 13) || !allDigits(o.line2, 13))
        return QString();
    return o.line1.mid(6, 6) + o.line2.mid(1, 11);
}

namespace
{

// The import's lenient reading: leading blanks, a sign, digits; 0 without any.
long leadingNumber(const QString &s)
{
    return TStdFunc::WtoL(s);
}

} // namespace

bool TFurikomiCode::Decode(FurikomiKind kind, const QString &paymentNo, StPaymentNo &out)
{
    // Positions of the customer number and the slip number (from 0), and the
    // whole length read: postal 17, convenience store 16.
    const bool postal = kind == FurikomiKind::Postal;
    const qsizetype length = postal ? 17 : 16;
    const qsizetype customerEnd = postal ? 8 : 7; // one past the customer's last character
    StPaymentNo p;
    p.lead1 = paymentNo.startsWith(QLatin1Char('1'));
    // Postal "11234567010000042" is cut into customer 1234567, data ID "01" and slip 42. Without
    // the lead "1" the customer starts at the first character and the remaining nine are the slip
    // number.
    if (p.lead1) {
        p.customerNo = leadingNumber(paymentNo.mid(1, customerEnd - 1));
        p.dataId = paymentNo.mid(customerEnd, 2);
        p.slipNo = leadingNumber(paymentNo.mid(customerEnd + 2, length - customerEnd - 2));
    } else {
        p.customerNo = leadingNumber(paymentNo.left(customerEnd));
        p.slipNo = leadingNumber(paymentNo.mid(customerEnd, length - customerEnd));
    }
    // The parts are handed out even when the result is false, so callers can still show or match a
    // number from elsewhere.
    out = p;
    return p.lead1 && allDigits(paymentNo, length);
}

int TFurikomiCode::PackModule(int width, int adjustment)
{
    // The adjustment has to stay within 0 to 2; a larger one would be taken for a width by
    // UnpackModule.
    return (width & 0xFFFF) | ((adjustment & 0xFFFF) << 16);
}

void TFurikomiCode::UnpackModule(int word, int &width, int &adjustment)
{
    // Width 25 with adjustment 1 is 65561 when packed now and 1638401 the older way; the high
    // halves 1 and 25 tell them apart. The mask after the shift removes the sign bits of a
    // negative word.
    const int high = (word >> 16) & 0xFFFF, low = word & 0xFFFF;
    if (high > 2) { // stored the older way
        width = high;
        adjustment = low;
    } else {
        width = low;
        adjustment = high;
    }
    if (width == 0)
        width = 16;
}
