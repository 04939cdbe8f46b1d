/*
 * Saves, deletes, rereads and closes the slip shown, and leaves a search. Saving and deleting both
 * call the business object twice, first with pass 1 and then with pass 0, the real one, which is
 * reached only if the first was accepted. Afterwards InitCondition() recounts the set of slips;
 * since that clears the shown key, the key or place is kept beforehand and put back. If the slip
 * is no longer in the set, a neighbour or a blank slip takes its place before the screen is drawn
 * again.
 */
#include "daily/SlipWnd.h"

#include "daily/SlipProc.h"
#include "framework/ZelControls.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/TGrid.h"
#include "framework/FuncWnd.h"

#include <QApplication>
#include <QComboBox>

// ---------------------------------------------------------------------------
// Saving and deleting

int TSlipWnd::HozonDnpy()
{
    // A refusal here comes before the cursor and the message setting are touched, so there is
    // nothing to undo.
    if (!BeforeSave())
        return 0;
    m_wait->CreateCursor(1, 0);
    // Holds for both passes and is put back to 0 on each later way out, the early return included.
    m_mm->SetIgnrSameWng(1);
    // Compared after the save to see whether saving gave the slip another number.
    const QString keptNo = m_proc->GetData(ItemNumber(), 0, 0).trimmed();
    int result = 0;
    for (short pass : { short(1), short(0) }) {
        QString err;
        short ok;
        if (m_shownSlip.IsNew()) {
            ok = m_proc->HozonNew(pass, err);
        } else {
            ok = m_proc->HozonUpd(pass, err);
            // The settings are written in the real pass only, and only for a slip that was already
            // stored.
            if (pass == 0) {
                QString settingsErr;
                if (!m_proc->HozonKinouStt(0, settingsErr) && !settingsErr.isEmpty() && err.isEmpty())
                    err = settingsErr;
            }
        }
        m_wait->DestroyCursor();
        result = ok;
        if (!ok) {
            // An accepted message turns the failure into 1, which lets the loop go on to the real
            // pass.
            result = DispErr(err) ? 1 : 0;
            const QString whole = err.trimmed();
            if (whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERUSER")
                || whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERPROC")) {
                // Another user or process has changed the slip: the stored state replaces what was
                // typed, and the save counts as failed.
                if (!ReadDnpy(m_shownSlip.Edp())) {
                    m_mm->SetIgnrSameWng(0);
                    return 0;
                }
                m_shownSlip.SetModified(false);
                DisplayAll();
                result = 0;
            } else if (whole == QLatin1String("0-0-Z000E_DELETE_ANOTHERUSER")) {
                const TSlipKey kept = m_shownSlip.key;
                (void)ReadDnpy(-1);
                // A blank slip was read in place of the deleted one; the old key is put back so
                // the window keeps its place in the set.
                m_shownSlip.key = kept;
                m_shownSlip.SetModified(false);
                DisplayAll();
                result = 0;
            }
            // A real pass that reported an error wrote nothing: the slip
            // stays as typed and is not taken as saved.
            if (pass == 0 && result == 1 && HasErrorEntry(err))
                result = 0;
        }
        m_wait->CreateCursor(1, 0);
        if (result == 0)
            break;
    }
    if (result == 1) {
        AfterSave();
        QString s33, s34;
        m_proc->GetKinouStt(4033, s33);
        m_proc->GetKinouStt(4034, s34);
        const QString now = m_proc->GetData(ItemNumber(), 0, 0).trimmed();
        // Told only when both settings are on and the number moved, for instance from 120 before
        // the save to 121 after it.
        if (s33.trimmed().toInt() != 0 && s34.trimmed().toInt() != 0 && now != keptNo) {
            const QString name = m_proc->GetKmkNm(ItemNumber());
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_GET_NUMBER_INFO"), { name, name, now });
        }
        m_shownSlip.Unchanged();
    }
    m_wait->DestroyCursor();
    m_mm->SetIgnrSameWng(0);
    return result;
}

