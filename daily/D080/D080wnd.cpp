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
#include "tools/FuncWnd.h"
#include "daily/DailyLog.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

using namespace d080;

namespace
{

// List columns: item, row position, layouts (1 cutoff, 2 ad hoc), kind and,
// for amounts, the item whose format they take.
enum ColKind { Text, Amount, Date, Status };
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
constexpr int kFooterFormat = 99021;
constexpr int kCheckItem = 99022;
constexpr int kCollectItem = 20010;

} // namespace

TD080WndFrm::TD080WndFrm(QWidget *owner)
    : TZelFormCore(owner)
{
    setObjectName(QStringLiteral("D080WndFrm"));
    resize(1180, 640);
}

TD080WndFrm::~TD080WndFrm()
{
    if (m_prn)
        m_prn->Disconnect();
    closeCursor();
    dropWorkTable();
}

TD080Progress *TD080WndFrm::MakeProgress(QWidget *owner)
{
    if (m_progressFactory)
        return m_progressFactory(owner);
    return new TD080WaitProgress(owner);
}

void TD080WndFrm::PutErrorMessage(const QString &codeOrText)
{
    if (codeOrText.trimmed().isEmpty())
        return;
    TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), codeOrText);
}

// ---------------------------------------------------------------------------
// Start, layout, controls

void TD080WndFrm::FormShow()
{
    TZelFormCore::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    m_proc = std::make_unique<TD080Proc>();
    m_proc->SetToday(m_today);
    QString e;
    if (!m_proc->Init(e)) {
        PutErrorMessage(e.isEmpty() ? QStringLiteral("0000E_OUTOFMEMORY") : e);
        win::PostCall(this, [this] { close(); });
        return;
    }
    for (int item : kFormatItems)
        m_keta.insert(item, { m_proc->GetKmkKetaSu(item), m_proc->GetDecKetaSu(item) });
    m_keta.insert(kFooterFormat, { 12, 0 });
    StCMP company;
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
    m_gen->GetText(5, 0, 4002, 0, 0, m_userCaption);
    m_userCaption += m_proc->LoginUserName();
    m_gen->GetText(5, 0, 1085, 0, 0, m_countCaption);
    m_proc->InitKnskJkn(m_knsk);
    SetFunctionBar();
    SetHeader();
    InitFooter();
    SetStatus();
    Mask();
    Focus();
    // The conditions dialog opens as soon as the window is there.
    win::PostCall(this, [this] {
        if (!m_kensaku)
            F7_Proc();
    });
}

void TD080WndFrm::GetAllCtrlPtrs()
{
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
        m_dispRows = qMax(1, int(m_grid->GetIntegerProp(21)));
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("全選択(&Z)"), this, &TD080WndFrm::F2_Proc)
                ->setEnabled(m_rowCnt > 0);
            menu.addAction(QStringLiteral("全解除(&X)"), this, &TD080WndFrm::F3_Proc)
                ->setEnabled(m_rowCnt > 0);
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
    SetBMP();
}

void TD080WndFrm::SetBMP()
{
    if (!m_grid || !m_col.contains(kCheckItem))
        return;
    m_bmpLock = true;
    const int col = m_col.value(kCheckItem);
    m_grid->ClearColBmp(col);
    m_grid->AddColBmp(col, batchlist::MarkPicture(false));
    m_grid->AddColBmp(col, batchlist::MarkPicture(true));
    m_bmpLock = false;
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
    m_bar->Set_Mask(1, none);
    m_bar->Set_Mask(2, none);
    m_bar->Set_Mask(5, none);
    m_bar->Set_Mask(8, nothingChecked);
    m_bar->Set_Mask(3, m_zuijiFlg == 1 || nothingChecked);
}

void TD080WndFrm::ChangeState(int layout)
{
    m_zuijiFlg = layout;
    if (m_gen->ChangeState(layout) != 0)
        return;
    GetAllCtrlPtrs();
    SetFunctionBar();
    Top();
    SetHeader();
    SetStatus();
    if (m_rowCnt != 0)
        SetDetail();
    else if (m_grid) {
        m_grid->ClearContents();
        m_grid->SetIntegerProp(23, 1);
        m_grid->SetIntegerProp(22, 1);
    }
    SetFooter();
    Focus();
    Mask();
}

