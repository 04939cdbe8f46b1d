#pragma once
// Work tables of the company database.
//
// GetTmpTblNm hands out a name that no other work table uses, "Tmp_<pid>_<n>"
// (process id and a counter). CreateTmpTbl makes a table of such a name from a
// column-definition text in the form the callers write, "[name] [type](n)
// NOT NULL DEFAULT (0), ..." with the Transact-SQL types int, smallint,
// tinyint, bigint, bit, money, decimal/numeric, float/real, char/varchar/
// nchar/nvarchar, text, datetime, image/varbinary; the text is parsed and the
// table written in the portable types (money as NUMERIC(19,4), texts as
// VARCHAR(n), date-times as TEXT), anything else is refused. ExecuteQuery runs
// one statement (the cheap Transact-SQL forms are translated as for the row
// server). DeleteTmpTbl drops a work table and never anything else.
//
// Every layer on the shared connection sees the tables. On the embedded
// engine they are ordinary tables of the company database: a process that
// ends without dropping its tables (a crash) leaves them behind, and the
// first opening of the database by a later process drops every work table
// whose process no longer runs (DropStaleTables, called by TDbRegistry). On
// the server they are temporary tables of the session, which no other client
// sees and which go with the session.
//
// All operations answer true, or false with an error text ("[SQLEXCEPT]"
// followed by the engine's text for a failed statement).

#include "platform/db/SqlDialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TTmpMgr
{
public:
    // On the current login's company database of the calling thread.
    TTmpMgr();
    explicit TTmpMgr(const QSqlDatabase &db);

    [[nodiscard]] bool GetTmpTblNm(QString &name, QString &error);
    [[nodiscard]] bool CreateTmpTbl(const QString &name, const QString &columns, QString &error);
    [[nodiscard]] bool ExecuteQuery(const QString &sql, QString &error);
    // The same with values bound to the '?' placeholders: the form for new code
    // (one round trip to the server); *affected, when given, gets the rows changed.
    [[nodiscard]] bool ExecuteQuery(
        const QString &sql, const QVariantList &values, QString &error, qint64 *affected = nullptr);
    bool DeleteTmpTbl(const QString &name, QString &error);
    bool DeleteTmpTbl(const QString &name);
    // Statistics of a filled work table for the planner, which without them
    // guesses a large table (the embedded engine then builds filters over
    // whole joined tables); on the server of the columns named (all when
    // none), each time the cheaper the fewer.
    [[nodiscard]] bool AnalyzeTmpTbl(const QString &name, QString &error, const QStringList &columns = {});
    // The same on the server only, for a table read by its index alone: the
    // embedded engine, guessing a large table, searches the index already,
    // and its statistics of a small table may send it past the index.
    [[nodiscard]] bool AnalyzeTmpTblOnServer(
        const QString &name, QString &error, const QStringList &columns = {});

    // True for a name GetTmpTblNm handed out in this process.
    static bool IsHandedOut(const QString &name);

    // The portable column list of a column-definition text for the engine;
    // false with a reason when a definition is not understood.
    [[nodiscard]] static bool TranslateColumns(
        const QString &columns, const DbBackend &engine, QString *ddl, QString *error);

    // Drops the work tables of processes that no longer run (and those of an
    // earlier run with this process's id that this process did not hand out).
    // Returns the number dropped, -1 on failure.
    [[nodiscard]] static int DropStaleTables(QSqlDatabase db, QString *error);

private:
    // The connection of this call (the login's is looked up each time and not held).
    bool connection(QSqlDatabase *db, QString &error) const;

    QSqlDatabase m_db;
    bool m_useLogin;
};
