// A conversion run end to end: new company database, registration only when
// the run completed, nothing left behind after a failure or a cancel.

#include "platform/bizobj/TqcomKshKnr.h"
#include "platform/files/TUtyCab.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/tools/L010/BtiWriter.h"
#include "tools/L010/L010proc.h"

#include <QDir>
#include <QFile>

using namespace l010;
using namespace l010test;

namespace
{

// Answers the run's cancel polls: the n-th poll (from 1) asks to stop; 0 never.
class ScriptedProgress : public TL010Progress
{
public:
    void DispMessage(const QString &text) override { messages << text; }
    void DispScale(int value) override { scales << value; }
    bool CheckCancel(const QString &) override { return ++polls == cancelAt; }

    int cancelAt = 0;
    int polls = 0;
    QStringList messages;
    QList<int> scales;
};

// A converter that writes into the new database and then fails.
class FailingCnv : public TL010Cnv
{
public:
    using TL010Cnv::TL010Cnv;
    int Execute(const QString &, QString *, QString *, QString *errorText, QString *) override
    {
        QSqlDatabase db = Db(errorText);
        QSqlQuery q(db);
        (void)q.exec(QStringLiteral("DELETE FROM TkskShmGrp"));
        *errorText = QStringLiteral("step failed");
        return Failed;
    }
};

class L010RunTest : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        UseDataFolder();
        MakeSampleCompany(&m_sample);
        fdktest::LogIn(m_sample, 1);
        m_user = path(QStringLiteral("user"));
        ASSERT_TRUE(QDir().mkpath(m_user));
        m_proc.SetUserFolder(m_user);
        m_proc.SetProgress(&m_progress);
        m_request.companyName = QStringLiteral("株式会社移行商事");
        m_request.dbName = QStringLiteral("CONV01");
    }

    // The source: the record files packed into a cabinet and cut into volumes
    // in one file each; the media request hands out the next file.
    void MakeSource(const QList<QPair<QString, QByteArray>> &members, int volumes = 1)
    {
        QString error;
        const QString cab = path(QStringLiteral("src.cab"));
        ASSERT_EQ(TUtyCab::MakeCabFile(cab, members, &error), 0) << error.toStdString();
        QFile f(cab);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> vols = cutVolumes(f.readAll(), volumes);
        for (int i = 0; i < vols.size(); ++i)
            ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("vol%1").arg(i + 1)), vols.at(i)));
        m_proc.SetMediaRequest([this](int n, QString *p) {
            *p = path(QStringLiteral("vol%1").arg(n));
            return QFile::exists(*p);
        });
    }

    static QList<QPair<QString, QByteArray>> GoodMembers()
    {
        BtiWriter company("COMP", 3634);
        company.add().text(0, 60, QStringLiteral("移行商事"));
        return { { QStringLiteral("COMPANY.BTI"), company.bytes() } };
    }

    int Run(QString *errorText = nullptr)
    {
        QString conv, errs, error;
        CnvVolumeHeader h;
        QString why;
        (void)ReadHeader(path(QStringLiteral("vol1")), &h, &why);
        const int r = m_proc.Execute(h, path(QStringLiteral("vol1")), m_request, &conv, &errs, &error);
        if (errorText)
            *errorText = error;
        return r;
    }

    QStringList CompanyList()
    {
        QSqlDatabase db = OpenDb(TDbRegistry::instance().manageDbName());
        QSqlQuery q(db);
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT iKshKnrCd, cDataNm, cDbNm FROM KshKnr ORDER BY iKshKnrCd")));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return rows;
    }

    QString m_sample;
    QString m_user;
    TL010Proc m_proc;
    ScriptedProgress m_progress;
    TL010Request m_request;
};

