/*
 * Builds the shell's main window and carries it through its life. The constructor makes the MDI
 * area, tool bar, status panels and window actions, then ends in Form_Create, which sets geometry
 * and icon and has CreateObjects open the connection, load the managers and build the function
 * actions. The first show reopens the stored windows and settles the panel. A close is refused
 * while function windows are open and handed to a TCloser; otherwise FreeObjects tears down what
 * CreateObjects made. Changed settings or a changed user rebuild parts of that state in place. The
 * direct menu, m_dmenu, sits in the same MDI area but is treated apart from the function windows.
 */
#include "shell/Mdifrm.h"

#include "base/StdFunc.h"
#include "framework/PlacementKeeper.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TBridgeDocument.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/managers/TGngMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TTaxMgr.h"
#include "platform/managers/TUserMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/CopyData.h"
#include "platform/win/WinMessages.h"
#include "shell/Bkground.h"
#include "shell/Closer.h"
#include "shell/EndLog.h"
#include "shell/InstallEnv.h"
#include "shell/ShellLog.h"
#include "shell/ShellDb.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <exception>

namespace
{

// Minimum widths of the three status panels. The last two are also what resizeEvent subtracts to
// find the room left for panel 0.
constexpr int kPanelWidths[3] = { 200, 230, 230 };

} // namespace

TMainForm::TMainForm(TShellDeps deps, QWidget *owner)
    : TZelForm(owner)
    , m_deps(std::move(deps))
{
    // A default factory, so CreateObjects can call makeExcControl without testing it.
    if (!m_deps.makeExcControl)
        m_deps.makeExcControl = [] { return MakeExcMgrControl(); };
    setObjectName(QStringLiteral("MainForm"));
    // Registered before anything else is built: the copy-data server, the message boxes and the
    // messages posted during Form_Create use this handle.
    m_handle = win::RegisterWindow(this);
    // The application's main form, for the packages' windows that report to it.
    win::SetMainForm(m_handle);

    QMainWindow *part = MainWindowPart();
    m_mdi = new TMdiClient(part);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    part->setCentralWidget(m_mdi);

    m_toolBar = new QToolBar(QStringLiteral("ツールバー"), part);
    m_toolBar->setObjectName(QStringLiteral("tbMain"));
    m_toolBar->setMovable(false);
    // The tool bar is shown or hidden by the environment settings, not by a context menu.
    m_toolBar->toggleViewAction()->setVisible(false);
    part->setContextMenuPolicy(Qt::NoContextMenu);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    part->addToolBar(Qt::TopToolBarArea, m_toolBar);

    QStatusBar *status = part->statusBar();
    status->setObjectName(QStringLiteral("stbState"));
    // Panel 0 gets stretch 1 and so takes the spare width; the other two stay at their own size.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setObjectName(QStringLiteral("stbPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(kPanelWidths[i]);
        status->addWidget(m_panels[i], i == 0 ? 1 : 0);
    }

    // The action list aclMain.
    auto makeAction = [this](const char *name, const QString &caption, void (TMainForm::*slot)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    actWindowCascade = makeAction(
        "actWindowCascade", QStringLiteral("重ねて表示(&C)"), &TMainForm::actWindowCascade_Execute);
    actWindowTileHorizontal = makeAction("actWindowTileHorizontal", QStringLiteral("上下に並べて表示(&H)"),
        &TMainForm::actWindowTileHorizontal_Execute);
    actWindowTileVertical = makeAction("actWindowTileVertical", QStringLiteral("左右に並べて表示(&T)"),
        &TMainForm::actWindowTileVertical_Execute);
    actWindowMinimizeAll = makeAction("actWindowMinimizeAll", QStringLiteral("すべてを最小化(&M)"),
        &TMainForm::actWindowMinimizeAll_Execute);
    actWindowArrange = makeAction(
        "actWindowArrange", QStringLiteral("アイコンの整列(&A)"), &TMainForm::actWindowArrange_Execute);
    actWindowCloseAll = makeAction(
        "actWindowCloseAll", QStringLiteral("すべて閉じる(&S)"), &TMainForm::actWindowCloseAll_Execute);
    actExit = makeAction("actExit", QStringLiteral("終了(&X)"), &TMainForm::actExit_Execute);
    actDMenu = makeAction("actDMenu", QStringLiteral("ダイレクトメニュー"), &TMainForm::actDMenu_Execute);
    actDMenu->setToolTip(QStringLiteral("ダイレクトメニュー"));
    actDMenu->setCheckable(true);

    // imlTool: image 0 for buttons without a picture, image 1 for the direct menu.
    m_toolImages << style()->standardIcon(QStyle::SP_FileIcon)
                 << style()->standardIcon(QStyle::SP_DesktopIcon);

    // The window keys (Ctrl+F4, Ctrl+F6) are seen before the function
    // window's own key handling, which has no use for them.
    qApp->installEventFilter(this);

    // The timer is only set up here, not started; FreeObjects stops it.
    m_programTimer = new QTimer(this);
    m_programTimer->setInterval(1000);
    connect(m_programTimer, &QTimer::timeout, this, &TMainForm::CheckPrograms);

    // Qt's activation of the application is passed on as WM_ACTIVATEAPP with 1; losing the
    // activation sends nothing from here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            SendMessage(m_handle, WM_ACTIVATEAPP, 1, 0);
    });

    // Launch requests of other processes of this user.
    if (m_deps.listenCopyData) {
        // A server that cannot listen is dropped and the shell runs on without it, so m_copyData
        // may be null.
        m_copyData = new TCopyDataServer(this);
        if (!m_copyData->Listen(m_handle, m_deps.copyDataSocket)) {
            delete m_copyData;
            m_copyData = nullptr;
        }
    }

    // Must stay last: it reaches CreateObjects, which uses the MDI area, the tool bar and the
    // handle made above.
    Form_Create();
}

