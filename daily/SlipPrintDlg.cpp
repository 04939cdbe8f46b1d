/*
 * Runs the print settings dialog for slips: the operator picks a print form and a named set of
 * conditions, then prints, previews or exports to PDF. The dialog does not output anything itself;
 * it leaves the choice in m_mode (1 print, 2 preview, 3 PDF) and closes with mrOk. Commands first
 * call TransferJkn(true) to take over the screen, and TransferJkn(false) shows changed conditions
 * again. *m_info holds the chosen form and is changed during the dialog, so FormShow keeps a copy
 * that any close other than mrOk puts back. An unattended run goes the same way, driven by posted
 * keys.
 */
#include "daily/SlipPrintDlg.h"

#include "daily/DailyLog.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/PrinterPicture.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "platform/print/TPrintRun.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTimer>

TSlipPrintDlg::TSlipPrintDlg(QWidget *owner, const QString &caption, TPrtHelper *helper, SlipPrintItems items)
    : TScreenDlg(owner, caption)
    , m_helper(helper)
    , m_items(std::move(items))
    , m_pipe(std::make_unique<TPipe>())
{
    // Printer settings end through this callback, not in PrinterSetup. The dialog owns the pipe,
    // so the captured pointer is good as long as the pipe exists.
    m_pipe->OnEndOfSetParams = [this](TPipe *, short result) { OnEndofSetParams(result); };
}

TSlipPrintDlg::~TSlipPrintDlg() = default;

void TSlipPrintDlg::Help()
{
    THHMgr::Instance()->OpenTopicEx(m_items.helpTopic);
}

int TSlipPrintDlg::autoOutput()
{
    return TAutoTaskforFdk::Inst()->Info().OutputKind;
}

QComboBox *TSlipPrintDlg::nameBox() const
{
    return qobject_cast<QComboBox *>(Ctrl(m_items.top, 70053));
}

// Must be known before PrinterSetup runs: the helper is taken off this pipe for the settings and
// connected to it again afterwards. The pointer is only kept, not owned.
void TSlipPrintDlg::SetWindowPipe(TPipe *pipe, HWND window)
{
    m_wndPipe = pipe;
    m_wndHandle = window;
}

void TSlipPrintDlg::Print()
{
    // EnableShared switches the button off in an unattended run, so such a run gets in by the
    // second test, unless its output kind is 1.
    if (!IsEnabled(m_items.buttons, m_items.print, 0) && !(m_auto && autoOutput() != 1))
        return;
    TransferJkn(true);
    // OutputAgreed is reached only when OutputOk has passed; its argument is the mode about to be
    // set.
    if (!OutputOk() || !OutputAgreed(1))
        return;
    if (!m_info || !m_helper->CanPrint(m_info->lYoshikiNo)) {
        ShowMsg(QStringLiteral("0000E_SELECT_PRINTER"));
        return;
    }
    m_mode = 1;
    Finish(mrOk);
}

// Has no way in for an unattended run: the button is off then, so the command does nothing.
void TSlipPrintDlg::Preview()
{
    if (!IsEnabled(m_items.buttons, m_items.preview, 0))
        return;
    TransferJkn(true);
    if (!InputOk() || !OutputOk())
        return;
    m_mode = 2;
    Finish(mrOk);
}

