/*
 * Sends WM_COPYDATA requests through a local socket and checks what reaches the receiving window
 * and what answer returns. A request goes from win::SendCopyData on a worker thread to a
 * TCopyDataServer in the test's thread, which dispatches it to the registered CopyDataWindow; the
 * window's Result travels back as the answer. The test's thread must run its event loop meanwhile,
 * or the server could not serve the request. The record tests at the end use no socket and check
 * the byte layout of launch data alone.
 */
#include "platform/win/CopyData.h"

#include "base/Cp932.h"
#include "platform/win/WinMessages.h"
#include "tests/platform/msg/TestSupport.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{

// The main window's side: keeps what WM_COPYDATA brought and answers like the shell.
class CopyDataWindow : public QObject, public TWinMsgReceiver
{
public:
    // Other messages return with Result untouched. For WM_COPYDATA, Result is what the sender
    // receives: 1 for taken, 0 when dropLaunch is set.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg != WM_COPYDATA)
            return;
        const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
        ++calls;
        dwData = cds->dwData;
        // Copies exactly cbData bytes, zeros included, so the tests can compare them after the
        // message is over.
        bytes = QByteArray(static_cast<const char *>(cds->lpData), cds->cbData);
        // Only launch data has the fixed text fields. After another request code, key1 and key2
        // still hold the values of the last launch.
        if (cds->dwData == COPYDATA_LAUNCH) {
            // The last argument is the most bytes to read, not characters; a double-byte character
            // uses two of them.
            code = win::CopyDataText(cds, win::LaunchCodeOffset, 9);
            key1 = win::CopyDataText(cds, win::LaunchKey1Offset, 63);
            key2 = win::CopyDataText(cds, win::LaunchKey2Offset, 259);
        }
        m.Result = dropLaunch ? 0 : 1;
    }

    int calls = 0;
    quintptr dwData = 0;
    QByteArray bytes;
    QString code, key1, key2;
    // Despite its name it makes the window answer 0 to every WM_COPYDATA, whatever dwData says.
    bool dropLaunch = false;
};

class CopyDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        // The run folder does not exist yet; Listen has to create it, and the first test checks
        // its permissions.
        path = dir.path() + QStringLiteral("/run/FrontdeskCD.sock");
        target = win::RegisterWindow(&window);
    }

    // Sends from another thread while this one runs the event loop, as another process would.
    bool send(quintptr dwData, const QByteArray &data, LRESULT *result, int timeoutMs = fdktest::kPatienceMs)
    {
        // The async policy is needed: a deferred task would never report ready in the wait below.
        // The references captured here stay valid because f.get() waits for the worker before this
        // method returns.
        auto f = std::async(
            std::launch::async, [&] { return win::SendCopyData(path, dwData, data, result, timeoutMs); });
        // Waits two seconds longer than the client's own timeout, so that a request without an
        // answer ends by the client giving up, not by this loop.
        fdktest::SpinUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            timeoutMs + 2000);
        return f.get();
    }

    QTemporaryDir dir;
    QString path;
    CopyDataWindow window;
    HWND target = 0;
};

