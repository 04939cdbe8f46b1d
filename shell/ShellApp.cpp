#include "shell/ShellApp.h"

#include "shell/CustomHint.h"
#include "shell/Startup.h"

#include <QApplication>

int runShell(int argc, char **argv, const Edition &edition)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vessar"));
    QCoreApplication::setApplicationName(
        edition.lite ? QStringLiteral("frontlite") : QStringLiteral("frontdesk"));
    TCustomHint::Install();
    TShellStartup startup(edition);
    return startup.Run();
}
