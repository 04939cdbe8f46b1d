/*
 * Carries out the backup of one company database and keeps the records around it. BackupDatabase
 * builds an information block, takes an image of the database in the private work folder, packs it
 * unless the fast form is asked for, has it encoded, and joins block and payload at the
 * destination through WriteFileAtomically. GetKshInfo fills the record the block is made from, so
 * it belongs before the backup; WriteKshKnr books the result in the company row afterwards.
 * RemoveLeftovers clears what a killed run left, guided by the note that WriteFileAtomically keeps
 * while it writes. The remaining methods read and store settings, folders and suggested paths.
 */
#include "shell/Bkupproc.h"

#include "base/StdFunc.h"
#include "platform/bizobj/TqcomKshKnr.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSnapshot.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/files/TDrvUty.h"
#include "platform/files/TUtyCab.h"
#include "platform/files/TWSCforFdk.h"
#include "platform/managers/TUserMgr.h"
#include "base/Cp932.h"
#include "platform/win/PrivateFolder.h"
#include "platform/win/WinMessages.h"
#include "shell/Bkupdump.h"
#include "shell/InstallEnv.h"
#include "shell/ShellLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <limits>

// Replaceable clock: the stamps and dated names made here, and the generation names of
// TAutoBackup, ask it for the time, so replacing it moves them together.
std::function<QDateTime()> TBkupProc::Now = [] { return QDateTime::currentDateTime(); };

