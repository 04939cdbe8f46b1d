// The backup at exit.
//
// Runs once while the main window closes (no function window left open).
// The user's exit-backup mode (environment settings): 1 automatic backup to
// the generation file (default), 2 the operator chooses the destination in
// the backup dialog, 3 none. Nothing happens on the management database,
// while another user still works in the company, or (daily scheme with the
// once-a-day setting) when today's backup exists.
//
// The embedded engine's files are read with the operator's own file rights,
// so the run keeps the operator's login throughout: the original's switch to
// a password-less "administrator" login and back is not made. Every path
// that marked the company row in use releases it.

#include "shell/Bkupproc.h"

#include "platform/bizobj/TqcomKshKnr.h"
#include "platform/db/TDbRegistry.h"
#include "platform/files/TDrvUty.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/PrivateFolder.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "shell/Checkbkup.h"
#include "shell/InstallEnv.h"
#include "shell/Termbkup.h"
#include "shell/ShellLog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSqlQuery>

#include <memory>

void RunExitBackup(QWidget *mainForm)
{
    TAutoBackup backup(mainForm);
    backup.Execute();
}

TAutoBackup::TAutoBackup(QWidget *mainForm)
    : m_mainForm(mainForm)
{
}

TAutoBackup::~TAutoBackup()
{
    delete m_proc;
    delete m_kshKnr;
    if (m_msg) {
        m_msg->TermErr();
        delete m_msg;
    }
}

bool TAutoBackup::ReLogin(
    const QString &server, const QString &database, const QString &user, const QString &password, QString &error)
{
    error.clear();
    StRELOGININFO info;
    info.Server = server;
    info.Database = database;
    info.User = user;
    info.Password = password;
    info.Result = 0;
    delete m_proc;
    m_proc = nullptr;
    delete m_kshKnr;
    m_kshKnr = nullptr;
    SendMessage(win::MainForm(), WM_RELOGIN, 0, LPARAM(&info));
    m_proc = new TBkupProc;
    m_kshKnr = new TqcomKshKnr;
    static const char *const codes[] = { "1000E_INVALID_DATABASE", "1000E_INVALID_USER", "1000E_INVALID_PASSWORD",
        "1000E_LOGIN_FAILURE", "1000E_ALREADY_LOGIN" };
    if (info.Result <= -1 && info.Result >= -5)
        error = QString::fromLatin1(codes[-info.Result - 1]);
    return info.Result >= 0;
}

int TAutoBackup::IsSingleUser(qint16 userCd)
{
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM RyshShrJky WHERE cDbNm = ? AND iUserCd <> ?"));
    q.addBindValue(TDbRegistry::instance().login().database);
    q.addBindValue(int(userCd));
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt() == 0 ? 1 : 0;
}

namespace
{
bool isToday(const QString &stamp)
{
    return stamp.left(8) == TBkupProc::Now().date().toString(QStringLiteral("yyyyMMdd"));
}
} // namespace

int TAutoBackup::IsBackedUpToday(const StKshInfo &rec)
{
    return isToday(rec.dLstBackUpDay) ? 1 : 0;
}

int TAutoBackup::IsAutoBackedUpToday(const StKshInfo &rec)
{
    return isToday(rec.dLstAutoBackUpDay) ? 1 : 0;
}

int TAutoBackup::IsOnlineAgreed()
{
    if (NameOf(nameidx::UserFolder).isEmpty())
        return 0;
    QByteArray bytes;
    if (LoadSlot(49, 4, &bytes))
        return (bytes.at(0) | bytes.at(1) | bytes.at(2) | bytes.at(3)) != 0 ? 1 : 0;
    return TCVLMforFdk::Inst()->ChkQVLTAgreeInfo();
}

bool TAutoBackup::IsConfirmOff()
{
    if (NameOf(nameidx::UserFolder).isEmpty())
        return true;
    QByteArray bytes;
    if (!LoadSlot(7, 1, &bytes))
        return false;
    return bytes.at(0) != 0;
}

int TAutoBackup::SendOnline(const QString &code, const QString &path, const StKshInfo &rec)
{
    Q_UNUSED(code);
    if (!IsOnlineAgreed())
        return 1;
    TCVLMforFdk *online = TCVLMforFdk::Inst();
    online->State = 0;
    online->FilePath = path;
    online->OperationCode = QStringLiteral("0012");
    StCVLMFILEINFO info;
    const QByteArray name = rec.cDataNm.toLocal8Bit().left(68);
    const QByteArray file = QFile::encodeName(path).left(259);
    std::memcpy(info.cDataNm, name.constData(), size_t(name.size()));
    std::memcpy(info.cFilePath, file.constData(), size_t(file.size()));
    return online->SendOnline(win::MainForm(), 2, info);
}