// Saves the slip if it was edited, recounts the set and chooses what to show next. An unedited
// slip that is new, or is shown inside a search, is left as it is.
void TSlipWnd::F2_Proc()
{
    // The whole key: when the slip has left the set, its neighbours are
    // searched from its number and date, which the recount clears.
    const TSlipKey kept = m_shownSlip.key;
    QString s4031;
    if (m_shownSlip.Modified()) {
        if (!HozonDnpy()) {
            SetFunctionBarState();
            return;
        }
        m_proc->GetKinouStt(4031, s4031);
    } else {
        if (m_shownSlip.IsNew() || m_slips.Searching())
            return;
        // Nothing was saved, so the step below that returns to the saved slip is switched off.
        s4031 = QStringLiteral("0");
    }
    // Read before the recount, while the buffer still holds the slip. Blank text gives 0, which
    // the test on saved below ignores.
    const long saved = m_proc->GetHeadData(0).trimmed().toLong();
    // Outside a search the window moves on to a new slip, unless setting 4031 is 1; then the key
    // is pointed back at the saved slip below.
    if (!m_slips.Searching())
        m_shownSlip.SetNew(true);
    if (!InitCondition()) {
        SetFunctionBarState();
        return;
    }
    if (!m_shownSlip.IsNew())
        m_shownSlip.key = kept;
    if (shownLeftSet()) {
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST_2"));
        QString other;
        // The next slip is tried first, then the previous one. With neither, a search is left
        // through F3_Proc(), and without a search a blank slip is shown.
        if (!(nextKey(other) && MoveNext()) && !(prevKey(other) && MovePrev())) {
            if (m_slips.Searching()) {
                m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST_ME"));
                F3_Proc();
                return;
            }
            returnTo({});
        }
        m_shownSlip.Unchanged();
        m_shownSlip.FollowKey();
    }
    if (s4031.trimmed() == QLatin1String("1") && saved > 0)
        m_shownSlip.key.edp = saved;
    if (!ReadDnpy(m_shownSlip.Edp())) {
        SetFunctionBarState();
        return;
    }
    keepShownKey();
    DisplayAll();
    m_shownSlip.Unchanged();
    SetFunctionBarState();
}

void TSlipWnd::F3_Proc()
{
    if (!m_slips.Searching()) {
        SetFunctionBarState();
        return;
    }
    if (LeaveSearchToNew())
        SetFunctionBarState();
}

// The condition is emptied before InitCondition(), so the recount covers the slips without the
// search. If the recount fails, the search has already been left but the title and the slip shown
// are unchanged.
bool TSlipWnd::LeaveSearchToNew()
{
    m_slips.LeaveSearch();
    m_proc->SetSearchCondition(slipnav::Condition());
    if (!InitCondition())
        return false;
    m_shownSlip.Anew();
    if (ReadDnpy(-1))
        DisplayAll();
    setWindowTitle(m_caption);
    return true;
}

