/*
 * Passes the screen code "D050" to the base class, nothing more.
 */
#include "daily/D050wnd.h"

TD050WndFrm::TD050WndFrm(QWidget *owner)
    : TScreenHostWnd(owner, QStringLiteral("D050"))
{
}

TD050WndFrm::~TD050WndFrm() = default;