namespace
{

// The position is the index into StKshInfo::counts. CountData puts these names into its SQL, so
// each must be a real table.
const char *const kCountTableNames[StKshInfo::kCountTables] = { "Shhn", "Tksk", "Shirsk", "Hsssk", "Mtsmr",
    "JchDnpy", "UrgDnpy", "NyknDnpy", "HtchDnpy", "ShirDnpy", "ShharDnpy", "ZaikoFrkDnpy", "KmttDnpy" };

// Block slot of each StKshInfo count (the company-management record keeps
// ship-to before suppliers).
const int kBlockSlotOfCount[StKshInfo::kCountTables] = { 0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

QString stamp(const QDateTime &t)
{
    // The three zeros are literal text, not milliseconds: a stamp has whole seconds.
    return t.toString(QStringLiteral("yyyyMMdd HH:mm:ss.000"));
}

// A text into its zero-ended CP932 slot of the block, cut to fit.
void putText(QByteArray &block, int offset, int size, const QString &text)
{
    // size includes the closing zero, so a slot of 11 takes at most ten bytes. The zero itself is
    // not written; it is there because MakeBackupInfo fills the block with zeros first.
    const QByteArray bytes = cp932::cutBytes(cp932::encode(text), size - 1);
    std::memcpy(block.data() + offset, bytes.constData(), size_t(bytes.size()));
}

void progressTo(HWND window, int value)
{
    // With a null window nothing is sent, so the callers report progress without testing for a
    // dialog.
    if (window)
        SendMessage(window, WM_BACKUP_PROGRESS, WPARAM(value), 0);
}

// The hidden partial name beside a target.
QString partialName(const QString &target)
{
    // For /d/a.x this gives /d/.a.x.partial. It must stay in the target's folder, because a rename
    // works only within one file system, and RemoveLeftovers recognises the leading dot and the
    // ending.
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".partial");
}

// The backup's own working files in the work folder all begin with this.
const QString kWorkPrefix = QStringLiteral("BACKUP.");

// Names the partial file being written, in the work folder, so that the
// start after a killed backup finds it (the destination of a dialog backup
// is stored nowhere else until it is complete).
class PartialNote
{
public:
    explicit PartialNote(const QString &partial)
    {
        m_work = TBkupProc::WorkFolder();
        // Noted before the folder is created, so that the destructor removes only a folder this
        // object made. Inside BackupDatabase the work folder already exists, and its removal is
        // left to cleanUp there.
        m_madeWork = !m_work.isEmpty() && !QFileInfo(m_work).isDir();
        if (m_work.isEmpty() || !win::EnsurePrivateFolder(m_work))
            return;
        // The file object ends with the constructor and is closed by that, so the note is handed
        // to the system before the partial file is opened.
        QFile note(m_work + QStringLiteral("/BACKUP.PARTIAL"));
        if (note.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && note.write(QFile::encodeName(partial)) > 0)
            m_note = note.fileName();
    }
    ~PartialNote()
    {
        if (!m_note.isEmpty())
            QFile::remove(m_note);
        // rmdir takes only an empty folder, so files of others keep it in place.
        if (m_madeWork)
            QDir().rmdir(m_work);
    }
    // A copy would remove the note while the first object still needs it.
    PartialNote(const PartialNote &) = delete;
    PartialNote &operator=(const PartialNote &) = delete;

private:
    QString m_work;
    QString m_note;
    bool m_madeWork = false;
};

// A rename changes the folder, not the file, so syncing the file alone does not make the new name
// last through a power cut.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

const char *StKshInfo::CountTable(int i)
{
    // An index outside the table gives an empty text, never a null pointer.
    return (i >= 0 && i < kCountTables) ? kCountTableNames[i] : "";
}

// ---------------------------------------------------------------------------
// Atomic file output.

bool WriteFileAtomically(const QString &target, const QByteArray &head, const QString &payload, QString *error)
{
    const QString partial = partialName(target);
    // Declared before the output is opened and destroyed after the rename or the removal, so the
    // note covers the whole life of the partial file.
    const PartialNote note(partial);
    auto fail = [&](const QString &text) {
        QFile::remove(partial);
        if (error)
            *error = text;
        return false;
    };
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("%1: %2").arg(partial, out.errorString()));
    // Narrowed to the owner while the file is still empty, before any data goes in.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!head.isEmpty() && out.write(head) != head.size())
        return fail(out.errorString());
    if (!payload.isEmpty()) {
        QFile in(payload);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: %2").arg(payload, in.errorString()));
        QByteArray buffer;
        qint64 copied = 0;
        while (true) {
            buffer = in.read(TBkupProc::kCopyBuffer);
            // An empty read means either the end or an error; only the error state tells them
            // apart.
            if (buffer.isEmpty()) {
                if (in.error() != QFileDevice::NoError)
                    return fail(in.errorString());
                break;
            }
            if (out.write(buffer) != buffer.size())
                return fail(out.errorString());
            copied += buffer.size();
        }
        // Compared with the size the payload has now, so a file that changed its length during the
        // copy is refused.
        if (copied != in.size())
            return fail(QStringLiteral("%1: short read").arg(payload));
    }
    // flush hands Qt's buffer to the system and fsync brings it to the disk. Both must precede the
    // rename, or a crash could leave the final name on incomplete data.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return fail(QStringLiteral("%1: cannot be written to disk").arg(partial));
    out.close();
    // rename replaces an existing target in one step: other programs see the old file or the whole
    // new one, and after a failure the old one is still there.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("%1: cannot be renamed").arg(target));
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool CopyFileForAll(const QString &source, const QString &target, QString *error)
{
    return WriteFileAtomically(target, QByteArray(), source, error);
}

// ---------------------------------------------------------------------------
// TBkupProc

QString TBkupProc::WorkFolder()
{
    const QString userFolder = TStdFunc::WithSlash(NameOf(nameidx::UserFolder));
    return userFolder.isEmpty() ? QString() : userFolder + QStringLiteral("Temp");
}

// Belongs to the program start, before any backup runs: it would take the pass file and the
// working files away from a running one.
void TBkupProc::RemoveLeftovers()
{
    // Handled before the test of the work folder, because the pass file lies in the runtime folder
    // and can be left over when there is no work folder.
    const QString pass = bkupdump::PassFile();
    if (!pass.isEmpty())
        QFile::remove(pass);
    const QString work = WorkFolder();
    if (work.isEmpty() || !QFileInfo(work).isDir())
        return;
    QFile note(work + QStringLiteral("/BACKUP.PARTIAL"));
    if (note.open(QIODevice::ReadOnly)) {
        // Only a hidden partial file of ours, whatever the note says.
        const QFileInfo partial(QFile::decodeName(note.readAll()));
        const QString name = partial.fileName();
        if (partial.isAbsolute() && name.startsWith(QLatin1Char('.'))
            && name.endsWith(QLatin1String(".partial")) && partial.isFile() && !partial.isSymLink())
            QFile::remove(partial.absoluteFilePath());
        note.close();
    }
    // The pattern covers the image, the cab and the note itself. The note goes only now, after its
    // partial file was dealt with, so a kill in between leaves it for the next start.
    const QStringList names
        = QDir(work).entryList({ kWorkPrefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        QFile::remove(work + QLatin1Char('/') + name);
}

TBkupProc::TBkupProc()
    : m_kshKnr(new TqcomKshKnr)
{
}

TBkupProc::~TBkupProc()
{
    delete m_kshKnr;
    // Called on the class, not on a member, so the end of each TBkupProc triggers it, short-lived
    // ones included.
    TWSCforFdk::Release();
}

QString TBkupProc::ProductCode()
{
    // Either code has three letters, which fills the 4-byte slot at the start of the information
    // block together with its closing zero.
    return NameOf(nameidx::EditionNo) == QLatin1String("2") ? QStringLiteral("FLT") : QStringLiteral("FPX");
}

void TBkupProc::GetComputerName(QString &name)
{
    const QString host = QHostInfo::localHostName();
    name = host.isEmpty() ? QStringLiteral("DEFAULT") : host;
}

bool TBkupProc::IsLocalServer()
{
    // Reset first and set to 1 only on the last way out, so the member agrees with the return
    // value. A computer or server name that cannot be found out counts as local.
    RemoteServer = 0;
    QString computer;
    GetComputerName(computer);
    if (computer == QLatin1String("DEFAULT"))
        return true;
    QString server;
    QString error;
    if (!GetServerName(server, error))
        return true;
    // The embedded engine (no server name) is always on this computer.
    if (server.isEmpty() || server.startsWith(QLatin1String("(local)"), Qt::CaseInsensitive))
        return true;
    // From HOST\INSTANCE only HOST is compared. A computer that calls itself pc1.office matches a
    // server entered as pc1.office or as pc1, in any case of letters.
    const QString host = server.section(QLatin1Char('\\'), 0, 0);
    const QString shortHost = computer.section(QLatin1Char('.'), 0, 0);
    if (host.compare(computer, Qt::CaseInsensitive) == 0 || host.compare(shortHost, Qt::CaseInsensitive) == 0
        || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1"))
        return true;
    RemoteServer = 1;
    return false;
}

bool TBkupProc::CanServerWrite()
{
    // A server's database is dumped through its connection by this
    // computer: no folder on the server is needed.
    if (TDbRegistry::instance().server().isSet())
        return true;
    QString computer;
    GetComputerName(computer);
    QString server;
    QString error;
    // A server name that is unreadable or empty does not stand in the way of a backup.
    if (!GetServerName(server, error) || server.isEmpty())
        return true;
    const QString host = server.section(QLatin1Char('\\'), 0, 0);
    return host.compare(computer, Qt::CaseInsensitive) == 0;
}

bool TBkupProc::MakeBackupInfo(QByteArray &block, StKshInfo &rec, int fast, QString &error)
{
    error.clear();
    // The zeros end and pad each slot. An offset is the sum of the sizes before it: 4 + 11 = 15,
    // 15 + 11 = 26, 26 + 61 = 87, so a changed size moves all later slots. The thirteenth count
    // starts at 341 + 12 * 10 = 461 and ends before 471, which kInfoSize has to cover.
    block = QByteArray(kInfoSize, '\0');
    putText(block, 0, 4, ProductCode());
    putText(block, 4, 11, rec.cDataVer);
    // The leading H marks a block whose payload is not packed; BackupDatabase skips the cab on the
    // same condition.
    putText(block, 15, 11, fast == 1 ? QStringLiteral("H") + rec.cVersion : rec.cVersion);
    putText(block, 26, 61, rec.cDataNm);
    putText(block, 87, 61, rec.cBikou);
    putText(block, 148, 129, rec.cDbNm);
    putText(block, 277, 41, rec.cKshNm1Jo);
    const QDateTime now = Now();
    putText(block, 318, 13, now.toString(QStringLiteral("yyyyMMddHHmm")));
    putText(block, 331, 10, QString::number(rec.iDataSize));
    for (int i = 0; i < StKshInfo::kCountTables; ++i)
        putText(block, 341 + i * 10, 10, QString::number(qMax(0, rec.counts[i].current)));
    // The same moment as in the block, but with seconds. WriteKshKnr stores it in mode 3, so the
    // company row agrees with the file.
    rec.dLstBackUpDay = stamp(now);
    return true;
}

bool TBkupProc::BackupDatabase(HWND progress, const QString &dest, StKshInfo &rec, int automatic, int &fast,
    const QString &password, QString &error)
{
    error.clear();
    progressTo(progress, 5);
    const QString work = WorkFolder();
    if (work.isEmpty()) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    // Remembered before the folder is made: cleanUp removes the folder only if this run created
    // it.
    const bool workExisted = QFileInfo(work).isDir();
    if (!workExisted && !win::EnsurePrivateFolder(work)) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    // Both working names begin with kWorkPrefix, by which RemoveLeftovers finds them after a kill.
    const QString image = work + QStringLiteral("/BACKUP.TMP");
    const QString cab = work + QStringLiteral("/BACKUP.CAB");
    auto cleanUp = [&] {
        QFile::remove(image);
        QFile::remove(cab);
        if (!workExisted)
            QDir().rmdir(work);
    };

    QByteArray block;
    if (!MakeBackupInfo(block, rec, fast, error))
        qCWarning(lcShell) << "backup: information block not made:" << error;

    // IsLocalServer has to come first in the condition, because it sets RemoteServer.
    if (!IsLocalServer() && RemoteServer == 1 && !CanServerWrite()) {
        error = QStringLiteral("A030E_CLIENTBACKUP_ERR");
        cleanUp();
        return false;
    }
    // The embedded engine's file is copied online; a server's company schema
    // is dumped by the server's client program. Either is one committed state.
    const bool onServer = TDbRegistry::instance().server().isSet();
    progressTo(progress, 15);
    QString why;
    if (onServer) {
        // The dump writes its reason, prefix included, straight into error. The snapshot returns a
        // bare reason in why, which gets its prefix below.
        if (!bkupdump::TakeServerDump(rec.cDbNm, image, &error)) {
            cleanUp();
            return false;
        }
    } else {
        const QString source = TDbRegistry::instance().filePath(rec.cDbNm);
        if (source.isEmpty() || !dbsnapshot::Take(source, image, &why)) {
            error = QStringLiteral("[SQLEXCEPT]") + (why.isEmpty() ? rec.cDbNm : why);
            cleanUp();
            return false;
        }
    }
    progressTo(progress, 50);
    progressTo(progress, -1);

    QString payload = image;
    if (fast != 1) {
        // The ending tells what kind of image the cab holds: an archive for pg_restore or a
        // database file.
        const QString member = rec.cDbNm + (onServer ? QStringLiteral(".pgdump") : QStringLiteral(".sqlite"));
        const int rc = TUtyCab::MakeCabFile(
            cab, image, member, [&](int pct) { progressTo(progress, pct); }, &why);
        if (rc != 0) {
            // A failed compression is an error: the copy is not booked.
            error = QStringLiteral("A030E_COMPRESS_FAILED");
            cleanUp();
            return false;
        }
        // The cab now holds the data, so the image goes at once and does not take up space while
        // the payload is encoded and copied.
        QFile::remove(image);
        payload = cab;
        progressTo(progress, -3);
        progressTo(progress, 95);
    }
    // Encode gets the path that the next step copies, so it has to be finished before. The
    // information block is not passed to it. Passwords are cut at kMaxPassword, so two that agree
    // up to that length count as the same.
    if (TWSCforFdk::Instance()->Encode({}, password.left(TWSCforFdk::kMaxPassword), payload, &why) != 0) {
        error = QStringLiteral("A030E_ENCRYPT_FAILED");
        cleanUp();
        return false;
    }
    // The destination is touched only here, so a failure in an earlier step leaves an existing
    // backup of that name as it was.
    if (!WriteFileAtomically(dest, block, payload, &why)) {
        error = QStringLiteral("A030E_WRITE_FAILED");
        cleanUp();
        return false;
    }
    cleanUp();
    // An automatic backup does not change the remembered path. Failing to store it is only logged,
    // because the backup itself is already complete.
    if (automatic == 0)
        if (!SaveLastPath(dest, why))
            qCWarning(lcShell) << "backup: last folder not kept:" << why;
    return true;
}

// Reads the company row of dbName into block. The first call must succeed before a field can be
// set, since the callers pass an empty list and it is that call which fills it.
bool TBkupProc::readKshKnr(TqcomKshKnr &bo, const QString &dbName, QStringList &block, QString &error)
{
    long rv = 0;
    bo.DoProc(6, 49, 0, 0, block, error, rv);
    if (rv != 0)
        return false;
    // The key field takes a condition, not a bare name: for ABC it reads [='ABC'].
    block[TqcomKshKnr::DbNm] = QStringLiteral("[='%1']").arg(dbName);
    bo.DoProc(0, 0, 0, 0, block, error, rv);
    if (rv == 0)
        bo.DoProc(0, 3, 0, 0, block, error, rv);
    return rv == 0;
}

bool TBkupProc::GetLoginInfo(QString &server, QString &database, qint16 &userCd, QString &displayName,
    QString &loginName, int &generations, int &fast, int &onceADay, QString &error)
{
    error.clear();
    const DbLogin login = TDbRegistry::instance().login();
    server = login.server;
    database = login.database;
    userCd = login.userCode;
    TUserMgr *users = TUserMgr::Instance();
    StUSER user;
    if (users->ReLoad(userCd) && users->GetUserData(user) == 0) {
        displayName = user.cName;
        loginName = user.cUserNm;
    } else {
        // An unreadable user record does not make the call fail: the return value depends on the
        // settings alone, so a caller has to look at error even after true.
        loginName.clear();
        error = QStringLiteral("0000E_CANT_READ_USERINFO");
    }
    return GetKnkySettings(userCd, generations, fast, onceADay);
}

bool TBkupProc::GetKnkySettings(qint16 userCd, int &generations, int &fast, int &onceADay)
{
    QString error;
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT iKnkyNInt1, iKnkyNInt2, iKnkyNInt3 FROM knky WHERE iUserCd = ?"));
    q.addBindValue(int(userCd));
    if (!q.exec() || !q.next())
        return false;
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    const int g = q.value(0).toString().toInt(&ok1);
    const int f = q.value(1).toString().toInt(&ok2);
    const int o = q.value(2).toString().toInt(&ok3);
    // An empty column does not convert to a number and fails here. The outputs are written only
    // when all three are good, so after false the caller's own values still stand.
    if (!ok1 || !ok2 || !ok3)
        return false;
    generations = g;
    fast = f;
    onceADay = o;
    return true;
}

bool TBkupProc::GetKshInfo(StKshInfo &rec, QString &error)
{
    error.clear();
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return false;
    {
        // The query ends with this inner block, before the company row is read through the
        // business object.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT cKshNm1Jo FROM JshInfo")) || !q.next()) {
            // No SQL error and yet no row means that the table is empty, which gets its own code.
            error = q.lastError().isValid() ? dberror::sqlExcept(q) : QStringLiteral("0-0-Z000N_READ_EOF");
            return false;
        }
        rec.cKshNm1Jo = q.value(0).toString();
    }
    TqcomKshKnr bo;
    QStringList block;
    // rec.cDbNm is the key and must be set by the caller.
    if (!readKshKnr(bo, rec.cDbNm, block, error))
        return false;
    QString ignored;
    // Both versions are optional: a failure leaves the field empty, and its reason goes to ignored
    // so that error stays clean for the caller.
    if (!GetVersion(rec.cVersion, ignored))
        rec.cVersion.clear();
    if (!GetDataVer(rec.cDataVer, ignored))
        rec.cDataVer.clear();
    rec.cDataNm = block.at(TqcomKshKnr::DataNm);
    rec.dLstBackUpDay = block.at(TqcomKshKnr::LstBackUpDay);
    rec.cFldNm = block.at(TqcomKshKnr::FldNm);
    rec.dLstAutoBackUpDay = block.at(TqcomKshKnr::LstAutoBackUpDay);
    rec.cBikou = block.at(TqcomKshKnr::Bikou);
    for (int i = 0; i < StKshInfo::kCountTables; ++i) {
        rec.counts[i].current = 0;
        // The row keeps Shirsk (count 2) in slot 3 and Hsssk (count 3) in slot 2; the others keep
        // their position. WriteKshKnr stores through the same table, so reading and writing must
        // change together.
        rec.counts[i].lastBackup = block.at(TqcomKshKnr::FirstCount + kBlockSlotOfCount[i]).toInt();
    }
    long rv = 0;
    bo.DoProc(6, 50, 0, 0, block, error, rv);
    if (rv != 0)
        return false;

    // The database's files: the file itself and its journal beside it; on a
    // server the size of its tables there.
    rec.iDataSize = 0;
    if (TDbRegistry::instance().server().isSet()) {
        // An empty result is an error, while 0 is a valid size of a schema without tables.
        const std::optional<quint32> size = bkupdump::ServerSizeKb(rec.cDbNm);
        if (!size) {
            error = QStringLiteral("[SQLEXCEPT]%1: size not readable").arg(rec.cDbNm);
            return false;
        }
        rec.iDataSize = *size;
        return CountData(rec, error);
    }
    const QString source = TDbRegistry::instance().filePath(rec.cDbNm);
    // The folder in the company row wins; only when it is empty is the folder of the database file
    // used.
    const QString folder = rec.cFldNm.isEmpty() ? QFileInfo(source).absolutePath() : rec.cFldNm;
    const QString prefix = source.isEmpty() ? rec.cDbNm : QFileInfo(source).completeBaseName();
    // For ABC.sqlite the pattern is ABC*, which takes in the journal files beside it.
    QDirIterator it(folder, { prefix + QStringLiteral("*") }, QDir::Files);
    quint64 total = 0;
    while (it.hasNext()) {
        it.next();
        // Each file is cut to whole KB before it is added: 1500 and 3000 bytes count as 1 + 2 = 3.
        total += quint64(it.fileInfo().size()) >> 10;
    }
    // Limited before the narrowing, so a very large total stays at the maximum instead of wrapping
    // to a small number.
    rec.iDataSize = quint32(qMin<quint64>(total, std::numeric_limits<quint32>::max()));
    return CountData(rec, error);
}

bool TBkupProc::CountData(StKshInfo &rec, QString &error)
{
    // Counted in the order of the original, stored by table.
    static const int order[] = { 4, 5, 6, 7, 8, 9, 10, 0, 1, 2, 3, 11, 12 };
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return false;
    // The list holds each index from 0 to 12 once, and the result goes to counts[i], so the
    // sequence only decides which table is reported when several cannot be read. Counts stored
    // before a failure stay in rec.
    for (int i : order) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(kCountTableNames[i])))
            || !q.next()) {
            error = dberror::sqlExcept(q);
            return false;
        }
        rec.counts[i].current = q.value(0).toInt();
    }
    return true;
}

