// The main window's message map and the handlers that belong to no other
// part: modal phases, activation, WM_COPYDATA of other processes, the unlock
// of a function, the return to the front, relogin, the notices, the desktop
// instructor and the bridge panel.

#include "shell/Mdifrm.h"

#include "platform/managers/TArgMgr.h"
#include "platform/managers/TBridgeDocument.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/TDBCommon.h"
#include "platform/msg/TMsgMgr.h"
#include "base/Cp932.h"
#include "platform/win/CopyData.h"
#include "platform/win/WinMessages.h"
#include "shell/InstallEnv.h"
#include "shell/ShellLog.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTimer>
#include <exception>

namespace
{

// The direct menu's actions and ours are the only actions a message may name.
QAction *knownAction(LPARAM lParam, const QList<QAction *> &own, const QWidget *dmenu)
{
    // The pointer from the message is only compared here. It is used as an action only after a
    // list of live actions has yielded the same address, so a null or stale value ends in nullptr.
    auto *candidate = reinterpret_cast<QAction *>(lParam);
    if (!candidate)
        return nullptr;
    for (QAction *a : own) {
        if (a == candidate)
            return a;
    }
    if (dmenu) {
        const QList<QAction *> theirs = dmenu->findChildren<QAction *>();
        for (QAction *a : theirs) {
            if (a == candidate)
                return a;
        }
    }
    return nullptr;
}

// Qt's active modal widget is asked first; the scan then finds a visible modal window that is not
// the active one. The main window is left out so that it can't block itself.
bool modalDialogOpen(const QWidget *main)
{
    if (QApplication::activeModalWidget())
        return true;
    const QList<QWidget *> tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (w != main && w->isVisible() && w->isModal())
            return true;
    }
    return false;
}

} // namespace

// Several messages carry a pointer in LParam. Such an object belongs to the sender and must stay
// alive until the handler returns, so a pointer to a local may be sent but not posted.
void TMainForm::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_QUERYENDSESSION:
        ClosePanel();
        if (m_dmenu) {
            // The parent has to be read before the delete, because the menu can't be asked for it
            // afterwards. Its MDI frame goes later, from the event loop.
            QWidget *sub = m_dmenu->parentWidget();
            delete m_dmenu.data();
            if (auto *s = qobject_cast<QMdiSubWindow *>(sub))
                s->deleteLater();
        }
        // Nonzero tells Windows that this window agrees to the end of the session.
        Message.Result = 1;
        return;
    case WM_ACTIVATEAPP:
        ActivateApp(Message.WParam, Message.LParam);
        Message.Result = 0;
        return;
    case WM_COPYDATA:
        Message.Result = CopyData(reinterpret_cast<const COPYDATASTRUCT *>(Message.LParam));
        return;
    case WM_FUNCTION_CLOSED:
        Function_Closed(HWND(Message.LParam));
        return;
    case WM_FUNCTION_CALLED: {
        // The window that asked, for the new window to give the focus back to.
        const HWND outer = m_caller;
        m_caller = HWND(Message.LParam);
        Function_Called();
        // Put back rather than cleared, so that a call nested in another one leaves the outer
        // caller in place.
        m_caller = outer;
        return;
    }
    case WM_RELOGIN:
        Message.Result = Relogin(Message.WParam, reinterpret_cast<StRELOGININFO *>(Message.LParam));
        return;
    case WM_ENV_CHANGED:
        Message.Result = EnvChanged();
        return;
    case WM_USER_CHANGED:
        Message.Result = UserChanged();
        return;
    case WM_FUNCTION_EXECUTE:
        // An action that is in neither list is dropped without an answer.
        if (QAction *action = knownAction(Message.LParam, m_actions, m_dmenu))
            actFunction_Execute(action);
        return;
    case WM_FUNCTION_UNLOCK:
        Message.Result = FunctionUnlock(Message.WParam, Message.LParam);
        return;
    case WM_STARTUP_CHECK:
        StartupCheck();
        return;
    case WM_SAVE_PLACEMENT:
        StoreChildPlacement(reinterpret_cast<QObject *>(Message.LParam));
        return;
    case WM_MODAL_STATE:
        ModalState(reinterpret_cast<const StMODALINFO *>(Message.LParam));
        return;
    case WM_RESTORE_FRONT:
        Message.Result = RestoreFront();
        return;
    case WM_INSTRUCTOR_START:
        StartInstructor();
        return;
    case WM_PANEL_TOGGLE:
        TogglePanel();
        return;
    case WM_BRIDGE_MODAL_END:
        ShowPanel();
        return;
    case WM_BRIDGE_MODAL_BEGIN:
        HidePanel();
        return;
    case WM_NOTICE_OPEN:
        OpenNotice();
        return;
    case WM_NOTICE_ACTIVATE:
        ActivateNotice();
        return;
    case WM_AUTOTASK_EXECUTE:
        AutoTask_Execute(Message.LParam);
        return;
    case WM_NOTICE_CLOSE:
        CloseNotice();
        return;
    case WM_PDF_SEND:
        SendPdf(Message.LParam);
        return;
    case WM_STORAGE_SETTINGS:
        if (auto *text = reinterpret_cast<const QString *>(Message.LParam))
            TCVLMforFdk::Inst()->SaveQvltSettings(*text);
        return;
    case WM_STORAGE_RETCODE:
        if (auto *text = reinterpret_cast<const QString *>(Message.LParam))
            TCVLMforFdk::Inst()->SetRetCode(*text);
        return;
    default:
        TZelForm::Dispatch(Message);
        return;
    }
}

