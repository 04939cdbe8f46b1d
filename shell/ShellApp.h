#pragma once

#include "shell/Edition.h"

class QApplication;

// Runs the main program of an edition: start-up, message loop and exit.
int runShell(int argc, char **argv, const Edition &edition);

namespace shellapp
{

// Before the application object exists: dates that Qt writes in the
// system's form (the file dialog's 更新日 column) take the Japanese form.
void PrepareJapaneseDates();
// Every text the operator sees is Japanese, whatever the session's language:
// Qt's own texts (file dialog, edit menus, buttons) from Qt's translations,
// dates and the calendar from the Japanese locale. The translators belong
// to the application.
void UseJapanese(QApplication &app);

} // namespace shellapp
