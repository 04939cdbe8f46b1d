/*
 * Reads the orders of a print run from JchDnpy and hands them to the caller one record at a time.
 * MakePrnSql builds the statement's tail and bind values, for the window's current selection or
 * for a list of orders. ReadPrnDnpys runs it to the end of the cursor, and ReadPrnDnpyList is the
 * same read gathered into a list. Tax rates and customers' tax settings come from separate
 * lookups, whose results are kept only for the length of one read.
 */
#include "daily/D020/D020prnread.h"

#include "base/CDecimal.h"
#include "daily/SlipNav.h"
#include "daily/SlipPrnUtil.h"
#include "daily/SlipProc.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/TCnvMgr.h"

namespace
{

const QString kD020 = QStringLiteral("D020");

int32_t asInt32(const QString &text)
{
    // Text that is not a whole number, empty included, gives 0.
    return int32_t(text.trimmed().toLongLong());
}

_CDecimal decOf(const QString &text)
{
    const QString t = text.trimmed();
    return _CDecimal(t.isEmpty() ? QStringLiteral("0") : t);
}

// Columns of the selection, in the order the record is built from.
const QStringList &dnpyColumns()
{
    // ReadPrnDnpys takes the values by position, cJchDnpyNo for instance as r.at(13). A column put
    // in anywhere but at the end shifts the indexes after it.
    static const QStringList cols = { QStringLiteral("JY.iJchEDPNo"), QStringLiteral("JY.iMsGyouSu"),
        QStringLiteral("JY.mTtlKngk"), QStringLiteral("JY.cTkskNm"), QStringLiteral("JY.iJchDnpyDay"),
        QStringLiteral("JY.iTaxRateKbCd"), QStringLiteral("JY.mZnkTaxTtl"),
        QStringLiteral("JY.iJshTntshEDPNo"), QStringLiteral("JY.mZnkTtl"), QStringLiteral("JY.mZkmTtl"),
        QStringLiteral("JY.mZeigaiTtl"), QStringLiteral("JY.mChsTaxTtl"), QStringLiteral("JY.iTkskEDPNo"),
        QStringLiteral("JY.cJchDnpyNo") };
    return cols;
}

} // namespace

TD020PrnRead::TD020PrnRead(TSlipProc *proc)
    : m_proc(proc)
{
}

TD020PrnRead::~TD020PrnRead() = default;

bool TD020PrnRead::ReadPrintJknList(QString &name, QString &errText, bool close)
{
    return slipprn::ReadPrintJknList(m_jknCsr, kD020, name, errText, close);
}

QString TD020PrnRead::ReadLastPrintJkn(QString &errText)
{
    return slipprn::ReadLastPrintJkn(kD020, errText);
}

StPrnSql TD020PrnRead::MakePrnSql(long edp) const
{
    StPrnSql out;
    out.tail = QStringLiteral(" JchDnpy as JY  where (JY.iJchEDPNo is not NULL) ");
    QString order;
    if (m_proc) {
        const slipnav::Condition &c = m_proc->Navigator().condition();
        out.tail += c.sql(QStringLiteral("JY"));
        out.values = c.values();
        m_proc->GetKinouStt(4032, order);
    }
    if (edp != -1) {
        out.tail += QStringLiteral(" and ( JY.iJchEDPNo = ? ) ");
        // The placeholders are filled by position, so this value must follow those of the
        // navigator's condition, just as its text does.
        out.values << qlonglong(edp);
    }
    // No setting counts as 0 and sorts like 1, by date first. A number outside 0 to 3 adds no
    // order by at all.
    const int setting = order.trimmed().isEmpty() ? 0 : order.trimmed().toInt();
    if (setting == 0 || setting == 1)
        out.tail += QStringLiteral(" order by JY.iJchDnpyDay, JY.cJchDnpyNo, JY.iJchEDPNo ");
    else if (setting == 2)
        out.tail += QStringLiteral(" order by JY.cJchDnpyNo, JY.iJchDnpyDay, JY.iJchEDPNo ");
    else if (setting == 3)
        out.tail += QStringLiteral(" order by JY.iJchEDPNo, JY.iJchDnpyDay, JY.cJchDnpyNo ");
    return out;
}

StPrnSql TD020PrnRead::MakePrnSql(const QList<long> &orders) const
{
    StPrnSql out;
    // KeyIn also puts the order numbers into out.values. Without an order by the rows may come in
    // another order than the list.
    out.tail = QStringLiteral(" JchDnpy as JY  where ")
        + prtslips::KeyIn(QStringLiteral("JY.iJchEDPNo"), orders, out.values);
    return out;
}

int TD020PrnRead::ReadPrnDnpyList(long edp, QList<StD020Dnpy> &list, QString &errText, TPrtTableReader *print)
{
    return ReadPrnDnpys(
        MakePrnSql(edp), [] { return true; },
        [&](const StD020Dnpy &d, const QStringList &values, QString &) {
            if (print)
                print->KeepSlip(d.DnpyEDPNo, values);
            list.append(d);
            return true;
        },
        errText, print);
}

