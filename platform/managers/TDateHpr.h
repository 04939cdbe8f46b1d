#pragma once
// Japanese era dates.
//
// The era table runs from 明治 (from 1868-01-01: the era was proclaimed in
// October 1868 and dated back to the start of that year) to 令和. ConvWareki turns a yyyymmdd date (number or
// text) into an era text; the modes are
//   0  "令和06年04月01日"   era name, two-digit year, month and day
//   1  "06/04/01"           era year, month and day, two digits each
//   2  "R06.04.01"          era letter and two digits each
//   3  "令和6年4月1日"       full date, the first year written "元年"
// Dates before the table or that are no calendar day give false and an empty text.

#include <QString>

struct StWareki {
    QString name; // "令和"
    QString alpha; // "R"
    int year = 0; // era year, 1 for the first
    int month = 0;
    int day = 0;
};

class TDateHpr
{
public:
    TDateHpr() = default;

    [[nodiscard]] bool ConvWareki(QString &out, int ymd, int mode) const;
    [[nodiscard]] bool ConvWareki(QString &out, const QString &ymd, int mode) const;
    [[nodiscard]] static bool ToWareki(int ymd, StWareki &out);
};