void TAutoBackup::Execute()
{
    // 1. Owned objects.
    m_proc = new TBkupProc;
    m_kshKnr = new TqcomKshKnr;
    m_msg = new TMMHelper;
    const HWND mainHandle = m_mainForm ? win::RegisterWindow(m_mainForm) : 0;
    m_msg->InitErr(mainHandle);
    auto modal = [this](TZelForm *dlg) { return showModal ? showModal(dlg) : dlg->ShowModal(); };

    // Readers of the function windows (closed, perhaps not yet deleted) may
    // still hold statements open on the connection, which would keep an old
    // view of the company list and make its booking fail as busy: they
    // finish them now (their rows stay readable).
    {
        QString dbError;
        const QSqlDatabase db = TDbRegistry::instance().current(&dbError);
        if (db.isValid())
            TDbRegistry::instance().releaseStatements(db);
    }

    // 2. Login and the user's settings.
    QString server;
    QString database;
    qint16 userCd = 0;
    QString displayName;
    QString loginName;
    int generations = 0;
    int fast = 0;
    int onceADay = 0;
    QString error;
    if (!m_proc->GetLoginInfo(server, database, userCd, displayName, loginName, generations, fast, onceADay, error))
        return;
    // 3. Exit-backup mode.
    StENV env;
    if (TEnvMgr::Instance()->GetEnvData(env) != 0 || env.iExitBackup == 3)
        return;
    const int mode = env.iExitBackup;
    // 4. Not on the management database.
    QString manageDb;
    if (!m_proc->GetManageDbName(manageDb, error))
        return;
    QString packageName;
    if (!m_proc->GetPackageName(packageName, error))
        packageName.clear();
    // The messages of the run carry the package's name (not the program file's).
    TMsgMgr *msgMgr = TMsgMgr::Instance();
    const QString callerCaption = msgMgr->DefaultCaption();
    msgMgr->SetDefaultCaption(packageName);
    const auto restoreCaption = qScopeGuard([&] { msgMgr->SetDefaultCaption(callerCaption); });
    if (database == manageDb || database.isEmpty())
        return;
    // 5. Nobody else at work in this company.
    if (!IsSingleUser(userCd))
        return;
    // 6. The company record. A backup with half of it would book wrong
    // counts and write a wrong information block: the run stops instead.
    StKshInfo rec;
    rec.cDbNm = database;
    if (!m_proc->GetKshInfo(rec, error)) {
        m_msg->DispMsg(mainHandle, QStringLiteral("A030E_KSHINFO_FAILED"), { error });
        return;
    }

    // 7. The generation file.
    QString generationPath;
    QString folder;
    int backedUpToday = 0;
    if (generations >= 1) {
        MakeFileName(database, generationPath, folder, 1);
    } else {
        QString base;
        if (onceADay != 0) {
            MakeFileName(database, generationPath, folder, 0);
            base = folder;
        } else {
            MakeDefaultFileName(database, generationPath);
            base = NameOf(nameidx::DataFolder);
        }
        if (NameOf(nameidx::DataFolder).isEmpty() || generationPath.isEmpty())
            return;
        const QString qMente = QDir(base).filePath(QStringLiteral("qMente"));
        if (!win::EnsurePrivateFolder(qMente) || !win::EnsurePrivateFolder(qMente + QStringLiteral("/W"))
            || !win::EnsurePrivateFolder(qMente + QStringLiteral("/M")))
            return;
        backedUpToday = IsBackedUpToday(rec);
        if (onceADay == 1 && (IsAutoBackedUpToday(rec) || backedUpToday))
            return;
    }
    // 8.
    int onlineAllowed = 1;
    int dialogDone = 0;
    // 9. The database must be on this computer.
    if (!m_proc->IsLocalServer() && !m_proc->CanServerWrite()) {
        m_msg->DispMsg(mainHandle, QStringLiteral("A030E_CLIENTBACKUP_ERR"), { NameOf(nameidx::SharedName) });
        return;
    }
    // The company list's booking; a failed one leaves the list behind and is logged.
    auto book = [&](int m, const QString &user = QString(), const QString &process = QString(),
                    const QString &saki = QString()) {
        const bool booked = m_proc->WriteKshKnr(m, rec, user, process, saki, QString());
        if (!booked)
            qCWarning(lcShell) << "exit backup: company list not booked, mode" << m;
        return booked;
    };
    // 10. In use while the dialogs are open.
    book(0, displayName, QStringLiteral("終了処理"));

    // 11. Confirmation.
    int confirmed = 0;
    if (IsConfirmOff()) {
        confirmed = 1;
    } else {
        TCheckBkupFrm dlg(m_mainForm);
        dlg.SetKshInfo(&rec);
        dlg.SetBkupProc(m_proc);
        dlg.SetGenerationPath(generationPath);
        confirmed = modal(&dlg) == TZelForm::mrOk ? 1 : 0;
    }
    // 12.
    if (confirmed) {
        if (IsOnlineAgreed() && mode != 2) {
            TCVLMforFdk::Inst()->RequestFlag1 = 1;
            if (!backedUpToday)
                TCVLMforFdk::Inst()->RequestFlag2 = 1;
        }
        book(1);
    }

    QString autoDestination;
    if (mode == 2) {
        // 13. The operator chooses the destination; the dialog backs up.
        if (!confirmed) {
            book(1);
            return;
        }
        TTermBkupFrm dlg(m_mainForm);
        dlg.SetKshInfo(&rec);
        dlg.SetBkupProc(m_proc);
        dlg.SetGenerationPath(generationPath);
        dlg.SetFastBackup(fast);
        dlg.SetSendOnline(IsOnlineAgreed());
        if (modal(&dlg) != TZelForm::mrOk) {
            book(1);
            return;
        }
        dialogDone = 1;
        onlineAllowed = dlg.OnlineCopyAllowed;
        generationPath = dlg.GetGenerationPath();
        fast = dlg.GetFastBackup();
        if (generationPath.isEmpty()) {
            book(1);
            return;
        }
    } else {
        // 14. Automatic backup into the generation file.
        if (generationPath.isEmpty() || backedUpToday) {
            book(1);
            return;
        }
        TTermBkupFrm progressTarget(m_mainForm);
        auto wait = std::make_unique<QProgressDialog>(
            QStringLiteral("バックアップ中"), QString(), 0, 100, m_mainForm);
        wait->setWindowTitle(QStringLiteral("バックアップ処理中"));
        wait->setMinimumDuration(0);
        progressTarget.SetWaitWindow(wait.get());
        const qint64 need = qint64(rec.iDataSize) * 3;
        if (TDrvUty::CheckDevice(generationPath, need) != TDrvUty::Enough) {
            m_msg->DispMsg(mainHandle, QStringLiteral("A030E_DRIVE_FULL"), { QStringLiteral("バックアップ先") });
            if (TDrvUty::CheckDevice(generationPath, need) != TDrvUty::Enough) {
                book(1);
                return;
            }
        }
        wait->show();
        wait->setValue(0);
        if (!book(0, QStringLiteral("管理者"), QStringLiteral("バックアップ")))
            return;
        if (m_mainForm)
            m_mainForm->hide();
        autoDestination = generationPath;
        if (!m_proc->BackupDatabase(
                win::RegisterWindow(&progressTarget), generationPath, rec, 1, fast, QString(), error)) {
            book(1);
            return;
        }
        book(1);
        book(3);
        wait->setValue(100);
    }
    // 15.
    if (dialogDone)
        book(0, displayName, QStringLiteral("終了処理"));
    // 16. Generations, only after a complete backup.
    if (generations >= 1) {
        if (!PruneGenerations(generationPath, generations)) {
            book(1);
            return;
        }
    } else {
        QStringList weekly;
        QStringList monthly;
        if (RotateDaily(generationPath, weekly) == 1 && RotateWeekly(generationPath, weekly, monthly) == 1)
            PruneMonthly(generationPath, monthly);
    }
    // 17. Booked as the backup at exit.
    QString computer;
    TBkupProc::GetComputerName(computer);
    book(2, QString(), QString(), computer);
    book(1);
    // 19. Operation log.
    QString code = QStringLiteral("0013");
    QString destination = autoDestination;
    if (destination.isEmpty()) {
        if (!m_proc->LoadLastPath(destination))
            qCDebug(lcShell) << "exit backup: no last backup folder";
        code = QStringLiteral("0012");
    }
    // The destination goes into the long text column; the short action
    // column would cut the path after a few folders.
    if (!TOPLogger::Instance()->Collection(
            5, code, QStringLiteral("バックアップ先：%1").arg(destination), QStringLiteral("バックアップ")))
        qCWarning(lcShell) << "exit backup: operation log not written";
    // 20.
    if (onlineAllowed)
        (void)SendOnline(code, destination, rec);
    // 21.
    if (dialogDone)
        m_msg->DispMsg(mainHandle, QStringLiteral("A030N_BACKUP_END"));
}
