/*
 * Sets up the shared slip settings dialog with the estimate's screen, message names and item
 * numbers, and adds no behaviour itself.
 */
#include "daily/D010/D011dlg.h"

namespace
{

// clang-format off
const SettingsScreen kD011 = {
    "D011", "D010N_FUNCUPDCHK", "D010W_NODISPLAY_TITKMK", nullptr,
    1, 2, 3, 5, 18062,
    { {4027, 18065}, {4028, 18066}, {4029, 18067}, {4030, 18070}, {4031, 18068} },
    18071, 18072, 18073, true,
};
// clang-format on

} // namespace

TD011DlgFrm::TD011DlgFrm(QWidget *owner, TSlipProc *proc)
    : TSlipSettingsDlg(owner, proc, kD011)
{
}
