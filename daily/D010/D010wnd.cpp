#include "daily/D010/D010wnd.h"

#include "daily/D010/D010proc.h"

TD010WndFrm::TD010WndFrm(QWidget *owner)
    : TSlipWnd(owner)
{
    setWindowTitle(QStringLiteral("見積入力"));
}

TD010WndFrm::~TD010WndFrm() = default;

TD010Proc *TD010WndFrm::D010Proc() const
{
    return static_cast<TD010Proc *>(Proc());
}

std::unique_ptr<TSlipProc> TD010WndFrm::CreateProc()
{
    auto proc = std::make_unique<TD010Proc>(Handle());
    if (!proc->Init())
        return nullptr;
    return proc;
}

void TD010WndFrm::DisplayFoot() { }
