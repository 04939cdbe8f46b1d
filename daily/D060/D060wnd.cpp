/*
 * Runs the window that lists sales slips by search conditions, lets the operator mark them and
 * clears the issued flags of the marked ones. FormShow builds the logic object and the screen
 * layout, then posts the opening of the condition dialog. Conditions accepted there pass through
 * Select, which builds m_sel, and Reload, which reads that selection through the cursor held in
 * m_proc. Marks live in m_proc by slip rather than in the grid, so they outlast a re-read. F4 and
 * F6 obey the function bar's mask, so Mask has to run after the list or the marks change.
 */
#include "daily/D060/D060wnd.h"

#include "daily/D060/D061dlg.h"
#include "daily/BatchList.h"
#include "daily/BatchSlipPrint.h"
#include "daily/SlipPrn.h"
#include "daily/DailyLog.h"
#include "daily/DailyWindows.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TWaitMgr.h"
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
#include "platform/text/TCnvMgr.h"
#include "platform/win/WinMessages.h"
#include "framework/FuncWnd.h"

#include <QMenu>
#include <QTimer>

namespace
{

// The mark column has no field in TD060RowData and so no entry in kD060Cols; GetAllCtrlPtrs looks
// it up separately. The other three are named because captions or column widths are set for them
// by item.
constexpr int kMarkItem = 1186;
constexpr int kFlagItem = 99021;
constexpr int kAmountItem = 2022;
constexpr int kTaxItem = 2034;

// The list columns: item and how the row field shows.
enum class D060Col { Text, Amount, Tax, Date, Issued, Shipped };
// The field is a pointer to member, read as row->*field, so SetDetailLine can fill a whole line in
// one loop. A further column needs an entry in kD060Cols and an item in the layout; an item the
// layout lacks is skipped.
struct D060ListCol {
    int item;
    QString TD060RowData::*field;
    D060Col kind;
};
// clang-format off
const D060ListCol kD060Cols[] = {
    { kFlagItem, &TD060RowData::HkkZumi,     D060Col::Issued },
    { 20002,     &TD060RowData::UrgDnpyDay,  D060Col::Date },
    { 20001,     &TD060RowData::UrgDnpyNo,   D060Col::Text },
    { 20003,     &TD060RowData::KoteiKbnNm,  D060Col::Text },
    { 1041,      &TD060RowData::TkskCd,      D060Col::Text },
    { 1042,      &TD060RowData::TkskNm,      D060Col::Text },
    { 1009,      &TD060RowData::JshTntshCd,  D060Col::Text },
    { 1010,      &TD060RowData::TntshNm,     D060Col::Text },
    { kAmountItem, &TD060RowData::TtlKngk,   D060Col::Amount },
    { kTaxItem,  &TD060RowData::TaxTtl,      D060Col::Tax },
    { 2008,      &TD060RowData::SkyYoteiDay, D060Col::Date },
    { 20010,     &TD060RowData::KshDayShmkr, D060Col::Date },
    { 2006,      &TD060RowData::HssZumi,     D060Col::Shipped },
    { 2005,      &TD060RowData::HssYoteiDay, D060Col::Date },
    { 1063,      &TD060RowData::HssskNm,     D060Col::Text },
};
// clang-format on

// The texts of a mode: its word, F4 and F9 captions, the flag and amount
// column captions and whether the tax column shows.
struct D060ModeText {
    // These point at string literals, so they stay valid after modeText returns. They hold UTF-8
    // and go through QString::fromUtf8 before they are shown.
    const char *word, *cancel, *start, *flag, *amount;
    bool tax;
};
// Takes the work code (m_mode), not the mode kind (m_modeKind). Modes 1 and 3 share their texts
// and differ only in the tax column: 1 hides it, 3 shows it. A code outside 1 to 5 gets the
// default texts without tax.
D060ModeText modeText(int mode)
{
    switch (mode) {
    case 1:
        return { "納品", "納品取消", "納品開始", "納品", "お買い上げ額", false };
    case 3:
    case 5:
        return { "納品", "納品取消", "納品開始", "納品", "お買い上げ額", true };
    case 2:
    case 4:
        return { "請求", "請求取消", "請求開始", "請求", "請求額", true };
    default:
        return { "納品", "請求取消", "請求開始", "納品", "お買い上げ額", false };
    }
}

// A flag column: its texts for 0 and 1, nothing for any other value.
QString d060FlagText(const QString &value, const QString &off, const QString &on)
{
    // Trimmed first, so " 1 " still counts as 1; an empty value or a "2" gives an empty cell.
    const QString v = value.trimmed();
    return v == u"0" ? off : v == u"1" ? on : QString();
}

} // namespace

