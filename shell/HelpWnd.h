#pragma once
// The program's help window: shows a help page (an installed file or a page
// bundled with the program) in a window of its own, one window reused for
// every topic, so that F1 works without a browser on the machine.

#include <QUrl>

namespace helpwnd
{

// Shows the page; true when it could be read.
bool Show(const QUrl &page);
// Closes the window (at exit).
void Close();

} // namespace helpwnd
