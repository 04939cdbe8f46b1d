#include "daily/SlipWnd.h"

#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "framework/NumEdit.h"
#include "framework/ZelCommon.h"
#include "framework/ZelControls.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA00DlgFrm.h"
#include "platform/dialogs/TYA70DlgFrm.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgCatalogue.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/ScreenColor.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/text/CConv.h"
#include "platform/win/WinMessages.h"
#include "tools/FuncWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLocale>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace
{

bool isNavKey(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter
        || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isDateItem(int item)
{
    return item == 20002 || item == 2005 || item == 2008 || item == 20010;
}

// Two numbers of a cell are the same; an empty text is zero, as the grid
// shows a zero as an empty cell.
bool sameNumber(const QString &a, const QString &b)
{
    auto plain = [](const QString &t) {
        const QString p = QString(t).remove(QLatin1Char(',')).trimmed();
        return p.isEmpty() ? QStringLiteral("0") : p;
    };
    _CDecimal x, y;
    const bool okA = slipmath::parse(plain(a), &x);
    const bool okB = slipmath::parse(plain(b), &y);
    if (!okA || !okB)
        return a.trimmed() == b.trimmed();
    return x == y;
}

} // namespace

TSlipWnd::TSlipWnd(QWidget *owner)
    : TZelFormCore(owner)
{
}

TSlipWnd::~TSlipWnd()
{
    delete m_ref;
}

HWND TSlipWnd::Handle() const
{
    return funcwnd::HandleOf(const_cast<TSlipWnd *>(this));
}

TTGrid *TSlipWnd::GetGridPtr() const
{
    if (!m_gen)
        return nullptr;
    QWidget *w = nullptr;
    long col = -1;
    if (m_gen->GetCtrlObject(1, 0, ItemLineKind(), 0, w, col) != 0)
        return nullptr;
    return qobject_cast<TTGrid *>(w);
}

TFunctionBar *TSlipWnd::Bar() const
{
    return m_gen ? m_gen->GetFunctionBarObject() : nullptr;
}

QString TSlipWnd::HeadText(int item) const
{
    QString t;
    if (m_gen)
        (void)m_gen->GetText(0, 0, item, 1, -1, t);
    return t;
}

void TSlipWnd::SetHeadText(int item, const QString &text)
{
    if (m_gen)
        (void)m_gen->SetText(0, 0, item, 1, -1, text);
}

QString TSlipWnd::CellText(int item, int row) const
{
    QString t;
    if (m_gen)
        (void)m_gen->GetText(1, 0, item, 1, row, t);
    return t;
}

void TSlipWnd::SetCellText(int item, int row, const QString &text)
{
    if (!m_gen)
        return;
    // A number or list cell shows a zero as empty, as it stood while the line
    // was typed: a slip read back holds 0 where nothing was entered (no list
    // has an entry of code 0).
    QWidget *w = nullptr;
    long col = -1;
    _CDecimal v;
    if (!text.isEmpty() && m_gen->GetCtrlObject(1, 0, item, 1, w, col) == 0
        && (qobject_cast<TNumEdit *>(w) || qobject_cast<QComboBox *>(w))
        && slipmath::parse(QString(text).remove(QLatin1Char(',')).trimmed(), &v) && v.isZero()) {
        (void)m_gen->SetText(1, 0, item, 1, row, QString());
        return;
    }
    (void)m_gen->SetText(1, 0, item, 1, row, text);
}

int TSlipWnd::LineKind(int row) const
{
    const QString v = m_proc->GetData(ItemLineKind(), 1, row);
    if (v.trimmed().isEmpty())
        return 0;
    return m_proc->GetSgyCd(ItemLineKind(), v);
}

bool TSlipWnd::AskGoOn(const QString &code, const QStringList &params)
{
    const int a = m_msg->DispMsg(Handle(), code, params);
    SetFunctionBarState();
    return a == 6 || a == 1;
}

bool TSlipWnd::DispErr(const QString &errText)
{
    m_refBusy = true;
    const bool goOn = m_mm->DispErrMsg(errText, &iErrRow, &iErrItem, ErrParams(errText));
    m_refBusy = false;
    if (goOn && errText.contains(QLatin1String("Z303W_CHANGE_SEIKYUJYOUTAI")))
        m_mm->StopErr(QStringLiteral("Z303W_CHANGE_SEIKYUJYOUTAI"));
    SetFunctionBarState();
    return goOn;
}

// ---------------------------------------------------------------------------
// Lifecycle

void TSlipWnd::FormShow()
{
    TZelFormCore::FormShow();
    Form_Show();
}

void TSlipWnd::resizeEvent(QResizeEvent *event)
{
    TZelFormCore::resizeEvent(event);
    if (m_gen)
        m_gen->ResizeFdkview();
}

void TSlipWnd::Form_Show()
{
    if (m_shown || m_closed)
        return;
    m_shown = true;
    m_msg = TMsgMgr::Instance();
    m_msg->SetDefaultCaption();
    m_mm = std::make_unique<TMMHelper>();
    m_mm->InitErr(Handle(), {}, this);
    m_wait = std::make_unique<TWaitMgr>();
    (void)m_wait->Initiate(win::MainForm());
    (void)m_wait->StartScale(
        this, QStringLiteral("0"), QStringLiteral("処理の準備中です。しばらくお待ちください....."), 0);

    auto fail = [this](bool withMessage) {
        m_wait->EndScale(1);
        if (withMessage)
            m_msg->DispMsg(Handle(), QStringLiteral("0000E_OUTOFMEMORY"));
        iSuppress = 1;
        funcwnd::PostClose(this);
    };
    m_proc = CreateProc();
    m_wait->DispScale(25);
    if (!m_proc)
        return fail(true);
    if (m_wait->CheckAbort() == 1)
        return fail(false);
    m_gen = std::make_unique<TSurfaceGenerator>();
    m_wait->DispScale(50);

    QString err;
    if (!m_proc->ReadKinouStt(err) && !DispErr(err))
        return fail(false);
    QString layout;
    m_proc->GetKinouStt(4035, layout);
    bool ok = false;
    const int value = layout.trimmed().toInt(&ok);
    iLayout = ok && value > 0 ? value - 1 : 0;
    if (m_gen->CreateDisplay(ScreenCode(), iLayout, 1, this, false) != 0) {
        // A layout the screen does not have falls back to the first.
        iLayout = 0;
        if (m_gen->CreateDisplay(ScreenCode(), 0, 1, this, false) != 0)
            return fail(true);
    }
    fitFrame();
    SetTitle();
    SetSymbolColor();
    if (m_wait->CheckAbort() == 1)
        return fail(false);
    FillTaxCombo();
    if (!InitCondition())
        return fail(false);
    if (CheckArgMgr() < 0)
        return fail(false);
    iNewDnpy = 1;
    iModified = 0;
    iLineModified = 0;
    iLineInError = -1;
    if (!ReadDnpy(lEDPNo))
        return fail(false);
    m_wait->DispScale(75);
    if (m_wait->CheckAbort() == 1)
        return fail(false);
    if (lEDPNo > 0)
        KeepKeyOf(lEDPNo);
    DisplayAll();
    m_caption = windowTitle();
    AfterShow();
    m_wait->DispScale(100);
    m_wait->EndScale(1);
    SetFunctionBarState();
}

// The size the screen needs to show every control and column, within the
// main window's area (or the screen) that the window opens in.
void TSlipWnd::fitFrame()
{
    const QSize decoration = funcwnd::FrameSize(this) - size();
    QSize frame = m_gen->WholeSize() + decoration;
    QSize limit;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        limit = sub->mdiArea()->viewport()->size();
    else if (const QScreen *s = screen())
        limit = s->availableGeometry().size();
    if (limit.isValid())
        frame = frame.boundedTo(limit);
    funcwnd::SetFrameSize(this, frame.width(), frame.height());
}

// Key 1 the EDP number of the slip to show, key 2 of an estimate and key 3
// of an order to take in; a key that is empty or not above 0 is none. The
// block is taken once. A block for this window without keys opens a new
// slip (it used to close the window without a word).
int TSlipWnd::CheckArgMgr()
{
    TArgMgr args;
    StARGINFO info;
    if (args.GetArgInfo(info) != 1)
        return -1;
    if (info.Code().left(4) != ScreenCode().left(4))
        return 0;
    StARGINFO none;
    if (!args.SetArgInfo(none))
        qCWarning(lcDaily) << "arguments of the call not cleared";
    const auto number = [&info](int key) {
        const long n = info.Key(key).trimmed().toLong();
        return n > 0 ? n : -1L;
    };
    const long edp = number(0);
    lPassedMtsmr = number(1);
    lPassedJyutyu = number(2);
    if (edp > 0) {
        if (!m_proc->ExistDnpy(edp)) {
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_NOT_FOUND_SPECIFY_DATA"));
            return -1;
        }
        lEDPNo = edp;
    }
    return 1;
}

void TSlipWnd::SetTitle()
{
    if (!m_gen)
        return;
    QString name, work, message;
    if (TDBCommon *c = TDBCommon::Instance())
        (void)c->ChkKoteiKbn(1576, QString::number(iLayout + 1), work, name, message);
    if (name.isEmpty())
        return;
    m_gen->Set_TitleText(windowTitle() + QStringLiteral("（") + name + QStringLiteral("）"));
}

// The grid's own background takes the colour; cells with a background of
// their own keep it (a disabled cell stays grey, so the masks stay visible).
void TSlipWnd::SetSymbolColor()
{
    TTGrid *g = GetGridPtr();
    const int colour = TEnvMgr::Instance()->GetSymbolColor(ScreenCode());
    if (!g || colour == -1)
        return;
    QPalette pal = g->palette();
    pal.setColor(QPalette::Base, FromTColor(quint32(colour)));
    pal.setColor(QPalette::AlternateBase, FromTColor(quint32(colour)));
    g->setPalette(pal);
}

void TSlipWnd::GetAllCtrlPtrs()
{
    // The generator answers every address from its own index; nothing to keep.
}

void TSlipWnd::FirstFocus()
{
    if (!m_gen)
        return;
    auto enabled = [this](int item) { return m_gen->IsInput(0, 0, item, 1, -1) == 1; };
    int item = 0;
    if (m_proc->GetData(ItemNumber(), 0, 0).trimmed().isEmpty() && enabled(ItemNumber()))
        item = ItemNumber();
    else if (!iSkipDate && enabled(ItemDate()) && m_proc->GetData(ItemDate(), 0, 0).trimmed().toLong() == 0)
        item = ItemDate();
    if (item == 0) {
        iSkipDate = 0;
        for (int i : { ItemCustomer(), 1042, 1062, 1063, ItemDate() }) {
            if (enabled(i)) {
                item = i;
                break;
            }
        }
    }
    if (item == 0)
        return;
    iFocusInHead = 1;
    iFocusItem = item;
    m_gen->SetFocus(0, 0, item, 1, -1);
}

void TSlipWnd::ChangeState()
{
    PostMessage(Handle(), WM_FORM_CHANGESTATE, 0, 0);
}

void TSlipWnd::Form_ChangeState()
{
    m_layoutChanging = true;
    if (!m_gen || m_gen->ChangeState(iLayout) != 0)
        return;
    SetSymbolColor();
    GetAllCtrlPtrs();
    FillTaxCombo();
    DisplayAll();
    FirstFocus();
    m_layoutChanging = false;
}

void TSlipWnd::Form_Close(QObject *, TCloseAction &Action)
{
    if (m_closed) {
        Action = caFree;
        return;
    }
    if (iModified && m_proc) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_END"), { SlipName() });
        SetFunctionBarState();
        if (a == 1 || a == 6) {
            if (!HozonDnpy()) {
                Action = caNone;
                return;
            }
        } else if (a == 2) {
            Action = caNone;
            return;
        }
        iModified = 0;
    }
    m_closed = true;
    iSuppress = 1;
    funcwnd::SendSavePlacement(this);
    if (m_mm)
        m_mm->TermErr();
    if (m_wait)
        m_wait->Terminate();
    delete m_ref;
    m_gen.reset();
    m_proc.reset();
    Action = caFree;
    funcwnd::PostFunctionClosed(this);
    funcwnd::CloseFrame(this);
}

