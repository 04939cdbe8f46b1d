#pragma once
// Records that windows send to the main window with WM_MODAL_STATE and
// WM_RELOGIN; owned by the sender while the message is sent.

#include "platform/win/WinTypes.h"

#include <QString>

// lParam of WM_MODAL_STATE, owned by the sender while the message is sent.
// Flags: bit 0 set begins a modal phase (17, or 33 which also hides the main
// window); 2 ends it.
struct StMODALINFO {
    void *PrtHelper = nullptr;
    HWND hWnd = 0;
    quint32 Flags = 0;
};

// lParam of WM_RELOGIN, owned by the sender while the message is sent. The
// shell writes the result of the new login (greater than 0: logged in).
struct StRELOGININFO {
    QString Server;
    QString Database;
    QString User;
    QString Password;
    qint16 Result = 0;
};
