// Two clients on one company at once: numbering, stock and the concurrency
// check under real row locks on the server, and slip saves against a billing
// cutoff on both engines. The clients are this program run twice more as
// workers (SlipWorker.*, idle unless FDK_SLIP_WORKER is set).
#include "tests/platform/bizobj/slip/SlipDriver.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include "platform/db/DbTransaction.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace
{

constexpr int kSlipsPerClient = 500;
constexpr int kEditRounds = 20;

// FDK_SLIP_WORKER="<mode> <database> <company> <user> <n> <gate file> [<data folder>]":
// on the server's database, or in the embedded engine's data folder.
struct WorkerArgs {
    QString mode, database, company, gate, dataFolder;
    qint16 user = 0;
    qint64 n = 0;
};

bool workerArgs(WorkerArgs *a)
{
    const QStringList p = qEnvironmentVariable("FDK_SLIP_WORKER").split(u' ', Qt::SkipEmptyParts);
    if (p.size() != 6 && p.size() != 7)
        return false;
    *a = WorkerArgs { p[0], p[1], p[2], p[5], p.value(6), qint16(p[3].toInt()), p[4].toLongLong() };
    return true;
}

// Locks are waited for as long as the other client may hold them in a test.
constexpr int kLongBusyMs = 60000;

void touch(const QString &file)
{
    QFile(file).open(QIODevice::WriteOnly);
}

// Both clients start their work when the gate file appears.
void waitAtGate(const QString &gate)
{
    for (int i = 0; i < fdktest::kPatienceMs / 5 && !QFile::exists(gate); ++i)
        QThread::msleep(5);
}

class SlipWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!workerArgs(&m_args))
            GTEST_SKIP() << "started by SlipConcurrencyTest only";
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        if (m_args.dataFolder.isEmpty()) {
            DbServer s = fdktest::TestServer();
            s.database = m_args.database;
            r.setServer(s);
        } else {
            r.setDataFolder(m_args.dataFolder);
        }
        r.setBusyTimeout(kLongBusyMs);
        fdktest::LogIn(m_args.company, m_args.user);
        CConvYmd::SetNowDate(20240415);
    }

    void TearDown() override
    {
        m_driver.call(6, 50);
        TDbRegistry::instance().reset();
    }

    WorkerArgs m_args;
    SlipDriver m_driver;
};

class SlipConcurrencyTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        if (!fdktest::OnServer())
            GTEST_SKIP() << "needs the PostgreSQL server (FDK_TEST_PG)";
        SlipTestEnv::SetUp();
    }

    // Runs two workers at once; each reports its answers on its standard
    // output. `meanwhile` runs in this process once both have started.
    void runWorkers(
        const QString &mode, qint64 n, QStringList *outputs, const std::function<void()> &meanwhile = {})
    {
        const QString gate = path(QStringLiteral("gate"));
        const QString folder = fdktest::OnServer() ? QString() : TDbRegistry::instance().dataFolder();
        QList<QProcess *> procs;
        for (qint16 user : { 1, 2 }) {
            auto *p = new QProcess;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("FDK_SLIP_WORKER"),
                QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                    .arg(mode, fdktest::OnServer() ? m_server.server().database : QStringLiteral("-"),
                        m_company)
                    .arg(user)
                    .arg(n)
                    .arg(gate, folder)
                    .trimmed());
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                { QStringLiteral("--gtest_filter=SlipWorkerTest.*"), QStringLiteral("--gtest_brief=1") });
            ASSERT_TRUE(p->waitForStarted(-1));
            procs << p;
        }
        // Both connected first, so that neither starts behind the other's writes.
        for (int i = 0; i < fdktest::kPatienceMs / 5
             && !(QFile::exists(gate + QStringLiteral(".ready.1")) && QFile::exists(gate + QStringLiteral(".ready.2")));
             ++i)
            QThread::msleep(5);
        QFile g(gate);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.close();
        if (meanwhile)
            meanwhile();
        for (QProcess *p : std::as_const(procs)) {
            EXPECT_TRUE(p->waitForFinished(-1));
            EXPECT_EQ(p->exitCode(), 0);
            // Only the answers, not the test framework's own lines.
            QStringList answers;
            for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n')) {
                if (line.startsWith(QLatin1StringView("@@ ")))
                    answers << line.mid(3);
            }
            *outputs << answers.join(u'\n');
            delete p;
        }
        for (const QString &f : { gate, gate + QStringLiteral(".ready.1"), gate + QStringLiteral(".ready.2") })
            QFile::remove(f);
    }
};

