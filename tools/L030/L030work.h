/*
 * Holds the column definitions of the slip work rows and the journal rows, and builds the SQL
 * fragments and texts used around them. columnList() turns a definition table into the name list
 * of a statement, while makeWhere() turns the creation conditions into a condition text with its
 * bound values. units() wraps an amount expression so that the database sums whole numbers. The
 * helpers keep no state, but their fragments rely on the calling statement's table aliases and on
 * values bound in the order given.
 */
#pragma once
// The slip work table's columns and the small helpers that the fill files of
// the run (L030fill, L030slips, L030journal) share.

#include "platform/db/DbValue.h"
#include "tools/L030/L030types.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace l030work
{

// Pairs of column name and type declaration; columnList() reads only the name.
inline constexpr const char *kDnpyColumns[18][2] = {
    { "iDnpyEDPNo", "[int]          NOT NULL" },
    { "iDnpyDay", "[int]          NOT NULL DEFAULT (0)" },
    { "iSwkSybt", "[tinyint]      NOT NULL DEFAULT (0)" },
    { "iMsKbn", "[tinyint]      NOT NULL DEFAULT (0)" },
    { "cTrhkSkCd", "[char](13)     NOT NULL DEFAULT ('')" },
    { "cTrhkSkNm", "[varchar](60)  NOT NULL DEFAULT ('')" },
    { "iTrhkSkKb1", "[int]          NOT NULL DEFAULT (0)" },
    { "iTrhkSkKb2", "[int]          NOT NULL DEFAULT (0)" },
    { "iTrhkSkKb3", "[int]          NOT NULL DEFAULT (0)" },
    { "cJshTntshCd", "[char](4)      NOT NULL DEFAULT ('')" },
    { "iTaxRate", "[int]          NOT NULL DEFAULT (0)" },
    { "iTaxKb", "[tinyint]      NOT NULL DEFAULT (0)" },
    { "mKngk", "[money]        NOT NULL DEFAULT (0)" },
    { "iSwkGyktnKbn", "[tinyint]      NOT NULL DEFAULT (0)" },
    // User codes are 16-bit: a byte column would cut them.
    { "iLstUpdU", "[int]          NOT NULL DEFAULT (0)" },
    { "dLstUpdDay", "[datetime]     NULL" },
    { "iTokureiType", "[tinyint]      NOT NULL DEFAULT (0)" },
    { "mZei", "[money]        NOT NULL DEFAULT (0)" },
};

// The order is shared by position: L030JournalRows takes the amount at 17 and the tax at 22, and
// the writer's Col values follow the same sequence. Moving a column here means changing those too.
inline constexpr const char *kSwkColumns[23][2] = {
    { "iDnpyEDPNo", "[int] NOT NULL" },
    { "cTrhkSkCd", "[char](13) NOT NULL DEFAULT ('')" },
    { "iDnpyDay", "[int] NOT NULL DEFAULT (0)" },
    { "iSwkSybt", "[tinyint] NOT NULL DEFAULT (0)" },
    { "iMsKbn", "[tinyint] NOT NULL DEFAULT (0)" },
    { "iDRKmkCd", "[int] NOT NULL DEFAULT (0)" },
    { "iDRHjyKmkCd", "[int] NOT NULL DEFAULT (0)" },
    { "iDRBmnCd", "[int] NOT NULL DEFAULT (0)" },
    { "iDRTaxCd", "[tinyint] NOT NULL DEFAULT (0)" },
    { "iDRTaxSyr", "[tinyint] NOT NULL DEFAULT (0)" },
    { "iDRTaxRate", "[int] NOT NULL DEFAULT (0)" },
    { "iCRKmkCd", "[int] NOT NULL DEFAULT (0)" },
    { "iCRHjyKmkCd", "[int] NOT NULL DEFAULT (0)" },
    { "iCRBmnCd", "[int] NOT NULL DEFAULT (0)" },
    { "iCRTaxCd", "[tinyint] NOT NULL DEFAULT (0)" },
    { "iCRTaxSyr", "[tinyint] NOT NULL DEFAULT (0)" },
    { "iCRTaxRate", "[int] NOT NULL DEFAULT (0)" },
    { "mKngk", "[money] NOT NULL DEFAULT (0)" },
    { "cTkyMmk", "[varchar](20) NOT NULL DEFAULT ('')" },
    { "cTrhkSkNm", "[varchar](60) NOT NULL DEFAULT ('')" },
    { "iLstUpdU", "[int] NOT NULL DEFAULT (0)" },
    { "dLstUpdDay", "[datetime] NULL" },
    { "mZei", "[money] NOT NULL DEFAULT (0)" },
};

// Amount and account texts: NULL ("") counts as 0.
inline bool isZero(const QString &t)
{
    // Compares the text, not the number: "0.00" is not zero here.
    return t.isEmpty() || t == QLatin1String("0");
}

inline QString orZero(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// n must not exceed the table's rows. With kDnpyColumns and 2 the result is "iDnpyEDPNo,iDnpyDay".
inline QString columnList(const char *const (*cols)[2], int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QLatin1String(cols[i][0]);
    return names.join(QLatin1Char(','));
}

// Remark by slip kind column (1-2, 3, 4-5, 6) and detail kind 1-9.
inline constexpr const char *kRemarks[9][4] = {
    { "商品売上", "現金入金", "商品仕入", "現金支払" },
    { "商品返品", "小切手入金", "商品返品", "小切手支払" },
    { "商品値引", "振込入金", "商品値引", "振込支払" },
    { "合計値引", "手形入金", "合計値引", "手形支払" },
    { "立替金", "相殺", "その他仕入", "相殺" },
    { "送料", "振込料", "消費税", "振込料" },
    { "その他売上", "値引き", "", "値引き" },
    { "消費税", "その他入金", "", "その他支払" },
    { "", "", "", "自社負担振込料" },
};

// Condition text and values of a slip family's selection.
struct Selection {
    // Starts with " where", so it is appended straight after the joins; each ? takes the entry of
    // values at the same position.
    QString where;
    QVariantList values;
};

// Needs the slip header under the alias H, and R5 for the history when iMsytrk is 1. Only the two
// day limits are bound; dayColumn becomes part of the SQL text, so it must be a column name fixed
// in the code. Families other than 1 and 3 get just the day and history conditions.
inline Selection makeWhere(const L030_R1DATA &j, const char *dayColumn, int family)
{
    Selection s;
    s.where = QStringLiteral(" where H.%1 >= ? and H.%1 <= ?").arg(QLatin1String(dayColumn));
    s.values << j.iSykKknKs << j.iSykKknSry;
    // Keeps slips with no history match, so the statement must bring in R5 by a left join; an
    // inner join would drop those very slips.
    if (j.iMsytrk == 1)
        s.where += QStringLiteral(" and R5.iDnpyEDPNo IS NULL");
    if (family == 1) {
        // The value 1 adds no condition, so consignment slips come along with the others.
        if (j.iItkHnbDnpySht == 2)
            s.where += QStringLiteral(" and H.iItkKb <> 1");
        else if (j.iItkHnbDnpySht == 3)
            s.where += QStringLiteral(" and H.iItkKb = 1");
        // A flag of 0 excludes its slip kind. The two tests are independent: with both flags 0,
        // kinds 1 and 2 are both left out.
        if (j.iKkUrDnpy == 0)
            s.where += QStringLiteral(" and H.iUrgDnpyKb <> 2");
        if (j.iKUrDnpy == 0)
            s.where += QStringLiteral(" and H.iUrgDnpyKb <> 1");
    } else if (family == 3) {
        // The same exclusion for purchase slips, on their own kind column.
        if (j.iKkShirDnpy == 0)
            s.where += QStringLiteral(" and H.iShirDnpyKb <> 2");
        if (j.iGnknShirDnpy == 0)
            s.where += QStringLiteral(" and H.iShirDnpyKb <> 1");
    }
    return s;
}

inline QString rowText(const QSqlQuery &q, int i)
{
    return dbvalue::toText(q.value(i));
}

// Ten-thousandths of an amount: sums and roundings exact on both engines
// (SQLite keeps fractions as binary floating point).
inline QString units(const QString &x)
{
    // The inner brackets scale a whole expression: "a - b" becomes (a - b) * 10000. An amount of
    // 1.2345 gives 12345. Rounding comes before the cast because the cast cuts off the fraction,
    // and a binary product just under 12345 would otherwise become 12344.
    return QStringLiteral("cast(round((%1) * 10000) as bigint)").arg(x);
}

} // namespace l030work
