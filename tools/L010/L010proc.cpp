/*
 * Runs one conversion from the first volume to a registered company. Execute clears what an
 * earlier run left, makes the work folder and calls JoinAndConvert, which joins and expands the
 * cabinet and then calls Convert to create, fill and register the database. The run mark, a small
 * file in the user folder, names the work folder and later the database before either is created,
 * so that RemoveLeftovers can finish the clean-up after a killed run. m_workFolder links these
 * steps, and m_keepMark tells Execute whether the mark must outlive the run.
 */
#include "tools/L010/L010proc.h"

#include "base/Cp932.h"
#include "platform/bizobj/TLoginLogic.h"
#include "platform/bizobj/TQcomConnection.h"
#include "platform/bizobj/TqcomKshKnr.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSchema.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/files/TUtyCab.h"
#include "platform/managers/TNameMgr.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVariant>

namespace
{

constexpr int kNameUserFolder = 35;
constexpr int kNameShortProgram = 2;
const QString kCabinetName = QStringLiteral("___TEMP.CAB");

// Restores the login before the run whatever way the run ends.
class LoginGuard
{
public:
    // Only the database name is replaced; the other parts of the login carry over to the new
    // database.
    explicit LoginGuard(const QString &database)
        : m_saved(TDbRegistry::instance().login())
    {
        DbLogin l = m_saved;
        l.database = database;
        TDbRegistry::instance().setLogin(l);
    }
    ~LoginGuard() { TDbRegistry::instance().setLogin(m_saved); }
    LoginGuard(const LoginGuard &) = delete;
    LoginGuard &operator=(const LoginGuard &) = delete;

private:
    DbLogin m_saved;
};

} // namespace

TL010Proc::TL010Proc() = default;

TL010Proc::~TL010Proc()
{
    m_saved.password.fill(u'\0');
}

bool TL010Proc::SaveLoginInfo()
{
    const TQcomConnection connection;
    m_saved.password.fill(u'\0');
    m_saved.server = connection.get_Server();
    m_saved.database = connection.get_DbNm();
    m_saved.user = connection.get_UserNm();
    m_saved.password = connection.get_PassWd();
    m_saved.userCode = connection.get_UserCd();
    return !m_saved.database.isEmpty();
}

bool TL010Proc::SwitchDb(const QString &database, const QString &user, const QString &password)
{
    const HWND main = win::MainForm();
    if (!main)
        return false;
    // SendMessage returns only after the window has handled the message, so the record can live on
    // the stack and Result can be read right after the call. Result is preset to 0, which counts
    // as a failed login if the window leaves it untouched.
    StRELOGININFO info;
    info.Server = TDbRegistry::instance().login().server;
    info.Database = database;
    info.User = user;
    info.Password = password;
    info.Result = 0;
    (void)SendMessage(main, WM_RELOGIN, 0, LPARAM(&info));
    info.Password.fill(u'\0');
    return info.Result > 0;
}

QString TL010Proc::UserFolder() const
{
    // A folder given by SetUserFolder wins over the name table. When neither yields one the result
    // is empty, and LogPath and RunMarkPath are then empty too.
    if (!m_userFolder.isEmpty())
        return m_userFolder;
    QString folder;
    if (!TNameMgr::Instance()->GetName(kNameUserFolder, folder))
        return QString();
    return folder;
}

QString TL010Proc::LogPath() const
{
    const QString folder = UserFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("CONVERR.TXT"));
}

