#pragma once
// The function-settings blocks of the slip functions (SlipKind.h,
// SettingsBlock): sales slips, estimates, orders and deposits. The slip kinds point
// to theirs; the deposit's stands here until its kind is described.

#include "platform/bizobj/SlipKind.h"

namespace slip
{

extern const SettingsBlock kSalesSettings;
extern const SettingsBlock kOrderSettings;
extern const SettingsBlock kEstimateSettings;
extern const SettingsBlock kDepositSettings;

} // namespace slip
