#pragma once
// The function-settings blocks of the slip functions (SlipKind.h,
// SettingsBlock): sales slips, estimates, orders and deposits. The slip kinds point
// to theirs.

#include "platform/bizobj/SlipKind.h"

namespace slip
{

extern const SettingsBlock kSalesSettings;
extern const SettingsBlock kOrderSettings;
extern const SettingsBlock kEstimateSettings;
extern const SettingsBlock kDepositSettings;

} // namespace slip