void TSlipWnd::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_FORM_CHANGESTATE:
        Form_ChangeState();
        return;
    case WM_CAL_GETERRFOCUS:
        if (m_retry > 0) {
            --m_retry;
            PostMessage(Handle(), WM_CAL_GETERRFOCUS, 0, 0);
            return;
        }
        iSuppress = 0;
        if (iErrItem != -1 || iErrRow != -1)
            ErrFocus();
        return;
    default:
        TZelFormCore::Dispatch(Message);
    }
}

// ---------------------------------------------------------------------------
// Masks and function bar

QList<TSlipWnd::KeyEntry> TSlipWnd::KeyTable() const
{
    // clang-format off
    return {
        { Qt::Key_F1,  false, 0,  &TSlipWnd::F1_Proc },   // help
        { Qt::Key_F2,  false, 1,  &TSlipWnd::F2_Proc },   // save
        { Qt::Key_F3,  false, 2,  &TSlipWnd::F3_Proc },   // leave search mode
        { Qt::Key_F4,  false, 3,  &TSlipWnd::F4_Proc },   // delete or cancel
        { Qt::Key_F5,  false, 4,  &TSlipWnd::F5_Proc },   // master of the field
        { Qt::Key_F6,  false, 5,  nullptr },              // presets
        { Qt::Key_F7,  false, 6,  nullptr },              // search
        { Qt::Key_F8,  false, 7,  nullptr },              // print
        { Qt::Key_F9,  false, 8,  &TSlipWnd::F9_Proc },   // information
        { Qt::Key_F11, false, 10, nullptr },              // deposit
        { Qt::Key_F12, false, 11, &TSlipWnd::F12_Proc },  // close
        { Qt::Key_F2,  true,  13, nullptr },              // code change
        { Qt::Key_F3,  true,  14, &TSlipWnd::F3S_Proc },  // insert line
        { Qt::Key_F4,  true,  15, &TSlipWnd::F4S_Proc },  // delete line
        { Qt::Key_F5,  true,  16, &TSlipWnd::F5S_Proc },  // redisplay
        { Qt::Key_F6,  true,  17, &TSlipWnd::F6S_Proc },  // copy line
        { Qt::Key_F7,  true,  18, &TSlipWnd::F7S_Proc },  // paste line
        { Qt::Key_F8,  true,  19, nullptr },              // calculator
        { Qt::Key_F9,  true,  20, &TSlipWnd::F9S_Proc },  // ledger
        { Qt::Key_F11, true,  22, nullptr },              // function settings
    };
    // clang-format on
}

bool TSlipWnd::RunKey(int key, bool shift)
{
    for (const KeyEntry &e : KeyTable()) {
        if (e.key != key || e.shift != shift)
            continue;
        TFunctionBar *bar = Bar();
        if (!e.proc || !bar || bar->Get_Mask(e.position))
            return true;
        (this->*e.proc)();
        return true;
    }
    return false;
}

void TSlipWnd::RunKeySettled(int key, bool shift)
{
    RunKey(key, shift);
    if (m_closed)
        return;
    Mask();
    if (key != Qt::Key_F1)
        ReturnFocus();
}

bool TSlipWnd::IsMasked(int position) const
{
    for (const KeyEntry &e : KeyTable()) {
        if (e.position == position)
            return e.proc == nullptr;
    }
    return true;
}

void TSlipWnd::SetFunctionBar()
{
    // Captions come from the screen; the menus of the bar are the next steps'.
}

void TSlipWnd::SetFunctionBarState()
{
    TFunctionBar *bar = Bar();
    if (!bar)
        return;
    const long shift = (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? 1 : 0;
    if (bar->GetIntegerProp(14) != shift)
        bar->SetIntegerProp(14, shift);
}

void TSlipWnd::Mask()
{
    TFunctionBar *bar = Bar();
    if (!bar || !m_proc)
        return;
    for (int pos = 0; pos < TFunctionBar::kPositions; ++pos) {
        bar->Set_Mask(pos, IsMasked(pos));
        if (QMenu *menu = bar->FuncBarMenu(pos)) {
            for (QAction *a : menu->actions())
                bar->EnableFuncBarMenu(pos, a->data().toLongLong(), IsCommandMasked(a->data().toLongLong()));
        }
    }
    MaskHead();
}

bool TSlipWnd::GetEnable(int, int, int) const
{
    return true;
}

QList<int> TSlipWnd::KubunColumns() const
{
    return {};
}

void TSlipWnd::ChangeKubun(int row, int kind)
{
    if (kind == -1 || !m_gen)
        return;
    if (kind == 0)
        kind = LineKind(row);
    LoadLineFacts(row);
    for (int item : KubunColumns())
        (void)m_gen->SetEnabled(1, 0, item, 1, GetEnable(kind, item, row), row);
}

void TSlipWnd::ReturnFocus()
{
    if (!m_gen)
        return;
    if (iErrItem != -1 || iErrRow != -1) {
        iSuppress = 1;
        m_retry = 3;
        PostMessage(Handle(), WM_CAL_GETERRFOCUS, 0, 0);
        return;
    }
    if (iFocusInHead) {
        if (iFocusItem != 0 && m_gen->SetFocus(0, 0, iFocusItem, 1, -1) == 0)
            return;
        FirstFocus();
        return;
    }
    if (iEditItem != 0 && m_gen->SetFocus(1, 0, iEditItem, 1, iEditRow) == 0)
        return;
    FirstFocus();
}

// ---------------------------------------------------------------------------
// Display

void TSlipWnd::DisplayAll()
{
    iReading = 1;
    TTGrid *grid = GetGridPtr();
    if (grid) {
        iCurRow = 0;
        grid->SetIntegerProp(18, 0);
        grid->SetIntegerProp(19, 0);
    }
    DisplayHead();
    DisplayFoot();
    DisplayDetail();
    SetStatus();
    DisplayKensuu();
    Mask();
    SetFunctionBar();
    if (grid) {
        iEditItem = 0;
        iEditCol = 0;
        iEditRow = 0;
        iFocusItem = 0;
        grid->SetIntegerProp(20, 0);
        FirstFocus();
    }
    iReading = 0;
}

void TSlipWnd::DisplayHeadItem(int pos)
{
    const long code = m_proc->GetHeadKmkCd(pos);
    if (code <= 0 || !m_gen)
        return;
    QWidget *w = nullptr;
    long col = -1;
    if (m_gen->GetCtrlObject(0, 0, code, 1, w, col) != 0 || !w)
        return;
    const QString text = m_proc->GetHeadData(pos);
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        const int v = text.trimmed().toInt();
        if (check->isTristate() || code == m_proc->kind().items.akaden) {
            if (v == 0 || v == 1)
                (void)m_gen->SetText(0, 0, code, 1, -1, QStringLiteral("0"));
            else if (v == 2)
                (void)m_gen->SetText(0, 0, code, 1, -1, QStringLiteral("1"));
            else if (v == 3)
                (void)m_gen->SetText(0, 0, code, 1, -1, QStringLiteral("2"));
        } else {
            (void)m_gen->SetText(0, 0, code, 1, -1, v != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        }
        return;
    }
    if (qobject_cast<QComboBox *>(w)) {
        if (code == 1012)
            return; // the tax-rate combo follows the tax table (SetCurSelZeiritu)
        (void)m_gen->SetValue(0, 0, code, 1, -1, qint64(text.trimmed().toLongLong()) * 10000);
        return;
    }
    (void)m_gen->SetText(0, 0, code, 1, -1, text);
}

void TSlipWnd::DisplayHead()
{
    if (!m_proc)
        return;
    // The slip-kind box offers its grey state only to a slip of kind 3, so
    // that a click on a normal slip ticks it instead of greying it.
    const long kindItem = m_proc->kind().items.akaden;
    QWidget *kindBox = nullptr;
    long col = -1;
    if (kindItem > 0 && m_gen && m_gen->GetCtrlObject(0, 0, kindItem, 1, kindBox, col) == 0) {
        if (auto *check = qobject_cast<QCheckBox *>(kindBox))
            check->setTristate(m_proc->GetData(kindItem, 0, 0).trimmed().toInt() == 3);
    }
    for (int pos = 0; pos < m_proc->headCount(); ++pos)
        DisplayHeadItem(pos);
    SetCurSelZeiritu();
    showSlipKind();
}

// A red slip shows its lines and totals in red.
void TSlipWnd::showSlipKind()
{
    if (!m_gen)
        return;
    const int akaden = m_proc->kind().items.akaden;
    const bool red = akaden > 0 && m_proc->GetData(akaden, 0, 0).trimmed().toInt() == 2;
    // The detail grid and the footer grid (found by its slip total).
    const std::pair<int, int> grids[] = { { 1, ItemLineKind() }, { 3, 2022 } };
    for (const auto &[area, item] : grids) {
        QWidget *w = nullptr;
        long col = -1;
        if (m_gen->GetCtrlObject(area, 0, item, 0, w, col) != 0)
            continue;
        auto *grid = qobject_cast<TTGrid *>(w);
        if (!grid)
            continue;
        QPalette pal = grid->palette();
        pal.setColor(
            QPalette::Text, red ? FromTColor(255) : QApplication::palette(grid).color(QPalette::Text));
        grid->setPalette(pal);
    }
}

int TSlipWnd::GetMesaiGyouSuu() const
{
    for (int row = m_proc->maxLines() - 1; row >= 0; --row) {
        if (!m_proc->GetData(ItemLineKind(), 1, row).trimmed().isEmpty())
            return row + 1;
    }
    return 0;
}

void TSlipWnd::ClearRow(int row)
{
    if (TTGrid *g = GetGridPtr())
        g->ReleaseCells(row);
}

void TSlipWnd::DisplayDetail()
{
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return;
    iCurRow = int(grid->GetIntegerProp(19));
    // The texts of every row, shown or not: a row beyond the lines would
    // otherwise keep a line of the slip shown before and hand it back when
    // offered for input. Cell colours and styles stay.
    for (int r = 0; r < grid->rowCount(); ++r)
        ClearRow(r);
    const int n = GetMesaiGyouSuu();
    int painted = 0;
    int row = 0;
    for (; row < m_proc->maxLines() && painted < n; ++row) {
        const QString k = m_proc->GetData(ItemLineKind(), 1, row).trimmed();
        if (!k.isEmpty() && k != QLatin1String("0"))
            DisplayDetailLine(row);
        ++painted;
    }
    if (row < m_proc->maxLines())
        ChangeKubun(row, 0);
    const int offered = qMin(n + 1, m_proc->maxLines());
    if (grid->GetIntegerProp(22) != offered)
        grid->SetIntegerProp(22, offered);
}

void TSlipWnd::DisplayDetailLine(int row)
{
    ClearRow(row);
    ChangeKubun(row, 0);
    const int kind = LineKind(row);
    if (kind <= 0)
        return;
    const int taxKb = m_proc->GetSgyCd(1129, m_proc->GetData(1129, 1, row));
    for (int pos = 0; pos < m_proc->lineItems(); ++pos)
        PaintLineItem(row, pos, kind, taxKb);
}

void TSlipWnd::PaintLineItem(int row, int pos, int kind, int)
{
    const long code = m_proc->GetMeisaiKmkCd(pos);
    if (code <= 0 || !GetEnable(kind, int(code), row))
        return;
    const QString text = m_proc->GetMeisaiData(row, pos);
    if (!text.isEmpty())
        SetCellText(int(code), row, text);
}

void TSlipWnd::DisplayKensuu()
{
    if (!m_gen)
        return;
    QString caption;
    (void)m_gen->GetText(5, 0, 1085, 0, 0, caption);
    (void)m_gen->SetText(5, 0, 1085, 1, 0,
        QStringLiteral("件数：") + QLocale(QLocale::English).toString(qlonglong(lDnpyCount)));
}

void TSlipWnd::DisplayChanged()
{
    QSet<int> rows;
    bool head = false;
    for (int slot : m_proc->ChangedSlots()) {
        if (slot < m_proc->headCount()) {
            DisplayHeadItem(slot);
            head = true;
        } else {
            rows.insert((slot - m_proc->headCount()) / m_proc->lineItems());
        }
    }
    if (head) {
        SetCurSelZeiritu();
        showSlipKind();
    }
    for (int row : rows)
        DisplayDetailLine(row);
    if (TTGrid *grid = GetGridPtr()) {
        const int offered = qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines());
        if (grid->GetIntegerProp(22) < offered)
            grid->SetIntegerProp(22, offered);
    }
    DisplayFoot();
}

