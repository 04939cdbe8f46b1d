// TSlipWnd: the footer figures and the status captions every slip window
// shows the same way.

#include "daily/SlipWnd.h"

#include "base/CDecimal.h"
#include "daily/DailyLog.h"
#include "framework/NumEdit.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/text/TCnvMgr.h"

#include <functional>
#include <optional>

bool TSlipWnd::IsProductLine(int kind) const
{
    const slip::LineRole role = m_proc->kind().roleOf(kind);
    return role == slip::LineRole::Product || role == slip::LineRole::Return;
}

// m_facts holds the facts of one product, keyed by m_factsCode, so moving between rows of the same
// product reads nothing again. Changing to an empty code is looked up as well, which replaces the
// facts of the product before.
void TSlipWnd::LoadLineFacts(int row)
{
    const int item = Items().product;
    if (item <= 0 || !m_proc)
        return;
    const QString code = m_proc->GetData(item, 1, row).trimmed();
    if (code == m_factsCode)
        return;
    m_factsCode = code;
    m_facts = m_proc->GetShhnInfo(code);
}

// A text that slipmath::value throws on is passed on as no value and so ends as the overflow mark
// instead of an exception.
QString TSlipWnd::FootText(int item, const QString &valueText)
{
    try {
        return footText(item, slipmath::value(valueText));
    } catch (...) {
        return footText(item, std::nullopt);
    }
}

// The value within the item's width, or (no value: beyond the decimals'
// range) the item's overflow mark.
QString TSlipWnd::footText(int item, const std::optional<_CDecimal> &value)
{
    // Width and digits are asked of m_proc once per item and then kept for the life of the maps.
    if (!m_footWidth.contains(item)) {
        int digits = 0, decimals = 0;
        const int w = m_proc->GetKetaSu(item, digits, decimals);
        m_footWidth.insert(item, w);
        m_footDigits.insert(item, { digits, decimals });
    }
    const int w = m_footWidth.value(item);
    const auto [k, d] = m_footDigits.value(item);
    if (value) {
        // The finished text is measured, separators and sign included: 1,234,567 needs a width of
        // 9, and with 8 the overflow mark appears. A negative width lets no value through.
        const QString text = CConv::CommaStr(*value, d);
        if (w >= 0 && text.size() <= w)
            return text;
    }
    return TCnvMgr::MakeOverFlow(k, d, 1);
}

// No rate gives an empty text, which PaintAmountCell takes as a reason to leave the rate cell
// alone.
QString TSlipWnd::GetArariRitu(int row, int kind, int taxKb) const
{
    try {
        const std::optional<_CDecimal> rate = m_proc->LineMarginRate(row, kind, taxKb);
        return rate ? CConv::CommaStr(*rate, 2) + QLatin1Char('%') : QString();
    } catch (...) {
        // A rate beyond the decimals' range: the mark of a rate cell.
        return TCnvMgr::MakeOverFlow(3, 2, 1);
    }
}

bool TSlipWnd::StockPerWarehouse() const
{
    return m_proc && m_proc->ReadSoukoZaikoFlag();
}

// Mixes figures of the whole slip with the stock of the product in the grid's current row, so the
// result depends on where the cursor stands. Without a generator, a grid or m_proc nothing is
// painted.
void TSlipWnd::DisplayFoot()
{
    TSurfaceGenerator *g = Generator();
    TTGrid *grid = GetGridPtr();
    if (!g || !grid || !m_proc)
        return;
    auto put = [g](int item, const QString &text) { (void)g->SetText(3, 0, item, 1, 0, text); };
    // A sum beyond the decimals' range shows the item's overflow mark.
    auto guarded = [this, &put](int item, const std::function<QString()> &compute) {
        // Both the sum and its conversion to text run inside compute, so an exception from either
        // marks this one item and the remaining figures are still painted.
        QString text;
        try {
            text = compute();
        } catch (...) {
            text = footText(item, std::nullopt);
        }
        put(item, text);
    };
    auto head = [this](int item) { return m_proc->GetData(item, 0, 0).trimmed(); };
    const int row = int(grid->GetIntegerProp(19));
    const WndItems &its = Items();
    const QString product = its.product > 0 ? m_proc->GetData(its.product, 1, row).trimmed() : QString();
    const QString warehouse
        = its.warehouse > 0 ? m_proc->GetData(its.warehouse, 1, row).trimmed() : QString();
    // Must run before the stock is read: m_facts.iZaikoKnrUm decides whether GetZaikoSu is asked
    // at all.
    LoadLineFacts(row);
    // Stock: empty when the product's stock is not managed or cannot be read.
    const bool perWarehouse = !product.isEmpty() && !warehouse.isEmpty() && StockPerWarehouse();
    QString err;
    const QString stock
        = m_facts.iZaikoKnrUm ? m_proc->GetZaikoSu(row, err, perWarehouse, warehouse) : QString();
    put(10111, stock.isEmpty() ? QString() : FootText(10111, stock));
    const QString profit = head(2028);
    put(2028, FootText(2028, profit));
    guarded(2035, [&] {
        const std::optional<_CDecimal> rate = m_proc->FootMarginRate();
        return rate ? FootText(2035, slipmath::text(*rate)) : QString();
    });
    guarded(2027, [&] { return FootText(2027, slipmath::text(m_proc->FootCost())); });
    guarded(2029, [&] { return FootText(2029, slipmath::text(m_proc->FootAmounts())); });
    guarded(2016, [&] { return FootText(2016, slipmath::text(m_proc->FootTax())); });
    // An empty total empties the cell; it does not go through FootText, which would try to read it
    // as a number.
    const QString total = head(2022);
    put(2022, total.isEmpty() ? QString() : FootText(2022, total));
}

