/*
 * Reads slips into the window and moves between them. Moves by key let the business object step
 * the shown key, read the slip found there and then refresh the display; a failed step or read
 * puts the former key and row back. Where unsaved input would be lost, the user is asked before
 * the read. A new slip is read as -1 and follows after the last stored one, except in search mode.
 */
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
    // Stays set for the whole read, so each way out below has to clear it.
    iReading = 1;
    // A read that fails may have emptied the buffer already: the slip shown
    // stays shown, buffer and all.
    const TSlipProc::ItemBuffer shown = m_proc->WorkBuffer();
    QString err;
    if (!m_proc->ReadDnpy(edp, err)) {
        m_proc->WorkBuffer() = shown;
        m_msg->DispMsg(Handle(), err);
        SetFunctionBarState();
        iReading = 0;
        return 0;
    }
    // A negative number asks for an empty new slip. Where the kind has an akaden item, it is
    // preset to 1 and run through the field's processing; if that is refused, the former buffer
    // returns.
    if (edp < 0) {
        m_shownSlip.SetNew(true);
        grid->SetIntegerProp(22, 1);
        if (m_proc->kind().items.akaden > 0) {
            m_proc->SetData(m_proc->kind().items.akaden, 0, 0, QStringLiteral("1"));
            if (m_proc->SetField(m_proc->kind().items.akaden, 0, err, 0, 0, QString(), 1) != 0
                && !DispErr(err)) {
                m_proc->WorkBuffer() = shown;
                iReading = 0;
                return 0;
            }
        }
    } else {
        // Number and date are taken from the buffer just read, so this must follow the successful
        // read.
        m_shownSlip.ReadStored(
            m_proc->GetData(ItemNumber(), 0, 0), m_proc->GetData(ItemDate(), 0, 0).trimmed().toLong());
        grid->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
    }
    m_mm->ClrErr();
    m_focus.ClearEdit();
    iReading = 0;
    return 1;
}

int TSlipWnd::InitCondition()
{
    QString err;
    long count = 0;
    // The count covers the search result in search mode and the full set otherwise.
    if (!m_proc->GetDnpyCount(count, short(m_slips.Searching() ? 1 : 0), err)) {
        m_msg->DispMsg(Handle(), err);
        SetFunctionBarState();
        return 0;
    }
    m_slips.SetCount(count);
    // An empty place clears the shown key and sets the row to its default, so nothing of the
    // former position is left.
    returnTo({});
    return 1;
}

void TSlipWnd::returnTo(const KeptPlace &place)
{
    m_shownSlip.key = place.key;
    m_focus.curRow = place.row;
}

// Only looks ahead: the neighbour's number is fetched for the question to the user, while the
// shown key stays as it is.
bool TSlipWnd::nextKey(QString &number) const
{
    const TSlipKey &k = m_shownSlip.key;
    return m_proc->GetNextKey(k.edp, k.no, number, k.date);
}

bool TSlipWnd::prevKey(QString &number) const
{
    const TSlipKey &k = m_shownSlip.key;
    return m_proc->GetPrevKey(k.edp, k.no, number, k.date);
}

// Tells whether the shown slip has dropped out of the set being browsed, which is the search
// result or the stored slips. A new slip, with -1, does not count.
bool TSlipWnd::shownLeftSet() const
{
    const long edp = m_shownSlip.Edp();
    return edp != -1 && !(m_slips.Searching() ? m_proc->ReadDnpyKey(edp) : m_proc->ExistDnpy(edp));
}

void TSlipWnd::afterMove()
{
    SlipLeft();
    DisplayAll();
    m_shownSlip.Unchanged();
    // A line copied in the former slip can no longer be pasted; it has to be copied again in this
    // one.
    iClipFilled = 0;
}

