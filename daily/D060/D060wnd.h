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

#include "daily/D060/D060proc.h"
#include "platform/screen/ZelFormCore.h"

#include <QHash>

#include <functional>
#include <memory>

template <class Row> class TBatchList;
class TD061DlgFrm;
class TFunctionBar;
class TPipe;
class TPrtHelper;
class TSalesBatchPrint;
class TSlipPrintDlg;
class TSlipPrn;
class TSurfaceGenerator;
class TTGrid;

class TD060WndFrm : public TZelFormCore
{
    Q_OBJECT

public:
    explicit TD060WndFrm(QWidget *owner = nullptr);
    ~TD060WndFrm() override;

    // "D060AUTO": set right after construction, then AutoTaskExec runs the task.
    void SetAutoMode() { m_autoMode = 1; }
    bool AutoTaskExec();

    // A new selection: its mode kind and conditions; the list is read afresh.
    // False (after its message) when the conditions cannot be built or read.
    bool Select(int modeKind, const StD060KnskJkn &k);

    void F2_Proc();
    void F3_Proc();
    void F4_Proc();
    void F6_Proc();
    void F7_Proc();
    void F9_Proc();
    void F12_Proc();
    void ESC_Proc();

    // Test seams: the state the operator sees.
    TD060Proc *Proc() const { return m_proc.get(); }
    TTGrid *ListGrid() const { return m_grid; }
    TFunctionBar *Bar() const { return m_bar; }
    QString ListText(int row, int item) const;
    QString HeaderText(long group, long item, long index) const;
    QString StatusText(int item) const;
    int RowCount() const;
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
    // The print helper of a running print job (null between runs).
    TPrtHelper *PrintHelper() const { return m_prtHelper.get(); }
    bool PrintHelperBusy() const { return m_prtHelper != nullptr; }
    // The slips the last run booked as issued, in run order.
    const QList<long> &LastIssued() const { return m_lastIssued; }

    void TGrid_BmpDown(QObject *Sender, long Row, long N, long Col) override;
    void TGrid_VScroll(QObject *Sender, long OldTop, long NewTop) override;
    void FunctionBar_KeyDown(QObject *Sender, long Key, long Shift) override;
    void Form_Close(QObject *Sender, TCloseAction &Action) override;
    void Dispatch(TMessage &Message) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool dispatchKey(int key);
    void GetAllCtrlPtrs();
    void SetFunctionBar();
    void Mask();
    void SetHeader();
    void SetStatus();
    void ClearList();
    // The columns of a list row (the mark column is the list's).
    void SetDetailLine(int r, const TD060RowData &row);
    void Focus();
    void Reload();
    void PutErrorMessage(const QString &codeOrText, const QStringList &params = {});
    QString EditComma(const QString &text, int item) const;
    QString EditDate(const QString &text) const;
    void sendModalState(quint32 flags);
    void EndOfPrintProc(long kind);
    void releasePrint();
    void reportMissing(const QList<long> &edps);

    std::unique_ptr<TSurfaceGenerator> m_gen;
    std::unique_ptr<TD060Proc> m_proc;
    TFunctionBar *m_bar = nullptr;
    TTGrid *m_grid = nullptr;
    QHash<int, int> m_col; // list item -> column
    QHash<int, QPair<int, int>> m_keta; // format item -> digits, decimals
    TD061DlgFrm *m_dialog = nullptr;
    StD060KnskJkn m_knsk;
    TD060Selection m_sel;
    int m_modeKind = 1;
    int m_mode = 1;
    int m_eraType = 2;
    int m_today = 0;
    int m_autoMode = 0;
    bool m_shown = false;
    std::unique_ptr<TBatchList<TD060RowData>> m_list;
    QString m_userCaption, m_countCaption;

    // The print run.
    std::unique_ptr<TPrtHelper> m_prtHelper;
    std::unique_ptr<TSalesBatchPrint> m_batch;
    std::unique_ptr<TPipe> m_pipe;
    TSlipPrintDlg *m_printDlg = nullptr;
    int m_printMode = 0;
    bool m_pageFailed = false;
    QString m_pageError;
    QString m_pdfFile;
    long m_pdfAfter = 0;
    int m_pdfSend = 0;
    QStringList m_splitFiles;
    QList<long> m_lastIssued;
};
