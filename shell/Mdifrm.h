#pragma once
// TMainForm: the MDI main window of the main program.
//
// Created after the login, it owns every shell object that lives as long as
// the login (connection, menu data, exclusive control, argument manager,
// window list, direct menu window, bridge panel), builds its menus, tool bar
// and status bar from the company database, starts functions through the
// launch chain (packages in menu-letter order) and hosts the returned
// function windows as MDI children, answers the window messages of the
// function windows, the direct menu and other processes (Dispatch), and at
// exit closes every function window through WM_CLOSE before it frees its
// objects.
//
// The function windows are tracked by handle (StFUNCWND); a window is closed
// only by WM_CLOSE and leaves the list when its WM_FUNCTION_CLOSED arrives (or
// when it is destroyed without one). Exclusive control, the packages and the
// relogin are given by the composition root (TShellDeps), so that every path
// can be driven in tests.

#include "framework/ZelForm.h"
#include "shell/Bkground.h"
#include "shell/Edition.h"
#include "shell/ExcControl.h"
#include "shell/MdiClient.h"
#include "shell/MenuData.h"
#include "shell/PackageChain.h"
#include "shell/ShellTypes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;
class TArgMgr;
class TBridgeDocument;
class TCloser;
class TCopyDataServer;
class TQcomConn;
class TWndInfMgr;

// Checks and layouts of window placements (pure geometry, for the tests too).
namespace placement
{
constexpr int kMinChildWidth = 200;
constexpr int kMinChildHeight = 120;
constexpr int kTitleGrip = 24;
// The stored rectangle of a function window, corrected: too small takes own's
// size, outside the area (or above it) it is moved back into view.
QRect Corrected(const QRect &stored, const QRect &own, const QRect &area);
// The main window's rectangle with its title bar on the desktop.
QRect KeepTitleOnScreen(const QRect &r, const QRect &desk);
// Cascaded rectangles: each window keeps its size (within the area), offset by step.
QList<QRect> Cascade(const QList<QSize> &sizes, const QRect &area, int step);
} // namespace placement

struct TShellDeps {
    Edition edition;
    TPackageChain packages;
    // Exclusive control; default TExcMgr.
    std::function<std::unique_ptr<TExcControl>()> makeExcControl;
    // Logs in (WM_RELOGIN): all four texts empty asks the operator. RetVal > 0 logged in.
    std::function<long(
        const QString &server, const QString &db, const QString &user, const QString &password)>
        login;
    // The previous login's four texts (server, database, user, password), for the return after a failed
    // relogin.
    std::function<QStringList()> previousLogin;
    // Creates the direct menu window (an MDI child of the main window); none without.
    std::function<QWidget *(QWidget *mainForm, TMenuData *menuData)> makeDirectMenu;
    // Exit backup; none without.
    std::function<void(QWidget *mainForm)> exitBackup;
    // Listens for WM_COPYDATA of other processes at this socket (empty: the default path).
    bool listenCopyData = true;
    QString copyDataSocket;
    // Ends the message loop when the window has closed.
    bool quitOnClose = true;
};

class TMainForm : public TZelForm
{
    Q_OBJECT

public:
    static constexpr int kMinMainWidth = 640;
    static constexpr int kMinMainHeight = 400;

    explicit TMainForm(TShellDeps deps, QWidget *owner = nullptr);
    ~TMainForm() override;

    HWND Handle() const { return m_handle; }
    qint16 UserCode() const { return m_userCode; }

    void Dispatch(TMessage &Message) override;

    // Launch chain.
    void actFunction_Execute(QAction *action);
    void Function_Called();
    [[nodiscard]] int LaunchFunction(
        qint16 user, QString &code, QString &caption, qint16 &runningUser, QString &runningCode);
    int FindActionIndex(const QString &code) const;
    int FindHandleByCode(const QString &code, HWND &hwnd) const;
    int FindCodeByHandle(HWND hwnd, QString &code) const;
    int RemoveWindowRecord(HWND hwnd);
    void Function_Closed(HWND hwnd);
    void CheckConnection();
    bool RefreshDbCommon();

