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
// their controls, and its own enable rules and option dialogs. The screen
// base is a template parameter so that the dialogs keep the control helpers
// of their own dialog base (Ctrl, Text, Enable, ShowMsg ...).
//
// In automatic mode (TAutoTaskforFdk) the dialog presses print or PDF by
// itself as the task says, and a save only captures the condition.

#include "daily/DailyLog.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/PrinterPicture.h"
#include "platform/print/PrtTypes.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "platform/win/WinTypes.h"

#include <QComboBox>
#include <QDate>
#include <QList>
#include <QSignalBlocker>
#include <QString>
#include <QTimer>

#include <memory>
#include <utility>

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
};

template <class Screen> class TSlipPrintDlg : public Screen
{
public:
    TSlipPrintDlg(QWidget *owner, const QString &caption, TPrtHelper *helper, SlipPrintItems items)
        : Screen(owner, caption)
        , m_helper(helper)
        , m_items(std::move(items))
        , m_pipe(std::make_unique<TPipe>())
    {
        m_pipe->OnEndOfSetParams = [this](TPipe *, short result) { OnEndofSetParams(result); };
    }

    // --- Inputs, set before ShowModal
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

    // --- Commands
    void Print()
    {
        if (!this->IsEnabled(m_items.buttons, m_items.print, 0) && !(m_auto && autoOutput() != 1))
            return;
        TransferJkn(true);
        if (!m_info || !m_helper->CanPrint(m_info->lYoshikiNo)) {
            this->ShowMsg(QStringLiteral("0000E_SELECT_PRINTER"));
            return;
        }
        m_mode = 1;
        this->Finish(Screen::mrOk);
    }
    void Ok() override { Print(); }
    void Preview()
    {
        if (!this->IsEnabled(m_items.buttons, m_items.preview, 0))
            return;
        TransferJkn(true);
        m_mode = 2;
        this->Finish(Screen::mrOk);
    }
    void ExportPdf()
    {
        if (!this->IsEnabled(m_items.buttons, m_items.pdf, 0)
            && !(m_auto && PdfAllowed() && autoOutput() != 1))
            return;
        TransferJkn(true);
        m_mode = 3;
        // The proposed name: own company - form (today).
        QString file;
        const QString own = PdfOwnName();
        if (!own.isEmpty()) {
            QString formName;
            if (auto *c = qobject_cast<QComboBox *>(this->Ctrl(m_items.form, 1175)))
                formName = c->currentText();
            file = TYC33DlgFrm::SafeFileName(own + QLatin1Char('-') + formName + QLatin1Char('(')
                + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(')'));
        }
        TYC33DlgFrm dlg(this);
        dlg.SetFileName(file);
        dlg.SetFunctionCode(m_items.function);
        QList<FDKPDF_SPLITINFO> split;
        QString err;
        if (MakeSplitList(split, err))
            dlg.SetSplitList(split);
        else
            this->ShowMsg(err);
        if (!CurrentOnly())
            dlg.SetYoshiki(form(), m_info->lYoshikiNo);
        dlg.SetAutoMode(m_auto);
        m_pdfDlg = &dlg;
        int result = QDialog::Rejected;
        // An unattended run takes the proposed choices when they are complete.
        if (m_auto && !file.isEmpty() && dlg.Accept()) {
            result = QDialog::Accepted;
        } else {
            this->BeginModal();
            result = dlg.exec();
            this->EndModal();
        }
        m_pdfDlg = nullptr;
        if (result == QDialog::Accepted) {
            m_pdfFile = dlg.GetFileName();
            m_helper->SetFileNamePDF(m_pdfFile);
            m_helper->SetPassWord(dlg.GetPassWord());
            m_pdfAfter = dlg.GetAfterOutput();
            m_splitFlag = dlg.GetSplitFlag();
            m_split.clear();
            if (m_splitFlag == 1) {
                m_helper->SetSplitPdf(1);
                m_split = dlg.GetSplitList();
            }
            m_send = dlg.GetSendFlag();
            this->Finish(Screen::mrOk);
            return;
        }
        m_mode = 0;
        if (m_auto)
            this->Finish(Screen::mrCancel);
    }
    void PrinterSetup()
    {
        if (!m_info)
            return;
        m_helper->DetachPipe();
        m_pipe->SetEnabled(true);
        m_helper->ConnectPrtBase(m_pipe.get(), win::RegisterWindow(this));
        m_helper->SetProperties(m_info->cYoshikiNm, m_info->cText2, m_info->cText1);
        m_helper->SetActive();
        m_helper->StartSetParams(0, 0);
        modalState(1);
    }
    void OnEndofSetParams(short result)
    {
        modalState(2);
        m_helper->DetachPipe();
        m_pipe->SetEnabled(false);
        if (result == 1 && m_info)
            m_helper->SaveIniFile(m_info->lYoshikiNo);
        m_helper->ConnectPrtBase(m_wndPipe, m_wndHandle);
        this->SetText(m_items.printer, 1179, GetPrinterName(true));
        SetEnableState();
    }
    void Cancel() override
    {
        if (!anyListOpen())
            this->Finish(Screen::mrCancel);
    }
    void Help() override { THHMgr::Instance()->OpenTopicEx(m_items.helpTopic); }

    // --- Saved conditions
    void ReadJknNameList()
    {
        auto *c = nameBox();
        if (!c)
            return;
        const QString text = c->currentText();
        const QSignalBlocker quiet(c);
        c->clear();
        QString name, err;
        (void)ReadJknName(name, err, true);
        err.clear();
        while (ReadJknName(name, err, false))
            c->addItem(name.trimmed());
        c->setCurrentIndex(-1);
        c->setEditText(text);
        if (err != kReadEofCode)
            this->ShowMsg(err);
    }
    void LoadJkn()
    {
        TransferJkn(true);
        const QString name = JknName();
        if (name.isEmpty())
            return;
        QByteArray blob;
        QString version, err;
        bool ok = false;
        {
            TConditionKeeper keeper;
            long length = 0;
            ok = keeper.LoadPrntJkn(m_items.function, name, blob, length, version, err);
        }
        if (ok)
            ok = UnpackJkn(blob, err);
        if (!ok) {
            if (!m_typed) {
                this->ShowMsg(err);
                ReadJknNameList();
                if (auto *c = nameBox()) {
                    const QSignalBlocker quiet(c);
                    const QString t = c->currentText();
                    c->setCurrentIndex(-1);
                    c->setEditText(t);
                }
                m_nameIndex = -1;
            }
            return;
        }
        ReadJknNameList();
        AfterLoadJkn();
        if (auto *c = nameBox()) {
            const QSignalBlocker quiet(c);
            c->setEditText(JknName());
        }
        TransferJkn(false);
    }
    void SaveJkn()
    {
        if (!this->IsEnabled(m_items.buttons, m_items.save, 0))
            return;
        TransferJkn(true);
        QString version, err;
        const QByteArray blob = PackJkn(version);
        {
            TConditionKeeper keeper;
            if (!keeper.SavePrntJkn(m_items.function, JknName(), blob, long(blob.size()), version, err, true))
                this->ShowMsg(err);
        }
        AfterSaveJkn();
        ReadJknNameList();
        TransferJkn(false);
        SetEnableState();
        if (m_auto) {
            StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
            task.PrintJknName = this->Text(m_items.top, 70053).trimmed();
            task.PrinterName = this->Text(m_items.printer, 1179).trimmed();
            task.ReportName = m_info->cYoshikiNm;
            task.ReportClassCode = m_info->cYoshikiCd;
            task.ReportNo = m_info->lYoshikiNo;
            this->Finish(Screen::mrCancel);
        }
    }
    void DeleteJkn()
    {
        if (!this->IsEnabled(m_items.buttons, m_items.remove, 0))
            return;
        if (this->Ask(QStringLiteral("1000N_PRINT_JOUKEN_DELETE")) != Screen::mrOk)
            return;
        TransferJkn(true);
        {
            TConditionKeeper keeper;
            QString err;
            if (!keeper.DeletePrntJkn(m_items.function, JknName(), err))
                this->ShowMsg(err);
        }
        ReadJknNameList();
        ClearJknName();
        m_nameIndex = -1;
        if (auto *c = nameBox()) {
            const QSignalBlocker quiet(c);
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }
        SetEnableState();
        firstFocus();
    }

    // --- Forms
    bool SelectYoshiki(int index)
    {
        if (!m_hasList || index < 0 || index >= m_list.size() || !m_info)
            return false;
        *m_info = m_list.at(index);
        // Callers go on with the form chosen; a print engine that refuses it is logged here.
        if (!prepare(*m_info)) {
            qCWarning(lcDaily) << m_items.screen << "print form not prepared:" << m_info->lYoshikiNo;
            return false;
        }
        this->SetText(m_items.printer, 1179, GetPrinterName(false));
        return true;
    }
    QString GetPrinterName(bool prep)
    {
        if (prep && (!m_info || !prepare(*m_info)))
            return QString();
        QString text, printer;
        if (!m_helper->GetTypeAndPrinter(0, text, printer))
            return QString();
        return printer.trimmed();
    }
    const QList<tagStREPORTINFO> &YoshikiList() const { return m_list; }
    // The chosen form's file: its parts and slip layout.
    const prtform::Form &Layout() { return m_layout.Get(form()); }
    // The PDF options while they are open (null otherwise).
    TYC33DlgFrm *PdfOptions() const { return m_pdfDlg; }

    // --- Events
    void Ctrl_Click(QObject *Sender) override
    {
        long section = 0;
        const long item = this->ItemOf(Sender, &section);
        if (item == 0)
            return;
        if (section == m_items.buttons) {
            const std::pair<long, void (TSlipPrintDlg::*)()> commands[] = {
                { m_items.print, &TSlipPrintDlg::Print }, { m_items.preview, &TSlipPrintDlg::Preview },
                { m_items.pdf, &TSlipPrintDlg::ExportPdf }, { m_items.setup, &TSlipPrintDlg::PrinterSetup },
                { m_items.save, &TSlipPrintDlg::SaveJkn }, { m_items.remove, &TSlipPrintDlg::DeleteJkn },
                { m_items.cancel, &TSlipPrintDlg::Cancel }, { m_items.help, &TSlipPrintDlg::Help }
            };
            for (const auto &[code, command] : commands)
                if (code == item) {
                    (this->*command)();
                    return;
                }
        }
        OwnClick(section, item);
    }
    void Ctrl_Change(QObject *Sender) override
    {
        const long item = this->ItemOf(Sender);
        if (item == 0)
            return;
        auto *w = qobject_cast<QWidget *>(Sender);
        if (item == 1175) {
            if (this->ListOpen(w))
                return;
            if (!SelectYoshiki(this->ListIndex(m_items.form, 1175)))
                return;
        } else if (item == 70053) {
            nameChanged();
        } else if (!OwnChange(item, w)) {
            return;
        }
        SetEnableState();
    }
    void ZelComboBox_CloseUp(QObject *Sender) override { Ctrl_Change(Sender); }
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers) override
    {
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_Escape)
            return;
        auto *w = qobject_cast<QWidget *>(Sender);
        if (!this->ListOpen(w))
            return;
        const long item = this->ItemOf(Sender);
        if (item == 1175) {
            if (SelectYoshiki(this->ListIndex(m_items.form, 1175)))
                SetEnableState();
        } else if (item == 70053) {
            LoadJkn();
            m_typed = false;
            SetEnableState();
        } else if (OwnListClosed(item)) {
            SetEnableState();
        }
    }
    void Ctrl_Exit(QObject *Sender) override
    {
        if (this->ItemOf(Sender) != 70053)
            return;
        if (this->IsEnabled(m_items.buttons, m_items.remove, 0) && m_typed) {
            LoadJkn();
            m_typed = false;
            SetEnableState();
        }
    }
    void Form_CloseQuery(QObject *, bool &CanClose) override
    {
        CanClose = true;
        if (this->ModalResult() != Screen::mrOk && m_cancelInfo && m_info) {
            *m_info = *m_cancelInfo;
            RestoreJkn();
        }
    }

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
    virtual void AfterLoadJkn() { }
    virtual void AfterSaveJkn() { }
    // Screen set-up after the screen is built; the function's lists that Esc only closes.
    virtual void SetupScreen() { }
    virtual QList<std::pair<long, long>> OwnLists() const { return {}; }
    // Events of the function's own items; OwnChange false: no enable pass.
    virtual void OwnClick(long section, long item) { (void)section, (void)item; }
    virtual bool OwnChange(long item, QWidget *sender)
    {
        (void)item, (void)sender;
        return true;
    }
    // Enter or Esc closed the list of an own item: true for an enable pass.
    virtual bool OwnListClosed(long item)
    {
        (void)item;
        return false;
    }
    // The function's record of print conditions is there to edit.
    virtual bool HasJkn() const = 0;

    void FormShow() override
    {
        Screen::FormShow();
        if (this->m_shown || !m_info || !HasJkn())
            return;
        this->m_shown = true;
        if (!this->BuildScreen(m_items.screen))
            return;
        m_pipe->SetEnabled(false);
        KeepJkn();
        m_cancelInfo = std::make_unique<tagStREPORTINFO>(*m_info);
        printerpicture::Attach(this->Ctrl(m_items.top, 70000, 1));
        SetupScreen();
        this->GrowFor(m_items.buttons, m_items.help);
        readYoshikiList();
        ReadJknNameList();
        TransferJkn(false);
        if (m_auto)
            startAuto();
        SetEnableState();
        firstFocus();
    }
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override
    {
        if (!(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // Esc while a list is dropped down is the list's: it only closes.
            if (key == Qt::Key_Escape) {
                if (anyListOpen())
                    return;
                key = 0;
                Cancel();
                return;
            }
            if (key == Qt::Key_F1 || key == Qt::Key_F12) {
                const bool help = key == Qt::Key_F1;
                key = 0;
                help ? Help() : Ok();
                return;
            }
        }
        if (key == 0 || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return;
        const std::pair<int, void (TSlipPrintDlg::*)()> keys[] = { { Qt::Key_F3, &TSlipPrintDlg::SaveJkn },
            { Qt::Key_F4, &TSlipPrintDlg::DeleteJkn }, { Qt::Key_F6, &TSlipPrintDlg::PrinterSetup },
            { Qt::Key_F7, &TSlipPrintDlg::Preview }, { Qt::Key_F8, &TSlipPrintDlg::ExportPdf } };
        for (const auto &[code, command] : keys)
            if (code == key) {
                key = 0;
                (this->*command)();
                return;
            }
    }

    // The enable rules every print dialog has: the current-slip choice, the
    // output buttons (PDF as the form allows), save for a name and delete for
    // a saved one; an unattended run presses its buttons itself.
    void EnableShared()
    {
        this->Enable(m_items.top, m_items.current, m_curDnpy != -1);
        const bool output = !m_items.needPrinter || !this->Text(m_items.printer, 1179).trimmed().isEmpty();
        this->Enable(m_items.buttons, m_items.print, output);
        this->Enable(m_items.buttons, m_items.preview, output);
        this->Enable(m_items.buttons, m_items.pdf, output && PdfAllowed());
        const QString name = this->Text(m_items.top, 70053).trimmed();
        this->Enable(m_items.buttons, m_items.save, !name.isEmpty());
        this->Enable(m_items.buttons, m_items.remove, isSavedName(name));
        if (m_auto)
            for (long item : { m_items.print, m_items.preview, m_items.pdf })
                this->Enable(m_items.buttons, item, false);
    }
    QString form() const { return m_info ? m_info->cYoshikiCd.trimmed() : QString(); }

    // The chosen form from the form list into the report info.
    void FormFromScreen()
    {
        if (this->Has(m_items.form, 1175))
            (void)SelectYoshiki(this->ListIndex(m_items.form, 1175));
    }
    // The report info's form on the list (the first form when it is not offered).
    void FormToScreen()
    {
        if (!m_hasList)
            return;
        const int32_t number = m_info->lYoshikiNo;
        int chosen = -1;
        for (int i = 0; i < m_list.size() && chosen < 0; ++i)
            if (SelectYoshiki(i) && m_list.at(i).lYoshikiNo == number)
                chosen = i;
        if (chosen < 0) {
            chosen = 0;
            (void)SelectYoshiki(0);
        }
        this->SetListIndex(m_items.form, 1175, chosen);
    }
    // The condition name: selected when it is one of the saved names, else typed.
    void NameToScreen(const QString &name)
    {
        auto *names = nameBox();
        if (!names)
            return;
        const QString typed = names->currentText().trimmed();
        int found = -1;
        for (int i = 0; i < names->count() && found < 0; ++i)
            if (!typed.isEmpty() && names->itemText(i).trimmed() == typed)
                found = i;
        const QSignalBlocker quiet(names);
        names->setCurrentIndex(found);
        m_nameIndex = int16_t(found);
        if (found < 0)
            names->setEditText(name);
    }

    TPrtHelper *m_helper;
    SlipPrintItems m_items;
    tagStREPORTINFO *m_info = nullptr;
    long m_curDnpy = -1;
    int m_auto = 0;
    bool m_typed = false;
    int16_t m_nameIndex = -1;

private:
    static int autoOutput() { return TAutoTaskforFdk::Inst()->Info().OutputKind; }
    bool anyListOpen() const
    {
        QList<std::pair<long, long>> lists { { m_items.top, 70053 }, { m_items.form, 1175 } };
        lists += OwnLists();
        for (const auto &[section, item] : std::as_const(lists))
            if (this->ListOpen(this->Ctrl(section, item)))
                return true;
        return false;
    }
    QComboBox *nameBox() const { return qobject_cast<QComboBox *>(this->Ctrl(m_items.top, 70053)); }
    bool prepare(const tagStREPORTINFO &r)
    {
        return m_helper->MakeIniFile(r.lYoshikiNo)
            && m_helper->SetProperties(r.cYoshikiNm, r.cText2, r.cText1);
    }
    void readYoshikiList()
    {
        auto *c = qobject_cast<QComboBox *>(this->Ctrl(m_items.form, 1175));
        if (!c)
            return;
        m_list.clear();
        long count = 0;
        if (!m_helper->GetReportsInfoList(m_items.function, count, m_list, -1, 0) || m_list.isEmpty()) {
            m_list.clear();
            m_hasList = false;
            this->ShowMsg(m_items.function + QStringLiteral("E_NO_YOSHIKI"));
            return;
        }
        m_hasList = true;
        const QSignalBlocker quiet(c);
        c->clear();
        for (const tagStREPORTINFO &r : std::as_const(m_list))
            c->addItem(r.cYoshikiNm);
    }
    void firstFocus()
    {
        if (this->IsEnabled(m_items.top, m_items.current, 0))
            this->Focus(m_items.top, m_items.current, 0);
        else
            this->Focus(m_items.top, 70053);
    }
    bool isSavedName(const QString &name)
    {
        if (name.isEmpty())
            return false;
        QString n, err;
        (void)ReadJknName(n, err, true);
        bool found = false;
        while (!found && ReadJknName(n, err, false))
            found = n.trimmed() == name;
        (void)ReadJknName(n, err, true);
        return found;
    }
    void nameChanged()
    {
        auto *c = nameBox();
        if (!c)
            return;
        const int index = c->findText(c->currentText());
        if (index < 0)
            m_typed = true;
        if (this->ListOpen(c))
            return;
        if (index >= 0 && index != m_nameIndex) {
            m_typed = false;
            LoadJkn();
        }
        m_nameIndex = int16_t(c->findText(c->currentText()));
    }
    void modalState(quint32 flags)
    {
        const HWND main = win::MainForm();
        if (main == 0)
            return;
        StMODALINFO info;
        info.PrtHelper = m_helper;
        info.hWnd = win::RegisterWindow(this);
        info.Flags = flags;
        SendMessage(main, WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
    }
    void startAuto()
    {
        const StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
        this->SetChecked(m_items.top, m_items.current, false);
        this->SetText(m_items.top, 70053, task.PrintJknName);
        LoadJkn();
        for (int i = 0; i < m_list.size(); ++i) {
            if (m_list.at(i).lYoshikiNo == task.ReportNo) {
                this->SetListIndex(m_items.form, 1175, i);
                (void)SelectYoshiki(i);
                break;
            }
        }
        // Decided from the chosen form now, before the enable rules run.
        const bool pdf = PdfAllowed();
        const auto post = [this](int key) {
            QTimer::singleShot(0, this, [this, key] {
                int k = key;
                FormKeyDown(k, Qt::NoModifier);
            });
        };
        if (task.OutputKind == 2)
            post(Qt::Key_F12);
        else if (task.OutputKind == 3)
            post(pdf ? Qt::Key_F8 : Qt::Key_Escape);
    }

    std::unique_ptr<TPipe> m_pipe; // the end of the printer settings
    TPipe *m_wndPipe = nullptr;
    HWND m_wndHandle = 0;
    QList<tagStREPORTINFO> m_list;
    bool m_hasList = false;
    std::unique_ptr<tagStREPORTINFO> m_cancelInfo;
    prtform::FormOfCode m_layout;
    TYC33DlgFrm *m_pdfDlg = nullptr;
    int m_mode = 0;
    QString m_pdfFile;
    long m_pdfAfter = 0;
    int m_splitFlag = 0;
    QList<FDKPDF_SPLITINFO> m_split;
    int m_send = 0;
};
