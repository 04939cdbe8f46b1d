/*
 * Turns the data of a payment slip into field texts and hands each to the caller's setter, so the
 * same rules serve different print layouts. The functions keep no state between calls, and the
 * setter's group number picks the line or the digit position within an item. SetCodes reports
 * through its flags when codes or the barcode are left out. WriteEanSetting stands apart from the
 * fields: it updates an ini file in place.
 */
#include "daily/FurikomiPrn.h"

#include "base/Cp932.h"
#include "daily/SlipPrnUtil.h"
#include "platform/managers/TNameMgr.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace furikomiprn
{

int DeadlineField(FurikomiKind kind, int choice, long dueDay, long fixedDay)
{
    // The remainder keeps the last digits: a day held as 20240531 becomes 240531 for a convenience
    // store and 40531 for a postal slip. A missing day, or a remainder of 0, becomes the highest
    // value, 999999 or 99999.
    const long m = kind == FurikomiKind::Conveni ? 1000000 : 100000;
    long v = 0;
    if (choice == 0)
        v = dueDay > 0 ? dueDay % m : 0;
    else if (choice == 1)
        v = fixedDay > 0 ? fixedDay % m : 0;
    return int(v > 0 ? v : m - 1);
}

Flags SetCodes(
    const FieldSetter &set, const StFurikomiData &d, const QString &amountText, const QString &taxText)
{
    Flags f;
    StFurikomiCodes codes;
    QString why;
    // On failure no field at all is set, not even the amount, so the caller has to look at
    // overflow6.
    if (!TFurikomiCode::Encode(d, codes, why)) {
        f.overflow6 = true;
        return f;
    }
    // Groups 1 and 2 get the same four lines, with line4 in the first item and line1 to line3
    // after it; group 3 numbers the items in their own order.
    if (d.kind == FurikomiKind::Postal) {
        for (int g : { 1, 2 }) {
            set(g, 99022, codes.ocr.line4);
            set(g, 99023, codes.ocr.line1);
            set(g, 99024, codes.ocr.line2);
            set(g, 99025, codes.ocr.line3);
        }
        set(3, 99022, QStringLiteral("①"));
        set(3, 99023, QStringLiteral("②"));
        set(3, 99024, QStringLiteral("③"));
        set(3, 99025, QStringLiteral("④"));
    } else if (d.amount < 300000) {
        set(1, 99040, codes.barcode);
    } else {
        set(1, 99041, QStringLiteral("コンビニではお支払いいただけません"));
        // An amount of 299,999 still gets its barcode, 300,000 the notice instead. The amount, tax
        // and agency lines below are set either way.
        f.overflow30 = true;
    }
    set(1, 99021, amountText);
    set(1, 99033, taxText);
    // One character goes to each group, counted from 1; group 40 is set after the loop and so
    // holds its fixed mark whatever the line's length.
    for (int k = 0; k < codes.daiko.line1.size(); ++k)
        set(k + 1, 99026, codes.daiko.line1.mid(k, 1));
    set(40, 99026, QStringLiteral("X"));
    for (int k = 0; k < codes.daiko.line2.size(); ++k)
        set(k + 1, 99027, codes.daiko.line2.mid(k, 1));
    return f;
}

void SetAgencySubscriber(const FieldSetter &set, const QString &line1, const QString &line2, bool kuchi)
{
    const QString m = kuchi ? QStringLiteral("口") : QStringLiteral("係");
    const bool one = line2.trimmed().isEmpty();
    set(1, 99031, one ? line1 + m : line1);
    set(2, 99031, one ? QString() : line2 + m);
    set(3, 99031, QStringLiteral("郵便振替代行センター"));
}

// Fills groups of item 99028 from the top and holds the last line back in finalLine, since the
// honorific either joins it or stands alone. With a 2-byte honorific, a 16-byte department makes
// 16 + 1 + 2 = 19 bytes and shares the line; one of 18 bytes would make 21, so the honorific moves
// to the next line.
void SetAgencyPayer(
    const FieldSetter &set, const QString &name, const QString &dept, const QString &honorific)
{
    using slipprn::LineBytes;
    const QString &K = honorific;
    int g = 0;
    QString R = name;
    while (cp932::byteLength(R) > 18) {
        const auto l = LineBytes(R, 18);
        set(++g, 99028, l.first);
        R = l.second;
    }
    QString finalLine;
    const auto sp = [](const QString &a, const QString &b) { return a + QLatin1Char(' ') + b; };
    if (!dept.isEmpty()) {
        // With a department to follow, the rest of the name takes a line without the honorific.
        if (!R.isEmpty())
            set(++g, 99028, R);
        if (cp932::byteLength(dept) < 19) {
            if (cp932::byteLength(sp(dept, K)) > 19) {
                set(++g, 99028, dept);
                finalLine = K;
            } else {
                finalLine = sp(dept, K);
            }
        } else {
            const auto l = LineBytes(dept, 18);
            set(++g, 99028, l.first);
            finalLine = l.second.isEmpty() ? K : sp(l.second, K);
        }
    } else if (!R.isEmpty() && cp932::byteLength(sp(R, K)) > 19) {
        set(++g, 99028, R);
        finalLine = K;
    } else if (!R.isEmpty()) {
        finalLine = sp(R, K);
    } else {
        finalLine = K;
    }
    // Equality with K means the honorific stands alone; if it is empty as well, a single blank is
    // printed.
    if (finalLine == K && K.isEmpty()) {
        finalLine = QStringLiteral(" ");
    } else if (finalLine == K) {
        // The line is 18 CP932 bytes, whatever the honorific's characters are.
        finalLine = cp932::cut(K, 18);
        // A 2-byte honorific gets 16 blanks.
        finalLine += QString(18 - cp932::byteLength(finalLine), QLatin1Char(' '));
    }
    set(++g, 99028, finalLine);
}

bool WriteEanSetting(int moduleWidth, int adjustment)
{
    QString folder;
    if (!TNameMgr::Instance()->GetName(35, folder) || folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(QStringLiteral("EanSetting.ini"));
    // The two keys of the section are replaced or added; every other line stays.
    QStringList lines;
    {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            lines = cp932::decode(in.readAll()).split(QStringLiteral("\r\n"));
    }
    // The closing CR LF leaves an empty last element; kept, it would add one blank line with each
    // call, as the write below ends the text with CR LF again.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString section = QStringLiteral("[EANMODSETTING]");
    qsizetype start = -1;
    // There is no break, so of several sections with this name the last one is used.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            start = i;
    if (start < 0) {
        lines << section;
        start = lines.size() - 1;
    }
    // The section runs up to the next line that starts with a bracket, or to the end of the file.
    qsizetype end = start + 1;
    while (end < lines.size() && !lines.at(end).trimmed().startsWith(QLatin1Char('[')))
        ++end;
    const struct {
        const char *key;
        int value;
    } keys[] = { { "MODWIDTH", moduleWidth }, { "MODADJ", adjustment } };
    for (const auto &k : keys) {
        const QString key = QString::fromLatin1(k.key);
        bool done = false;
        // Goes on after a match, so a key that occurs twice gets the new value in both places.
        for (qsizetype i = start + 1; i < end; ++i) {
            if (lines.at(i).section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive)
                == 0) {
                lines[i] = key + QLatin1Char('=') + QString::number(k.value);
                done = true;
            }
        }
        if (!done) {
            lines.insert(end, key + QLatin1Char('=') + QString::number(k.value));
            // Keeps the added line inside the section, so a second new key goes after the first.
            ++end;
        }
    }
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous
    // settings in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return file.commit();
}

} // namespace furikomiprn
