#pragma once
// TSlipRecPrintDlg: a slip print dialog over a function's record of print
// conditions and its print object (Prn, a TSlipJknPrn<Rec>), the conditions
// handled by TPrintJknDlg. It offers the print object's PDF split list, and
// for the records with the estimate's company block opens the company-line
// dialog and refreshes the company lines after a load; the function's
// dialog adds its screen transfer and enable rules.

#include "daily/PrintJknDlg.h"
#include "daily/SlipJshDlg.h"
#include "daily/SlipPrnJsh.h"

#include <QFont>

#include <functional>
#include <span>

template <class Rec, class Prn> class TSlipRecPrintDlg : public TPrintJknDlg<Rec, Prn>
{
public:
    using Base = TPrintJknDlg<Rec, Prn>;
    using typename Base::Fields;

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
        : Base(owner, caption, helper, std::move(items), prn)
        , m_proc(proc)
        , m_content(content)
        , m_jshScreen(std::move(jshScreen))
    {
    }

    // Test seam: answers the company-line dialog in place of the operator.
    std::function<int(QWidget *)> JshDlgRunner;

    void OpenJshDlg()
    {
        if (!m_rec || !this->IsEnabled(m_content, 99001, 0))
            return;
        TSlipJshDlg dlg(this->parentWidget(), m_proc, m_jshScreen);
        slipprn::CopyJsh(dlg, *m_rec);
        const int result = JshDlgRunner ? JshDlgRunner(&dlg) : this->ShowModalForm(&dlg);
        if (result == TSlipPrintDlg::mrOk)
            slipprn::CopyJsh(*m_rec, dlg);
        this->SetEnableState();
    }
    // The company lines of the choice after a load.
    void SetJshNm()
    {
        if (m_rec)
            slipprn::SetJshNm(*m_rec, m_proc);
    }

protected:
    using Base::m_prn;
    using Base::m_rec;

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
            if (this->Has(m_content, c.item, 0))
                m_rec->*c.field = this->Flag(m_content, c.item);
    }
    void checksToScreen(std::span<const CheckItem> checks)
    {
        for (const CheckItem &c : checks)
            this->SetChecked(m_content, c.item, m_rec->*c.field != 0);
    }
    // The company-line button: bold while company details are printed,
    // enabled while the company block is (check box companyItem).
    void jshButtonState(long companyItem)
    {
        if (QWidget *w = this->Ctrl(m_content, 99001, 0)) {
            QFont font = w->font();
            font.setBold(m_rec->iShousaiFlg == 1);
            w->setFont(font);
        }
        this->Enable(m_content, 99001, this->Checked(m_content, companyItem));
    }

    TSlipProc *m_proc;
    long m_content;
    // A failed read of the split list is not shown.
    bool m_quietSplitList = false;

private:
    QString m_jshScreen;
};
