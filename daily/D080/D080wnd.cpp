/*
 * Runs the billing window: it lists rows from a work table through a cursor, totals them in a
 * footer, and starts the commands on the marked rows. F7 opens the conditions dialog, whose result
 * supplies the conditions, table name and row count that LoadFromDialog stores and draws.
 * m_zuijiFlg picks the cutoff (0) or ad hoc (1) layout, and a change of it goes through
 * ChangeState, which looks up the columns again before drawing. The selection marks are kept in
 * the logic object m_proc, which FormShow creates, so the window must be shown before a command
 * runs.
 */
#include "daily/D080/D080wnd.h"

#include "daily/D080/D080util.h"
#include "daily/BatchList.h"
#include "daily/DailyWindows.h"
#include "daily/D080/D081dlg.h"
#include "daily/D080/D080prn.h"
#include "daily/D080/D080wait.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDateHpr.h"
#include "platform/managers/THHMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/text/TCnvMgr.h"
#include "platform/win/WinMessages.h"
#include "framework/FuncWnd.h"
#include "daily/DailyLog.h"

#include <QMenu>

using namespace d080;

namespace
{

// List columns: item, row position, layouts (1 cutoff, 2 ad hoc), kind and,
// for amounts, the item whose format they take.
enum ColKind { Text, Amount, Date, Status };
// The layouts field is a bit mask, so 3 puts a column in both layouts. The pos field indexes the s
// array of a row, and format is the key into m_keta, read for Amount columns alone.
struct ListCol {
    int item, pos, layouts;
    ColKind kind;
    int format;
};
// clang-format off
constexpr ListCol kListCols[] = {
    {1041, 1, 3, Text, 0}, {1042, 2, 3, Text, 0},
    {99023, 3, 3, Amount, 2022}, {99024, 4, 3, Amount, 2022}, {99025, 5, 3, Amount, 2022},
    {99026, 6, 3, Amount, 2034},
    {99021, 0, 1, Status, 0}, {15001, 7, 1, Amount, 15001}, {15010, 8, 1, Amount, 15010},
    {15011, 9, 1, Amount, 15011}, {15023, 10, 1, Date, 0}, {15024, 11, 1, Amount, 15024},
    {99027, 16, 2, Amount, 2034}, {99028, 17, 2, Amount, 2022}, {99029, 18, 2, Amount, 2022},
};
// clang-format on
// The items whose digits are read at start; the footer's format item has its own.
constexpr int kFormatItems[] = { 2022, 2034, 15001, 15010, 15011, 15024 };
// This number is also the Status column of the list. The two do not collide, because list and
// footer columns are kept in separate maps and a Status cell never looks up a format.
constexpr int kFooterFormat = 99021;
constexpr int kCheckItem = 99022;
constexpr int kCollectItem = 20010;
// The list column each footer total stands under, by layout (0 cutoff, 1 ad hoc).
constexpr int kFooterUnder[2][8] = {
    { 15001, 99023, 15010, 99024, 99025, 99026, 15011, 15024 },
    { 99023, 99024, 99025, 99026, 99027, 99028, 99029, 0 },
};

} // namespace

TD080WndFrm::TD080WndFrm(QWidget *owner)
    : TBatchWnd(owner, QStringLiteral("::/D/D080.htm"))
    , m_list(std::make_unique<TBatchList<TD080RowData>>())
{
    // The print link is looked up when the run asks for it, so one that is created or replaced
    // later is still found.
    m_run.SetPrinter([this]() -> TPrnLink * { return m_prn.get(); });
    // The hooks read m_vcsr and m_proc at call time, which matters because m_proc does not exist
    // yet here and the cursor is replaced with each new list. Marks are addressed by the row
    // number held in the row data, not by the grid line.
    m_list->SetHooks(
        { [this] { return m_vcsr; }, [this](const TD080RowData &r) { return m_proc->GetSelMark(r.row) == 1; },
            [this](const TD080RowData &r, bool on) { m_proc->SetSelMark(r.row, on ? 1 : 0); },
            [this](int r, const TD080RowData &row) { SetDetailLine(r, row); },
            [this](const QString &e) { PutErrorMessage(e); }, [this] { closeCursor(); } });
    SetCommands({ { Qt::Key_F2, [this] { F2_Proc(); } }, { Qt::Key_F3, [this] { F3_Proc(); } },
        { Qt::Key_F4, [this] { F4_Proc(); } }, { Qt::Key_F6, [this] { F6_Proc(); } },
        { Qt::Key_F7, [this] { F7_Proc(); } }, { Qt::Key_F9, [this] { F9_Proc(); } },
        { Qt::Key_F12, [this] { F12_Proc(); } } });
    setObjectName(QStringLiteral("D080WndFrm"));
    resize(1180, 640);
}

