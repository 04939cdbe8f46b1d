#pragma once
// Codes as the masters store them, and the slip-number counters.
//
// Code kinds (the kinds TDBCommon::GetFormatedCd takes):
//   3   warehouse                      digits padded to 3,  at most 13 bytes
//   4   staff, master classification   digits padded to 4,  at most 4 bytes
//   13  customer, ship-to, slip number digits padded to 6,  at most 13 bytes
//   33  product                        as typed,            at most 13 bytes
//   0   any other code                 as typed
// A code is trimmed first; a code of ASCII digits only that is shorter than
// its kind's width gets leading zeros ("12" as a customer is "000012"), so
// that a typed number finds the stored code. Anything else keeps its
// characters. A code longer than the kind allows (CP932 bytes) or holding a
// control character is refused, and the caller keeps the trimmed text.
//
// Slip numbers count in Saiban by settings number (5 estimates, 6 orders,
// 8 sales, 10 deposits): the next number is iLstNo + 1, written as a kind-13
// code. Where the company does not allow a number twice
// (JshInfo.iDnpyNoSaiShyKb 0), numbers already on a slip are passed over.

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace slipcode
{

[[nodiscard]] bool format(int kind, const QString &code, QString *out);

// The code of the product a typed code names, as the product master stores
// it; empty when no product has it (a free text). False with the engine's
// error text when the master cannot be read.
[[nodiscard]] bool productOf(const QString &typed, QString *code, QString *error);

struct Counter {
    int settingsNo;
    int counterKind; // Saiban.iSaibanKb
    const char *table;
    const char *numberColumn;
    const char *keyColumn;
};

// The counter of a settings number; null when it has none.
const Counter *counterOf(int settingsNo);

// Numbers in use passed over, when a number is offered or taken, before the
// counter is reported as exhausted.
constexpr int kMaxNumberSkip = 1000;

// The slip-number text of a counter value; empty when it is wider than a slip number.
QString numberText(qint64 value);

// The number a new slip of the counter would get now, without taking it.
// False with an error text when the counter cannot be read.
[[nodiscard]] bool peekNumber(
    QSqlDatabase db, const Counter &counter, bool allowReuse, QString *number, QString *error);

// The same from the counter's last value as read (0: no counter row), with
// whether a number is on a slip asked of `used` (false: a failed read, its
// error already kept by the caller); false with *error set when the counter
// is exhausted.
[[nodiscard]] bool peekNumberAfter(qint64 last, bool allowReuse,
    const std::function<bool(const QString &number, bool *taken)> &used, QString *number, QString *error);

} // namespace slipcode
