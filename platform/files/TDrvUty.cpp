/*
 * Answers whether a device has enough room and whether a folder takes new files, by asking the
 * file system itself; the free-space figure can come from a probe shared by the whole process.
 */
#include "platform/files/TDrvUty.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/statvfs.h>

namespace
{

qint64 systemFreeKb(const QString &folder)
{
    struct statvfs st {};
    if (statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    // Counts the blocks open to ordinary users, in fragment-size units: 1000 blocks of 4096 bytes
    // give 4000 KB.
    return qint64(st.f_bavail) * qint64(st.f_frsize) / 1024;
}

TDrvUty::FreeSpaceProbe &probe()
{
    static TDrvUty::FreeSpaceProbe p;
    return p;
}

// The path itself when it is a folder, else its nearest existing parent folder.
QString existingFolder(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QFileInfo fi(path);
    if (fi.isDir())
        return fi.absoluteFilePath();
    QDir dir = fi.absoluteDir();
    while (!dir.exists()) {
        if (!dir.cdUp())
            return QString();
    }
    return dir.absolutePath();
}

} // namespace

void TDrvUty::SetFreeSpaceProbe(FreeSpaceProbe p)
{
    probe() = std::move(p);
}

int TDrvUty::CheckDevice(const QString &path, qint64 kilobytes)
{
    const QString folder = existingFolder(path);
    if (folder.isEmpty())
        return NoDevice;
    // A set probe replaces the system call entirely; setting an empty function brings the system
    // call back.
    const qint64 freeKb = probe() ? probe()(folder) : systemFreeKb(folder);
    if (freeKb < 0)
        return NoDevice;
    // Exactly the requested size is enough: 500 free for 500 asked gives Enough.
    return freeKb >= kilobytes ? Enough : TooLittle;
}

int TDrvUty::CheckWrite(const QString &path)
{
    QFileInfo fi(path);
    const QString folder = fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
    if (!QFileInfo(folder).isDir())
        return 0;
    // Creating a real file also finds read-only mounts, which permission bits alone do not show;
    // the object removes the file when it goes out of scope.
    QTemporaryFile probeFile(folder + QStringLiteral("/.fdkwrite-XXXXXX"));
    return probeFile.open() ? 1 : 0;
}
