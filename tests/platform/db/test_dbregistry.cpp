/*
 * Checks how database files are created, opened, attached, locked and refused, and how a
 * connection object follows the login. The tests act through the registry singleton and compare
 * its answers with the file system, with SQL run on the returned connection, or with a second
 * connection made outside the registry. Tests of files that must be refused prepare the file first
 * and pass its name to expectRefused, which also checks that opening changed nothing. Connections
 * are cached per thread, so a test that alters a file or needs a real reopening closes the
 * registry's connection first.
 */
#include "platform/db/TDbRegistry.h"
#include "platform/db/TQcomConn.h"

#include "DbTestEnv.h"

#include <QFileInfo>
#include <QSqlError>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Whether this process holds a lock on the lock bytes of a database file:
// a child process asks the kernel, since POSIX locks belong to the process.
bool heldAgainstOthers(const QString &file)
{
    // Encoded before the fork, so the child allocates no memory and makes only plain system calls.
    const QByteArray name = QFile::encodeName(file);
    const pid_t child = ::fork();
    // Locks are not inherited across fork, so the parent's locks look to the child like those of
    // another program. Asking from the parent would show no conflict, and closing its descriptor
    // would drop the very locks being tested. _exit keeps the child from running the exit handlers
    // of the test program.
    if (child == 0) {
        const int fd = ::open(name.constData(), O_RDWR);
        struct flock l {
        };
        // A write lock conflicts with shared and exclusive locks alike, so F_GETLK reports either
        // kind. It sets the type to F_UNLCK when nothing is in the way.
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        l.l_start = 0x40000000; // the engine's pending, reserved and shared bytes
        // One pending byte, one reserved byte and 510 shared bytes make 512.
        l.l_len = 512;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child also exits with 0 when it cannot open the file, so false means that no lock was
    // seen.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

class RegistryTest : public DbTestEnv
{
protected:
    TDbRegistry &reg() { return TDbRegistry::instance(); }

    // Builds the path without asking the registry, so the checks on files do not depend on its
    // answer.
    QString fileOf(const QString &name)
    {
        return path(QStringLiteral("data/") + name + QStringLiteral(".sqlite"));
    }

    static mode_t modeOf(const QString &p)
    {
        struct stat st;
        // A missing file gives 0, which matches neither of the modes the tests expect.
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }

    // Opening must fail with a text naming the problem and leave the file's bytes alone.
    void expectRefused(const QString &name, const QString &fragment)
    {
        // Works for a missing file too: the bytes stay empty and the later comparison is skipped
        // because the file still cannot be opened.
        const QString file = fileOf(name);
        QByteArray before;
        {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                before = f.readAll();
        }
        QString error;
        EXPECT_FALSE(reg().open(name, &error).isValid());
        EXPECT_TRUE(error.contains(fragment)) << error.toStdString();
        // The message has to carry the full path as well as the reason.
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(f.readAll(), before);
        }
        // A -wal file would show that the refused opening had already begun to work in write-ahead
        // mode.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    }
};

TEST_F(RegistryTest, NewDatabaseIsPrivateAndOpenedWithItsPragmas)
{
    FDK_EMBEDDED_ONLY();
    QString error;
    QSqlDatabase db = reg().create(QStringLiteral("Comp01"), &error);
    ASSERT_TRUE(db.isValid()) << error.toStdString();
    EXPECT_EQ(modeOf(path(QStringLiteral("data"))), 0700u);
    EXPECT_EQ(modeOf(fileOf(QStringLiteral("Comp01"))), 0600u);
    // The journal mode is stored in the file, while foreign_keys and busy_timeout belong to the
    // connection and have to be set at each opening. The timeout is in milliseconds.
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA busy_timeout")).toInt(), 200);
    // Created again: refused, the existing file stays.
    EXPECT_FALSE(reg().create(QStringLiteral("Comp01"), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("すでに"))) << error.toStdString();
    EXPECT_TRUE(reg().databaseExists(QStringLiteral("comp01"))); // names are not case-sensitive
}

TEST_F(RegistryTest, OneConnectionPerDatabaseAndThread)
{
    QSqlDatabase a = company();
    QString error;
    QSqlDatabase b = reg().open(QStringLiteral("COMP01"), &error);
    // Qt knows connections by name, so equal names mean that the second call returned the existing
    // connection although the case differed.
    EXPECT_EQ(a.connectionName(), b.connectionName());
    // The answer keeps the spelling used at creation, not the COMP01 of the second call.
    EXPECT_EQ(reg().databaseName(a), QStringLiteral("Comp01"));

    QString otherName;
    bool otherOk = false;
    // Qt lets a connection be used only in the thread that made it, so the other thread must get
    // one of its own.
    QThread *t = QThread::create([&] {
        {
            QString e;
            QSqlDatabase c = TDbRegistry::instance().open(QStringLiteral("Comp01"), &e);
            otherOk = c.isValid() && c.isOpen();
            otherName = c.connectionName();
        }
        // The inner block has ended, so no handle still refers to the connection when it is
        // closed.
        TDbRegistry::instance().closeThreadConnections();
    });
    t->start();
    // After wait() the results written by the thread can be read without further locking.
    t->wait();
    delete t;
    EXPECT_TRUE(otherOk);
    EXPECT_NE(otherName, a.connectionName());
}

TEST_F(RegistryTest, ManagementDatabaseIsAttachedUnderItsName)
{
    QSqlDatabase db = company();
    QSqlDatabase manage = reg().open(reg().manageDbName(), nullptr);
    // Written through the management connection and read through the company connection, which
    // proves that both reach the same database.
    ASSERT_TRUE(exec(manage, QStringLiteral("INSERT INTO KshKnr VALUES (5, '会社5', 'Comp01')")));
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT cDataNm FROM FrontMng.KshKnr WHERE cDbNm = 'Comp01'")).toString(),
        QStringLiteral("会社5"));
}

TEST_F(RegistryTest, ManagementNameIsASetting)
{
    // Has to come before company(), which asks for the management name when it creates that
    // database. The attached schema then answers to the new name as well.
    reg().setManageDbName(QStringLiteral("OtherMng"));
    QSqlDatabase db = company();
    EXPECT_TRUE(reg().databaseExists(QStringLiteral("OtherMng")));
    EXPECT_TRUE(scalar(db, QStringLiteral("SELECT count(*) FROM OtherMng.KshKnr")).isValid());
}

TEST_F(RegistryTest, OtherCompaniesAttachOnDemand)
{
    QSqlDatabase db = company();
    // This moves the login to Comp02, but db stays the connection to Comp01.
    company(QStringLiteral("Comp02"));
    QSqlDatabase second = reg().open(QStringLiteral("Comp02"), nullptr);
    ASSERT_TRUE(exec(second, QStringLiteral("UPDATE JshInfo SET cJshInfoNChr8 = 'ID-2'")));

    QString error;
    ASSERT_TRUE(reg().attach(db, QStringLiteral("Comp02"), &error)) << error.toStdString();
    ASSERT_TRUE(reg().attach(db, QStringLiteral("Comp02"), &error)) << "attaching twice is harmless";
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT cJshInfoNChr8 FROM Comp02.JshInfo")).toString(),
        QStringLiteral("ID-2"));

    // SQLite would by default create an empty database when asked to attach a missing file, so the
    // name has to be refused before that.
    EXPECT_FALSE(reg().attach(db, QStringLiteral("NoSuch"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("見つかりません"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fileOf(QStringLiteral("NoSuch")))) << "ATTACH must not create a file";
    // A name with a quote in it must be refused, not pasted into the ATTACH statement.
    EXPECT_FALSE(reg().attach(db, QStringLiteral("x'; --"), &error));
}

// Another program must see the file in use while a connection of this one
// has it open: opening or attaching it once more must not let go of the
// locks (closing any descriptor of a file drops all of a process's locks).
TEST_F(RegistryTest, OpeningAgainKeepsTheLocksOfTheProcess)
{
    FDK_EMBEDDED_ONLY();
    QSqlDatabase db = company();
    company(QStringLiteral("Comp02"));
    QSqlDatabase second = reg().open(QStringLiteral("Comp02"), nullptr);
    // Reading makes SQLite take its shared lock, which in write-ahead mode is kept until the
    // connection closes.
    ASSERT_TRUE(scalar(second, QStringLiteral("SELECT count(*) FROM JshInfo")).isValid());
    // Shows that the lock is visible at all; without this the later checks would prove nothing.
    ASSERT_TRUE(heldAgainstOthers(fileOf(QStringLiteral("Comp02"))));
    QString error;
    ASSERT_TRUE(reg().attach(db, QStringLiteral("Comp02"), &error)) << error.toStdString();
    EXPECT_TRUE(heldAgainstOthers(fileOf(QStringLiteral("Comp02"))));
    // The first connection of another thread.
    QThread *t = QThread::create([] {
        (void)TDbRegistry::instance().open(QStringLiteral("Comp02"), nullptr);
        TDbRegistry::instance().closeThreadConnections();
    });
    t->start();
    t->wait();
    delete t;
    // SQLite keeps one record of locks for all connections of a process and puts off closing a
    // descriptor while locks are held. A plain open and close of the file anywhere in the process
    // would bypass that and release them.
    EXPECT_TRUE(heldAgainstOthers(fileOf(QStringLiteral("Comp02"))));
}

TEST_F(RegistryTest, AttachLimitLetsGoOfEarlierOnDemandDatabases)
{
    FDK_EMBEDDED_ONLY();
    QSqlDatabase db = company();
    // SQLite allows ten attached databases; the management database is one of them.
    for (int i = 2; i <= 12; ++i) {
        // The number is padded to two digits: 2 gives Comp02 and 12 gives Comp12. After Comp10 the
        // nine companies and the management database fill the ten places, so Comp11 and Comp12
        // each need an earlier one to go.
        const QString name = QStringLiteral("Comp%1").arg(i, 2, 10, QLatin1Char('0'));
        QString error;
        ASSERT_TRUE(reg().create(name, &error).isValid()) << error.toStdString();
        ASSERT_TRUE(reg().attach(db, name, &error)) << name.toStdString() << ": " << error.toStdString();
        // Only the database just attached is asked, since earlier ones may have been detached.
        EXPECT_TRUE(scalar(db, QStringLiteral("SELECT count(*) FROM %1.JshInfo").arg(name)).isValid());
    }
    // The management database must not be the one that makes room.
    EXPECT_TRUE(scalar(db, QStringLiteral("SELECT count(*) FROM FrontMng.KshKnr")).isValid());
}

TEST_F(RegistryTest, MissingFileIsAnErrorAndNothingIsCreated)
{
    FDK_EMBEDDED_ONLY();
    // With the folder in place, the missing file is the only reason left for the refusal.
    QDir().mkpath(path(QStringLiteral("data")));
    expectRefused(QStringLiteral("Nothing"), QStringLiteral("見つかりません"));
    EXPECT_FALSE(QFileInfo::exists(fileOf(QStringLiteral("Nothing"))));
}

TEST_F(RegistryTest, FileThatIsNotADatabaseIsLeftAlone)
{
    FDK_EMBEDDED_ONLY();
    writeFile(fileOf(QStringLiteral("Text")), "This is a text file, not a database.\n");
    expectRefused(QStringLiteral("Text"), QStringLiteral("壊れています"));
    // SQLite itself takes a file of zero length as a new, empty database, so the registry has to
    // refuse it on its own.
    writeFile(fileOf(QStringLiteral("Empty")), "");
    expectRefused(QStringLiteral("Empty"), QStringLiteral("壊れています"));
}

TEST_F(RegistryTest, DamagedDatabaseBehindAGoodHeaderIsRefused)
{
    FDK_EMBEDDED_ONLY();
    // The length is given because the header text ends in a zero byte that belongs to it; without
    // the length the array would stop at 15 bytes.
    QByteArray bytes("SQLite format 3\0", 16);
    // A check of the first 16 bytes alone would let this file pass.
    bytes += QByteArray(4096, '\xA5');
    writeFile(fileOf(QStringLiteral("Broken")), bytes);
    expectRefused(QStringLiteral("Broken"), QStringLiteral("壊れています"));
}

TEST_F(RegistryTest, DamagedSchemaPageIsFoundBeforeAnythingIsWritten)
{
    FDK_EMBEDDED_ONLY();
    // A real database (rollback journal, as another program may leave it) whose first page is damaged.
    QDir().mkpath(path(QStringLiteral("data")));
    const QString file = fileOf(QStringLiteral("Damaged"));
    {
        // Made without the registry, so the file keeps SQLite's default rollback journal and gets
        // none of the registry's settings.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(file);
        ASSERT_TRUE(raw.open());
        ASSERT_TRUE(exec(raw, QStringLiteral("CREATE TABLE Kmk (iKmkCd INTEGER PRIMARY KEY, cKmkNm TEXT)")));
        ASSERT_TRUE(exec(raw, QStringLiteral("INSERT INTO Kmk VALUES (1, 'a')")));
        raw.close();
    }
    // The block above has destroyed the handle; Qt warns when a connection is removed while a
    // handle still refers to it.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The database header takes the first 100 bytes and stays intact. The damage covers bytes 100
    // to 499, in the page that holds the table definitions, so it shows only when the schema is
    // read.
    ASSERT_TRUE(f.seek(100));
    f.write(QByteArray(400, '\xA5'));
    f.close();
    // Switching to write-ahead mode would change bytes in the header, so the comparison also
    // proves that the damage was found before that switch.
    expectRefused(QStringLiteral("Damaged"), QStringLiteral("壊れています"));
}

TEST_F(RegistryTest, ReadOnlyFileIsRefused)
{
    FDK_EMBEDDED_ONLY();
    company();
    // An open connection would simply be returned again, and the permissions would never be looked
    // at.
    reg().close(QStringLiteral("Comp01"));
    const QString file = fileOf(QStringLiteral("Comp01"));
    // expectRefused demands that there is no -wal file, so one left from before must not remain.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    expectRefused(QStringLiteral("Comp01"), QStringLiteral("読み取り専用"));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(RegistryTest, FileLockedLongerThanTheTimeoutIsRefused)
{
    FDK_EMBEDDED_ONLY();
    company();
    // A connection still open here would keep the holder from locking the file and would be
    // returned by the later open.
    reg().close(QStringLiteral("Comp01"));
    const QString file = fileOf(QStringLiteral("Comp01"));
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(file);
        ASSERT_TRUE(holder.open());
        // In write-ahead mode BEGIN EXCLUSIVE alone still lets others read. With this locking mode
        // the holder shuts out readers too.
        ASSERT_TRUE(exec(holder, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        ASSERT_TRUE(exec(holder, QStringLiteral("BEGIN EXCLUSIVE")));
        ASSERT_TRUE(exec(holder, QStringLiteral("INSERT INTO Kmk VALUES (1, 'x', 1)")));
        QString error;
        // The registry waits out its busy timeout here before it gives up.
        EXPECT_FALSE(reg().open(QStringLiteral("Comp01"), &error).isValid());
        EXPECT_TRUE(error.contains(QStringLiteral("使用中"))) << error.toStdString();
        exec(holder, QStringLiteral("ROLLBACK"));
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QString error;
    // The refusal must leave nothing behind that hinders a later opening once the holder is gone.
    EXPECT_TRUE(reg().open(QStringLiteral("Comp01"), &error).isValid()) << error.toStdString();
}

TEST_F(RegistryTest, NamesAreCheckedBeforeAnyFileIsTouched)
{
    QString error;
    // A path, a space, an empty name and a semicolon.
    for (const QString &bad :
        { QStringLiteral("../etc/x"), QStringLiteral("a b"), QStringLiteral(""), QStringLiteral("x;y") }) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(reg().create(bad, &error).isValid());
        EXPECT_TRUE(error.contains(QStringLiteral("不正"))) << error.toStdString();
    }
    // The listing is also empty when the folder does not exist, so the check holds whether or not
    // create() made it.
    EXPECT_TRUE(QDir(path(QStringLiteral("data"))).entryList(QDir::Files).isEmpty());
}

TEST_F(RegistryTest, ConnectionObjectCarriesTheLogin)
{
    company();
    // A changed copy of the current login, so the company and user code 7 set by company() are
    // kept.
    DbLogin login = reg().login();
    login.user = QStringLiteral("tanaka");
    login.password = QStringLiteral("secret");
    reg().setLogin(login);
    TQcomConn conn;
    EXPECT_TRUE(conn.isConnected()) << conn.errorText().toStdString();
    EXPECT_EQ(conn.GetServer(), QString());
    EXPECT_EQ(conn.GetDatabase(), QStringLiteral("Comp01"));
    EXPECT_EQ(conn.GetUID(), QStringLiteral("tanaka"));
    EXPECT_EQ(conn.GetPWD(), QStringLiteral("secret"));
    EXPECT_EQ(conn.GetUserCd(), 7);
    QString error;
    EXPECT_TRUE(conn.Execute(
        QStringLiteral("INSERT INTO Kmk VALUES (?, ?, ?)"), &error, { 1086, QStringLiteral("名"), 3 }))
        << error.toStdString();
    // A failing statement is reported by the return value and a text with a fixed prefix.
    EXPECT_FALSE(conn.Execute(QStringLiteral("INSERT INTO Nope VALUES (1)"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("[SQLEXCEPT]"))) << error.toStdString();

    // The login server names the configured server (none on the embedded engine).
    login.server = reg().server().host;
    reg().setLogin(login);
    // A new object is built after each setLogin; the earlier ones are not asked again.
    TQcomConn configured;
    EXPECT_TRUE(configured.isConnected()) << configured.errorText().toStdString();
    EXPECT_EQ(configured.GetServer(), reg().server().host);

    // A login for a server other than the configured one must fail with a text, not fall back to
    // the local file.
    login.server = QStringLiteral("dbhost");
    reg().setLogin(login);
    TQcomConn remote;
    EXPECT_FALSE(remote.isConnected());
    EXPECT_FALSE(remote.errorText().isEmpty());

    // An empty login names no company, so there is nothing to connect to.
    reg().setLogin(DbLogin());
    TQcomConn none;
    EXPECT_FALSE(none.isConnected());
}

} // namespace