void TSlipPrintDlg::ExportPdf()
{
    if (!IsEnabled(m_items.buttons, m_items.pdf, 0) && !(m_auto && PdfAllowed() && autoOutput() != 1))
        return;
    TransferJkn(true);
    if (!InputOk() || !OutputOk() || !OutputAgreed(3))
        return;
    // Set before the PDF dialog opens and taken back to 0 below if that dialog is not accepted.
    m_mode = 3;
    QString formName;
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(m_items.form, 1175)))
        formName = c->currentText();
    const QString file = TYC33DlgFrm::ProposedFileName(PdfOwnName(), formName);
    TYC33DlgFrm dlg(this);
    dlg.SetFileName(file);
    dlg.SetFunctionCode(m_items.function);
    QList<FDKPDF_SPLITINFO> split;
    QString err;
    // Without a split list the export still goes on: the reason is shown and the dialog opens with
    // no list set.
    if (MakeSplitList(split, err))
        dlg.SetSplitList(split);
    else
        ShowMsg(err);
    if (!CurrentOnly())
        dlg.SetYoshiki(form(), m_info->lYoshikiNo);
    dlg.SetAutoMode(m_auto);
    // Points to a local object, so it must be null again before this method returns.
    m_pdfDlg = &dlg;
    int result = QDialog::Rejected;
    // An unattended run takes the proposed choices when they are complete.
    if (m_auto && !file.isEmpty() && dlg.Accept()) {
        result = QDialog::Accepted;
    } else {
        BeginModal();
        result = dlg.exec();
        EndModal();
    }
    m_pdfDlg = nullptr;
    if (result == QDialog::Accepted) {
        m_pdfFile = dlg.GetFileName();
        m_helper->SetFileNamePDF(m_pdfFile);
        m_pdfPassword = dlg.GetPassWord();
        m_helper->SetPassWord(m_pdfPassword);
        m_pdfAfter = dlg.GetAfterOutput();
        m_splitFlag = dlg.GetSplitFlag();
        // Drops the list of an earlier export, so that m_split is filled only when the split flag
        // is 1.
        m_split.clear();
        if (m_splitFlag == 1) {
            m_helper->SetSplitPdf(1);
            m_split = dlg.GetSplitList();
        }
        m_send = dlg.GetSendFlag();
        Finish(mrOk);
        return;
    }
    // An operator returns to the settings dialog and can choose again; an unattended run has
    // nobody to do so and is closed as cancelled.
    m_mode = 0;
    if (m_auto)
        Finish(mrCancel);
}

// Lends the helper to the dialog's own pipe and starts the printer settings. On success the method
// returns with that pipe still connected; OnEndofSetParams later gives the helper back to the
// window's pipe.
void TSlipPrintDlg::PrinterSetup()
{
    if (!m_info)
        return;
    m_helper->DetachPipe();
    m_pipe->SetEnabled(true);
    m_helper->ConnectPrtBase(m_pipe.get(), win::RegisterWindow(this));
    m_helper->SetProperties(m_info->cYoshikiNm, m_info->cText2, m_info->cText1);
    m_helper->SetActive();
    if (!m_helper->StartSetParams(0, 0)) {
        // Refused: no settings phase begins (its end would never come); the
        // window's pipe is connected again.
        m_helper->DetachPipe();
        m_pipe->SetEnabled(false);
        m_helper->ConnectPrtBase(m_wndPipe, m_wndHandle);
        ShowMsg(QStringLiteral("[INTERNAL]ERR_PRT_004"));
        return;
    }
    // Sent only after a successful start, because its counterpart, flag 2, comes from
    // OnEndofSetParams.
    modalState(1);
}

void TSlipPrintDlg::OnEndofSetParams(short result)
{
    modalState(2);
    m_helper->DetachPipe();
    m_pipe->SetEnabled(false);
    // Only result 1 stores the settings, under the number of the current form.
    if (result == 1 && m_info)
        m_helper->SaveIniFile(m_info->lYoshikiNo);
    m_helper->ConnectPrtBase(m_wndPipe, m_wndHandle);
    // The form is prepared again on the reconnected pipe before its printer is asked for. The
    // enable rules follow because output may depend on this text being filled.
    SetText(m_items.printer, 1179, GetPrinterName(true));
    SetEnableState();
}

// Does nothing while a list is dropped down. The settings are given back in Form_CloseQuery, not
// here.
void TSlipPrintDlg::Cancel()
{
    if (!anyListOpen())
        Finish(mrCancel);
}

void TSlipPrintDlg::ReadJknNameList()
{
    auto *c = nameBox();
    if (!c)
        return;
    const QString text = c->currentText();
    // Without the blocker, clearing and filling the box would reach nameChanged(), which can load
    // a condition.
    const QSignalBlocker quiet(c);
    c->clear();
    QString name, err;
    (void)ReadJknName(name, err, true);
    err.clear();
    // The call with true set the reading back to the start. The loop ends on the first false, and
    // err then tells the normal end, kReadEofCode, from a failure.
    while (ReadJknName(name, err, false))
        c->addItem(name.trimmed());
    // Filling an empty combo box makes its first item current, and deselecting clears the edit
    // text, so the operator's text goes back in last.
    c->setCurrentIndex(-1);
    c->setEditText(text);
    if (err != kReadEofCode)
        ShowMsg(err);
}