// ---------------------------------------------------------------------------
// Reading and moving

int TSlipWnd::ReadDnpy(long edp)
{
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return 0;
    iReading = 1;
    QString err;
    if (!m_proc->ReadDnpy(edp, err)) {
        m_msg->DispMsg(Handle(), err);
        SetFunctionBarState();
        iReading = 0;
        return 0;
    }
    if (edp < 0) {
        iNewDnpy = 1;
        grid->SetIntegerProp(22, 1);
        if (m_proc->kind().items.akaden > 0) {
            m_proc->SetData(m_proc->kind().items.akaden, 0, 0, QStringLiteral("1"));
            if (m_proc->SetField(m_proc->kind().items.akaden, 0, err, 0, 0, QString(), 1) != 0
                && !DispErr(err)) {
                iReading = 0;
                return 0;
            }
        }
    } else {
        iNewDnpy = 0;
        grid->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
        sKeyNo = m_proc->GetData(ItemNumber(), 0, 0);
        lKeyDate = m_proc->GetData(ItemDate(), 0, 0).trimmed().toLong();
    }
    m_mm->ClrErr();
    iEditItem = iEditRow = iEditCol = 0;
    iFocusItem = 0;
    iReading = 0;
    return 1;
}

int TSlipWnd::InitCondition()
{
    QString err;
    long count = 0;
    if (!m_proc->GetDnpyCount(count, short(iSearchMode), err)) {
        m_msg->DispMsg(Handle(), err);
        SetFunctionBarState();
        return 0;
    }
    lDnpyCount = count;
    lEDPNo = -1;
    sKeyNo.clear();
    lKeyDate = 0;
    iCurRow = 0;
    return 1;
}

void TSlipWnd::saveKey(long &edp, QString &no, long &date, int &row) const
{
    edp = lEDPNo;
    no = sKeyNo;
    date = lKeyDate;
    row = iCurRow;
}

void TSlipWnd::restoreKey(long edp, const QString &no, long date, int row)
{
    lEDPNo = edp;
    sKeyNo = no;
    lKeyDate = date;
    iCurRow = row;
}

void TSlipWnd::afterMove()
{
    DisplayAll();
    iModified = 0;
    iLineModified = 0;
    iLineInError = -1;
    iClipFilled = 0;
}

// Reads the slip of the key the logic object's move gives; on any failure
// the key is put back (the shown data stay). edp, when not 0, is set first.
int TSlipWnd::moveByKey(short (TSlipProc::*move)(long &, QString &, QString &, long &), long edp)
{
    long e, d;
    QString n;
    int r;
    saveKey(e, n, d, r);
    if (edp != 0)
        lEDPNo = edp;
    m_wait->CreateCursor(1, 0);
    QString err;
    const bool ok = (m_proc.get()->*move)(lEDPNo, sKeyNo, err, lKeyDate) && ReadDnpy(lEDPNo);
    m_wait->DestroyCursor();
    if (!ok) {
        if (!err.isEmpty())
            m_msg->DispMsg(Handle(), err);
        restoreKey(e, n, d, r);
        return 0;
    }
    return 1;
}

// A new slip, after the question about unsaved changes.
int TSlipWnd::moveToNew()
{
    if (iModified && !AskGoOn(QStringLiteral("1000N_INPUT_CANSEL_DENPYO"))) {
        FirstFocus();
        return 0;
    }
    long e, d;
    QString n;
    int r;
    saveKey(e, n, d, r);
    restoreKey(-1, QString(), 0, 0);
    if (!ReadDnpy(-1)) {
        restoreKey(e, n, d, r);
        return 0;
    }
    afterMove();
    return 1;
}

// The question before another slip replaces unsaved changes.
bool TSlipWnd::askShowAnother(const QString &number)
{
    if (!iModified
        || AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
            { QStringLiteral("\n伝票番号：%1").arg(number.trimmed()) }))
        return true;
    FirstFocus();
    return false;
}

int TSlipWnd::MoveNew()
{
    if (iSearchMode) {
        FirstFocus();
        return 0;
    }
    return moveToNew();
}

int TSlipWnd::MovePrev()
{
    QString prevNo;
    if (!m_proc->GetPrevKey(lEDPNo, sKeyNo, prevNo, lKeyDate)) {
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_FIRST"));
        SetFunctionBarState();
        return 0;
    }
    if (!askShowAnother(prevNo) || !moveByKey(&TSlipProc::MovePrevKey))
        return 0;
    afterMove();
    return 1;
}

int TSlipWnd::MoveNext()
{
    QString nextNo;
    if (!m_proc->GetNextKey(lEDPNo, sKeyNo, nextNo, lKeyDate)) {
        if (iSearchMode) {
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_LAST"));
            SetFunctionBarState();
            return 0;
        }
        return moveToNew();
    }
    if (!askShowAnother(nextNo) || !moveByKey(&TSlipProc::MoveNextKey))
        return 0;
    afterMove();
    return 1;
}

int TSlipWnd::MoveLast()
{
    if (!moveByKey(&TSlipProc::MoveLastKey))
        return 0;
    iNewDnpy = lEDPNo == -1 ? 1 : 0;
    afterMove();
    return 1;
}

void TSlipWnd::KeepKeyOf(long edp)
{
    long e = edp, d = 0;
    QString n, er;
    if (m_proc->MovePosKey(e, n, er, d)) {
        sKeyNo = n;
        lKeyDate = d;
    }
}

int TSlipWnd::MovePos(long edp)
{
    if (!moveByKey(&TSlipProc::MovePosKey, edp))
        return 0;
    iNewDnpy = 0;
    afterMove();
    return 1;
}

short TSlipWnd::ChangeDenNo(const QString &text, long &edp)
{
    if (text.trimmed().isEmpty())
        return 3;
    const QString upper = text.toUpper();
    StCMP cmp;
    if (!TCmpMgr::Instance()->ReLoad() || TCmpMgr::Instance()->GetCmpData(cmp) != 0)
        qCWarning(lcDaily) << "own-company data not read";
    long count = 0;
    long found = -1;
    if (m_proc->SearchDenNo(text, count, found)) {
        if (cmp.iDnpyNoSaiShyKb == 1) {
            TYA70DlgFrm dlg(this);
            dlg.SetParameters(text.trimmed());
            if (RunModal(&dlg) != 1)
                return 4;
            if (dlg.GetType() == 0)
                return 1;
        }
        if (iModified
            && !AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
                { QStringLiteral("\n伝票番号：%1").arg(upper.trimmed()) }))
            return 4;
        if (count == 1) {
            edp = found;
            return 2;
        }
        return 5;
    }
    if (iNewDnpy && !iModified)
        return 3;
    if (!AskGoOn(QStringLiteral("1000N_CONFIRM_COPY_NEW_DATA")))
        return 4;
    return 3;
}

// ---------------------------------------------------------------------------
// Saving and deleting

int TSlipWnd::HozonDnpy()
{
    m_wait->CreateCursor(1, 0);
    m_mm->SetIgnrSameWng(1);
    const QString keptNo = m_proc->GetData(ItemNumber(), 0, 0).trimmed();
    int result = 0;
    for (short pass : { short(1), short(0) }) {
        QString err;
        short ok;
        if (iNewDnpy) {
            ok = m_proc->HozonNew(pass, err);
        } else {
            ok = m_proc->HozonUpd(pass, err);
            if (pass == 0) {
                QString settingsErr;
                if (!m_proc->HozonKinouStt(0, settingsErr) && !settingsErr.isEmpty() && err.isEmpty())
                    err = settingsErr;
            }
        }
        m_wait->DestroyCursor();
        result = ok;
        if (!ok) {
            result = DispErr(err) ? 1 : 0;
            const QString whole = err.trimmed();
            if (whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERUSER")
                || whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERPROC")) {
                if (!ReadDnpy(lEDPNo)) {
                    m_mm->SetIgnrSameWng(0);
                    return 0;
                }
                iModified = 0;
                DisplayAll();
                result = 0;
            } else if (whole == QLatin1String("0-0-Z000E_DELETE_ANOTHERUSER")) {
                const long e = lEDPNo;
                const QString n = sKeyNo;
                const long d = lKeyDate;
                (void)ReadDnpy(-1);
                restoreKey(e, n, d, iCurRow);
                iModified = 0;
                DisplayAll();
                result = 0;
            }
            // A real pass that reported an error wrote nothing: the slip
            // stays as typed and is not taken as saved.
            if (pass == 0 && result == 1 && HasErrorEntry(err))
                result = 0;
        }
        m_wait->CreateCursor(1, 0);
        if (result == 0)
            break;
    }
    if (result == 1) {
        QString s33, s34;
        m_proc->GetKinouStt(4033, s33);
        m_proc->GetKinouStt(4034, s34);
        const QString now = m_proc->GetData(ItemNumber(), 0, 0).trimmed();
        if (s33.trimmed().toInt() != 0 && s34.trimmed().toInt() != 0 && now != keptNo) {
            const QString name = m_proc->GetKmkNm(ItemNumber());
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_GET_NUMBER_INFO"), { name, name, now });
        }
        iModified = 0;
        iLineModified = 0;
        iLineInError = -1;
    }
    m_wait->DestroyCursor();
    m_mm->SetIgnrSameWng(0);
    return result;
}