bool TBkupProc::WriteKshKnr(
    int mode, StKshInfo &rec, const QString &user, const QString &process, const QString &saki, QString error)
{
    TqcomKshKnr bo;
    QStringList block;
    // The whole row is read first because the whole block is written back: fields a mode does not
    // set keep their stored values.
    if (!readKshKnr(bo, rec.cDbNm, block, error))
        return false;
    // Mode 0 marks the company as in use, 1 releases it, 2 books an automatic backup and its
    // destination, 3 books the backup time and the record counts. Any other mode writes the row
    // back unchanged.
    switch (mode) {
    case 0:
        block[TqcomKshKnr::InUse] = QStringLiteral("1");
        block[TqcomKshKnr::InUseUser] = user;
        block[TqcomKshKnr::InUseProcess] = process;
        break;
    case 1:
        block[TqcomKshKnr::InUse] = QStringLiteral("0");
        block[TqcomKshKnr::InUseUser] = user;
        block[TqcomKshKnr::InUseProcess] = process;
        break;
    case 2:
        // Taken from the clock now, whereas mode 3 uses the time that MakeBackupInfo put into the
        // record.
        block[TqcomKshKnr::LstAutoBackUpDay] = stamp(Now());
        block[TqcomKshKnr::LstAutoBackUpSaki] = saki;
        break;
    case 3:
        block[TqcomKshKnr::LstBackUpDay] = rec.dLstBackUpDay;
        for (int i = 0; i < StKshInfo::kCountTables; ++i)
            block[TqcomKshKnr::FirstCount + kBlockSlotOfCount[i]] = QString::number(rec.counts[i].current);
        break;
    default:
        break;
    }
    long rv = 0;
    bo.DoProc(4, 0, 0, 0, block, error, rv);
    // Kept aside because the closing call below overwrites rv. That call is made after a failed
    // write too, and true needs both to succeed.
    const bool stored = rv == 0;
    if (!stored)
        qWarning("exit backup: company row not booked (mode %d): %s", mode, qPrintable(error));
    bo.DoProc(6, 50, 0, 0, block, error, rv);
    return stored && rv == 0;
}

