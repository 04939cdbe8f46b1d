/*
 * Turns tab pages from the keyboard: the key handler reduces a key to a step of -1 or +1, and
 * TurnPage walks that way to the next enabled tab. Keys with other meanings are ignored, so they
 * travel on to the parent widget.
 */
#include "platform/screen/TabCtrlEx.h"

#include <QKeyEvent>

TTabCtrlEx::TTabCtrlEx(QWidget *parent)
    : QTabBar(parent)
{
    setObjectName("TTabCtrlEx");
    setFocusPolicy(Qt::StrongFocus);
    setDrawBase(true);
    setExpanding(false);
}

void TTabCtrlEx::TurnPage(int step)
{
    const int n = count();
    if (n == 0 || (step != 1 && step != -1))
        return;
    int i = currentIndex();
    for (int k = 0; k < n; ++k) {
        // Adding n keeps the remainder from going negative: on tab 0 of 4 with step -1, (0 - 1 +
        // 4) % 4 gives 3.
        i = (i + step + n) % n;
        if (isTabEnabled(i)) {
            setCurrentIndex(i);
            return;
        }
    }
}

void TTabCtrlEx::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    if ((ctrl && event->key() == Qt::Key_PageUp)
        || (mods == Qt::NoModifier && event->key() == Qt::Key_Left)) {
        TurnPage(-1);
        event->accept();
        return;
    }
    if ((ctrl && event->key() == Qt::Key_PageDown)
        || (mods == Qt::NoModifier && event->key() == Qt::Key_Right)) {
        TurnPage(1);
        event->accept();
        return;
    }
    event->ignore();
}
