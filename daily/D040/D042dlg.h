#pragma once
// TD042DlgFrm: the print dialog of the sales slip window (screen "D042").
//
// The operator chooses the form, sets the print conditions of the chosen
// form, loads, saves (F3) and deletes (F4) named print conditions, opens the
// printer settings (F6), the per-form options and the payment-slip settings,
// and leaves with print (F12), preview (F7) or PDF (F8). The dialog does not
// print: it edits the printing object's print conditions and report info,
// prepares the print helper for the chosen form, and hands the window an
// output mode and, for PDF, the file name, after-output value, split choice
// and send flag. Esc, the Cancel button and the close box give both records
// back as they were on show (saved or deleted conditions stay so).
//
// In automatic mode the dialog loads the task's condition and form and
// presses print or PDF by itself; with output mode 1 it only captures the
// condition the operator saves. Whether the chosen form is a payment-slip
// form (no PDF) is decided from the form itself before any key is posted.

#include "daily/D04xdlg.h"
#include "platform/print/PrtTypes.h"
#include "platform/win/WinTypes.h"

#include <QList>

struct StD040PrntJkn;
class TD040Prn;
class TD040Proc;
class TPipe;
class TPrtHelper;

class TD042DlgFrm : public TD04xDlg
{
    Q_OBJECT

public:
    TD042DlgFrm(QWidget *owner, TD040Proc *proc, TD040Prn *prn, TPrtHelper *helper);
    ~TD042DlgFrm() override;

    // --- Inputs, set before ShowModal
    void SetPrntJkn(StD040PrntJkn *rec) { m_rec = rec; }
    void SetReportInfo(tagStREPORTINFO *info) { m_info = info; }
    void SetWindowPipe(TPipe *pipe, HWND window)
    {
        m_wndPipe = pipe;
        m_wndHandle = window;
    }
    void SetCurDnpy(long edp) { m_curDnpy = edp; }
    void SetAutoMode(int flag) { m_auto = flag; }

    // --- Results after OK
    int OutputMode() const { return m_mode; }
    QString PdfFileName() const { return m_pdfFile; }
    long PdfAfter() const { return m_pdfAfter; }
    int SplitFlag() const { return m_splitFlag; }
    const QList<FDKPDF_SPLITINFO> &SplitList() const { return m_split; }
    int SendFlag() const { return m_send; }
    bool IsFurikomiForm() const { return m_furikomiForm; }

    // --- Commands
    void Print();
    void Ok() override { Print(); }
    void Preview();
    void ExportPdf();
    void PrinterSetup();
    void Cancel() override;
    void Help() override;
    void SaveJkn();
    void DeleteJkn();
    void OpenOptionDlg();
    void OpenFurikomiDlg();
    void OnEndofSetParams(short result);

    // --- Inner operations (public for the tests)
    bool SelectYoshiki(int index);
    QString GetPrinterName(bool prepare);
    void TransferJkn(bool toRecord);
    void SetEnableState();
    void ReadJknNameList();
    void LoadJkn();
    void AdjustJkn();
    const QList<tagStREPORTINFO> &YoshikiList() const { return m_list; }
    // The PDF options while they are open (null otherwise).
    class TYC33DlgFrm *PdfOptions() const { return m_pdfDlg; }

    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void ZelComboBox_CloseUp(QObject *Sender) override;
    void Form_CloseQuery(QObject *Sender, bool &CanClose) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    QString form() const;
    bool prepare(const tagStREPORTINFO &r);
    void readYoshikiList();
    void startAuto();
    void firstFocus();
    bool isSavedName(const QString &name);
    void nameChanged();
    void modalState(quint32 flags);
    int autoOutput() const;

    TD040Proc *m_proc;
    TD040Prn *m_prn;
    TPrtHelper *m_helper;
    StD040PrntJkn *m_rec = nullptr;
    tagStREPORTINFO *m_info = nullptr;
    TPipe *m_wndPipe = nullptr;
    HWND m_wndHandle = 0;
    std::unique_ptr<TPipe> m_pipe; // D042Pipe: the end of the printer settings
    long m_curDnpy = -1;
    int m_auto = 0;
    QList<tagStREPORTINFO> m_list;
    bool m_hasList = false;
    std::unique_ptr<StD040PrntJkn> m_cancelRec;
    std::unique_ptr<tagStREPORTINFO> m_cancelInfo;
    bool m_typed = false;
    int16_t m_nameIndex = -1;
    bool m_furikomiForm = false;

    class TYC33DlgFrm *m_pdfDlg = nullptr;
    int m_mode = 0;
    QString m_pdfFile;
    long m_pdfAfter = 0;
    int m_splitFlag = 0;
    QList<FDKPDF_SPLITINFO> m_split;
    int m_send = 0;
};