    // Automatic tasks.
    void AutoTask_Execute(LPARAM task);
    void GetCaption(const QString &code, QString &caption) const;

    // Main window.
    void SetMainCaption();
    void UpdateStatusBar();
    void StartupCheck();
    [[nodiscard]] LRESULT EnvChanged();
    [[nodiscard]] LRESULT UserChanged();

    // Menus, tool bar, direct menu.
    void BuildFunctionActions();
    void ApplyToolBarSetting();
    void ApplyDirectMenuSetting();
    // The help of the window in front: the direct menu's (of its focused
    // button), a function window's, else the main window's page with the list
    // of every function.
    void ShowHelp();
    void ShowDirectMenu(bool show);
    void actDMenu_Execute();
    // The direct menu window's bridge document (the launch chain and the display call it).
    void SetDirectMenuDocument(TBridgeDocument *document) { m_dmenuDoc = document; }

    // Window actions.
    void actWindowCascade_Execute();
    void actWindowTileHorizontal_Execute();
    void actWindowTileVertical_Execute();
    void actWindowMinimizeAll_Execute();
    void actWindowArrange_Execute();
    void actWindowCloseAll_Execute();
    void actExit_Execute();

    // Placements.
    void StoreChildPlacement(QObject *form);
    void ApplyChildPlacement(QWidget *window, const QString &code);
    void ReopenWindows();

    // Parts for inspection.
    QMdiArea *MdiArea() const { return m_mdi; }
    QMenuBar *MainMenu() const;
    QToolBar *ToolBar() const { return m_toolBar; }
    QStatusBar *StatusBar() const;
    QString StatusText(int panel) const;
    const QList<StFUNCWND> &WindowList() const { return m_windows; }
    const QList<QAction *> &FunctionActions() const { return m_actions; }
    TMenuData *MenuData() const { return m_menuData.get(); }
    QWidget *DirectMenuWindow() const { return m_dmenu; }
    TBackGround *BackGround() const { return m_background; }
    bool IsLaunching() const { return m_launching; }
    bool IsExiting() const { return m_exiting; }
    bool PanelShown() const { return m_panelShown; }
    HWND ModalWindow() const { return m_modalWnd; }
    // The function windows open in the MDI area (the direct menu window not counted).
    int FunctionWindowCount() const;
    // The handles of every window of the MDI area (the direct menu window too), in MDI order.
    QList<HWND> MdiChildHandles();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormShow() override;
    // F1 on the main window itself (menu bar, tool bar, empty area): its page.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    friend class TCloser;

    void Form_Create();
    void CreateObjects();
    void FreeObjects();
    void FreeMenus();
    bool FormCloseQuery();
    void BuildMainMenu();
    void BuildToolBar();
    void BuildHelpMenu(QMenu *helpHead);
    QAction *ActionOf(const QString &code) const;
    QIcon ToolIcon(const QString &imageFile) const;

    // Messages.
    void ModalState(const StMODALINFO *info);
    void ActivateApp(WPARAM wParam, LPARAM lParam);
    [[nodiscard]] LRESULT CopyData(const COPYDATASTRUCT *cds);
    [[nodiscard]] LRESULT FunctionUnlock(WPARAM sender, LPARAM code);
    [[nodiscard]] LRESULT RestoreFront();
    [[nodiscard]] LRESULT Relogin(WPARAM wParam, StRELOGININFO *info);
    void SendPdf(LPARAM lParam);
    void OpenNotice();
    void ActivateNotice();
    void CloseNotice();
    bool NoticeWanted();
    void StartInstructor();
    void RequestInstructorStart();
    void ShowPanel();
    void HidePanel();
    void ClosePanel();
    void TogglePanel();
    void NotifyBridgeAtExit();
    void ShowNoRights(const QString &code);
    void ShowConnectionLost();