// Wires the keys and the list hooks only. m_proc, the layout and the grid don't exist until
// FormShow, so nothing here may read them directly.
TD060WndFrm::TD060WndFrm(QWidget *owner)
    : TBatchWnd(owner, QStringLiteral("::/D/D060.htm"))
    , m_list(std::make_unique<TBatchList<TD060RowData>>())
{
    m_run.SetPrinter([this]() -> TPrnLink * { return Printer(); });
    // Only the cursor hook allows for a missing m_proc, which is the state before FormShow. The
    // hooks for marks and for closing use it unchecked, so they may run only once it has been
    // created. The lambdas read m_proc at each call and therefore follow the current cursor after
    // every Reload.
    m_list->SetHooks({ [this] { return m_proc ? m_proc->GetVCsr() : nullptr; },
        [this](const TD060RowData &r) { return m_proc->GetMark(r); },
        [this](const TD060RowData &r, bool on) { m_proc->SetMark(r, on); },
        [this](int r, const TD060RowData &row) { SetDetailLine(r, row); },
        [this](const QString &e) { PutErrorMessage(e); }, [this] { m_proc->CloseVCsr(); } });
    SetCommands({ { Qt::Key_F2, [this] { F2_Proc(); } }, { Qt::Key_F3, [this] { F3_Proc(); } },
        { Qt::Key_F4, [this] { F4_Proc(); } }, { Qt::Key_F6, [this] { F6_Proc(); } },
        { Qt::Key_F7, [this] { F7_Proc(); } }, { Qt::Key_F9, [this] { F9_Proc(); } },
        { Qt::Key_F12, [this] { F12_Proc(); } } });
    setObjectName(QStringLiteral("D060WndFrm"));
    resize(1180, 640);
}

TBatchListCore &TD060WndFrm::List() const
{
    return *m_list;
}

bool TD060WndFrm::SetAllMarks(bool on, QString &error)
{
    return m_proc->SetAllMarks(m_sel, on, error);
}

// ---------------------------------------------------------------------------
// Start and layout

void TD060WndFrm::FormShow()
{
    TZelFormCore::FormShow();
    // The form can be shown more than once, but the set-up below runs a single time. The flag is
    // set before the first step that can fail, so a failed start isn't tried again on the next
    // show.
    if (m_shown)
        return;
    m_shown = true;
    m_proc = std::make_unique<TD060Proc>();
    m_proc->SetToday(m_today);
    QString e;
    // Any start-up failure closes the window (it never stays half built).
    const auto fail = [this](const QString &message) {
        // An empty message stands for a failure that brought no code of its own, such as
        // CreateDisplay's. The close is posted rather than called, so FormShow returns before the
        // window goes.
        PutErrorMessage(message.isEmpty() ? QStringLiteral("0000E_OUTOFMEMORY") : message);
        win::PostCall(this, [this] { close(); });
    };
    if (!m_proc->Init(e)) {
        fail(e);
        return;
    }
    // The widths of the amount columns; an amount longer than its item shows the overflow mark.
    for (int item : { kAmountItem, kTaxItem }) {
        // Both calls give -1 for an unknown item: the width then falls back to 12 integer digits
        // and the decimals to 0.
        const int digits = m_proc->GetKetaSu(item), decimals = m_proc->GetDecKetaSu(item);
        m_keta.insert(item, { digits > 0 ? digits : 12, qMax(decimals, 0) });
    }
    StCMP company;
    // Era type 1 needs both a successful read of the company record and its flag at 1; a failed
    // read gives 2, like any other flag value.
    m_eraType = TCmpMgr::Instance()->GetCmpData(company) == 0 && company.iWarekiFlg == 1 ? 1 : 2;
    m_modeKind = m_proc->GetCmpHkkKbn();
    // The two numbers aren't interchangeable: the kind is what the dialog, MakeWhere and the mode
    // name take, while the work code drives the texts, the cursor and the cancellation. They are
    // set together here, in Select and in ClearDetail.
    m_mode = m_proc->GetSgyCd(50081, m_modeKind);
    funcwnd::SetFrameSize(this, 1180, 640);
    m_gen = std::make_unique<TSurfaceGenerator>();
    if (m_gen->CreateDisplay(QStringLiteral("D060"), 0, 5, this, false) != 0) {
        m_gen.reset();
        fail(QString());
        return;
    }
    FitFrame();
    GetAllCtrlPtrs();
    // The captions are read once, before the first SetStatus. SetStatus writes caption plus value
    // back into the same items, so reading them again later would pick up the old count or user
    // name as part of the caption.
    m_gen->GetText(5, 0, 4002, 0, 0, m_userCaption);
    m_userCaption += m_proc->LoginUserName();
    m_gen->GetText(5, 0, 1085, 0, 0, m_countCaption);
    m_proc->SetDefaultKnskJkn(m_knsk);
    SetFunctionBar();
    SetHeader();
    SetStatus();
    Mask();
    Focus();
    // The selection dialog opens as soon as the window is there (never in the automatic run).
    win::PostCall(this, [this] {
        if (!m_list->Listed() && !m_autoMode)
            F7_Proc();
    });
}

