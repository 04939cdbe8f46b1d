/*
 * Turns search conditions into a WHERE text with its bound values, and lists, counts, marks and
 * reads sales slips (mode 1) or customers (mode 2) from them. MakeWhere builds the TD070Selection
 * that the cursor, the counting and the mark readers share. Marks are held as EDP numbers for one
 * mode and are matched against the selection again when they are read. The print readers then
 * fetch rows, addressees and items for lists of keys or codes, several keys a statement. After
 * printing, SetHssZumi flags a slip as shipped and OutHssLog writes the operation log.
 */
#include "daily/D070/D070proc.h"

#include "daily/DailyLog.h"
#include "daily/SlipPrnRead.h"
#include "platform/bizobj/SlipMarks.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/SlipCodes.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TProcHpr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/CConvYmd.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <span>

namespace
{

constexpr long kD070ModeItem = 50091;
constexpr long kD070StateItem = 50092;
// The kinds FormatSqlCd is called with here: 13 for customer, ship-to and slip number codes, 4 for
// class and staff codes. A value must be formatted with the same kind in a range and in a name
// lookup, or the two would search for different stored codes.
constexpr int kCodeKind = 13;
constexpr int kClassKind = 4;
// Reported in two cases: a code lookup that finds no record, and the end of the saved condition
// names in ReadPrintJknList.
const QString kEof = QStringLiteral("0-0-Z000N_READ_EOF");

// The 11 columns of a list row per mode, with the row member each fills.
struct D070Column {
    // selectList writes these columns in table order and rowOf reads the result by the same index,
    // so one table serves both. An entry can move freely, but its column and member must stay
    // together.
    const char *column;
    QString TD070RowData::*member;
};
// clang-format off
const D070Column kSlipColumns[] = {
    { "UrgDnpy.iHssZumi", &TD070RowData::cRowHssZumi },
    { "UrgDnpy.cUrgDnpyNo", &TD070RowData::cRowUrgDnpyNo },
    { "UrgDnpy.iSkyYoteiDay", &TD070RowData::cRowSkyYoteiDay },
    { "Tksk.cTkskCd", &TD070RowData::cRowTkskCd },
    { "UrgDnpy.cTkskNm", &TD070RowData::cRowTkskNm },
    { "UrgDnpy.iUrgDnpyDay", &TD070RowData::cRowUrgDnpyDay },
    { "UrgDnpy.iHssYoteiDay", &TD070RowData::cRowHssYoteiDay },
    { "Tntsh.cTntshNm", &TD070RowData::cRowTntshNm },
    { "UrgDnpy.cHssskNm", &TD070RowData::cRowHssskNm },
    { "UrgDnpy.iUrgEDPNo", &TD070RowData::cRowUrgEDPNo },
    { "UrgDnpy.iHssskEDPNo", &TD070RowData::cRowHssskEDPNo },
};
// Members without an entry in the mode's table stay empty in the row: the postal code, addresses
// and phone numbers are filled only here, the slip number and the days only in slip mode.
const D070Column kCustomerColumns[] = {
    { "Tksk.cTkskCd", &TD070RowData::cRowTkskCd },
    { "Tksk.cPostNo", &TD070RowData::cRowPostNo },
    { "Tksk.cAddress1", &TD070RowData::cRowAddress1 },
    { "Tksk.cTelNo1", &TD070RowData::cRowTelNo1 },
    { "Tksk.cTkskMailAddress", &TD070RowData::cRowMailAddress },
    { "Tksk.cTkskNm", &TD070RowData::cRowTkskNm },
    { "Tksk.cAddress2", &TD070RowData::cRowAddress2 },
    { "Tksk.cFaxNo", &TD070RowData::cRowFaxNo },
    { "Tntsh.cTntshNm", &TD070RowData::cRowTntshNm },
    { "Tksk.iTkskEDPNo", &TD070RowData::cRowTkskEDPNo },
    { "Tksk.iSkyTkskEDPNo", &TD070RowData::cRowSkyTkskEDPNo },
};
// clang-format on

std::span<const D070Column> columnsOf(int mode)
{
    // A mode other than 1 is treated as customer mode, here and in the order, index and FROM
    // helpers, so the select list always fits the joined tables.
    if (mode == 1)
        return kSlipColumns;
    return kCustomerColumns;
}

QString selectList(int mode)
{
    QStringList names;
    for (const D070Column &c : columnsOf(mode))
        names << QLatin1String(c.column);
    return names.join(QStringLiteral(", "));
}

// The list's order: the slip number's or customer code's bytes, the EDP number settling equal codes.
QList<TListOrderKey> orderKeys(int mode)
{
    if (mode == 1)
        return { { "UrgDnpy.cUrgDnpyNo", true }, { "UrgDnpy.iUrgEDPNo" } };
    return { { "Tksk.cTkskCd", true }, { "Tksk.iTkskEDPNo" } };
}

// The index of that order on the listed table.
QString orderIndex(int mode)
{
    return mode == 1 ? QStringLiteral("ix_UrgDnpy_list") : QStringLiteral("ix_Tksk_list");
}

QString keyColumn(int mode)
{
    // Relies on the EDP number being the last order key of both modes. A further key appended in
    // orderKeys would silently change which column the marks and ReadRowsOf match on.
    return QLatin1String(orderKeys(mode).constLast().column);
}

QString listOrder(const QSqlDatabase &db, int mode)
{
    return batchproc::OrderClause(db, orderKeys(mode));
}

QString tailOf(const TD070Selection &sel)
{
    // Count, key and marked-row statements all end in this text, so they see the same records. The
    // WHERE text holds a placeholder for each entry of sel.values, in the same order; an empty
    // text drops the WHERE and lists everything.
    return TD070Proc::FromText(sel.mode)
        + (sel.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sel.where);
}

// A list row of the mode from the columns of selectList.
TD070RowData rowOf(const QSqlQuery &q, int mode)
{
    const auto columns = columnsOf(mode);
    TD070RowData row;
    for (int c = 0; c < int(columns.size()); ++c)
        row.*(columns[c].member) = dbvalue::toText(q.value(c)).trimmed();
    return row;
}

// The addressee columns of a customer and of a ship-to, in the order of
// d070Addressee, then the record's key.
const QString kCustomerSelect = QStringLiteral(
    "SELECT cPostNo, cAddress1, cAddress2, cShzkNm, cKsh, cChktnCd, cTkskCd, cTkskTntshNm, cTelNo1,"
    " cTelNo2, cTkskNm, cTkskFChr1, cTkskFChr2, cTkskCd FROM Tksk");
// The ship-to has one phone number, so an empty literal stands in column 9 for the second. It
// keeps the name at column 10 and the key at column 13, as in the customer statement, and lets
// d070Addressee read both.
const QString kShipToSelect = QStringLiteral(
    "SELECT cPostNo, cAddress1, cAddress2, cShzkNm, cKsh, cChktnCd, cHssskCd, cHssskTntshNm, cTelNo, '',"
    " cHssskNm, cHssskFChr1, cHssskFChr2, iHssskEDPNo FROM Hsssk");

StD070PrintData d070Addressee(const QSqlQuery &q)
{
    // Columns are read by position, 0 to 12. Column 13, the record's key, is left to the callers,
    // since it is a text code for customers and a number for ship-tos.
    const auto v = [&q](int c) { return q.value(c).toString().trimmed(); };
    StD070PrintData out;
    out.cPostNo = v(0);
    out.cAddress1 = v(1);
    out.cAddress2 = v(2);
    out.cShzkNm = v(3);
    out.cKsh = v(4);
    out.cChktnCd = v(5);
    out.cCd = v(6);
    out.cTntshNm = v(7);
    out.cTelNo1 = v(8);
    out.cTelNo2 = v(9);
    out.cName = v(10);
    out.cFChr1 = v(11);
    out.cFChr2 = v(12);
    return out;
}

// Runs `select` WHERE column IN (keys) and the tail (an order), prtslips::kPerRead
// keys a statement, and hands each row to take.
bool d070ReadIn(const QSqlDatabase &db, const QString &select, const QString &column,
    const QVariantList &keys, const std::function<void(const QSqlQuery &)> &take, QString &error,
    const QString &tail = QString())
{
    // With no keys no statement runs and the call succeeds. A tail that orders rows orders them
    // within one statement only, not across the whole key list. When a later statement fails, the
    // rows of the earlier ones have already been handed to take, so the caller's output may be
    // partly filled.
    for (qsizetype at = 0; at < keys.size(); at += prtslips::kPerRead) {
        QVariantList bound;
        const QString in = prtslips::KeyIn(column, keys.mid(at, prtslips::kPerRead), bound);
        QSqlQuery q(db);
        dbquery::readForward(q);
        if (!dbquery::run(q, select + QStringLiteral(" WHERE ") + in + tail, bound)) {
            error = dberror::sqlExcept(q);
            return false;
        }
        while (q.next())
            take(q);
    }
    return true;
}

// Runs `select` for customers by code (as the list shows them; the code as
// the masters store it bound) and hands each row to take with the codes it
// answers; the row's column `stored` holds its code.
bool d070ByCode(const QSqlDatabase &db, const QString &select, const QString &column, int stored,
    const QStringList &codes, const std::function<void(const QStringList &, const QSqlQuery &)> &take,
    QString &error)
{
    // Maps the trimmed stored form of a code to the listed codes that lead to it. Two listed codes
    // with the same stored form are bound once and both handed to take with the one row. A code
    // that cannot be formatted is skipped without an error, so the caller notices it only by its
    // absence from the result.
    QHash<QString, QStringList> listed;
    QVariantList values;
    for (const QString &code : codes) {
        QString formatted;
        if (!TD070Proc::FormatSqlCd(code, kCodeKind, formatted))
            continue;
        QStringList &as = listed[formatted.trimmed()];
        // An empty list means this stored form is new, so its value is bound now; later spellings
        // only join the list. Binding on each turn would repeat keys in the IN list.
        if (as.isEmpty())
            values << formatted;
        if (!as.contains(code))
            as << code;
    }
    // The stored code is trimmed before the lookup because the map's keys are trimmed too. Without
    // it a blank-padded code column would match no entry and take would get an empty code list.
    return d070ReadIn(
        db, select, column, values,
        [&](const QSqlQuery &q) { take(listed.value(q.value(stored).toString().trimmed()), q); }, error);
}

void bindAllD070(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
}

// A whole number as typed (blanks around it allowed).
bool d070Number(const QString &text, long &value)
{
    // " 12 " gives 12; "", "12a" and a number too large for long give false with value set to 0.
    // Callers that treat blank as no condition must test for it first, since blank counts as a
    // failure here.
    const QString t = text.trimmed();
    bool ok = false;
    value = t.toLong(&ok);
    return !t.isEmpty() && ok;
}

} // namespace

