/*
 * Converts between Gregorian days held as yyyymmdd integers and Japanese era dates, using a small
 * built-in era table. Lookups and conversions build the table on first use and then search it in
 * memory. They answer 0 on success and -1 otherwise, leaving their output arguments untouched on
 * failure. The mutex covers creating and resetting the shared instance, not the table itself.
 */
#include "platform/managers/TGngMgr.h"

#include "platform/managers/MgrLog.h"

#include <QDate>
#include <QMutex>
#include <QMutexLocker>

#include <memory>
#include <new>

namespace
{

// Rows must stay in ascending order of startDay, because ReLoad takes each era's last day from the
// row after it.
struct EraRow {
    int code;
    const char16_t *name;
    const char16_t *shortName;
    const char *letter;
    int startDay;
};

// clang-format off
const EraRow kEras[] = {
    {1, u"明治", u"明", "M", 18680125},
    {2, u"大正", u"大", "T", 19120730},
    {3, u"昭和", u"昭", "S", 19261225},
    {4, u"平成", u"平", "H", 19890108},
    {5, u"令和", u"令", "R", 20190501},
};
// clang-format on

const int kLastDay = 99991231;

// Splits the digits: 20190501 gives 2019, 5 and 1. Impossible days come back as an invalid QDate.
QDate toDate(int yyyymmdd)
{
    return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

QMutex g_mutex;
std::unique_ptr<TGngMgr> g_instance;

} // namespace

TGngMgr *TGngMgr::Instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_instance)
        g_instance.reset(new TGngMgr);
    return g_instance.get();
}

void TGngMgr::Release()
{
    QMutexLocker lock(&g_mutex);
    // Made afresh in place: a pointer handed out by Instance never dangles.
    if (g_instance) {
        // The fresh object has m_loaded false, so the next lookup rebuilds the table.
        g_instance->~TGngMgr();
        new (g_instance.get()) TGngMgr();
    }
}

bool TGngMgr::ReLoad()
{
    m_rows.clear();
    const int n = int(std::size(kEras));
    for (int i = 0; i < n; ++i) {
        StGNG g;
        g.iGngCd = kEras[i].code;
        g.cGngNm = QString::fromUtf16(kEras[i].name);
        g.cGngRNm = QString::fromUtf16(kEras[i].shortName);
        g.cGngAlpha = QString::fromLatin1(kEras[i].letter);
        g.iStartDay = kEras[i].startDay;
        // Calendar arithmetic handles month ends: 令和 starts on 20190501, so 平成 ends on 20190430.
        g.iEndDay
            = i + 1 < n ? toDate(kEras[i + 1].startDay).addDays(-1).toString(u"yyyyMMdd").toInt() : kLastDay;
        m_rows.append(g);
    }
    m_loaded = true;
    return true;
}

void TGngMgr::ensureLoaded()
{
    if (!m_loaded && !ReLoad())
        qCWarning(lcManagers) << "era table not loaded";
}

int TGngMgr::GetCount()
{
    ensureLoaded();
    return int(m_rows.size());
}

int TGngMgr::GetGngData(int index, StGNG &rec)
{
    ensureLoaded();
    if (index < 0 || index >= m_rows.size())
        return -1;
    rec = m_rows.at(index);
    return 0;
}

int TGngMgr::GetGngFromCd(int gngCd, StGNG &rec)
{
    ensureLoaded();
    for (const StGNG &g : std::as_const(m_rows)) {
        if (g.iGngCd == gngCd) {
            rec = g;
            return 0;
        }
    }
    return -1;
}

int TGngMgr::FindGng(const QString &name, StGNG &rec)
{
    ensureLoaded();
    const QString n = name.trimmed();
    if (n.isEmpty())
        return -1;
    for (const StGNG &g : std::as_const(m_rows)) {
        if (n == g.cGngNm || n == g.cGngRNm || n.compare(g.cGngAlpha, Qt::CaseInsensitive) == 0) {
            rec = g;
            return 0;
        }
    }
    return -1;
}

bool TGngMgr::IsValidDay(int date)
{
    // 10101 is January 1 of year 1. The QDate check then refuses days such as 20230229.
    return date >= 10101 && date <= kLastDay && toDate(date).isValid();
}

int TGngMgr::ToWareki(int date, StGNG &era, int &eraYear)
{
    ensureLoaded();
    if (!IsValidDay(date))
        return -1;
    for (auto it = m_rows.crbegin(); it != m_rows.crend(); ++it) {
        if (date >= it->iStartDay && date <= it->iEndDay) {
            era = *it;
            // Era years follow calendar years, not anniversaries: 20190430 gives 2019 - 1989 + 1 =
            // 31.
            eraYear = date / 10000 - it->iStartDay / 10000 + 1;
            return 0;
        }
    }
    return -1;
}

int TGngMgr::ToSeireki(int gngCd, int eraYear, int month, int day, int &date)
{
    StGNG g;
    if (GetGngFromCd(gngCd, g) != 0 || eraYear < 1 || month < 1 || month > 12 || day < 1 || day > 31)
        return -1;
    const int year = g.iStartDay / 10000 + eraYear - 1;
    if (year > 9999)
        return -1;
    const int d = year * 10000 + month * 100 + day;
    // The day must also fall inside the era: 昭和64年1月8日 becomes 19890108, past the last day
    // 19890107, and is refused.
    if (!IsValidDay(d) || d < g.iStartDay || d > g.iEndDay)
        return -1;
    date = d;
    return 0;
}
