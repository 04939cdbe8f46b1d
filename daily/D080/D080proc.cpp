/*
 * Serves a billing list in two layouts, cutoff and ad hoc, held in temporary work tables. The
 * cursor reads a work table in customer code order and turns each row into display texts, while
 * the logic object creates, indexes, sums and drops those tables, keeps the selection marks and
 * turns a condition record into SQL fragments with their bind values. Init has to run first,
 * because it sets the connection and the table manager the other steps use. The column names in
 * MakeTmpColumns, the select lists, fillRow and the footer sums depend on each other and must
 * change together.
 */
#include "daily/D080/D080proc.h"

#include "daily/D080/D080util.h"
#include "daily/ReportList.h"

#include "base/CDecimal.h"
#include "platform/db/DbQuery.h"
#include "platform/managers/SlipCodes.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/TTmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TProcHpr.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/text/CConvYmd.h"

#include <QDate>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using namespace d080;

// ---------------------------------------------------------------------------
// Billing list cursor

namespace
{

// fillRow reads these columns by position, counted from 0: cTkskCd is 0, iSkySyr is 2, mKnkSkyYn
// is 13 and mZnSkyYn is 18. A column inserted in the middle shifts every later index there.
const char *const kCutoffColumns
    = "cTkskCd, cTkskNm, iSkySyr, mZnkZnSkyYn, iZnkSkyDay, mZnkSkyYn, mKnkNyknYn,"
      " mKnkZnkUrgYn, mKnkZkmUrgYn, mKnkZeigaiUrgYn, mKnkZnkTaxYn, mKnkZkmTaxYn,"
      " mKnkChsTaxYn, mKnkSkyYn, iKshShmkrKb, iKshShmkrKkn, iKshYoteiTsk,"
      " iKshYoteiDay, mZnSkyYn";
// Also read by position in the ad hoc branch of fillRow, where mKknIznKrks is 2 and mKnkTaxYn is
// 5.
const char *const kAdhocColumns = "cTkskCd, cTkskNm, mKknIznKrks, mKknNNyknYn, mKknNUrgYn, mKnkTaxYn, iSkyZm,"
                                  " mKnkZkmTaxYn";

// False with the error text when a stored amount is no number.
bool fillRow(TD080RowData *r, const QSqlQuery &q, bool adhoc, bool periodOnly, QString &error)
{
    using slipmath::text;
    bool ok = true;
    // After the first bad amount ok stays false and later columns are no longer read, so error
    // keeps the text of the first failure. The remaining cells are then filled from default
    // values, which is harmless only because MakeRow drops the row.
    auto v = [&](int i) {
        _CDecimal d;
        if (ok && !slipmath::columnValue(q, i, &d, &error))
            ok = false;
        return d;
    };
    auto s = [&](int i) { return dbvalue::toText(q.value(i)); };
    if (!adhoc) {
        r->s[0] = s(2);
        r->s[1] = s(0).trimmed();
        r->s[2] = s(1).trimmed();
        r->s[3] = text(v(5));
        r->s[4] = text(v(3) - v(6));
        // Column 11 is taken out of sales and added to tax, so that it counts once in the total.
        // With 1100 in column 8, 100 in column 11 and zero elsewhere, sales is 1000, tax is 100
        // and together they give 1100 again.
        const _CDecimal sales = v(7) + v(8) + v(9) - v(11);
        const _CDecimal tax = v(10) + v(11) + v(12);
        r->s[5] = text(sales);
        r->s[6] = text(tax);
        r->s[7] = text(v(3));
        r->s[8] = text(v(6));
        r->s[10] = s(4);
        // A row with iSkySyr 1 shows its stored amounts; any other row is calculated from its
        // parts. With 500 in column 3, sales 1000, tax 100 and 300 in column 6, the balance is
        // 1300, and s[9] shows 1100 when periodOnly is set, otherwise 1300. periodOnly has no
        // effect on the stored case.
        if (q.value(2).toInt() == 1) {
            r->s[11] = text(v(18));
            r->s[9] = text(v(13));
        } else {
            const _CDecimal balance = v(3) + sales + tax - v(6);
            r->s[11] = text(balance);
            r->s[9] = text(periodOnly ? sales + tax : balance);
        }
        for (int i = 0; i < 4; ++i)
            r->s[12 + i] = s(14 + i);
    } else {
        r->s[1] = s(0).trimmed();
        r->s[2] = s(1).trimmed();
        r->s[3] = text(v(2));
        r->s[4] = text(v(3));
        r->s[5] = text(v(2) - v(3));
        r->s[6] = text(v(4));
        r->s[16] = text(v(5));
        // Only s[17] follows periodOnly; s[18] carries the full balance in both modes. Columns 2
        // to 5 holding 500, 200, 1000 and 100 give 1400 for the balance and 1100 for the period
        // alone.
        r->s[17] = text(periodOnly ? v(4) + v(5) : v(2) - v(3) + v(4) + v(5));
        r->s[18] = text(v(2) - v(3) + v(4) + v(5));
    }
    return ok;
}

} // namespace