TBatchListCore &TD080WndFrm::List() const
{
    return *m_list;
}

bool TD080WndFrm::SetAllMarks(bool on, QString &)
{
    // The call reports success whatever happens and leaves the error text untouched.
    m_proc->SetAllSelMarks(on ? 1 : 0);
    return true;
}

TD080WndFrm::~TD080WndFrm()
{
    LetGo();
}

// Closing: the print object's link, the cursor and the work table go.
void TD080WndFrm::LetGo()
{
    // The print object may never have been created, while closeCursor and dropWorkTable test for
    // themselves whether there is anything to release.
    if (m_prn)
        m_prn->Disconnect();
    closeCursor();
    dropWorkTable();
}

TD080Progress *TD080WndFrm::MakeProgress(QWidget *owner)
{
    // The caller owns the returned object and must delete it; F4_Proc and ReLoad hold it in a
    // unique_ptr. A factory, when set, replaces the wait window, also for the dialog, which is
    // given this same method.
    if (m_progressFactory)
        return m_progressFactory(owner);
    return new TD080WaitProgress(owner);
}

// ---------------------------------------------------------------------------
// Start, layout, controls

void TD080WndFrm::FormShow()
{
    TZelFormCore::FormShow();
    // A window can be shown again after being hidden. The setup below must run once, since it
    // creates the logic object and appends the user name to a caption.
    if (m_shown)
        return;
    m_shown = true;
    m_proc = std::make_unique<TD080Proc>();
    m_proc->SetToday(m_today);
    QString e;
    if (!m_proc->Init(e)) {
        PutErrorMessage(e.isEmpty() ? QStringLiteral("0000E_OUTOFMEMORY") : e);
        // The close is posted rather than called, so that the window is not closed in the middle
        // of its own show handling.
        win::PostCall(this, [this] { close(); });
        return;
    }
    for (int item : kFormatItems)
        m_keta.insert(item, { m_proc->GetKmkKetaSu(item), m_proc->GetDecKetaSu(item) });
    m_keta.insert(kFooterFormat, { 12, 0 });
    StCMP company;
    // Type 1 needs both a successful read of the company data and its flag set; a failed read
    // falls back to 2.
    m_eraType = TCmpMgr::Instance()->GetCmpData(company) == 0 && company.iWarekiFlg == 1 ? 1 : 2;
    funcwnd::SetFrameSize(this, 1180, 640);
    m_gen = std::make_unique<TSurfaceGenerator>();
    if (m_gen->CreateDisplay(QStringLiteral("D080"), m_zuijiFlg, 5, this, false) != 0) {
        PutErrorMessage(QStringLiteral("0000E_OUTOFMEMORY"));
        win::PostCall(this, [this] { close(); });
        return;
    }
    FitFrame();
    GetAllCtrlPtrs();
    // Both captions are read from the fresh surface and kept, because SetStatus writes to the same
    // items. Reading them back later would append the count to a text that already has one.
    m_gen->GetText(5, 0, 4002, 0, 0, m_userCaption);
    m_userCaption += m_proc->LoginUserName();
    m_gen->GetText(5, 0, 1085, 0, 0, m_countCaption);
    // SetHeader reads m_knsk, so the starting conditions must be filled in before it runs.
    m_proc->InitKnskJkn(m_knsk);
    SetFunctionBar();
    SetHeader();
    InitFooter();
    SetStatus();
    Mask();
    Focus();
    // The conditions dialog opens as soon as the window is there.
    win::PostCall(this, [this] {
        if (!m_list->Listed())
            F7_Proc();
    });
}

