#pragma once
// What the customer information dialog (TYA00DlgFrm) shows of a customer.
//
// One row per fact, caption and value as shown: code, name, reading,
// address, telephone and fax, staff, closing group, billing customer, tax
// calculation, price class and rate, receivables base date and balance,
// latest receivables balance, last sale (date and number) and the memo.
// Amounts are shown with separators, dates as yyyy/mm/dd.

#include <QList>
#include <QString>

namespace ya00
{

struct Fact {
    QString caption;
    QString value;
};

// The facts of the customer with the code (formatted as customers store
// theirs). False with "0-0-Z000N_READ_EOF" when there is none, or the
// error text of a failed read.
[[nodiscard]] bool read(const QString &customerCode, QList<Fact> *facts, QString *error);

// The captions of the facts, in order.
QStringList captions();

} // namespace ya00