TEST_F(L010RunTest, CompletedRunRegistersTheNewCompanyAndKeepsTheLogin)
{
    MakeSource(GoodMembers(), 2);
    const QStringList before = CompanyList();
    QString error;
    ASSERT_EQ(Run(&error), TL010Proc::Converted) << error.toStdString();
    EXPECT_EQ(CompanyList(), before + QStringList { QStringLiteral("2|株式会社移行商事|CONV01") });
    EXPECT_EQ(m_proc.RegisteredCode(), 2);
    EXPECT_TRUE(TDbRegistry::instance().databaseExists(QStringLiteral("CONV01")));
    EXPECT_EQ(TDbRegistry::instance().login().database, m_sample);
    EXPECT_EQ(fdktest::ScalarSql(OpenDb(QStringLiteral("CONV01")),
                  QStringLiteral("SELECT cTkskShmGrpNm FROM TkskShmGrp WHERE iTkskShmCd = 0"))
                  .toString(),
        QStringLiteral("随時請求"));
    EXPECT_FALSE(QFile::exists(m_proc.LogPath())); // nothing refused, no log
    m_proc.CleanUp();
    EXPECT_FALSE(QDir(m_proc.WorkFolder()).exists());
}

// Every way a run can end early leaves the company list, the databases and the login as they were.
TEST_F(L010RunTest, FailedOrCancelledRunsLeaveNothingBehind)
{
    BtiWriter company("COMP", 3634);
    company.add();
    const QByteArray truncated = company.bytes().left(100);
    struct Case {
        const char *name;
        QList<QPair<QString, QByteArray>> members;
        int expected;
        int cancelAt;
        bool takeName;
        bool takeCompanyName;
        bool failingConverter;
    };
    const Case cases[] = {
        { "record file missing", { { QStringLiteral("OTHER.TXT"), "x" } }, TL010Proc::ConvertFailed, 0, false,
            false, false },
        { "record file truncated", { { QStringLiteral("COMPANY.BTI"), truncated } }, TL010Proc::ConvertFailed,
            0, false, false, false },
        { "database name in use", GoodMembers(), TL010Proc::CreateFailed, 0, true, false, false },
        { "company name in use", GoodMembers(), TL010Proc::CreateFailed, 0, false, true, false },
        { "converter fails after writing", GoodMembers(), TL010Proc::ConvertFailed, 0, false, false, true },
        { "cancel while joining", GoodMembers(), TL010Proc::Cancelled, 1, false, false, false },
        { "cancel at the company record", GoodMembers(), TL010Proc::Cancelled, 2, false, false, false },
        { "cancel after the company step", GoodMembers(), TL010Proc::Cancelled, 3, false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeSource(c.members);
        m_request = TL010Request { QStringLiteral("株式会社移行商事"), QStringLiteral("CONV01"), QString(),
            QString() };
        if (c.takeName)
            m_request.dbName = m_sample;
        if (c.takeCompanyName)
            m_request.companyName = QStringLiteral("株式会社サンプル商事");
        m_progress = ScriptedProgress();
        m_progress.cancelAt = c.cancelAt;
        if (c.failingConverter) {
            m_proc.SetConverterFactory(
                [](const TL010Context &ctx, TL010Progress *p) -> std::unique_ptr<TL010Cnv> {
                    return std::make_unique<FailingCnv>(ctx, p);
                });
        } else {
            m_proc.SetConverterFactory({});
        }
        const QStringList before = CompanyList();
        QString error;
        EXPECT_EQ(Run(&error), c.expected) << error.toStdString();
        EXPECT_EQ(CompanyList(), before);
        EXPECT_FALSE(TDbRegistry::instance().databaseExists(QStringLiteral("CONV01")));
        EXPECT_TRUE(TDbRegistry::instance().databaseExists(m_sample));
        EXPECT_EQ(TDbRegistry::instance().login().database, m_sample);
    }
}

TEST_F(L010RunTest, EveryCancelMomentOfAFullRunLeavesNothingBehind)
{
    BtiWriter company("COMP", 3634);
    for (int i = 0; i < 150; ++i)
        company.add();
    MakeSource({ { QStringLiteral("COMPANY.BTI"), company.bytes() } }, 3);
    // A run without cancel polls this often.
    ASSERT_EQ(Run(), TL010Proc::Converted);
    const int polls = m_progress.polls;
    EXPECT_GT(polls, 150);
    // The scale ran 1..100 and started again.
    EXPECT_EQ(m_progress.scales.at(100), 1);
    EXPECT_EQ(m_progress.scales.at(99), 100);
    const QStringList before = CompanyList();
    m_request.dbName = QStringLiteral("CONV02");
    m_request.companyName = QStringLiteral("二社目");
    for (int at = 1; at <= polls; at += 7) {
        SCOPED_TRACE(at);
        m_progress = ScriptedProgress();
        m_progress.cancelAt = at;
        EXPECT_EQ(Run(), TL010Proc::Cancelled);
        EXPECT_EQ(CompanyList(), before);
        EXPECT_FALSE(TDbRegistry::instance().databaseExists(QStringLiteral("CONV02")));
    }
}

TEST_F(L010RunTest, CompanyCodesGoPastOneByte)
{
    QSqlDatabase manage = OpenDb(TDbRegistry::instance().manageDbName());
    for (int code = 2; code <= 256; ++code)
        ASSERT_TRUE(
            fdktest::ExpectSql(manage, QStringLiteral("INSERT INTO KshKnr (iKshKnrCd, cDbNm) VALUES (?, ?)"),
                { code, QStringLiteral("DB%1").arg(code) }));
    MakeSource(GoodMembers());
    QString error;
    ASSERT_EQ(Run(&error), TL010Proc::Converted) << error.toStdString();
    EXPECT_EQ(m_proc.RegisteredCode(), 257);
}

TEST(L010CompanyCode, SmallestFreeCodeFromOne)
{
    const struct {
        QList<qint64> used;
        qint64 max;
        qint64 expected;
    } cases[] = {
        { {}, TqcomKshKnr::kMaxCode, 1 },
        { { 0 }, TqcomKshKnr::kMaxCode, 1 },
        { { 1, 2, 4 }, TqcomKshKnr::kMaxCode, 3 },
        { { 0, 1, 2, 3 }, TqcomKshKnr::kMaxCode, 4 },
        { { 1, 255 }, TqcomKshKnr::kMaxCode, 2 },
        { { 1, 2, 3 }, 3, 0 }, // full
        { { 1, 2 }, 3, 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(TqcomKshKnr::FirstFreeCode(c.used, c.max), c.expected);
    }
}

TEST_F(L010RunTest, ClosingGroupZeroIsAddedOnceWhenMissing)
{
    CreateDatabase(QStringLiteral("CONV03"));
    QSqlDatabase db = OpenDb(QStringLiteral("CONV03"));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM TkskShmGrp WHERE iTkskShmCd = 0")));
    fdktest::LogIn(QStringLiteral("CONV03"), 1);
    TL010Context ctx;
    ctx.logPath = QDir(m_user).filePath(QStringLiteral("CONVERR.TXT"));
    TL010Cnv cnv(ctx, nullptr);
    QString error;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(cnv.CnvTkskShmGrp(&error)) << error.toStdString();
        ASSERT_TRUE(cnv.CnvShirskShmGrp(&error)) << error.toStdString();
        EXPECT_EQ(
            fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM TkskShmGrp WHERE iTkskShmCd = 0"))
                .toInt(),
            1);
        EXPECT_EQ(fdktest::ScalarSql(
                      db, QStringLiteral("SELECT cTkskShmGrpNm FROM TkskShmGrp WHERE iTkskShmCd = 0"))
                      .toString(),
            QStringLiteral("随時請求"));
        EXPECT_EQ(
            fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM ShirskShmGrp WHERE iShirskShmCd = 0"))
                .toInt(),
            1);
    }
    EXPECT_TRUE(cnv.Log().ErrorSummary().isEmpty());
}

} // namespace
