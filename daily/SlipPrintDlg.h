#pragma once
// TSlipPrintDlg: what the print dialogs of the slip windows share.
//
// The operator chooses the form (the forms of the function, as the print
// helper lists them), loads, saves (F3) and deletes (F4) named print
// conditions, opens the printer settings (F6), and leaves with print (F12),
// preview (F7) or PDF (F8, through the PDF options TYC33DlgFrm). The dialog
// does not print: it edits the report info of the window's printing object
// in place, prepares the print helper for the chosen form, and hands the
// window an output mode and, for PDF, the file name, after-output value,
// split choice and send flag. Cancel gives the report info and the print
// conditions back as they were on show (saved or deleted conditions stay so).
//
// A function's dialog derives from it and adds only its own: the screen's
// places of the shared items (SlipPrintItems), its print conditions and
// their controls, and its own enable rules and option dialogs.
//
// In automatic mode (TAutoTaskforFdk) the dialog presses print or PDF by
// itself as the task says, and a save only captures the condition.

#include "daily/ScreenDlg.h"
#include "platform/print/PrintForm.h"
#include "platform/print/PrtTypes.h"
#include "platform/win/WinTypes.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class QComboBox;
class TPipe;
class TPrtHelper;
class TYC33DlgFrm;

// Where the shared items are on a print dialog's screen (area 0): the
// sections of the top, form, printer and button parts, and the item codes
// of the buttons (index 0). The condition name (70053), the printer picture
// (70000) in the top section, the form list (1175) and the printer name
// (1179) have the same codes on every print screen.
struct SlipPrintItems {
    QString function; // "D040": its forms and saved conditions
    QString screen; // "D042"
    QString helpTopic; // "::/D/D042.htm"
    long top = 1, form = 2, printer = 7, buttons = 8;
    long current = 20103; // check box: only the slip shown (top, index 0)
    long print = 99001, preview = 99002, pdf = 99009, setup = 99003, save = 99004, remove = 99005,
         cancel = 99006, help = 99007;
    // Print, preview and PDF only while the form has a printer (else always,
    // and print without one says how to set it up).
    bool needPrinter = false;
    // The content-option and payment-slip dialogs of the forms: their
    // screens ("D043", "D044", "D045" for the collection forms), help topics
    // and the prefix of their message codes ("D040E_EMPTY_DATAID" ...).
    QString optionScreen = QStringLiteral("D043"), paymentScreen = QStringLiteral("D044"),
            collectionScreen = QStringLiteral("D045");
    QString optionHelp = QStringLiteral("::/YA/YAC0.htm"), paymentHelp = QStringLiteral("::/YA/YAD0.htm");
    QString messages = QStringLiteral("D040");
};

class TSlipPrintDlg : public TScreenDlg
{
    Q_OBJECT

public:
    TSlipPrintDlg(QWidget *owner, const QString &caption, TPrtHelper *helper, SlipPrintItems items);
    ~TSlipPrintDlg() override;

    // --- Inputs, set before ShowModal
    void SetReportInfo(tagStREPORTINFO *info) { m_info = info; }
    void SetWindowPipe(TPipe *pipe, HWND window);
    void SetCurDnpy(long edp) { m_curDnpy = edp; }
    void SetAutoMode(int flag) { m_auto = flag; }

    // --- Results after OK
    int OutputMode() const { return m_mode; }
    QString PdfFileName() const { return m_pdfFile; }
    QString PdfPassword() const { return m_pdfPassword; }
    long PdfAfter() const { return m_pdfAfter; }
    int SplitFlag() const { return m_splitFlag; }
    const QList<FDKPDF_SPLITINFO> &SplitList() const { return m_split; }
    int SendFlag() const { return m_send; }

    // --- Commands
    virtual void Print();
    void Ok() override { Print(); }
    void Preview();
    void ExportPdf();
    void PrinterSetup();
    void OnEndofSetParams(short result);
    void Cancel() override;
    void Help() override;

    // --- Saved conditions
    void ReadJknNameList();
    void LoadJkn();
    void SaveJkn();
    void DeleteJkn();

    // --- Forms
    bool SelectYoshiki(int index);
    QString GetPrinterName(bool prep);
    const QList<tagStREPORTINFO> &YoshikiList() const { return m_list; }
    // The chosen form's file: its parts and slip layout.
    const prtform::Form &Layout() { return m_layout.Get(form()); }
    // The PDF options while they are open (null otherwise).
    TYC33DlgFrm *PdfOptions() const { return m_pdfDlg; }

