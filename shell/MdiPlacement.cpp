// Placements of the main window and the function windows, per company and
// user, and the reopening at start of the windows open at the last exit.
//
// A placement is the window's normal geometry, never the minimised or
// shaded one; what comes back is checked: a size too small to use takes the
// window's own size, a place outside the area is brought back into view.

#include "shell/Mdifrm.h"

#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TWndInfMgr.h"
#include "shell/InstallEnv.h"
#include "shell/ShellLog.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>

namespace
{

const char *const kNormalRect = "fdkNormalRect";

// Normal: neither minimised nor maximised (an MDI sub-window adds WindowActive to its state).
bool isNormal(const QWidget *w)
{
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

qint16 stateOf(const QWidget *w)
{
    auto *sub = qobject_cast<const QMdiSubWindow *>(w);
    if (w->isMinimized() || (sub && sub->isShaded()))
        return 1;
    if (w->isMaximized())
        return 2;
    return 0;
}

// The rectangle of a sub-window in its normal state.
QRect normalRect(const QMdiSubWindow *sub)
{
    if (isNormal(sub) && !sub->isShaded() && sub->width() >= placement::kMinChildWidth
        && sub->height() >= placement::kMinChildHeight)
        return sub->geometry();
    const QRect r = sub->property(kNormalRect).toRect();
    return r.isValid() ? r : sub->geometry();
}

} // namespace

QRect placement::Corrected(const QRect &stored, const QRect &own, const QRect &area)
{
    QRect r = stored;
    if (r.width() < kMinChildWidth || r.height() < kMinChildHeight)
        r.setSize(own.size().expandedTo(QSize(kMinChildWidth, kMinChildHeight)));
    // An area not laid out yet (a main window never shown) cannot judge a place.
    if (area.width() < kMinChildWidth || area.height() < kMinChildHeight)
        return r;
    // A window that fits in the area is brought wholly into view; a larger one
    // keeps its top-left corner in the area, so its title bar can be reached.
    int x = r.left(), y = r.top();
    if (r.width() <= area.width())
        x = qBound(area.left(), x, area.right() - r.width() + 1);
    else
        x = area.left();
    if (r.height() <= area.height())
        y = qBound(area.top(), y, area.bottom() - r.height() + 1);
    else
        y = area.top();
    r.moveTopLeft(QPoint(x, y));
    return r;
}

QRect placement::KeepTitleOnScreen(const QRect &r, const QRect &desk)
{
    QRect out = r;
    if (out.top() < desk.top())
        out.moveTop(desk.top());
    if (out.top() > desk.bottom() - kTitleGrip)
        out.moveTop(qMax(desk.top(), desk.bottom() - kTitleGrip));
    if (out.right() < desk.left() + kMinChildWidth)
        out.moveLeft(desk.left());
    if (out.left() > desk.right() - kMinChildWidth)
        out.moveLeft(qMax(desk.left(), desk.right() - out.width() + 1));
    return out;
}

QList<QRect> placement::Cascade(const QList<QSize> &sizes, const QRect &area, int step)
{
    QList<QRect> out;
    int x = area.left(), y = area.top();
    for (const QSize &size : sizes) {
        QSize s = size.expandedTo(QSize(kMinChildWidth, kMinChildHeight));
        s = s.boundedTo(QSize(qMax(kMinChildWidth, area.width() - (x - area.left())),
            qMax(kMinChildHeight, area.height() - (y - area.top()))));
        out << QRect(QPoint(x, y), s);
        x += step;
        y += step;
        if (y + kMinChildHeight > area.bottom() || x + kMinChildWidth > area.right()) {
            x = area.left();
            y = area.top();
        }
    }
    return out;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // The window keys of the function windows, as an MDI frame has them.
        // Ctrl+Tab and Ctrl+Shift+Tab are the area's own.
        struct WindowKey {
            int key;
            Qt::KeyboardModifiers mods;
            void (TMainForm::*act)();
        };
        static const WindowKey kWindowKeys[] = {
            { Qt::Key_F4, Qt::ControlModifier, &TMainForm::CloseActiveWindow },
            { Qt::Key_F6, Qt::ControlModifier, &TMainForm::ActivateNextWindow },
            { Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, &TMainForm::ActivatePreviousWindow },
        };
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        for (const WindowKey &k : kWindowKeys) {
            if (key->key() == k.key && mods == k.mods && widget && m_mdi->isAncestorOf(widget)
                && m_mdi->WindowKeysReach(widget)) {
                (this->*k.act)();
                return true;
            }
        }
        return TZelForm::eventFilter(watched, event);
    }
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(watched)) {
            // Only a real normal geometry: never a shaded strip or a window being shown or hidden.
            if (isNormal(sub) && !sub->isShaded() && sub->isVisible()
                && sub->width() >= placement::kMinChildWidth && sub->height() >= placement::kMinChildHeight)
                sub->setProperty(kNormalRect, sub->geometry());
        }
    }
    return TZelForm::eventFilter(watched, event);
}

void TMainForm::InitPlacements()
{
    m_wndInf = TWndInfMgr::Instance();
    int company = TCmpMgr::Instance()->GetKshKnrCd();
    if (company < 0)
        company = 0;
    m_wndInf->InitProc(company, m_userCode);
    if (!IsSameManageDb())
        RestoreMainPlacement();
    m_wndInf->ReadChildWndInf();
}

