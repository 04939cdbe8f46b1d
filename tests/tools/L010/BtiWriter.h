#pragma once
// Writers of the older version's files for the conversion tests: record
// files (".BTI") field by field from a record layout, volume headers, and
// volumes cut from a cabinet. Only what the tests need; every value the
// tests check afterwards is the one they put in here.

#include "base/Cp932.h"
#include "tools/L010/L010vol.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <random>

namespace l010test
{

// One record of fixed size, zero-filled, with fields set by byte offset.
class BtiRec
{
public:
    explicit BtiRec(int size)
        : m_bytes(size, '\0')
    {
    }

    BtiRec &u8(int off, quint8 v)
    {
        m_bytes[off] = char(v);
        return *this;
    }
    BtiRec &i16(int off, qint16 v)
    {
        qToLittleEndian(v, m_bytes.data() + off);
        return *this;
    }
    BtiRec &u16(int off, quint16 v)
    {
        qToLittleEndian(v, m_bytes.data() + off);
        return *this;
    }
    BtiRec &i32(int off, qint32 v)
    {
        qToLittleEndian(v, m_bytes.data() + off);
        return *this;
    }
    BtiRec &f64(int off, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToLittleEndian(bits, m_bytes.data() + off);
        return *this;
    }
    // CP932 bytes of the text, cut to the width (a zero byte follows when room is left).
    BtiRec &text(int off, int width, const QString &v) { return bytes(off, width, cp932::encode(v)); }
    BtiRec &bytes(int off, int width, const QByteArray &v)
    {
        const QByteArray b = v.left(width);
        std::memcpy(m_bytes.data() + off, b.constData(), size_t(b.size()));
        return *this;
    }
    const QByteArray &data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A record file: header with tag and count, then the records.
class BtiWriter
{
public:
    BtiWriter(const char *tag, int recordSize)
        : m_tag(tag)
        , m_size(recordSize)
    {
    }

    BtiRec &add()
    {
        m_recs.append(BtiRec(m_size));
        return m_recs.last();
    }
    int size() const { return int(m_recs.size()); }

    // countOverride writes another count into the header than the records held.
    QByteArray bytes(std::optional<qint32> countOverride = {}) const
    {
        QByteArray out(16, '\0');
        std::memcpy(out.data(), m_tag.constData(), size_t(qMin<qsizetype>(4, m_tag.size())));
        qToLittleEndian<qint32>(countOverride.value_or(qint32(m_recs.size())), out.data() + 8);
        for (const BtiRec &r : m_recs)
            out += r.data();
        return out;
    }
    bool write(const QString &folder, const QString &name, std::optional<qint32> countOverride = {}) const
    {
        return writeFile(QDir(folder).filePath(name), bytes(countOverride));
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private:
    QByteArray m_tag;
    int m_size;
    QList<BtiRec> m_recs;
};

struct VolumeSpec {
    qint16 volumeNo = 1;
    bool last = true;
    QString name1 = QStringLiteral("株式会社テスト商事");
    QString name2 = QStringLiteral("本店");
    quint8 productType = 0;
    bool reservedSlips = false;
    qint16 fiscalYear = 2024;
    QByteArray signature = "QSCF";
};

inline QByteArray volumeHeader(const VolumeSpec &s)
{
    BtiRec h(l010::kVolumeHeaderSize);
    h.bytes(0, 4, s.signature)
        .i16(14, s.volumeNo)
        .u8(16, s.last ? 1 : 0)
        .text(32, 30, s.name1)
        .text(63, 204, s.name2)
        .u8(268, s.productType)
        .u8(270, s.reservedSlips ? 1 : 0)
        .i16(274, s.fiscalYear);
    return h.data();
}

// The cabinet cut into `parts` volumes (the last may be shorter), each behind its header.
inline QList<QByteArray> cutVolumes(const QByteArray &cabinet, int parts, VolumeSpec spec = {})
{
    QList<QByteArray> out;
    const qsizetype piece = (cabinet.size() + parts - 1) / parts;
    for (int i = 0; i < parts; ++i) {
        spec.volumeNo = qint16(i + 1);
        spec.last = i == parts - 1;
        out << volumeHeader(spec) + cabinet.mid(i * piece, piece);
    }
    return out;
}

// The seed of a test's random moments: FDK_TEST_SEED repeats a run, else a fresh one.
inline quint32 TestSeed()
{
    bool ok = false;
    const quint32 fixed = qEnvironmentVariable("FDK_TEST_SEED").toUInt(&ok);
    return ok ? fixed : std::random_device()();
}

} // namespace l010test
