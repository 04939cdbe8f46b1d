/*
 * Carries a WM_COPYDATA message between processes of the same user over a local socket.
 * SendCopyData writes a fixed header and the data, then blocks until the answer arrives;
 * TCopyDataServer buffers a request until it is whole, hands it to the target window with
 * SendMessage and writes the result back. Both ends compare the peer's user id before exchanging
 * data. A connection serves one request, and its progress is kept in properties on the socket
 * itself.
 */
#include "platform/win/CopyData.h"

#include "base/Cp932.h"
#include "base/ErrorOut.h"
#include "platform/win/PrivateFolder.h"
#include "platform/win/WinMessages.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr char magic[4] = { 'F', 'D', 'C', '1' };
// 4 bytes of magic, 8 of dwData and 4 of data size; header() writes this layout and onReadyRead
// parses it, so they must change together.
constexpr int headerSize = 16;
constexpr int answerSize = 8;
// A peer that has not sent its whole request by then is dropped.
constexpr int requestTimeoutMs = 5000;

QByteArray header(quintptr dwData, quint32 size)
{
    QByteArray h(headerSize, '\0');
    memcpy(h.data(), magic, 4);
    // Always 8 bytes in little-endian order, whatever the width of quintptr in the sending
    // process.
    qToLittleEndian<quint64>(quint64(dwData), h.data() + 4);
    qToLittleEndian<quint32>(size, h.data() + 12);
    return h;
}

} // namespace

namespace win
{

QString CopyDataSocketPath()
{
    const QString folder = PrivateRuntimeFolder();
    // SendCopyData and Listen both fail on an empty path.
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/FrontdeskCD.sock");
}

bool PeerHasUid(qintptr socketDescriptor, uid_t expectedUid)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred cred;
    socklen_t len = sizeof(cred);
    // The kernel supplies these credentials, not the peer's own data.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    return cred.uid == expectedUid;
}

bool SendCopyData(
    const QString &socketPath, quintptr dwData, const QByteArray &data, LRESULT *result, int timeoutMs)
{
    // The server drops anything larger than the same limit, so such data is refused before
    // connecting.
    if (socketPath.isEmpty() || quint64(data.size()) > CopyDataMaxBytes)
        return false;
    // One deadline covers connecting, writing and reading, so the time limit holds for the whole
    // exchange and not for each step.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    // The server must be ours too: a socket of another user is not talked to.
    if (!PeerHasUid(socket.socketDescriptor(), ::geteuid()))
        return false;

    socket.write(header(dwData, quint32(data.size())));
    socket.write(data);
    // A single wait may end after only part of the data has been written.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < answerSize) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    const QByteArray answer = socket.read(answerSize);
    if (result)
        *result = LRESULT(qFromLittleEndian<qint64>(answer.constData()));
    socket.disconnectFromServer();
    return true;
}

QByteArray MakeLaunchData(const QString &code, const QString &key1, const QString &key2)
{
    // Filled with zeros, so the bytes a text leaves over in its field stay 0 and CopyDataText
    // stops at them.
    QByteArray record(LaunchDataSize, '\0');
    auto put = [&record](int offset, int maxBytes, const QString &text) {
        // The limit counts encoded bytes, not characters: a kanji takes two in code page 932, so 9
        // bytes hold at most four of them.
        const QByteArray bytes = cp932::cutBytes(cp932::encode(text), maxBytes);
        memcpy(record.data() + offset, bytes.constData(), size_t(bytes.size()));
    };
    put(LaunchCodeOffset, 9, code);
    put(LaunchKey1Offset, 63, key1);
    put(LaunchKey2Offset, 259, key2);
    return record;
}

QString CopyDataText(const COPYDATASTRUCT *cds, int offset, int maxBytes)
{
    if (!cds || !cds->lpData || offset < 0 || maxBytes <= 0 || quint32(offset) >= cds->cbData)
        return QString();
    const char *begin = static_cast<const char *>(cds->lpData) + offset;
    const qsizetype available = qsizetype(cds->cbData) - offset;
    const qsizetype limit = qMin<qsizetype>(available, maxBytes);
    qsizetype n = 0;
    // The text ends at the first zero byte, at maxBytes or at the end of the block, whichever
    // comes first, so a block without a terminator is not overrun.
    while (n < limit && begin[n] != '\0')
        ++n;
    return cp932::decode(cp932::cutBytes(QByteArray(begin, n), maxBytes));
}

} // namespace win