// Bit 0 of Flags marks the start of a modal phase; without it the message ends the phase. The
// start stores the panel state, the front window and its focus, and the end puts them back.
void TMainForm::ModalState(const StMODALINFO *info)
{
    if (!info)
        return;
    QWidget *window = qobject_cast<QWidget *>(win::ObjectOf(info->hWnd));
    if (info->Flags & 1) {
        // Must be stored before HidePanel, which sets m_panelShown to false.
        m_panelShownAtModal = m_panelShown;
        if (m_panelShown)
            HidePanel();
        // Disabling takes the focus from the window (Qt moves it on or
        // clears it); when it is active again the first control of the main
        // window, in the direct menu, would take it and bring its frame to the
        // front. The window in front and its control have it again at the end.
        m_modalFrame = m_mdi->currentSubWindow();
        m_modalFocus = focusWidget();
        if (window)
            window->setEnabled(false);
        // While either of these two is set, CopyData refuses launches from other processes.
        m_modalPrt = info->PrtHelper;
        m_modalWnd = info->hWnd;
        // The whole value is compared, not a bit: 33 hides the main window, while 1 starts the
        // phase and leaves it visible.
        if (info->Flags == 33)
            hide();
        return;
    }
    if (isHidden()) {
        show();
        repaint();
    }
    // Has to come before the focus is given back: a control inside a disabled window counts as
    // disabled, and the isEnabled check below would skip it.
    if (window)
        window->setEnabled(true);
    // The window may have been closed, hidden or taken out of the MDI area during the phase; then
    // nothing is activated.
    if (m_modalFrame && m_modalFrame->isVisible() && m_modalFrame->mdiArea() == m_mdi) {
        m_mdi->setActiveSubWindow(m_modalFrame);
        m_modalFrame->raise();
        if (m_modalFocus && m_modalFrame->isAncestorOf(m_modalFocus) && m_modalFocus->isEnabled())
            m_modalFocus->setFocus(Qt::OtherFocusReason);
    }
    m_modalFrame = nullptr;
    m_modalFocus = nullptr;
    if (m_panelShownAtModal)
        ShowPanel();
    m_panelShownAtModal = m_panelShown;
    // Done after the former front window was raised, so that the window named in the message ends
    // up on top if the two differ.
    if (window) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
            m_mdi->setActiveSubWindow(sub);
            sub->raise();
        }
        window->raise();
        window->activateWindow();
    }
    m_modalPrt = nullptr;
    m_modalWnd = 0;
}

