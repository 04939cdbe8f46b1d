#pragma once
// TD042DlgFrm: the print dialog of the sales slip window (screen "D042").
//
// The shared print dialog (forms, saved conditions, printer, print, preview
// and PDF, automatic mode: TSlipPrintDlg) with the sales slip's own: its
// print conditions (StD040PrntJkn) on the screen, the enable rules of the
// chosen form, the per-form options (D043) and the payment-slip settings
// (D044), and the company's payment-slip settings filled into a loaded
// condition. A payment slip through an agency never goes to PDF.

#include "daily/SlipPrintDlg.h"

struct StD040PrntJkn;
class TD040Prn;
class TD040Proc;

class TD042DlgFrm : public TSlipPrintDlg
{
    Q_OBJECT

public:
    TD042DlgFrm(QWidget *owner, TD040Proc *proc, TD040Prn *prn, TPrtHelper *helper);
    // The same dialog for another function printing sales slips (its forms,
    // saved conditions and screen); the current-slip choice is hidden.
    TD042DlgFrm(
        QWidget *owner, TD040Proc *proc, TD040Prn *prn, TPrtHelper *helper, const SlipPrintItems &items);
    ~TD042DlgFrm() override;

    void SetPrntJkn(StD040PrntJkn *rec) { m_rec = rec; }
    // The chosen form is a payment slip through an agency (never to PDF).
    bool IsFurikomiForm() const { return m_furikomiForm; }

    void OpenOptionDlg();
    void OpenFurikomiDlg();
    void TransferJkn(bool toRecord) override;
    void SetEnableState() override;
    void AdjustJkn();

protected:
    QByteArray PackJkn(QString &version) override;
    bool UnpackJkn(const QByteArray &blob, QString &errText) override;
    QString JknName() const override;
    void ClearJknName() override;
    bool HasJkn() const override { return m_rec != nullptr; }
    void KeepJkn() override;
    void RestoreJkn() override;
    bool ReadJknName(QString &name, QString &errText, bool close) override;
    bool CurrentOnly() const override;
    QString PdfOwnName() const override;
    bool MakeSplitList(QList<FDKPDF_SPLITINFO> &list, QString &errText) override;
    bool PdfAllowed() override;
    void AfterLoadJkn() override;
    bool SaveWithJkn(QString &err) override;
    void SetupScreen() override;
    QList<std::pair<long, long>> OwnLists() const override;
    void OwnClick(long section, long item) override;
    bool OwnChange(long item, QWidget *sender) override;
    bool OwnListClosed(long item) override;

private:
    TD040Proc *m_proc;
    TD040Prn *m_prn;
    StD040PrntJkn *m_rec = nullptr;
    std::unique_ptr<StD040PrntJkn> m_cancelRec;
    bool m_furikomiForm = false;
    bool m_otherFunction = false; // a batch of slips: no current slip
};
