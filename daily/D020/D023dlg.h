#pragma once
// TD023DlgFrm: the company lines of the printed order (screen "D023"), the
// slip printings' company-line dialog.

#include "daily/SlipJshDlg.h"

class TD023DlgFrm : public TSlipJshDlg
{
    Q_OBJECT

public:
    TD023DlgFrm(QWidget *owner, TSlipProc *proc)
        : TSlipJshDlg(owner, proc, QStringLiteral("D023"))
    {
    }
};