// The customer's memo is read only on request, the user name on every call. If the user cannot be
// read, the caption keeps its former text and the failure goes to the log.
void TSlipWnd::SetStatusCaptions(bool memo)
{
    TSurfaceGenerator *g = Generator();
    if (!g || !m_proc)
        return;
    if (memo) {
        int itk = -1, shm = -1;
        QString text;
        m_proc->GetTkskMemo(m_proc->GetData(ItemCustomer(), 0, 0).trimmed(), itk, shm, &text);
        (void)g->SetText(5, 0, 13013, 1, 0, StatusTitle(13013) + text);
    }
    long user = 0;
    QString name, err;
    if (m_proc->GetUserInfo(user, name, err))
        (void)g->SetText(5, 0, 4002, 1, 0, StatusTitle(4002) + name);
    else
        qCWarning(lcDaily) << "login user not read:" << err;
}

// Called once per amount item of a line, of which at most one fills cell 2034. A tax line takes
// 2025; on other lines tax class 1 takes 2023 and class 2 takes 2024. With class 2, the call for
// 2023 paints nothing and the call for 2024 writes the cell. Item 2031 goes to its own cell and
// brings the rate in 2030 along.
void TSlipWnd::PaintAmountCell(int row, int code, const QString &text, int kind, int taxKb, bool amounts)
{
    const bool taxLine = m_proc->kind().roleOf(kind) == slip::LineRole::TaxLine;
    try {
        if (code == 2031) {
            if (!amounts)
                return;
            SetCellText(2031, row, CConv::CommaStr(slipmath::value(text), m_proc->GetArariDecKetaSu()));
            const QString rate = GetArariRitu(row, kind, taxKb);
            if (!rate.isEmpty())
                SetCellText(2030, row, rate);
            return;
        }
        // The amount shows if the line kind opens cell 2034 or if the caller's rules list the kind
        // among amountKinds.
        if (!GetEnable(kind, 2034, row) && !amounts)
            return;
        const _CDecimal v = slipmath::value(text);
        const _CDecimal tiny(QStringLiteral("0.001"));
        // Amounts strictly between -0.001 and 0.001 count as nothing and leave the cell as it is:
        // 0.0005 is skipped, 0.001 is not.
        if (text.trimmed().isEmpty() || (v > tiny * -1 && v < tiny))
            return;
        // The column's number edit shows a tax-included amount in brackets.
        QWidget *w = nullptr;
        long col = -1;
        TNumEdit *edit
            = m_gen->GetCtrlObject(1, 0, 2034, 1, w, col) == 0 ? qobject_cast<TNumEdit *>(w) : nullptr;
        // The bracket style belongs to the one edit of the column, not to a cell. It is on only
        // while a tax-included text is being set, and off again afterwards so that other rows do
        // not take it over.
        if (edit)
            edit->SetBracketStyle(false);
        const QString shown = CConv::NotCommaStr(v, 0);
        if (code == 2023 && !taxLine && taxKb == 1) {
            SetCellText(2034, row, shown);
        } else if (code == 2024 && !taxLine && taxKb == 2) {
            if (edit)
                edit->SetBracketStyle(true);
            SetCellText(2034, row, shown);
            if (edit)
                edit->SetBracketStyle(false);
        } else if (code == 2025 && taxLine) {
            SetCellText(2034, row, shown);
        }
    } catch (...) {
        // An amount beyond the decimals' range: the cell shows the overflow mark.
        SetCellText(code == 2031 ? 2031 : 2034, row, TCnvMgr::MakeOverFlow(13, 0, 1));
    }
}
