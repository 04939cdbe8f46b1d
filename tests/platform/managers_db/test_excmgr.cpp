/*
 * Checks the exclusivity rules for starting functions by running TExcMgr against the management
 * database and looking at the rows left in RyshShrJky. The fixture registers one function per
 * exclusivity class, starts a real second process and notes the pid of an ended one, so entries
 * can be live, stale or foreign. Tests arrange entries through a second manager carrying the other
 * process's identity, or by direct inserts, then call EntryProc as this program and compare the
 * result code, the reported holder and the rows. The login in TDbRegistry is shared by all
 * managers in the process, so helpers that change it must put it back.
 */
#include "platform/managers/TExcMgr.h"

#include "platform/db/DbValue.h"

#include "MgrTestEnv.h"
#include "platform/db/DbBackend.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>

#include <functional>

namespace
{

// Functions of each exclusivity class.
const QString kFree = QStringLiteral("F000");
const QString kOneAtATime = QStringLiteral("F001");
const QString kSoleUse = QStringLiteral("F002");
const QString kAlone = QStringLiteral("F003");
const QString kEnvSettings = QStringLiteral("F009");
// Comes back as the running user, so a case shows that the other program's entry caused the
// refusal.
const qint16 kOtherUser = 9;

class ExcMgrTest : public MgrTestEnv
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need the company database it
        // provides.
        MgrTestEnv::SetUp();
        for (const auto &[code, cls] : { std::pair { kFree, "0" }, std::pair { kOneAtATime, "1" },
                 std::pair { kSoleUse, "2" }, std::pair { kAlone, "3" }, std::pair { kEnvSettings, "9" } }) {
            execCompany(
                QStringLiteral("INSERT INTO SyoriMst (cSyoriCd, cSyoriName, cHaitaKb) VALUES (?, ?, ?)"),
                { code, code, QString::fromLatin1(cls) });
        }
        // A second program on the same data: a real process of this host.
        m_other.start(QStringLiteral("sleep"), { QStringLiteral("60") });
        // processId() is meaningful only once the process runs, so the start is awaited without a
        // time limit.
        ASSERT_TRUE(m_other.waitForStarted(-1));
        m_otherId.pid = m_other.processId();
        m_otherId.host = QSysInfo::machineHostName();
        // The start time belongs to the identity: a pid alone cannot tell this process from an
        // earlier one that had the same number.
        m_otherId.started = TExcMgr::ProcessStartTime(m_otherId.pid);
        ASSERT_TRUE(m_otherId.started.isValid());
        // A program that has ended.
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        ASSERT_TRUE(ended.waitForStarted(-1));
        // Read before waitForFinished(), because QProcess reports pid 0 once the program has
        // ended.
        m_deadPid = ended.processId();
        ASSERT_TRUE(ended.waitForFinished(-1));
    }

    void TearDown() override
    {
        // The sleep would outlast the test, so it is killed and then awaited before the QProcess
        // is destroyed.
        m_other.kill();
        m_other.waitForFinished(-1);
        if (m_remote.isValid()) {
            m_remote.close();
            // The member must let go of the connection before removeDatabase(), otherwise Qt warns
            // that it is still in use.
            m_remote = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("remote"));
        }
        MgrTestEnv::TearDown();
    }

    // A client of another machine that still has its session on the server.
    void remoteClientLives(const QString &host, qint64 pid)
    {
        // One connection serves all announcements of a test and stays open until TearDown(), since
        // closing it would end the session that makes the remote client count as alive.
        if (!m_remote.isValid())
            m_remote = OpenObserver(QStringLiteral("remote"), TDbRegistry::instance().manageDbName());
        QString error;
        ASSERT_TRUE(DbBackend::of(m_remote).announceClient(m_remote, host, pid, &error)) << error.toStdString();
    }

    QSqlDatabase m_remote;

    // An entry of the other program, made through its own manager.
    void otherRuns(const QString &code, const QString &database = QStringLiteral("Comp01"))
    {
        // The registry holds a single login for the whole process, so it is swapped while the
        // other program makes its entry and restored afterwards.
        const DbLogin saved = TDbRegistry::instance().login();
        login(database, kOtherUser);
        TExcMgr other(m_otherId);
        qint16 u = 0;
        QString c;
        // EXPECT rather than ASSERT: an early return here would leave the other program's login in
        // place for the rest of the test.
        EXPECT_EQ(other.EntryProc(kOtherUser, code, u, c), 0) << other.lastError().toStdString();
        TDbRegistry::instance().setLogin(saved);
    }

    void otherLoggedIn()
    {
        TExcMgr other(m_otherId);
        EXPECT_EQ(other.EntryLogin(kOtherUser), 0);
    }

    // Writes the row directly, so that start time, host and pid can be combined in ways a running
    // program would not produce. The company is fixed to Comp01, which is also the default of
    // otherRuns().
    static void insertRow(
        qint16 user, const QString &code, const QDateTime &start, const QString &host, qint64 pid)
    {
        execManage(QStringLiteral(
                       "INSERT INTO RyshShrJky (cDbNm, iUserCd, cSyoriCd, iSyoriStartDay, cTmnlNm, iPrcsID)"
                       " VALUES ('Comp01', ?, ?, ?, ?, ?)"),
            { int(user), code, dbvalue::storedDateTime(start), host, pid });
    }

    // The condition is pasted into the SQL as it stands; the default matches every row.
    static int rows(const QString &where = QStringLiteral("1 = 1"))
    {
        return scalar(manageDb(), QStringLiteral("SELECT count(*) FROM RyshShrJky WHERE ") + where).toInt();
    }

    // Matches on pid and code only, not on host or start time, so a hand-made row with this
    // process's pid is counted too.
    static int ownRows(const QString &code)
    {
        return scalar(manageDb(),
            QStringLiteral("SELECT count(*) FROM RyshShrJky WHERE iPrcsID = ? AND cSyoriCd = ?"),
            { QCoreApplication::applicationPid(), code })
            .toInt();
    }

    QProcess m_other;
    TExcMgr::ProcessId m_otherId;
    qint64 m_deadPid = 0;
};

