#include "shell/ShellApp.h"

#include "shell/CustomHint.h"
#include "shell/JaCalendar.h"
#include "shell/Startup.h"

#include "platform/dialogs/TMsgBox.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace
{

// Every text the operator sees is Japanese, whatever the session's language:
// Qt's own texts (edit menus, dialogs) from Qt's translations, dates and the
// calendar (Sunday first, 年月 heading) from the Japanese locale.
void useJapanese(QApplication &app, QTranslator &translator)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    if (translator.load(japanese, QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
}

} // namespace

int runShell(int argc, char **argv, const Edition &edition)
{
    QApplication app(argc, argv);
    InstallWindowLayer();
    QCoreApplication::setOrganizationName(QStringLiteral("Vessar"));
    QCoreApplication::setApplicationName(
        edition.lite ? QStringLiteral("frontlite") : QStringLiteral("frontdesk"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/bmp/DefIcon.png")));
    QTranslator translator;
    useJapanese(app, translator);
    TCustomHint::Install();
    TJaCalendar::Install();
    TShellStartup startup(edition);
    return startup.Run();
}
