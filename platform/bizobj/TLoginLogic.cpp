/*
 * Decides whether a login is accepted and gathers the companies an operator can choose from. Check
 * goes from cheap to costly: empty texts first, then the company database, then one query on
 * Visitor and the password hash; the first failure fills message and focus and returns.
 * ParseUserCode decides whether that query looks for a code or a login name. The
 * fresh-administrator grants are one process-wide set of database names, and the functions that
 * touch it hold freshMutex.
 */
#include "platform/bizobj/TLoginLogic.h"

#include "platform/db/DbError.h"

#include "platform/bizobj/PasswordHash.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"

#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

QMutex freshMutex;

QSet<QString> &freshCompanies()
{
    static QSet<QString> granted;
    return granted;
}

bool isFreshAdministrator(const QString &database, const QString &user, const QString &password)
{
    if (!password.isEmpty() || user.compare(QStringView(loginlogic::kFreshAdministrator), Qt::CaseInsensitive) != 0)
        return false;
    QMutexLocker lock(&freshMutex);
    return freshCompanies().contains(database.toLower());
}

} // namespace

namespace loginlogic
{

void GrantFreshAdministrator(const QString &database)
{
    QMutexLocker lock(&freshMutex);
    // Kept trimmed and in lower case. Check trims the typed name and isFreshAdministrator lowers
    // it, so a grant for " Demo " also matches a login to "DEMO".
    freshCompanies().insert(database.trimmed().toLower());
}

void ResetFreshAdministrators()
{
    QMutexLocker lock(&freshMutex);
    freshCompanies().clear();
}

QString NoCompanyText()
{
    return QStringLiteral("会社が登録されていません。");
}

QString ChooseCompanyText()
{
    return QStringLiteral("会社を選択してください。");
}

QString EnterUserText()
{
    return QStringLiteral("ユーザーコードを入力してください。");
}

QString WrongLoginText()
{
    return QStringLiteral("ユーザーコードまたはパスワードが正しくありません。");
}

bool ReadCompanies(QList<LoginCompany> *list, QString *error)
{
    list->clear();
    TDbRegistry &registry = TDbRegistry::instance();
    QSqlDatabase db = registry.open(registry.manageDbName(), error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT iKshKnrCd, cDataNm, cDbNm FROM KshKnr WHERE iKshKnrCd <> 0 ORDER BY iKshKnrCd"))) {
        *error = dberror::sqlExcept(q);
        return false;
    }
    while (q.next()) {
        LoginCompany c;
        c.iKshKnrCd = q.value(0).toInt();
        c.cDataNm = q.value(1).toString();
        c.cDbNm = q.value(2).toString();
        // A row that fails one of these tests is left out without an error, so the result can be
        // true with an empty list.
        if (SqlDialect::isIdentifier(c.cDbNm) && !registry.isManageDb(c.cDbNm)
            && registry.databaseExists(c.cDbNm))
            list->append(c);
    }
    return true;
}

// Accepts the 16-bit range: "12" gives 12, while "40000" parses as an int but exceeds 32767, so
// Check looks for it as a login name. On false, *code is left untouched.
bool ParseUserCode(const QString &text, qint16 *code)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < -32768 || v > 32767)
        return false;
    *code = qint16(v);
    return true;
}

LoginResult Check(const QString &databaseIn, const QString &userIn, const QString &password)
{
    LoginResult r;
    const QString database = databaseIn.trimmed();
    const QString user = userIn.trimmed();
    if (database.isEmpty()) {
        r.message = ChooseCompanyText();
        r.focus = LoginResult::Company;
        return r;
    }
    if (user.isEmpty()) {
        r.message = EnterUserText();
        r.focus = LoginResult::User;
        return r;
    }
    TDbRegistry &registry = TDbRegistry::instance();
    if (!SqlDialect::isIdentifier(database) || registry.isManageDb(database)
        || !registry.databaseExists(database)) {
        r.message = QStringLiteral("会社のデータベースが見つかりません。");
        r.focus = LoginResult::Company;
        return r;
    }
    QString error;
    QSqlDatabase db = registry.open(database, &error);
    if (!db.isValid()) {
        r.message = QStringLiteral("会社のデータベースを開けません。\n") + error;
        r.focus = LoginResult::Company;
        return r;
    }

    QSqlQuery q(db);
    qint16 code = 0;
    // Decided before the text is parsed: "administrator" is no number and would otherwise be
    // searched as a cUserNm.
    const bool fresh = isFreshAdministrator(database, user, password);
    if (fresh) {
        q.prepare(QStringLiteral("SELECT iUserCd, cName, cPassHash FROM Visitor WHERE iUserCd = 1"));
    } else if (ParseUserCode(user, &code)) {
        q.prepare(QStringLiteral("SELECT iUserCd, cName, cPassHash FROM Visitor WHERE iUserCd = ?"));
        q.addBindValue(int(code));
    } else {
        q.prepare(QStringLiteral("SELECT iUserCd, cName, cPassHash FROM Visitor WHERE cUserNm = ?"));
        q.addBindValue(user);
    }
    if (!q.exec()) {
        r.message = QStringLiteral("ユーザーを読み込めません。\n") + dberror::engineText(q);
        r.focus = LoginResult::Company;
        return r;
    }
    const bool found = q.next();
    bool match = false;
    qint16 foundCode = 0;
    QString foundName;
    if (found) {
        // The values are copied here because the q.next() below, which looks for a second user,
        // moves the query off this row.
        foundCode = qint16(q.value(0).toInt());
        foundName = q.value(1).toString();
        match = fresh || passwordhash::Verify(q.value(2).toString(), password);
        // A login name must name exactly one user.
        if (match && q.next())
            match = false;
    } else {
        passwordhash::VerifyDummy(password);
    }
    if (!match) {
        r.message = WrongLoginText();
        r.focus = LoginResult::Password;
        return r;
    }
    // A refused result returned earlier, so database, userCode and userName are set only together
    // with ok; in a refusal they keep their defaults.
    r.ok = true;
    r.database = database;
    r.userCode = foundCode;
    r.userName = foundName;
    return r;
}

} // namespace loginlogic
