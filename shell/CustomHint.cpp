#include "shell/CustomHint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

TCustomHint::TCustomHint(QObject *parent)
    : QObject(parent)
{
}

void TCustomHint::Install()
{
    if (!qApp || qApp->findChild<TCustomHint *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new TCustomHint(qApp));
}

bool TCustomHint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Widgets with their own duration, or that draw their own tips (item views,
    // tool bars that ask their actions), keep the toolkit's handling.
    if (!widget || widget->toolTip().isEmpty() || widget->toolTipDuration() > 0)
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), HintHidePause);
    return true;
}