TEST_F(CopyDataTest, LaunchRequestReachesTheWindowAndItsAnswerComesBack)
{
    TCopyDataServer server;
    QString error;
    ASSERT_TRUE(server.Listen(target, path, &error)) << error.toStdString();

    // The socket's folder is the user's own.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + QStringLiteral("/run")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Neither 0 nor 1, so an answer that was never written cannot pass for a real one.
    LRESULT result = -1;
    ASSERT_TRUE(send(COPYDATA_LAUNCH,
        win::MakeLaunchData(QStringLiteral("D010"), QStringLiteral("000123"), QStringLiteral("得意先 東京")),
        &result));
    EXPECT_EQ(result, LRESULT(1));
    EXPECT_EQ(window.calls, 1);
    EXPECT_EQ(window.dwData, COPYDATA_LAUNCH);
    EXPECT_EQ(window.bytes.size(), win::LaunchDataSize);
    EXPECT_EQ(window.code, QStringLiteral("D010"));
    EXPECT_EQ(window.key1, QStringLiteral("000123"));
    EXPECT_EQ(window.key2, QStringLiteral("得意先 東京"));

    // A dropped request answers 0; texts of the storage requests arrive as they were sent.
    window.dropLaunch = true;
    // The literal holds six bytes: the written \0 counts as data, and only the terminator added by
    // the compiler is left out. The comparison below therefore also checks that the trailing zero
    // arrives.
    ASSERT_TRUE(send(COPYDATA_STORAGE_RETCODE, QByteArrayLiteral("RET=0\0"), &result));
    EXPECT_EQ(result, LRESULT(0));
    EXPECT_EQ(window.dwData, COPYDATA_STORAGE_RETCODE);
    EXPECT_EQ(window.bytes, QByteArrayLiteral("RET=0\0"));
    EXPECT_EQ(window.calls, 2);
}

TEST_F(CopyDataTest, PeerOfAnotherUserIsRefused)
{
    TCopyDataServer server;
    ASSERT_TRUE(server.Listen(target, path));
    // The test can only connect as its own user, so the server is told to expect the next user id,
    // which makes this connection a foreign one.
    server.SetExpectedUid(::geteuid() + 1);

    // A failed send must leave the caller's result alone, so 77 has to survive.
    LRESULT result = 77;
    EXPECT_FALSE(send(COPYDATA_LAUNCH, win::MakeLaunchData(QStringLiteral("D010"), {}, {}), &result, 1500));
    EXPECT_EQ(result, LRESULT(77));
    // Delivers events still waiting in this thread, so a late dispatch would be counted before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.calls, 0);
}