    // Launch helpers.
    void ShowResult(int result, const QString &code, qint16 runningUser, const QString &runningCode);
    int StartProgram(const StSYORIINFO &row, const QString &code, bool exclusive);
    void WatchProgram(const QString &code, qint64 pid);
    void CheckPrograms();
    // The first window a package makes for the code; null with *failure empty
    // when no package knows it, or with the reason when a package failed.
    QWidget *OfferToPackages(QString &code, QString &caption, QString *failure);
    void AdoptWindow(QWidget *window);
    void FocusWindow(QWidget *window);
    void CloseActiveWindow();
    void ActivateNextWindow();
    void ActivatePreviousWindow();
    void RefuseCode(const QString &code, bool malformed);

    // Placements.
    void InitPlacements();
    void TermPlacements();
    bool IsSameManageDb() const;
    void RestoreMainPlacement();
    void StoreMainPlacement();

    int MsgBox(const QString &text, unsigned flags, const QString &caption = QString());
    QString ProgramInstallFolder() const;

    TShellDeps m_deps;
    HWND m_handle = 0;
    TMdiClient *m_mdi = nullptr;
    QString m_launchFailure; // why the last package window could not be made
    // The `destroyed` handlers of the adopted function windows.
    QHash<QObject *, QMetaObject::Connection> m_adoptions; // by window, never dereferenced
    QToolBar *m_toolBar = nullptr;
    QLabel *m_panels[3] = { nullptr, nullptr, nullptr };

    QAction *actWindowCascade = nullptr;
    QAction *actWindowTileHorizontal = nullptr;
    QAction *actWindowTileVertical = nullptr;
    QAction *actWindowMinimizeAll = nullptr;
    QAction *actWindowArrange = nullptr;
    QAction *actWindowCloseAll = nullptr;
    QAction *actExit = nullptr;
    QAction *actDMenu = nullptr;

    QList<QAction *> m_actions; // function actions, one per function row
    QList<QObject *> m_menuItems; // menus and menu entries, in making order
    QList<QAction *> m_toolButtons; // tool-bar entries, in making order
    QAction *m_dmenuButton = nullptr;
    QList<QIcon> m_toolImages; // imlTool: 0 no icon file, 1 the direct menu, loaded icons after

    std::unique_ptr<TQcomConn> m_conn;
    qint16 m_userCode = 0;
    std::unique_ptr<TArgMgr> m_argMgr;
    std::unique_ptr<TMenuData> m_menuData;
    std::unique_ptr<TExcControl> m_exc;
    TWndInfMgr *m_wndInf = nullptr;
    QList<StFUNCWND> m_windows;
    QPointer<QWidget> m_dmenu;
    TBridgeDocument *m_dmenuDoc = nullptr; // the direct menu window's document (not owned)
    std::unique_ptr<TBridgeDocument> m_panelDoc;
    TCloser *m_closer = nullptr;
    QPointer<TBackGround> m_background; // owned by the MDI area
    TCopyDataServer *m_copyData = nullptr;

    struct Program {
        QString code;
        qint64 pid;
    };
    QList<Program> m_programs; // outside programs holding an exclusive-control entry
    QTimer *m_programTimer = nullptr;

    QString m_packageName;
    QString m_serverName;
    bool m_launching = false;
    bool m_calledStart = false;
    bool m_exiting = false;
    bool m_closed = false;
    bool m_panelShown = true;
    bool m_panelShownAtModal = true;
    bool m_noticePending = true;
    bool m_noticeActivated = false;
    bool m_startupSlotRead = false;
    bool m_startupSlotFalse = false;
    qint16 m_closingAll = 0;
    void *m_modalPrt = nullptr;
    HWND m_modalWnd = 0;
    // The window in front and its focused control when a modal phase began.
    QPointer<QMdiSubWindow> m_modalFrame;
    QPointer<QWidget> m_modalFocus;
    HWND m_caller = 0; // the window whose WM_FUNCTION_CALLED is being served
};
