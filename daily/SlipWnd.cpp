/*
 * Builds a slip window when it is first shown, puts one slip on its generated screen and takes the
 * window apart again on close. Form_Show runs once in a fixed order: message services, logic
 * object, stored settings, the screen in the stored layout, tax combo, arguments of a calling
 * function, then the slip is read and displayed. The small accessors pass text by item code,
 * headers through area 0 of the generator and detail cells through area 1. They share the logic
 * object and the generator, which do not exist before the first show or after the close. Layout
 * changes and the end of a print arrive later as window messages in Dispatch.
 */
#include "daily/SlipWnd.h"

#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include "daily/DailyLog.h"
#include "daily/SlipPrn.h"
#include "daily/SlipProc.h"
#include "platform/bizobj/SlipKind.h"
#include "framework/NumEdit.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TDBCommon.h"
#include "platform/managers/TEnvMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/ScreenColor.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"
#include "framework/FuncWnd.h"

#include <QComboBox>
#include <QScopeGuard>

TSlipWnd::TSlipWnd(QWidget *owner)
    : TZelFormCore(owner)
    , m_run(this, win::RegisterWindow(this))
{
    // The run gets functions, not values: SlipPrinter is virtual and would still resolve to the
    // base's in this constructor, and SetAutoMode can change iAutoFlg later.
    m_run.SetPrinter([this]() -> TPrnLink * { return SlipPrinter(); });
    m_run.SetPageFailure(TPrintRun::PageFailure::Show);
    m_run.SetAutoMode([this] { return int(iAutoFlg); });
    m_run.SetHelperOwner([this] { return window(); });
}

TSlipWnd::~TSlipWnd()
{
    // Form_Close may have deleted the reference window already; the QPointer is then null and this
    // delete does nothing.
    delete m_ref;
}

const TSlipWnd::WndItems &TSlipWnd::Items() const
{
    // Static because callers keep a reference to the table beyond this call.
    static const WndItems none;
    return none;
}

int TSlipWnd::ItemNumber() const
{
    // Answers 0 until Form_Show has made the logic object and again after Form_Close has released
    // it.
    return m_proc ? m_proc->kind().items.number : 0;
}

int TSlipWnd::ItemDate() const
{
    return m_proc ? m_proc->kind().items.date : 0;
}

int TSlipWnd::ItemCustomer() const
{
    return m_proc ? m_proc->kind().items.customer : 0;
}

int TSlipWnd::ItemLineKind() const
{
    return m_proc ? m_proc->kind().lineKindItem : 0;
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
    // The grid is found through its line kind column; a control of another class at that address
    // gives null through the cast.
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
    // Commas go before the parse, so "0" in a number cell is written as empty, while "1,200" is
    // not zero and is written below with its comma. In a plain text cell "0" stays.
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
    // An empty line has kind 0, without asking the logic object for a code.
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
    // The flag is up only while the messages are shown. The error list writes the failing row and
    // item into m_focus, where Dispatch looks for them on WM_CAL_GETERRFOCUS.
    m_refBusy = true;
    const bool goOn = m_mm->DispErrMsg(errText, &m_focus.errRow, &m_focus.errItem, ErrParams(errText));
    m_refBusy = false;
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
    // Every show of the widget leads here, but only the first one builds; a window already closed
    // is not built again.
    if (m_shown || m_closed)
        return;
    m_shown = true;
    m_showing = true;
    // The guard clears m_showing on each of the early returns below as well.
    const auto shown = qScopeGuard([this] { m_showing = false; });
    m_msg = TMsgMgr::Instance();
    m_msg->SetDefaultCaption();
    m_mm = std::make_unique<TMMHelper>();
    m_mm->InitErr(Handle(), {}, this);
    m_wait = std::make_unique<TWaitMgr>();
    (void)m_wait->Initiate(win::MainForm());
    (void)m_wait->StartScale(
        this, QStringLiteral("0"), QStringLiteral("処理の準備中です。しばらくお待ちください....."), 0);

    // Ends a failed start: the wait display goes, and the close is posted so that Form_Show
    // returns first. The message is left out where the operator cancelled or the reason belongs to
    // the step that failed.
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
    // Must come before setting 4035 is fetched below. Errors the operator accepts let the start go
    // on.
    if (!m_proc->ReadKinouStt(err) && !DispErr(err))
        return fail(false);
    QString layout;
    m_proc->GetKinouStt(4035, layout);
    bool ok = false;
    const int value = layout.trimmed().toInt(&ok);
    // The setting counts layouts from 1, iLayout from 0: "2" gives 1, while an empty text, "0" or
    // letters give 0.
    iLayout = ok && value > 0 ? value - 1 : 0;
    if (m_gen->CreateDisplay(ScreenCode(), iLayout, 1, this, false) != 0) {
        // A layout the screen does not have falls back to the first.
        iLayout = 0;
        if (m_gen->CreateDisplay(ScreenCode(), 0, 1, this, false) != 0)
            return fail(true);
    }
    ScreenBuilt();
    fitFrame();
    // The status cells' captions, before the displays write after them.
    for (int item : { 1085, 4002, 13013 }) {
        QString title;
        if (m_gen->GetText(5, 0, item, 1, 0, title) == 0)
            m_statusTitles.insert(item, title);
    }
    SetTitle();
    SetSymbolColor();
    if (m_wait->CheckAbort() == 1)
        return fail(false);
    FillTaxCombo();
    if (!InitCondition())
        return fail(false);
    if (CheckArgMgr() < 0)
        return fail(false);
    m_shownSlip.Anew();
    if (!ReadDnpy(m_shownSlip.Edp()))
        return fail(false);
    m_wait->DispScale(75);
    if (m_wait->CheckAbort() == 1)
        return fail(false);
    keepShownKey();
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
    // The frame's share is added to what the screen needs: a frame of 816 x 639 around a widget of
    // 800 x 600 adds 16 x 39.
    const QSize decoration = funcwnd::FrameSize(this) - size();
    funcwnd::FitFrameSize(this, m_gen->WholeSize() + decoration);
}