// setup runs on an emptied table. runningUser and runningCode are the expected outputs of
// EntryProc: the holder of the blocking entry on a refusal, 0 and an empty string when the start
// passes.
struct EntryCase {
    const char *name;
    std::function<void()> setup;
    QString request;
    int expected;
    qint16 runningUser;
    QString runningCode;
};

TEST_F(ExcMgrTest, EntryResults)
{
    const QString host = QSysInfo::machineHostName();
    const auto nothing = [] {};
    // The manager made here is gone before the request under test, which uses another one. The
    // entry still counts, so it belongs to the process and not to the TExcMgr object.
    const auto own = [](const QString &code) {
        return [code] {
            TExcMgr self;
            qint16 u = 0;
            QString c;
            EXPECT_EQ(self.EntryProc(kUser, code, u, c), 0);
        };
    };
    const auto other = [this](const QString &code) { return [this, code] { otherRuns(code); }; };
    const auto otherLogin = [this] { otherLoggedIn(); };
    // clang-format off
    const EntryCase cases[] = {
        {"NothingRuns", nothing, kFree, 0, 0, QString()},
        {"UnknownCodeIsOrdinary", nothing, QStringLiteral("Z999"), 0, 0, QString()},
        {"AlreadyOpenHere", own(kFree), kFree, 100, kUser, kFree},
        {"SoleUseNeedsOwnWindowsClosed", own(kFree), kSoleUse, 101, kUser, kFree},
        {"OwnSoleUseMustCloseFirst", own(kSoleUse), kFree, 101, kUser, kSoleUse},
        {"OwnLoginDoesNotBlockSoleUse", [] { TExcMgr s; EXPECT_EQ(s.EntryLogin(kUser), 0); }, kSoleUse, 0, 0, QString()},
        {"OtherRunsEnvSettings", other(kEnvSettings), kFree, 105, kOtherUser, kEnvSettings},
        {"OtherRunsSoleUse", other(kSoleUse), kFree, 5, kOtherUser, kSoleUse},
        {"OtherRunsAlone", other(kAlone), kOneAtATime, 5, kOtherUser, kAlone},
        {"OtherLoggedInBlocksAlone", otherLogin, kAlone, 103, kOtherUser, QStringLiteral("0010")},
        {"OtherLoggedInDoesNotBlockSoleUse", otherLogin, kSoleUse, 0, 0, QString()},
        {"OtherFunctionBlocksSoleUse", other(kFree), kSoleUse, 4, kOtherUser, kFree},
        {"OtherFunctionBlocksEnvSettings", other(kFree), kEnvSettings, 4, kOtherUser, kFree},
        {"OneAtATimeRunsElsewhere", other(kOneAtATime), kOneAtATime, 104, kOtherUser, kOneAtATime},
        {"OneAtATimeBesideAnother", other(kOneAtATime), kFree, 0, 0, QString()},
        {"FreeRunsElsewhereToo", other(kFree), kFree, 0, 0, QString()},
        {"OtherCompanyIsNotSeen", [this] { otherRuns(kSoleUse, QStringLiteral("Comp02")); }, kFree, 0, 0, QString()},
        {"EndedProgramIsIgnored", [this, host] {
             // The start time is current, so the ended process is the only thing that makes this
             // entry stale. If it counted, the result would be 5.
             insertRow(kOtherUser, kSoleUse, QDateTime::currentDateTime(), host, m_deadPid);
         }, kFree, 0, 0, QString()},
        {"ReusedPidIsIgnored", [this, host] {
             // The pid is alive, but the entry is an hour older than the process that has it now,
             // so it was made by an earlier holder of that number.
             insertRow(kOtherUser, kSoleUse, m_otherId.started.addSecs(-3600), host, m_otherId.pid);
         }, kFree, 0, 0, QString()},
        {"OwnPidOfEarlierRunIsIgnored", [host] {
             // If this row counted as an open window, the request would give 100. It has to be
             // replaced rather than joined, because the check below expects exactly one own row.
             insertRow(kUser, kFree, QDateTime::currentDateTime().addDays(-2), host, QCoreApplication::applicationPid());
         }, kFree, 0, 0, QString()},
        {"OtherHostIsRespected", [this] {
             // The announced session keeps this client alive for the server. Its pid says nothing
             // about processes of this host, and an age of two days alone does not make the entry
             // stale.
             remoteClientLives(QStringLiteral("other-host"), 1);
             insertRow(kOtherUser, kSoleUse, QDateTime::currentDateTime().addDays(-2), QStringLiteral("other-host"), 1);
         }, kFree, 5, kOtherUser, kSoleUse},
    };
    // clang-format on
    QString error;
    // The second company must exist before otherRuns() can log in to it for OtherCompanyIsNotSeen.
    ASSERT_TRUE(TDbRegistry::instance().create(QStringLiteral("Comp02"), &error).isValid())
        << error.toStdString();
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, so no entry of the case before can block it.
        execManage(QStringLiteral("DELETE FROM RyshShrJky"));
        c.setup();
        // Taken after the setup, since own() may already have made a row: AlreadyOpenHere has 1
        // before the refusal and must still have 1 after it.
        const int before = ownRows(c.request);
        TExcMgr self;
        // Values no case expects, so the checks fail if EntryProc leaves its outputs unset, on a
        // passing start as well.
        qint16 runningUser = -5;
        QString runningCode = QStringLiteral("junk");
        EXPECT_EQ(self.EntryProc(kUser, c.request, runningUser, runningCode), c.expected)
            << self.lastError().toStdString();
        EXPECT_EQ(runningUser, c.runningUser);
        EXPECT_EQ(runningCode, c.runningCode);
        // Only a start that passes makes an entry (one, just made).
        if (c.expected == 0) {
            EXPECT_EQ(ownRows(c.request), 1);
            const QString start = scalar(manageDb(),
                QStringLiteral("SELECT iSyoriStartDay FROM RyshShrJky WHERE iPrcsID = ? AND cSyoriCd = ?"),
                { QCoreApplication::applicationPid(), c.request })
                                      .toString();
            // The stored form sorts as text in time order, so strings can be compared. In
            // OwnPidOfEarlierRunIsIgnored this shows that the remaining row is the new one and not
            // the two days old one.
            EXPECT_GE(start, dbvalue::storedDateTime(QDateTime::currentDateTime().addSecs(-60)));
        } else {
            EXPECT_EQ(ownRows(c.request), before);
        }
    }
}

