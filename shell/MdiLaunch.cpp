// The launch chain of the main window: from a function action to a function
// window in the MDI area, through exclusive control and the packages.

#include "shell/Mdifrm.h"

#include "platform/managers/TArgMgr.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TBridgeDocument.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TExcMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/win/ProcessHelper.h"
#include "platform/win/WinMessages.h"
#include "shell/InstallEnv.h"
#include "shell/ShellDb.h"
#include "shell/ShellLog.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <exception>
#include <functional>

namespace
{

// The frame of a function window goes with the window's own hide: a window
// that runs hidden (an automatic run, a host that only shows a dialog) leaves
// no empty frame in the MDI area. The frame shows again with the window (the
// frame's own doing). A minimised or shaded frame hides its window itself.
// When the window was in front, the window that opened it comes to the front
// again with the focus on its control, else the one in front before it.
class TFrameFollower : public QObject
{
public:
    using FocusCall = std::function<void(QWidget *)>;

    TFrameFollower(QMdiSubWindow *frame, QMdiSubWindow *opener, FocusCall focus)
        : QObject(frame)
        , m_frame(frame)
        , m_opener(opener)
        , m_focus(std::move(focus))
    {
        setObjectName(QStringLiteral("frameFollower"));
    }

    static void Attach(
        QMdiSubWindow *frame, QWidget *window, QMdiSubWindow *opener = nullptr, FocusCall focus = {})
    {
        if (frame->findChild<QObject *>(QStringLiteral("frameFollower"), Qt::FindDirectChildrenOnly))
            return;
        auto *follower = new TFrameFollower(frame, opener, std::move(focus));
        window->installEventFilter(follower);
        frame->installEventFilter(follower);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window that closes itself (its close key) closes its frame before
        // it hides, and the frame hands the front to a window of its own
        // choosing: whether it was in front is known only now, until the
        // window has hidden.
        if (watched == m_frame && event->type() == QEvent::Close) {
            QMdiArea *area = m_frame->mdiArea();
            if (area && area->activeSubWindow() == m_frame && !m_closingInFront) {
                m_closingInFront = true;
                win::PostCall(this, [this] { m_closingInFront = false; });
            }
            return false;
        }
        if (event->type() != QEvent::HideToParent || watched != m_frame->widget() || m_frame->isMinimized()
            || m_frame->isShaded())
            return false;
        QMdiArea *area = m_frame->mdiArea();
        const bool wasActive = area && (area->activeSubWindow() == m_frame || m_closingInFront);
        m_frame->hide();
        if (!wasActive)
            return false;
        QMdiSubWindow *next = nullptr;
        if (m_opener && m_opener != m_frame && m_opener->mdiArea() == area && m_opener->isVisible())
            next = m_opener;
        const QList<QMdiSubWindow *> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = history.crbegin(); !next && it != history.crend(); ++it) {
            if (*it != m_frame && (*it)->isVisible())
                next = *it;
        }
        if (!next)
            return false;
        m_area = area;
        m_previous = next;
        area->setActiveSubWindow(next);
        if (next == m_opener && m_focus)
            m_focus(next->widget());
        return false;
    }

    ~TFrameFollower() override
    {
        // Removing the frame leaves the area with no window in front: the
        // one chosen above is again, once the frame has gone.
        if (m_area && m_previous)
            win::PostCall(m_area.data(), [area = m_area, previous = m_previous] {
                if (area && previous && previous->isVisible() && !area->activeSubWindow())
                    area->setActiveSubWindow(previous);
            });
    }

private:
    QMdiSubWindow *m_frame;
    QPointer<QMdiSubWindow> m_opener;
    FocusCall m_focus;
    QPointer<QMdiArea> m_area;
    QPointer<QMdiSubWindow> m_previous;
    bool m_closingInFront = false;
};

// Lets a window closed by WM_CLOSE go away now: its close and its deferred
// deletion are handled before the caller looks at it again.
void processPending()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

