/*
 * Edits a slip's customer and billing codes in one dialog and resolves both through TRefKen1.
 * SetParameters fills the fields, browse lets the operator pick from a list, and Confirm looks
 * both codes up before OK may close with 1. The looked-up codes, not the typed text, end up in
 * m_customer and m_billing, so read those only after result 1.
 */
#include "platform/dialogs/TYA52DlgFrm.h"

#include "platform/dialogs/TRefKen1.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TYA52DlgFrm::TYA52DlgFrm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("得意先／請求先の変更"));
    auto *grid = new QGridLayout(this);
    m_cust = new QLineEdit(this);
    m_cust->setObjectName(QStringLiteral("Customer"));
    m_bill = new QLineEdit(this);
    m_bill->setObjectName(QStringLiteral("Billing"));
    auto *refCust = new QPushButton(QStringLiteral("参照"), this);
    auto *refBill = new QPushButton(QStringLiteral("参照"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in a
    // field could press a 参照 button instead of OK.
    refCust->setAutoDefault(false);
    refBill->setAutoDefault(false);
    connect(refCust, &QPushButton::clicked, this, [this] { browse(m_cust); });
    connect(refBill, &QPushButton::clicked, this, [this] { browse(m_bill); });
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: red"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Confirm())
            done(1);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
    grid->addWidget(new QLabel(QStringLiteral("得意先"), this), 0, 0);
    grid->addWidget(m_cust, 0, 1);
    grid->addWidget(refCust, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("請求先"), this), 1, 0);
    grid->addWidget(m_bill, 1, 1);
    grid->addWidget(refBill, 1, 2);
    grid->addWidget(m_error, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

void TYA52DlgFrm::SetParameters(const QString &customer, const QString &billing)
{
    m_cust->setText(customer.trimmed());
    m_bill->setText(billing.trimmed());
}

void TYA52DlgFrm::browse(QLineEdit *edit)
{
    TRefKen1 ref(this);
    ref.iRefKind = 6;
    ref.cStartText = edit->text();
    if (ref.ShowModal() == 1)
        edit->setText(ref.cSelectedCode);
}

// Uses the reference object without showing it: only an answer of 1 from IsRecordExist counts as
// found. On failure *code keeps its earlier value.
bool TYA52DlgFrm::check(QLineEdit *edit, QString *code)
{
    TRefKen1 ref;
    ref.iRefKind = 6;
    ref.cStartText = edit->text();
    if (ref.IsRecordExist() != 1)
        return false;
    *code = ref.cSelectedCode;
    return true;
}

bool TYA52DlgFrm::Confirm()
{
    if (!check(m_cust, &m_customer)) {
        m_error->setText(QStringLiteral("得意先が登録されていません。"));
        m_cust->setFocus();
        return false;
    }
    // A blank billing field means the customer is billed itself. This relies on the check above
    // having just set m_customer, so the customer must be checked first.
    if (m_bill->text().trimmed().isEmpty()) {
        m_billing = m_customer;
    } else if (!check(m_bill, &m_billing)) {
        m_error->setText(QStringLiteral("請求先が登録されていません。"));
        m_bill->setFocus();
        return false;
    }
    return true;
}
