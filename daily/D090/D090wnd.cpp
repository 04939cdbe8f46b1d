/*
 * Fits the general slip window to deposits by supplying its item, key and popup tables, mask
 * rules, header enabling, footer and status. The mask rules decide from the slip's values read
 * through head(), the slip state in m_shownSlip and the current cell in m_focus. Key entries,
 * popup entries and MaskTable share one numbering of positions, so a rule closes a command by the
 * number both tables use. MaskHead also applies the footer column settings, while DisplayFoot
 * fills the footer and asks for stored figures again when the slip or customer differs from the
 * last successful read.
 */
#include "daily/D090/D090wnd.h"

#include "daily/D090/D090prn.h"
#include "daily/D090/D090proc.h"
#include "daily/DailyLog.h"
#include "daily/DailyWindows.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

namespace
{

// Detail columns whose cells ChangeKubun opens or closes, in order.
const QList<int> kDepositKubunColumns = { 2026, 21006, 21007, 21005, 21042, 21043, 21044, 21045 };

// The payment kind of a bill (21003): only its lines have a due date and number.
constexpr int kBillKind = 4;

// The style of a footer column the operator chose not to see (TTGrid::kStyleHidden).
constexpr long kFootHiddenStyle = 0x8010;

} // namespace

// "D090" opens this window (menu, tool bar, launch panel).
QWidget *NewD090Window()
{
    return new TD090WndFrm(nullptr);
}

QWidget *NewD090AutoWindow()
{
    // The mode is set before the task starts, so AutoTaskExec already runs in a window marked as
    // automatic.
    auto *w = new TD090WndFrm(nullptr);
    w->SetAutoMode();
    w->AutoTaskExec();
    return w;
}

TD090WndFrm::TD090WndFrm(QWidget *owner)
    : TSlipWnd(owner)
{
    setWindowTitle(QStringLiteral("入金伝票入力"));
}

// Defined here and not in the header because m_prn is a unique_ptr to TD090Prn, which the header
// only declares; deleting it needs the full type from D090prn.h.
TD090WndFrm::~TD090WndFrm() = default;

// The cast is unchecked and relies on CreateProc building nothing but a TD090Proc. A null Proc()
// stays null, which is why callers test the result before use.
TD090Proc *TD090WndFrm::D090Proc() const
{
    return static_cast<TD090Proc *>(Proc());
}

std::unique_ptr<TSlipProc> TD090WndFrm::CreateProc()
{
    auto proc = std::make_unique<TD090Proc>(Handle());
    // A failed Init gives the caller nullptr, and the half-made object is destroyed with the
    // unique_ptr on return.
    if (!proc->Init())
        return nullptr;
    return proc;
}

// Without a logic object this answers an empty text, so the mask rules treat that case like an
// empty field: maskCustomer, for example, closes its commands. Trimming makes a value of blanks
// count as empty too.
QString TD090WndFrm::head(int item) const
{
    return Proc() ? Proc()->GetData(item, 0, 0).trimmed() : QString();
}

// ---------------------------------------------------------------------------
// Tables

const TSlipWnd::WndItems &TD090WndFrm::Items() const
{
    // Built once on the first call and shared by every deposit window, so nothing that depends on
    // one window or slip may go in here.
    static const WndItems items = [] {
        WndItems t;
        t.numberRefKind = 19;
        t.slipDate = 21002;
        t.footTotal = 2022;
        t.firstFocus = { 1115, 21002 };
        t.headDates = { 21002 };
        t.numberCells = { 2026 };
        // A stored deposit numbered anew carries no reconciliation marks.
        t.headLinks = { 2012 };
        t.lineLinks = { 2012 };
        t.refs = {
            { 1009, 0, 2, 0, 0 },
            { 1115, 0, 6, 0x100, 0 },
        };
        return t;
    }();
    return items;
}

QList<TSlipWnd::Jump> TD090WndFrm::JumpTable() const
{
    return { { 1115, false, "C020", nullptr, 1115 } };
}

// The columns must include those GetEnable closes for some kinds (21006 and 21007), since this
// list names the cells that are opened or closed.
QList<int> TD090WndFrm::KubunColumns() const
{
    return kDepositKubunColumns;
}

// Every cell is open but a bill's due date and number, which only a bill has.
bool TD090WndFrm::GetEnable(int kind, int item, int) const
{
    // With kind 4 both cells are open; with kind 3, 21006 is closed while 21005 stays open through
    // the general answer below.
    if (item == 21006 || item == 21007)
        return kind == kBillKind;
    return true;
}

