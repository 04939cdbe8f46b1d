#pragma once
// Logging category of the main program (start-up, main window, launch chain): "fdk.shell".
// Turn it on with QT_LOGGING_RULES="fdk.shell.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcShell()
{
    static const QLoggingCategory category("fdk.shell");
    return category;
}
