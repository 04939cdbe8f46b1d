/*
 * Offers two ways to go on when a slip number is already taken. SetParameters puts the number into
 * the message, OK and Cancel close with 1 and 2 without further checks, and GetType turns the
 * radio buttons into the answer.
 */
#include "platform/dialogs/TYA70DlgFrm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TYA70DlgFrm::TYA70DlgFrm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("伝票番号の確認"));
    auto *box = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_new = new QRadioButton(QStringLiteral("この番号で新しい伝票を入力する"), this);
    m_show = new QRadioButton(QStringLiteral("この番号の登録済みの伝票を表示する"), this);
    // Showing the saved slip is preselected, so pressing OK at once gives type 1.
    m_show->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
    box->addWidget(m_text);
    box->addWidget(m_new);
    box->addWidget(m_show);
    box->addWidget(buttons);
}

void TYA70DlgFrm::SetParameters(const QString &number)
{
    m_text->setText(QStringLiteral("伝票番号「%1」の伝票はすでに登録されています。").arg(number));
}

// Radio buttons with the same parent exclude each other, so testing one of them is enough.
int TYA70DlgFrm::GetType() const
{
    return m_new->isChecked() ? 0 : 1;
}