// The keys every slip window has, and the deposit's own; keys whose command
// is another issue's stay without a procedure (always masked).
QList<TSlipWnd::KeyEntry> TD090WndFrm::KeyTable() const
{
    // Converts a pointer to a method of this class into the base's pointer type. Calling it is
    // valid only on an object that really is a TD090WndFrm, so these entries must not be used for
    // another slip window.
    auto key = [](auto proc) { return static_cast<KeyProc>(proc); };
    QList<KeyEntry> table = TSlipWnd::KeyTable();
    // clang-format off
    table += {
        { Qt::Key_F5,  false, 4,  &TSlipWnd::F5_Proc          },  // the customer's master
        { Qt::Key_F6,  false, 5,  key(&TD090WndFrm::F6_Proc)  },  // import (deposit data)
        { Qt::Key_F7,  false, 6,  &TSlipWnd::F7_Proc          },  // search and copy
        { Qt::Key_F8,  false, 7,  &TSlipWnd::F8_Proc          },  // print
        { Qt::Key_F9,  false, 8,  &TSlipWnd::F9_Proc          },  // information
        { Qt::Key_F11, false, 10, key(&TD090WndFrm::F11_Proc) },  // billing list
        { Qt::Key_F2,  true,  13, &TSlipWnd::F2S_Proc         },  // number change
        { Qt::Key_F8,  true,  19, &TSlipWnd::F8S_Proc         },  // calculator
        { Qt::Key_F9,  true,  20, &TSlipWnd::F9S_Proc         },  // ledger
        { Qt::Key_F11, true,  22, key(&TD090WndFrm::F11S_Proc) },  // function settings
    };
    // clang-format on
    return table;
}

// Menu 0 is the detail line's menu; any other number gets the header's. The third value is the key
// position, so 5 runs the same import as F6 and is masked with it. Entries without a name are
// separators. Captioned entries with -1 have no key position and carry a number from 1 to 3 in the
// last value instead.
QList<TSlipWnd::PopupEntry> TD090WndFrm::PopupTable(int menu) const
{
    // clang-format off
    if (menu == 0)
        return {
            { "Set2",          "登録(&U)",     1,  0, 0 },
            { nullptr,         nullptr,        -1, 0, 0 },
            { "DeleteRow2",    "行削除(&E)",   15, 0, 0 },
            { "InsertRow2",    "行挿入(&I)",   14, 0, 0 },
            { "CopyRow2",      "行コピー(&C)", 17, 0, 0 },
            { "PasteRow2",     "行貼付け(&V)", 18, 0, 0 },
            { nullptr,         nullptr,        -1, 0, 0 },
            { "Info2",         "情報(&J)",     8,  0, 0 },
            { "Serch2",        "検索(&S)",     6,  0, 0 },
            { "Calc2",         "電卓(&T)",     19, 0, 0 },
            { "TorikomiDt2",   "取込(&G)",     5,  0, 0 },
            { "PrintPage2",    "印刷(&P)",     7,  0, 0 },
            { nullptr,         nullptr,        -1, 0, 0 },
            { "Dai2",          "台帳(&N)",     4,  0, 0 },
            { "SeikyuuMesai2", "請求一覧(&H)", 10, 0, 0 },
        };
    return {
        { "Setdata2",       "登録(&U)",       1,  0, 0 },
        { "Delete2",        "削除(&D)",       3,  0, 0 },
        { "New2",           "新規(&F)",       -1, 0, 1 },
        { nullptr,          nullptr,          -1, 0, 0 },
        { "BeforDnpy2",     "前伝票(&B)",     -1, 0, 2 },
        { "NextDnpy2",      "次伝票(&N)",     -1, 0, 3 },
        { nullptr,          nullptr,          -1, 0, 0 },
        { "InfoDlg2",       "情報(&J)",       8,  0, 0 },
        { "FindDlg2",       "検索(&S)",       6,  0, 0 },
        { "DntkDlg2",       "電卓(&T)",       19, 0, 0 },
        { "Torikomi2",      "取込(&G)",       5,  0, 0 },
        { "Insatu2",        "印刷(&P)",       7,  0, 0 },
        { nullptr,          nullptr,          -1, 0, 0 },
        { "Daityo2",        "台帳(&M)",       4,  0, 0 },
        { "Mototyo2",       "元帳(&L)",       20, 0, 0 },
        { "SeikyuuHeader2", "請求一覧(&H)",   10, 0, 0 },
        { nullptr,          nullptr,          -1, 0, 0 },
        { "CodeChange2",    "コード変更(&C)", 13, 0, 0 },
        { "Kinou2",         "機能(&K)",       22, 0, 0 },
        { "ReDraw2",        "最新表示(&R)",   16, 0, 0 },
    };
    // clang-format on
}

