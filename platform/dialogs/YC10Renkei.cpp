/*
 * Exports sales slips or customers as a CSV file in CP932. The code passed in selects a Kind,
 * which decides the SQL statement, the row builder and the headings. The steps are separate: read
 * fetches the rows, csv turns them into bytes under the headings from columns, and write puts the
 * bytes on disk. Cells are matched to headings by position alone, so statement, row builder and
 * columns must change together.
 */
#include "platform/dialogs/YC10Renkei.h"

#include "base/Cp932.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/TDbRegistry.h"

#include <QSaveFile>
#include <QSqlQuery>

namespace yc10
{
namespace
{

// The addressee columns of both kinds, after the record's own.
const char *const kAddressee[]
    = { "宛先名", "郵便番号", "住所1", "住所2", "部署名", "担当者名", "敬称", "電話番号" };

// One statement per kind; the addressee columns come last, the ship-to's
// (slips) after the customer's.
const char *const kSlipSql
    = "SELECT u.cUrgDnpyNo, u.iUrgDnpyDay, t.cTkskCd, u.cTkskNm,"
      " t.cPostNo, t.cAddress1, t.cAddress2, t.cShzkNm, t.cTkskTntshNm, t.cKsh, t.cTelNo1,"
      " h.iHssskEDPNo, u.cHssskNm, h.cHssskNm, h.cPostNo, h.cAddress1, h.cAddress2, h.cShzkNm,"
      " h.cHssskTntshNm, h.cKsh, h.cTelNo"
      " FROM UrgDnpy u LEFT JOIN Tksk t ON t.iTkskEDPNo = u.iTkskEDPNo"
      " LEFT JOIN Hsssk h ON h.iHssskEDPNo = u.iHssskEDPNo AND u.iHssskEDPNo > 0"
      " WHERE u.iUrgEDPNo = ?";
// The code comes first, then the eight addressee values in the order of kAddressee.
const char *const kCustomerSql
    = "SELECT cTkskCd, cTkskNm, cPostNo, cAddress1, cAddress2, cShzkNm, cTkskTntshNm, cKsh, cTelNo1"
      " FROM Tksk WHERE iTkskEDPNo = ?";

// "20260401" becomes "2026/04/01". A text that is not eight characters long, such as the 0 of an
// unset date, gives an empty cell.
QString yc10Date(const QString &day)
{
    const QString d = day.trimmed();
    if (d.size() != 8 || d == u"0")
        return QString();
    return d.left(4) + u'/' + d.mid(4, 2) + u'/' + d.mid(6, 2);
}

QStringList yc10SlipRow(const QSqlQuery &q)
{
    const auto v = [&q](int c) { return dbvalue::toText(q.value(c)).trimmed(); };
    QStringList row { v(0), yc10Date(v(1)), v(2), v(3) };
    // Column 11 is the key of the joined ship-to, which the LEFT JOIN leaves NULL when the slip
    // has none. The customer's data then fills the same cells, so both branches give 4 + 8 = 12.
    if (!v(11).isEmpty()) {
        // The slip's own ship-to name, else the ship-to's.
        row << (v(12).isEmpty() ? v(13) : v(12));
        for (int c = 14; c <= 20; ++c)
            row << v(c);
    } else {
        // The name is the one stored on the slip, while the address below comes from the
        // customer's own row.
        row << v(3);
        for (int c = 4; c <= 10; ++c)
            row << v(c);
    }
    return row;
}

QStringList yc10CustomerRow(const QSqlQuery &q)
{
    const auto v = [&q](int c) { return dbvalue::toText(q.value(c)).trimmed(); };
    QStringList row;
    for (int c = 0; c <= 8; ++c)
        row << v(c);
    return row;
}

} // namespace

Kind kindOf(const QString &code)
{
    if (code == u"D070-1")
        return Kind::Slips;
    if (code == u"D070-2")
        return Kind::Customers;
    return Kind::None;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Slips:
        return QStringLiteral("売上伝票");
    case Kind::Customers:
        return QStringLiteral("得意先");
    case Kind::None:
        break;
    }
    return QString();
}