// Returns 1 when the company is in use, 0 when it is free and -1 on failure. Any mark other than
// "0" or empty counts as in use; user and process are filled only then.
int TBkupProc::GetInUse(const QString &dbName, QString &process, QString &user, QString &error)
{
    TqcomKshKnr bo;
    QStringList block;
    int result = 0;
    if (!readKshKnr(bo, dbName, block, error)) {
        result = -1;
    } else if (block.at(TqcomKshKnr::InUse) != QLatin1String("0") && !block.at(TqcomKshKnr::InUse).isEmpty()) {
        user = block.at(TqcomKshKnr::InUseUser);
        process = block.at(TqcomKshKnr::InUseProcess);
        result = 1;
    }
    long rv = 0;
    // A separate text keeps the reason of a failed read in error; it is replaced only when the
    // closing call fails as well.
    QString endError;
    bo.DoProc(6, 50, 0, 0, block, endError, rv);
    if (rv != 0) {
        error = endError;
        return -1;
    }
    return result;
}

int TBkupProc::GetRunningFunctions(const QString &dbName, QString &user, QString &function, QString &error)
{
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return -1;
    // The operator's own entries (this program, code "0010") are no other user at work.
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT iUserCd, cSyoriCd FROM RyshShrJky WHERE cDbNm = ? AND iUserCd <> ? ORDER BY cSyoriCd"));
    q.addBindValue(dbName);
    q.addBindValue(int(TDbRegistry::instance().login().userCode));
    if (!q.exec()) {
        error = dberror::sqlExcept(q);
        return -1;
    }
    // Only the first row, the one with the lowest function code, is reported, however many there
    // are. No row means that no other user is at work.
    if (!q.next())
        return 0;
    const int userCd = q.value(0).toInt();
    const QString code = q.value(1).toString();
    QSqlQuery u(db);
    u.prepare(QStringLiteral("SELECT cName FROM Visitor WHERE iUserCd = ?"));
    u.addBindValue(userCd);
    // A name that cannot be found leaves the output as the caller passed it, and the result is
    // still 1.
    if (u.exec() && u.next())
        user = u.value(0).toString();
    QSqlQuery s(db);
    s.prepare(QStringLiteral("SELECT cSyoriName FROM SyoriMst WHERE cSyoriCd = ?"));
    s.addBindValue(code);
    if (s.exec() && s.next())
        function = s.value(0).toString();
    return 1;
}