// ---------------------------------------------------------------------------
// Masks

const QList<TD090WndFrm::MaskEntry> &TD090WndFrm::MaskTable()
{
    // clang-format off
    static const QList<MaskEntry> table = {
        { 1,  &TD090WndFrm::maskF2 },
        { 2,  &TD090WndFrm::maskF3 },
        { 3,  &TD090WndFrm::maskF4 },
        { 4,  &TD090WndFrm::maskF5 },
        { 8,  &TD090WndFrm::maskCustomer },
        { 10, &TD090WndFrm::maskCustomer },
        { 13, &TD090WndFrm::maskNumber },
        { 14, &TD090WndFrm::maskInsert },
        { 15, &TD090WndFrm::maskLine },
        { 16, &TD090WndFrm::maskNumber },
        { 17, &TD090WndFrm::maskInsert },
        { 18, &TD090WndFrm::maskPaste },
        { 19, &TD090WndFrm::maskCalc },
        { 20, &TD090WndFrm::maskCustomer },
    };
    // clang-format on
    return table;
}

bool TD090WndFrm::IsMasked(int position) const
{
    // The deposit's rules can only close more positions: what the base masks stays masked whatever
    // MaskTable says.
    return TSlipWnd::IsMasked(position) || maskedIn(this, MaskTable(), position);
}

// A new deposit is saved with its date, number and customer.
bool TD090WndFrm::maskF2() const
{
    // A new slip with a date and number but no customer is masked. A stored slip passes this rule
    // even with one of the three empty, because IsNew is tested first.
    return m_shownSlip.IsNew() && (head(21002).toInt() == 0 || head(21001).isEmpty() || head(1115).isEmpty());
}

bool TD090WndFrm::maskF3() const
{
    return !InSearch();
}

bool TD090WndFrm::maskF4() const
{
    // Position 3 is the delete command. A new slip without changes holds nothing to discard, while
    // a new slip with input, or any stored one, leaves it open.
    return m_shownSlip.IsNew() && !m_shownSlip.Modified();
}

// The customer's master opens from the customer code only, so the focus must be in the header and
// on 1115, the item JumpTable links to "C020".
bool TD090WndFrm::maskF5() const
{
    return !m_focus.inHead || m_focus.item != 1115;
}

bool TD090WndFrm::maskCustomer() const
{
    return head(1115).isEmpty();
}

// Number change and redisplay both need a deposit that is already stored and has a number.
bool TD090WndFrm::maskNumber() const
{
    return m_shownSlip.IsNew() || head(21001).isEmpty();
}

bool TD090WndFrm::maskInsert() const
{
    // Insert and copy need a row below the detail row count: with a count of 5, editRow 4 passes
    // and 5 is masked.
    return m_focus.inHead || !GetGridPtr() || m_focus.editRow >= GetMesaiGyouSuu();
}

// Unlike maskInsert this does not test the row count, so deleting a line stays open on rows where
// inserting is closed.
bool TD090WndFrm::maskLine() const
{
    return m_focus.inHead || !GetGridPtr();
}

bool TD090WndFrm::maskPaste() const
{
    return m_focus.inHead || !iClipFilled || !GetGridPtr();
}

bool TD090WndFrm::maskCalc() const
{
    // The calculator works on the amount column 2026 of the detail lines, so the header and other
    // columns close it.
    return m_focus.inHead || !GetGridPtr() || m_focus.item != 2026;
}

// The customer of a stored deposit stays; the number is not typed during a search.
void TD090WndFrm::MaskHead()
{
    TSurfaceGenerator *g = Generator();
    if (!g)
        return;
    // The customer cells follow IsNew, whereas the slip number below follows the search state; a
    // stored deposit may therefore have its number open and its customer closed.
    const bool newSlip = m_shownSlip.IsNew();
    for (int index : { 1, 2 })
        (void)g->SetEnabled(0, 0, 1115, index, newSlip, -1);
    (void)g->SetEnabled(0, 0, 1116, 1, newSlip, -1);
    for (int index : { 1, 2 })
        (void)g->SetEnabled(0, 0, 21001, index, !InSearch(), -1);
    maskFoot();
}

