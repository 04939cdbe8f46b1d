/*
 * Runs a window that lists sales slips or customers, lets the operator mark rows, and passes the
 * marked ones on to linked output. FormShow builds the screen layout, the logic object and the
 * printer object, then posts the opening of the search dialog. An accepted search goes through
 * Select, which turns the conditions into a selection, marks all of it, switches the layout if the
 * mode changed and opens a new cursor through Reload. The list then asks for its rows, marks and
 * cell texts through hooks set in the constructor. The selection in m_sel is shared by the list,
 * the mark commands and the linked output, so these agree only while it matches the rows shown.
 */
#include "daily/D070/D070wnd.h"

#include "daily/BatchList.h"
#include "daily/D070/D071dlg.h"
#include "daily/DailyWindows.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYC10DlgFrm.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TDateHpr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/win/WinMessages.h"
#include "framework/FuncWnd.h"

#include <QMenu>
#include <QTimer>

#include <span>

namespace
{

constexpr int kD070MarkItem = 1186;

enum class D070Show { Text, Date, Shipped };
// Ties a layout item number to a row member. The member pointer lets SetDetailLine fill either
// mode's columns with one loop.
struct D070ListCol {
    int item;
    QString TD070RowData::*field;
    D070Show show;
};
// The columns each mode writes, in order; a column the layout lacks is skipped.
// clang-format off
const D070ListCol kD070SlipCols[] = {
    { 1041,  &TD070RowData::cRowTkskCd,      D070Show::Text },
    { 1042,  &TD070RowData::cRowTkskNm,      D070Show::Text },
    { 1010,  &TD070RowData::cRowTntshNm,     D070Show::Text },
    { 2006,  &TD070RowData::cRowHssZumi,     D070Show::Shipped },
    { 20001, &TD070RowData::cRowUrgDnpyNo,   D070Show::Text },
    { 2008,  &TD070RowData::cRowSkyYoteiDay, D070Show::Date },
    { 20002, &TD070RowData::cRowUrgDnpyDay,  D070Show::Date },
    { 2005,  &TD070RowData::cRowHssYoteiDay, D070Show::Date },
    { 1063,  &TD070RowData::cRowHssskNm,     D070Show::Text },
};
// Items 1041, 1042 and 1010 also stand in the slip table, so GetAllCtrlPtrs meets them twice and
// looks up only the first.
const D070ListCol kD070CustomerCols[] = {
    { 1041,  &TD070RowData::cRowTkskCd,      D070Show::Text },
    { 1042,  &TD070RowData::cRowTkskNm,      D070Show::Text },
    { 1010,  &TD070RowData::cRowTntshNm,     D070Show::Text },
    { 1002,  &TD070RowData::cRowPostNo,      D070Show::Text },
    { 13007, &TD070RowData::cRowAddress1,    D070Show::Text },
    { 13002, &TD070RowData::cRowTelNo1,      D070Show::Text },
    { 13005, &TD070RowData::cRowMailAddress, D070Show::Text },
    { 13008, &TD070RowData::cRowAddress2,    D070Show::Text },
    { 13004, &TD070RowData::cRowFaxNo,       D070Show::Text },
};
// clang-format on

} // namespace

// No logic or printer object exists until FormShow, so the lambdas here fetch m_proc and m_prn
// when called, not now.
TD070WndFrm::TD070WndFrm(QWidget *owner)
    : TBatchWnd(owner, QStringLiteral("::/D/D070.htm"))
    , m_list(std::make_unique<TBatchList<TD070RowData>>(100))
{
    m_run.SetPrinter([this]() -> TPrnLink * { return m_prn.get(); });
    // Only the cursor hook tests m_proc. The others are for rows already shown, which need a
    // cursor and therefore a logic object.
    m_list->SetHooks({ [this] { return m_proc ? m_proc->GetVCsr() : nullptr; },
        [this](const TD070RowData &r) { return m_proc->GetMark(r); },
        [this](const TD070RowData &r, bool on) { m_proc->SetMark(r, on); },
        [this](int r, const TD070RowData &row) { SetDetailLine(r, row); },
        [this](const QString &e) { PutErrorMessage(e); }, [this] { m_proc->CloseVCsr(); } });
    SetCommands({ { Qt::Key_F2, [this] { F2_Proc(); } }, { Qt::Key_F3, [this] { F3_Proc(); } },
        { Qt::Key_F7, [this] { F7_Proc(); } }, { Qt::Key_F8, [this] { F8_Proc(); } },
        { Qt::Key_F9, [this] { F9_Proc(); } }, { Qt::Key_F12, [this] { F12_Proc(); } } });
    setObjectName(QStringLiteral("D070WndFrm"));
    resize(1180, 640);
}

