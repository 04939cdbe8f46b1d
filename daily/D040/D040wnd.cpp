/*
 * Supplies the sales slip's answers to the hooks of the slip window base: which header controls
 * and detail cells are open, how a detail line and the footer status are painted, and which
 * parameters a warning text gets. The hooks read the slip by item code from the logic object's
 * buffer and push enabled flags, texts and colours to the surface generator. The header rules
 * depend mainly on the slip kind (20007), the transaction kind (20003) and whether the slip is
 * new, so the controls match the slip only once MaskHead has run after a change of one of these.
 */
#include "daily/D040/D040wnd.h"

#include "daily/D040/D040prn.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include "daily/D040/D040proc.h"
#include "daily/DailyWindows.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/text/CConvYmd.h"
#include "daily/DailyLog.h"

#include <QComboBox>

namespace
{

// clang-format off
// Detail columns whose cells ChangeKubun opens or closes, in order.
const QList<int> kKubunColumns = { 20014, 1032, 1013, 1014, 1129, 1018, 1019, 1020, 1028, 1086, 1087, 1021, 1088,
    10024, 2026, 2034, 20015, 2003 };
// clang-format on

} // namespace

// "D040" opens this window (menu, tool bar, launch panel).
QWidget *NewD040Window()
{
    return new TD040WndFrm(nullptr);
}

QWidget *NewD040AutoWindow()
{
    auto *w = new TD040WndFrm(nullptr);
    // Auto mode goes on before the task starts, so the task already runs with it.
    w->SetAutoMode();
    w->AutoTaskExec();
    return w;
}

TD040WndFrm::TD040WndFrm(QWidget *owner)
    : TSlipWnd(owner)
{
    setWindowTitle(QStringLiteral("売上伝票入力"));
}

TD040WndFrm::~TD040WndFrm() = default;

TD040Proc *TD040WndFrm::D040Proc() const
{
    // The cast is unchecked; it holds because CreateProc makes nothing but a TD040Proc.
    return static_cast<TD040Proc *>(Proc());
}

std::unique_ptr<TSlipProc> TD040WndFrm::CreateProc()
{
    auto proc = std::make_unique<TD040Proc>(Handle());
    // Init answers 0 when one of its objects cannot be made; the null answer then also destroys
    // the half-built logic object.
    if (!proc->Init())
        return nullptr;
    return proc;
}

QString TD040WndFrm::head(int item) const
{
    return Proc()->GetData(item, 0, 0).trimmed();
}

int TD040WndFrm::trKind() const
{
    return Proc()->GetSgyCd(20003, head(20003));
}

// The receivables base-date warning names the billing date and the billing
// customer's base date.
QStringList TD040WndFrm::ErrParams(const QString &errText)
{
    // Any other error text takes no parameters and gets an empty list.
    if (!errText.contains(QLatin1String("0-24-Z303W_BEFORE_KJNDAY")))
        return {};
    QString day, err, shown, base;
    // A failed read is only logged: the warning still gets its two parameters, the second
    // formatted from whatever day holds.
    if (!D040Proc()->ReadTksk(1, head(1187), 13, day, err) && !err.isEmpty())
        qCWarning(lcDaily) << "billing customer's base date not read:" << err;
    Proc()->FormatDate(head(2008), shown);
    Proc()->FormatDate(day, base);
    return { shown, base };
}

// ---------------------------------------------------------------------------
// Masks

const QList<TD040WndFrm::MaskEntry> &TD040WndFrm::MaskTable()
{
    // clang-format off
    static const QList<MaskEntry> table = {
        { 10, &TD040WndFrm::maskF11 },
    };
    // clang-format on
    return table;
}

// The two sources are joined by "or", so the table can close further positions but never reopens
// one the base has closed.
bool TD040WndFrm::IsMasked(int position) const
{
    // A command not built yet stays masked whatever the slip.
    return TSlipWnd::IsMasked(position) || maskedIn(this, MaskTable(), position);
}

bool TD040WndFrm::maskF11() const
{
    return trKind() == 1;
}