// ---------------------------------------------------------------------------
// Cursor

bool TD070VCsr::Open(const TD070Selection &sel, QString &error)
{
    if (!OpenOver(TD070Proc::FromText(sel.mode), sel.where, sel.values, error))
        return false;
    m_mode = sel.mode;
    return true;
}

QString TD070VCsr::SelectList() const
{
    return selectList(m_mode);
}

QList<TListOrderKey> TD070VCsr::OrderKeys() const
{
    return orderKeys(m_mode);
}

QString TD070VCsr::OrderIndex() const
{
    return orderIndex(m_mode);
}

std::unique_ptr<TD070RowData> TD070VCsr::MakeRow(const QSqlQuery &q, int, QString &) const
{
    return std::make_unique<TD070RowData>(rowOf(q, m_mode));
}

// ---------------------------------------------------------------------------
// Start

TD070Proc::TD070Proc() = default;
TD070Proc::~TD070Proc() = default;

bool TD070Proc::ShippedMarkAllowed() const
{
    StCMP cmp;
    // A company record that cannot be read (result other than 0) counts as marking not allowed.
    return TCmpMgr::Instance()->GetCmpData(cmp) == 0 && cmp.iHssZumiMarkKb == 1;
}

bool TD070Proc::MayPrint() const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT iVisitorNInt1 FROM Visitor WHERE iUserCd = ?"));
    q.addBindValue(qlonglong(m_userCode));
    // A flag that cannot be read counts as no right.
    if (!q.exec() || !q.next())
        return false;
    // The lowest bit of the user's flags takes the right away: 0 or 2 may print, 1 or 3 may not.
    return (q.value(0).toLongLong() & 1) == 0;
}