// Windows itself sends 1 or 0 as wParam of this message. The values 10 and 11 carry requests of
// the program: 10 reports missing rights for the action in lParam, 11 a lost connection.
void TMainForm::ActivateApp(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1) {
        // The print front of a modal phase would be told here; the print engine keeps its own focus.
        const QString install = ProgramInstallFolder();
        if (!install.isEmpty()) {
            // currentPath gives no trailing slash for an ordinary folder, so one is added to
            // compare with an install folder that ends in one: "C:/App" becomes "C:/App/" and the
            // change is skipped.
            const QString current = QDir::currentPath() + QLatin1Char('/');
            if (install.compare(current, Qt::CaseInsensitive) != 0 && QFileInfo(install).isDir())
                QDir::setCurrent(install);
        }
    } else if (wParam == 10) {
        if (QAction *action = knownAction(lParam, m_actions, m_dmenu))
            ShowNoRights(action->objectName());
    } else if (wParam == 11) {
        ShowConnectionLost();
    }
}

// The return value is the sender's answer: 0 for a refused or empty request, 1 otherwise, also for
// an unknown dwData.
LRESULT TMainForm::CopyData(const COPYDATASTRUCT *cds)
{
    if (!cds)
        return 0;
    switch (cds->dwData) {
    case COPYDATA_LAUNCH: {
        if (!cds->lpData)
            return 0;
        // Dropped while a print run or a modal dialog holds the main window.
        if (m_modalWnd != 0 || m_modalPrt || modalDialogOpen(this))
            return 0;
        const QString code = win::CopyDataText(cds, win::LaunchCodeOffset, 9);
        // The code is tested as received, before the trim below. The lambda holds its own copy,
        // since the sender's block is valid only while this message is handled.
        if (!shellcode::IsWellFormedCode(code)) {
            // Answered at once; the operator is told after the sender has its answer.
            win::PostCall(this, [this, code] { RefuseCode(code, true); });
            return 0;
        }
        StARGINFO info;
        info.SetCode(code.trimmed());
        info.SetKey(0, win::CopyDataText(cds, win::LaunchKey1Offset, 63));
        info.SetKey(1, win::CopyDataText(cds, win::LaunchKey2Offset, 259));
        // The arguments are stored before the message is posted, so that they are in place when
        // Function_Called runs.
        TArgMgr args;
        if (!args.SetArgInfo(info))
            return 0;
        // Posted, so the sender gets its 1 before the function opens. That 1 means the request was
        // accepted, not that a window exists.
        PostMessage(m_handle, WM_FUNCTION_CALLED, 0, LPARAM(m_handle));
        return 1;
    }
    case COPYDATA_STORAGE_SETTINGS: {
        const QString text = win::CopyDataText(cds, 0, 1023);
        // Sent and not posted: text is a local, and Dispatch must be done with its address before
        // this block ends.
        SendMessage(m_handle, WM_STORAGE_SETTINGS, 0, reinterpret_cast<LPARAM>(&text));
        return 1;
    }
    case COPYDATA_STORAGE_RETCODE: {
        const QString text = win::CopyDataText(cds, 0, 1023);
        SendMessage(m_handle, WM_STORAGE_RETCODE, 0, reinterpret_cast<LPARAM>(&text));
        return 1;
    }
    default:
        return 1;
    }
}

// Answers 0 when the entry was removed and -1 in every other case.
LRESULT TMainForm::FunctionUnlock(WPARAM sender, LPARAM lParam)
{
    const auto *text = reinterpret_cast<const QString *>(lParam);
    if (!text || !m_exc)
        return -1;
    // The limit counts CP932 bytes, where a kanji takes two, so a cut by characters could let too
    // long a code through.
    const QString code = cp932::cut(*text, shellcode::kMaxCodeBytes).trimmed();
    // Only the window of this program that holds the function may give its entry back.
    HWND holder = 0;
    if (code.isEmpty() || FindHandleByCode(code, holder) != 0 || holder != HWND(sender) || !IsWindow(holder))
        return -1;
    return m_exc->RemoveProc(m_userCode, code, false) ? 0 : -1;
}