TBatchListCore &TD070WndFrm::List() const
{
    return *m_list;
}

// Works on the whole selection in m_sel, not just on the rows the cursor holds in memory.
bool TD070WndFrm::SetAllMarks(bool on, QString &error)
{
    return m_proc->SetAllMarks(m_sel, on, error);
}

// ---------------------------------------------------------------------------
// Start and layout

void TD070WndFrm::FormShow()
{
    TZelFormCore::FormShow();
    // A later show must not build the window again, as that would replace the objects and lose the
    // list and its marks.
    if (m_shown)
        return;
    m_shown = true;
    // Calls posted for later (an automatic run's own, which closes the
    // window) wait until the window is prepared: the wait window's event
    // loop would run them inside this.
    const win::PostedMessagesHold hold;
    // The wait window while the window is prepared; the operator may stop it.
    TWaitMgr wait;
    (void)wait.Initiate(win::MainForm());
    (void)wait.StartScale(
        this, QStringLiteral("0"), QStringLiteral("処理の準備中です。しばらくお待ちください....."), 0);
    m_proc = std::make_unique<TD070Proc>();
    // The printer object is given a bare pointer, so m_proc must be created first.
    m_prn = std::make_unique<TD070Prn>(m_proc.get());
    QString e;
    // Any start-up failure closes the window (it never stays half built).
    const auto fail = [this, &wait](const QString &message) {
        wait.EndScale(1);
        // A failed CreateDisplay has no message of its own and passes an empty text, which is
        // replaced here.
        PutErrorMessage(message.isEmpty() ? QStringLiteral("0000E_OUTOFMEMORY") : message);
        // Closing is posted because FormShow is still running; the hold above delays it until this
        // function is left.
        win::PostCall(this, [this] { close(); });
    };
    // When this returns true the wait window is ended and the close is posted, so the caller must
    // return at once.
    const auto stopped = [this, &wait] {
        if (wait.CheckAbort() != 1)
            return false;
        wait.EndScale(1);
        win::PostCall(this, [this] { close(); });
        return true;
    };
    funcwnd::SetFrameSize(this, 1180, 640);
    m_gen = std::make_unique<TSurfaceGenerator>();
    if (m_gen->CreateDisplay(QStringLiteral("D070"), m_state, 5, this, false) != 0) {
        // The other methods test m_gen before touching the screen, so a layout that failed must
        // not stay behind.
        m_gen.reset();
        fail(QString());
        return;
    }
    FitFrame();
    wait.DispScale(25);
    // Kept as the bare caption, because SetTitle puts the work name after it each time.
    m_caption = windowTitle();
    GetAllCtrlPtrs();
    wait.DispScale(50);
    if (!m_proc->Init(e)) {
        fail(e);
        return;
    }
    m_prn->InitPrintInfo(); // a condition that cannot be loaded leaves the defaults
    if (stopped())
        return;
    StCMP company;
    // Era type 1 needs both a company record that was read and its flag at 1; a failed read falls
    // back to 2. EditDate uses the result for each date cell.
    m_eraType = TCmpMgr::Instance()->GetCmpData(company) == 0 && company.iWarekiFlg == 1 ? 1 : 2;
    if (stopped())
        return;
    wait.DispScale(75);
    // The layout's own texts are kept as prefixes, so SetStatus can write a fresh count each time
    // without adding to the previous one.
    m_gen->GetText(5, 0, 4002, 0, 0, m_userCaption);
    m_userCaption += m_proc->GetLoginUserNm();
    m_gen->GetText(5, 0, 1085, 0, 0, m_countCaption);
    m_proc->InitKnskJkn(m_knsk);
    wait.DispScale(85);
    SetFunctionBar();
    SetStatus();
    SetTitle();
    Mask();
    wait.DispScale(100);
    wait.EndScale(1);
    Focus();
    // The search dialog opens as soon as the window is there (never in the automatic run).
    win::PostCall(this, [this] {
        // Both conditions are tested when the posted call runs, so a list filled in the meantime
        // keeps the dialog shut.
        if (!m_list->Listed() && !m_autoMode)
            F7_Proc();
    });
}

