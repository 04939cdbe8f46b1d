#pragma once
// Window-message vocabulary shared by every window of the system.
//
// Windows, packages and outside programs talk by numbered messages with two
// parameters. A handle is the number under which a window (any QObject) is
// registered with the message layer (WinMessages.h); 0 names no window. The
// numbers below are part of the contract between the shell, the packages and
// outside programs and must not change.

#include <QtGlobal>

using HWND = quintptr;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;
using UINT = quint32;

// One message as a window's Dispatch receives it; Result is what SendMessage returns.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The record of WM_COPYDATA (lParam points to it while the message is handled).
struct COPYDATASTRUCT {
    quintptr dwData = 0;
    quint32 cbData = 0;
    const void *lpData = nullptr;
};

// clang-format off
// System messages.
constexpr UINT WM_DESTROY              = 0x0002;
constexpr UINT WM_SIZE                 = 0x0005;
constexpr UINT WM_SETFOCUS             = 0x0007;
constexpr UINT WM_SETTEXT              = 0x000C;
constexpr UINT WM_PAINT                = 0x000F;
constexpr UINT WM_CLOSE                = 0x0010;
constexpr UINT WM_QUERYENDSESSION      = 0x0011;
constexpr UINT WM_QUIT                 = 0x0012;
constexpr UINT WM_ERASEBKGND           = 0x0014;
constexpr UINT WM_ENDSESSION           = 0x0016;
constexpr UINT WM_ACTIVATEAPP          = 0x001C;
constexpr UINT WM_MOUSEACTIVATE        = 0x0021;
constexpr UINT WM_DRAWITEM             = 0x002B;
constexpr UINT WM_COPYDATA             = 0x004A;
constexpr UINT WM_KEYDOWN              = 0x0100;
constexpr UINT WM_KEYUP                = 0x0101;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION   = 0x010E;
constexpr UINT WM_IME_COMPOSITION      = 0x010F;
constexpr UINT WM_MDITILE              = 0x0226;
constexpr UINT WM_MDICASCADE           = 0x0227;
constexpr UINT WM_MDIICONARRANGE       = 0x0228;
constexpr UINT WM_USER                 = 0x0400;
constexpr UINT CM_TABSTOPCHANGED       = 0xB028;

// Messages of the system (WM_USER range and above).
constexpr UINT WM_FORM_RESETACTIVATE   = 0x0464;
constexpr UINT WM_PREVIEW_PRINT        = 0x04A5;
constexpr UINT WM_FUNCTION_CLOSED      = 0x0612;
constexpr UINT WM_FUNCTION_CALLED      = 0x0613;
constexpr UINT WM_FUNCTION_ACTIVATE    = 0x0614;
constexpr UINT WM_RELOGIN              = 0x0615;
constexpr UINT WM_ENV_CHANGED          = 0x0616;
constexpr UINT WM_USER_CHANGED         = 0x0617;
constexpr UINT WM_FUNCTION_EXECUTE     = 0x0618;
constexpr UINT WM_FUNCTION_UNLOCK      = 0x0619;
constexpr UINT WM_STARTUP_CHECK        = 0x061A;
constexpr UINT WM_SAVE_PLACEMENT       = 0x061B;
constexpr UINT WM_END_OF_PRINT         = 0x061C;
constexpr UINT WM_MODAL_STATE          = 0x0626;
constexpr UINT WM_BACKUP_PROGRESS      = 0x0630;
constexpr UINT WM_RESTORE_FRONT        = 0x063A;
constexpr UINT WM_ACCDATA_SELECTED     = 0x0659;
constexpr UINT WM_INSTRUCTOR_START     = 0x0662;
constexpr UINT WM_PANEL_TOGGLE         = 0x0667;
constexpr UINT WM_BRIDGE_MODAL_END     = 0x0668;
constexpr UINT WM_BRIDGE_MODAL_BEGIN   = 0x0669;
constexpr UINT WM_FORM_CHANGESTATE     = 0x068A;
constexpr UINT WM_CAL_GETERRFOCUS      = 0x06EE;
constexpr UINT WM_GRID_LINEOUT         = 0x072D;
constexpr UINT WM_GRID_LINEIN          = 0x072E;
constexpr UINT WM_GRID_LBUTTONDOWN     = 0x072F;
constexpr UINT WM_NOTICE_OPEN          = 0x075D;
constexpr UINT WM_NOTICE_ACTIVATE      = 0x075E;
constexpr UINT WM_AUTOTASK_EXECUTE     = 0x075F;
constexpr UINT WM_NOTICE_CLOSE         = 0x0760;
constexpr UINT WM_PDF_SEND             = 0x0761;
constexpr UINT WM_DIRECTMENU_COMMAND   = 0x0BD8;
constexpr UINT WM_STORAGE_SETTINGS     = 0x0BDC;
constexpr UINT WM_STORAGE_RETCODE      = 0x13A0;
constexpr UINT WM_CURSORKEY_DOWN       = 0x5222;
constexpr UINT WM_CURSORKEY_UP         = 0x5254;

// WM_COPYDATA requests (dwData).
constexpr quintptr COPYDATA_LAUNCH           = 1;
constexpr quintptr COPYDATA_STORAGE_SETTINGS = 3036;
constexpr quintptr COPYDATA_STORAGE_RETCODE  = 5024;

// Virtual keys carried by WM_KEYDOWN / WM_KEYUP and the cursor-key messages.
constexpr WPARAM VK_BACK   = 0x08;
constexpr WPARAM VK_TAB    = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT  = 0x10;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_LEFT   = 0x25;
constexpr WPARAM VK_UP     = 0x26;
constexpr WPARAM VK_RIGHT  = 0x27;
constexpr WPARAM VK_DOWN   = 0x28;
constexpr WPARAM VK_F1     = 0x70;
constexpr WPARAM VK_F2     = 0x71;
constexpr WPARAM VK_F3     = 0x72;
constexpr WPARAM VK_F4     = 0x73;
constexpr WPARAM VK_F5     = 0x74;
constexpr WPARAM VK_F6     = 0x75;
constexpr WPARAM VK_F7     = 0x76;
constexpr WPARAM VK_F8     = 0x77;
constexpr WPARAM VK_F9     = 0x78;
constexpr WPARAM VK_F10    = 0x79;
constexpr WPARAM VK_F11    = 0x7A;
constexpr WPARAM VK_F12    = 0x7B;

// Message-box flags and answers (TMsgMgr::MsgBox).
constexpr UINT MB_OK               = 0x00;
constexpr UINT MB_OKCANCEL         = 0x01;
constexpr UINT MB_YESNOCANCEL      = 0x03;
constexpr UINT MB_YESNO            = 0x04;
constexpr UINT MB_ICONERROR        = 0x10;
constexpr UINT MB_ICONQUESTION     = 0x20;
constexpr UINT MB_ICONWARNING      = 0x30;
constexpr UINT MB_ICONINFORMATION  = 0x40;
constexpr UINT MB_DEFBUTTON2       = 0x100;
constexpr UINT MB_DEFBUTTON3       = 0x200;

constexpr int IDOK     = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES    = 6;
constexpr int IDNO     = 7;
// clang-format on
