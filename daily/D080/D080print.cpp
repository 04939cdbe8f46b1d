// The invoice print table: every line the invoice printing reads, for the
// checked customers of the billing list.
//
// Kind 1 (detailed invoice) holds a header row per customer (iMsType 0) and
// its lines: sales lines (10, iMsNo = line number), slip totals (10: 101
// gross, 102 net, 103 tax per tax class), "得意先：" lines for slips of a
// branch or another customer (10, 200), "発送先：" lines (10, 210),
// subtotals of a group (15: 101, 102, 103 per class), customer totals (17:
// 101, 102, 103 per class) and deposit lines (20); each line carries its
// customer's header values, and header rows stay only for customers without
// lines. Kind 2 (summary) holds one row per customer with its slip count,
// kind 3 one row per customer with its collection terms.
//
// Subtotal groups: the slip's customer, or the product class 1, 2 or 3 of
// the line (article lines left out; lines of products without the class form
// a group of their own after the classes, with no subtotal).
//
// Rows sort by cTkskCd, iSortKb, cSubTtlCd, iDnpyDay, iMsType, cDnpyNo,
// iDnpyEDPNo, iMsNo, iTaxRateKbCd. iSortKb is an explicit group order (0 slip
// lines of a group, 1 lines without a product class, 2 customer totals,
// 3 deposits when subtotals are printed) in place of character sentinels, so
// that the order is the same under every collation.
//
// Tax rows (103) hold the tax of the class including the tax contained in
// tax-included sales (mKnkZkmTaxYn says how much); net rows (102) are net of
// both. Tax by class follows the billing rule of the cutoff object: lines'
// own tax for slips taxed per line, one rounding per slip and class for slips
// taxed per slip, and for slips taxed per invoice one rounding per class on
// the customer total only; tax lines count in their own class. A slip counts
// once in every total (never through one of its lines), a slip with two
// classes shows each class's own tax, and every class a slip has amounts in
// gets a row, of 0 too. The rows by class add up to the tax billed.

#include "daily/D080/D080proc.h"

#include "base/Cp932.h"
#include "daily/D080/D080util.h"
#include "platform/bizobj/TqcomSkySmkr.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TTmpMgr.h"
#include "platform/managers/TTaxMgr.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <optional>
#include <tuple>

using namespace d080;

namespace
{

struct PCol {
    const char *name, *def;
    int kinds; // bit 1 kind 1, 2 kind 2, 4 kind 3
};
// clang-format off
const PCol kPrintCols[] = {
    {"iTkskEDPNo", "[int] NOT NULL", 7}, {"cTkskCd", "[char](13) NOT NULL DEFAULT ('')", 7},
    {"iMsType", "[tinyint] NOT NULL DEFAULT (0)", 1}, {"iMsKb", "[tinyint] NOT NULL DEFAULT (0)", 1},
    {"iDnpyEDPNo", "[int] NULL", 1}, {"iMsNo", "[smallint] NOT NULL DEFAULT (0)", 1},
    {"iDnpyDay", "[int] NOT NULL DEFAULT (0)", 1}, {"cDnpyNo", "[char](13) NOT NULL DEFAULT ('')", 1},
    {"cShhnNm", "[varchar](68) NOT NULL DEFAULT ('')", 1}, {"mUrgKngk", "[money] NOT NULL DEFAULT (0)", 1},
    {"iTaxRateKbCd", "[tinyint] NOT NULL DEFAULT (0)", 1}, {"mTnk", "[money] NOT NULL DEFAULT (0)", 1},
    {"cPostNo", "[char](8) NOT NULL DEFAULT ('')", 7}, {"cAddress1", "[varchar](40) NOT NULL DEFAULT ('')", 7},
    {"cAddress2", "[varchar](40) NOT NULL DEFAULT ('')", 7}, {"cTkskNm", "[varchar](60) NOT NULL DEFAULT ('')", 7},
    {"cShzkNm", "[varchar](20) NOT NULL DEFAULT ('')", 7}, {"cTkskTntshNm", "[varchar](14) NOT NULL DEFAULT ('')", 7},
    {"cKsh", "[char](4) NOT NULL DEFAULT ('')", 7}, {"mZnkSkyYn", "[money] NOT NULL DEFAULT (0)", 7},
    {"mKnkNyknYn", "[money] NOT NULL DEFAULT (0)", 7}, {"mKrksYn", "[money] NOT NULL DEFAULT (0)", 7},
    {"mHUrgKngk", "[money] NOT NULL DEFAULT (0)", 7}, {"mTaxYn", "[money] NOT NULL DEFAULT (0)", 7},
    {"mHUrgTtl", "[money] NOT NULL DEFAULT (0)", 7}, {"mKnkSkyYn", "[money] NOT NULL DEFAULT (0)", 7},
    {"iTTkskEDPNo", "[int] NOT NULL DEFAULT (0)", 1}, {"cTTkskCd", "[char](13) NOT NULL DEFAULT ('')", 1},
    {"cTTkskNm", "[varchar](60) NOT NULL DEFAULT ('')", 1}, {"cHssskNm", "[varchar](60) NOT NULL DEFAULT ('')", 1},
    {"iSubTtlEDPNo", "[int] NOT NULL DEFAULT (0)", 1}, {"cSubTtlCd", "[char](13) NOT NULL DEFAULT ('')", 1},
    {"cSubTtlNm", "[varchar](60) NOT NULL DEFAULT ('')", 1}, {"mDpTtlKngk", "[money] NOT NULL DEFAULT (0)", 1},
    {"mDpTaxYn", "[money] NOT NULL DEFAULT (0)", 1}, {"mMsTtlKngk", "[money] NOT NULL DEFAULT (0)", 1},
    {"mMsTaxYn", "[money] NOT NULL DEFAULT (0)", 1}, {"mHKnkZkmTaxYn", "[money] NOT NULL DEFAULT (0)", 3},
    {"mKnkZkmTaxYn", "[money] NOT NULL DEFAULT (0)", 1}, {"mDpZkmTaxYn", "[money] NOT NULL DEFAULT (0)", 1},
    {"mMsZkmTaxYn", "[money] NOT NULL DEFAULT (0)", 1}, {"iDnpyMaisuu", "[int] NOT NULL DEFAULT (0)", 2},
    {"iKshShmkrKb", "[tinyint] NOT NULL DEFAULT (0)", 4}, {"iKshShmkrKkn", "[smallint] NOT NULL DEFAULT (0)", 4},
    {"iKshYoteiTsk", "[tinyint] NOT NULL DEFAULT (0)", 4}, {"iKshYoteiDay", "[tinyint] NOT NULL DEFAULT (0)", 4},
    {"iSortKb", "[tinyint] NOT NULL DEFAULT (0)", 1},
};
// clang-format on

// The header values every line of a customer repeats.
const char *const kHeaderCols
    = "cPostNo, cAddress1, cAddress2, cTkskNm, cShzkNm, cTkskTntshNm, cKsh, mZnkSkyYn,"
      " mKnkNyknYn, mKrksYn, mHUrgKngk, mTaxYn, mHUrgTtl, mKnkSkyYn, mHKnkZkmTaxYn";

} // namespace

