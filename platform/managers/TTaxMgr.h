#pragma once
// Consumption-tax rates.
//
// ReLoad reads every row of the company database's Tax table (all groups),
// ordered by group, first day and class code. A class is valid on the days
// from iTaxRateKaiseiKshDay to iTaxRateKaiseiShryDay (0 = open end, taken as
// 21001231). Date look-ups use group 1.
//
// On a day where two classes of group 1 are valid (10 % and the reduced
// 8 % since 20191001), the class with the lower code is the standard rate
// and a valid class with a lower rate is the reduced rate. Where the day has
// no reduced class, the reduced rate is the standard one (goods that carry
// the reduced rate today were taxed at the standard rate before).
//
// The table stores rates as fractions (0.08); StTAX gives the fraction, which
// the callers multiply by 100, and the percent beside it.
//
// Look-ups answer 0 and fill the record, or -1 (record cleared). They load
// the table on first use. Process-wide through Instance; Release empties the
// instance in place, so a pointer taken from Instance never dangles.

#include "base/CDecimal.h"

#include <QList>
#include <QString>

struct StTAX {
    int iTaxRateKbCd = 0;
    int iTaxGrpCd = 0;
    QString cTaxKbNm;
    int iTaxRateKaiseiKshDay = 0;
    int iTaxRateKaiseiShryDay = 0; // as stored, 0 = open end
    _CDecimal mTaxRate; // fraction: 0.08
    _CDecimal mTaxRatePct; // percent: 8
};

class TTaxMgr
{
public:
    static constexpr int kStandard = 1;
    static constexpr int kReduced = 2;
    static constexpr int kOpenEnd = 21001231;

    static TTaxMgr *Instance();
    static void Release();

    [[nodiscard]] bool ReLoad();

    int GetCount();
    [[nodiscard]] int GetTaxData(int index, StTAX &rec);
    // The class of a code.
    [[nodiscard]] int GetTaxFromCd(int code, StTAX &rec);
    // The class that applies on a day yyyymmdd: kind 1 the standard rate,
    // kind 2 the reduced rate.
    [[nodiscard]] int GetTaxDataEx(StTAX &rec, int date, int kind);
    // The classes of group 1 valid on a day, by class code.
    QList<StTAX> GetValidTaxes(int date);

    static bool IsValidOn(const StTAX &rec, int date);

    QString lastError() const { return m_error; }

    TTaxMgr(const TTaxMgr &) = delete;
    TTaxMgr &operator=(const TTaxMgr &) = delete;

private:
    TTaxMgr() = default;
    void ensureLoaded();

    QList<StTAX> m_rows;
    bool m_loaded = false;
    QString m_error;
};
