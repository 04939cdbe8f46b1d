// TD020WndFrm: the order's own commands: carrying the order forward, the
// function settings and copies.

#include "daily/D020/D020wnd.h"

#include "daily/D020/D021dlg.h"
#include "daily/D020/D020proc.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"

// ---------------------------------------------------------------------------
// Carrying forward (F11)

void TD020WndFrm::F11_Proc()
{
    if (maskF11())
        return;
    const int work = headWork(19003);
    const bool known = work == CarrySales || work == CarryTransfer;
    const bool changed = iModified != 0;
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
    const QString edp = QString::number(lEDPNo);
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
// Copies from other slips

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
    reader = [=, this](
                 int s, QString &e, bool) { return p->CopyFrom(kind, option, edp, iNewDnpy, e, short(s)); };
    return true;
}
