#include "framework/ZelCommon.h"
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

// Qt's Japanese catalogue has the file dialog's kind names ("Folder",
// "Drive", "%1 File" …) under the dialog's own context, while Qt asks for
// them under the icon provider's: answer those from the dialog's.
class TFileKindTranslator : public QTranslator
{
public:
    TFileKindTranslator(const QTranslator *qt, QObject *owner)
        : QTranslator(owner)
        , m_qt(qt)
    {
    }

    QString translate(
        const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return QString();
        return m_qt->translate("QFileDialog", sourceText, disambiguation, n);
    }

    bool isEmpty() const override { return false; }

private:
    const QTranslator *m_qt;
};

} // namespace

void shellapp::PrepareJapaneseDates()
{
    // Qt reads the system locale's date forms once, from the environment,
    // where LC_ALL outranks LC_TIME: its value moves to LANG, so that the
    // other categories stay as the session had them.
    if (qEnvironmentVariableIsSet("LC_ALL")) {
        qputenv("LANG", qgetenv("LC_ALL"));
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "ja_JP.UTF-8");
}

void shellapp::UseJapanese(QApplication &app)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    auto *qt = new QTranslator(&app);
    if (!qt->load(japanese, QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    app.installTranslator(qt);
    app.installTranslator(new TFileKindTranslator(qt, &app));
}

int runShell(int argc, char **argv, const Edition &edition)
{
    shellapp::PrepareJapaneseDates();
    QApplication app(argc, argv);
    InstallWindowLayer();
    QCoreApplication::setOrganizationName(QStringLiteral("Vessar"));
    QCoreApplication::setApplicationName(
        edition.lite ? QStringLiteral("frontlite") : QStringLiteral("frontdesk"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/bmp/DefIcon.png")));
    shellapp::UseJapanese(app);
    zel::UseScreenFont();
    TCustomHint::Install();
    TJaCalendar::Install();
    TShellStartup startup(edition);
    return startup.Run();
}