// Fills m_col with the grid column of each item and finds the grid itself. It needs a finished
// CreateDisplay, and must run before SetHeader and SetDetailLine, which find their columns through
// m_col.
void TD060WndFrm::GetAllCtrlPtrs()
{
    m_col.clear();
    m_grid = nullptr;
    m_bar = m_gen->GetFunctionBarObject();
    for (int item : { kMarkItem, kFlagItem })
        m_col.insert(item, -1);
    for (const D060ListCol &c : kD060Cols)
        m_col.insert(c.item, -1);
    // An item the layout lacks is erased, so m_col.contains() later means "this column exists".
    // erase() returns the next entry, which is why only the kept ones advance the iterator.
    for (auto it = m_col.begin(); it != m_col.end();) {
        QWidget *w = nullptr;
        long col = -1;
        if (m_gen->GetCtrlObject(1, 0, it.key(), 0, w, col) != 0) {
            it = m_col.erase(it);
            continue;
        }
        it.value() = int(col);
        if (auto *g = qobject_cast<TTGrid *>(w))
            m_grid = g;
        ++it;
    }
    if (m_grid) {
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            // Mode, count and marks are read each time the menu opens, since all three change
            // while the window lives. The enabled states follow the same conditions as Mask.
            const D060ModeText t = modeText(m_mode);
            const bool any = m_list->Count() > 0 && m_proc->HasMark();
            QMenu menu(this);
            menu.addAction(QStringLiteral("全選択(&Z)"), this, &TD060WndFrm::F2_Proc)
                ->setEnabled(m_list->Count() > 0);
            menu.addAction(QStringLiteral("全解除(&X)"), this, &TD060WndFrm::F3_Proc)
                ->setEnabled(m_list->Count() > 0);
            menu.addAction(QString::fromUtf8(t.start) + QStringLiteral("(&W)"), this, &TD060WndFrm::F9_Proc)
                ->setEnabled(any);
            menu.addAction(QString::fromUtf8(t.cancel) + QStringLiteral("(&Q)"), this, &TD060WndFrm::F4_Proc)
                ->setEnabled(any);
            menu.addSeparator();
            menu.addAction(QStringLiteral("検索(&S)"), this, &TD060WndFrm::F7_Proc);
            menu.addSeparator();
            menu.addAction(QStringLiteral("元帳(&L)"), this, &TD060WndFrm::F6_Proc)
                ->setEnabled(m_list->Count() > 0);
            menu.exec(m_grid->viewport()->mapToGlobal(at));
        });
    }
    m_list->Attach(m_grid, m_col.value(kMarkItem, -1));
}

