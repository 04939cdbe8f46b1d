#pragma once
// Logging category of the database layer (connections, transactions, row server): "fdk.db".
// Turn it on with QT_LOGGING_RULES="fdk.db.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcDb()
{
    static const QLoggingCategory category("fdk.db");
    return category;
}

// Each statement the row server runs, its text (values are bound), one debug
// line: off unless turned on with QT_LOGGING_RULES="fdk.db.statements.debug=true".
inline const QLoggingCategory &lcDbStatements()
{
    static const QLoggingCategory category("fdk.db.statements", QtWarningMsg);
    return category;
}

// The same of each statement run through dbquery::run and dbquery::runOnce
// (the work tables' statements among them) and of the owners' statements a
// slip engine keeps (TSlipEngine::runKept): "fdk.db.run".
inline const QLoggingCategory &lcDbRun()
{
    static const QLoggingCategory category("fdk.db.run", QtWarningMsg);
    return category;
}
