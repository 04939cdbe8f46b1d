#pragma once
// Logging category of the tool package: "fdk.tools".
// Turn it on with QT_LOGGING_RULES="fdk.tools.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcTools()
{
    static const QLoggingCategory category("fdk.tools");
    return category;
}
