// The invoice print table: every line the invoice printing reads, for the
// checked customers of the billing list.
//
// Kind 1 (detailed invoice) holds a header row per customer (iMsType 0) and
// its lines: sales lines (10, iMsNo = line number), slip totals (10: 101
// gross, 102 net, 103 tax per tax class), "得意先：" lines for slips of a
// branch or another customer (10, 200), customer totals (17: 101, 102, 103
// per class) and deposit lines (20); each line carries its customer's header
// values, and header rows stay only for customers without lines. Kind 2
// (summary) holds one row per customer with its slip count, kind 3 one row
// per customer with its collection terms.
//
// Rows sort by cTkskCd, iSortKb, cSubTtlCd, iDnpyDay, iMsType, cDnpyNo,
// iDnpyEDPNo, iMsNo, iTaxRateKbCd. iSortKb is an explicit group order (0 slip
// lines, 1 customer totals, 2 deposits when subtotals are printed) in place
// of character sentinels, so that the order is the same under every
// collation. Tax per class on totals comes from the lines (per slip) and from
// the cutoff's tax by class (per customer), never a whole slip's tax under
// one class.

#include "daily/D080/D080proc.h"

#include "daily/D080/D080util.h"
#include "platform/db/TTmpMgr.h"

#include <QSqlError>
#include <QSqlQuery>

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
const char *const kHeaderCols = "cPostNo, cAddress1, cAddress2, cTkskNm, cShzkNm, cTkskTntshNm, cKsh, mZnkSkyYn,"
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
    bool ok = false;
    const QStringList rows = checkedEdps(w, error, &ok);
    QString sel;
    auto fail = [&]() {
        QString ignored;
        if (!sel.isEmpty())
            m_tmp->DeleteTmpTbl(sel, ignored);
        progress->EndScale();
        return false;
    };
    if (!ok)
        return fail();
    // The checked customers as a table of their own, joined by every builder.
    if (!m_tmp->GetTmpTblNm(sel, error) || !m_tmp->CreateTmpTbl(sel, QStringLiteral("[iTkskEDPNo] [int] NOT NULL"), error))
        return fail();
    for (const QString &r : rows)
        if (!exec(QStringLiteral("INSERT INTO %1 (iTkskEDPNo) VALUES (?)").arg(sel), { r.section(QChar(0x1f), 0, 0).toLongLong() }, error))
            return fail();
    progress->DispScale(20);
    if (!m_tmp->GetTmpTblNm(p, error) || !m_tmp->CreateTmpTbl(p, PrintColumns(kind), error)) {
        p.clear();
        return fail();
    }
    auto t = [&](QString s) {
        return s.replace(QStringLiteral("$P"), p).replace(QStringLiteral("$W"), w).replace(QStringLiteral("$S"), sel);
    };
    const bool cutoff = IsCutoff(k);
    const bool periodOnly = atol(k.cKknUrgOnly) == 1;
    // Header figures from the list's work table.
    QString figures;
    if (cutoff) {
        const QString sales = QStringLiteral("(w.mKnkZnkUrgYn + w.mKnkZkmUrgYn + w.mKnkZeigaiUrgYn - w.mKnkZkmTaxYn)");
        const QString tax = QStringLiteral("(w.mKnkZnkTaxYn + w.mKnkZkmTaxYn + w.mKnkChsTaxYn)");
        figures = QStringLiteral("w.mZnkZnSkyYn, w.mKnkNyknYn, w.mZnkZnSkyYn - w.mKnkNyknYn, %1, %2, %1 + %2,"
                                 " CASE WHEN w.iSkySyr = 1 THEN w.mKnkSkyYn ELSE %3 END, w.mKnkZkmTaxYn")
                      .arg(sales, tax,
                          periodOnly ? sales + QStringLiteral(" + ") + tax
                                     : QStringLiteral("w.mZnkZnSkyYn + %1 + %2 - w.mKnkNyknYn").arg(sales, tax));
    } else {
        figures = QStringLiteral("w.mKknIznKrks, w.mKknNNyknYn, w.mKknIznKrks - w.mKknNNyknYn, w.mKknNUrgYn, w.mKnkTaxYn,"
                                 " w.mKknNUrgYn + w.mKnkTaxYn, %1, w.mKnkZkmTaxYn")
                      .arg(periodOnly ? QStringLiteral("w.mKknNUrgYn + w.mKnkTaxYn")
                                      : QStringLiteral("w.mKknIznKrks - w.mKknNNyknYn + w.mKknNUrgYn + w.mKnkTaxYn"));
    }
    QString extra, extraValues;
    if (kind == 3) {
        extra = QStringLiteral(", iKshShmkrKb, iKshShmkrKkn, iKshYoteiTsk, iKshYoteiDay");
        extraValues = QStringLiteral(", c.iKshShmkrKb, c.iKshShmkrKkn, c.iKshYoteiTsk, c.iKshYoteiDay");
    }
    if (!exec(t(QStringLiteral("INSERT INTO $P (iTkskEDPNo, cTkskCd, cPostNo, cAddress1, cAddress2, cTkskNm, cShzkNm,"
                               " cTkskTntshNm, cKsh, mZnkSkyYn, mKnkNyknYn, mKrksYn, mHUrgKngk, mTaxYn, mHUrgTtl,"
                               " mKnkSkyYn%1%2) SELECT w.iTkskEDPNo, w.cTkskCd, c.cPostNo, c.cAddress1, c.cAddress2,"
                               " c.cTkskNm, c.cShzkNm, c.cTkskTntshNm, c.cKsh, %3%4 FROM $W w JOIN $S s"
                               " ON s.iTkskEDPNo = w.iTkskEDPNo JOIN Tksk c ON c.iTkskEDPNo = w.iTkskEDPNo")
                      .arg(kind == 3 ? QString() : QStringLiteral(", mHKnkZkmTaxYn"), extra,
                          kind == 3 ? figures.section(QLatin1Char(','), 0, -2) : figures, extraValues)),
            {}, error))
        return fail();
    progress->DispScale(40);

    QString uw, nw;
    QVariantList ub, nb;
    if (!MakeUrgDnpyWhere(k, uw, ub) || !MakeNyknDnpyWhere(k, nw, nb)) {
        error = QStringLiteral("[INTERNAL]0023");
        return fail();
    }
    // The slips of the listed customers under the conditions.
    const QString slips = t(QStringLiteral(" FROM UrgDnpy JOIN $S s ON s.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo"
                                           " JOIN Tksk ON Tksk.iTkskEDPNo = UrgDnpy.iSkyTkskEDPNo"
                                           " JOIN Tksk tc ON tc.iTkskEDPNo = UrgDnpy.iTkskEDPNo WHERE "))
        + uw;
    if (kind == 2) {
        const QString count = QStringLiteral("UPDATE $P SET iDnpyMaisuu = iDnpyMaisuu + (SELECT count(*)%1"
                                             " AND UrgDnpy.iSkyTkskEDPNo = $P.iTkskEDPNo)");
        QVariantList b = ub;
        if (opt.countSlips != 2 && !exec(t(count.arg(slips)), b, error))
            return fail();
        const QString deposits = t(QStringLiteral("UPDATE $P SET iDnpyMaisuu = iDnpyMaisuu + (SELECT count(*)"
                                                  " FROM NyknDnpy JOIN Tksk ON Tksk.iTkskEDPNo = NyknDnpy.iTkskEDPNo"
                                                  " WHERE %1 AND NyknDnpy.iTkskEDPNo = $P.iTkskEDPNo)")
                                       .arg(nw));
        if (opt.countSlips != 1 && !exec(deposits, nb, error))
            return fail();
    } else if (kind == 1) {
        const bool byCustomer = opt.subtotalKind == 1;
        // Sales lines.
        if (!exec(t(QStringLiteral("INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iMsKb, iDnpyEDPNo, iMsNo, iDnpyDay,"
                                   " cDnpyNo, cShhnNm, mUrgKngk, iTaxRateKbCd, mTnk, iTTkskEDPNo, cTTkskCd, cTTkskNm,"
                                   " cHssskNm, iSubTtlEDPNo, cSubTtlCd, cSubTtlNm, mDpTtlKngk, mDpTaxYn, mMsTtlKngk,"
                                   " mMsTaxYn, mDpZkmTaxYn, mMsZkmTaxYn)"
                                   " SELECT UrgDnpy.iSkyTkskEDPNo, Tksk.cTkskCd, 10, m.iUrgMsKb, UrgDnpy.iUrgEDPNo,"
                                   " m.iUrgMsNo, UrgDnpy.iUrgDnpyDay, UrgDnpy.cUrgDnpyNo, m.cShhnNm, m.mKngk,"
                                   " CASE WHEN m.iTaxRateKbCd <> 0 THEN m.iTaxRateKbCd ELSE UrgDnpy.iTaxRateKbCd END,"
                                   " m.mTnk, UrgDnpy.iTkskEDPNo, tc.cTkskCd, UrgDnpy.cTkskNm, UrgDnpy.cHssskNm, %1,"
                                   " UrgDnpy.mTtlKngk, UrgDnpy.mZnkTaxTtl + UrgDnpy.mChsTaxTtl,"
                                   " m.mKngk + m.mZnkTaxYn, m.mZnkTaxYn, UrgDnpy.mZkmTaxTtl, m.mZkmTaxYn")
                            .arg(byCustomer ? QStringLiteral("UrgDnpy.iTkskEDPNo, tc.cTkskCd, UrgDnpy.cTkskNm")
                                            : QStringLiteral("0, '', ''")))
                    + slips.section(QStringLiteral(" WHERE "), 0, 0).replace(QStringLiteral(" FROM UrgDnpy"),
                        QStringLiteral(" FROM UrgDnpy JOIN UrgDnpyMs m ON m.iUrgEDPNo = UrgDnpy.iUrgEDPNo"))
                    + QStringLiteral(" WHERE ") + uw,
                ub, error))
            return fail();
        progress->DispScale(55);
        // Slip totals: gross and net once per slip, tax per class of its lines.
        const QString slipRow = QStringLiteral(
            "INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iDnpyEDPNo, iMsNo, iDnpyDay, cDnpyNo, iTaxRateKbCd,"
            " iTTkskEDPNo, cTTkskCd, cTTkskNm, iSubTtlEDPNo, cSubTtlCd, cSubTtlNm, mUrgKngk, mKnkZkmTaxYn)"
            " SELECT iTkskEDPNo, cTkskCd, 10, iDnpyEDPNo, %1, iDnpyDay, cDnpyNo, %2, iTTkskEDPNo, cTTkskCd,"
            " cTTkskNm, iSubTtlEDPNo, cSubTtlCd, cSubTtlNm, %3, %4 FROM $P WHERE iMsType = 10 AND iMsNo < 100"
            " GROUP BY iTkskEDPNo, cTkskCd, iDnpyEDPNo, iDnpyDay, cDnpyNo, iTTkskEDPNo, cTTkskCd, cTTkskNm,"
            " iSubTtlEDPNo, cSubTtlCd, cSubTtlNm%5");
        if (opt.slipGross
            && !exec(t(slipRow.arg(QStringLiteral("101"), QStringLiteral("0"), QStringLiteral("max(mDpTtlKngk)"),
                QStringLiteral("max(mDpZkmTaxYn)"), QString())),
                {}, error))
            return fail();
        if (opt.slipNet
            && !exec(t(slipRow.arg(QStringLiteral("102"), QStringLiteral("0"),
                QStringLiteral("max(mDpTtlKngk) - max(mDpTaxYn) - max(mDpZkmTaxYn)"), QStringLiteral("max(mDpZkmTaxYn)"),
                QString())),
                {}, error))
            return fail();
        if (opt.slipTax
            && !exec(t(slipRow.arg(QStringLiteral("103"), QStringLiteral("iTaxRateKbCd"), QStringLiteral("sum(mMsTaxYn)"),
                QStringLiteral("sum(mMsZkmTaxYn)"), QStringLiteral(", iTaxRateKbCd HAVING sum(mMsTaxYn) <> 0 OR sum(mMsZkmTaxYn) <> 0"))),
                {}, error))
            return fail();
        progress->DispScale(65);
        // "得意先：" lines where a slip's customer is not the billing customer.
        if (opt.otherCustomer && !byCustomer
            && !exec(t(QStringLiteral("INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iDnpyEDPNo, iMsNo, iDnpyDay, cDnpyNo,"
                                      " cShhnNm, iTTkskEDPNo, cTTkskCd, cTTkskNm) SELECT iTkskEDPNo, cTkskCd, 10,"
                                      " iDnpyEDPNo, 200, iDnpyDay, cDnpyNo, '得意先：' || max(cTTkskNm), iTTkskEDPNo,"
                                      " cTTkskCd, max(cTTkskNm) FROM $P WHERE iMsType = 10 AND iMsNo < 100"
                                      " AND iTTkskEDPNo <> iTkskEDPNo GROUP BY iTkskEDPNo, cTkskCd, iDnpyEDPNo,"
                                      " iDnpyDay, cDnpyNo, iTTkskEDPNo, cTTkskCd")),
                {}, error))
            return fail();
        // Customer totals: gross and net over the slips once each, tax per class
        // from the cutoff's tax by class where there is one.
        const QString total = QStringLiteral(
            "INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iMsNo, iDnpyDay, iSortKb, iTaxRateKbCd, mUrgKngk)"
            " SELECT h.iTkskEDPNo, h.cTkskCd, 17, %1, 99999999, 1, %2, %3 FROM $P h %4 WHERE h.iMsType = 0 %5");
        if (opt.totalGross
            && !exec(t(total.arg(QStringLiteral("101"), QStringLiteral("0"), QStringLiteral("h.mHUrgTtl"), QString(),
                QStringLiteral("AND EXISTS (SELECT 1 FROM $P l WHERE l.iTkskEDPNo = h.iTkskEDPNo AND l.iMsType = 10)"))),
                {}, error))
            return fail();
        if (opt.totalNet
            && !exec(t(total.arg(QStringLiteral("102"), QStringLiteral("0"), QStringLiteral("h.mHUrgKngk"), QString(),
                QStringLiteral("AND EXISTS (SELECT 1 FROM $P l WHERE l.iTkskEDPNo = h.iTkskEDPNo AND l.iMsType = 10)"))),
                {}, error))
            return fail();
        if (opt.totalTax && cutoff
            && !exec(t(total.arg(QStringLiteral("103"), QStringLiteral("x.iTaxRateKbCd"),
                QStringLiteral("x.mZnkTaxYn + x.mZkmTaxYn"),
                QStringLiteral("JOIN SkySmkrTax x ON x.iTkskEDPNo = h.iTkskEDPNo AND x.iSkyshHkkDay = ?"),
                QStringLiteral("AND (x.mZnkTaxYn <> 0 OR x.mZkmTaxYn <> 0)"))),
                { atol(k.cSkyDay) }, error))
            return fail();
        progress->DispScale(80);
        // Deposit lines, after the customer totals when subtotals are printed.
        if (opt.deposits
            && !exec(t(QStringLiteral("INSERT INTO $P (iTkskEDPNo, cTkskCd, iMsType, iDnpyEDPNo, iMsNo, iDnpyDay,"
                                      " cDnpyNo, cShhnNm, mUrgKngk, iSortKb) SELECT NyknDnpy.iTkskEDPNo, Tksk.cTkskCd,"
                                      " 20, NyknDnpy.iNyknEDPNo, nm.iNyknMsNo, NyknDnpy.iNyknDnpyDay,"
                                      " NyknDnpy.cNyknDnpyNo, nm.cBikou, nm.mKngk, %1 FROM NyknDnpy"
                                      " JOIN NyknDnpyMs nm ON nm.iNyknEDPNo = NyknDnpy.iNyknEDPNo"
                                      " JOIN $S s ON s.iTkskEDPNo = NyknDnpy.iTkskEDPNo"
                                      " JOIN Tksk ON Tksk.iTkskEDPNo = NyknDnpy.iTkskEDPNo WHERE ")
                           .arg(opt.subtotalKind != 0 ? 2 : 0))
                    + nw,
                nb, error))
            return fail();
        // Every line carries its customer's header; header rows stay only for customers without lines.
        if (!exec(t(QStringLiteral("UPDATE $P SET (%1) = (SELECT %1 FROM $P h WHERE h.iTkskEDPNo = $P.iTkskEDPNo"
                                   " AND h.iMsType = 0) WHERE iMsType <> 0")
                            .arg(QLatin1String(kHeaderCols))),
                {}, error)
            || !exec(t(QStringLiteral("DELETE FROM $P WHERE iMsType = 0 AND EXISTS (SELECT 1 FROM $P l"
                                      " WHERE l.iTkskEDPNo = $P.iTkskEDPNo AND l.iMsType <> 0)")),
                {}, error))
            return fail();
    }
    QString ignored;
    m_tmp->DeleteTmpTbl(sel, ignored);
    progress->DispScale(100);
    progress->EndScale();
    return true;
}

// The reading order of the print table (binary code order on both engines).
QString TD080Proc::PrintOrder() const
{
    return codeOrder(m_db).section(QLatin1Char(','), 0, 0)
        + QStringLiteral(", iSortKb, cSubTtlCd, iDnpyDay, iMsType, cDnpyNo, iDnpyEDPNo, iMsNo, iTaxRateKbCd");
}
