#include "shell/Startup.h"

#include "base/StdFunc.h"
#include "shell/Bkupproc.h"

#include "platform/bizobj/TLoginLogic.h"
#include "platform/bizobj/TQcomConnection.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbServerSettings.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TBridgeDocument.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TRegMgr.h"
#include "platform/managers/TSaveMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/InstanceGuard.h"
#include "platform/win/ProcessHelper.h"
#include "shell/Dmenu.h"
#include "shell/HelpWnd.h"
#include "shell/Initfrm.h"
#include "shell/ShellLog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The short name in the update logo's file name: every '0' dropped except a final one.
QString logoName(const QString &shortName)
{
    QString out;
    for (qsizetype i = 0; i < shortName.size(); ++i) {
        if (shortName.at(i) != QLatin1Char('0') || i == shortName.size() - 1)
            out += shortName.at(i);
    }
    return out;
}

// The password of a non-interactive login: the first line of a regular file
// that belongs to the user and that nobody else may read or write.
bool readPasswordFile(const QString &path, QString *password, QString *why)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || ::lstat(native.constData(), &st) != 0) {
        *why = QStringLiteral("パスワードファイルがありません。");
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0) {
        *why = QStringLiteral(
            "パスワードファイルは、本人だけが読み書きできるファイル（0600）にしてください。");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("パスワードファイルを読めません。");
        return false;
    }
    QByteArray line = f.readLine(1024);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    *password = QString::fromUtf8(line);
    line.fill('\0');
    return true;
}

} // namespace

TShellStartup::TShellStartup(const Edition &edition)
    : m_edition(edition)
{
}

TShellStartup::~TShellStartup() = default;

QString TShellStartup::RunningMessage(const QString &shortName)
{
    return QStringLiteral(
        "%1がすでに起動されているか、または終了処理中です。\n"
        "「OK」ボタンをクリックしてこのメッセージを閉じて、しばらく待ってからもう一度操作してください。\n\n"
        "※複数の%1を同時に起動することはできません。")
        .arg(shortName);
}

QString TShellStartup::RunningCaption(const QString &packageName)
{
    return QStringLiteral("%1起動").arg(packageName);
}

int TShellStartup::Message(const QString &text, const QString &caption)
{
    const QString title = caption.isNull() ? RunningCaption(GetPackageName()) : caption;
    // A start without an operator (a script) still leaves the reason behind.
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(QString(text).replace(u'\n', u' ')));
    return TMsgMgr::Instance()->MsgBox(0, text, title, MB_OK | MB_ICONWARNING);
}

void TShellStartup::PrepareNames()
{
    if (!m_basesSet)
        m_bases = FindFolderBases();
    TNameMgr::Instance()->Initiate();
    FillNameTable(m_edition.code, m_bases);
}

bool TShellStartup::PrepareEnvironment()
{
    PrepareNames();
    SecureVessarFolders(m_bases);

    // A fresh machine gets the edition's installation settings.
    QString root = NameOf(nameidx::EditionRoot);
    const QString folder = root.mid(root.lastIndexOf(QLatin1Char('\\')) + 1);
    if (TRegMgr::EnsureDefaults(EditionKey(), TRegDefaults::ForEdition(folder)) != TRegMgr::Ok)
        qCWarning(lcShell) << "installation settings not written";
    // Messages of windows that give no caption carry the package's name.
    TMsgMgr::SetProgramCaption(GetPackageName());

    PrepareUserFolders();
    THHMgr::Instance()->Initiate();
    THHMgr::SetOpener(helpwnd::Show);

    m_programFile = NameOf(nameidx::ProgramFile);
    const bool install = ReadSetting(QStringLiteral("InstallFolder"), &m_installFolder);
    m_installFolder = TStdFunc::WithSlash(m_installFolder, true);
    const bool manage = ReadSetting(QStringLiteral("ManageDb"), &m_manageDb);
    if (!install || m_installFolder.isEmpty() || !manage || m_manageDb.trimmed().isEmpty()) {
        const QString name = GetPackageName();
        Message(QStringLiteral("%1 のレジストリ環境が壊れているか、正しくインストールされていません。\n"
                               "%1 を再インストールしてから再度起動してください。")
                    .arg(name),
            name);
        return false;
    }
    m_manageDb = m_manageDb.trimmed();
    return true;
}

