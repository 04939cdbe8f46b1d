#include "tools/L040wnd.h"

#include <QPointer>

TL040WndFrm::TL040WndFrm(QWidget *owner)
    : TLauncherWnd(owner)
{
}

TL040WndFrm::~TL040WndFrm() = default;

TZelForm *TL040WndFrm::CreateDlg()
{
    // The payment-form print dialog is not part of this build yet.
    return nullptr;
}

void TL040WndFrm::RunTool()
{
    QPointer<TZelForm> dlg = CreateDlg();
    if (!dlg)
        return;
    (void)ShowModalForm(dlg);
    delete dlg.data();
}