void TD080WndFrm::resizeEvent(QResizeEvent *event)
{
    TZelFormCore::resizeEvent(event);
    if (!m_gen || !m_grid)
        return;
    m_dispRows = qMax(1, int(m_grid->GetIntegerProp(21)));
    if (m_vcsr) {
        m_vcsr->iVisibleRows = m_dispRows;
        SetReView(int(m_grid->GetIntegerProp(18)));
    }
}

// ---------------------------------------------------------------------------
// Header, status, footer, list

// Large enough for the whole layout (within the screen or the main window),
// so that no scroll bar shows at first.
void TD080WndFrm::FitFrame()
{
    auto *view = findChild<QScrollArea *>();
    if (!view || !view->widget())
        return;
    const QSize content = view->widget()->size();
    const QSize room = view->maximumViewportSize();
    const QSize grow(qMax(0, content.width() - room.width()), qMax(0, content.height() - room.height()));
    if (grow.isNull())
        return;
    QSize frame = funcwnd::FrameSize(this) + grow;
    QSize limit;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        limit = sub->mdiArea()->viewport()->size();
    else if (const QScreen *s = screen())
        limit = s->availableGeometry().size() - QSize(0, 40);
    if (limit.isValid())
        frame = frame.boundedTo(limit.expandedTo(funcwnd::FrameSize(this)));
    funcwnd::SetFrameSize(this, frame.width(), frame.height());
}

QString TD080WndFrm::EditComma(const QString &text, int item) const
{
    if (text.trimmed().isEmpty())
        return QString();
    const auto [digits, decimals] = m_keta.value(item, { 0, 0 });
    // The raw text (sign and point included) against the width of the item.
    const int width = decimals > 0 ? digits + decimals + 1 : digits;
    if (width > 0 && text.trimmed().size() > width)
        return TCnvMgr::MakeOverFlow(digits, qMax(decimals, 0), 1);
    return CConv::CommaStr(slipmath::value(text), qMax(decimals, 0));
}

// yyyy/mm/dd, or the Japanese era date when the company shows dates so.
QString TD080WndFrm::EditDate(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1String("9999")) || atol(t) == 0 || t.size() != 8)
        return QString();
    QString era;
    if (m_eraType == 1 && TDateHpr().ConvWareki(era, t, 0))
        return era;
    return QStringLiteral("%1/%2/%3").arg(t.mid(0, 4), t.mid(4, 2), t.mid(6, 2));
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
    InitFooter();
    if (m_tmpTblNm.isEmpty() || !m_footer)
        return;
    TD080FooterData f;
    QString e;
    if (!m_proc->ReadFooterData(m_tmpTblNm, m_zuijiFlg, atol(m_knsk.cKknUrgOnly) == 1, e, f)) {
        PutErrorMessage(e);
        return;
    }
    const int n = m_zuijiFlg == 0 ? 8 : 7;
    for (int i = 0; i < n; ++i)
        if (m_footerCol.contains(99021 + i))
            m_footer->Set_CellText(0, m_footerCol.value(99021 + i), EditComma(f.t[i], kFooterFormat));
}

void TD080WndFrm::Top()
{
    if (!m_grid)
        return;
    m_grid->SetIntegerProp(18, 0);
    m_grid->SetIntegerProp(19, 0);
    m_grid->SetIntegerProp(20, 0);
}

void TD080WndFrm::Focus()
{
    if (m_grid && m_grid->isEnabled() && isVisible())
        m_grid->setFocus(Qt::OtherFocusReason);
}

void TD080WndFrm::CacheOut(void *user, int first, int count)
{
    auto *w = static_cast<TD080WndFrm *>(user);
    if (!w->m_grid)
        return;
    for (int r = first; r < first + count; ++r)
        w->m_grid->ReleaseCells(r);
}

void TD080WndFrm::closeCursor()
{
    if (!m_vcsr)
        return;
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
    m_proc->DeleteTmpTable(m_tmpTblNm, e);
    m_tmpTblNm.clear();
}

void TD080WndFrm::SetDetail()
{
    TD080VCsr *c = m_proc->GetVCsr();
    if (m_vcsr && m_vcsr != c)
        closeCursor();
    m_vcsr = c;
    if (!m_vcsr || !m_grid)
        return;
    m_vcsr->iVisibleRows = m_dispRows;
    m_vcsr->SetCacheOut(&TD080WndFrm::CacheOut, this);
    const int n = m_vcsr->GetCount();
    m_ready = false;
    m_grid->ClearContents();
    m_grid->SetIntegerProp(23, qMax(n, 1));
    m_grid->SetIntegerProp(22, qMax(n, 1));
    SetBMP();
    SetReView(int(m_grid->GetIntegerProp(18)));
    m_ready = true;
}

