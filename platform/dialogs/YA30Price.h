#pragma once
// The unit prices the unit-price dialog (TYA30DlgFrm) offers for a product
// and a customer.
//
// In this order, each only when it exists: the customer's own price
// (TkskbtsShhnTnk), the price of the customer's price class (Tksk.iTnkKb:
// 売価1..4), the last price this customer was charged on a slip of the kind
// (sales slips, orders or estimates, by slip date and number), the standard
// retail price with the customer's rate (Tksk.mKkrts, cut to the item's four
// decimals), the standard retail price, the sales prices 1 to 4 and the cost
// price. Sales prices are the tax-included ones (mZkmHnbTnk*) when the line's
// tax handling (item 1129) is 2 (内税), else the tax-excluded ones.
//
// Prices are exact decimal texts ("1200", "12.5"). Every value is bound.

#include <QList>
#include <QString>

namespace ya30
{

struct Price {
    QString caption; // "得意先単価" ...
    QString price; // exact decimal text
    QString note; // "前回 2026/04/01" ...
};

struct Query {
    int slipKind = 2; // 0 estimate, 1 order received, 2 sales slip
    qint64 productEdp = 0;
    QString productCode; // used when productEdp is 0
    qint64 customerEdp = 0; // 0: no customer
    int taxKb = 1; // item 1129 of the line: 2 tax included
};

struct Product {
    qint64 edp = 0;
    QString code;
    QString name;
};

// The prices in the order above; false with the error text on a read failure,
// and "0-0-Z000N_READ_EOF" when the product does not exist.
[[nodiscard]] bool read(const Query &q, Product *product, QList<Price> *prices, QString *error);

// A typed price: a number of at most 10 integer digits and 4 decimals,
// not negative. The exact text, or empty when it is not one.
QString normalise(const QString &typed);

} // namespace ya30
