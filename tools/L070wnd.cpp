/*
 * Hands the screen code "L070" to TScreenHostWnd and adds no behaviour.
 */
#include "tools/L070wnd.h"

TL070WndFrm::TL070WndFrm(QWidget *owner)
    : TScreenHostWnd(owner, QStringLiteral("L070"))
{
}

TL070WndFrm::~TL070WndFrm() = default;
