/*
 * Lists, counts and clears the RyshShrJky rows of the management database. A listing lives in one
 * helper: OpenRyshShrJky counts the rows and starts the select, ReadRyshShrJky delivers one row
 * per call, and CloseRyshShrJky drops the helper so that another listing can open. Login counts
 * and deletions stay out of that state and use a helper or connection of their own. Listing,
 * counts and deletions first ask GetManageDbName, and an empty name stops them.
 */
#include "tools/L080proc.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/TQcomConn.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <new>

namespace
{

// The listing: the company's rows, then maintenance mode's, in one order.
QString listingFrom(const QString &manageDb)
{
    // A table name cannot be a bound value, so manageDb goes into the text and must have come
    // through GetManageDbName. Only the first half has a ?, so one value is bound. The second half
    // spells out its own six columns in the order OpenRyshShrJky selects them, with -1 as the user
    // code.
    const QString table = manageDb + QStringLiteral("..RyshShrJky");
    return table
        + QStringLiteral(" as a left join Visitor as b on a.iUserCd = b.iUserCd"
                         " left join SyoriMst as c on a.cSyoriCd = c.cSyoriCd"
                         " where a.cDbNm = ?"
                         " union all select '(保守モード管理者)', bx.cName || '(保守モード)',"
                         " cx.cSyoriName || '(保守モード)', ax.iSyoriStartDay, ax.cSyoriCd, -1 from ")
        + table
        + QStringLiteral(" as ax left join Visitor as bx on ax.iUserCd = bx.iUserCd"
                         " left join SyoriMst as cx on ax.cSyoriCd = cx.cSyoriCd"
                         " where ax.cDbNm = ''"
                         " order by uncUserNm asc, uniSyoriStartDay asc");
}

} // namespace

TL080Proc::TL080Proc() = default;

TL080Proc::~TL080Proc() = default;

QString TL080Proc::GetManageDbName()
{
    QString key;
    if (!TNameMgr::Instance()->GetName(5, key))
        return QString();
    QString name;
    if (TRegMgr().GetString(key, QStringLiteral("ManageDb"), name, 260) != TRegMgr::Ok)
        return QString();
    name = name.trimmed();
    // A hyphen, dot, space or quote fails the match and gives an empty name, as do more than 128
    // characters: "Manage_1" passes, "Manage-1" does not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,128}$"));
    return plain.match(name).hasMatch() ? name : QString();
}

bool TL080Proc::OpenRyshShrJky(long &count, QString &error)
{
    count = 0;
    if (pGeneral) {
        error = QStringLiteral("[INTERNAL]0001");
        return false;
    }
    const QString manageDb = GetManageDbName();
    if (manageDb.isEmpty()) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    const QString database = TQcomConn().GetDatabase();
    try {
        pGeneral = std::make_unique<TqcomGeneralHelper>();
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    // Dropping the helper matters: left in place, it would make the next OpenRyshShrJky stop with
    // [INTERNAL]0001.
    auto fail = [this] {
        pGeneral.reset();
        return false;
    };
    QStringList data { QString() };
    const long rows = pGeneral->DoProcAlter(manageDb + QStringLiteral("..RyshShrJky as r where r.cDbNm = ? or r.cDbNm = ''"),
        0, 5 + 128, &data, 1, { database }, error);
    if (rows == -1)
        return fail();
    count = rows;

    // Kept in a member because ReadRyshShrJky passes the same text again for each row.
    cFromSql = listingFrom(manageDb);
    // The order by in listingFrom refers to the aliases uncUserNm and uniSyoriStartDay; renaming
    // one here breaks the sort.
    data = QStringList { QStringLiteral("b.cUserNm as uncUserNm"), QStringLiteral("b.cName"),
        QStringLiteral("c.cSyoriName"), QStringLiteral("a.iSyoriStartDay as uniSyoriStartDay"),
        QStringLiteral("a.cSyoriCd"), QStringLiteral("a.iUserCd") };
    if (pGeneral->DoProcAlter(cFromSql, 0, 6, &data, 6, { database }, error) == -1)
        return fail();
    error.clear();
    return true;
}

bool TL080Proc::ReadRyshShrJky(QString &loginName, QString &userName, QString &functionName, QString &start,
    QString &code, QString &userCode, QString &error)
{
    if (!pGeneral) {
        error = QStringLiteral("[INTERNAL]0002");
        return false;
    }
    QStringList data;
    for (int i = 0; i < 6; ++i)
        data << QString();
    // The end of the list and a failure both come back as -1, told apart by error alone. The
    // helper stays in place either way, so the caller still has to close the listing.
    if (pGeneral->DoProcAlter(cFromSql, 0, 4 + 128, &data, 6, error) == -1)
        return false;
    loginName = data.at(0);
    userName = data.at(1);
    functionName = data.at(2);
    start = data.at(3);
    code = data.at(4);
    userCode = data.at(5);
    error.clear();
    return true;
}

bool TL080Proc::CloseRyshShrJky(QString &error)
{
    if (!pGeneral) {
        error = QStringLiteral("[INTERNAL]0003");
        return false;
    }
    pGeneral.reset();
    error.clear();
    return true;
}

void TL080Proc::GetLoginCount(int &all, int &own, int &rest)
{
    all = own = rest = 0;
    const QString manageDb = GetManageDbName();
    if (manageDb.isEmpty())
        return;
    const QString database = TQcomConn().GetDatabase();
    // A local helper leaves an open listing undisturbed; SetDetail calls this between opening and
    // reading.
    TqcomGeneralHelper g;
    QString error;
    QStringList data { QString() };
    const QString logins = manageDb + QStringLiteral("..RyshShrJky as r where r.cSyoriCd = '0010'");
    const long a = g.DoProcAlter(logins, 0, 5 + 128, &data, 1, error);
    const long o = g.DoProcAlter(logins + QStringLiteral(" and r.cDbNm = ?"), 0, 5 + 128, &data, 1, { database }, error);
    all = a < 0 ? 0 : int(a);
    own = o < 0 ? 0 : int(o);
    // With 7 logins in all and 3 on this database, rest is 4.
    rest = all - own;
}

bool TL080Proc::ReadLoginUser(QString &error)
{
    TQcomConn conn;
    cServer = conn.GetServer();
    cDatabase = conn.GetDatabase();
    iUserCd = conn.GetUserCd();
    cUserName = conn.GetUID();
    error.clear();
    return true;
}

// The condition becomes part of the SQL text, so callers pass fixed text with one ? for each entry
// of values, in the same order. A return before the commit leaves the deletion uncommitted.
bool TL080Proc::Delete(const QString &condition, const QVariantList &values, QString &error)
{
    const QString manageDb = GetManageDbName();
    if (manageDb.isEmpty()) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    QString why;
    QSqlDatabase db = TDbRegistry::instance().open(manageDb, &why);
    if (!db.isValid()) {
        error = QStringLiteral("[SQLEXCEPT]") + why;
        return false;
    }
    DbTransaction tx(db);
    if (!tx.isActive()) {
        error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM RyshShrJky WHERE ") + condition);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    if (!tx.commit()) {
        error = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
        return false;
    }
    error.clear();
    return true;
}

bool TL080Proc::DeleteRyshShrJky(qint16 userCode, QString &error)
{
    return Delete(QStringLiteral("cDbNm = ? AND iUserCd = ?"), { TQcomConn().GetDatabase(), int(userCode) }, error);
}

bool TL080Proc::DeleteHosyuRyshShrJky(QString &error)
{
    return Delete(QStringLiteral("cDbNm = ''"), {}, error);
}
