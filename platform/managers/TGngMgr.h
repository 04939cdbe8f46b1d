#pragma once
// Era table of Japanese dates (明治 … 令和).
//
// The table is data: one row per era with its name, short name, letter and
// first and last Gregorian day (yyyymmdd). An era year counts from 1 (元年)
// in the Gregorian year the era began: era year = year - first year + 1.
// Days before the first era (明治 from 1868-01-25, the first day of 明治元年
// in the Gregorian calendar) have no era; the last era runs to 99991231.
//
// Process-wide through Instance; Release empties the instance in place, so
// a pointer taken from Instance never dangles (relogin, test seam).
// ReLoad rebuilds the table from the built-in rows.

#include <QList>
#include <QString>

struct StGNG {
    int iGngCd = 0; // 1 明治 … 5 令和
    QString cGngNm; // "令和"
    QString cGngRNm; // "令"
    QString cGngAlpha; // "R"
    int iStartDay = 0; // yyyymmdd, first day
    int iEndDay = 0; // yyyymmdd, last day
};

class TGngMgr
{
public:
    static TGngMgr *Instance();
    static void Release();

    [[nodiscard]] bool ReLoad();

    int GetCount();
    // Row by position (0 = the oldest era); 0, or -1 for a position out of range.
    [[nodiscard]] int GetGngData(int index, StGNG &rec);
    // Row by era code; 0 or -1.
    [[nodiscard]] int GetGngFromCd(int gngCd, StGNG &rec);
    // Row by name, short name or letter ("令和", "令", "R" or "r"); 0 or -1.
    [[nodiscard]] int FindGng(const QString &name, StGNG &rec);

    // The era and era year of a valid day yyyymmdd; 0, or -1 for an invalid
    // day or one before the first era.
    [[nodiscard]] int ToWareki(int date, StGNG &era, int &eraYear);
    // The day yyyymmdd of an era date; 0, or -1 when the day is invalid or
    // does not lie inside that era (平成31年5月1日 is 令和元年).
    [[nodiscard]] int ToSeireki(int gngCd, int eraYear, int month, int day, int &date);

    // A real calendar day yyyymmdd (years 1..9999).
    static bool IsValidDay(int date);

    TGngMgr(const TGngMgr &) = delete;
    TGngMgr &operator=(const TGngMgr &) = delete;

private:
    TGngMgr() = default;
    void ensureLoaded();

    QList<StGNG> m_rows;
    bool m_loaded = false;
};