void TD080WndFrm::GetAllCtrlPtrs()
{
    // Pointers and column numbers belong to the current layout, so they are dropped and looked up
    // again. An item that the layout lacks gets no map entry, and later code tests contains()
    // before it touches the cell.
    m_col.clear();
    m_footerCol.clear();
    m_grid = m_footer = nullptr;
    m_bar = m_gen->GetFunctionBarObject();
    auto column = [this](long area, int item, QHash<int, int> &map) -> TTGrid * {
        QWidget *w = nullptr;
        long col = -1;
        if (m_gen->GetCtrlObject(area, 0, item, 0, w, col) != 0)
            return nullptr;
        map.insert(item, int(col));
        return qobject_cast<TTGrid *>(w);
    };
    for (const ListCol &c : kListCols)
        if (TTGrid *g = column(1, c.item, m_col))
            m_grid = g;
    for (int item : { kCheckItem, kCollectItem })
        if (TTGrid *g = column(1, item, m_col))
            m_grid = g;
    for (int item = 99021; item <= 99028; ++item)
        if (TTGrid *g = column(2, item, m_footerCol))
            m_footer = g;
    if (m_grid) {
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("全選択(&Z)"), this, &TD080WndFrm::F2_Proc)
                ->setEnabled(m_rowCnt > 0);
            menu.addAction(QStringLiteral("全解除(&X)"), this, &TD080WndFrm::F3_Proc)
                ->setEnabled(m_rowCnt > 0);
            // The marks are tested when the menu opens, so its entries follow the selection at
            // that moment rather than at the last Mask call.
            const bool any = m_rowCnt > 0 && m_proc->IsAnySelected();
            menu.addAction(QStringLiteral("締め開始(&W)"), this, &TD080WndFrm::F9_Proc)->setEnabled(any);
            if (m_zuijiFlg == 0)
                menu.addAction(QStringLiteral("締め取消(&Q)"), this, &TD080WndFrm::F4_Proc)->setEnabled(any);
            menu.addSeparator();
            menu.addAction(QStringLiteral("検索(&S)"), this, &TD080WndFrm::F7_Proc);
            menu.addSeparator();
            menu.addAction(QStringLiteral("元帳(&L)"), this, &TD080WndFrm::F6_Proc)->setEnabled(m_rowCnt > 0);
            menu.exec(m_grid->viewport()->mapToGlobal(at));
        });
    }
    m_list->Attach(m_grid, m_col.value(kCheckItem, -1));
    QList<QPair<int, int>> under;
    for (int i = 0; i < 8; ++i) {
        // Entry i places footer item 99021 + i under the named list column. In the cutoff layout
        // entry 0 puts 99021 under 15001, and entry 1 puts 99022 under 99023. The closing 0 of the
        // ad hoc row matches no list column and is skipped.
        const int item = kFooterUnder[m_zuijiFlg == 0 ? 0 : 1][i];
        if (m_footerCol.contains(99021 + i) && m_col.contains(item))
            under.append({ m_footerCol.value(99021 + i), m_col.value(item) });
    }
    TieFooter(m_footer, under);
}

void TD080WndFrm::SetFunctionBar()
{
    if (!m_bar)
        return;
    m_bar->Set_Text(8, QStringLiteral("締め開始"));
    if (m_zuijiFlg == 1) {
        m_bar->Set_Text(3, QString());
        m_bar->Set_Used(3, false);
    } else {
        m_bar->Set_Text(3, QStringLiteral("締め取消"));
        m_bar->Set_Used(3, true);
    }
}

void TD080WndFrm::Mask()
{
    if (!m_bar)
        return;
    const bool none = m_rowCnt == 0;
    const bool nothingChecked = none || !m_proc->IsAnySelected();
    // Bar positions count from 0, so position 1 is F2 and position 8 is F9. A true mask disables
    // the key, and F4_Proc and F6_Proc test it again before acting.
    m_bar->Set_Mask(1, none);
    m_bar->Set_Mask(2, none);
    m_bar->Set_Mask(5, none);
    m_bar->Set_Mask(8, nothingChecked);
    m_bar->Set_Mask(3, m_zuijiFlg == 1 || nothingChecked);
}

void TD080WndFrm::ChangeState(int layout)
{
    // The flag is set before anything is rebuilt, because the column lookup, function bar, header,
    // rows and footer all choose by it. Callers must also have stored the new conditions, row
    // count and table name, since the drawing below reads them.
    m_zuijiFlg = layout;
    if (m_gen->ChangeState(layout) != 0)
        return;
    GetAllCtrlPtrs();
    SetFunctionBar();
    SetHeader();
    SetStatus();
    if (m_rowCnt != 0)
        SetDetail();
    else
        m_list->Clear();
    SetFooter();
    Focus();
    Mask();
}

// ---------------------------------------------------------------------------
// Header, status, footer, list