// One answer a line: "saved <edp>" or the error text.
void report(const QString &line)
{
    std::printf("@@ %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

TEST_F(SlipWorkerTest, Run)
{
    SlipDriver &d = m_driver;
    d.bo.engine().setToday(20240415);
    d.newSlip();
    d.call(6, 50);
    touch(m_args.gate + QStringLiteral(".ready.%1").arg(m_args.user));
    waitAtGate(m_args.gate);
    if (m_args.mode == QLatin1StringView("bill")) {
        // New slips of customer 000003, check pass and save, as the window
        // saves them; a warning of billing done is declined. Once the cutoff
        // holds (".hold"), the next check pass is reported (".checked.<user>")
        // before its save goes on, and a few more slips follow.
        const QString hold = m_args.gate + QStringLiteral(".hold");
        bool held = false;
        int after = 0;
        for (qint64 i = 0; i < m_args.n && after < 5; ++i) {
            const bool holding = QFile::exists(hold);
            QString e = d.newSlip();
            e += d.setHead(1041, QStringLiteral("000003"));
            e += d.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("1"));
            const QString check = e.isEmpty() ? d.save(true) : e;
            if (held)
                ++after;
            if (holding && !held) {
                held = true;
                touch(m_args.gate + QStringLiteral(".checked.%1").arg(m_args.user));
            }
            if (check.contains(QLatin1StringView("W_CHANGE_SEIKYUJYOUTAI"))) {
                report(QStringLiteral("warned"));
                continue;
            }
            if (HasErrorEntry(check)) {
                report(check);
                continue;
            }
            // ".saving.<user>" while the save runs: a save the cutoff holds
            // up stays in it until the cutoff commits.
            const QString saving = m_args.gate + QStringLiteral(".saving.%1").arg(m_args.user);
            touch(saving);
            const QString r = d.save(false);
            QFile::remove(saving);
            report(r.isEmpty() ? QStringLiteral("saved %1").arg(d.edp()) : r);
        }
        return;
    }
    if (m_args.mode == QLatin1StringView("save")) {
        for (qint64 i = 0; i < m_args.n; ++i) {
            QString e = d.newSlip();
            e += d.setHead(1041, QStringLiteral("000003"));
            e += d.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("1"));
            e += d.addLine(1, QStringLiteral("1"), QStringLiteral("A0002"), QStringLiteral("2"));
            if (e.isEmpty())
                e = d.saveBoth();
            report(e.isEmpty() ? QStringLiteral("saved %1").arg(d.edp()) : e);
        }
        return;
    }
    if (m_args.mode == QLatin1StringView("order")) {
        // Sales slips of one line of 1 taken from line 1 of order 1, one
        // after the other, as fast as both clients can.
        const int orderSlot = TqcomUrgDnpy::kind().lineSlot(0, 4);
        for (qint64 i = 0; i < m_args.n; ++i) {
            QString e = d.newSlip();
            e += d.setHead(1041, QStringLiteral("000003"));
            e += d.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("1"));
            d.buf[orderSlot] = QStringLiteral("1");
            d.buf[d.slot(0, 19045)] = QStringLiteral("1");
            if (e.isEmpty())
                e = d.saveBoth();
            report(e.isEmpty() ? QStringLiteral("saved %1").arg(d.edp()) : e);
        }
        return;
    }
    // edit: the slips 1 .. n, each changed by both clients at once.
    for (qint64 edp = 1; edp <= m_args.n; ++edp) {
        QString e = d.read(edp);
        e += d.setLine(0, 1087, QString::number(m_args.user + 2));
        // Both have read the slip before either saves.
        const QString mark = m_args.gate + QStringLiteral(".%1.%2").arg(edp).arg(m_args.user);
        QFile(mark).open(QIODevice::WriteOnly);
        waitAtGate(m_args.gate + QStringLiteral(".%1.%2").arg(edp).arg(m_args.user == 1 ? 2 : 1));
        if (e.isEmpty())
            e = d.save(false);
        report(e.isEmpty() ? QStringLiteral("saved %1").arg(edp) : e);
    }
}

