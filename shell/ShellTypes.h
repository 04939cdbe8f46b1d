#pragma once
// Records the main window exchanges with the function windows and the
// outside components, and the checks every launch request goes through.

#include "platform/win/WinRecords.h"
#include "platform/win/WinTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// One open function window: its function code (at most 30 CP932 bytes, the
// 31-byte field of the original) and its window handle. The pointer is only
// used after the handle was found in the window list.
struct StFUNCWND {
    QString cSyoriCd;
    HWND hWnd = 0;
    QPointer<QWidget> Form;
    QPointer<QWidget> Opener; // the function window that asked for this one, if any
};

namespace shellcode
{

// Longest function code in CP932 bytes (the 31-byte field with its zero).
constexpr int kMaxCodeBytes = 30;

// A function code as the launch chain accepts it: letters, digits and '_',
// at most kMaxCodeBytes CP932 bytes (after trimming).
bool IsWellFormedCode(const QString &code);

// The code as the text of a message: trimmed, cut to kMaxCodeBytes bytes,
// control characters replaced, so that a bad request cannot fill the screen.
QString ShownCode(const QString &code);

} // namespace shellcode

// Results of LaunchFunction beyond the exclusive-control results.
constexpr int kLaunchNoWindow = -2; // no package made a window for the code
constexpr int kLaunchProgramRefused = -3; // an outside program outside the install folder, or not installed
constexpr int kLaunchWindowFailed = -4; // a package failed to make its window (an error, not "no such function")