QString TD080WndFrm::EditComma(const QString &text, int item) const
{
    if (text.trimmed().isEmpty())
        return QString();
    // An item without an entry gets 0 digits and 0 decimals, which turns the width test off. The
    // footer format is 12 and 0, so a text of 13 characters, such as a minus sign with 12 digits,
    // shows the overflow mark. With decimals one more place is allowed for the point: 9 and 2 give
    // a width of 12.
    const auto [digits, decimals] = m_keta.value(item, { 0, 0 });
    // The raw text (sign and point included) against the width of the item.
    const int width = decimals > 0 ? digits + decimals + 1 : digits;
    if (width > 0 && text.trimmed().size() > width)
        return TCnvMgr::MakeOverFlow(digits, qMax(decimals, 0), 1);
    return CConv::CommaStr(slipmath::value(text), qMax(decimals, 0));
}

QString TD080WndFrm::EditDate(const QString &text) const
{
    return batchlist::EditDate(text, m_eraType);
}

void TD080WndFrm::SetHeader()
{
    if (!m_gen)
        return;
    QString name, e;
    if (m_proc->GetShmGrpNm(m_knsk.cTkskShmCd, name, e))
        m_gen->SetText(0, 0, 1035, 1, -1, name);
    if (m_zuijiFlg == 1) {
        const QString from = EditDate(m_knsk.cSkyYoteiDayFr);
        // An open start is replaced by ten blanks, which keep its place before the range mark; an
        // open end is simply left empty.
        m_gen->SetText(0, 0, 2008, 1, -1,
            (from.isEmpty() ? QString(10, QLatin1Char(' ')) : from) + QStringLiteral(" ～ ")
                + EditDate(m_knsk.cSkyYoteiDayTo));
    } else {
        m_gen->SetText(0, 0, 15021, 1, -1, EditDate(m_knsk.cSkyDay));
    }
}

void TD080WndFrm::SetStatus()
{
    if (!m_gen)
        return;
    m_gen->SetText(5, 0, 1085, 0, 0, m_countCaption + QString::number(m_rowCnt));
    m_gen->SetText(5, 0, 4002, 0, 0, m_userCaption);
}

void TD080WndFrm::InitFooter()
{
    if (!m_footer)
        return;
    for (auto it = m_footerCol.cbegin(); it != m_footerCol.cend(); ++it)
        m_footer->Set_CellText(0, it.value(), QString());
}

void TD080WndFrm::SetFooter()
{
    // The old totals are cleared first, so a missing work table or a failed read leaves an empty
    // footer instead of the sums of an earlier list.
    InitFooter();
    if (m_tmpTblNm.isEmpty() || !m_footer)
        return;
    TD080FooterData f;
    QString e;
    if (!m_proc->ReadFooterData(m_tmpTblNm, m_zuijiFlg, atol(m_knsk.cKknUrgOnly) == 1, e, f)) {
        PutErrorMessage(e);
        return;
    }
    // The ad hoc layout has seven totals, matching the seven list columns named for it in
    // kFooterUnder.
    const int n = m_zuijiFlg == 0 ? 8 : 7;
    for (int i = 0; i < n; ++i)
        if (m_footerCol.contains(99021 + i))
            m_footer->Set_CellText(0, m_footerCol.value(99021 + i), EditComma(f.t[i], kFooterFormat));
}

void TD080WndFrm::closeCursor()
{
    if (!m_vcsr)
        return;
    // The logic object is told while the pointer still names the cursor. An error from Close is
    // dropped, and the null pointer afterwards tells the list hook and F6_Proc that there are no
    // rows to read.
    if (m_proc)
        m_proc->ForgetVCsr(m_vcsr);
    QString e;
    m_vcsr->Close(e);
    m_vcsr = nullptr;
}

void TD080WndFrm::dropWorkTable()
{
    if (m_tmpTblNm.isEmpty() || !m_proc)
        return;
    QString e;
    // The name is cleared even if the delete fails, and the error is not shown. An empty name is
    // what SetFooter and ReLoad take to mean that no list is loaded.
    m_proc->DeleteTmpTable(m_tmpTblNm, e);
    m_tmpTblNm.clear();
}

// The list from the top on the logic object's cursor.
void TD080WndFrm::SetDetail()
{
    TD080VCsr *c = m_proc->GetVCsr();
    // The logic object may already hold a newer cursor, made by a reload for example. The window
    // then closes its old one before taking that over; if it is the same cursor, it stays open and
    // the rows are just drawn again.
    if (m_vcsr && m_vcsr != c)
        closeCursor();
    m_vcsr = c;
    if (m_vcsr)
        m_list->Show(m_rowCnt);
}

