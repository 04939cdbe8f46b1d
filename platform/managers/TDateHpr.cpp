/*
 * Turns a yyyymmdd number or text into Japanese era text. The text overload parses its input and
 * hands over to the number overload, which gets the era, year, month and day from ToWareki and
 * lays them out by mode. ToWareki checks the calendar day before it asks the shared era table.
 */
#include "platform/managers/TDateHpr.h"

#include "platform/managers/TGngMgr.h"
#include "platform/text/CCheck.h"

namespace
{

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

bool TDateHpr::ToWareki(int ymd, StWareki &out)
{
    out = StWareki();
    if (!CCheck::CheckDate(ymd))
        return false;
    // The one era table of the system.
    StGNG era;
    int eraYear = 0;
    if (TGngMgr::Instance()->ToWareki(ymd, era, eraYear) != 0)
        return false;
    out.name = era.cGngNm;
    out.alpha = era.cGngAlpha;
    out.year = eraYear;
    // For 20240401, dividing by 100 gives 202404 and the remainder by 100 is month 4.
    out.month = ymd / 100 % 100;
    out.day = ymd % 100;
    return true;
}

bool TDateHpr::ConvWareki(QString &out, int ymd, int mode) const
{
    out.clear();
    StWareki w;
    if (!ToWareki(ymd, w))
        return false;
    switch (mode) {
    case 1:
        out = two(w.year) + QLatin1Char('/') + two(w.month) + QLatin1Char('/') + two(w.day);
        break;
    case 2:
        out = w.alpha + two(w.year) + QLatin1Char('.') + two(w.month) + QLatin1Char('.') + two(w.day);
        break;
    case 3:
        out = w.name + (w.year == 1 ? QStringLiteral("元") : QString::number(w.year)) + QStringLiteral("年")
            + QString::number(w.month) + QStringLiteral("月") + QString::number(w.day) + QStringLiteral("日");
        break;
    // Any mode outside 1 to 3 lands here; the first year reads 01, not 元.
    default:
        out = w.name + two(w.year) + QStringLiteral("年") + two(w.month) + QStringLiteral("月") + two(w.day)
            + QStringLiteral("日");
        break;
    }
    return true;
}

bool TDateHpr::ConvWareki(QString &out, const QString &ymd, int mode) const
{
    bool ok = false;
    const int n = ymd.trimmed().toInt(&ok);
    if (!ok) {
        out.clear();
        return false;
    }
    return ConvWareki(out, n, mode);
}
