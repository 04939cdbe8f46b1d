#pragma once
// TD070WndFrm: the shipping labels "D070" (荷札・宛名ラベル発行).
//
// Lists the sales slips (mode 1, layout 0) or customers (mode 2, layout 1)
// of the conditions chosen in the search dialog (F7, TD071DlgFrm) through
// the paged cursor of the logic object, each row with a check mark; every
// row found starts marked. F2 / F3 mark or clear all, Space or a click
// toggles a row. F8 prints labels for the marked rows through the print
// dialog (TD072DlgFrm); after a run that reached the printer or the PDF
// file the printed slips are marked shipped (when chosen), logged, and the
// list is read again. F9 (linked output) hands the marked slips or
// customers to the linked-output dialog (TYC10DlgFrm), which writes their
// addresses to a file. F12 closes. Marks belong to records (TD070Proc).

#include "daily/D070/D070prn.h"
#include "daily/D070/D070proc.h"
#include "daily/BatchWnd.h"

#include <memory>

template <class Row> class TBatchList;
class TD071DlgFrm;
class TD072DlgFrm;
class TYC10DlgFrm;

class TD070WndFrm : public TBatchWnd
{
    Q_OBJECT

public:
    explicit TD070WndFrm(QWidget *owner = nullptr);
    ~TD070WndFrm() override;

    // "D070AUTO": after SetAutoMode, AutoTaskExec runs the task.
    bool AutoTaskExec();

    // A new search: its kind (50091) and conditions; every row found is marked.
    // False (after its message) when the conditions cannot be built or read.
    bool Select(int kind, const StD070KnskJkn &k);
    // After a search that found nothing: the list empties in the kind's layout.
    void ClearDetail(int kind, const StD070KnskJkn &k);

    void F7_Proc();
    void F8_Proc();
    void F9_Proc();

    // Test seams: the state the operator sees.
    TD070Proc *Proc() const { return m_proc.get(); }
    TD070Prn *Printer() const { return m_prn.get(); }
    QString Title() const { return m_title; }
    int Mode() const { return m_mode; }
    int State() const { return m_state; }
    const StD070KnskJkn &Conditions() const { return m_knsk; }
    TD071DlgFrm *SearchDialog() const { return m_searchDlg; }
    TD072DlgFrm *PrintDialog() const { return m_printDlg; }
    TYC10DlgFrm *RenkeiDialog() const { return m_renkeiDlg; }
    // The slips the last run marked shipped, in run order.
    const QList<long> &LastShipped() const { return m_lastShipped; }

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
    void SetStatus();
    void SetTitle();
    bool ChangeState();
    void ClearList();
    void Reload();
    // The columns of a list row (the mark column is the list's).
    void SetDetailLine(int r, const TD070RowData &row);
    QString EditDate(const QString &text) const;
    void releasePrint();
    // The printed run's slips marked shipped, and what could not be said.
    void markShipped(const TPrintRun::Outcome &out);

    std::unique_ptr<TD070Proc> m_proc;
    std::unique_ptr<TD070Prn> m_prn;
    TD071DlgFrm *m_searchDlg = nullptr;
    TD072DlgFrm *m_printDlg = nullptr;
    TYC10DlgFrm *m_renkeiDlg = nullptr;
    StD070KnskJkn m_knsk;
    TD070Selection m_sel;
    int m_kind = 1;
    int m_mode = 1;
    int m_state = 0;
    int m_eraType = 2;
    std::unique_ptr<TBatchList<TD070RowData>> m_list;
    QString m_userCaption, m_countCaption, m_caption, m_title;

    QList<long> m_lastShipped;
};