void TD070Proc::InitKnskJkn(StD070KnskJkn &k) const
{
    ClearKnskJkn(k);
    const QString today = QString::number(CConvYmd::GetNowDate());
    // This is a choice value, not the flag in UrgDnpy; MakeWhere translates it through GetSgyCd
    // before it compares anything.
    k.cHssZumiKb = QStringLiteral("1");
    k.cUrgDnpyDayFrom = k.cUrgDnpyDayTo = today;
    // "-1" is the value MakeWhere takes as no condition for these choices, and "0" below is an
    // open end of a date range. Together with today's date on both ends of the slip date, a fresh
    // screen lists today's slips only.
    for (QString *v : { &k.cUrgDnpyKb, &k.cUrgFsn1, &k.cUrgFsn2, &k.cTkskType, &k.cTkskShmCd,
             &k.cShtTkhbnSeal, &k.cTkskFsn1, &k.cTkskFsn2, &k.cSkyTkskType, &k.cSkyTkskShmCd,
             &k.cSkyShtTkhbnSeal, &k.cSkyTkskFsn1, &k.cSkyTkskFsn2 })
        *v = QStringLiteral("-1");
    for (QString *v : { &k.cSkyshHkkDayFrom, &k.cSkyshHkkDayTo, &k.cHssYoteiDayFrom, &k.cHssYoteiDayTo })
        *v = QStringLiteral("0");
    // Only 0 adds the iTkskNInt2 condition in MakeWhere, so 1 leaves it out.
    k.iTkskNInt2Flg = 1;
}

QString TD070Proc::FromText(int mode)
{
    // Tksk is joined twice: under its own name as the slip's customer and as SkyTksk as the
    // billing customer, names the conditions of MakeWhere depend on. Left joins keep a slip listed
    // when its customer, staff or ship-to record is absent, unless a condition on that table
    // excludes it.
    if (mode == 1)
        return QStringLiteral("(((UrgDnpy LEFT JOIN Tksk ON UrgDnpy.iTkskEDPNo = Tksk.iTkskEDPNo)"
                              " LEFT JOIN Tksk SkyTksk ON UrgDnpy.iSkyTkskEDPNo = SkyTksk.iTkskEDPNo)"
                              " LEFT JOIN Tntsh ON UrgDnpy.iJshTntshEDPNo = Tntsh.iJshTntshEDPNo)"
                              " LEFT JOIN Hsssk ON UrgDnpy.iHssskEDPNo = Hsssk.iHssskEDPNo");
    return QStringLiteral("Tksk LEFT JOIN Tntsh ON Tksk.iJshTntshEDPNo = Tntsh.iJshTntshEDPNo");
}

bool TD070Proc::FormatSqlCd(const QString &code, int kind, QString &formatted)
{
    return slipcode::format(kind, SqlDialect::searchText(code), &formatted);
}

