#pragma once
// TPrintJknKeeper: the print conditions of a print object: its record (Rec,
// its shared fields named by PrintJknFields<Rec>) saved as named condition
// blocks of its function through the kind's codec, together with the form
// number of the print object's report info. A new window starts with the
// condition saved last, else the defaults (the own-company names where the
// record has them, then the kind's own); the names saved under the function
// are listed one a call.

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "daily/PrintJknFields.h"
#include "daily/SlipPrnRead.h"
#include "daily/SlipPrnUtil.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/print/PrtTypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

template <class Rec> class TPrintJknKeeper
{
public:
    using Fields = PrintJknFields<Rec>;

    // The codec of the kind's block: pack sets the version; unpack refuses a broken block.
    struct Codec {
        QByteArray (*pack)(const Rec &, int32_t reportNo, long &version);
        bool (*unpack)(const QByteArray &, Rec &, int32_t &reportNo, QString &errText);
    };

    TPrintJknKeeper(QString function, Codec codec)
        : m_function(std::move(function))
        , m_codec(codec)
    {
    }
    virtual ~TPrintJknKeeper() = default;
    TPrintJknKeeper(const TPrintJknKeeper &) = delete;
    TPrintJknKeeper &operator=(const TPrintJknKeeper &) = delete;

    Rec &PrintInfo() { return m_info; }

    // The conditions and the form number as the kind's block.
    QByteArray PackPrntJkn(QString &version)
    {
        long number = 0;
        const QByteArray block = m_codec.pack(m_info, jknReport().lYoshikiNo, number);
        version = QString::number(number);
        return block;
    }
    // A broken block changes nothing.
    bool UnpackPrntJkn(const QByteArray &blob, QString &errText)
    {
        int32_t reportNo = jknReport().lYoshikiNo;
        if (!m_codec.unpack(blob, m_info, reportNo, errText))
            return false;
        jknReport().lYoshikiNo = reportNo;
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
    // The report info whose form number is saved with the conditions.
    virtual tagStREPORTINFO &jknReport() = 0;
    // The kind's defaults of its own fields (the record is reset and the
    // own-company names set before).
    virtual void ownDefaults() = 0;
    // After a saved condition is loaded: what the kind fills in.
    virtual void afterLoad() { }
    // The name of the condition saved last (empty: none, or a failed read with errText).
    virtual QString readLastName(QString &errText)
    {
        return slipprn::ReadLastPrintJkn(JknFunction(), errText);
    }
    // The own company the default names come from (none: the names stay empty).
    virtual bool readCompany(StCMP &cmp)
    {
        (void)cmp;
        return false;
    }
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
        jknReport() = tagStREPORTINFO();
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

    Rec m_info;

private:
    QString m_function;
    Codec m_codec;
    std::unique_ptr<TqcomGeneralHelper> m_jknCsr;
};
