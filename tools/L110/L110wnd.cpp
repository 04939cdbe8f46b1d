#include "tools/L110/L110wnd.h"

#include "tools/L110/L110dlg.h"
#include "tools/Lpackmain.h"
#include "platform/win/WinMessages.h"

#include <QTimer>

namespace
{

QWidget *makeL110()
{
    return new TL110WndFrm(nullptr);
}

// The package entry answers "L110" with this window.
const bool kL110Registered = RegisterToolWindow("L110", makeL110);

} // namespace

TL110WndFrm::TL110WndFrm(QWidget *owner)
    : QWidget(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

TL110WndFrm::~TL110WndFrm() = default;

void TL110WndFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    win::PostCall(this, [this] {
        // Never seen itself: the dialog is all the operator sees.
        hide();
        {
            TL110DlgFrm dlg(this);
            if (dlg.InitDataToScreen())
                (void)TL110BaseDlg::ShowModal(&dlg);
        }
        close();
    });
}