// ---------------------------------------------------------------------------
// Settings and paths

bool TBkupProc::GetManageDbName(QString &name, QString &error)
{
    error.clear();
    if (!ReadSetting(QStringLiteral("ManageDb"), &name)) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    return true;
}

bool TBkupProc::GetVersion(QString &version, QString &error)
{
    error.clear();
    if (!ReadSetting(QStringLiteral("Version"), &version)) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    version = cp932::cut(version, 10);
    // Ten is what the 11-byte version slot of the information block holds beside its closing zero.
    return true;
}

bool TBkupProc::GetPackageName(QString &name, QString &error)
{
    error.clear();
    if (!ReadSetting(QStringLiteral("PackageName"), &name)) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    return true;
}

bool TBkupProc::GetInstallFolder(QString &folder)
{
    if (!ReadSetting(QStringLiteral("InstallFolder"), &folder))
        return false;
    folder = TStdFunc::WithSlash(folder);
    return true;
}

bool TBkupProc::GetServerName(QString &server, QString &error)
{
    error.clear();
    // Separates two cases: without a settings file the call fails, while a slot that was never
    // written falls back to the login below.
    if (LocalSettingsFile().isEmpty()) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    if (!LoadTextSlot(30, &server)) {
        // Not written yet: the login of this program is the truth.
        server = TDbRegistry::instance().login().server;
    }
    return true;
}