// Bar positions count from 0, so 3 is F4 and 8 is F9. The texts depend on m_mode, so this has to
// run again after each mode change.
void TD060WndFrm::SetFunctionBar()
{
    if (!m_bar)
        return;
    const D060ModeText t = modeText(m_mode);
    m_bar->Set_Text(3, QString::fromUtf8(t.cancel));
    m_bar->Set_Text(8, QString::fromUtf8(t.start));
}

// F2, F3 and F6 need a listed slip; F4 and F9 need a marked one as well. F4_Proc and F6_Proc read
// these masks back as their own guard, so a stale mask would block or admit the command, not
// merely show the wrong caption state.
void TD060WndFrm::Mask()
{
    if (!m_bar)
        return;
    const bool none = m_list->Count() == 0;
    const bool nothingMarked = none || !m_proc || !m_proc->HasMark();
    m_bar->Set_Mask(1, none);
    m_bar->Set_Mask(2, none);
    m_bar->Set_Mask(5, none);
    m_bar->Set_Mask(3, nothingMarked);
    m_bar->Set_Mask(8, nothingMarked);
}

// Formats an amount, or gives the overflow mark when its integer part is too long. Sign and
// decimals don't count: "-1234567.50" has its dot at 8, less 1 for the sign makes 7 digits, which
// fits a width of 7 but overflows one of 6. Blank input stays blank rather than becoming 0.
QString TD060WndFrm::EditComma(const QString &text, int item) const
{
    if (text.trimmed().isEmpty())
        return QString();
    const auto [digits, decimals] = m_keta.value(item, { 12, 0 });
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    if ((dot < 0 ? t.size() : dot) - (t.startsWith(u'-') ? 1 : 0) > digits)
        return TCnvMgr::MakeOverFlow(digits, decimals, 1);
    return CConv::CommaStr(slipmath::value(t), decimals);
}

QString TD060WndFrm::EditDate(const QString &text) const
{
    return batchlist::EditDate(text, m_eraType);
}

void TD060WndFrm::SetHeader()
{
    if (!m_gen)
        return;
    (void)m_gen->SetText(0, 1, 50081, 1, -1, m_proc->GetModeName(m_modeKind));
    (void)m_gen->SetText(0, 2, 20002, 1, -1, EditDate(m_knsk.UrgDnpyDayFrom));
    (void)m_gen->SetText(0, 2, 20002, 4, -1, EditDate(m_knsk.UrgDnpyDayTo));
    (void)m_gen->SetText(0, 2, 2005, 1, -1, EditDate(m_knsk.HssYoteiDayFrom));
    (void)m_gen->SetText(0, 2, 2005, 4, -1, EditDate(m_knsk.HssYoteiDayTo));
    if (!m_grid)
        return;
    const D060ModeText t = modeText(m_mode);
    // Skips a column the layout lacks, and one without a header item, for which Qt returns null.
    const auto caption = [this](int item, const QString &text) {
        if (!m_col.contains(item))
            return;
        if (QTableWidgetItem *h = m_grid->horizontalHeaderItem(m_col.value(item)))
            h->setText(text);
    };
    caption(kFlagItem, QString::fromUtf8(t.flag));
    caption(kAmountItem, QString::fromUtf8(t.amount));
    caption(kTaxItem, t.tax ? QStringLiteral("（消費税）") : QString());
    // Mode 5 leaves both date captions empty, and SetDetailLine blanks the cells of the same two
    // items. The two places have to name the same items.
    caption(2008, m_mode == 5 ? QString() : QStringLiteral("請求書発行予定日"));
    caption(20010, m_mode == 5 ? QString() : QStringLiteral("回収締切"));
}

void TD060WndFrm::SetStatus()
{
    if (!m_gen)
        return;
    (void)m_gen->SetText(5, 0, 1085, 0, 0, m_countCaption + QString::number(m_list->Count()));
    (void)m_gen->SetText(5, 0, 4002, 0, 0, m_userCaption);
}

// ---------------------------------------------------------------------------
// List

void TD060WndFrm::ClearList()
{
    if (m_proc)
        m_proc->CloseVCsr();
    m_list->Clear();
}

