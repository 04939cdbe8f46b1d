#include "daily/D010/D010wnd.h"

void TD010WndFrm::F8_Proc() { }
