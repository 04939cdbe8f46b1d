#pragma once
// Entry of the daily package.

class QString;
class QWidget;

// Creates the window of a daily function code. The code is compared whole and
// case-sensitive with "D010" … "D090" (the window gets the caption) and with
// "D040AUTO", "D060AUTO", "D070AUTO" and "D090AUTO" (the window of the code
// without "AUTO" runs its automatic task inside this call; its caption stays
// the form's own). Any other code, and a code whose window is not part of this
// build, answers null, so that the shell offers the code to the next package.
// Neither argument is changed.
//
// The window has no parent (the application owns it) and is not shown yet:
// the caller puts it into its MDI area and shows it. It frees itself when it
// closes. An exception thrown by a window's constructor reaches the caller.
QWidget *StartFunctionDailyMenuD(QString &code, QString &caption);
