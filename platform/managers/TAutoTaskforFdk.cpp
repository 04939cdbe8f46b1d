#include "platform/managers/TAutoTaskforFdk.h"

namespace
{
TAutoTaskforFdk *instance = nullptr;
}

TAutoTaskforFdk *TAutoTaskforFdk::Inst()
{
    if (!instance)
        instance = new TAutoTaskforFdk;
    return instance;
}

void TAutoTaskforFdk::Release()
{
    delete instance;
    instance = nullptr;
}
