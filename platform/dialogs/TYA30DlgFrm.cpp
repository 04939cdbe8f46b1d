/*
 * Offers the prices for a product and customer and hands the one taken back through the caller's
 * pointers. SetParameters() or SetParameters2() must run before loading, because LoadParameters()
 * reads the query they fill. The price field is the only source of the result: loading and moving
 * in the list copy a price into it, and OK reads it back, so a typed price and a listed one take
 * the same path.
 */
#include "platform/dialogs/TYA30DlgFrm.h"

#include "base/CDecimal.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"

namespace
{
constexpr long kYA30Grid = 99301;
}

TYA30DlgFrm::TYA30DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YA30"))
{
}

TYA30DlgFrm::~TYA30DlgFrm() = default;

void TYA30DlgFrm::SetParameters(long kind, long, long productEdp, long customerEdp, _CDecimal *price, bool, bool,
    bool, QString *priceText, long taxKb)
{
    // Starting from a fresh query drops a product code left by an earlier SetParameters2() call.
    m_query = ya30::Query();
    m_query.slipKind = int(kind);
    m_query.productEdp = productEdp;
    m_query.customerEdp = customerEdp;
    m_query.taxKb = int(taxKb);
    // Only the pointers are kept and Ok_Proc() writes through them later, so their targets must
    // outlive the modal run. Null skips that output.
    m_outPrice = price;
    m_outText = priceText;
}

void TYA30DlgFrm::SetParameters2(long kind, long sub, const QString &productCode, long customerEdp,
    _CDecimal *price, bool flag1, bool flag2, bool flag3, QString *priceText, long taxKb)
{
    SetParameters(kind, sub, 0, customerEdp, price, flag1, flag2, flag3, priceText, taxKb);
    // Must follow SetParameters(), which resets the query and would wipe a code set before it.
    m_query.productCode = productCode;
}

TTGrid *TYA30DlgFrm::PriceGrid() const
{
    return GridOf(kYA30Grid);
}

QWidget *TYA30DlgFrm::FirstControl() const
{
    return m_prices.isEmpty() ? Control(kFields, 1088, 1) : PriceGrid();
}

void TYA30DlgFrm::LoadParameters()
{
    QString e;
    m_prices.clear();
    if (!ya30::read(m_query, &m_product, &m_prices, &e)) {
        ShowError(e);
        m_prices.clear();
    }
    SetText(kFields, 1013, 1, m_product.code.isEmpty() ? QString() : m_product.code + QStringLiteral("  ") + m_product.name);
    QList<QStringList> rows;
    for (const ya30::Price &p : m_prices) {
        // As many places as the price has (prices keep up to four).
        const qsizetype dot = p.price.indexOf(QLatin1Char('.'));
        // Counts the characters after the point: "12.50" has size 5 and its point at 2, giving 2
        // places; "120" has no point and gives 0.
        const int places = dot < 0 ? 0 : int(p.price.size() - dot - 1);
        rows.append({ p.caption, CConv::CommaStr(_CDecimal(p.price), places), p.note });
    }
    FillGrid(PriceGrid(), rows);
    if (!m_prices.isEmpty())
        SetText(kFields, 1088, 1, m_prices.first().price);
}

void TYA30DlgFrm::TGrid_CellEnter(QObject *, long Row, long)
{
    if (Row >= 0 && Row < m_prices.size())
        SetText(kFields, 1088, 1, m_prices.at(Row).price);
}

void TYA30DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // Enter on the list takes the price of the line.
    if (Sender == PriceGrid() && (Key == Qt::Key_Return || Key == Qt::Key_Enter) && !Shift) {
        Key = 0;
        (void)Confirm();
    }
}

bool TYA30DlgFrm::Ok_Proc()
{
    const QString price = ya30::normalise(Text(kFields, 1088, 1));
    // An empty result refuses OK before m_chosen or the caller's variables are touched.
    if (price.isEmpty()) {
        ShowError(QStringLiteral("YA30E_PRICE"));
        if (QWidget *w = Control(kFields, 1088, 1))
            w->setFocus();
        return false;
    }
    m_chosen = price;
    if (m_outText)
        *m_outText = price;
    if (m_outPrice)
        *m_outPrice = _CDecimal(price);
    return true;
}
