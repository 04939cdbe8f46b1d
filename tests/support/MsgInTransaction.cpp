// Linked into every test program above the base library: a message shown
// while a write transaction is open fails the running test.

#include "platform/msg/TMsgMgr.h"

#include <gtest/gtest.h>

namespace
{

const bool kMsgInTransactionFails = [] {
    (void)TMsgMgr::SetRefusalHandler([](const TMsgShown &m) {
        ADD_FAILURE() << "message shown inside a write transaction: "
                      << (m.code.isEmpty() ? m.text : m.code).toStdString();
    });
    return true;
}();

} // namespace