void TMainForm::TermPlacements()
{
    if (!m_wndInf)
        return;
    m_wndInf->WriteChildWndInf();
    StoreMainPlacement();
    m_wndInf->TermProc();
    TWndInfMgr::Release();
    m_wndInf = nullptr;
}

bool TMainForm::IsSameManageDb() const
{
    QString manageDb, slot;
    if (!ReadSetting(QStringLiteral("ManageDb"), &manageDb) || !LoadTextSlot(29, &slot))
        return false;
    return manageDb == slot;
}

void TMainForm::RestoreMainPlacement()
{
    STMAINWND_POSINF rec;
    if (m_wndInf->ReadMainWndInf(rec) != 1)
        return; // the first start stays maximised
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->availableVirtualGeometry() : QRect(0, 0, 1024, 768);
    QRect r(rec.iLeft, rec.iTop, rec.iWidth, rec.iHeight);
    // Too small to work in, or on a screen that is no longer there: maximised again.
    if (r.width() < kMinMainWidth || r.height() < kMinMainHeight || !desk.intersects(r)) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    // The title bar stays on the screen.
    r = placement::KeepTitleOnScreen(r, desk);
    setWindowState(Qt::WindowNoState);
    setGeometry(r);
    if (rec.iWndState == 2)
        setWindowState(Qt::WindowMaximized);
}

void TMainForm::StoreMainPlacement()
{
    if (!m_wndInf)
        return;
    const QRect r = isWindow() && normalGeometry().isValid() ? normalGeometry() : geometry();
    STMAINWND_POSINF rec;
    rec.iLeft = r.left();
    rec.iTop = r.top();
    rec.iWidth = r.width();
    rec.iHeight = r.height();
    rec.iWndState = stateOf(this);
    m_wndInf->WriteMainWndInf(rec);
}

void TMainForm::StoreChildPlacement(QObject *form)
{
    if (!form || !m_wndInf)
        return;
    const StFUNCWND *found = nullptr;
    for (const StFUNCWND &rec : m_windows) {
        if (rec.Form && rec.Form.data() == form) {
            found = &rec;
            break;
        }
    }
    if (!found)
        return;
    QWidget *window = found->Form;
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    const QRect r = sub ? normalRect(sub) : window->geometry();
    STCHILDWND_POSINF rec;
    rec.iUserCd = m_userCode;
    rec.cSyoriCd = found->cSyoriCd;
    rec.iReserve = 0;
    if (m_closingAll != 0) {
        rec.iOrder = m_closingAll++;
        rec.iActive = sub && m_mdi->activeSubWindow() == sub ? 1 : 0;
    }
    rec.iLeft = r.left();
    rec.iTop = r.top();
    rec.iWidth = r.width();
    rec.iHeight = r.height();
    rec.iWndState = stateOf(sub ? static_cast<QWidget *>(sub) : window);
    m_wndInf->SetChildWndInf(rec);
}

void TMainForm::ApplyChildPlacement(QWidget *window, const QString &code)
{
    if (!m_wndInf || !window)
        return;
    STCHILDWND_POSINF rec;
    if (!m_wndInf->CheckRestorSaveWnd(code) || m_wndInf->SearchChildWndInf(code, 0) != 1
        || m_wndInf->GetChildWndInf(&rec, 1) != 1)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : window;
    const bool wasMaximized = frame->isMaximized();
    if (wasMaximized || frame->isMinimized())
        frame->setWindowState(Qt::WindowNoState);
    // A stored place that is too small or lies outside the area is corrected:
    // the window keeps its own size and comes back into view.
    const QRect area = m_mdi->viewport()->rect();
    const QRect r = placement::Corrected(QRect(rec.iLeft, rec.iTop, rec.iWidth, rec.iHeight), frame->geometry(), area);
    frame->setGeometry(r);
    if (sub)
        sub->setProperty(kNormalRect, r);
    // A minimised state is never restored.
    if (rec.iWndState == 2 || wasMaximized)
        frame->setWindowState(Qt::WindowMaximized);
    frame->show();
    frame->raise();
    if (sub)
        m_mdi->setActiveSubWindow(sub);
}

void TMainForm::ReopenWindows()
{
    if (!m_wndInf)
        return;
    int count = 0;
    if (m_wndInf->SearchChildWndInf(count) != 1 || count <= 0)
        return;
    QList<STCHILDWND_POSINF> recs;
    if (m_wndInf->GetChildWndInf(recs, count) != 1)
        return;
    for (const STCHILDWND_POSINF &rec : std::as_const(recs)) {
        const int index = FindActionIndex(rec.cSyoriCd);
        if (index < 0)
            continue;
        QAction *action = m_actions.at(index);
        // Rights may have changed since the last exit: only what the user may run now.
        if (!action->isEnabled() || !action->isVisible())
            continue;
        QString code = rec.cSyoriCd;
        QString caption = action->text();
        qint16 runningUser = 0;
        QString runningCode;
        if (const int result = LaunchFunction(m_userCode, code, caption, runningUser, runningCode))
            qCWarning(lcShell) << "window of the last session not reopened:" << code << result;
    }
    if (!recs.isEmpty() && recs.last().iActive == 0 && m_dmenu) {
        if (QWidget *sub = m_dmenu->parentWidget())
            sub->raise();
    }
}
