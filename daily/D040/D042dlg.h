#pragma once
// TD042DlgFrm: the print dialog of the sales slip window (screen "D042").
//
// The shared print dialog (forms, saved conditions, printer, print, preview
// and PDF, automatic mode: TSlipRecPrintDlg) with the sales slip's own: its
// print conditions (StD040PrntJkn) on the screen, the enable rules of the
// chosen form, the per-form options (D043) and the payment-slip settings
// (D044), and the company's payment-slip settings filled into a loaded
// condition. A payment slip through an agency never goes to PDF.

#include "daily/D040/D040prn.h"
#include "daily/SlipRecPrintDlg.h"

class TD040Proc;

class TD042DlgFrm : public TSlipRecPrintDlg<StD040PrntJkn, TD040Prn>
{
    Q_OBJECT

public:
    TD042DlgFrm(QWidget *owner, TD040Proc *proc, TD040Prn *prn, TPrtHelper *helper);
    // The same dialog for another function printing sales slips (its forms,
    // saved conditions and screen); the current-slip choice is hidden.
    TD042DlgFrm(
        QWidget *owner, TD040Proc *proc, TD040Prn *prn, TPrtHelper *helper, const SlipPrintItems &items);
    ~TD042DlgFrm() override;

    // The chosen form is a payment slip through an agency (never to PDF).
    bool IsFurikomiForm() const { return m_furikomiForm; }

    void OpenOptionDlg();
    void OpenFurikomiDlg();
    void TransferJkn(bool toRecord) override;
    void SetEnableState() override;
    void AdjustJkn();

protected:
    bool CurrentOnly() const override;
    bool PdfAllowed() override;
    void AfterLoadJkn() override;
    bool SaveWithJkn(QString &err) override;
    void SetupScreen() override;
    QList<std::pair<long, long>> OwnLists() const override;
    void OwnClick(long section, long item) override;
    bool OwnChange(long item, QWidget *sender) override;
    bool OwnListClosed(long item) override;

private:
    TD040Proc *m_sales;
    bool m_furikomiForm = false;
    bool m_otherFunction = false; // a batch of slips: no current slip
};
