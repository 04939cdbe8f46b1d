#pragma once
// The login dialog: company, user and password.
//
// Enter moves to the next field as everywhere in the program; Enter on the
// password (or on OK) tries the login, Esc cancels. A refused login keeps the
// dialog open with the message below the fields; after wrong credentials
// the password is emptied. The checks themselves are loginlogic::Check.

#include "platform/bizobj/TLoginLogic.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TLoginDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TLoginDlg(QWidget *parent = nullptr);

    // The companies to offer; the one whose database is current is chosen.
    void setCompanies(const QList<LoginCompany> &companies, const QString &current = QString());
    void setUser(const QString &user);

    QString database() const;
    QString userText() const;
    QString password() const;
    void clearPassword();
    // The accepted login (ok only after acceptance).
    LoginResult loginResult() const { return m_result; }
    QString message() const;

    QComboBox *companyBox() const { return m_company; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void tryLogin();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<LoginCompany> m_companies;
    QComboBox *m_company;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_message;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    LoginResult m_result;
};