void TSlipWnd::F2_Proc()
{
    long kept = lEDPNo;
    QString s4031;
    if (iModified) {
        if (!HozonDnpy()) {
            SetFunctionBarState();
            return;
        }
        m_proc->GetKinouStt(4031, s4031);
    } else {
        if (iNewDnpy || iSearchMode)
            return;
        s4031 = QStringLiteral("0");
    }
    const long saved = m_proc->GetHeadData(0).trimmed().toLong();
    if (!iSearchMode)
        iNewDnpy = 1;
    if (!InitCondition()) {
        SetFunctionBarState();
        return;
    }
    if (!iNewDnpy)
        lEDPNo = kept;
    if (lEDPNo != -1 && !(iSearchMode ? m_proc->ReadDnpyKey(lEDPNo) : m_proc->ExistDnpy(lEDPNo))) {
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST_2"));
        QString other;
        if (!(m_proc->GetNextKey(lEDPNo, sKeyNo, other, lKeyDate) && MoveNext())
            && !(m_proc->GetPrevKey(lEDPNo, sKeyNo, other, lKeyDate) && MovePrev())) {
            if (iSearchMode) {
                m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST_ME"));
                F3_Proc();
                return;
            }
            restoreKey(-1, QString(), 0, 0);
        }
        iModified = iLineModified = 0;
        iLineInError = -1;
        iNewDnpy = lEDPNo == -1 ? 1 : 0;
    }
    if (s4031.trimmed() == QLatin1String("1") && saved > 0)
        lEDPNo = saved;
    if (!ReadDnpy(lEDPNo)) {
        SetFunctionBarState();
        return;
    }
    if (lEDPNo > 0)
        KeepKeyOf(lEDPNo);
    DisplayAll();
    iModified = iLineModified = 0;
    iLineInError = -1;
    SetFunctionBarState();
}

void TSlipWnd::F3_Proc()
{
    if (!iSearchMode) {
        SetFunctionBarState();
        return;
    }
    iSearchMode = 0;
    m_proc->SetSearchCondition(slipnav::Condition());
    if (!InitCondition())
        return;
    iNewDnpy = 1;
    iModified = iLineModified = 0;
    iLineInError = -1;
    if (ReadDnpy(-1))
        DisplayAll();
    setWindowTitle(m_caption);
    SetFunctionBarState();
}

void TSlipWnd::F4_Proc()
{
    if (!iNewDnpy) {
        if (!AskGoOn(QStringLiteral("1000N_CONFIRM_DELETE_DATA"),
                { QStringLiteral("\n伝票番号：%1").arg(m_proc->GetData(ItemNumber(), 0, 0).trimmed()) }))
            return;
    } else if (iModified) {
        if (!AskGoOn(QStringLiteral("1000N_CONFIRM_CANCEL")))
            return;
    }
    long e, d;
    QString n;
    int r;
    saveKey(e, n, d, r);
    if (iNewDnpy) {
        restoreKey(-1, QString(), 0, 0);
        if (!ReadDnpy(-1)) {
            restoreKey(e, n, d, r);
            SetFunctionBarState();
            return;
        }
        iNewDnpy = 1;
        iModified = iLineModified = 0;
        iLineInError = -1;
        DisplayAll();
        return;
    }
    m_wait->CreateCursor(1, 0);
    int result = 0;
    for (short pass : { short(1), short(0) }) {
        QString err;
        result = m_proc->DeleteDnpy(pass, err);
        if (!result) {
            m_wait->DestroyCursor();
            result = DispErr(err) ? 1 : 0;
            m_wait->CreateCursor(1, 0);
            const QString whole = err.trimmed();
            if (whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERUSER")
                || whole == QLatin1String("0-0-Z000E_CHANGE_ANOTHERPROC")) {
                m_wait->DestroyCursor();
                if (!ReadDnpy(lEDPNo))
                    return;
                iModified = 0;
                DisplayAll();
                return;
            }
            if (whole == QLatin1String("0-0-Z000E_DELETE_ANOTHERUSER"))
                result = 1;
            else if (pass == 0 && HasErrorEntry(err))
                result = 0;
        }
        if (!result)
            break;
    }
    if (!result) {
        m_wait->DestroyCursor();
        restoreKey(e, n, d, r);
        SetFunctionBarState();
        return;
    }
    if (!InitCondition()) {
        m_wait->DestroyCursor();
        restoreKey(e, n, d, r);
        return;
    }
    restoreKey(e, n, d, r);
    QString other;
    bool moved = false;
    if (m_proc->GetNextKey(lEDPNo, sKeyNo, other, lKeyDate))
        moved = MoveNext();
    else if (m_proc->GetPrevKey(lEDPNo, sKeyNo, other, lKeyDate))
        moved = MovePrev();
    if (!moved)
        restoreKey(-1, QString(), 0, 0);
    iModified = iLineModified = 0;
    iLineInError = -1;
    iNewDnpy = lEDPNo == -1 ? 1 : 0;
    if (!ReadDnpy(lEDPNo)) {
        restoreKey(-1, QString(), 0, 0);
        (void)ReadDnpy(-1);
    }
    DisplayAll();
    m_wait->DestroyCursor();
}

void TSlipWnd::F5S_Proc()
{
    if (iModified && !AskGoOn(QStringLiteral("1000N_CONFIRM_CANCEL")))
        return;
    const long kept = lEDPNo;
    if (InitCondition()) {
        if (!iNewDnpy)
            lEDPNo = kept;
        if (lEDPNo != -1 && !(iSearchMode ? m_proc->ReadDnpyKey(lEDPNo) : m_proc->ExistDnpy(lEDPNo))) {
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_SERCH_CURRENT_ADJUST"), { SlipName() });
            restoreKey(-1, QString(), 0, 0);
        }
        iNewDnpy = lEDPNo == -1 ? 1 : 0;
        if (lEDPNo > 0)
            KeepKeyOf(lEDPNo);
        if (ReadDnpy(lEDPNo)) {
            DisplayAll();
            iModified = iLineModified = 0;
            iLineInError = -1;
        }
    }
    SetFunctionBarState();
}

void TSlipWnd::F12_Proc()
{
    if (iModified) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_END"), { SlipName() });
        SetFunctionBarState();
        if (a == 1 || a == 6) {
            if (!HozonDnpy())
                return;
        } else if (a == 2) {
            return;
        }
        iModified = 0;
    }
    iSuppress = 1;
    funcwnd::PostClose(this);
}

void TSlipWnd::ESC_Proc()
{
    // The keys of an open list go to the list's own widget.
    if (QComboBox *combo = ZelDroppedCombo(QApplication::focusWidget())) {
        combo->hidePopup();
        return;
    }
    (void)funcwnd::PostRestoreFront(this);
}

// ---------------------------------------------------------------------------
// Modal dialogs and other functions

int TSlipWnd::RunModal(QDialog *dialog)
{
    return runModal(dialog, [this, dialog] { return ShowModalDialog(dialog); });
}

int TSlipWnd::RunModal(TZelForm *form)
{
    return runModal(form, [this, form] { return ShowModalForm(form); });
}

int TSlipWnd::runModal(QWidget *dialog, const std::function<int()> &show)
{
    if (!ModalRunner)
        return show();
    BeginModal();
    const int r = ModalRunner(dialog);
    EndModal();
    return r;
}

bool TSlipWnd::CallFunction(const QString &code, const QStringList &keys)
{
    StARGINFO info;
    info.SetCode(code);
    for (int i = 0; i < keys.size() && i < 10; ++i)
        info.SetKey(i, keys.at(i));
    if (!TArgMgr().SetArgInfo(info)) {
        m_msg->DispMsg(Handle(), QStringLiteral("0000E_OUTOFMEMORY"));
        return false;
    }
    if (const HWND main = funcwnd::MainWindowOf(this))
        PostMessage(main, WM_FUNCTION_CALLED, 0, static_cast<LPARAM>(Handle()));
    return true;
}

QString TSlipWnd::HelpTopic() const
{
    return QStringLiteral("::/D/%1.htm").arg(ScreenCode());
}

void TSlipWnd::F1_Proc()
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(HelpTopic());
}

void TSlipWnd::F5_Proc()
{
    QString code;
    QStringList keys;
    if (!iFocusInHead && iFocusItem == 1013) {
        code = QStringLiteral("C010");
        keys << FormatCode(m_proc->GetData(1013, 1, iEditRow), 1013);
    } else if (iFocusInHead && (iFocusItem == 1041 || iFocusItem == 1187)) {
        code = QStringLiteral("C020");
        keys << FormatCode(m_proc->GetData(iFocusItem, 0, 0), 1041);
    } else if (iFocusInHead && iFocusItem == 1062) {
        code = QStringLiteral("C060");
        keys << FormatCode(m_proc->GetData(1062, 0, 0), 1062);
    } else if (iFocusInHead && iFocusItem == 2032) {
        code = QStringLiteral("B040");
        keys << QStringLiteral("2032") << FormatCode(m_proc->GetData(2032, 0, 0), 2032);
    } else {
        return;
    }
    (void)CallFunction(code, keys);
    SetFunctionBarState();
}

void TSlipWnd::F9_Proc()
{
    auto dlg = std::make_unique<TYA00DlgFrm>(this);
    dlg->SetParameters(m_proc->GetData(ItemCustomer(), 0, 0), m_proc->GetData(1187, 0, 0), 1);
    (void)RunModal(dlg.get());
    SetFunctionBarState();
}

void TSlipWnd::F9S_Proc()
{
    (void)CallFunction(QStringLiteral("H010"), { FormatCode(m_proc->GetData(1187, 0, 0), 1041) });
    if (TFunctionBar *bar = Bar())
        bar->SetIntegerProp(14, 0);
}

// ---------------------------------------------------------------------------
// Pop-up menus

