/*
 * Hands the slip settings dialog the order's constant screen table, kD021; the class adds no
 * behaviour of its own.
 */
#include "daily/D020/D021dlg.h"

namespace
{

// clang-format off
const SettingsScreen kD021 = {
    "D021", "D020N_FUNCUPDCHK", "D020W_NODISPLAY_TITKMK", nullptr,
    1, 2, 3, 5, 19047,
    { {4027, 19048}, {4028, 19049}, {4029, 19050}, {4030, 19051}, {4031, 19052} },
    19055, 19056, 0, false,
};
// clang-format on

} // namespace

TD021DlgFrm::TD021DlgFrm(QWidget *owner, TSlipProc *proc)
    : TSlipSettingsDlg(owner, proc, kD021)
{
}