TCopyDataServer::TCopyDataServer(QObject *parent)
    : QObject(parent)
    , m_expectedUid(::geteuid())
{
}

TCopyDataServer::~TCopyDataServer()
{
    Close();
}

bool TCopyDataServer::Listen(HWND target, const QString &socketPath, QString *error)
{
    // An earlier server is given up first, even if this call then fails.
    Close();
    const QString path = socketPath.isEmpty() ? win::CopyDataSocketPath() : socketPath;
    if (path.isEmpty())
        return failWith(error, QStringLiteral("no private runtime folder"));
    if (!win::EnsurePrivateFolder(QFileInfo(path).absolutePath(), error))
        return false;

    {
        // A live server answers: another copy runs. A dead one left only its file.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return failWith(error, QStringLiteral("another program listens at %1").arg(path));
        }
    }
    // A left-over socket file would make listen fail. This must follow the probe, or it would take
    // the path away from a running server.
    QLocalServer::removeServer(path);

    m_server = new QLocalServer(this);
    // Takes effect only when set before listen; it limits access to the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        const QString why = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return failWith(error, why);
    }
    m_target = target;
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &TCopyDataServer::onNewConnection);
    return true;
}

void TCopyDataServer::Close()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_path.clear();
    m_target = 0;
}

void TCopyDataServer::onNewConnection()
{
    // m_server is tested on every round because onReadyRead below runs the window's handler, which
    // may call Close.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!win::PeerHasUid(socket->socketDescriptor(), m_expectedUid)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The socket is the timer's context object, so the call is dropped if the socket has been
        // deleted by then.
        QTimer::singleShot(requestTimeoutMs, socket, [socket] {
            if (!socket->property("fdkAnswered").toBool())
                socket->abort();
        });
        // Data that came before the connect above may raise no further readyRead, so it is handled
        // at once.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void TCopyDataServer::onReadyRead(QLocalSocket *socket)
{
    if (socket->property("fdkTaken").toBool())
        return;
    if (socket->bytesAvailable() < headerSize)
        return;
    // peek leaves the header in the buffer; if the data is still incomplete, the next call starts
    // again from the same bytes.
    const QByteArray head = socket->peek(headerSize);
    if (head.size() < headerSize || !head.startsWith(QByteArrayView(magic, 4))) {
        socket->abort();
        return;
    }
    const quint64 dwData = qFromLittleEndian<quint64>(head.constData() + 4);
    const quint32 size = qFromLittleEndian<quint32>(head.constData() + 12);
    if (size > win::CopyDataMaxBytes) {
        socket->abort();
        return;
    }
    // A size of 100 waits for 116 buffered bytes; until then each readyRead returns here without
    // consuming anything.
    if (socket->bytesAvailable() < headerSize + qint64(size))
        return;
    socket->read(headerSize);
    const QByteArray data = socket->read(size);
    // Set before SendMessage, since a readyRead during the window's modal loop would otherwise
    // start a second delivery.
    socket->setProperty("fdkTaken", true);

    COPYDATASTRUCT cds;
    cds.dwData = quintptr(dwData);
    cds.cbData = quint32(data.size());
    // Points into data, which lives until this method returns; a window that needs the bytes after
    // the message must copy them.
    cds.lpData = data.constData();
    // The window may run a modal loop meanwhile; the socket can go away under it.
    QPointer<QLocalSocket> guard(socket);
    const LRESULT result = SendMessage(m_target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    // The socket is a child of the server, so a Close from the window's handler deletes it too,
    // and no answer can be sent.
    if (!guard)
        return;
    QByteArray answer(answerSize, '\0');
    qToLittleEndian<qint64>(qint64(result), answer.data());
    guard->setProperty("fdkAnswered", true);
    guard->write(answer);
    // Pending bytes are still written before the socket closes; its disconnected signal then
    // deletes it.
    guard->disconnectFromServer();
}
