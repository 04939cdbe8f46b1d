// The run's work: the slip work table and its fills from sales, deposits,
// purchases and payments; the journal rows made from it, read once into
// memory (L030sum); their summary for the file; the creation history.
//
// Sales and purchase slips give one tax row per tax rate of the slip (the
// lines carry their own rate class; a line without one has the slip's), so
// that 10 % and the reduced 8 % become separate journal entries. A slip of
// one rate gives one tax row with the slip's tax total, as before.

#include "base/CDecimal.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbValue.h"
#include "platform/db/TTmpMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "tools/L030/L030proc.h"
#include "tools/L030/L030sum.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <map>

namespace
{

constexpr const char *kDnpyColumns[18][2] = {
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

constexpr const char *kSwkColumns[23][2] = {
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
bool isZero(const QString &t)
{
    return t.isEmpty() || t == QLatin1String("0");
}

QString orZero(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// Half up to whole units, no decimals ("-" before a negative amount).
QString roundWhole(_CDecimal d)
{
    return d.toQString(0, 0);
}

QString columnList(const char *const (*cols)[2], int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QLatin1String(cols[i][0]);
    return names.join(QLatin1Char(','));
}

QString insertSql(const QString &table, const char *const (*cols)[2], int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values(%3)")
        .arg(table, columnList(cols, n), marks.join(QLatin1Char(',')));
}

// Remark by slip kind column (1-2, 3, 4-5, 6) and detail kind 1-9.
constexpr const char *kRemarks[9][4] = {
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

QString remark(int swkSybt, int msKbn)
{
    const int col = swkSybt <= 2 ? 0 : swkSybt == 3 ? 1 : swkSybt <= 5 ? 2 : 3;
    if (msKbn < 1 || msKbn > 9 || swkSybt < 1 || swkSybt > 6)
        return QString();
    return QString::fromUtf8(kRemarks[msKbn - 1][col]);
}

} // namespace

// ---------------------------------------------------------------------------
// Constants of the tables

namespace l030
{

int historyKind(int swkSybt)
{
    switch (swkSybt) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return 0;
    }
}

QString msKbnName(int swkSybt, int msKbn)
{
    if (msKbn < 1 || msKbn > msKbnCount(swkSybt))
        return QString();
    return remark(swkSybt, msKbn);
}

int msKbnCount(int swkSybt)
{
    switch (swkSybt) {
    case 1:
    case 2:
    case 3:
        return 8;
    case 4:
    case 5:
        return 6;
    case 6:
        return 9;
    default:
        return 0;
    }
}

} // namespace l030

QString TL030Proc::GetTmpColumns(int kind)
{
    QStringList pairs;
    if (kind == 0) {
        for (const auto &c : kDnpyColumns)
            pairs << QStringLiteral("[%1] %2").arg(QLatin1String(c[0]), QLatin1String(c[1]));
    } else if (kind == 1) {
        for (const auto &c : kSwkColumns)
            pairs << QStringLiteral("[%1] %2").arg(QLatin1String(c[0]), QLatin1String(c[1]));
    }
    return pairs.join(QLatin1String(", "));
}

bool TL030Proc::CreateDnpyTmpTbl(QString &name, QString &err)
{
    if (!m_tmpMgr)
        m_tmpMgr = std::make_unique<TTmpMgr>(m_db);
    name.clear();
    if (!m_tmpMgr->GetTmpTblNm(name, err))
        return false;
    return m_tmpMgr->CreateTmpTbl(name, GetTmpColumns(0), err);
}

bool TL030Proc::insertDnpyRow(const QString &table, const QVariantList &values, QString &err)
{
    if (!m_insert || m_insertTable != table) {
        m_insert = std::make_unique<QSqlQuery>(m_db);
        if (!m_insert->prepare(insertSql(table, kDnpyColumns, 18))) {
            err = dberror::sqlExcept(*m_insert);
            m_insert.reset();
            return false;
        }
        m_insertTable = table;
    }
    for (int i = 0; i < values.size(); ++i)
        m_insert->bindValue(i, bindable(values.at(i)));
    return exec(*m_insert, err);
}

namespace
{

// Condition text and values of a slip family's selection.
struct Selection {
    QString where;
    QVariantList values;
};

Selection makeWhere(const L030_R1DATA &j, const char *dayColumn, int family)
{
    Selection s;
    s.where = QStringLiteral(" where H.%1 >= ? and H.%1 <= ?").arg(QLatin1String(dayColumn));
    s.values << j.iSykKknKs << j.iSykKknSry;
    if (j.iMsytrk == 1)
        s.where += QStringLiteral(" and R5.iDnpyEDPNo IS NULL");
    if (family == 1) {
        if (j.iItkHnbDnpySht == 2)
            s.where += QStringLiteral(" and H.iItkKb <> 1");
        else if (j.iItkHnbDnpySht == 3)
            s.where += QStringLiteral(" and H.iItkKb = 1");
        if (j.iKkUrDnpy == 0)
            s.where += QStringLiteral(" and H.iUrgDnpyKb <> 2");
        if (j.iKUrDnpy == 0)
            s.where += QStringLiteral(" and H.iUrgDnpyKb <> 1");
    } else if (family == 3) {
        if (j.iKkShirDnpy == 0)
            s.where += QStringLiteral(" and H.iShirDnpyKb <> 2");
        if (j.iGnknShirDnpy == 0)
            s.where += QStringLiteral(" and H.iShirDnpyKb <> 1");
    }
    return s;
}

QString rowText(const QSqlQuery &q, int i)
{
    return dbvalue::toText(q.value(i));
}

} // namespace

// One slip of sales or purchases in the second fill (the company's tax
// method), gathered from its summed lines and written out when its last sum
// has been read: the lines go into a grid of detail kind by tax column, and
// a tax row and one row per used cell are written, with the slip's tax type,
// per rate of the slip.
struct SlipTaxFill {
    struct Config {
        bool sales;
        int taxRowKind; // 8 sales, 6 purchases
        int skipA, skipB; // line kinds without a line row
        int kinds; // detail kinds of the grid: 7 sales, 5 purchases
        int col6A, col6B; // kinds summed in the last column whatever their tax kind
    };
    // The lines of one detail kind, tax kind and rate class, summed.
    struct Line {
        QString kind, taxKb, rateCd;
        _CDecimal amount, included, lineTax;
    };
    struct Header {
        QString edp, day, kb, partnerKey, altKey, staffKey, rateCd, taxTotal, akdn, user, nint1;
        QVariant updated;
    };
    // What a slip's rows share.
    struct Head {
        TL030Proc::Partner p;
        QString staff, swk;
    };
    // The slip's rate classes (code order), the lines' tax and the class
    // that takes the rest of the slip's tax (per-slip / per-invoice rounding).
    struct Rates {
        QMap<int, QString> codes;
        _CDecimal lineTaxSum;
        QString remainderCd;
    };
    struct RateTax {
        QString cd;
        _CDecimal tax;
    };

    TL030Proc &proc;
    const QString &table;
    Config cfg;
    Header h;
    QList<Line> lines;

    bool flush(QString &err);
    bool flushGrid(const Head &head, QString &err);
    bool resolve(Head &head, QString &err);
    QString lineRateCd(const Line &l) const { return isZero(l.rateCd) ? h.rateCd : l.rateCd; }
    Rates rates() const;
    QList<RateTax> rateTaxes(const Rates &r, const _CDecimal &total) const;
    bool insert(const Head &head, const QVariant &kind, const QString &rate, const QVariant &taxKb,
        const QString &amount, int reverse, int taxType, const QString &tax, QString &err);
};

bool SlipTaxFill::resolve(Head &head, QString &err)
{
    // Partner: on a cash slip without billing / payee partner the slip's own partner.
    const QString partnerKey
        = h.kb == QLatin1String("1") && isZero(h.altKey.trimmed()) ? h.partnerKey : h.altKey;
    if (!proc.lookupSlipHead(cfg.sales, partnerKey, h.staffKey, head.p, head.staff, err))
        return false;
    QString headerRate;
    if (!proc.GetTaxRate(h.rateCd, QString(), err, headerRate))
        return false;
    const bool cash = h.kb == QLatin1String("1"), credit = h.kb == QLatin1String("2");
    head.swk = !cash && !credit ? QStringLiteral("0")
        : cfg.sales             ? (cash ? QStringLiteral("2") : QStringLiteral("1"))
                                : (cash ? QStringLiteral("5") : QStringLiteral("4"));
    return true;
}

SlipTaxFill::Rates SlipTaxFill::rates() const
{
    Rates r;
    for (const Line &l : lines) {
        if (isZero(l.kind))
            continue;
        r.codes.insert(lineRateCd(l).toInt(), lineRateCd(l));
        r.lineTaxSum += l.lineTax;
    }
    if (r.codes.isEmpty())
        r.codes.insert(h.rateCd.toInt(), h.rateCd);
    r.remainderCd = r.codes.contains(h.rateCd.toInt()) ? h.rateCd : r.codes.first();
    return r;
}

// One tax per rate: the lines' tax of that rate, the slip's rest on its own
// rate; a slip of one rate has its whole tax total.
QList<SlipTaxFill::RateTax> SlipTaxFill::rateTaxes(const Rates &r, const _CDecimal &total) const
{
    QList<RateTax> out;
    if (r.codes.size() == 1) {
        out.append({ r.codes.first(), total });
        return out;
    }
    for (const QString &cd : r.codes) {
        _CDecimal t;
        for (const Line &l : lines) {
            if (!isZero(l.kind) && lineRateCd(l) == cd)
                t += l.lineTax;
        }
        if (cd == r.remainderCd)
            t += total - r.lineTaxSum;
        out.append({ cd, t });
    }
    return out;
}

bool SlipTaxFill::insert(const Head &head, const QVariant &kind, const QString &rate, const QVariant &taxKb,
    const QString &amount, int reverse, int taxType, const QString &tax, QString &err)
{
    const TL030Proc::Partner &p = head.p;
    const QVariantList v = { h.edp, h.day, head.swk, kind, p.code, p.name, orZero(p.kb1), orZero(p.kb2),
        orZero(p.kb3), head.staff, rate, taxKb, amount, reverse, orZero(h.user), h.updated, taxType, tax };
    return proc.insertDnpyRow(table, v, err);
}

bool SlipTaxFill::flush(QString &err)
{
    Head head;
    if (!resolve(head, err))
        return false;
    const bool ok = flushGrid(head, err);
    lines.clear();
    return ok;
}

bool SlipTaxFill::flushGrid(const Head &head, QString &err)
{
    struct Bucket {
        _CDecimal sum;
        bool used = false;
    };
    using Grid = std::array<std::array<Bucket, 7>, 7>; // detail kind 1-7 by tax column 0-6
    static constexpr int kColumnTaxKb[7] = { 1, 1, 2, 2, 3, 4, 5 };

    const _CDecimal total(orZero(h.taxTotal));
    const Rates r = rates();
    QMap<int, Grid> grids; // per rate class
    for (const QString &cd : r.codes)
        grids[cd.toInt()];
    const long tmng = atol(head.p.taxTmng.toLatin1().constData());
    const long nint1 = atol(h.nint1.toLatin1().constData());
    for (const Line &l : lines) {
        if (l.kind == QString::number(cfg.skipA) || l.kind == QString::number(cfg.skipB))
            continue;
        const long kind = atol(l.kind.toLatin1().constData());
        if (kind < 1 || kind > cfg.kinds)
            continue;
        _CDecimal amount = l.amount;
        int col = -1;
        if (kind == cfg.col6A || kind == cfg.col6B) {
            col = 6;
        } else {
            switch (atol(l.taxKb.toLatin1().constData())) {
            case 1:
                col = tmng == 1 ? 0 : (tmng == 2 || tmng == 3) ? 1 : -1;
                break;
            case 2:
                amount -= l.included;
                col = nint1 == 0 ? 2 : 3;
                break;
            case 3:
                col = 4;
                break;
            case 4:
                col = 5;
                break;
            case 5:
                col = 6;
                break;
            default:
                break;
            }
        }
        if (col < 0)
            continue;
        Bucket &b = grids[lineRateCd(l).toInt()][kind - 1][col];
        b.sum += amount;
        b.used = true;
    }

    // Tax type 2: only lines taxed per slip / invoice, or only tax-included
    // lines split off, not both; else 1.
    int a = 0, b = 0, c = 0;
    for (const Grid &g : grids) {
        for (int k = 0; k < cfg.kinds; ++k) {
            a += g[k][0].used + g[k][2].used;
            b += g[k][0].used + g[k][1].used;
            c += g[k][2].used + g[k][3].used;
        }
    }
    const int taxType = (b + c != 0 && a == 0 && ((b != 0) != (c != 0))) ? 2 : 1;
    int rowKind = cfg.taxRowKind, rowTaxKb = 0;
    int reverse = total < _CDecimal(0) && h.akdn != QLatin1String("2") ? 1 : 0;
    if (taxType == 1) {
        for (Grid &g : grids) {
            for (int k = 0; k < cfg.kinds; ++k) {
                for (int col : { 0, 1, 3 }) {
                    g[k][2].sum += g[k][col].sum;
                    g[k][col] = Bucket();
                }
                g[k][2].used = true;
            }
        }
        rowKind = 1;
        rowTaxKb = 2;
        reverse = 0;
    }

    QHash<QString, _CDecimal> taxOf;
    for (const RateTax &t : rateTaxes(r, total))
        taxOf.insert(t.cd, t.tax);
    for (auto it = grids.constBegin(); it != grids.constEnd(); ++it) {
        const QString cd = r.codes.value(it.key(), QString::number(it.key()));
        QString rate;
        if (!proc.GetTaxRate(cd, QString(), err, rate))
            return false;
        if (!insert(head, rowKind, rate, rowTaxKb, QStringLiteral("0"), reverse, taxType,
                roundWhole(taxOf.value(cd)), err))
            return false;
        for (int k = 0; k < cfg.kinds; ++k) {
            for (int col = 0; col < 7; ++col) {
                const Bucket &bucket = it.value()[k][col];
                if (bucket.used
                    && !insert(head, k + 1, rate, kColumnTaxKb[col], roundWhole(bucket.sum), 0, taxType,
                        QStringLiteral("0"), err))
                    return false;
            }
        }
    }
    return true;
}

namespace
{

// Ten-thousandths of an amount: sums and roundings exact on both engines
// (SQLite keeps fractions as binary floating point).
QString units(const QString &x)
{
    return QStringLiteral("cast(round((%1) * 10000) as bigint)").arg(x);
}

_CDecimal fromUnits(const QVariant &v)
{
    const qint64 u = v.toLongLong();
    const quint64 m = u < 0 ? quint64(-(u + 1)) + 1 : quint64(u);
    QString t = QString::number(m / 10000);
    if (m % 10000 != 0)
        t += QLatin1Char('.') + QString::number(m % 10000).rightJustified(4, QLatin1Char('0'));
    return _CDecimal(u < 0 ? QLatin1Char('-') + t : t);
}

// The selection of sales or purchase slips (family 1 / 3) for the second
// fill, their lines summed per detail kind, tax kind and rate class, in slip
// order: slip columns, then the sums of included tax, amount and line tax.
struct SlipSelect {
    QString select, order;
};

SlipSelect slipSelect(bool sales)
{
    const QString P = sales ? QStringLiteral("Urg") : QStringLiteral("Shir");
    SlipSelect s;
    s.select = QStringLiteral(
        "select H.i%1EDPNo, min(H.i%1DnpyDay), min(H.i%1DnpyKb), M.i%1MsKb, min(H.%2), min(H.%3),"
        " min(H.iJshTntshEDPNo), min(H.iTaxRateKbCd), M.iTaxKb, "
        "min(H.mZnkTaxTtl+H.mZkmTaxTtl+H.mChsTaxTtl+H.mSmiktTax),"
        " sum(%4), sum(%5), min(H.iAkdnSht), min(H.iLstUpdU), min(H.dLstUpdDay), M.iTaxRateKbCd, sum(%6),"
        " min(H.i%1DnpyNInt1)"
        " from %1Dnpy as H left outer join %1DnpyMs as M on H.i%1EDPNo = M.i%1EDPNo"
        " left outer join KkoSwkSksRrk as R5 on H.i%1EDPNo = R5.iDnpyEDPNo and R5.iDnpyShbts = %7")
                   .arg(P, sales ? QStringLiteral("iTkskEDPNo") : QStringLiteral("iShirskEDPNo"),
                       sales ? QStringLiteral("iSkyTkskEDPNo") : QStringLiteral("iShharShirskEDPNo"),
                       units(QStringLiteral("M.mZkmTaxYn")), units(QStringLiteral("M.mKngk")),
                       units(QStringLiteral("M.mZnkTaxYn+M.mZkmTaxYn+M.mChsTaxYn")),
                       sales ? QStringLiteral("1") : QStringLiteral("3"));
    s.order = QStringLiteral(" group by H.i%1EDPNo, M.i%1MsKb, M.iTaxKb, M.iTaxRateKbCd"
                             " order by H.i%1EDPNo, M.i%1MsKb, M.iTaxKb, M.iTaxRateKbCd")
                  .arg(P);
    return s;
}

// The first fill of sales or purchase slips. The selected lines are summed
// per slip, detail kind, tax kind and rate class (amounts as
// ten-thousandths) in memory; the work rows are made from those sums and the
// selected slips, read once each, and written in one pass:
//   line rows  one per sum, kinds without a line row left out;
//   tax rows   one per rate class of the slip, the lines' tax of that class,
//              the slip's rest (per-slip / per-invoice rounding) on the
//              slip's own class (else the lowest); a slip of one class has
//              its whole tax total;
//   split tax  per detail kind and class the lines' tax (when not 0), the
//              rest under the lowest detail kind with taxed lines without
//              tax of their own, else one row with the slip's total.
struct SlipSql {
    bool sales;
    QString P; // Urg / Shir
    QString partner; // Tksk / Shirsk
    bool unexportedOnly; // the selection leaves out slips of the history
    int family;
    int taxRowKind, skipA, skipB, listSkipKind;

    SlipSql(bool isSales, bool onlyUnexported)
        : sales(isSales)
        , P(isSales ? QStringLiteral("Urg") : QStringLiteral("Shir"))
        , partner(isSales ? QStringLiteral("Tksk") : QStringLiteral("Shirsk"))
        , unexportedOnly(onlyUnexported)
        , family(isSales ? 1 : 3)
        , taxRowKind(isSales ? 8 : 6)
        , skipA(isSales ? 8 : 6)
        , skipB(isSales ? 9 : 7)
        , listSkipKind(isSales ? 9 : 7)
    {
    }

    // The rate class of a line: its own, else the slip's.
    QString lineRateCd() const
    {
        return QStringLiteral("(case when coalesce(M.iTaxRateKbCd, 0) = 0 then coalesce(H.iTaxRateKbCd, 0)"
                              " else M.iTaxRateKbCd end)");
    }

    // The slips, with their history row where the selection asks for it.
    QString slipFrom() const
    {
        if (!unexportedOnly)
            return P + QStringLiteral("Dnpy as H");
        return QStringLiteral("%1Dnpy as H left outer join KkoSwkSksRrk as R5 on H.i%1EDPNo = R5.iDnpyEDPNo"
                              " and R5.iDnpyShbts = %2")
            .arg(P)
            .arg(family);
    }

    // The selected lines (kind not 0): slip, detail kind, tax kind, rate
    // class, amount, included tax and line tax (read in ten-thousandths:
    // the engine's decimal arithmetic per line would cost more).
    QString lineSelect(const QString &where) const
    {
        return QStringLiteral("select H.i%1EDPNo, M.i%1MsKb, coalesce(M.iTaxKb, 0), %2, %3, %4, %5 from %6"
                              " inner join %1DnpyMs as M on H.i%1EDPNo = M.i%1EDPNo%7 and M.i%1MsKb <> 0")
            .arg(P, lineRateCd(), QStringLiteral("coalesce(M.mKngk, 0)"), QStringLiteral("coalesce(M.mZkmTaxYn, 0)"),
                QStringLiteral("coalesce(M.mZnkTaxYn+M.mZkmTaxYn+M.mChsTaxYn, 0)"), slipFrom(), where);
    }

    // The selected slips, one row each, with what their rows share
    // (SlipHead's columns).
    QString headsSelect(const QString &where) const
    {
        const QString partnerKey
            = QStringLiteral("(case when H.i%1DnpyKb = 1 and coalesce(H.%2, 0) = 0 then H.%3"
                             " else H.%2 end)")
                  .arg(P, sales ? QStringLiteral("iSkyTkskEDPNo") : QStringLiteral("iShharShirskEDPNo"),
                      sales ? QStringLiteral("iTkskEDPNo") : QStringLiteral("iShirskEDPNo"));
        // The tax total is read in ten-thousandths; in the place of the
        // reverse flag the red-slip kind, of which the reader makes the flag.
        const QString total = QStringLiteral("coalesce(H.mZnkTaxTtl+H.mZkmTaxTtl+H.mChsTaxTtl+H.mSmiktTax, 0)");
        return QStringLiteral(
                   "select H.i%1EDPNo, H.i%1DnpyDay, (case H.i%1DnpyKb when 1 then %2 when 2 then %3 else 0 end),"
                   " coalesce(P.i%4Kb1, 0), coalesce(P.i%4Kb2, 0), coalesce(P.i%4Kb3, 0),"
                   " coalesce(H.iTaxRateKbCd, 0), %5,"
                   " coalesce(H.iAkdnSht, 0),"
                   " coalesce(H.iLstUpdU, 0),")
                   .arg(P, sales ? QStringLiteral("2") : QStringLiteral("5"),
                       sales ? QStringLiteral("1") : QStringLiteral("4"), partner, total)
            + QStringLiteral(
                " %1, P.i%2EDPNo, coalesce(H.iJshTntshEDPNo, 0), T.iJshTntshEDPNo,"
                " coalesce(P.c%2Cd, ''), coalesce(P.c%2Nm, ''), coalesce(T.cJshTntshCd, ''), H.dLstUpdDay"
                " from %3 left outer join %2 as P"
                " on P.i%2EDPNo = %1 left outer join Tntsh as T on T.iJshTntshEDPNo = H.iJshTntshEDPNo"
                " and H.iJshTntshEDPNo <> 0%4")
                  .arg(partnerKey, partner, slipFrom(), where);
    }

    qint64 kindOrSlipSign(qint64 kind, bool reversed) const
    {
        return kind == listSkipKind ? (reversed ? 2 : 1) : kind;
    }
};

using SlipHead = L030WorkRows::Slip;

// The sums of a slip's lines per detail kind, tax kind and rate class: the
// line tax, the net amount and the count of taxed lines without tax.
struct LineSum {
    std::array<qint32, 4> key; // slip, detail kind, tax kind, rate class
    qint64 tax, net, zeroTaxed;
};

// Half away from zero to whole units, of ten-thousandths u.
qint64 wholeOf(qint64 u)
{
    return u >= 0 ? (u + 5000) / 10000 : -((5000 - u) / 10000);
}

} // namespace

bool TL030Proc::fillSlipsInEngine(const QString &table, const L030_R1DATA &jkn, bool sales, QString &err)
{
    // Rates of the classes.
    QHash<qint64, qint64> rates;
    QStringList codes;
    if (!selectRows(
            QStringLiteral("select distinct iTaxRateKbCd from Tax order by iTaxRateKbCd"), {},
            [&](const QSqlQuery &q) { codes << dbvalue::toText(q.value(0)); }, err))
        return false;
    for (const QString &cd : codes) {
        QString rate;
        if (!GetTaxRate(cd, QString(), err, rate))
            return false;
        rates.insert(cd.toInt(), rate.toInt());
    }

    const SlipSql s(sales, jkn.iMsytrk == 1);
    const Selection sel = makeWhere(jkn, sales ? "iUrgDnpyDay" : "iShirDnpyDay", s.family);

    // The selected lines, summed in slip order.
    std::vector<LineSum> lines;
    {
        const std::unique_ptr<DbRowStream> stream = DbRowStream::open(m_db, s.lineSelect(sel.where), sel.values, &err);
        if (!stream)
            return false;
        lines.reserve(1 << 16);
        qint64 v[7];
        while (stream->next()) {
            for (int c : { 0, 1, 2, 3 })
                stream->integer(c, &v[c]);
            for (int c : { 4, 5, 6 }) {
                if (!stream->units(c, &v[c])) {
                    err = QStringLiteral("[SQLEXCEPT]%1").arg(QString::fromUtf8(stream->text(c)));
                    return false;
                }
            }
            const qint64 whole = wholeOf(v[4] - v[5]);
            lines.push_back({ { qint32(v[0]), qint32(v[1]), qint32(v[2]), qint32(v[3]) }, v[6],
                v[2] == 2 ? whole * 10000 : v[4], v[6] == 0 && (v[2] == 1 || v[2] == 2) ? 1 : 0 });
        }
        if (!stream->error().isEmpty()) {
            err = stream->error();
            return false;
        }
    }
    // The engines mostly give them in slip order already: then only each
    // slip's lines are put in order.
    const auto byKey = [](const LineSum &a, const LineSum &b) { return a.key < b.key; };
    if (std::is_sorted(lines.begin(), lines.end(), [](const LineSum &a, const LineSum &b) { return a.key[0] < b.key[0]; })) {
        for (auto first = lines.begin(); first != lines.end();) {
            auto last = std::find_if(first, lines.end(), [&](const LineSum &g) { return g.key[0] != first->key[0]; });
            std::sort(first, last, byKey);
            first = last;
        }
    } else {
        std::sort(lines.begin(), lines.end(), byKey);
    }
    std::vector<LineSum> sums;
    for (size_t i = 0; i < lines.size();) {
        LineSum g = lines[i];
        size_t j = i + 1;
        for (; j < lines.size() && lines[j].key == g.key; ++j) {
            g.tax += lines[j].tax;
            g.net += lines[j].net;
            g.zeroTaxed += lines[j].zeroTaxed;
        }
        sums.push_back(g);
        i = j;
    }
    lines = {};

    // The selected slips.
    std::vector<SlipHead> heads;
    {
        size_t slips = 0;
        for (size_t i = 0; i < sums.size(); ++i)
            slips += i == 0 || sums[i].key[0] != sums[i - 1].key[0] ? 1 : 0;
        heads.reserve(slips + 16);
    }
    {
        const std::unique_ptr<DbRowStream> stream = DbRowStream::open(m_db, s.headsSelect(sel.where), sel.values, &err);
        if (!stream)
            return false;
        while (stream->next()) {
            SlipHead h;
            for (int c = 0; c < SlipHead::Numbers; ++c) {
                if (c != SlipHead::T)
                    h.null[size_t(c)] = !stream->integer(c, &h.n[size_t(c)]);
            }
            if (!stream->units(SlipHead::T, &h.n[SlipHead::T])) {
                err = QStringLiteral("[SQLEXCEPT]%1").arg(QString::fromUtf8(stream->text(SlipHead::T)));
                return false;
            }
            // Reversed: a negative tax total on a slip that is not a red slip (2).
            h.n[SlipHead::V] = h.n[SlipHead::T] < 0 && h.n[SlipHead::V] != 2 ? 1 : 0;
            // Slips of one partner, staff or time share the text of the
            // slip before.
            const SlipHead *before = heads.empty() ? nullptr : &heads.back();
            auto textOf = [&](int c, QByteArray SlipHead::*member) {
                const QByteArrayView t = stream->text(SlipHead::Numbers + c);
                if (before && !t.isNull() && (before->*member) == t && !(before->*member).isNull())
                    h.*member = before->*member;
                else
                    h.*member = t.toByteArray();
                return t.isNull();
            };
            textOf(0, &SlipHead::partnerCd);
            textOf(1, &SlipHead::partnerNm);
            textOf(2, &SlipHead::staffCd);
            h.updatedNull = textOf(3, &SlipHead::updated);
            heads.push_back(std::move(h));
        }
        if (!stream->error().isEmpty()) {
            err = stream->error();
            return false;
        }
    }
    // In slip order (sorted here: the engine would sort whole rows).
    const auto bySlip = [](const SlipHead &a, const SlipHead &b) { return a.n[SlipHead::E] < b.n[SlipHead::E]; };
    if (!std::is_sorted(heads.begin(), heads.end(), bySlip))
        std::sort(heads.begin(), heads.end(), bySlip);

    // The first slip whose partner, staff or a rate class cannot be found
    // ends the fill with the look-up's error.
    qint64 badLine = -1;
    for (const LineSum &g : sums) {
        if (!rates.contains(g.key[3]) && (badLine < 0 || g.key[0] < badLine))
            badLine = g.key[0];
    }
    for (const SlipHead &h : heads) {
        using H = SlipHead;
        const bool bad = h.null[H::PK] || h.n[H::PK] == 0 || h.null[H::PE] || (h.n[H::SK] != 0 && h.null[H::TE])
            || !rates.contains(h.n[H::HC]) || h.n[H::E] == badLine;
        if (!bad)
            continue;
        const QString edp = QString::number(h.n[H::E]);
        Partner p;
        QString staff, rate;
        if (!lookupSlipHead(sales, h.null[H::PK] ? QString() : QString::number(h.n[H::PK]),
                QString::number(h.n[H::SK]), p, staff, err)
            || !GetTaxRate(QString::number(h.n[H::HC]), QString(), err, rate))
            return false;
        std::vector<qint64> lineCodes;
        for (const LineSum &g : sums) {
            if (g.key[0] == h.n[H::E] && std::find(lineCodes.begin(), lineCodes.end(), g.key[3]) == lineCodes.end())
                lineCodes.push_back(g.key[3]);
        }
        std::sort(lineCodes.begin(), lineCodes.end());
        for (const qint64 cd : lineCodes) {
            if (!GetTaxRate(QString::number(cd), QString(), err, rate))
                return false;
        }
        err = QStringLiteral("[INTERNAL]");
        return false;
    }

    // The work rows, slip by slip: in memory for a run, else into the table.
    std::unique_ptr<DbRowWriter> writer;
    size_t firstSlip = 0;
    if (m_workRowsInMemory) {
        if (!m_workRows)
            m_workRows = std::make_unique<L030WorkRows>();
        firstSlip = m_workRows->slips.size();
        // About two rows a sum (a line row, a tax row per class).
        m_workRows->rows.reserve(m_workRows->rows.size() + sums.size() + heads.size());
    } else {
        QStringList columns;
        for (const auto &c : kDnpyColumns)
            columns << QLatin1String(c[0]);
        writer = DbRowWriter::open(m_db, table, columns, &err);
        if (!writer)
            return false;
    }
    const int split = sales ? jkn.iUrgNyknTaxSht : jkn.iShirShhriTaxSht;
    size_t at = 0; // the first sum of the slip
    for (size_t slip = 0; slip < heads.size(); ++slip) {
        const SlipHead &h = heads[slip];
        using H = SlipHead;
        while (at < sums.size() && sums[at].key[0] < h.n[H::E])
            ++at;
        size_t end = at;
        while (end < sums.size() && sums[end].key[0] == h.n[H::E])
            ++end;
        // The slip's rows share everything but kind, rate, tax kind, amount, reverse flag and tax.
        auto add = [&](qint64 kind, qint64 rateCd, qint64 taxKb, qint64 amountUnits, qint64 reverse, qint64 taxUnits) {
            if (!writer) {
                m_workRows->rows.push_back({ int(firstSlip + slip), kind, rates.value(rateCd), taxKb, amountUnits,
                    reverse, taxUnits });
                return true;
            }
            DbRowWriter::Value v[18];
            // Whole amounts as integers, others as their decimal text.
            const QByteArray fraction
                = amountUnits % 10000 == 0 ? QByteArray() : dbvalue::unitsText(amountUnits).toLatin1();
            v[0].number = h.n[H::E];
            v[1].number = h.n[H::D];
            v[2].number = h.n[H::W];
            v[3].number = kind;
            v[4].text = QByteArrayView(h.partnerCd.isNull() ? "" : h.partnerCd.constData(), h.partnerCd.size());
            v[5].text = QByteArrayView(h.partnerNm.isNull() ? "" : h.partnerNm.constData(), h.partnerNm.size());
            v[6].number = h.n[H::K1];
            v[7].number = h.n[H::K2];
            v[8].number = h.n[H::K3];
            v[9].text = QByteArrayView(h.staffCd.isNull() ? "" : h.staffCd.constData(), h.staffCd.size());
            v[10].number = rates.value(rateCd);
            v[11].number = taxKb;
            v[12].number = amountUnits / 10000;
            if (!fraction.isNull())
                v[12].text = fraction;
            v[13].number = reverse;
            v[14].number = h.n[H::U];
            v[15].text = QByteArrayView(h.updated.constData(), h.updated.size());
            v[15].null = h.updatedNull;
            v[16].number = 0;
            v[17].number = taxUnits / 10000;
            if (!writer->add(v)) {
                err = writer->error();
                return false;
            }
            return true;
        };
        // Line rows.
        for (size_t i = at; i < end; ++i) {
            const LineSum &g = sums[i];
            if (g.key[1] != s.skipA && g.key[1] != s.skipB && !add(g.key[1], g.key[3], g.key[2], g.net, 0, 0))
                return false;
        }
        // The slip's classes in order, the lines' tax of each; the rest goes to
        // the slip's own class when its lines have it, else to the lowest.
        std::vector<std::pair<qint64, qint64>> byClass;
        qint64 lineTax = 0;
        bool ownClass = false;
        for (size_t i = at; i < end; ++i) {
            const LineSum &g = sums[i];
            auto it = std::find_if(byClass.begin(), byClass.end(), [&](const auto &c) { return c.first == g.key[3]; });
            if (it == byClass.end())
                byClass.push_back({ g.key[3], g.tax });
            else
                it->second += g.tax;
            lineTax += g.tax;
            ownClass = ownClass || h.n[H::HC] == g.key[3];
        }
        std::sort(byClass.begin(), byClass.end());
        const qint64 total = h.n[H::T];
        const bool reversed = h.n[H::V] == 1;
        const qint64 restCd = byClass.empty() ? 0 : ownClass ? h.n[H::HC] : byClass.front().first;
        if (split == 0) {
            if (byClass.empty()) {
                if (!add(s.taxRowKind, h.n[H::HC], 0, 0, h.n[H::V], wholeOf(total) * 10000))
                    return false;
            }
            for (const auto &[cd, tax] : byClass) {
                const qint64 t = byClass.size() <= 1 ? total : tax + (cd == restCd ? total - lineTax : 0);
                if (!add(s.taxRowKind, cd, 0, 0, h.n[H::V], wholeOf(t) * 10000))
                    return false;
            }
            continue;
        }
        // Split by detail kind: the lines' tax per detail kind and class.
        std::vector<std::array<qint64, 3>> byKind; // kind, class, tax
        qint64 restKind = -1;
        for (size_t i = at; i < end; ++i) {
            const LineSum &g = sums[i];
            if (!byKind.empty() && byKind.back()[0] == g.key[1] && byKind.back()[1] == g.key[3]) {
                byKind.back()[2] += g.tax;
            } else {
                auto it = std::find_if(byKind.begin(), byKind.end(),
                    [&](const auto &k) { return k[0] == g.key[1] && k[1] == g.key[3]; });
                if (it == byKind.end())
                    byKind.push_back({ g.key[1], g.key[3], g.tax });
                else
                    (*it)[2] += g.tax;
            }
            if (g.zeroTaxed > 0 && (restKind < 0 || g.key[1] < restKind))
                restKind = g.key[1];
        }
        bool any = false;
        for (const auto &k : byKind) {
            if (k[2] == 0)
                continue;
            any = true;
            if (!add(s.kindOrSlipSign(k[0], reversed), k[1], 2, 0, 0, wholeOf(k[2]) * 10000))
                return false;
        }
        // The rest of the slip's tax.
        if (restKind >= 0) {
            if (!add(s.kindOrSlipSign(restKind, reversed), restCd, 2, 0, 0, wholeOf(total - lineTax) * 10000))
                return false;
        } else if (!any) {
            // Neither: one row with the slip's total.
            if (!add(reversed ? 2 : 1, h.n[H::HC], 2, 0, 0, wholeOf(total) * 10000))
                return false;
        }
    }
    if (!writer) {
        if (m_workRows->slips.empty())
            m_workRows->slips.swap(heads);
        else
            std::move(heads.begin(), heads.end(), std::back_inserter(m_workRows->slips));
        return true;
    }
    if (!writer->finish()) {
        err = writer->error();
        return false;
    }
    return true;
}

bool TL030Proc::fillSlips(const QString &table, const L030_R1DATA &jkn, bool sales, bool second, QString &err)
{
    if (!second)
        return fillSlipsInEngine(table, jkn, sales, err);
    const SlipSelect f = slipSelect(sales);
    QSqlQuery q(m_db);
    if (!openSelection(q, jkn, sales ? "iUrgDnpyDay" : "iShirDnpyDay", sales ? 1 : 3, f.select, f.order, err))
        return false;
    const SlipTaxFill::Config cfg = sales ? SlipTaxFill::Config { true, 8, 8, 9, 7, 5, 6 }
                                          : SlipTaxFill::Config { false, 6, 6, 7, 5, 0, 0 };
    SlipTaxFill fill { *this, table, cfg, {}, {} };
    while (q.next()) {
        const QString edp = rowText(q, 0);
        if (edp != fill.h.edp) {
            if (!fill.h.edp.isEmpty() && !fill.flush(err))
                return false;
            fill.h = { edp, rowText(q, 1), rowText(q, 2), rowText(q, 4), rowText(q, 5), rowText(q, 6),
                rowText(q, 7), rowText(q, 9), rowText(q, 12), rowText(q, 13), rowText(q, 17), q.value(14) };
        }
        fill.lines.append({ rowText(q, 3), rowText(q, 8), rowText(q, 15), fromUnits(q.value(11)),
            fromUnits(q.value(10)), fromUnits(q.value(16)) });
    }
    if (!endOfRows(q, err))
        return false;
    return fill.h.edp.isEmpty() || fill.flush(err);
}

bool TL030Proc::MakeUrgTmpData(const QString &table, const L030_R1DATA &jkn, QString &err)
{
    return fillSlips(table, jkn, true, false, err);
}

bool TL030Proc::MakeUrgTmpData2(const QString &table, const L030_R1DATA &jkn, QString &err)
{
    return fillSlips(table, jkn, true, true, err);
}

bool TL030Proc::MakeShirTmpData(const QString &table, const L030_R1DATA &jkn, QString &err)
{
    return fillSlips(table, jkn, false, false, err);
}

bool TL030Proc::MakeShirTmpData2(const QString &table, const L030_R1DATA &jkn, QString &err)
{
    return fillSlips(table, jkn, false, true, err);
}

bool TL030Proc::openSelection(QSqlQuery &q, const L030_R1DATA &jkn, const char *dayColumn, int family,
    const QString &select, const QString &order, QString &err)
{
    const Selection s = makeWhere(jkn, dayColumn, family);
    dbquery::readForward(q);
    q.prepare(select + s.where + order);
    for (const QVariant &v : s.values)
        q.addBindValue(v);
    return exec(q, err);
}
bool TL030Proc::lookupSlipHead(bool customer, const QString &partnerKey, const QString &staffKey, Partner &p,
    QString &staff, QString &err)
{
    if (!lookupPartner(customer, partnerKey, p, err)) {
        if (err == kReadEofCode)
            err = customer ? QStringLiteral("ERR_TKSK_INFO") : QStringLiteral("ERR_SHIRSK_INFO");
        return false;
    }
    if (!lookupStaff(staffKey, staff, err)) {
        if (err == kReadEofCode)
            err = QStringLiteral("ERR_TNTSH_INFO");
        return false;
    }
    return true;
}

bool TL030Proc::MakeNyknTmpData(const QString &table, const L030_R1DATA &jkn, QString &err)
{
    return fillMoneySlips(table, jkn, true, err);
}

bool TL030Proc::MakeShharTmpData(const QString &table, const L030_R1DATA &jkn, QString &err)
{
    return fillMoneySlips(table, jkn, false, err);
}

// Deposits (slip kind 3) and payments (6): one work row per line; a
// payment's transfer fee borne by the company (fee flag 1) is a row of
// detail kind 9 before its lines.
bool TL030Proc::fillMoneySlips(const QString &table, const L030_R1DATA &jkn, bool deposit, QString &err)
{
    const QString P = deposit ? QStringLiteral("Nykn") : QStringLiteral("Shhar");
    const QString select
        = QStringLiteral(
            "select H.i%1EDPNo, H.i%1DnpyDay, M.i%1MsKb, H.%2, H.iJshTntshEDPNo, M.mKngk, H.iLstUpdU,"
            " H.dLstUpdDay, %3 from %1Dnpy as H left outer join %1DnpyMs as M on H.i%1EDPNo = M.i%1EDPNo"
            " left outer join KkoSwkSksRrk as R5 on H.i%1EDPNo = R5.iDnpyEDPNo and R5.iDnpyShbts = %4")
              .arg(P, deposit ? QStringLiteral("iTkskEDPNo") : QStringLiteral("iShirskEDPNo"),
                  deposit ? QStringLiteral("0, 0") : QStringLiteral("H.mBankFrkmTsry, H.iFrkmTsryFtn"),
                  deposit ? QStringLiteral("2") : QStringLiteral("4"));
    QSqlQuery q(m_db);
    if (!openSelection(q, jkn, deposit ? "iNyknDnpyDay" : "iShharDnpyDay", deposit ? 2 : 4, select,
            QStringLiteral(" order by H.i%1EDPNo, H.i%1DnpyDay, M.i%1MsNo").arg(P), err))
        return false;
    const int swk = deposit ? 3 : 6;
    QString prev;
    Partner p;
    QString staff;
    while (q.next()) {
        const QString edp = rowText(q, 0);
        auto row = [&](const QVariant &kind, const QString &amount) {
            const QVariantList v
                = { edp, rowText(q, 1), swk, kind, p.code, p.name, orZero(p.kb1), orZero(p.kb2),
                      orZero(p.kb3), staff, 0, 0, amount, 0, orZero(rowText(q, 6)), q.value(7), 0, 0 };
            return insertDnpyRow(table, v, err);
        };
        if (edp != prev) {
            prev = edp;
            if (!lookupSlipHead(deposit, rowText(q, 3), rowText(q, 4), p, staff, err))
                return false;
            if (rowText(q, 9) == QLatin1String("1") && !isZero(rowText(q, 8)) && !row(9, rowText(q, 8)))
                return false;
        }
        if (isZero(rowText(q, 2)))
            continue; // no line, or an unused line
        if (!row(rowText(q, 2), orZero(rowText(q, 5))))
            return false;
    }
    return endOfRows(q, err);
}

bool TL030Proc::endOfRows(const QSqlQuery &q, QString &err)
{
    if (q.lastError().isValid()) {
        err = dberror::sqlExcept(q);
        return false;
    }
    return true;
}

int TL030Proc::ReadTaxHskCd()
{
    const auto v = scalarText(QStringLiteral("select iTaxHskCd from JshInfo where iJshInfoCd = 1"), {});
    return v ? v->toInt() : 0;
}

bool TL030Proc::ChkTaxRate(int taxRateKbCd, const QString &table, QString &err)
{
    QString rate;
    if (!GetTaxRate(QString::number(taxRateKbCd), QString(), err, rate))
        return true; // a check that cannot be made stops the run
    const auto n
        = scalarText(QStringLiteral("select count(*) from %1 where iTaxRate > ?").arg(table), { rate });
    if (!n) {
        err = QStringLiteral("[SQLEXCEPT]");
        return true;
    }
    if (*n != QLatin1String("0"))
        return true;
    const qint64 limit = rate.toLongLong();
    return m_workRows
        && std::any_of(m_workRows->rows.begin(), m_workRows->rows.end(),
            [limit](const L030WorkRows::Row &r) { return r.rate > limit; });
}

// ---------------------------------------------------------------------------
// Journal rows

// The journal rows are made from one plain reading of the slip work table;
// the settings they look up (patterns, account and department
// correspondences, accounts, classes) are few and read into memory first.
// A row whose account is missing, or whose partner name holds a double
// quote, is reported to the caller, one per call.

namespace
{

// The settings of journal generation, by key.
struct JournalSettings {
    struct Pattern {
        qint64 drKmk, drHjy, crKmk, crHjy, bmnSht;
    };
    struct Account {
        qint64 kmk, hjy;
    };
    struct TaxCodes {
        qint64 debit, credit;
    };
    QHash<qint64, Pattern> patterns; // by slip kind and detail kind
    std::map<qint64, QHash<QByteArray, Account>> accounts; // by kind, then partner code
    std::map<qint64, QHash<QByteArray, qint64>> departments; // by side, then source code
    QHash<qint64, TaxCodes> taxCodes; // by account and sub-account
    QHash<qint64, QByteArray> classes; // class codes by their number

    static qint64 pair(qint64 a, qint64 b) { return (a << 32) ^ (b & 0xffffffff); }

    template <typename T>
    static const T *find(const std::map<qint64, QHash<QByteArray, T>> &m, qint64 kind, QByteArrayView code)
    {
        const auto byKind = m.find(kind);
        if (byKind == m.end())
            return nullptr;
        // A view on the row's bytes: no copy for the look-up.
        const auto it = byKind->second.constFind(QByteArray::fromRawData(code.data(), code.size()));
        return it == byKind->second.constEnd() ? nullptr : &*it;
    }
};

// Tax code of a side from the account's code x (0 without one): adjusted by
// slip kind, detail kind and the row's tax kind.
qint64 sideTaxCode(qint64 x, qint64 sybt, qint64 ms, qint64 taxKb)
{
    const bool sales = sybt == 1 || sybt == 2, purchases = sybt == 4 || sybt == 5;
    if (x == 0 || (sales && (ms == 5 || ms == 6)))
        return 0;
    if (sales && ((ms >= 1 && ms <= 4) || ms == 7)) {
        if (taxKb == 3)
            return 13;
        if (taxKb == 4)
            return 14;
        if (taxKb == 5)
            return 0;
    }
    if (purchases && ms >= 1 && ms <= 5) {
        if (taxKb == 3 || taxKb == 4)
            return 24;
        if (taxKb == 5)
            return 0;
    }
    return x;
}

// Tax computation class of a side with tax code c: 3 without a code or for
// untaxed rows; a slip of a second-variant fill by its tax type; else by the
// side's split setting.
qint64 sideTaxClass(qint64 c, qint64 sybt, qint64 taxKb, qint64 tokurei, const L030_R1DATA &jkn, int taxMethod)
{
    const bool sales = sybt == 1 || sybt == 2, purchases = sybt == 4 || sybt == 5;
    if (c == 0 || (taxKb != 1 && taxKb != 2))
        return 3;
    if ((taxMethod / 1000 != 0 && sales) || ((taxMethod % 100) / 10 != 0 && purchases))
        return tokurei == 1 ? 3 : 2;
    if (sales)
        return jkn.iUrgNyknTaxSht != 0 ? 3 : 2;
    if (purchases)
        return jkn.iShirShhriTaxSht != 0 ? 3 : 2;
    return 2;
}

// Remark by slip kind and detail kind (UTF-8).
QByteArrayView remarkBytes(qint64 sybt, qint64 ms)
{
    if (ms < 1 || ms > 9 || sybt < 1 || sybt > 6)
        return QByteArrayView("");
    const int col = sybt <= 2 ? 0 : sybt == 3 ? 1 : sybt <= 5 ? 2 : 3;
    return QByteArrayView(kRemarks[ms - 1][col]);
}

} // namespace

bool TL030Proc::CreateSwkTmpTbl(const QString &dnpyTable, int &count, QString &err)
{
    if (!analyzeWorkTable(dnpyTable, err))
        return false;
    const auto n = scalarText(QStringLiteral("select count(*) from %1").arg(dnpyTable), {});
    count = (n ? n->toInt() : 0) + (m_workRows ? int(m_workRows->rows.size()) : 0);
    m_swkCount = count;
    m_insert.reset();
    m_insertTable.clear();
    m_journal.reset();
    m_swkSource = dnpyTable;
    m_passedOver.clear();
    return true;
}

void TL030Proc::CloseSwkSrc()
{
    m_swkSource.clear();
}

bool TL030Proc::MakeSwkTmpData(const L030_R1DATA &jkn, ErrDetails &details, QString &err)
{
    return makeSwkRows(jkn, 0, details, err);
}

bool TL030Proc::MakeSwkTmpData2(const L030_R1DATA &jkn, qint16 taxMethod, ErrDetails &details, QString &err)
{
    return makeSwkRows(jkn, taxMethod, details, err);
}

bool TL030Proc::makeSwkRows(const L030_R1DATA &jkn, int taxMethod, ErrDetails &details, QString &err)
{
    if (m_swkSource.isEmpty()) {
        err = QStringLiteral("[INTERNAL]");
        return false;
    }
    if (!m_journal && !readJournalRows(jkn, taxMethod, err))
        return false;
    // The rows to report, in the source's order (slip kind, detail kind,
    // slip, date): a name with a double quote ends the run; the first row of
    // a slip and detail kind without an account is reported, its other rows
    // pass with it.
    const L030JournalRows &rows = *m_journal;
    while (m_reportAt < m_reports.size()) {
        const int i = m_reports[m_reportAt++];
        const QString edp = rows.text(i, 0), kindText = rows.text(i, 3), name = rows.text(i, 19);
        if (name.contains(QLatin1Char('"'))) {
            details = { rows.text(i, 1), name, QString(), QString(), QString() };
            err = QStringLiteral("L030E_INVALID_NAME");
            return false;
        }
        const QString group = edp + QLatin1Char('/') + kindText + QLatin1Char('/') + rows.text(i, 4);
        if (group == m_passedOver)
            continue;
        m_passedOver = group;
        const int kind = kindText.toInt();
        const bool sales = kind <= 3, debit = rows.integer(i, 5) == 0;
        const bool perKind = debit ? kind == 3 : kind == 6;
        details = { edp, kindText,
            perKind ? (debit ? QStringLiteral("入金タブで得意先・明細区分別に科目")
                             : QStringLiteral("支払タブで仕入先・明細区分別に科目"))
                    : (sales ? QStringLiteral("売掛金科目") : QStringLiteral("買掛金科目")),
            sales ? QStringLiteral("得意先") : QStringLiteral("仕入先"), name };
        err = QStringLiteral("L030N_KAMOKU_UNMATCH");
        return false;
    }
    m_swkSource.clear();
    err = kReadEofCode;
    return false;
}

bool TL030Proc::readJournalRows(const L030_R1DATA &jkn, int taxMethod, QString &err)
{
    JournalSettings set;
    auto integer = [](const QSqlQuery &q, int i) { return q.value(i).toLongLong(); };
    auto bytes = [](const QSqlQuery &q, int i) { return q.value(i).toString().toUtf8(); };
    if (!selectRows(QStringLiteral("select iSwkSybt, iMsKbn, iDRKmkCd, iDRHjyKmkCd, iCRKmkCd, iCRHjyKmkCd,"
                                   " iBmnSht from SwkStt where iJknCd = 1"),
            {},
            [&](const QSqlQuery &q) {
                set.patterns.insert(JournalSettings::pair(integer(q, 0), integer(q, 1)),
                    { integer(q, 2), integer(q, 3), integer(q, 4), integer(q, 5), integer(q, 6) });
            },
            err)
        || !selectRows(QStringLiteral("select iUrgShirKbn, cCd, iKmkCd, iHjyKmkCd from KmkTaio where iJknCd = 1"), {},
            [&](const QSqlQuery &q) {
                set.accounts[integer(q, 0)].insert(bytes(q, 1), { integer(q, 2), integer(q, 3) });
            },
            err)
        || !selectRows(QStringLiteral("select iUrgShirKbn, cCd, iBmnCd from BmnTaio where iJknCd = 1"), {},
            [&](const QSqlQuery &q) { set.departments[integer(q, 0)].insert(bytes(q, 1), integer(q, 2)); }, err)
        || !selectRows(QStringLiteral("select iKmkCd, iHjKmkCd, iKrktTaxCd, iKshktTaxCd from KKmk"), {},
            [&](const QSqlQuery &q) {
                set.taxCodes.insert(
                    JournalSettings::pair(integer(q, 0), integer(q, 1)), { integer(q, 2), integer(q, 3) });
            },
            err))
        return false;
    // Department source of a side by its method: 1 the staff code, 2-4 the
    // code of the partner's classification 1-3, otherwise none.
    const int urgMethod = jkn.iUrgNyknBmnSht, shirMethod = jkn.iShirShhriBmnSht;
    auto byClass = [](int method) { return method >= 2 && method <= 4; };
    if ((byClass(urgMethod) || byClass(shirMethod))
        && !selectRows(QStringLiteral("select iMstKbnEDPNo, cMstKbnCd from MstKbn"), {},
            [&](const QSqlQuery &q) { set.classes.insert(integer(q, 0), bytes(q, 1)); }, err))
        return false;

    const int fmt = jkn.iSytrykKsk;
    const bool keeps10000 = fmt == 1 || fmt == 2 || fmt == 5 || fmt == 7 || fmt == 9 || fmt == 11;
    const bool drops10000 = fmt >= 3 && !keeps10000;
    const bool dayOfPeriodEnd = jkn.iSykHh == 2 || jkn.iSykHh == 3;

    std::array<L030JournalRows::Kind, L030JournalRows::kColumns> kinds;
    for (int c = 0; c < L030JournalRows::kColumns; ++c) {
        const QLatin1StringView type(kSwkColumns[c][1]);
        kinds[size_t(c)] = type.startsWith(QLatin1StringView("[money]")) ? L030JournalRows::Kind::Money
            : type.startsWith(QLatin1StringView("[datetime]"))          ? L030JournalRows::Kind::DateTime
            : type.contains(QLatin1StringView("char]"))                 ? L030JournalRows::Kind::Text
                                                                        : L030JournalRows::Kind::Int;
    }
    auto rows = std::make_unique<L030JournalRows>(kinds);
    rows->reserve(m_swkCount);
    enum { E, Day, Sybt, Ms, Cd, Nm, Kb1, Kb2, Kb3, Staff, Rate, TaxKb, Kngk, Gyk, User, Upd, Tokurei, Zei };
    L030JournalRows::Cell out[L030JournalRows::kColumns];
    // One row of the slip work table (numbers and amounts in v, the texts
    // given) into a journal row.
    auto addRow = [&](const std::array<qint64, 18> &v, QByteArrayView cd, QByteArrayView nm, QByteArrayView staff,
                      QByteArrayView updated) {
        const qint64 sybt = v[Sybt], ms = v[Ms], gyk = v[Gyk];
        const bool salesSide = sybt <= 3, reversed = gyk == 1;

        // Accounts of a side: the pattern's (the other side's on a reversed
        // row), else the correspondence per partner and detail kind (the
        // deposit debit, the payment credit) or per partner.
        const auto pattern = set.patterns.constFind(JournalSettings::pair(sybt, ms));
        const bool hasPattern = pattern != set.patterns.constEnd();
        const JournalSettings::Account *perPartner
            = JournalSettings::find(set.accounts, salesSide ? 1 : 2, cd);
        const JournalSettings::Account *perKind
            = JournalSettings::find(set.accounts, ms + (salesSide ? 10 : 30), cd);
        auto side = [&](bool debit) {
            JournalSettings::Account a { 0, 0 };
            if (hasPattern) {
                const bool drColumns = debit != reversed;
                a = drColumns ? JournalSettings::Account { pattern->drKmk, pattern->drHjy }
                              : JournalSettings::Account { pattern->crKmk, pattern->crHjy };
            }
            if (a.kmk != 0)
                return a;
            const JournalSettings::Account *c = sybt == (debit ? 3 : 6) ? perKind : perPartner;
            return c ? *c : JournalSettings::Account { 0, 0 };
        };
        const JournalSettings::Account dr = side(true), cr = side(false);

        // Department: by the pattern's setting, from the side's source code.
        const qint64 bmnSht = hasPattern ? pattern->bmnSht : 0;
        qint64 dept = 0;
        if (bmnSht == 1 || bmnSht == 2 || bmnSht == 3) {
            const int method = salesSide ? urgMethod : shirMethod;
            QByteArrayView source("");
            if (method == 1) {
                source = staff;
            } else if (byClass(method)) {
                const auto it = set.classes.constFind(v[size_t(Kb1 + method - 2)]);
                if (it != set.classes.constEnd())
                    source = *it;
            }
            // (Blanks only: as the engines' trim() sees it.)
            if (std::all_of(source.begin(), source.end(), [](char c) { return c == ' '; })) {
                dept = keeps10000 ? 10000 : 0;
            } else {
                const qint64 *b = JournalSettings::find(set.departments, salesSide ? 1 : 2, source);
                dept = b ? *b : 0;
                if (drops10000 && dept == 10000)
                    dept = 0;
            }
        }
        auto sideDept = [&](bool debit) {
            const qint64 own = debit != reversed ? 1 : 2;
            return bmnSht == own || bmnSht == 3 ? dept : 0;
        };
        auto taxCodes = [&](const JournalSettings::Account &a) {
            const auto it = set.taxCodes.constFind(JournalSettings::pair(a.kmk, a.hjy));
            return it == set.taxCodes.constEnd() ? JournalSettings::TaxCodes { 0, 0 } : *it;
        };
        const qint64 drTax = sideTaxCode(taxCodes(dr).debit, sybt, ms, v[TaxKb]);
        const qint64 crTax = sideTaxCode(taxCodes(cr).credit, sybt, ms, v[TaxKb]);
        const qint64 value = v[Zei] != 0 ? v[Zei] : v[Kngk];
        const bool negative = reversed || ((sybt == 1 || sybt == 2 || sybt == 4 || sybt == 5) && ms >= 2 && ms <= 4);
        const qint64 signedValue = negative ? -value : value;

        auto number = [&](int column, qint64 n) { out[column] = { n, {}, false }; };
        auto text = [&](int column, QByteArrayView t) { out[column] = { 0, t, t.isNull() }; };
        number(0, v[E]);
        text(1, cd);
        number(2, dayOfPeriodEnd ? jkn.iSykKknSry : v[Day]);
        number(3, sybt);
        number(4, ms);
        // The debit side's six columns from 5, the credit side's from 11.
        for (const bool debit : { true, false }) {
            const int at = debit ? 5 : 11;
            const JournalSettings::Account &a = debit ? dr : cr;
            const qint64 tax = debit ? drTax : crTax;
            number(at, a.kmk);
            number(at + 1, a.hjy);
            number(at + 2, sideDept(debit));
            number(at + 3, tax);
            number(at + 4, sideTaxClass(tax, sybt, v[TaxKb], v[Tokurei], jkn, taxMethod));
            number(at + 5, v[Rate]);
        }
        number(17, v[Zei] != 0 ? 0 : signedValue);
        text(18, remarkBytes(sybt, ms));
        text(19, nm);
        number(20, v[User]);
        text(21, updated);
        number(22, v[Zei] != 0 ? signedValue : 0);
        rows->add(out);
    };
    // The rows held in memory, then those of the table.
    auto view = [](const QByteArray &b) { return QByteArrayView(b.isNull() ? "" : b.constData(), b.size()); };
    if (m_workRows) {
        std::array<qint64, 18> v {};
        for (const L030WorkRows::Row &r : m_workRows->rows) {
            const L030WorkRows::Slip &h = m_workRows->slips[size_t(r.slip)];
            using H = L030WorkRows::Slip;
            v = { h.n[H::E], h.n[H::D], h.n[H::W], r.kind, 0, 0, h.n[H::K1], h.n[H::K2], h.n[H::K3], 0, r.rate,
                r.taxKb, r.amount, r.reverse, h.n[H::U], 0, 0, r.tax };
            addRow(v, view(h.partnerCd), view(h.partnerNm), view(h.staffCd),
                h.updatedNull ? QByteArrayView() : view(h.updated));
        }
    }
    const std::unique_ptr<DbRowStream> stream = DbRowStream::open(
        m_db, QStringLiteral("select %1 from %2").arg(columnList(kDnpyColumns, 18), m_swkSource), {}, &err);
    if (!stream)
        return false;
    std::array<qint64, 18> v {};
    while (stream->next()) {
        for (int c : { E, Day, Sybt, Ms, Kb1, Kb2, Kb3, Rate, TaxKb, Gyk, User, Tokurei })
            stream->integer(c, &v[size_t(c)]);
        for (int c : { Kngk, Zei }) {
            if (!stream->units(c, &v[size_t(c)])) {
                err = QStringLiteral("[SQLEXCEPT]%1: %2")
                          .arg(QLatin1StringView(kDnpyColumns[c][0]), QString::fromUtf8(stream->text(c)));
                return false;
            }
        }
        addRow(v, stream->text(Cd), stream->text(Nm), stream->text(Staff), stream->text(Upd));
    }
    if (!stream->error().isEmpty()) {
        err = stream->error();
        return false;
    }
    // A row without an account on a side is left out of the journal; it and
    // a partner name with a double quote are reported in the source's order.
    m_reports.clear();
    for (int i = 0; i < rows->size(); ++i) {
        const bool noAccount = rows->integer(i, 5) == 0 || rows->integer(i, 11) == 0;
        if (noAccount)
            rows->leaveOut(i);
        if (noAccount || rows->bytes(i, 19).contains('"'))
            m_reports.push_back(i);
    }
    std::stable_sort(m_reports.begin(), m_reports.end(), [&rows](int a, int b) {
        for (int c : { 3, 4, 0, 2 }) {
            if (rows->integer(a, c) != rows->integer(b, c))
                return rows->integer(a, c) < rows->integer(b, c);
        }
        return false;
    });
    m_reportAt = 0;
    m_journal = std::move(rows);
    return true;
}

// ---------------------------------------------------------------------------
// Summary and history

bool TL030Proc::OpenSwkSum(int mode, QString &err)
{
    if (!m_journal) {
        err = QStringLiteral("[INTERNAL]");
        return false;
    }
    // Columns by their place among the journal columns.
    enum { E = 0, Cd = 1, Sybt = 3, Ms = 4, DrRate = 10, CrRate = 16 };
    const std::vector<int> L = { 5, 6, 7, 8, 9, 11, 12, 13, 14, 15 };
    std::vector<int> group;
    switch (mode) {
    case 1:
        group = { E, Sybt, Ms, DrRate, CrRate };
        break;
    case 2:
        group = { Cd, Sybt, Ms, DrRate, CrRate };
        break;
    case 3:
        group = { Sybt, Ms, DrRate, CrRate };
        break;
    case 99:
        group = { Sybt, E };
        break;
    default:
        break;
    }
    if (mode == 1 || mode == 2 || mode == 3)
        group.insert(group.end(), L.begin(), L.end());
    m_journal->summarise(group);
    return true;
}

bool TL030Proc::FetchSwkSum(L030SumRow &row, QString &err)
{
    err.clear();
    if (!m_journal) {
        err = QStringLiteral("[INTERNAL]");
        return false;
    }
    if (!m_journal->nextSummary(row)) {
        err = kReadEofCode;
        return false;
    }
    return true;
}

void TL030Proc::CloseSwkSum() { }

bool TL030Proc::WriteKkoSwkSksRrk(QString &err)
{
    m_insert.reset();
    m_insertTable.clear();
    if (!m_journal) {
        err = QStringLiteral("[INTERNAL]");
        return false;
    }
    // One row per slip that gave a journal row (history kind by slip kind),
    // its rows' least updater and update time; a slip exported again keeps
    // its row with these values.
    enum { E = 0, Sybt = 3, User = 20, Updated = 21 };
    const L030JournalRows &rows = *m_journal;
    std::vector<std::pair<quint64, int>> kept; // (kind, slip) and row
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.isLeftOut(i)) {
            kept.push_back({ (quint64(l030::historyKind(int(rows.integer(i, Sybt)))) << 32)
                    | quint32(rows.integer(i, E)),
                i });
        }
    }
    std::sort(kept.begin(), kept.end());

    struct Drop {
        TTmpMgr *mgr;
        QString name;
        ~Drop()
        {
            if (!name.isEmpty())
                mgr->DeleteTmpTbl(name);
        }
    } drop { m_tmpMgr.get(), {} };
    QString &H = drop.name;
    if (!m_tmpMgr->GetTmpTblNm(H, err)
        || !m_tmpMgr->CreateTmpTbl(H,
            QStringLiteral("[iDnpyShbts] [int] NOT NULL, [iDnpyEDPNo] [int] NOT NULL, [iLstUpdU] [int] NOT NULL,"
                           " [dLstUpdDay] [datetime] NULL"),
            err))
        return false;
    {
        const std::unique_ptr<DbRowWriter> w = DbRowWriter::open(m_db, H,
            { QStringLiteral("iDnpyShbts"), QStringLiteral("iDnpyEDPNo"), QStringLiteral("iLstUpdU"),
                QStringLiteral("dLstUpdDay") },
            &err);
        if (!w)
            return false;
        for (size_t i = 0; i < kept.size();) {
            int user = kept[i].second, updated = kept[i].second;
            size_t j = i + 1;
            for (; j < kept.size() && kept[j].first == kept[i].first; ++j) {
                if (rows.compare(kept[j].second, user, User) < 0)
                    user = kept[j].second;
                // min() passes over NULL.
                if (rows.isNull(updated, Updated)
                    || (!rows.isNull(kept[j].second, Updated) && rows.compare(kept[j].second, updated, Updated) < 0))
                    updated = kept[j].second;
            }
            DbRowWriter::Value v[4];
            v[0].number = qint64(kept[i].first >> 32);
            v[1].number = rows.integer(kept[i].second, E);
            v[2].number = rows.integer(user, User);
            v[3].text = rows.bytes(updated, Updated);
            v[3].null = v[3].text.isNull();
            if (!w->add(v)) {
                err = w->error();
                return false;
            }
            i = j;
        }
        if (!w->finish()) {
            err = w->error();
            return false;
        }
    }
    // (The select's "where" keeps SQLite from reading "on conflict" as a join's "on".)
    return run(QStringLiteral("insert into KkoSwkSksRrk (iDnpyShbts, iDnpyEDPNo, iLstUpdU, dLstUpdDay)"
                              " select iDnpyShbts, iDnpyEDPNo, iLstUpdU, dLstUpdDay from %1 where 1 = 1"
                              " on conflict (iDnpyShbts, iDnpyEDPNo) do update"
                              " set iLstUpdU = excluded.iLstUpdU, dLstUpdDay = excluded.dLstUpdDay")
                   .arg(H),
        {}, err);
}

bool TL030Proc::DeleteTmpTbls(const QString &dnpyTable, const QString &swkTable, QString &err)
{
    m_journal.reset();
    m_workRows.reset();
    m_reports.clear();
    m_insert.reset();
    m_insertTable.clear();
    if (!m_tmpMgr)
        return true;
    if (!dnpyTable.isEmpty())
        m_tmpMgr->DeleteTmpTbl(dnpyTable, err);
    if (!swkTable.isEmpty())
        m_tmpMgr->DeleteTmpTbl(swkTable, err);
    return true;
}
