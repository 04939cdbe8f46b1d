/*
 * Runs print, PDF and preview jobs for one prepared form, pulling the pages through the connected
 * pipe. The order is ConnectPrtBase, MakeFormFile, then one of the start calls; startJob checks
 * this and queues the job, and runJob carries it out. For each page the pipe's handler fills
 * m_page through SetFieldData, and the sheet is then painted from it. m_pending, m_running and
 * m_preview together keep a second job from starting, while m_aborted tells the page loops to
 * stop. Printer, file and copies are kept per form in an ini file.
 */
#include "platform/print/TPrtHelper.h"

#include "platform/managers/TFurikomiSetting.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrintPreview.h"
#include "platform/win/WinMessages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

TPrtHelper::TPrtHelper(QWidget *owner)
    : m_owner(owner)
{
}

TPrtHelper::~TPrtHelper()
{
    // Disconnected first, so that the window's destroyed signal does not call endPreview on a
    // helper that is itself being destroyed.
    if (m_preview) {
        m_preview->disconnect();
        delete m_preview;
    }
}

int TPrtHelper::ConnectPrtBase(TPipe *pipe, HWND window)
{
    if (!pipe)
        return 0;
    m_pipe = pipe;
    m_window = window;
    return 1;
}

void TPrtHelper::DetachPipe()
{
    m_pipe = nullptr;
}

void TPrtHelper::DisconnectPrtBase()
{
    m_pipe = nullptr;
    // A job still queued is cancelled by this: its posted call finds the flag cleared and does
    // nothing.
    m_pending = false;
}

int TPrtHelper::GetReportsInfoList(
    const QString &functionCode, long &count, QList<tagStREPORTINFO> &list, int, int)
{
    const QList<prtform::Form> forms = prtform::ListForFunction(functionCode.trimmed());
    for (const prtform::Form &f : forms) {
        tagStREPORTINFO r;
        r.cYoshikiCd = f.code;
        r.lYoshikiNo = f.number;
        r.cYoshikiNm = f.name;
        r.cText1 = f.paperName;
        r.cText2 = f.code + QStringLiteral(".json");
        r.sPartCount = int16_t(f.partCount());
        r.sLineCount = int16_t(f.lines);
        // Forms are appended without clearing the list, while count covers this call only: a list
        // of 2 that gains 3 forms holds 5, and count is 3.
        list.append(r);
    }
    count = long(forms.size());
    if (forms.isEmpty())
        m_lastError = QStringLiteral("no forms for %1").arg(functionCode);
    return forms.isEmpty() ? 0 : 1;
}

std::optional<prtform::Form> TPrtHelper::formByNumber(long formNo, QString &error) const
{
    // The prepared form is returned without a search. Otherwise the lists of D040, D090 and the
    // empty function code are tried in that order, and the first form with the number wins.
    if (m_form && m_form->number == formNo)
        return m_form;
    for (const QString &fn : { QStringLiteral("D040"), QStringLiteral("D090"), QString() }) {
        for (const prtform::Form &f : prtform::ListForFunction(fn))
            if (f.number == formNo)
                return f;
    }
    error = QStringLiteral("no form number %1").arg(formNo);
    return std::nullopt;
}

int TPrtHelper::MakeIniFile(long formNo)
{
    auto f = formByNumber(formNo, m_lastError);
    if (!f)
        return 0;
    // Only selects whose settings are read from now on, such as Form12/Copies for form 12; the
    // prepared form stays as it was.
    m_iniFormNo = formNo;
    return 1;
}

int TPrtHelper::MakeFormFile(long formNo, const QString &)
{
    auto f = formByNumber(formNo, m_lastError);
    if (!f)
        return 0;
    m_form = std::move(f);
    // Worked out once per form, because TakePlacedFields looks up the field ids for each previewed
    // page.
    m_placed = prtform::PlacedFields(*m_form);
    m_iniFormNo = formNo;
    return 1;
}

