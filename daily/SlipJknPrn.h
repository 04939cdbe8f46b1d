#pragma once
// TSlipJknPrn: a slip print object over a record of print conditions (Rec,
// its shared fields named by PrintJknFields<Rec>) saved as named condition
// blocks of its function, and over the slip reader its print manager reads
// the slips by. It keeps the conditions, the report info's form number
// saved with them, and the PDF split list; a new window starts with the
// condition saved last, else the kind's defaults.

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "daily/PrintJknFields.h"
#include "daily/SlipPrn.h"
#include "daily/SlipPrnRead.h"
#include "daily/SlipPrnUtil.h"
#include "daily/SlipProc.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"

#include <memory>

template <class Rec> class TSlipJknPrn : public TSlipPrn
{
public:
    using Fields = PrintJknFields<Rec>;

    // The codec of the kind's block: pack sets the version; unpack refuses a broken block.
    struct Codec {
        QByteArray (*pack)(const Rec &, int32_t reportNo, long &version);
        bool (*unpack)(const QByteArray &, Rec &, int32_t &reportNo, QString &errText);
    };

    // slips: the reader the print manager reads the slips by (none: the manager's own).
    TSlipJknPrn(TSlipProc *proc, QString function, Codec codec, std::unique_ptr<TPrtTableReader> slips)
        : m_proc(proc)
        , m_function(std::move(function))
        , m_codec(codec)
        , m_slipReader(std::move(slips))
    {
    }

    Rec &PrintInfo() { return m_info; }
    void SetCurDnpyFlag(long edp) override
    {
        if constexpr (printjkn::Has<Fields::current>)
            m_info.*Fields::current = edp != -1 ? 1 : 0;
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

    // --- Saved conditions
    // The conditions and the form number as the kind's block.
    QByteArray PackPrntJkn(QString &version) const
    {
        long number = 0;
        const QByteArray block = m_codec.pack(m_info, m_report.lYoshikiNo, number);
        version = QString::number(number);
        return block;
    }
    // A broken block changes nothing.
    bool UnpackPrntJkn(const QByteArray &blob, QString &errText)
    {
        int32_t reportNo = m_report.lYoshikiNo;
        if (!m_codec.unpack(blob, m_info, reportNo, errText))
            return false;
        m_report.lYoshikiNo = reportNo;
        return true;
    }
    // The saved condition names of the function (close: rewinds the list).
    virtual bool ReadPrintJknList(QString &name, QString &errText, bool close)
    {
        return slipprn::ReadPrintJknList(m_jknCsr, JknFunction(), name, errText, close);
    }
    // The function the conditions are saved under.
    virtual QString JknFunction() const { return m_function; }

protected:
    // The kind's defaults of its own fields (the record is reset and the
    // own-company names set before).
    virtual void ownDefaults() = 0;
    // After a saved condition is loaded: what the kind fills in.
    virtual void afterLoad() { }
    // The name of the condition saved last (empty: none, or a failed read with errText).
    virtual QString readLastName(QString &errText) { return slipprn::ReadLastPrintJkn(JknFunction(), errText); }
    // The own company the default names come from.
    virtual bool readCompany(StCMP &cmp) { return m_proc && m_proc->GetCmpData(cmp); }
    // A new window keeps the name of a saved condition that could not be loaded.
    virtual bool keepsUnloadedName() const { return false; }

    // The record reset, the first company-name pair and the kind's defaults.
    void defaults()
    {
        m_info = Rec();
        if constexpr (printjkn::Has<Fields::ownUpper>) {
            StCMP cmp;
            if (readCompany(cmp)) {
                m_info.*Fields::ownUpper = cp932::cut(cmp.cKshNm1Jo.trimmed(), Fields::ownWidth);
                m_info.*Fields::ownLower = cp932::cut(cmp.cKshNm1Ge.trimmed(), Fields::ownWidth);
            }
        }
        ownDefaults();
    }
    // A new window's conditions: the condition saved last, else the defaults
    // (a failed load is logged, the window is not told).
    void initJkn()
    {
        m_report = tagStREPORTINFO();
        defaults();
        QString err;
        if (!loadLastJkn(err) || (m_info.*Fields::name).isEmpty()) {
            if (!err.isEmpty())
                qCWarning(lcDaily) << m_function << "print: last condition not loaded:" << err;
            const QString name = m_info.*Fields::name;
            defaults();
            if (keepsUnloadedName())
                m_info.*Fields::name = name;
        }
    }
    // The condition saved last, when there is one (none is no fault).
    bool loadLastJkn(QString &errText)
    {
        const QString name = readLastName(errText);
        if (name.isEmpty()) {
            if (errText == slipprn::Eof())
                errText.clear();
            return errText.isEmpty();
        }
        m_info.*Fields::name = name;
        TConditionKeeper keeper;
        QByteArray blob;
        long length = 0;
        QString version;
        if (!keeper.LoadPrntJkn(JknFunction(), name, blob, length, version, errText)
            || !UnpackPrntJkn(blob.left(length), errText))
            return false;
        afterLoad();
        return true;
    }

    TSlipProc *m_proc;
    Rec m_info;

private:
    QString m_function;
    Codec m_codec;
    std::unique_ptr<TPrtTableReader> m_slipReader;
    std::unique_ptr<TqcomGeneralHelper> m_jknCsr;
};
