#pragma once
// Logging category of the business objects and the slip engine: "fdk.bizobj".
// Turn it on with QT_LOGGING_RULES="fdk.bizobj.debug=true". Log a statement's
// name and the error, never customer data or passwords.

#include <QLoggingCategory>

inline const QLoggingCategory &lcBizobj()
{
    static const QLoggingCategory category("fdk.bizobj");
    return category;
}
