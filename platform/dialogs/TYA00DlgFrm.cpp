/*
 * Shows the facts ya00::read finds for a customer in column 1 and for the billing customer in
 * column 2, row by row in the order of ya00::captions.
 */
#include "platform/dialogs/TYA00DlgFrm.h"

namespace
{
constexpr long kFirstFact = 99011;
}

TYA00DlgFrm::TYA00DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YA00"))
{
}

TYA00DlgFrm::~TYA00DlgFrm() = default;

void TYA00DlgFrm::SetParameters(const QString &customerCode, const QString &billingCode, int mode)
{
    m_customerCode = customerCode.trimmed();
    m_billingCode = billingCode.trimmed();
    m_mode = mode;
}

QWidget *TYA00DlgFrm::FirstControl() const
{
    return Control(kButtons, 99001, 0);
}

void TYA00DlgFrm::LoadParameters()
{
    QString e;
    m_customer.clear();
    m_billing.clear();
    if (!m_customerCode.isEmpty() && !ya00::read(m_customerCode, &m_customer, &e))
        ShowError(e);
    // Without a billing code: the customer's own billing customer.
    QString billing = m_billingCode;
    // Only the text before the first space of the fact at index 10 is used as the code: "0012 ABC"
    // gives 0012.
    if (billing.isEmpty() && m_customer.size() > 10)
        billing = m_customer.at(10).value.section(QLatin1Char(' '), 0, 0);
    if (!billing.isEmpty() && !ya00::read(billing, &m_billing, &e))
        ShowError(e);
    const QStringList caps = ya00::captions();
    for (int i = 0; i < caps.size(); ++i) {
        // Rows beyond the end of a list are blanked, so a customer not found leaves no facts of an
        // earlier load.
        SetText(kFields, kFirstFact + i, 1, i < m_customer.size() ? m_customer.at(i).value : QString());
        SetText(kFields, kFirstFact + i, 2, i < m_billing.size() ? m_billing.at(i).value : QString());
    }
}

bool TYA00DlgFrm::Ok_Proc()
{
    return true;
}