QString TD080Proc::PrintColumns(int kind)
{
    const int bit = kind == 1 ? 1 : kind == 2 ? 2 : 4;
    QStringList out;
    for (const PCol &c : kPrintCols)
        if (c.kinds & bit)
            out << QStringLiteral("[%1] %2").arg(QLatin1String(c.name), QLatin1String(c.def));
    return out.join(QStringLiteral(", "));
}

namespace
{

// The work code of a line kind (item 20014) of a line column.
QString workCode(const QString &kind)
{
    return QStringLiteral(
        "coalesce((SELECT k.iSgyCd FROM KoteiKbn k WHERE k.iKmkCd = 20014 AND k.iKoteiKbnCd = %1), 0)")
        .arg(kind);
}

const char *const kLineClass
    = "CASE WHEN m.iTaxRateKbCd <> 0 THEN m.iTaxRateKbCd ELSE UrgDnpy.iTaxRateKbCd END";
// A slip's lines in the print table, and what identifies a slip in a group.
const char *const kLines = "iMsType = 10 AND iMsNo < 100";
const char *const kSlipKeys
    = "iTkskEDPNo, cTkskCd, iDnpyEDPNo, iDnpyDay, cDnpyNo, iTTkskEDPNo, cTTkskCd, cTTkskNm,"
      " iSubTtlEDPNo, cSubTtlCd, cSubTtlNm, iSortKb";
const char *const kGroupKeys = "iTkskEDPNo, cTkskCd, iSubTtlEDPNo, cSubTtlCd, cSubTtlNm, iSortKb";

QString prefixed(const char *keys, const QString &alias)
{
    QStringList out;
    for (const QString &k : QString::fromLatin1(keys).split(QStringLiteral(", ")))
        out << alias + k;
    return out.join(QStringLiteral(", "));
}

// Units summed into totals, each with the columns cls, g (gross), n (net),
// t (tax) and z (contained tax) beside its keys: one row a slip, one row a
// slip and class (tax of $X), or one row a line.
QString slipUnits()
{
    return QStringLiteral(
        "SELECT %1, 0 AS cls, max(mDpTtlKngk) AS g, max(mDpTtlKngk - mDpTaxYn) AS n, 0 AS t,"
        " max(mDpZkmTaxYn) AS z FROM $P WHERE %2 GROUP BY %1")
        .arg(QLatin1String(kSlipKeys), QLatin1String(kLines));
}
QString slipClassUnits()
{
    return QStringLiteral(
        "SELECT %1, x.iTaxRateKbCd AS cls, 0 AS g, 0 AS n, x.mTaxYn AS t, x.mZkmTaxYn AS z"
        " FROM (SELECT DISTINCT %2 FROM $P WHERE %3) l JOIN $X x ON x.iDnpyEDPNo = l.iDnpyEDPNo")
        .arg(prefixed(kSlipKeys, QStringLiteral("l.")), QLatin1String(kSlipKeys), QLatin1String(kLines));
}
QString lineUnits(const QString &filter)
{
    return QStringLiteral("SELECT %1, iTaxRateKbCd AS cls, mMsTtlKngk AS g, mMsTtlKngk - mMsTaxYn AS n,"
                          " mMsTaxYn AS t, mMsZkmTaxYn AS z FROM $P WHERE %2%3")
        .arg(QLatin1String(kSlipKeys), QLatin1String(kLines), filter);
}

// A deposit line reads as one: "入金（現金）" by its kind, then its remark
// (DepositLineText; the statement's text is that of a line that fits).
QString depositKindName()
{
    return QStringLiteral("coalesce((SELECT trim(k.cKoteiKbnNm) FROM KoteiKbn k WHERE k.iKmkCd = 21003"
                          " AND k.iKoteiKbnCd = nm.iNyknMsKb), '')");
}
QString depositLineText()
{
    return QStringLiteral("'入金' || CASE WHEN %1 = '' THEN '' ELSE '（' || %1 || '）' END"
                          " || CASE WHEN trim(coalesce(nm.cBikou, '')) = '' THEN '' ELSE '　' ||"
                          " trim(nm.cBikou) END")
        .arg(depositKindName());
}

// The deposit lines of print table p written again by DepositLineText where
// the statement's text differs: the statement counts characters, not the
// column's CP932 bytes, and trims no full-width blanks.
bool fitDepositLines(const QSqlDatabase &db, const QString &p,
    const std::function<bool(const QString &, const QVariantList &)> &run, QString &error)
{
    QSqlQuery q(db);
    if (!runQuery(q,
            QStringLiteral("SELECT l.iDnpyEDPNo, l.iMsNo, l.cShhnNm, %1, coalesce(nm.cBikou, '') FROM %2 l"
                           " JOIN NyknDnpyMs nm ON nm.iNyknEDPNo = l.iDnpyEDPNo AND nm.iNyknMsNo = l.iMsNo"
                           " WHERE l.iMsType = 20")
                .arg(depositKindName(), p),
            {}, error))
        return false;
    QList<QVariantList> changes;
    while (q.next()) {
        const QString text = TD080Proc::DepositLineText(q.value(3).toString(), q.value(4).toString());
        if (text != q.value(2).toString())
            changes.append(QVariantList { text, q.value(0), q.value(1) });
    }
    q.finish();
    for (const QVariantList &c : changes)
        if (!run(QStringLiteral(
                     "UPDATE $P SET cShhnNm = ? WHERE iMsType = 20 AND iDnpyEDPNo = ? AND iMsNo = ?"),
                c))
            return false;
    return true;
}

// Total rows of one index (0 gross 101, 1 net 102, 2 tax 103 per class) over units.
QString totalRows(int index, bool slipRows, const QString &units)
{
    const char *keys = slipRows ? kSlipKeys : kGroupKeys;
    const QString cls = index == 2 ? QStringLiteral("s.cls") : QStringLiteral("0");
    const QString value = index == 0 ? QStringLiteral("sum(s.g)")
        : index == 1                 ? QStringLiteral("sum(s.n)")
                                     : QStringLiteral("sum(s.t)");
    const QString zkm = index == 0 ? QStringLiteral("0") : QStringLiteral("sum(s.z)");
    const QString slipCols = slipRows
        ? QStringLiteral("iDnpyEDPNo, iDnpyDay, cDnpyNo, iTTkskEDPNo, cTTkskCd, cTTkskNm, ")
        : QStringLiteral("iDnpyDay, ");
    const QString slipValues = slipRows
        ? QStringLiteral("s.iDnpyEDPNo, s.iDnpyDay, s.cDnpyNo, s.iTTkskEDPNo, s.cTTkskCd,"
                         " s.cTTkskNm, ")
        : QStringLiteral("99999999, ");
    return QStringLiteral(
        "INSERT INTO $P (iTkskEDPNo, cTkskCd, iSubTtlEDPNo, cSubTtlCd, cSubTtlNm, iSortKb, %1iMsType,"
        " iMsNo, iTaxRateKbCd, mUrgKngk, mKnkZkmTaxYn) SELECT s.iTkskEDPNo, s.cTkskCd, s.iSubTtlEDPNo,"
        " s.cSubTtlCd, s.cSubTtlNm, s.iSortKb, %2%3, %4, %5, %6, %7 FROM (%8) s GROUP BY %9%10")
        .arg(slipCols, slipValues, slipRows ? QStringLiteral("10") : QStringLiteral("15"))
        .arg(101 + index)
        .arg(cls, value, zkm, units, prefixed(keys, QStringLiteral("s.")),
            index == 2 ? QStringLiteral(", s.cls") : QString());
}

} // namespace

