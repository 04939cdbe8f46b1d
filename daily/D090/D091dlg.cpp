#include "daily/D090/D091dlg.h"

namespace
{

// clang-format off
const SettingsScreen kD091 = {
    "D091", "D090N_FUNCUPDCHK", nullptr, "D090",
    1, 2, 3, 5, 21048,
    // The footer's last billing and deposits since are shown until the operator says otherwise.
    { {4027, 21051}, {4028, 21052, true}, {4029, 21053, true}, {4031, 1235} },
    21054, 21055, 0, false,
};
// clang-format on

} // namespace

TD091DlgFrm::TD091DlgFrm(QWidget *owner, TSlipProc *proc)
    : TSlipSettingsDlg(owner, proc, kD091)
{
    // Its keys do nothing only with Shift.
    m_keysOffWith = Qt::ShiftModifier;
}
