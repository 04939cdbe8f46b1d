/*
 * Looks up the name of the logged-in user in Visitor, giving the same error code for a missing
 * login, a failed query and an unknown user.
 */
#include "platform/managers/TProcHpr.h"

#include "platform/db/TDbRegistry.h"

#include <QSqlQuery>
#include <QVariant>

bool TProcHpr::GetLoginUser(long &number, QString &name, QString &error) const
{
    number = 0;
    name.clear();
    error.clear();
    const DbLogin login = TDbRegistry::instance().login();
    QString dbError;
    // An empty database name counts as no login, so no connection is requested.
    QSqlDatabase db = login.database.isEmpty() ? QSqlDatabase() : TDbRegistry::instance().current(&dbError);
    if (db.isValid()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT cName FROM Visitor WHERE iUserCd = ?"));
        q.addBindValue(int(login.userCode));
        if (q.exec() && q.next()) {
            number = login.userCode;
            name = q.value(0).toString();
            return true;
        }
    }
    error = QStringLiteral("0000E_CANT_READ_USERINFO");
    return false;
}
