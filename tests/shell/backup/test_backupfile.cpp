// Backup files: the information block, a consistent copy taken while other
// connections work, the payload read back by independent tools, passwords,
// damaged files, and failures that leave nothing behind.

#include "BackupTestEnv.h"

#include "platform/files/TWSCforFdk.h"

#include <QFile>
#include <QSqlQuery>

using backuptest::BlockText;

// Writes backups with TBkupProc and checks them mostly through backuptest::Restore, which picks
// its way by the payload's first bytes: decrypt, unpack a cabinet, or take the bytes as they are.
class BackupFileTest : public BackupTestEnv
{
protected:
    // Creates the folder on each call, so a test that only asks whether the file exists also has
    // the folder.
    QString Dest(const QString &name = QStringLiteral("backup.frontpro")) const
    {
        QDir().mkpath(path("dest"));
        return path("dest/") + name;
    }

    // The company record is read afresh for each backup. The error text is handed out on success
    // as well; pass null when it is of no interest.
    bool Backup(const QString &dest, int fast, const QString &password, QString *error = nullptr)
    {
        StKshInfo rec = Record();
        TBkupProc proc;
        QString e;
        const bool ok = proc.BackupDatabase(0, dest, rec, 1, fast, password, e);
        if (error)
            *error = e;
        return ok;
    }
};

// Pins the byte layout of the block. Slots are given as offset and size, and the size includes the
// ending zero: the time at 318 has 12 digits in 13 bytes, so the next slot starts at 331, and
// those at 341 and 351 follow in steps of 10.
TEST_F(BackupFileTest, InformationBlockHoldsTheCompanyAndItsCounts)
{
    // Has to come before Record, which reads the name from the database. The ten characters take
    // 20 bytes in code page 932, well inside the 61-byte slot.
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = '株式会社サンプル商事'")));
    StKshInfo rec = Record();
    rec.cVersion = QStringLiteral("1.2.3");
    TBkupProc proc;
    QByteArray block;
    QString error;
    // Block and record are reused for both rounds, so the second also shows that the version mark
    // is made anew and not left from the first.
    for (int fast : { 0, 1 }) {
        SCOPED_TRACE(fast);
        ASSERT_TRUE(proc.MakeBackupInfo(block, rec, fast, error));
        ASSERT_EQ(TBkupProc::kInfoSize, block.size());
        EXPECT_EQ("FPX", BlockText(block, 0, 4));
        EXPECT_EQ(fast ? "H1.2.3" : "1.2.3", BlockText(block, 15, 11));
        EXPECT_EQ(QStringLiteral("株式会社サンプル商事"), BlockText(block, 26, 61));
        EXPECT_EQ("FDK_SAMPLE01", BlockText(block, 148, 129));
        // Both time formats come from the clock fixed in SetUp, 15 January 2024 at 10:30, so they
        // can be compared exactly.
        EXPECT_EQ("202401151030", BlockText(block, 318, 13));
        EXPECT_EQ(QString::number(rec.iDataSize), BlockText(block, 331, 10));
        EXPECT_GT(rec.iDataSize, 0u);
        // Products first, then customers.
        EXPECT_EQ(Scalar("SELECT count(*) FROM Shhn").toString(), BlockText(block, 341, 10));
        EXPECT_EQ(Scalar("SELECT count(*) FROM Tksk").toString(), BlockText(block, 351, 10));
        EXPECT_EQ("20240115 10:30:00.000", rec.dLstBackUpDay);
    }
}