int TPrtHelper::SetProperties(const QString &formName, const QString &, const QString &)
{
    // Used as the title of the preview, the PDF and the print job; when it is empty, the form's
    // own name is taken instead.
    m_formName = formName;
    return 1;
}

int TPrtHelper::SetBkgInfo(const tagStBkgInfo &bkg)
{
    m_bkg = bkg;
    return 1;
}

void TPrtHelper::GetPrintParams(PRN_DLGINFO &info) const
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    info.sPrintDate = int16_t(s.value(QStringLiteral("Form%1/PrintDate").arg(m_iniFormNo), 0).toInt());
    // At least one copy: a stored 0 or -3 becomes 1, as does a missing or non-numeric entry.
    info.sCopies = int16_t(std::max(1, s.value(QStringLiteral("Form%1/Copies").arg(m_iniFormNo), 1).toInt()));
    // Any non-zero value counts as 1, and a missing entry does too, so page numbering is on unless
    // 0 is stored.
    info.sPageNo = int16_t(s.value(QStringLiteral("Form%1/PageNo").arg(m_iniFormNo), 1).toInt() != 0 ? 1 : 0);
    info.sFirstPage = int16_t(s.value(QStringLiteral("Form%1/FirstPage").arg(m_iniFormNo), 1).toInt());
    info.sCompanyHeader
        = int16_t(s.value(QStringLiteral("Form%1/CompanyHeader").arg(m_iniFormNo), 1).toInt() != 0 ? 1 : 0);
}

void TPrtHelper::SetFormName(const QString &name)
{
    if (!name.isEmpty())
        m_formName = name;
}

void TPrtHelper::SetFieldAttr(const tagPFONTINFO &) { }

int TPrtHelper::SetFieldData(const QString &fieldId, const QString &text)
{
    // Setting the same field twice on a page keeps the later text.
    m_page.insert(fieldId, text);
    return 1;
}

QHash<QString, QString> TPrtHelper::TakePlacedFields()
{
    // The exchange leaves m_page empty, so the fields are handed over once and cannot leak into
    // the next page.
    QHash<QString, QString> page = std::exchange(m_page, {});
    if (!m_form)
        return page;
    // A print object sets many more fields than its form places: a page kept
    // for the preview holds only the placed ones.
    for (auto it = page.begin(); it != page.end();)
        it = m_placed.contains(it.key()) ? std::next(it) : page.erase(it);
    return page;
}

void TPrtHelper::SetListDataSplitPdf(const QString &file, long first, long last)
{
    m_splits.append(pdfpost::Range { file, int(first), int(last) });
}

int TPrtHelper::StartPrint(long pages)
{
    return startJob(Output::Print, pages) ? 1 : 0;
}

int TPrtHelper::StartPreview(long pages, int)
{
    return startJob(Output::Preview, pages) ? 1 : 0;
}

int TPrtHelper::StartExpPDF(long pages)
{
    // Either a file name or a split with at least one range is needed; split mode with an empty
    // range list and no file name is refused.
    if (m_pdfFile.isEmpty() && !(m_split && !m_splits.isEmpty())) {
        m_lastError = QStringLiteral("no PDF file name");
        return 0;
    }
    return startJob(Output::Pdf, pages) ? 1 : 0;
}

bool TPrtHelper::startJob(Output out, long pages)
{
    // An open preview counts as a running job, although m_running is false while it waits for the
    // user.
    if (!m_pipe || !m_form || pages <= 0 || m_running || m_pending || m_preview) {
        m_lastError = !m_pipe ? QStringLiteral("not connected")
            : !m_form         ? QStringLiteral("no form prepared")
            : pages <= 0      ? QStringLiteral("no pages")
                              : QStringLiteral("a job is running");
        return false;
    }
    // Only a direct print needs an output beforehand; PDF and preview jobs start without a
    // printer.
    if (out == Output::Print && !CanPrint(m_iniFormNo)) {
        m_lastError = QStringLiteral("no printer");
        return false;
    }
    m_output = out;
    m_pages = pages;
    m_pending = true;
    m_pdfWritten = false;
    m_printed = false;
    m_aborted = false;
    m_written.clear();
    // Read once per job, so that its pages are all drawn with the same barcode and sample settings
    // even if the files change meanwhile.
    m_barcode = ReadBarcodeSetting();
    m_sample = TFurikomiSetting::Load().sample;
    // Queued so that the callers can finish first: TPrnLink sets its preview flag and TPrintRun
    // its running flag after this returns. The check of m_pending skips a job that was cancelled
    // or already run by RunPendingJob.
    win::PostCall(this, [this] {
        if (m_pending)
            runJob();
    });
    return true;
}

