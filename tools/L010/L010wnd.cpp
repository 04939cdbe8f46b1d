#include "tools/L010/L010wnd.h"

#include "tools/L010/L010dlg.h"
#include "tools/Lpackmain.h"

TL010WndFrm::TL010WndFrm(QWidget *owner)
    : TLauncherWnd(owner)
{
}

TL010WndFrm::~TL010WndFrm() = default;

void TL010WndFrm::RunTool()
{
    HideInPlace();
    // The embedded engine's files are on this computer; a server's databases
    // are made through the server, which the run reaches from anywhere.
    TL010DlgFrm dlg(window());
    dlg.exec();
}

namespace
{

QWidget *makeL010()
{
    return new TL010WndFrm(nullptr);
}

// The package entry answers "L010" with this window.
const bool kL010Registered = RegisterToolWindow("L010", makeL010);

} // namespace
