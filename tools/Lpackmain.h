#pragma once
// Entry of the tool package.

class QString;
class QWidget;

// Creates the window of a tool function code: the code is compared whole and
// case-sensitive with "L010" … "L110"; the window gets the caption. Any other
// code (also a table code with "AUTO" appended), and a code whose window is
// not part of this build, answers null, so that the shell offers the code to
// the next package. Neither argument is changed; every call makes a new window.
//
// The window has no parent (the application owns it) and is not shown yet:
// the caller puts it into its MDI area and shows it; the tool does its work
// when shown. It frees itself when it closes. An exception thrown by a
// window's constructor reaches the caller.
QWidget *StartFunctionToolMenu(QString &code, QString &caption);

// A tool function whose window lives in a sub-folder of the package
// (tools/L030 ...) registers its window maker here when the library is
// loaded; the entry answers its code with it. True when registered.
using ToolWindowMaker = QWidget *(*)();
bool RegisterToolWindow(const char *code, ToolWindowMaker make);
