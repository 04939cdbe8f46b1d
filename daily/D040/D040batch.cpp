// The sales slip printing lent to the batch issue.
#include "daily/BatchSlipPrint.h"

#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "daily/D040/D042dlg.h"

namespace
{

class TD040BatchPrint : public TBatchSlipPrint
{
public:
    TD040BatchPrint(HWND window, const SlipPrintItems &items)
        : m_items(items)
        , m_proc(std::make_unique<TD040Proc>(window))
        , m_prn(std::make_unique<TD040Prn>(m_proc.get(), window))
    {
    }

    // Must succeed before the other methods are used; on failure the printer is left uninitialised
    // and errText holds the message code.
    bool Init(QString &errText)
    {
        if (!m_proc->Init()) {
            errText = QStringLiteral("0000E_OUTOFMEMORY");
            return false;
        }
        m_proc->SetPrintFunction(m_items.function);
        m_prn->Init();
        return true;
    }

    TSlipPrn *Printer() override { return m_prn.get(); }

    TSlipPrintDlg *MakePrintDlg(QWidget *owner, TPrtHelper *helper) override
    {
        // The dialog gets bare pointers to the processor and printer owned here, so this object
        // has to outlive it.
        auto *dlg = new TD042DlgFrm(owner, m_proc.get(), m_prn.get(), helper, m_items);
        dlg->SetPrintInfo(&m_prn->PrintInfo());
        return dlg;
    }

    long ReadVisitorFlag() override { return m_proc->ReadVisitorFlag(); }

private:
    SlipPrintItems m_items;
    // Declared before m_prn, which is built from its raw pointer: members are destroyed in reverse
    // order, so the printer goes first.
    std::unique_ptr<TD040Proc> m_proc;
    std::unique_ptr<TD040Prn> m_prn;
};

} // namespace

std::unique_ptr<TBatchSlipPrint> NewSalesBatchPrint(
    HWND window, const SlipPrintItems &items, QString &errText)
{
    auto p = std::make_unique<TD040BatchPrint>(window, items);
    // A null result means Init failed and errText says why; the half-made object is freed on
    // return.
    if (!p->Init(errText))
        return nullptr;
    return p;
}