void TMainForm::actFunction_Execute(QAction *action)
{
    if (m_launching || !action)
        return;
    m_launching = true;
    auto done = qScopeGuard([this] { m_launching = false; });
    const bool calledStart = m_calledStart;
    m_calledStart = false;

    QString code = action->objectName();
    QString caption = action->text();
    if (code.trimmed().contains(QLatin1String("N070_")))
        code = QStringLiteral("N070");
    if (!shellcode::IsWellFormedCode(code)) {
        RefuseCode(code, true);
        return;
    }
    code = code.trimmed();

    const int index = FindActionIndex(code) + 1;
    if (m_dmenuDoc && m_dmenuDoc->Connected())
        (void)m_dmenuDoc->Invoke(24, { index });

    if (calledStart) {
        HWND open = 0;
        if (FindHandleByCode(code, open) == 0) {
            SendMessage(open, WM_CLOSE, 0, 0);
            processPending();
            if (IsWindow(open))
                return; // the open window stays (its operator kept it): no start
        }
    } else {
        TArgMgr args;
        if (!args.SetArgInfo(StARGINFO()))
            qCWarning(lcShell) << "arguments of the last call not cleared";
    }

    qint16 runningUser = 0;
    QString runningCode;
    int result = 0;
    for (;;) {
        result = LaunchFunction(m_userCode, code, caption, runningUser, runningCode);
        if (result != TExcMgr::kCloseOtherFirst)
            break;
        QString requested, running;
        if (!m_menuData || m_menuData->GetSyoriName(code, requested) == -1
            || m_menuData->GetSyoriName(runningCode, running) == -1)
            return;
        HWND runningWnd = 0;
        FindHandleByCode(runningCode, runningWnd);
        const int answer = MsgBox(
            requested + QStringLiteral("を起動するために、") + running + QStringLiteral("を終了しますか？"),
            MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES) {
            if (runningWnd)
                PostMessage(runningWnd, WM_PAINT, 0, 0);
            return;
        }
        if (runningWnd) {
            PostMessage(runningWnd, WM_CLOSE, 0, 0);
            processPending();
        }
    }
    ShowResult(result, code, runningUser, runningCode);
}

void TMainForm::ShowResult(int result, const QString &code, qint16 runningUser, const QString &runningCode)
{
    if (!m_menuData)
        return;
    QString requested, running, user;
    auto requestedName = [&] { return m_menuData->GetSyoriName(code, requested) != -1; };
    auto runningName = [&] { return m_menuData->GetSyoriName(runningCode, running) != -1; };
    auto userName = [&] { return m_menuData->GetUserName(runningUser, user) != -1; };
    const unsigned warn = MB_OK | MB_ICONWARNING;

    switch (result) {
    case TExcMgr::kBlockedByRunning:
        if (!requestedName() || !runningName())
            return;
        if (runningUser == m_userCode) {
            MsgBox(running + QStringLiteral("を実行しているため") + requested
                    + QStringLiteral("を実行できません。"),
                warn);
        } else if (userName()) {
            MsgBox(QStringLiteral("利用者：") + user + QStringLiteral("が、") + running
                    + QStringLiteral("を実行しているため") + requested + QStringLiteral("を実行できません。"),
                warn);
        }
        return;
    case TExcMgr::kBlockedBySoleUse:
        if (requestedName() && runningName())
            MsgBox(QStringLiteral("現在、") + running + QStringLiteral("処理中のため") + requested
                    + QStringLiteral("はできません。"),
                warn);
        return;
    case TExcMgr::kAlreadyOpen: {
        HWND h = 0;
        if (FindHandleByCode(code, h) != 0)
            return;
        auto *w = qobject_cast<QWidget *>(win::ObjectOf(h));
        if (!w)
            return;
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QWidget *frame = sub ? static_cast<QWidget *>(sub) : w;
        if (frame->isMinimized())
            frame->showNormal();
        if (w->isEnabled()) {
            if (sub)
                m_mdi->setActiveSubWindow(sub);
            frame->raise();
            FocusWindow(w);
        }
        PostMessage(h, WM_FUNCTION_ACTIVATE, 0, 0);
        return;
    }
    case TExcMgr::kBusy:
        MsgBox(QStringLiteral("トレビオがビジーです。しばらくしてから起動してください。"), warn);
        return;
    case TExcMgr::kUserLoggedIn:
        if (userName())
            MsgBox(
                QStringLiteral("利用者：") + user + QStringLiteral("が ログインしているため実行できません。"),
                warn);
        return;
    case TExcMgr::kNotTogether:
        if (runningName())
            MsgBox(running + QStringLiteral("と同時に行えません。先に他の処理を終了してください。"), warn);
        return;
    case TExcMgr::kEnvSettingsRunning:
        MsgBox(QStringLiteral("環境設定と同時に行えません。先に環境設定を終了してください。"), warn);
        return;
    case kLaunchNoWindow:
        if (requestedName())
            MsgBox(requested + QStringLiteral("は準備中のため、まだ使用できません。"), warn);
        return;
    case kLaunchWindowFailed:
        if (requestedName())
            MsgBox(requested + QStringLiteral("の画面を開けませんでした。\n\n") + m_launchFailure,
                MB_OK | MB_ICONERROR);
        return;
    default:
        return;
    }
}

