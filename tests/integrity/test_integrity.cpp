// Slips under two saving processes and under kills: a read never mixes two
// saved versions, no save is lost, and a save killed at any moment leaves
// every slip whole, its totals equal to its lines, stock equal to the
// movements and the number counter not behind the numbers used.
//
// The other processes are this program again, running the disabled case
// IntegrityChild.DISABLED_Run with FDK_INTEGRITY_ROLE set.

#include "tests/platform/bizobj/slip/SlipDriver.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/TestApp.h"

#include "base/CDecimal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <memory>

namespace
{

constexpr int kToday = 20240415;

// The taxable total of the header against the sum of the line amounts, and
// the line count against the lines, as one read gave them.
bool readIsWhole(const SlipDriver &d)
{
    const int lines = d.head(2036).toInt();
    _CDecimal sum;
    for (int row = 0; row < lines; ++row)
        sum += _CDecimal(d.line(row, 2026));
    return lines > 0 && _CDecimal(d.head(2019)) == sum && d.line(lines, 1013).isEmpty();
}

QString newSlip(SlipDriver &d, int qty)
{
    QString e = d.newSlip();
    e += d.setHead(1041, QStringLiteral("000003"));
    e += d.addLine(0, QStringLiteral("1"), QStringLiteral("A0001"), QString::number(qty));
    e += d.addLine(1, QStringLiteral("1"), QStringLiteral("A0003"), QStringLiteral("1"));
    return e.isEmpty() ? d.saveBoth() : e;
}

bool isConflict(const QString &error)
{
    return error.contains(QLatin1StringView("ANOTHER"));
}

// The child's side: the data folder (or server database) and company of the
// parent, logged in as user 1.
class IntegrityChild : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        fdktest::ReleaseDataManagers();
        TDbRegistry::instance().reset();
        if (fdktest::OnServer()) {
            DbServer s = fdktest::TestServer();
            s.database = qEnvironmentVariable("FDK_INTEGRITY_SERVER_DB");
            TDbRegistry::instance().setServer(s);
        }
        UseDataFolder(qEnvironmentVariable("FDK_INTEGRITY_DATA"), 2000);
        fdktest::LogIn(qEnvironmentVariable("FDK_INTEGRITY_DB"), 1);
        CConvYmd::SetNowDate(kToday);
    }
    void TearDown() override
    {
        d.call(6, 50);
        CConvYmd::SetNowDate(0);
        SampleCompanyEnv::TearDown();
    }

    // Reads the slip, adds one to its first quantity and saves, until the
    // time is up; reports its saves, conflicts and mixed reads.
    void writer(qint64 edp, int ms)
    {
        int saved = 0, conflicts = 0, mixed = 0, failed = 0;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (!d.read(edp).isEmpty()) {
                ++failed;
                continue;
            }
            if (!readIsWhole(d))
                ++mixed;
            const int qty = d.line(0, 1087).toInt();
            QString e = d.setLine(0, 1087, QString::number(qty + 1));
            if (e.isEmpty())
                e = d.saveBoth();
            if (e.isEmpty())
                ++saved;
            else if (isConflict(e))
                ++conflicts;
            else
                ++failed;
        }
        std::printf("RESULT saved=%d conflicts=%d mixed=%d failed=%d\n", saved, conflicts, mixed, failed);
        std::fflush(stdout);
    }

    // Saves new slips and changes them, until killed.
    void saver()
    {
        QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
        for (;;) {
            if (!newSlip(d, random.bounded(1, 9)).isEmpty())
                continue;
            std::printf("SAVED\n");
            std::fflush(stdout);
            const qint64 edp = d.edp();
            if (d.read(edp).isEmpty()) {
                (void)d.setLine(0, 1087, QString::number(random.bounded(1, 20)));
                (void)d.saveBoth();
            }
        }
    }

    SlipDriver d;
};

TEST_F(IntegrityChild, DISABLED_Run)
{
    d.bo.engine().setToday(kToday);
    const QString role = qEnvironmentVariable("FDK_INTEGRITY_ROLE");
    if (role == QLatin1StringView("writer"))
        writer(qEnvironmentVariableIntValue("FDK_INTEGRITY_EDP"), qEnvironmentVariableIntValue("FDK_INTEGRITY_MS"));
    else if (role == QLatin1StringView("saver"))
        saver();
}

class IntegrityTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SlipTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        d.bo.engine().setToday(kToday);
        firstNew = scalar(QStringLiteral("SELECT coalesce(max(iUrgEDPNo), 0) + 1 FROM UrgDnpy")).toLongLong();
        stockAndSold = stockPlusSold();
    }
    void TearDown() override
    {
        d.call(6, 50);
        SlipTestEnv::TearDown();
    }

    QProcess *start(const QString &role, const QList<QPair<QString, QString>> &extra = {})
    {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FDK_INTEGRITY_ROLE"), role);
        env.insert(QStringLiteral("FDK_INTEGRITY_DATA"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("FDK_INTEGRITY_DB"), m_company);
        env.insert(QStringLiteral("FDK_INTEGRITY_SERVER_DB"), m_server.server().database);
        for (const auto &[k, v] : extra)
            env.insert(k, v);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=IntegrityChild.*"),
                QStringLiteral("--gtest_brief=1") });
        EXPECT_TRUE(p->waitForStarted(-1));
        return p;
    }

    // Stock of the stocked product plus every quantity sold of it: saves move
    // one into the other, so the sum never changes.
    QString stockPlusSold()
    {
        return scalar(QStringLiteral(
            "SELECT (SELECT coalesce(sum(z.mZaikoSu), 0) FROM SkbtsShhnZaiko z JOIN Shhn s ON s.iShhnEDPNo = "
            "z.iShhnEDPNo WHERE s.cShhnCd = 'A0001') + (SELECT coalesce(sum(m.mSry), 0) FROM "
            "UrgDnpyMs m JOIN Shhn s ON s.iShhnEDPNo = m.iShhnEDPNo WHERE s.cShhnCd = 'A0001')"))
            .toString();
    }

    void expectWhole()
    {
        // Every slip of the test has its lines, and no line lacks its slip.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy h WHERE h.iUrgEDPNo >= ? AND h.iMsGyouSu <> "
                                        "(SELECT count(*) FROM UrgDnpyMs m WHERE m.iUrgEDPNo = h.iUrgEDPNo)"),
                      { firstNew })
                      .toInt(),
            0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpyMs m WHERE NOT EXISTS "
                                        "(SELECT 1 FROM UrgDnpy h WHERE h.iUrgEDPNo = m.iUrgEDPNo)"))
                      .toInt(),
            0);
        // Totals equal to their lines.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy h WHERE h.iUrgEDPNo >= ? AND h.mZnkTtl <> "
                                        "(SELECT coalesce(sum(m.mKngk), 0) FROM UrgDnpyMs m WHERE m.iUrgEDPNo = "
                                        "h.iUrgEDPNo)"),
                      { firstNew })
                      .toInt(),
            0);
        // Stock equal to the movements.
        EXPECT_EQ(stockPlusSold(), stockAndSold);
        // The counter is not behind the numbers used.
        EXPECT_GE(scalar(QStringLiteral("SELECT iLstNo FROM Saiban WHERE iSaibanKb = 8")).toLongLong(),
            scalar(QStringLiteral("SELECT coalesce(max(CAST(cUrgDnpyNo AS INTEGER)), 0) FROM UrgDnpy")).toLongLong());
    }

    struct Writers {
        qint64 edp = 0;
        int before = 0, saved = 0, conflicts = 0, mixed = 0;
    };

    // A saved slip, then two processes reading it and adding one to its
    // first quantity for 2.5 s each.
    Writers runWriters()
    {
        Writers w;
        EXPECT_EQ(newSlip(d, 5), QString());
        w.edp = d.edp();
        EXPECT_EQ(d.read(w.edp), QString());
        EXPECT_TRUE(readIsWhole(d));
        w.before = d.line(0, 1087).toInt();
        d.call(6, 50);

        const QList<QPair<QString, QString>> extra { { QStringLiteral("FDK_INTEGRITY_EDP"), QString::number(w.edp) },
            { QStringLiteral("FDK_INTEGRITY_MS"), QStringLiteral("2500") } };
        std::unique_ptr<QProcess> one(start(QStringLiteral("writer"), extra));
        std::unique_ptr<QProcess> two(start(QStringLiteral("writer"), extra));
        for (QProcess *p : { one.get(), two.get() }) {
            EXPECT_TRUE(p->waitForFinished(-1));
            EXPECT_EQ(p->exitCode(), 0);
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            const QRegularExpressionMatch m
                = QRegularExpression(QStringLiteral("RESULT saved=(\\d+) conflicts=(\\d+) mixed=(\\d+)")).match(out);
            EXPECT_TRUE(m.hasMatch()) << out.toStdString();
            w.saved += m.captured(1).toInt();
            w.conflicts += m.captured(2).toInt();
            w.mixed += m.captured(3).toInt();
        }
        return w;
    }

    SlipDriver d;
    qint64 firstNew = 0;
    QString stockAndSold;
};

} // namespace

TEST_F(IntegrityTest, TwoProcessesSavingOneSlipLoseNoSave)
{
    const Writers w = runWriters();
    if (HasFatalFailure())
        return;
    EXPECT_GT(w.saved, 0);
    RecordProperty("saves", w.saved);
    RecordProperty("conflicts", w.conflicts);
    RecordProperty("mixedReads", w.mixed);
    // Every save counted once: none was lost under the other's.
    ASSERT_EQ(d.read(w.edp), QString());
    EXPECT_TRUE(readIsWhole(d));
    EXPECT_EQ(d.line(0, 1087).toInt(), w.before + w.saved);
    expectWhole();
}

// Slip reads run in one read snapshot: header and lines of one version.
TEST_F(IntegrityTest, ReadsBesideASavingProcessNeverMixTwoVersions)
{
    const Writers w = runWriters();
    EXPECT_EQ(w.mixed, 0);
}

TEST_F(IntegrityTest, ASaveKilledAtAnyMomentLeavesTheDatabaseWhole)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 6; ++round) {
        std::unique_ptr<QProcess> p(start(QStringLiteral("saver")));
        // After its first save, so that the kill falls into the later ones
        // however slow the build (sanitizers) makes a save.
        QByteArray out;
        while (!out.contains("SAVED") && p->waitForReadyRead(-1))
            out += p->readAllStandardOutput();
        ASSERT_TRUE(out.contains("SAVED"));
        QThread::msleep(random.bounded(0, 250));
        p->kill();
        ASSERT_TRUE(p->waitForFinished(-1));
        SCOPED_TRACE(round);
        expectWhole();
    }
    EXPECT_GE(count("UrgDnpy"), 6);
}
