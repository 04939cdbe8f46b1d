#pragma once
// The statements a piece of work prepares afresh on SQLite's handle, for
// tests that a run of saves or imported rows keeps its statements prepared.
// The test program links SQLite itself.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <functional>
#include <set>

namespace fdktest
{

// The statements that `run` prepares afresh (the transactions' BEGIN and
// COMMIT and the savepoints are the registry's and do not count).
inline QStringList FreshStatements(const QSqlDatabase &db, const std::function<void()> &run)
{
    struct Watch {
        std::set<sqlite3_stmt *> prepared;
        QStringList fresh;
    } watch;
    const QVariant h = db.driver()->handle();
    EXPECT_STREQ(h.typeName(), "sqlite3*");
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
    for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
        watch.prepared.insert(s);
    auto onStatement = [](unsigned, void *w, void *stmt, void *sql) {
        auto *watch = static_cast<Watch *>(w);
        static const QRegularExpression transaction(
            QStringLiteral("^(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)\\b"));
        const QString text = QString::fromUtf8(static_cast<const char *>(sql));
        if (!watch->prepared.count(static_cast<sqlite3_stmt *>(stmt)) && !transaction.match(text).hasMatch())
            watch->fresh.append(text);
        return 0;
    };
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, onStatement, &watch);
    run();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return watch.fresh;
}

} // namespace fdktest