// Slips get 4 + 8 = 12 headings and customers 1 + 8 = 9, the same numbers of cells the row
// builders produce.
QStringList columns(Kind kind)
{
    QStringList out;
    if (kind == Kind::None)
        return out;
    if (kind == Kind::Slips)
        out << QStringLiteral("伝票番号") << QStringLiteral("伝票日付") << QStringLiteral("得意先コード")
            << QStringLiteral("得意先名");
    else
        out << QStringLiteral("得意先コード");
    for (const char *c : kAddressee)
        out << QString::fromUtf8(c);
    return out;
}

// *rows is emptied at the start and filled after the commit, so a failure never leaves part of the
// result.
bool read(const QString &code, const QList<long> &ids, QList<QStringList> *rows, QString *error)
{
    rows->clear();
    const Kind kind = kindOf(code);
    if (kind == Kind::None) {
        *error = QStringLiteral("YC10E_UNKNOWN_CODE");
        return false;
    }
    // Nothing selected is a success with no rows, and needs no connection.
    if (ids.isEmpty())
        return true;
    QSqlDatabase db = TDbRegistry::instance().current(error);
    if (!db.isValid())
        return false;
    // One transaction spans the whole loop, although each id is a separate execution.
    DbTransaction tx(db, DbTransaction::ReadSnapshot);
    if (!tx.isActive()) {
        *error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    QSqlQuery q(db);
    // Rows are read once and in order, so Qt need not cache them; it has to be set before the
    // query runs.
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromUtf8(kind == Kind::Slips ? kSlipSql : kCustomerSql))) {
        *error = dberror::sqlExcept(q);
        return false;
    }
    QList<QStringList> out;
    for (long id : ids) {
        // The statement is prepared once and run per id; binding starts again at the first
        // placeholder after each exec. The cast gives the value one width whatever the size of
        // long.
        q.addBindValue(qlonglong(id));
        if (!q.exec()) {
            *error = dberror::sqlExcept(q);
            return false;
        }
        // An id without a row is skipped, so there may be fewer rows than ids; the others keep the
        // order of ids.
        if (q.next())
            out.append(kind == Kind::Slips ? yc10SlipRow(q) : yc10CustomerRow(q));
        q.finish();
    }
    if (!tx.commit()) {
        *error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    *rows = out;
    return true;
}

// *out stays empty unless each row could be encoded. On failure *badRow gets the first cell of the
// row, the slip number or customer code, so that the user can find it.
bool csv(Kind kind, const QList<QStringList> &rows, QByteArray *out, QString *error, QString *badRow)
{
    out->clear();
    QByteArray bytes;
    const auto line = [&bytes](const QStringList &fields, bool &ok) {
        for (int i = 0; i < fields.size(); ++i) {
            bool fieldOk = true;
            QByteArray f = cp932::encode(fields.at(i), &fieldOk);
            ok = ok && fieldOk;
            // Each field is quoted and inner quotes are doubled: 5"A becomes "5""A". Doing this
            // after encoding is sound because the quote byte never occurs as the second byte of a
            // CP932 character.
            f.replace('"', "\"\"");
            if (i > 0)
                bytes += ',';
            bytes += '"' + f + '"';
        }
        bytes += "\r\n";
    };
    bool ok = true;
    line(columns(kind), ok);
    for (const QStringList &row : rows) {
        line(row, ok);
        if (!ok) {
            *error = QStringLiteral("YC10E_NOT_CP932");
            *badRow = row.value(0);
            return false;
        }
    }
    *out = bytes;
    return true;
}

// QSaveFile writes to a temporary file and replaces the target on commit, so an existing file
// keeps its content if a step fails. A short write counts as a failure.
bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace yc10