// MakeWhere fills a local selection first, so a refused condition leaves the mode, conditions,
// marks and list as they were. Returns true only when the list was actually read, since Reload can
// still fail after the new conditions have been taken over.
bool TD060WndFrm::Select(int modeKind, const StD060KnskJkn &k)
{
    TD060Selection sel;
    QString e;
    if (!m_proc || !m_proc->MakeWhere(modeKind, k, sel, e)) {
        PutErrorMessage(e);
        return false;
    }
    // A new selection starts with no slip marked, also where it lists a slip marked before.
    m_proc->ClearMarks();
    m_modeKind = modeKind;
    m_mode = m_proc->GetSgyCd(50081, modeKind);
    m_knsk = k;
    m_sel = sel;
    SetFunctionBar();
    SetHeader();
    Reload();
    return m_list->Listed();
}

// A search that found nothing: its conditions are taken over and the list
// and every mark go, so no slip of the list before reaches a run.
void TD060WndFrm::ClearDetail(int modeKind, const StD060KnskJkn &k)
{
    if (!m_proc)
        return;
    m_proc->ClearMarks();
    m_modeKind = modeKind;
    m_mode = m_proc->GetSgyCd(50081, modeKind);
    m_knsk = k;
    TD060Selection sel;
    QString e;
    // Conditions that can't be built leave an empty selection here, never the one of the list
    // before.
    m_sel = m_proc->MakeWhere(modeKind, k, sel, e) ? sel : TD060Selection();
    ClearList();
    SetFunctionBar();
    SetHeader();
    SetStatus();
    Mask();
}

