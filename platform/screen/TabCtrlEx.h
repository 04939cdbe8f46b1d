#pragma once
// TTabCtrlEx: the tab control of the generated screens. Ctrl+Page Up and
// Ctrl+Page Down turn to the previous and next page (with wrap-around), as do
// the arrow keys while it has the focus.

#include <QTabBar>

class TTabCtrlEx : public QTabBar
{
    Q_OBJECT

public:
    explicit TTabCtrlEx(QWidget *parent = nullptr);

    // Turns by step pages (+1 / -1), wrapping round; skips disabled pages.
    void TurnPage(int step);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
