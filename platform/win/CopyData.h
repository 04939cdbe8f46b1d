#pragma once
// WM_COPYDATA from other processes.
//
// The main window listens on a local socket in the user's private runtime
// folder (0700; the socket itself is user-only). Each connection carries one
// request; the server checks that the peer runs as the same user
// (SO_PEERCRED), hands the record to the target window as WM_COPYDATA with a
// COPYDATASTRUCT, and answers the window's result. A peer of another user
// is disconnected without an answer.
//
// Wire format, little-endian:
//   request: "FDC1", dwData (u64), byte count (u32, at most MaxData), bytes
//   answer:  result (i64)

#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace win
{

constexpr quint32 CopyDataMaxBytes = 64 * 1024;

// <private runtime folder>/FrontdeskCD.sock; empty when the folder cannot be had.
QString CopyDataSocketPath();

// True when the peer of the connected local socket runs as expectedUid.
bool PeerHasUid(qintptr socketDescriptor, uid_t expectedUid);

// Sends one request to the server at socketPath and waits for its answer.
// False when no server answers (not running, refused, timed out).
[[nodiscard]] bool SendCopyData(const QString &socketPath, quintptr dwData, const QByteArray &data,
    LRESULT *result, int timeoutMs = 5000);

// The launch request (dwData 1): function code at byte 0 (at most 9 bytes),
// key 1 at byte 10 (at most 63), key 2 at byte 74 (at most 259), each a
// zero-ended CP932 text; longer texts are cut without splitting a character.
constexpr int LaunchCodeOffset = 0;
constexpr int LaunchKey1Offset = 10;
constexpr int LaunchKey2Offset = 74;
constexpr int LaunchDataSize = 334;
QByteArray MakeLaunchData(const QString &code, const QString &key1, const QString &key2);

// The zero-ended CP932 text at offset of the record, at most maxBytes bytes;
// stops at the record's end. Empty for a missing record or an offset past its end.
QString CopyDataText(const COPYDATASTRUCT *cds, int offset, int maxBytes);

} // namespace win

// Listens for WM_COPYDATA requests and delivers them to one window.
class TCopyDataServer : public QObject
{
    Q_OBJECT
public:
    explicit TCopyDataServer(QObject *parent = nullptr);
    ~TCopyDataServer() override;

    // Listens at socketPath (empty = win::CopyDataSocketPath()). Refuses when
    // another server already answers there; a socket file left by a dead one is replaced.
    [[nodiscard]] bool Listen(HWND target, const QString &socketPath = QString(), QString *error = nullptr);
    void Close();
    QString SocketPath() const { return m_path; }

    // Test seam: the uid a peer must have (default: this process's effective uid).
    void SetExpectedUid(uid_t uid) { m_expectedUid = uid; }

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    HWND m_target = 0;
    QString m_path;
    uid_t m_expectedUid;
};
