#include "daily/D020/D020wnd.h"

#include "daily/D020/D020proc.h"

TD020WndFrm::TD020WndFrm(QWidget *owner)
    : TSlipWnd(owner)
{
    setWindowTitle(QStringLiteral("受注入力"));
}

TD020WndFrm::~TD020WndFrm() = default;

TD020Proc *TD020WndFrm::D020Proc() const
{
    return static_cast<TD020Proc *>(Proc());
}

std::unique_ptr<TSlipProc> TD020WndFrm::CreateProc()
{
    auto proc = std::make_unique<TD020Proc>(Handle());
    if (!proc->Init())
        return nullptr;
    return proc;
}
