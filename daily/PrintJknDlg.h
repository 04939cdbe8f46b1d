#pragma once
// TPrintJknDlg: a print dialog over a function's record of print conditions
// (Rec, its shared fields named by PrintJknFields<Rec>) and the print object
// that keeps it (Prn, a TPrintJknKeeper<Rec>). It saves and loads the record
// through the print object's block, keeps the record for Cancel and lists
// the saved names through the print object; the function's dialog adds its
// screen transfer and enable rules.

#include "daily/PrintJknFields.h"
#include "daily/SlipPrintDlg.h"

#include <memory>

template <class Rec, class Prn> class TPrintJknDlg : public TSlipPrintDlg
{
public:
    using Fields = PrintJknFields<Rec>;

    TPrintJknDlg(QWidget *owner, const QString &caption, TPrtHelper *helper, SlipPrintItems items, Prn *prn)
        : TSlipPrintDlg(owner, caption, helper, std::move(items))
        , m_prn(prn)
    {
    }

    void SetPrintInfo(Rec *info) { m_rec = info; }

protected:
    QByteArray PackJkn(QString &version) override { return m_prn->PackPrntJkn(version); }
    bool UnpackJkn(const QByteArray &blob, QString &errText) override
    {
        return m_prn->UnpackPrntJkn(blob, errText);
    }
    QString JknName() const override { return m_rec->*Fields::name; }
    void ClearJknName() override { (m_rec->*Fields::name).clear(); }
    bool HasJkn() const override { return m_rec != nullptr; }
    void KeepJkn() override { m_cancelRec = std::make_unique<Rec>(*m_rec); }
    void RestoreJkn() override
    {
        if (m_cancelRec && m_rec)
            *m_rec = *m_cancelRec;
    }
    bool ReadJknName(QString &name, QString &errText, bool close) override
    {
        return m_prn->ReadPrintJknList(name, errText, close);
    }
    bool CurrentOnly() const override
    {
        if constexpr (printjkn::Has<Fields::current>)
            return m_rec->*Fields::current != 0;
        else
            return false;
    }

    Prn *m_prn;
    Rec *m_rec = nullptr;

private:
    std::unique_ptr<Rec> m_cancelRec;
};
