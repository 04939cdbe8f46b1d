#include "platform/bizobj/SlipSettings.h"

#include <iterator>

namespace slip
{

namespace
{

// clang-format off
// Sales and orders: 4025 to 4035 in order from slot 6.
const SettingSlot kSalesSlots[] = {
    {1094, 2}, {1095, 3},
    {4025, 6}, {4026, 7}, {4027, 8}, {4028, 9}, {4029, 10}, {4030, 11}, {4031, 12}, {4032, 13},
    {4033, 14}, {4034, 15}, {4035, 16},
};

// Estimates: 4030 and 4031 change places, 4036 has no slot, 4037 is in slot 18.
const SettingSlot kEstimateSlots[] = {
    {1094, 2}, {1095, 3},
    {4025, 6}, {4026, 7}, {4027, 8}, {4028, 9}, {4029, 10}, {4031, 11}, {4030, 12}, {4032, 13},
    {4033, 14}, {4034, 15}, {4035, 16}, {4037, 18},
};

// Deposits: the block runs 4025 to 4058 from slot 6, of which the window
// uses these; 4030 orders the slips.
const SettingSlot kDepositSlots[] = {
    {1094, 2}, {1095, 3},
    {4025, 6}, {4026, 7}, {4027, 8}, {4028, 9}, {4029, 10}, {4030, 11}, {4031, 12},
    {4033, 14}, {4034, 15},
};
// clang-format on

} // namespace

const SettingsBlock kSalesSettings { 8, kSalesSlots, int(std::size(kSalesSlots)), 4032, 5 };
// Orders keep the sales slip's places.
const SettingsBlock kOrderSettings { 6, kSalesSlots, int(std::size(kSalesSlots)), 4032, 5 };
const SettingsBlock kEstimateSettings { 5, kEstimateSlots, int(std::size(kEstimateSlots)), 4032, 5 };
const SettingsBlock kDepositSettings { 10, kDepositSlots, int(std::size(kDepositSlots)), 4030, 5 };

} // namespace slip