// Reads the slip of the key the logic object's move gives; on any failure
// the key is put back (the shown data stay). edp, when not 0, is set first.
int TSlipWnd::moveByKey(short (TSlipProc::*move)(long &, QString &, QString &, long &), long edp)
{
    const KeptPlace kept = keptPlace();
    if (edp != 0)
        m_shownSlip.key.edp = edp;
    m_wait->CreateCursor(1, 0);
    QString err;
    // A reference, so the move writes straight into the shown key. That is why the place was kept
    // beforehand.
    TSlipKey &k = m_shownSlip.key;
    const bool ok = (m_proc.get()->*move)(k.edp, k.no, err, k.date) && ReadDnpy(k.edp);
    m_wait->DestroyCursor();
    if (!ok) {
        // ReadDnpy shows its own message, so only the text left by the move is shown here.
        if (!err.isEmpty())
            m_msg->DispMsg(Handle(), err);
        returnTo(kept);
        return 0;
    }
    return 1;
}

// A new slip, after the question about unsaved changes.
int TSlipWnd::moveToNew()
{
    if (m_shownSlip.Modified() && !AskGoOn(QStringLiteral("1000N_INPUT_CANSEL_DENPYO"))) {
        FirstFocus();
        return 0;
    }
    const KeptPlace kept = keptPlace();
    returnTo({});
    if (!ReadDnpy(-1)) {
        returnTo(kept);
        return 0;
    }
    afterMove();
    return 1;
}

// The question before another slip replaces unsaved changes.
bool TSlipWnd::askShowAnother(const QString &number)
{
    if (!m_shownSlip.Modified()
        || AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
            { QStringLiteral("\n伝票番号：%1").arg(number.trimmed()) }))
        return true;
    FirstFocus();
    return false;
}

int TSlipWnd::MoveNew()
{
    // Search mode browses existing slips only, so no new one is started.
    if (m_slips.Searching()) {
        FirstFocus();
        return 0;
    }
    return moveToNew();
}

int TSlipWnd::MovePrev()
{
    QString prevNo;
    if (!prevKey(prevNo)) {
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
    if (!nextKey(nextNo)) {
        if (m_slips.Searching()) {
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_LAST"));
            SetFunctionBarState();
            return 0;
        }
        // Stepping past the last slip opens a new one, which asks its own question about unsaved
        // input.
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
    m_shownSlip.FollowKey();
    afterMove();
    return 1;
}

// Works on copies and takes over number and date only if the slip is found; the edp of the shown
// key is not touched.
void TSlipWnd::KeepKeyOf(long edp)
{
    long e = edp, d = 0;
    QString n, er;
    if (m_proc->MovePosKey(e, n, er, d)) {
        m_shownSlip.key.no = n;
        m_shownSlip.key.date = d;
    }
}

void TSlipWnd::keepShownKey()
{
    if (m_shownSlip.Edp() > 0)
        KeepKeyOf(m_shownSlip.Edp());
}

int TSlipWnd::MovePos(long edp)
{
    // An edp of 0 leaves the current key in place, because moveByKey sets only other values.
    if (!moveByKey(&TSlipProc::MovePosKey, edp))
        return 0;
    m_shownSlip.SetNew(false);
    afterMove();
    return 1;
}

// Decides what a typed slip number leads to. Blank or unused numbers give 3, a refusal at one of
// the questions gives 4, and type 0 in the dialog gives 1. One match gives 2 with its edp filled
// in; several, say a count of 3, give 5 and leave edp alone.
short TSlipWnd::ChangeDenNo(const QString &text, long &edp)
{
    if (text.trimmed().isEmpty())
        return 3;
    const QString upper = text.toUpper();
    StCMP cmp;
    // A failure here is only logged, and the search for the number still goes on.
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
        if (m_shownSlip.Modified()
            && !AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
                { QStringLiteral("\n伝票番号：%1").arg(upper.trimmed()) }))
            return 4;
        if (count == 1) {
            edp = found;
            return 2;
        }
        return 5;
    }
    // A new slip without input has nothing to copy, so the question is skipped.
    if (m_shownSlip.IsNew() && !m_shownSlip.Modified())
        return 3;
    if (!AskGoOn(QStringLiteral("1000N_CONFIRM_COPY_NEW_DATA")))
        return 4;
    return 3;
}
