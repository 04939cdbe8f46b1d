#pragma once
// The plan an engine makes of a statement, for tests that a statement run
// once per row searches an index instead of reading the whole table.
//
// SQLite: the steps of EXPLAIN QUERY PLAN ("SEARCH t USING INDEX ix (...)").
// PostgreSQL: the lines of EXPLAIN of the statement's generic plan, the one
// the server keeps for a statement run again, made without the bound values;
// sequential scans are priced out, so that a small table still shows the
// index the planner may use ("Index Scan using ix on t").

#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace fdktest
{

// A test value as an SQL literal (EXPLAIN EXECUTE takes no bound values).
inline QString PlanLiteral(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    return QString::number(v.toLongLong());
}

// The plan's lines joined by " | "; empty (with a test failure) when the
// statement cannot be explained.
inline QString QueryPlan(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QStringList plan;
    QSqlQuery q(db);
    if (db.driverName() != QLatin1String("QPSQL")) {
        if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
            ADD_FAILURE() << q.lastError().text().toStdString();
            return QString();
        }
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            ADD_FAILURE() << q.lastError().text().toStdString();
            return QString();
        }
        while (q.next())
            plan << q.value(3).toString();
        return plan.join(QStringLiteral(" | "));
    }
    QStringList args;
    for (const QVariant &v : values)
        args << PlanLiteral(v);
    const QString prepared
        = sqltext::replaceParams(sql, [](int n) { return QStringLiteral("$%1").arg(n + 1); });
    const QStringList steps = { QStringLiteral("SET plan_cache_mode = force_generic_plan"),
        QStringLiteral("SET enable_seqscan = off"), QStringLiteral("PREPARE fdk_plan AS ") + prepared,
        QStringLiteral("EXPLAIN EXECUTE fdk_plan(%1)").arg(args.join(QStringLiteral(", "))) };
    for (const QString &step : steps) {
        if (!q.exec(step)) {
            ADD_FAILURE() << step.toStdString() << ": " << q.lastError().text().toStdString();
            break;
        }
    }
    while (q.isSelect() && q.next())
        plan << q.value(0).toString().trimmed();
    for (const char *undo : { "DEALLOCATE fdk_plan", "RESET enable_seqscan", "RESET plan_cache_mode" })
        QSqlQuery(db).exec(QLatin1String(undo));
    return plan.join(QStringLiteral(" | "));
}

// Whether the plan searches the index (names compared without regard to
// case: the server keeps them in lower case).
inline bool PlanUsesIndex(const QString &plan, const QString &index)
{
    for (const char *form : { "INDEX ", "using ", "Index Scan on " }) {
        if (plan.contains(QLatin1String(form) + index + QLatin1Char(' '), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace fdktest
