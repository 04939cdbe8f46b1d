#pragma once
// The program's help window: shows a help page (an installed file or a page
// bundled with the program) in a window of its own, one window reused for
// every topic, so that F1 works without a browser on the machine.

#include <QString>
#include <QUrl>

namespace helpwnd
{

// Shows the page; true when it could be read.
bool Show(const QUrl &page);
// Closes the window (at exit).
void Close();

// The shell's own pages: the main window (with the list of every function)
// and the direct menu.
inline constexpr char kMainTopic[] = "::/main/index.htm";
inline constexpr char kDirectMenuTopic[] = "::/main/dmenu.htm";
// The page of a function ("::/D/D040.htm"), installed or bundled; empty when it has none.
QString TopicOf(const QString &code);
// Opens a topic through the help manager.
void Open(const QString &topic);

} // namespace helpwnd
