#pragma once
// TD060WndFrm: the batch issue of delivery notes and invoices "D060"
// (納品書・請求書一括発行).
//
// Lists the sales slips of the conditions chosen in the selection dialog
// (F7, TD061DlgFrm) through the paged cursor of the logic object, with a
// check mark per slip; F2 / F3 mark or clear all, Space or a click toggles a
// row. F9 prints a delivery note or an invoice for every marked slip in one
// run and books the printed slips as issued; F4 clears the issued flags of
// the marked slips; F6 opens the customer ledger; F12 closes. Marks belong to
// slips (TD060Proc), so a re-read list keeps them on the same slips.
// Everything that reads or writes is the logic object's.

#include "daily/BatchWnd.h"
#include "daily/D060/D060proc.h"

#include <QHash>

#include <functional>
#include <memory>

template <class Row> class TBatchList;
class TD061DlgFrm;
class TBatchSlipPrint;
class TSlipPrintDlg;
class TSlipPrn;

class TD060WndFrm : public TBatchWnd
{
    Q_OBJECT

public:
    explicit TD060WndFrm(QWidget *owner = nullptr);
    ~TD060WndFrm() override;

    // "D060AUTO": after SetAutoMode, AutoTaskExec runs the task.
    bool AutoTaskExec();

    // A new selection: its mode kind and conditions; the list is read afresh.
    // False (after its message) when the conditions cannot be built or read.
    bool Select(int modeKind, const StD060KnskJkn &k);
    // A search that found nothing: its mode kind and conditions, an empty list, no marks.
    void ClearDetail(int modeKind, const StD060KnskJkn &k);

    void F4_Proc();
    void F6_Proc();
    void F7_Proc();
    void F9_Proc();

    // Test seams: the state the operator sees.
    TD060Proc *Proc() const { return m_proc.get(); }
    QString HeaderText(long group, long item, long index) const;
    int ModeKind() const { return m_modeKind; }
    int Mode() const { return m_mode; }
    const StD060KnskJkn &Conditions() const { return m_knsk; }
    TD061DlgFrm *SelectionDialog() const { return m_dialog; }
    // Today for the default conditions (0 = the clock).
    void SetToday(int ymd) { m_today = ymd; }
    // The print run's print object (null before the first run).
    TSlipPrn *Printer() const;
    // The print dialog while it is open.
    TSlipPrintDlg *PrintDialog() const { return m_printDlg; }
    bool PrintHelperBusy() const { return m_run.Helper() != nullptr; }
    // The slips the last run booked as issued, in run order.
    const QList<long> &LastIssued() const { return m_lastIssued; }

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
    void ClearList();
    // The columns of a list row (the mark column is the list's).
    void SetDetailLine(int r, const TD060RowData &row);
    void Reload();
    QString EditComma(const QString &text, int item) const;
    QString EditDate(const QString &text) const;
    void releasePrint();
    void reportMissing(const QList<long> &edps);
    // The printed run's slips booked as issued, and what could not be said.
    void bookIssued(const TPrintRun::Outcome &out);

    std::unique_ptr<TD060Proc> m_proc;
    QHash<int, QPair<int, int>> m_keta; // format item -> digits, decimals
    TD061DlgFrm *m_dialog = nullptr;
    StD060KnskJkn m_knsk;
    TD060Selection m_sel;
    int m_modeKind = 1;
    int m_mode = 1;
    int m_eraType = 2;
    int m_today = 0;
    std::unique_ptr<TBatchList<TD060RowData>> m_list;
    QString m_userCaption, m_countCaption;

    // The print run.
    std::unique_ptr<TBatchSlipPrint> m_batch;
    TSlipPrintDlg *m_printDlg = nullptr;
    QList<long> m_lastIssued;
};