void TD080WndFrm::SetDetailLine(int r, const TD080RowData &data)
{
    const TD080RowData *row = &data;
    const int layoutBit = m_zuijiFlg == 0 ? 1 : 2;
    for (const ListCol &c : kListCols) {
        // The layout bit is 1 for cutoff and 2 for ad hoc. A column with layouts 3 passes in both,
        // one with 2 is skipped in the cutoff layout.
        if (!(c.layouts & layoutBit) || !m_col.contains(c.item))
            continue;
        const QString &v = row->s[c.pos];
        QString shown;
        switch (c.kind) {
        case Text:
            shown = v;
            break;
        case Amount:
            shown = EditComma(v, c.format);
            break;
        case Date:
            shown = EditDate(v);
            break;
        case Status:
            // A value other than 0 or 1 leaves the status cell blank.
            shown = v == u"0" ? QStringLiteral("未") : v == u"1" ? QStringLiteral("済") : QString();
            break;
        }
        m_grid->Set_CellText(r, m_col.value(c.item), shown);
    }
    // The collection date is not stored in the row. It is worked out from the cutoff day and row
    // fields 12 to 15, which is why it has no entry in kListCols.
    if (m_zuijiFlg == 0 && m_col.contains(kCollectItem))
        m_grid->Set_CellText(r, m_col.value(kCollectItem),
            EditDate(TD080Proc::CalcKaisyuYoteiDay(
                m_knsk.cSkyDay, row->s[12], row->s[13], row->s[14], row->s[15])));
}

void TD080WndFrm::ClearDetail(const StD080KnskJkn &k)
{
    // The dialog's NothingFound signal leads here. Table name, row count, marks and cursor are
    // reset before any drawing, so ChangeState, if the layout differs, finds zero rows and clears
    // the list and footer itself.
    dropWorkTable();
    m_rowCnt = 0;
    m_proc->ClearSelMarks();
    closeCursor();
    m_knsk = k;
    const int layout = TD080Proc::IsCutoff(k) ? 0 : 1;
    if (layout != m_zuijiFlg) {
        ChangeState(layout);
        return;
    }
    SetHeader();
    m_list->Clear();
    InitFooter();
    SetStatus();
    Focus();
    Mask();
}

// A new list from the dialog's run: its conditions, work table and rows.
void TD080WndFrm::LoadFromDialog(const StD080KnskJkn &k, const QString &table, int rows)
{
    // The old cursor and table are released while m_tmpTblNm still holds the old name; after the
    // assignment below, dropWorkTable would delete the new table instead.
    closeCursor();
    dropWorkTable();
    m_knsk = k;
    m_tmpTblNm = table;
    m_rowCnt = rows;
    QString e;
    if (!m_proc->ReadSelMarks(m_tmpTblNm, m_rowCnt, e, TD080Proc::IsCutoff(k))) {
        PutErrorMessage(e);
        return;
    }
    const int layout = TD080Proc::IsCutoff(k) ? 0 : 1;
    // ChangeState draws the header, status, rows and footer from the members set above, so the
    // remaining steps are needed only when the layout stays the same.
    if (layout != m_zuijiFlg) {
        ChangeState(layout);
        return;
    }
    SetHeader();
    SetStatus();
    SetDetail();
    SetFooter();
    Focus();
    Mask();
}

void TD080WndFrm::ReLoad(bool keepMarks)
{
    if (m_tmpTblNm.isEmpty())
        return;
    std::unique_ptr<TD080Progress> p(MakeProgress(this));
    QString e;
    int rows = 0;
    // The work table is filled again under its existing name from the stored conditions, so the
    // dialog is not needed.
    if (!m_proc->ReMakeTmpTable(m_knsk, m_tmpTblNm, rows, e, p.get())) {
        PutErrorMessage(e);
        return;
    }
    p.reset();
    closeCursor();
    TD080VCsr *c = m_proc->MakeVCsr(m_zuijiFlg == 1, atol(m_knsk.cKknUrgOnly) == 1, e, true, m_tmpTblNm);
    if (!c) {
        PutErrorMessage(e);
        return;
    }
    // The count must be in place before the marks are set up for that many rows and before
    // SetDetail shows them. SetDetail then takes the cursor just made from the logic object.
    m_rowCnt = c->GetCount();
    if (keepMarks) {
        if (!m_proc->ReadSelMarks(m_tmpTblNm, m_rowCnt, e, m_zuijiFlg == 0))
            PutErrorMessage(e);
    } else {
        m_proc->InitSelMarks(m_rowCnt, 0);
    }
    SetStatus();
    SetDetail();
    SetFooter();
    Mask();
    Focus();
}

