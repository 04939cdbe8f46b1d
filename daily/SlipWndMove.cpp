#include "daily/SlipWnd.h"

#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA70DlgFrm.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/TGrid.h"

// ---------------------------------------------------------------------------
// Reading and moving

int TSlipWnd::ReadDnpy(long edp)
{
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return 0;
    iReading = 1;
    QString err;
    if (!m_proc->ReadDnpy(edp, err)) {
        m_msg->DispMsg(Handle(), err);
        SetFunctionBarState();
        iReading = 0;
        return 0;
    }
    if (edp < 0) {
        iNewDnpy = 1;
        grid->SetIntegerProp(22, 1);
        if (m_proc->kind().items.akaden > 0) {
            m_proc->SetData(m_proc->kind().items.akaden, 0, 0, QStringLiteral("1"));
            if (m_proc->SetField(m_proc->kind().items.akaden, 0, err, 0, 0, QString(), 1) != 0
                && !DispErr(err)) {
                iReading = 0;
                return 0;
            }
        }
    } else {
        iNewDnpy = 0;
        grid->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
        sKeyNo = m_proc->GetData(ItemNumber(), 0, 0);
        lKeyDate = m_proc->GetData(ItemDate(), 0, 0).trimmed().toLong();
    }
    m_mm->ClrErr();
    iEditItem = iEditRow = iEditCol = 0;
    iFocusItem = 0;
    iReading = 0;
    return 1;
}

int TSlipWnd::InitCondition()
{
    QString err;
    long count = 0;
    if (!m_proc->GetDnpyCount(count, short(m_slips.Searching() ? 1 : 0), err)) {
        m_msg->DispMsg(Handle(), err);
        SetFunctionBarState();
        return 0;
    }
    m_slips.SetCount(count);
    lEDPNo = -1;
    sKeyNo.clear();
    lKeyDate = 0;
    iCurRow = 0;
    return 1;
}

void TSlipWnd::saveKey(long &edp, QString &no, long &date, int &row) const
{
    edp = lEDPNo;
    no = sKeyNo;
    date = lKeyDate;
    row = iCurRow;
}

void TSlipWnd::restoreKey(long edp, const QString &no, long date, int row)
{
    lEDPNo = edp;
    sKeyNo = no;
    lKeyDate = date;
    iCurRow = row;
}

void TSlipWnd::afterMove()
{
    SlipLeft();
    DisplayAll();
    iModified = 0;
    iLineModified = 0;
    iLineInError = -1;
    iClipFilled = 0;
}

// Reads the slip of the key the logic object's move gives; on any failure
// the key is put back (the shown data stay). edp, when not 0, is set first.
int TSlipWnd::moveByKey(short (TSlipProc::*move)(long &, QString &, QString &, long &), long edp)
{
    long e, d;
    QString n;
    int r;
    saveKey(e, n, d, r);
    if (edp != 0)
        lEDPNo = edp;
    m_wait->CreateCursor(1, 0);
    QString err;
    const bool ok = (m_proc.get()->*move)(lEDPNo, sKeyNo, err, lKeyDate) && ReadDnpy(lEDPNo);
    m_wait->DestroyCursor();
    if (!ok) {
        if (!err.isEmpty())
            m_msg->DispMsg(Handle(), err);
        restoreKey(e, n, d, r);
        return 0;
    }
    return 1;
}

// A new slip, after the question about unsaved changes.
int TSlipWnd::moveToNew()
{
    if (iModified && !AskGoOn(QStringLiteral("1000N_INPUT_CANSEL_DENPYO"))) {
        FirstFocus();
        return 0;
    }
    long e, d;
    QString n;
    int r;
    saveKey(e, n, d, r);
    restoreKey(-1, QString(), 0, 0);
    if (!ReadDnpy(-1)) {
        restoreKey(e, n, d, r);
        return 0;
    }
    afterMove();
    return 1;
}

// The question before another slip replaces unsaved changes.
bool TSlipWnd::askShowAnother(const QString &number)
{
    if (!iModified
        || AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
            { QStringLiteral("\n伝票番号：%1").arg(number.trimmed()) }))
        return true;
    FirstFocus();
    return false;
}

int TSlipWnd::MoveNew()
{
    if (m_slips.Searching()) {
        FirstFocus();
        return 0;
    }
    return moveToNew();
}

int TSlipWnd::MovePrev()
{
    QString prevNo;
    if (!m_proc->GetPrevKey(lEDPNo, sKeyNo, prevNo, lKeyDate)) {
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_FIRST"));
        SetFunctionBarState();
        return 0;
    }
    if (!askShowAnother(prevNo) || !moveByKey(&TSlipProc::MovePrevKey))
        return 0;
    afterMove();
    return 1;
}

int TSlipWnd::MoveNext()
{
    QString nextNo;
    if (!m_proc->GetNextKey(lEDPNo, sKeyNo, nextNo, lKeyDate)) {
        if (m_slips.Searching()) {
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_LAST"));
            SetFunctionBarState();
            return 0;
        }
        return moveToNew();
    }
    if (!askShowAnother(nextNo) || !moveByKey(&TSlipProc::MoveNextKey))
        return 0;
    afterMove();
    return 1;
}

int TSlipWnd::MoveLast()
{
    if (!moveByKey(&TSlipProc::MoveLastKey))
        return 0;
    iNewDnpy = lEDPNo == -1 ? 1 : 0;
    afterMove();
    return 1;
}

void TSlipWnd::KeepKeyOf(long edp)
{
    long e = edp, d = 0;
    QString n, er;
    if (m_proc->MovePosKey(e, n, er, d)) {
        sKeyNo = n;
        lKeyDate = d;
    }
}

int TSlipWnd::MovePos(long edp)
{
    if (!moveByKey(&TSlipProc::MovePosKey, edp))
        return 0;
    iNewDnpy = 0;
    afterMove();
    return 1;
}

short TSlipWnd::ChangeDenNo(const QString &text, long &edp)
{
    if (text.trimmed().isEmpty())
        return 3;
    const QString upper = text.toUpper();
    StCMP cmp;
    if (!TCmpMgr::Instance()->ReLoad() || TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        qCWarning(lcDaily) << "own-company data not read";
    long count = 0;
    long found = -1;
    if (m_proc->SearchDenNo(text, count, found)) {
        if (cmp.iDnpyNoSaiShyKb == 1) {
            TYA70DlgFrm dlg(this);
            dlg.SetParameters(text.trimmed());
            if (RunModal(&dlg) != 1)
                return 4;
            if (dlg.GetType() == 0)
                return 1;
        }
        if (iModified
            && !AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
                { QStringLiteral("\n伝票番号：%1").arg(upper.trimmed()) }))
            return 4;
        if (count == 1) {
            edp = found;
            return 2;
        }
        return 5;
    }
    if (iNewDnpy && !iModified)
        return 3;
    if (!AskGoOn(QStringLiteral("1000N_CONFIRM_COPY_NEW_DATA")))
        return 4;
    return 3;
}
