#pragma once
// TL040DlgFrm: the print dialog of "L040", the company's own payment forms
// (screen "L040").
//
// The operator enters the account number (three parts), the approval's
// prefecture and number, chooses where the subscriber name comes from (the
// company's first or second name pair, or own input) and one of the reports
// the print engine lists for "L040", then prints (F12), previews (F7),
// writes a PDF (F8) or opens the printer settings (F6). The dialog starts and
// ends its print runs itself (TPrintRun, as the function windows do) and
// stays open after each run; Esc closes it. Printing stores the settings in
// the user's payment-form block, which also gives the sales slip window its
// payment-slip defaults.
//
// During a run the main window is in modal state (WM_MODAL_STATE begin 17,
// 33 for a preview, 1 for the printer settings, end 2); the end of a run
// comes back as WM_END_OF_PRINT (lParam 1 print or PDF, 2 preview, 0 printer
// settings). Print, preview and PDF need the print right (bit 0 of the
// user's iVisitorNInt1 clear).

#include "platform/managers/PayFormBlock.h"
#include "platform/print/PrtTypes.h"
#include "platform/print/TPrintRun.h"
#include "platform/screen/YBaseDlgFrm.h"
#include "platform/win/WinMessages.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QHideEvent;
class QTimer;
class TL040Prn;
class TL040Proc;
class TMMHelper;
class TPipe;
class TPrtHelper;
class TYC33DlgFrm;

class TL040DlgFrm : public TYBaseDlgFrm
{
    Q_OBJECT

public:
    // Screen parts (kind of the generated items).
    static constexpr long kTop = 1, kContent = 2, kReport = 3, kButtons = 4;

    explicit TL040DlgFrm(QWidget *owner = nullptr);
    ~TL040DlgFrm() override;

    // The logic object to use instead of the own one (set before the show; the dialog owns it).
    void SetProc(TL040Proc *proc);
    // The function code whose reports are listed ("L040").
    void SetFunctionCode(const QString &code) { cFuncCd = code; }

    // --- Settings (the payment-form block)
    QString cTdfknNm, cKozaNo1, cKozaNo2, cKozaNo3, cShiseiNo1, cShiseiNo2, cKnyshNmIdxNm;
    long iKnyshNmIdx = 1;
    QString cKnyshNm1, cKnyshNm2, cReportNmSel;
    long iReportIdx = 0;

    // --- Steps (public for the tests)
    bool ReadReportList();
    bool SelectReport(long value, bool byIndex);
    void GetPrinterName();
    void LoadPrnSetting();
    void ExchangeData(int toSettings);
    void SetKnyshNm();
    void SetCtrlState();
    void SetPrnData();
    // The settings as the payment-form block holds them.
    StPayFormBlock Settings() const;
    // The print right; false after "1000E_PRINT_KENGEN".
    bool CheckPrintRight();
    void EndOfPrintProc(long kind);
    void Tmr_OnTimer();
    // The PDF file name proposed for today.
    QString DefaultPdfName() const;

    void F1_Proc() override;
    void F6_Proc() override;
    void F7_Proc() override;
    void F8_Proc() override;
    void F12_Proc() override;
    void Esc_Proc() override;

    void Ctrl_Change(QObject *Sender) override;
    void ZelComboBox_CloseUp(QObject *Sender) override;
    void Form_Close(QObject *Sender, TCloseAction &Action) override;
    void Dispatch(TMessage &Message) override;

    // --- Inspection (tests)
    const QList<tagStREPORTINFO> &ReportList() const { return m_reports; }
    const tagStREPORTINFO &CurrentReport() const { return m_report; }
    QString PrinterName() const { return cPrinterNm; }
    TPrtHelper *PrintHelper() const { return m_run.Helper(); }
    TL040Prn *Printer() const { return pPrn.get(); }
    TPipe *Pipe() const { return m_run.Pipe(); }
    TYC33DlgFrm *PdfOptions() const { return m_pdfDlg; }
    QTimer *FocusTimer() const { return m_tmr; }
    int FocusCount() const { return iFocusCnt; }
    bool Shown() const { return bShown; }
    QString OwnInput(int line) const { return line == 1 ? m_ownNm1 : m_ownNm2; }
    QWidget *Ctrl(long part, long item, long index = 1) const;
    QString Text(long part, long item, long index = 1) const;
    void SetText(long part, long item, const QString &text, long index = 1);
    bool IsEnabled(long part, long item, long index = 1) const;

protected:
    void FormShow() override;
    void hideEvent(QHideEvent *event) override;

private:
    HWND Handle() { return win::RegisterWindow(this); }
    void Form_Show();
    void fail(const QString &code);
    void Connect(TPipe *pipe);
    void Disconnect();
    // After a run or the printer settings: the dialog enabled and shown again.
    void backFromRun();
    // The focus asked for again (Tmr_OnTimer).
    void askFocus();
    // Starts a run of the kind (1 print, 2 preview, 3 PDF); false after its error was shown.
    bool startRun(int kind);
    // Remembers the control that has the focus before a run; it gets it back after.
    void keepFocus();
    long comboValue(long part, long item) const;
    bool listOpen(long part, long item) const;
    void setIcon();

    std::unique_ptr<TL040Proc> pProc;
    std::unique_ptr<TMMHelper> pMMHelper;
    std::unique_ptr<TL040Prn> pPrn;
    // The run: its helper is kept while the dialog is open, its pipe (also
    // the end of the printer settings) with the dialog.
    TPrintRun m_run;
    QTimer *m_tmr = nullptr; // Tmr
    QList<tagStREPORTINFO> m_reports;
    bool m_hasList = false;
    tagStREPORTINFO m_report;
    QString cFuncCd;
    QString cPrinterNm;
    QString m_ownNm1, m_ownNm2;
    bool bConnected = false;
    int iFocusCnt = 0;
    bool bShown = false;
    bool m_runHidden = false; // hidden for a preview or the PDF options, still open
    bool m_showing = false;
    long m_choice = -1; // subscriber-name choice shown
    TYC33DlgFrm *m_pdfDlg = nullptr;
    QPointer<QWidget> m_runFocus;
};
