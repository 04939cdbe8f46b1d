#include "daily/D040/D040proc.h"

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TNameMgr.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace
{

QStringList emptyBuffer(int slots)
{
    return QStringList(slots, QString());
}

} // namespace

TD040Proc::TD040Proc(HWND owner)
    : TSlipProc(TqcomUrgDnpy::kind(), owner)
{
}

TD040Proc::~TD040Proc()
{
    releaseCopySources();
    releaseDocuments();
}

short TD040Proc::Init()
{
    m_urgDnpy = std::make_unique<TqcomUrgDnpy>();
    initBase(&m_urgDnpy->engine());
    m_mtsmrBlock = emptyBuffer(TQcomMtsmr::kSlotCount);
    m_jchBlock = emptyBuffer(TqcomJchDnpy::kSlotCount);
    m_urgSrcBlock = emptyBuffer(kSlotCount);
    m_htchBlock = emptyBuffer(TqcomHtchDnpy::kSlotCount);
    m_shirBlock = emptyBuffer(TqcomShirDnpy::kSlotCount);
    return 1;
}

// ---------------------------------------------------------------------------
// Item buffer

// The sales slip's tables are the kind's (TqcomUrgDnpy::kind()).
long TD040Proc::GetHeadKmkCd(int index)
{
    return index >= 0 && index < kHeadCount ? TqcomUrgDnpy::kind().headCodes[index] : -1;
}

long TD040Proc::GetMeisaiKmkCd(int index)
{
    return index >= 0 && index < kMeisaiCount ? TqcomUrgDnpy::kind().lineCodes[index] : -1;
}

int TD040Proc::GetHeadIndex(long code)
{
    return TqcomUrgDnpy::kind().headPositionOf(int(code)) + 1;
}

int TD040Proc::GetMeisaiIndex(long code)
{
    return TqcomUrgDnpy::kind().linePositionOf(int(code)) + 1;
}

// ---------------------------------------------------------------------------
// Payment-slip barcode setting

void TD040Proc::WriteEanSetting(int moduleWidth, int adjustment)
{
    QString folder;
    if (!TNameMgr::Instance()->GetName(35, folder) || folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(QStringLiteral("EanSetting.ini"));
    // The two keys of the section are replaced or added; every other line stays.
    QStringList lines;
    {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            lines = cp932::decode(in.readAll()).split(QStringLiteral("\r\n"));
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString section = QStringLiteral("[EANMODSETTING]");
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).trimmed().compare(section, Qt::CaseInsensitive) == 0)
            start = i;
    if (start < 0) {
        lines << section;
        start = lines.size() - 1;
    }
    qsizetype end = start + 1;
    while (end < lines.size() && !lines.at(end).trimmed().startsWith(QLatin1Char('[')))
        ++end;
    const struct {
        const char *key;
        int value;
    } keys[] = { { "MODWIDTH", moduleWidth }, { "MODADJ", adjustment } };
    for (const auto &k : keys) {
        const QString key = QString::fromLatin1(k.key);
        bool done = false;
        for (qsizetype i = start + 1; i < end; ++i) {
            if (lines.at(i).section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive)
                == 0) {
                lines[i] = key + QLatin1Char('=') + QString::number(k.value);
                done = true;
            }
        }
        if (!done) {
            lines.insert(end, key + QLatin1Char('=') + QString::number(k.value));
            ++end;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    if (!file.commit())
        qCWarning(lcDaily) << "EanSetting.ini not written:" << file.errorString();
}