bool TD070Proc::MakeWhere(int mode, const StD070KnskJkn &k, TD070Selection &out, QString &error) const
{
    // Added to the code columns of a range so that the database compares bytes, as the list order
    // does, and not by the column's own collation.
    const QString binary = SqlDialect::forConnection(m_db).binaryCollation();
    // Everything is built in a local selection and copied to out only at the end, so a bad
    // condition leaves the caller's selection as it was.
    TD070Selection sel;
    sel.mode = mode == 1 ? 1 : 2;
    const bool slips = sel.mode == 1;
    QStringList clauses;
    QString failure;
    const auto fail = [&failure](const char *code) {
        // Only the first failure is kept. The remaining conditions are still walked, but the
        // result is dropped at the end, so the user sees the reason of the earliest bad field.
        if (failure.isEmpty())
            failure = QLatin1String(code);
    };
    // A number condition: empty or the "any" value adds nothing.
    const auto number = [&](const QString &text, const QString &column, long any) {
        if (text.trimmed().isEmpty())
            return;
        long n = 0;
        if (!d070Number(text, n))
            return fail("D070E_BAD_CONDITION");
        if (n == any)
            return;
        // Each helper adds its clause and its value together. The placeholders are positional, so
        // a clause added without its value, or in another order, would shift the values of all
        // later conditions.
        clauses << column + QStringLiteral(" = ?");
        sel.values << qlonglong(n);
    };
    const auto dateRange = [&](const QString &from, const QString &to, const QString &column) {
        long f = 0, t = 0;
        const bool hasF = !from.trimmed().isEmpty(), hasT = !to.trimmed().isEmpty();
        if ((hasF && !d070Number(from, f)) || (hasT && !d070Number(to, t)))
            return fail("D070E_BAD_CONDITION");
        // 0 and blank both mean an open end and are left out of the comparison. From 20240501 to 0
        // gives only the lower bound; from 20240501 to 20240430 is reported as reversed.
        if (f != 0 && t != 0 && f > t)
            return fail("D070E_RANGE_REVERSED");
        if (f != 0) {
            clauses << column + QStringLiteral(" >= ?");
            sel.values << qlonglong(f);
        }
        if (t != 0) {
            clauses << column + QStringLiteral(" <= ?");
            sel.values << qlonglong(t);
        }
    };
    const auto codeRange = [&](const QString &from, const QString &to, const QString &column) {
        QString f, t;
        const bool hasF = !from.trimmed().isEmpty(), hasT = !to.trimmed().isEmpty();
        if ((hasF && !FormatSqlCd(from, kCodeKind, f)) || (hasT && !FormatSqlCd(to, kCodeKind, t)))
            return fail("D070E_BAD_CODE");
        // Compared as UTF-8 bytes after formatting, to agree with the binary comparison the
        // statement uses. Comparing the typed texts could call a range reversed that is in order
        // once both codes have their stored form.
        if (hasF && hasT && f.toUtf8() > t.toUtf8())
            return fail("D070E_RANGE_REVERSED");
        if (hasF) {
            clauses << column + binary + QStringLiteral(" >= ?");
            sel.values << f;
        }
        if (hasT) {
            clauses << column + binary + QStringLiteral(" <= ?");
            sel.values << t;
        }
    };
    const auto classCode = [&](const QString &code, const QString &column, int item) {
        if (code.trimmed().isEmpty())
            return;
        QString c;
        if (!FormatSqlCd(code, kClassKind, c))
            return fail("D070E_BAD_CODE");
        // The class item number is a constant of the calls below and is written into the text,
        // while the typed code is bound. An unknown code is no error: the subquery is empty and
        // the list comes out empty.
        clauses << column
                + QStringLiteral(" IN (SELECT iMstKbnEDPNo FROM MstKbn WHERE iKmkCd = %1 AND cMstKbnCd = ?)")
                      .arg(item);
        sel.values << c;
    };
    const auto staff = [&](const QString &code, const QString &column) {
        if (code.trimmed().isEmpty())
            return;
        QString c;
        if (!FormatSqlCd(code, kClassKind, c))
            return fail("D070E_BAD_CODE");
        // Matches through the staff code rather than a single EDP number, so if several staff
        // records carry the code, the customers of each of them are listed.
        clauses << column + QStringLiteral(" IN (SELECT iJshTntshEDPNo FROM Tntsh WHERE cJshTntshCd = ?)");
        sel.values << c;
    };
    const auto closingGroup = [&](const QString &text, const QString &column) {
        if (text.trimmed().isEmpty())
            return;
        long n = 0;
        if (!d070Number(text, n))
            return fail("D070E_BAD_CONDITION");
        // -2: customers whose closing group is none of the company's groups.
        if (n == -2)
            clauses << column + QStringLiteral(" NOT IN (SELECT iTkskShmCd FROM TkskShmGrp)");
        else if (n != -1) {
            clauses << column + QStringLiteral(" = ?");
            sel.values << qlonglong(n);
        }
    };
    // The customer conditions, on the customer (Tksk) or the billing customer (SkyTksk).
    const auto customer
        = [&](const QString &t, const QString &kb1, const QString &kb2, const QString &kb3,
              const QString &from, const QString &to, const QString &staffCd, const QString &type,
              const QString &group, const QString &seal, const QString &fsn1, const QString &fsn2) {
              // The order of these calls fixes the order of the bound values. In slip mode the
              // whole set runs twice, first for Tksk and later for SkyTksk, and t keeps the two
              // sets of columns apart.
              classCode(kb1, t + QStringLiteral(".iTkskKb1"), 1056);
              classCode(kb2, t + QStringLiteral(".iTkskKb2"), 1057);
              classCode(kb3, t + QStringLiteral(".iTkskKb3"), 1058);
              codeRange(from, to, t + QStringLiteral(".cTkskCd"));
              staff(staffCd, t + QStringLiteral(".iJshTntshEDPNo"));
              number(type, t + QStringLiteral(".iTkskType"), -1);
              closingGroup(group, t + QStringLiteral(".iTkskShmCd"));
              number(seal, t + QStringLiteral(".iShtTkhbnSeal"), -1);
              number(fsn1, t + QStringLiteral(".iFsn1"), -1);
              number(fsn2, t + QStringLiteral(".iFsn2"), -1);
          };

    if (slips) {
        if (!k.cHssZumiKb.trimmed().isEmpty()) {
            long v = 0;
            // The choice is translated to a work code: 1 not yet shipped, 2 shipped, 3 both, which
            // adds no clause. An unreadable number becomes -1 and so ends in the same error as an
            // unknown choice.
            const int w = d070Number(k.cHssZumiKb, v) ? GetSgyCd(kD070StateItem, v) : -1;
            if (w == 1)
                clauses << QStringLiteral("UrgDnpy.iHssZumi = 0");
            else if (w == 2)
                clauses << QStringLiteral("UrgDnpy.iHssZumi = 1");
            else if (w != 3)
                fail("D070E_BAD_CONDITION");
        }
        dateRange(k.cUrgDnpyDayFrom, k.cUrgDnpyDayTo, QStringLiteral("UrgDnpy.iUrgDnpyDay"));
        codeRange(k.cUrgDnpyNoFrom, k.cUrgDnpyNoTo, QStringLiteral("UrgDnpy.cUrgDnpyNo"));
        number(k.cUrgDnpyKb, QStringLiteral("UrgDnpy.iUrgDnpyKb"), -1);
        dateRange(k.cSkyshHkkDayFrom, k.cSkyshHkkDayTo, QStringLiteral("UrgDnpy.iSkyshHkkDay"));
        dateRange(k.cHssYoteiDayFrom, k.cHssYoteiDayTo, QStringLiteral("UrgDnpy.iHssYoteiDay"));
        number(k.cUrgFsn1, QStringLiteral("UrgDnpy.iFsn1"), -1);
        number(k.cUrgFsn2, QStringLiteral("UrgDnpy.iFsn2"), -1);
        codeRange(k.cHssskCdFrom, k.cHssskCdTo, QStringLiteral("Hsssk.cHssskCd"));
    } else {
        // Customers with at least one sales slip carrying the slip tags.
        QStringList inner;
        // Collected apart because both tags must sit on the same slip: with 2 and 5 chosen, the
        // subquery asks for one slip u having iFsn1 = 2 and iFsn2 = 5. Two separate subqueries
        // would also accept a customer with one tag on each of two slips.
        QVariantList innerValues;
        for (const auto &[text, column] : { std::pair { k.cUrgFsn1, QStringLiteral("u.iFsn1") },
                 std::pair { k.cUrgFsn2, QStringLiteral("u.iFsn2") } }) {
            long n = 0;
            if (text.trimmed().isEmpty())
                continue;
            if (!d070Number(text, n)) {
                fail("D070E_BAD_CONDITION");
            } else if (n != -1) {
                inner << column + QStringLiteral(" = ?");
                innerValues << qlonglong(n);
            }
        }
        // With no tag chosen the subquery is left out altogether, so customers without a single
        // sales slip stay in the list.
        if (!inner.isEmpty()) {
            clauses << QStringLiteral("Tksk.iTkskEDPNo IN (SELECT u.iTkskEDPNo FROM UrgDnpy u WHERE ")
                    + inner.join(QStringLiteral(" AND ")) + QLatin1Char(')');
            sel.values << innerValues;
        }
    }
    customer(QStringLiteral("Tksk"), k.cTkskKb1Cd, k.cTkskKb2Cd, k.cTkskKb3Cd, k.cTkskCdFrom, k.cTkskCdTo,
        k.cJshTntshCd, k.cTkskType, k.cTkskShmCd, k.cShtTkhbnSeal, k.cTkskFsn1, k.cTkskFsn2);
    // Applies in both modes, but only to the slip's customer and not to the billing customer. In
    // slip mode it also drops slips whose customer record is absent, since the joined column is
    // then NULL.
    if (k.iTkskNInt2Flg == 0)
        clauses << QStringLiteral("Tksk.iTkskNInt2 = 0");
    if (slips)
        customer(QStringLiteral("SkyTksk"), k.cSkyTkskKb1Cd, k.cSkyTkskKb2Cd, k.cSkyTkskKb3Cd,
            k.cSkyTkskCdFrom, k.cSkyTkskCdTo, k.cSkyJshTntshCd, k.cSkyTkskType, k.cSkyTkskShmCd,
            k.cSkyShtTkhbnSeal, k.cSkyTkskFsn1, k.cSkyTkskFsn2);
    if (!failure.isEmpty()) {
        error = failure;
        return false;
    }
    // With no conditions the text is empty and tailOf then writes no WHERE.
    sel.where = clauses.join(QStringLiteral(" AND "));
    out = sel;
    return true;
}

