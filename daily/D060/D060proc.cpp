/*
 * Finds sales slips for printing, keeps the user's marks on them and records what has been issued.
 * MakeWhere turns a search condition into a TD060Selection, a WHERE text with its bound values,
 * and the count, the list cursor and the key reader all run that selection over the joins of
 * FromText, whose table aliases the text relies on. Marks live in m_marks by EDP number, apart
 * from the cursor, so they outlast a new list until KeepMarksIn or SetAllMarks changes them.
 * SetHakkoZumi sets the issued flags of one slip, and ResetIssued clears those of a whole run.
 */
#include "daily/D060/D060proc.h"

#include "daily/DailyLog.h"
#include "daily/ReportList.h"
#include "platform/bizobj/SlipMarks.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/SlipCodes.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TProcHpr.h"

#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>

namespace
{

// The item numbers under which GetSgyCd looks up a mode and an issued state; the conditions test
// the codes it returns, not the numbers on the screen.
constexpr long kModeItem = 50081;
constexpr long kStateItem = 50082;
// Formatting kinds for slipcode::format: 13 serves slip numbers and customer codes, 4 staff codes
// and customer classes.
constexpr int kSlipCodeKind = 13;
constexpr int kStaffCodeKind = 4;

// The 19 columns of a list row, in the order fillD060Row reads them.
const char *const kRowColumns = "UrgDnpy.iNhnshHkkZumi, UrgDnpy.iSkyshHkkZumi, UrgDnpy.iUrgDnpyDay, "
                                "KoteiKbn.cKoteiKbnNm, Tntsh.cJshTntshCd, Tntsh.cTntshNm, UrgDnpy.mTtlKngk, "
                                "UrgDnpy.iSkyYoteiDay, UrgDnpy.iHssZumi, UrgDnpy.iHssYoteiDay, "
                                "UrgDnpy.cUrgDnpyNo, Tksk.cTkskCd, UrgDnpy.cTkskNm, UrgDnpy.mZnkTaxTtl, "
                                "UrgDnpy.mZkmTaxTtl, UrgDnpy.mChsTaxTtl, UrgDnpy.iKshDayShmkr, "
                                "Hsssk.cHssskNm, UrgDnpy.iUrgEDPNo";

// The list's order: the slip number's bytes, the EDP number settling equal numbers.
const QList<TListOrderKey> kListOrder = { { "UrgDnpy.cUrgDnpyNo", true }, { "UrgDnpy.iUrgEDPNo" } };
// The index of that order.
const char *const kListIndex = "ix_UrgDnpy_list";

// Builds the ORDER BY from the same keys the cursor uses, so that slips read outside the list come
// in the list's order.
QString listOrder(const QSqlDatabase &db)
{
    return batchproc::OrderClause(db, kListOrder);
}

// An empty selection gives no WHERE at all and therefore takes in every slip.
QString selectionTail(const TD060Selection &sel)
{
    return sel.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sel.where;
}

bool bindAll(QSqlQuery &q, const QVariantList &values)
{
    // Values are bound by position, so their order must be that of the question marks in the SQL
    // text.
    for (const QVariant &v : values)
        q.addBindValue(v);
    return true;
}

// A whole number as typed (blanks around it allowed); empty is no value.
bool d060Number(const QString &text, long &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    value = t.toLong(&ok);
    return ok;
}

// The money texts of a row summed exactly (four places at most).
QString d060Sum(const QStringList &parts)
{
    qint64 units = 0;
    for (const QString &p : parts) {
        const QString t = p.trimmed();
        if (t.isEmpty())
            continue;
        // The sign is taken off first because the whole part of "-0.5" is zero and would lose it.
        // That text gives 0 * 10000 + 5000, then counts as -5000.
        const bool neg = t.startsWith(u'-');
        const QString a = neg ? t.mid(1) : t;
        const qsizetype dot = a.indexOf(u'.');
        const QString whole = dot < 0 ? a : a.left(dot);
        // The fraction is filled or cut to four digits, without rounding: "5" becomes "5000" and
        // "12345" becomes "1234". So "12.5" and "-0.25" add up as 125000 - 2500 = 122500, shown as
        // 12.25.
        const QString frac = (dot < 0 ? QString() : a.mid(dot + 1)).leftJustified(4, u'0').left(4);
        const qint64 v = whole.toLongLong() * 10000 + frac.toLongLong();
        units += neg ? -v : v;
    }
    return dbvalue::toText(double(units) / 10000.0);
}

} // namespace

// ---------------------------------------------------------------------------
// Cursor

