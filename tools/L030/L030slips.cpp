// The fills of the slip work table from sales and purchase slips.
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
#include "tools/L030/L030work.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <map>

using namespace l030work;

namespace
{

// Half up to whole units, no decimals ("-" before a negative amount).
QString roundWhole(_CDecimal d)
{
    return d.toQString(0, 0);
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

    // The same lines summed by the engine per slip, detail kind, tax kind
    // and rate class, in that order (LineSum's columns; sorted, the server
    // sends the first slips while it reads the next): the line tax, the
    // net amount (a tax-included line's amount less its tax, rounded to
    // whole units half away from zero as wholeOf) and the count of taxed
    // lines without tax of their own. For an engine whose amounts are exact
    // decimals: their sums are read in ten-thousandths.
    QString lineSumSelect(const QString &where) const
    {
        const QString taxKb = QStringLiteral("coalesce(M.iTaxKb, 0)");
        const QString amount = QStringLiteral("coalesce(M.mKngk, 0)");
        const QString lineTax = QStringLiteral("coalesce(M.mZnkTaxYn+M.mZkmTaxYn+M.mChsTaxYn, 0)");
        const QString keys = QStringLiteral("H.i%1EDPNo, M.i%1MsKb, %2, %3").arg(P, taxKb, lineRateCd());
        return QStringLiteral("select %1, sum(%2), sum(case when %3 = 2 then round(%4 - coalesce(M.mZkmTaxYn, 0))"
                              " else %4 end), sum(case when %2 = 0 and %3 in (1, 2) then 1 else 0 end)")
                   .arg(keys, lineTax, taxKb, amount)
            + QStringLiteral(" from %1 inner join %2DnpyMs as M on H.i%2EDPNo = M.i%2EDPNo%3 and M.i%2MsKb <> 0"
                             " group by %4 order by %4")
                  .arg(slipFrom(), P, where, keys);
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

    // The selected lines, summed in slip order: by the engine where it
    // groups more cheaply than it sends rows, else here.
    const bool grouped = DbBackend::of(m_db).groupsBeforeSending();
    std::vector<LineSum> sums;
    {
        const std::unique_ptr<DbRowStream> stream
            = DbRowStream::open(m_db, grouped ? s.lineSumSelect(sel.where) : s.lineSelect(sel.where), sel.values, &err);
        if (!stream)
            return false;
        sums.reserve(1 << 16);
        qint64 v[7];
        while (stream->next()) {
            for (int c : { 0, 1, 2, 3 })
                stream->integer(c, &v[c]);
            if (grouped) {
                stream->integer(6, &v[6]);
                for (int c : { 4, 5 }) {
                    if (!stream->units(c, &v[c])) {
                        err = QStringLiteral("[SQLEXCEPT]%1").arg(QString::fromUtf8(stream->text(c)));
                        return false;
                    }
                }
                sums.push_back({ { qint32(v[0]), qint32(v[1]), qint32(v[2]), qint32(v[3]) }, v[4], v[5], v[6] });
                continue;
            }
            for (int c : { 4, 5, 6 }) {
                if (!stream->units(c, &v[c])) {
                    err = QStringLiteral("[SQLEXCEPT]%1").arg(QString::fromUtf8(stream->text(c)));
                    return false;
                }
            }
            const qint64 whole = wholeOf(v[4] - v[5]);
            sums.push_back({ { qint32(v[0]), qint32(v[1]), qint32(v[2]), qint32(v[3]) }, v[6],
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
    if (std::is_sorted(sums.begin(), sums.end(), [](const LineSum &a, const LineSum &b) { return a.key[0] < b.key[0]; })) {
        for (auto first = sums.begin(); first != sums.end();) {
            auto last = std::find_if(first, sums.end(), [&](const LineSum &g) { return g.key[0] != first->key[0]; });
            std::sort(first, last, byKey);
            first = last;
        }
    } else {
        std::sort(sums.begin(), sums.end(), byKey);
    }
    // Lines of one key summed into the first of them, in place.
    size_t kept = 0;
    for (size_t i = 0; i < sums.size(); ++kept) {
        LineSum g = sums[i];
        size_t j = i + 1;
        for (; j < sums.size() && sums[j].key == g.key; ++j) {
            g.tax += sums[j].tax;
            g.net += sums[j].net;
            g.zeroTaxed += sums[j].zeroTaxed;
        }
        sums[kept] = g;
        i = j;
    }
    sums.resize(kept);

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
        // At most a line row and a tax row a sum, and a tax row of the
        // slip's rest.
        m_workRows->rows.reserve(m_workRows->rows.size() + 2 * sums.size() + heads.size());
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