QString TD070Proc::GetNameOfCd(long item, const QString &code, QString &error) const
{
    // An empty result has three meanings, told apart by error: blank code or an item not in the
    // table leaves it empty, a code that cannot be formatted or is not found sets the EOF code,
    // and a failed statement sets the database's message.
    error.clear();
    if (code.trimmed().isEmpty())
        return QString();
    struct Look {
        long item;
        int kind;
        const char *sql;
    };
    static const Look kLooks[] = {
        { 1009, kClassKind, "SELECT cTntshNm FROM Tntsh WHERE cJshTntshCd = ?" },
        { 1041, kCodeKind, "SELECT cTkskNm FROM Tksk WHERE cTkskCd = ?" },
        { 1187, kCodeKind, "SELECT cTkskNm FROM Tksk WHERE cTkskCd = ?" },
        { 1062, kCodeKind, "SELECT cHssskNm FROM Hsssk WHERE cHssskCd = ?" },
        { 1056, kClassKind, "SELECT cMstKbnNm FROM MstKbn WHERE iKmkCd = 1056 AND cMstKbnCd = ?" },
        { 1057, kClassKind, "SELECT cMstKbnNm FROM MstKbn WHERE iKmkCd = 1057 AND cMstKbnCd = ?" },
        { 1058, kClassKind, "SELECT cMstKbnNm FROM MstKbn WHERE iKmkCd = 1058 AND cMstKbnCd = ?" },
    };
    for (const Look &l : kLooks) {
        if (l.item != item)
            continue;
        QString formatted;
        if (!FormatSqlCd(code, l.kind, formatted)) {
            error = kEof;
            return QString();
        }
        QSqlQuery q(m_db);
        q.prepare(QLatin1String(l.sql));
        q.addBindValue(formatted);
        if (!q.exec()) {
            error = dberror::sqlExcept(q);
            return QString();
        }
        if (!q.next()) {
            error = kEof;
            return QString();
        }
        return q.value(0).toString().trimmed();
    }
    return QString();
}

