#include "tools/L090wnd.h"

#include "platform/dialogs/TOPLogViewDlg.h"

TL090WndFrm::TL090WndFrm(QWidget *owner)
    : TLauncherWnd(owner)
{
}

TL090WndFrm::~TL090WndFrm() = default;

void TL090WndFrm::ShowLog()
{
    // Over the main window: this window is hidden and about to go.
    TOPLogViewDlg dlg(window());
    dlg.exec();
}

void TL090WndFrm::RunTool()
{
    HideInPlace();
    ShowLog();
}