QList<TSlipWnd::PopupEntry> TSlipWnd::PopupTable(int menu) const
{
    // clang-format off
    if (menu == 0)
        return {
            { "Toroku",      "登録(&U)",     1,  0, 0 },
            { nullptr,       nullptr,        -1, 0, 0 },
            { "Gyousakujyo", "行削除(&E)",   15, 0, 0 },
            { "Sounyu",      "行挿入(&I)",   14, 0, 0 },
            { "Copy",        "行コピー(&C)", 17, 0, 0 },
            { "Paste",       "行貼付け(&V)", 18, 0, 0 },
            { nullptr,       nullptr,        -1, 0, 0 },
            { "Jyouhou",     "情報(&J)",     8,  0, 0 },
            { "Kensaku",     "検索(&S)",     6,  0, 0 },
            { "Dentaku",     "電卓(&T)",     19, 0, 0 },
            { "Insatu",      "印刷(&P)",     7,  0, 0 },
            { nullptr,       nullptr,        -1, 0, 0 },
            { "Daityo",      "台帳(&M)",     4,  0, 0 },
        };
    return {
        { "Toroku2",             "登録(&U)",         1,  0,    0 },
        { "Sakujyo",             "削除(&D)",         3,  0,    0 },
        { "Sinki",               "新規(&F)",         -1, 0,    1 },
        { nullptr,               nullptr,            -1, 0,    0 },
        { "Mae",                 "前伝票(&B)",       -1, 0,    2 },
        { "Tugi",                "次伝票(&N)",       -1, 0,    3 },
        { nullptr,               nullptr,            -1, 0,    0 },
        { "Jyouhou2",            "情報(&J)",         8,  0,    0 },
        { "Kensaku2",            "検索(&S)",         6,  0,    0 },
        { "+SubOkimari",         "おきまり(&O)",     -1, 0,    0 },
        { "Okimari",             "おきまり(&A)",     5,  1200, 0 },
        { "UriIkt",              "売上一括(&B)",     5,  1201, 0 },
        { "-",                   nullptr,            -1, 0,    0 },
        { "Dentaku2",            "電卓(&T)",         19, 0,    0 },
        { "Insatu2",             "印刷(&P)",         7,  0,    0 },
        { nullptr,               nullptr,            -1, 0,    0 },
        { "Daityo2",             "台帳(&M)",         4,  0,    0 },
        { "Motocho",             "元帳(&L)",         20, 0,    0 },
        { "Nyukin",              "入金(&H)",         10, 0,    0 },
        { nullptr,               nullptr,            -1, 0,    0 },
        { "+SubCodehenkou",      "コード変更(&A)",   13, 0,    0 },
        { "Codehenkou",          "伝票番号(&A)",     13, 1202, 0 },
        { "TokuiSakiSeikyuSaki", "得意先／請求先(&B)", 13, 1203, 0 },
        { "-",                   nullptr,            -1, 0,    0 },
        { "Kinou",               "機能(&K)",         22, 0,    0 },
        { "Saisin",              "最新表示(&R)",     16, 0,    0 },
    };
    // clang-format on
}

QMenu *TSlipWnd::BuildPopup(int menu, QWidget *parent)
{
    auto *root = new QMenu(parent);
    root->setObjectName(menu == 0 ? QStringLiteral("PopupMenu1") : QStringLiteral("PopupMenu2"));
    QMenu *current = root;
    TFunctionBar *bar = Bar();
    for (const PopupEntry &e : PopupTable(menu)) {
        if (!e.name) {
            current->addSeparator();
            continue;
        }
        if (e.name[0] == '-') {
            current = root;
            continue;
        }
        const QString caption = QString::fromUtf8(e.caption);
        if (e.name[0] == '+') {
            current = root->addMenu(caption);
            current->setObjectName(QString::fromLatin1(e.name + 1));
            if (e.position >= 0)
                current->setEnabled(!(bar && bar->Get_Mask(e.position)));
            continue;
        }
        QAction *a = current->addAction(caption);
        a->setObjectName(QString::fromLatin1(e.name));
        bool enabled = true;
        if (e.command != 0)
            enabled = !IsCommandMasked(e.command);
        else if (e.position >= 0)
            enabled = !IsMasked(e.position) && !(bar && bar->Get_Mask(e.position));
        a->setEnabled(enabled);
        const PopupEntry entry = e;
        connect(a, &QAction::triggered, this, [this, entry] { RunPopup(entry); });
    }
    return root;
}

void TSlipWnd::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_proc || !m_gen) {
        TZelFormCore::contextMenuEvent(event);
        return;
    }
    TTGrid *grid = GetGridPtr();
    QWidget *under = childAt(mapFromGlobal(event->globalPos()));
    const bool onGrid = grid && under && (under == grid || grid->isAncestorOf(under));
    Mask();
    QMenu *menu = BuildPopup(onGrid ? 0 : 1, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void TSlipWnd::RunPopup(const PopupEntry &e)
{
    if (!m_proc || m_closed)
        return;
    if (e.move != 0) {
        const int ok = e.move == 1 ? MoveNew() : e.move == 2 ? MovePrev() : MoveNext();
        if (!ok && (iErrItem != -1 || iErrRow != -1))
            ErrFocus();
        Mask();
        return;
    }
    if (e.command != 0) {
        FunctionBar_FuncBarMenuCommand(this, e.command);
    } else if (e.position >= 0) {
        for (const KeyEntry &k : KeyTable()) {
            if (k.position == e.position) {
                RunKey(k.key, k.shift);
                break;
            }
        }
    }
    if (m_closed)
        return;
    Mask();
    if (iErrItem != -1 || iErrRow != -1)
        ErrFocus();
}

// ---------------------------------------------------------------------------
// Steps under the wait window

int TSlipWnd::RunSteps(const StepFunc &run, int limit, int scaleFactor, const QString &stopCode)
{
    (void)m_wait->StartScale(this, QString(), QStringLiteral("貼り付け中です。しばらくお待ちください....."));
    int step = 0;
    for (;;) {
        if (m_wait->CheckAbort()) {
            (void)m_wait->EndScale();
            return 0;
        }
        QString err;
        const int next = run(step, err);
        if (next == 0)
            break;
        if (!err.isEmpty()) {
            if (!DispErr(err)) {
                (void)m_wait->EndScale();
                return 0;
            }
            if (!stopCode.isEmpty() && err.contains(stopCode))
                m_mm->StopErr(stopCode);
        }
        SetFunctionBarState();
        (void)m_wait->DispScale(scaleFactor * next);
        if (OnStep)
            OnStep(next);
        step = next;
        if (step >= limit)
            break;
    }
    (void)m_wait->DispScale(100);
    (void)m_wait->EndScale();
    return 1;
}

// ---------------------------------------------------------------------------
// Line operations

int TSlipWnd::CurrentRow()
{
    if (TTGrid *g = GetGridPtr())
        iCurRow = int(g->GetIntegerProp(19));
    return iCurRow;
}

void TSlipWnd::AfterLineOp()
{
    if (TTGrid *g = GetGridPtr())
        g->SetIntegerProp(22, qMin(m_proc->LineCount() + 1, m_proc->maxLines()));
}

bool TSlipWnd::LineOpRefused(const QString &errText, const std::function<void()> &undoMarks)
{
    m_wait->DestroyCursor();
    if (DispErr(errText)) {
        m_wait->CreateCursor(1, 0);
        return false;
    }
    undoMarks();
    m_proc->RestoreData(iNewDnpy);
    SetFunctionBarState();
    iErrItem = iErrRow = -1;
    DisplayDetail();
    return true;
}

// A line operation stops with a message when refuse holds; otherwise the
// line check of the row decides (its warnings accepted go on).
int TSlipWnd::checkLineOp(int row, bool refuse, const char *message)
{
    if (iFocusInHead)
        return 0;
    if (refuse) {
        m_msg->DispMsg(Handle(), QString::fromLatin1(message));
        SetFunctionBarState();
        return 0;
    }
    QString err;
    if (m_proc->CheckMeisaiRow(iNewDnpy, row, err))
        return 1;
    return DispErr(err) ? 1 : 0;
}

int TSlipWnd::CheckInsertRow(int row)
{
    return checkLineOp(row, m_proc->LineCount() >= m_proc->maxLines(), "1000N_MEISAI_99_OVER");
}

int TSlipWnd::CheckDeleteRow()
{
    return 1;
}

int TSlipWnd::CheckCopyRow(int row)
{
    return checkLineOp(row, m_proc->kind().roleOf(LineKind(row)) == slip::LineRole::TotalDiscount,
        "1000N_GOUKEI_NEBIKI_COPY");
}

int TSlipWnd::CheckPasteRow(int row)
{
    if (iFocusInHead || !iClipFilled)
        return 0;
    if (m_proc->GetData(ItemLineKind(), 1, row).trimmed().toInt() != 0)
        return AskGoOn(QStringLiteral("1000N_DETAILPASTE")) ? 1 : 0;
    return 1;
}

void TSlipWnd::F3S_Proc()
{
    TTGrid *g = GetGridPtr();
    if (!g)
        return;
    const int row = CurrentRow();
    m_wait->CreateCursor(1, 0);
    if (!CheckInsertRow(row)) {
        m_wait->DestroyCursor();
        SetFunctionBarState();
        return;
    }
    const int kindCol = g->ColumnOfItem(ItemLineKind());
    if (kindCol >= 0) {
        iSuppress = 1;
        g->SetCurCell(row, kindCol);
        iSuppress = 0;
    }
    m_proc->BackupData();
    QString err;
    const short ok = m_proc->InsertRow(row, iNewDnpy, err);
    m_mm->InsertRow(row);
    if (!ok && LineOpRefused(err, [this, row] { m_mm->DeleteRow(row); }))
        return;
    iModified = 1;
    iLineModified = 1;
    iLineInError = -1;
    AfterLineOp();
    m_wait->DestroyCursor();
    // The new line is a product line.
    const QString product = QString::number(m_proc->GetKoteiKbnCd(ItemLineKind(), 1));
    m_proc->SetData(ItemLineKind(), 1, row, product);
    if (m_proc->SetField(ItemLineKind(), 1, err, 0, row, QString(), iNewDnpy) == 0 || DispErr(err))
        DisplayDetail();
    DisplayFoot();
    SetFunctionBarState();
}

void TSlipWnd::F4S_Proc()
{
    TTGrid *g = GetGridPtr();
    if (!g)
        return;
    const int row = CurrentRow();
    if (!CheckDeleteRow()) {
        SetFunctionBarState();
        return;
    }
    if (!AskGoOn(QStringLiteral("1000N_CONFIRM_DELETE_DETAIL"), { QString::number(row + 1) }))
        return;
    m_wait->CreateCursor(1, 0);
    m_proc->BackupData();
    QString err;
    const short ok = m_proc->DeleteRow(row, iNewDnpy, err);
    m_mm->DeleteRow(row);
    if (ok) {
        if (iEditItem > 0)
            SetCellText(iEditItem, row, QString());
    } else if (LineOpRefused(err, [this, row] { m_mm->InsertRow(row); })) {
        return;
    }
    iModified = 1;
    iLineModified = 0;
    iLineInError = -1;
    AfterLineOp();
    DisplayDetail();
    DisplayFoot();
    const int kindCol = g->ColumnOfItem(ItemLineKind());
    if (kindCol >= 0) {
        if (LineKind(row) < 1)
            SetCellText(ItemLineKind(), row, QString());
        iSuppress = 1;
        g->SetCurCell(row, kindCol);
        iSuppress = 0;
    }
    m_wait->DestroyCursor();
    SetFunctionBarState();
}

void TSlipWnd::F6S_Proc()
{
    if (!GetGridPtr())
        return;
    const int row = CurrentRow();
    if (!CheckCopyRow(row)) {
        SetFunctionBarState();
        return;
    }
    m_proc->CopyRow(row);
    const int kind = LineKind(row);
    for (int pos = 0; pos < m_proc->lineItems(); ++pos) {
        const int item = int(m_proc->GetMeisaiKmkCd(pos));
        if (item <= 0)
            continue;
        if (item == 1129 || item == 2003 || item == 1089 || item == 1091 || item == 1092 || item == 1093)
            continue;
        if ((item == 2023 || item == 2024 || item == 2025) && GetEnable(kind, item, row))
            continue;
        // A cell of the layout that cannot take input is the business object's to fill.
        QWidget *w = nullptr;
        long col = -1;
        if (m_gen->GetCtrlObject(1, 0, item, 1, w, col) == 0 && m_gen->IsInput(1, 0, item, 1, row) != 1)
            m_proc->ClearClipItem(pos);
    }
    iClipFilled = 1;
    SetFunctionBarState();
}

void TSlipWnd::F7S_Proc()
{
    if (!GetGridPtr())
        return;
    const int row = CurrentRow();
    m_wait->CreateCursor(1, 0);
    if (!CheckPasteRow(row)) {
        m_wait->DestroyCursor();
        SetFunctionBarState();
        return;
    }
    m_proc->BackupData();
    QString err;
    if (!m_proc->PasteRow(row, iNewDnpy, err) && LineOpRefused(err, [] {}))
        return;
    AfterLineOp();
    DisplayDetail();
    DisplayFoot();
    iModified = 1;
    iLineModified = 1;
    iLineInError = -1;
    SetFunctionBarState();
    m_wait->DestroyCursor();
    m_mm->ClearRow(row);
}

// ---------------------------------------------------------------------------
// Keys

void TSlipWnd::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TZelFormCore::FormKeyDown(key, shift);
    if (key == 0 || !Bar() || !m_proc)
        return;
    SetFunctionBarState();
    if (key == Qt::Key_Shift)
        return;
    if ((shift & Qt::AltModifier) && key == Qt::Key_F4)
        m_altF4 = true;
    const bool fkey = key >= Qt::Key_F1 && key <= Qt::Key_F12;
    if (shift & (Qt::ControlModifier | Qt::AltModifier))
        return;
    if (fkey) {
        if (!iFocusInHead) {
            if (TTGrid *g = GetGridPtr())
                CheckCellEscape(g, iEditRow, iEditCol, false);
            if (iErrItem != -1 || iErrRow != -1) {
                key = 0;
                return;
            }
        } else if (m_focusCtrl) {
            // The field's exit check runs as the focus moves to the bar.
            Ctrl_Exit(m_focusCtrl);
            if (iErrItem != -1 || iErrRow != -1) {
                key = 0;
                return;
            }
        }
    }
    const bool withShift = shift & Qt::ShiftModifier;
    if (!withShift) {
        if (isNavKey(key)) {
            iPendingKey = 1;
            iPendingKeyCode = 0;
            return;
        }
        if (key == Qt::Key_Escape) {
            key = 0;
            ESC_Proc();
            return;
        }
        if (key == Qt::Key_Space && TankaIrisuu() == 1) {
            key = 0;
            return;
        }
        if (!iFocusInHead && (iFocusItem == 1028 || iFocusItem == 1087)
            && ((key >= Qt::Key_0 && key <= Qt::Key_9)) && DigitDialog(iFocusItem) == 1) {
            key = 0;
            return;
        }
        if (key == Qt::Key_Space && IsRefItem(iFocusItem)) {
            iPendingKey = 0;
            iPendingKeyCode = 0;
            if (DispRefWnd(iFocusItem, 1) == 1)
                key = 0;
            return;
        }
    } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        iPendingKey = 1;
        iPendingKeyCode = 0;
        return;
    }
    if (!fkey)
        return;
    const int pressed = key;
    key = 0;
    RunKeySettled(pressed, withShift);
}

