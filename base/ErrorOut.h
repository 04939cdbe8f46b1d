#pragma once
// Errors handed back through an optional out-parameter.

#include <QString>

// Sets *error when the caller asked for it; answers false.
inline bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