TEST_F(SlipConcurrencyTest, TwoClientsSaveAndEditOneCompanyAtOnce)
{
    const double a1 = stock(QStringLiteral("A0001"), QStringLiteral("001")).toDouble();
    const double a2 = stock(QStringLiteral("A0002"), QStringLiteral("001")).toDouble();
    QStringList outputs;
    runWorkers(QStringLiteral("save"), kSlipsPerClient, &outputs);
    ASSERT_EQ(outputs.size(), 2);
    for (const QString &out : std::as_const(outputs)) {
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter(QStringLiteral("saved ")).size(), kSlipsPerClient)
            << out.left(2000).toStdString();
    }
    EXPECT_EQ(count("UrgDnpy"), 2 * kSlipsPerClient);
    EXPECT_EQ(count("UrgDnpyMs"), 4 * kSlipsPerClient);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT cUrgDnpyNo) FROM UrgDnpy")).toInt(),
        2 * kSlipsPerClient);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(DISTINCT iUrgEDPNo) FROM UrgDnpy")).toInt(), 2 * kSlipsPerClient);
    // Stock is the opening stock less the sum of the saved lines.
    const double sold1 = scalar(
        QStringLiteral("SELECT sum(m.mSry) FROM UrgDnpyMs m JOIN Shhn s ON s.iShhnEDPNo = m.iShhnEDPNo "
                       "WHERE s.cShhnCd = 'A0001'"))
                             .toDouble();
    EXPECT_EQ(sold1, double(2 * kSlipsPerClient));
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")).toDouble(), a1 - 2 * kSlipsPerClient);
    EXPECT_EQ(stock(QStringLiteral("A0002"), QStringLiteral("001")).toDouble(), a2 - 4 * kSlipsPerClient);

    // Both clients change the same slips at once: one wins, the other is told.
    outputs.clear();
    runWorkers(QStringLiteral("edit"), kEditRounds, &outputs);
    ASSERT_EQ(outputs.size(), 2);
    const QStringList first = outputs[0].split(u'\n', Qt::SkipEmptyParts);
    const QStringList second = outputs[1].split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(first.size(), kEditRounds);
    ASSERT_EQ(second.size(), kEditRounds);
    for (int i = 0; i < kEditRounds; ++i) {
        SCOPED_TRACE(i);
        const bool firstSaved = first[i].startsWith(QLatin1StringView("saved"));
        const bool secondSaved = second[i].startsWith(QLatin1StringView("saved"));
        EXPECT_NE(firstSaved, secondSaved) << first[i].toStdString() << " / " << second[i].toStdString();
        EXPECT_EQ(firstSaved ? second[i] : first[i], QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER"));
    }
    // The stock follows the saved quantities: each slip's A0001 line is 3 or 4 now.
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")).toDouble(),
        a1
            - scalar(QStringLiteral("SELECT sum(m.mSry) FROM UrgDnpyMs m JOIN Shhn s ON s.iShhnEDPNo = "
                                    "m.iShhnEDPNo WHERE s.cShhnCd = 'A0001'"))
                  .toDouble());
}

namespace
{

// Slip saves of the billing customer against one cutoff, on both engines.
class SlipBillingRaceTest : public SlipConcurrencyTest
{
protected:
    static constexpr int kDay = 20240430;

    void SetUp() override
    {
        SlipTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        TDbRegistry::instance().setBusyTimeout(kLongBusyMs);
        TDbRegistry::instance().closeThreadConnections(); // reopened with it
        m_customer
            = scalar(QStringLiteral("SELECT iTkskEDPNo FROM Tksk WHERE cTkskCd = '000003'")).toLongLong();
    }

