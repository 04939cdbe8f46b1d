/*
 * Sets up the names, folders and stored settings that the rest of the program works with.
 * FindFolderBases supplies the bases, FillNameTable turns them and the edition code into entries
 * of the shared name table, and PrepareUserFolders then creates folders and copies files from
 * those entries. ReadSetting and the slot functions also find their key or file through the table,
 * so they fail until it is filled. Settings go through TRegMgr, numbered slots through the one
 * shared TSaveMgr, which is opened and closed again within each call.
 */
#include "shell/InstallEnv.h"

#include "base/StdFunc.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/managers/TSaveMgr.h"
#include "base/Cp932.h"
#include "platform/win/PrivateFolder.h"
#include "shell/ShellLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace
{

QString withoutSlash(QString folder)
{
    // The size check keeps the root folder "/" from becoming an empty path.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// One edition's row of the name table.
struct EditionRow {
    const char16_t *code;
    const char16_t *editionNo;
    const char16_t *programFile;
    const char16_t *shortName;
    const char16_t *folder; // below HKEY_LOCAL_MACHINE\Software\Vessar and in the user folder
    const char16_t *level;
    const char16_t *helpFile;
    // When false, PackageSubType is not consulted for this edition and index 20 is left as it was.
    bool lanMarker;
};

// clang-format off
const EditionRow editionRows[] = {
    {u"_FLT", u"2", u"frontlite.exe", u"frontlite", u"Frontlite", u"L1", u"Frontpro.chm",  false},
    {u"_FQX", u"3", u"frontdesk.exe", u"frontedge", u"Frontedge", u"L3", u"Frontpro.chm",  false},
    {u"_FCR", u"4", u"frontcore.exe", u"frontcore", u"Frontcore", u"L4", u"Frontcore.chm", true},
};
// clang-format on

const EditionRow *findRow(const QString &code)
{
    for (const EditionRow &r : editionRows) {
        if (code == QString::fromUtf16(r.code))
            return &r;
    }
    // Not an error: FillNameTable takes null as the case where just the folders and the LAN marker
    // are written.
    return nullptr;
}

void setName(int index, const QString &text)
{
    TNameMgr::Instance()->SetName(index, text);
}

// "Lan" in index 20 when the edition's PackageSubType says so.
void setLanMarker()
{
    // The read goes through the edition key, so index 5 must be in the table before this runs. Any
    // other sub-type, or none, leaves index 20 untouched.
    QString subType;
    if (ReadSetting(QStringLiteral("PackageSubType"), &subType)
        && (subType == QLatin1String("with") || subType == QLatin1String("for")))
        setName(nameidx::LanMarker, QStringLiteral("Lan"));
}

// Copies src to dst when dst is missing and src is a file; the copy is the user's own (0600).
void copyIfMissing(const QString &src, const QString &dst)
{
    const QFileInfo s(src);
    if (QFileInfo::exists(dst) || !s.isFile())
        return;
    // QFile::copy gives the copy the source's permissions, so they are narrowed afterwards, and
    // only when the copy succeeded.
    if (QFile::copy(src, dst))
        QFile::setPermissions(dst, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString programBaseName()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).completeBaseName();
    if (!name.isEmpty())
        return name;
    QString file = NameOf(nameidx::ProgramFile);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // Cuts the extension only when something stands before the dot: "frontlite.exe" gives
    // "frontlite", while a name that merely starts with a dot stays whole.
    return dot > 0 ? file.left(dot) : file;
}

} // namespace

StFOLDERBASES FindFolderBases()
{
    StFOLDERBASES b;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder the home folder serves as the user base.
    if (docs.isEmpty())
        docs = QDir::homePath();
    b.UserBase = TStdFunc::WithSlash(docs, true);
    b.DataBase = TStdFunc::WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), true);
    b.CommonFiles = b.DataBase;
    return b;
}

void SecureVessarFolders(const StFOLDERBASES &bases)
{
    // Failures are met again when the folders are used; here they are only logged.
    if (!bases.UserBase.isEmpty() && !win::EnsurePrivateFolder(bases.UserBase + QStringLiteral("Vessar")))
        qCWarning(lcShell) << "user Vessar folder not made private";
    if (!bases.DataBase.isEmpty() && !win::EnsurePrivateFolder(bases.DataBase + QStringLiteral("Vessar")))
        qCWarning(lcShell) << "data Vessar folder not made private";
}

