/*
 * Brings typed codes into their stored form and works out the next slip number. format applies a
 * rule per code kind, and numberText and productOf both go through it, so numbers and lookups are
 * written alike. peekNumber reads the counter and passes the in-use query as a callback to
 * peekNumberAfter, which does the counting without touching the database itself. The counter is
 * not written here, so an offered number is not reserved.
 */
#include "platform/managers/SlipCodes.h"

#include "platform/db/DbError.h"
#include "platform/db/DbValue.h"
#include "platform/managers/MgrQuery.h"

#include "base/Cp932.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace slipcode
{

namespace
{

// padTo 0 means no padding. maxBytes counts CP932 bytes, so 13 leaves room for six double-byte
// characters and one single-byte one. A kind without a rule is only trimmed and checked for
// control characters.
struct KindRule {
    int kind;
    int padTo;
    int maxBytes;
};

const KindRule kRules[] = {
    { 3, 3, 13 },
    { 4, 4, 4 },
    { 13, 6, 13 },
    { 14, 0, 13 }, // consumers (Kkyak), kept as typed
    { 33, 0, 13 },
};

// clang-format off
const Counter kCounters[] = {
    {5,  5,  "Mtsmr",    "cMtsmrNo",    "iMtsmrEDPNo"},
    {6,  6,  "JchDnpy",  "cJchDnpyNo",  "iJchEDPNo"},
    {8,  8,  "UrgDnpy",  "cUrgDnpyNo",  "iUrgEDPNo"},
    {10, 10, "NyknDnpy", "cNyknDnpyNo", "iNyknEDPNo"},
};
// clang-format on

bool allAsciiDigits(const QString &s)
{
    // An empty code does not count as digits, so format leaves it empty instead of filling it with
    // zeros.
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return true;
}

} // namespace

bool format(int kind, const QString &code, QString *out)
{
    const QString trimmed = code.trimmed();
    *out = trimmed;
    for (const QChar c : trimmed) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    const KindRule *rule = nullptr;
    for (const KindRule &r : kRules) {
        if (r.kind == kind)
            rule = &r;
    }
    if (!rule)
        return true;
    if (cp932::byteLength(trimmed) > rule->maxBytes)
        return false;
    if (rule->padTo > 0 && trimmed.size() < rule->padTo && allAsciiDigits(trimmed))
        *out = trimmed.rightJustified(rule->padTo, QLatin1Char('0'));
    return true;
}

const Counter *counterOf(int settingsNo)
{
    for (const Counter &c : kCounters) {
        if (c.settingsNo == settingsNo)
            return &c;
    }
    return nullptr;
}

QString numberText(qint64 value)
{
    // 42 becomes "000042"; a value of 14 digits breaks the 13-byte limit of kind 13 and gives an
    // empty text.
    QString text;
    return format(13, QString::number(value), &text) ? text : QString();
}

bool peekNumber(QSqlDatabase db, const Counter &counter, bool allowReuse, QString *number, QString *error)
{
    number->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = ?"));
    q.addBindValue(counter.counterKind);
    if (!q.exec()) {
        *error = dberror::sqlExcept(q);
        return false;
    }
    // Without a counter row the last number counts as 0, so the first candidate is "000001".
    const qint64 last = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    QSqlQuery used(db);
    // Table and column names cannot be bound as values, so they go into the statement text from
    // the Counter; only the number is bound.
    used.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                     .arg(QLatin1StringView(counter.table), QLatin1StringView(counter.numberColumn)));
    return peekNumberAfter(
        last, allowReuse,
        [&](const QString &text, bool *taken) {
            // The statement is prepared once and run again for each candidate, with finish ending
            // one result before the next run.
            used.addBindValue(text);
            if (!used.exec()) {
                *error = dberror::sqlExcept(used);
                return false;
            }
            *taken = used.next();
            used.finish();
            return true;
        },
        number, error);
}

bool peekNumberAfter(qint64 last, bool allowReuse,
    const std::function<bool(const QString &number, bool *taken)> &used, QString *number, QString *error)
{
    number->clear();
    // With last 41 and "000042" and "000043" on slips, the loop ends at 44 and "000044" is
    // offered. With allowReuse the answer is "000042" without asking used.
    qint64 next = last + 1;
    if (!allowReuse) {
        for (int i = 0;; ++i) {
            if (numberText(next).isEmpty())
                break; // refused below
            bool taken = false;
            if (!used(numberText(next), &taken))
                return false;
            if (!taken)
                break;
            // i counts the numbers already passed over: 1000 taken ones are skipped, and a 1001st
            // taken one ends in the error.
            if (i >= kMaxNumberSkip) {
                *error = QStringLiteral("[INTERNAL]NUMBERING");
                return false;
            }
            ++next;
        }
    }
    *number = numberText(next);
    if (number->isEmpty()) {
        // The counter has outgrown the slip-number column.
        *error = QStringLiteral("[INTERNAL]NUMBERING");
        return false;
    }
    return true;
}

bool productOf(const QString &typed, QString *code, QString *error)
{
    QString formatted;
    // A refused code is still looked up by its trimmed text, so the refusal itself is no error;
    // without a matching row the result is true with an empty code.
    if (!format(33, typed, &formatted))
        formatted = typed.trimmed();
    QSqlQuery q;
    if (!mgrquery::runCurrent(
            &q, QStringLiteral("SELECT cShhnCd FROM Shhn WHERE cShhnCd = ?"), { formatted }, error))
        return false;
    *code = q.next() ? dbvalue::toText(q.value(0)) : QString();
    return true;
}

} // namespace slipcode