// A cursor opens once, and a second call fails without touching the current state. The table name
// becomes part of the SQL text, so it is checked before use. Flags and name are stored before
// OpenOver because SelectList, OrderIndex and MakeRow depend on them.
bool TD080VCsr::Open(bool adhoc, bool periodOnly, QString &error, const QString &table)
{
    if (IsOpen()) {
        error = QStringLiteral("[INTERNAL]0001");
        return false;
    }
    if (!validTable(table, error))
        return false;
    m_adhoc = adhoc;
    m_periodOnly = periodOnly;
    m_table = table;
    return OpenOver(table, QString(), {}, error);
}

// Deletes the object in either case, so it must have been created with new and the pointer is dead
// after the call, even when false comes back. The open state is read beforehand because no member
// may be touched after the delete.
bool TD080VCsr::Close(QString &error)
{
    const bool wasOpen = IsOpen();
    error = wasOpen ? QString() : QStringLiteral("[INTERNAL]0002");
    delete this;
    return wasOpen;
}

QString TD080VCsr::SelectList() const
{
    return QLatin1String(m_adhoc ? kAdhocColumns : kCutoffColumns);
}

// Codes in byte order, the EDP number settling equal codes (codeOrder).
QList<TListOrderKey> TD080VCsr::OrderKeys() const
{
    return { { "cTkskCd", true }, { "iTkskEDPNo" } };
}

// Gives the name under which indexTmpTable created the code order index; both get it from
// listIndex, so the two cannot drift apart.
QString TD080VCsr::OrderIndex() const
{
    return listIndex(m_table);
}

// Returns null with the error text when an amount cannot be read; the half filled row is freed by
// its unique_ptr.
std::unique_ptr<TD080RowData> TD080VCsr::MakeRow(const QSqlQuery &q, int row, QString &error) const
{
    auto r = std::make_unique<TD080RowData>();
    if (!fillRow(r.get(), q, m_adhoc, m_periodOnly, error))
        return nullptr;
    r->row = row;
    return r;
}

// ---------------------------------------------------------------------------
// Logic object: start, marks, conditions, small services

TD080Proc::TD080Proc() = default;

// m_sky exists only once Init got past the connection check, hence the test. The outcome of this
// last call for m_own goes into locals, since a destructor cannot report it.
TD080Proc::~TD080Proc()
{
    if (m_sky) {
        QString e;
        long rv = 0;
        m_sky->DoProc(6, 50, 0, 0, m_own, e, rv);
    }
}

// The order matters for a partial failure: without a connection m_tmp stays null, which the work
// table methods test for. If the user lookup fails, m_sky already exists and the destructor still
// makes its final call.
bool TD080Proc::Init(QString &error)
{
    QString e;
    m_db = TDbRegistry::instance().current(&e);
    if (!m_db.isValid()) {
        error = QStringLiteral("[SQLEXCEPT]") + e;
        return false;
    }
    m_tmp = std::make_unique<TTmpMgr>();
    m_sky = std::make_unique<TqcomSkySmkr>();
    if (!TProcHpr().GetLoginUser(m_userCode, m_userName, error))
        return false;
    return ClearSkySmkr(m_own, error, false);
}

