#pragma once
// TD011DlgFrm: the function settings (機能設定) of the estimate window,
// screen "D011": the slip settings dialog with the estimate's screen and
// its product search pattern (setting 4037).

#include "daily/SlipSettingsDlg.h"

class TD011DlgFrm : public TSlipSettingsDlg
{
    Q_OBJECT

public:
    TD011DlgFrm(QWidget *owner, TSlipProc *proc);
};