// Key 1 the EDP number of the slip to show, key 2 of an estimate and key 3
// of an order to take in; a key that is empty or not above 0 is none. The
// block is taken once. A block for this window without keys opens a new
// slip (it used to close the window without a word).
int TSlipWnd::CheckArgMgr()
{
    TArgMgr args;
    StARGINFO info;
    // Any answer but 1 makes Form_Show close the window.
    if (args.GetArgInfo(info) != 1)
        return -1;
    // Four characters are compared, so "D040AUTO" belongs to screen "D040". A block for another
    // window stays stored.
    if (info.Code().left(4) != ScreenCode().left(4))
        return 0;
    StARGINFO none;
    if (!args.SetArgInfo(none))
        qCWarning(lcDaily) << "arguments of the call not cleared";
    const auto number = [&info](int key) {
        // Text that is no number converts to 0 and so counts as no key, like "-5"; " 12 " gives
        // 12.
        const long n = info.Key(key).trimmed().toLong();
        return n > 0 ? n : -1L;
    };
    const long edp = number(0);
    // The kind gets its keys before the slip is looked up, so it must not rely on that slip
    // existing.
    TakeArgKeys(info);
    if (edp > 0) {
        if (!m_proc->ExistDnpy(edp)) {
            m_msg->DispMsg(Handle(), QStringLiteral("1000N_NOT_FOUND_SPECIFY_DATA"));
            return -1;
        }
        m_shownSlip.key.edp = edp;
    }
    return 1;
}

void TSlipWnd::SetTitle()
{
    if (!m_gen)
        return;
    QString name, work, message;
    // List 1576 numbers the layouts from 1, hence the + 1. Without a name the title stays as it
    // is.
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
    // Both roles are set so that alternating rows take the same colour.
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
    // An empty slip number comes first, then an empty or zero date, then the kind's own list; an
    // item that takes no input is passed over.
    auto enabled = [this](int item) { return m_gen->IsInput(0, 0, item, 1, -1) == 1; };
    int item = 0;
    if (m_proc->GetData(ItemNumber(), 0, 0).trimmed().isEmpty() && enabled(ItemNumber()))
        item = ItemNumber();
    else if (!iSkipDate && enabled(ItemDate()) && m_proc->GetData(ItemDate(), 0, 0).trimmed().toLong() == 0)
        item = ItemDate();
    if (item == 0) {
        // The skip is used up only when neither number nor date took the focus; a call that ends
        // on the number leaves it set.
        iSkipDate = 0;
        for (int i : Items().firstFocus) {
            if (enabled(i)) {
                item = i;
                break;
            }
        }
    }
    if (item == 0)
        return;
    m_focus.IntoHead(item);
    m_gen->SetFocus(0, 0, item, 1, -1);
}

void TSlipWnd::ChangeState()
{
    // Posted, not called, so that the handler of a control returns before the screen under it
    // changes.
    PostMessage(Handle(), WM_FORM_CHANGESTATE, 0, 0);
}

void TSlipWnd::Form_ChangeState()
{
    m_layoutChanging = true;
    if (!m_gen || m_gen->ChangeState(iLayout) != 0)
        return;
    // What Form_Show set up on the controls is done again for the new layout, in the same order:
    // the combo is filled before the slip is displayed.
    ScreenBuilt();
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
    if (m_shownSlip.Modified() && m_proc) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_END"), { SlipName() });
        SetFunctionBarState();
        // Answers 1 and 6 save first, and a save that fails keeps the window open. Answer 2
        // cancels the close; any other drops the changes.
        if (a == 1 || a == 6) {
            if (!HozonDnpy()) {
                Action = caNone;
                return;
            }
        } else if (a == 2) {
            Action = caNone;
            return;
        }
        m_shownSlip.SetModified(false);
    }
    // Set before the teardown, so that a second close or a late show returns early instead of
    // using released objects.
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
    case WM_END_OF_PRINT:
        EndOfPrintProc(long(Message.LParam));
        return;
    case WM_FORM_CHANGESTATE:
        Form_ChangeState();
        return;
    case WM_CAL_GETERRFOCUS:
        // Each round posts the message again behind those already queued: with m_retry at 2 the
        // focus moves on the third arrival.
        if (m_retry > 0) {
            --m_retry;
            PostMessage(Handle(), WM_CAL_GETERRFOCUS, 0, 0);
            return;
        }
        // Lifted even when no error is waiting, otherwise the suppression would outlast the
        // message.
        iSuppress = 0;
        if (m_focus.HasError())
            ErrFocus();
        return;
    default:
        TZelFormCore::Dispatch(Message);
    }
}
