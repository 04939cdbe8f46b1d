/*
 * Carries the behaviour that windows built round a marked list have in common: keys, marks, focus,
 * a totals footer, closing and the end of a print run. Keys from the form and from the function
 * bar meet in dispatchKey, which runs the command the derived window registered. F2 and F3 change
 * the records' marks first, then have the grid rewritten, then call Mask. Grid events go to
 * List(), which the derived window supplies.
 */
#include "daily/BatchWnd.h"

#include "daily/BatchList.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "framework/FuncWnd.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

TBatchWnd::TBatchWnd(QWidget *owner, const QString &helpTopic)
    : TZelFormCore(owner)
    , m_run(this, win::RegisterWindow(this))
    , m_helpTopic(helpTopic)
{
    // Asked at each call, not copied, since SetAutoMode runs after this constructor.
    m_run.SetAutoMode([this] { return m_autoMode; });
}

TBatchWnd::~TBatchWnd() = default;

void TBatchWnd::PutErrorMessage(const QString &codeOrText, const QStringList &params)
{
    if (codeOrText.trimmed().isEmpty())
        return;
    TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), codeOrText, params);
}

void TBatchWnd::Focus()
{
    if (m_grid && m_grid->isEnabled() && isVisible())
        m_grid->setFocus(Qt::OtherFocusReason);
}

void TBatchWnd::TakeKeyboard()
{
    if (!isVisible())
        return;
    // The frame inside the main window is activated before the main window itself, and the grid
    // takes the focus last.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    window()->activateWindow();
    Focus();
}

// Large enough for the whole layout (within the screen or the main window),
// so that no scroll bar shows at first.
void TBatchWnd::FitFrame()
{
    auto *view = findChild<QScrollArea *>();
    if (!view || !view->widget())
        return;
    const QSize content = view->widget()->size();
    // This is the viewport's size as if no scroll bars showed, so bars on screen do not add to the
    // growth. Content of 900 by 600 in room of 800 by 620 grows the frame by 100 by 0.
    const QSize room = view->maximumViewportSize();
    const QSize grow(qMax(0, content.width() - room.width()), qMax(0, content.height() - room.height()));
    funcwnd::FitFrameSize(this, funcwnd::FrameSize(this) + grow);
}

void TBatchWnd::resizeEvent(QResizeEvent *event)
{
    TZelFormCore::resizeEvent(event);
    if (m_gen)
        List().Resized();
    alignFooter();
}

void TBatchWnd::TieFooter(TTGrid *footer, const QList<QPair<int, int>> &columns)
{
    // Drops the earlier ties; otherwise tying the same list again would run alignFooter twice per
    // change.
    if (m_tiedList) {
        disconnect(m_tiedList->horizontalHeader(), nullptr, this, nullptr);
        disconnect(m_tiedList->horizontalScrollBar(), nullptr, this, nullptr);
    }
    m_tiedFooter = footer;
    m_tiedList = m_grid;
    m_tiedColumns = columns;
    if (!footer || !m_grid || columns.isEmpty())
        return;
    footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A stretched last column would not keep the width alignFooter gives it.
    footer->horizontalHeader()->setStretchLastSection(false);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, &TBatchWnd::alignFooter);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TBatchWnd::alignFooter);
    alignFooter();
    // Again once the layout has settled on screen.
    win::PostCall(this, [this] { alignFooter(); });
}