bool TD040WndFrm::GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki() const
{
    // Transaction kind 2 with 20009 at 1 is the state SetStatus shows as invoice issued.
    if (trKind() == 2 && head(20009).toInt() == 1)
        return true;
    // Kind 2 is a red slip, kind 3 a locked one.
    const int akaden = head(20007).toInt();
    if (akaden == 2 || akaden == 3)
        return true;
    for (int row = 0; row < Proc()->maxLines(); ++row) {
        // Slot 4 links the line to its order (OrderLinkSlot of the logic object). Every line up to
        // the maximum is looked at; a blank slot converts to 0 and does not count.
        if (Proc()->GetMeisaiData(row, 4).trimmed().toLongLong() != 0)
            return true;
        if (Proc()->GetData(2012, 1, row).trimmed().toInt() == 1)
            return true;
    }
    return head(20006).toInt() == 1;
}

void TD040WndFrm::MaskHead()
{
    TSurfaceGenerator *g = Generator();
    if (!g)
        return;
    auto enable = [g](int item, std::initializer_list<int> indexes, bool on) {
        for (int i : indexes)
            (void)g->SetEnabled(0, 0, item, i, on, -1);
    };
    enable(2004, { 1 }, m_shownSlip.IsNew());
    enable(20001, { 1, 2 }, !InSearch());
    const int v = head(20007).toInt();
    const bool notRed = v != 2;
    enable(20003, { 0, 1 }, notRed);
    enable(1009, { 0, 1, 2 }, notRed);
    enable(1012, { 0, 1 }, notRed);
    // A saved red slip keeps its box open although it cannot be turned back: AkadenClick answers
    // that click with a message.
    enable(20007, { 1 }, !(v == 3 || m_shownSlip.IsNew()));
    enable(18001, { 0, 1, 2 }, m_shownSlip.IsNew() && notRed);
    enable(19001, { 0, 1, 2 }, m_shownSlip.IsNew() && notRed);
    enable(1041, { 0, 1, 2 }, m_shownSlip.IsNew());
    enable(1187, { 0, 1, 2 }, m_shownSlip.IsNew());
    const int k = trKind();
    enable(2008, { 0, 1 }, k != 1);
    enable(20010, { 0, 1 }, k != 1);
    // Both start at -1, so a look-up that leaves them untouched meets neither of the tests for 0
    // below.
    int itk = -1, shm = -1;
    Proc()->GetTkskMemo(head(1041), itk, shm, nullptr);
    if (!head(1041).isEmpty() && itk == 0) {
        // Only the control is closed and shown as 0; the value in the buffer is not written here.
        enable(20006, { 1 }, false);
        (void)g->SetText(0, 0, 20006, 1, -1, QStringLiteral("0"));
    }
    // When another customer is billed, that customer's shm replaces the first one and decides
    // about 2010 below. The other figure goes into itk2, so the rule for 20006 stays with the
    // slip's own customer.
    if (head(1187) != head(1041)) {
        int itk2 = -1;
        Proc()->GetTkskMemo(head(1187), itk2, shm, nullptr);
    }
    if (k == 1 || (k == 2 && shm == 0)) {
        // The value is dropped only while the control is still open for input and the slip has
        // been changed, so merely showing a saved slip does not alter it. The test has to come
        // before the control is closed below.
        if (g->IsInput(0, 0, 2010, 1, -1) == 1 && m_shownSlip.Modified() && !head(2010).isEmpty()) {
            Proc()->SetData(2010, 0, 0, QString());
            QString err;
            // A refused commit is logged and the screen text is emptied all the same.
            if (Proc()->SetField(2010, 0, err, 0, 0, QString(), m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip field" << 2010 << "not set:" << err;
            (void)g->SetText(0, 0, 2010, 1, -1, QString());
        }
        enable(2010, { 0, 1 }, false);
    } else {
        enable(2010, { 0, 1 }, true);
    }
}

// ---------------------------------------------------------------------------
// Detail columns by line kind

QList<int> TD040WndFrm::KubunColumns() const
{
    return kKubunColumns;
}

bool TD040WndFrm::GetEnable(int k, int item, int) const
{
    // Kinds 3 to 9 close the cells that follow g. For example, where ProductFactCell gives no
    // answer, kind 8 closes 1021, 1129, 2003, 2026 and 2034, while kind 9 leaves 2003 and 2034
    // open.
    const bool g = !(k >= 3 && k <= 9);
    // An answer from ProductFactCell wins over the switch; only an empty one lets the item rules
    // decide.
    if (const std::optional<bool> fact = ProductFactCell(item, g))
        return *fact;
    switch (item) {
    case 1021:
    case 1032:
    case 1087:
    case 1088:
    case 2014:
    case 10024:
        return g;
    case 1129:
    case 2030:
    case 2031:
        return !(k == 5 || k == 6 || k == 8 || k == 9);
    case 2003:
        return k != 8;
    case 2026:
        return !(k == 8 || k == 9);
    case 2034:
        return k == 9;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// Display of a line

void TD040WndFrm::PaintLineItem(int row, int pos, int kind, int taxKb)
{
    // clang-format off
    static const LinePaint rules = {
        20052, 2, { 1, 2, 3, 4, 7 },
        { 19001, 19045, 1089, 1091, 1092, 1093, 2012, 20036, 20037, 20038, 20039, 20040, 20041, 20042, 20043 },
        { 1012, 2006, 20048, 20049, 20050, 20051 },
        { { 1129, { 5, 6 } }, { 2003, { 8 } } },
    };
    // clang-format on
    if (Proc()->GetMeisaiKmkCd(pos) == 2014) {
        // A line read back holds 0 in 19045 when it has no order.
        const QString text = Proc()->GetMeisaiData(row, pos);
        // The open quantity is shown only on lines of kind 1 or 2 that have an order number or a
        // non-zero order line number. With 19001 blank and 19045 "0" the cell is not written.
        if ((kind == 1 || kind == 2)
            && !(Proc()->GetData(19001, 1, row).trimmed().isEmpty()
                && Proc()->GetData(19045, 1, row).trimmed().toLongLong() == 0))
            SetCellText(2014, row, CConv::CommaStr(slipmath::value(text), Proc()->GetSuuryoDecKetaSu()));
        // Returns whether or not the cell was written, so the shared painter never handles 2014.
        return;
    }
    PaintLine(row, pos, kind, taxKb, rules);
}

// ---------------------------------------------------------------------------
// Names beside the header codes

void TD040WndFrm::DisplayHeadNames()
{
    // The slip keeps the staff and class codes only, and the order number on
    // its lines: the header shows the names and the first line's order.
    TSurfaceGenerator *g = Generator();
    if (!g)
        return;
    (void)g->SetText(0, 0, 1010, 1, -1, Proc()->GetTntshNm(FormatCode(head(1009), 1009)));
    (void)g->SetText(0, 0, 2033, 1, -1, Proc()->GetMstKbnNm(2032, FormatCode(head(2032), 2032)));
    (void)g->SetText(0, 0, 19001, 1, -1, ShownHeadText(19001));
}

QString TD040WndFrm::ShownHeadText(int item) const
{
    return item == 19001 ? D040Proc()->GetJyutyuNo() : QString();
}

// ---------------------------------------------------------------------------
// Footer and status

void TD040WndFrm::SetStatus()
{
    TSurfaceGenerator *g = Generator();
    if (!g)
        return;
    auto cell = [g](int item, const QString &text, quint32 colour) {
        (void)g->SetText(5, 0, item, 1, 0, text);
        QWidget *w = nullptr;
        long col = -1;
        // The text is already set at this point; an item that is not found in a TTGrid just gets
        // no colour.
        if (g->GetCtrlObject(5, 0, item, 0, w, col) == 0)
            if (auto *grid = qobject_cast<TTGrid *>(w))
                grid->Set_CellColor(0, col, colour);
    };
    if (trKind() == 2) {
        if (head(20009).toInt() == 1)
            cell(20009, QStringLiteral("請求書発行済"), 255);
        else
            cell(20009, QStringLiteral("請求書未発行"), 0);
    } else {
        // Other transaction kinds blank the cell, so the text of the slip shown before does not
        // remain.
        cell(20009, QString(), 0);
    }
    cell(2012, head(2012).toInt() == 1 ? QStringLiteral("消込済") : QString(),
        head(2012).toInt() == 1 ? 255 : 0);
    SetStatusCaptions(true);
}
