#include "daily/helpers/StdFunc.h"
