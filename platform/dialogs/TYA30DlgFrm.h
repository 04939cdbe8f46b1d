#pragma once
// TYA30DlgFrm: the unit-price dialog (単価選択) of a detail line.
//
// The slip window hands it the product and the customer with SetParameters
// and shows it modally. The dialog lists the prices of ya30::read (customer
// price, price class, last price, sales prices ...); the operator moves with
// the arrow keys and takes one with Enter or F12, or types a price of his
// own into the price field. OK (1) writes the chosen price as an exact
// decimal text into the caller's text and currency (when given); Esc (2)
// leaves them untouched.
//
// SetParameters (kind, sub, product EDP number, customer EDP number,
// currency out, three flags, price text in/out, tax handling 1129):
//   kind   0 estimate, 1 order received, 2 sales slip (the slips whose
//          last price is offered)
//   sub and the flags are kept for the callers; they select nothing here.
//   price text  on entry the line's item 1129 text (not read), on OK the price.
// SetParameters2 takes the product code instead of its EDP number.

#include "platform/dialogs/TYSharedDlg.h"
#include "platform/dialogs/YA30Price.h"

#include <QList>
#include <QString>

class _CDecimal;
class TTGrid;

class TYA30DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    explicit TYA30DlgFrm(QWidget *owner = nullptr);
    ~TYA30DlgFrm() override;

    void SetParameters(long kind, long sub, long productEdp, long customerEdp, _CDecimal *price, bool flag1,
        bool flag2, bool flag3, QString *priceText, long taxKb);
    void SetParameters2(long kind, long sub, const QString &productCode, long customerEdp, _CDecimal *price,
        bool flag1, bool flag2, bool flag3, QString *priceText, long taxKb);

    // The price taken by OK (empty before).
    QString GetPrice() const { return m_chosen; }
    // The prices offered (after the dialog was loaded).
    const QList<ya30::Price> &Prices() const { return m_prices; }
    TTGrid *PriceGrid() const;

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;
    void TGrid_CellEnter(QObject *Sender, long Row, long Col) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    ya30::Query m_query;
    ya30::Product m_product;
    QList<ya30::Price> m_prices;
    _CDecimal *m_outPrice = nullptr;
    QString *m_outText = nullptr;
    QString m_chosen;
};
