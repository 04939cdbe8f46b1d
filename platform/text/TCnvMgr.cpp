/*
 * Computes the character width of a number cell and fills it with asterisks.
 */
#include "platform/text/TCnvMgr.h"

#include <QtGlobal>

int TCnvMgr::DisplayWidth(int digits, int decimals, int withComma)
{
    int width = qMax(digits, 1);
    // Seven digits need (7 - 1) / 3 = 2 separators, six need 1.
    if (withComma)
        width += (width - 1) / 3;
    if (decimals > 0)
        width += decimals + 1;
    return width;
}

QString TCnvMgr::MakeOverFlow(int digits, int decimals, int withComma)
{
    return QString(DisplayWidth(digits, decimals, withComma), QLatin1Char('*'));
}
