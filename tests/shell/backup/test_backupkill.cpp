// A backup process killed at random moments never leaves a file under the
// final name that does not restore, and never loses the previous backup;
// what it leaves (the plain working copy, a hidden partial file) is gone
// after the cleaning of the next start.

#include "BackupTestEnv.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

TEST_F(BackupTestEnv, KilledBackupsNeverLeaveABrokenOrMissingFile)
{
    FDK_EMBEDDED_ONLY();
    const QString dest = path("dest/company.backup");
    QDir().mkpath(path("dest"));
    {
        StKshInfo rec = Record();
        TBkupProc proc;
        QString error;
        int fast = 0;
        ASSERT_TRUE(proc.BackupDatabase(0, dest, rec, 1, fast, QString(), error)) << error.toStdString();
    }
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/backup_worker");
    ASSERT_TRUE(QFileInfo(worker).isExecutable());
    QRandomGenerator rng(20240115);
    int finishedBackups = 0;
    int roundsWithLeftovers = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        QProcess p;
        p.start(worker,
            { NameOf(nameidx::DataFolder), NameOf(nameidx::UserFolder),
                QStringLiteral("FDK_SAMPLE01"), dest, QStringLiteral("1000") });
        ASSERT_TRUE(p.waitForStarted(-1));
        QByteArray out;
        while (!out.contains("ready\n") && p.waitForReadyRead(-1))
            out += p.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready\n"));
        QThread::msleep(rng.bounded(5, 250));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(-1);
        out += p.readAllStandardOutput();
        finishedBackups += out.count("done");
        if (round % 10 == 9 || round < 3) {
            // The file under the final name restores, whatever moment the kill hit.
            const QString restored = backuptest::Restore(dest, QStringLiteral("pw"), path("r%1").arg(round), nullptr);
            QMap<QString, int> counts;
            ASSERT_FALSE(restored.isEmpty());
            ASSERT_TRUE(backuptest::OpenAndCount(restored, &counts));
            EXPECT_EQ(SourceCounts(), counts);
        } else {
            ASSERT_TRUE(QFileInfo::exists(dest));
        }
        // Only the final file and at most one hidden partial one.
        const QDir::Filters files = QDir::Files | QDir::Hidden;
        EXPECT_LE(QDir(path("dest")).entryList(files).size(), 2);
        const QDir work(TBkupProc::WorkFolder());
        if (QDir(path("dest")).entryList(files).size() > 1 || !work.entryList(files).isEmpty())
            ++roundsWithLeftovers;
        TBkupProc::RemoveLeftovers();
        EXPECT_EQ(QStringList { QStringLiteral("company.backup") }, QDir(path("dest")).entryList(files));
        EXPECT_EQ(QStringList(), work.entryList(files));
    }
    RecordProperty("finished_backups", finishedBackups);
    RecordProperty("rounds_with_leftovers", roundsWithLeftovers);
}