// Must run after each build of the layout, since the column numbers, the grid and the bar belong
// to the layout they were read from.
void TD070WndFrm::GetAllCtrlPtrs()
{
    m_col.clear();
    m_grid = nullptr;
    m_bar = m_gen->GetFunctionBarObject();
    QList<int> items { kD070MarkItem };
    for (const D070ListCol &c : kD070SlipCols)
        items << c.item;
    for (const D070ListCol &c : kD070CustomerCols)
        items << c.item;
    for (int item : std::as_const(items)) {
        QWidget *w = nullptr;
        long col = -1;
        // Skips an item already found through the other table and one this layout lacks;
        // SetDetailLine later leaves out items missing from m_col.
        if (m_col.contains(item) || m_gen->GetCtrlObject(1, 0, item, 0, w, col) != 0)
            continue;
        m_col.insert(item, int(col));
        if (auto *g = qobject_cast<TTGrid *>(w))
            m_grid = g;
    }
    // Called even when no grid was found, so the list is told of the change. A layout without a
    // mark column gives -1.
    m_list->Attach(m_grid, m_col.value(kD070MarkItem, -1));
    if (!m_grid)
        return;
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Worked out each time the menu opens, with the same test Mask uses for the print and
        // linked-output keys.
        const bool any = m_list->Count() > 0 && m_proc->IsAnyChecked();
        QMenu menu(this);
        menu.addAction(QStringLiteral("全選択(&Z)"), this, &TD070WndFrm::F2_Proc)
            ->setEnabled(m_list->Count() > 0);
        menu.addAction(QStringLiteral("全解除(&X)"), this, &TD070WndFrm::F3_Proc)
            ->setEnabled(m_list->Count() > 0);
        menu.addSeparator();
        menu.addAction(QStringLiteral("検索(&S)"), this, &TD070WndFrm::F7_Proc);
        menu.addAction(QStringLiteral("印刷(&P)"), this, &TD070WndFrm::F8_Proc)->setEnabled(any);
        menu.addSeparator();
        menu.addAction(QStringLiteral("連携出力(&O)"), this, &TD070WndFrm::F9_Proc)->setEnabled(any);
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
}

void TD070WndFrm::SetFunctionBar()
{
    if (!m_bar)
        return;
    // Bar positions count from 0, one less than the key number: 2 is F3, 7 is F8 and 8 is F9.
    m_bar->Set_Text(2, QStringLiteral("全解除"));
    m_bar->Set_Text(7, QStringLiteral("印刷"));
    m_bar->Set_Text(8, QStringLiteral("連携出力"));
}

// Has to follow each change of the list or the marks, because F9_Proc reads the mask to decide
// whether it may run.
void TD070WndFrm::Mask()
{
    if (!m_bar)
        return;
    const bool none = m_list->Count() == 0;
    const bool nothingMarked = none || !m_proc || !m_proc->IsAnyChecked();
    m_bar->Set_Mask(1, none);
    m_bar->Set_Mask(2, none);
    m_bar->Set_Mask(7, nothingMarked);
    m_bar->Set_Mask(8, nothingMarked);
}

void TD070WndFrm::SetStatus()
{
    if (!m_gen)
        return;
    (void)m_gen->SetText(5, 0, 1085, 0, 0, m_countCaption + CConv::CommaStr(m_list->Count()));
    (void)m_gen->SetText(5, 0, 4002, 0, 0, m_userCaption);
}