TMainForm::~TMainForm()
{
    // Function windows go while the main form is whole: their handlers and
    // destructors may still reach it. Their `destroyed` handlers are of no
    // use any more and would run after this body, on what is left of it.
    QList<QPointer<QWidget>> windows;
    // The windows are collected first and deleted in a second pass, so no deletion happens while
    // m_adoptions is being walked. The QPointer entries turn null if one window takes another with
    // it.
    for (auto it = m_adoptions.cbegin(); it != m_adoptions.cend(); ++it) {
        disconnect(it.value());
        windows << qobject_cast<QWidget *>(it.key());
    }
    m_adoptions.clear();
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        if (!w)
            continue;
        // Deleting the MDI frame deletes the function window inside it as its child; a window
        // without a frame is deleted itself.
        auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (frame)
            delete frame;
        else
            delete w.data();
    }
    // After an accepted close FormCloseQuery has already freed the objects. This covers a form
    // destroyed without one.
    if (!m_closed)
        FreeObjects();
    // Withdrawn only while it is still this form's handle, so another main form registered in the
    // meantime keeps its entry.
    if (win::MainForm() == m_handle)
        win::SetMainForm(0);
}

QMenuBar *TMainForm::MainMenu() const
{
    // QMainWindow::menuBar() creates the bar if there is none yet, so this const method can still
    // add a widget to the window.
    return const_cast<TMainForm *>(this)->MainWindowPart()->menuBar();
}

QStatusBar *TMainForm::StatusBar() const
{
    return const_cast<TMainForm *>(this)->MainWindowPart()->statusBar();
}

QString TMainForm::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

int TMainForm::MsgBox(const QString &text, unsigned flags, const QString &caption)
{
    // A null caption means the package name, while an empty one that is not null, such as
    // QString(""), is passed on as it is. CreateObjects relies on that difference.
    return TMsgMgr::Instance()->MsgBox(m_handle, text, caption.isNull() ? m_packageName : caption, flags);
}

QString TMainForm::ProgramInstallFolder() const
{
    QString folder;
    if (ReadSetting(QStringLiteral("InstallFolder"), &folder))
        return TStdFunc::WithSlash(folder, true);
    return QString();
}

