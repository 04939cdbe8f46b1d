#pragma once
// The one rendering of database values as texts.
//
// The row server hands every value to its callers as text, and callers copy
// those texts into screens, SQL and files for peers, so the form is fixed:
//   NULL                  -> ""
//   integer               -> decimal ("-3", "1200")
//   floating (money)      -> rounded to four places, trailing zeros and a
//                            trailing point removed ("1200", "12.5", "0", "-3")
//   date-time             -> "yyyymmdd hh:nn:ss.zzz"
//   text                  -> as stored
// Money columns come back from SQLite as integers or floating values (their
// affinity is NUMERIC), so every floating value is money here; the system has
// no other fractional columns.
//
// Date-times are stored as ISO text "yyyy-mm-dd hh:mm:ss.zzz". SQLite does not
// report a column's declared type through Qt, so a date-time is recognised by
// its value: a text of exactly that shape (the fraction may have 0 to 6
// digits, 'T' may stand for the blank) with valid field ranges. A date-time
// value of the driver (QDateTime, QDate) is rendered the same way.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace dbvalue
{

// The text the row server returns for a value.
QString toText(const QVariant &value);

// Floating amount as text: four places, no trailing zeros, no "-0".
QString moneyText(double value);

// True for a value of an integer type (bool included): it binds as an integer.
bool isInteger(const QVariant &value);

// An amount in ten-thousandths as text, the same as moneyText.
QString unitsText(qint64 units);

// A decimal text ("-12.5", "1000.0000", "3") in ten-thousandths, rounded
// half away from zero; false when it is not such a text or out of range.
bool unitsOfText(QByteArrayView text, qint64 *units);

// "yyyymmdd hh:nn:ss.zzz".
QString dateTimeText(const QDateTime &value);
// The date-time of such a text; invalid when it is none.
QDateTime dateTimeOfText(const QString &text);

// The stored form "yyyy-mm-dd hh:mm:ss.zzz" of a date-time, for binding.
QString storedDateTime(const QDateTime &value);

// When text is a stored date-time, its rendered form goes to *rendered.
bool renderStoredDateTime(QStringView text, QString *rendered);
// A text as a reading hands it out: a stored time stamp rendered as above,
// any other text as it is.
QString storedText(QString text);

} // namespace dbvalue
