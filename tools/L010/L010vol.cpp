/*
 * Reads the fixed-size header of a volume file and joins the data behind the headers of volumes 1,
 * 2, 3 and so on into one cabinet. parseVolumeFields reads the fields, parseVolumeHeader also
 * demands the signature, and ReadHeader applies one of them to a file. JoinVolumes turns to the
 * request callback whenever it needs another path, and the cabinet appears under its name only
 * when the last volume has been copied and committed.
 */
#include "tools/L010/L010vol.h"

#include "base/Cp932.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace l010
{

namespace
{

// Volume numbers are 16-bit: more requests than that cannot reach a last volume.
constexpr int kMaxVolumes = 32767;
constexpr qint64 kChunk = 1 << 20;

// Takes the bytes up to the first zero, or the full width when there is none, so a completely
// filled field does not run on into the next one.
bool zeroEndedText(const QByteArray &bytes, int offset, int width, QString *out)
{
    const char *p = bytes.constData() + offset;
    const void *zero = std::memchr(p, 0, size_t(width));
    const int len = zero ? int(static_cast<const char *>(zero) - p) : width;
    bool ok = true;
    *out = cp932::decode(QByteArray(p, len), &ok);
    return ok;
}

} // namespace

bool parseVolumeFields(const QByteArray &bytes, CnvVolumeHeader *header, QString *error)
{
    if (bytes.size() < kVolumeHeaderSize) {
        *error = QStringLiteral("見出しが%1バイトに足りません。").arg(kVolumeHeaderSize);
        return false;
    }
    // The fields go into a local header first, so the caller's header is unchanged when a name
    // cannot be decoded.
    CnvVolumeHeader h;
    const char *p = bytes.constData();
    h.signature = bytes.startsWith("QSCF");
    h.volumeNo = qFromLittleEndian<qint16>(p + 14);
    h.last = quint8(p[16]) == 1;
    if (!zeroEndedText(bytes, 32, 31, &h.companyName1) || !zeroEndedText(bytes, 63, 205, &h.companyName2)) {
        *error = QStringLiteral("会社名が読めません (Shift_JIS ではありません)。");
        return false;
    }
    const quint8 type = quint8(p[268]);
    // Types 0 and 1 are kept and higher values become 2, so a byte of 7 gives 2.
    h.productType = type <= 1 ? type : 2;
    h.reservedSlips = quint8(p[270]) == 1;
    h.fiscalYear = qFromLittleEndian<qint16>(p + 274);
    *header = h;
    return true;
}

bool parseVolumeHeader(const QByteArray &bytes, CnvVolumeHeader *header, QString *error)
{
    CnvVolumeHeader h;
    if (!parseVolumeFields(bytes, &h, error))
        return false;
    if (!h.signature) {
        *error = QStringLiteral("コンバート用のデータではありません。");
        return false;
    }
    *header = h;
    return true;
}

bool ReadHeader(const QString &fileName, CnvVolumeHeader *header, QString *error, bool anySignature)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: 開けません (%2)。").arg(fileName, f.errorString());
        return false;
    }
    const QByteArray bytes = f.read(kVolumeHeaderSize);
    QString why;
    if (!(anySignature ? parseVolumeFields(bytes, header, &why) : parseVolumeHeader(bytes, header, &why))) {
        *error = QStringLiteral("%1: %2").arg(fileName, why);
        return false;
    }
    return true;
}

JoinResult JoinVolumes(QString sourcePath, const QString &cabinetPath, const MediaRequest &request,
    const CancelPoll &cancelled, QString *error)
{
    QSaveFile out(cabinetPath);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: 作れません (%2)。").arg(cabinetPath, out.errorString());
        return JoinResult::WriteFailed;
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    int expected = 1;
    // Each turn either takes a volume or asks for one; both are bounded.
    for (int turn = 0; turn < 4 * kMaxVolumes; ++turn) {
        QFile in(sourcePath);
        CnvVolumeHeader h;
        bool fits = in.open(QIODevice::ReadOnly);
        if (fits) {
            const QByteArray bytes = in.read(kVolumeHeaderSize);
            // Only the first volume must carry the signature and readable names; later ones need a
            // full header, the expected number and the last-volume byte.
            if (expected == 1) {
                QString why;
                fits = parseVolumeHeader(bytes, &h, &why);
            } else if ((fits = bytes.size() == kVolumeHeaderSize)) {
                h.volumeNo = qFromLittleEndian<qint16>(bytes.constData() + 14);
                h.last = quint8(bytes.at(16)) == 1;
            }
            fits = fits && h.volumeNo == expected;
        }
        // A file that does not open or has the wrong number is no error: the same number is
        // requested again, and only a refused request ends the join. The failed try still uses up
        // a turn of the loop.
        if (!fits) {
            in.close();
            if (!request || !request(expected, &sourcePath)) {
                // Cancelling the QSaveFile discards the partial data, so no incomplete cabinet is
                // left under the target name.
                out.cancelWriting();
                return JoinResult::Cancelled;
            }
            continue;
        }
        qint64 left = in.size() - kVolumeHeaderSize;
        while (left > 0) {
            if (cancelled && cancelled()) {
                out.cancelWriting();
                return JoinResult::Cancelled;
            }
            // With 1 MiB and 10 bytes left, the first pass copies 1 MiB and the second 10 bytes.
            // The cancel poll runs before each chunk.
            const qint64 want = qMin(left, kChunk);
            if (in.read(buffer.data(), want) != want) {
                *error = QStringLiteral("%1: 第%2巻を最後まで読めません。").arg(sourcePath).arg(expected);
                out.cancelWriting();
                return JoinResult::ReadFailed;
            }
            if (out.write(buffer.constData(), want) != want) {
                *error = QStringLiteral("%1: 書き込めません (%2)。").arg(cabinetPath, out.errorString());
                out.cancelWriting();
                return JoinResult::WriteFailed;
            }
            left -= want;
        }
        in.close();
        if (h.last) {
            if (!out.commit()) {
                *error = QStringLiteral("%1: 書き込めません (%2)。").arg(cabinetPath, out.errorString());
                return JoinResult::WriteFailed;
            }
            return JoinResult::Joined;
        }
        if (expected >= kMaxVolumes) {
            *error = QStringLiteral("%1: 最後の巻がありません。").arg(sourcePath);
            out.cancelWriting();
            return JoinResult::ReadFailed;
        }
        ++expected;
        // The callback may change sourcePath, which is this function's own copy, so the caller's
        // path stays as it was.
        if (!request || !request(expected, &sourcePath)) {
            out.cancelWriting();
            return JoinResult::Cancelled;
        }
    }
    *error = QStringLiteral("%1: 第%2巻が見つかりません。").arg(sourcePath).arg(expected);
    out.cancelWriting();
    return JoinResult::ReadFailed;
}

} // namespace l010
