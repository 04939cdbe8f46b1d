/*
 * Keeps numbered blocks of bytes in one text file and holds only its path between calls. Open sets
 * the path and checks that the file parses; after that Load and Save each parse the whole file
 * again through Read. Save changes one entry of the parsed map and writes the whole map back, so a
 * file that Read refuses stops Save as well.
 */
#include "platform/managers/TSaveMgr.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace
{

TSaveMgr *g_saveMgr = nullptr;

const QByteArray magic = QByteArrayLiteral("FDK-LOCALENV 1");

} // namespace

TSaveMgr *TSaveMgr::Instance()
{
    if (!g_saveMgr)
        g_saveMgr = new TSaveMgr;
    return g_saveMgr;
}

void TSaveMgr::Release()
{
    delete g_saveMgr;
    g_saveMgr = nullptr;
}

int TSaveMgr::Read(QMap<int, QByteArray> &blocks, bool *exists) const
{
    blocks.clear();
    QFile file(m_path);
    if (exists)
        *exists = file.exists();
    if (!file.exists())
        return Ok;
    if (!file.open(QIODevice::ReadOnly))
        return BadFile;
    // An existing but empty file splits into one empty line, fails the magic test and is BadFile,
    // unlike a file that does not exist.
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != magic)
        return BadFile;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            return BadFile;
        bool ok = false;
        const int slot = line.left(tab).toInt(&ok);
        if (!ok || slot < 0 || slot > MaxSlot)
            return BadFile;
        const auto decoded
            = QByteArray::fromBase64Encoding(line.mid(tab + 1), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return BadFile;
        // A slot listed twice keeps its last line, since insert replaces the value.
        blocks.insert(slot, *decoded);
    }
    return Ok;
}

int TSaveMgr::Open(const QString &path)
{
    // Closed first, so a refused path does not leave the earlier file open for Load and Save.
    Close();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return BadArgument;
    m_path = QDir::cleanPath(path);
    QMap<int, QByteArray> blocks;
    const int rc = Read(blocks);
    if (rc != Ok)
        m_path.clear();
    return rc;
}

void TSaveMgr::Close()
{
    m_path.clear();
}

int TSaveMgr::Load(int slot, int size, void *buffer)
{
    if (!IsOpen())
        return NotOpen;
    if (slot < 0 || slot > MaxSlot || size <= 0 || size > MaxSize || !buffer)
        return BadArgument;
    QMap<int, QByteArray> blocks;
    const int rc = Read(blocks);
    if (rc != Ok)
        return rc;
    const auto it = blocks.constFind(slot);
    if (it == blocks.cend())
        return NoSlot;
    const QByteArray &stored = it.value();
    const qsizetype n = qMin<qsizetype>(stored.size(), size);
    std::memcpy(buffer, stored.constData(), size_t(n));
    // With size 8, a stored block of 3 bytes gives 3 copied and 5 zeroed; one of 10 bytes gives
    // its first 8 and nothing to zero.
    std::memset(static_cast<char *>(buffer) + n, 0, size_t(size - n));
    return Ok;
}

int TSaveMgr::Save(int slot, int size, const void *buffer)
{
    if (!IsOpen())
        return NotOpen;
    if (slot < 0 || slot > MaxSlot || size < 0 || size > MaxSize || (!buffer && size > 0))
        return BadArgument;
    // Written over what is on disk now, so blocks another program saved meanwhile stay.
    QMap<int, QByteArray> blocks;
    const int rc = Read(blocks);
    if (rc != Ok)
        return rc;
    blocks.insert(slot, QByteArray(static_cast<const char *>(buffer), size));

    QByteArray content = magic + '\n';
    // QMap iterates in ascending key order, which gives the slot order; slot 7 holding the bytes
    // abc becomes 7, a tab and YWJj.
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
        content += QByteArray::number(it.key()) + '\t' + it.value().toBase64() + '\n';

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteFailed;
    // Set before the content is written, so the temporary file that commit renames already has the
    // narrow mode.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size() || !file.commit())
        return WriteFailed;
    return Ok;
}