void TSlipWnd::FunctionBar_KeyDown(QObject *, long Key, long Shift)
{
    if (!m_proc || !(Key >= Qt::Key_F1 && Key <= Qt::Key_F12))
        return;
    if (!iFocusInHead) {
        if (TTGrid *g = GetGridPtr())
            CheckCellEscape(g, iEditRow, iEditCol, false);
    }
    RunKeySettled(int(Key), Shift != 0);
}

void TSlipWnd::FunctionBar_KeyUp(QObject *, long, long)
{
    SetFunctionBarState();
}

void TSlipWnd::FunctionBar_FuncBarMenuCommand(QObject *, long Command)
{
    if (!m_proc || IsCommandMasked(Command))
        return;
    ReturnFocus();
    RunCommand(Command);
    if (m_closed)
        return;
    Mask();
}

void TSlipWnd::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    if (iFocusInHead || !qobject_cast<TTGrid *>(Sender) || !m_proc)
        return;
    const bool nav = (isNavKey(Key) && Key != Qt::Key_Backtab && Shift == Qt::NoModifier)
        || ((Key == Qt::Key_Tab || Key == Qt::Key_Backtab) && Shift == Qt::ShiftModifier);
    if (!nav)
        return;
    iPendingKey = 1;
    iPendingKeyCode = Key;
    const QString text = CellText(iEditItem, iEditRow);
    if (text.trimmed() == m_proc->GetData(iEditItem, 1, iEditRow).trimmed()) {
        iPendingKey = 0;
        iPendingKeyCode = 0;
        return;
    }
    if (!text.trimmed().isEmpty() && IsRefItem(iEditItem) && DispRefWnd(iEditItem, 0) == 1)
        Key = 0;
}

// ---------------------------------------------------------------------------
// Editing

bool TSlipWnd::CommitItem(
    int item, short flag, int row, const QString &oldText, const QString &newText, short copy)
{
    const int keptModified = iModified;
    m_proc->SetData(item, flag, row, newText);
    if (!m_layoutChanging)
        iModified = 1;
    QString err;
    if (m_proc->SetField(item, flag, err, copy, row, QString(), iNewDnpy) == 0)
        return true;
    if (DispErr(err))
        return true;
    iModified = keptModified;
    m_proc->SetData(item, flag, row, oldText);
    QString again;
    if (m_proc->SetField(item, flag, again, 0, row, QString(), iNewDnpy) != 0)
        qCWarning(lcDaily) << "slip field" << item << "not set:" << again;
    if (flag == 0) {
        DisplayHead();
        if (iErrRow == 0 && iErrItem == 0)
            iErrItem = m_proc->GetHeadIndex(item);
    } else {
        DisplayDetailLine(row);
    }
    ReturnFocus();
    return false;
}

void TSlipWnd::TGrid_CellEnter(QObject *, long Row, long Col)
{
    SetFunctionBarState();
    if (iSuppress || Row < 0 || Col < 0 || !m_proc)
        return;
    iLineCleared = 0;
    if (iErrItem != -1 || iErrRow != -1) {
        ErrFocus();
        return;
    }
    if (Row != iCurRow || iFocusInHead)
        DisplayFoot();
    iCurRow = int(Row);
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return;
    const int item = grid->ColumnItem(int(Col));
    if (item <= 0)
        return;
    const int kind = LineKind(int(Row));
    if (item != ItemLineKind() && kind < 1) {
        if (Row < GetMesaiGyouSuu() - 1)
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_INSERT_LINE_CANSEL"));
        const int kc = grid->ColumnOfItem(ItemLineKind());
        if (kc >= 0)
            grid->SetCurCell(Row, kc);
        return;
    }
    iFocusItem = item;
    ChangeKubun(int(Row), 0);
    iFocusInHead = 0;
    const int lineNo = m_proc->kind().items.lineNo;
    if (lineNo > 0 && m_proc->GetData(lineNo, 1, Row).trimmed().toInt() != Row + 1 && kind >= 1) {
        m_proc->SetData(lineNo, 1, Row, QString::number(Row + 1));
        QString err;
        if (m_proc->SetField(lineNo, 1, err, 0, Row, QString(), iNewDnpy) != 0)
            qCWarning(lcDaily) << "slip field" << lineNo << "not set:" << err;
        SetCellText(lineNo, int(Row), QString::number(Row + 1));
    }
    if (!GetEnable(kind, item, int(Row)))
        return;
    const bool otherCell = item != iEditItem || Row != iEditRow;
    iEditRow = int(Row);
    iEditCol = int(Col);
    iEditItem = item;
    // The pack and quantity cells open their calculation once per entry.
    if (otherCell && (item == 1028 || item == 1087))
        EnterCalcCell(item);
    if (!m_altF4)
        Mask();
}

void TSlipWnd::TGrid_CellEscape(QObject *Sender, long Row, long Col, long, long)
{
    CheckCellEscape(Sender, Row, Col, false);
}

void TSlipWnd::CheckCellEscape(QObject *control, long row, long col, bool lineLeave)
{
    TTGrid *grid = qobject_cast<TTGrid *>(control);
    if (!grid || grid != GetGridPtr() || !m_proc || iSuppress || iReading || row < 0)
        return;
    int item = grid->ColumnItem(int(col));
    if (item <= 0 || (grid->Get_ColStyle(col) & TTGrid::kStyleNoCheck) || item == 2030 || item == 2031)
        return;
    if (item != iEditItem)
        return;
    QString newText = CellText(item, int(row));
    const int kind = LineKind(int(row));
    if (item == 2034) {
        if (kind != 9)
            return;
        item = 2025;
    }
    const QString oldText = m_proc->GetData(item, 1, row);
    const QString keptQty = m_proc->GetData(1087, 1, row);
    if (!GetEnable(kind, item, int(row)))
        return;
    bool same;
    const bool number = item == 1087 || item == 1088 || item == 10024 || item == 1086 || item == 1028
        || item == 2026 || item == 2025;
    if (item == ItemLineKind())
        same = oldText.trimmed().toInt() == newText.trimmed().toInt()
            && !newText.trimmed().isEmpty() == !oldText.trimmed().isEmpty();
    else if (number || qobject_cast<QComboBox *>(grid->ColumnEditor(int(col))))
        same = sameNumber(oldText, newText); // a list holds a code: 0 is no choice
    else
        same = (oldText.trimmed().isEmpty() && newText.trimmed().isEmpty())
            || oldText.trimmed() == newText.trimmed();
    if (same) {
        if (number && item == grid->ColumnItem(int(col)))
            SetCellText(item, int(row), oldText); // a typed 0 shows as the stored value does
        return;
    }
    newText = WithLineSign(kind, item, newText);
    if (IsRefItem(item)) {
        if (!iPendingKey) {
            m_proc->SetData(item, 1, row, oldText);
            DisplayDetailLine(int(row));
            iPendingKey = 0;
            iPendingKeyCode = 0;
            return;
        }
        if (!newText.trimmed().isEmpty()) {
            (void)DispRefWnd(item, 0);
            return;
        }
    }
    iPendingKey = 0;
    iPendingKeyCode = 0;
    const int keptModified = iModified;
    m_proc->SetData(item, 1, row, newText);
    if (!m_layoutChanging)
        iModified = 1;
    if (item == ItemLineKind() && !newText.trimmed().isEmpty()) {
        grid->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
        m_mm->ClearRow(int(row));
    }
    QString err;
    bool ok = m_proc->SetField(item, 1, err, 0, row, QString(), iNewDnpy) == 0;
    if (!ok) {
        if (!(lineLeave && item == ItemLineKind()))
            ok = DispErr(err);
        if (!ok) {
            m_proc->SetData(1087, 1, row, keptQty);
            QString again;
            if (m_proc->SetField(1087, 1, again, 0, row, QString(), iNewDnpy) != 0)
                qCWarning(lcDaily) << "slip field" << 1087 << "not set:" << again;
        }
        SetFunctionBarState();
    }
    if (!ok) {
        iModified = keptModified;
        m_proc->SetData(item, 1, row, oldText);
        QString again;
        if (m_proc->SetField(item, 1, again, 0, row, QString(), iNewDnpy) != 0)
            qCWarning(lcDaily) << "slip field" << item << "not set:" << again;
        DisplayDetailLine(int(row));
        ReturnFocus();
        return;
    }
    if (item == 1013)
        ChangeKubun(int(row), 0);
    iLineModified = 1;
    DisplayDetailLine(int(row));
    DisplayChanged();
    Mask();
    SetFunctionBarState();
}

