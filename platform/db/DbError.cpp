#include "platform/db/DbError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dberror
{

QString engineText(const QSqlError &e)
{
    // SQLite's own text is "not an error" when the driver refused the
    // statement itself (several statements at once): the driver says why.
    const QString engine = e.databaseText();
    if (engine.isEmpty() || engine == QLatin1StringView("not an error"))
        return e.driverText().isEmpty() ? e.text() : e.driverText();
    return engine;
}

QString engineText(const QSqlQuery &q)
{
    return engineText(q.lastError());
}

bool isBusy(const QSqlError &e)
{
    const QString native = e.nativeErrorCode();
    static const QLatin1StringView pgBusy[]
        = { QLatin1StringView("55P03"), QLatin1StringView("40001"), QLatin1StringView("40P01") };
    for (const auto &code : pgBusy) {
        if (native == code)
            return true;
    }
    // SQLite's codes are short numbers (PostgreSQL's are five characters);
    // extended codes keep the primary code in the low byte.
    bool numeric = false;
    const int code = native.size() < 5 ? native.toInt(&numeric) : 0;
    return numeric && ((code & 0xFF) == 5 || (code & 0xFF) == 6); // SQLITE_BUSY, SQLITE_LOCKED
}

bool isUniqueViolation(const QSqlError &e)
{
    const QString native = e.nativeErrorCode();
    if (native == QLatin1StringView("23505"))
        return true;
    bool numeric = false;
    const int code = native.size() < 5 ? native.toInt(&numeric) : 0;
    return numeric && (code == 2067 || code == 1555); // SQLITE_CONSTRAINT_UNIQUE, _PRIMARYKEY
}

QString sqlExcept(const QSqlError &e)
{
    if (isBusy(e))
        return QString::fromLatin1(kBusyCode);
    return QStringLiteral("[SQLEXCEPT]") + engineText(e);
}

QString sqlExcept(const QSqlQuery &q)
{
    return sqlExcept(q.lastError());
}

} // namespace dberror
