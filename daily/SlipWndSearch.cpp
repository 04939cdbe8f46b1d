// TSlipWnd: the search and copy dialog (F7) every slip window opens: a
// search condition over the slips of the window's kind, or a copy of
// another slip through the kind's readers (CopyReader).

#include "daily/SlipWnd.h"

#include "daily/DailyLog.h"
#include "daily/SlipNav.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"

#include <QTimer>

// ---------------------------------------------------------------------------
// Search and copy

void TSlipWnd::F7_Proc()
{
    if (m_shownSlip.Modified() && !AskGoOn(QStringLiteral("1000N_CONFIRM_SERCH_START")))
        return;
    for (;;) {
        auto dlg = std::make_unique<TYA10DlgFrm>(this);
        dlg->FuncCode = ScreenCode();
        if (m_slips.Searching()) {
            dlg->JknData = m_slips.Conditions();
            dlg->JknName = m_slips.ConditionName();
            dlg->JknFlg = 1;
        } else {
            dlg->PreCondition(9);
            if (iAutoFlg) {
                autoTaskNamed(ScreenCode(), dlg->JknData, dlg->JknName);
                autoTaskDays(dlg->JknData);
            }
        }
        dlg->CallerKind = short(SearchKind());
        dlg->AutoMode = iAutoFlg;
        StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
        dlg->AutoHold = iAutoFlg && task.HoldFlag != 0;
        const int r = RunModal(dlg.get());
        m_f7Result = r;
        // The condition screen of an automatic task: the name chosen goes back to the task.
        if (dlg->AutoHold && (r == 1 || r == TYA10DlgFrm::kNothingFound))
            task.SearchJknName = dlg->JknName;
        if (r != 1 || dlg->Action == 0) {
            SetFunctionBarState();
            return;
        }
        m_slips.KeepConditions(dlg->JknData, dlg->JknName);
        const long edp = dlg->EDPNo;
        if (dlg->Action == 1) {
            const short kind = dlg->CopyKind;
            const short option = dlg->CopyOption;
            dlg.reset();
            // Out of a search the copy goes onto the slip shown: a stopped
            // copy gives its edit back, and with it the change mark.
            const bool edited = m_shownSlip.Modified() && !m_slips.Searching();
            m_shownSlip.SetModified(false);
            F3_Proc();
            m_shownSlip.SetModified(edited);
            copyFrom(kind, option, edp);
            break;
        }
        slipnav::Condition c;
        for (const ya10::Term &t : dlg->GetCondition())
            if (!c.add(Proc()->storedKind(), t.column, t.op, t.value))
                qCWarning(lcDaily) << "search term on" << t.column << "not taken by the slip set";
        dlg.reset();
        Proc()->SetSearchCondition(c);
        m_slips.EnterSearch();
        if (!InitCondition()) {
            SetFunctionBarState();
            return;
        }
        if (m_slips.Count() <= 0) {
            if (!iAutoFlg)
                continue; // nothing found: the dialog again
            m_f7Result = TYA10DlgFrm::kNothingFound;
            SetFunctionBarState();
            return;
        }
        if (!ReadDnpy(edp))
            return;
        m_shownSlip.key.edp = edp;
        KeepKeyOf(edp);
        DisplayAll();
        m_shownSlip.AsStored();
        break;
    }
    setWindowTitle(m_slips.Searching() ? m_caption + QStringLiteral("(検索中)") : m_caption);
    SetFunctionBarState();
}

// The slip-date range of the automatic task, where it names one.
void TSlipWnd::autoTaskDays(ya10::Conditions &c)
{
    const StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    if (task.FirstDay > 0)
        c.dateFrom = task.FirstDay;
    if (task.LastDay > 0)
        c.dateTo = task.LastDay;
}

void TSlipWnd::autoTaskNamed(const QString &code, ya10::Conditions &c, QString &name)
{
    const QString wanted = TAutoTaskforFdk::Inst()->Info().SearchJknName.trimmed();
    // A name that no longer exists (or cannot be read): the run goes on without it.
    QString err;
    if (wanted.isEmpty() || !TConditionKeeper::ExistsJoken(0, wanted, code)
        || !ya10::loadNamed(code, wanted, &c, &err))
        return;
    name = wanted;
}

void TSlipWnd::copyFrom(short kind, short option, long edp)
{
    TSlipProc *p = m_proc.get();
    CopyRead reader;
    int steps = 0;
    if (!CopyReader(kind, option, edp, reader, steps)) {
        DisplayAll();
        return;
    }
    p->BackupData();
    m_wait->CreateCursor(1, 0);
    int step = 0;
    bool yes = false;
    for (;;) {
        QString err;
        step = reader(step, err, yes);
        if (step == 0)
            break;
        m_wait->DestroyCursor();
        if (!DispErr(err)) {
            m_focus.ClearError();
            SetFunctionBarState();
            p->RestoreData(m_shownSlip.NewFlag());
            DisplayAll();
            return;
        }
        yes = true;
        m_wait->CreateCursor(1, 0);
        SetFunctionBarState();
        // A reader that answers its step count has handed the buffer over: the copy stands.
        if (step >= steps || CopyStandsAt(err))
            break;
    }
    m_wait->DestroyCursor();
    if (TTGrid *g = GetGridPtr())
        g->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, Proc()->maxLines()));
    m_slips.LeaveSearch();
    DisplayAll();
    m_shownSlip.MarkChanged();
}

// ---------------------------------------------------------------------------
// Automatic run

// Runs once the window has been shown (the caller shows it after this
// returns), hidden: mode 1 prints, modes 2 and 3 search and then print the
// slip taken (not for output kind 1, a condition screen only), or mark the
// task done when the search answered 7; any other mode does neither. The
// window closes after.
int TSlipWnd::AutoTaskExec()
{
    win::PostCall(this, [this] { runAutoTask(); });
    return 1;
}

void TSlipWnd::runAutoTask()
{
    // The run closes the window: never from within the show that is still
    // building it (the show's progress lets events through).
    if (m_showing) {
        win::PostCall(this, [this] { runAutoTask(); });
        return;
    }
    Form_Show();
    hide();
    if (!m_closed) {
        TAutoTaskforFdk *task = TAutoTaskforFdk::Inst();
        switch (task->GetMode()) {
        case 1:
            AutoPrint();
            break;
        case 2:
        case 3:
            m_f7Result = 0;
            F7_Proc();
            // Output kind 1 asks for the search dialog alone.
            if (m_f7Result == 1 && task->Info().OutputKind != 1)
                AutoPrint();
            else if (m_f7Result == TYA10DlgFrm::kNothingFound)
                task->SetNothingToOutput();
            break;
        default:
            break;
        }
    }
    m_shownSlip.SetModified(false);
    F12_Proc();
}