void TD070WndFrm::SetTitle()
{
    if (!m_gen)
        return;
    TDBCommon *common = TDBCommon::Instance();
    QString work, name, message;
    // When the work name cannot be read, the title on screen stays as it was.
    if (!common || common->ChkKoteiKbn(50091, QString::number(m_kind), work, name, message) != 1)
        return;
    m_title = m_caption + QStringLiteral("（") + name.trimmed() + QStringLiteral("）");
    m_gen->Set_TitleText(m_title);
}

// The layout of the mode: 0 slips, 1 customers. The screen is built again
// and the list refilled in it.
bool TD070WndFrm::ChangeState()
{
    // Modes count from 1 and layout states from 0, so mode 2 is state 1. If that state is already
    // up, nothing is rebuilt.
    if (!m_gen || m_mode - 1 == m_state)
        return true;
    // On failure m_state keeps its old value, so the next call with this mode tries again.
    if (m_gen->ChangeState(m_mode - 1) != 0)
        return false;
    m_state = m_mode - 1;
    GetAllCtrlPtrs();
    SetFunctionBar();
    return true;
}

QString TD070WndFrm::EditDate(const QString &text) const
{
    return batchlist::EditDate(text, m_eraType);
}

// ---------------------------------------------------------------------------
// List

void TD070WndFrm::ClearList()
{
    if (m_proc)
        m_proc->CloseVCsr();
    m_list->Clear();
}

bool TD070WndFrm::Select(int kind, const StD070KnskJkn &k)
{
    if (!m_proc)
        return false;
    // Any work code other than 2 is treated as slip mode.
    const int mode = m_proc->GetSgyCd(50091, kind) == 2 ? 2 : 1;
    TD070Selection sel;
    QString e;
    // Built into a local, so conditions that are refused leave the current mode, conditions and
    // selection untouched.
    if (!m_proc->MakeWhere(mode, k, sel, e)) {
        PutErrorMessage(e);
        return false;
    }
    m_kind = kind;
    m_mode = mode;
    m_knsk = k;
    m_sel = sel;
    // A new search starts with every record marked. This comes before Reload so that the rows are
    // drawn with their marks.
    if (!m_proc->SetAllMarks(m_sel, true, e)) {
        PutErrorMessage(e);
        return false;
    }
    (void)ChangeState(); // a layout that cannot be built leaves the old one
    SetTitle();
    Reload();
    // Reload returns nothing, so success is judged by whether the list is now shown.
    return m_list->Listed();
}

// Empties the window for a search without hits but keeps its kind and conditions, so the next
// search dialog starts from them.
void TD070WndFrm::ClearDetail(int kind, const StD070KnskJkn &k)
{
    ClearList();
    m_proc->ClearMarks();
    m_kind = kind;
    m_mode = m_proc->GetSgyCd(50091, kind) == 2 ? 2 : 1;
    m_knsk = k;
    (void)ChangeState();
    // ChangeState may have brought in another grid, so the list is cleared once more in the new
    // layout.
    ClearList();
    SetTitle();
    SetStatus();
    Mask();
}

// Reads the selection afresh; marks stay on the records still selected.
void TD070WndFrm::Reload()
{
    ClearList();
    QString e;
    TD070VCsr *c = m_proc->MakeVCsr(m_sel, e);
    // With no cursor the list stays empty, and the count and key masks are still brought in line
    // with that.
    if (!c) {
        PutErrorMessage(e);
        SetStatus();
        Mask();
        return;
    }
    m_list->Show(c->GetCount());
    SetStatus();
    Mask();
    Focus();
}

void TD070WndFrm::SetDetailLine(int r, const TD070RowData &data)
{
    const TD070RowData *row = &data;
    const auto write = [&](std::span<const D070ListCol> cols) {
        for (const D070ListCol &col : cols) {
            if (!m_col.contains(col.item))
                continue;
            const QString &v = row->*col.field;
            QString shown = v;
            // Shipped state is shown by value: empty or "0" gives 未, "1" gives 済, and another
            // number such as "2" leaves the cell blank.
            if (col.show == D070Show::Date)
                shown = EditDate(v);
            else if (col.show == D070Show::Shipped)
                shown = v.isEmpty() || v.toLong() == 0 ? QStringLiteral("未")
                    : v.toLong() == 1                  ? QStringLiteral("済")
                                                       : QString();
            m_grid->Set_CellText(r, m_col.value(col.item), shown);
        }
    };
    if (m_mode == 1)
        write(kD070SlipCols);
    else
        write(kD070CustomerCols);
}

