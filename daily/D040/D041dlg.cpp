/*
 * Gives the shared slip settings dialog the screen name, message codes and item numbers it needs
 * to serve the sales slip.
 */
#include "daily/D040/D041dlg.h"

namespace
{

// clang-format off
const SettingsScreen kD041 = {
    "D041", "D040N_FUNCUPDCHK", "D040W_NODISPLAY_TITKMK", "D040",
    1, 3, 4, 5, 20054,
    { {4027, 20055}, {4028, 20056}, {4029, 20057}, {4030, 20058}, {4031, 20059} },
    20106, 20107, 0, false,
};
// clang-format on

} // namespace

TD041DlgFrm::TD041DlgFrm(QWidget *owner, TSlipProc *proc)
    : TSlipSettingsDlg(owner, proc, kD041)
{
}