// The button's check state decides: unchecked, the direct menu is shown through ShowDirectMenu;
// checked, the existing menu is only brought forward.
LRESULT TMainForm::RestoreFront()
{
    if (!m_dmenuButton)
        return 0;
    if (!m_dmenuButton->isChecked()) {
        ShowDirectMenu(true);
    } else if (m_dmenu) {
        // Raising has to act on the MDI frame around the menu; the menu itself stands in when it
        // has no parent.
        QWidget *frame = m_dmenu->parentWidget() ? m_dmenu->parentWidget() : m_dmenu.data();
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        // On top means it takes the keys too; a raised but inactive frame
        // would leave them with the window hidden behind it.
        FocusWindow(m_dmenu);
    }
    return 0;
}

// The outcome of the login is in info->Result. The return value only says whether the attempt ran
// through: 0 also after a rejected login, -1 when it was refused beforehand or threw.
LRESULT TMainForm::Relogin(WPARAM wParam, StRELOGININFO *info)
{
    if (!info)
        return -1;
    // Open function windows hold the company's connection, managers and
    // exclusive-control entries: a relogin under them would save their data
    // into another company. Its senders (conversion, exit backup) ask again
    // once the windows are closed.
    if (FunctionWindowCount() > 0) {
        info->Result = 0;
        (void)TMsgMgr::Instance()->DispMsg(m_handle, QStringLiteral("0000E_RELOGIN_WINDOWS_OPEN"));
        return -1;
    }
    const QString server = info->Server;
    const QString database = info->Database;
    const QString user = info->User;
    const QString password = info->Password;
    setEnabled(false);
    // Enables the window again on every way out below, early returns and exceptions included.
    auto enable = qScopeGuard([this] { setEnabled(true); });
    if (!m_deps.login)
        return 0;
    try {
        CloseNotice();
        FreeObjects();
        // Read before the new login is tried, because it is what the fallback below logs in with.
        const QStringList previous = m_deps.previousLogin ? m_deps.previousLogin() : QStringList();
        // With wParam 1 the data in info are ignored and the login gets four empty strings.
        const long result = wParam == 1 ? m_deps.login(QString(), QString(), QString(), QString())
                                        : m_deps.login(server, database, user, password);
        // Result has 16 bits. Without the bounds 65536 would be stored as 0 and a success would
        // read as a failure; with them it becomes 32767.
        info->Result = qint16(qBound(-32768L, result, 32767L));
        // Decides whether the objects are built again, apart from what the sender is told. If the
        // new login gives 0 and the previous one then gives 1, the objects come back for the old
        // user while info->Result stays 0.
        long deciding = result;
        if (result <= 0 && previous.size() == 4)
            deciding = m_deps.login(previous.at(0), previous.at(1), previous.at(2), previous.at(3));
        if (deciding > 0) {
            CreateObjects();
            RequestInstructorStart();
            if (m_dmenu && m_dmenu->isVisible()) {
                // Puts the direct menu behind the other MDI windows.
                if (QWidget *sub = m_dmenu->parentWidget())
                    sub->lower();
            }
            m_mdi->viewport()->update();
        }
    } catch (const std::exception &e) {
        qCWarning(lcShell) << "relogin failed:" << e.what();
        return -1;
    } catch (...) {
        qCWarning(lcShell) << "relogin failed (exception without a text)";
        return -1;
    }
    return 0;
}