void TD090WndFrm::maskFoot()
{
    TSurfaceGenerator *g = Generator();
    TD090Proc *proc = D090Proc();
    if (!g || !proc)
        return;
    // clang-format off
    static const struct { int item; long setting; } kColumns[] = { { 21049, 4028 }, { 21050, 4029 } };
    // clang-format on
    for (const auto &c : kColumns) {
        QWidget *w = nullptr;
        long col = -1;
        // GetCtrlObject answers 0 on success and fills in both the widget and the column. A result
        // that is no TTGrid, or a negative column, skips this footer item and leaves the other one
        // to be handled.
        auto *grid = g->GetCtrlObject(3, 0, c.item, 0, w, col) == 0 ? qobject_cast<TTGrid *>(w) : nullptr;
        if (!grid || col < 0)
            continue;
        // The part selected before is remembered and selected again at the end, since the style
        // calls below switch between the title row (-1) and the body (0).
        const long part = grid->GetIntegerProp(99);
        // The original styles must be read before the first Set_ColStyle. Read later, the hidden
        // style could be kept as the column's own, and the column would not come back when its
        // setting is turned on.
        if (!m_footStylesKept) {
            FootStyle kept;
            grid->SelectPart(-1);
            kept.title = grid->Get_ColStyle(col);
            grid->SelectPart(0);
            kept.body = grid->Get_ColStyle(col);
            m_footStyles.insert(c.item, kept);
        }
        // A setting never stored shows the column; otherwise a non-zero number does.
        QString value;
        proc->GetKinouStt(c.setting, value);
        // Null shows the column, "1" shows it and "0" hides it. A stored but empty text is not
        // null, converts to 0 and hides it as well.
        const bool shown = value.isNull() || value.trimmed().toInt() != 0;
        const FootStyle own = m_footStyles.value(c.item);
        grid->SelectPart(-1);
        grid->Set_ColStyle(col, shown ? own.title : kFootHiddenStyle);
        grid->SelectPart(0);
        grid->Set_ColStyle(col, shown ? own.body : kFootHiddenStyle);
        grid->SelectPart(part);
    }
    m_footStylesKept = true;
}

// ---------------------------------------------------------------------------
// Footer and status

void TD090WndFrm::DisplayFoot()
{
    TSurfaceGenerator *g = Generator();
    TD090Proc *proc = D090Proc();
    if (!g || !proc)
        return;
    // The stored figures are read again for another slip or customer only.
    const QString customer = head(1115);
    // m_footEdp starts at -2 and both values are taken over only after a successful read.
    // GetFootData is called every time; this flag only tells it whether to read the stored figures
    // again.
    const bool recompute = m_shownSlip.Edp() != m_footEdp || customer != m_footCustomer;
    TD090Proc::Foot foot;
    QString err;
    if (!proc->GetFootData(foot, err, recompute, m_shownSlip.IsNew())) {
        // These two codes are left out of the warning log, but like any other failure they reset
        // m_footEdp, and the footer is still written from what foot holds.
        if (!err.contains(QLatin1String("Z304E_NO_TOKUISAKI"))
            && !err.contains(QLatin1String("Z000N_READ_EOF")))
            qCWarning(lcDaily) << "deposit footer not read:" << err;
        m_footEdp = -2; // read again next time
    } else {
        m_footEdp = m_shownSlip.Edp();
        m_footCustomer = customer;
    }
    // An empty figure shows 0; "-" (no billing) as it is.
    auto put = [this, g](int item, const QString &text) {
        // An empty text becomes "0" and goes through FootText for the item's display form, while
        // "-" bypasses it because it is no number.
        const QString value = text.isEmpty() ? QStringLiteral("0") : text;
        (void)g->SetText(3, 0, item, 1, 0, value == QLatin1String("-") ? value : FootText(item, value));
    };
    put(21049, foot.lastBilled);
    put(21050, foot.deposits);
    put(13022, foot.balance);
    put(2022, foot.total);
}

void TD090WndFrm::SetStatus()
{
    SetStatusCaptions(true);
    DisplayKensuu();
    // Any value other than 1 writes an empty text, which clears the mark left by a reconciled slip
    // shown before.
    if (TSurfaceGenerator *g = Generator())
        (void)g->SetText(5, 0, 2012, 1, 0, head(2012).toInt() == 1 ? QStringLiteral("消込済") : QString());
}

// ---------------------------------------------------------------------------
// Commands

void TD090WndFrm::F11_Proc()
{
    (void)CallFunction(QStringLiteral("H030"), { FormatCode(head(1115), 1115) });
}
