/*
 * Reads single rows and lists through TqcomGeneralHelper, and makes one write, the update of the
 * company's settings. A reading is built from numbered steps of DoProcAlter: 0 takes the
 * conditions, 2 the order, 6 the columns, then 3 reads a single row and 4 the next row of a list.
 * The same text list carries input for one step and output for another, so it is refilled between
 * steps. The end of the rows arrives as a failed step with a READ_EOF text, so the readers must
 * tell it from a real error by that text.
 */
#include "daily/SlipPrnRead.h"

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneral.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"

#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace slipprn
{

// A null csr is the only record that no cursor is open. Each failure and the end of the rows reset
// it, so a further call starts again at the first row: a reading loop has to stop at the first
// false. A blank statement closes an open cursor too.
bool CursorRead(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &sql, const QStringList &columns,
    QStringList &row, QString &errText, const QVariantList &values, bool whole)
{
    if (sql.trimmed().isEmpty()) {
        csr.reset();
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    try {
        bool first = false;
        if (!csr) {
            csr = std::make_unique<TqcomGeneralHelper>();
            QStringList cols = columns;
            if (csr->DoProcAlter(sql, 0, 6, &cols, long(cols.size()), values, errText) == -1) {
                csr.reset();
                return false;
            }
            first = true;
        }
        // One null text per column goes in, so the helper gets a row of the right width that holds
        // nothing of the previous row.
        row = QStringList(columns.size(), QString());
        // 131: the first row of a reading run afresh, whole; 132: the next row.
        const long step = first && whole ? 131 : 132;
        if (csr->DoProcAlter(sql, 0, step, &row, long(row.size()), values, errText) == -1) {
            csr.reset();
            return false;
        }
    } catch (const std::exception &e) {
        csr.reset();
        errText = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

bool CursorRead(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &sql, const QStringList &columns,
    ExtraColumns &extra, QStringList &row, QString &errText, const QVariantList &values, bool whole)
{
    // Cleared before the read, so after a failure no values of the previous row are left to be
    // taken for this one.
    extra.values.clear();
    if (extra.columns.isEmpty())
        return CursorRead(csr, sql, columns, row, errText, values, whole);
    if (!CursorRead(csr, sql, columns + extra.columns, row, errText, values, whole))
        return false;
    // The row comes back in one piece and is cut where the own columns end: with 5 own and 2 extra
    // columns, 7 texts are read, the last 2 move to extra.values and row shrinks to 5.
    extra.values = row.mid(columns.size());
    row.resize(columns.size());
    return true;
}

// The conditions, order and columns are given once, while csr is null; later calls only fetch.
// After the last name the call returns false and drops the cursor, so the next call would begin
// the list again.
bool ReadPrintJknList(std::unique_ptr<TqcomGeneralHelper> &csr, const QString &function, QString &name,
    QString &errText, bool close)
{
    if (close) {
        csr.reset();
        return true;
    }
    const QString table = QStringLiteral("PrintJkn");
    if (!csr) {
        csr = std::make_unique<TqcomGeneralHelper>();
        QStringList d = { QStringLiteral("cDispID = ?") };
        QStringList o = { QStringLiteral("iOmomi desc") };
        QStringList c = { QStringLiteral("cJknNm") };
        if (csr->DoProcAlter(table, 0, 0, &d, 1, QVariantList { function }, errText) == -1
            || csr->DoProcAlter(table, 0, 2, &o, 1, errText) == -1
            || csr->DoProcAlter(table, 0, 6, &c, 1, errText) == -1) {
            csr.reset();
            return false;
        }
    }
    QStringList r(1, QString());
    if (csr->DoProcAlter(table, 0, 4, &r, 1, errText) == -1) {
        csr.reset();
        return false;
    }
    name = r.at(0);
    return true;
}

// Gives an empty text both for no saved condition and for a failure. The end of the rows is not
// cleared from errText here, so a function without conditions returns with the READ_EOF text.
QString ReadLastPrintJkn(const QString &function, QString &errText)
{
    // A cursor of its own: the name list's cursor is never read from here.
    TqcomGeneralHelper g;
    const QString table = QStringLiteral("PrintJkn");
    // The inner select looks for the latest day among this function's own conditions, so the
    // function is bound twice, once for each placeholder.
    QStringList d = { QStringLiteral("cDispID = ?"),
        QStringLiteral("dLstUpdDay = (select Max(dLstUpdDay) from PrintJkn where ( cDispID = ?))") };
    QStringList c = { QStringLiteral("cJknNm") };
    if (g.DoProcAlter(table, 0, 0, &d, 2, QVariantList { function, function }, errText) == -1
        || g.DoProcAlter(table, 0, 6, &c, 1, errText) == -1)
        return QString();
    QStringList r(1, QString());
    if (g.DoProcAlter(table, 0, 3, &r, 1, errText) == -1)
        return QString();
    return cp932::cut(r.at(0), 50);
}

// False has two meanings that the caller separates by errText: empty when the row does not exist,
// filled when the read failed. ReadTntsh, ReadBmnCd and DeptLines rely on this.
bool ReadOne(const QString &table, const QStringList &columns, const QStringList &conditions,
    const QVariantList &values, QStringList &row, QString &errText)
{
    try {
        TqcomGeneralHelper g;
        QStringList c = conditions;
        QStringList cols = columns;
        row = QStringList(columns.size(), QString());
        if (g.DoProcAlter(table, 0, 0, &c, long(c.size()), values, errText) == -1
            || g.DoProcAlter(table, 0, 6, &cols, long(cols.size()), errText) == -1
            || g.DoProcAlter(table, 0, 3, &row, long(row.size()), errText) == -1) {
            if (TqcomGeneral::IsReadEof(errText))
                errText.clear();
            return false;
        }
    } catch (const std::exception &e) {
        errText = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

QString ReadTntsh(long staff, long &department, QString &errText)
{
    // Set before the read, so a missing staff member or a failed read leaves no department of an
    // earlier call. A blank department column also gives 0, as toLong yields 0 for it.
    department = 0;
    QStringList r;
    if (!ReadOne(QStringLiteral("Tntsh"), { QStringLiteral("cTntshNm"), QStringLiteral("iBmnEDPNo") },
            { QStringLiteral("iJshTntshEDPNo = ?") }, { qlonglong(staff) }, r, errText))
        return QString();
    department = r.at(1).trimmed().toLong();
    return r.at(0);
}

bool ReadBmnCd(long department, QString &code, QString &errText)
{
    QStringList r;
    if (!ReadOne(QStringLiteral("Bmn"), { QStringLiteral("cBmnCd") }, { QStringLiteral("iBmnEDPNo = ?") },
            { qlonglong(department) }, r, errText))
        return false;
    code = r.at(0);
    return true;
}

// Both names are emptied first, and a department that is not found is no error: the call then
// succeeds with empty names.
bool ReadBmnNm(short kind, const QString &code, QString &groupName, QString &name, QString &errText)
{
    groupName.clear();
    name.clear();
    if (kind == 0)
        return true;
    QStringList conditions = { QStringLiteral("cBmnCd = ?") };
    QVariantList values = { kind == 1 ? code : QString() };
    // One condition text with two values fetches the group and the department in one reading: code
    // "1234" binds "1200" and "1234". For "1200" itself both values are the same, so only name is
    // filled.
    if (kind == 2) {
        conditions = { QStringLiteral("cBmnCd = ? or cBmnCd = ?") };
        values = { code.left(2) + QStringLiteral("00"), code };
    }
    try {
        TqcomGeneralHelper g;
        const QString table = QStringLiteral("Bmn");
        QStringList c = conditions;
        QStringList cols = { QStringLiteral("cBmnCd"), QStringLiteral("cBmnNm") };
        if (g.DoProcAlter(table, 0, 0, &c, 1, values, errText) == -1
            || g.DoProcAlter(table, 0, 6, &cols, 2, errText) == -1)
            return false;
        // Rows come in no set order, so each is assigned by its code. The comparison is exact,
        // which is why code has to be passed as stored, the way ReadBmnCd hands it over untrimmed.
        for (;;) {
            QStringList r(2, QString());
            if (g.DoProcAlter(table, 0, 4, &r, 2, errText) == -1)
                break;
            (r.at(0) == code ? name : groupName) = r.at(1);
        }
    } catch (const std::exception &e) {
        errText = QString::fromLocal8Bit(e.what());
        return false;
    }
    // The loop ends in the same way for the last row and for a failure; only here does the text
    // tell which it was.
    if (!TqcomGeneral::IsReadEof(errText))
        return false;
    errText.clear();
    return true;
}

// Lines are appended, so what the caller already put into the list stays. Without a department or
// with level 0 nothing is added and the call succeeds.
bool DeptLines(long department, int level, QStringList &lines, QString &errText)
{
    if (department < 1 || level == 0)
        return true;
    QString code, group, dept;
    // A department that does not exist leaves errText empty and counts as success without lines; a
    // failed read has a text and gives false.
    if (!ReadBmnCd(department, code, errText))
        return errText.isEmpty();
    if (!ReadBmnNm(short(level == 1 ? 1 : 2), code, group, dept, errText))
        return false;
    group = group.trimmed();
    dept = dept.trimmed();
    if (level == 1) {
        lines << dept;
        return true;
    }
    // The full-width space takes 2 of the 20 bytes. A group of 8 bytes and a department of 10 make
    // exactly 20 and stay on one line; a department of 12 makes 22 and gives two lines.
    const QString both = QStringLiteral("%1　%2").arg(group, dept);
    if (cp932::byteLength(both) <= 20)
        lines << both;
    else
        lines << group << dept;
    return true;
}

// The statement has no WHERE, so it sets the columns in every row of JshInfo. The list needs at
// least one pair, since otherwise nothing would follow SET.
bool StoreJshInfo(const QList<std::pair<QString, QVariant>> &values, QString &errText)
{
    TQcomConn conn;
    if (!conn.isConnected()) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    QStringList sets;
    // A column name cannot be bound as a value and becomes part of the statement text, so it has
    // to pass as a plain identifier. Two columns a and b give "a = ?, b = ?".
    for (const auto &[column, value] : values) {
        // Column names are the callers' own constants.
        if (!SqlDialect::isIdentifier(column)) {
            errText = QStringLiteral("[INTERNAL]JshInfo column");
            return false;
        }
        sets << column + QStringLiteral(" = ?");
    }
    QSqlDatabase db = conn.connection();
    bool nested = false;
    {
        // Rolls back on every way out but the commit.
        DbTransaction tx(db);
        if (!tx.isActive()) {
            errText = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
            return false;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE JshInfo SET ") + sets.join(QStringLiteral(", ")));
        // Values are bound by position, so this loop has to run over the list in the same order as
        // the one that built the placeholders.
        for (const auto &[column, value] : values)
            q.addBindValue(value);
        if (!q.exec()) {
            errText = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
            return false;
        }
        // Asked while the transaction is still open, because the decision about the reload falls
        // after the block has ended it.
        nested = tx.isNested();
        if (!tx.commit()) {
            errText = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
            return false;
        }
    }
    // Inside a caller's transaction the caller reloads once that ends.
    if (!nested && !TCmpMgr::Instance()->ReLoad())
        qCWarning(lcDaily) << "own-company data not reloaded";
    // The values are already stored at this point, so a failed reload is logged and does not turn
    // the result into a failure.
    return true;
}

// Goes from the registry to the management database, from its KshKnr rows to the company
// databases, and in each of those to JshInfo. The own database is left out by the condition on
// cDbNm.
bool ReadCmpDbList(QStringList &ids, QString &errText)
{
    ids.clear();
    TQcomConn conn;
    const QString own = conn.GetDatabase();
    QString key, manage;
    if (!TNameMgr::Instance()->GetName(5, key)
        || TRegMgr().GetString(key, QStringLiteral("ManageDb"), manage) != TRegMgr::Ok)
        return false;
    manage = manage.trimmed();
    // Database names from the registry and from KshKnr go into the statement as
    // identifiers: only plain names are taken.
    if (!SqlDialect::isIdentifier(manage)) {
        errText = QStringLiteral("[SQLEXCEPT]management database name");
        return false;
    }
    try {
        TqcomGeneralHelper g;
        // The two dots leave out the schema between database and table, so one connection can read
        // tables of other databases.
        const QString q = manage + QStringLiteral("..KshKnr");
        QStringList c = { QStringLiteral("cDbNm") };
        QStringList w = { QStringLiteral("cDbNm <> ?") };
        QStringList o = { QStringLiteral("iKshKnrCd") };
        if (g.DoProcAlter(q, 0, 6, &c, 1, errText) < 0
            || g.DoProcAlter(q, 0, 0, &w, 1, QVariantList { own }, errText) < 0
            || g.DoProcAlter(q, 0, 2, &o, 1, errText) < 0)
            return false;
        // The names are read to the end before the first company database is opened, so the two
        // readings never overlap.
        QStringList names;
        for (;;) {
            QStringList r(1, QString());
            if (g.DoProcAlter(q, 0, 4, &r, 1, errText) < 0) {
                if (TqcomGeneral::IsReadEof(errText)) {
                    errText.clear();
                    break;
                }
                return false;
            }
            names << r.at(0).trimmed();
        }
        // A single name or database that fails ends the whole call with false; ids then holds what
        // was read before it.
        for (const QString &d : std::as_const(names)) {
            if (!SqlDialect::isIdentifier(d)) {
                errText = QStringLiteral("[SQLEXCEPT]database name");
                return false;
            }
            TqcomGeneralHelper h;
            const QString t = d + QStringLiteral("..JshInfo");
            QStringList cc = { QStringLiteral("cJshInfoNChr8") };
            QStringList r(1, QString());
            if (h.DoProcAlter(t, 0, 6, &cc, 1, errText) < 0 || h.DoProcAlter(t, 0, 3, &r, 1, errText) < 0)
                return false;
            // Databases without an ID are skipped, so a position in ids does not match a position
            // in the list of databases.
            if (!r.at(0).trimmed().isEmpty())
                ids << r.at(0).trimmed();
        }
    } catch (const std::exception &e) {
        errText = QStringLiteral("[SQLEXCEPT]") + QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

// True with an empty id means the row exists but holds no ID. A missing row is a failure here,
// unlike in ReadOne, and leaves its end-of-rows text in errText.
bool ReadDataId(QString &id, QString &errText)
{
    id.clear();
    TqcomGeneralHelper g;
    QStringList c = { QStringLiteral("cJshInfoNChr8") };
    QStringList r(1, QString());
    if (g.DoProcAlter(QStringLiteral("JshInfo"), 0, 6, &c, 1, errText) < 0
        || g.DoProcAlter(QStringLiteral("JshInfo"), 0, 3, &r, 1, errText) < 0)
        return false;
    id = r.at(0).trimmed();
    return true;
}

} // namespace slipprn
