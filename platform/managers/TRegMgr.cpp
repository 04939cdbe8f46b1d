/*
 * Stores registry-style settings in INI files, one file per key, below a configuration root that
 * can be overridden. Reading, writing and filling in defaults all map the key through FileForKey,
 * which refuses keys that do not form a plain path. Writers prepare the folder first, then write,
 * and finally restrict the file to its owner. Outcomes are returned as codes, and output values
 * change only on Ok.
 */
#include "platform/managers/TRegMgr.h"

#include "base/StdFunc.h"
#include "platform/Version.h"
#include "base/Cp932.h"
#include "platform/win/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <cstring>

namespace
{

QMutex rootMutex;
QString rootOverride;

const QString keyPrefix = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\");

// A slash must not get through, because QSettings would take it as a group separator.
bool plainValueName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(name).hasMatch();
}

void makePrivate(const QString &file)
{
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

TRegDefaults TRegDefaults::ForEdition(const QString &editionFolder)
{
    TRegDefaults d;
    // Only the package name depends on this; an edition folder other than "Frontlite" gets the
    // full edition's name.
    const bool lite = editionFolder.compare(QLatin1String("Frontlite"), Qt::CaseInsensitive) == 0;
    d.InstallFolder = TStdFunc::WithSlash(QCoreApplication::applicationDirPath());
    d.PackageName = lite ? QStringLiteral("販売管理 lite") : QStringLiteral("販売管理");
    d.PackageSName = d.PackageName;
    d.PackageType = QStringLiteral("Standalone");
    d.DataPath = TStdFunc::WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Vessar/") + editionFolder);
    d.ManageDb = QStringLiteral("FrontMng");
    d.AutoBackupExecute = QStringLiteral("Execute");
    d.Version = fdkVersion();
    return d;
}

void TRegMgr::SetConfigRoot(const QString &root)
{
    QMutexLocker lock(&rootMutex);
    rootOverride = root;
}

QString TRegMgr::ConfigRoot()
{
    {
        // The inner block releases the mutex before the standard location is looked up.
        QMutexLocker lock(&rootMutex);
        if (!rootOverride.isEmpty())
            return QDir::cleanPath(rootOverride);
    }
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

// The prefix is dropped and the rest becomes the path:
// "HKEY_LOCAL_MACHINE\Software\Vessar\Frontpro\Condition" maps to "Vessar/Frontpro/Condition.ini"
// under the root. An empty result means that the key is refused or there is no root.
QString TRegMgr::FileForKey(const QString &key)
{
    if (!key.startsWith(keyPrefix, Qt::CaseInsensitive))
        return QString();
    const QStringList parts = key.mid(keyPrefix.size()).split(QLatin1Char('\\'));
    static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_ .\\-]{0,63}$"));
    for (const QString &p : parts) {
        // The pattern excludes empty parts and "..", so the file stays below the root. A trailing
        // dot is refused as well, since Windows drops it from file names.
        if (!part.match(p).hasMatch() || p.endsWith(QLatin1Char('.')))
            return QString();
    }
    const QString root = ConfigRoot();
    if (root.isEmpty())
        return QString();
    return root + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".ini");
}

int TRegMgr::GetString(const QString &key, const QString &name, QString &value, int maxBytes) const
{
    if (!plainValueName(name) || maxBytes <= 0)
        return InvalidParameter;
    const QString file = FileForKey(key);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return NotFound;
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError || !settings.contains(name))
        return NotFound;
    // A hand-written value with commas reads as a list in this format; give it back whole.
    const QVariant v = settings.value(name);
    const QString text
        = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    // One byte is kept for the terminating zero: "販売管理" is 8 bytes in CP932 and needs a maxBytes
    // of at least 9.
    if (cp932::byteLength(text) + 1 > maxBytes)
        return MoreData;
    value = text;
    return Ok;
}

int TRegMgr::GetString(const QString &key, const QString &name, int size, char *buffer) const
{
    if (!buffer || size <= 0)
        return InvalidParameter;
    QString text;
    // Passing size as the byte limit makes the call below refuse a text that does not fit, so the
    // copy needs no check of its own.
    const int rc = GetString(key, name, text, size);
    if (rc != Ok)
        return rc;
    const QByteArray bytes = cp932::encode(text);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return Ok;
}

int TRegMgr::SetString(const QString &key, const QString &name, const QString &value) const
{
    if (!plainValueName(name))
        return InvalidParameter;
    const QString file = FileForKey(key);
    if (file.isEmpty())
        return InvalidParameter;
    if (!win::EnsurePrivateFolder(QFileInfo(file).absolutePath()))
        return AccessDenied;
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(name, value);
    // Writes now rather than in the destructor, so that status can report a failure and the file
    // exists when its permissions are set.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return AccessDenied;
    makePrivate(file);
    return Ok;
}

int TRegMgr::EnsureDefaults(const QString &key, const TRegDefaults &d)
{
    const QString file = FileForKey(key);
    if (file.isEmpty())
        return InvalidParameter;
    // An existing file is left entirely alone, so changed settings survive, but defaults missing
    // from it are not added.
    if (QFileInfo::exists(file))
        return Ok;
    if (!win::EnsurePrivateFolder(QFileInfo(file).absolutePath()))
        return AccessDenied;
    // Done before the settings file is written: if the data folder cannot be made, no file is left
    // behind and the next call tries again.
    if (!d.DataPath.isEmpty() && !win::EnsurePrivateFolder(d.DataPath))
        return AccessDenied;

    QSettings settings(file, QSettings::IniFormat);
    const std::pair<const char *, const QString *> values[] = {
        { "InstallFolder", &d.InstallFolder },
        { "PackageName", &d.PackageName },
        { "PackageSName", &d.PackageSName },
        { "PackageType", &d.PackageType },
        { "PackageSubType", &d.PackageSubType },
        { "DataPath", &d.DataPath },
        { "ManageDb", &d.ManageDb },
        { "Server", &d.Server },
        { "AutoBackupExecute", &d.AutoBackupExecute },
        { "BackGroundBmp", &d.BackGroundBmp },
        { "Version", &d.Version },
    };
    // Empty fields are written too, so those names exist in the file.
    for (const auto &[name, value] : values)
        settings.setValue(QLatin1String(name), *value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return AccessDenied;
    makePrivate(file);
    return Ok;
}
