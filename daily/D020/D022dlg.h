#pragma once
// TD022DlgFrm: the print dialog of the order window (screen "D022").
//
// The shared print dialog (forms, saved conditions of "D020", printer,
// print, preview and PDF) with the order's own: its print conditions
// (StD020PrintInfo) on the screen, the order-date choice (1 each order's
// date, 2 the date given beside it, 3 none) and the company-line dialog
// D023, whose button is bold while any company detail is printed.

#include "daily/D020/D020prn.h"
#include "daily/SlipRecPrintDlg.h"

class TSlipProc;

class TD022DlgFrm : public TSlipRecPrintDlg<StD020PrintInfo, TD020Prn>
{
    Q_OBJECT

public:
    TD022DlgFrm(QWidget *owner, TSlipProc *proc, TD020Prn *prn, TPrtHelper *helper);
    ~TD022DlgFrm() override;

    void TransferJkn(bool toRecord) override;
    void SetEnableState() override;

protected:
    void AfterLoadJkn() override { SetJshNm(); }
    QList<std::pair<long, long>> OwnLists() const override;
    void OwnClick(long section, long item) override;
    bool OwnListClosed(long item) override;
};