bool TD070Proc::ReadTkskShmGrp(QList<int> &codes, QStringList &texts, QString &error) const
{
    codes.clear();
    texts.clear();
    QSqlQuery q(m_db);
    if (!dbquery::run(
            q, QStringLiteral("SELECT iTkskShmCd, cTkskShmGrpNm FROM TkskShmGrp ORDER BY iTkskShmCd"))) {
        error = dberror::sqlExcept(q);
        return false;
    }
    while (q.next()) {
        codes << q.value(0).toInt();
        // The text shows the group number before its name. codes and texts grow together, so an
        // index chosen in one is valid in the other.
        texts << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString().trimmed();
    }
    return true;
}

bool TD070Proc::ReadReportList(QList<int> &numbers, QStringList &names, QString &error) const
{
    numbers.clear();
    names.clear();
    QList<prtform::Form> forms = prtform::ListForFunction(QStringLiteral("D070"));
    // Sorted by form number so that the order does not depend on how the forms are listed. An
    // empty list is a failure with its own code, as nothing could be printed.
    std::sort(forms.begin(), forms.end(),
        [](const prtform::Form &a, const prtform::Form &b) { return a.number < b.number; });
    for (const prtform::Form &f : std::as_const(forms)) {
        numbers << f.number;
        names << f.name;
    }
    if (forms.isEmpty())
        error = QStringLiteral("D070E_NO_YOSHIKI");
    return !forms.isEmpty();
}

// ---------------------------------------------------------------------------
// Cursor and marks

bool TD070Proc::CountRows(const TD070Selection &sel, int &count, QString &error) const
{
    return batchproc::CountRows(m_db, tailOf(sel), sel.values, count, error);
}

TD070VCsr *TD070Proc::MakeVCsr(const TD070Selection &sel, QString &error)
{
    // The old cursor goes before the new one is opened, so a pointer from an earlier call is
    // invalid from here on, even when the open fails. The returned cursor stays owned by this
    // object.
    m_vcsr.reset();
    auto c = std::make_unique<TD070VCsr>();
    if (!c->Open(sel, error))
        return nullptr;
    error.clear();
    m_vcsr = std::move(c);
    return m_vcsr.get();
}

void TD070Proc::SetMark(const TD070RowData &row, bool on)
{
    // The key is taken by the mode the marks belong to, not by what the row shows. SetAllMarks
    // sets that mode, so it has to run for the selection before single rows are marked. A row with
    // key 0 cannot be marked.
    const long key = row.Key(m_markMode);
    if (key == 0)
        return;
    if (on)
        m_marks.insert(key, true);
    else
        m_marks.remove(key);
}

bool TD070Proc::readKeys(const TD070Selection &sel, QList<long> &keys, QString &error) const
{
    keys.clear();
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    q.prepare(QStringLiteral("SELECT ") + keyColumn(sel.mode) + QStringLiteral(" FROM ") + tailOf(sel)
        + listOrder(m_db, sel.mode));
    bindAllD070(q, sel.values);
    if (!q.exec()) {
        error = dberror::sqlExcept(q);
        return false;
    }
    while (q.next())
        keys << long(q.value(0).toLongLong());
    return true;
}

bool TD070Proc::SetAllMarks(const TD070Selection &sel, bool on, QString &error)
{
    // Cleared before the read, so a failed read leaves nothing marked instead of marks from an
    // earlier selection. Switching off also records the mode, which makes it the way to start
    // marking in a new list.
    m_marks.clear();
    m_markMode = sel.mode;
    if (!on)
        return true;
    QList<long> keys;
    if (!readKeys(sel, keys, error))
        return false;
    for (long k : std::as_const(keys))
        m_marks.insert(k, true);
    return true;
}

bool TD070Proc::ReadMarkedRows(const TD070Selection &sel, QList<TD070RowData> &rows, QString &error) const
{
    rows.clear();
    // Marks of the other mode are EDP numbers of another table and could match wrong records by
    // chance. The result is then empty with success, which the caller sees as nothing marked.
    if (m_marks.isEmpty() || sel.mode != m_markMode)
        return true;
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    q.prepare(QStringLiteral("SELECT ") + selectList(sel.mode) + QStringLiteral(" FROM ") + tailOf(sel)
        + listOrder(m_db, sel.mode));
    bindAllD070(q, sel.values);
    if (!q.exec()) {
        error = dberror::sqlExcept(q);
        return false;
    }
    while (q.next()) {
        TD070RowData row = rowOf(q, sel.mode);
        // The selection is read again and filtered here, which keeps the list's order and avoids
        // binding a long list of marks. A marked record that no longer meets the conditions is
        // left out.
        if (m_marks.contains(row.Key(sel.mode)))
            rows.append(row);
    }
    return true;
}

bool TD070Proc::ReadMarkedKeys(const TD070Selection &sel, QList<long> &keys, QString &error) const
{
    keys.clear();
    if (m_marks.isEmpty() || sel.mode != m_markMode)
        return true;
    if (!readKeys(sel, keys, error))
        return false;
    // removeIf keeps the order of the remaining keys, so the labels follow the list.
    keys.removeIf([this](long key) { return !m_marks.contains(key); });
    return true;
}

// ---------------------------------------------------------------------------
// Print data

bool TD070Proc::ReadRowsOf(
    int mode, const QList<long> &keys, QHash<long, TD070RowData> &rows, QString &error) const
{
    QVariantList values;
    for (long key : keys)
        values << qlonglong(key);
    // The rows come back unordered and are stored by key; the caller keeps the order in its own
    // key list. A key without an entry afterwards is a record that no longer exists. Entries
    // already in rows stay.
    return d070ReadIn(
        m_db, QStringLiteral("SELECT ") + selectList(mode) + QStringLiteral(" FROM ") + FromText(mode),
        keyColumn(mode), values,
        [&](const QSqlQuery &q) {
            TD070RowData row = rowOf(q, mode);
            const long key = row.Key(mode);
            rows.insert(key, std::move(row));
        },
        error);
}

