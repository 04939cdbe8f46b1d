#pragma once
// Logging category of the daily package (slip windows and their logic): "fdk.daily".
// Turn it on with QT_LOGGING_RULES="fdk.daily.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcDaily()
{
    static const QLoggingCategory category("fdk.daily");
    return category;
}
