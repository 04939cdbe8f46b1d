#pragma once
// TD082DlgFrm: the print dialog of the billing window (screen "D082").
//
// The shared print dialog (forms of "D080", saved conditions, printer,
// print, preview and PDF: TSlipRecPrintDlg) with the invoices' own: the billing
// print conditions (StD080PrintInfo) on the screen, the cutoff alone (print
// then only closes the period), the enable rules of the detailed and the
// summary invoice, the subtotal rules, the own-company line (D083), the
// payment-slip settings (D084, D085; stored as the company's too when the
// conditions are saved) and the customer's custom item that the billed
// amount goes into. Print and PDF ask before they go on when a checked
// customer has an invoice form of its own other than the chosen one.
// Payment-slip forms printed on an agency's paper never go to PDF.

#include "daily/D080/D080prn.h"
#include "daily/SlipRecPrintDlg.h"

class TD080Proc;

class TD082DlgFrm : public TSlipRecPrintDlg<StD080PrintInfo, TD080Prn>
{
    Q_OBJECT

public:
    TD082DlgFrm(QWidget *owner, TD080Proc *proc, TD080Prn *prn, TPrtHelper *helper);
    ~TD082DlgFrm() override;

    // 1 when the window bills by closing group, 0 for ad-hoc billing.
    void SetShmBilling(bool cutoff) { m_shmBilling = cutoff; }
    // The EDP numbers of the checked customers, comma-separated.
    void SetSkyshEDPNoList(const QString &list) { m_edpList = list; }
    // The own-company line and payment-slip dialogs while open (null otherwise).
    TZelForm *OwnCompanyDialog() const { return m_d083; }
    TZelForm *PaymentSlipDialog() const { return m_d084; }

    void Print() override;
    void CallD083Dlg();
    void CallD084Dlg();
    void TransferJkn(bool toRecord) override;
    void SetEnableState() override;
    // The subtotal kind fits the subtotal boxes of a detailed invoice.
    bool CheckInput();
    bool InputOk() override { return CheckInput(); }
    // Printing needs the user's print right ("D080E_PRINT_KENGEN"); the cutoff alone does not.
    bool OutputOk() override;
    // The invoice-form check of the checked customers (print and PDF).
    bool OutputAgreed(int mode) override;

protected:
    QString PdfOwnName() const override;
    bool PdfAllowed() override;
    bool BlankNameSaves() const override { return true; }
    void AfterLoadJkn() override;
    bool SaveWithJkn(QString &err) override;
    void SetupScreen() override;
    QList<std::pair<long, long>> OwnLists() const override;
    void OwnClick(long section, long item) override;
    bool OwnChange(long item, QWidget *sender) override;
    bool OwnListClosed(long item) override;

private:
    bool cutoffOnly() const;
    bool formCheck(bool ask);
    void makeKmkList();
    static bool kindOneAllowed();
    void clearBoxes(long section, std::initializer_list<long> items);

    TD080Proc *m_billing;
    bool m_shmBilling = true;
    QString m_edpList;
    bool m_hasKmk = false;
    TZelForm *m_d083 = nullptr;
    TZelForm *m_d084 = nullptr;
};
