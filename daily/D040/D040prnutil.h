#pragma once
// The sales printing's names for the slip printing helpers.

#include "daily/SlipPrnUtil.h"

namespace d040prn = slipprn;