bool TBkupProc::GetDataVer(QString &dataVer, QString &error)
{
    error.clear();
    QSqlDatabase db = TDbRegistry::instance().current(&error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    const QString manage = TDbRegistry::instance().manageDbName();
    // A schema name cannot be bound as a parameter and goes into the SQL text, so only a plain
    // identifier is accepted.
    if (!SqlDialect::isIdentifier(manage)) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    if (!q.exec(QStringLiteral("SELECT cDataVer FROM %1.JshInfo").arg(manage)) || !q.next()) {
        error = q.lastError().isValid() ? dberror::sqlExcept(q) : QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    dataVer = q.value(0).toString().trimmed();
    return true;
}

bool TBkupProc::LoadLastPath(QString &path)
{
    path.clear();
    return LoadTextSlot(0, &path);
}

bool TBkupProc::SaveLastPath(const QString &path, QString &error)
{
    error.clear();
    // The slot keeps the full path of the last backup; GetDefaultPath takes the folder out of it.
    if (!SaveTextSlot(0, path)) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    return true;
}

bool TBkupProc::LoadBackupFolder(QString &folder)
{
    QByteArray bytes;
    if (LoadSlot(4, 256, &bytes)) {
        // The slot is a zero-padded field of 256 bytes: the text ends at the first zero, or at the
        // end of the field when there is none.
        const int end = bytes.indexOf('\0');
        folder = cp932::decode(end < 0 ? bytes : bytes.left(end));
        if (!folder.isEmpty())
            return true;
    }
    // Reached when the slot is missing or holds an empty text; the result is true in this case
    // too.
    folder = NameOf(nameidx::UserFolder);
    return true;
}

bool TBkupProc::SaveBackupFolder(const QString &folder)
{
    if (NameOf(nameidx::UserFolder).isEmpty())
        return false;
    // Cut to 255 bytes so that at least one zero follows the text, which is where LoadBackupFolder
    // stops reading. The resize then pads to the fixed slot length.
    QByteArray bytes = cp932::cutBytes(cp932::encode(folder), 255);
    bytes.resize(256, '\0');
    return SaveSlot(4, bytes, 256);
}

bool TBkupProc::MakeDatedName(const QString &name, QString &dated, QString &error)
{
    error.clear();
    const QString ext = NameOf(nameidx::ShortName);
    if (ext.isEmpty()) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return false;
    }
    const QDate d = Now().date();
    // Year first and padded numbers, so that names sort by date: the third of May ends in 05.03
    // before the closing bracket.
    dated = QStringLiteral("%1(%2.%3.%4).%5")
                .arg(name)
                .arg(d.year(), 4, 10, QLatin1Char('0'))
                .arg(d.month(), 2, 10, QLatin1Char('0'))
                .arg(d.day(), 2, 10, QLatin1Char('0'))
                .arg(ext);
    return true;
}

bool TBkupProc::GetDefaultPath(const QString &name, int fromLastPath, QString &path, QString &error)
{
    path.clear();
    QString dated;
    // Without a dated name the path is only a folder ending in a slash, and the call still returns
    // true; CheckPath answers 3 for such a path if the folder exists.
    if (!MakeDatedName(name, dated, error))
        qCWarning(lcShell) << "backup: dated name not made:" << error;
    QString folder;
    QString last;
    if (fromLastPath && LoadLastPath(last) && !last.isEmpty())
        folder = QFileInfo(last).absolutePath() + QLatin1Char('/');
    if (folder.isEmpty()) {
        // Used when the last path is not wanted, not stored or empty; the install folder comes in
        // only if the system names no documents folder.
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() && !GetInstallFolder(folder))
            folder.clear();
        folder = TStdFunc::WithSlash(folder);
    }
    path = folder + dated;
    return true;
}

