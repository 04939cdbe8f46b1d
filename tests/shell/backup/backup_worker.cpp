// Makes backups of one company into one file, over and over, until killed
// (the kill test ends it at random moments).
// Arguments: data folder, user folder, company database, destination, count.

#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "shell/Bkupproc.h"
#include "shell/InstallEnv.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    TDbRegistry::instance().setDataFolder(args.at(1));
    TNameMgr::Instance()->SetName(nameidx::UserFolder, args.at(2));
    StKshInfo rec;
    rec.cDbNm = args.at(3);
    const int count = args.at(5).toInt();
    // The killer waits for this, so that its kill hits a backup, not the start.
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < count; ++i) {
        TBkupProc proc;
        QString error;
        int fast = i % 3 == 2 ? 1 : 0;
        if (!proc.BackupDatabase(0, args.at(4), rec, 1, fast, i % 2 ? QStringLiteral("pw") : QString(), error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("done %d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