int TL010Proc::MakeTempFolder(QString *folder)
{
    QString error;
    // m_workFolder keeps its path after a run although CleanUp may have removed the folder, so the
    // directory itself is tested. Execute removes the mark at the end of a run, so a folder used
    // again needs a new one.
    if (!m_workFolder.isEmpty() && QFileInfo(m_workFolder).isDir()) {
        *folder = m_workFolder;
        return WriteRunMark(QString(), &error) ? 2 : -1;
    }
    const QString user = UserFolder();
    if (user.isEmpty())
        return -1;
    const QDir dir(user);
    // Takes the first number not in use: with temp000 and temp001 present, the folder becomes
    // temp002.
    for (int n = 0; n <= 999; ++n) {
        const QString name = QStringLiteral("temp%1").arg(n, 3, 10, QLatin1Char('0'));
        if (dir.exists(name))
            continue;
        // The mark names the folder before it is made: a run killed in
        // between leaves no folder that the next start does not know of.
        m_workFolder = dir.filePath(name);
        if (!WriteRunMark(QString(), &error))
            break;
        // When mkdir fails the loop goes on to the next number, whose mark replaces the one just
        // written.
        if (dir.mkdir(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            *folder = m_workFolder;
            return 1;
        }
    }
    // No folder was made, so the path is forgotten; otherwise CleanUp would work on a folder that
    // this object did not create.
    m_workFolder.clear();
    (void)QFile::remove(RunMarkPath());
    return -1;
}

void TL010Proc::RemoveWorkFiles(const QString &folder)
{
    QDir dir(folder);
    (void)dir.remove(kCabinetName);
    // Only the cabinet and the known record files are deleted by name, so a foreign file survives
    // and keeps the folder with it.
    for (const QString &name : l010::recordFileNames())
        (void)dir.remove(name);
    // Fails quietly when other files remain.
    (void)QDir().rmdir(folder);
}

void TL010Proc::CleanUp()
{
    if (!m_workFolder.isEmpty())
        RemoveWorkFiles(m_workFolder);
}

int TL010Proc::ExistDb(const QString &name, QString *error) const
{
    TDbRegistry &registry = TDbRegistry::instance();
    // The management database counts as taken here, so a request can never name it as the target
    // of a conversion.
    if (registry.databaseExists(name) || registry.isManageDb(name))
        return -1;
    QSqlDatabase db = registry.open(registry.manageDbName(), error);
    if (!db.isValid())
        return -2;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM KshKnr WHERE lower(cDbNm) = lower(?)"));
    q.addBindValue(name);
    if (!q.exec() || !q.next()) {
        *error = dberror::sqlExcept(q);
        return -2;
    }
    // The company list is asked as well, without regard to letter case, because a registered
    // company keeps its name reserved even when its database is not there.
    return q.value(0).toInt() > 0 ? -1 : 1;
}

QString TL010Proc::MakeDefaultDbName() const
{
    QString base;
    if (!TNameMgr::Instance()->GetName(kNameShortProgram, base) || !SqlDialect::isIdentifier(base))
        base = QStringLiteral("FRONTDESK");
    base = base.toUpper() + QStringLiteral("DB");
    QString error;
    // With the base "ABCDB" the first try is ABCDB01, then ABCDB02. A name whose state cannot be
    // told (-2) is passed over like a taken one. When no number is free the last name is returned
    // all the same, and CheckRequest tests it again before a run uses it.
    for (int i = 1; i <= 99; ++i) {
        const QString name = base + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        if (ExistDb(name, &error) == 1)
            return name;
    }
    return base + QStringLiteral("99");
}

QString TL010Proc::CheckRequest(const TL010Request &request) const
{
    // The limit counts CP932 bytes, not characters: 30 full-width characters of two bytes each
    // make 60 and pass, a 31st is refused.
    if (request.companyName.trimmed().isEmpty() || cp932::byteLength(request.companyName) > 60
        || !cp932::isStorable(request.companyName))
        return QStringLiteral("会社名は60バイト以内で入力してください。");
    if (!SqlDialect::isIdentifier(request.dbName) || request.dbName.size() > 128)
        return QStringLiteral("データベース名に使えない文字があります: %1").arg(request.dbName);
    QString error;
    switch (ExistDb(request.dbName, &error)) {
    case 1:
        break;
    case -1:
        return QStringLiteral("データベース %1 はすでにあります。").arg(request.dbName);
    default:
        return error;
    }
    TDbRegistry &registry = TDbRegistry::instance();
    QSqlDatabase db = registry.open(registry.manageDbName(), &error);
    if (!db.isValid())
        return error;
    QSqlQuery q(db);
    // The name is compared as it was entered; the trimming above serves only the test for an empty
    // name.
    q.prepare(QStringLiteral("SELECT count(*) FROM KshKnr WHERE cDataNm = ?"));
    q.addBindValue(request.companyName);
    if (!q.exec() || !q.next())
        return dberror::sqlExcept(q);
    if (q.value(0).toInt() > 0)
        return QStringLiteral("会社名 %1 はすでに使われています。").arg(request.companyName);
    return QString();
}

void TL010Proc::DropDb(const QString &name)
{
    TDbRegistry &registry = TDbRegistry::instance();
    // The registry's own connection is closed first, so that it does not hold the database while
    // the backend discards it.
    registry.close(name);
    registry.backend().discardNew(name);
}

bool TL010Proc::EntryKshKnr(const TL010Request &request, QString *errorText)
{
    TqcomKshKnr bo;
    QStringList struc;
    QString sError;
    long ret = 0;
    bo.DoProc(6, 49, 0, 0, struc, sError, ret);
    bo.DoProc(1, 273, 0, 1, struc, sError, ret);
    // struc starts empty and operator[] does not lengthen a list, so the two calls above must have
    // given it its elements before the request's values go in.
    struc[TqcomKshKnr::DataNm] = request.companyName;
    struc[TqcomKshKnr::DbNm] = request.dbName;
    struc[TqcomKshKnr::FldNm] = request.folder;
    struc[TqcomKshKnr::Bikou] = request.remark;
    bo.DoProc(3, 0, 0, 0, struc, sError, ret);
    // The ret of the call just made decides whether the company counts as registered; its error
    // text goes to the caller unchanged.
    if (ret != 0) {
        *errorText = sError;
        return false;
    }
    // The code is taken before the next call, which receives the same struc.
    m_registeredCode = struc.at(TqcomKshKnr::Cd).toLongLong();
    bo.DoProc(6, 50, 0, 0, struc, sError, ret);
    return true;
}

QString TL010Proc::RunMarkPath() const
{
    const QString folder = UserFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("L010RUN.TXT"));
}

