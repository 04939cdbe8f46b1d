#pragma once
// TYA52DlgFrm: change the customer and the billing customer of a saved slip.
//
// The caller gives the current codes; the operator types new ones (Space or
// the 参照 buttons open the customer list). Confirm checks that both codes
// name customers (through the reference lists) and answers the dialog with 1;
// cancelled is 2. The change itself is written by the caller's logic object.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class TYA52DlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TYA52DlgFrm(QWidget *owner = nullptr);

    void SetParameters(const QString &customer, const QString &billing);
    QString Customer() const { return m_customer; }
    QString Billing() const { return m_billing; }

    QLineEdit *CustomerEdit() const { return m_cust; }
    QLineEdit *BillingEdit() const { return m_bill; }
    bool Confirm();

private:
    bool check(QLineEdit *edit, QString *code);
    void browse(QLineEdit *edit);

    QLineEdit *m_cust = nullptr;
    QLineEdit *m_bill = nullptr;
    QLabel *m_error = nullptr;
    QString m_customer, m_billing;
};
