// Two clients on one company on the server at once: numbering, stock and the
// concurrency check under real row locks. The clients are this program run
// twice more as workers (SlipWorker.*, idle unless FDK_SLIP_WORKER is set).
#include "tests/platform/bizobj/slip/SlipDriver.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include <QFile>
#include <QProcess>
#include <QThread>

namespace
{

constexpr int kSlipsPerClient = 500;
constexpr int kEditRounds = 20;

// FDK_SLIP_WORKER="<mode> <database> <company> <user> <n> <gate file>".
struct WorkerArgs {
    QString mode, database, company, gate;
    qint16 user = 0;
    qint64 n = 0;
};

bool workerArgs(WorkerArgs *a)
{
    const QStringList p = qEnvironmentVariable("FDK_SLIP_WORKER").split(u' ', Qt::SkipEmptyParts);
    if (p.size() != 6)
        return false;
    *a = WorkerArgs { p[0], p[1], p[2], p[5], qint16(p[3].toInt()), p[4].toLongLong() };
    return true;
}

// Both clients start their work when the gate file appears.
void waitAtGate(const QString &gate)
{
    for (int i = 0; i < 3000 && !QFile::exists(gate); ++i)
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
        DbServer s = fdktest::TestServer();
        s.database = m_args.database;
        r.setServer(s);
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

    // Runs two workers at once; each reports its answers on its standard output.
    void runWorkers(const QString &mode, qint64 n, QStringList *outputs)
    {
        const QString gate = path(QStringLiteral("gate"));
        QList<QProcess *> procs;
        for (qint16 user : { 1, 2 }) {
            auto *p = new QProcess;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("FDK_SLIP_WORKER"),
                QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(mode, m_server.server().database, m_company)
                    .arg(user)
                    .arg(n)
                    .arg(gate));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                { QStringLiteral("--gtest_filter=SlipWorkerTest.*"), QStringLiteral("--gtest_brief=1") });
            ASSERT_TRUE(p->waitForStarted(10000));
            procs << p;
        }
        QFile g(gate);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.close();
        for (QProcess *p : std::as_const(procs)) {
            EXPECT_TRUE(p->waitForFinished(300000));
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
        QFile::remove(gate);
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
    waitAtGate(m_args.gate);
    SlipDriver &d = m_driver;
    d.bo.engine().setToday(20240415);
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
        EXPECT_EQ(lines.filter(QStringLiteral("saved ")).size(), kSlipsPerClient) << out.left(2000).toStdString();
    }
    EXPECT_EQ(count("UrgDnpy"), 2 * kSlipsPerClient);
    EXPECT_EQ(count("UrgDnpyMs"), 4 * kSlipsPerClient);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT cUrgDnpyNo) FROM UrgDnpy")).toInt(), 2 * kSlipsPerClient);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT iUrgEDPNo) FROM UrgDnpy")).toInt(), 2 * kSlipsPerClient);
    // Stock is the opening stock less the sum of the saved lines.
    const double sold1
        = scalar(QStringLiteral("SELECT sum(m.mSry) FROM UrgDnpyMs m JOIN Shhn s ON s.iShhnEDPNo = m.iShhnEDPNo "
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
        a1 - scalar(QStringLiteral("SELECT sum(m.mSry) FROM UrgDnpyMs m JOIN Shhn s ON s.iShhnEDPNo = "
                                   "m.iShhnEDPNo WHERE s.cShhnCd = 'A0001'"))
                 .toDouble());
}
