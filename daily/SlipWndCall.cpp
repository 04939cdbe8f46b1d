#include "daily/SlipWnd.h"

#include "daily/SlipProc.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA00DlgFrm.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"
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

void TSlipWnd::F5_Proc()
{
    QString code;
    QStringList keys;
    if (!iFocusInHead && iFocusItem == 1013) {
        code = QStringLiteral("C010");
        keys << FormatCode(m_proc->GetData(1013, 1, iEditRow), 1013);
    } else if (iFocusInHead && (iFocusItem == 1041 || iFocusItem == 1187)) {
        code = QStringLiteral("C020");
        keys << FormatCode(m_proc->GetData(iFocusItem, 0, 0), 1041);
    } else if (iFocusInHead && iFocusItem == 1062) {
        code = QStringLiteral("C060");
        keys << FormatCode(m_proc->GetData(1062, 0, 0), 1062);
    } else if (iFocusInHead && iFocusItem == 2032) {
        code = QStringLiteral("B040");
        keys << QStringLiteral("2032") << FormatCode(m_proc->GetData(2032, 0, 0), 2032);
    } else {
        return;
    }
    (void)CallFunction(code, keys);
    SetFunctionBarState();
}

void TSlipWnd::F9_Proc()
{
    auto dlg = std::make_unique<TYA00DlgFrm>(this);
    dlg->SetParameters(m_proc->GetData(ItemCustomer(), 0, 0), m_proc->GetData(1187, 0, 0), 1);
    (void)RunModal(dlg.get());
    SetFunctionBarState();
}

void TSlipWnd::F9S_Proc()
{
    (void)CallFunction(QStringLiteral("H010"), { FormatCode(m_proc->GetData(1187, 0, 0), 1041) });
    if (TFunctionBar *bar = Bar())
        bar->SetIntegerProp(14, 0);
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