    // Every slip of the list marked by the cutoff, and the cutoff's sales
    // those of the slips it marked.
    void expectBilled(const QList<qint64> &slips)
    {
        for (qint64 edp : slips) {
            SCOPED_TRACE(edp);
            EXPECT_EQ(scalar(QStringLiteral("SELECT iSkyshHkkDay FROM UrgDnpy WHERE iUrgEDPNo = ?"), { edp })
                          .toInt(),
                kDay);
        }
        const auto [summed, marked] = summedAndMarked();
        EXPECT_EQ(summed, marked);
    }

    // Sales of the cutoff, and the sales of the slips it marked.
    std::pair<QString, QString> summedAndMarked()
    {
        const QVariantList key { m_customer, kDay };
        return { QString::number(
                     scalar(QStringLiteral("SELECT mKnkZnkUrgYn + mKnkZkmUrgYn + mKnkZeigaiUrgYn FROM SkySmkr"
                                           " WHERE iTkskEDPNo = ? AND iSkyshHkkDay = ?"),
                         key)
                         .toDouble()),
            QString::number(scalar(QStringLiteral("SELECT sum(mZnkTtl + mZkmTtl + mZeigaiTtl) FROM UrgDnpy"
                                                  " WHERE iSkyTkskEDPNo = ? AND iSkyshHkkDay = ?"),
                key)
                                .toDouble()) };
    }

    qint64 m_customer = 0;
};

// Two clients save slips of the period while the cutoff runs in one long
// transaction (as the billing run holds it). Each slip the clients were told
// is saved is billed: marked and in the sums. The slips whose check pass came
// before the cutoff committed and whose save came after are refused (there is
// at least one); later ones are warned of and declined.
TEST_F(SlipBillingRaceTest, SlipsSavedAroundACutoffAreBilledOrRefused)
{
    const QString gate = path(QStringLiteral("gate"));
    const int before = count("UrgDnpy");
    QStringList outputs;
    runWorkers(QStringLiteral("bill"), 2000, &outputs, [&] {
        // Some slips first, then the cutoff, held open until a client has
        // passed a check with it running, or until every client waits in a
        // save it checked before (none can check then).
        for (int i = 0; i < fdktest::kPatienceMs / 5 && count("UrgDnpy") < before + 20; ++i)
            QThread::msleep(5);
        DbTransaction run(db());
        ASSERT_TRUE(run.isActive()) << run.errorText().toStdString();
        EXPECT_EQ(RunCutoff(QStringLiteral("000003"), kDay), QString());
        touch(gate + QStringLiteral(".hold"));
        const auto there = [&](const char *what, int user) {
            return QFile::exists(gate + QStringLiteral(".%1.%2").arg(QLatin1StringView(what)).arg(user));
        };
        bool passed = false;
        for (int i = 0; i < fdktest::kPatienceMs / 5 && !passed; ++i) {
            passed = there("checked", 1) || there("checked", 2) || (there("saving", 1) && there("saving", 2));
            if (!passed)
                QThread::msleep(5);
        }
        EXPECT_TRUE(passed) << "no client checked or waited while the cutoff held";
        EXPECT_TRUE(run.commit()) << run.errorText().toStdString();
    });
    ASSERT_EQ(outputs.size(), 2);
    QList<qint64> saved;
    int refused = 0;
    for (const QString &out : std::as_const(outputs)) {
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        int warned = 0;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1StringView("saved ")))
                saved << line.mid(6).toLongLong();
            else if (line == QLatin1StringView("0-0-Z303E_SEIKYU_SHIMEKIRI"))
                ++refused;
            else if (line == QLatin1StringView("warned"))
                ++warned;
            else
                ADD_FAILURE() << line.toStdString();
        }
        EXPECT_GE(warned, 5) << out.toStdString();
    }
    EXPECT_GE(refused, 1);
    EXPECT_GE(saved.size(), 20);
    expectBilled(saved);
}

