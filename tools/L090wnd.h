#pragma once
// TL090WndFrm: "L090", asks the operation logger to show its log viewer and
// closes; the window itself never becomes visible.

#include "tools/LauncherWnd.h"

class TL090WndFrm : public TLauncherWnd
{
    Q_OBJECT

public:
    explicit TL090WndFrm(QWidget *owner = nullptr);
    ~TL090WndFrm() override;

    // Restores or stores the viewer's placement, as every window's.
    static void PlaceViewer(QWidget *viewer, bool restore);

protected:
    // Shows the operation log viewer modally and returns when it is closed.
    virtual void ShowLog();
    void RunTool() override;
};
