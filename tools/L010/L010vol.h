#pragma once
// Volumes of a conversion source: the older version's cabinet file cut into
// pieces, each behind a 288-byte header.
//
// Header: "QSCF" at 0, volume number (signed 16-bit, 1 for the first) at 14,
// last-volume flag (1) at 16, company name 1 (31 bytes) at 32, company name 2
// (up to 205 bytes) at 63, product type at 268, reserved-slip flag at 270,
// fiscal year (signed 16-bit) at 274. Integers little-endian, texts CP932
// ended by a zero byte.

#include <QByteArray>
#include <QString>

#include <functional>

namespace l010
{

constexpr int kVolumeHeaderSize = 288;

struct CnvVolumeHeader {
    qint16 volumeNo = 0;
    bool last = false;
    QString companyName1;
    QString companyName2;
    int productType = 0; // 0 any edition, 1, or 2 (any other byte)
    bool reservedSlips = false;
    qint16 fiscalYear = 0;
    bool signature = false; // begins with "QSCF"
};

// Reads the fields of a header from its 288 bytes, whatever its signature.
// False, with a reason, when the bytes are short or a name is not CP932.
[[nodiscard]] bool parseVolumeFields(const QByteArray &bytes, CnvVolumeHeader *header, QString *error);
// parseVolumeFields, and false with a reason when the signature is not "QSCF".
[[nodiscard]] bool parseVolumeHeader(const QByteArray &bytes, CnvVolumeHeader *header, QString *error);

// The first 288 bytes of the file, parsed (with anySignature by parseVolumeFields).
// False with a reason naming the file.
[[nodiscard]] bool ReadHeader(
    const QString &fileName, CnvVolumeHeader *header, QString *error, bool anySignature = false);

// Asked when the volume at hand is not the expected one, and before each next
// volume: the operator inserts volume n (or picks its file into *path).
// False: the operator declined.
using MediaRequest = std::function<bool(int volumeNo, QString *path)>;
// Polled between pieces of a payload: true when the operator asked to stop.
using CancelPoll = std::function<bool()>;

enum class JoinResult { Joined = 1, Cancelled = 999, ReadFailed = -1, WriteFailed = -2 };

// Joins the payloads of volumes 1, 2, ... into the cabinet file. A first
// volume whose header is not the format's, or a volume that carries another
// number, is the wrong volume: the operator is asked again for the expected
// one. Of the later volumes only the number and the last-volume flag are
// read (a continuation is taken whatever its signature). The payload is
// copied in pieces, every read and write checked for its full length.
[[nodiscard]] JoinResult JoinVolumes(QString sourcePath, const QString &cabinetPath,
    const MediaRequest &request, const CancelPoll &cancelled, QString *error);

} // namespace l010
