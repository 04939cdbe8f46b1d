#pragma once
// TD014DlgFrm: the estimate's five extra dates (items 18011 to 18015),
// screen "D014": the slip items dialog with date pickers; the estimate
// window commits the dates.

#include "daily/SlipItemsDlg.h"

class TD014DlgFrm : public TSlipItemsDlg
{
    Q_OBJECT

public:
    TD014DlgFrm(QWidget *owner, TSlipProc *proc);
};
