/*
 * Keeps dates as yyyymmdd numbers and does its calendar work by converting to QDate and back. An
 * invalid day is an invalid QDate on one side and 0 on the other, so errors pass through the
 * conversions. The fixed day is one atomic value shared by all threads.
 */
#include "platform/text/CConvYmd.h"

#include <atomic>
#include <limits>

namespace
{

std::atomic<int> g_fixedDate { 0 };

} // namespace

int CConvYmd::GetNowDate()
{
    const int fixed = g_fixedDate.load();
    return fixed != 0 ? fixed : FromDate(Now().date());
}

QDateTime CConvYmd::Now()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // Rounds down to the whole minute, also before 1970, where % yields a negative remainder: -1
    // gives -1 - 59999 = -60000.
    const qint64 minute = ms - ((ms % 60000) + 60000) % 60000;
    // Each thread has its own cache, so no lock is needed; the start value matches no real minute
    // and forces the first lookup.
    thread_local qint64 offsetMinute = std::numeric_limits<qint64>::min();
    thread_local int offset = 0;
    if (minute != offsetMinute) {
        offset = QDateTime::fromMSecsSinceEpoch(minute).offsetFromUtc();
        offsetMinute = minute;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
}

void CConvYmd::SetNowDate(int ymd)
{
    g_fixedDate.store(ymd);
}

int CConvYmd::FromDate(const QDate &date)
{
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

QDate CConvYmd::ToDate(int ymd)
{
    if (ymd <= 0)
        return QDate();
    // 20240305 splits into 2024, 3 and 5.
    return QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

QString CConvYmd::ToSlashText(int ymd)
{
    const QDate d = ToDate(ymd);
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

int CConvYmd::AddDays(int ymd, int days)
{
    return FromDate(ToDate(ymd).addDays(days));
}

int CConvYmd::MonthEnd(int ymd)
{
    const QDate d = ToDate(ymd);
    if (!d.isValid())
        return 0;
    return FromDate(QDate(d.year(), d.month(), d.daysInMonth()));
}
