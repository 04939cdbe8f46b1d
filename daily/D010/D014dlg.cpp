/*
 * Sets up the slip items dialog for the five extra estimate dates.
 */
#include "daily/D010/D014dlg.h"

TD014DlgFrm::TD014DlgFrm(QWidget *owner, TSlipProc *proc)
    : TSlipItemsDlg(owner, proc, QStringLiteral("D014"), QStringLiteral("見積日付"),
        QStringLiteral("::/D/D014.htm"), { 18011, 18012, 18013, 18014, 18015 })
{
}