int TMainForm::FindActionIndex(const QString &code) const
{
    const QString trimmed = code.trimmed();
    for (int i = 0; i < m_actions.size(); ++i) {
        const QString name = m_actions.at(i)->objectName();
        if (name.contains(QLatin1String("N070"))) {
            if (trimmed.contains(QLatin1String("N070")))
                return i;
        } else if (name == code) {
            return i;
        }
    }
    return -1;
}

int TMainForm::FindHandleByCode(const QString &code, HWND &hwnd) const
{
    for (const StFUNCWND &rec : m_windows) {
        if (rec.cSyoriCd == code) {
            hwnd = rec.hWnd;
            return 0;
        }
    }
    return -1;
}

int TMainForm::FindCodeByHandle(HWND hwnd, QString &code) const
{
    for (const StFUNCWND &rec : m_windows) {
        if (rec.hWnd == hwnd) {
            code = rec.cSyoriCd;
            return 0;
        }
    }
    return -1;
}

int TMainForm::RemoveWindowRecord(HWND hwnd)
{
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        if (m_windows.at(i).hWnd == hwnd) {
            m_windows.removeAt(i);
            return 0;
        }
    }
    return -1;
}

void TMainForm::CheckConnection()
{
    if (!shelldb::ConnectionAnswers())
        ShowConnectionLost();
}

void TMainForm::ShowConnectionLost()
{
    MsgBox(
        QStringLiteral(
            "サーバー(ホスト)との接続が切断されました。\nサーバー(ホスト)が停止しているか、ネットワーク環境に"
            "問題がある可能性があります。\n\n一度終了してから、再度ログインを行ってください。"),
        MB_OK | MB_ICONWARNING);
}

bool TMainForm::RefreshDbCommon()
{
    if (!TDBCommon::Instance()->CheckCacheAvailable()) {
        TDBCommon::Release();
        TDBCommon::Instance();
    }
    return true;
}

