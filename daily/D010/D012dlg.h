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

#include "daily/SlipPrintDlg.h"

#include <memory>

struct StD010PrintInfo;
class TD010Prn;
class TSlipProc;

class TD012DlgFrm : public TSlipPrintDlg
{
    Q_OBJECT

public:
    TD012DlgFrm(QWidget *owner, TSlipProc *proc, TD010Prn *prn, TPrtHelper *helper);
    ~TD012DlgFrm() override;

    void SetPrintInfo(StD010PrintInfo *info) { m_rec = info; }

    void OpenJshDlg();
    void TransferJkn(bool toRecord) override;
    void SetEnableState() override;
    // The company lines of the choice after a load.
    void SetJshNm();
    // Test seam: answers the company-line dialog in place of the operator.
    std::function<int(QWidget *)> JshDlgRunner;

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
    void AfterLoadJkn() override { SetJshNm(); }
    QList<std::pair<long, long>> OwnLists() const override;
    void OwnClick(long section, long item) override;
    bool OwnListClosed(long item) override;

private:
    TSlipProc *m_proc;
    TD010Prn *m_prn;
    StD010PrintInfo *m_rec = nullptr;
    std::unique_ptr<StD010PrintInfo> m_cancelRec;
};