TEST_F(CopyDataTest, MalformedRequestsAreDropped)
{
    TCopyDataServer server;
    ASSERT_TRUE(server.Listen(target, path));

    // Writes bytes straight to the socket, past SendCopyData, which would not produce such
    // requests. It returns what the server sent back, so an empty array means closed without an
    // answer; a failed connection returns a text and cannot be mistaken for that.
    auto raw = [&](const QByteArray &bytes) {
        auto f = std::async(std::launch::async, [&] {
            QLocalSocket s;
            s.connectToServer(path);
            if (!s.waitForConnected(fdktest::kPatienceMs))
                return QByteArray("no connection");
            s.write(bytes);
            s.waitForBytesWritten(fdktest::kPatienceMs);
            // The server closes without an answer: the wait ends when it does.
            s.waitForReadyRead(fdktest::kPatienceMs);
            return s.readAll();
        });
        fdktest::SpinUntil(
            [&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return f.get();
    };

    // A 16-byte header with the right mark at the start and, in bytes 12 to 15, a little-endian
    // length one above the limit. No data follows, so the server has to refuse on the announced
    // length alone.
    QByteArray tooBig(16, '\0');
    memcpy(tooBig.data(), "FDC1", 4);
    qToLittleEndian<quint32>(win::CopyDataMaxBytes + 1, tooBig.data() + 12);
    EXPECT_EQ(raw(tooBig), QByteArray());
    EXPECT_EQ(raw(QByteArrayLiteral("GET / HTTP/1.0\r\n\r\n")), QByteArray());
    EXPECT_EQ(window.calls, 0);

    // The client does not send what the server would refuse.
    LRESULT result = 0;
    // Called directly in this thread, without the event loop running, because the size check ends
    // the call before a server is needed.
    EXPECT_FALSE(win::SendCopyData(path, 1, QByteArray(int(win::CopyDataMaxBytes) + 1, 'x'), &result));
}

TEST_F(CopyDataTest, OneServerPerSocket)
{
    TCopyDataServer first;
    ASSERT_TRUE(first.Listen(target, path));
    TCopyDataServer second;
    QString error;
    // The first server is still listening, so its socket must not be taken over, and the reason
    // must be given.
    EXPECT_FALSE(second.Listen(target, path, &error));
    EXPECT_FALSE(error.isEmpty());

    // After the first one ends, a socket file left behind does not block.
    first.Close();
    // An ordinary file under the socket's name stands for what a process leaves when it ends
    // without cleaning up.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(second.Listen(target, path, &error)) << error.toStdString();

    LRESULT result = 0;
    // Listening again is not enough: a request must also pass through the second server to the
    // same window.
    EXPECT_TRUE(send(COPYDATA_STORAGE_SETTINGS, QByteArrayLiteral("x"), &result));
    EXPECT_EQ(result, LRESULT(1));
}

TEST_F(CopyDataTest, NoServerNoAnswer)
{
    // No server and an empty path both fail without touching result. Direct calls are enough, as
    // nothing in this thread has to answer.
    LRESULT result = 5;
    EXPECT_FALSE(win::SendCopyData(path, 1, QByteArray("x"), &result, 500));
    EXPECT_FALSE(win::SendCopyData(QString(), 1, QByteArray("x"), &result, 500));
    EXPECT_EQ(result, LRESULT(5));
}

TEST(CopyDataRecord, LaunchFieldsKeepTheirByteLimits)
{
    // 5 double-byte characters = 10 bytes: the code field holds 9, so only 4 characters fit.
    const QString longCode = QStringLiteral("売上伝票入");
    // Both keys are longer than their fields: 70 bytes are cut to 63, and of 130 double-byte
    // characters 129 remain. They take 258 of the 259 bytes, and the odd byte stays unused because
    // half a character must not be written.
    const QString key1 = QString(70, QLatin1Char('A'));
    const QString key2 = QString(130, QChar(0x3042)); // 260 bytes of "あ"
    const QByteArray record = win::MakeLaunchData(longCode, key1, key2);
    ASSERT_EQ(record.size(), win::LaunchDataSize);
    // The byte before each next field, and the last of the record, stays zero even when the text
    // was cut, so one field never runs into the next.
    EXPECT_EQ(record.at(win::LaunchKey1Offset - 1), '\0');
    EXPECT_EQ(record.at(win::LaunchKey2Offset - 1), '\0');
    EXPECT_EQ(record.at(win::LaunchDataSize - 1), '\0');

    COPYDATASTRUCT cds;
    cds.dwData = 1;
    cds.cbData = quint32(record.size());
    // Only points into record, which must stay alive and unchanged while cds is read.
    cds.lpData = record.constData();
    EXPECT_EQ(win::CopyDataText(&cds, win::LaunchCodeOffset, 9), QStringLiteral("売上伝票"));
    EXPECT_EQ(win::CopyDataText(&cds, win::LaunchKey1Offset, 63), QString(63, QLatin1Char('A')));
    EXPECT_EQ(win::CopyDataText(&cds, win::LaunchKey2Offset, 259), QString(129, QChar(0x3042)));
}

TEST(CopyDataRecord, TextsStayInsideTheRecord)
{
    // No terminating zero: the text ends with the record.
    const QByteArray shortRecord = cp932::encode(QStringLiteral("D040ABC"));
    COPYDATASTRUCT cds;
    cds.dwData = 1;
    cds.cbData = quint32(shortRecord.size());
    cds.lpData = shortRecord.constData();
    EXPECT_EQ(win::CopyDataText(&cds, 0, 9), QStringLiteral("D040ABC"));
    // Offset and limit count bytes: in the seven bytes of D040ABC, offset 4 with limit 2 gives AB.
    // An offset past the end or below zero, or no structure at all, gives an empty text.
    EXPECT_EQ(win::CopyDataText(&cds, 4, 2), QStringLiteral("AB"));
    EXPECT_EQ(win::CopyDataText(&cds, win::LaunchKey1Offset, 63), QString());
    EXPECT_EQ(win::CopyDataText(&cds, -1, 9), QString());
    EXPECT_EQ(win::CopyDataText(nullptr, 0, 9), QString());

    COPYDATASTRUCT empty;
    EXPECT_EQ(win::CopyDataText(&empty, 0, 9), QString());
}

} // namespace