// A slip save of another client in flight (its billing customer locked, its
// slip written, not committed) when the cutoff starts: the cutoff waits for
// it, then sums and marks it, never marking a slip it did not sum.
TEST_F(SlipBillingRaceTest, CutoffWaitsForASaveInFlightAndBillsIt)
{
    if (!fdktest::OnServer())
        GTEST_SKIP() << "row locks of the server; the embedded engine has one writer";
    SlipDriver d;
    d.bo.engine().setToday(kToday);
    ASSERT_EQ(d.newSlip(), QString());
    ASSERT_EQ(d.setHead(1041, QStringLiteral("000003")), QString());
    ASSERT_EQ(d.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QStringLiteral("3")), QString());
    ASSERT_EQ(d.saveBoth(), QString());
    const qint64 first = d.edp();
    d.call(6, 50);

    QSqlDatabase other = OpenObserver(QStringLiteral("billing-other"), m_company);
    ASSERT_TRUE(other.isOpen());
    const qint64 inFlight = first + 1000;
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(fdktest::ExpectSql(other,
            QStringLiteral("SELECT iTkskEDPNo FROM Tksk WHERE iTkskEDPNo = ? FOR UPDATE"), { m_customer }));
        ASSERT_TRUE(fdktest::ExpectSql(other,
            QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM UrgDnpy WHERE iUrgEDPNo = %1")
                .arg(first)));
        ASSERT_TRUE(fdktest::ExpectSql(other,
            QStringLiteral("UPDATE copied SET iUrgEDPNo = ?, cUrgDnpyNo = 'X-1', mZnkTtl = 1000"),
            { inFlight }));
        ASSERT_TRUE(fdktest::ExpectSql(other, QStringLiteral("INSERT INTO UrgDnpy SELECT * FROM copied")));
    }
    std::atomic<bool> done { false };
    QString error;
    std::thread cut([&] {
        error = RunCutoff(QStringLiteral("000003"), kDay);
        TDbRegistry::instance().closeThreadConnections();
        done = true;
    });
    bool waited = false;
    for (int i = 0; i < 12000 && !done && !waited; ++i) {
        // Asked outside the other transaction, whose view of the activity stays as it began.
        waited = scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname ="
                                       " current_database() AND wait_event_type = 'Lock'"))
                     .toInt()
            > 0;
        if (!waited)
            QThread::msleep(5);
    }
    EXPECT_TRUE(fdktest::RunSql(other, QStringLiteral("COMMIT")));
    cut.join();
    EXPECT_TRUE(waited) << "the cutoff did not wait for the save in flight";
    EXPECT_EQ(error, QString());
    expectBilled({ first, inFlight });
    other.close();
}

} // namespace

namespace
{

// Sales slips taken from one order by two clients at once, on both engines.
class OrderDrawRaceTest : public SlipConcurrencyTest
{
protected:
    void SetUp() override
    {
        SlipTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        TDbRegistry::instance().setBusyTimeout(kLongBusyMs);
        TDbRegistry::instance().closeThreadConnections(); // reopened with it
    }
};

} // namespace

// An order line of 30; each client takes 1 at a time, 25 times. Exactly 30
// saves succeed between them, every other one is refused as over-drawn, and
// the order line's delivered quantity is the sum of the saved lines.
TEST_F(OrderDrawRaceTest, TwoClientsNeverTakeMoreThanOrdered)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, "
                                    "iJchJoutai, iMsGyouSu) VALUES (1, 'R1', 20240401, 1, 1, 1)")));
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iShhnEDPNo, mSry, "
                            "mJchZanSry) SELECT 1, 1, 1, iShhnEDPNo, 30, 30 FROM Shhn WHERE cShhnCd = "
                            "'A0001'")));
    QStringList outputs;
    runWorkers(QStringLiteral("order"), 25, &outputs);
    ASSERT_EQ(outputs.size(), 2);
    int saved = 0;
    for (const QString &out : std::as_const(outputs)) {
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1StringView("saved ")))
                ++saved;
            else
                EXPECT_EQ(line, QStringLiteral("1-20-Z303E_JCHZAN_OVER"));
        }
    }
    EXPECT_EQ(saved, 30);
    EXPECT_EQ(count("UrgDnpy"), 30);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT mUrgZumiSry FROM JchDnpyMs WHERE iJchEDPNo = 1")).toDouble(), 30.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT mJchZanSry FROM JchDnpyMs WHERE iJchEDPNo = 1")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT iJchJoutai FROM JchDnpy WHERE iJchEDPNo = 1")).toInt(), 3);
}
