/*
 * Ties a function window to the main window around it through window messages, and sizes its outer
 * frame. MainWindowOf is the gate: the reports and CallFunction ask it for the main window and
 * give up when it answers 0. Sizing goes to the QMdiSubWindow that is the direct parent, or to the
 * window itself where there is none.
 */
#include "framework/FuncWnd.h"

#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TArgMgr.h"
#include "platform/win/WinMessages.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

namespace funcwnd
{

HWND HandleOf(QWidget *window)
{
    return win::RegisterWindow(window);
}

HWND MainWindowOf(const QWidget *window)
{
    if (!window || window->isWindow())
        return 0;
    // Only a window that sits in an MDI area has a main window.
    bool inMdi = false;
    // The whole parent chain is searched, so a widget nested deeper inside the sub-window
    // qualifies too.
    for (const QWidget *w = window->parentWidget(); w && !inMdi; w = w->parentWidget())
        inMdi = qobject_cast<const QMdiSubWindow *>(w) != nullptr;
    if (!inMdi)
        return 0;
    // The form that win::MainForm gives goes first; the top-level window around this one serves
    // only when that is 0.
    if (const HWND main = win::MainForm())
        return main;
    return win::HandleOf(window->window());
}

bool SendSavePlacement(QWidget *window)
{
    const HWND main = MainWindowOf(window);
    if (main == 0)
        return false;
    // Sent and not posted because lParam is a raw pointer: the handler must be done with it before
    // this returns, while the window still exists.
    SendMessage(main, WM_SAVE_PLACEMENT, 0, reinterpret_cast<LPARAM>(window));
    return true;
}

bool PostFunctionClosed(QWidget *window)
{
    const HWND main = MainWindowOf(window);
    // A posted message carries the handle and not the pointer, since the window object may be gone
    // by the time it is handled.
    return main != 0 && PostMessage(main, WM_FUNCTION_CLOSED, 0, static_cast<LPARAM>(HandleOf(window)));
}

bool PostRestoreFront(QWidget *window)
{
    const HWND main = MainWindowOf(window);
    return main != 0 && PostMessage(main, WM_RESTORE_FRONT, 0, static_cast<LPARAM>(HandleOf(window)));
}

bool PostClose(QWidget *window)
{
    return window && PostMessage(HandleOf(window), WM_CLOSE, 0, 0);
}

void CloseFrame(QWidget *window)
{
    // The frame closes its window first; that close is already under way and answers at once.
    if (auto *sub = window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr)
        sub->close();
}

QHash<QString, QString> FunctionNames()
{
    QHash<QString, QString> names;
    TqcomGeneralHelper reader;
    QString error;
    QStringList row { QStringLiteral("cSyoriCd"), QStringLiteral("cSyoriName") };
    // The first call passes the two column names in the row; the later ones pass empty strings and
    // read code and name back from it.
    if (reader.DoProcAlter(QStringLiteral("SyoriMst"), 0, 6, &row, 2, error) == -1)
        return names;
    for (;;) {
        row = QStringList { QString(), QString() };
        if (reader.DoProcAlter(QStringLiteral("SyoriMst"), 0, 4, &row, 2, error) == -1)
            break;
        // Rows without a name are left out, and a code met twice keeps the later name, as insert
        // replaces.
        if (!row.at(1).isEmpty())
            names.insert(row.at(0).trimmed(), row.at(1));
    }
    return names;
}

bool IsFunctionCode(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][A-Z0-9]{3}$"));
    return pattern.match(code).hasMatch();
}

bool CallFunction(QWidget *from, const QString &code, const QStringList &keys)
{
    if (!IsFunctionCode(code))
        return false;
    const HWND main = MainWindowOf(from);
    if (main == 0)
        return false;
    // The block is stored before the message is posted, so that it is there when the request is
    // handled. Keys past the tenth are ignored.
    StARGINFO info;
    info.SetCode(code);
    for (int i = 0; i < keys.size() && i < 10; ++i)
        info.SetKey(i, keys.at(i));
    if (!TArgMgr().SetArgInfo(info))
        return false;
    return PostMessage(main, WM_FUNCTION_CALLED, 0, static_cast<LPARAM>(HandleOf(from)));
}

void SetFrameSize(QWidget *window, int width, int height)
{
    if (!window)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->resize(width, height);
    else
        window->resize(width, height);
}

void FitFrameSize(QWidget *window, QSize size)
{
    if (!window)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QRect room;
    if (sub && sub->mdiArea()) {
        room = sub->mdiArea()->viewport()->rect();
    } else if (const QScreen *s = window->screen()) {
        // The work area less the window's own title bar and borders (taken
        // as 40 pixels of height until the window manager has framed it).
        QSize decoration = window->frameGeometry().size() - window->size();
        if (decoration.isNull())
            decoration = QSize(0, 40);
        room = s->availableGeometry();
        room.setSize(room.size() - decoration);
    }
    if (room.isValid())
        size = size.boundedTo(room.size());
    SetFrameSize(window, size.width(), size.height());
    // The frame has its new size by now. In an area 1000 pixels wide, a 400 wide frame at x 700
    // has its right edge at 1099; that moves to 999, so x becomes 600. The left and top limits are
    // applied last and win.
    if (sub && room.isValid()) {
        QRect r = sub->geometry();
        r.moveRight(qMin(r.right(), room.right()));
        r.moveBottom(qMin(r.bottom(), room.bottom()));
        sub->move(qMax(room.left(), r.left()), qMax(room.top(), r.top()));
    }
}

QSize FrameSize(const QWidget *window)
{
    if (!window)
        return {};
    if (auto *sub = qobject_cast<const QMdiSubWindow *>(window->parentWidget()))
        return sub->size();
    return window->size();
}

} // namespace funcwnd