// Footer columns as wide as their list columns, the footer moved so that its
// first column starts where its list column does, and wide enough for its columns.
void TBatchWnd::alignFooter()
{
    TTGrid *footer = m_tiedFooter;
    TTGrid *list = m_tiedList;
    if (!footer || !list || m_tiedColumns.isEmpty())
        return;
    int right = 0;
    for (const auto &[f, l] : std::as_const(m_tiedColumns)) {
        // Widths come first, because the positions read below depend on them.
        footer->setColumnWidth(f, list->columnWidth(l));
        right = qMax(right, footer->columnViewportPosition(f) + footer->columnWidth(f));
    }
    const auto [f0, l0] = m_tiedColumns.first();
    const int listX = list->viewport()->mapTo(this, QPoint(list->columnViewportPosition(l0), 0)).x();
    const int footerX = footer->viewport()->mapTo(this, QPoint(footer->columnViewportPosition(f0), 0)).x();
    // Both places are in window coordinates: a list column at 70 and a footer column at 100 move
    // the footer 30 to the left.
    footer->move(footer->x() + listX - footerX, footer->y());
    // Width less viewport is what the footer needs around its columns: 300 wide with a viewport of
    // 290 and columns ending at 250 becomes 260.
    footer->resize(footer->width() - footer->viewport()->width() + right, footer->height());
}

// ---------------------------------------------------------------------------
// List

void TBatchWnd::TGrid_VScroll(QObject *, long OldTop, long NewTop)
{
    List().Scroll(OldTop, NewTop);
}

void TBatchWnd::TGrid_BmpDown(QObject *, long Row, long, long Col)
{
    if (List().BmpDown(Row, Col))
        Mask();
}

int TBatchWnd::RowCount() const
{
    return List().Count();
}

QString TBatchWnd::ListText(int row, int item) const
{
    if (!m_grid || !m_col.contains(item))
        return QString();
    return m_grid->Get_CellText(row, m_col.value(item));
}

QString TBatchWnd::StatusText(int item) const
{
    QString t;
    if (m_gen)
        (void)m_gen->GetText(5, 0, item, 0, 0, t);
    return t;
}

// ---------------------------------------------------------------------------
// Keys and commands

bool TBatchWnd::dispatchKey(int key)
{
    if (key == Qt::Key_F1) {
        THHMgr::Instance()->OpenTopicEx(m_helpTopic);
        return true;
    }
    for (const Command &c : std::as_const(m_commands))
        if (c.key == key) {
            c.run();
            return true;
        }
    return false;
}

void TBatchWnd::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Combinations with Ctrl, Alt or Shift run no command and leave key as it came.
    if (shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return;
    if (key == Qt::Key_Escape) {
        ESC_Proc();
        key = 0;
        return;
    }
    if (dispatchKey(key))
        key = 0;
}

void TBatchWnd::FunctionBar_KeyDown(QObject *, long Key, long Shift)
{
    if (Shift == 0)
        dispatchKey(int(Key));
}

void TBatchWnd::F2_Proc()
{
    if (!m_bar || m_bar->Get_Mask(1) || !List().Listed())
        return;
    QString e;
    if (!SetAllMarks(true, e))
        PutErrorMessage(e);
    // Runs after a failure too, so the grid shows the marks the records really hold.
    List().Refresh();
    Mask();
    Focus();
}

void TBatchWnd::F3_Proc()
{
    // Needs no listed selection, unlike F2: without a cursor Refresh writes no rows.
    if (!m_bar || m_bar->Get_Mask(2))
        return;
    QString e;
    (void)SetAllMarks(false, e); // clearing reads nothing
    List().Refresh();
    Mask();
    Focus();
}

void TBatchWnd::F12_Proc()
{
    // Posted, so that the key or bar handler returns before the window closes and is freed.
    win::PostCall(this, [this] { close(); });
}

void TBatchWnd::ESC_Proc()
{
    funcwnd::PostRestoreFront(this);
}

void TBatchWnd::Form_Close(QObject *, TCloseAction &Action)
{
    // Placement is sent for saving before anything is let go, and the run and cursor go before the
    // frame closes. An automatic run does not report the function as closed.
    funcwnd::SendSavePlacement(this);
    LetGo();
    Action = caFree;
    if (!m_autoMode)
        funcwnd::PostFunctionClosed(this);
    funcwnd::CloseFrame(this);
}

// ---------------------------------------------------------------------------
// Print runs

void TBatchWnd::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_END_OF_PRINT:
        EndOfPrintProc(long(Message.LParam));
        return;
    default:
        TZelFormCore::Dispatch(Message);
    }
}
