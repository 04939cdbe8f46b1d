// Placements of the main window and the function windows, per company and
// user, and the reopening at start of the windows open at the last exit.

#include "shell/Mdifrm.h"

#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TWndInfMgr.h"
#include "shell/InstallEnv.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace
{

const char *const kNormalRect = "fdkNormalRect";

qint16 stateOf(const QWidget *w)
{
    if (w->isMinimized())
        return 1;
    if (w->isMaximized())
        return 2;
    return 0;
}

// The rectangle of a sub-window in its normal state.
QRect normalRect(const QMdiSubWindow *sub)
{
    if (sub->windowState() == Qt::WindowNoState)
        return sub->geometry();
    const QRect r = sub->property(kNormalRect).toRect();
    return r.isValid() ? r : sub->geometry();
}

} // namespace

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(watched)) {
            if (sub->windowState() == Qt::WindowNoState)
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
        return;
    const QRect current = isWindow() && normalGeometry().isValid() ? normalGeometry() : geometry();
    if (rec.iLeft == current.left() && rec.iTop == current.top() && rec.iWidth == current.width()
        && rec.iHeight == current.height() && rec.iWndState == stateOf(this))
        return;
    const QRect remembered = current;
    setWindowState(Qt::WindowNoState);
    setGeometry(rec.iLeft, rec.iTop, rec.iWidth, rec.iHeight);
    if (rec.iWndState == 2)
        setWindowState(Qt::WindowMaximized);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->availableVirtualGeometry() : QRect(0, 0, 1024, 768);
    // A place on a screen that is no longer there: back to the old size, centred.
    if (rec.iLeft > desk.right() || rec.iTop > desk.bottom() || rec.iLeft + rec.iWidth <= 0
        || rec.iTop + rec.iHeight <= 0) {
        setWindowState(Qt::WindowNoState);
        QRect r = remembered;
        r.moveCenter(desk.center());
        setGeometry(r);
    }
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
    frame->hide();
    const bool wasMaximized = frame->isMaximized();
    if (wasMaximized)
        frame->setWindowState(Qt::WindowNoState);
    frame->setGeometry(rec.iLeft, rec.iTop, rec.iWidth, rec.iHeight);
    if (sub)
        sub->setProperty(kNormalRect, sub->geometry());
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
        (void)LaunchFunction(m_userCode, code, caption, runningUser, runningCode);
    }
    if (!recs.isEmpty() && recs.last().iActive == 0 && m_dmenu) {
        if (QWidget *sub = m_dmenu->parentWidget())
            sub->raise();
    }
}
