/*
 * Ties the shared host window to screen "D030", adding nothing else.
 */
#include "daily/D030wnd.h"

TD030WndFrm::TD030WndFrm(QWidget *owner)
    : TScreenHostWnd(owner, QStringLiteral("D030"))
{
}

TD030WndFrm::~TD030WndFrm() = default;