TEST_F(BackupFileTest, CompressedEncryptedCopyRestoresEveryRowWhileAnotherConnectionReads)
{
    // A second connection holds a read transaction over the whole backup.
    {
        QSqlDatabase other = OpenObserver(QStringLiteral("reader"), QStringLiteral("FDK_SAMPLE01"));
        ASSERT_TRUE(other.isOpen());
        QSqlQuery q(other);
        // In SQLite a plain BEGIN takes no lock yet; the SELECT on the next line is what opens the
        // read transaction.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM Tksk")) && q.next());

        QString error;
        // The password mixes scripts on purpose: the reader derives the key from its UTF-8 form,
        // here 9 bytes for the three kana plus 4 for "pass".
        ASSERT_TRUE(Backup(Dest(), 0, QStringLiteral("ひみつpass"), &error)) << error.toStdString();
        q.finish();
        QSqlQuery(other).exec(QStringLiteral("COMMIT"));
        other.close();
    }
    // A connection may be removed only after every QSqlDatabase and QSqlQuery using it is gone,
    // which is why the block above has its own scope.
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));

    QByteArray block;
    const QString restored = backuptest::Restore(Dest(), QStringLiteral("ひみつpass"), path("restore"), &block);
    ASSERT_FALSE(restored.isEmpty());
    QMap<QString, int> counts;
    ASSERT_TRUE(backuptest::OpenAndCount(restored, &counts));
    EXPECT_EQ(SourceCounts(), counts);
    // Equal maps alone would also pass if the tables were all empty, so one table must hold rows.
    EXPECT_GT(counts.value(QStringLiteral("shhn")), 0);
    EXPECT_EQ("FDK_SAMPLE01", BlockText(block, 148, 129));
    // In Qt's permission flags the low byte holds group and others. A file of mode 640 would give
    // 0x40 here and fail.
    EXPECT_EQ(0, int(QFile::permissions(Dest()) & 0x00FF)); // nothing for group or others
}

TEST_F(BackupFileTest, FastBackupIsTheDatabaseItselfBehindTheBlock)
{
    ASSERT_TRUE(Backup(Dest(), 1, QString()));
    QByteArray block;
    // A plain database file starts with neither the encryption nor the cabinet signature, so
    // Restore writes the payload out unchanged.
    const QString restored = backuptest::Restore(Dest(), QString(), path("restore"), &block);
    ASSERT_FALSE(restored.isEmpty());
    EXPECT_TRUE(BlockText(block, 15, 11).startsWith(u'H'));
    QMap<QString, int> counts;
    ASSERT_TRUE(backuptest::OpenAndCount(restored, &counts));
    EXPECT_EQ(SourceCounts(), counts);
}

