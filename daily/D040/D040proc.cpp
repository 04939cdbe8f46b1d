/*
 * Sets up the sales slip's processing on top of TSlipProc and translates between item codes and
 * positions using the tables of TqcomUrgDnpy::kind(). Init has to run first, as it creates the
 * slip, hands its engine to the base and sizes the buffers.
 */
#include "daily/D040/D040proc.h"

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "daily/FurikomiPrn.h"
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
    // The base gets a pointer into m_urgDnpy, so the slip must be created before this call and
    // must not be replaced without calling initBase again.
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
    // An index outside the table gives -1 instead of reading past it.
    return index >= 0 && index < kHeadCount ? TqcomUrgDnpy::kind().headCodes[index] : -1;
}

long TD040Proc::GetMeisaiKmkCd(int index)
{
    return index >= 0 && index < kMeisaiCount ? TqcomUrgDnpy::kind().lineCodes[index] : -1;
}

int TD040Proc::GetHeadIndex(long code)
{
    // Results are one higher than the kind's position: position 4 comes back as 5.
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
    // A failed write is only logged; the caller isn't told.
    if (!furikomiprn::WriteEanSetting(moduleWidth, adjustment))
        qCWarning(lcDaily) << "EanSetting.ini not written";
}
