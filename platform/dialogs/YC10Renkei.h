#pragma once
// Linked output (連携出力): the records a window hands over, written as an
// address file that a mail-merge or label program takes.
//
// A hand-over is a code and a list of internal numbers: "D070-1" sales slips
// (iUrgEDPNo), "D070-2" customers (iTkskEDPNo). Each record gives one row,
// in the order handed over; a number whose record is gone gives none.
//   slips      伝票番号, 伝票日付 (yyyy/mm/dd), 得意先コード, 得意先名, then the
//              addressee: the slip's ship-to when it names one, else its customer
//   customers  得意先コード, then the customer as addressee
//   addressee  宛先名, 郵便番号, 住所1, 住所2, 部署名, 担当者名, 敬称, 電話番号
// The file is CP932 with CR LF like the program's other files for peers: a
// line of column names, then one line a row, every field in double quotes
// (a quote inside doubled), separated by commas.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace yc10
{

enum class Kind { None, Slips, Customers };

// The kind of a hand-over code.
Kind kindOf(const QString &code);
// What the records are, as the dialog names them ("売上伝票", "得意先").
QString kindName(Kind kind);
// The column names of a kind.
QStringList columns(Kind kind);

// The rows of the records, in the order of ids (one read snapshot).
// "YC10E_UNKNOWN_CODE" for a code of no known kind.
[[nodiscard]] bool read(
    const QString &code, const QList<long> &ids, QList<QStringList> *rows, QString *error);

// The file's bytes. False with "YC10E_NOT_CP932" and the first row's first
// field as parameter when a text cannot be written in CP932.
[[nodiscard]] bool csv(
    Kind kind, const QList<QStringList> &rows, QByteArray *out, QString *error, QString *badRow);

// Writes the bytes to path whole or not at all (the old file stays on failure).
[[nodiscard]] bool write(const QString &path, const QByteArray &bytes, QString *error);

} // namespace yc10
