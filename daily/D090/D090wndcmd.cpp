// TD090WndFrm: the opening by another function (a deposit to show, or a
// new deposit preset for a sales slip) and the reconciliation that the
// deposit's save carries out.

#include "daily/D090/D090wnd.h"

#include "daily/D090/D090proc.h"
#include "daily/D090/D091dlg.h"
#include "daily/DailyLog.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/msg/TMsgMgr.h"

// Key 1 (a deposit to show) is the base's; keys 2 to 4 preset a new deposit.
void TD090WndFrm::TakeArgKeys(const StARGINFO &info)
{
    dropRequest();
    if (!info.Key(0).trimmed().isEmpty())
        return;
    sArgKey2 = info.Key(1).trimmed();
    sArgTkskCd = info.Key(2).trimmed();
    const long urg = info.Key(3).trimmed().toLong();
    nArgUrgEdpNo = urg > 0 ? urg : -1;
    bArgPreset = true;
}

// A new deposit preset: the customer (a refusal that is not let pass ends
// the presets), then line 1 as a cash line of the amount. A preset slip
// counts as changed.
void TD090WndFrm::AfterShow()
{
    if (!bArgPreset || !m_shownSlip.IsNew())
        return;
    const bool customer = !sArgTkskCd.isEmpty();
    const bool amount = !sArgKey2.isEmpty();
    if (customer && !CommitItem(1115, 0, 0, head(1115), sArgTkskCd)) {
        DisplayAll();
        return;
    }
    if (customer || amount) {
        if (D090Proc()->GetData(21003, 1, 0).trimmed().isEmpty())
            (void)CommitItem(21003, 1, 0, QString(), QStringLiteral("1"));
        if (amount)
            (void)CommitItem(2026, 1, 0, D090Proc()->GetData(2026, 1, 0), sArgKey2);
        m_shownSlip.MarkChanged();
    }
    DisplayAll();
}

// The request belongs to the new deposit the window was opened with: a
// deposit typed after 新規 (or after moving away and back) pays nothing of it.
void TD090WndFrm::SlipLeft()
{
    dropRequest();
}

void TD090WndFrm::dropRequest()
{
    sArgKey2.clear();
    sArgTkskCd.clear();
    nArgUrgEdpNo = -1;
    bArgPreset = false;
    m_kshkmOffered = false;
    if (D090Proc())
        D090Proc()->SetKshkmTarget(0);
}

// The reconciliation goes with the save of the new deposit that was opened
// for the sales slip: when its customer is the requested one, the sales
// slip is a credit slip (or its kind is empty) and the own company
// reconciles on deposits. A sales slip whose kind cannot be read stops the
// save with the read's message (the request stays for the next try). Once
// the business object has used the target (reconciled, or refused because
// the sales slip was gone, reconciled or another customer's), it is not
// offered again: the next save stores the deposit unreconciled.
bool TD090WndFrm::BeforeSave()
{
    TD090Proc *proc = D090Proc();
    m_kshkmOff = false;
    if (!bArgPreset || nArgUrgEdpNo <= 0 || !m_shownSlip.IsNew()) {
        proc->SetKshkmTarget(0);
        return true;
    }
    if (m_kshkmOffered && proc->KshkmTarget() == 0)
        return true;
    proc->SetKshkmTarget(0);
    if (head(1115) != sArgTkskCd.trimmed())
        return true;
    TqcomGeneralHelper g;
    QString err;
    QStringList cols = { QStringLiteral("iUrgDnpyKb") };
    QStringList cond = { QStringLiteral("iUrgEDPNo = ?") };
    QStringList row(1, QString());
    const QString table = QStringLiteral("UrgDnpy");
    const bool read = g.DoProcAlter(table, 0, 6, &cols, 1, err) >= 0
        && g.DoProcAlter(table, 0, 0, &cond, 1, { qlonglong(nArgUrgEdpNo) }, err) >= 0;
    if (!read
        || (g.DoProcAlter(table, 0, 3, &row, 1, err) < 0 && !err.contains(QLatin1String("Z000N_READ_EOF")))) {
        (void)DispErr(err);
        return false;
    }
    // A sales slip that does not exist reads as no kind: the save then
    // tells that there is no sales slip to reconcile.
    const QString kind = row.at(0).trimmed();
    if (!kind.isEmpty() && kind != QLatin1String("2"))
        return true;
    TCmpMgr *cmp = TCmpMgr::Instance();
    StCMP rec;
    if (!cmp || !cmp->ReLoad() || cmp->GetCmpData(rec) != 0) {
        m_msg->DispMsg(Handle(), QStringLiteral("0000E_SYSTEM_ERROR"));
        return false;
    }
    if (rec.iKshkmKb != 1) {
        // Said after the save: the operator expects the sales slip reconciled.
        m_kshkmOff = true;
        return true;
    }
    proc->SetKshkmTarget(nArgUrgEdpNo);
    m_kshkmOffered = true;
    return true;
}

void TD090WndFrm::AfterSave()
{
    if (m_kshkmOff)
        m_msg->DispMsg(Handle(), QStringLiteral("D090N_KSHKM_OFF"));
    m_kshkmOff = false;
    dropRequest();
    m_footEdp = -2;
}

// ---------------------------------------------------------------------------
// Function settings (Shift+F11)

void TD090WndFrm::F11S_Proc()
{
    RunSettings(std::make_unique<TD091DlgFrm>(this, Proc()));
}