bool TD070Proc::ReadCustomersOf(
    const QStringList &codes, QHash<QString, StD070PrintData> &out, QString &error) const
{
    // Column 13 repeats the customer code at the end of the statement, where d070ByCode reads it
    // to find the listed codes the row answers.
    return d070ByCode(
        m_db, kCustomerSelect, QStringLiteral("cTkskCd"), 13, codes,
        [&](const QStringList &as, const QSqlQuery &q) {
            const StD070PrintData a = d070Addressee(q);
            for (const QString &code : as)
                out.insert(code, a);
        },
        error);
}

bool TD070Proc::ReadShipTosOf(
    const QList<long> &shipTos, QHash<long, StD070PrintData> &out, QString &error) const
{
    QVariantList values;
    for (long edp : shipTos)
        values << qlonglong(edp);
    return d070ReadIn(
        m_db, kShipToSelect, QStringLiteral("iHssskEDPNo"), values,
        [&](const QSqlQuery &q) { out.insert(long(q.value(13).toLongLong()), d070Addressee(q)); }, error);
}

bool TD070Proc::ReadSlipItemsOf(const QList<long> &slips, const QStringList &headerColumns, int maxProducts,
    QHash<long, TD070SlipItems> &out, QString &error) const
{
    QVariantList keys;
    for (long slip : slips)
        keys << qlonglong(slip);
    // The header columns are written into the statement as names, not bound, and follow the three
    // fixed columns, so header[0] is result column 3.
    const int width = int(headerColumns.size());
    if (!d070ReadIn(
            m_db,
            QStringLiteral("SELECT iUrgEDPNo, cUrgDnpyNo, mTtlKngk")
                + (headerColumns.isEmpty() ? QString()
                                           : QStringLiteral(", ") + headerColumns.join(QStringLiteral(", ")))
                + QStringLiteral(" FROM UrgDnpy"),
            QStringLiteral("iUrgEDPNo"), keys,
            [&](const QSqlQuery &q) {
                // Creates the slip's entry, which the line statement below requires. Only the
                // header list is emptied first; products and counts are added to, so out should
                // not already hold these slips.
                TD070SlipItems &items = out[long(q.value(0).toLongLong())];
                items.number = q.value(1).toString().trimmed();
                items.total = dbvalue::toText(q.value(2));
                items.header.clear();
                for (int c = 0; c < width; ++c)
                    items.header << dbvalue::toText(q.value(3 + c));
            },
            error))
        return false;
    // The lines in line order: the product lines, the marked products and the first 送料 line.
    QSet<long> shipping;
    return d070ReadIn(
        m_db,
        QStringLiteral("SELECT UrgDnpyMs.iUrgEDPNo, UrgDnpyMs.iUrgMsKb, UrgDnpyMs.cShhnNm, UrgDnpyMs.mSry,"
                       " UrgDnpyMs.mKngk, Shhn.iNmmnInsts, Shhn.iWrmnInsts,"
                       " CASE WHEN UrgDnpyMs.iUrgMsKb IN (SELECT iKoteiKbnCd FROM KoteiKbn"
                       " WHERE iKmkCd = 20014 AND iSgyCd = 6) THEN 1 ELSE 0 END"
                       " FROM UrgDnpyMs LEFT JOIN Shhn ON UrgDnpyMs.iShhnEDPNo = Shhn.iShhnEDPNo"),
        QStringLiteral("UrgDnpyMs.iUrgEDPNo"), keys,
        [&](const QSqlQuery &q) {
            // Lines of a slip whose header was not found are passed over, so a deleted slip gets
            // no half-filled entry.
            const auto it = out.find(long(q.value(0).toLongLong()));
            if (it == out.end())
                return;
            // The limit stops only the product list. With maxProducts 5 and 8 product lines, 5 are
            // kept, but the marks and the shipping line below are still taken from all 8.
            if (q.value(1).toInt() == 1 && it->products.size() < maxProducts)
                it->products.append({ q.value(2).toString().trimmed(), dbvalue::toText(q.value(3)) });
            // Counts lines rather than setting a flag. A line without a product record yields
            // NULL, which reads as 0 and adds nothing.
            it->perishable += q.value(5).toInt() == 1 ? 1 : 0;
            it->fragile += q.value(6).toInt() == 1 ? 1 : 0;
            // The set remembers that a shipping line was met, because its amount may be an empty
            // text and could not tell a first line from a later one.
            if (q.value(7).toInt() == 1 && !shipping.contains(it.key())) {
                shipping.insert(it.key());
                it->shipping = dbvalue::toText(q.value(4)).trimmed();
            }
        },
        error, QStringLiteral(" ORDER BY UrgDnpyMs.iUrgEDPNo, UrgDnpyMs.iUrgMsNo"));
}

