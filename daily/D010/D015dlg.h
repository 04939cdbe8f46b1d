#pragma once
// TD015DlgFrm: the company lines of the printed estimate (screen "D015"),
// the slip printings' company-line dialog.

#include "daily/SlipJshDlg.h"

class TD015DlgFrm : public TSlipJshDlg
{
    Q_OBJECT

public:
    TD015DlgFrm(QWidget *owner, TSlipProc *proc)
        : TSlipJshDlg(owner, proc, QStringLiteral("D015"))
    {
    }
};
