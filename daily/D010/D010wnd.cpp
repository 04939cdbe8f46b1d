#include "daily/D010/D010wnd.h"

#include "daily/D010/D010proc.h"
#include "daily/DailyLog.h"
#include "daily/DailyWindows.h"
#include "framework/LEdit.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"

namespace
{

// clang-format off
// Detail columns whose cells ChangeKubun opens or closes, in order.
const QList<int> kEstimateKubunColumns = { 1013, 1014, 1018, 1019, 1020, 1028, 1086, 1087, 1021, 1088, 10024,
    2026, 1129, 2034, 2003, 18023 };
// clang-format on

} // namespace

// "D010" opens this window (menu, tool bar, launch panel).
QWidget *NewD010Window()
{
    return new TD010WndFrm(nullptr);
}

TD010WndFrm::TD010WndFrm(QWidget *owner)
    : TSlipWnd(owner)
{
    setWindowTitle(QStringLiteral("見積入力"));
}

TD010WndFrm::~TD010WndFrm() = default;

TD010Proc *TD010WndFrm::D010Proc() const
{
    return static_cast<TD010Proc *>(Proc());
}

std::unique_ptr<TSlipProc> TD010WndFrm::CreateProc()
{
    auto proc = std::make_unique<TD010Proc>(Handle());
    if (!proc->Init())
        return nullptr;
    // The edition the logic object read decides the window's branches too.
    m_edition4 = proc->ConsumerEdition();
    return proc;
}

QString TD010WndFrm::head(int item) const
{
    return Proc()->GetData(item, 0, 0).trimmed();
}

// ---------------------------------------------------------------------------
// Masks

const QList<TD010WndFrm::MaskEntry> &TD010WndFrm::MaskTable()
{
    // clang-format off
    static const QList<MaskEntry> table = {
        { 5,  &TD010WndFrm::MaskPresets },
        { 8,  &TD010WndFrm::maskInfo },
        { 17, &TD010WndFrm::maskCopyLine },
        { 20, &TD010WndFrm::maskInfo },
    };
    // clang-format on
    return table;
}

bool TD010WndFrm::IsMasked(int position) const
{
    return TSlipWnd::IsMasked(position) || maskedIn(this, MaskTable(), position);
}

// Information and ledger: of the customer; the edition "4" has neither.
bool TD010WndFrm::maskInfo() const
{
    return m_edition4 || head(1041).isEmpty();
}

// Headings, page breaks and subtotals are not copied.
bool TD010WndFrm::maskCopyLine() const
{
    return MaskNoLine() || LineKind(m_focus.curRow) >= 9;
}

void TD010WndFrm::MaskHead()
{
    TSurfaceGenerator *g = Generator();
    if (!g)
        return;
    for (int i : { 1, 2 })
        (void)g->SetEnabled(0, 0, 18001, i, !InSearch(), -1);
    for (int i : { 0, 1, 2 })
        (void)g->SetEnabled(0, 0, 1041, i, m_shownSlip.IsNew(), -1);
}

// ---------------------------------------------------------------------------
// Detail columns by line kind

QList<int> TD010WndFrm::KubunColumns() const
{
    return kEstimateKubunColumns;
}

bool TD010WndFrm::GetEnable(int k, int item, int) const
{
    // Kinds outside 2 to 12 (a product line, or none yet) open every cell.
    const bool product = k < 2 || k > 12;
    if (const std::optional<bool> fact = ProductFactCell(item, product))
        return *fact;
    switch (item) {
    case 1087:
    case 1021:
    case 1088:
    case 10024:
        return product;
    case 1129:
    case 2030:
    case 2031:
        return product || k == 2 || k == 3 || k == 6;
    case 2026:
        return product || (k >= 2 && k <= 6);
    case 18023:
    case 2003:
        return product || (k >= 2 && k <= 6) || k == 8;
    case 2034:
        return k == 8;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Display of a line

void TD010WndFrm::PaintLineItem(int row, int pos, int kind, int taxKb)
{
    // clang-format off
    static const LinePaint rules = {
        18060, 1, { 1, 2, 3, 6 },
        { 1089, 1091, 1092, 1093 },
        { 1013 },
        { { 1129, { 4, 5 } }, { 2003, { 7 } } },
    };
    // clang-format on
    PaintLine(row, pos, kind, taxKb, rules);
}

void TD010WndFrm::ScreenBuilt()
{
    // The screen's product cell is sized for product codes; the consumer
    // edition keeps a free product text there, as long as its column holds,
    // shown as wide as the product name (a text of the same bytes).
    TTGrid *g = GetGridPtr();
    if (!m_edition4 || !g)
        return;
    const int column = g->ColumnOfItem(1013);
    if (const int name = g->ColumnOfItem(1014); column >= 0 && name >= 0)
        g->Set_ColWidth(column, g->Get_ColWidth(name));
    auto *edit = qobject_cast<TLEdit *>(g->ColumnEditor(column));
    const slip::Kind &k = Proc()->storedKind();
    const int pos = k.linePositionOf(1013);
    for (int i = 0; edit && i < k.lineColumnCount; ++i) {
        if (k.lineColumns[i].pos == pos && k.lineColumns[i].textBytes > 0)
            edit->SetMaxLength(k.lineColumns[i].textBytes);
    }
}

// ---------------------------------------------------------------------------
// Status

void TD010WndFrm::SetStatus()
{
    // The edition "4" keeps no customer memo.
    SetStatusCaptions(!m_edition4);
    TSurfaceGenerator *g = Generator();
    if (!g)
        return;
    // The memo and dates buttons are bold while they hold something.
    const auto bold = [g](int item, bool on) {
        QWidget *w = nullptr;
        long col = -1;
        if (g->GetCtrlObject(0, 0, item, 0, w, col) != 0 || !w)
            return;
        QFont f = w->font();
        f.setBold(on);
        w->setFont(f);
    };
    bold(99001, !head(18017).isEmpty());
    bool dated = false;
    for (int item = 18011; item <= 18015; ++item)
        dated = dated || head(item).toLong() != 0;
    bold(99002, dated);
}

void TD010WndFrm::DisplayHeadNames()
{
    // The estimate keeps the codes only; the names beside them are looked up
    // (the staff a class of kind 18024 in the edition "4").
    TSurfaceGenerator *g = Generator();
    if (!g)
        return;
    const QString names[] = {
        Proc()->GetTntshNm(FormatCode(head(1009), 1009)),
        Proc()->GetHssskNm(FormatCode(head(1062), 1062)),
        Proc()->GetMstKbnNm(2032, FormatCode(head(2032), 2032)),
    };
    const int labels[] = { 1010, 1063, 2033 };
    for (int i = 0; i < 3; ++i)
        (void)g->SetText(0, 0, labels[i], 1, -1, names[i]);
}

void TD010WndFrm::SetFunctionBar()
{
    TFunctionBar *bar = Bar();
    if (!bar)
        return;
    // F11 is never the estimate's; the edition "4" has no information or ledger.
    QList<int> unused = { 10 };
    if (m_edition4)
        unused << 8 << 20;
    for (int pos : unused) {
        bar->Set_Text(pos, QStringLiteral("\t"));
        bar->Set_Used(pos, false);
    }
}

// The estimate date picks the tax class in force.
void TD010WndFrm::HeadCommitted(int item, const QString &)
{
    QString err;
    if (item == 18002 && Proc()->GetHeadIndex(1012) > 0)
        if (Proc()->SetField(1012, 0, err, 0, 0, QString(), m_shownSlip.NewFlag()) != 0)
            qCWarning(lcDaily) << "slip field" << 1012 << "not set:" << err;
}
