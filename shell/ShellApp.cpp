#include "shell/ShellApp.h"

#include <QApplication>
#include <QMainWindow>

int runShell(int argc, char **argv, const Edition &edition)
{
    QApplication app(argc, argv);
    QMainWindow win;
    win.setWindowTitle(edition.lite ? QStringLiteral("販売管理 lite") : QStringLiteral("販売管理"));
    win.resize(1024, 720);
    win.show();
    return app.exec();
}
