#include "shell/MdiClient.h"

#include <QApplication>
#include <QEvent>

TMdiClient::TMdiClient(QWidget *parent)
    : QMdiArea(parent)
{
}

bool TMdiClient::WindowKeysReach(const QObject *receiver) const
{
    if (!receiver || !receiver->isWidgetType() || QApplication::activeModalWidget())
        return false;
    const auto *w = static_cast<const QWidget *>(receiver);
    // A dialog or other window of a function window is a window of its own.
    return w->window() == window() && window()->isEnabled();
}

bool TMdiClient::eventFilter(QObject *watched, QEvent *event)
{
    // The area sees every key of the program (its Ctrl+Tab); it acts on none
    // that another window should have.
    const QEvent::Type t = event->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && !WindowKeysReach(watched))
        return false;
    return QMdiArea::eventFilter(watched, event);
}
