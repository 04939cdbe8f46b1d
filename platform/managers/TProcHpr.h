#pragma once
// The login user of the process (number and name from Visitor).

#include <QString>

class TProcHpr
{
public:
    TProcHpr() = default;

    // False with "0000E_CANT_READ_USERINFO" when nobody is logged in or the
    // user is not in Visitor (number 0, name empty then).
    [[nodiscard]] bool GetLoginUser(long &number, QString &name, QString &error) const;
};