// Reads the selection afresh (after a run); marks stay on the slips still selected.
void TD060WndFrm::Reload()
{
    ClearList();
    QString e;
    // Marks are trimmed before the new cursor opens, so the lines it draws and the mask set
    // afterwards already reflect the marks that remain.
    if (!m_proc->KeepMarksIn(m_sel, e)) {
        PutErrorMessage(e);
        return;
    }
    TD060VCsr *c = m_proc->MakeVCsr(m_sel, m_mode, e);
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

// Fills one grid line from a cursor row. An empty text is written too, because the line may still
// show another slip's values.
void TD060WndFrm::SetDetailLine(int r, const TD060RowData &data)
{
    const TD060RowData *row = &data;
    const D060ModeText t = modeText(m_mode);
    for (const D060ListCol &col : kD060Cols) {
        if (!m_col.contains(col.item))
            continue;
        const QString &v = row->*col.field;
        QString shown;
        switch (col.kind) {
        case D060Col::Text:
            shown = v;
            break;
        case D060Col::Amount:
            shown = EditComma(v, col.item);
            break;
        case D060Col::Tax:
            // The tax shows in parentheses, as its caption does. An empty tax is tested first,
            // otherwise the cell would read "()".
            shown = t.tax && !v.trimmed().isEmpty() ? u'(' + EditComma(v, col.item) + u')' : QString();
            break;
        case D060Col::Date:
            shown = (m_mode == 5 && (col.item == 2008 || col.item == 20010)) ? QString() : EditDate(v);
            break;
        case D060Col::Issued:
            shown = d060FlagText(v, QStringLiteral("未"), QStringLiteral("済"));
            break;
        case D060Col::Shipped:
            shown = d060FlagText(v, QStringLiteral("未発送"), QStringLiteral("発送済"));
            break;
        }
        m_grid->Set_CellText(r, m_col.value(col.item), shown);
    }
}

QString TD060WndFrm::HeaderText(long group, long item, long index) const
{
    QString t;
    if (m_gen)
        (void)m_gen->GetText(0, group, item, index, -1, t);
    return t;
}

// ---------------------------------------------------------------------------
// Keys and commands

// Clears the issued flags of the marked slips, in one transaction, after the
// question with the mode's word (納品 / 請求), under the wait window.
void TD060WndFrm::F4_Proc()
{
    if (!m_bar || m_bar->Get_Mask(3) || !m_proc->HasMark())
        return;
    const HWND self = win::RegisterWindow(this);
    const D060ModeText t = modeText(m_mode);
    if (TMsgMgr::Instance()->DispMsg(
            self, QStringLiteral("D060N_SEIKYU_DELETE"), { QString::fromUtf8(t.word) })
        != 6)
        return;
    const QList<TD060Slip> slips = m_proc->GetMarkedSlips();
    QStringList missing;
    QString e;
    TWaitMgr wait;
    (void)wait.Initiate(win::MainForm());
    (void)wait.StartScale(this, QStringLiteral("0"),
        QString::fromUtf8(t.word) + QStringLiteral("取消中です。しばらくお待ちください....."), 0);
    const bool reset = m_proc->ResetIssued(m_mode, slips, missing, e);
    if (reset) {
        // Only slips that were really reset are logged. With three marked and one deleted by
        // another user, two are logged and the third is named in the message at the end. If
        // ResetIssued fails, nothing is logged and the list isn't read again.
        QList<long> done;
        for (const TD060Slip &s : slips)
            if (!missing.contains(s.number))
                done.append(s.edp);
        m_proc->OutNhnSkyLog(done, true);
        (void)wait.DispScale(100);
    }
    (void)wait.EndScale(1);
    if (!reset) {
        PutErrorMessage(e);
        return;
    }
    Reload();
    // Reported after Reload, so the list behind the message is already the current one.
    if (!missing.isEmpty())
        PutErrorMessage(QStringLiteral("D060W_DNPY_SKIPPED"), { missing.join(QStringLiteral("、")) });
}

// The customer ledger of the current row's customer over the slip dates.
void TD060WndFrm::F6_Proc()
{
    if (!m_bar || m_bar->Get_Mask(5) || !m_grid)
        return;
    TD060VCsr *c = m_proc->GetVCsr();
    // There is no row without an open cursor or when the grid's current line is outside it; the
    // command then ends quietly. An open end of the date range goes to the ledger as "0".
    const TD060RowData *row = c ? c->RowAt(int(m_grid->GetIntegerProp(19))) : nullptr;
    if (!row)
        return;
    const QString from = m_knsk.UrgDnpyDayFrom.trimmed(), to = m_knsk.UrgDnpyDayTo.trimmed();
    // Without a main window, or without the ledger in this build, nothing opens.
    if (!funcwnd::CallFunction(this, QStringLiteral("H010"),
            { row->TkskCd, from.isEmpty() ? QStringLiteral("0") : from,
                to.isEmpty() ? QStringLiteral("0") : to }))
        qCWarning(lcDaily) << "D060: ledger not called";
}

void TD060WndFrm::F7_Proc()
{
    // m_dialog is set while the dialog is up, so a second F7 or the call posted by FormShow can't
    // open another one on top.
    if (m_dialog || !m_proc)
        return;
    auto *dlg = new TD061DlgFrm(this, m_proc.get());
    m_dialog = dlg;
    dlg->SetKnskJkn(m_modeKind, m_knsk);
    dlg->SetAutoMode(m_autoMode);
    // The dialog calls this while it is still open, so a search without a hit empties the list and
    // replaces the conditions even if the operator then cancels.
    dlg->SetOnNothingFound([this](int kind, const StD060KnskJkn &k) { ClearDetail(kind, k); });
    const int result = ShowModalForm(dlg);
    m_dialog = nullptr;
    int kind = m_modeKind;
    StD060KnskJkn k;
    // The conditions are copied out before the dialog is deleted, and used only when it ended with
    // mrOk.
    dlg->GetKnskJkn(kind, k);
    delete dlg;
    if (result == mrOk)
        (void)Select(kind, k); // a failure has shown its message
    Mask();
    TakeKeyboard();
}

// Gives up the print link and the cursor. m_proc is tested because the window can go before
// FormShow has created it.
void TD060WndFrm::LetGo()
{
    releasePrint();
    if (m_proc)
        m_proc->CloseVCsr();
}

QWidget *NewD060Window()
{
    return new TD060WndFrm(nullptr);
}

QWidget *NewD060AutoWindow()
{
    auto *w = new TD060WndFrm(nullptr);
    // Has to come before AutoTaskExec: FormShow's posted call checks this mode, and without it the
    // condition dialog would open in an unattended run.
    w->SetAutoMode();
    (void)w->AutoTaskExec(); // the window reports its own outcome
    return w;
}
