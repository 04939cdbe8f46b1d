#pragma once
// Record files of the older version (".BTI") and their reader.
//
// A record file is a 16-byte header (four-character tag, reserved, record
// count as signed 32-bit little-endian at offset 8, reserved) followed by
// fixed-size records without gaps. The record size is not in the file: the
// caller gives it from the record layout. Texts are CP932 ended by a zero
// byte within their field; integers little-endian; doubles IEEE 754,
// little-endian.
//
// The reader trusts nothing of the file: the tag must be the expected one,
// the count must not be negative, and the file must hold exactly the counted
// records (a truncated file stops the step before any record is converted,
// never repeating a stale record). Every read is checked for its full length.
// Errors are operator texts naming the file, its tag and the record.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace l010
{

constexpr int kBtiHeaderSize = 16;

// A record file of the source: its name, tag and record size.
struct BtiKind {
    const char *file;
    const char *tag;
    int recordSize;
};

// The record files a source cabinet holds, in the order a run removes them
// again (STOTRANS.BTI is expanded and removed but converted by nobody).
const QStringList &recordFileNames();

// The kind of a record file by name (compared without case); nullptr when unknown.
const BtiKind *findKind(const QString &fileName);

// One record: typed reads of its fields by byte offset. A field outside the
// record reads as zero / empty (a fault of the caller's layout, asserted).
class BtiRecord
{
public:
    BtiRecord() = default;
    explicit BtiRecord(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }

    int size() const { return int(m_bytes.size()); }
    const QByteArray &bytes() const { return m_bytes; }
    QByteArray raw(int offset, int width) const;

    quint8 u8(int offset) const;
    qint16 i16(int offset) const;
    quint16 u16(int offset) const;
    qint32 i32(int offset) const;
    quint32 u32(int offset) const;
    double f64(int offset) const;
    // The field's bytes up to its first zero byte (or the whole width), decoded
    // from CP932; false when they are not CP932 (*out then holds the text with
    // U+FFFD in place of the bad bytes).
    [[nodiscard]] bool text(int offset, int width, QString *out) const;

private:
    bool inside(int offset, int width) const;

    QByteArray m_bytes;
};

class BtiFile
{
public:
    BtiFile();
    ~BtiFile();
    BtiFile(const BtiFile &) = delete;
    BtiFile &operator=(const BtiFile &) = delete;

    // Opens the file of that name in the folder (its name found without
    // regard to case), checks the tag and that the file holds exactly the
    // counted records of recordSize bytes.
    [[nodiscard]] bool open(const QString &folder, const BtiKind &kind, QString *error);
    [[nodiscard]] bool open(
        const QString &folder, const QString &fileName, const QString &tag, int recordSize, QString *error);
    void close();

    qint32 count() const { return m_count; }
    // Records read so far (the number of the next one, from 0).
    qint32 position() const { return m_read; }
    QString fileName() const { return m_name; }
    QString tag() const { return m_tag; }

    // The next record. False at the end (error empty) or when the read came
    // short or failed (error set: the file, its tag and the record number).
    [[nodiscard]] bool next(BtiRecord *record, QString *error);

    // "COMPANY.BTI (COMP) レコード 3" for a message about the record last read.
    QString where() const;

private:
    QString fail(const QString &what) const;

    std::unique_ptr<QFile> m_file;
    // The run of records read last: m_held whole ones, m_taken handed out;
    // m_shortBytes >= 0: the read came short, with that many bytes of the next record.
    QByteArray m_buffer;
    int m_held = 0;
    int m_taken = 0;
    int m_shortBytes = -1;
    int m_run = 1; // records the next read asks for
    QString m_name;
    QString m_tag;
    int m_recordSize = 0;
    qint32 m_count = 0;
    qint32 m_read = 0;
};

// The path of a file in the folder whose name equals fileName without regard
// to case (the exact spelling first); empty when there is none.
QString findFileNoCase(const QString &folder, const QString &fileName);

} // namespace l010
