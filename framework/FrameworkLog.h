#pragma once
// Logging category of the form framework and its controls: "fdk.framework".
// Turn it on with QT_LOGGING_RULES="fdk.framework.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcFramework()
{
    static const QLoggingCategory category("fdk.framework");
    return category;
}
