// TSlipProc: the figures of a slip window's footer and margin cells,
// worked out from the buffer by the slip engine's rules.

#include "daily/SlipProc.h"

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"

namespace
{

// A gross-margin base within ±0.1 gives no rate.
bool marginBase(const _CDecimal &base)
{
    const _CDecimal limit(QStringLiteral("0.1"));
    return base < limit * -1 || base > limit;
}

} // namespace

_CDecimal TSlipProc::headValue(long code) const
{
    return slipmath::value(GetData(code, 0, 0).trimmed());
}

_CDecimal TSlipProc::FootCost()
{
    // A setting that cannot be read counts as 1, as the window reads it.
    if (!m_costRounding) {
        const long code = ReadHnbHsSyr();
        m_costRounding = code < 0 ? 1 : int(code);
    }
    // The decimals' own modes at whole units: 1 truncates, 2 rounds up
    // deciding by the first decimal only (100.05 stays 100), 3 rounds half
    // up; any other code leaves the product unrounded.
    short mode = -1;
    switch (*m_costRounding) {
    case 1:
        mode = 2;
        break;
    case 2:
        mode = 1;
        break;
    case 3:
        mode = 0;
        break;
    default:
        break;
    }
    const int item = m_kind.lineKindItem;
    _CDecimal cost;
    for (int r = 0; r < maxLines(); ++r) {
        const QString v = GetData(item, 1, r);
        if (v.trimmed().isEmpty())
            continue;
        const slip::LineRole role = m_kind.roleOf(GetSgyCd(item, v));
        if (role != slip::LineRole::Product && role != slip::LineRole::Return)
            continue;
        _CDecimal line = slipmath::value(GetData(10024, 1, r)) * slipmath::value(GetData(1087, 1, r));
        if (mode >= 0)
            (void)line.Round(mode, 0);
        cost = cost + line;
    }
    return cost;
}

_CDecimal TSlipProc::FootAmounts() const
{
    return headValue(2019) + headValue(2020) + headValue(2021);
}

_CDecimal TSlipProc::FootTax() const
{
    return headValue(2016) + headValue(2018);
}

std::optional<_CDecimal> TSlipProc::FootMarginRate() const
{
    const _CDecimal base = headValue(2019) + headValue(2020) - headValue(2017) + headValue(2021);
    if (!marginBase(base))
        return std::nullopt;
    return headValue(2028) / base * 100;
}

std::optional<_CDecimal> TSlipProc::LineMarginRate(int row, int kind, int taxKb) const
{
    _CDecimal base = slipmath::value(GetData(2026, 1, row));
    if (m_kind.roleOf(kind) != slip::LineRole::TaxLine && taxKb == 2)
        base = base - slipmath::value(GetData(2024, 1, row));
    const _CDecimal profit = slipmath::value(GetData(2031, 1, row));
    if (!marginBase(base))
        return std::nullopt;
    return profit / base * 100;
}
