#include "daily/SlipWnd.h"

#include "platform/dialogs/TWaitMgr.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"
#include "tools/FuncWnd.h"

// ---------------------------------------------------------------------------
// Modal dialogs and other functions

int TSlipWnd::RunModal(QDialog *dialog)
{
    return runModal(dialog, [this, dialog] { return ShowModalDialog(dialog); });
}

int TSlipWnd::RunModal(TZelForm *form)
{
    return runModal(form, [this, form] { return ShowModalForm(form); });
}

int TSlipWnd::runModal(QWidget *dialog, const std::function<int()> &show)
{
    if (!ModalRunner)
        return show();
    BeginModal();
    const int r = ModalRunner(dialog);
    EndModal();
    return r;
}

bool TSlipWnd::CallFunction(const QString &code, const QStringList &keys)
{
    StARGINFO info;
    info.SetCode(code);
    for (int i = 0; i < keys.size() && i < 10; ++i)
        info.SetKey(i, keys.at(i));
    if (!TArgMgr().SetArgInfo(info)) {
        m_msg->DispMsg(Handle(), QStringLiteral("0000E_OUTOFMEMORY"));
        return false;
    }
    if (const HWND main = funcwnd::MainWindowOf(this))
        PostMessage(main, WM_FUNCTION_CALLED, 0, static_cast<LPARAM>(Handle()));
    return true;
}

QString TSlipWnd::HelpTopic() const
{
    return QStringLiteral("::/D/%1.htm").arg(ScreenCode());
}

void TSlipWnd::F1_Proc()
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(HelpTopic());
}

// ---------------------------------------------------------------------------
// Steps under the wait window

int TSlipWnd::RunSteps(const StepFunc &run, int limit, int scaleFactor, const QString &stopCode)
{
    (void)m_wait->StartScale(this, QString(), QStringLiteral("貼り付け中です。しばらくお待ちください....."));
    int step = 0;
    for (;;) {
        if (m_wait->CheckAbort()) {
            (void)m_wait->EndScale();
            return 0;
        }
        QString err;
        const int next = run(step, err);
        if (next == 0)
            break;
        if (!err.isEmpty()) {
            if (!DispErr(err)) {
                (void)m_wait->EndScale();
                return 0;
            }
            if (!stopCode.isEmpty() && err.contains(stopCode))
                m_mm->StopErr(stopCode);
        }
        SetFunctionBarState();
        (void)m_wait->DispScale(scaleFactor * next);
        if (OnStep)
            OnStep(next);
        step = next;
        if (step >= limit)
            break;
    }
    (void)m_wait->DispScale(100);
    (void)m_wait->EndScale();
    return 1;
}