TEST_F(ExcMgrTest, StaleEntriesAreDeletedLiveOnesKept)
{
    const QString host = QSysInfo::machineHostName();
    insertRow(kOtherUser, kFree, QDateTime::currentDateTime(), host, m_deadPid);
    insertRow(kOtherUser, kFree, m_otherId.started.addSecs(-3600), host, m_otherId.pid);
    otherRuns(kOneAtATime);
    // Uses the pid that is dead on this host on purpose: the entry must survive because its host
    // is a different one, so the local process list must not decide about it.
    remoteClientLives(QStringLiteral("other-host"), m_deadPid);
    insertRow(
        kOtherUser, kFree, QDateTime::currentDateTime().addDays(-9), QStringLiteral("other-host"), m_deadPid);
    // A client of another machine whose sessions are all gone (it crashed).
    insertRow(kOtherUser, kFree, QDateTime::currentDateTime(), QStringLiteral("gone-host"), 77);

    TExcMgr self;
    qint16 u = 0;
    QString c;
    ASSERT_EQ(self.EntryProc(kUser, kFree, u, c), 0);
    EXPECT_EQ(rows(QStringLiteral("iPrcsID = %1 AND cTmnlNm = '%2'").arg(m_deadPid).arg(host)), 0);
    // This row and the next share a pid. Only the start time separates the F000 entry from before
    // the process began from the F001 entry it made itself.
    EXPECT_EQ(rows(QStringLiteral("iPrcsID = %1 AND cSyoriCd = 'F000'").arg(m_otherId.pid)), 0);
    EXPECT_EQ(rows(QStringLiteral("iPrcsID = %1 AND cSyoriCd = 'F001'").arg(m_otherId.pid)), 1);
    EXPECT_EQ(rows(QStringLiteral("cTmnlNm = 'other-host'")), 1);
    // Only the server knows the sessions of other machines; the embedded engine keeps their entries.
    const int gone = fdktest::OnServer() ? 0 : 1;
    EXPECT_EQ(rows(QStringLiteral("cTmnlNm = 'gone-host'")), gone);
    // The three are the other program's F001, the entry of other-host and the F000 just made by
    // this program.
    EXPECT_EQ(rows(), 3 + gone);

    // A refused start cleans up as well.
    insertRow(kOtherUser, kSoleUse, QDateTime::currentDateTime(), host, m_deadPid);
    // The own F000 is still open, hence 100. A result of 5 would mean that the dead program's
    // sole-use entry was still being respected.
    EXPECT_EQ(self.EntryProc(kUser, kFree, u, c), 100);
    EXPECT_EQ(rows(QStringLiteral("iPrcsID = %1 AND cTmnlNm = '%2'").arg(m_deadPid).arg(host)), 0);
}