int TMainForm::LaunchFunction(
    qint16 user, QString &code, QString &caption, qint16 &runningUser, QString &runningCode)
{
    runningUser = 0;
    runningCode.clear();
    if (!shellcode::IsWellFormedCode(code))
        return -1;
    CheckConnection();

    StSYORIINFO row;
    row.cSyoriCd = code;
    if (!m_menuData || !m_menuData->FindSyori(&row))
        row.iAplNigiKb = 0;
    RefreshDbCommon();

    const int kind = row.iAplNigiKb;
    const bool exclusive = kind == 0 || kind == 1;
    if (exclusive && m_exc) {
        const int result = m_exc->EntryProc(user, code, runningUser, runningCode);
        if (result != 0)
            return result;
    }

    if (kind == 1 || kind == 2)
        return StartProgram(row, code, exclusive);

    const QString requested = code;
    m_launchFailure.clear();
    QWidget *window = OfferToPackages(code, caption, &m_launchFailure);
    // "YC30" without a package would open the notice window, which only the edition
    // numbered "4" has; here it takes the path of any code no package knows.
    if (!window) {
        // Nothing was started: the entry goes again, and no start is logged.
        if (exclusive && m_exc && !m_exc->RemoveProc(user, requested, false))
            qCWarning(lcShell) << "exclusive-control entry not removed:" << requested;
        return m_launchFailure.isEmpty() ? kLaunchNoWindow : kLaunchWindowFailed;
    }

    if (!(requested == QLatin1String("M110") && m_panelShown))
        TOPLogger::Instance()->Collection_Start(requested);
    StFUNCWND rec;
    rec.cSyoriCd = requested;
    rec.hWnd = win::RegisterWindow(window);
    rec.Form = window;
    // Asked for by another function window (WM_FUNCTION_CALLED): that one.
    if (auto *caller = qobject_cast<QWidget *>(win::ObjectOf(m_caller)); caller && caller != window) {
        auto *frame = qobject_cast<QMdiSubWindow *>(caller->parentWidget());
        if (frame && frame->mdiArea() == m_mdi)
            rec.Opener = caller;
    }
    m_windows.append(rec);
    AdoptWindow(window);
    if (requested.compare(QLatin1String("L090"), Qt::CaseInsensitive) != 0)
        ApplyChildPlacement(window, requested);
    return 0;
}

QWidget *TMainForm::OfferToPackages(QString &code, QString &caption, QString *failure)
{
    for (const StPACKAGEENTRY &entry : m_deps.packages.Entries()) {
        if (!entry.Start)
            continue;
        const bool tool = entry.Letter == QLatin1Char('L');
        if (tool && m_dmenu && code != QLatin1String("L080")
            && code.compare(QLatin1String("L090"), Qt::CaseInsensitive) != 0)
            m_dmenu->setEnabled(false);
        QWidget *window = nullptr;
        QString c = code;
        // A package that knows the code but fails to make its window is an
        // error with its reason, not "no such function": the offer ends there.
        try {
            window = entry.Start(c, caption);
        } catch (const std::exception &e) {
            *failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            *failure = QStringLiteral("不明なエラー");
        }
        if (!failure->isEmpty()) {
            qCWarning(lcShell) << "package" << entry.Letter << "failed to make its window for" << code
                               << *failure;
            if (tool && m_dmenu && !m_dmenu->isEnabled())
                m_dmenu->setEnabled(true);
            return nullptr;
        }
        if (tool && m_dmenu && !m_dmenu->isEnabled())
            m_dmenu->setEnabled(true);
        if (window)
            return window;
    }
    return nullptr;
}