bool TD070Proc::ReadCustomerItemsOf(
    const QStringList &codes, QHash<QString, TD070CustomerItems> &out, QString &error) const
{
    // The order fixes the result positions read below: 0 the code, 1 to 4 the two accounts' names
    // and numbers, 5 to 14 the ten texts, 15 to 19 the five numbers.
    QStringList columns { QStringLiteral("Tksk.cTkskCd"), QStringLiteral("k1.cKouzaNm"),
        QStringLiteral("k1.cKouzaNo"), QStringLiteral("k2.cKouzaNm"), QStringLiteral("k2.cKouzaNo") };
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("Tksk.cDkjKmkNaiyou%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("Tksk.iDkjKmkSch%1").arg(i);
    return d070ByCode(
        m_db,
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
            + QStringLiteral(" FROM (Tksk LEFT JOIN JshKouza k1 ON k1.iJshKouzaEDPNo = Tksk.iJshKouzaEDPNo1)"
                             " LEFT JOIN JshKouza k2 ON k2.iJshKouzaEDPNo = Tksk.iJshKouzaEDPNo2"),
        QStringLiteral("Tksk.cTkskCd"), 0, codes,
        [&](const QStringList &as, const QSqlQuery &q) {
            TD070CustomerItems items;
            // Column 4 is the last account field and column 5 the first text. An account that is
            // not set gives empty strings through the left join, so accounts always has 4 entries
            // and texts 10.
            for (int c = 1; c <= 14; ++c)
                (c <= 4 ? items.accounts : items.texts) << q.value(c).toString().trimmed();
            for (int c = 15; c < 20; ++c)
                items.numbers << dbvalue::toText(q.value(c));
            for (const QString &code : as)
                out.insert(code, items);
        },
        error);
}

// ---------------------------------------------------------------------------
// Shipped flags

bool TD070Proc::SetHssZumi(long slip, QString &error)
{
    // Each slip has its own transaction, so a failure on one slip leaves those marked before it as
    // they are. The returns before the commit leave this slip's change uncommitted.
    DbTransaction tx(m_db);
    if (!tx.isActive()) {
        error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    QSqlQuery q(m_db);
    q.prepare(slipmarks::update({ slipmarks::Mark::Shipped }, QStringLiteral("iUrgEDPNo = ?")));
    // The mark's value comes before the key because the SET part precedes the WHERE in the
    // statement.
    q.addBindValue(1);
    q.addBindValue(qlonglong(slip));
    if (!q.exec()) {
        error = dberror::sqlExcept(q);
        return false;
    }
    // An update that touches no row is no database error, so it is checked here and reported as a
    // deleted slip.
    if (q.numRowsAffected() == 0) {
        error = QStringLiteral("D070E_DNPY_DELETED");
        return false;
    }
    if (!tx.commit()) {
        error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    return true;
}

bool TD070Proc::OutHssLog(const QList<long> &slips, QString &error) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT cUrgDnpyNo, iUrgDnpyDay, cTkskNm FROM UrgDnpy WHERE iUrgEDPNo = ?"));
    bool ok = true;
    // The run's lines in one transaction: one disk write for the run, not one a slip.
    DbTransaction lines(m_db);
    for (long slip : slips) {
        q.addBindValue(qlonglong(slip));
        // A failed read ends the whole call before the commit below, while a log line that cannot
        // be written is only noted and the loop goes on with the next slip.
        if (!q.exec()) {
            error = dberror::sqlExcept(q);
            return false;
        }
        // A slip deleted since printing has nothing left to log and does not count as a failure.
        if (!q.next())
            continue;
        // Padded to 8 digits so that the cuts at 4 and 6 hold: 20240501 becomes 2024/05/01, and 0
        // becomes 0000/00/00.
        const QString day = QString::number(q.value(1).toInt()).rightJustified(8, u'0');
        const QString text = QStringLiteral("伝票番号：%1 伝票日付：%2/%3/%4 得意先名：%5")
                                 .arg(q.value(0).toString().trimmed(), day.left(4), day.mid(4, 2),
                                     day.mid(6, 2), q.value(2).toString().trimmed());
        // Ends the read before the log line is written, so no open result is held during the
        // write; the prepared statement is used again for the next slip.
        q.finish();
        if (!TOPLogger::Instance()->Collection(4, QStringLiteral("D070"), text, QStringLiteral("発送処理"))) {
            qCWarning(lcDaily) << "D070: operation log not written";
            ok = false;
        }
    }
    // If the transaction could not be started, the lines were written without it and there is
    // nothing to commit. A failed commit is reported like a failed line.
    if (lines.isActive() && !lines.commit()) {
        qCWarning(lcDaily) << "D070: operation log not written:" << lines.errorText();
        ok = false;
    }
    if (!ok)
        error = QStringLiteral("D070E_LOG_FAILED");
    return ok;
}

QString TD070Proc::SlipNumber(long slip) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy WHERE iUrgEDPNo = ?"));
    q.addBindValue(qlonglong(slip));
    if (q.exec() && q.next())
        return q.value(0).toString().trimmed();
    // Falls back to the EDP number when the slip is gone or the read fails, so the caller still
    // has something to show for it.
    return QString::number(slip);
}

// ---------------------------------------------------------------------------
// Saved print conditions

bool TD070Proc::ReadPrintJknList(QString &name, QString &error, bool close)
{
    // Hands out one name a call, with m_jknAt as the position and -1 for no list read. With two
    // saved names, two calls return them, the third returns false with the EOF code and resets the
    // position, and a fourth reads the table anew. Closing early resets it as well, so a caller
    // that stops halfway must close or the next one starts in the middle.
    if (close) {
        m_jknAt = -1;
        return true;
    }
    if (m_jknAt < 0) {
        m_jknNames.clear();
        QSqlQuery q(m_db);
        if (!dbquery::run(q,
                QStringLiteral(
                    "SELECT cJknNm FROM PrintJkn WHERE cDispID = 'D070' ORDER BY iOmomi DESC, cJknNm"))) {
            error = dberror::sqlExcept(q);
            return false;
        }
        while (q.next())
            m_jknNames << q.value(0).toString().trimmed();
        // Set only after the names were read, so a failed statement leaves -1 and the next call
        // tries again.
        m_jknAt = 0;
    }
    if (m_jknAt >= m_jknNames.size()) {
        m_jknAt = -1;
        error = kEof;
        return false;
    }
    name = m_jknNames.at(m_jknAt++);
    return true;
}

QString TD070Proc::ReadLastPrintJkn(QString &error)
{
    return slipprn::ReadLastPrintJkn(QStringLiteral("D070"), error);
}