bool TD060VCsr::Open(const TD060Selection &sel, int mode, QString &error)
{
    if (!OpenOver(TD060Proc::FromText(), sel.where, sel.values, error))
        return false;
    m_mode = mode;
    return true;
}

QString TD060VCsr::SelectList() const
{
    return QLatin1String(kRowColumns);
}

QList<TListOrderKey> TD060VCsr::OrderKeys() const
{
    return kListOrder;
}

QString TD060VCsr::OrderIndex() const
{
    return QLatin1String(kListIndex);
}

// The column numbers are positions in kRowColumns, so inserting a column there shifts every number
// after it here.
std::unique_ptr<TD060RowData> TD060VCsr::MakeRow(const QSqlQuery &q, int, QString &) const
{
    // One field shows the issued state of either document: the delivery note's in modes 1, 3 and
    // 5, the invoice's in the others.
    const bool delivery = m_mode == 1 || m_mode == 3 || m_mode == 5;
    auto s = [&](int c) { return dbvalue::toText(q.value(c)); };
    auto row = std::make_unique<TD060RowData>();
    row->HkkZumi = s(delivery ? 0 : 1);
    row->UrgDnpyDay = s(2);
    row->KoteiKbnNm = s(3).trimmed();
    row->JshTntshCd = s(4).trimmed();
    row->TntshNm = s(5).trimmed();
    row->TtlKngk = s(6);
    row->SkyYoteiDay = s(7);
    row->HssZumi = s(8);
    row->HssYoteiDay = s(9);
    row->UrgDnpyNo = s(10).trimmed();
    row->TkskCd = s(11).trimmed();
    row->TkskNm = s(12).trimmed();
    row->TaxTtl = d060Sum({ s(13), s(14), s(15) });
    row->KshDayShmkr = s(16);
    row->HssskNm = s(17).trimmed();
    row->UrgEDPNo = s(18);
    return row;
}

// ---------------------------------------------------------------------------
// Start, modes

TD060Proc::TD060Proc() = default;
TD060Proc::~TD060Proc() = default;

