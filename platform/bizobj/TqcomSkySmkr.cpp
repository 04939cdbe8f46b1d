/*
 * Computes, stores, reads and deletes a customer's billing cutoffs. For a customer and a closing
 * day it sums the slips and deposits since the cutoff before, splits the tax by tax class, and
 * derives the new balance and the day the money is due. DoProc picks the operation from two
 * control codes, passes the fields in and out as texts in struc, and turns each thrown error into
 * a code in sError with RetVal -1. The database connection and the billed kinds are fetched again
 * for each operation that needs them, while the row read last is remembered between calls, so a
 * delete needs a successful read before it.
 */
#include "platform/bizobj/TqcomSkySmkr.h"

#include "platform/bizobj/SlipMarks.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/msg/TMsgMgr.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>
#include <new>
#include <optional>

// Locks the customer's row through the dialect's row lock clause, so the caller needs an open
// transaction for the lock to outlast the statement. No row is fetched or counted: an unknown
// number locks nothing and still returns true. On failure the text is written through error
// without a null check, so the pointer must be valid.
bool SkyLockCustomer(const QSqlDatabase &db, qint64 edp, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT iTkskEDPNo FROM Tksk WHERE iTkskEDPNo = ?")
            + SqlDialect::forConnection(db).forUpdate())) {
        *error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    q.addBindValue(edp);
    if (!q.exec()) {
        *error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    return true;
}

// Dates are numbers of the form yyyymmdd, and 0 means no date. Kind 0 gives no date, kind 1 counts
// days from the billing day, kind 2 takes a fixed day some months ahead, and other kinds return
// the billing day itself. Example of kind 2: 20240131 with months 1 and day 31 gives February
// 2024, which has 29 days, so the result is 20240229.
int SkyCollectionDay(int billingDay, int kind, int days, int months, int day)
{
    if (kind == 0 || billingDay <= 0)
        return 0;
    int y = billingDay / 10000, m = billingDay / 100 % 100;
    const int d = billingDay % 100;
    QDate date;
    if (kind == 2) {
        m += months;
        // One year is carried at most: November plus 3 gives 14, which becomes February of the
        // next year. A month still above 12 after that ends in the range check below and gives 0.
        if (m > 12) {
            ++y;
            m -= 12;
        }
        if (m < 1 || m > 12 || day < 1)
            return 0;
        const QDate first(y, m, 1);
        if (!first.isValid())
            return 0;
        // The day is cut to the length of the month, so 31 works as the last day of the month
        // whatever its length.
        date = QDate(y, m, qMin(day, first.daysInMonth()));
    } else {
        date = QDate(y, m, d);
        if (kind == 1 && date.isValid())
            date = date.addDays(days);
    }
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

_CDecimal SkySlipClassTax(int timing, int rounding, const _CDecimal &rate, bool added,
    const _CDecimal &amount, const _CDecimal &lineTax)
{
    if (timing == 1)
        return lineTax;
    if (added && timing == 3)
        return _CDecimal(0);
    const slipmath::Rounding r = slipmath::fromCode(rounding);
    return added ? slipmath::mulDiv(amount, rate, _CDecimal(1), 0, r)
                 : slipmath::mulDiv(amount, rate, rate + _CDecimal(1), 0, r);
}

// Same formula as the added tax of a slip, but meant for the base of a whole invoice, so that
// rounding happens once instead of once per slip.
_CDecimal SkyInvoiceTax(const _CDecimal &base, const _CDecimal &rate, int rounding)
{
    return slipmath::mulDiv(base, rate, _CDecimal(1), 0, slipmath::fromCode(rounding));
}

// The two totals are the tax the slip itself states. classes() makes the classes add up to them
// and books the difference in slipClass.
SkySlipTax::SkySlipTax(
    int timing, int rounding, int slipClass, const _CDecimal &addedTotal, const _CDecimal &inclTotal)
    : m_timing(timing)
    , m_rounding(rounding)
    , m_class(slipClass)
    , m_addedTotal(addedTotal)
    , m_inclTotal(inclTotal)
{
}

// Adds the sums of one class and tax kind of the slip; it may be called several times for the same
// class. Kind 1 is tax added on top, kind 2 is tax included in the amount, and another kind
// contributes only its tax lines. It returns false when rateOf knows no rate, and then nothing has
// been added, since the class is touched only after the lookup.
bool SkySlipTax::add(int cls, int taxKb, const _CDecimal &amount, const _CDecimal &lineAdded,
    const _CDecimal &lineIncl, const _CDecimal &taxLines, const RateOf &rateOf)
{
    // Leaves before the lookup and before m_classes[cls] creates an entry, so an empty sum neither
    // needs a rate nor makes a class.
    if (amount.isZero() && taxLines.isZero())
        return true;
    const bool added = taxKb == 1;
    _CDecimal tax;
    // Added tax of timing 3 needs no rate here, as only its base is collected. Timing 1 does look
    // the rate up although its tax comes from the lines, so an unknown class is reported there
    // too.
    if ((added || taxKb == 2) && !(added && m_timing == 3)) {
        _CDecimal rate;
        if (!rateOf(cls, &rate))
            return false;
        tax = SkySlipClassTax(m_timing, m_rounding, rate, added, amount, added ? lineAdded : lineIncl);
    }
    Class &c = m_classes[cls];
    // Tax lines count as added tax whatever the tax kind, which matches the added total the
    // constructor gets from taxByRate(): it includes the slip's tax lines.
    c.addedTax += taxLines;
    if (added) {
        c.addedBase += amount;
        c.addedTax += tax;
        // Kept apart from addedBase, which holds the bases of all timings, so that the caller can
        // tax just this part once per invoice.
        if (m_timing == 3)
            c.invoiceBase += amount;
    } else if (taxKb == 2) {
        c.inclBase += amount;
        c.inclTax += tax;
    }
    return true;
}

// Returns the classes with the rounding rest placed, so their tax equals the slip's totals.
// Example: a stated added tax of 101 against classes of 60 and 40 leaves 1, which goes to the
// slip's own class. The rest is put into a copy, so m_classes stays as it was and a second call
// gives the same result.
std::map<int, SkySlipTax::Class> SkySlipTax::classes() const
{
    std::map<int, Class> out = m_classes;
    _CDecimal addedRest = m_addedTotal, inclRest = m_inclTotal;
    for (const auto &[cls, c] : m_classes) {
        addedRest -= c.addedTax;
        inclRest -= c.inclTax;
    }
    // Indexing out creates the slip's own class if no line used it, so this is done only when
    // there is a rest to place; otherwise an empty class would appear.
    if (!addedRest.isZero() || !inclRest.isZero()) {
        Class &own = out[m_class];
        own.addedTax += addedRest;
        own.inclTax += inclRest;
    }
    return out;
}

namespace
{

using slipmath::Rounding;

// The sales slips a cutoff bills: ordinary (not ad-hoc) slips of one of the
// n billed kinds (Impl::kinds), bound after the statement's own values.
QString billedKinds(int n)
{
    // An empty IN list is not valid SQL on every server, so without kinds the condition is simply
    // false and no slip is billed. It has no placeholder, which fits the empty list of values
    // bound for it.
    if (n == 0)
        return QStringLiteral(" u.iZuijiSkyKb = 0 AND 1 = 0");
    return QStringLiteral(" u.iZuijiSkyKb = 0 AND u.iUrgDnpyKb IN (")
        + QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
}
// ... of customer ?1 in the period (?2, ?3].
QString billedSlips(int n)
{
    // The period is open at the start and closed at the end: the day of the previous cutoff
    // belongs to the previous one, so successive cutoffs neither share a day nor skip one. Values
    // are bound as customer, previous day, day, then the kinds.
    return QStringLiteral("u.iSkyTkskEDPNo = ? AND u.iSkyYoteiDay > ? AND u.iSkyYoteiDay <= ? AND")
        + billedKinds(n);
}
// ... of the work-table row `row` in its period (iZnkSkyDay, ?1].
QString billedSlipsOfRow(const QString &row, int n)
{
    // The customer and the start of the period come from the row's columns, so the closing day is
    // the one value to bind ahead of the kinds. The row name is pasted into the SQL as an alias.
    return QStringLiteral("u.iSkyTkskEDPNo = %1.iTkskEDPNo AND u.iSkyYoteiDay > %1.iZnkSkyDay"
                          " AND u.iSkyYoteiDay <= ? AND")
               .arg(row)
        + billedKinds(n);
}
// Work-table rows written a statement at a time by value.
constexpr int kRowsPerStatement = 1000;
// The period sums of the slips: tax added, tax included, untaxed, added tax, contained tax, tax lines.
const char *const kSlipSums
    = "coalesce(sum(u.mZnkTtl), 0) AS znk, coalesce(sum(u.mZkmTtl), 0) AS zkm,"
      " coalesce(sum(u.mZeigaiTtl), 0) AS zeigai, coalesce(sum(u.mZnkTaxTtl), 0) AS znkTax,"
      " coalesce(sum(u.mZkmTaxTtl), 0) AS zkmTax, coalesce(sum(u.mChsTaxTtl), 0) AS chsTax";
// The tax class of a line: its own, else the slip's.
const char *const kLineClass = "CASE WHEN m.iTaxRateKbCd <> 0 THEN m.iTaxRateKbCd ELSE u.iTaxRateKbCd END";

// What one tax class collects over the period: base and tax of the amounts taxed on top, and base
// and tax of those with tax included. The rate is stored along with them, so a saved cutoff keeps
// the rate it was made with.
struct RateSums {
    _CDecimal rate;
    _CDecimal addedBase, addedTax, inclBase, inclTax;
};

// The result of one cutoff calculation, filled by compute() and read by fill() and save(). The
// period runs from after prevDay up to and including day.
struct Period {
    qint64 edp = 0;
    int day = 0;
    int prevDay = 0;
    int collectionDay = 0;
    _CDecimal prevBalance, prevBilled;
    _CDecimal znk, zkm, zeigai, znkTax, zkmTax, chsTax, deposits;
    QMap<int, RateSums> rates;

    // The contained tax zkmTax is left out because zkm already includes it. With znk 1000, znkTax
    // 100, zkm 1100 and zkmTax 100 the sales are 2200, not 2300.
    _CDecimal periodSales() const { return znk + zkm + zeigai + znkTax + chsTax; }
    _CDecimal balance() const { return prevBalance + periodSales() - deposits; }
};

// Carries the code the caller gets to see. DoProc catches it ahead of other exceptions and copies
// m_code to sError; what() is a fixed text that is not used for that.
class Failure : public std::exception
{
public:
    explicit Failure(QString code)
        : m_code(std::move(code))
    {
    }
    const char *what() const noexcept override { return "cutoff"; }
    QString m_code;
};

// A sum or amount of the billing reads; a stored value that is no number
// stops the run, a sum beyond the decimals' range is an overflow.
_CDecimal dec(const QVariant &v)
{
    _CDecimal d;
    bool outOfRange = false;
    if (!slipmath::fromDb(v, &d, &outOfRange)) {
        // Thrown as the plain range error and not as a Failure, so it reaches SkyExceptionCode,
        // which reports it with the overflow code.
        if (outOfRange)
            throw _CDecimal::kRangeError;
        throw Failure(slipmath::dbValueError(QStringLiteral("billing amounts")));
    }
    return d;
}

} // namespace

// Holds the state behind the interface. The connection and the kinds are renewed by open(),
// whereas readEdp and readDay last from a read to the delete that uses them.
struct TqcomSkySmkr::Impl {
    QSqlDatabase db;
    qint64 readEdp = 0; // the row read last (0/0)
    int readDay = 0;

    // The billed kinds of sales slips (work code 2 under item 20004), read
    // each call and bound as values: as a subquery, the server's planner
    // joins the kinds table to every slip the sums read.
    QVariantList kinds;

    // Must run before any other method that touches the database, since they all use db and the
    // billing sums also need kinds.
    void open()
    {
        QString e;
        db = TDbRegistry::instance().current(&e);
        if (!db.isValid())
            throw Failure(QStringLiteral("[SQLEXCEPT]") + e);
        // The object outlives a call, so without clearing, the kinds would pile up and the IN list
        // would grow each time.
        kinds.clear();
        QList<qint64> k;
        if (!DbRowStream::readIntegers(db,
                QStringLiteral("SELECT iKoteiKbnCd FROM KoteiKbn WHERE iKmkCd = 20004 AND iSgyCd = 2"), {}, 1, &k,
                &e))
            throw Failure(e);
        for (const qint64 v : std::as_const(k))
            kinds << v;
    }

    // The values of a statement followed by the billed kinds.
    QVariantList withKinds(QVariantList values) const
    {
        // Fits statements where the placeholders of the kinds follow those of the given values.
        // Values for placeholders after the kinds have to be appended to the result, as batch()
        // does with its range.
        values += kinds;
        return values;
    }

    // Prepares, binds by position and executes. The values must be in the order of the question
    // marks in the text. The query comes back before its first row, so callers need next() before
    // reading a value; errors of preparing and executing both end in a Failure.
    QSqlQuery run(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q(db);
        dbquery::readForward(q);
        bool ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok)
            throw Failure(QStringLiteral("[SQLEXCEPT]") + q.lastError().text());
        return q;
    }

    // A statement that gives no rows, in one round trip to the server.
    void write(const QString &sql, const QVariantList &values)
    {
        QString e;
        if (!dbquery::runOnce(db, sql, values, nullptr, &e))
            throw Failure(e);
    }

    // The customer of a code; false when there is none.
    bool customer(const QString &code, qint64 *edp, QSqlQuery *row)
    {
        *row = run(QStringLiteral(
                       "SELECT iTkskEDPNo, iUrikkKjnDay, mUrikkKjnDayZndk, iTaxHsShr,"
                       " iKshShmkrKb, iKshShmkrKkn, iKshYoteiTsk, iKshYoteiDay FROM Tksk WHERE cTkskCd = ?"),
            { code.trimmed() });
        // On success the query stays on the customer's row, and compute() reads the other columns
        // from it by position. A change of the column list in the SELECT must be followed there.
        if (!row->next())
            return false;
        *edp = row->value(0).toLongLong();
        return true;
    }

    // Calculates a cutoff without writing anything, so it serves the preview as well as both
    // passes of save(). It does not refuse a day at or before the previous one; save() checks that
    // on the result.
    Period compute(const QString &code, int day)
    {
        Period p;
        p.day = day;
        QSqlQuery c;
        if (day <= 0 || !customer(code, &p.edp, &c))
            throw Failure(QStringLiteral("0-0-D080E_NO_SKYTKSK"));
        const int baseDay = c.value(1).toInt();
        const Rounding invoiceRounding = slipmath::fromCode(c.value(3).toInt());
        p.collectionDay = SkyCollectionDay(
            day, c.value(4).toInt(), c.value(5).toInt(), c.value(6).toInt(), c.value(7).toInt());
        p.prevDay = baseDay;
        // The starting point when there is no earlier cutoff: the customer's own base day and base
        // balance, which also counts as the amount billed before. An earlier cutoff replaces all
        // three values below.
        p.prevBalance = p.prevBilled = dec(c.value(2));
        // Takes the latest cutoff strictly before the day, so one already stored on the same day
        // is not taken as its own predecessor.
        QSqlQuery prev = run(QStringLiteral("SELECT iSkyshHkkDay, mZnSkyYn, mKnkSkyYn FROM SkySmkr"
                                            " WHERE iTkskEDPNo = ? AND iSkyshHkkDay < ?"
                                            " ORDER BY iSkyshHkkDay DESC")
                + QStringLiteral(" LIMIT 1"),
            { p.edp, day });
        if (prev.next()) {
            p.prevDay = prev.value(0).toInt();
            p.prevBalance = dec(prev.value(1));
            p.prevBilled = dec(prev.value(2));
        }
        const QVariantList period { p.edp, p.prevDay, day };
        QSqlQuery s = run(QStringLiteral("SELECT ") + QLatin1String(kSlipSums)
                + QStringLiteral(" FROM UrgDnpy u WHERE ") + billedSlips(kinds.size()),
            withKinds(period));
        if (s.next()) {
            p.znk = dec(s.value(0));
            p.zkm = dec(s.value(1));
            p.zeigai = dec(s.value(2));
            p.znkTax = dec(s.value(3));
            p.zkmTax = dec(s.value(4));
            p.chsTax = dec(s.value(5));
        }
        // Deposits use the same bounds as the slips, open at prevDay and closed at day, but are
        // picked by their own slip day and need no kinds.
        QSqlQuery n = run(QStringLiteral("SELECT sum(mTtlKngk) FROM NyknDnpy"
                                         " WHERE iTkskEDPNo = ? AND iNyknDnpyDay > ? AND iNyknDnpyDay <= ?"),
            period);
        if (n.next())
            p.deposits = dec(n.value(0));
        // Has to follow the slip sums: it adds the invoice tax to znkTax, and the assignment above
        // would overwrite it if the order were reversed.
        taxByRate(&p, period, invoiceRounding);
        return p;
    }

    // Tax per class: each slip's classes (SkySlipTax) add up to its tax
    // totals; slips taxed per invoice round their added tax once per class
    // over the whole period (and it joins the total).
    void taxByRate(Period *p, const QVariantList &period, Rounding invoiceRounding)
    {
        // One row per slip, line class and tax kind. ORDER BY 1 keeps the rows of a slip together,
        // which the loop relies on to notice the next slip. The slip's totals repeat on every
        // joined line, so max() picks the single value where sum() would multiply it by the number
        // of lines.
        QSqlQuery q = run(QStringLiteral("SELECT u.iUrgEDPNo, u.iTaxKsnTmng, u.iTaxHsShr, ")
                + QLatin1String(kLineClass)
                + QStringLiteral(", m.iTaxKb, sum(m.mKngk), sum(m.mZnkTaxYn), sum(m.mZkmTaxYn),"
                                 " sum(m.mChsTaxYn), u.iTaxRateKbCd, max(u.mZnkTaxTtl + u.mChsTaxTtl),"
                                 " max(u.mZkmTaxTtl)"
                                 " FROM UrgDnpy u JOIN UrgDnpyMs m ON m.iUrgEDPNo = u.iUrgEDPNo WHERE ")
                + billedSlips(kinds.size())
                + QStringLiteral(" GROUP BY u.iUrgEDPNo, u.iTaxKsnTmng, u.iTaxHsShr, 4, m.iTaxKb,"
                                 " u.iTaxRateKbCd ORDER BY 1"),
            withKinds(period));
        // An unknown class throws in rateOf() instead of returning false, which is why the result
        // of slip->add() is not looked at below.
        const SkySlipTax::RateOf rate = [](int cls, _CDecimal *r) {
            *r = rateOf(cls);
            return true;
        };
        QMap<int, _CDecimal> invoiceBase;
        std::optional<SkySlipTax> slip;
        qint64 slipNo = 0;
        // Finishes the slip collected so far and adds its classes to the period. It does nothing
        // before the first slip. Working per slip matters because the rest of classes() is settled
        // against that slip's own totals.
        auto close = [&] {
            if (!slip)
                return;
            for (const auto &[cls, c] : slip->classes()) {
                RateSums &r = p->rates[cls];
                r.rate = storedRate(cls);
                r.addedBase += c.addedBase;
                r.addedTax += c.addedTax;
                r.inclBase += c.inclBase;
                r.inclTax += c.inclTax;
                if (!c.invoiceBase.isZero())
                    invoiceBase[cls] += c.invoiceBase;
            }
        };
        while (q.next()) {
            // A new number means the previous slip is complete: it is closed first, then replaced
            // by a fresh one with the timing, rounding, class and totals of the new slip.
            if (!slip || q.value(0).toLongLong() != slipNo) {
                close();
                slipNo = q.value(0).toLongLong();
                slip.emplace(q.value(1).toInt(), q.value(2).toInt(), q.value(9).toInt(), dec(q.value(10)),
                    dec(q.value(11)));
            }
            const int taxKb = q.value(4).toInt();
            const _CDecimal taxLines = dec(q.value(8));
            // Untaxed goods make no class row; their tax lines do.
            if (taxKb == 1 || taxKb == 2 || !taxLines.isZero())
                slip->add(q.value(3).toInt(), taxKb, dec(q.value(5)), dec(q.value(6)), dec(q.value(7)),
                    taxLines, rate);
        }
        // The loop closes a slip only when the next one starts, so the last one is still open
        // here.
        close();
        // Rounding once over the period can differ from rounding per slip. Three slips of 105 at
        // rate 0.1, rounded down, would give 10 each and 30 together, while the base of 315 gives
        // 31.5 and so 31. The rate was already put into the row by close().
        for (auto it = invoiceBase.cbegin(); it != invoiceBase.cend(); ++it) {
            RateSums &r = p->rates[it.key()];
            const _CDecimal tax = slipmath::mulDiv(it.value(), r.rate, _CDecimal(1), 0, invoiceRounding);
            r.addedTax += tax;
            p->znkTax += tax;
        }
    }

    // The rate a class's row keeps: 0 for a class without one (a slip's
    // rest or tax lines in a class no taxed line uses).
    static _CDecimal storedRate(int cls)
    {
        StTAX t;
        return TTaxMgr::Instance()->GetTaxFromCd(cls, t) == 0 ? t.mTaxRate : _CDecimal(0);
    }

    // For taxed lines, where a missing rate must stop the run, as the tax would otherwise be
    // calculated as 0.
    static _CDecimal rateOf(int cls)
    {
        StTAX t;
        if (TTaxMgr::Instance()->GetTaxFromCd(cls, t) != 0)
            throw Failure(QStringLiteral("0-0-D080E_NO_TAXRATE"));
        return t.mTaxRate;
    }

    // Writes the period into the caller's fields. The billed amount is a separate argument because
    // save() may bill the period's sales or a given amount, while the balance field always shows
    // the full balance.
    static void fill(QStringList &s, const Period &p, const _CDecimal &billed)
    {
        using slipmath::text;
        s[fZnkSkyDay] = QString::number(p.prevDay);
        s[fZnkUrikkKrksh] = text(p.prevBalance);
        s[fKnkZnkUrgYn] = text(p.znk);
        s[fKnkZkmUrgYn] = text(p.zkm);
        s[fKnkZeigaiUrgYn] = text(p.zeigai);
        s[fKnkZnkTaxYn] = text(p.znkTax);
        s[fKnkZkmTaxYn] = text(p.zkmTax);
        s[fKnkChsTaxYn] = text(p.chsTax);
        s[fKnkNyknYn] = text(p.deposits);
        s[fKnkSkyYn] = text(billed);
        s[fZnSkyYn] = text(p.balance());
        s[fZnkSkyYn] = text(p.prevBilled);
        // What is carried over: the previous balance less the deposits, before the sales of the
        // period.
        s[fKrksYn] = text(p.prevBalance - p.deposits);
        s[fKshYoteiDay] = QString::number(p.collectionDay);
        s[fTkskEDPNo] = QString::number(p.edp);
        QStringList rates;
        // Each class becomes six values joined by colons: class, rate, added base, added tax,
        // included base, included tax. Classes are joined by a bar in ascending order, the same
        // layout that read() builds from the stored rows.
        for (auto it = p.rates.cbegin(); it != p.rates.cend(); ++it)
            rates << QStringList { QString::number(it.key()), text(it->rate), text(it->addedBase),
                text(it->addedTax), text(it->inclBase), text(it->inclTax) }
                         .join(QLatin1Char(':'));
        s[fTaxByRate] = rates.join(QLatin1Char('|'));
    }

    // Refusals of a new cutoff: an existing one on the day, or a later one.
    void checkNew(qint64 edp, int day)
    {
        // One query answers both refusals: max() is NULL when no cutoff is on or after the day.
        // With cutoffs on 20240131 and 20240229, asking for 20240131 finds 20240229, so the later
        // one is what gets reported.
        QSqlQuery q
            = run(QStringLiteral(
                      "SELECT max(iSkyshHkkDay) FROM SkySmkr WHERE iTkskEDPNo = ? AND iSkyshHkkDay >= ?"),
                { edp, day });
        if (q.next() && !q.value(0).isNull())
            throw Failure(q.value(0).toInt() == day ? QStringLiteral("0-0-D080E_SHM_EXIST")
                                                    : QStringLiteral("0-0-D080E_SHM_LATER"));
    }

    // The customer's row stays locked until the commit: slip saves of the
    // customer wait for the cutoff (they lock it too), so the slips summed
    // are exactly the slips marked, and a save after the commit sees the cutoff.
    void lockCustomer(qint64 edp)
    {
        QString e;
        if (!SkyLockCustomer(db, edp, &e))
            throw Failure(e);
    }

    // With check set, it calculates, applies the refusals and fills the fields, but writes
    // nothing. The real pass repeats all of it under the lock, since slips may have changed
    // between the two passes.
    void save(QStringList &s, bool check)
    {
        const int day = s.at(fSkyDay).trimmed().toInt();
        // The real pass reads, sums and marks in one transaction.
        std::optional<DbTransaction> tr;
        // The lock comes before compute(), because a slip saved between the sums and the marking
        // would otherwise be marked without having been billed.
        if (!check) {
            tr.emplace(db);
            if (!tr->isActive())
                throw Failure(QStringLiteral("[SQLEXCEPT]") + tr->errorText());
            qint64 edp = 0;
            QSqlQuery c;
            // An unknown customer is reported by compute().
            if (customer(s.at(fTkskCd), &edp, &c))
                lockCustomer(edp);
        }
        const Period p = compute(s.at(fTkskCd), day);
        // An earlier cutoff found by compute() is before the day by its query, so this refuses a
        // day on or before the customer's base day.
        if (day <= p.prevDay)
            throw Failure(QStringLiteral("0-0-D080E_BEFORE_KJNDAY"));
        // The flag "1" bills just the sales of the period; otherwise the whole balance is billed,
        // with what was carried over.
        _CDecimal billed = s.at(fKknUrgOnly).trimmed() == u"1" ? p.periodSales() : p.balance();
        // An amount already in the field overrides the calculated one. Since fill() writes the
        // billed amount to this same field, passing the fields of a check on to the real pass
        // bills the amount from the check; the field must be empty to have it calculated anew.
        if (!s.at(fKnkSkyYn).trimmed().isEmpty() && !slipmath::parse(s.at(fKnkSkyYn), &billed))
            throw Failure(QStringLiteral("0-0-D080E_IRREGULAR_DATA"));
        checkNew(p.edp, day);
        fill(s, p, billed);
        if (check)
            return;
        // The amounts are bound as the texts fill() has just written to s, so the stored row and
        // the fields the caller gets back agree. This makes the call of fill() a precondition of
        // the insert.
        run(QStringLiteral(
                "INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay, iZnkSkyDay, mZnkSkyYn, mZnkUrikkKrksh,"
                " mKnkNyknYn, mKnkZnkUrgYn, mKnkZkmUrgYn, mKnkZeigaiUrgYn, mKnkZnkTaxYn, mKnkZkmTaxYn,"
                " mKnkChsTaxYn, mKnkSkyYn, mZnSkyYn, iKshYoteiDay, mKrksYn, dLstUpdDay)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { p.edp, day, p.prevDay, s[fZnkSkyYn], s[fZnkUrikkKrksh], s[fKnkNyknYn], s[fKnkZnkUrgYn],
                s[fKnkZkmUrgYn], s[fKnkZeigaiUrgYn], s[fKnkZnkTaxYn], s[fKnkZkmTaxYn], s[fKnkChsTaxYn],
                s[fKnkSkyYn], s[fZnSkyYn], p.collectionDay, s[fKrksYn],
                dbvalue::storedDateTime(QDateTime::currentDateTime()) });
        for (auto it = p.rates.cbegin(); it != p.rates.cend(); ++it)
            run(QStringLiteral(
                    "INSERT INTO SkySmkrTax (iTkskEDPNo, iSkyshHkkDay, iTaxRateKbCd, mTaxRate,"
                    " mZnkTaishoYn, mZnkTaxYn, mZkmTaishoYn, mZkmTaxYn) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { p.edp, day, it.key(), slipmath::text(it->rate), slipmath::text(it->addedBase),
                    slipmath::text(it->addedTax), slipmath::text(it->inclBase),
                    slipmath::text(it->inclTax) });
        // Marks the slips with the same condition that summed them, and only those still without a
        // mark. The first value is the new mark, followed by customer, previous day and day for
        // the condition, then the kinds.
        run(slipmarks::update({ slipmarks::Mark::InvoiceDay },
                QStringLiteral("iUrgEDPNo IN (SELECT u.iUrgEDPNo FROM UrgDnpy u WHERE ")
                    + billedSlips(kinds.size()) + QStringLiteral(") AND iSkyshHkkDay = 0")),
            withKinds({ day, p.edp, p.prevDay, day }));
        if (!tr->commit())
            throw Failure(QStringLiteral("[SQLEXCEPT]") + tr->errorText());
    }

    // 1/18: the period amounts of a whole work table, set-based. The slips
    // and deposits of the pending rows (not marked as cut off on the day,
    // iSkySyr 0) are summed in one grouped join (the server joins the slips
    // in one pass, where a correlated subquery searches them once per
    // customer), whose sums and balances go into the rows in the same
    // statement; the tax of the slips taxed per invoice, read before it, is
    // added after it. With to > 0 only the customers numbered from..to.
    void batch(const QString &table, int day, qint64 from, qint64 to)
    {
        // The table name is pasted into the SQL, as a name cannot be bound as a value, so nothing
        // but a valid work table name may get past this point.
        if (!SqlDialect::isWorkTableName(table) || day <= 0)
            throw Failure(QStringLiteral("0-0-Z000E_INVALID_CTRL"));
        auto t = [&](QString sql) { return sql.replace(QStringLiteral("$T"), table); };
        const bool ranged = to > 0;
        const QString pending = ranged ? QStringLiteral(" w.iSkySyr = 0 AND w.iTkskEDPNo BETWEEN ? AND ?")
                                       : QStringLiteral(" w.iSkySyr = 0");
        // The range bounds the slips' own column too: the server then reads
        // the range's slips through its index, where a join on the rows'
        // numbers alone makes it scan every slip at each pass.
        const QString slipRange = ranged ? QStringLiteral(" AND u.iSkyTkskEDPNo BETWEEN ? AND ?") : QString();
        const QVariantList range = ranged ? QVariantList { from, to } : QVariantList {};
        // The range goes in twice because the pending condition and the slip condition each have
        // their own BETWEEN. Without a range both lists are empty, and so are the placeholders.
        const QMap<qint64, _CDecimal> tax = invoiceTax(table, pending + slipRange, range + range, day);
        // The left join keeps customers without slips, who get zero sums and still their deposits.
        // Deposits are a subquery because joining them would repeat each slip per deposit. The
        // columns are set afresh, not added to, so the invoice tax has to come after this
        // statement. Values follow the text: day for the deposits, day for the slips, kinds, slip
        // range, row range.
        write(t(QStringLiteral("UPDATE $T SET mKnkZnkUrgYn = g.znk, mKnkZkmUrgYn = g.zkm,"
                               " mKnkZeigaiUrgYn = g.zeigai, mKnkZnkTaxYn = g.znkTax, mKnkZkmTaxYn = g.zkmTax,"
                               " mKnkChsTaxYn = g.chsTax, mKnkNyknYn = g.deposits, mZnSkyYn = $T.mZnkZnSkyYn"
                               " + g.znk + g.zkm + g.zeigai + g.znkTax + g.chsTax - g.deposits"
                               " FROM (SELECT w.iTkskEDPNo AS edp, ")
                  + QLatin1String(kSlipSums)
                  + QStringLiteral(
                      ", (SELECT coalesce(sum(n.mTtlKngk), 0) FROM NyknDnpy n WHERE n.iTkskEDPNo ="
                      " w.iTkskEDPNo AND n.iNyknDnpyDay > w.iZnkSkyDay AND n.iNyknDnpyDay <= ?)"
                      " AS deposits FROM $T w LEFT JOIN UrgDnpy u ON ")
                  + billedSlipsOfRow(QStringLiteral("w"), kinds.size()) + slipRange + QStringLiteral(" WHERE")
                  + pending + QStringLiteral(" GROUP BY w.iTkskEDPNo, w.iZnkSkyDay) AS g WHERE g.edp = $T.iTkskEDPNo")),
            withKinds({ day, day }) + range + range);
        // The invoice tax then goes in as values (inv), kRowsPerStatement
        // customers a statement, each row found by its number (joined to the
        // sums, the embedded engine would search the values for every row).
        for (auto it = tax.cbegin(); it != tax.cend();) {
            QStringList rows;
            QVariantList values;
            // The inner loop moves the iterator that the outer one tests, so each turn takes up
            // where the last one stopped: 2500 customers make statements of 1000, 1000 and 500
            // rows.
            for (; rows.size() < kRowsPerStatement && it != tax.cend(); ++it) {
                // The casts give the values a type, as a bare placeholder in a VALUES list has
                // none of its own to compare with the customer number or add to the amounts.
                rows << QStringLiteral("(CAST(? AS INTEGER), CAST(? AS NUMERIC(19,4)))");
                values << it.key() << slipmath::text(it.value());
            }
            // The tax is added to both the tax column and the balance, so that the balance still
            // equals the sum of its parts.
            write(QStringLiteral("WITH inv (edp, tax) AS (VALUES ") + rows.join(QStringLiteral(", "))
                    + t(QStringLiteral(") UPDATE $T SET mKnkZnkTaxYn = mKnkZnkTaxYn + inv.tax,"
                                       " mZnSkyYn = mZnSkyYn + inv.tax FROM inv WHERE inv.edp = $T.iTkskEDPNo")),
                values);
        }
    }

    // The tax of the slips taxed per invoice of the pending rows: once per
    // customer and class, rounded by the customer's rounding (which joins
    // the sums, not each line).
    QMap<qint64, _CDecimal> invoiceTax(
        const QString &table, const QString &pending, const QVariantList &range, int day)
    {
        QString e;
        // Sums the bases of the added lines per customer and class, GROUP BY 2 being the class
        // column. Values are bound as day, kinds, then the ranges, matching the order of the
        // conditions in the text.
        std::unique_ptr<DbRowStream> q = DbRowStream::open(db,
            QString(QStringLiteral("SELECT g.c, Tksk.iTaxHsShr, g.cls, g.base FROM (SELECT w.iTkskEDPNo c, ")
                + QLatin1String(kLineClass)
                + QStringLiteral(
                    " cls, sum(m.mKngk) base FROM $T w JOIN UrgDnpy u ON u.iSkyTkskEDPNo = w.iTkskEDPNo"
                    " JOIN UrgDnpyMs m ON m.iUrgEDPNo = u.iUrgEDPNo"
                    " WHERE u.iTaxKsnTmng = 3 AND m.iTaxKb = 1 AND ")
                + billedSlipsOfRow(QStringLiteral("w"), kinds.size()) + QStringLiteral(" AND") + pending
                + QStringLiteral(" GROUP BY w.iTkskEDPNo, 2) g JOIN Tksk ON Tksk.iTkskEDPNo = g.c"))
                .replace(QStringLiteral("$T"), table),
            withKinds({ day }) + range, &e);
        if (!q)
            throw Failure(e);
        // Read whole first: the rates may be read from the connection.
        struct Base {
            qint64 c = 0, rounding = 0, cls = 0, units = 0;
        };
        QList<Base> bases;
        while (q->next()) {
            Base b;
            (void)q->integer(0, &b.c);
            (void)q->integer(1, &b.rounding);
            (void)q->integer(2, &b.cls);
            // A failed conversion of a NULL sum leaves the base at 0; any other failure is
            // reported as an overflow instead of being counted as 0.
            if (!q->units(3, &b.units) && !q->isNull(3))
                throw _CDecimal::kRangeError;
            bases << b;
        }
        // The loop also ends when reading breaks off, so without this test the tax would be
        // calculated from part of the bases.
        if (!q->error().isEmpty())
            throw Failure(q->error());
        // Closes the stream before rateOf() is called, for the reason given above: the connection
        // has to be free for reading the rates.
        q.reset();
        QMap<qint64, _CDecimal> tax;
        // Each class is rounded on its own and then added to its customer. Rounded down, a base of
        // 1005 at 0.1 gives 100 and one of 1009 at 0.08 gives 80, together 180. A class without a
        // rate stops the whole batch before any row is updated.
        for (const Base &b : std::as_const(bases))
            tax[b.c] += slipmath::mulDiv(slipmath::fromUnits(b.units), rateOf(int(b.cls)), _CDecimal(1), 0,
                slipmath::fromCode(int(b.rounding)));
        return tax;
    }

    // Expects keys and not plain values: the code as [='C01'] and the day as [=20240131]. A
    // malformed key, an unknown customer and a missing cutoff all end in the same code, the one
    // for nothing read.
    void read(QStringList &s)
    {
        static const QRegularExpression codeKey(QStringLiteral("^\\[='(.*)'\\]$"));
        static const QRegularExpression dayKey(QStringLiteral("^\\[=(\\d{1,8})\\]$"));
        const auto c = codeKey.match(s.at(fTkskCd).trimmed());
        const auto k = dayKey.match(s.at(fSkyDay).trimmed());
        // Forgets the previous row first, so after a failed read a delete is refused instead of
        // hitting the row read earlier.
        readEdp = 0;
        if (!c.hasMatch() || !k.hasMatch())
            throw Failure(kReadEofCode);
        const int day = k.captured(1).toInt();
        qint64 edp = 0;
        QSqlQuery cust;
        if (!customer(c.captured(1), &edp, &cust))
            throw Failure(kReadEofCode);
        QSqlQuery q
            = run(QStringLiteral("SELECT iZnkSkyDay, mZnkUrikkKrksh, mKnkZnkUrgYn, mKnkZkmUrgYn,"
                                 " mKnkZeigaiUrgYn, mKnkZnkTaxYn, mKnkZkmTaxYn, mKnkChsTaxYn, mKnkNyknYn,"
                                 " mKnkSkyYn, mZnSkyYn, mZnkSkyYn, mKrksYn, iKshYoteiDay"
                                 " FROM SkySmkr WHERE iTkskEDPNo = ? AND iSkyshHkkDay = ?"),
                { edp, day });
        if (!q.next())
            throw Failure(kReadEofCode);
        s[fTkskCd] = c.captured(1).trimmed();
        s[fSkyDay] = QString::number(day);
        // Copies by position: the 14 columns of the SELECT must stay in the order of the fields
        // that start at fZnkSkyDay. Adding or moving one on either side needs the same change on
        // the other.
        for (int i = 0; i < 14; ++i)
            s[fZnkSkyDay + i] = dbvalue::toText(q.value(i));
        s[fTkskEDPNo] = QString::number(edp);
        QSqlQuery t
            = run(QStringLiteral("SELECT iTaxRateKbCd, mTaxRate, mZnkTaishoYn, mZnkTaxYn, mZkmTaishoYn,"
                                 " mZkmTaxYn FROM SkySmkrTax WHERE iTkskEDPNo = ? AND iSkyshHkkDay = ?"
                                 " ORDER BY iTaxRateKbCd"),
                { edp, day });
        QStringList rates;
        while (t.next()) {
            QStringList r;
            for (int i = 0; i < 6; ++i)
                r << dbvalue::toText(t.value(i));
            rates << r.join(QLatin1Char(':'));
        }
        s[fTaxByRate] = rates.join(QLatin1Char('|'));
        // Set last, when both tables have been read, so the remembered row is one the caller
        // received completely.
        readEdp = edp;
        readDay = day;
    }

    // Deletes the cutoff read last and frees its slips. The customer and day come from that read,
    // not from the fields. With check set it stops after the refusals.
    void remove(bool check)
    {
        if (readEdp == 0)
            throw Failure(QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
        // Only the customer's latest cutoff may go, because a later one was built on its balance
        // and its day.
        QSqlQuery later
            = run(QStringLiteral("SELECT count(*) FROM SkySmkr WHERE iTkskEDPNo = ? AND iSkyshHkkDay > ?"),
                { readEdp, readDay });
        if (later.next() && later.value(0).toInt() > 0)
            throw Failure(QStringLiteral("0-0-D080E_SHM_NOT_LATEST"));
        if (check)
            return;
        DbTransaction tr(db);
        if (!tr.isActive())
            throw Failure(QStringLiteral("[SQLEXCEPT]") + tr.errorText());
        // Slip saves of the customer wait until the marks are gone.
        lockCustomer(readEdp);
        QSqlQuery gone = run(QStringLiteral("DELETE FROM SkySmkr WHERE iTkskEDPNo = ? AND iSkyshHkkDay = ?"),
            { readEdp, readDay });
        // No deleted row means the cutoff vanished after it was read. Throwing here keeps the
        // class rows and slip marks from being touched.
        if (gone.numRowsAffected() != 1)
            throw Failure(QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
        run(QStringLiteral("DELETE FROM SkySmkrTax WHERE iTkskEDPNo = ? AND iSkyshHkkDay = ?"),
            { readEdp, readDay });
        // Sets the mark back to 0, the first of the values, on the slips that carry this cutoff's
        // day. save() marks only slips with 0, so this is what lets a new cutoff take them.
        run(slipmarks::update({ slipmarks::Mark::InvoiceDay },
                QStringLiteral("iSkyTkskEDPNo = ? AND iSkyshHkkDay = ? AND iZuijiSkyKb = 0")),
            { 0, readEdp, readDay });
        if (!tr.commit())
            throw Failure(QStringLiteral("[SQLEXCEPT]") + tr.errorText());
        // Reset only after the commit: a failed delete can be tried again, while a second one
        // after success needs a new read.
        readEdp = 0;
    }
};

TqcomSkySmkr::TqcomSkySmkr()
    : d(std::make_unique<Impl>())
{
}

// Defined here, where Impl is complete, as the unique_ptr needs the full type to delete it.
TqcomSkySmkr::~TqcomSkySmkr() = default;

// Accepted pairs of lCtrl and lSubCtrl: 6/49 and 6/50 clear, 1/17 previews one customer, 1/18
// fills a work table, 0/0 reads, 0/3 tests whether a row is held, 3 saves and 5 deletes, the last
// two with 128 for a check and 0 for the real run. No exception leaves this method. After an error
// struc may already hold new values, as save() fills it before writing.
void TqcomSkySmkr::DoProc(
    long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
{
    RetVal = 0;
    sError.clear();
    // The fields are accessed by index further down, so a short list is padded to full length
    // first.
    while (struc.size() < kFieldCount)
        struc.append(QString());
    try {
        // Clearing needs no database and returns before open(), so it works without a connection.
        // It also drops the remembered row.
        if (lCtrl == 6) {
            if (lSubCtrl != 49 && lSubCtrl != 50)
                throw Failure(QStringLiteral("0-0-Z000E_INVALID_CTRL"));
            for (QString &f : struc)
                f.clear();
            d->readEdp = 0;
            return;
        }
        d->open();
        if (lCtrl == 1 && lSubCtrl == 17) {
            const Period p = d->compute(struc.at(fTkskCd), struc.at(fSkyDay).trimmed().toInt());
            // The preview shows the full balance as the billed amount; the flag for sales only and
            // an amount given in the field count in save() alone.
            Impl::fill(struc, p, p.balance());
        } else if (lCtrl == 1 && lSubCtrl == 18) {
            // Here the parameters have other meanings: the customer code field holds the name of
            // the work table, and lRow and lField are the first and last customer number, with
            // lField 0 for no range.
            d->batch(struc.at(fTkskCd).trimmed(), struc.at(fSkyDay).trimmed().toInt(), lRow, lField);
        } else if (lCtrl == 0 && lSubCtrl == 0) {
            d->read(struc);
        } else if (lCtrl == 0 && lSubCtrl == 3) {
            if (d->readEdp == 0)
                throw Failure(kReadEofCode);
        } else if (lCtrl == 3 && (lSubCtrl == 128 || lSubCtrl == 0)) {
            d->save(struc, lSubCtrl == 128);
        } else if (lCtrl == 5 && (lSubCtrl == 128 || lSubCtrl == 0)) {
            d->remove(lSubCtrl == 128);
        } else {
            throw Failure(QStringLiteral("0-0-Z000E_INVALID_CTRL"));
        }
    } catch (const Failure &f) {
        sError = f.m_code;
        RetVal = -1;
    } catch (...) {
        sError = SkyExceptionCode(std::current_exception());
        RetVal = -1;
    }
}

// Turns an exception of unknown type into a code by rethrowing it and sorting it by its handlers.
// The pointer must not be null, as rethrowing a null one is undefined.
QString SkyExceptionCode(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (int v) {
        // The range error of the decimals arrives as an int, so it is told apart from other thrown
        // numbers by its value.
        if (v == _CDecimal::kRangeError)
            return QStringLiteral("0-0-D080E_KINGAKU_OVERFLOW");
        return QStringLiteral("[INTERNAL]exception %1").arg(v);
    } catch (const std::bad_alloc &) {
        // Has to stand before the handler of std::exception, its base class, which would otherwise
        // catch it first.
        return QStringLiteral("0000E_OUTOFMEMORY");
    } catch (const std::exception &x) {
        return QStringLiteral("[INTERNAL]") + QString::fromLocal8Bit(x.what());
    } catch (...) {
    }
    // Reached only through the empty last handler, since the others return.
    return QStringLiteral("[INTERNAL]unknown exception");
}
