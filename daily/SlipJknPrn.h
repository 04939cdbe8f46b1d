#pragma once
// TSlipJknPrn: a slip print object over a record of print conditions (Rec,
// kept by TPrintJknKeeper and saved with the report info's form number) and
// over the slip reader its print manager reads the slips by. It also keeps
// the PDF split list.

#include "daily/PrintJknKeeper.h"
#include "daily/SlipPrn.h"
#include "daily/SlipProc.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"

#include <memory>

template <class Rec> class TSlipJknPrn : public TSlipPrn, public TPrintJknKeeper<Rec>
{
public:
    using Keeper = TPrintJknKeeper<Rec>;
    using typename Keeper::Codec;
    using typename Keeper::Fields;

    // slips: the reader the print manager reads the slips by (none: the manager's own).
    TSlipJknPrn(TSlipProc *proc, QString function, Codec codec, std::unique_ptr<TPrtTableReader> slips)
        : Keeper(std::move(function), codec)
        , m_proc(proc)
        , m_slipReader(std::move(slips))
    {
    }

    void SetCurDnpyFlag(long edp) override
    {
        if constexpr (printjkn::Has<Fields::current>)
            this->m_info.*Fields::current = edp != -1 ? 1 : 0;
    }

    bool InitPrtMgr(TPrtHelper *helper, QString &errText) override
    {
        if (!TSlipPrn::InitPrtMgr(helper, errText))
            return false;
        if (m_slipReader)
            m_mgr->SetSlipReader(m_slipReader.get());
        return true;
    }
    // The run's end: the slips the reader kept are forgotten too.
    void ClearCache() override
    {
        TSlipPrn::ClearCache();
        if (m_slipReader)
            m_slipReader->Drop();
    }
    // The reader the print manager reads the slips by (null: none).
    TPrtTableReader *SlipReader() const { return m_slipReader.get(); }

protected:
    tagStREPORTINFO &jknReport() override { return m_report; }
    bool readCompany(StCMP &cmp) override { return m_proc && m_proc->GetCmpData(cmp); }

    TSlipProc *m_proc;

private:
    std::unique_ptr<TPrtTableReader> m_slipReader;
};