// Loads the condition named in the box and shows it; a blank name box loads nothing. It reads
// m_typed to decide whether a failure is reported, so callers that handle typed names reset that
// flag only afterwards.
void TSlipPrintDlg::LoadJkn()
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
        // A typed name may be a new one about to be saved, so its failure stays silent. A name
        // picked from the list should exist: the error is shown and the list read again.
        if (!m_typed) {
            ShowMsg(err);
            ReadJknNameList();
            if (auto *c = nameBox()) {
                const QSignalBlocker quiet(c);
                const QString t = c->currentText();
                c->setCurrentIndex(-1);
                c->setEditText(t);
            }
            // With no index remembered, picking the same entry again counts as a change and loads
            // it.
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

void TSlipPrintDlg::SaveJkn()
{
    if (!IsEnabled(m_items.buttons, m_items.save, 0))
        return;
    TransferJkn(true);
    if (!InputOk())
        return;
    QString version, err;
    const QByteArray blob = PackJkn(version);
    if (!saveJknWithOwn(blob, version, err))
        ShowMsg(err);
    ReadJknNameList();
    TransferJkn(false);
    SetEnableState();
    // An unattended run uses the dialog to choose settings for the task. The task is filled before
    // Finish, as a close without mrOk puts the earlier form back into *m_info.
    if (m_auto) {
        StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
        task.PrintJknName = Text(m_items.top, 70053).trimmed();
        task.PrinterName = Text(m_items.printer, 1179).trimmed();
        task.ReportName = m_info->cYoshikiNm;
        task.ReportClassCode = m_info->cYoshikiCd;
        task.ReportNo = m_info->lYoshikiNo;
        Finish(mrCancel);
    }
}

bool TSlipPrintDlg::saveJknWithOwn(const QByteArray &blob, const QString &version, QString &err)
{
    // The condition and the company settings kept with it: both or neither.
    bool own = false, ok = false;
    {
        QString dbErr;
        DbTransaction tx(TDbRegistry::instance().current(&dbErr));
        if (!tx.isActive()) {
            // The connection's own error says more than the transaction's, so it is used when
            // there is one.
            err = QStringLiteral("[SQLEXCEPT]") + (dbErr.isEmpty() ? tx.errorText() : dbErr);
            return false;
        }
        TConditionKeeper keeper;
        if (keeper.SavePrntJkn(m_items.function, JknName(), blob, long(blob.size()), version, err, true)) {
            // Set as soon as the condition is written, so the own-company data is reloaded even if
            // SaveWithJkn or the commit fails afterwards.
            own = true;
            ok = SaveWithJkn(err);
        }
        if (ok && !tx.commit()) {
            err = QStringLiteral("[SQLEXCEPT]") + tx.errorText();
            ok = false;
        }
    }
    // Runs after the block has ended the transaction object. A failed reload is logged and does
    // not change the result.
    if (own && !TCmpMgr::Instance()->ReLoad())
        qCWarning(lcDaily) << "own-company data not reloaded";
    return ok;
}

void TSlipPrintDlg::DeleteJkn()
{
    if (!IsEnabled(m_items.buttons, m_items.remove, 0))
        return;
    TransferJkn(true);
    if (JknName().trimmed().isEmpty())
        return; // a name of blanks names nothing to delete
    // Deletes only on mrOk; any other answer leaves name and list as they are.
    if (Ask(QStringLiteral("1000N_PRINT_JOUKEN_DELETE"), { JknName().trimmed() }) != mrOk)
        return;
    {
        TConditionKeeper keeper;
        QString err;
        if (!keeper.DeletePrntJkn(m_items.function, JknName(), err))
            ShowMsg(err);
    }
    ReadJknNameList();
    ClearJknName();
    m_nameIndex = -1;
    if (auto *c = nameBox()) {
        // Emptying the box must not count as a change of name, or nameChanged() would mark it as
        // typed.
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    SetEnableState();
    firstFocus();
}

// Makes entry index of m_list the current form. On a bad index, such as -1 for no selection,
// *m_info stays as it was; if the print engine refuses the form, *m_info has already changed
// although the result is false.
bool TSlipPrintDlg::SelectYoshiki(int index)
{
    if (!m_hasList || index < 0 || index >= m_list.size() || !m_info)
        return false;
    *m_info = m_list.at(index);
    // Callers go on with the form chosen; a print engine that refuses it is logged here.
    if (!prepare(*m_info)) {
        qCWarning(lcDaily) << m_items.screen << "print form not prepared:" << m_info->lYoshikiNo;
        return false;
    }
    SetText(m_items.printer, 1179, GetPrinterName(false));
    return true;
}

// With prep the current form is prepared first; without it the caller must have just done so, as
// SelectYoshiki has. An empty result stands for failure as well as for no printer.
QString TSlipPrintDlg::GetPrinterName(bool prep)
{
    if (prep && (!m_info || !prepare(*m_info)))
        return QString();
    QString text, printer;
    if (!m_helper->GetTypeAndPrinter(0, text, printer))
        return QString();
    return printer.trimmed();
}

void TSlipPrintDlg::Ctrl_Click(QObject *Sender)
{
    long section = 0;
    const long item = ItemOf(Sender, &section);
    if (item == 0)
        return;
    if (section == m_items.buttons) {
        const std::pair<long, void (TSlipPrintDlg::*)()> commands[]
            = { { m_items.print, &TSlipPrintDlg::Print }, { m_items.preview, &TSlipPrintDlg::Preview },
                  { m_items.pdf, &TSlipPrintDlg::ExportPdf }, { m_items.setup, &TSlipPrintDlg::PrinterSetup },
                  { m_items.save, &TSlipPrintDlg::SaveJkn }, { m_items.remove, &TSlipPrintDlg::DeleteJkn },
                  { m_items.cancel, &TSlipPrintDlg::Cancel }, { m_items.help, &TSlipPrintDlg::Help } };
        // A button that is not in the table falls through to OwnClick, like a control of any other
        // section.
        for (const auto &[code, command] : commands)
            if (code == item) {
                (this->*command)();
                return;
            }
    }
    OwnClick(section, item);
}

void TSlipPrintDlg::Ctrl_Change(QObject *Sender)
{
    const long item = ItemOf(Sender);
    if (item == 0)
        return;
    auto *w = qobject_cast<QWidget *>(Sender);
    if (item == 1175) {
        // Moving through an open list selects nothing yet; Ctrl_KeyDown takes the entry when Enter
        // or Esc closes it.
        if (ListOpen(w))
            return;
        if (!SelectYoshiki(ListIndex(m_items.form, 1175)))
            return;
    } else if (item == 70053) {
        nameChanged();
    } else if (!OwnChange(item, w)) {
        return;
    }
    SetEnableState();
}

void TSlipPrintDlg::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_Escape)
        return;
    auto *w = qobject_cast<QWidget *>(Sender);
    // With the list closed these keys belong to FormKeyDown. The key is not cleared here, so the
    // list still receives it.
    if (!ListOpen(w))
        return;
    const long item = ItemOf(Sender);
    if (item == 1175) {
        if (SelectYoshiki(ListIndex(m_items.form, 1175)))
            SetEnableState();
    } else if (item == 70053) {
        LoadJkn();
        m_typed = false;
        SetEnableState();
    } else if (OwnListClosed(item)) {
        SetEnableState();
    }
}

