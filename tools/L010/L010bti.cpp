/*
 * Reads files of fixed-size binary records and turns fields at given byte offsets into numbers and
 * text. BtiFile::open checks header and file size before it keeps the file, so a failed open
 * leaves the object closed; next then hands out the records in order from a buffer filled in
 * growing runs. A BtiRecord owns a copy of its bytes and stays valid after the following read. The
 * kind table ties a file name to its tag and record size, and it also fixes the order of
 * recordFileNames.
 */
#include "tools/L010/L010bti.h"

#include "base/Cp932.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace l010
{

namespace
{

// clang-format off
const BtiKind kBtiKinds[] = {
    { "COMPANY.BTI",  "COMP", 3634 },
    { "ORIGINAL.BTI", "ORIG", 256 },
    { "POSTCODE.BTI", "POST", 96 },
    { "BANK.BTI",     "BANK", 90 },
    { "BANKNAME.BTI", "BANA", 224 },
    { "BSECTION.BTI", "BSEC", 64 },
    { "SECTION.BTI",  "SECT", 64 },
    { "CHARGE.BTI",   "CHAR", 264 },
    { "OUTLINE.BTI",  "OUTL", 64 },
    { "COMTYPE.BTI",  "COMT", 48 },
    { "CLNTTYPE.BTI", "CLTY", 48 },
    { "LAYTYPE.BTI",  "LYTY", 48 },
    { "PLAN.BTI",     "PLAN", 48 },
    { "COMMODIT.BTI", "CMOD", 512 },
    { "CLNTBASE.BTI", "CLBA", 576 },
    { "CLNTSEL.BTI",  "CLSE", 192 },
    { "LAYBASE.BTI",  "LYBA", 336 },
    { "LAY.BTI",      "LAYM", 192 },
    { "SEND.BTI",     "SEND", 320 },
    { "UNITPRIC.BTI", "UNRC", 80 },
    { "UNITPRIL.BTI", "UNRL", 80 },
    { "ESTIHD.BTI",   "ESHD", 372 },
    { "ESTIMATE.BTI", "ESMA", 188 },
    { "S_SLIPHD.BTI", "SSHD", 212 },
    { "S_SLIP.BTI",   "SSLP", 220 },
    { "R_SLIPHD.BTI", "RSHD", 68 },
    { "R_SLIP.BTI",   "RSLP", 100 },
    { "F_SLIPHD.BTI", "FSHD", 128 },
    { "F_SLIP.BTI",   "FSLP", 152 },
    { "L_SLIPHD.BTI", "LSHD", 225 },
    { "L_SLIP.BTI",   "LSLP", 192 },
    { "H_SLIPHD.BTI", "HSHD", 80 },
    { "H_SLIP.BTI",   "HSLP", 100 },
    { "Z_SLIPHD.BTI", "ZSHD", 256 },
    { "Z_SLIP.BTI",   "ZSLP", 256 },
    { "STOTRANS.BTI", "",     0 },
    { "CLNTSUM.BTI",  "CLSM", 380 },
    { "LAYSUM.BTI",   "LYSM", 398 },
};
// clang-format on

} // namespace

const QStringList &recordFileNames()
{
    static const QStringList names = [] {
        QStringList l;
        for (const BtiKind &k : kBtiKinds)
            l << QString::fromLatin1(k.file);
        return l;
    }();
    return names;
}

const BtiKind *findKind(const QString &fileName)
{
    for (const BtiKind &k : kBtiKinds) {
        if (fileName.compare(QLatin1String(k.file), Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

QString findFileNoCase(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return dir.filePath(fileName);
    // A plain listing leaves out hidden and system files, so they are asked for by name. If
    // several names differ in case alone, the first in the listing wins.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries) {
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return QString();
}

// --- BtiRecord ---

bool BtiRecord::inside(int offset, int width) const
{
    // The sum is made in 64 bits, so a large offset cannot wrap round and pass. In a 48-byte
    // record, offset 46 with width 2 just fits (48 <= 48), offset 47 does not. Where assertions
    // are compiled out, the false result makes the readers return zero or empty.
    const bool ok = offset >= 0 && width >= 0 && qint64(offset) + width <= m_bytes.size();
    Q_ASSERT_X(ok, "BtiRecord", "field outside the record");
    return ok;
}

QByteArray BtiRecord::raw(int offset, int width) const
{
    return inside(offset, width) ? m_bytes.mid(offset, width) : QByteArray();
}

quint8 BtiRecord::u8(int offset) const
{
    // The cast keeps bytes from 128 up positive where char is signed: F0 reads as 240, not -16.
    return inside(offset, 1) ? quint8(m_bytes.at(offset)) : 0;
}

qint16 BtiRecord::i16(int offset) const
{
    // The bytes FF FF read as -1 here and as 65535 in u16, so the caller's choice decides what a
    // negative number looks like.
    return inside(offset, 2) ? qFromLittleEndian<qint16>(m_bytes.constData() + offset) : 0;
}

quint16 BtiRecord::u16(int offset) const
{
    return inside(offset, 2) ? qFromLittleEndian<quint16>(m_bytes.constData() + offset) : 0;
}

qint32 BtiRecord::i32(int offset) const
{
    return inside(offset, 4) ? qFromLittleEndian<qint32>(m_bytes.constData() + offset) : 0;
}

quint32 BtiRecord::u32(int offset) const
{
    return inside(offset, 4) ? qFromLittleEndian<quint32>(m_bytes.constData() + offset) : 0;
}

double BtiRecord::f64(int offset) const
{
    if (!inside(offset, 8))
        return 0;
    // The eight bytes are put in order as an integer first and then copied bit by bit, since a
    // cast of the pointer would break alignment and aliasing rules.
    const quint64 bits = qFromLittleEndian<quint64>(m_bytes.constData() + offset);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool BtiRecord::text(int offset, int width, QString *out) const
{
    if (!inside(offset, width)) {
        out->clear();
        return false;
    }
    const char *p = m_bytes.constData() + offset;
    // No zero byte means that the text fills its field, and the whole width counts. Bytes behind
    // the first zero are left out, so old remains there cannot make the decoding fail.
    const void *zero = std::memchr(p, 0, size_t(width));
    const int len = zero ? int(static_cast<const char *>(zero) - p) : width;
    bool ok = true;
    *out = cp932::decode(QByteArrayView(p, len), &ok);
    return ok;
}

// --- BtiFile ---

BtiFile::BtiFile() = default;
BtiFile::~BtiFile() = default;

QString BtiFile::fail(const QString &what) const
{
    return QStringLiteral("%1 (%2): %3").arg(m_name, m_tag, what);
}

QString BtiFile::where() const
{
    return QStringLiteral("%1 (%2) レコード %3").arg(m_name, m_tag).arg(m_read);
}

bool BtiFile::open(const QString &folder, const BtiKind &kind, QString *error)
{
    return open(
        folder, QString::fromLatin1(kind.file), QString::fromLatin1(kind.tag), kind.recordSize, error);
}

bool BtiFile::open(
    const QString &folder, const QString &fileName, const QString &tag, int recordSize, QString *error)
{
    // Name and tag are set right after the reset because fail() puts them into the messages of the
    // checks below.
    close();
    m_name = fileName;
    m_tag = tag;
    m_recordSize = recordSize;
    if (recordSize <= 0 || tag.size() != 4) {
        *error = fail(QStringLiteral("レコードの形式が不明です。"));
        return false;
    }
    const QString path = findFileNoCase(folder, fileName);
    if (path.isEmpty()) {
        *error = fail(QStringLiteral("ファイルがありません。"));
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: the records are read in runs of our own (next()), each read checked for its length.
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = fail(QStringLiteral("ファイルを開けません (%1)。").arg(file->errorString()));
        return false;
    }
    char header[kBtiHeaderSize] = {};
    if (file->read(header, kBtiHeaderSize) != kBtiHeaderSize) {
        *error = fail(QStringLiteral("見出しが16バイトに足りません。"));
        return false;
    }
    if (QByteArray(header, 4) != tag.toLatin1()) {
        *error = fail(QStringLiteral("見出しの識別子が違います。"));
        return false;
    }
    const qint32 count = qFromLittleEndian<qint32>(header + 8);
    if (count < 0) {
        *error = fail(QStringLiteral("件数 %1 が正しくありません。").arg(count));
        return false;
    }
    // Computed in 64 bits, as a large count times the record size passes the int range. One
    // COMPANY.BTI record gives 16 + 3634 = 3650 bytes; a longer file is refused just like a
    // shorter one.
    const qint64 expected = kBtiHeaderSize + qint64(count) * recordSize;
    const qint64 actual = file->size();
    if (actual != expected) {
        *error = fail(QStringLiteral("ファイルの大きさ %1 バイトが件数 %2 × %3 バイトと合いません。")
                          .arg(actual)
                          .arg(count)
                          .arg(recordSize));
        return false;
    }
    m_file = std::move(file);
    m_count = count;
    m_read = 0;
    m_run = 1;
    return true;
}

void BtiFile::close()
{
    m_file.reset();
    m_buffer.clear();
    m_held = 0;
    m_taken = 0;
    m_shortBytes = -1;
    m_count = 0;
    m_read = 0;
}

// Records are read in runs of whole records, one record at first and twice as
// many each time up to kRunBytes, so that a large file costs few reads. A
// read that comes short hands out the whole records it brought, then stops
// at the record it cut.
bool BtiFile::next(BtiRecord *record, QString *error)
{
    constexpr qint64 kRunBytes = 64 * 1024;
    error->clear();
    if (!m_file || m_read >= m_count)
        return false;
    if (m_taken == m_held) {
        // The short read was noted when the run was filled; it is reported here, after its whole
        // records have gone out.
        if (m_shortBytes >= 0) {
            *error = fail(QStringLiteral("レコード %1 の読み込みが途中で終わりました (%2 / %3 バイト)。")
                              .arg(m_read + 1)
                              .arg(m_shortBytes)
                              .arg(m_recordSize));
            // With the file dropped, a further call returns false with an empty error, which looks
            // like a normal end. The caller has to keep the error of the first false.
            m_file.reset();
            m_buffer.clear();
            return false;
        }
        // The run is capped at the records left; otherwise the last read would come short on a
        // sound file.
        const qint64 records = qMin<qint64>(m_run, m_count - m_read);
        const qint64 want = records * m_recordSize;
        if (m_buffer.size() < want)
            m_buffer.resize(want);
        const qint64 got = qMax<qint64>(m_file->read(m_buffer.data(), want), 0);
        // With 48-byte records and a run of 4, a read of 100 instead of 192 bytes gives m_held = 2
        // and m_shortBytes = 4.
        m_held = int(got / m_recordSize);
        m_taken = 0;
        if (got != want)
            m_shortBytes = int(got - qint64(m_held) * m_recordSize);
        // For 48-byte records the runs go 1, 2, 4 up to 1024 and then stay at 65536 / 48 = 1365.
        // The inner maximum keeps one record a read when a record is larger than the run size.
        m_run = int(qMin<qint64>(qint64(m_run) * 2, qMax<qint64>(1, kRunBytes / m_recordSize)));
        // No whole record arrived, so m_shortBytes is set and the second call ends in the error
        // branch; the recursion goes one level deep.
        if (m_held == 0)
            return next(record, error);
    }
    *record = BtiRecord(QByteArray(m_buffer.constData() + qsizetype(m_taken) * m_recordSize, m_recordSize));
    ++m_taken;
    ++m_read;
    return true;
}

} // namespace l010
