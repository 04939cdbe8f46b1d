#pragma once
// TD013DlgFrm: the estimate's memo (item 18017), screen "D013": the slip
// items dialog with the estimate's memo; the estimate window commits it.

#include "daily/SlipItemsDlg.h"

class TD013DlgFrm : public TSlipItemsDlg
{
    Q_OBJECT

public:
    TD013DlgFrm(QWidget *owner, TSlipProc *proc);
};