void TSlipPrintDlg::Ctrl_Exit(QObject *Sender)
{
    // Leaving the name while the dialog closes loads nothing (Cancel has given the conditions back).
    if (ItemOf(Sender) != 70053 || ModalResult() != mrNone)
        return;
    // The delete button is enabled only for a saved name, so leaving the box after typing a new
    // name loads nothing.
    if (IsEnabled(m_items.buttons, m_items.remove, 0) && m_typed) {
        LoadJkn();
        m_typed = false;
        SetEnableState();
    }
}

void TSlipPrintDlg::Form_CloseQuery(QObject *, bool &CanClose)
{
    CanClose = true;
    // The copy exists only once FormShow has got past building the screen; before that there is
    // nothing to put back.
    if (ModalResult() != mrOk && m_cancelInfo && m_info) {
        *m_info = *m_cancelInfo;
        RestoreJkn();
    }
}

// True lets Ctrl_Change refresh the enable states after the change; an override returns false to
// skip that.
bool TSlipPrintDlg::OwnChange(long item, QWidget *sender)
{
    (void)item, (void)sender;
    return true;
}

bool TSlipPrintDlg::OwnListClosed(long item)
{
    (void)item;
    return false;
}

void TSlipPrintDlg::FormShow()
{
    TScreenDlg::FormShow();
    if (m_shown || !m_info || !HasJkn())
        return;
    // Set before the screen is built, so a failed build is not tried again at the next show.
    m_shown = true;
    if (!BuildScreen(m_items.screen))
        return;
    m_pipe->SetEnabled(false);
    // Conditions and form are copied before the lists are read and shown, because showing or
    // loading them may already change *m_info.
    KeepJkn();
    m_cancelInfo = std::make_unique<tagStREPORTINFO>(*m_info);
    printerpicture::Attach(Ctrl(m_items.top, 70000, 1));
    SetupScreen();
    GrowFor(m_items.buttons, m_items.help);
    readYoshikiList();
    ReadJknNameList();
    // Comes after both lists are filled: an entry can be selected only once the boxes hold it.
    TransferJkn(false);
    if (m_auto)
        startAuto();
    SetEnableState();
    firstFocus();
}

