#pragma once
// Logging category of the print engine and its runs: "fdk.print".
// Turn it on with QT_LOGGING_RULES="fdk.print.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcPrint()
{
    static const QLoggingCategory category("fdk.print");
    return category;
}
