#pragma once
// Logging category of the screen generator and its controls: "fdk.screen".
// Turn it on with QT_LOGGING_RULES="fdk.screen.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcScreen()
{
    static const QLoggingCategory category("fdk.screen");
    return category;
}
