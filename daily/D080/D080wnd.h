#pragma once
// TD080WndFrm: the billing cutoff window "D080" (請求締切・請求書発行).
//
// Lists the billing customers of the conditions chosen in the conditions
// dialog (F7, TD081DlgFrm) with a check mark each, from the work table of
// the aggregation, through the paged cursor of the logic object; the footer
// shows the totals. F9 cuts the checked customers off (or bills them ad hoc
// for closing group 0) and prints their invoices (TD080Prn), F4 cancels
// their latest cutoff, F6 opens the customer ledger; the keys, marks and
// closing are the batch window's (TBatchWnd). Two layouts: 0 cutoff
// billing, 1 ad hoc.
// Everything that computes or writes is the logic object's (TD080Proc).

#include "daily/BatchWnd.h"
#include "daily/D080/D080proc.h"

#include <QHash>

#include <functional>
#include <memory>

template <class Row> class TBatchList;
class TD080Prn;
class TD081DlgFrm;
class TD082DlgFrm;

class TD080WndFrm : public TBatchWnd
{
    Q_OBJECT

public:
    explicit TD080WndFrm(QWidget *owner = nullptr);
    ~TD080WndFrm() override;

    // The conditions dialog hands new conditions after a run that found nothing.
    void ClearDetail(const StD080KnskJkn &k);

    // F-key commands (also from the pop-up menu); F2, F3, F12 and Esc are the base's.
    void F4_Proc();
    void F6_Proc();
    void F7_Proc();
    void F9_Proc();

    // Test seams: the state the operator sees.
    TD080Proc *Proc() const { return m_proc.get(); }
    QString FooterText(int item) const;
    QString HeaderText(int item) const;
    int Layout() const { return m_zuijiFlg; }
    QString WorkTable() const { return m_tmpTblNm; }
    const StD080KnskJkn &Conditions() const { return m_knsk; }
    // The progress object of the runs (a window's own unless a test gives one).
    void SetProgressFactory(std::function<TD080Progress *(QWidget *)> f) { m_progressFactory = std::move(f); }
    TD080Progress *MakeProgress(QWidget *owner);
    // The dialog while it is open.
    TD081DlgFrm *ConditionsDialog() const { return m_dialog; }
    // The billing print dialog while it is open.
    TD082DlgFrm *PrintDialogForm() const { return m_printDlg; }
    // The billing print dialog: sets the print object's conditions, form and
    // PDF output and answers the output mode (0 cancelled, 1 print, 2
    // preview, 3 PDF). Without one, F9 opens the billing print dialog (D082).
    using PrintDialog = std::function<int(TD080Prn &, bool cutoffLayout)>;
    void SetPrintDialog(PrintDialog dialog) { m_printDialog = std::move(dialog); }
    // The print object of the window (made on first use with the print
    // helper, which it keeps; null when that failed).
    TD080Prn *Printer();
    // A print job of the window is running (between its start and its end).
    bool Printing() const { return m_run.Running(); }
    // Today for the default conditions (0 = the clock).
    void SetToday(int ymd) { m_today = ymd; }
    // The message of the payment slips whose amount the codes could not
    // carry after a print (six digits, 300,000 yen): its code and
    // parameters, an empty code for none.
    static std::pair<QString, QStringList> SlipOverflowMessage(bool sixDigits, bool man30);

protected:
    void FormShow() override;
    TBatchListCore &List() const override;
    void Mask() override;
    bool SetAllMarks(bool on, QString &error) override;
    void EndOfPrintProc(long kind) override;
    void LetGo() override;

private:
    void GetAllCtrlPtrs();
    void SetFunctionBar();
    void SetHeader();
    void SetStatus();
    void InitFooter();
    void SetFooter();
    void SetDetail();
    void SetDetailLine(int r, const TD080RowData &row);
    void ChangeState(int layout);
    void ReLoad(bool keepMarks);
    void LoadFromDialog(const StD080KnskJkn &k, const QString &table, int rows);
    void closeCursor();
    void dropWorkTable();
    // An amount with thousands separators in the format of an item, or the
    // overflow mark when its text is longer than the item's width.
    QString EditComma(const QString &text, int item) const;
    QString EditDate(const QString &text) const;
    void InitPrintInfo();
    bool runBilling(QString &error);
    int runPrintDialog(TD080Prn &prn, bool cutoffLayout);
    void showSlipOverflow();
    // The window's steps after a run ended: what failed said, the billing
    // of a print from the preview on request, the list read again.
    void printEnded(const TPrintRun::Outcome &out);

    std::unique_ptr<TD080Proc> m_proc;
    std::unique_ptr<TBatchList<TD080RowData>> m_list;
    TTGrid *m_footer = nullptr;
    QHash<int, int> m_footerCol; // footer item -> column
    QHash<int, QPair<int, int>> m_keta; // format item -> digits, decimals
    TD081DlgFrm *m_dialog = nullptr;
    TD080VCsr *m_vcsr = nullptr;
    StD080KnskJkn m_knsk;
    QString m_tmpTblNm;
    int m_rowCnt = 0;
    int m_zuijiFlg = 1;
    int m_eraType = 2; // 1 dates in the Japanese era
    int m_today = 0;
    QString m_userCaption, m_countCaption;
    std::function<TD080Progress *(QWidget *)> m_progressFactory;
    std::unique_ptr<TD080Prn> m_prn;
    PrintDialog m_printDialog;
    TD082DlgFrm *m_printDlg = nullptr;
};
