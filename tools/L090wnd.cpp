#include "tools/L090wnd.h"

TL090WndFrm::TL090WndFrm(QWidget *owner)
    : TLauncherWnd(owner)
{
}

TL090WndFrm::~TL090WndFrm() = default;

void TL090WndFrm::ShowLog()
{
    // The operation logger's viewer is not part of this build yet.
}

void TL090WndFrm::RunTool()
{
    HideInPlace();
    ShowLog();
}
