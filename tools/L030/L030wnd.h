#pragma once
// TL030WndFrm: "L030", journal data for the accounting product. A hidden
// launcher: it shows the journal dialog modally and closes when it ends.

#include "tools/LauncherWnd.h"

class TL030WndFrm : public TLauncherWnd
{
    Q_OBJECT

public:
    explicit TL030WndFrm(QWidget *owner = nullptr);
    ~TL030WndFrm() override;

protected:
    void RunTool() override;
};