void FillNameTable(const QString &editionCode, const StFOLDERBASES &bases)
{
    const EditionRow *row = findRow(editionCode);
    // A code without a row, such as "_FPX", works in the folder Frontpro.
    const QString folder = row ? QString::fromUtf16(row->folder) : QStringLiteral("Frontpro");
    if (row) {
        const QString root = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vessar\\") + folder;
        const QString shortName = QString::fromUtf16(row->shortName);
        QString modelPart = shortName;
        // The model files use the short name with a capital: "frontlite" gives
        // "QFrontliteMNG_DATA.MDL". The local settings file below keeps the small letter, as in
        // "LocalEnv.frontlite".
        modelPart[0] = modelPart[0].toUpper();
        setName(nameidx::EditionNo, QString::fromUtf16(row->editionNo));
        setName(nameidx::ProgramFile, QString::fromUtf16(row->programFile));
        setName(nameidx::ShortName, shortName);
        setName(nameidx::EditionRoot, root);
        setName(nameidx::ConditionKey, root + QStringLiteral("\\Condition"));
        setName(nameidx::EditionKey, root + QStringLiteral("\\Registration"));
        setName(nameidx::ManageModel, QStringLiteral("Q%1MNG_DATA.MDL").arg(modelPart));
        setName(nameidx::CompanyModel, QStringLiteral("Q%1MDL_DATA.MDL").arg(modelPart));
        setName(nameidx::LocalEnvFile, QStringLiteral("LocalEnv.") + shortName);
        setName(nameidx::FormEditor, QStringLiteral("fmdsgn15.exe"));
        // Index 11, the access word, stays the name manager's own: the same in every row.
        setName(nameidx::Level, QString::fromUtf16(row->level));
        setName(nameidx::TextIo, QStringLiteral("Ltextio.exe"));
        setName(nameidx::FixedNo31, QStringLiteral("13"));
        setName(nameidx::FixedNo32, QStringLiteral("7"));
        setName(nameidx::HelpFile, QString::fromUtf16(row->helpFile));
        setName(nameidx::Favourites, QStringLiteral("お気に入り"));
        setName(nameidx::SharedName, QStringLiteral("ヴェッサ共有"));
    }

    setName(nameidx::UserFolder, bases.UserBase + QStringLiteral("Vessar/") + folder + QLatin1Char('/'));
    // An unknown data base leaves the name empty instead of a relative path, and
    // PrepareUserFolders skips the data and maintenance folders for an empty name, unless DataPath
    // supplies one.
    setName(nameidx::DataFolder,
        bases.DataBase.isEmpty() ? QString()
                                 : bases.DataBase + QStringLiteral("Vessar/") + folder + QLatin1Char('/'));
    // Must stay below the block that writes the edition key, as the marker is read from a setting
    // under that key. Without a row, the key already in the table is used.
    if (!row || row->lanMarker)
        setLanMarker();
    setName(nameidx::CommonShared, bases.CommonFiles + QStringLiteral("Vessar Shared/Common/"));
}

