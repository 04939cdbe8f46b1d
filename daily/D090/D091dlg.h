#pragma once
// TD091DlgFrm: the function settings (機能設定) of the deposit window,
// screen "D091": the slip settings dialog with the deposit's screen (the
// slip order is setting 4030, the ledger after a save 4031).

#include "daily/SlipSettingsDlg.h"

class TD091DlgFrm : public TSlipSettingsDlg
{
    Q_OBJECT

public:
    TD091DlgFrm(QWidget *owner, TSlipProc *proc);
};
