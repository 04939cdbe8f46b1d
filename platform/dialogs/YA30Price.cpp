/*
 * Collects the unit prices offered for a product and, if one is given, a customer. read finds the
 * product first, because the customer queries need its key, then appends the customer's prices
 * followed by the general ones; the order of the appends is the order of the offer. normalise is
 * independent of the database and checks a price typed by hand.
 */
#include "platform/dialogs/YA30Price.h"

#include "base/CDecimal.h"
#include "platform/db/DbValue.h"
#include "platform/managers/MgrQuery.h"
#include "platform/text/CConvYmd.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace ya30
{
namespace
{

// The slips whose last price is offered, by slip kind.
struct LastPriceSource {
    // Compared with Query::slipKind, which counts from 0; the presets in ya20 number the same
    // kinds from 1.
    int kind;
    // Takes the customer, then the product, and returns price, slip day and slip number, which
    // read fetches by position. Slips of the same day are ordered by number, then by key, so the
    // choice is definite.
    const char *sql;
};
// clang-format off
const LastPriceSource kLastPrice[] = {
    { 0, "SELECT m.mTnk, h.iMtsmrDay, h.cMtsmrNo FROM MtsmrMs m JOIN Mtsmr h ON h.iMtsmrEDPNo = m.iMtsmrEDPNo "
         "WHERE h.iTkskEDPNo = ? AND m.iShhnEDPNo = ? "
         "ORDER BY h.iMtsmrDay DESC, h.cMtsmrNo DESC, h.iMtsmrEDPNo DESC LIMIT 1" },
    { 1, "SELECT m.mTnk, h.iJchDnpyDay, h.cJchDnpyNo FROM JchDnpyMs m JOIN JchDnpy h ON h.iJchEDPNo = m.iJchEDPNo "
         "WHERE h.iTkskEDPNo = ? AND m.iShhnEDPNo = ? "
         "ORDER BY h.iJchDnpyDay DESC, h.cJchDnpyNo DESC, h.iJchEDPNo DESC LIMIT 1" },
    // Red slips repeat a price with the opposite sign: not offered.
    { 2, "SELECT m.mTnk, h.iUrgDnpyDay, h.cUrgDnpyNo FROM UrgDnpyMs m JOIN UrgDnpy h ON h.iUrgEDPNo = m.iUrgEDPNo "
         "WHERE h.iTkskEDPNo = ? AND m.iShhnEDPNo = ? AND h.iAkdnSht <> 2 "
         "ORDER BY h.iUrgDnpyDay DESC, h.cUrgDnpyNo DESC, h.iUrgEDPNo DESC LIMIT 1" },
};
// clang-format on


QString text(const QSqlQuery &q, int i)
{
    return dbvalue::toText(q.value(i));
}

} // namespace

// Commas are dropped wherever they stand, so "1,234.5" is checked as "1234.5". "12." passes, while
// ".5" and "-1" give an empty text.
QString normalise(const QString &typed)
{
    QString t = typed.trimmed();
    t.remove(QLatin1Char(','));
    static const QRegularExpression re(QStringLiteral("^\\d{1,10}(\\.\\d{0,4})?$"));
    if (!re.match(t).hasMatch())
        return QString();
    return _CDecimal(t).toPlainString();
}

bool read(const Query &q, Product *product, QList<Price> *prices, QString *error)
{
    // Prices are appended straight to the caller's list, so after a failed customer query it may
    // hold a part of them; go by the return value.
    prices->clear();
    *product = Product();
    QSqlQuery s;
    const QString cols = QStringLiteral(
        "SELECT iShhnEDPNo, cShhnCd, cShhnNm, mHyjnKouriTnk, mHnbTnk1, mHnbTnk2, mHnbTnk3, mHnbTnk4, "
        "mZkmHnbTnk1, mZkmHnbTnk2, mZkmHnbTnk3, mZkmHnbTnk4, mGnkTnk FROM Shhn WHERE ");
    const bool byCode = q.productEdp == 0;
    if (!mgrquery::runCurrent(&s, cols + (byCode ? QStringLiteral("cShhnCd = ?") : QStringLiteral("iShhnEDPNo = ?")),
            { byCode ? QVariant(q.productCode.trimmed()) : QVariant(q.productEdp) }, error))
        return false;
    if (!s.next()) {
        *error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    // The key is taken from the row, since the caller may have given just a code; the queries
    // below use this one.
    product->edp = s.value(0).toLongLong();
    product->code = text(s, 1);
    product->name = text(s, 2);
    const QString retail = text(s, 3);
    const bool included = q.taxKb == 2;
    QString sales[4];
    // Columns 4 to 7 hold the tax-excluded prices and 8 to 11 the tax-included ones, so price 2
    // with tax is column 9.
    for (int i = 0; i < 4; ++i)
        sales[i] = text(s, (included ? 8 : 4) + i);
    const QString cost = text(s, 12);

    // The customer: own price, price class, rate, last price.
    if (q.customerEdp > 0) {
        QSqlQuery c;
        if (!mgrquery::runCurrent(&c, QStringLiteral("SELECT iTnkKb, mKkrts FROM Tksk WHERE iTkskEDPNo = ?"),
                { q.customerEdp }, error))
            return false;
        // Without a customer row the class stays 0, which offers no class price.
        int priceClass = 0;
        QString rate;
        if (c.next()) {
            priceClass = c.value(0).toInt();
            rate = text(c, 1);
        }
        QSqlQuery own;
        if (!mgrquery::runCurrent(&own,
                QStringLiteral("SELECT mUrn FROM TkskbtsShhnTnk WHERE iTkskEDPNo = ? AND iShhnEDPNo = ?"),
                { q.customerEdp, product->edp }, error))
            return false;
        if (own.next())
            prices->append({ QStringLiteral("得意先単価"), text(own, 0), QString() });
        // Class 2 offers sales[1]. The same price appears again in the general list below, under
        // its plain caption.
        if (priceClass >= 1 && priceClass <= 4)
            prices->append({ QStringLiteral("売価%1（単価区分）").arg(priceClass), sales[priceClass - 1], QString() });
        for (const LastPriceSource &src : kLastPrice) {
            if (src.kind != q.slipKind)
                continue;
            QSqlQuery last;
            if (!mgrquery::runCurrent(&last, QString::fromLatin1(src.sql), { q.customerEdp, product->edp }, error))
                return false;
            if (last.next()) {
                prices->append({ QStringLiteral("前回単価"), text(last, 0),
                    QStringLiteral("%1 %2").arg(CConvYmd::ToSlashText(last.value(1).toInt()), text(last, 2)) });
            }
        }
        const _CDecimal r(rate);
        // A rate of 100 would merely repeat the retail price. Otherwise 1250 at 85 gives 106250 /
        // 100 = 1062.5. Multiplying first keeps digits: for 1000 at 33.333 the result is 333.33,
        // whereas 33.333 / 100 would be cut to 0.3333 and give 333.3.
        if (!r.isZero() && r != _CDecimal(100)) {
            // Standard retail price × rate %, cut at the fourth decimal.
            const _CDecimal v = _CDecimal(retail) * r / 100;
            prices->append({ QStringLiteral("掛率単価"), v.toPlainString(), QStringLiteral("掛率 %1%").arg(rate) });
        }
    }
    prices->append({ QStringLiteral("標準小売単価"), retail, QString() });
    for (int i = 0; i < 4; ++i)
        prices->append({ QStringLiteral("売価%1").arg(i + 1), sales[i], included ? QStringLiteral("税込") : QString() });
    prices->append({ QStringLiteral("原価"), cost, QString() });
    return true;
}

} // namespace ya30