void TSlipWnd::TGrid_LineOut(QObject *, const _STGINFO &Info)
{
    TTGrid *grid = GetGridPtr();
    if (!grid || iSuppress || iLineCleared || !m_proc || iReading)
        return;
    CheckCellEscape(grid, iEditRow, iEditCol, true);
    const int n = int(Info.Line);
    if (n < 0)
        return;
    if (LineKind(n) < 1) {
        if (!m_proc->GetData(ItemLineKind(), 1, n).isEmpty())
            ClearLine(n);
        ChangeKubun(n, 0);
        return;
    }
    if (!iLineModified)
        return;
    if (m_proc->IsEmptyRow(n) == 1) {
        ClearLine(n);
        ChangeKubun(n, 0);
        return;
    }
    QString err;
    if (!m_proc->CheckMeisaiRow(iNewDnpy, n, err) && !DispErr(err)) {
        iLineInError = n;
        SetFunctionBarState();
        return;
    }
    iLineInError = -1;
    ChangeKubun(n, 0);
}

void TSlipWnd::TGrid_LineIn(QObject *, const _STGINFO &Info)
{
    if (Info.Line == Info.PrevLine || !m_proc)
        return;
    if (Info.Line >= 0 && LineKind(int(Info.Line)) < 1
        && !m_proc->GetData(ItemLineKind(), 1, Info.Line).isEmpty())
        ClearLine(int(Info.Line));
    if (Info.Line != iLineInError)
        iLineModified = 0;
}

int TSlipWnd::CheckRow(int row)
{
    if (iSuppress || iLineCleared || !m_proc)
        return 0;
    if (row < 0 || row >= m_proc->maxLines())
        return 1;
    if (LineKind(row) < 1 || m_proc->IsEmptyRow(row) == 1) {
        if (!m_proc->GetData(ItemLineKind(), 1, row).isEmpty())
            ClearLine(row);
        iLineCleared = 1;
        Mask();
        return 1;
    }
    if (!iLineModified)
        return 1;
    QString err;
    if (m_proc->CheckMeisaiRow(iNewDnpy, row, err))
        return 1;
    if (!DispErr(err)) {
        SetFunctionBarState();
        return 0;
    }
    return 1;
}

void TSlipWnd::ClearLine(int row)
{
    m_proc->SetData(ItemLineKind(), 1, row, QString());
    QString err;
    if (m_proc->SetField(ItemLineKind(), 1, err, 0, row, QString(), iNewDnpy) != 0)
        qCWarning(lcDaily) << "slip field" << ItemLineKind() << "not set:" << err;
    SetCellText(ItemLineKind(), row, QString());
    DisplayDetailLine(row);
    if (TTGrid *g = GetGridPtr())
        g->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
}

void TSlipWnd::ErrFocus()
{
    if (!m_gen || (iErrItem == -1 && iErrRow == -1))
        return;
    const int row = iErrRow;
    const int idx = iErrItem;
    iErrRow = iErrItem = -1;
    if (row == 0) {
        if (idx <= 0) {
            FirstFocus();
            return;
        }
        const long code = m_proc->GetHeadKmkCd(idx - 1);
        if (m_gen->IsInput(0, 0, code, 1, -1) != 1) {
            ReturnFocus();
            return;
        }
        iFocusInHead = 1;
        m_gen->RestorTabOrder();
        m_gen->SetFocus(0, 0, code, 1, -1);
        return;
    }
    if (row > 0) {
        const long code = m_proc->GetMeisaiKmkCd(idx - 1);
        if (code <= 0)
            return;
        m_gen->RestorTabOrder();
        if (m_gen->IsInput(1, 0, code, 1, row - 1) == 1)
            m_gen->SetFocus(1, 0, code, 1, row - 1);
        else
            ReturnFocus();
    }
}

