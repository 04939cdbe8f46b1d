/*
 * Lists notice lines in a non-modal tool window with a close button; the constructor and
 * SetNotices both rebuild the list through fill, which reads m_notices.
 */
#include "platform/dialogs/TOshiraseForm.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TOshiraseForm::TOshiraseForm(QWidget *owner)
    : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("OshiraseForm"));
    setWindowTitle(QStringLiteral("お知らせ"));
    auto *top = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    top->addWidget(m_list, 1);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    keys->addWidget(close);
    top->addLayout(keys);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(420, 260);
    fill();
}

TOshiraseForm::~TOshiraseForm() = default;

void TOshiraseForm::SetNotices(const QStringList &lines)
{
    m_notices = lines;
    fill();
}

void TOshiraseForm::fill()
{
    m_list->clear();
    // The placeholder goes into the widget only, so GetOshiraseDataCount still answers 0 while the
    // list shows one row.
    if (m_notices.isEmpty()) {
        m_list->addItem(QStringLiteral("お知らせはありません。"));
        return;
    }
    m_list->addItems(m_notices);
}