// Tax by slip and class of the listed customers' slips (and, slip 0, the
// per-invoice tax by class of each customer) into the work table x. A slip
// has a row for every class its lines carry an amount or a tax-line amount
// in, also when the tax comes to 0, and a row of class 0 (no tax) when a
// line has no tax code; its rows add up to its own tax totals (SkySlipTax)
// and a customer's rows to the tax billed.
bool TD080Proc::fillPrintTax(
    const QString &x, const QString &sel, const QString &uw, const QVariantList &ub, QString &error)
{
    QSqlQuery q(m_db);
    if (!runQuery(q,
            QStringLiteral(
                "SELECT UrgDnpy.iSkyTkskEDPNo, UrgDnpy.iUrgEDPNo, UrgDnpy.iTaxKsnTmng, UrgDnpy.iTaxHsShr,"
                " Tksk.iTaxHsShr, %1, m.iTaxKb, UrgDnpy.iTaxRateKbCd, sum(m.mKngk), sum(m.mZnkTaxYn),"
                " sum(m.mZkmTaxYn), sum(m.mChsTaxYn), max(UrgDnpy.mZnkTaxTtl + UrgDnpy.mChsTaxTtl),"
                " max(UrgDnpy.mZkmTaxTtl), max(CASE WHEN m.iTaxRateKbCd = 0 THEN 1 ELSE 0 END)"
                " FROM UrgDnpy JOIN UrgDnpyMs m ON m.iUrgEDPNo = UrgDnpy.iUrgEDPNo"
                " JOIN %2 s ON s.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo"
                " JOIN Tksk ON Tksk.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo WHERE ")
                    .arg(QLatin1String(kLineClass), sel)
                + uw + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8 ORDER BY 1, 2"),
            ub, error))
        return false;
    struct Tax {
        _CDecimal tax, zkm, base; // base: the taxed lines without their tax
    };
    using Key = std::tuple<qint64, qint64, int>; // customer, slip (0 the invoice), class
    std::map<Key, Tax> rows;
    std::map<Key, std::pair<_CDecimal, int>> invoice; // base and the customer's rounding
    auto rateOf = [&](int cls, _CDecimal *rate) {
        StTAX r;
        if (TTaxMgr::Instance()->GetTaxFromCd(cls, r) != 0) {
            error = QStringLiteral("0-0-D080E_NO_TAXRATE");
            return false;
        }
        *rate = r.mTaxRate;
        return true;
    };
    std::optional<SkySlipTax> slip;
    qint64 customer = 0, slipNo = 0;
    int invoiceRounding = 0;
    auto close = [&] {
        if (!slip)
            return;
        for (const auto &[cls, c] : slip->classes()) {
            Tax &t = rows[{ customer, slipNo, cls }];
            t.tax += c.addedTax + c.inclTax;
            t.zkm += c.inclTax;
            if (!c.invoiceBase.isZero()) {
                auto &b = invoice[{ customer, 0, cls }];
                b.first += c.invoiceBase;
                b.second = invoiceRounding;
            }
        }
    };
    while (q.next()) {
        _CDecimal amount, added, incl, taxLines;
        if (!slip || q.value(0).toLongLong() != customer || q.value(1).toLongLong() != slipNo) {
            close();
            _CDecimal addedTotal, inclTotal;
            if (!slipmath::columnValue(q, 12, &addedTotal, &error)
                || !slipmath::columnValue(q, 13, &inclTotal, &error))
                return false;
            customer = q.value(0).toLongLong();
            slipNo = q.value(1).toLongLong();
            invoiceRounding = q.value(4).toInt();
            slip.emplace(q.value(2).toInt(), q.value(3).toInt(), q.value(7).toInt(), addedTotal, inclTotal);
        }
        if (!slipmath::columnValue(q, 8, &amount, &error) || !slipmath::columnValue(q, 9, &added, &error)
            || !slipmath::columnValue(q, 10, &incl, &error)
            || !slipmath::columnValue(q, 11, &taxLines, &error)
            || !slip->add(q.value(5).toInt(), q.value(6).toInt(), amount, added, incl, taxLines, rateOf))
            return false;
        if (q.value(6).toInt() != 3) // untaxed lines have no rate to show
            rows[{ customer, slipNo, q.value(5).toInt() }].base += amount - incl;
        // Lines without a tax code of their own are taxed at the slip's
        // class; the code 0 they carry still gets its row, of no tax.
        if (q.value(14).toInt() != 0)
            rows[{ customer, slipNo, 0 }];
    }
    q.finish();
    close();
    for (const auto &[key, base] : invoice) {
        _CDecimal rate;
        if (!rateOf(std::get<2>(key), &rate))
            return false;
        rows[key].tax += SkyInvoiceTax(base.first, rate, base.second);
    }
    QList<QVariantList> values;
    values.reserve(qsizetype(rows.size()));
    for (const auto &[key, t] : rows)
        values.append(QVariantList { std::get<0>(key), std::get<1>(key), std::get<2>(key),
            slipmath::text(t.tax), slipmath::text(t.zkm), slipmath::text(t.base) });
    return insertRows(
        x, QStringLiteral("iTkskEDPNo, iDnpyEDPNo, iTaxRateKbCd, mTaxYn, mZkmTaxYn, mKngk"), values, error);
}

