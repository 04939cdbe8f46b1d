#pragma once
// TD072DlgFrm: the print dialog "D072" of the shipping labels.
//
// The shared print dialog (forms of "D070", saved conditions, printer,
// print, preview and PDF: TPrintJknDlg) with the labels' own settings
// (StD070PrintInfo): addressee, sender (the company's first or second name,
// the customer on a shipping form sent to a ship-to, or none), shipping
// date, perishable and fragile marks, telephone, the label-sheet options
// with the start position on a partly used sheet, the fixed honorific and
// the shipped marking (hidden where the company does not mark slips).
// Print, preview and PDF check the start position against the labels of the
// chosen sheet first. A loaded condition's sender names follow the company.

#include "daily/D070/D070prn.h"
#include "daily/PrintJknDlg.h"

class TD072DlgFrm : public TPrintJknDlg<StD070PrintInfo, TD070Prn>
{
    Q_OBJECT

public:
    TD072DlgFrm(QWidget *owner, TD070Prn *prn, TPrtHelper *helper);
    ~TD072DlgFrm() override;

    void TransferJkn(bool toRecord) override;
    void SetEnableState() override;

    static constexpr long kTop = 1, kForm = 2, kTo = 3, kFrom = 4, kMarks = 5, kSheet = 6, kPrinter = 7,
                          kButtons = 8;

protected:
    QString PdfOwnName() const override;
    bool MakeSplitList(QList<FDKPDF_SPLITINFO> &list, QString &errText) override
    {
        list.clear();
        errText.clear();
        return true;
    }
    void AfterLoadJkn() override { SetOkrnsNm(); }
    bool OutputOk() override;
    void SetupScreen() override;
    QList<std::pair<long, long>> OwnLists() const override;
    void OwnClick(long section, long item) override;
    bool OwnChange(long item, QWidget *sender) override;
    bool OwnListClosed(long item) override;

private:
    // The sender list: the company's names, "得意先" on a shipping form sent
    // to a ship-to, "印刷しない". The choice stays where it is still offered;
    // "得意先" no longer offered becomes "印刷しない".
    void SetOkrnsList();
    // The sender names from the company record by the sender choice.
    void SetOkrnsNm();
    char reportClass() const;
    int senderValue() const;

    char m_senderClass = 0; // the report class the sender list was made for
};
