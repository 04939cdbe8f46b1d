/*
 * Sets up the slip items dialog for the memo alone.
 */
#include "daily/D010/D013dlg.h"

TD013DlgFrm::TD013DlgFrm(QWidget *owner, TSlipProc *proc)
    : TSlipItemsDlg(owner, proc, QStringLiteral("D013"), QStringLiteral("見積メモ"),
        QStringLiteral("::/D/D013.htm"), { 18017 })
{
}