void TMainForm::SendPdf(LPARAM lParam)
{
    TCVLMforFdk *storage = TCVLMforFdk::Inst();
    const int sent = storage->SendOnline(storage->GetFormHandle(), 1, StCVLMFILEINFO());
    // The completion notice needs both a nonzero return from SendOnline and State 0; otherwise the
    // handler ends without a message.
    if (sent == 0 || storage->State != 0)
        return;
    // An lParam of 1000 asks for a message box without an owner window.
    const HWND owner = lParam == 1000 ? 0 : storage->GetFormHandle();
    TMsgMgr::Instance()->MsgBox(owner, QStringLiteral("電子帳票(PDF)の出力が完了しました。"),
        QStringLiteral("電子帳票(PDF)の出力"), MB_OK | MB_ICONINFORMATION);
}

// Notices. The notice window ("YC30") belongs to the edition whose number is
// "4", which is not built here; the steps stay so that the flags run as in
// every edition.

bool TMainForm::NoticeWanted()
{
    if (NameOf(nameidx::EditionNo).compare(QLatin1String("4"), Qt::CaseInsensitive) != 0)
        return false;
    StSYORIINFO row;
    // The code is the search key and must be set before FindSyori, which fills in the flags tested
    // next.
    row.cSyoriCd = QStringLiteral("YC30");
    if (!m_menuData || !m_menuData->FindSyori(&row) || row.iUseFlg != 1 || row.iAuthority < 1)
        return false;
    QStringList settings;
    // A list with fewer than eleven entries yields an empty string here, which converts to 0 and
    // counts as not wanted.
    if (!TDBCommon::Instance()->ReadUserKinouStt(m_userCode, 21, settings)
        || settings.value(10).trimmed().toInt() != 1)
        return false;
    // The notice window itself (TOshiraseForm) is not part of this system: nothing to show.
    return false;
}

void TMainForm::OpenNotice()
{
    if (!m_noticePending)
        return;
    if (!NoticeWanted())
        CloseNotice();
    // Makes the request one-shot: another WM_NOTICE_OPEN does nothing until the flag is set again.
    m_noticePending = false;
}

void TMainForm::ActivateNotice() { }

void TMainForm::CloseNotice() { }

// Desktop instructor and direct menu window.

void TMainForm::RequestInstructorStart()
{
    // Posted, so that a caller such as Relogin finishes its own work first. Nothing is started
    // once the program is exiting.
    if (!m_exiting)
        PostMessage(m_handle, WM_INSTRUCTOR_START, 0, LPARAM(m_handle));
}

void TMainForm::StartInstructor()
{
    {
        // The inner block ends the helper's life before the direct menu is made.
        TLinkHelperLib lib;
        const QString program = QCoreApplication::applicationFilePath();
        const QString folder = QFileInfo(program).absolutePath() + QLatin1Char('/');
        const QString shortName = NameOf(nameidx::ShortName);
        const QString definition
            = folder + QStringLiteral("DesktopInstructor/DesktopInstructorDef_%1.dat").arg(shortName);
        const struct {
            QString file;
            const char *id;
        } apps[] = {
            { NameOf(nameidx::ProgramFile), "FDK" },
            { NameOf(nameidx::FormEditor), "FmDsgn" },
            { NameOf(nameidx::TextIo), "TextIO" },
            { QStringLiteral("SUPPORT.exe"), "Support" },
        };
        // ok links all the steps: the first failure skips the rest of both loops. Functions are
        // therefore registered only after all four applications were accepted.
        bool ok = lib.Load(program);
        for (const auto &app : apps) {
            if (!ok)
                break;
            ok = lib.SetAprication(shortName, QLatin1String(app.id), folder + app.file, definition, 0) == 0;
        }
        for (const auto &app : apps) {
            if (!ok)
                break;
            ok = lib.SetFunctionALL(shortName, QLatin1String(app.id), definition) == 0;
        }
        // Reached after a failure too; the direct menu below doesn't depend on the result.
        lib.Unload();
    }
    // A menu that already exists is kept, so a repeated start message doesn't make a second one.
    if (!m_dmenu && m_deps.makeDirectMenu) {
        m_dmenu = m_deps.makeDirectMenu(this, m_menuData.get());
        if (m_dmenu)
            win::RegisterWindow(m_dmenu);
        ApplyDirectMenuSetting();
    }
}