void TMainForm::Form_Create()
{
    // A first start opens maximised on the screen's work area; the normal
    // geometry below is what the window keeps for its normal state.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // At most 1280 x 860 and at most nine tenths of the work area. A work area of 1920 x 1040
        // gives 1280 x 860; one of 1024 x 768 gives 921 x 691.
        QRect normal(0, 0, qMin(1280, area.width() * 9 / 10), qMin(860, area.height() * 9 / 10));
        normal.moveCenter(area.center());
        setGeometry(normal);
    }
    // InitPlacements, reached through CreateObjects below, may replace this state and geometry by
    // the stored placement, so both have to be set before that call.
    setWindowState(Qt::WindowMaximized);
    if (!ReadSetting(QStringLiteral("PackageName"), &m_packageName))
        m_packageName.clear();
    // The program's own icon for every window, unless the installation brings one.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/bmp/DefIcon.png")));
    setWindowIcon(QApplication::windowIcon());
    const QString icon = ProgramInstallFolder() + QStringLiteral("bmp/DefIcon.ico");
    if (QFileInfo(icon).isFile()) {
        const QIcon i(icon);
        if (!i.isNull())
            setWindowIcon(i);
    }
    CreateObjects();
}

// The order carries dependencies: the connection yields the user code that the reloads and
// placements need, m_exc tells the menu data whether this is the server, and the caption reads the
// menu data. A step that fails is reported and the rest still runs, so m_exc and m_menuData may be
// null afterwards.
void TMainForm::CreateObjects()
{
    m_conn = std::make_unique<TQcomConn>();
    m_userCode = m_conn->GetUserCd();

    TMsgMgr::Instance()->Initiate();
    TDBCommon::Release();
    TDBCommon::Instance();

    m_argMgr = std::make_unique<TArgMgr>();

    // The settings every function computes with: one that cannot be read is
    // told, never replaced by empty defaults in silence.
    if (m_conn->isConnected()) {
        // Failures are gathered and shown in one message with a line for each; a reload that fails
        // does not keep the following ones from running.
        QStringList failed;
        auto reload = [&failed](bool ok, const QString &what, const QString &error) {
            if (!ok) {
                qCWarning(lcShell) << "reload failed:" << what << error;
                failed << what + QStringLiteral(": ") + error;
            }
        };
        TCmpMgr *cmp = TCmpMgr::Instance();
        reload(cmp->ReLoad(), QStringLiteral("自社情報"), cmp->lastError());
        TEnvMgr *env = TEnvMgr::Instance();
        reload(env->ReLoad(m_userCode, 1), QStringLiteral("環境設定"), env->lastError());
        TGngMgr *era = TGngMgr::Instance();
        reload(era->ReLoad(), QStringLiteral("元号"), QString());
        TTaxMgr *tax = TTaxMgr::Instance();
        reload(tax->ReLoad(), QStringLiteral("税率"), tax->lastError());
        TUserMgr *user = TUserMgr::Instance();
        reload(user->ReLoad(m_userCode), QStringLiteral("利用者"), user->lastError());
        if (!failed.isEmpty())
            (void)TMsgMgr::Instance()->DispMsg(
                m_handle, QStringLiteral("0000E_SETTINGS_NOT_READ"), { failed.join(u'\n') });
    }

    m_exc = m_deps.makeExcControl();
    if (!m_exc)
        MsgBox(QStringLiteral("ExcMgr作成失敗"), MB_OK, QString(""));

    // Without exclusive control the menu data is built as for a server.
    m_menuData = std::make_unique<TMenuData>(m_exc ? m_exc->IsServer() : true);
    // Without a connection the menu data is thrown away again. A null m_menuData is what
    // SetMainCaption, UpdateStatusBar and StartupCheck test for.
    if (!m_conn->isConnected()) {
        m_menuData.reset();
        MsgBox(QStringLiteral("MenuData作成失敗"), MB_OK, QString(""));
    } else if (!m_menuData->LoadError().isEmpty()) {
        // Without the user's own rights no function is offered.
        MsgBox(QStringLiteral("メニューを読み込めませんでした。使用できる処理はありません。\n\n%1")
                   .arg(m_menuData->LoadError()),
            MB_OK | MB_ICONWARNING);
    }

    m_windows.clear();
    InitPlacements();
    SetMainCaption();
    BuildFunctionActions();
    // The old background goes before the new one is made, so the area never holds two. EnvChanged
    // does the same.
    delete m_background.data();
    m_background = new TBackGround(m_mdi);
    // Posted instead of called, because this code still runs inside the constructor.
    PostMessage(m_handle, WM_STARTUP_CHECK, 0, LPARAM(m_handle));
}