bool TPrtHelper::RunPendingJob()
{
    if (!m_pending)
        return false;
    runJob();
    return true;
}

bool TPrtHelper::setupDevice(QPagedPaintDevice &dev)
{
    // The form's sizes are in 0.1 mm: a width of 2100 gives 210 mm.
    const QPageSize size(QSizeF(m_form->width / 10.0, m_form->height / 10.0), QPageSize::Millimeter,
        m_form->paperName, QPageSize::ExactMatch);
    QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Full page mode puts the painter's origin at the sheet's corner, so form positions need no
    // margin correction.
    layout.setMode(QPageLayout::FullPageMode);
    return dev.setPageLayout(layout);
}

bool TPrtHelper::renderSheet(QPainter &p, QPagedPaintDevice &dev, bool first)
{
    // The device already has its first page when painting begins; a new page here would leave a
    // blank sheet in front.
    if (!first && !dev.newPage())
        return false;
    // At 600 dpi this is 600 / 25.4 = 23.62 dots per mm, so the painter gets 2.362 dots per 0.1 mm
    // and a form 2100 wide covers about 4961 dots.
    const double dotsPerMm = dev.logicalDpiX() / 25.4;
    prtform::PaintSheet(p, *m_form, m_page, dotsPerMm / 10.0, m_barcode, m_sample, &m_fonts);
    return true;
}