// A positive m_today takes precedence over the system clock. Dates are plain integers in year,
// month, day order, so 5 March 2024 becomes 20240000 + 300 + 5 = 20240305 and can be compared by
// size.
int TD080Proc::GetNowDate() const
{
    if (m_today > 0)
        return m_today;
    const QDate d = QDate::currentDate();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// A count of zero or less changes nothing, so existing marks survive such a call. SetAllSelMarks
// relies on this too and returns false while there are no marks.
bool TD080Proc::InitSelMarks(int count, int mark)
{
    if (count <= 0)
        return false;
    m_marks = QList<quint8>(count, quint8(mark));
    return true;
}

// A row outside the list answers -1, which no stored mark can equal because marks are unsigned
// bytes.
int TD080Proc::GetSelMark(int row) const
{
    return row >= 0 && row < m_marks.size() ? m_marks.at(row) : -1;
}

bool TD080Proc::SetSelMark(int row, int mark)
{
    if (row < 0 || row >= m_marks.size())
        return false;
    m_marks[row] = quint8(mark);
    return true;
}

bool TD080Proc::SetAllSelMarks(int mark)
{
    return InitSelMarks(m_marks.size(), mark);
}

bool TD080Proc::ClearSelMarks()
{
    if (m_marks.isEmpty())
        return false;
    m_marks.clear();
    return true;
}

// Only the value 1 counts as selected; a row holding any other nonzero mark is not found here.
bool TD080Proc::IsAnySelected() const
{
    return m_marks.contains(quint8(1));
}

// Marks a row with 1 when its flag column is 0, so flags 0, 1, 0 give marks 1, 0, 1. Marks are
// tied to list rows purely by position, so this query has to sort exactly as the list cursor does;
// otherwise marks would land on other customers.
bool TD080Proc::ReadSelMarks(const QString &table, int rows, QString &error, bool cutoffLayout)
{
    if (!validTable(table, error))
        return false;
    InitSelMarks(rows, 0);
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(cutoffLayout ? QStringLiteral("iSkySyr") : QStringLiteral("iSkyZm"), table,
                        codeOrder(m_db)))) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    // The bound is tested before the next record is fetched, so a table with more records than
    // rows cannot write past the marks. Rows without a record keep 0.
    for (int i = 0; i < rows && q.next(); ++i)
        if (q.value(0).toInt() == 0)
            m_marks[i] = 1;
    return true;
}

// Returns null with the error text if the cursor cannot be opened. An empty result is still
// returned, but m_vcsr takes it over only when keep is set; otherwise m_vcsr holds on to its
// previous value. Ending the cursor through Close also deletes it.
TD080VCsr *TD080Proc::MakeVCsr(bool adhoc, bool periodOnly, QString &error, bool keep, const QString &table)
{
    auto *c = new TD080VCsr;
    if (!c->Open(adhoc, periodOnly, error, table)) {
        delete c;
        return nullptr;
    }
    if (keep || c->GetCount() > 0)
        m_vcsr = c;
    error.clear();
    return c;
}

void TD080Proc::ClearKnskJkn(StD080KnskJkn &k)
{
    k = StD080KnskJkn();
    // MakeTkskWhere looks at cSkyKb only while this flag is nonzero.
    k.iFlag = 1;
}

// The defaults describe an ad hoc run for today: group code 0 makes IsCutoff false, and both ends
// of the scheduled range are the current day. cSkyKb 3 matches neither case tested in
// MakeTkskWhere and so adds no condition.
void TD080Proc::InitKnskJkn(StD080KnskJkn &k) const
{
    ClearKnskJkn(k);
    const int today = GetNowDate();
    if (today <= 0)
        return;
    k.cTkskShmCd = QStringLiteral("0");
    k.cSkyDay = k.cSkyYoteiDayFr = k.cSkyYoteiDayTo = QString::number(today);
    k.cFsn1 = k.cFsn2 = QStringLiteral("-1");
    k.cSelKb = QStringLiteral("1");
    k.iFlag = 1;
    k.cSkyKb = QStringLiteral("3");
    k.cKknUrgOnly = QStringLiteral("0");
    k.cReportID = k.cTkskFsn1 = k.cTkskFsn2 = QStringLiteral("-1");
}

bool TD080Proc::IsCutoff(const StD080KnskJkn &k)
{
    return atol(k.cTkskShmCd) != 0;
}

