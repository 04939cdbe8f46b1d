/*
 * Converts between the payment-form record and its fixed byte image, and moves that image to and
 * from one slot of the local settings file. Pack and Unpack walk the same offset table, so both
 * directions share one layout; the two integers and the report name are handled beside it. Load
 * and Save look the path up anew on each call and close the shared TSaveMgr again whether or not
 * the slot access worked.
 */
#include "platform/managers/PayFormBlock.h"

#include "base/Cp932.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TSaveMgr.h"

#include <QDir>
#include <QtEndian>

namespace
{

// size includes the terminating zero, so a size of 7 holds at most 6 bytes of text. Fields lie
// without gaps: 35 + 9 is 44, where the four-byte choice number sits, and the next text starts at
// 48.
struct Field {
    int offset;
    int size;
    QString StPayFormBlock::*text;
};

// clang-format off
constexpr Field kTexts[] = {
    { 0,   7,  &StPayFormBlock::cTdfknNm },
    { 7,   6,  &StPayFormBlock::cKozaNo1 },
    { 13,  2,  &StPayFormBlock::cKozaNo2 },
    { 15,  8,  &StPayFormBlock::cKozaNo3 },
    { 23,  5,  &StPayFormBlock::cShiseiNo1 },
    { 28,  7,  &StPayFormBlock::cShiseiNo2 },
    { 35,  9,  &StPayFormBlock::cKnyshNmIdxNm },
    { 48,  41, &StPayFormBlock::cKnyshNm1 },
    { 89,  21, &StPayFormBlock::cKnyshNm2 },
};
// clang-format on
constexpr int kChoiceAt = 44;
constexpr int kReportNmAt = 110, kReportNmSize = 51;
constexpr int kReportNoAt = 161;

void putText(QByteArray &block, int offset, int size, const QString &text)
{
    // The block must already be zero-filled: only the text bytes are copied, and the cut to size -
    // 1 leaves the field's last byte as its terminator.
    const QByteArray bytes = cp932::encode(cp932::cut(text, size - 1));
    memcpy(block.data() + offset, bytes.constData(), size_t(bytes.size()));
}

QString getText(const QByteArray &block, int offset, int size)
{
    QByteArray b = block.mid(offset, size);
    const qsizetype nul = b.indexOf('\0');
    if (nul >= 0)
        b.truncate(nul);
    return cp932::decode(b);
}

void putInt(QByteArray &block, int offset, int32_t v)
{
    qToLittleEndian<int32_t>(v, block.data() + offset);
}

int32_t getInt(const QByteArray &block, int offset)
{
    return qFromLittleEndian<int32_t>(block.constData() + offset);
}

} // namespace

namespace payform
{

QByteArray Pack(const StPayFormBlock &rec)
{
    QByteArray block(kSize, '\0');
    for (const Field &f : kTexts)
        putText(block, f.offset, f.size, rec.*f.text);
    putInt(block, kChoiceAt, rec.iKnyshNmIdx);
    // 50 bytes still fit with the terminator. A longer name is dropped, not cut like the other
    // texts.
    if (cp932::byteLength(rec.cReportNmSel) < kReportNmSize)
        putText(block, kReportNmAt, kReportNmSize, rec.cReportNmSel);
    putInt(block, kReportNoAt, rec.iReportNo);
    return block;
}

StPayFormBlock Unpack(const QByteArray &in)
{
    // Extra bytes are dropped and missing ones padded, so the fixed-offset reads below stay inside
    // the block.
    QByteArray block = in.left(kSize);
    if (block.size() < kSize)
        block.append(QByteArray(kSize - block.size(), '\0'));
    StPayFormBlock rec;
    for (const Field &f : kTexts)
        rec.*f.text = getText(block, f.offset, f.size);
    rec.iKnyshNmIdx = getInt(block, kChoiceAt);
    rec.cReportNmSel = getText(block, kReportNmAt, kReportNmSize);
    rec.iReportNo = getInt(block, kReportNoAt);
    return rec;
}

QString SettingsFile()
{
    QString folder, file;
    if (!TNameMgr::Instance()->GetName(35, folder) || !TNameMgr::Instance()->GetName(8, file) || folder.isEmpty()
        || file.isEmpty())
        return QString();
    const QString path = QDir(folder).filePath(file);
    // A path of more than 260 CP932 bytes counts as no file, which makes Load and Save return
    // false.
    return cp932::byteLength(path) > 260 ? QString() : path;
}

bool Load(QByteArray &block)
{
    const QString path = SettingsFile();
    if (path.isEmpty())
        return false;
    QByteArray buf(kSize, '\0');
    TSaveMgr *mgr = TSaveMgr::Instance();
    if (mgr->Open(path) != TSaveMgr::Ok)
        return false;
    const int rc = mgr->Load(kSlot, kSize, buf.data());
    mgr->Close();
    if (rc != TSaveMgr::Ok)
        return false;
    block = buf;
    return true;
}

bool Save(const QByteArray &block)
{
    const QString path = SettingsFile();
    // The size must match exactly because the slot write is told to take kSize bytes from the
    // block's data.
    if (path.isEmpty() || block.size() != kSize)
        return false;
    TSaveMgr *mgr = TSaveMgr::Instance();
    if (mgr->Open(path) != TSaveMgr::Ok)
        return false;
    const int rc = mgr->Save(kSlot, kSize, block.constData());
    mgr->Close();
    return rc == TSaveMgr::Ok;
}

} // namespace payform