// Takes down what CreateObjects built. The exclusive-control entry is removed while m_exc exists,
// FreeMenus saves the direct menu's placement before TermPlacements lets go of m_wndInf, and the
// connection, made first, goes last.
void TMainForm::FreeObjects()
{
    if (m_exc && !m_exc->RemoveProc(m_userCode, QString(), true))
        qCWarning(lcShell) << "exclusive-control entry not removed";
    m_programs.clear();
    m_programTimer->stop();
    FreeMenus();
    TermPlacements();
    TCmpMgr::Release();
    TEnvMgr::Release();
    TGngMgr::Release();
    TTaxMgr::Release();
    TUserMgr::Release();
    m_exc.reset();
    m_windows.clear();
    m_menuData.reset();
    m_argMgr.reset();
    TMsgMgr::Release();
    TDBCommon::Release();
    TOPLogger::Release();
    m_conn.reset();
}

// Empties the tool bar, the menu and the function actions, so that BuildFunctionActions can start
// afresh. UserChanged uses it for that, FreeObjects for the final teardown.
void TMainForm::FreeMenus()
{
    if (m_dmenu) {
        if (auto *keeper = dynamic_cast<TPlacementKeeper *>(m_dmenu.data()))
            keeper->SavePlacement();
        // The frame is fetched before the menu is deleted, since m_dmenu is null afterwards. The
        // frame itself goes with deleteLater(), so an empty one may stay in the area until the
        // event loop runs; the loops over the sub-windows that need a widget therefore test
        // widget().
        QWidget *sub = m_dmenu->parentWidget();
        delete m_dmenu.data();
        if (auto *s = qobject_cast<QMdiSubWindow *>(sub))
            s->deleteLater();
    }
    m_dmenu = nullptr;
    m_dmenuDoc = nullptr;
    m_dmenuButton = nullptr;
    m_toolBar->clear();
    while (!m_toolButtons.isEmpty())
        delete m_toolButtons.takeLast();
    MainMenu()->clear();
    while (!m_menuItems.isEmpty())
        delete m_menuItems.takeLast();
    // The actions go after the buttons and menu items, so none of those outlives the action it may
    // show.
    qDeleteAll(m_actions);
    m_actions.clear();
    // Keeps the two fixed images put in by the constructor, so the next image added gets index 2
    // again.
    m_toolImages = m_toolImages.mid(0, 2);
}

// Joins package, server and data name, as in "P - S - D", leaving out a name that cannot be read;
// without a package name the program's base name stands in. It also refreshes m_serverName, which
// UpdateStatusBar shows, so it has to run before that one.
void TMainForm::SetMainCaption()
{
    QString caption = m_packageName;
    if (caption.isEmpty())
        caption = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    m_serverName.clear();
    if (m_menuData) {
        QString server;
        if (m_menuData->GetServerName(server) > 0) {
            m_serverName = server;
            caption += QStringLiteral(" - ") + server;
        }
        QString data;
        if (m_menuData->GetDataName(data) > 0)
            caption += QStringLiteral(" - ") + data;
    }
    setWindowTitle(caption);
}

void TMainForm::UpdateStatusBar()
{
    // Cleared first, so that without menu data the panels are blank and do not show the previous
    // user or server.
    for (QLabel *p : m_panels)
        p->clear();
    if (!m_menuData)
        return;
    StENV env;
    TEnvMgr::Instance()->GetEnvData(env);
    if (env.iStatusBar != 0) {
        QString name;
        // Zero means success here, unlike GetServerName and GetDataName, which report it with a
        // value above zero.
        if (m_menuData->GetUserName(m_userCode, name) != 0)
            name.clear();
        m_panels[0]->setText(QStringLiteral("利用者：") + name);
        m_panels[1]->setText(m_serverName);
        m_panels[2]->setText(shelldb::ServerVersionText());
        StatusBar()->show();
    } else {
        StatusBar()->hide();
    }
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    TZelForm::resizeEvent(event);
    // Panel 0 takes what the other panels leave, at least a third of the window.
    int w = width() - (kPanelWidths[1] + 2) - (kPanelWidths[2] + 2);
    if (windowState() == Qt::WindowNoState)
        w -= 20;
    w = qMax(w, width() / 3);
    // Capped at four times the base width, 800. A normal window 1280 wide leaves 1280 - 232 - 232
    // - 20 = 796, which is used; a maximised one of 1920 leaves 1456 and gets 800. At 600 in the
    // normal state only 116 is left, so the third of the window, 200, applies.
    m_panels[0]->setMinimumWidth(qMax(0, qMin(w, kPanelWidths[0] * 4)));
}