void TPrtHelper::runJob()
{
    m_pending = false;
    m_running = true;
    TPipe *pipe = m_pipe;
    const auto requestPage = [this](long page) {
        // Emptied before each request, so a field that the next page does not set is not printed
        // with the previous page's text.
        m_page.clear();
        if (m_pipe && m_pipe->OnRequestNextData)
            m_pipe->OnRequestNextData(m_pipe, page);
    };

    if (m_output == Output::Preview) {
        // A preview outlives this call; its end is reported by openPreview or endPreview, not by
        // the code below.
        openPreview();
        return;
    }

    // The engine's PDF has no name: nothing of it stays if the run fails or
    // the process dies, and it is never reachable unencrypted.
    std::unique_ptr<pdfpost::NamelessFile> scratch;
    std::unique_ptr<QPagedPaintDevice> dev;
    if (m_output == Output::Pdf) {
        scratch = pdfpost::NamelessFile::Scratch(m_lastError);
        if (scratch) {
            auto *w = new QPdfWriter(scratch->Device());
            w->setResolution(600);
            w->setCreator(QStringLiteral("Frontdesk"));
            w->setTitle(m_formName.isEmpty() ? m_form->name : m_formName);
            dev.reset(w);
        }
    } else {
        auto *pr = new QPrinter(QPrinter::HighResolution);
        applyPrinter(*pr, m_iniFormNo);
        PRN_DLGINFO params;
        GetPrintParams(params);
        pr->setCopyCount(params.sCopies);
        pr->setDocName(m_formName.isEmpty() ? m_form->name : m_formName);
        dev.reset(pr);
    }
    // With no scratch file there is no device; the painting is skipped, but the end of the job is
    // still reported below.
    bool ok = dev != nullptr;
    if (ok)
        setupDevice(*dev);
    QString abortedFile;
    if (ok) {
        QPainter p;
        if (!p.begin(dev.get())) {
            m_lastError = QStringLiteral("cannot open the output");
            ok = false;
        }
        for (long page = 1; ok && page <= m_pages && m_pipe; ++page) {
            requestPage(page);
            // AbortJob is called from within the request, so the flag is checked before the page
            // is painted: a failure on page 3 leaves only pages 1 and 2 drawn.
            ok = !m_aborted && renderSheet(p, *dev, page == 1);
        }
        // A stopped print job is withdrawn rather than sent half; a print to
        // a file leaves no half-written file.
        if (m_aborted && m_output == Output::Print) {
            auto *printer = static_cast<QPrinter *>(dev.get());
            (void)printer->abort();
            // Fetched now because the printer is destroyed before the file is removed.
            abortedFile = printer->outputFileName();
        }
        if (p.isActive())
            p.end();
    }
    // The PDF writer writes to the scratch file's device, so it must be gone before the scratch is
    // processed and then released.
    dev.reset();
    if (!abortedFile.isEmpty())
        (void)QFile::remove(abortedFile); // gone already when the printer took it back
    if (ok && m_output == Output::Pdf) {
        QString err;
        // A split writes one file per range in place of the single file; m_written receives the
        // names only when the whole step succeeded.
        if (m_split && !m_splits.isEmpty()) {
            ok = pdfpost::Split(*scratch, m_splits, m_password, err);
            if (ok)
                for (const auto &r : std::as_const(m_splits))
                    m_written << r.file;
        } else {
            ok = pdfpost::Finish(*scratch, m_pdfFile, m_password, err);
            if (ok)
                m_written << m_pdfFile;
        }
        if (!ok)
            m_lastError = err;
        m_pdfWritten = ok;
    }
    scratch.reset();
    if (ok && m_output == Output::Print)
        m_printed = true;
    // The state is settled before the end is reported, because the handler may let this helper go.
    m_running = false;
    m_page.clear();
    // Nothing may follow this call: in automatic mode the window's end handling can destroy the
    // helper inside it. A pipe detached during the job gets no notice.
    if (pipe && m_pipe == pipe && pipe->OnEndOfPrint)
        pipe->OnEndOfPrint(pipe);
    else if (m_pipe && m_pipe->OnEndOfPrint)
        m_pipe->OnEndOfPrint(m_pipe);
}

void TPrtHelper::AbortJob(const QString &reason)
{
    // A job can be stopped only while a page is being asked for or drawn; at other times the call
    // changes nothing.
    if (!m_running)
        return;
    m_aborted = true;
    m_lastError = reason;
}

// The preview opens on its first page and asks for a page when it shows it.
void TPrtHelper::openPreview()
{
    auto *win = new TPrintPreview(
        m_owner, m_formName.isEmpty() ? m_form->name : m_formName, m_pages,
        QSizeF(m_form->width, m_form->height),
        [this](long page, QHash<QString, QString> &fields) {
            // The request fills m_page and TakePlacedFields then moves it out, so the window owns
            // the fields it keeps.
            if (!previewPage(page))
                return false;
            fields = TakePlacedFields();
            return true;
        },
        [this](QPainter &p, const QHash<QString, QString> &fields, double k) {
            prtform::PaintSheet(p, *m_form, fields, k, m_barcode, m_sample, &m_fonts);
        },
        [this] { printFromPreview(m_preview); });
    m_preview = win;
    m_running = false;
    // Done before the destroyed signal is connected, so that a failed first page reports the end
    // of the preview once, from this branch, and not again through endPreview.
    if (!win->ShowPage(1)) {
        // The first page could not be filled: no preview, the job ends.
        win->disconnect();
        delete win;
        m_page.clear();
        if (m_pipe && m_pipe->OnEndOfPreview)
            m_pipe->OnEndOfPreview(m_pipe);
        return;
    }
    // The end is tied to the window's destruction, so it is reported whichever way the window was
    // closed.
    connect(win, &QObject::destroyed, this, [this] { endPreview(); });
    win->show();
}