QString TD080WndFrm::FooterText(int item) const
{
    if (!m_footer || !m_footerCol.contains(item))
        return QString();
    return m_footer->Get_CellText(0, m_footerCol.value(item));
}

QString TD080WndFrm::HeaderText(int item) const
{
    QString t;
    if (m_gen)
        m_gen->GetText(0, 0, item, 1, -1, t);
    return t;
}

// ---------------------------------------------------------------------------
// Keys and commands

void TD080WndFrm::F4_Proc()
{
    // The key can arrive while its button is masked, so the conditions are tested again here. An
    // answer other than 6 to the question leaves the data as it is.
    if (!m_bar || m_bar->Get_Mask(3) || m_zuijiFlg == 1 || !m_proc->IsAnySelected())
        return;
    if (TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("D080N_SEIKYU_DELETE")) != 6)
        return;
    std::unique_ptr<TD080Progress> p(MakeProgress(this));
    QString e;
    const bool ok = m_proc->DeleteShm(m_tmpTblNm, e, p.get());
    // The progress display is taken down before a message appears and before ReLoad makes one of
    // its own.
    p.reset();
    if (!ok)
        PutErrorMessage(e);
    // The list is read again after a failure too, so that it shows the state the data is really
    // in.
    ReLoad(true);
    // The end notice only when the cancellation stood.
    if (ok)
        TMsgMgr::Instance()->DispMsg(
            win::RegisterWindow(this), QStringLiteral("D080N_SEIKYU_END"), { QStringLiteral("締め取消") });
}

void TD080WndFrm::F6_Proc()
{
    if (!m_bar || m_bar->Get_Mask(5) || !m_grid || !m_col.contains(1041))
        return;
    const int row = int(m_grid->GetIntegerProp(19));
    const QString code = ListText(row, 1041).trimmed();
    QString from, to;
    if (m_zuijiFlg == 0) {
        // The previous cutoff day as stored (the list may show it in the era form).
        const TD080RowData *data = m_vcsr ? m_vcsr->RowAt(row) : nullptr;
        const QString last = data ? data->s[10].trimmed() : QString();
        const QDate d = QDate::fromString(last, QStringLiteral("yyyyMMdd"));
        // The ledger starts on the day after the previous cutoff, so a stored month end gives the
        // first of the next month. A blank or unreadable day leaves the start empty, and an empty
        // bound is passed on as 0.
        if (d.isValid())
            from = d.addDays(1).toString(QStringLiteral("yyyyMMdd"));
        to = m_knsk.cSkyDay;
    } else {
        from = m_knsk.cSkyYoteiDayFr;
        to = m_knsk.cSkyYoteiDayTo;
    }
    // Without a main window (a window on its own) there is nobody to open the ledger.
    if (!funcwnd::CallFunction(this, QStringLiteral("H010"),
            { m_proc->FormatSqlCd(code, 13), from.isEmpty() ? QStringLiteral("0") : from,
                to.isEmpty() ? QStringLiteral("0") : to }))
        qCWarning(lcDaily) << "D080: ledger not called";
}

void TD080WndFrm::F7_Proc()
{
    // While the dialog is open m_dialog is set, so a repeated key or the call posted at start
    // cannot open a second one.
    if (m_dialog || !m_proc)
        return;
    auto *dlg = new TD081DlgFrm(this, m_proc.get());
    m_dialog = dlg;
    dlg->SetProgressFactory([this](QWidget *owner) { return MakeProgress(owner); });
    connect(dlg, &TD081DlgFrm::NothingFound, this, &TD080WndFrm::ClearDetail);
    dlg->SetKnskJkn(m_knsk);
    const int result = ShowModalForm(dlg);
    m_dialog = nullptr;
    if (result == mrOk) {
        StD080KnskJkn k;
        QString table;
        int rows = 0;
        // The results are copied out before the dialog is deleted, and the list is loaded after
        // that, so no dialog is left when an error message appears.
        dlg->GetKnskJkn(k, table, rows);
        delete dlg;
        LoadFromDialog(k, table, rows);
    } else {
        delete dlg;
    }
    Mask();
    TakeKeyboard();
}

QWidget *NewD080Window()
{
    // The window has no parent, so no parent widget will delete it.
    return new TD080WndFrm(nullptr);
}