// On a new slip this only throws the input away; on a stored one it deletes. Both ask first,
// except for a new slip without edits.
void TSlipWnd::F4_Proc()
{
    if (!m_shownSlip.IsNew()) {
        if (!AskGoOn(QStringLiteral("1000N_CONFIRM_DELETE_DATA"),
                { QStringLiteral("\n伝票番号：%1").arg(m_proc->GetData(ItemNumber(), 0, 0).trimmed()) }))
            return;
    } else if (m_shownSlip.Modified()) {
        if (!AskGoOn(QStringLiteral("1000N_CONFIRM_CANCEL")))
            return;
    }
    // Taken before anything moves, so that a failure can return to it and the neighbours can be
    // searched from it after a delete.
    const KeptPlace kept = keptPlace();
    if (m_shownSlip.IsNew()) {
        returnTo({});
        if (!ReadDnpy(-1)) {
            returnTo(kept);
            SetFunctionBarState();
            return;
        }
        m_shownSlip.Anew();
        DisplayAll();
        return;
    }
    m_wait->CreateCursor(1, 0);
    int result = 0;
    for (short pass : { short(1), short(0) }) {
        QString err;
        result = m_proc->DeleteDnpy(pass, err);
        if (!result) {
            m_wait->DestroyCursor();
            result = DispErr(err) ? 1 : 0;
            m_wait->CreateCursor(1, 0);
            const QString whole = err.trimmed();
            if (whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERUSER")
                || whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERPROC")) {
                m_wait->DestroyCursor();
                // The slip changed under the operator, so it is read again and not deleted; the
                // key has to be pressed anew to delete the current state.
                if (!ReadDnpy(m_shownSlip.Edp()))
                    return;
                m_shownSlip.SetModified(false);
                DisplayAll();
                return;
            }
            // Already deleted elsewhere is the result asked for, so the window moves on as after
            // its own delete.
            if (whole == QLatin1String("0-0-Z000E_DELETE_ANOTHERUSER"))
                result = 1;
            else if (pass == 0 && HasErrorEntry(err))
                result = 0;
        }
        if (!result)
            break;
    }
    if (!result) {
        m_wait->DestroyCursor();
        returnTo(kept);
        SetFunctionBarState();
        return;
    }
    if (!InitCondition()) {
        m_wait->DestroyCursor();
        returnTo(kept);
        return;
    }
    // The search set is empty now: a new slip, and the search dialog again.
    if (m_slips.Searching() && m_slips.Count() <= 0) {
        m_wait->DestroyCursor();
        m_shownSlip.Anew();
        if (ReadDnpy(-1)) {
            DisplayAll();
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST_ME"));
            F7_Proc();
            SetFunctionBarState();
        }
        return;
    }
    // The recount cleared the place; it is put back so the neighbours are those of the deleted
    // slip.
    returnTo(kept);
    QString other;
    bool moved = false;
    // If a next slip exists but the move to it fails, the previous one is not tried and a blank
    // slip follows.
    if (nextKey(other))
        moved = MoveNext();
    else if (prevKey(other))
        moved = MovePrev();
    if (!moved)
        returnTo({});
    m_shownSlip.Unchanged();
    m_shownSlip.FollowKey();
    // An unreadable neighbour also ends in a blank slip.
    if (!ReadDnpy(m_shownSlip.Edp())) {
        returnTo({});
        (void)ReadDnpy(-1);
    }
    DisplayAll();
    m_wait->DestroyCursor();
}

// Reads the slip again from storage and drops the edits. F8_Proc() clears the change mark before
// calling it, which skips the question.
void TSlipWnd::F5S_Proc()
{
    if (m_shownSlip.Modified() && !AskGoOn(QStringLiteral("1000N_CONFIRM_CANCEL")))
        return;
    const long kept = m_shownSlip.Edp();
    if (InitCondition()) {
        if (!m_shownSlip.IsNew())
            m_shownSlip.key.edp = kept;
        // Unlike F2_Proc(), no neighbour is searched: a slip that has left the set gives way to a
        // blank one.
        if (shownLeftSet()) {
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST"), { SlipName() });
            returnTo({});
        }
        m_shownSlip.FollowKey();
        keepShownKey();
        if (ReadDnpy(m_shownSlip.Edp())) {
            DisplayAll();
            m_shownSlip.Unchanged();
        }
    }
    SetFunctionBarState();
}

void TSlipWnd::F12_Proc()
{
    if (m_shownSlip.Modified()) {
        // 1 and 6 save, and a failed save keeps the window open; 2 stays in the window; another
        // answer closes without saving.
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_END"), { SlipName() });
        SetFunctionBarState();
        if (a == 1 || a == 6) {
            if (!HozonDnpy())
                return;
        } else if (a == 2) {
            return;
        }
        m_shownSlip.SetModified(false);
    }
    // Set before the close is posted, so it already holds while the close is on its way.
    iSuppress = 1;
    funcwnd::PostClose(this);
}

void TSlipWnd::ESC_Proc()
{
    // The keys of an open list go to the list's own widget.
    if (QComboBox *combo = ZelDroppedCombo(QApplication::focusWidget())) {
        // With a list dropped down, the key closes only that list, and the window keeps its place.
        combo->hidePopup();
        return;
    }
    (void)funcwnd::PostRestoreFront(this);
}
