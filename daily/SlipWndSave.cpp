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
    if (!BeforeSave())
        return 0;
    m_wait->CreateCursor(1, 0);
    m_mm->SetIgnrSameWng(1);
    const QString keptNo = m_proc->GetData(ItemNumber(), 0, 0).trimmed();
    int result = 0;
    for (short pass : { short(1), short(0) }) {
        QString err;
        short ok;
        if (iNewDnpy) {
            ok = m_proc->HozonNew(pass, err);
        } else {
            ok = m_proc->HozonUpd(pass, err);
            if (pass == 0) {
                QString settingsErr;
                if (!m_proc->HozonKinouStt(0, settingsErr) && !settingsErr.isEmpty() && err.isEmpty())
                    err = settingsErr;
            }
        }
        m_wait->DestroyCursor();
        result = ok;
        if (!ok) {
            result = DispErr(err) ? 1 : 0;
            const QString whole = err.trimmed();
            if (whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERUSER")
                || whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERPROC")) {
                if (!ReadDnpy(lEDPNo)) {
                    m_mm->SetIgnrSameWng(0);
                    return 0;
                }
                iModified = 0;
                DisplayAll();
                result = 0;
            } else if (whole == QLatin1String("0-0-Z000E_DELETE_ANOTHERUSER")) {
                const long e = lEDPNo;
                const QString n = sKeyNo;
                const long d = lKeyDate;
                (void)ReadDnpy(-1);
                restoreKey(e, n, d, iCurRow);
                iModified = 0;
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
        if (s33.trimmed().toInt() != 0 && s34.trimmed().toInt() != 0 && now != keptNo) {
            const QString name = m_proc->GetKmkNm(ItemNumber());
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_GET_NUMBER_INFO"), { name, name, now });
        }
        iModified = 0;
        iLineModified = 0;
        iLineInError = -1;
    }
    m_wait->DestroyCursor();
    m_mm->SetIgnrSameWng(0);
    return result;
}

void TSlipWnd::F2_Proc()
{
    // The whole key: when the slip has left the set, its neighbours are
    // searched from its number and date, which the recount clears.
    long kept = lEDPNo, keptDate = 0;
    QString keptNo;
    int row = 0;
    saveKey(kept, keptNo, keptDate, row);
    QString s4031;
    if (iModified) {
        if (!HozonDnpy()) {
            SetFunctionBarState();
            return;
        }
        m_proc->GetKinouStt(4031, s4031);
    } else {
        if (iNewDnpy || m_slips.Searching())
            return;
        s4031 = QStringLiteral("0");
    }
    const long saved = m_proc->GetHeadData(0).trimmed().toLong();
    if (!m_slips.Searching())
        iNewDnpy = 1;
    if (!InitCondition()) {
        SetFunctionBarState();
        return;
    }
    if (!iNewDnpy)
        restoreKey(kept, keptNo, keptDate, iCurRow);
    if (lEDPNo != -1 && !(m_slips.Searching() ? m_proc->ReadDnpyKey(lEDPNo) : m_proc->ExistDnpy(lEDPNo))) {
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST_2"));
        QString other;
        if (!(m_proc->GetNextKey(lEDPNo, sKeyNo, other, lKeyDate) && MoveNext())
            && !(m_proc->GetPrevKey(lEDPNo, sKeyNo, other, lKeyDate) && MovePrev())) {
            if (m_slips.Searching()) {
                m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST_ME"));
                F3_Proc();
                return;
            }
            restoreKey(-1, QString(), 0, 0);
        }
        iModified = iLineModified = 0;
        iLineInError = -1;
        iNewDnpy = lEDPNo == -1 ? 1 : 0;
    }
    if (s4031.trimmed() == QLatin1String("1") && saved > 0)
        lEDPNo = saved;
    if (!ReadDnpy(lEDPNo)) {
        SetFunctionBarState();
        return;
    }
    if (lEDPNo > 0)
        KeepKeyOf(lEDPNo);
    DisplayAll();
    iModified = iLineModified = 0;
    iLineInError = -1;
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

bool TSlipWnd::LeaveSearchToNew()
{
    m_slips.LeaveSearch();
    m_proc->SetSearchCondition(slipnav::Condition());
    if (!InitCondition())
        return false;
    iNewDnpy = 1;
    iModified = iLineModified = 0;
    iLineInError = -1;
    if (ReadDnpy(-1))
        DisplayAll();
    setWindowTitle(m_caption);
    return true;
}

void TSlipWnd::F4_Proc()
{
    if (!iNewDnpy) {
        if (!AskGoOn(QStringLiteral("1000N_CONFIRM_DELETE_DATA"),
                { QStringLiteral("\n伝票番号：%1").arg(m_proc->GetData(ItemNumber(), 0, 0).trimmed()) }))
            return;
    } else if (iModified) {
        if (!AskGoOn(QStringLiteral("1000N_CONFIRM_CANCEL")))
            return;
    }
    long e, d;
    QString n;
    int r;
    saveKey(e, n, d, r);
    if (iNewDnpy) {
        restoreKey(-1, QString(), 0, 0);
        if (!ReadDnpy(-1)) {
            restoreKey(e, n, d, r);
            SetFunctionBarState();
            return;
        }
        iNewDnpy = 1;
        iModified = iLineModified = 0;
        iLineInError = -1;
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
                if (!ReadDnpy(lEDPNo))
                    return;
                iModified = 0;
                DisplayAll();
                return;
            }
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
        restoreKey(e, n, d, r);
        SetFunctionBarState();
        return;
    }
    if (!InitCondition()) {
        m_wait->DestroyCursor();
        restoreKey(e, n, d, r);
        return;
    }
    restoreKey(e, n, d, r);
    QString other;
    bool moved = false;
    if (m_proc->GetNextKey(lEDPNo, sKeyNo, other, lKeyDate))
        moved = MoveNext();
    else if (m_proc->GetPrevKey(lEDPNo, sKeyNo, other, lKeyDate))
        moved = MovePrev();
    if (!moved)
        restoreKey(-1, QString(), 0, 0);
    iModified = iLineModified = 0;
    iLineInError = -1;
    iNewDnpy = lEDPNo == -1 ? 1 : 0;
    if (!ReadDnpy(lEDPNo)) {
        restoreKey(-1, QString(), 0, 0);
        (void)ReadDnpy(-1);
    }
    DisplayAll();
    m_wait->DestroyCursor();
}

void TSlipWnd::F5S_Proc()
{
    if (iModified && !AskGoOn(QStringLiteral("1000N_CONFIRM_CANCEL")))
        return;
    const long kept = lEDPNo;
    if (InitCondition()) {
        if (!iNewDnpy)
            lEDPNo = kept;
        if (lEDPNo != -1 && !(m_slips.Searching() ? m_proc->ReadDnpyKey(lEDPNo) : m_proc->ExistDnpy(lEDPNo))) {
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST"), { SlipName() });
            restoreKey(-1, QString(), 0, 0);
        }
        iNewDnpy = lEDPNo == -1 ? 1 : 0;
        if (lEDPNo > 0)
            KeepKeyOf(lEDPNo);
        if (ReadDnpy(lEDPNo)) {
            DisplayAll();
            iModified = iLineModified = 0;
            iLineInError = -1;
        }
    }
    SetFunctionBarState();
}

void TSlipWnd::F12_Proc()
{
    if (iModified) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_END"), { SlipName() });
        SetFunctionBarState();
        if (a == 1 || a == 6) {
            if (!HozonDnpy())
                return;
        } else if (a == 2) {
            return;
        }
        iModified = 0;
    }
    iSuppress = 1;
    funcwnd::PostClose(this);
}

void TSlipWnd::ESC_Proc()
{
    // The keys of an open list go to the list's own widget.
    if (QComboBox *combo = ZelDroppedCombo(QApplication::focusWidget())) {
        combo->hidePopup();
        return;
    }
    (void)funcwnd::PostRestoreFront(this);
}