void TSlipWnd::Ctrl_Enter(QObject *Sender)
{
    m_focusCtrl = Sender;
    if (iSuppress || !m_gen || !m_proc)
        return;
    if (qobject_cast<TTGrid *>(Sender)) {
        iFocusInHead = 0;
        return;
    }
    if (qobject_cast<TFunctionBar *>(Sender))
        return;
    long area = 0, kind = 0, item = 0, index = 0;
    if (m_gen->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    if (iErrItem != -1 || iErrRow != -1) {
        ErrFocus();
        return;
    }
    if (item == 99001) {
        iLineCleared = 1;
        return;
    }
    if (!iFocusInHead && !CheckRow(iEditRow)) {
        if (isDateItem(int(item))) {
            iSuppress = 1;
            m_retry = 3;
            PostMessage(Handle(), WM_CAL_GETERRFOCUS, 0, 0);
        } else if (iErrItem != -1 || iErrRow != -1) {
            ErrFocus();
        }
        return;
    }
    iFocusItem = int(item);
    iFocusInHead = 1;
    if (!m_altF4)
        Mask();
}

void TSlipWnd::Ctrl_Exit(QObject *Sender)
{
    auto clearPending = [this] {
        iPendingKey = 0;
        iPendingKeyCode = 0;
    };
    if (iReading || iSuppress || !m_gen || !m_proc) {
        clearPending();
        return;
    }
    if (qobject_cast<TTGrid *>(Sender)) {
        CheckCellEscape(Sender, iEditRow, iEditCol, false);
        clearPending();
        return;
    }
    if (ClassNameIs(Sender, "TRefWin") || ClassNameIs(Sender, "TZelBitBtn")
        || ClassNameIs(Sender, "TZelButton") || ClassNameIs(Sender, "TZelRadioButton")
        || ClassNameIs(Sender, "TZelCheckBox") || qobject_cast<TFunctionBar *>(Sender)) {
        clearPending();
        return;
    }
    long area = 0, kind = 0, item = 0, index = 0;
    if (m_gen->GetKmkCd(area, kind, item, index, Sender, -1) != 0 || area != 0 || index != 1
        || item == m_proc->kind().items.akaden || m_proc->GetHeadIndex(item) == 0) {
        clearPending();
        return;
    }
    QString newText;
    if (qobject_cast<const QComboBox *>(Sender)) {
        if (item == 1012) {
            clearPending();
            return; // the tax-rate class is the kind's (SetCurSelZeiritu / combo handling)
        }
        qint64 v = 0;
        if (m_gen->GetValue(0, 0, item, 1, -1, v) != 0) {
            clearPending();
            return;
        }
        newText = QString::number(v / 10000);
    } else if (m_gen->GetText(0, 0, item, 1, -1, newText) != 0) {
        clearPending();
        return;
    }
    if (isDateItem(int(item)) && newText.trimmed() == QLatin1String("0"))
        newText.clear();
    const QString oldText = m_proc->GetData(item, 0, 0);
    if ((oldText.trimmed().isEmpty() && newText.trimmed().isEmpty())
        || oldText.trimmed() == newText.trimmed()) {
        iSkipDate = 1;
        clearPending();
        return;
    }
    short denNo = 0;
    if (item == ItemNumber()) {
        long edp = -1;
        denNo = ChangeDenNo(newText, edp);
        if (denNo == 4) {
            SetHeadText(int(item), oldText);
            clearPending();
            m_gen->SetFocus(0, 0, item, 1, -1);
            return;
        }
        if (denNo == 2) {
            clearPending();
            (void)MovePos(edp);
            return;
        }
    }
    if (IsRefItem(int(item)) || denNo == 5) {
        if (!iPendingKey) {
            DisplayHead();
            clearPending();
            return;
        }
        if (!newText.trimmed().isEmpty() && denNo != 5) {
            (void)DispRefWnd(int(item), 0);
            return;
        }
    }
    clearPending();
    if (denNo == 1 || denNo == 3) {
        m_proc->SetData(item, 0, 0, newText);
        NumberAnew();
        Mask();
        iModified = 1;
        iNewDnpy = 1;
    }
    if (!CommitItem(int(item), 0, 0, oldText, newText, denNo == 1 ? 1 : 0))
        return;
    QString err;
    if (item == ItemDate() && m_proc->GetHeadIndex(1012) > 0)
        if (m_proc->SetField(1012, 0, err, 0, 0, QString(), iNewDnpy) != 0)
            qCWarning(lcDaily) << "slip field" << 1012 << "not set:" << err;
    if (item == 1062 && newText.trimmed().isEmpty()) {
        m_proc->SetData(1063, 0, 0, QString());
        if (m_proc->SetField(1063, 0, err, 0, 0, QString(), 1) != 0)
            qCWarning(lcDaily) << "slip field" << 1063 << "not set:" << err;
    }
    DisplayHead();
    if (item == 1012 || item == ItemCustomer() || item == 1187 || item == ItemDate())
        DisplayDetail();
    DisplayFoot();
    Mask();
    SetStatus();
    SetFunctionBarState();
}

QString TSlipWnd::WithLineSign(int kind, int item, const QString &text) const
{
    const slip::LineRole role = m_proc->kind().roleOf(kind);
    const bool takesSign = (role == slip::LineRole::Return && (item == 1086 || item == 1087))
        || ((role == slip::LineRole::Discount || role == slip::LineRole::TotalDiscount) && item == 2026);
    if (!takesSign || text.trimmed().isEmpty())
        return text;
    const long kindItem = m_proc->kind().items.akaden;
    const bool red = kindItem > 0 && m_proc->GetData(kindItem, 0, 0).trimmed().toInt() == 2;
    const _CDecimal v = slipmath::value(text);
    if (red ? v < _CDecimal() : v > _CDecimal())
        return CConv::NotCommaStr(v * -1, 2);
    return text;
}

void TSlipWnd::NumberAnew()
{
    // Items whose kind lacks them are no position of the buffer: storing and
    // committing them does nothing.
    static const long kHeadLinks[] = { 20060, 2009, 20009, 2006, 20011, 2012 };
    static const long kLineLinks[] = { 19001, 19045, 2014, 2012 };
    const bool wasSaved = iNewDnpy == 0;
    QString ignored;
    if (const long kindItem = m_proc->kind().items.akaden; kindItem > 0)
        m_proc->SetData(kindItem, 0, 0, QStringLiteral("1"));
    if (const int cancelled = m_proc->kind().rulesOf().redSourcePos(); cancelled >= 0)
        m_proc->SetHeadData(cancelled, QString());
    for (long code : kHeadLinks) {
        m_proc->SetData(code, 0, 0, QString());
        (void)m_proc->SetField(code, 0, ignored, 0, 0, QString(), 1);
    }
    if (wasSaved) {
        const int slot = m_proc->OrderLinkSlot();
        for (int row = 0; row < std::min(m_proc->LineCount(), m_proc->maxLines()); ++row) {
            if (slot >= 0)
                m_proc->SetMeisaiData(row, slot, QString());
            for (long code : kLineLinks) {
                m_proc->SetData(code, 1, row, QString());
                (void)m_proc->SetField(code, 1, ignored, 0, row, QString(), 1);
            }
        }
    }
    DisplayDetail();
    (void)m_proc->SetField(ItemNumber(), 0, ignored, 0, 0, QString(), 1);
}

void TSlipWnd::Ctrl_Change(QObject *Sender)
{
    TTGrid *grid = GetGridPtr();
    if (!grid || iSuppress || iReading || !m_gen)
        return;
    long area = 0, kind = 0, item = 0, index = 0;
    if (m_gen->GetKmkCd(area, kind, item, index, Sender, -1) != 0 || area != 1 || item != ItemLineKind())
        return;
    const int row = int(grid->GetIntegerProp(19));
    const QString text = CellText(ItemLineKind(), row);
    ChangeKubun(row, text.trimmed().isEmpty() ? -1 : m_proc->GetSgyCd(ItemLineKind(), text));
}

void TSlipWnd::Ctrl_Click(QObject *Sender)
{
    SetFunctionBarState();
    TTGrid *grid = GetGridPtr();
    if (!grid || iSuppress || !m_gen || !m_proc)
        return;
    iCurRow = int(grid->GetIntegerProp(19));
    long area = 0, kind = 0, item = 0, index = 0;
    if (m_gen->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    if (item == 99001) {
        iFocusInHead = 1;
        if (index == 1)
            (void)MovePrev();
        else if (index == 2)
            (void)MoveNext();
        else if (index == 3)
            (void)MoveNew();
        return;
    }
    if (ClassNameIs(Sender, "TRefWin")) {
        if (area == 1 && LineKind(iCurRow) < 1)
            return;
        (void)DispRefWnd(int(item), 1);
        return;
    }
    if (item == m_proc->kind().items.akaden) {
        AkadenClick();
        return;
    }
    if (ClassNameIs(Sender, "TZelCheckBox") && area == 0) {
        QString t;
        if (m_gen->GetText(0, 0, item, 1, -1, t) != 0)
            return;
        const QString oldText = m_proc->GetData(item, 0, 0);
        if (t.trimmed().toInt() == oldText.trimmed().toInt())
            return;
        if (CommitItem(int(item), 0, 0, oldText, t.trimmed())) {
            iModified = 1;
            DisplayHead();
            DisplayChanged();
        }
    }
}

// ---------------------------------------------------------------------------
// Reference windows

bool TSlipWnd::IsRefItem(int item) const
{
    int k = 0, o = 0;
    return RefKindOf(item, 1, k, o);
}

bool TSlipWnd::RefKindOf(int item, int lineKind, int &kind, int &option) const
{
    option = 0;
    switch (item) {
    case 1009:
        kind = 2;
        return true;
    case 1013:
        if (lineKind == 1 || lineKind == 2) {
            kind = 105;
            option = 0x100;
        } else {
            kind = 3;
            option = 20071;
        }
        return true;
    case 1032:
        kind = 11;
        option = 0x100;
        return true;
    case 1041:
        kind = 6;
        option = 0x100;
        return true;
    case 1062:
        kind = 8;
        option = 0x100;
        return true;
    case 1187:
        kind = 6;
        option = 0x100;
        return true;
    case 2032:
        kind = 4;
        option = 2032;
        return true;
    case 18001:
        kind = 15;
        return true;
    case 19001:
        kind = 16;
        return true;
    default:
        return false;
    }
}

int TSlipWnd::DispRefWnd(int item, int browse)
{
    if (m_refBusy)
        return 0;
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return 0;
    m_refRow = int(grid->GetIntegerProp(19));
    m_refFromGrid = item == 1013 || item == 1032;
    const int lineKind = m_refFromGrid ? LineKind(m_refRow) : 0;
    int refKind = 0, option = 0;
    if (item == ItemNumber()) {
        refKind = 18;
    } else if (!RefKindOf(item, lineKind, refKind, option)) {
        return 0;
    }
    m_refItem = item;
    delete m_ref;
    m_ref = new TRefKen1(this);
    m_ref->OnClose = [this](TRefKen1 *s, int &a) { RefForm1_Close(s, a); };
    m_ref->iRefKind = refKind;
    m_ref->iOption = option;
    m_ref->iDate = m_proc->GetData(ItemDate(), 0, 0).trimmed().toInt();
    if (browse == 0)
        m_ref->cStartText = (m_refFromGrid ? CellText(item, m_refRow) : HeadText(item)).trimmed();
    if (item == 1062) {
        m_ref->cTkskCd = m_proc->GetData(ItemCustomer(), 0, 0);
    }
    if (browse == 1 || m_ref->IsRecordExist() != 1) {
        m_ref->Show();
        return 1;
    }
    int action = 0;
    RefForm1_Close(m_ref, action);
    if (item == 1032 || (item == 1013 && lineKind >= 3))
        return 0;
    return 1;
}

void TSlipWnd::RefForm1_Close(TRefKen1 *sender, int &)
{
    if (!sender || !m_proc || m_closed)
        return;
    const int b = m_refItem;
    const int r = m_refRow;
    const bool grid = m_refFromGrid;
    const int keptModified = iModified;
    auto restoreShown = [&] {
        iPendingKey = 0;
        iPendingKeyCode = 0;
        if (grid)
            DisplayDetailLine(r);
        else
            DisplayHead();
        ReturnFocus();
    };
    if (!sender->iRecordSelected) {
        restoreShown();
        return;
    }
    const QString chosen = sender->cSelectedCode;
    const int k = grid ? LineKind(r) : 0;
    QString err;
    long result = 0;
    if (b == 1013 && k >= 3) {
        // A text line takes the chosen phrase as its name.
        SetCellText(1013, r, QString());
        m_proc->SetData(1014, 1, r, sender->cSelectedName);
        result = m_proc->SetField(1014, 1, err, 0, r, QString(), iNewDnpy);
        iLineModified = 1;
    } else {
        const QString current = m_proc->GetData(b, grid ? 1 : 0, r);
        if (current.trimmed() == chosen.trimmed()) {
            if (b == ItemNumber() || b != 1013 || !sender->iSoukoFlg
                || sender->cSoukoCd.trimmed() == m_proc->GetData(1032, 1, r).trimmed()) {
                restoreShown();
                return;
            }
        }
        if (b == ItemNumber()) {
            if (iModified
                && !AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
                    { QStringLiteral("\n伝票番号：%1").arg(chosen.trimmed()) })) {
                restoreShown();
                return;
            }
            (void)MovePos(long(sender->iSelectedEDPNo));
            iModified = 0;
            return;
        }
        if (b == 18001 || b == 19001) {
            if (TakeSourceSlip(b, long(sender->iSelectedEDPNo)) == 2) {
                iModified = 1;
                DisplayAll();
            } else {
                restoreShown();
            }
            return;
        }
        if (grid && b == 1013 && (k == 1 || k == 2)) {
            const int set = ExpandSetProduct(chosen, r);
            if (set == 1) {
                iModified = iLineModified = 1;
                DisplayDetail();
                DisplayFoot();
                Mask();
                return;
            }
            if (set == 0) {
                restoreShown();
                return;
            }
        }
        iModified = 1;
        if (grid) {
            iLineModified = 1;
            m_proc->SetData(b, 1, r, chosen);
            result = m_proc->SetField(b, 1, err, 0, r, QString(), iNewDnpy);
            if (result == 0 && b == 1013 && sender->iSoukoFlg) {
                m_proc->SetData(1032, 1, r, sender->cSoukoCd);
                QString e2;
                if (m_proc->SetField(1032, 1, e2, 0, r, QString(), iNewDnpy) != 0) {
                    result = -1;
                    err = e2;
                }
            }
        } else {
            m_proc->SetData(b, 0, 0, chosen);
            result = m_proc->SetField(b, 0, err, 0, 0, QString(), iNewDnpy);
        }
        if (b == 1187 || (b == ItemCustomer() && !m_gen->IsInput(0, 0, 1187, 1, -1)))
            for (int i = 1; i <= 5; ++i)
                m_mm->ClrErr(QStringLiteral("Z303W_BLACK_WARNING%1").arg(i));
        if (result != 0 && !DispErr(err)) {
            iModified = keptModified;
            m_proc->SetData(b, grid ? 1 : 0, r, current);
            QString again;
            if (m_proc->SetField(b, grid ? 1 : 0, again, 0, r, QString(), iNewDnpy) != 0)
                qCWarning(lcDaily) << "slip field" << b << "not set:" << again;
            if (grid)
                DisplayDetailLine(r);
            else
                DisplayHead();
            ReturnFocus();
            SetFunctionBarState();
            return;
        }
    }
    if (grid) {
        DisplayChanged();
        DisplayDetailLine(r);
    } else {
        DisplayHead();
        if (b == ItemCustomer() || b == 1187)
            DisplayDetail();
        SetStatus();
    }
    DisplayFoot();
    Mask();
    const int pending = iPendingKeyCode;
    const bool keyPending = iPendingKey != 0;
    iPendingKey = 0;
    iPendingKeyCode = 0;
    QWidget *focus = QApplication::focusWidget();
    if (!keyPending && grid) {
        m_gen->SetFocus(1, 0, b, 1, r);
        if (QWidget *f = QApplication::focusWidget())
            QCoreApplication::postEvent(f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    } else if (keyPending && grid && pending != 0 && !(b == 1032 || (b == 1013 && k >= 3)) && focus) {
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, pending, Qt::NoModifier));
    } else if (!keyPending && !grid) {
        m_gen->SetFocus(0, 0, b, 1, -1);
    }
    SetFunctionBarState();
}