bool TPrtHelper::previewPage(long page)
{
    // Once a page has stopped the job, m_aborted stays set until the next start, and later pages
    // are refused without asking the print object.
    if (!m_pipe || m_aborted)
        return false;
    m_page.clear();
    m_running = true; // a page that cannot be filled may stop the job
    if (m_pipe->OnRequestNextData)
        m_pipe->OnRequestNextData(m_pipe, page);
    m_running = false;
    // Checked again because the request itself may have aborted the job or detached the pipe.
    return !m_aborted && m_pipe;
}

// The preview's print: every page asked for again, in order, onto the printer.
void TPrtHelper::printFromPreview(QWidget *win)
{
    QPrinter printer(QPrinter::HighResolution);
    applyPrinter(printer, m_iniFormNo);
    setupDevice(printer);
    printer.setDocName(m_formName.isEmpty() ? m_form->name : m_formName);
    QPrintDialog dlg(&printer, win);
    dlg.setWindowTitle(QStringLiteral("印刷"));
    // A cancelled dialog leaves the preview open and the print result untouched.
    if (dlg.exec() != QDialog::Accepted)
        return;
    QPainter p;
    if (!p.begin(&printer)) {
        m_lastError = QStringLiteral("cannot open the output");
        return;
    }
    bool ok = true;
    for (long page = 1; ok && page <= m_pages; ++page) {
        // Pages are painted straight from m_page, without going through the window, which keeps
        // the fields of only a few pages.
        ok = previewPage(page) && renderSheet(p, printer, page == 1);
    }
    m_page.clear();
    if (!ok) {
        // Withdrawn rather than sent half; the preview ends with the job.
        const QString file = printer.outputFileName();
        (void)printer.abort();
        p.end();
        if (!file.isEmpty())
            (void)QFile::remove(file);
        // Closing the window leads to endPreview, and the set m_aborted then marks the run as
        // incomplete.
        if (m_preview)
            m_preview->close();
        return;
    }
    p.end();
    // Set only after the last page was drawn and the painter ended; it is picked up when the
    // preview's run ends.
    m_printed = true;
}

void TPrtHelper::endPreview()
{
    m_page.clear();
    // Kept last because the handler may destroy this helper.
    if (m_pipe && m_pipe->OnEndOfPreview)
        m_pipe->OnEndOfPreview(m_pipe);
}

QWidget *TPrtHelper::PreviewWindow() const
{
    return m_preview;
}

QString TPrtHelper::settingsFile() const
{
    QString folder;
    // When no folder is configured, one under the user's home is used, so the settings still have
    // a place.
    if (!TNameMgr::Instance()->GetName(35, folder) || folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config/Vessar/");
    return QDir(folder).filePath(QStringLiteral("PrtForm.ini"));
}

QString TPrtHelper::PrinterForForm(long formNo) const
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    const QString name = s.value(QStringLiteral("Form%1/Printer").arg(formNo)).toString();
    if (!name.isEmpty())
        return name;
    // Reached only without a stored printer name: an output file then shows as the print-to-file
    // marker, and with neither the system's default printer is named.
    if (!PrintFileForForm(formNo).isEmpty())
        return QString::fromUtf8(kPrintToFile);
    return QPrinterInfo::defaultPrinterName();
}

void TPrtHelper::SetPrinterForForm(long formNo, const QString &printer)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.setValue(QStringLiteral("Form%1/Printer").arg(formNo), printer);
}

QString TPrtHelper::PrintFileForForm(long formNo) const
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    return s.value(QStringLiteral("Form%1/File").arg(formNo)).toString();
}

void TPrtHelper::SetPrintFileForForm(long formNo, const QString &file)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    // An empty name removes the entry, which turns printing to a file off for the form.
    if (file.isEmpty())
        s.remove(QStringLiteral("Form%1/File").arg(formNo));
    else
        s.setValue(QStringLiteral("Form%1/File").arg(formNo), file);
}

