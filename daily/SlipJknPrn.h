#pragma once
// TSlipJknPrn: a slip print object over a record of print conditions (Rec,
// with the names cJknNm, iGenzaiGamen, cJshNmU, cJshNmD) saved as named
// condition blocks of its function, and over the slip reader its print
// manager reads the slips by. It keeps the conditions, the report info's
// form number saved with them, and the PDF split list; a new window starts
// with the condition saved last, else the kind's defaults.

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "daily/SlipPrn.h"
#include "daily/SlipPrnRead.h"
#include "daily/SlipPrnUtil.h"
#include "daily/SlipProc.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"

#include <memory>

template <class Rec> class TSlipJknPrn : public TSlipPrn
{
public:
    // The codec of the kind's block: pack sets the version; unpack refuses a broken block.
    struct Codec {
        QByteArray (*pack)(const Rec &, int32_t reportNo, long &version);
        bool (*unpack)(const QByteArray &, Rec &, int32_t &reportNo, QString &errText);
    };

    TSlipJknPrn(TSlipProc *proc, QString function, Codec codec, std::unique_ptr<TPrtTableReader> slips)
        : m_proc(proc)
        , m_function(std::move(function))
        , m_codec(codec)
        , m_slipReader(std::move(slips))
    {
    }

    Rec &PrintInfo() { return m_info; }
    void SetCurDnpyFlag(long edp) override { m_info.iGenzaiGamen = edp != -1 ? 1 : 0; }

    bool InitPrtMgr(TPrtHelper *helper, QString &errText) override
    {
        if (!TSlipPrn::InitPrtMgr(helper, errText))
            return false;
        m_mgr->SetSlipReader(m_slipReader.get());
        return true;
    }

protected:
    // The kind's defaults of its own fields (the record is reset before).
    virtual void ownDefaults() = 0;

    // The record reset, the kind's defaults and the first company-name pair.
    void defaults()
    {
        m_info = Rec();
        ownDefaults();
        StCMP cmp;
        if (m_proc && m_proc->GetCmpData(cmp)) {
            m_info.cJshNmU = cp932::cut(cmp.cKshNm1Jo.trimmed(), 60);
            m_info.cJshNmD = cp932::cut(cmp.cKshNm1Ge.trimmed(), 60);
        }
    }
    // A new window's conditions: the condition saved last, else the defaults
    // (a failed load is logged, the window is not told).
    void initJkn()
    {
        m_report = tagStREPORTINFO();
        defaults();
        QString err;
        if (!loadLastJkn(err) || m_info.cJknNm.isEmpty()) {
            if (!err.isEmpty())
                qCWarning(lcDaily) << m_function << "print: last condition not loaded:" << err;
            defaults();
        }
    }
    bool loadLastJkn(QString &errText)
    {
        m_info.cJknNm = slipprn::ReadLastPrintJkn(m_function, errText);
        if (m_info.cJknNm.isEmpty()) {
            // No saved condition is no fault.
            if (errText == slipprn::Eof())
                errText.clear();
            return errText.isEmpty();
        }
        TConditionKeeper keeper;
        QByteArray blob;
        long length = 0;
        QString version;
        if (!keeper.LoadPrntJkn(m_function, m_info.cJknNm, blob, length, version, errText))
            return false;
        return unpackJkn(blob.left(length), errText);
    }
    QByteArray packJkn(QString &version) const
    {
        long number = 0;
        const QByteArray block = m_codec.pack(m_info, m_report.lYoshikiNo, number);
        version = QString::number(number);
        return block;
    }
    bool unpackJkn(const QByteArray &blob, QString &errText)
    {
        int32_t reportNo = m_report.lYoshikiNo;
        if (!m_codec.unpack(blob, m_info, reportNo, errText))
            return false;
        m_report.lYoshikiNo = reportNo;
        return true;
    }

    TSlipProc *m_proc;
    Rec m_info;

private:
    QString m_function;
    Codec m_codec;
    std::unique_ptr<TPrtTableReader> m_slipReader;
};