void TD080WndFrm::SetReView(int top)
{
    if (!m_vcsr)
        return;
    m_ready = false;
    QString e;
    if (!m_vcsr->SetPos(top, e)) {
        PutErrorMessage(e);
        closeCursor();
        m_ready = true;
        return;
    }
    for (int i = 0; i < m_dispRows + 1; ++i)
        SetDetailLine(top, i);
    m_ready = true;
}

void TD080WndFrm::SetDetailLine(int top, int i)
{
    const int r = top + i;
    if (!m_vcsr || !m_grid || r >= m_rowCnt || r < 0)
        return;
    const TD080RowData *row = m_vcsr->RowAt(r);
    if (!row)
        return;
    const int layoutBit = m_zuijiFlg == 0 ? 1 : 2;
    if (m_col.contains(kCheckItem) && m_proc->GetSelMark(r) >= 0)
        m_grid->Set_CellText(r, m_col.value(kCheckItem), QString::number(m_proc->GetSelMark(r)));
    for (const ListCol &c : kListCols) {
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
            shown = v == u"0" ? QStringLiteral("未") : v == u"1" ? QStringLiteral("済") : QString();
            break;
        }
        m_grid->Set_CellText(r, m_col.value(c.item), shown);
    }
    if (m_zuijiFlg == 0 && m_col.contains(kCollectItem))
        m_grid->Set_CellText(r, m_col.value(kCollectItem),
            EditDate(TD080Proc::CalcKaisyuYoteiDay(
                m_knsk.cSkyDay, row->s[12], row->s[13], row->s[14], row->s[15])));
}

void TD080WndFrm::TGrid_VScroll(QObject *, long OldTop, long NewTop)
{
    if (OldTop == NewTop || !m_vcsr || !m_ready)
        return;
    SetReView(int(NewTop));
}

void TD080WndFrm::toggleMark(int row)
{
    if (row < 0 || row >= m_rowCnt || !m_grid)
        return;
    m_proc->SetSelMark(row, m_proc->GetSelMark(row) == 1 ? 0 : 1);
    if (m_col.contains(kCheckItem))
        m_grid->Set_CellText(row, m_col.value(kCheckItem), QString::number(m_proc->GetSelMark(row)));
    Mask();
}

void TD080WndFrm::TGrid_BmpDown(QObject *, long Row, long, long Col)
{
    if (m_bmpLock || !m_kensaku || !m_vcsr || !m_ready || !m_grid || Col != m_col.value(kCheckItem, -1))
        return;
    // The grid has turned the picture already: its index is the mark.
    m_proc->SetSelMark(int(Row), m_grid->Get_CellText(Row, Col).trimmed() == u"1" ? 1 : 0);
    Mask();
}

void TD080WndFrm::ClearDetail(const StD080KnskJkn &k)
{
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
    Top();
    SetHeader();
    if (m_grid) {
        m_grid->ClearContents();
        m_grid->SetIntegerProp(23, 1);
        m_grid->SetIntegerProp(22, 1);
    }
    InitFooter();
    SetStatus();
    Focus();
    Mask();
}

// A new list from the dialog's run: its conditions, work table and rows.
void TD080WndFrm::LoadFromDialog(const StD080KnskJkn &k, const QString &table, int rows)
{
    closeCursor();
    dropWorkTable();
    m_knsk = k;
    m_tmpTblNm = table;
    m_rowCnt = rows;
    m_kensaku = true;
    QString e;
    if (!m_proc->ReadSelMarks(m_tmpTblNm, m_rowCnt, e, TD080Proc::IsCutoff(k))) {
        PutErrorMessage(e);
        return;
    }
    const int layout = TD080Proc::IsCutoff(k) ? 0 : 1;
    if (layout != m_zuijiFlg) {
        ChangeState(layout);
        return;
    }
    Top();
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
    m_rowCnt = c->GetCount();
    if (keepMarks) {
        if (!m_proc->ReadSelMarks(m_tmpTblNm, m_rowCnt, e, m_zuijiFlg == 0))
            PutErrorMessage(e);
    } else {
        m_proc->InitSelMarks(m_rowCnt, 0);
    }
    Top();
    SetStatus();
    SetDetail();
    SetFooter();
    Mask();
    Focus();
}