bool TShellStartup::EnsureBridgeServer()
{
    const QString name = GetPackageName();
    auto failure = [&] {
        Message(QStringLiteral("%1 のレジストリ環境が壊れているか、正しくインストールされていません。\n"
                               "%1 を再インストールしてから再度起動してください。")
                    .arg(name),
            name);
        return false;
    };
    {
        TBridgeDocument doc;
        if (doc.Connect()) {
            doc.Disconnect();
            return true;
        }
    }
    QString install;
    if (!ReadSetting(QStringLiteral("InstallFolder"), &install))
        return failure();
    const QString server = QStringLiteral("BridgeSvr") + NameOf(nameidx::FormEditor).mid(6);
    const TProcessHelper helper(TStdFunc::WithSlash(install, true));
    if (helper.Resolve(server).isEmpty())
        return failure();
    int exitCode = 0;
    if (!helper.Run(server, { QStringLiteral("/r") }, -1, &exitCode))
        qCWarning(lcShell) << "server program did not run:" << server;
    return true;
}

bool TShellStartup::RunOnlineUpdate()
{
    const QString programPath = QCoreApplication::applicationFilePath();
    if (programPath.isEmpty())
        return false;
    const QString programFolder = QFileInfo(programPath).absolutePath() + QLatin1Char('/');
    const QString shortName = NameOf(nameidx::ShortName);
    const bool core = shortName == QLatin1String("frontcore");
    const QString marker = core ? QStringLiteral("FrontcoreETC") : QStringLiteral("FrontdeskETC");
    const QString mutex
        = core ? QStringLiteral("Global\\FrontcoreMUT") : QStringLiteral("Global\\FrontdeskMUT");
    const QString logo
        = programFolder + QStringLiteral("bmp/DMenu_") + logoName(shortName) + QStringLiteral("Logo.bmp");
    QString updateText;
    if (renewprobe::OnlineUpdate(0, shortName, 0, programFolder, logo, updateText) != 0)
        return false;
    const TProcessHelper helper(programFolder);
    return helper.StartDetached(QStringLiteral("Renewrun.exe"),
        { QStringLiteral("/f:") + marker, QStringLiteral("/m:") + mutex, QStringLiteral("/s:") + updateText,
            QStringLiteral("/a:") + programPath });
}

bool TShellStartup::ShowNotices()
{
    return renewprobe::VessarNoticeInfo(NameOf(nameidx::ShortName)) == 0;
}

bool TShellStartup::CheckSingleInstance()
{
    const QString editionNo = NameOf(nameidx::EditionNo);
    const QString markerName = TInstanceGuard::MarkerName(editionNo);
    m_guard = std::make_unique<TInstanceGuard>(m_lockFolder);
    const QString mutexName = TInstanceGuard::MutexName(editionNo);
    const QString shortName = GetPackageSName();
    // The refusal names the program that holds the lock (frontdesk or frontlite), not this one.
    auto holder = [&] {
        const QString name = m_guard->HolderName(mutexName);
        return name.isEmpty() ? shortName : name;
    };
    if (m_guard->RunningMarkerExists(markerName)) {
        m_refused = true;
        Message(RunningMessage(holder()));
        return false;
    }
    m_guard->SetHolderName(shortName);
    if (!m_guard->Open(mutexName, markerName)) {
        if (m_guard->HasMutexHandle()) {
            m_refused = true;
            Message(RunningMessage(holder()));
        } else {
            Message(QStringLiteral(
                "メモリが不足しています。\n他のアプリケーションを終了してから再度起動してください。"));
        }
        return false;
    }
    if (CheckSumUser(m_programFile) == 2) {
        Message(QStringLiteral("同一のユーザー名でログインしているユーザーがトレビオを使用しています。\n"
                               "同一ユーザー名で複数のトレビオを起動することはできません。"));
        return false;
    }
    return true;
}