// A failed query and an unknown item both give -1, and the error text is dropped, so the caller
// cannot tell the two apart.
int TD080Proc::GetKmkKetaSu(int item)
{
    QSqlQuery q(m_db);
    QString ignored;
    if (!runQuery(q, QStringLiteral("SELECT iKetaSu FROM Kmk WHERE iKmkCd = ?"), { item }, ignored)
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

int TD080Proc::GetDecKetaSu(int item) const
{
    TDBCommon *c = TDBCommon::Instance();
    return c ? c->GetDecKetaSu(item, qint16(m_userCode)) : -1;
}

QString TD080Proc::FormatSqlCd(const QString &code, int kind) const
{
    // A code of the conditions: a search text, formatted when it is a code.
    QString out;
    (void)slipcode::format(kind, SqlDialect::searchText(code), &out);
    return out;
}

int TD080Proc::GetSgyCd(int item, int value) const
{
    TDBCommon *c = TDBCommon::Instance();
    return c ? c->GetSgyCd(item, value) : -1;
}

// An empty result means there is no day to show. That covers a blank day, a blank or zero kind,
// and a calculation that returns zero or less.
QString TD080Proc::CalcKaisyuYoteiDay(const QString &day, const QString &kind, const QString &days,
    const QString &months, const QString &scheduledDay)
{
    if (day.trimmed().isEmpty() || kind.trimmed().isEmpty() || atol(kind) == 0)
        return QString();
    const int r = SkyCollectionDay(
        int(atol(day)), int(atol(kind)), int(atol(days)), int(atol(months)), int(atol(scheduledDay)));
    return r > 0 ? QString::number(r) : QString();
}

// The two lists run in parallel, so one index serves both. Each name starts with its code: code 5
// named ABC is listed as "5 ABC".
bool TD080Proc::ReadShmGrpList(QStringList &codes, QStringList &names, QString &error)
{
    codes.clear();
    names.clear();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT iTkskShmCd, cTkskShmGrpNm FROM TkskShmGrp ORDER BY iTkskShmCd"))) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    while (q.next()) {
        codes << q.value(0).toString();
        names << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString().trimmed();
    }
    return true;
}

// A code without a row counts as an error here and in ReadTkskNm, with the READ_EOF text, while
// ReadJokenNames accepts it and leaves the name empty.
bool TD080Proc::GetShmGrpNm(const QString &code, QString &name, QString &error)
{
    QSqlQuery q(m_db);
    if (!runQuery(q, QStringLiteral("SELECT cTkskShmGrpNm FROM TkskShmGrp WHERE iTkskShmCd = ?"),
            { atol(code) }, error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    name = q.value(0).toString().trimmed();
    return true;
}

bool TD080Proc::ReadReportList(QStringList &ids, QStringList &names, QString &error)
{
    return reportlist::Read(m_db, { QStringLiteral("D060"), QStringLiteral("D080") }, ids, names, error);
}

bool TD080Proc::ReadTkskNm(const QString &code, QString &name, QString &error)
{
    QSqlQuery q(m_db);
    if (!runQuery(q, QStringLiteral("SELECT cTkskNm FROM Tksk WHERE cTkskCd = ?"), { code.trimmed() }, error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    name = q.value(0).toString().trimmed();
    return true;
}

// The item number picks the table to search, and the code is formatted with the same kind, 13 or
// 4, that MakeTkskWhere uses for that column, so both look for the same text. An item with no
// lookup, like a code that is not found, succeeds with an empty name.
bool TD080Proc::ReadJokenNames(int item, const QString &code, QString &name, QString &error)
{
    name.clear();
    QString sql;
    QString c = code.trimmed();
    switch (item) {
    case 1041:
        sql = QStringLiteral("SELECT cTkskNm FROM Tksk WHERE cTkskCd = ?");
        c = FormatSqlCd(c, 13);
        break;
    case 1009:
        sql = QStringLiteral("SELECT cTntshNm FROM Tntsh WHERE cJshTntshCd = ?");
        c = FormatSqlCd(c, 4);
        break;
    case 1056:
    case 1057:
    case 1058:
        sql = QStringLiteral("SELECT cMstKbnNm FROM MstKbn WHERE iKmkCd = %1 AND cMstKbnCd = ?").arg(item);
        c = FormatSqlCd(c, 4);
        break;
    default:
        return true;
    }
    QSqlQuery q(m_db);
    if (!runQuery(q, sql, { c }, error))
        return false;
    if (q.next())
        name = q.value(0).toString().trimmed();
    return true;
}

// Without a row for the item the call still succeeds and leaves low and high untouched, so the
// caller must set them beforehand.
bool TD080Proc::ReadSntkKmkHani(int item, double &low, double &high, QString &error)
{
    QSqlQuery q(m_db);
    if (!runQuery(
            q, QStringLiteral("SELECT mHaniKgn, mHaniJgn FROM SntkKmk WHERE iKmkCd = ?"), { item }, error))
        return false;
    if (q.next()) {
        low = q.value(0).toDouble();
        high = q.value(1).toDouble();
    }
    return true;
}

// Kind 0 expects the cutoff layout and kind 1 the ad hoc one; another kind succeeds with a blank
// footer. The position of an expression in cols is also its index in footer.t, so reordering the
// expressions moves the totals on screen.
bool TD080Proc::ReadFooterData(
    const QString &table, int kind, bool periodOnly, QString &error, TD080FooterData &footer)
{
    footer = TD080FooterData();
    if (!validTable(table, error))
        return false;
    QStringList cols;
    // This text and the tax text are pasted into longer sums without brackets. That works as long
    // as they are only added; a minus sign in front would negate just their first term.
    const QString sales = QStringLiteral("mKnkZnkUrgYn + mKnkZkmUrgYn + mKnkZeigaiUrgYn - mKnkZkmTaxYn");
    const QString tax = QStringLiteral("mKnkZnkTaxYn + mKnkZkmTaxYn + mKnkChsTaxYn");
    if (kind == 0) {
        cols << QStringLiteral("mZnkZnSkyYn") << QStringLiteral("mZnkSkyYn") << QStringLiteral("mKnkNyknYn")
             << QStringLiteral("mZnkZnSkyYn - mKnkNyknYn") << sales << tax
             << (periodOnly ? QStringLiteral("CASE WHEN iSkySyr = 1 THEN mKnkSkyYn ELSE %1 + %2 END")
                                  .arg(sales, tax)
                            : QStringLiteral("CASE WHEN iSkySyr = 1 THEN mKnkSkyYn ELSE mZnSkyYn END"))
             << QStringLiteral(
                    "CASE WHEN iSkySyr = 1 THEN mZnSkyYn ELSE mZnkZnSkyYn + %1 + %2 - mKnkNyknYn END")
                    .arg(sales, tax);
    } else if (kind == 1) {
        // Same result as the balance in fillRow, with the terms in another order.
        const QString balance = QStringLiteral("mKknIznKrks + mKknNUrgYn + mKnkTaxYn - mKknNNyknYn");
        cols << QStringLiteral("mKknIznKrks") << QStringLiteral("mKknNNyknYn")
             << QStringLiteral("mKknIznKrks - mKknNNyknYn") << QStringLiteral("mKknNUrgYn")
             << QStringLiteral("mKnkTaxYn")
             << (periodOnly ? QStringLiteral("mKknNUrgYn + mKnkTaxYn") : balance) << balance;
    } else {
        return true;
    }
    // The sum over an empty table is NULL; coalesce turns it into 0 so that an empty list gets
    // zero totals.
    for (QString &c : cols)
        c = QStringLiteral("coalesce(sum(%1), 0)").arg(c);
    QSqlQuery q(m_db);
    if (!q.exec(
            QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table)
        || !q.next()) {
        // An aggregate always answers one row: anything else is a failure.
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    for (int i = 0; i < cols.size(); ++i) {
        _CDecimal v;
        if (!slipmath::columnValue(q, i, &v, &error))
            return false;
        footer.t[i] = slipmath::text(v);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Work tables

QString TD080Proc::MakeTmpColumns(bool cutoff)
{
    // Only iTkskEDPNo lacks a default, so a row can be inserted with nothing but the customer
    // number and have its amounts filled in later. The names must match those in the select lists
    // and footer expressions.
    struct Col {
        const char *name, *def;
    };
    // clang-format off
    static const Col cutoffCols[] = {
        {"iTkskEDPNo", "[int]         NOT NULL"}, {"cTkskCd", "[char](13)    NOT NULL DEFAULT ('')"},
        {"cTkskNm", "[varchar](60) NOT NULL DEFAULT ('')"}, {"iSkySyr", "[int]         NOT NULL DEFAULT (0)"},
        {"mZnkZnSkyYn", "[money]       NOT NULL DEFAULT (0)"}, {"iZnkSkyDay", "[int]         NOT NULL DEFAULT (0)"},
        {"mZnkSkyYn", "[money]       NOT NULL DEFAULT (0)"}, {"mKnkNyknYn", "[money]       NOT NULL DEFAULT (0)"},
        {"mKnkZnkUrgYn", "[money]       NOT NULL DEFAULT (0)"}, {"mKnkZkmUrgYn", "[money]       NOT NULL DEFAULT (0)"},
        {"mKnkZeigaiUrgYn", "[money]       NOT NULL DEFAULT (0)"}, {"mKnkZnkTaxYn", "[money]       NOT NULL DEFAULT (0)"},
        {"mKnkZkmTaxYn", "[money]       NOT NULL DEFAULT (0)"}, {"mKnkChsTaxYn", "[money]       NOT NULL DEFAULT (0)"},
        {"mKnkSkyYn", "[money]       NOT NULL DEFAULT (0)"}, {"iKshShmkrKb", "[tinyint]     NOT NULL DEFAULT (0)"},
        {"iKshShmkrKkn", "[smallint]    NOT NULL DEFAULT (0)"}, {"iKshYoteiTsk", "[tinyint]     NOT NULL DEFAULT (0)"},
        {"iKshYoteiDay", "[tinyint]     NOT NULL DEFAULT (0)"}, {"mZnSkyYn", "[money]       NOT NULL DEFAULT (0)"},
    };
    static const Col adhocCols[] = {
        {"iTkskEDPNo", "[int]         NOT NULL"}, {"cTkskCd", "[char](13)    NOT NULL DEFAULT ('')"},
        {"cTkskNm", "[varchar](60) NOT NULL DEFAULT ('')"}, {"mKknIznKrks", "[money]       NOT NULL DEFAULT (0)"},
        {"mKknNNyknYn", "[money]       NOT NULL DEFAULT (0)"}, {"mKknNUrgYn", "[money]       NOT NULL DEFAULT (0)"},
        {"mKnkTaxYn", "[money]       NOT NULL DEFAULT (0)"}, {"iSkyZm", "[int]         NOT NULL DEFAULT (0)"},
        {"mKnkZkmTaxYn", "[money]       NOT NULL DEFAULT (0)"},
    };
    // clang-format on
    QStringList out;
    if (cutoff)
        for (const Col &c : cutoffCols)
            out << QStringLiteral("[%1] %2").arg(QLatin1String(c.name), QLatin1String(c.def));
    else
        for (const Col &c : adhocCols)
            out << QStringLiteral("[%1] %2").arg(QLatin1String(c.name), QLatin1String(c.def));
    return out.join(QStringLiteral(", "));
}

// When creation or indexing fails, the table is dropped and the name cleared, so the caller is not
// left with the name of an unusable table. The drop reports into a separate string to preserve the
// error that caused it.
bool TD080Proc::CreateTmpTable(bool cutoff, QString &table, QString &error)
{
    if (!m_tmp) {
        error = QStringLiteral("[INTERNAL]0017");
        return false;
    }
    if (!m_tmp->GetTmpTblNm(table, error))
        return false;
    if (!m_tmp->CreateTmpTbl(table, MakeTmpColumns(cutoff), error) || !indexTmpTable(table, cutoff, error)) {
        QString ignored;
        m_tmp->DeleteTmpTbl(table, ignored);
        table.clear();
        return false;
    }
    return true;
}

// The aggregation and the runs reach the work rows by customer, one by one
// and from correlated subqueries: without an index each of them scans the
// table. The cutoff's sums group by customer and previous cutoff day, which
// the index then gives in order.
// The list reads its pages in code order through the second index.
bool TD080Proc::indexTmpTable(const QString &table, bool cutoff, QString &error)
{
    // The steps stop at the first failure, leaving its text in error. For a table T the first
    // index is T_edp, on iTkskEDPNo and iZnkSkyDay for a cutoff, and on iTkskEDPNo alone for ad
    // hoc, whose layout has no iZnkSkyDay.
    return validTable(table, error)
        && exec(QStringLiteral("CREATE INDEX %1_edp ON %1 (iTkskEDPNo%2)")
                    .arg(table, cutoff ? QStringLiteral(", iZnkSkyDay") : QString()),
            {}, error)
        && exec(QStringLiteral("CREATE INDEX %1 ON %2 (cTkskCd, iTkskEDPNo)").arg(listIndex(table), table),
            {}, error);
}

// Drops the table and builds it again under the same name, so holders of the name can carry on
// with it. All rows are lost, and the layout may change because cutoff is chosen anew.
bool TD080Proc::ReCreateTmpTable(bool cutoff, const QString &table, QString &error)
{
    if (!m_tmp) {
        error = QStringLiteral("[INTERNAL]0018");
        return false;
    }
    if (!validTable(table, error) || !m_tmp->DeleteTmpTbl(table, error))
        return false;
    return m_tmp->CreateTmpTbl(table, MakeTmpColumns(cutoff), error) && indexTmpTable(table, cutoff, error);
}

// Holds one row per customer with its latest SkySmkr day strictly before cSkyDay. For days
// 20240131, 20240229 and 20240331 and a cSkyDay of 20240331, the row says 20240229. Customers with
// no earlier day get no row, so a join has to allow for that. On success the caller has to delete
// the table.
bool TD080Proc::MakeLastShmTable(QString &table, QString &error, const StD080KnskJkn &k)
{
    if (!m_tmp) {
        error = QStringLiteral("[INTERNAL]0019");
        return false;
    }
    if (!m_tmp->GetTmpTblNm(table, error)
        || !m_tmp->CreateTmpTbl(table,
            QStringLiteral(" [iTkskEDPNo]   [int] NOT NULL, [iSkyshHkkDay] [int] NOT NULL DEFAULT (0)"),
            error)) {
        table.clear();
        return false;
    }
    if (!exec(QStringLiteral("INSERT INTO %1 (iTkskEDPNo, iSkyshHkkDay) SELECT iTkskEDPNo, max(iSkyshHkkDay)"
                             " FROM SkySmkr WHERE iSkyshHkkDay < ? GROUP BY iTkskEDPNo")
                  .arg(table),
            { atol(k.cSkyDay) }, error)) {
        QString ignored;
        m_tmp->DeleteTmpTbl(table, ignored);
        table.clear();
        return false;
    }
    return true;
}

// An empty name or an absent manager returns false without setting error, so the text alone does
// not tell whether the call failed.
bool TD080Proc::DeleteTmpTable(const QString &table, QString &error)
{
    if (!m_tmp || table.isEmpty())
        return false;
    if (!validTable(table, error))
        return false;
    return m_tmp->DeleteTmpTbl(table, error);
}

// A failure gives -1, which leaves 0 to mean a table that really is empty.
int TD080Proc::CountWorkRows(const QString &table, QString &error)
{
    if (!validTable(table, error))
        return -1;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + table) || !q.next()) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

// m_tmp is used without a test, so callers must make sure it exists, as the table methods above
// do.
bool TD080Proc::exec(const QString &sql, const QVariantList &binds, QString &error, qint64 *affected)
{
    return m_tmp->ExecuteQuery(sql, binds, error, affected);
}

// ---------------------------------------------------------------------------
// Conditions

bool TD080Proc::MakeTkskWhere(const StD080KnskJkn &k, QString &where, QVariantList &binds) const
{
    // Only a blank group code is refused, without an error text; 0 is a valid value. where and
    // binds are assigned at the very end, so a refusal leaves them as they were.
    if (k.cTkskShmCd.trimmed().isEmpty())
        return false;
    const QString binary = SqlDialect::forConnection(m_db).binaryCollation();
    // Every customer of the closing group, branches billed through a head office included.
    QString f = QStringLiteral("Tksk.iTkskShmCd = ?");
    // Binds are positional: each question mark added to f needs its value appended to b at the
    // same point, or all later values shift to the wrong condition.
    QVariantList b { atol(k.cTkskShmCd) };
    if (given(k.cReportID)) {
        f += QStringLiteral(" AND Tksk.iShtSkyshYsk = ?");
        b << atol(k.cReportID);
    }
    const struct {
        const QString &code;
        int item;
        const char *column;
    } classes[] = { { k.cTkskKb1Cd, 1056, "iTkskKb1" }, { k.cTkskKb2Cd, 1057, "iTkskKb2" },
        { k.cTkskKb3Cd, 1058, "iTkskKb3" } };
    for (const auto &c : classes) {
        if (c.code.trimmed().isEmpty())
            continue;
        // The condition carries the class code, while the customer row stores the class's internal
        // number, so the subquery translates one into the other. iKmkCd keeps equal codes of the
        // other two classes apart.
        f += QStringLiteral(
            " AND Tksk.%1 IN (SELECT iMstKbnEDPNo FROM MstKbn WHERE iKmkCd = %2 AND cMstKbnCd = ?)")
                 .arg(QLatin1String(c.column))
                 .arg(c.item);
        b << FormatSqlCd(c.code, 4);
    }
    // Code ranges in byte order, tags by value.
    const struct {
        // The staff bounds name Tntsh directly, so a query using this fragment must join that
        // table as soon as either bound is set. Both ends are inclusive, and a blank end adds no
        // condition.
        const QString &code;
        const char *column, *op;
        int kind;
    } ranges[] = { { k.cTkskCdFr, "Tksk.cTkskCd", ">=", 13 }, { k.cTkskCdTo, "Tksk.cTkskCd", "<=", 13 },
        { k.cTntshCdFr, "Tntsh.cJshTntshCd", ">=", 4 }, { k.cTntshCdTo, "Tntsh.cJshTntshCd", "<=", 4 } };
    for (const auto &r : ranges)
        if (!r.code.trimmed().isEmpty()) {
            f += QStringLiteral(" AND %1%2 %3 ?").arg(QLatin1String(r.column), binary, QLatin1String(r.op));
            b << FormatSqlCd(r.code, r.kind);
        }
    for (const auto &[tag, column] :
        { std::pair { &k.cTkskFsn1, "iFsn1" }, std::pair { &k.cTkskFsn2, "iFsn2" } })
        if (given(*tag)) {
            f += QStringLiteral(" AND Tksk.%1 = ?").arg(QLatin1String(column));
            b << atol(*tag);
        }
    // Value 1 keeps customers without a SkySmkr row on cSkyDay, value 2 those that have one. Any
    // other value, or iFlag 0, leaves both in.
    if (k.iFlag != 0 && given(k.cSkyKb) && (k.cSkyKb.trimmed() == u"1" || k.cSkyKb.trimmed() == u"2")) {
        f += k.cSkyKb.trimmed() == u"1"
            ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM SkySmkr z WHERE z.iTkskEDPNo = Tksk.iTkskEDPNo "
                             "AND z.iSkyshHkkDay = ?)")
            : QStringLiteral(" AND EXISTS (SELECT 1 FROM SkySmkr z WHERE z.iTkskEDPNo = Tksk.iTkskEDPNo AND "
                             "z.iSkyshHkkDay = ?)");
        b << atol(k.cSkyDay);
    }
    where = f;
    binds = b;
    return true;
}

// Staff and tag conditions of ad-hoc slips under an alias.
void TD080Proc::slipStaffTagsFor(
    const StD080KnskJkn &k, const QString &alias, QString &f, QVariantList &b) const
{
    // The fragments added here start with AND, so f must already contain a condition.
    if (!k.cJshTntshCd.trimmed().isEmpty()) {
        f += QStringLiteral(
            " AND %1.iJshTntshEDPNo IN (SELECT iJshTntshEDPNo FROM Tntsh WHERE cJshTntshCd = ?)")
                 .arg(alias);
        b << FormatSqlCd(k.cJshTntshCd, 4);
    }
    if (given(k.cFsn1)) {
        f += QStringLiteral(" AND %1.iFsn1 = ?").arg(alias);
        b << atol(k.cFsn1);
    }
    if (given(k.cFsn2)) {
        f += QStringLiteral(" AND %1.iFsn2 = ?").arg(alias);
        b << atol(k.cFsn2);
    }
}

// The period of the slips' day column: after the customer's latest earlier
// cutoff (else its base day) up to the billing day; ad hoc the scheduled
// range (an open end "0" bounds nothing) with the staff and tags.
void TD080Proc::slipPeriod(
    const StD080KnskJkn &k, const QString &table, const QString &day, QString &f, QVariantList &b) const
{
    const QString column = table + QLatin1Char('.') + day;
    if (atol(k.cTkskShmCd) > 0) {
        const qint64 d = atol(k.cSkyDay);
        // The lower bound is exclusive and the upper one inclusive, so consecutive periods neither
        // overlap nor leave a gap. With an earlier cutoff on 20240229 and a billing day of
        // 20240331, a slip of 20240229 is out and one of 20240301 is in. The subquery refers to
        // Tksk, which the surrounding query must therefore provide.
        f += QStringLiteral(
            " AND %1 > coalesce((SELECT max(sk.iSkyshHkkDay) FROM SkySmkr sk"
            " WHERE sk.iSkyshHkkDay < ? AND sk.iTkskEDPNo = Tksk.iTkskEDPNo), Tksk.iUrikkKjnDay)"
            " AND %1 <= ?")
                 .arg(column);
        // The day is bound twice, first for the subquery and then for the upper bound.
        b << d << d;
        // Cutoff runs leave here, so the scheduled range, cJshTntshCd, cFsn1 and cFsn2 have no
        // effect on them.
        return;
    }
    if (atol(k.cSkyYoteiDayFr) != 0) {
        f += QStringLiteral(" AND %1 >= ?").arg(column);
        b << atol(k.cSkyYoteiDayFr);
    }
    if (atol(k.cSkyYoteiDayTo) != 0) {
        f += QStringLiteral(" AND %1 <= ?").arg(column);
        b << atol(k.cSkyYoteiDayTo);
    }
    slipStaffTagsFor(k, table, f, b);
}

// iZuijiSkyKb must be 0 for a cutoff and 1 for ad hoc, so no slip can match both kinds of run.
bool TD080Proc::MakeUrgDnpyWhere(const StD080KnskJkn &k, QString &where, QVariantList &binds) const
{
    if (k.cTkskShmCd.trimmed().isEmpty())
        return false;
    where = atol(k.cTkskShmCd) > 0 ? QStringLiteral("UrgDnpy.iZuijiSkyKb = 0")
                                   : QStringLiteral("UrgDnpy.iZuijiSkyKb = 1");
    where += QStringLiteral(
        " AND UrgDnpy.iUrgDnpyKb IN (SELECT iKoteiKbnCd FROM KoteiKbn WHERE iKmkCd = 20004 AND iSgyCd = 2)");
    // The fixed conditions above contain no placeholders, so the values from slipPeriod have to
    // start at the first position.
    binds.clear();
    slipPeriod(k, QStringLiteral("UrgDnpy"), QStringLiteral("iSkyYoteiDay"), where, binds);
    return true;
}

// Unlike the UrgDnpy conditions, this has no test that separates cutoff from ad hoc slips; only
// the period differs. The constant 1 = 1 gives the AND fragments something to follow and keeps the
// clause valid when an ad hoc run has no bounds, staff or tags.
bool TD080Proc::MakeNyknDnpyWhere(const StD080KnskJkn &k, QString &where, QVariantList &binds) const
{
    if (k.cTkskShmCd.trimmed().isEmpty())
        return false;
    where = QStringLiteral("1 = 1");
    binds.clear();
    slipPeriod(k, QStringLiteral("NyknDnpy"), QStringLiteral("iNyknDnpyDay"), where, binds);
    return true;
}
