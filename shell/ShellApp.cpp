#include "shell/ShellApp.h"

#include "shell/CustomHint.h"
#include "shell/Startup.h"

#include "platform/dialogs/TMsgBox.h"

#include <QApplication>

int runShell(int argc, char **argv, const Edition &edition)
{
    QApplication app(argc, argv);
    InstallWindowLayer();
    QCoreApplication::setOrganizationName(QStringLiteral("Vessar"));
    QCoreApplication::setApplicationName(
        edition.lite ? QStringLiteral("frontlite") : QStringLiteral("frontdesk"));
    TCustomHint::Install();
    TShellStartup startup(edition);
    return startup.Run();
}
