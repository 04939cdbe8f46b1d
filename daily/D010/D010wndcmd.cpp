// TD010WndFrm: the estimate's own commands: the memo and dates dialogs, the
// function settings, presets, copies from other slips and the hand-over of
// an estimate to a sales slip.

#include "daily/D010/D010wnd.h"

#include "daily/D010/D011dlg.h"
#include "daily/D010/D013dlg.h"
#include "daily/D010/D014dlg.h"
#include "daily/D010/D010proc.h"
#include "daily/DailyLog.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"

// ---------------------------------------------------------------------------
// Header buttons: memo (99001, 0) and extra dates (99002, 0)

void TD010WndFrm::Ctrl_Click(QObject *Sender)
{
    long area = 0, kind = 0, item = 0, index = -1;
    if (m_gen && !iSuppress && m_gen->GetKmkCd(area, kind, item, index, Sender, -1) == 0 && area == 0
        && index == 0) {
        if (item == 99001) {
            DispMemoDlg();
            return;
        }
        if (item == 99002) {
            DispHmbDlg();
            return;
        }
    }
    TSlipWnd::Ctrl_Click(Sender);
}

bool TD010WndFrm::commitHead(const QList<int> &items, const QStringList &values)
{
    // Only what the dialog changed is committed: OK without a change leaves the estimate unchanged.
    bool changed = false;
    bool ok = true;
    for (int i = 0; i < items.size() && i < values.size(); ++i) {
        const int item = items.at(i);
        const QString oldText = Proc()->GetData(item, 0, 0);
        if (oldText.trimmed() == values.at(i))
            continue;
        // A refused value goes back; the following items are still committed.
        if (CommitItem(item, 0, 0, oldText, values.at(i)))
            changed = true;
        else
            ok = false;
    }
    if (changed)
        m_shownSlip.MarkChanged();
    SetStatus();
    Mask();
    return ok;
}

void TD010WndFrm::DispMemoDlg()
{
    auto dlg = std::make_unique<TD013DlgFrm>(this, Proc());
    if (RunModal(dlg.get()) == mrOk)
        (void)commitHead(dlg->Items(), dlg->Values());
    SetFunctionBarState();
}

void TD010WndFrm::DispHmbDlg()
{
    auto dlg = std::make_unique<TD014DlgFrm>(this, Proc());
    if (RunModal(dlg.get()) == mrOk)
        (void)commitHead(dlg->Items(), dlg->Values());
    SetFunctionBarState();
}

// ---------------------------------------------------------------------------
// Function settings

void TD010WndFrm::F11S_Proc()
{
    RunSettings(std::make_unique<TD011DlgFrm>(this, Proc()));
}

// ---------------------------------------------------------------------------
// Estimate -> sales slip or order

void TD010WndFrm::MakeUrgDnpy()
{
    handOn(kMakeSales, QStringLiteral("D010N_MAKE_URIAGE"), QStringLiteral("D040"));
}

void TD010WndFrm::MakeJchDnpy()
{
    handOn(kMakeOrder, QStringLiteral("D010N_MAKE_JYUCHU"), QStringLiteral("D020"));
}

void TD010WndFrm::handOn(long command, const QString &question, const QString &code)
{
    if (IsCommandMasked(command))
        return;
    if (m_shownSlip.Modified()) {
        const int a = m_msg->DispMsg(Handle(), question);
        SetFunctionBarState();
        // Only a saved estimate is handed over: going on unsaved is no choice here.
        if (a != 6 || !SaveFirst(a))
            return;
    }
    if (m_shownSlip.IsNew() || m_shownSlip.Edp() <= 0)
        return;
    // Key 1 (the slip to show) stays empty: a new slip; key 2 the estimate to take in.
    (void)CallFunction(code, { QString(), QString::number(m_shownSlip.Edp()) });
    SetFunctionBarState();
}

// ---------------------------------------------------------------------------
// Presets and copies

void TD010WndFrm::F6_Proc()
{
    TD010Proc *p = D010Proc();
    (void)PasteOkimariDlg([p](QStringList &record) { p->SetOkimariData(record); },
        [this, p](const QStringList &record, int step, QString &err) {
            return p->PasteOkimari(record, m_shownSlip.NewFlag(), short(step), err);
        },
        2, 50);
}

bool TD010WndFrm::CopyReader(short kind, short option, long edp, CopyRead &reader, int &steps)
{
    // The step a copy answers last: its buffer was handed over, the copy stands.
    switch (kind) {
    case TD010Proc::SrcMtsmr:
    case TD010Proc::SrcJchDnpy:
    case TD010Proc::SrcUrgDnpy:
        steps = 3;
        break;
    case TD010Proc::SrcHtchDnpy:
    case TD010Proc::SrcShirDnpy:
        steps = 2;
        break;
    default:
        return false;
    }
    TD010Proc *p = D010Proc();
    reader = [=, this](int s, QString &e, bool) {
        return p->CopyFrom(kind, option, edp, m_shownSlip.NewFlag(), e, short(s));
    };
    return true;
}
