/*
 * Creates the payment-form dialog, shows it modally and deletes it, through a QPointer so that a
 * dialog destroyed meanwhile is not deleted twice.
 */
#include "tools/L040wnd.h"

#include "tools/L040dlg.h"

#include <QPointer>

TL040WndFrm::TL040WndFrm(QWidget *owner)
    : TLauncherWnd(owner)
{
}

TL040WndFrm::~TL040WndFrm() = default;

TZelForm *TL040WndFrm::CreateDlg()
{
    return new TL040DlgFrm(this);
}

void TL040WndFrm::RunTool()
{
    QPointer<TZelForm> dlg = CreateDlg();
    if (!dlg)
        return;
    (void)ShowModalForm(dlg);
    delete dlg.data();
}
