#pragma once
// TD012DlgFrm: the print dialog of the estimate window (screen "D012").
//
// The shared print dialog (forms, saved conditions of "D010", printer,
// print, preview and PDF: TSlipPrintDlg) with the estimate's own: its print
// settings (StD010PrintInfo) on the screen, the three date choices (2: the
// date given beside it) and the company-line dialog D015, whose button is
// bold while any company detail is printed. A loaded condition's company
// lines follow the own-company record (the second name pair falls back to
// the first when it is blank).

#include "daily/D010/D010prn.h"
#include "daily/SlipRecPrintDlg.h"

class TSlipProc;

class TD012DlgFrm : public TSlipRecPrintDlg<StD010PrintInfo, TD010Prn>
{
    Q_OBJECT

public:
    TD012DlgFrm(QWidget *owner, TSlipProc *proc, TD010Prn *prn, TPrtHelper *helper);
    ~TD012DlgFrm() override;

    void TransferJkn(bool toRecord) override;
    void SetEnableState() override;

protected:
    void AfterLoadJkn() override { SetJshNm(); }
    QList<std::pair<long, long>> OwnLists() const override;
    void OwnClick(long section, long item) override;
    bool OwnListClosed(long item) override;
};
