// TSlipWnd: preset slips pasted over the slip (F6) and set products
// expanded into their components, through the shared dialogs; what the
// record holds and how it is laid over is the kind's logic object's.

#include "daily/SlipWnd.h"

#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA20DlgFrm.h"
#include "platform/dialogs/TYA60DlgFrm.h"
#include "platform/dialogs/YA20Store.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/TGrid.h"

// ---------------------------------------------------------------------------
// Preset slips

bool TSlipWnd::PasteOkimariDlg(const std::function<void(QStringList &)> &fill, const PasteFunc &paste,
    int limit, int scaleFactor, const std::function<void()> &pasted)
{
    if (!GetGridPtr())
        return false;
    auto dlg = std::make_unique<TYA20DlgFrm>(this);
    // Each slot starts as an empty string, and fill then writes the kind's values into this same
    // list.
    dlg->OkimariRecord = QStringList(ya20::kSlotCount, QString());
    fill(dlg->OkimariRecord);
    if (RunModal(dlg.get()) != 1 || dlg->NoPasteFlg != 0) {
        SetFunctionBarState();
        return false;
    }
    // Copied out because the dialog is destroyed on the next line, while the paste steps below
    // still read the record.
    const QStringList record = dlg->OkimariRecord;
    dlg.reset();
    SetFunctionBarState();
    // Asked before BackupData(), so a refusal here has nothing to restore. An unmodified slip is
    // pasted over without a question.
    if (m_shownSlip.Modified()
        && !AskGoOn(m_shownSlip.IsNew() ? QStringLiteral("1000N_PASTE_OKIMARI")
                                        : QStringLiteral("1000N_PASTE_OKIMARI_WITH_CLEAR")))
        return false;
    m_proc->BackupData();
    const int done
        = RunSteps([&](int step, QString &err) { return paste(record, step, err); }, limit, scaleFactor);
    m_focus.ClearError();
    if (!done) {
        // Stopped, or a step (the last one too) refused: the slip as it was.
        m_proc->RestoreData(m_shownSlip.NewFlag());
        SetFunctionBarState();
        DisplayAll();
        return false;
    }
    if (pasted)
        pasted();
    m_wait->CreateCursor(1, 0);
    DisplayAll();
    m_wait->DestroyCursor();
    m_shownSlip.MarkChanged();
    SetFunctionBarState();
    return true;
}

// ---------------------------------------------------------------------------
// Set products

int TSlipWnd::ExpandSetProduct(const QString &code, int row)
{
    // Answers -1 when the code is not a set product, so that the caller carries on as with an
    // ordinary one, 0 when the expansion was stopped, and 1 when the lines were written.
    if (m_proc->GetShhnShbts(code) != 1)
        return -1;
    long count = 0;
    QString err;
    if (!m_proc->ReadShhnObj(code, count, err)) {
        (void)DispErr(err);
        return 0;
    }
    // The expanded lines end at line 99 at the latest (the line replaced counts).
    if (count < 1 || qMax(GetMesaiGyouSuu(), row + 1) + count > m_proc->maxLines() + 1) {
        // With a limit of 99, 97 lines in use and row 10, three components give 100 and pass,
        // while four give 101 and stop here. The row + 1 covers a target row beyond the lines in
        // use.
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_MEISAI_99_OVER"));
        SetFunctionBarState();
        return 0;
    }
    return GetOkmrShhn(code, row);
}

// Asks for the number of sets, then drives the business object step by step. An answer of 0 means
// finished; another value is the step to resume from once the operator has accepted the message in
// err.
int TSlipWnd::GetOkmrShhn(const QString &code, int row)
{
    TYA60DlgFrm dlg(this);
    dlg.SetParameters(code);
    if (RunModal(&dlg) != 1) {
        SetFunctionBarState();
        return 0;
    }
    long sets = 1;
    dlg.GetParameters(&sets);
    SetFunctionBarState();
    m_wait->CreateCursor(1, 0);
    // Taken after the dialog is confirmed and before the first step, so RestoreData() brings back
    // the slip from before the expansion.
    m_proc->BackupData();
    int result = 1;
    int step = 0;
    for (;;) {
        QString err;
        const int next = m_proc->GetOkmrShhn(sets, row, step, err, m_shownSlip.NewFlag());
        if (next == 0)
            break;
        // The cursor comes down for the message and is created again on both paths, which keeps
        // the DestroyCursor() after the loop paired.
        m_wait->DestroyCursor();
        if (!DispErr(err)) {
            m_wait->CreateCursor(1, 0);
            SetFunctionBarState();
            m_proc->RestoreData(m_shownSlip.NewFlag());
            m_focus.ClearError();
            result = 0;
            break;
        }
        m_wait->CreateCursor(1, 0);
        step = next;
    }
    m_wait->DestroyCursor();
    // Reached after a refusal too, so the count follows the restored lines. With a limit of 99, 12
    // lines give 13 and 99 lines stay at 99.
    if (TTGrid *g = GetGridPtr())
        g->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
    return result;
}
