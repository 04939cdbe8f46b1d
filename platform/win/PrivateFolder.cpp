/*
 * Makes sure a folder exists and can be entered by the current user alone. EnsurePrivateFolder
 * first creates the missing path components, then examines the final folder afresh, so one that
 * was already there passes the same tests as a new one. PrivateRuntimeFolder chooses between the
 * override and the system's runtime location and hands out a path only after that check. The
 * override is process-wide and guarded by a mutex.
 */
#include "platform/win/PrivateFolder.h"

#include "base/ErrorOut.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QMutex overrideMutex;
QString runtimeOverride;

} // namespace

namespace win
{

bool EnsurePrivateFolder(const QString &path, QString *error)
{
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty() || !QDir::isAbsolutePath(clean))
        return failWith(error, QStringLiteral("not an absolute folder: %1").arg(path));

    // Every missing component is made 0700, so no parent we create is open to others.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat st;
        // A component that exists is passed over here whatever its type or owner; only the final
        // folder is judged, after the loop.
        if (::lstat(native.constData(), &st) == 0)
            continue;
        if (errno != ENOENT)
            return failWith(
                error, QStringLiteral("%1: %2").arg(current, QString::fromLocal8Bit(std::strerror(errno))));
        // EEXIST counts as success because another process may create the same component between
        // the lstat and the mkdir.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return failWith(
                error, QStringLiteral("%1: %2").arg(current, QString::fromLocal8Bit(std::strerror(errno))));
    }

    const QByteArray native = QFile::encodeName(clean);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return failWith(error, QStringLiteral("%1: %2").arg(clean, QString::fromLocal8Bit(std::strerror(errno))));
    // lstat describes the link itself, not its target, which is why a link to a folder can be told
    // apart here.
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return failWith(error, QStringLiteral("%1 is not a folder").arg(clean));
    if (st.st_uid != ::geteuid())
        return failWith(error, QStringLiteral("%1 belongs to another user").arg(clean));
    // Mode 0750 masked with 0077 leaves 0050, so the folder is set to 0700; mode 0700 leaves 0 and
    // needs no chmod.
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return failWith(error, QStringLiteral("%1: %2").arg(clean, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

QString PrivateRuntimeFolder(QString *error)
{
    QString folder;
    {
        // The lock covers only the copy, so the file system work below runs without it.
        QMutexLocker lock(&overrideMutex);
        folder = runtimeOverride;
    }
    if (folder.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty()) {
            failWith(error, QStringLiteral("no runtime folder"));
            return QString();
        }
        folder = base + QStringLiteral("/Vessar");
    }
    if (!EnsurePrivateFolder(folder, error))
        return QString();
    return QDir::cleanPath(folder);
}

void SetRuntimeFolderOverride(const QString &path)
{
    QMutexLocker lock(&overrideMutex);
    runtimeOverride = path;
}

} // namespace win