void TMainForm::AdoptWindow(QWidget *window)
{
    const HWND handle = win::RegisterWindow(window);
    // A function window goes with its close, as the packages' windows free themselves.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub || sub->mdiArea() != m_mdi) {
        sub = m_mdi->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    sub->installEventFilter(this);
    // The function window that asked for this one gets the focus back when it closes.
    QMdiSubWindow *opener = nullptr;
    for (const StFUNCWND &rec : std::as_const(m_windows)) {
        if (rec.Form == window && rec.Opener)
            opener = qobject_cast<QMdiSubWindow *>(rec.Opener->parentWidget());
    }
    TFrameFollower::Attach(sub, window, opener, [this](QWidget *w) {
        if (!m_exiting && m_closingAll == 0)
            FocusWindow(w);
    });
    // Held as a plain widget: while the frame is being deleted it is no longer a QMdiSubWindow.
    QPointer<QWidget> frame(sub);
    m_adoptions.insert(
        window, connect(window, &QObject::destroyed, this, [this, frame, handle](QObject *gone) {
            m_adoptions.remove(gone);
            // Queued: when the frame itself is being deleted (and so the window
            // with it), the call goes with the frame instead of reaching it half
            // destroyed.
            if (frame)
                win::PostCall(frame.data(), [f = frame.data()] { f->close(); });
            // A window that went without telling still leaves the list and its entry.
            PostMessage(m_handle, WM_FUNCTION_CLOSED, 0, LPARAM(handle));
        }));
    sub->show();
    window->show();
    // A window that sized itself when shown comes wholly into view where it fits.
    if (sub->isVisible() && !(sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        && sub->width() >= placement::kMinChildWidth && sub->height() >= placement::kMinChildHeight)
        sub->setGeometry(placement::Corrected(sub->geometry(), sub->geometry(), m_mdi->viewport()->rect()));
    m_mdi->setActiveSubWindow(sub);
    FocusWindow(window);
}

void TMainForm::FocusWindow(QWidget *window)
{
    // A window that opens or comes to the front takes the focus at once (F12,
    // Esc, Enter and the arrows work without a click): the control last used
    // in it, else its first control, else the window itself. Also once
    // the event loop has run, as a menu that started it gives the focus back
    // when it closes.
    auto give = [this, w = QPointer<QWidget>(window)] {
        if (!w || !w->isVisible())
            return;
        activateWindow();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            m_mdi->setActiveSubWindow(sub);
        if (w->isAncestorOf(QApplication::focusWidget()))
            return;
        // The control last used in the window, else its first one.
        if (auto *form = qobject_cast<TZelForm *>(w.data()))
            form->RestoreFocus();
        if (w->isAncestorOf(QApplication::focusWidget()))
            return;
        if (w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        w->setFocus(Qt::ActiveWindowFocusReason);
    };
    give();
    win::PostCall(this, give);
}

void TMainForm::Function_Called()
{
    if (!m_argMgr || m_launching)
        return;
    StARGINFO info;
    m_argMgr->GetArgInfo(info);
    const QString code = info.Code();
    if (!shellcode::IsWellFormedCode(code)) {
        RefuseCode(code, true);
        return;
    }
    const int index = FindActionIndex(code.trimmed());
    if (index < 0) {
        RefuseCode(code, false);
        return;
    }
    if (TDBCommon::Instance()->GetAuthority(code.trimmed(), m_userCode) >= 1) {
        m_calledStart = true;
        actFunction_Execute(m_actions.at(index));
        m_calledStart = false;
    } else {
        ShowNoRights(code.trimmed());
    }
}

void TMainForm::RefuseCode(const QString &code, bool malformed)
{
    const QString shown = shellcode::ShownCode(code);
    if (malformed)
        MsgBox(QStringLiteral("処理コード「%1」が正しくないため、起動できません。").arg(shown),
            MB_OK | MB_ICONWARNING);
    else
        MsgBox(QStringLiteral("処理コード「%1」の処理はありません。").arg(shown), MB_OK | MB_ICONWARNING);
}

void TMainForm::ShowNoRights(const QString &code)
{
    if (!m_menuData)
        return;
    QString user, name;
    if (m_menuData->GetUserName(m_userCode, user) == -1 || m_menuData->GetSyoriName(code, name) == -1)
        return;
    MsgBox(QStringLiteral("利用者：") + user + QStringLiteral("は、") + name
            + QStringLiteral("を使用する権限がありません。"),
        MB_OK | MB_ICONWARNING);
}

void TMainForm::Function_Closed(HWND hwnd)
{
    if (m_dmenu && hwnd == win::HandleOf(m_dmenu)) {
        actDMenu->setChecked(false);
        return;
    }
    QString code;
    if (FindCodeByHandle(hwnd, code) != 0)
        return;
    TOPLogger::Instance()->Collection_End(code);
    if (m_exc && !m_exc->RemoveProc(m_userCode, code, false))
        qCWarning(lcShell) << "exclusive-control entry not removed";
    RemoveWindowRecord(hwnd);
}

int TMainForm::StartProgram(const StSYORIINFO &row, const QString &code, bool exclusive)
{
    auto refuse = [&](const QString &why) {
        if (exclusive && m_exc && !m_exc->RemoveProc(m_userCode, code, false))
            qCWarning(lcShell) << "exclusive-control entry not removed";
        QString name;
        if (!m_menuData || m_menuData->GetSyoriName(code, name) == -1)
            name = shellcode::ShownCode(code);
        MsgBox(name + QStringLiteral("を起動できません。\n") + why, MB_OK | MB_ICONWARNING);
        return kLaunchProgramRefused;
    };
    const QString installFolder = ProgramInstallFolder();
    const QString file = row.cKidouFile.trimmed();
    // Only a program of the installation is started, whatever the data names.
    const TProcessHelper helper(installFolder);
    const QString program = helper.Resolve(file);
    if (file.isEmpty() || program.isEmpty())
        return refuse(QStringLiteral("プログラム「%1」がインストールフォルダーにありません。").arg(file));
    qint64 pid = 0;
    if (!helper.StartDetached(file, {}, QFileInfo(program).absolutePath(), &pid))
        return refuse(QStringLiteral("プログラム「%1」を開始できませんでした。").arg(file));
    TOPLogger::Instance()->Collection_Start(code);
    if (exclusive)
        WatchProgram(code, pid);
    return 0;
}

void TMainForm::WatchProgram(const QString &code, qint64 pid)
{
    if (pid <= 0)
        return;
    m_programs.append({ code, pid });
    if (!m_programTimer->isActive())
        m_programTimer->start();
}

void TMainForm::CheckPrograms()
{
    // An outside program cannot send its unlock here: its entry goes when the program has ended.
    for (qsizetype i = m_programs.size() - 1; i >= 0; --i) {
        const Program p = m_programs.at(i);
        if (::kill(pid_t(p.pid), 0) == 0 || errno != ESRCH)
            continue;
        if (m_exc && !m_exc->RemoveProc(m_userCode, p.code, false))
            qCWarning(lcShell) << "exclusive-control entry not removed";
        m_programs.removeAt(i);
    }
    if (m_programs.isEmpty())
        m_programTimer->stop();
}

namespace
{

struct AutoTask {
    int task;
    const char *code;
    char letter;
};

// clang-format off
const AutoTask autoTasks[] = {
    {1001, "D040", 'D'}, {1002, "D060", 'D'}, {1003, "D070", 'D'}, {1004, "D090", 'D'},
    {1005, "G040", 'G'}, {1006, "G050", 'G'}, {1007, "G060", 'G'}, {1008, "G070", 'G'},
    {1009, "G080", 'G'}, {1010, "G090", 'M'},
    {1011, "H010", 'H'}, {1012, "H020", 'H'}, {1013, "H030", 'H'}, {1014, "H040", 'H'}, {1015, "H050", 'H'},
};
// clang-format on

} // namespace

void TMainForm::GetCaption(const QString &code, QString &caption) const
{
    const int index = FindActionIndex(code);
    caption = index >= 0 ? m_actions.at(index)->text() : QStringLiteral("複数帳票の一括印刷を実行中です。");
}

void TMainForm::AutoTask_Execute(LPARAM task)
{
    for (const AutoTask &t : autoTasks) {
        if (t.task != task)
            continue;
        const StPACKAGEENTRY *entry = m_deps.packages.Find(QLatin1Char(t.letter));
        if (!entry || !entry->Start)
            return;
        QString caption;
        GetCaption(QLatin1String(t.code), caption);
        QString code = QLatin1String(t.code) + QStringLiteral("AUTO");
        QWidget *window = nullptr;
        try {
            window = entry->Start(code, caption);
        } catch (const std::exception &e) {
            qCWarning(lcShell) << "automatic task" << code << "failed to start:" << e.what();
        } catch (...) {
            qCWarning(lcShell) << "automatic task" << code << "failed to start";
        }
        if (!window)
            return;
        TAutoTaskforFdk::Inst()->SetRunning(window);
        // Not recorded, not logged, no placement: the window runs its task and closes itself.
        window->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = m_mdi->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        TFrameFollower::Attach(sub, window);
        // As for adopted windows: queued, so a frame being deleted is never called half destroyed.
        QPointer<QWidget> frame(sub);
        connect(window, &QObject::destroyed, this, [frame] {
            if (frame)
                win::PostCall(frame.data(), [f = frame.data()] { f->close(); });
        });
        sub->show();
        window->show();
        return;
    }
}