QString TD080WndFrm::ListText(int row, int item) const
{
    if (!m_grid || !m_col.contains(item))
        return QString();
    return m_grid->Get_CellText(row, m_col.value(item));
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

QString TD080WndFrm::StatusText(int item) const
{
    QString t;
    if (m_gen)
        m_gen->GetText(5, 0, item, 0, 0, t);
    return t;
}

// ---------------------------------------------------------------------------
// Keys and commands

bool TD080WndFrm::dispatchKey(int key)
{
    if (key == Qt::Key_F1) {
        THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/D/D080.htm"));
        return true;
    }
    static const struct {
        int key;
        void (TD080WndFrm::*run)();
    } kKeys[] = { { Qt::Key_F2, &TD080WndFrm::F2_Proc }, { Qt::Key_F3, &TD080WndFrm::F3_Proc },
        { Qt::Key_F4, &TD080WndFrm::F4_Proc }, { Qt::Key_F6, &TD080WndFrm::F6_Proc },
        { Qt::Key_F7, &TD080WndFrm::F7_Proc }, { Qt::Key_F9, &TD080WndFrm::F9_Proc },
        { Qt::Key_F12, &TD080WndFrm::F12_Proc } };
    for (const auto &k : kKeys)
        if (k.key == key) {
            (this->*k.run)();
            return true;
        }
    return false;
}

void TD080WndFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return;
    if (key == Qt::Key_Escape) {
        ESC_Proc();
        key = 0;
        return;
    }
    if (key == Qt::Key_Space && m_grid && m_grid->hasFocus()) {
        toggleMark(int(m_grid->GetIntegerProp(19)));
        key = 0;
        return;
    }
    if (dispatchKey(key))
        key = 0;
}

void TD080WndFrm::FunctionBar_KeyDown(QObject *, long Key, long Shift)
{
    if (Shift == 0)
        dispatchKey(int(Key));
}

// F2 checks every row, F3 clears every mark.
void TD080WndFrm::setAllMarks(int mark, int button)
{
    if (!m_bar || m_bar->Get_Mask(button))
        return;
    m_proc->SetAllSelMarks(mark);
    SetReView(m_grid ? int(m_grid->GetIntegerProp(18)) : 0);
    Mask();
    Focus();
}

void TD080WndFrm::F2_Proc()
{
    setAllMarks(1, 1);
}

void TD080WndFrm::F3_Proc()
{
    setAllMarks(0, 2);
}

void TD080WndFrm::F4_Proc()
{
    if (!m_bar || m_bar->Get_Mask(3) || m_zuijiFlg == 1 || !m_proc->IsAnySelected())
        return;
    if (TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("D080N_SEIKYU_DELETE")) != 6)
        return;
    std::unique_ptr<TD080Progress> p(MakeProgress(this));
    QString e;
    const bool ok = m_proc->DeleteShm(m_tmpTblNm, e, p.get());
    p.reset();
    if (!ok)
        PutErrorMessage(e);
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
    if (m_dialog || !m_proc)
        return;
    auto *dlg = new TD081DlgFrm(this);
    m_dialog = dlg;
    dlg->SetKnskJkn(m_knsk);
    const int result = ShowModalForm(dlg);
    m_dialog = nullptr;
    if (result == mrOk) {
        StD080KnskJkn k;
        QString table;
        int rows = 0;
        dlg->GetKnskJkn(k, table, rows);
        delete dlg;
        LoadFromDialog(k, table, rows);
    } else {
        delete dlg;
    }
    Mask();
}

void TD080WndFrm::F12_Proc()
{
    win::PostCall(this, [this] { close(); });
}

void TD080WndFrm::ESC_Proc()
{
    funcwnd::PostRestoreFront(this);
}

void TD080WndFrm::Form_Close(QObject *, TCloseAction &Action)
{
    funcwnd::SendSavePlacement(this);
    closeCursor();
    dropWorkTable();
    Action = caFree;
    funcwnd::PostFunctionClosed(this);
    funcwnd::CloseFrame(this);
}

QWidget *NewD080Window()
{
    return new TD080WndFrm(nullptr);
}