void TMainForm::FormShow()
{
    TZelForm::FormShow();
    // Once per main window: a modal phase that hid the window shows it again without these steps.
    static const char *const shownKey = "fdkShown";
    // The mark is a property of the window. The base class step above runs at every show, the
    // steps below at the first one.
    if (property(shownKey).toBool())
        return;
    setProperty(shownKey, true);

    {
        TBridgeDocument doc(this);
        if (doc.Connect())
            doc.Disconnect();
    }
    RequestInstructorStart();
    // Needs the function actions from CreateObjects, because each stored window is looked up among
    // them before it is launched.
    ReopenWindows();
    // The panel is hidden only if slot 32 holds OFF in any letter case; a slot that cannot be
    // read, or any other text, shows it.
    if (!m_panelDoc) {
        QString slot;
        if (LoadTextSlot(32, &slot) && slot.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
            HidePanel();
        else
            ShowPanel();
    }
    PostMessage(m_handle, WM_NOTICE_OPEN, 0, 0);
    PostMessage(m_handle, WM_NOTICE_ACTIVATE, 0, 0);
}

int TMainForm::FunctionWindowCount() const
{
    int n = 0;
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        // Left out are empty frames, the direct menu and hidden windows, so none of these can hold
        // up the exit in FormCloseQuery.
        if (!sub->widget() || sub->widget() == m_dmenu.data() || sub->isHidden())
            continue;
        ++n;
    }
    return n;
}

// Unlike FunctionWindowCount this includes the direct menu and hidden windows; only empty frames
// are skipped.
QList<HWND> TMainForm::MdiChildHandles()
{
    QList<HWND> handles;
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (!sub->widget())
            continue;
        handles << win::RegisterWindow(sub->widget());
    }
    return handles;
}

// Returns true only when the objects have been freed and the window may go. With function windows
// open, this attempt is refused and the closer takes over.
bool TMainForm::FormCloseQuery()
{
    if (m_exiting)
        return false;
    if (FunctionWindowCount() > 0) {
        delete m_closer;
        // Starts the numbering before any window closes: StoreChildPlacement gives the windows the
        // order 1, 2, 3 and so on as they are stored, and marks the active one. With 0 it would
        // record neither.
        m_closingAll = 1;
        m_closer = new TCloser(this);
        // The direct menu does not count as a function window, so the closer is told to leave it
        // alone.
        m_closer->ExcludeHandle = m_dmenu ? win::HandleOf(m_dmenu) : 0;
        m_closer->Execute();
        return false;
    }

    CloseNotice();
    ClosePanel();
    if (m_deps.exitBackup) {
        QString value;
        // Only the value Cancel skips the backup; a setting that cannot be read lets it run.
        if (!ReadSetting(QStringLiteral("AutoBackupExecute"), &value) || value != QLatin1String("Cancel")) {
            // Set before the call, so that a close or a start-up check arriving while the backup
            // runs is turned away by the tests on m_exiting.
            m_exiting = true;
            m_deps.exitBackup(this);
            hide();
        }
    }
    if (!WriteCompanyList())
        qCWarning(lcShell) << "END.LOG not written";
    // From here on m_conn, m_exc and m_menuData are null.
    FreeObjects();
    NotifyBridgeAtExit();
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A close event after the accepted one must not reach FormCloseQuery again, since the objects
    // it works with are gone.
    if (m_closed) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
    if (m_deps.quitOnClose)
        QCoreApplication::quit();
}

// Picks the function to start first. A value of 1 starts B010 and a higher one starts nothing;
// zero or less leaves the choice to slot 23, where FALSE starts A010.
void TMainForm::StartupCheck()
{
    if (m_exiting)
        return;
    const int value = shelldb::StartupCheckValue();
    QString code;
    if (value <= 0) {
        // The slot is read once per run of the window, so a later check cannot start A010 a second
        // time.
        if (!m_startupSlotRead) {
            m_startupSlotRead = true;
            QString slot;
            m_startupSlotFalse
                = LoadTextSlot(23, &slot) && slot.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
            if (m_startupSlotFalse) {
                // Turned to TRUE so that the next start does not launch A010 again. A failed save
                // is logged and the function starts all the same.
                if (!SaveTextSlot(23, QStringLiteral("TRUE")))
                    qCWarning(lcShell) << "start-up slot 23 not saved";
                code = QStringLiteral("A010");
            }
        }
    } else if (value == 1) {
        code = QStringLiteral("B010");
    }
    if (code.isEmpty())
        return;
    QString caption;
    // A function without a menu row keeps an empty caption.
    if (m_menuData && m_menuData->GetSyoriName(code, caption) != 0)
        caption.clear();
    qint16 runningUser = 0;
    QString runningCode;
    // The operator hears why the first function did not start, as from the menu.
    const int result = LaunchFunction(m_userCode, code, caption, runningUser, runningCode);
    if (result != 0)
        ShowResult(result, code, runningUser, runningCode);
}