TEST_F(ExcMgrTest, RemoveProcReleasesOneOrAllOfThisProgram)
{
    TExcMgr self;
    qint16 u = 0;
    QString c;
    ASSERT_EQ(self.EntryLogin(kUser), 0);
    ASSERT_EQ(self.EntryLogin(kUser), 0); // once only
    ASSERT_EQ(self.EntryProc(kUser, kFree, u, c), 0);
    ASSERT_EQ(self.EntryProc(kUser, kOneAtATime, u, c), 0);
    otherRuns(kFree);
    // A login is kept as a row with code 0010, and the second EntryLogin() added no further one.
    EXPECT_EQ(ownRows(QStringLiteral("0010")), 1);

    EXPECT_TRUE(self.RemoveProc(kUser, kFree, false));
    EXPECT_EQ(ownRows(kFree), 0);
    EXPECT_EQ(ownRows(kOneAtATime), 1);
    EXPECT_EQ(self.EntryProc(kUser, kFree, u, c), 0); // may start again

    // With true as the last argument the code does not matter: everything this process holds goes,
    // including the login row.
    EXPECT_TRUE(self.RemoveProc(kUser, QString(), true));
    EXPECT_EQ(scalar(manageDb(), QStringLiteral("SELECT count(*) FROM RyshShrJky WHERE iPrcsID = ?"),
                  { QCoreApplication::applicationPid() })
                  .toInt(),
        0);
    // The other program's entry stays.
    EXPECT_EQ(rows(QStringLiteral("iPrcsID = %1").arg(m_otherId.pid)), 1);
}