void TSlipPrintDlg::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // A key set to 0 counts as used up. Keys with Shift, Ctrl or Alt pass through untouched.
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
    // The save, delete, preview and PDF commands test their own buttons, so a function key cannot
    // get past a disabled one.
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

void TSlipPrintDlg::EnableShared()
{
    Enable(m_items.top, m_items.current, m_curDnpy != -1);
    // Where no printer is needed, output is open even with an empty printer box.
    const bool output = !m_items.needPrinter || !Text(m_items.printer, 1179).trimmed().isEmpty();
    Enable(m_items.buttons, m_items.print, output);
    Enable(m_items.buttons, m_items.preview, output);
    Enable(m_items.buttons, m_items.pdf, output && PdfAllowed());
    const QString typed = Text(m_items.top, 70053);
    const QString name = typed.trimmed();
    // A name of two blanks enables saving only if BlankNameSaves() holds; otherwise it is trimmed
    // to nothing first.
    Enable(m_items.buttons, m_items.save, !(BlankNameSaves() ? typed : name).isEmpty());
    Enable(m_items.buttons, m_items.remove, isSavedName(name));
    // Must come after the rules above, which would switch the buttons on again. Print and
    // ExportPdf let an unattended run through by their own test.
    if (m_auto)
        for (long item : { m_items.print, m_items.preview, m_items.pdf })
            Enable(m_items.buttons, item, false);
}

void TSlipPrintDlg::FormFromScreen()
{
    if (Has(m_items.form, 1175))
        (void)SelectYoshiki(ListIndex(m_items.form, 1175));
}

void TSlipPrintDlg::FormToScreen()
{
    if (!m_hasList)
        return;
    // Copied because each SelectYoshiki call below overwrites *m_info.
    const int32_t number = m_info->lYoshikiNo;
    int chosen = -1;
    // Tries the forms in turn until one is accepted and has the number. With forms 10, 12, 15 and
    // number 12, entry 0 is prepared and passed over, then entry 1 matches and stays current. If
    // none matches or the match is refused, entry 0 is taken.
    for (int i = 0; i < m_list.size() && chosen < 0; ++i)
        if (SelectYoshiki(i) && m_list.at(i).lYoshikiNo == number)
            chosen = i;
    if (chosen < 0) {
        chosen = 0;
        (void)SelectYoshiki(0);
    }
    SetListIndex(m_items.form, 1175, chosen);
}