// Rows into a work table, many a statement.
bool TD080Proc::insertRows(
    const QString &table, const QString &columns, const QList<QVariantList> &rows, QString &error)
{
    // Well below the embedded engine's oldest limit of 999 values a statement.
    constexpr qsizetype kValues = 900;
    const qsizetype width = columns.count(u',') + 1;
    const qsizetype perStatement = std::max<qsizetype>(1, kValues / width);
    const QString one
        = QStringLiteral("(") + QStringLiteral("?, ").repeated(width - 1) + QStringLiteral("?)");
    for (qsizetype from = 0; from < rows.size(); from += perStatement) {
        const qsizetype n = std::min(perStatement, rows.size() - from);
        QStringList tuples;
        QVariantList binds;
        for (qsizetype i = from; i < from + n; ++i) {
            tuples << one;
            binds << rows.at(i);
        }
        if (!exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns, tuples.join(u',')),
                binds, error))
            return false;
    }
    return true;
}

// A new work table x with the tax by slip and class of fillPrintTax.
bool TD080Proc::makeTaxTable(
    QString &x, const QString &sel, const QString &uw, const QVariantList &ub, QString &error)
{
    return m_tmp->GetTmpTblNm(x, error)
        && m_tmp->CreateTmpTbl(x,
            QStringLiteral(
                "[iTkskEDPNo] [int] NOT NULL, [iDnpyEDPNo] [int] NOT NULL DEFAULT (0),"
                " [iTaxRateKbCd] [int] NOT NULL DEFAULT (0), [mTaxYn] [money] NOT NULL DEFAULT (0),"
                " [mZkmTaxYn] [money] NOT NULL DEFAULT (0), [mKngk] [money] NOT NULL DEFAULT (0)"),
            error)
        && fillPrintTax(x, sel, uw, ub, error);
}

