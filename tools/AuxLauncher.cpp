/*
 * Starts an outside program with the values of the current login and keeps the hidden launcher
 * window waiting until that program ends. RunTool leads the way: it reads the login from a
 * short-lived connection object, passes the plain values as arguments and the secret ones through
 * standard input, then sits in WaitForProcess, which runs a nested event loop. Because that loop
 * delivers events, the window itself may be gone when it returns. The three window classes differ
 * in their Kind record alone, which picks the name-table entry, the option, the modal messages and
 * the failure text.
 */
#include "tools/AuxLauncher.h"

#include "platform/db/TQcomConn.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/ProcessHelper.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "framework/FuncWnd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>

#include <new>

namespace
{

QString g_folderOverride;

QString nameEntry(int index)
{
    QString value;
    if (!TNameMgr::Instance()->GetName(index, value))
        value.clear();
    return value;
}

QString installFolder()
{
    // An override wins over the registry; setting it back to an empty string makes the registered
    // folder count again.
    if (!g_folderOverride.isEmpty())
        return g_folderOverride;
    const QString key = nameEntry(5);
    QString folder;
    if (key.isEmpty() || TRegMgr().GetString(key, QStringLiteral("InstallFolder"), folder, 260) != TRegMgr::Ok)
        return QString();
    return folder.trimmed();
}

} // namespace

// The result comes from the process state after the loop, not from the signal that ended it: a
// process destroyed meanwhile counts as ended, one still running when the application quits gives
// false.
bool WaitForProcess(QProcess *process, int pump)
{
    if (!process)
        return true;
    if (process->state() == QProcess::NotRunning)
        return true;
    if (pump == 0)
        return process->waitForFinished(-1);
    QEventLoop loop;
    QPointer<QProcess> watched(process);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started emits errorOccurred but no finished, so without this
    // connection the loop would not end.
    QObject::connect(process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(process, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // Input is held back; painting, timers and posted messages go on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !watched || watched->state() == QProcess::NotRunning;
}

void TAuxLauncherWnd::SetProgramFolderOverride(const QString &folder)
{
    g_folderOverride = folder;
}

TAuxLauncherWnd::TAuxLauncherWnd(const Kind &kind, QWidget *owner)
    : TLauncherWnd(owner)
    , m_kind(kind)
{
}

TAuxLauncherWnd::~TAuxLauncherWnd() = default;

// Prefix and value form one list element: for "L050" with server SRV and database DB the list
// begins -i, -s:SRV, -d:DB. A null option adds no element, so the "L020" list begins with -s:.
QStringList TAuxLauncherWnd::Arguments(const Kind &kind, const QString &server, const QString &database,
    const QString &user, const QString &level)
{
    QStringList args;
    if (kind.option)
        args << QLatin1String(kind.option);
    args << QStringLiteral("-s:") + server << QStringLiteral("-d:") + database << QStringLiteral("-u:") + user
         << QStringLiteral("-o:") + level;
    return args;
}

QByteArray TAuxLauncherWnd::Secrets(const QString &accessWord, const QString &password)
{
    return QByteArray("-w:") + accessWord.toUtf8() + "\n-p:" + password.toUtf8() + '\n';
}

void TAuxLauncherWnd::RunTool()
{
    HideInPlace();
    pMsgMgr = TMsgMgr::Instance();
    pMsgMgr->SetDefaultCaption();
    std::unique_ptr<TQcomConn> conn;
    try {
        pMMHelper = std::make_unique<TMMHelper>();
        conn = std::make_unique<TQcomConn>();
    } catch (const std::bad_alloc &) {
        // A null helper means that its own allocation failed, so the text has to come from the
        // message manager directly.
        if (pMMHelper)
            (void)pMMHelper->DispErrMsg(QStringLiteral("0000E_OUTOFMEMORY"));
        else
            pMsgMgr->MsgBox(funcwnd::HandleOf(this), QStringLiteral("メモリ不足です。"),
                QStringLiteral("システムエラー"), MB_OK | MB_ICONERROR);
        return;
    }
    pMMHelper->InitErr(funcwnd::HandleOf(this));

    const QString program = nameEntry(m_kind.programEntry);
    const QStringList args = Arguments(m_kind, conn->GetServer(), conn->GetDatabase(), conn->GetUID(), nameEntry(12));
    QByteArray secrets = Secrets(nameEntry(11), conn->GetPWD());
    conn.reset();

    const TProcessHelper helper(installFolder());
    QProcess *process = program.isEmpty() ? nullptr : helper.Start(program, args, this, secrets);
    // The buffer is overwritten before the result is looked at, so neither the failure message nor
    // the long wait runs with the password still in it.
    secrets.fill('\0');
    if (!process) {
        ShowFailure();
        return;
    }
    QPointer<TAuxLauncherWnd> self(this);
    if (m_kind.modal)
        SendModalState(17);
    // A wait cut short shows below as a program still running.
    (void)WaitForProcess(process, 1);
    // The window was destroyed inside the nested loop. Its members must not be touched any more,
    // nor process, which was started with the window as its owner.
    if (!self)
        return;
    // A program still running when the application closes goes on by itself.
    if (process->state() != QProcess::NotRunning)
        process->setParent(nullptr);
    else
        delete process;
    if (m_kind.modal)
        SendModalState(2);
}

void TAuxLauncherWnd::ShowFailure()
{
    if (!m_kind.failureText) {
        (void)pMsgMgr->DispMsg(funcwnd::HandleOf(this), QStringLiteral("L020E_NG_EXEC"));
        return;
    }
    pMsgMgr->MsgBox(funcwnd::HandleOf(this), QString::fromUtf8(m_kind.failureText),
        QStringLiteral("トレビオProfessional"), MB_OK);
}

void TAuxLauncherWnd::SendModalState(quint32 flags)
{
    const HWND main = funcwnd::MainWindowOf(this);
    if (main == 0)
        return;
    StMODALINFO info;
    info.hWnd = main;
    info.Flags = flags;
    // SendMessage returns after the receiver has handled the message, so the address of a local
    // structure is enough.
    SendMessage(main, WM_MODAL_STATE, 0, reinterpret_cast<LPARAM>(&info));
}

void TAuxLauncherWnd::FreeObjects()
{
    if (pMMHelper) {
        pMMHelper->TermErr();
        pMMHelper.reset();
    }
    pMsgMgr = nullptr;
}

// clang-format off
const TAuxLauncherWnd::Kind TL020WndFrm::kKind = { "L020", 10, nullptr, false, nullptr };
// Text input and text output start the same program, name entry 30; the option -i or -e tells it
// which way to work.
const TAuxLauncherWnd::Kind TL050WndFrm::kKind = { "L050", 30, "-i", true, "テキストデータ入力の起動に失敗しました" };
const TAuxLauncherWnd::Kind TL060WndFrm::kKind = { "L060", 30, "-e", true, "テキストデータ出力の起動に失敗しました" };
// clang-format on

TL020WndFrm::TL020WndFrm(QWidget *owner)
    : TAuxLauncherWnd(kKind, owner)
{
}

TL050WndFrm::TL050WndFrm(QWidget *owner)
    : TAuxLauncherWnd(kKind, owner)
{
}

TL060WndFrm::TL060WndFrm(QWidget *owner)
    : TAuxLauncherWnd(kKind, owner)
{
}
