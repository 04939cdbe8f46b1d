#pragma once
// The print engine front: forms, fields, printer, preview and PDF.
//
// One helper per print run. The caller connects it to a pipe, prepares a form
// (MakeIniFile / MakeFormFile / SetProperties), starts a job with its page
// count, and answers the page requests with SetFieldData. A started job runs
// from the event loop (never from inside the start call): page n is asked
// for, its fields are drawn onto a sheet, then n + 1; the end event comes once
// when every page is done. Nothing re-enters the event loop inside a page
// request.
//
// Output: a printer (QPrinter, the printer chosen for the form in the
// printer settings, through CUPS), a preview window (TPrintPreview: it opens
// on the first page and asks for a page again whenever it shows one it no
// longer keeps; its print asks for every page once; closing it ends the
// job), or PDF (QPdfWriter, then qpdf for a password or a
// split into one file per page range).
//
// Results are the engine's: non-zero success, 0 failure (LastError says why,
// for the log; it never holds the PDF password).

#include "platform/print/PdfPost.h"
#include "platform/print/PrintForm.h"
#include "platform/print/PrtTypes.h"
#include "platform/win/WinTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;
class TPipe;

class TPrtHelper : public QObject
{
    Q_OBJECT
public:
    enum class Output { None, Print, Preview, Pdf };

    explicit TPrtHelper(QWidget *owner = nullptr);
    ~TPrtHelper() override;

    int ConnectPrtBase(TPipe *pipe, HWND window);
    void DetachPipe();
    void DisconnectPrtBase();

    // Appends one report info per form of the function, in form-number order.
    int GetReportsInfoList(const QString &functionCode, long &count, QList<tagStREPORTINFO> &list, int, int);
    int MakeIniFile(long formNo);
    int MakeFormFile(long formNo, const QString &text = QString());
    int SetProperties(const QString &formName, const QString &text2, const QString &text1);
    int SetBkgInfo(const tagStBkgInfo &bkg);
    void GetPrintParams(PRN_DLGINFO &info) const;

    int StartPrint(long pages);
    int StartPreview(long pages, int mode);
    int StartExpPDF(long pages);

    void SetFormName(const QString &name);
    void SetFieldAttr(const tagPFONTINFO &font);
    int SetFieldData(const QString &fieldId, const QString &text);

    void SetListDataSplitPdf(const QString &file, long first, long last);
    void SetFileNamePDF(const QString &file) { m_pdfFile = file; }
    void SetPassWord(const QString &password) { m_password = password; }
    void SetSplitPdf(int flag) { m_split = flag != 0; }

    // Printer settings of the prepared form; OnEndOfSetParams of the pipe reports the end.
    void SetActive() { }
    int StartSetParams(int, int);
    int SaveIniFile(long formNo);
    int GetTypeAndPrinter(int kind, QString &text, QString &printer);

    int GetExpResultForLogOut() const { return m_pdfWritten ? 1 : 0; }
    // 1 when the job went to a printer: a print job, or the preview's own print button.
    int GetPrintResultForLogOut() const { return m_printed ? 1 : 0; }
    // After a PDF export: 1 opens the file, 2 opens its folder, anything else nothing.
    void ExecuteFilePDF(HWND window, long after, const QString &file);
    void SetAutoTask(int flag) { m_autoTask = flag; }

    // --- Beyond the engine's own calls
    QString LastError() const { return m_lastError; }
    // The files the last PDF export wrote.
    QStringList WrittenFiles() const { return m_written; }
    const prtform::Form *CurrentForm() const { return m_form ? &*m_form : nullptr; }
    // The fields set for the page being requested (field identifier -> text),
    // only those the prepared form places.
    const QHash<QString, QString> &PageFields() const { return m_page; }
    // The page's fields that its form places, taken out of the page.
    QHash<QString, QString> TakePlacedFields();
    // The preview window of a running preview job (null otherwise).
    QWidget *PreviewWindow() const;
    // Called from a page request that could not fill its page: the job stops
    // after that request, nothing is printed or written, and the end event
    // still comes (LastError gives the reason).
    void AbortJob(const QString &reason);
    bool Aborted() const { return m_aborted; }
    // Runs a started job now instead of from the event loop (batch runs, tests).
    bool RunPendingJob();
    // The printer a form prints on, as shown: its own setting, kPrintToFile
    // when it prints to a PDF file, else the system default (empty: none).
    QString PrinterForForm(long formNo) const;
    void SetPrinterForForm(long formNo, const QString &printer);
    // The PDF file a form "prints" to when "print to file" was chosen for it.
    QString PrintFileForForm(long formNo) const;
    void SetPrintFileForForm(long formNo, const QString &file);
    // A print job can start: the form prints to a file or a printer is installed.
    bool CanPrint(long formNo) const;
    static constexpr const char *kPrintToFile = "PDF ファイルに出力";
    // Tests answer the printer settings in place of the operator.
    void SetParamsAnswer(std::function<bool(QPrinter &)> answer) { m_setParamsAnswer = std::move(answer); }
    // The barcode module settings the payment slips print with (EanSetting.ini of the user folder).
    static prtform::BarcodeSetting ReadBarcodeSetting();

private:
    bool startJob(Output out, long pages);
    void runJob();
    void finishJob(bool ok);
    bool renderSheet(QPainter &p, QPagedPaintDevice &dev, bool first);
    bool setupDevice(QPagedPaintDevice &dev);
    void applyPrinter(QPrinter &printer, long formNo) const;
    void openPreview();
    bool previewPage(long page);
    void printFromPreview(QWidget *win);
    void endPreview();
    std::optional<prtform::Form> formByNumber(long formNo, QString &error) const;
    QString settingsFile() const;

    QPointer<QWidget> m_owner;
    TPipe *m_pipe = nullptr;
    HWND m_window = 0;
    std::optional<prtform::Form> m_form;
    long m_iniFormNo = 0;
    QString m_formName;
    tagStBkgInfo m_bkg;
    QHash<QString, QString> m_page;
    QSet<QString> m_placed; // the field identifiers the form places
    Output m_output = Output::None;
    long m_pages = 0;
    bool m_pending = false;
    bool m_running = false;
    QString m_pdfFile;
    QString m_password;
    bool m_split = false;
    QList<pdfpost::Range> m_splits;
    bool m_pdfWritten = false;
    bool m_printed = false;
    bool m_aborted = false;
    std::function<bool(QPrinter &)> m_setParamsAnswer;
    QStringList m_written;
    int m_autoTask = 0;
    QString m_lastError;
    prtform::BarcodeSetting m_barcode;
    prtform::FontCache m_fonts; // kept across jobs and preview repaints
    bool m_sample = false;
    QPointer<QWidget> m_preview;
};
