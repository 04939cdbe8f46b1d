// TD020WndFrm: the order's own commands: carrying the order forward, the
// function settings, presets, copies and the estimate take-over.

#include "daily/D020/D020wnd.h"

#include "daily/D020/D021dlg.h"
#include "daily/D020/D020proc.h"
#include "daily/DailyLog.h"
#include "platform/managers/TArgMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"

// ---------------------------------------------------------------------------
// Carrying forward (F11)

void TD020WndFrm::F11_Proc()
{
    if (maskF11())
        return;
    // No destination chosen: the list shows its first entry, the sales slip.
    const int work
        = head(19003).isEmpty() || head(19003) == QLatin1String("0") ? int(CarrySales) : headWork(19003);
    const bool known = work == CarrySales || work == CarryTransfer;
    const bool changed = m_shownSlip.Modified();
    if (changed) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("D020N_NEW_URIDEN"));
        SetFunctionBarState();
        // Only a saved order is carried: going on unsaved is no choice here.
        if ((a != 6 && a != 1) || !SaveFirst(6) || !known)
            return;
    } else if (!known) {
        return;
    }
    // A direct shipment goes from the supplier to the customer: nothing leaves the stock.
    if (work == CarryTransfer && directShipment()) {
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_TYOKUSO_HARAIDASI_NO"));
        SetFunctionBarState();
        return;
    }
    if (!changed && !AskGoOn(QStringLiteral("D020N_JCHCOPY")))
        return;
    carry(work);
}

void TD020WndFrm::carry(int work)
{
    const QString edp = QString::number(m_shownSlip.Edp());
    // Sales take the order in key 3, the stock transfer in key 2.
    const QStringList keys
        = work == CarrySales ? QStringList { QString(), QString(), edp } : QStringList { QString(), edp };
    if (!CallFunction(work == CarrySales ? QStringLiteral("D040") : QStringLiteral("F010"), keys)) {
        SetFunctionBarState();
        return;
    }
    startNew();
}

void TD020WndFrm::startNew()
{
    if (LeaveSearchToNew())
        Mask();
    SetFunctionBarState();
}

// ---------------------------------------------------------------------------
// Function settings (Shift+F11)

void TD020WndFrm::F11S_Proc()
{
    RunSettings(std::make_unique<TD021DlgFrm>(this, Proc()));
}

// ---------------------------------------------------------------------------
// Presets, copies and the estimate take-over

void TD020WndFrm::F6_Proc()
{
    TD020Proc *p = D020Proc();
    (void)PasteOkimariDlg([p](QStringList &record) { p->MakeOkimariData(record); },
        [this, p](const QStringList &record, int step, QString &err) {
            return p->PasteOkimari(record, m_shownSlip.NewFlag(), err, short(step));
        },
        3, 25,
        [this, p] {
            // A pasted preset no longer refers to an estimate.
            SetHeadText(18001, QString());
            p->SetData(18001, 0, 0, QString());
            QString err;
            if (p->SetField(18001, 0, err, 0, 0, QString(), m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip field" << 18001 << "not set:" << err;
            p->SetHeadData(6, QString());
            if (p->SetFieldByIndex(6, 0, err, 0, m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip estimate link not set:" << err;
        });
}

bool TD020WndFrm::CopyReader(short kind, short option, long edp, CopyRead &reader, int &steps)
{
    // The step a copy answers when its buffer was handed over: the copy stands.
    switch (kind) {
    case TD020Proc::SrcMtsmr:
    case TD020Proc::SrcJchDnpy:
    case TD020Proc::SrcUrgDnpy:
        steps = 4;
        break;
    case TD020Proc::SrcHtchDnpy:
    case TD020Proc::SrcShirDnpy:
        steps = 2;
        break;
    default:
        return false;
    }
    TD020Proc *p = D020Proc();
    reader = [=, this](int s, QString &e, bool) {
        return p->CopyFrom(kind, option, edp, m_shownSlip.NewFlag(), e, short(s));
    };
    return true;
}

void TD020WndFrm::TakeArgKeys(const StARGINFO &info)
{
    const long n = info.Key(1).trimmed().toLong();
    lPassedMtsmr = n > 0 ? n : -1L;
}

// The order keeps the number it was offered; the take-over marks it changed.
void TD020WndFrm::AfterShow()
{
    if (lPassedMtsmr <= 0)
        return;
    const QString number = Proc()->GetData(19001, 0, 0);
    const long edp = lPassedMtsmr;
    lPassedMtsmr = -1;
    if (SetMtmrNo(edp, 1) != 2)
        return;
    Proc()->SetData(19001, 0, 0, number);
    DisplayAll();
    m_shownSlip.MarkChanged();
}

int TD020WndFrm::TakeSourceSlip(int item, long edp)
{
    return item == 18001 ? SetMtmrNo(edp, 0) : 0;
}

short TD020WndFrm::SetMtmrNo(long edp, short quiet)
{
    TD020Proc *p = D020Proc();
    if (!p->ReadMtsmr(edp))
        return 1;
    if (!quiet && !AskGoOn(QStringLiteral("D020N_MTSMRCOPY")))
        return 0;
    return PasteSteps(
        [this, p, edp](
            int step, QString &err) { return p->SetMtsmrData(edp, m_shownSlip.NewFlag(), short(step), err); },
        5, 20);
}
