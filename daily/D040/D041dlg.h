#pragma once
// TD041DlgFrm: the function settings (機能設定) of the sales slip window,
// screen "D041": the slip settings dialog with the sales slip's screen and
// its layout dialog (F5).

#include "daily/SlipSettingsDlg.h"

using StD041Snapshot = StSlipSettings;

class TD041DlgFrm : public TSlipSettingsDlg
{
    Q_OBJECT

public:
    TD041DlgFrm(QWidget *owner, TSlipProc *proc);
};
