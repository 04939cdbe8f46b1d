/*
 * Creates the shared automatic-run object on first use; after Release, the next Inst starts with
 * an empty record.
 */
#include "platform/managers/TAutoTaskforFdk.h"

namespace
{
TAutoTaskforFdk *autoTaskInstance = nullptr;
}

TAutoTaskforFdk *TAutoTaskforFdk::Inst()
{
    if (!autoTaskInstance)
        autoTaskInstance = new TAutoTaskforFdk;
    return autoTaskInstance;
}

void TAutoTaskforFdk::Release()
{
    delete autoTaskInstance;
    autoTaskInstance = nullptr;
}