void TShellStartup::CloseInstanceGuard()
{
    if (m_guard)
        m_guard->Close();
}

bool TShellStartup::PrepareDatabases()
{
    TDbRegistry &registry = TDbRegistry::instance();
    const QString dataFolder = NameOf(nameidx::DataFolder);
    if (!dataFolder.isEmpty())
        registry.setDataFolder(dataFolder);
    registry.setManageDbName(m_manageDb);
    QString error;
    DbServer server;
    if (!dbserversettings::load(dbserversettings::defaultFile(), &server, &error)) {
        Message(QStringLiteral("データベースサーバーの設定を読み込めません。\n\n%1").arg(error));
        return false;
    }
    registry.setServer(server);
    // A server that does not answer or refuses the user: nothing is made there.
    if (server.isSet() && !registry.serverConnection(&error).isValid()) {
        Message(QStringLiteral("データベースサーバーに接続できません。\n\n%1").arg(error));
        return false;
    }
    if (!registry.databaseExists(m_manageDb)) {
        // First start: the management database and the sample company.
        if (!dbschema::firstStart(&error)) {
            Message(QStringLiteral("データベースを作成できませんでした。\n\n%1").arg(error));
            return false;
        }
        return true;
    }
    if (!dbschema::ensureManagementDatabase(&error)) {
        Message(QStringLiteral("管理データベースを開けません。\n\n%1").arg(error));
        return false;
    }
    return true;
}

long TShellStartup::Login()
{
    TQcomConnection connection;
    long ret = 0;
    const QString user = QString::fromLocal8Bit(qgetenv("FDK_LOGIN_USER"));
    if (user.isEmpty()) {
        connection.Login(QString(), QString(), QString(), QString(), ret);
        return ret;
    }
    QString password, why;
    if (!readPasswordFile(QString::fromLocal8Bit(qgetenv("FDK_LOGIN_PASSWORD_FILE")), &password, &why)) {
        Message(QStringLiteral("ログインできません。\n%1").arg(why));
        return 0;
    }
    QString database = QString::fromLocal8Bit(qgetenv("FDK_LOGIN_DB"));
    if (database.isEmpty()) {
        QList<LoginCompany> companies;
        QString error;
        if (loginlogic::ReadCompanies(&companies, &error) && !companies.isEmpty())
            database = companies.first().cDbNm;
    }
    if (database.isEmpty()) {
        Message(loginlogic::NoCompanyText());
        return 0;
    }
    connection.Login(QString(), database, user, password, ret);
    password.fill(u'\0');
    if (ret <= 0)
        Message(QStringLiteral("ログインできませんでした。\n%1").arg(connection.lastError()));
    return ret;
}

bool TShellStartup::IsDatabasePurgeDue()
{
    QString slot23;
    if (LoadTextSlot(23, &slot23) && slot23.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        if (!SaveTextSlot(23, QStringLiteral("TRUE")))
            qCWarning(lcShell) << "start-up slot 23 not saved";
        return false;
    }
    QString manageDb;
    if (!ReadSetting(QStringLiteral("ManageDb"), &manageDb))
        return false;
    QString slot29;
    if (!LoadTextSlot(29, &slot29))
        return false;
    if (slot29 != manageDb)
        return false;
    const QString dataFolder = NameOf(nameidx::DataFolder);
    return !dataFolder.isEmpty() && QFileInfo::exists(dataFolder + manageDb + QStringLiteral("_Data.mdf"));
}

