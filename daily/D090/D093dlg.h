#pragma once
// TD093DlgFrm: the print dialog of the deposit window (screen "D093").
//
// The shared print dialog (forms of "D090", saved conditions, printer,
// print, preview and PDF: TSlipRecPrintDlg) with the deposit's own: its
// conditions (StD090PrintJkn) on the screen, the billing date and
// description choices (2: the date or text given beside them) and the
// company-line dialog D094, whose button is bold while anything of the own
// company is printed. A list form (a form code holding "D090A") takes none
// of the receipt's choices. A loaded condition's company lines follow the
// own-company record, and an own account deleted since it was saved gives
// way to the first account.

#include "daily/D090/D090prn.h"
#include "daily/SlipRecPrintDlg.h"

#include <functional>
#include <memory>

class TD093DlgFrm : public TSlipRecPrintDlg<StD090PrintJkn, TD090Prn>
{
    Q_OBJECT

public:
    TD093DlgFrm(QWidget *owner, TD090Prn *prn, TPrtHelper *helper);
    ~TD093DlgFrm() override;

    void OpenCompanyDlg();
    void TransferJkn(bool toRecord) override;
    void SetEnableState() override;
    // The company lines and the account of a loaded condition.
    void CheckCompanyJkn();
    // Test seam: answers the company-line dialog in place of the operator.
    std::function<int(QWidget *)> CompanyDlgRunner;

protected:
    void AfterLoadJkn() override { CheckCompanyJkn(); }
    QList<std::pair<long, long>> OwnLists() const override;
    void OwnClick(long section, long item) override;
    bool OwnListClosed(long item) override;

private:
    bool listForm();
};

namespace d090print
{
// The print dialog of the deposit window's F8 on its print object: the
// deposit shown is shownEdp (-1 a new deposit). A new F8 starts on the
// deposit shown; the dialog that reopens after a preview keeps the choice
// the operator left.
TD093DlgFrm *MakePrintDlg(
    QWidget *owner, TD090Prn *prn, TPrtHelper *helper, long shownEdp, bool afterPreview);
} // namespace d090print
