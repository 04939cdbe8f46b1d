/*
 * Supplies the program's version text as one fixed string literal.
 */
#include "platform/Version.h"

QString fdkVersion()
{
    return QStringLiteral("0.1");
}