    // --- Events
    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void ZelComboBox_CloseUp(QObject *Sender) override { Ctrl_Change(Sender); }
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers) override;
    void Ctrl_Exit(QObject *Sender) override;
    void Form_CloseQuery(QObject *, bool &CanClose) override;

    // --- The function's own
    // Moves the function's print conditions between the screen and its record.
    virtual void TransferJkn(bool toRecord) = 0;
    // The function's enable rules; they call EnableShared.
    virtual void SetEnableState() = 0;

protected:
    virtual QByteArray PackJkn(QString &version) = 0;
    virtual bool UnpackJkn(const QByteArray &blob, QString &errText) = 0;
    virtual QString JknName() const = 0;
    virtual void ClearJknName() = 0;
    // Copies the print conditions for Cancel; gives them back.
    virtual void KeepJkn() = 0;
    virtual void RestoreJkn() = 0;
    // The saved condition names of the function (close: rewinds the list).
    virtual bool ReadJknName(QString &name, QString &errText, bool close) = 0;
    virtual bool CurrentOnly() const = 0;
    // The own-company line a proposed PDF name begins with (empty: no proposal).
    virtual QString PdfOwnName() const = 0;
    virtual bool MakeSplitList(QList<FDKPDF_SPLITINFO> &list, QString &errText) = 0;
    // Whether the chosen form may go to PDF.
    virtual bool PdfAllowed() { return true; }
    // Whether a name of blanks only may be saved under (it is not an empty text).
    virtual bool BlankNameSaves() const { return false; }
    virtual void AfterLoadJkn() { }
    // The function's check of the screen copied into its record (print, preview, PDF, save).
    virtual bool InputOk() { return true; }
    // Checked by print, preview and PDF after the input (the user's right to print).
    virtual bool OutputOk() { return true; }
    // Checked by print (mode 1) and PDF (mode 3) after OutputOk: the
    // function's last question before it leaves (false: the dialog stays).
    virtual bool OutputAgreed(int mode)
    {
        (void)mode;
        return true;
    }
    // The company's settings the function saves with the print conditions, in
    // their transaction (false with err: neither is saved); the company data
    // is read again afterwards, saved or not.
    virtual bool SaveWithJkn(QString &err)
    {
        (void)err;
        return true;
    }
    // Screen set-up after the screen is built; the function's lists that Esc only closes.
    virtual void SetupScreen() { }
    virtual QList<std::pair<long, long>> OwnLists() const { return {}; }
    // Events of the function's own items; OwnChange false: no enable pass.
    virtual void OwnClick(long section, long item) { (void)section, (void)item; }
    virtual bool OwnChange(long item, QWidget *sender);
    // Enter or Esc closed the list of an own item: true for an enable pass.
    virtual bool OwnListClosed(long item);
    // The function's record of print conditions is there to edit.
    virtual bool HasJkn() const = 0;

    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    // The enable rules every print dialog has: the current-slip choice, the
    // output buttons (PDF as the form allows), save for a name and delete for
    // a saved one; an unattended run presses its buttons itself.
    void EnableShared();
    QString form() const { return m_info ? m_info->cYoshikiCd.trimmed() : QString(); }
    // Leaves with the output mode (OK).
    void Confirm(int mode)
    {
        m_mode = mode;
        Finish(mrOk);
    }

    // The chosen form from the form list into the report info.
    void FormFromScreen();
    // The report info's form on the list (the first form when it is not offered).
    void FormToScreen();
    // The condition name: selected when it is one of the saved names, else typed.
    void NameToScreen(const QString &name);

    TPrtHelper *m_helper;
    SlipPrintItems m_items;
    tagStREPORTINFO *m_info = nullptr;
    long m_curDnpy = -1;
    int m_auto = 0;
    bool m_typed = false;
    int16_t m_nameIndex = -1;

private:
    bool saveJknWithOwn(const QByteArray &blob, const QString &version, QString &err);
    static int autoOutput();
    bool anyListOpen() const;
    QComboBox *nameBox() const;
    bool prepare(const tagStREPORTINFO &r);
    void readYoshikiList();
    void firstFocus();
    bool isSavedName(const QString &name);
    void nameChanged();
    void modalState(quint32 flags);
    void startAuto();

    std::unique_ptr<TPipe> m_pipe; // the end of the printer settings
    TPipe *m_wndPipe = nullptr;
    HWND m_wndHandle = 0;
    QList<tagStREPORTINFO> m_list;
    bool m_hasList = false;
    std::unique_ptr<tagStREPORTINFO> m_cancelInfo;
    prtform::FormOfCode m_layout;
    TYC33DlgFrm *m_pdfDlg = nullptr;
    int m_mode = 0;
    QString m_pdfFile, m_pdfPassword;
    long m_pdfAfter = 0;
    int m_splitFlag = 0;
    QList<FDKPDF_SPLITINFO> m_split;
    int m_send = 0;
};
