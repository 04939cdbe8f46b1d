#pragma once
// How long a test waits on the event loop for something that comes on its
// own (a posted call, a timer, another thread, a window that closes).
//
// A test never depends on the machine's speed: the limit is far above any
// normal run (those take well under a second of it), so that only a hang
// reaches it, never a busy machine. Outside programs are waited for without
// a limit (QProcess::waitForFinished(-1)); CTest's own time-out ends a hung one.

namespace fdktest
{

// Ten minutes.
constexpr int kPatienceMs = 10 * 60 * 1000;

} // namespace fdktest
