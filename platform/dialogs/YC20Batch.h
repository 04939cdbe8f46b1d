#pragma once
// Batch sales (売上一括): one sales slip per customer from a model slip.
//
// The model is a saved sales slip. For each customer given, a new sales slip
// is made with the model's header (transaction kind, class, memo ...) and
// lines, the customer (its billing customer and tax handling follow from
// the customer master as when typed), the slip date given and the next slip
// number; the sales-slip business object works out names, amounts, tax and
// totals and saves it (a check pass, then the real pass). All slips are
// saved in one transaction: when one is refused, none is saved and the
// error names the customer. Red slips cannot be a model.

#include <QList>
#include <QString>
#include <QStringList>

namespace yc20
{

struct Model {
    qint64 edp = 0;
    QString number;
    int date = 0;
    QString customerCode;
    QString customerName;
    QString total;
    int lines = 0;
};

// The model slip by EDP number, or by slip number when edp is 0.
// "0-0-Z000N_READ_EOF" when there is none, "YC20E_AKADEN" for a red slip.
[[nodiscard]] bool readModel(qint64 edp, const QString &number, Model *model, QString *error);

struct Result {
    QStringList numbers; // the new slip numbers, in customer order
    QString failedCustomer; // the customer whose slip was refused
};

// Makes and saves the slips. Refused without writing: no customer, a
// customer twice, an unknown customer ("YC20E_CUSTOMER"), a date of 0.
[[nodiscard]] bool run(qint64 modelEdp, int slipDate, const QStringList &customerCodes, Result *result,
    QString *error);

} // namespace yc20
