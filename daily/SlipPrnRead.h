#pragma once
// Reads the slip printings share: a print cursor over a FROM text, the
// saved print-condition names of a function, and single rows of staff and
// departments for the company lines. Values are always bound.

#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <utility>

class TqcomGeneralHelper;

// A FROM text with its bound values.
struct StPrnSql {
    QString tail;
    QVariantList values;
    bool isEmpty() const { return tail.isEmpty(); }
};

namespace slipprn
{

// One cursor read: opens the cursor with its columns on the first call,
// then reads the next row of the FROM text (sub-control 132). False with
// the error text ("0-0-Z000N_READ_EOF" after the last row); the cursor is
// then closed. whole: the few rows of one slip, taken whole at the first
// read (on the server one round trip of a prepared statement, no cursor).
bool CursorRead(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &sql, const QStringList &columns,
    QStringList &row, QString &errText, const QVariantList &values = {}, bool whole = false);

// Columns a reading selects behind its own for the print manager's slip
// reader (none: nothing added), and their values of the row read last.
struct ExtraColumns {
    QStringList columns;
    QStringList values;
};
// CursorRead with `extra`'s columns behind `columns`: row gets the own
// columns' values, extra.values the others'.
bool CursorRead(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &sql, const QStringList &columns,
    ExtraColumns &extra, QStringList &row, QString &errText, const QVariantList &values = {},
    bool whole = false);

// The names of the function's saved print conditions, higher weight first:
// one per call on the cursor csr; close rewinds it.
bool ReadPrintJknList(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &function, QString &name,
    QString &errText, bool close);
// The name of the condition saved last (empty: none, or errText says why).
QString ReadLastPrintJkn(const QString &function, QString &errText);

// One row of a table; false with the error text cleared when it is not there.
bool ReadOne(const QString &table, const QStringList &columns, const QStringList &conditions,
    const QVariantList &values, QStringList &row, QString &errText);
// The staff member's name and department (0: none; a missing staff member is no error).
QString ReadTntsh(long staff, long &department, QString &errText);
bool ReadBmnCd(long department, QString &code, QString &errText);
// kind 0: nothing; 1: the department's name; 2: also its group's (first two + "00").
bool ReadBmnNm(short kind, const QString &code, QString &groupName, QString &name, QString &errText);
// The department of a company block at the company's display level: level 1
// its name; any other non-zero level "group　name" when that fits 20 CP932
// bytes, else the group and the name on two lines. False when a read failed.
bool DeptLines(long department, int level, QStringList &lines, QString &errText);

// The company's payment-slip settings: one UPDATE of JshInfo's columns in a
// transaction of its own that rolls back on every way out but its commit;
// then the company data is reloaded (inside a caller's transaction the
// caller reloads it once that has ended).
bool StoreJshInfo(const QList<std::pair<QString, QVariant>> &values, QString &errText);
// The non-empty data IDs of the other company databases of the management
// database, trimmed, in KshKnr order (false: a read failed, errText says why).
bool ReadCmpDbList(QStringList &ids, QString &errText);
// The company's own stored data ID, trimmed (empty: none).
bool ReadDataId(QString &id, QString &errText);

} // namespace slipprn
