#pragma once
// Small helpers shared by the billing logic's source files.

#include "platform/bizobj/SlipMath.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace d080
{

// The leading integer of a text, as atol reads it (0 for none).
inline qint64 atol(const QString &s)
{
    const QString t = s.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    int j = i;
    while (j < t.size() && t[j].unicode() < 128 && t[j].isDigit())
        ++j;
    return j > i ? t.left(j).toLongLong() : 0;
}

// Value test: a text that is given and not -1.
inline bool given(const QString &s)
{
    return !s.trimmed().isEmpty() && atol(s) != -1;
}

// Work-table names are only ever the ones TTmpMgr hands out.
inline bool validTable(const QString &t, QString &error)
{
    if (SqlDialect::isWorkTableName(t))
        return true;
    error = QStringLiteral("[INTERNAL]0022");
    return false;
}

// A forward-only read with bound values, logged as every statement run is;
// false with "[SQLEXCEPT]" and the reason.
inline bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString &error)
{
    dbquery::readForward(q);
    if (dbquery::run(q, sql, binds))
        return true;
    error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
    return false;
}

// The index of a work table in code order (codeOrder).
inline QString listIndex(const QString &table)
{
    return table + QStringLiteral("_list");
}

// Codes in byte order on both engines; the EDP number settles equal codes.
inline QString codeOrder(const QSqlDatabase &db, const QString &prefix = QString())
{
    return prefix + QStringLiteral("cTkskCd") + SqlDialect::forConnection(db).binaryCollation()
        + QStringLiteral(", ") + prefix + QStringLiteral("iTkskEDPNo");
}

} // namespace d080
