#pragma once
// What a statement's plan scans, on either engine: the whole-table reads it
// makes, and those it makes again for every row of another table (inside a
// correlated subquery on SQLite, a SubPlan on PostgreSQL). A statement that
// runs once a row, or reads a table once a row of another, must reach it by
// an index: a scan there makes the job grow with the square of its rows.
//
// On PostgreSQL the plan is asked with sequential scans discouraged, so a
// usable index shows even on a test's few rows; values are placed as literals
// (EXPLAIN cannot be prepared): ScansOf, PlansDuring.
//
// QueryPlan and PlanUsesIndex: the plan's lines, for tests that a statement
// run once per row searches a named index. SQLite: the steps of EXPLAIN QUERY PLAN ("SEARCH t USING INDEX ix (...)").
// PostgreSQL: the lines of EXPLAIN of the statement's generic plan, the one
// the server keeps for a statement run again, made without the bound values;
// sequential scans are priced out, so that a small table still shows the
// index the planner may use ("Index Scan using ix on t").

#include "platform/db/SqlText.h"
#include "platform/db/TDbRegistry.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>

namespace fdktest
{

struct PlanScans {
    QStringList all; // every table scan ("SCAN x" / "Seq Scan on x")
    QStringList perRow; // those repeated for every row of another table
    QString error; // the plan could not be read
};

namespace plandetail
{

inline QString inlineValues(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QString out;
    qsizetype next = 0;
    bool quoted = false;
    for (const QChar c : sql) {
        if (c == u'\'')
            quoted = !quoted;
        if (c == u'?' && !quoted && next < binds.size()) {
            const QVariant v = binds.at(next++);
            QSqlField f(QString(), v.metaType());
            f.setValue(v);
            out += db.driver()->formatValue(f);
        } else {
            out += c;
        }
    }
    return out;
}

inline void walkPg(const QJsonObject &node, bool inSubPlan, PlanScans &out)
{
    const bool sub = inSubPlan || node.value(QLatin1String("Parent Relationship")).toString() == u"SubPlan";
    const QString type = node.value(QLatin1String("Node Type")).toString();
    if (type == u"Seq Scan") {
        const QString scan = QStringLiteral("Seq Scan on ") + node.value(QLatin1String("Alias")).toString();
        out.all << scan;
        if (sub)
            out.perRow << scan;
    }
    for (const QJsonValue &child : node.value(QLatin1String("Plans")).toArray())
        walkPg(child.toObject(), sub, out);
}

} // namespace plandetail

// The scans of the plan of sql (with the values binds) on db.
inline PlanScans ScansOf(QSqlDatabase db, const QString &sql, const QVariantList &binds = {})
{
    PlanScans out;
    QString text;
    if (!TDbRegistry::instance().translate(db, sql, &text, &out.error))
        return out;
    QSqlQuery q(db);
    if (db.driverName() == u"QPSQL") {
        q.exec(QStringLiteral("SET enable_seqscan = off"));
        const bool ok = q.exec(QStringLiteral("EXPLAIN (FORMAT JSON) ")
            + plandetail::inlineValues(db, text, binds));
        if (ok && q.next()) {
            const QJsonArray plans = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).array();
            for (const QJsonValue &p : plans)
                plandetail::walkPg(p.toObject().value(QLatin1String("Plan")).toObject(), false, out);
        } else {
            out.error = q.lastError().text();
        }
        QSqlQuery(db).exec(QStringLiteral("RESET enable_seqscan"));
        return out;
    }
    if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + text)) {
        out.error = q.lastError().text();
        return out;
    }
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        out.error = q.lastError().text();
        return out;
    }
    struct Step {
        int parent;
        QString detail;
    };
    std::map<int, Step> steps;
    while (q.next())
        steps[q.value(0).toInt()] = { q.value(1).toInt(), q.value(3).toString() };
    for (const auto &[id, step] : steps) {
        const bool scan = (step.detail.startsWith(QLatin1String("SCAN ")) && step.detail != u"SCAN CONSTANT ROW")
            || step.detail.contains(QLatin1String("AUTOMATIC"));
        if (!scan)
            continue;
        out.all << step.detail;
        for (int up = step.parent; steps.count(up); up = steps.at(up).parent) {
            if (steps.at(up).detail.startsWith(QLatin1String("CORRELATED"))) {
                out.perRow << step.detail;
                break;
            }
        }
    }
    return out;
}

// Each data statement run through dbquery::run and the work tables while fn
// runs, with the scans of its plan, read as it is about to run (the work
// tables it names exist then); its values are not logged, so every value is 1.
struct PlannedStatement {
    QString sql;
    PlanScans scans;
};
inline QList<PlannedStatement> PlansDuring(QSqlDatabase db, const std::function<void()> &fn)
{
    static QList<PlannedStatement> *seen = nullptr;
    static QSqlDatabase *on = nullptr;
    static QtMessageHandler previous = nullptr;
    QList<PlannedStatement> statements;
    seen = &statements;
    on = &db;
    QLoggingCategory::setFilterRules(QStringLiteral("fdk.db.run.debug=true"));
    previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
              if (qstrcmp(context.category, "fdk.db.run") != 0) {
                  if (previous)
                      previous(type, context, text);
                  return;
              }
              const QString verb = text.trimmed().section(u' ', 0, 0).toUpper();
              if (verb == u"SELECT" || verb == u"INSERT" || verb == u"UPDATE" || verb == u"DELETE")
                  seen->append({ text,
                      ScansOf(*on, text, QVariantList(sqltext::countParams(text), QStringLiteral("1"))) });
          });
    fn();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    seen = nullptr;
    on = nullptr;
    return statements;
}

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

// The plan's lines joined by " | " of a statement with an ORDER BY, run
// once with these values, as a statement prepared anew each time is planned;
// empty (with a test failure) when the statement cannot be explained. On
// PostgreSQL the values are placed as literals and sequential scans and
// sorts are priced out: a test's few rows are sorted cheaper than read
// through an index, so the plan shows whether an index can give the rows in
// the statement's order, which the planner takes for a long list.
inline QString OrderedPlan(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return QueryPlan(db, sql, values);
    QStringList plan;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET enable_seqscan = off"));
    q.exec(QStringLiteral("SET enable_sort = off"));
    q.exec(QStringLiteral("SET enable_incremental_sort = off"));
    if (!q.exec(QStringLiteral("EXPLAIN ") + plandetail::inlineValues(db, sql, values)))
        ADD_FAILURE() << q.lastError().text().toStdString();
    while (q.isSelect() && q.next())
        plan << q.value(0).toString().trimmed();
    for (const char *undo : { "RESET enable_seqscan", "RESET enable_sort", "RESET enable_incremental_sort" })
        QSqlQuery(db).exec(QLatin1String(undo));
    return plan.join(QStringLiteral(" | "));
}

// Whether the plan sorts the rows it found for the statement's ORDER BY
// (a temporary B-tree on SQLite, a Sort or Incremental Sort step on the
// server) instead of reading them in that order from an index.
inline bool PlanSorts(const QString &plan)
{
    static const QRegularExpression sort(
        QStringLiteral("TEMP B-TREE FOR [A-Z0-9 ]*ORDER BY|Sort\\s+\\(cost"));
    return plan.contains(sort);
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
