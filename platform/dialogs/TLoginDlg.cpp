/*
 * Collects company, user and password and lets loginlogic::Check decide, closing as accepted only
 * on an ok result. The caller has to pass the companies first, since without them a login attempt
 * returns at once. The combo box is filled in the order of m_companies, so its index also finds
 * the database. The OK button and the Enter key both lead to tryLogin, which keeps the result,
 * shows its message and moves the focus to the field to correct.
 */
#include "platform/dialogs/TLoginDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLoginDlg::TLoginDlg(QWidget *parent)
    : QDialog(parent)
    , m_company(new QComboBox(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_message(new QLabel(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setWindowTitle(QStringLiteral("ログイン"));
    setObjectName(QStringLiteral("TLoginDlg"));
    m_company->setObjectName(QStringLiteral("company"));
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_user->setMaxLength(20);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(128);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Enter is ours (focus order), not a default button's.
    for (QPushButton *b : { m_ok, m_cancel }) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("会社(&C)："), m_company);
    form->addRow(QStringLiteral("ユーザーコード(&U)："), m_user);
    form->addRow(QStringLiteral("パスワード(&P)："), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize); // sized by its content, never maximized
    top->addLayout(form);
    top->addWidget(m_message);
    top->addLayout(buttons);
    setTabOrder(m_company, m_user);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);

    connect(m_ok, &QPushButton::clicked, this, &TLoginDlg::tryLogin);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_user->setFocus();
}

void TLoginDlg::setCompanies(const QList<LoginCompany> &companies, const QString &current)
{
    m_companies = companies;
    m_company->clear();
    // The first company stays chosen when current is empty or matches none.
    int chosen = 0;
    for (int i = 0; i < companies.size(); ++i) {
        m_company->addItem(companies.at(i).caption());
        if (!current.isEmpty() && companies.at(i).cDbNm.compare(current, Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    const bool any = !companies.isEmpty();
    m_company->setEnabled(any);
    m_ok->setEnabled(any);
    if (any)
        m_company->setCurrentIndex(chosen);
    m_message->setText(any ? QString() : loginlogic::NoCompanyText());
}

void TLoginDlg::setUser(const QString &user)
{
    m_user->setText(user);
    // With an empty user the focus stays where it is, which after construction is the user field.
    if (!user.isEmpty())
        m_password->setFocus();
}

QString TLoginDlg::database() const
{
    const int i = m_company->currentIndex();
    // An empty combo box has index -1, which gives an empty database name.
    return i >= 0 && i < m_companies.size() ? m_companies.at(i).cDbNm : QString();
}

QString TLoginDlg::userText() const
{
    return m_user->text().trimmed();
}

QString TLoginDlg::password() const
{
    // Unlike the user code, the password is not trimmed, so blanks typed around it count.
    return m_password->text();
}

void TLoginDlg::clearPassword()
{
    m_password->clear();
}

QString TLoginDlg::message() const
{
    return m_message->text();
}

void TLoginDlg::tryLogin()
{
    if (m_companies.isEmpty())
        return;
    // Stored on a refusal too, so callers tell the two apart by the result's ok.
    m_result = loginlogic::Check(database(), userText(), password());
    if (m_result.ok) {
        m_message->clear();
        accept();
        return;
    }
    m_message->setText(m_result.message);
    switch (m_result.focus) {
    case LoginResult::Company:
        m_company->setFocus();
        break;
    case LoginResult::User:
        m_user->setFocus();
        break;
    // Any focus value other than company or user empties the password; a wrong company or user
    // keeps what was typed there.
    default:
        m_password->clear();
        m_password->setFocus();
        break;
    }
}

void TLoginDlg::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, so that bit is masked out first. Enter with
    // Shift, Ctrl or Alt goes on to QDialog.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QWidget *f = focusWidget();
        if (f == m_cancel)
            reject();
        else if (f == m_password || f == m_ok)
            tryLogin();
        else
            focusNextChild();
        // The base class is not called for a plain Enter, so QDialog does not look for a default
        // button to press.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