// Returns 0, or -1 if the reload failed or something threw. After a failed reload the tool bar,
// status bar and background are still refreshed.
LRESULT TMainForm::EnvChanged()
{
    setEnabled(false);
    // The window comes back on every way out, also after a failure.
    auto enable = qScopeGuard([this] { setEnabled(true); });
    LRESULT result = 0;
    try {
        TEnvMgr *env = TEnvMgr::Instance();
        if (!env->ReLoad(m_userCode, 1)) {
            qCWarning(lcShell) << "environment settings not reloaded:" << env->lastError();
            result = -1;
        }
        ApplyToolBarSetting();
        UpdateStatusBar();
        delete m_background.data();
        m_background = new TBackGround(m_mdi);
    } catch (const std::exception &e) {
        qCWarning(lcShell) << "environment change failed:" << e.what();
        return -1;
    } catch (...) {
        qCWarning(lcShell) << "environment change failed (exception without a text)";
        return -1;
    }
    return result;
}

LRESULT TMainForm::UserChanged()
{
    setEnabled(false);
    auto enable = qScopeGuard([this] { setEnabled(true); });
    LRESULT result = 0;
    try {
        TUserMgr *user = TUserMgr::Instance();
        if (!user->ReLoad(m_userCode)) {
            qCWarning(lcShell) << "user record not reloaded:" << user->lastError();
            result = -1;
        }
        TDBCommon::Release();
        TDBCommon::Instance();
        TOPLogger::Release();
        // The old menus have to go before the new actions are built. This also deletes the direct
        // menu and clears m_dmenu, so the test further down concerns one created since; it is put
        // behind the other windows.
        FreeMenus();
        BuildFunctionActions();
        RequestInstructorStart();
        SetMainCaption();
        if (m_dmenu && m_dmenu->isVisible()) {
            if (QWidget *sub = m_dmenu->parentWidget())
                sub->lower();
        }
    } catch (const std::exception &e) {
        qCWarning(lcShell) << "user change failed:" << e.what();
        return -1;
    } catch (...) {
        qCWarning(lcShell) << "user change failed (exception without a text)";
        return -1;
    }
    return result;
}

// Window actions.

void TMainForm::actWindowCascade_Execute()
{
    // Each window keeps its own normal size (Qt's cascade would shrink it to its size hint).
    QList<QMdiSubWindow *> list;
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->isVisible() && !sub->isMinimized())
            list << sub;
    }
    QList<QSize> sizes;
    for (QMdiSubWindow *sub : std::as_const(list)) {
        // For a maximised window size() is that of the whole area, so the normal geometry recorded
        // by eventFilter is taken, if there is one.
        const QRect normal = sub->property("fdkNormalRect").toRect();
        const bool normalState = !(sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
        sizes << (normalState || !normal.isValid() ? sub->size() : normal.size());
    }
    // One step is a little more than a title bar, so each title stays visible under the next
    // window. A bar of 24 gives 28, and the windows start at (0,0), (28,28), (56,56).
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const QList<QRect> rects = placement::Cascade(sizes, m_mdi->viewport()->rect(), step);
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Back to normal first, then the geometry, so that the rectangle applies to the normal
        // state. Raising in list order leaves the last window on top, and that one is activated.
        list.at(i)->showNormal();
        list.at(i)->setGeometry(rects.at(i));
        list.at(i)->raise();
    }
    if (!list.isEmpty())
        m_mdi->setActiveSubWindow(list.last());
}