// A positive m_today takes the place of the system date. The result is one number, year * 10000 +
// month * 100 + day, so March 5 ends in 0305.
int TD060Proc::GetNowDate() const
{
    if (m_today > 0)
        return m_today;
    const QDate d = QDate::currentDate();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// GetCmpData returns 0 on success. A failed read and any value other than 2 both count as 1.
int TD060Proc::GetCmpHkkKbn() const
{
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        return 1;
    return cmp.iHkkKbn == 2 ? 2 : 1;
}

// When the company data can't be read the answer is no.
bool TD060Proc::ShippedMarkAllowed() const
{
    StCMP cmp;
    return TCmpMgr::Instance()->GetCmpData(cmp) == 0 && cmp.iHssZumiMarkKb == 1;
}

QString TD060Proc::GetModeName(int modeKind) const
{
    TDBCommon *common = TDBCommon::Instance();
    if (!common)
        return QString();
    QString work, name, message;
    if (common->ChkKoteiKbn(kModeItem, QString::number(modeKind), work, name, message) != 1)
        return QString();
    return name.trimmed();
}

// ---------------------------------------------------------------------------
// Conditions

void TD060Proc::SetDefaultKnskJkn(StD060KnskJkn &k) const
{
    // Cleared first, so a failed read of the company data leaves an empty condition and not a
    // half-filled one.
    ClearKnskJkn(k);
    StCMP cmp;
    TCmpMgr *mgr = TCmpMgr::Instance();
    if (!mgr->ReLoad() || mgr->GetCmpData(cmp) != 0)
        return;
    const QString today = QString::number(GetNowDate());
    k.HkkJtKbn = QStringLiteral("1");
    k.UrgDnpyKb = (cmp.iDnpyKbn == 1 || cmp.iDnpyKbn == 3) ? QStringLiteral("1") : QStringLiteral("2");
    // MakeWhere takes -1 as "no condition" for the form style and, below, for the slip and
    // customer tags.
    k.ShtYsk = QStringLiteral("-1");
    // Both ends of both date ranges start as today, which limits the first search to a single day.
    k.UrgDnpyDayFrom = k.UrgDnpyDayTo = k.HssYoteiDayFrom = k.HssYoteiDayTo = today;
    k.UrgFsn1 = k.UrgFsn2 = k.TkskFsn1 = k.TkskFsn2 = QStringLiteral("-1");
}

namespace
{
// The fields of a saved search condition, in their stored order.
QString StD060KnskJkn::*const kD060SavedFields[] = { &StD060KnskJkn::HkkJtKbn, &StD060KnskJkn::UrgDnpyKb,
    &StD060KnskJkn::ShtYsk, &StD060KnskJkn::UrgDnpyDayFrom, &StD060KnskJkn::UrgDnpyDayTo,
    &StD060KnskJkn::HssYoteiDayFrom, &StD060KnskJkn::HssYoteiDayTo, &StD060KnskJkn::UrgDnpyNoFrom,
    &StD060KnskJkn::UrgDnpyNoTo, &StD060KnskJkn::JshTntshCdFrom, &StD060KnskJkn::JshTntshNmFrom,
    &StD060KnskJkn::JshTntshCdTo, &StD060KnskJkn::JshTntshNmTo, &StD060KnskJkn::UrgFsn1,
    &StD060KnskJkn::UrgFsn2, &StD060KnskJkn::TkskKb1Cd, &StD060KnskJkn::TkskKb1Nm, &StD060KnskJkn::TkskKb2Cd,
    &StD060KnskJkn::TkskKb2Nm, &StD060KnskJkn::TkskKb3Cd, &StD060KnskJkn::TkskKb3Nm,
    &StD060KnskJkn::TkskCdFrom, &StD060KnskJkn::TkskNmFrom, &StD060KnskJkn::TkskCdTo,
    &StD060KnskJkn::TkskNmTo, &StD060KnskJkn::TkskFsn1, &StD060KnskJkn::TkskFsn2 };
// Stands for the field order above. Adding, removing or moving a field needs a new text here: a
// mere swap keeps the count, so the size check in LoadSearchJkn would not notice it.
const QString kD060SavedVersion = QStringLiteral("D060-1");
} // namespace

bool TD060Proc::SaveSearchJkn(const QString &name, int modeKind, const StD060KnskJkn &k, QString &error)
{
    // The mode goes first, followed by the 27 fields, so a complete condition has 28 texts.
    QStringList texts { QString::number(modeKind) };
    for (QString StD060KnskJkn::*f : kD060SavedFields)
        texts << k.*f;
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out << texts;
    return TConditionKeeper(TConditionKeeper::Store::Search)
        .SavePrntJkn(QStringLiteral("D060"), name, blob, long(blob.size()), kD060SavedVersion, error, true);
}

bool TD060Proc::LoadSearchJkn(const QString &name, int &modeKind, StD060KnskJkn &k, QString &error)
{
    QByteArray blob;
    long length = 0;
    QString version;
    if (!TConditionKeeper(TConditionKeeper::Store::Search)
             .LoadPrntJkn(QStringLiteral("D060"), name, blob, length, version, error))
        return false;
    QStringList texts;
    QDataStream in(blob);
    in >> texts;
    bool ok = false;
    const int kind = texts.value(0).toInt(&ok);
    // Everything is checked before the first output is written; a broken condition leaves the
    // caller's mode and fields as they were.
    if (version != kD060SavedVersion || in.status() != QDataStream::Ok || !ok
        || texts.size() != int(std::size(kD060SavedFields)) + 1) {
        error = QStringLiteral("YA10E_JKN_BROKEN");
        return false;
    }
    modeKind = kind;
    int i = 1;
    for (QString StD060KnskJkn::*f : kD060SavedFields)
        k.*f = texts.at(i++);
    return true;
}

bool TD060Proc::DeleteSearchJkn(const QString &name, QString &error)
{
    return TConditionKeeper(TConditionKeeper::Store::Search)
        .DeletePrntJkn(QStringLiteral("D060"), name, error);
}

bool TD060Proc::ReadSearchJknNames(QStringList &names, QString &error)
{
    return TConditionKeeper(TConditionKeeper::Store::Search).Names(QStringLiteral("D060"), names, error);
}

// The outer joins keep a slip whose customer, staff member or shipping address is missing. Tksk is
// joined twice, as the slip's customer and, under the name SkyTksk, as its billing customer. The
// item number 20003 belongs in the join condition: in a WHERE it would drop slips without a
// matching KoteiKbn row.
QString TD060Proc::FromText()
{
    return QStringLiteral(
        "((((UrgDnpy LEFT JOIN Tksk ON UrgDnpy.iTkskEDPNo = Tksk.iTkskEDPNo)"
        " LEFT JOIN Tksk SkyTksk ON UrgDnpy.iSkyTkskEDPNo = SkyTksk.iTkskEDPNo)"
        " LEFT JOIN Tntsh ON UrgDnpy.iJshTntshEDPNo = Tntsh.iJshTntshEDPNo)"
        " LEFT JOIN Hsssk ON UrgDnpy.iHssskEDPNo = Hsssk.iHssskEDPNo)"
        " LEFT JOIN KoteiKbn ON UrgDnpy.iUrgDnpyKb = KoteiKbn.iKoteiKbnCd AND KoteiKbn.iKmkCd = 20003");
}

bool TD060Proc::FormatSqlCd(const QString &code, int kind, QString &formatted)
{
    return slipcode::format(kind, SqlDialect::searchText(code), &formatted);
}

// Appends one AND clause per filled condition and its value in the same step, which keeps question
// marks and values aligned. The text is built in a local selection and handed out at the end, so
// after a failure the caller's selection is unchanged.
bool TD060Proc::MakeWhere(int modeKind, const StD060KnskJkn &k, TD060Selection &out, QString &error) const
{
    const int w = GetSgyCd(kModeItem, modeKind);
    const bool invoice = IsInvoiceMode(w);
    // The customer conditions further down apply to the billing customer in the invoice modes and
    // to the slip's own customer otherwise.
    const QString cust = invoice ? QStringLiteral("SkyTksk.") : QStringLiteral("Tksk.");
    const QString binary = SqlDialect::forConnection(m_db).binaryCollation();
    TD060Selection sel;
    QString &t = sel.where;
    const auto bad = [&error](const char *code) {
        error = QLatin1String(code);
        return false;
    };

    // 1. Slip family of the mode.
    if (w == 5) {
        t = QStringLiteral(
            "UrgDnpy.iUrgDnpyKb IN (SELECT iKoteiKbnCd FROM KoteiKbn WHERE iKmkCd = 20003 AND iSgyCd = 1)");
    } else {
        // The parentheses are needed because more conditions follow with AND, which binds more
        // tightly than OR.
        t = w == 1 ? QStringLiteral("(UrgDnpy.iZuijiSkyKb = 0 OR SkyTksk.iTkskShmCd > 0)")
                   : QStringLiteral("(UrgDnpy.iZuijiSkyKb = 1 OR SkyTksk.iTkskShmCd = 0)");
        t += QStringLiteral(" AND UrgDnpy.iUrgDnpyKb IN (SELECT iKoteiKbnCd FROM KoteiKbn WHERE iKmkCd = "
                            "20003 AND iSgyCd = 2)");
    }

    // 2. Issued state.
    long v = 0;
    if (!k.HkkJtKbn.trimmed().isEmpty()) {
        if (!d060Number(k.HkkJtKbn, v))
            return bad("D060E_BAD_CONDITION");
        // State 1 asks for slips not yet issued, 2 for issued ones, and 3 adds no condition. Any
        // other code is refused, so a bad state does not silently widen the search.
        const int s = GetSgyCd(kStateItem, v);
        const QString flag
            = invoice ? QStringLiteral("UrgDnpy.iSkyshHkkZumi") : QStringLiteral("UrgDnpy.iNhnshHkkZumi");
        if (s == 1)
            t += QStringLiteral(" AND ") + flag + QStringLiteral(" = 0");
        else if (s == 2)
            t += QStringLiteral(" AND ") + flag + QStringLiteral(" = 1");
        else if (s != 3)
            return bad("D060E_BAD_CONDITION");
    }

    // A number condition: empty adds nothing, skip (the "no condition" value) too.
    const auto number = [&](const QString &text, const QString &clause, long skip) -> int {
        // Returns -1 for a text that is not a number, 0 when nothing was added and 1 when the
        // clause was. The clause must hold exactly one question mark, since one value is appended
        // with it.
        if (text.trimmed().isEmpty())
            return 0;
        long n = 0;
        if (!d060Number(text, n))
            return -1;
        if (n == skip)
            return 0;
        t += clause;
        sel.values.append(qlonglong(n));
        return 1;
    };
    // A range whose from end lies after its to end is taken as it is: it
    // selects nothing, and the search says so.
    const auto dateRange = [&](const QString &from, const QString &to, const QString &column) -> bool {
        // A date of 0 means an open end, so "0" and an empty text both leave that side unlimited.
        if (number(from, QStringLiteral(" AND ") + column + QStringLiteral(" >= ?"), 0) < 0
            || number(to, QStringLiteral(" AND ") + column + QStringLiteral(" <= ?"), 0) < 0)
            return bad("D060E_BAD_CONDITION");
        return true;
    };
    const auto codeRange
        = [&](const QString &from, const QString &to, const QString &column, int kind) -> bool {
        QString f, e;
        const bool hasF = !from.trimmed().isEmpty(), hasE = !to.trimmed().isEmpty();
        // Both ends are formatted before either is added. Codes are compared in the form
        // FormatSqlCd gives them, not as typed.
        if ((hasF && !FormatSqlCd(from, kind, f)) || (hasE && !FormatSqlCd(to, kind, e)))
            return bad("D060E_BAD_CODE");
        if (hasF) {
            // The binary collation makes the range follow the bytes of the code and not the
            // language rules of the database.
            t += QStringLiteral(" AND ") + column + binary + QStringLiteral(" >= ?");
            sel.values.append(f);
        }
        if (hasE) {
            t += QStringLiteral(" AND ") + column + binary + QStringLiteral(" <= ?");
            sel.values.append(e);
        }
        return true;
    };

    // 3. Form style.
    if (number(k.ShtYsk,
            QStringLiteral(" AND ")
                + (invoice ? QStringLiteral("SkyTksk.iShtSkyshYsk") : QStringLiteral("Tksk.iShtNhnshYsk"))
                + QStringLiteral(" = ?"),
            -1)
        < 0)
        return bad("D060E_BAD_CONDITION");
    // 4.-7. Dates, slip numbers, staff.
    if (!dateRange(k.UrgDnpyDayFrom, k.UrgDnpyDayTo, QStringLiteral("UrgDnpy.iUrgDnpyDay"))
        || !dateRange(k.HssYoteiDayFrom, k.HssYoteiDayTo, QStringLiteral("UrgDnpy.iHssYoteiDay"))
        || !codeRange(k.UrgDnpyNoFrom, k.UrgDnpyNoTo, QStringLiteral("UrgDnpy.cUrgDnpyNo"), kSlipCodeKind)
        || !codeRange(k.JshTntshCdFrom, k.JshTntshCdTo, QStringLiteral("Tntsh.cJshTntshCd"), kStaffCodeKind))
        return false;
    // 8. Slip tags.
    if (number(k.UrgFsn1, QStringLiteral(" AND UrgDnpy.iFsn1 = ?"), -1) < 0
        || number(k.UrgFsn2, QStringLiteral(" AND UrgDnpy.iFsn2 = ?"), -1) < 0)
        return bad("D060E_BAD_CONDITION");
    // 9. Customer (billing customer in the invoice modes).
    const QString classes[3] = { k.TkskKb1Cd, k.TkskKb2Cd, k.TkskKb3Cd };
    for (int i = 0; i < 3; ++i) {
        if (classes[i].trimmed().isEmpty())
            continue;
        QString code;
        if (!FormatSqlCd(classes[i], kStaffCodeKind, code))
            return bad("D060E_BAD_CODE");
        // Class i+1 is looked up under item 1056+i: for i = 1 the clause tests iTkskKb2 against
        // item 1057. The slip's customer holds the class's EDP number, hence the subquery from
        // code to number.
        t += QStringLiteral(
            " AND %1iTkskKb%2 IN (SELECT iMstKbnEDPNo FROM MstKbn WHERE iKmkCd = %3 AND cMstKbnCd = ?)")
                 .arg(cust)
                 .arg(i + 1)
                 .arg(1056 + i);
        sel.values.append(code);
    }
    if (!codeRange(k.TkskCdFrom, k.TkskCdTo, cust + QStringLiteral("cTkskCd"), kSlipCodeKind))
        return false;
    if (number(k.TkskFsn1, QStringLiteral(" AND ") + cust + QStringLiteral("iFsn1 = ?"), -1) < 0
        || number(k.TkskFsn2, QStringLiteral(" AND ") + cust + QStringLiteral("iFsn2 = ?"), -1) < 0)
        return bad("D060E_BAD_CONDITION");
    out = sel;
    return true;
}

// Returns -1 both when the query fails and when the item has no row.
int TD060Proc::GetKetaSu(long item) const
{
    QSqlQuery q(m_db);
    if (!dbquery::run(q, QStringLiteral("SELECT iKetaSu FROM Kmk WHERE iKmkCd = ?"), { qlonglong(item) })
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

int TD060Proc::GetDecKetaSu(long item) const
{
    TDBCommon *c = TDBCommon::Instance();
    return c ? c->GetDecKetaSu(item, qint16(m_userCode)) : -1;
}

bool TD060Proc::ReadReportList(bool invoice, QStringList &ids, QStringList &names, QString &error) const
{
    // The invoice modes also offer the forms registered for D080.
    QStringList functions { QStringLiteral("D060") };
    if (invoice)
        functions << QStringLiteral("D080");
    return reportlist::Read(m_db, functions, ids, names, error);
}

// Gives the name that belongs to a code typed in a condition. An empty code, an item not handled
// here and a code that can't be formatted give an empty name with no error; a well-formed code
// that is not found sets the end-of-data error.
QString TD060Proc::ReadJokenNames(long item, const QString &code, QString &error) const
{
    error.clear();
    if (code.trimmed().isEmpty())
        return QString();
    QString sql;
    int kind = kSlipCodeKind;
    if (item == 1009) {
        sql = QStringLiteral("SELECT cTntshNm FROM Tntsh WHERE cJshTntshCd = ?");
        kind = kStaffCodeKind;
    } else if (item == 1041) {
        sql = QStringLiteral("SELECT cTkskNm FROM Tksk WHERE cTkskCd = ?");
    } else if (item >= 1056 && item <= 1058) {
        sql = QStringLiteral("SELECT cMstKbnNm FROM MstKbn WHERE iKmkCd = ? AND cMstKbnCd = ?");
        kind = kStaffCodeKind;
    } else {
        return QString();
    }
    QString formatted;
    if (!FormatSqlCd(code, kind, formatted))
        return QString();
    QSqlQuery q(m_db);
    q.prepare(sql);
    // The class query has two question marks, the item before the code. Items 1009 and 1041 lie
    // below 1056 and bind the code alone.
    if (item >= 1056)
        q.addBindValue(qlonglong(item));
    q.addBindValue(formatted);
    if (!q.exec()) {
        error = dberror::sqlExcept(q);
        return QString();
    }
    if (!q.next()) {
        error = QStringLiteral("0-0-Z000N_READ_EOF");
        return QString();
    }
    return q.value(0).toString().trimmed();
}

// ---------------------------------------------------------------------------
// Cursor and marks

bool TD060Proc::CountSlips(const TD060Selection &sel, int &count, QString &error) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT count(*) FROM ") + FromText() + selectionTail(sel));
    bindAll(q, sel.values);
    if (!q.exec() || !q.next()) {
        error = dberror::sqlExcept(q);
        return false;
    }
    count = q.value(0).toInt();
    return true;
}

TD060VCsr *TD060Proc::MakeVCsr(const TD060Selection &sel, int mode, QString &error)
{
    // The old cursor goes first, so after a failed open there is none. The returned pointer stays
    // owned by m_vcsr and ends with the next call.
    m_vcsr.reset();
    auto c = std::make_unique<TD060VCsr>();
    if (!c->Open(sel, mode, error))
        return nullptr;
    m_vcsr = std::move(c);
    return m_vcsr.get();
}

void TD060Proc::SetMark(const TD060RowData &row, bool on)
{
    // A row without a usable EDP number converts to 0 and can't be marked. The slip number is kept
    // with the mark, so GetMarkedSlips needs no query.
    const long edp = row.UrgEDPNo.toLong();
    if (edp == 0)
        return;
    if (on)
        m_marks.insert(edp, row.UrgDnpyNo);
    else
        m_marks.remove(edp);
}

bool TD060Proc::GetMark(const TD060RowData &row) const
{
    return m_marks.contains(row.UrgEDPNo.toLong());
}

bool TD060Proc::readSlipKeys(const TD060Selection &sel, QList<TD060Slip> &out, QString &error) const
{
    out.clear();
    QSqlQuery q(m_db);
    dbquery::readForward(q);
    q.prepare(QStringLiteral("SELECT UrgDnpy.iUrgEDPNo, UrgDnpy.cUrgDnpyNo FROM ") + FromText()
        + selectionTail(sel) + listOrder(m_db));
    bindAll(q, sel.values);
    if (!q.exec()) {
        error = dberror::sqlExcept(q);
        return false;
    }
    while (q.next())
        out.append(TD060Slip { long(q.value(0).toLongLong()), q.value(1).toString().trimmed() });
    return true;
}

bool TD060Proc::SetAllMarks(const TD060Selection &sel, bool on, QString &error)
{
    // Switching off ignores the selection and drops all marks, including those on slips outside
    // it.
    if (!on) {
        m_marks.clear();
        return true;
    }
    QList<TD060Slip> slips;
    if (!readSlipKeys(sel, slips, error))
        return false;
    // Adds to the marks already there. The keys were read completely beforehand, so a failed read
    // changes no mark.
    for (const TD060Slip &s : std::as_const(slips))
        m_marks.insert(s.edp, s.number);
    return true;
}

// Keeps the marks whose slips are still in the selection and drops the others, taking the slip
// numbers afresh from the database. If the read fails, the marks stay as they were.
bool TD060Proc::KeepMarksIn(const TD060Selection &sel, QString &error)
{
    if (m_marks.isEmpty())
        return true;
    QList<TD060Slip> slips;
    if (!readSlipKeys(sel, slips, error))
        return false;
    QHash<long, QString> kept;
    for (const TD060Slip &s : std::as_const(slips))
        if (m_marks.contains(s.edp))
            kept.insert(s.edp, s.number);
    m_marks = kept;
    return true;
}

QList<TD060Slip> TD060Proc::GetMarkedSlips() const
{
    QList<TD060Slip> out;
    out.reserve(m_marks.size());
    for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
        out.append(TD060Slip { it.key(), it.value() });
    // The hash has no order of its own, so the slips are sorted the way the list is: by the bytes
    // of the number, then by EDP number. By bytes "10" comes before "9".
    std::sort(out.begin(), out.end(), [](const TD060Slip &a, const TD060Slip &b) {
        const QByteArray x = a.number.toUtf8(), y = b.number.toUtf8();
        return x != y ? x < y : a.edp < b.edp;
    });
    return out;
}

// ---------------------------------------------------------------------------
// Issued flags

bool TD060Proc::SetHakkoZumi(int kind, long edp, QString &error)
{
    if (kind <= 0)
        return false;
    // The units digit picks the documents and a tens digit adds the shipped mark. Kind 12 gives 2
    // and 1: delivery note, invoice and shipped. Kind 10 gives 0 and 1: shipped alone. Kind 4 is
    // the invoice alone.
    const int r = kind % 10;
    const bool shipped = kind / 10 != 0;
    const bool delivery = r == 1 || r == 2 || r == 3 || r == 5;
    const bool invoice = r == 2 || r == 4;
    // Each statement in one round trip to the server: a run books a slip at a time.
    const auto run = [&](const QString &sql, const QVariantList &values) -> int {
        qint64 affected = 0;
        // Returns the number of rows written, or -1 on failure, so callers can tell an error from
        // a slip that was not found.
        return dbquery::runOnce(m_db, sql, values, &affected, &error) ? int(affected) : -1;
    };
    using slipmarks::Mark;
    const QString slip = QStringLiteral("iUrgEDPNo = ?");
    // The flags on the slip's key alone, in one write: it locks the slip and,
    // finding no row, tells a deleted one.
    const auto keyWrite = [&]() {
        // The values follow the order of the marks in the update, with the slip's key last for the
        // WHERE.
        const int rows = shipped && delivery
            ? run(slipmarks::update({ Mark::Shipped, Mark::DeliveryNoteIssued }, slip), { 1, 1, qlonglong(edp) })
            : run(slipmarks::update({ shipped ? Mark::Shipped : Mark::DeliveryNoteIssued }, slip),
                  { 1, qlonglong(edp) });
        // Only zero rows mean a deleted slip; at -1 the text already set by the query must stay.
        if (rows == 0)
            error = QStringLiteral("D060E_DNPY_DELETED");
        return rows > 0;
    };
    // That write alone is its own transaction (outside one of the caller's).
    if (!invoice && (shipped || delivery) && TDbRegistry::instance().transactionDepth(m_db) == 0)
        return keyWrite();
    // From here the invoice flag is involved, or the caller already has a transaction open. The
    // slip's flags and the invoice day must be kept or lost together, so every failure below
    // returns before the commit.
    DbTransaction tx(m_db);
    if (!tx.isActive()) {
        error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    if (shipped || delivery) {
        if (!keyWrite())
            return false;
    } else {
        // No flag on the key alone (the invoice flag may rightly write no
        // row: a cash slip): the slip is locked and read first.
        QList<qint64> found;
        if (!DbRowStream::readIntegers(m_db,
                QStringLiteral("SELECT iUrgEDPNo FROM UrgDnpy WHERE iUrgEDPNo = ?")
                    + SqlDialect::forConnection(m_db).forUpdate(),
                { qlonglong(edp) }, 1, &found, &error))
            return false;
        if (found.isEmpty()) {
            error = QStringLiteral("D060E_DNPY_DELETED");
            return false;
        }
    }
    // Slips of kind 1 get no invoice flag, so zero rows is a normal result here and only a
    // negative count stops the work. The slip's existence was settled above.
    if (invoice
        && run(slipmarks::update(
                   { Mark::InvoiceIssued, Mark::InvoiceDay }, slip + QStringLiteral(" AND iUrgDnpyKb <> 1")),
               { 1, GetNowDate(), qlonglong(edp) })
            < 0)
        return false;
    if (!tx.commit()) {
        error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    return true;
}

// Clears the flags for a list of slips in one transaction. A slip that no longer exists is added
// to missing and the rest go on; an SQL error returns before the commit. The shipped mark is not
// touched.
bool TD060Proc::ResetIssued(int mode, const QList<TD060Slip> &slips, QStringList &missing, QString &error)
{
    missing.clear();
    // A mode outside the five prints no document of its own: nothing to clear.
    if (mode < 1 || mode > 5)
        return true;
    DbTransaction tx(m_db);
    if (!tx.isActive()) {
        error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    // Mode 2 prints both documents, so its cancellation clears both flags.
    const bool delivery = mode != 4;
    const bool invoice = mode == 2 || mode == 4;
    using slipmarks::Mark;
    const QString slip = QStringLiteral("iUrgEDPNo = ?");
    const QString set = delivery && invoice
        ? slipmarks::update({ Mark::DeliveryNoteIssued, Mark::InvoiceIssued, Mark::InvoiceDay }, slip)
        : delivery ? slipmarks::update({ Mark::DeliveryNoteIssued }, slip)
                   : slipmarks::update({ Mark::InvoiceIssued, Mark::InvoiceDay }, slip);
    // One zero for each mark in the statement: three for mode 2, two for mode 4, one for modes 1,
    // 3 and 5. A mark added above needs another zero here, or the key would be bound to the wrong
    // place.
    const QVariantList cleared(delivery && invoice ? 3 : delivery ? 1 : 2, QVariant(0));
    for (const TD060Slip &s : slips) {
        QSqlQuery q(m_db);
        q.prepare(set);
        for (const QVariant &v : cleared)
            q.addBindValue(v);
        q.addBindValue(qlonglong(s.edp));
        if (!q.exec()) {
            error = dberror::sqlExcept(q);
            return false;
        }
        if (q.numRowsAffected() == 0)
            missing.append(s.number);
    }
    if (!tx.commit()) {
        error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    return true;
}

void TD060Proc::OutNhnSkyLog(const QList<long> &edps, bool cancel)
{
    const QString action = cancel ? QStringLiteral("納品請求取消") : QStringLiteral("納品請求開始");
    // The run's lines in one transaction: one disk write for the run, not one a slip.
    DbTransaction lines(m_db);
    // Declared after the transaction and therefore run before it is destroyed, which lets the
    // commit happen on leaving the method. If no transaction could be started, the guard does
    // nothing.
    const auto done = qScopeGuard([&lines] {
        if (lines.isActive() && !lines.commit())
            qCWarning(lcDaily) << "D060: operation log not written:" << lines.errorText();
    });
    for (long edp : edps) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT cUrgDnpyNo, iUrgDnpyDay, cTkskNm FROM UrgDnpy WHERE iUrgEDPNo = ?"));
        q.addBindValue(qlonglong(edp));
        // A slip that can't be read gets no log line, and the others are still logged.
        if (!q.exec() || !q.next())
            continue;
        // Filled to eight digits so the cuts for year, month and day fit: a day of 0 is logged as
        // 0000/00/00.
        const QString day = QString::number(q.value(1).toInt()).rightJustified(8, u'0');
        // The five texts are given to a single arg call, which fills the places in one pass. With
        // chained calls a customer name containing "%1" could be taken for a place of its own.
        const QString text = QStringLiteral("伝票番号：%1 伝票日付：%2/%3/%4 得意先名：%5")
                                 .arg(q.value(0).toString().trimmed(), day.left(4), day.mid(4, 2),
                                     day.mid(6, 2), q.value(2).toString().trimmed());
        if (!TOPLogger::Instance()->Collection(4, QStringLiteral("D060"), text, action))
            qCWarning(lcDaily) << "D060: operation log not written";
    }
}

// Prefers the number kept with the mark, which is there even if the slip has since been deleted.
// Without one the database is asked, and failing that the EDP number itself is returned, so the
// result is not left empty when no slip is found.
QString TD060Proc::SlipNumber(long edp) const
{
    const auto mark = m_marks.constFind(edp);
    if (mark != m_marks.cend() && !mark->isEmpty())
        return *mark;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy WHERE iUrgEDPNo = ?"));
    q.addBindValue(qlonglong(edp));
    if (q.exec() && q.next())
        return q.value(0).toString().trimmed();
    return QString::number(edp);
}