bool TPrtHelper::CanPrint(long formNo) const
{
    // An output file is enough, so a form set to print to a file works on a machine without
    // printers.
    return !PrintFileForForm(formNo).isEmpty() || !QPrinterInfo::availablePrinters().isEmpty();
}

void TPrtHelper::applyPrinter(QPrinter &printer, long formNo) const
{
    const QString file = PrintFileForForm(formNo);
    // The file takes precedence over a stored printer name. With neither stored, the printer
    // object keeps its default.
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return;
    }
    QSettings s(settingsFile(), QSettings::IniFormat);
    const QString name = s.value(QStringLiteral("Form%1/Printer").arg(formNo)).toString();
    if (!name.isEmpty())
        printer.setPrinterName(name);
}

int TPrtHelper::StartSetParams(int, int)
{
    if (!m_form && m_iniFormNo == 0)
        return 0;
    // Captured by value, so the answer is stored for this form even if another one is selected
    // before the dialog runs.
    const long formNo = m_iniFormNo;
    win::PostCall(this, [this, formNo] {
        QPrinter printer(QPrinter::HighResolution);
        applyPrinter(printer, formNo);
        QPrintDialog dlg(&printer, m_owner);
        dlg.setWindowTitle(QStringLiteral("プリンタの設定"));
        // When m_setParamsAnswer is set, it decides in place of the dialog and none is shown.
        const bool accepted
            = m_setParamsAnswer ? m_setParamsAnswer(printer) : dlg.exec() == QDialog::Accepted;
        if (accepted) {
            // "Print to file" is kept as the form's output: its printer name is empty.
            const bool toFile
                = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
            SetPrinterForForm(formNo, toFile ? QString() : printer.printerName());
            // The printer name and the file are written as a pair, so choosing a real printer
            // clears a file stored earlier and the reverse.
            SetPrintFileForForm(formNo, toFile ? printer.outputFileName() : QString());
            QSettings s(settingsFile(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Form%1/Copies").arg(formNo), printer.copyCount());
        }
        // Reported on cancel too, with 0, so that the side waiting for the dialog is released.
        if (m_pipe && m_pipe->OnEndOfSetParams)
            m_pipe->OnEndOfSetParams(m_pipe, accepted ? 1 : 0);
    });
    return 1;
}

int TPrtHelper::SaveIniFile(long formNo)
{
    // Writes nothing: the settings are stored when the printer dialog is accepted, and this only
    // confirms a positive form number.
    return formNo > 0 ? 1 : 0;
}

int TPrtHelper::GetTypeAndPrinter(int, QString &text, QString &printer)
{
    text.clear();
    printer = PrinterForForm(m_iniFormNo);
    return 1;
}

void TPrtHelper::ExecuteFilePDF(HWND, long after, const QString &file)
{
    // An automatic run opens no viewer, whatever was chosen.
    if (m_autoTask || file.isEmpty())
        return;
    if (after == 1)
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    else if (after == 2)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

prtform::BarcodeSetting TPrtHelper::ReadBarcodeSetting()
{
    prtform::BarcodeSetting b;
    QString folder;
    if (!TNameMgr::Instance()->GetName(35, folder) || folder.isEmpty())
        return b;
    QSettings s(QDir(folder).filePath(QStringLiteral("EanSetting.ini")), QSettings::IniFormat);
    bool ok = false;
    const int w = s.value(QStringLiteral("EANMODSETTING/MODWIDTH")).toInt(&ok);
    // Values outside 10 to 60 keep the default: 9, 61 and a non-numeric entry are all ignored.
    if (ok && w >= 10 && w <= 60)
        b.moduleWidth = w;
    const int a = s.value(QStringLiteral("EANMODSETTING/MODADJ")).toInt(&ok);
    // Since 0 is a valid adjustment and a missing entry also reads as 0, ok is what tells the two
    // apart.
    if (ok && a >= 0 && a <= 2)
        b.adjustment = a;
    return b;
}
