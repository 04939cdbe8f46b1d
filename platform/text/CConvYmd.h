#pragma once
// Business dates as yyyymmdd numbers.
//
// GetNowDate answers today's date from the clock; tests and cutoffs set a
// fixed day with SetNowDate (0 goes back to the clock).

#include <QDate>
#include <QDateTime>
#include <QString>

class CConvYmd
{
public:
    static int GetNowDate();
    // The local date-time from the clock (never the fixed day). The zone's
    // offset is looked up once a minute, not on every call: each lookup
    // checks the zone file again, and offsets change only at whole minutes.
    static QDateTime Now();
    static void SetNowDate(int ymd);

    static int FromDate(const QDate &date);
    // Invalid date for a number that is no calendar day.
    static QDate ToDate(int ymd);
    // "yyyy/mm/dd"; empty for 0 or a number that is no calendar day.
    static QString ToSlashText(int ymd);
    // The day `days` after ymd (before it when negative); 0 for an invalid ymd.
    static int AddDays(int ymd, int days);
    // The last day of the month of ymd.
    static int MonthEnd(int ymd);
};