bool TL010Proc::WriteRunMark(const QString &dbName, QString *errorText) const
{
    const QString mark = RunMarkPath();
    // QSaveFile replaces the old mark only at commit, so a write that is cut short leaves the
    // earlier mark whole instead of half a name.
    QSaveFile f(mark);
    if (mark.isEmpty() || !f.open(QIODevice::WriteOnly)
        || f.write(QStringLiteral("%1\n%2\n").arg(dbName, m_workFolder).toUtf8()) < 0 || !f.commit()) {
        *errorText = QStringLiteral("%1: 書き込めません。").arg(mark);
        return false;
    }
    return true;
}

void TL010Proc::RemoveLeftovers()
{
    const QString mark = RunMarkPath();
    QFile f(mark);
    if (mark.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    const QString name = lines.value(0).trimmed();
    const QString folder = lines.value(1).trimmed();
    QString error;
    // The name comes from a file and may lead to a removal, so it must be an identifier and must
    // not be the management database.
    if (SqlDialect::isIdentifier(name) && !TDbRegistry::instance().isManageDb(name)) {
        TDbRegistry &registry = TDbRegistry::instance();
        QSqlDatabase db = registry.open(registry.manageDbName(), &error);
        if (!db.isValid())
            return; // keep the mark: decide when the company list can be read
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT count(*) FROM KshKnr WHERE cDbNm = ?"));
        q.addBindValue(name);
        if (!q.exec() || !q.next())
            return;
        // A name found in the company list is kept. This covers a run killed between registering
        // the company and removing its mark.
        if (q.value(0).toInt() == 0) {
            // Also what is left of a database whose removal was cut short.
            DropDb(name);
            if (registry.databaseExists(name))
                return; // still in use: the next start tries again
        }
    }
    // Only a work folder of ours: a numbered folder right in the user folder.
    static const QRegularExpression workName(QStringLiteral("^temp[0-9]{3}$"));
    // With the user folder /data/u, the path /data/u/temp004 is accepted, while /data/x/temp004
    // and /data/u/temp4 are not. The folder this object holds itself is left out as well.
    const QFileInfo work(folder);
    if (!folder.isEmpty() && folder != m_workFolder && workName.match(work.fileName()).hasMatch()
        && work.absoluteDir() == QDir(UserFolder()))
        RemoveWorkFiles(work.absoluteFilePath());
    (void)QFile::remove(mark);
}

int TL010Proc::Execute(const l010::CnvVolumeHeader &first, const QString &sourcePath,
    const TL010Request &request, QString *convertedSummary, QString *errorSummary, QString *errorText)
{
    convertedSummary->clear();
    errorSummary->clear();
    errorText->clear();
    m_registeredCode = 0;
    m_keepMark = false;
    // This must come before MakeTempFolder, which overwrites the mark and with it the names of
    // what an earlier run left.
    RemoveLeftovers();
    QString folder;
    if (MakeTempFolder(&folder) < 0) {
        *errorText = QStringLiteral("作業フォルダーを作れません。");
        return JoinFailed;
    }
    const int result = JoinAndConvert(first, sourcePath, request, convertedSummary, errorSummary, errorText);
    // However the run ended: the work folder goes, then the mark (unless it
    // names a database still to be removed at the next start).
    CleanUp();
    if (!m_keepMark)
        (void)QFile::remove(RunMarkPath());
    return result;
}

int TL010Proc::JoinAndConvert(const l010::CnvVolumeHeader &first, const QString &sourcePath,
    const TL010Request &request, QString *convertedSummary, QString *errorSummary, QString *errorText)
{
    const QString folder = m_workFolder;
    const QString cabinet = QDir(folder).filePath(kCabinetName);
    // ConfirmCancel is asked only after CheckCancel reported a cancel, and the join stops only
    // when both say yes. Without a progress object the poll is false throughout.
    const l010::CancelPoll cancelPoll = [this] {
        const QString waitText = QStringLiteral("処理の準備中です。お待ちください.....");
        return m_progress && m_progress->CheckCancel(waitText) && m_progress->ConfirmCancel(waitText);
    };
    switch (l010::JoinVolumes(sourcePath, cabinet, m_mediaRequest, cancelPoll, errorText)) {
    case l010::JoinResult::Joined:
        break;
    case l010::JoinResult::Cancelled:
        return Cancelled;
    // Read and write failures share one code; JoinVolumes has already put the reason into
    // errorText.
    default:
        return JoinFailed;
    }
    // Record files of an earlier run in the same folder must not be taken for this one's.
    for (const QString &name : l010::recordFileNames())
        (void)QDir(folder).remove(name);
    QStringList written;
    if (TUtyCab::ExpandCabFaile(cabinet, folder, l010::recordFileNames(), &written, errorText) != 0)
        return ExpandFailed;
    return Convert(first, request, convertedSummary, errorSummary, errorText);
}

int TL010Proc::Convert(const l010::CnvVolumeHeader &first, const TL010Request &request,
    QString *convertedSummary, QString *errorSummary, QString *errorText)
{
    // The join may wait long for the operator to supply volumes, so the names are tested here,
    // just before the database is made.
    const QString refused = CheckRequest(request);
    if (!refused.isEmpty()) {
        *errorText = refused;
        return CreateFailed;
    }
    // The mark is rewritten with the database name before the database exists, so a run killed
    // during creation or conversion can still be cleaned up.
    if (!WriteRunMark(request.dbName, errorText))
        return CreateFailed;
    if (!dbschema::createEmptyCompanyDatabase(request.dbName, errorText))
        return CreateFailed;

    TL010Context context;
    context.companyName1 = first.companyName1;
    context.companyName2 = first.companyName2;
    context.fiscalYear = first.fiscalYear;
    context.edition = m_edition;
    context.reservedSlips = m_reservedSlips;
    context.logPath = LogPath();
    int result = TL010Cnv::Failed;
    {
        // The braces end the guard before EntryKshKnr, so the registration runs under the login
        // from before the run. The converter is declared after the guard and is therefore
        // destroyed first, while the new database is still the current login.
        LoginGuard login(request.dbName);
        std::unique_ptr<TL010Cnv> converter
            = m_factory ? m_factory(context, m_progress) : std::make_unique<TL010Cnv>(context, m_progress);
        QString errorTag;
        result = converter->Execute(QDir(m_workFolder).path() + QLatin1Char('/'), convertedSummary,
            errorSummary, errorText, &errorTag);
    }
    // A conversion whose registration fails counts as failed, and its database is dropped below
    // like that of any other failure.
    if (result == TL010Cnv::Ok && !EntryKshKnr(request, errorText))
        result = TL010Cnv::Failed;
    if (result == TL010Cnv::Ok)
        loginlogic::GrantFreshAdministrator(request.dbName);
    if (result != TL010Cnv::Ok) {
        DropDb(request.dbName);
        // Still there (in use elsewhere): the mark stays for the next start's clean-up.
        m_keepMark = TDbRegistry::instance().databaseExists(request.dbName);
        return result == TL010Cnv::Cancelled ? Cancelled : ConvertFailed;
    }
    // The run's own connection to the new company (and its kept statements) goes with the run.
    TDbRegistry::instance().close(request.dbName);
    // Refused records do not fail the run: the company is registered by now, and a non-empty error
    // summary only changes the result to ConvertedWithErrors.
    return errorSummary->isEmpty() ? Converted : ConvertedWithErrors;
}
