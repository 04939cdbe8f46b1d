/*
 * Holds the Tax table in memory and answers which tax class applies on a day. Look-ups load the
 * table through ensureLoaded, which calls ReLoad as long as no load has succeeded, so a failed
 * load is tried again at the next call. GetTaxDataEx picks from the list of GetValidTaxes, which
 * filters the rows with IsValidOn. Later changes in the table show only after ReLoad or Release.
 */
#include "platform/managers/TTaxMgr.h"

#include "platform/db/DbValue.h"
#include "platform/managers/MgrQuery.h"
#include "platform/managers/MgrLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <new>

namespace
{

QMutex g_taxMgrMutex;
std::unique_ptr<TTaxMgr> g_taxMgr;

const int kGroup = 1;

} // namespace

TTaxMgr *TTaxMgr::Instance()
{
    QMutexLocker lock(&g_taxMgrMutex);
    if (!g_taxMgr)
        g_taxMgr.reset(new TTaxMgr);
    return g_taxMgr.get();
}

void TTaxMgr::Release()
{
    QMutexLocker lock(&g_taxMgrMutex);
    // Made afresh in place: a pointer handed out by Instance never dangles.
    if (g_taxMgr) {
        // The unique_ptr goes on owning the same address while the object there is replaced. The
        // new one has no rows and m_loaded false, so the next look-up queries the table again.
        g_taxMgr->~TTaxMgr();
        new (g_taxMgr.get()) TTaxMgr();
    }
}

bool TTaxMgr::ReLoad()
{
    m_rows.clear();
    // Cleared before the query, so one that cannot run leaves the table marked as not loaded
    // rather than as empty.
    m_loaded = false;
    m_error.clear();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral(
                "SELECT iTaxRateKbCd, iTaxGrpCd, cTaxKbNm, iTaxRateKaiseiKshDay, iTaxRateKaiseiShryDay,"
                " mTaxRate FROM Tax ORDER BY iTaxGrpCd, iTaxRateKaiseiKshDay, iTaxRateKbCd"),
            {}, &m_error))
        return false;
    while (q.next()) {
        StTAX t;
        t.iTaxRateKbCd = q.value(0).toInt();
        t.iTaxGrpCd = q.value(1).toInt();
        t.cTaxKbNm = q.value(2).toString();
        t.iTaxRateKaiseiKshDay = q.value(3).toInt();
        t.iTaxRateKaiseiShryDay = q.value(4).toInt();
        // Through the text: the stored value is exact to four places.
        t.mTaxRate = _CDecimal(dbvalue::toText(q.value(5)));
        t.mTaxRatePct = t.mTaxRate * _CDecimal(100);
        m_rows.append(t);
    }
    m_loaded = true;
    return true;
}

void TTaxMgr::ensureLoaded()
{
    if (!m_loaded)
        if (!ReLoad())
            qCWarning(lcManagers) << "Tax not loaded:" << m_error;
}

int TTaxMgr::GetCount()
{
    ensureLoaded();
    return int(m_rows.size());
}

int TTaxMgr::GetTaxData(int index, StTAX &rec)
{
    rec = StTAX();
    ensureLoaded();
    if (index < 0 || index >= m_rows.size())
        return -1;
    rec = m_rows.at(index);
    return 0;
}

int TTaxMgr::GetTaxFromCd(int code, StTAX &rec)
{
    rec = StTAX();
    ensureLoaded();
    for (const StTAX &t : std::as_const(m_rows)) {
        if (t.iTaxRateKbCd == code) {
            rec = t;
            return 0;
        }
    }
    return -1;
}

bool TTaxMgr::IsValidOn(const StTAX &rec, int date)
{
    // Dates are yyyymmdd numbers, so they compare in calendar order, and both ends count as valid.
    // A class from 20191001 with end 0 gets 21001231 as its last day: 20200115 is valid, 20190930
    // is not.
    const int last = rec.iTaxRateKaiseiShryDay == 0 ? kOpenEnd : rec.iTaxRateKaiseiShryDay;
    return date >= rec.iTaxRateKaiseiKshDay && date <= last;
}

QList<StTAX> TTaxMgr::GetValidTaxes(int date)
{
    ensureLoaded();
    QList<StTAX> list;
    for (const StTAX &t : std::as_const(m_rows)) {
        if (t.iTaxGrpCd == kGroup && IsValidOn(t, date))
            list.append(t);
    }
    // ReLoad orders a group by first day before code, so the list is sorted again; GetTaxDataEx
    // relies on the lowest code coming first.
    std::sort(list.begin(), list.end(),
        [](const StTAX &a, const StTAX &b) { return a.iTaxRateKbCd < b.iTaxRateKbCd; });
    return list;
}

int TTaxMgr::GetTaxDataEx(StTAX &rec, int date, int kind)
{
    rec = StTAX();
    if (kind != kStandard && kind != kReduced)
        return -1;
    const QList<StTAX> valid = GetValidTaxes(date);
    if (valid.isEmpty())
        return -1;
    const StTAX &standard = valid.first();
    rec = standard;
    // With code 5 at 10 % and code 6 at 8 % valid, rec starts as code 5 and moves to code 6. The
    // comparison is strict, so at equal rates the lower code stays.
    if (kind == kReduced) {
        for (const StTAX &t : valid) {
            if (t.mTaxRatePct < rec.mTaxRatePct)
                rec = t;
        }
    }
    return 0;
}
