#pragma once
// TD021DlgFrm: the function settings (機能設定) of the order window, screen
// "D021": the slip settings dialog with the order's screen.

#include "daily/SlipSettingsDlg.h"

class TD021DlgFrm : public TSlipSettingsDlg
{
    Q_OBJECT

public:
    TD021DlgFrm(QWidget *owner, TSlipProc *proc);
};
