#include "tools/L030/L030wnd.h"

#include "platform/msg/TMsgMgr.h"
#include "tools/L030/L030dlg.h"
#include "tools/Lpackmain.h"

TL030WndFrm::TL030WndFrm(QWidget *owner)
    : TLauncherWnd(owner)
{
}

TL030WndFrm::~TL030WndFrm() = default;

void TL030WndFrm::RunTool()
{
    HideInPlace();
    // Over the main window: this window is hidden and about to go.
    TL030DlgFrm dlg(window());
    if (!dlg.Ready()) {
        // No engine, no dialog: say so; the window closes all the same.
        TMsgMgr::Instance()->DispMsg(QStringLiteral("0000E_OUTOFMEMORY"));
        return;
    }
    dlg.exec();
}

namespace
{

QWidget *makeL030()
{
    return new TL030WndFrm(nullptr);
}

// The package entry answers "L030" with this window.
const bool kRegistered = RegisterToolWindow("L030", makeL030);

} // namespace
