#pragma once
// Logging category of the managers (settings, names, exclusive control, logs): "fdk.managers".
// Turn it on with QT_LOGGING_RULES="fdk.managers.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcManagers()
{
    static const QLoggingCategory category("fdk.managers");
    return category;
}
