#pragma once
// The checks of a login, apart from any window.
//
// The companies come from the management database's KshKnr (code 0 is not a
// company), in code order, those whose database file exists. A login names a
// company database, a user (the user code of the company's Visitor, or its
// login name cUserNm) and a password, which is checked against the user's
// salted hash (Visitor.cPassHash) and nothing else. An unknown user and a
// wrong password get the same message and take the same time, so the answer
// does not tell which users exist. The password is never kept here.
//
// One exception, for a company this program has just made (a conversion
// switches the program to it as "administrator" without a password): a
// database granted with GrantFreshAdministrator takes the user text
// "administrator" with an empty password as its administrator (user code 1)
// while this program runs. The grant lives in memory only; no other user,
// database or password is affected.

#include <QList>
#include <QString>

struct LoginCompany {
    int iKshKnrCd = 0;
    QString cDataNm;
    QString cDbNm;

    // What the company list shows.
    QString caption() const { return cDataNm.isEmpty() ? cDbNm : cDataNm; }
};

struct LoginResult {
    enum Field { None, Company, User, Password };

    bool ok = false;
    QString database;
    qint16 userCode = 0;
    QString userName; // Visitor.cName
    QString message; // for the operator when not ok
    Field focus = None;
};

namespace loginlogic
{

// Messages.
QString NoCompanyText();
QString ChooseCompanyText();
QString EnterUserText();
QString WrongLoginText();

[[nodiscard]] bool ReadCompanies(QList<LoginCompany> *list, QString *error);

// The user text as a user code; false when it is not one (then a login name).
bool ParseUserCode(const QString &text, qint16 *code);

LoginResult Check(const QString &database, const QString &user, const QString &password);

// The user text of a freshly made company's administrator.
inline constexpr char16_t kFreshAdministrator[] = u"administrator";
// Grants the password-less administrator login to a company database made by this program.
void GrantFreshAdministrator(const QString &database);
// Test seam: forgets every grant.
void ResetFreshAdministrators();

} // namespace loginlogic