void TSlipPrintDlg::NameToScreen(const QString &name)
{
    auto *names = nameBox();
    if (!names)
        return;
    // The match is made with the text already in the box; the argument is written only when no
    // entry fits.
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

bool TSlipPrintDlg::anyListOpen() const
{
    QList<std::pair<long, long>> lists { { m_items.top, 70053 }, { m_items.form, 1175 } };
    lists += OwnLists();
    for (const auto &[section, item] : std::as_const(lists))
        if (ListOpen(Ctrl(section, item)))
            return true;
    return false;
}

bool TSlipPrintDlg::prepare(const tagStREPORTINFO &r)
{
    return m_helper->MakeIniFile(r.lYoshikiNo) && m_helper->SetProperties(r.cYoshikiNm, r.cText2, r.cText1);
}

void TSlipPrintDlg::readYoshikiList()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(m_items.form, 1175));
    if (!c)
        return;
    m_list.clear();
    long count = 0;
    if (!m_helper->GetReportsInfoList(m_items.function, count, m_list, -1, 0) || m_list.isEmpty()) {
        m_list.clear();
        // Makes SelectYoshiki and FormToScreen refuse from now on, so no index is used on the
        // empty list.
        m_hasList = false;
        ShowMsg(m_items.function + QStringLiteral("E_NO_YOSHIKI"));
        return;
    }
    m_hasList = true;
    const QSignalBlocker quiet(c);
    // Entries go in without sorting or skipping, so an index in the box is also the index in
    // m_list.
    c->clear();
    for (const tagStREPORTINFO &r : std::as_const(m_list))
        c->addItem(r.cYoshikiNm);
}

void TSlipPrintDlg::firstFocus()
{
    if (IsEnabled(m_items.top, m_items.current, 0))
        Focus(m_items.top, m_items.current, 0);
    else
        Focus(m_items.top, 70053);
}

// Expects a trimmed name. The reading position is shared with ReadJknNameList, so it is set to the
// start before the search and again after it, since a hit stops midway.
bool TSlipPrintDlg::isSavedName(const QString &name)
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

void TSlipPrintDlg::nameChanged()
{
    auto *c = nameBox();
    // The name box commits its text when the closing dialog takes its focus:
    // nothing is loaded then (Cancel has given the settings back).
    if (!c || ModalResult() != mrNone)
        return;
    const int index = c->findText(c->currentText());
    // Remembered even while the list is open, so that leaving the box or closing the list can
    // still act on the typed name.
    if (index < 0)
        m_typed = true;
    if (ListOpen(c))
        return;
    if (index >= 0 && index != m_nameIndex) {
        // Reset before loading, so that a listed name that cannot be loaded is reported.
        m_typed = false;
        LoadJkn();
    }
    // Looked up anew, because LoadJkn may have rebuilt the list and moved the entry.
    m_nameIndex = int16_t(c->findText(c->currentText()));
}

void TSlipPrintDlg::modalState(quint32 flags)
{
    printrun::SendModalState(m_helper, win::RegisterWindow(this), flags);
}

void TSlipPrintDlg::startAuto()
{
    const StAUTOTASKINFO &task = TAutoTaskforFdk::Inst()->Info();
    SetChecked(m_items.top, m_items.current, false);
    SetText(m_items.top, 70053, task.PrintJknName);
    LoadJkn();
    // Comes after LoadJkn, so the form named by the task wins over the one loaded with the
    // condition. If the number is not listed, the loaded form stays.
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).lYoshikiNo == task.ReportNo) {
            SetListIndex(m_items.form, 1175, i);
            (void)SelectYoshiki(i);
            break;
        }
    }
    // Decided from the chosen form now, before the enable rules run.
    const bool pdf = PdfAllowed();
    // The keys are posted, not handled at once, so that FormShow can finish first. The copy k is
    // needed because FormKeyDown takes the key by reference and clears it.
    const auto post = [this](int key) {
        win::PostCall(this, [this, key] {
            int k = key;
            FormKeyDown(k, Qt::NoModifier);
        });
    };
    // Kind 2 sends F12, which ends in Ok(); kind 3 sends F8 for the PDF export, or Esc to cancel
    // if PDF is not allowed. Another kind, such as 1, posts nothing and the dialog waits for the
    // operator.
    if (task.OutputKind == 2)
        post(Qt::Key_F12);
    else if (task.OutputKind == 3)
        post(pdf ? Qt::Key_F8 : Qt::Key_Escape);
}