bool CreateFolderChain(const QString &path)
{
    const QString p = TStdFunc::WithSlash(path, true);
    // Only absolute paths are accepted, so nothing is created relative to the current folder.
    if (p.isEmpty() || !p.startsWith(QLatin1Char('/')))
        return false;
    // Every folder below the root, in order; a missing one is made 0700.
    for (qsizetype i = 1; i < p.size(); ++i) {
        // Each slash after the first ends one folder to check: "/a/b/" is handled as "/a" and then
        // "/a/b", so a parent exists before its child is made.
        if (p.at(i) != QLatin1Char('/'))
            continue;
        const QString folder = p.left(i);
        const QByteArray native = QFile::encodeName(folder);
        struct stat st;
        if (::stat(native.constData(), &st) == 0) {
            // stat follows links, so a link to a folder passes; anything else in the way ends the
            // chain. Existing folders keep their mode.
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        // EEXIST is accepted because another process may create the folder between the stat and
        // this call.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

void PrepareUserFolders()
{
    // Read once, since nothing below changes index 35; the data folder, in contrast, is read only
    // after DataPath has been applied.
    const QString userFolder = NameOf(nameidx::UserFolder);
    // Print-form folder.
    if (!userFolder.isEmpty() && !QFileInfo::exists(userFolder + QStringLiteral("pform")))
        if (!CreateFolderChain(userFolder + QStringLiteral("pform/")))
            qCWarning(lcShell) << "print-form folder not made";

    // DataPath replaces the data folder.
    QString dataPath;
    // A blank DataPath counts as not set. The new name has to be in the table before the data
    // folder is read back, or the maintenance folders would be made under the old one.
    if (ReadSetting(QStringLiteral("DataPath"), &dataPath) && !dataPath.trimmed().isEmpty())
        setName(nameidx::DataFolder, TStdFunc::WithSlash(dataPath.trimmed(), true));

    // Data folder and maintenance folders.
    const QString dataFolder = NameOf(nameidx::DataFolder);
    if (!dataFolder.isEmpty()) {
        if (!QFileInfo::exists(withoutSlash(dataFolder)))
            if (!CreateFolderChain(dataFolder))
                qCWarning(lcShell) << "data folder not made";
        for (const char *sub : { "qMente/W/", "qMente/M/" }) {
            const QString folder = dataFolder + QLatin1String(sub);
            // Tested without the closing slash, so a plain file of that name also counts as
            // present and no creation is tried.
            if (!QFileInfo::exists(withoutSlash(folder)))
                if (!CreateFolderChain(folder))
                    qCWarning(lcShell) << "maintenance folder not made:" << sub;
        }
    }

    // Copies from the install folder, never over the user's own files.
    const QString localEnv = NameOf(nameidx::LocalEnvFile);
    QString installFolder;
    // Without a user folder, a settings file name or an install folder there is no source or
    // target for the copies, so the function ends here; the folders above are already made by
    // then.
    if (userFolder.isEmpty() || localEnv.isEmpty() || EditionKey().isEmpty()
        || !ReadSetting(QStringLiteral("InstallFolder"), &installFolder))
        return;
    installFolder = TStdFunc::WithSlash(installFolder, true);
    if (installFolder.isEmpty())
        return;
    if (!CreateFolderChain(userFolder))
        qCWarning(lcShell) << "user folder not made";
    copyIfMissing(installFolder + localEnv, userFolder + localEnv);
    const QDir forms(installFolder + QStringLiteral("pform"));
    const QStringList files
        = forms.entryList({ QStringLiteral("*.prn") }, QDir::Files | QDir::NoDotAndDotDot);
    // Takes only the *.prn files directly in the install folder's pform; each is checked on its
    // own, so a form added later is still copied at the next start.
    for (const QString &f : files)
        copyIfMissing(forms.filePath(f), userFolder + QStringLiteral("pform/") + f);
}

QString NameOf(int index)
{
    QString text;
    if (!TNameMgr::Instance()->GetName(index, text))
        return QString();
    return text;
}

QString EditionKey()
{
    return NameOf(nameidx::EditionKey);
}

bool ReadSetting(const QString &name, QString *value)
{
    // An empty key means the name table has not been filled, and no lookup is tried.
    const QString key = EditionKey();
    if (key.isEmpty())
        return false;
    QString v;
    if (TRegMgr().GetString(key, name, v, 260) != TRegMgr::Ok)
        return false;
    // Written only on success, so a caller's default survives a failed read. A null pointer just
    // asks whether the setting can be read.
    if (value)
        *value = v;
    return true;
}

QString GetPackageName()
{
    QString name;
    // A setting that exists but is empty is returned as it is; the program's file name stands in
    // only when the read fails.
    if (ReadSetting(QStringLiteral("PackageName"), &name))
        return name;
    return programBaseName();
}

QString GetPackageSName()
{
    QString name;
    if (ReadSetting(QStringLiteral("PackageSName"), &name))
        return name;
    return programBaseName();
}

int NormalizeServerName(const QString &computerNameIn)
{
    if (computerNameIn.isEmpty())
        return 1;
    // "DEFAULT" stands for this machine and becomes "(local)". Other names are cut to 259, which
    // matches the limit of the text slot written below.
    const QString computerName = computerNameIn == QLatin1String("DEFAULT") ? QStringLiteral("(local)")
                                                                            : cp932::cut(computerNameIn, 259);

    const QString settingsFile = LocalSettingsFile();
    // Noted before any slot is opened, so that the end of the function can tell a file the user
    // already had from one that came into being during this call.
    const bool fileExisted = !settingsFile.isEmpty() && QFileInfo::exists(settingsFile);
    QString server;
    // Slot 30 takes precedence over the Server setting. A slot that loads but is blank still
    // counts as found, so the setting is not asked and the result is 3.
    bool haveServer = !settingsFile.isEmpty() && LoadTextSlot(30, &server);
    if (!haveServer)
        haveServer = ReadSetting(QStringLiteral("Server"), &server);
    if (!haveServer)
        return 2;
    // The embedded engine is named by no server at all; a name would point the login elsewhere.
    if (server.trimmed().isEmpty())
        return 3;

    QString instance;
    // Only what follows the last backslash is kept: with the computer name NEWPC, "OLDPC\SQL1"
    // becomes "NEWPC\SQL1", while "OLDPC" and "OLDPC\" both become "NEWPC".
    const qsizetype slash = server.lastIndexOf(QLatin1Char('\\'));
    if (slash >= 0 && slash + 1 < server.size())
        instance = server.mid(slash + 1);
    const QString newServer = instance.isEmpty() ? computerName : computerName + QLatin1Char('\\') + instance;

    // A failed store, here or in the slot, is logged and the result is still 0.
    if (TRegMgr().SetString(EditionKey(), QStringLiteral("Server"), newServer) != TRegMgr::Ok)
        qCWarning(lcShell) << "server name not stored in the settings";
    if (!settingsFile.isEmpty()) {
        if (!SaveTextSlot(30, newServer))
            qCWarning(lcShell) << "server name not stored in slot 30";
        // Where no local settings file existed, none is left behind, and the new name is kept in
        // the settings alone.
        if (!fileExisted)
            QFile::remove(settingsFile);
    }
    return 0;
}

QString LocalSettingsFile()
{
    const QString folder = NameOf(nameidx::UserFolder);
    const QString file = NameOf(nameidx::LocalEnvFile);
    if (folder.isEmpty() || file.isEmpty())
        return QString();
    return folder + file;
}

bool LoadSlot(int slot, int size, QByteArray *bytes)
{
    const QString file = LocalSettingsFile();
    if (file.isEmpty() || size <= 0)
        return false;
    TSaveMgr *mgr = TSaveMgr::Instance();
    if (mgr->Open(file) != TSaveMgr::Ok)
        return false;
    QByteArray buffer(size, '\0');
    const int rc = mgr->Load(slot, size, buffer.data());
    // Closed before the result is looked at, so a failed load does not leave the shared manager
    // open for the next caller.
    mgr->Close();
    if (rc != TSaveMgr::Ok)
        return false;
    // The caller's array changes only when the whole load succeeded; a null pointer just tests the
    // slot.
    if (bytes)
        *bytes = buffer;
    return true;
}

bool SaveSlot(int slot, const QByteArray &bytes, int size)
{
    const QString file = LocalSettingsFile();
    if (file.isEmpty() || size <= 0)
        return false;
    // The file's folder may not exist yet on a first save, so its chain is made before the manager
    // opens the file.
    if (!CreateFolderChain(QFileInfo(file).absolutePath() + QLatin1Char('/')))
        return false;
    QByteArray buffer(size, '\0');
    // Shorter data is padded with zeros and longer data is cut at size: 5 bytes saved with size
    // 260 leave 255 zeros, so nothing undefined reaches the file.
    memcpy(buffer.data(), bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), size)));
    TSaveMgr *mgr = TSaveMgr::Instance();
    if (mgr->Open(file) != TSaveMgr::Ok)
        return false;
    const int rc = mgr->Save(slot, size, buffer.constData());
    mgr->Close();
    return rc == TSaveMgr::Ok;
}

bool LoadTextSlot(int slot, QString *text)
{
    QByteArray bytes;
    if (!LoadSlot(slot, 260, &bytes))
        return false;
    // The text ends at the first zero byte, which keeps the padding out of the decoded string;
    // with no zero, all 260 bytes are decoded.
    const qsizetype end = bytes.indexOf('\0');
    if (text)
        *text = cp932::decode(end >= 0 ? bytes.left(end) : bytes);
    return true;
}

bool SaveTextSlot(int slot, const QString &text)
{
    // The text is encoded before it is cut because the limit counts CP932 bytes, where a Japanese
    // character can take two. Stopping at 259 leaves at least one zero in the 260 bytes for
    // LoadTextSlot to find.
    return SaveSlot(slot, cp932::cutBytes(cp932::encode(text), 259), 260);
}
