#pragma once
// The main window's few reads of the databases, kept out of the window.

#include <QString>

namespace shelldb
{

// The database engine and its version for the status bar ("SQLite 3.40.1");
// empty without a connection.
QString ServerVersionText();

// The own-company start-up check value (JshInfo.iJshInfoNInt2); -1 when it
// cannot be read, 0 when empty.
int StartupCheckValue();

// True when the logged-in database answers a trivial statement, or when
// there is no connection to test.
bool ConnectionAnswers();

} // namespace shelldb
