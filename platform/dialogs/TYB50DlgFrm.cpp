/*
 * Displays the texts and the customer list of a finished output, together with a fixed notice that
 * sending is unavailable. SetParameters fills the labels and keeps copies for the getters; the
 * only button closes the dialog as rejected.
 */
#include "platform/dialogs/TYB50DlgFrm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TYB50DlgFrm::TYB50DlgFrm(QWidget *owner)
    : QDialog(owner)
    , m_what(new QLabel(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("YB50DlgFrm"));
    setWindowTitle(QStringLiteral("送信"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_what);
    layout->addWidget(m_list);
    layout->addWidget(new QLabel(QStringLiteral("この環境では送信サービスを利用できません。"), this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TYB50DlgFrm::~TYB50DlgFrm() = default;

bool TYB50DlgFrm::SetParameters(
    const QString &function, const QStringList &sendList, QString &errText, const QStringList &texts, int)
{
    // The code is tested before anything is stored, so a refused call leaves the previous contents
    // in place.
    if (function.trimmed().isEmpty()) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    m_function = function;
    m_send = sendList;
    m_texts = texts;
    m_what->setText(texts.join(QLatin1Char('\n')));
    // Clearing first lets SetParameters be called again without the old customers staying in the
    // list.
    m_list->clear();
    m_list->addItems(sendList);
    return true;
}