// The tax of each rate of every listed customer, as fillPrintTax bills it,
// kept for the invoice pages (x holds it already for a detailed invoice).
bool TD080Proc::readRateTaxes(
    QString &x, const QString &sel, const QString &uw, const QVariantList &ub, QString &error)
{
    m_rateTaxes.clear();
    if (x.isEmpty() && !makeTaxTable(x, sel, uw, ub, error))
        return false;
    QSqlQuery q(m_db);
    if (!runQuery(q,
            QStringLiteral(
                "SELECT iTkskEDPNo, iTaxRateKbCd, sum(mTaxYn), sum(mKngk) FROM %1 WHERE iTaxRateKbCd <> 0"
                " GROUP BY iTkskEDPNo, iTaxRateKbCd ORDER BY iTkskEDPNo, iTaxRateKbCd")
                .arg(x),
            {}, error))
        return false;
    while (q.next()) {
        _CDecimal tax, base;
        if (!slipmath::columnValue(q, 2, &tax, &error) || !slipmath::columnValue(q, 3, &base, &error))
            return false;
        m_rateTaxes[q.value(0).toLongLong()].append(
            { q.value(1).toInt(), slipmath::text(tax), slipmath::text(base) });
    }
    return true;
}

bool TD080Proc::MakePrintTable(int kind, const QString &w, const StD080KnskJkn &k, const StD080PrintOpt &opt,
    QString &p, QString &error, TD080Progress *progress)
{
    TD080Progress none;
    if (!progress)
        progress = &none;
    if (!validTable(w, error))
        return false;
    if (!p.isEmpty()) {
        QString ignored;
        DeleteTmpTable(p, ignored);
        p.clear();
    }
    progress->StartScale(QStringLiteral("集計中です。しばらくお待ちください....."));
    progress->DispScale(0);
    // The table and its helpers are made and filled in one transaction: one
    // write to the disk for the whole table, however many customers, and a
    // failure leaves no table behind (p empty).
    DbTransaction tr(m_db);
    bool ok = false;
    const QStringList rows = tr.isActive() ? checkedEdps(w, error, &ok) : QStringList();
    if (!tr.isActive())
        error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
    QString sel, x;
    // The helper tables go whatever the outcome.
    auto dropHelpers = [&]() {
        QString ignored;
        for (const QString &h : { sel, x })
            if (!h.isEmpty())
                m_tmp->DeleteTmpTbl(h, ignored);
    };
    // Undone whole: the tables made since the start go with the rest.
    auto fail = [&]() {
        tr.rollback();
        p.clear();
        progress->EndScale();
        return false;
    };
    if (!ok)
        return fail();
    // The checked customers as a table of their own, joined by every builder.
    if (!m_tmp->GetTmpTblNm(sel, error)
        || !m_tmp->CreateTmpTbl(sel, QStringLiteral("[iTkskEDPNo] [int] NOT NULL"), error))
        return fail();
    QList<QVariantList> edps;
    edps.reserve(rows.size());
    for (const QString &r : rows)
        edps.append(QVariantList { r.section(QChar(0x1f), 0, 0).toLongLong() });
    if (!insertRows(sel, QStringLiteral("iTkskEDPNo"), edps, error))
        return fail();
    progress->DispScale(20);
    if (!m_tmp->GetTmpTblNm(p, error) || !m_tmp->CreateTmpTbl(p, PrintColumns(kind), error))
        return fail();
    // The detailed invoice reads its own rows back by customer and row kind
    // from correlated subqueries (the customer totals, the header values
    // every line takes, the header rows dropped): without an index each of
    // them scans the table once a row. Every kind is read back by the print
    // a chunk of customers at a time: without one each chunk scans it whole.
    const QString index = kind == 1 ? QStringLiteral("CREATE INDEX %1_cust ON %1 (iTkskEDPNo, iMsType)")
                                    : QStringLiteral("CREATE INDEX %1_cust ON %1 (iTkskEDPNo)");
    if (!exec(index.arg(p), {}, error))
        return fail();
    auto t = [&](QString s) {
        return s.replace(QStringLiteral("$P"), p)
            .replace(QStringLiteral("$W"), w)
            .replace(QStringLiteral("$S"), sel)
            .replace(QStringLiteral("$X"), x);
    };
    auto run = [&](const QString &sql, const QVariantList &b = {}) { return exec(t(sql), b, error); };
    const auto runFn = [&](const QString &sql, const QVariantList &b) { return run(sql, b); };
    const bool cutoff = IsCutoff(k);
    const bool periodOnly = atol(k.cKknUrgOnly) == 1;
    // Header figures from the list's work table.
    QString figures;
    if (cutoff) {
        const QString sales
            = QStringLiteral("(w.mKnkZnkUrgYn + w.mKnkZkmUrgYn + w.mKnkZeigaiUrgYn - w.mKnkZkmTaxYn)");
        const QString tax = QStringLiteral("(w.mKnkZnkTaxYn + w.mKnkZkmTaxYn + w.mKnkChsTaxYn)");
        figures
            = QStringLiteral("w.mZnkZnSkyYn, w.mKnkNyknYn, w.mZnkZnSkyYn - w.mKnkNyknYn, %1, %2, %1 + %2,"
                             " CASE WHEN w.iSkySyr = 1 THEN w.mKnkSkyYn ELSE %3 END, w.mKnkZkmTaxYn")
                  .arg(sales, tax,
                      periodOnly ? sales + QStringLiteral(" + ") + tax
                                 : QStringLiteral("w.mZnkZnSkyYn + %1 + %2 - w.mKnkNyknYn").arg(sales, tax));
    } else {
        figures = QStringLiteral(
            "w.mKknIznKrks, w.mKknNNyknYn, w.mKknIznKrks - w.mKknNNyknYn, w.mKknNUrgYn, w.mKnkTaxYn,"
            " w.mKknNUrgYn + w.mKnkTaxYn, %1, w.mKnkZkmTaxYn")
                      .arg(periodOnly
                              ? QStringLiteral("w.mKknNUrgYn + w.mKnkTaxYn")
                              : QStringLiteral("w.mKknIznKrks - w.mKknNNyknYn + w.mKknNUrgYn + w.mKnkTaxYn"));
    }
    QString extra, extraValues;
    if (kind == 3) {
        extra = QStringLiteral(", iKshShmkrKb, iKshShmkrKkn, iKshYoteiTsk, iKshYoteiDay");
        extraValues = QStringLiteral(", c.iKshShmkrKb, c.iKshShmkrKkn, c.iKshYoteiTsk, c.iKshYoteiDay");
    }
    if (!run(QStringLiteral(
            "INSERT INTO $P (iTkskEDPNo, cTkskCd, cPostNo, cAddress1, cAddress2, cTkskNm, cShzkNm,"
            " cTkskTntshNm, cKsh, mZnkSkyYn, mKnkNyknYn, mKrksYn, mHUrgKngk, mTaxYn, mHUrgTtl,"
            " mKnkSkyYn%1%2) SELECT w.iTkskEDPNo, w.cTkskCd, c.cPostNo, c.cAddress1, c.cAddress2,"
            " c.cTkskNm, c.cShzkNm, c.cTkskTntshNm, c.cKsh, %3%4 FROM $W w JOIN $S s"
            " ON s.iTkskEDPNo = w.iTkskEDPNo JOIN Tksk c ON c.iTkskEDPNo = w.iTkskEDPNo")
                 .arg(kind == 3 ? QString() : QStringLiteral(", mHKnkZkmTaxYn"), extra,
                     kind == 3 ? figures.section(QLatin1Char(','), 0, -2) : figures, extraValues)))
        return fail();
    progress->DispScale(40);

    QString uw, nw;
    QVariantList ub, nb;
    if (!MakeUrgDnpyWhere(k, uw, ub) || !MakeNyknDnpyWhere(k, nw, nb)) {
        error = QStringLiteral("[INTERNAL]0023");
        return fail();
    }
    // The slips of the listed customers (their billing customer is Tksk).
    const QString slips = QStringLiteral(" FROM UrgDnpy JOIN $S s ON s.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo"
                                         " JOIN Tksk ON Tksk.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo");
    if (kind == 2) {
        if (opt.countSlips != 2
            && !run(QStringLiteral("UPDATE $P SET iDnpyMaisuu = iDnpyMaisuu + (SELECT count(*)") + slips
                    + QStringLiteral(" WHERE ") + uw
                    + QStringLiteral(" AND UrgDnpy.iSkyTkskEDPNo = $P.iTkskEDPNo)"),
                ub))
            return fail();
        if (opt.countSlips != 1
            && !run(QStringLiteral("UPDATE $P SET iDnpyMaisuu = iDnpyMaisuu + (SELECT count(*)"
                                   " FROM NyknDnpy JOIN Tksk ON Tksk.iTkskEDPNo = NyknDnpy.iTkskEDPNo"
                                   " WHERE %1 AND NyknDnpy.iTkskEDPNo = $P.iTkskEDPNo)")
                        .arg(nw),
                nb))
            return fail();
    } else if (kind == 1
        && (!fillDetail(opt, k, slips, uw, ub, nw, nb, sel, x, runFn, *progress, error)
            || !fitDepositLines(m_db, p, runFn, error))) {
        return fail();
    }
    // The server plans a work table it has just filled by a guess of its
    // size, and so would take each chunk of customers the print reads from a
    // scan of the whole table instead of its index.
    if (!m_tmp->AnalyzeTmpTblOnServer(p, error, { QStringLiteral("iTkskEDPNo") }))
        return fail();
    if (!readRateTaxes(x, sel, uw, ub, error))
        return fail();
    dropHelpers();
    if (!tr.commit()) {
        error = QStringLiteral("[SQLEXCEPT]") + tr.errorText();
        return fail();
    }
    progress->DispScale(100);
    progress->EndScale();
    return true;
}