// Returns 0 for a usable path, 1 for a forbidden or control character, 2 for a path that is not
// absolute or whose folder is missing, and 3 when no file name is given. The first failing test
// decides: "a?b" gives 1 although it is relative as well.
int TBkupProc::CheckPath(const QString &path)
{
    // Linux paths: '/' separates, so it is no forbidden character here.
    static const QString forbidden = QStringLiteral("\"*:<>?|\\");
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            return 1;
    }
    const QFileInfo fi(path);
    if (!QDir::isAbsolutePath(path) || !QFileInfo(fi.absolutePath()).isDir())
        return 2;
    if (path.endsWith(QLatin1Char('/')) || fi.fileName().isEmpty())
        return 3;
    return 0;
}

bool TBkupProc::CheckWorkSpace(qint64 kilobytes)
{
    const QString folder = NameOf(nameidx::UserFolder);
    // Twice the size, because BackupDatabase keeps the image and the growing cab side by side
    // until the packing is done: 500000 KB ask for 1000000.
    return TDrvUty::CheckDevice(TStdFunc::WithSlash(folder) + QStringLiteral("temp.dat"), kilobytes * 2) == TDrvUty::Enough;
}

bool TBkupProc::FindOldestBackup(const QString &path, QString &oldest)
{
    oldest.clear();
    const QString ext = NameOf(nameidx::ShortName);
    const QFileInfo fi(path);
    QDir dir(fi.absolutePath());
    QDateTime best;
    const QFileInfoList files = dir.entryInfoList({ QStringLiteral("*.") + ext }, QDir::Files, QDir::Name);
    for (const QFileInfo &f : files) {
        // The file named by path itself is no candidate, so a new backup is never offered as the
        // oldest one.
        if (f.absoluteFilePath() == fi.absoluteFilePath())
            continue;
        const QDateTime t = f.lastModified();
        // The first file is taken while best is still invalid. The comparison is strict and the
        // list is sorted by name, so of two files with the same time the first name wins.
        if (!best.isValid() || t < best) {
            best = t;
            oldest = f.absoluteFilePath();
        }
    }
    // True also when nothing was found; an empty oldest tells the caller so.
    return true;
}