TEST_F(BackupFileTest, WrongPasswordAndDamagedFilesAreRefused)
{
    ASSERT_TRUE(Backup(Dest(), 0, QStringLiteral("correct")));
    EXPECT_TRUE(backuptest::Restore(Dest(), QStringLiteral("wrong"), path("r1"), nullptr).isEmpty());

    QFile f(Dest());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray flipped = good;
    // Flips the lowest bit, so the byte is sure to differ. The middle of the file must lie behind
    // the block, because Restore does not check the block's contents.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x01);
    // The cases stop at different points: a cut or altered chunk fails authentication, a file no
    // longer than the block is rejected by its size, and the extra byte either spoils the last
    // chunk or is left over after the final tag.
    const QList<Case> cases = {
        { "truncated", good.left(good.size() - 100) },
        { "one byte changed", flipped },
        { "cut at the block", good.left(TBkupProc::kInfoSize) },
        { "extra bytes", good + QByteArray("x") },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = path("damaged.frontpro");
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        // Each case gets its own folder, r1 to r4, because ExtractCab accepts a folder only when
        // it holds exactly one file.
        EXPECT_TRUE(backuptest::Restore(damaged, QStringLiteral("correct"), path("r%1").arg(++n), nullptr).isEmpty());
        // Our own reader refuses it as well.
        QFile d(damaged);
        ASSERT_TRUE(d.open(QIODevice::ReadOnly));
        QFile payload(path("payload.enc"));
        ASSERT_TRUE(payload.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Decode is given the payload without the block, so the file cut at the block leaves it an
        // empty input.
        payload.write(d.readAll().mid(TBkupProc::kInfoSize));
        payload.close();
        EXPECT_EQ(-1, TWSCforFdk::Instance()->Decode(QStringLiteral("correct"), path("payload.enc"), path("out.cab")));
    }
}

TEST_F(BackupFileTest, TruncatedCabinetDoesNotRestore)
{
    // Without a password nothing authenticates the payload, so only the cabinet or the database
    // inside can show the damage.
    ASSERT_TRUE(Backup(Dest(), 0, QString()));
    QFile f(Dest());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    QFile out(path("short.frontpro"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Keeps the block whole and half of what follows: of a 1000-byte payload, 500 bytes remain.
    out.write(good.left(TBkupProc::kInfoSize + (good.size() - TBkupProc::kInfoSize) / 2));
    out.close();
    const QString restored = backuptest::Restore(path("short.frontpro"), QString(), path("r"), nullptr);
    QMap<QString, int> counts;
    // Either stage may refuse: the unpacking, or the check of whatever it produced. An empty path
    // is not opened.
    EXPECT_TRUE(restored.isEmpty() || !backuptest::OpenAndCount(restored, &counts));
}

TEST_F(BackupFileTest, FailedWriteKeepsThePreviousFileAndLeavesNoPartialOne)
{
    // A good backup has to exist first, as its bytes are what the failed attempt must leave alone.
    ASSERT_TRUE(Backup(Dest(), 0, QString()));
    QFile f(Dest());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // A folder where the partial file would go: the new file cannot be made
    // (a read-only folder would not stop root, who runs CI).
    ASSERT_TRUE(QDir().mkpath(path("dest/.backup.frontpro.partial")));
    QString error;
    EXPECT_FALSE(Backup(Dest(), 0, QString(), &error));
    EXPECT_EQ("A030E_WRITE_FAILED", error);
    ASSERT_TRUE(QDir(path("dest/.backup.frontpro.partial")).removeRecursively());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(before, f.readAll());
    // Hidden files are listed too, because the partial file's name starts with a dot and would
    // otherwise go unnoticed.
    EXPECT_EQ(QStringList { QStringLiteral("backup.frontpro") },
        QDir(path("dest")).entryList(QDir::Files | QDir::Hidden));
    // No work files stay behind.
    EXPECT_FALSE(QFileInfo::exists(NameOf(nameidx::UserFolder) + QStringLiteral("Temp/BACKUP.TMP")));
}

TEST_F(BackupFileTest, MissingDatabaseIsAnErrorNotABackup)
{
    // The record is read for the real company and only then renamed, so the missing database is
    // the one thing wrong with it.
    StKshInfo rec = Record();
    rec.cDbNm = QStringLiteral("NO_SUCH_DB");
    TBkupProc proc;
    QString error;
    int fast = 0;
    EXPECT_FALSE(proc.BackupDatabase(0, Dest(), rec, 1, fast, QString(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]")));
    EXPECT_FALSE(QFileInfo::exists(Dest()));
}

// The server's dump through stand-ins for pg_dump and pg_restore that record
// what they were given: the password only in a private pass file, never in
// the arguments, and the pass file gone afterwards.
TEST_F(BackupFileTest, ServerDumpGetsThePasswordOnlyThroughAPrivatePassFile)
{
    const QString bin = path("pgbin");
    const QString log = path("pglog");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(log));
    // Writes a shell script that logs its arguments one per line to a file named after it, then
    // runs the given body. An ASSERT in here leaves only the lambda, not the test.
    auto program = [&](const QString &name, const QByteArray &body) {
        QFile f(bin + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$FDK_T_LOG/" + name.toUtf8() + ".args\"\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // Copies the pass file and its mode while the dump runs, since the file is gone once the call
    // returns. With FDK_T_FAIL set it then fails like a refused connection; otherwise it writes a
    // few bytes to the path from --file.
    program(QStringLiteral("pg_dump"),
        "cat \"$PGPASSFILE\" > \"$FDK_T_LOG/pass.txt\"\nstat -c %a \"$PGPASSFILE\" > "
        "\"$FDK_T_LOG/pass.mode\"\n"
        "[ -n \"$FDK_T_FAIL\" ] && { echo 'pg_dump: error: connection refused' >&2; exit 1; }\n"
        "for a in \"$@\"; do case \"$a\" in --file=*) printf PGDMP > \"${a#--file=}\";; esac; done\n");
    program(QStringLiteral("pg_restore"), "exit 0\n");
    bkupdump::SetClientFolder(bin);
    // The scripts inherit this variable from the test process, which is how they find the log
    // folder.
    qputenv("FDK_T_LOG", log.toUtf8());
    DbServer server;
    server.host = QStringLiteral("db.example.lan");
    server.port = 5433;
    // The quote here, and the colon and backslash in the password, are characters that need
    // escaping in a connection string and a pass file.
    server.database = QStringLiteral("front'desk");
    server.user = QStringLiteral("clerk");
    server.password = QStringLiteral("pa:ss\\word");
    TDbRegistry::instance().setServer(server);
    // A missing log reads as an empty text, so a program that never ran shows up as a failed
    // comparison.
    auto read = [&](const char *name) {
        QFile f(log + u'/' + QString::fromLatin1(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    const QString target = path("work/BACKUP.TMP");
    QDir().mkpath(path("work"));
    QString error;
    EXPECT_TRUE(bkupdump::TakeServerDump(QStringLiteral("FDK_SAMPLE01"), target, &error))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    // Comparing the full argument list proves the password is not among them. The schema is the
    // database name in lower case, and the database goes in as a connection string, with its quote
    // escaped.
    EXPECT_EQ(QStringLiteral(
                  "--format=custom\n--no-password\n--schema=fdk_sample01\n--file=%1\n"
                  "--host=db.example.lan\n--port=5433\n--username=clerk\n--dbname=dbname='front\\'desk'\n")
                  .arg(target),
        read("pg_dump.args"));
    // Restoring into /dev/null makes pg_restore read the dump without needing a database.
    EXPECT_EQ(QStringLiteral("--file=/dev/null\n%1\n").arg(target), read("pg_restore.args"));
    // Four wildcards match any host, port, database and user; in the password, the colon and the
    // backslash each gain a backslash.
    EXPECT_EQ(QStringLiteral("*:*:*:*:pa\\:ss\\\\word\n"), read("pass.txt"));
    // The PostgreSQL client library ignores a pass file that group or others can access.
    EXPECT_EQ(QStringLiteral("600\n"), read("pass.mode"));
    EXPECT_FALSE(QFileInfo::exists(bkupdump::PassFile()));

    // A refusal of the server is the program's own words, and no file.
    qputenv("FDK_T_FAIL", "1");
    // The target still exists from the successful run, so its absence below shows that a failed
    // dump removes the file.
    EXPECT_FALSE(bkupdump::TakeServerDump(QStringLiteral("FDK_SAMPLE01"), target, &error));
    qunsetenv("FDK_T_FAIL");
    // The name appears twice because the first is put in front by the caller and the second is
    // part of the program's own message; the line end is trimmed.
    EXPECT_EQ(QStringLiteral("[SQLEXCEPT]pg_dump: pg_dump: error: connection refused"), error);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(bkupdump::PassFile()));

    // Without the programs there is nothing to start.
    bkupdump::SetClientFolder(path("nowhere"));
    EXPECT_FALSE(bkupdump::TakeServerDump(QStringLiteral("FDK_SAMPLE01"), target, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]pg_dump: not installed"))) << error.toStdString();
    // The client folder and the environment variable belong to the whole process and would
    // otherwise carry over into later tests.
    bkupdump::SetClientFolder(QString());
    qunsetenv("FDK_T_LOG");
}
