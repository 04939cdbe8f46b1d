#pragma once
// TSlipRecPrintDlg: a slip print dialog over a function's record of print
// conditions (Rec, its shared fields named by PrintJknFields<Rec>) and its
// print object (Prn, a TSlipJknPrn<Rec>). It saves and loads the record
// through the print object's block, keeps the record for Cancel, lists the
// saved names through the print object, offers the print object's PDF split
// list, and for the records with the estimate's company block opens the
// company-line dialog and refreshes the company lines after a load; the
// function's dialog adds its screen transfer and enable rules.

#include "daily/PrintJknFields.h"
#include "daily/SlipJshDlg.h"
#include "daily/SlipPrintDlg.h"
#include "daily/SlipPrnJsh.h"

#include <QFont>

#include <functional>
#include <memory>
#include <span>

template <class Rec, class Prn> class TSlipRecPrintDlg : public TSlipPrintDlg
{
public:
    using Fields = PrintJknFields<Rec>;

    // A check box of the content section and its flag.
    struct CheckItem {
        long item;
        uint8_t Rec::*field;
    };

    // content: the section of the function's conditions; jshScreen: the
    // company-line dialog's screen ("D015", "D023"), opened by button 99001
    // of the content section (empty: none).
    TSlipRecPrintDlg(QWidget *owner, const QString &caption, TPrtHelper *helper, SlipPrintItems items,
        TSlipProc *proc, Prn *prn, long content, QString jshScreen = QString())
        : TSlipPrintDlg(owner, caption, helper, std::move(items))
        , m_proc(proc)
        , m_prn(prn)
        , m_content(content)
        , m_jshScreen(std::move(jshScreen))
    {
    }

    void SetPrintInfo(Rec *info) { m_rec = info; }
    // Test seam: answers the company-line dialog in place of the operator.
    std::function<int(QWidget *)> JshDlgRunner;

    void OpenJshDlg()
    {
        if (!m_rec || !IsEnabled(m_content, 99001, 0))
            return;
        TSlipJshDlg dlg(parentWidget(), m_proc, m_jshScreen);
        slipprn::CopyJsh(dlg, *m_rec);
        const int result = JshDlgRunner ? JshDlgRunner(&dlg) : ShowModalForm(&dlg);
        if (result == mrOk)
            slipprn::CopyJsh(*m_rec, dlg);
        SetEnableState();
    }
    // The company lines of the choice after a load.
    void SetJshNm()
    {
        if (m_rec)
            slipprn::SetJshNm(*m_rec, m_proc);
    }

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
    QString PdfOwnName() const override
    {
        if constexpr (printjkn::Has<Fields::ownUpper>)
            return (m_rec->*Fields::ownUpper).trimmed();
        else
            return QString();
    }
    bool MakeSplitList(QList<FDKPDF_SPLITINFO> &list, QString &errText) override
    {
        const bool ok = m_prn->MakeSplitList(errText);
        list = m_prn->SplitList();
        if (ok || !m_quietSplitList)
            return ok;
        // A quiet dialog shows the list it has and nothing for a failed read.
        errText.clear();
        return true;
    }

    // The check boxes of the content section to the record, or back.
    void checksToRecord(std::span<const CheckItem> checks)
    {
        for (const CheckItem &c : checks)
            if (Has(m_content, c.item, 0))
                m_rec->*c.field = Flag(m_content, c.item);
    }
    void checksToScreen(std::span<const CheckItem> checks)
    {
        for (const CheckItem &c : checks)
            SetChecked(m_content, c.item, m_rec->*c.field != 0);
    }
    // The company-line button: bold while company details are printed,
    // enabled while the company block is (check box companyItem).
    void jshButtonState(long companyItem)
    {
        if (QWidget *w = Ctrl(m_content, 99001, 0)) {
            QFont font = w->font();
            font.setBold(m_rec->iShousaiFlg == 1);
            w->setFont(font);
        }
        Enable(m_content, 99001, Checked(m_content, companyItem));
    }

    TSlipProc *m_proc;
    Prn *m_prn;
    Rec *m_rec = nullptr;
    long m_content;
    // A failed read of the split list is not shown.
    bool m_quietSplitList = false;

private:
    QString m_jshScreen;
    std::unique_ptr<Rec> m_cancelRec;
};