int TD020PrnRead::ReadPrnDnpys(const StPrnSql &sql, const std::function<bool()> &full, const Take &take,
    QString &errText, TPrtTableReader *print)
{
    std::unique_ptr<TqcomGeneralHelper> csr;
    slipprn::ExtraColumns extra;
    // The print reader's header columns are fetched in the same row and passed to take, which can
    // give them to KeepSlip.
    if (print)
        extra.columns = print->HeaderColumns(QStringLiteral("JY"));
    // The customers' tax settings and the rates, read once per read.
    QHash<int32_t, std::pair<long, long>> taxOf;
    QHash<int32_t, int32_t> rateOf;
    for (;;) {
        QStringList r;
        QString err;
        if (!slipprn::CursorRead(csr, sql.tail, dnpyColumns(), extra, r, err, sql.values)) {
            // The end of the cursor is the normal way out and gives 1, even when no order was
            // found.
            if (err == slipprn::Eof())
                return 1;
            errText = err;
            return 0;
        }
        StD020Dnpy d;
        d.DnpyEDPNo = asInt32(r.at(0));
        d.DnpyEDPNoStr = QString::number(d.DnpyEDPNo);
        d.MsGyouSu = asInt32(r.at(1));
        d.DnpyNoStr = r.at(13);
        // Asked anew for each order, before take sees it. When false, only the order's numbers and
        // its line count are filled, and the lookups and sums are skipped.
        if (full()) {
            d.TkskNmStr = r.at(3);
            d.DnpyDayStr = r.at(4).trimmed();
            d.TntshEDPNo = asInt32(r.at(7));
            d.TkskEDPNo = asInt32(r.at(12));
            const int32_t rateClass = asInt32(r.at(5));
            auto rate = rateOf.constFind(rateClass);
            if (rate == rateOf.constEnd())
                rate = rateOf.insert(rateClass, int32_t(ReadTaxRate(rateClass)));
            d.TaxRitu = *rate;
            auto tax = taxOf.constFind(d.TkskEDPNo);
            if (tax == taxOf.constEnd()) {
                long timing = 0, rounding = 0;
                // A false result without an error text is let through: timing and rounding stay 0,
                // so the order prints its stored tax.
                if (!ReadTksk(d.TkskEDPNo, timing, rounding, err) && !err.isEmpty()) {
                    errText = err;
                    return 0;
                }
                tax = taxOf.insert(d.TkskEDPNo, { timing, rounding });
            }
            try {
                // With timing 3 the tax is worked out from the order's mZnkTtl: 12345 at 10
                // percent gives 1234.5, then rounded in the customer's way, where a setting
                // outside 1 to 3 counts as 1. Any other timing takes the stored mZnkTaxTtl.
                if (tax->first == 3) {
                    const int rounding = tax->second >= 1 && tax->second <= 3 ? int(tax->second) : 1;
                    _CDecimal t = decOf(r.at(8)) * int(d.TaxRitu) / 100;
                    d.TaxKngk = t.toQString(0, slipprn::ModeOf(rounding));
                } else {
                    d.TaxKngk = r.at(6);
                }
                // TaxKngk is not part of this sum; PageAt adds it when the tax line is printed.
                _CDecimal sum = decOf(r.at(8)) + decOf(r.at(9)) + decOf(r.at(10)) + decOf(r.at(11));
                d.GoukeiKngk = sum.toQString(0, 0);
            } catch (int) {
                // Beyond the decimal range: the mark, never a wrong figure.
                d.overflow = true;
                d.GoukeiKngk = TCnvMgr::MakeOverFlow(14, 0, 0);
                // When only the sum overflowed, the tax worked out before it is kept; the mark
                // goes in only if there is none.
                if (d.TaxKngk.isEmpty())
                    d.TaxKngk = d.GoukeiKngk;
            }
        }
        // The caller can end the read by returning false, and its error text becomes that of the
        // read.
        if (!take(d, extra.values, err)) {
            errText = err;
            return 0;
        }
    }
}

bool TD020PrnRead::ReadTksk(long tksk, long &taxKsnTmng, long &taxHsShr, QString &errText)
{
    // Cleared first, so a failed read leaves both at 0.
    taxKsnTmng = 0;
    taxHsShr = 0;
    QStringList r;
    if (!slipprn::ReadOne(QStringLiteral("Tksk"),
            { QStringLiteral("iTaxKsnTmng"), QStringLiteral("iTaxHsShr") },
            { QStringLiteral("iTkskEDPNo = ?") }, { qlonglong(tksk) }, r, errText))
        return false;
    taxKsnTmng = r.at(0).trimmed().toLong();
    taxHsShr = r.at(1).trimmed().toLong();
    return true;
}

long TD020PrnRead::ReadTaxRate(long taxRateKbCd)
{
    QString err;
    // The rate is a whole percentage, divided by 100 where ReadPrnDnpys applies it; without a proc
    // it is 0.
    return m_proc ? long(m_proc->ReadTaxRate(short(taxRateKbCd), err)) : 0;
}