TEST_F(ExcMgrTest, BusyManagementDatabaseGives102AndNoEntry)
{
    TDbRegistry &r = TDbRegistry::instance();
    // The lock needs a connection of its own, since a transaction does not block the connection
    // that holds it.
    QSqlDatabase locker = OpenObserver(QStringLiteral("locker"), r.manageDbName());
    ASSERT_TRUE(locker.isOpen());
    {
        // Another program writes the management database and keeps it locked.
        QSqlQuery q(locker);
        // BEGIN IMMEDIATE takes SQLite's write lock at once. On the server a plain BEGIN locks
        // nothing yet, so the table lock follows, in the mode that shuts out readers too.
        ASSERT_TRUE(q.exec(fdktest::OnServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")));
        if (fdktest::OnServer()) {
            ASSERT_TRUE(q.exec(QStringLiteral("LOCK TABLE RyshShrJky IN ACCESS EXCLUSIVE MODE")));
        }
    }
    TExcMgr self;
    qint16 u = 0;
    QString c;
    // The lock is released further down on this same thread, so EntryProc has to give up waiting
    // by itself for the test to go on.
    EXPECT_EQ(self.EntryProc(kUser, kFree, u, c), 102) << self.lastError().toStdString();
    {
        // The block ends the query's life before the connection is closed and removed.
        QSqlQuery q(locker);
        EXPECT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
    }
    locker.close();
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    // Counted only after the rollback, because on the server even this SELECT would wait for the
    // table lock.
    EXPECT_EQ(ownRows(kFree), 0);
    EXPECT_EQ(self.EntryProc(kUser, kFree, u, c), 0);
}

TEST_F(ExcMgrTest, InvalidCallsFail)
{
    TExcMgr self;
    qint16 u = 0;
    QString c;
    EXPECT_EQ(self.EntryProc(kUser, QString(), u, c), -1);
    // A code of 31 characters is refused just like an empty one, before any row is written.
    EXPECT_EQ(self.EntryProc(kUser, QString(31, u'A'), u, c), -1);
    // A default DbLogin stands for nobody being logged in; both calls below must fail by their
    // return values.
    TDbRegistry::instance().setLogin(DbLogin());
    TExcMgr noLogin;
    EXPECT_EQ(noLogin.EntryProc(kUser, kFree, u, c), -1);
    EXPECT_FALSE(noLogin.RemoveProc(kUser, kFree, false));
    EXPECT_EQ(rows(), 0);
}

TEST_F(ExcMgrTest, EmbeddedEngineIsTheServer)
{
    EXPECT_TRUE(TExcMgr().IsServer());
    DbLogin l = TDbRegistry::instance().login();
    l.server = QStringLiteral("db.example.invalid");
    TDbRegistry::instance().setLogin(l);
    // The answer follows the server name in the login: a foreign host gives false, localhost gives
    // true again.
    EXPECT_FALSE(TExcMgr().IsServer());
    l.server = QStringLiteral("localhost");
    TDbRegistry::instance().setLogin(l);
    EXPECT_TRUE(TExcMgr().IsServer());
}

} // namespace