TShellDeps TShellStartup::DefaultDeps() const
{
    TShellDeps deps;
    deps.edition = m_edition;
    deps.packages = TPackageChain::ForEdition(m_edition.lite);
    deps.login = [](const QString &server, const QString &db, const QString &user, const QString &password) {
        TQcomConnection connection;
        long ret = 0;
        connection.Login(server, db, user, password, ret);
        return ret;
    };
    deps.makeDirectMenu = [](QWidget *, TMenuData *menuData) -> QWidget * { return new TDMenuFrm(nullptr, menuData); };
    deps.previousLogin = [] {
        TQcomConnection connection;
        return QStringList { connection.get_Server(), connection.get_DbNm(), connection.get_UserNm(),
            connection.get_PassWd() };
    };
    deps.exitBackup = RunExitBackup;
    return deps;
}

void TShellStartup::StartExitPrograms()
{
    if (m_installFolder.isEmpty())
        return;
    const TProcessHelper helper(m_installFolder);
    // Programs that are not installed are simply not started.
    if (!m_refused
        && !helper.StartDetached(QStringLiteral("Exittask.exe"), { QStringLiteral("-e:") + m_programFile }))
        qCDebug(lcShell) << "Exittask not started";
    if (m_purgeDue
        && !helper.StartDetached(QStringLiteral("Dbpurge15.exe"),
            { QStringLiteral("-e:") + m_serverText, QStringLiteral("-f:") + m_manageDb }))
        qCDebug(lcShell) << "Dbpurge15 not started";
}

int TShellStartup::Run()
{
    bool purgeTest = false;
    try {
        // A start refused because another copy runs makes no folder or setting and starts nothing.
        PrepareNames();
        if (!CheckSingleInstance()) {
            // Refused: nothing more.
        } else if (!PrepareEnvironment() || !EnsureBridgeServer()) {
            // The connection was never made: no purge test.
            CloseInstanceGuard();
        } else {
            purgeTest = true;
            // This user's program alone runs from here on: what a killed
            // backup left (plain working copies, partial files) goes now.
            TBkupProc::RemoveLeftovers();
            if (NameOf(nameidx::EditionNo) == QLatin1String("2"))
                (void)NormalizeServerName(QSysInfo::machineHostName());
            if (!RunOnlineUpdate()) {
                (void)ShowNotices();
                if (PrepareDatabases()) {
                    auto splash = std::make_unique<TInitForm>(GetPackageName());
                    splash->show();
                    splash->repaint();
                    const long ret = Login();
                    if (ret > 0) {
                        TShellDeps deps = m_makeDeps ? m_makeDeps() : DefaultDeps();
                        auto *mainForm = new TMainForm(std::move(deps));
                        splash.reset();
                        mainForm->show();
                        TOPLogger::Instance()->Collection_Start(QStringLiteral("0010"));
                        TCVLMforFdk::Inst()->SetFormHandle(mainForm->Handle());
                        if (m_loop)
                            m_loop(mainForm);
                        else
                            QApplication::exec();
                        delete mainForm;
                        TCVLMforFdk::Release();
                        TOPLogger::Instance()->Collection_End(QStringLiteral("0011"));
                        TOPLogger::Release();
                        if (!LocalSettingsFile().isEmpty())
                            if (!LoadTextSlot(30, &m_serverText))
                                qCDebug(lcShell) << "no server name in slot 30";
                    }
                }
                CloseInstanceGuard();
            }
        }
        if (purgeTest && IsDatabasePurgeDue())
            m_purgeDue = true;
        helpwnd::Close();
        THHMgr::SetOpener(nullptr);
        THHMgr::Instance()->Terminate();
        THHMgr::Release();
        TNameMgr::Instance()->Terminate();
        TNameMgr::Release();
        TSaveMgr::Release();
    } catch (const std::exception &) {
        // As the original: nothing is shown, the exit steps go on.
    }
    StartExitPrograms();
    return 0;
}
