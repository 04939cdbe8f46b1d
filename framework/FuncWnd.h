#pragma once
// What every function window tells the main window, and how it asks for
// another function.
//
// A function window lives in the MDI area of the main window, so the main
// window is the top-level window around it. A window outside an MDI area
// (a test, a stray top-level window) has no main window: its reports go
// nowhere and its requests fail.
//
// Closing is reported in two steps, in this order: WM_SAVE_PLACEMENT is sent
// (lParam the window object as a QWidget pointer) while the window still has
// its size, then WM_FUNCTION_CLOSED is posted (lParam the window's handle).

#include "platform/win/WinTypes.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace funcwnd
{

// The handle of the window (registered on first use).
HWND HandleOf(QWidget *window);
// The handle of the main window around the window, or 0.
HWND MainWindowOf(const QWidget *window);

// WM_SAVE_PLACEMENT, sent; false without a main window.
bool SendSavePlacement(QWidget *window);
// WM_FUNCTION_CLOSED, posted; false without a main window.
bool PostFunctionClosed(QWidget *window);
// WM_RESTORE_FRONT (Esc), posted; false without a main window.
bool PostRestoreFront(QWidget *window);
// WM_CLOSE to the window itself, posted.
bool PostClose(QWidget *window);
// Closes the MDI sub-window around a closing window, so that no empty frame
// stays behind in the main window (call from the window's close handling).
void CloseFrame(QWidget *window);

// Asks the main window to open the function of code with up to ten keys:
// stores the argument block and posts WM_FUNCTION_CALLED (lParam the
// window's handle). False, with nothing stored, when the code is not a
// plain function code or there is no main window.
[[nodiscard]] bool CallFunction(QWidget *from, const QString &code, const QStringList &keys = {});

// The name of every function of the function master (SyoriMst), by code; empty when it cannot be read.
QHash<QString, QString> FunctionNames();

// True for a function code of four upper-case letters and digits ("D040", "YC30").
bool IsFunctionCode(const QString &code);

// Sets the outer size of the window: the frame of its MDI sub-window when it
// has one, else the window itself.
void SetFrameSize(QWidget *window, int width, int height);
// The outer size of the window, as SetFrameSize sets it.
QSize FrameSize(const QWidget *window);
// Sets the outer size, within the room the window opens in (the main
// window's area, else the screen's work area), and moves an MDI frame back
// into that area where it would stand out of it.
void FitFrameSize(QWidget *window, QSize size);

} // namespace funcwnd
