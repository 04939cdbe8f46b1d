#pragma once
// TYA00DlgFrm: customer information (得意先情報).
//
// SetParameters (customer code, billing-customer code, mode) gives the
// codes as the slip holds them; an empty billing code shows the customer's
// own billing customer. The dialog shows the facts of ya00 side by side for
// the customer and the billing customer; it changes nothing. Esc or F12
// closes it (result 2 / 1, which the callers do not read). Mode 1 is the
// only mode the slip windows use.

#include "platform/dialogs/TYSharedDlg.h"
#include "platform/dialogs/YA00Info.h"

#include <QList>
#include <QString>

class TYA00DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    explicit TYA00DlgFrm(QWidget *owner = nullptr);
    ~TYA00DlgFrm() override;

    void SetParameters(const QString &customerCode, const QString &billingCode, int mode);

    // The facts shown (after the dialog was loaded); empty when not found.
    const QList<ya00::Fact> &CustomerFacts() const { return m_customer; }
    const QList<ya00::Fact> &BillingFacts() const { return m_billing; }

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;

private:
    QString m_customerCode, m_billingCode;
    int m_mode = 1;
    QList<ya00::Fact> m_customer, m_billing;
};
