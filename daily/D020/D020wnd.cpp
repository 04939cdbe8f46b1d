#include "daily/D020/D020wnd.h"

#include "daily/D020/D020proc.h"
#include "daily/DailyLog.h"
#include "daily/DailyWindows.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/text/CConv.h"

namespace
{

// clang-format off
// Detail columns whose cells ChangeKubun opens or closes, in order.
const QList<int> kOrderKubunColumns = { 19007, 1032, 1013, 1014, 1129, 1018, 1019, 1020, 1028, 1086, 1087,
    1021, 1088, 10024, 2026, 2034, 2005, 19008, 2003 };
// clang-format on

} // namespace

// "D020" opens this window (menu, tool bar, launch panel).
QWidget *NewD020Window()
{
    return new TD020WndFrm(nullptr);
}

TD020WndFrm::TD020WndFrm(QWidget *owner)
    : TSlipWnd(owner)
{
    setWindowTitle(QStringLiteral("受注入力"));
}

TD020WndFrm::~TD020WndFrm() = default;

TD020Proc *TD020WndFrm::D020Proc() const
{
    return static_cast<TD020Proc *>(Proc());
}

std::unique_ptr<TSlipProc> TD020WndFrm::CreateProc()
{
    auto proc = std::make_unique<TD020Proc>(Handle());
    if (!proc->Init())
        return nullptr;
    return proc;
}

QString TD020WndFrm::head(int item) const
{
    return Proc()->GetData(item, 0, 0).trimmed();
}

int TD020WndFrm::headWork(int item) const
{
    const QString v = head(item);
    return v.isEmpty() ? 0 : Proc()->GetSgyCd(item, v);
}

bool TD020WndFrm::directShipment() const
{
    // The box shows the slip's flag: the flag is read where it is kept.
    return head(2004).toInt() == 1;
}

// ---------------------------------------------------------------------------
// Masks

bool TD020WndFrm::IsMasked(int position) const
{
    return TSlipWnd::IsMasked(position) || (position == 5 && MaskPresets()) || (position == 10 && maskF11());
}

// Only a saved order that is neither booked nor void is carried forward.
bool TD020WndFrm::GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki() const
{
    // An order without a state yet is shown, and taken, as open.
    const int state = headWork(19004);
    return state > 0 && state != StateOpen;
}

bool TD020WndFrm::maskF11() const
{
    const int state = headWork(19004);
    return m_shownSlip.IsNew() || state == StateBooked || state == StateVoid;
}

void TD020WndFrm::MaskHead()
{
    TSurfaceGenerator *g = Generator();
    if (!g)
        return;
    auto enable = [g](int item, std::initializer_list<int> indexes, bool on) {
        for (int i : indexes)
            (void)g->SetEnabled(0, 0, item, i, on, -1);
    };
    const bool fresh = m_shownSlip.IsNew();
    enable(2004, { 1 }, fresh);
    enable(19001, { 1, 2 }, !InSearch());
    enable(18001, { 0, 1, 2 }, fresh);
    enable(1041, { 0, 1, 2 }, fresh);
    enable(1187, { 0, 1, 2 }, fresh);
    enable(19003, { 0, 1 }, fresh);
}

// ---------------------------------------------------------------------------
// Detail columns by line kind

QList<int> TD020WndFrm::KubunColumns() const
{
    return kOrderKubunColumns;
}

bool TD020WndFrm::GetEnable(int k, int item, int) const
{
    // Kinds outside 2 to 8 (a product line, or none yet) open the product cells.
    const bool product = k < 2 || k > 8;
    const bool amounts = product || k == 2 || k == 3 || k == 6;
    if (const std::optional<bool> fact = ProductFactCell(item, product))
        return *fact;
    switch (item) {
    case 1032:
    case 1087:
    case 1021:
    case 1088:
    case 10024:
    case 2005:
        return product;
    case 2014:
        return false;
    case 1129:
    case 2030:
    case 2031:
        return amounts;
    case 2026:
        return amounts || k == 4 || k == 5;
    case 2034:
        return k == 8;
    case 19008:
    case 2003:
        return k != 7;
    default:
        return true;
    }
}

// An order carried to a sales slip or a stock transfer keeps its lines as
// they were carried: no line is inserted, deleted, copied or pasted, and no
// line changes its kind, product or warehouse.
bool TD020WndFrm::LineChangeRefused(int, int item)
{
    const WndItems &its = Items();
    if (item != 0 && item != ItemLineKind() && item != its.product && item != its.warehouse)
        return false;
    int destination = 0;
    if (!D020Proc()->IsRenkei(&destination))
        return false;
    const QString function
        = destination == CarrySales ? QStringLiteral("売上入力") : QStringLiteral("在庫振替入力");
    m_msg->DispMsg(Handle(), QStringLiteral("1000N_JUTYUZAN_RENKEI_ERROR"), { function });
    return true;
}

// ---------------------------------------------------------------------------
// Display of a line

void TD020WndFrm::PaintLineItem(int row, int pos, int kind, int taxKb)
{
    // clang-format off
    static const LinePaint rules = {
        19045, 1, { 1, 2, 3, 6 },
        { 1089, 1091, 1092, 1093, 19029, 19030, 19031, 19032, 19033, 19034, 19035, 19036 },
        { 1012, 2006, 19008, 19053, 19041, 19042, 19043, 19044 },
        { { 1129, { 4, 5 } }, { 2003, { 7 } } },
    };
    // clang-format on
    if (Proc()->GetMeisaiKmkCd(pos) == 2014) {
        // The open quantity of a product line, with the item's decimals.
        const QString text = Proc()->GetMeisaiData(row, pos);
        if (kind == 1 && !text.isEmpty())
            SetCellText(2014, row, CConv::CommaStr(slipmath::value(text), Proc()->GetSuuryoDecKetaSu()));
        return;
    }
    PaintLine(row, pos, kind, taxKb, rules);
}

// ---------------------------------------------------------------------------
// Status, names and the function bar

void TD020WndFrm::SetStatus()
{
    SetStatusCaptions(true);
}

void TD020WndFrm::DisplayHeadNames()
{
    // The order keeps the staff and class codes only; their names are looked up.
    if (TSurfaceGenerator *g = Generator()) {
        (void)g->SetText(0, 0, 1010, 1, -1, Proc()->GetTntshNm(FormatCode(head(1009), 1009)));
        (void)g->SetText(0, 0, 2033, 1, -1, Proc()->GetMstKbnNm(2032, FormatCode(head(2032), 2032)));
    }
}

void TD020WndFrm::SetFunctionBar()
{
    TFunctionBar *bar = Bar();
    if (!bar)
        return;
    bar->Set_Text(10, QStringLiteral("払出"));
    bar->Set_Used(10, true);
    SetCodeChangeMenu();
}

// The order date picks the tax class in force.
void TD020WndFrm::HeadCommitted(int item, const QString &)
{
    QString err;
    if (item == 19002 && Proc()->GetHeadIndex(1012) > 0)
        if (Proc()->SetField(1012, 0, err, 0, 0, QString(), m_shownSlip.NewFlag()) != 0)
            qCWarning(lcDaily) << "slip field" << 1012 << "not set:" << err;
}