namespace
{

// Lays the windows out one above the other (horizontal) or side by side; the
// disabled ones (the direct menu while it is disabled) keep their place.
void tile(QMdiArea *mdi, bool horizontal)
{
    QList<QMdiSubWindow *> list;
    for (QMdiSubWindow *sub : mdi->subWindowList()) {
        if (sub->isVisible() && sub->isEnabled() && !sub->isMinimized())
            list << sub;
    }
    if (list.isEmpty())
        return;
    const QRect area = mdi->viewport()->rect();
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = list.at(i);
        sub->showNormal();
        if (horizontal) {
            const int h = area.height() / n;
            // The last window takes the remainder of the division, so no strip is left over. A
            // height of 700 for three windows gives 233, 233 and 234, at 0, 233 and 466.
            sub->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

} // namespace

void TMainForm::actWindowTileHorizontal_Execute()
{
    // The direct menu's frame is disabled for the moment because tile() skips disabled windows.
    // Afterwards it is enabled again, put behind the others and, if it is the active window, gives
    // the activation to the next one.
    QWidget *dsub = m_dmenu ? m_dmenu->parentWidget() : nullptr;
    if (dsub)
        dsub->setEnabled(false);
    tile(m_mdi, true);
    if (dsub) {
        dsub->setEnabled(true);
        dsub->lower();
        if (m_mdi->activeSubWindow() == dsub)
            m_mdi->activateNextSubWindow();
    }
}

void TMainForm::actWindowTileVertical_Execute()
{
    // The same handling of the direct menu as for horizontal tiling; the two have to be changed
    // together.
    QWidget *dsub = m_dmenu ? m_dmenu->parentWidget() : nullptr;
    if (dsub)
        dsub->setEnabled(false);
    tile(m_mdi, false);
    if (dsub) {
        dsub->setEnabled(true);
        dsub->lower();
        if (m_mdi->activeSubWindow() == dsub)
            m_mdi->activateNextSubWindow();
    }
}

void TMainForm::actWindowMinimizeAll_Execute()
{
    // The direct menu is minimised along with the function windows.
    const QList<QMdiSubWindow *> list = m_mdi->subWindowList();
    for (QMdiSubWindow *sub : list)
        sub->showMinimized();
}

void TMainForm::actWindowArrange_Execute()
{
    // Minimised windows in a row along the bottom of the area.
    const QRect area = m_mdi->viewport()->rect();
    // Fills the row from the left, with y as its lowest pixel line. In an area of 800 x 600, icons
    // of 200 x 30 stand at y = 599 - 30 + 1 = 570; after four of them x is 800, so the fifth wraps
    // to x = 0 and y = 540.
    int x = 0;
    int y = area.bottom();
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        const QSize s = sub->size();
        // The test on x keeps a window wider than the area from leaving an empty row below it.
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        sub->move(x, y - s.height() + 1);
        x += s.width();
    }
}

void TMainForm::actWindowCloseAll_Execute()
{
    // Handles are collected before the first WM_CLOSE, because closing a window changes the
    // sub-window list. The direct menu stays open.
    QList<HWND> handles;
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->widget() && sub->widget() != m_dmenu.data())
            handles << win::RegisterWindow(sub->widget());
    }
    for (HWND h : std::as_const(handles))
        SendMessage(h, WM_CLOSE, 0, 0);
}

void TMainForm::CloseActiveWindow()
{
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    if (!sub || !sub->widget())
        return;
    // The message goes to the function window, not to its MDI frame, the same way as in
    // actWindowCloseAll_Execute.
    SendMessage(win::RegisterWindow(sub->widget()), WM_CLOSE, 0, 0);
}

void TMainForm::ActivateNextWindow()
{
    m_mdi->activateNextSubWindow();
    // Activating the frame is followed by giving the focus to the window inside it; with no active
    // window there is nothing to focus.
    if (QMdiSubWindow *sub = m_mdi->activeSubWindow())
        FocusWindow(sub->widget());
}

void TMainForm::ActivatePreviousWindow()
{
    m_mdi->activatePreviousSubWindow();
    if (QMdiSubWindow *sub = m_mdi->activeSubWindow())
        FocusWindow(sub->widget());
}

void TMainForm::actExit_Execute()
{
    // Posted, so the triggered action returns before the close begins; the close runs FreeMenus,
    // which deletes the menu items the command may have come from.
    PostMessage(m_handle, WM_CLOSE, 0, 0);
}