// The lines, totals and deposits of the detailed invoice (kind 1).
bool TD080Proc::fillDetail(const StD080PrintOpt &opt, const StD080KnskJkn &k, const QString &slips,
    const QString &uw, const QVariantList &ub, const QString &nw, const QVariantList &nb, const QString &sel,
    QString &x, const std::function<bool(const QString &, const QVariantList &)> &exec2,
    TD080Progress &progress, QString &error)
{
    Q_UNUSED(k);
    auto run = [&](const QString &sql, const QVariantList &b = {}) { return exec2(sql, b); };
    const int sub = opt.SubtotalKind();
    const bool byClass = sub >= 2;
    // Group of a line: none, the slip's customer, or the product class.
    QString group = QStringLiteral("0, '', ''"), sortKb = QStringLiteral("0"), joins, filter;
    if (sub == 1) {
        group = QStringLiteral("UrgDnpy.iTkskEDPNo, coalesce(tc.cTkskCd, ''), UrgDnpy.cTkskNm");
    } else if (byClass) {
        joins = QStringLiteral(" LEFT JOIN Shhn sh ON sh.iShhnEDPNo = m.iShhnEDPNo"
                               " LEFT JOIN MstKbn mk ON mk.iMstKbnEDPNo = sh.iShhnKb%1")
                    .arg(sub - 1);
        group = QStringLiteral(
            "coalesce(mk.iMstKbnEDPNo, 0), coalesce(mk.cMstKbnCd, ''), coalesce(mk.cMstKbnNm, '')");
        sortKb = QStringLiteral("CASE WHEN mk.iMstKbnEDPNo IS NULL THEN 1 ELSE 0 END");
        filter = QStringLiteral(" AND ") + workCode(QStringLiteral("m.iUrgMsKb")) + QStringLiteral(" <> 8");
    }
    if (!run(QStringLiteral(
                 "INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iMsKb, iDnpyEDPNo, iMsNo, iDnpyDay,"
                 " cDnpyNo, cShhnNm, mUrgKngk, iTaxRateKbCd, mTnk, iTTkskEDPNo, cTTkskCd, cTTkskNm,"
                 " cHssskNm, iSubTtlEDPNo, cSubTtlCd, cSubTtlNm, iSortKb, mDpTtlKngk, mDpTaxYn, mMsTtlKngk,"
                 " mMsTaxYn, mDpZkmTaxYn, mMsZkmTaxYn)"
                 " SELECT UrgDnpy.iSkyTkskEDPNo, Tksk.cTkskCd, 10, m.iUrgMsKb, UrgDnpy.iUrgEDPNo,"
                 " m.iUrgMsNo, UrgDnpy.iUrgDnpyDay, UrgDnpy.cUrgDnpyNo, m.cShhnNm,"
                 " CASE WHEN %1 = 9 THEN m.mChsTaxYn ELSE m.mKngk END, %2, m.mTnk, UrgDnpy.iTkskEDPNo,"
                 " coalesce(tc.cTkskCd, ''), UrgDnpy.cTkskNm, UrgDnpy.cHssskNm, %3, %4, UrgDnpy.mTtlKngk,"
                 " UrgDnpy.mZnkTaxTtl + UrgDnpy.mZkmTaxTtl + UrgDnpy.mChsTaxTtl,"
                 " m.mKngk + m.mZnkTaxYn + m.mChsTaxYn, m.mZnkTaxYn + m.mZkmTaxYn + m.mChsTaxYn,"
                 " UrgDnpy.mZkmTaxTtl, m.mZkmTaxYn")
                    .arg(workCode(QStringLiteral("m.iUrgMsKb")), QLatin1String(kLineClass), group, sortKb)
                + slips
                + QStringLiteral(" JOIN UrgDnpyMs m ON m.iUrgEDPNo = UrgDnpy.iUrgEDPNo"
                                 " LEFT JOIN Tksk tc ON tc.iTkskEDPNo = UrgDnpy.iTkskEDPNo")
                + joins + QStringLiteral(" WHERE ") + uw + filter,
            ub))
        return false;
    progress.DispScale(50);
    // Tax by slip and class.
    if (!makeTaxTable(x, sel, uw, ub, error))
        return false;
    progress.DispScale(55);
    // "得意先：" lines where a slip's customer is not the billing customer, "発送先：" lines for a ship-to.
    const QString headLine
        = QStringLiteral("INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iDnpyEDPNo, iMsNo, iDnpyDay, "
                         "cDnpyNo, cShhnNm, iTTkskEDPNo,"
                         " cTTkskCd, cTTkskNm, iSubTtlEDPNo, cSubTtlCd, cSubTtlNm, iSortKb) SELECT "
                         "iTkskEDPNo, cTkskCd, 10, iDnpyEDPNo,"
                         " %1, iDnpyDay, cDnpyNo, substr('%2' || max(%3), 1, 64), iTTkskEDPNo, cTTkskCd, "
                         "max(cTTkskNm), iSubTtlEDPNo,"
                         " cSubTtlCd, cSubTtlNm, iSortKb FROM $P WHERE %4 AND %5 GROUP BY %6");
    if (opt.otherCustomer && sub != 1
        && !run(headLine.arg(QStringLiteral("200"), QStringLiteral("得意先："), QStringLiteral("cTTkskNm"),
            QLatin1String(kLines), QStringLiteral("iTTkskEDPNo <> iTkskEDPNo"),
            QString::fromLatin1(kSlipKeys).remove(QStringLiteral(" cTTkskNm,")))))
        return false;
    if (opt.otherShipTo
        && !run(headLine.arg(QStringLiteral("210"), QStringLiteral("発送先："), QStringLiteral("cHssskNm"),
            QLatin1String(kLines), QStringLiteral("cHssskNm <> ''"),
            QString::fromLatin1(kSlipKeys).remove(QStringLiteral(" cTTkskNm,")))))
        return false;
    progress.DispScale(60);
    // Slip totals: of the slip, or of its lines in the group when grouped by product class.
    const bool slipSwitch[] = { opt.slipGross, opt.slipNet, opt.slipTax };
    for (int i = 0; i < 3; ++i) {
        const QString units = byClass ? lineUnits(QString()) : i == 2 ? slipClassUnits() : slipUnits();
        if (slipSwitch[i] && !run(totalRows(i, true, units)))
            return false;
    }
    progress.DispScale(65);
    // Subtotals: slips of a customer group once each, or the goods lines of a product class.
    const bool subSwitch[] = { opt.subGross, opt.subNet, opt.subTax };
    for (int i = 0; sub != 0 && i < 3; ++i) {
        const QString units = byClass ? lineUnits(QStringLiteral(" AND iSubTtlEDPNo > 0 AND ")
                                  + workCode(QStringLiteral("iMsKb")) + QStringLiteral(" < 4"))
            : i == 2                  ? slipClassUnits()
                                      : slipUnits();
        if (subSwitch[i] && !run(totalRows(i, false, units)))
            return false;
    }
    progress.DispScale(75);
    // Customer totals: gross and net of the header figures, tax by class from $X.
    const QString total = QStringLiteral(
        "INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iMsNo, iDnpyDay, iSortKb, iTaxRateKbCd, mUrgKngk, "
        "mKnkZkmTaxYn)"
        " SELECT h.iTkskEDPNo, h.cTkskCd, 17, %1, 99999999, 2, %2, %3, %4 FROM $P h %5 WHERE h.iMsType = 0"
        " AND EXISTS (SELECT 1 FROM $P l WHERE l.iTkskEDPNo = h.iTkskEDPNo AND l.iMsType = 10)%6");
    if (opt.totalGross
        && !run(total.arg(QStringLiteral("101"), QStringLiteral("0"), QStringLiteral("h.mHUrgTtl"),
            QStringLiteral("0"), QString(), QString())))
        return false;
    if (opt.totalNet
        && !run(total.arg(QStringLiteral("102"), QStringLiteral("0"), QStringLiteral("h.mHUrgKngk"),
            QStringLiteral("h.mHKnkZkmTaxYn"), QString(), QString())))
        return false;
    if (opt.totalTax
        && !run(total.arg(QStringLiteral("103"), QStringLiteral("x.iTaxRateKbCd"),
            QStringLiteral("sum(x.mTaxYn)"), QStringLiteral("sum(x.mZkmTaxYn)"),
            QStringLiteral("JOIN $X x ON x.iTkskEDPNo = h.iTkskEDPNo"),
            QStringLiteral(" GROUP BY h.iTkskEDPNo, h.cTkskCd, x.iTaxRateKbCd"))))
        return false;
    progress.DispScale(80);
    // Deposit lines, after the customer totals when subtotals are printed.
    if (opt.deposits
        && !run(
            QStringLiteral("INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iDnpyEDPNo, iMsNo, iDnpyDay,"
                           " cDnpyNo, cShhnNm, mUrgKngk, iSortKb) SELECT NyknDnpy.iTkskEDPNo, Tksk.cTkskCd,"
                           " 20, NyknDnpy.iNyknEDPNo, nm.iNyknMsNo, NyknDnpy.iNyknDnpyDay,"
                           " NyknDnpy.cNyknDnpyNo, substr(%2, 1, %3), nm.mKngk, %1 FROM NyknDnpy"
                           " JOIN NyknDnpyMs nm ON nm.iNyknEDPNo = NyknDnpy.iNyknEDPNo"
                           " JOIN $S s ON s.iTkskEDPNo = NyknDnpy.iTkskEDPNo"
                           " JOIN Tksk ON Tksk.iTkskEDPNo = NyknDnpy.iTkskEDPNo WHERE ")
                    .arg(sub != 0 ? 3 : 0)
                    .arg(depositLineText())
                    .arg(kDepositLineBytes)
                + nw,
            nb))
        return false;
    // The tax of tax-included sales moves from the tax rows into the net rows.
    if (opt.zkmTaxInAmounts
        && !run(QStringLiteral(
            "UPDATE $P SET mUrgKngk = CASE WHEN iMsNo = 103 THEN mUrgKngk - mKnkZkmTaxYn"
            " ELSE mUrgKngk + mKnkZkmTaxYn END WHERE iMsType IN (10, 15, 17) AND iMsNo IN (102, 103)")))
        return false;
    if (!opt.zeroTax
        && !run(
            QStringLiteral("DELETE FROM $P WHERE iMsType IN (10, 15, 17) AND iMsNo = 103 AND mUrgKngk = 0")))
        return false;
    progress.DispScale(90);
    // Every line carries its customer's header; header rows stay only for customers without lines.
    return run(QStringLiteral("UPDATE $P SET (%1) = (SELECT %1 FROM $P h WHERE h.iTkskEDPNo = $P.iTkskEDPNo"
                              " AND h.iMsType = 0) WHERE iMsType <> 0")
                   .arg(QLatin1String(kHeaderCols)))
        && run(QStringLiteral("DELETE FROM $P WHERE iMsType = 0 AND EXISTS (SELECT 1 FROM $P l"
                              " WHERE l.iTkskEDPNo = $P.iTkskEDPNo AND l.iMsType <> 0)"));
}

QString TD080Proc::DepositLineText(const QString &kind, const QString &remark)
{
    const QString k = kind.trimmed(), r = remark.trimmed();
    const QString tail = r.isEmpty() ? QString() : QStringLiteral("　") + r;
    const QString whole
        = QStringLiteral("入金") + (k.isEmpty() ? QString() : QStringLiteral("（%1）").arg(k)) + tail;
    if (cp932::byteLength(whole) <= kDepositLineBytes)
        return whole;
    return cp932::cut(QStringLiteral("入金") + tail, kDepositLineBytes);
}

// The reading order of the print table (binary code order on both engines).
QString TD080Proc::PrintOrder() const
{
    return codeOrder(m_db) + QStringLiteral(", ") + CustomerRowOrder();
}

// The order of a customer's rows in the reading order.
QString TD080Proc::CustomerRowOrder() const
{
    return QStringLiteral("iSortKb, cSubTtlCd") + SqlDialect::forConnection(m_db).binaryCollation()
        + QStringLiteral(", iDnpyDay, iMsType, cDnpyNo, iDnpyEDPNo, iMsNo, iTaxRateKbCd");
}