// ---------------------------------------------------------------------------
// Keys and commands

void TD070WndFrm::F7_Proc()
{
    // Set while the dialog is open, so a second F7 arriving through the dialog's event loop is
    // ignored.
    if (m_searchDlg || !m_proc)
        return;
    auto *dlg = new TD071DlgFrm(this, m_proc.get());
    m_searchDlg = dlg;
    // The dialog can report an empty result while it is still open, and the list behind it is
    // cleared at once.
    connect(dlg, &TD071DlgFrm::NothingFound, this, &TD070WndFrm::ClearDetail);
    dlg->SetKnskJkn(m_kind, m_knsk);
    dlg->SetAutoMode(m_autoMode);
    const int result = ShowModalForm(dlg);
    m_searchDlg = nullptr;
    int kind = m_kind;
    StD070KnskJkn k;
    // The conditions must be copied out before the dialog is deleted. They are used only for an
    // accepted search or, in the automatic run, for a "no" result.
    dlg->GetKnskJkn(kind, k);
    delete dlg;
    if (result == mrOk)
        (void)Select(kind, k); // a failure has shown its message
    else if (result == mrNo && m_autoMode)
        ClearDetail(kind, k);
    Mask();
    TakeKeyboard();
}

// Linked output: the marked slips (mode 1, by slip number column) or
// customers (mode 2, by customer code column) go, in list order, to the
// linked-output dialog; a layout without that column hands none.
void TD070WndFrm::F9_Proc()
{
    if (!m_bar || m_bar->Get_Mask(8) || !m_proc || !m_proc->GetVCsr() || m_list->Count() == 0)
        return;
    const bool slips = m_mode == 1;
    TWaitMgr wait;
    (void)wait.Initiate(win::MainForm());
    (void)wait.StartScale(
        this, QStringLiteral("0"), QStringLiteral("処理の準備中です。しばらくお待ちください....."), 0);
    QList<TD070RowData> rows;
    QString e;
    // Reads the marked rows through the selection, so marks on rows outside the cursor's memory
    // are included.
    const bool read = m_proc->ReadMarkedRows(m_sel, rows, e);
    (void)wait.DispScale(100);
    (void)wait.EndScale(1);
    if (!read) {
        PutErrorMessage(e);
        return;
    }
    QList<long> ids;
    // The column only decides whether anything is handed over; the ids are the slip or customer
    // EDP numbers from Key. An empty number converts to 0 and is dropped.
    if (m_col.contains(slips ? 20001 : 1041))
        for (const TD070RowData &r : std::as_const(rows))
            if (const long id = r.Key(m_mode); id > 0)
                ids.append(id);
    TYC10DlgFrm dlg(this);
    dlg.SetParameters(slips ? QStringLiteral("D070-1") : QStringLiteral("D070-2"), ids, long(ids.size()));
    m_renkeiDlg = &dlg;
    (void)ShowModalForm(&dlg); // its outcome is the dialog's own
    // The dialog lives on the stack, so the pointer must be cleared before this function returns.
    m_renkeiDlg = nullptr;
    Focus();
}

// m_proc is tested because the window may be let go before FormShow has created it.
void TD070WndFrm::LetGo()
{
    releasePrint();
    if (m_proc)
        m_proc->CloseVCsr();
}

QWidget *NewD070Window()
{
    return new TD070WndFrm(nullptr);
}

QWidget *NewD070AutoWindow()
{
    auto *w = new TD070WndFrm(nullptr);
    // Set before the task starts, because FormShow's posted call and F7_Proc both look at this
    // mode.
    w->SetAutoMode();
    (void)w->AutoTaskExec(); // the window reports its own outcome
    return w;
}
