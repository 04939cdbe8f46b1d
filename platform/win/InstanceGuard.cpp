#include "platform/win/InstanceGuard.h"

#include "platform/win/PrivateFolder.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

const QString globalPrefix = QStringLiteral("Global\\");

// Opens (creating when asked) the lock file without following a link.
int openLockFile(const QString &path, bool create)
{
    const QByteArray native = QFile::encodeName(path);
    const int flags = (create ? (O_RDWR | O_CREAT) : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(native.constData(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// 0 locked, EWOULDBLOCK held by another open file, else the error.
int tryLock(int fd, int how)
{
    int rc;
    do {
        rc = ::flock(fd, how | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

TInstanceGuard::TInstanceGuard(const QString &folder)
    : m_folder(folder)
{
}

TInstanceGuard::~TInstanceGuard()
{
    Close();
}

QString TInstanceGuard::MutexName(const QString &editionNumber)
{
    return editionNumber == QLatin1String("4") ? QStringLiteral("Global\\FrontcoreMUT")
                                               : QStringLiteral("Global\\FrontdeskMUT");
}

QString TInstanceGuard::MarkerName(const QString &editionNumber)
{
    return editionNumber == QLatin1String("4") ? QStringLiteral("FrontcoreETC")
                                               : QStringLiteral("FrontdeskETC");
}

QString TInstanceGuard::folder() const
{
    if (!m_folder.isEmpty())
        return win::EnsurePrivateFolder(m_folder) ? m_folder : QString();
    return win::PrivateRuntimeFolder();
}

QString TInstanceGuard::LockFileFor(const QString &name) const
{
    QString base = name;
    if (base.startsWith(globalPrefix, Qt::CaseInsensitive))
        base = base.mid(globalPrefix.size());
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!plain.match(base).hasMatch())
        return QString();
    const QString dir = folder();
    if (dir.isEmpty())
        return QString();
    return dir + QLatin1Char('/') + base + QStringLiteral(".lock");
}

bool TInstanceGuard::RunningMarkerExists(const QString &markerName) const
{
    const QString path = LockFileFor(markerName);
    if (path.isEmpty())
        return false;
    int fd = openLockFile(path, false);
    if (fd < 0)
        return false; // no marker file: nobody runs
    const int rc = tryLock(fd, LOCK_SH);
    closeFd(fd); // closing drops our probe lock
    return rc == EWOULDBLOCK;
}

bool TInstanceGuard::Open(const QString &mutexName, const QString &markerName)
{
    Close();

    const QString mutexPath = LockFileFor(mutexName);
    if (mutexPath.isEmpty())
        return false;
    m_mutexFd = openLockFile(mutexPath, true);
    if (m_mutexFd < 0)
        return false; // no mutex handle: the start-up reports it as lack of memory
    const int mutexRc = tryLock(m_mutexFd, LOCK_EX);
    if (mutexRc == EWOULDBLOCK)
        m_mutexExisted = true; // the handle stays open, as the original keeps it
    else if (mutexRc != 0)
        return false;
    if (!m_mutexExisted && !m_holderName.isEmpty()) {
        // The holder's name for a later refused start; only the holder writes it.
        const QByteArray name = m_holderName.toUtf8().left(200);
        // Without it a refused start names no holder; the guard itself still holds.
        if (::ftruncate(m_mutexFd, 0) != 0
            || ::pwrite(m_mutexFd, name.constData(), size_t(name.size()), 0) != ssize_t(name.size()))
            qWarning("instance guard: holder name not written: %s", std::strerror(errno));
    }

    const QString markerPath = LockFileFor(markerName);
    if (markerPath.isEmpty())
        return false;
    m_markerFd = openLockFile(markerPath, true);
    if (m_markerFd < 0)
        return false;
    if (tryLock(m_markerFd, LOCK_EX) != 0) {
        closeFd(m_markerFd);
        return false;
    }
    return !m_mutexExisted;
}

QString TInstanceGuard::HolderName(const QString &mutexName) const
{
    const QString path = LockFileFor(mutexName);
    if (path.isEmpty())
        return QString();
    int fd = openLockFile(path, false);
    if (fd < 0)
        return QString();
    char buffer[256];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    closeFd(fd);
    return n > 0 ? QString::fromUtf8(buffer, int(n)).trimmed() : QString();
}

void TInstanceGuard::Close()
{
    // The files stay; only the locks go (a removed file could race a new copy's lock).
    closeFd(m_markerFd);
    closeFd(m_mutexFd);
    m_mutexExisted = false;
}

bool IsTerminalServer()
{
    return false;
}

int CheckSumUser(const QString &programFile)
{
    Q_UNUSED(programFile);
    return 0;
}
