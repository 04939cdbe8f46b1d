#pragma once
// The one CP932 (Windows Shift-JIS) codec of the system.
//
// Peers read and write CP932 bytes: fixed-width fields, journal files, logs,
// import files. glibc's iconv "CP932" maps the yen sign and minus sign the
// way Windows does, which Qt's own converters do not.

#include <QByteArray>
#include <QString>

namespace cp932 {

// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool isLeadByte(unsigned char c) noexcept
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// True for a byte that can follow a lead byte (0x40-0x7E, 0x80-0xFC).
constexpr bool isTrailByte(unsigned char c) noexcept
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Text to CP932 bytes. A character CP932 cannot hold becomes '?' and clears *ok.
QByteArray encode(const QString &text, bool *ok = nullptr);

// CP932 bytes to text. A byte sequence that is not CP932 becomes U+FFFD and clears *ok.
QString decode(QByteArrayView bytes, bool *ok = nullptr);

// Number of CP932 bytes of the text (unmappable characters count one byte, as '?').
qsizetype byteLength(const QString &text);

// True when CP932 holds every character of the text and the text has no NUL
// (which would end it early for a peer that reads C strings). What an
// operator types or a caller hands to a business object must be storable:
// a character CP932 cannot hold would reach peers as '?'.
bool isStorable(const QString &text);
// isStorable and, when true, byteLength into *bytes, with one conversion.
bool storableLength(const QString &text, qsizetype *bytes);

// The text without the characters isStorable refuses (surrogate pairs whole).
QString storableOnly(const QString &text);

// At most maxBytes bytes, never ending in the middle of a double-byte character.
QByteArray cutBytes(const QByteArray &bytes, qsizetype maxBytes);

// The longest start of the text whose CP932 form has at most maxBytes bytes.
QString cut(const QString &text, qsizetype maxBytes);

} // namespace cp932