// Bridge panel.

void TMainForm::ShowPanel()
{
    // The document is made and connected on the first call, with commands 0 and 2 as its setup.
    // Later calls send only command 4, until ClosePanel drops the document.
    if (!m_panelDoc) {
        m_panelDoc = std::make_unique<TBridgeDocument>(this);
        if (m_panelDoc->Connect()) {
            (void)m_panelDoc->Invoke(22, { 0, QString(), QString(), QString(), 0, QString(), 0 });
            QString tail = NameOf(nameidx::UserFolder);
            const qsizetype at = tail.indexOf(QLatin1String("Vessar/"));
            // The marker is seven characters long, so a match at 3 leaves the text from position
            // 10 on. Without a match the whole folder path is passed.
            if (at >= 0)
                tail = tail.mid(at + 7);
            (void)m_panelDoc->Invoke(22,
                { 2, NameOf(nameidx::ShortName), m_packageName, tail, qulonglong(m_handle),
                    QFileInfo(QCoreApplication::applicationFilePath()).absolutePath(), 0 });
        }
    }
    (void)m_panelDoc->Invoke(22, { 4, NameOf(nameidx::ShortName), QString(), QString(), 0, QString(), 0 });
    m_panelShown = true;
}

void TMainForm::HidePanel()
{
    // Hiding never creates the document; without one only the flag changes.
    if (m_panelDoc)
        (void)m_panelDoc->Invoke(
            22, { 5, NameOf(nameidx::ShortName), QString(), QString(), 0, QString(), 0 });
    m_panelShown = false;
}

void TMainForm::ClosePanel()
{
    if (!m_panelDoc)
        return;
    // The commands go out in the order 5, 3, 1: hide first, then the counterparts of the setup in
    // ShowPanel, all before the disconnect.
    const QString shortName = NameOf(nameidx::ShortName);
    (void)m_panelDoc->Invoke(22, { 5, shortName, QString(), QString(), 0, QString(), 0 });
    (void)m_panelDoc->Invoke(22, { 3, shortName, QString(), QString(), 0, QString(), 0 });
    (void)m_panelDoc->Invoke(22, { 1, QString(), QString(), QString(), 0, QString(), 0 });
    m_panelDoc->Disconnect();
    // With the pointer empty, a second close returns at once and the next ShowPanel connects anew.
    m_panelDoc.reset();
}

// Only this way of switching stores the state. Hiding for a modal phase calls HidePanel directly
// and so leaves the saved choice alone. A failed save is logged, and the panel keeps its new
// state.
void TMainForm::TogglePanel()
{
    if (m_panelShown) {
        HidePanel();
        if (!SaveTextSlot(32, QStringLiteral("OFF")))
            qCWarning(lcShell) << "panel slot 32 not saved";
    } else {
        ShowPanel();
        if (!SaveTextSlot(32, QStringLiteral("ON")))
            qCWarning(lcShell) << "panel slot 32 not saved";
    }
}

// Uses a document of its own, independent of the panel's. Without the install setting or a
// connection the notification is left out silently.
void TMainForm::NotifyBridgeAtExit()
{
    QString install;
    if (!ReadSetting(QStringLiteral("InstallFolder"), &install))
        return;
    TBridgeDocument doc(this);
    if (!doc.Connect())
        return;
    (void)doc.Invoke(12, { install + QStringLiteral("Quickmenu.dll") });
    QString folder = NameOf(nameidx::UserFolder);
    // Trailing slashes must go first, or the last part would be empty: "D:/data/U01//" becomes
    // "D:/data/U01", which gives "U01".
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // The fixed name is used when the path has no slash or its only one is the first character, as
    // in "/U01".
    const QString last = slash > 0 ? folder.mid(slash + 1) : QStringLiteral("FPX7");
    (void)doc.Invoke(18, { last, 0 });
    (void)doc.Invoke(14);
    doc.Disconnect();
}
