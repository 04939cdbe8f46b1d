// A conversion run end to end: new company database, registration only when
// the run completed, nothing left behind after a failure or a cancel.

#include "platform/bizobj/TqcomKshKnr.h"
#include "platform/bizobj/TqcomZaikoFrkDnpy.h"
#include "platform/db/DbBackend.h"
#include "platform/db/TDbRegistry.h"
#include "platform/files/TUtyCab.h"
#include "tests/support/Patience.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/tools/L010/BtiWriter.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "tests/support/TestApp.h"
#include "tools/L010/L010bti.h"
#include "tools/L010/L010dlg.h"
#include "tools/L010/L010log.h"
#include "tools/L010/L010proc.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextDocument>

#include <cmath>
#include <csignal>
#include <random>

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

    // Every record file the built steps read: the company file given, the others empty.
    static QList<QPair<QString, QByteArray>> Members(const QByteArray &company)
    {
        return { { QStringLiteral("COMPANY.BTI"), company },
            { QStringLiteral("BSECTION.BTI"), BtiWriter("BSEC", 64).bytes() },
            { QStringLiteral("SECTION.BTI"), BtiWriter("SECT", 64).bytes() },
            { QStringLiteral("BANK.BTI"), BtiWriter("BANK", 90).bytes() },
            { QStringLiteral("BANKNAME.BTI"), BtiWriter("BANA", 224).bytes() },
            { QStringLiteral("CHARGE.BTI"), BtiWriter("CHAR", 264).bytes() },
            { QStringLiteral("OUTLINE.BTI"), BtiWriter("OUTL", 64).bytes() },
            { QStringLiteral("COMTYPE.BTI"), BtiWriter("COMT", 48).bytes() },
            { QStringLiteral("CLNTTYPE.BTI"), BtiWriter("CLTY", 48).bytes() },
            { QStringLiteral("LAYTYPE.BTI"), BtiWriter("LYTY", 48).bytes() },
            { QStringLiteral("PLAN.BTI"), BtiWriter("PLAN", 48).bytes() },
            { QStringLiteral("ORIGINAL.BTI"), BtiWriter("ORIG", 256).bytes() },
            { QStringLiteral("COMMODIT.BTI"), BtiWriter("CMOD", 512).bytes() },
            { QStringLiteral("CLNTBASE.BTI"), BtiWriter("CLBA", 576).bytes() },
            { QStringLiteral("CLNTSEL.BTI"), BtiWriter("CLSE", 192).bytes() },
            { QStringLiteral("LAYBASE.BTI"), BtiWriter("LYBA", 336).bytes() },
            { QStringLiteral("LAY.BTI"), BtiWriter("LAYM", 192).bytes() },
            { QStringLiteral("SEND.BTI"), BtiWriter("SEND", 320).bytes() },
            { QStringLiteral("UNITPRIC.BTI"), BtiWriter("UNRC", 80).bytes() },
            { QStringLiteral("UNITPRIL.BTI"), BtiWriter("UNRL", 80).bytes() },
            { QStringLiteral("S_SLIPHD.BTI"), BtiWriter("SSHD", 212).bytes() },
            { QStringLiteral("S_SLIP.BTI"), BtiWriter("SSLP", 220).bytes() },
            { QStringLiteral("ESTIHD.BTI"), BtiWriter("ESHD", 372).bytes() },
            { QStringLiteral("ESTIMATE.BTI"), BtiWriter("ESMA", 188).bytes() },
            { QStringLiteral("R_SLIPHD.BTI"), BtiWriter("RSHD", 68).bytes() },
            { QStringLiteral("R_SLIP.BTI"), BtiWriter("RSLP", 100).bytes() },
            { QStringLiteral("POSTCODE.BTI"), BtiWriter("POST", 96).bytes() },
            { QStringLiteral("F_SLIPHD.BTI"), BtiWriter("FSHD", 128).bytes() },
            { QStringLiteral("F_SLIP.BTI"), BtiWriter("FSLP", 152).bytes() },
            { QStringLiteral("L_SLIPHD.BTI"), BtiWriter("LSHD", 225).bytes() },
            { QStringLiteral("L_SLIP.BTI"), BtiWriter("LSLP", 192).bytes() },
            { QStringLiteral("H_SLIPHD.BTI"), BtiWriter("HSHD", 80).bytes() },
            { QStringLiteral("H_SLIP.BTI"), BtiWriter("HSLP", 100).bytes() },
            { QStringLiteral("Z_SLIPHD.BTI"), BtiWriter("ZSHD", 256).bytes() },
            { QStringLiteral("Z_SLIP.BTI"), BtiWriter("ZSLP", 256).bytes() },
            { QStringLiteral("CLNTSUM.BTI"), BtiWriter("CLSM", 380).bytes() },
            { QStringLiteral("LAYSUM.BTI"), BtiWriter("LYSM", 398).bytes() } };
    }
    static QList<QPair<QString, QByteArray>> GoodMembers()
    {
        BtiWriter company("COMP", 3634);
        company.add().text(0, 60, QStringLiteral("移行商事"));
        return Members(company.bytes());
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

    // Every row of every table of the management database, table by table.
    QStringList ManageRows()
    {
        TDbRegistry &registry = TDbRegistry::instance();
        QSqlDatabase db = OpenDb(registry.manageDbName());
        QSqlQuery q(db);
        if (fdktest::OnServer()) {
            q.prepare(
                QStringLiteral("SELECT table_schema || '.' || table_name FROM information_schema.tables "
                               "WHERE table_schema = ? AND table_type = 'BASE TABLE' ORDER BY 1"));
            q.addBindValue(registry.backend().ownDatabaseAlias(registry.manageDbName()));
        } else {
            q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                     "'sqlite%' ORDER BY 1"));
        }
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        EXPECT_TRUE(tables.join(QLatin1Char(' ')).contains(QStringLiteral("kshknr"), Qt::CaseInsensitive));
        QStringList rows;
        for (const QString &table : std::as_const(tables)) {
            QStringList own;
            QSqlQuery all(db);
            EXPECT_TRUE(all.exec(QStringLiteral("SELECT * FROM %1").arg(table)));
            while (all.next()) {
                QStringList values { table };
                for (int i = 0; i < all.record().count(); ++i)
                    values << all.value(i).toString();
                own << values.join(QLatin1Char('|'));
            }
            own.sort();
            rows << own;
        }
        return rows;
    }

    // What holds company databases: the data folder's files, or the server's schemas.
    QStringList Stores()
    {
        if (!fdktest::OnServer()) {
            // The side files of a database that is there come and go with its sessions.
            const QStringList files
                = QDir(TDbRegistry::instance().dataFolder()).entryList(QDir::Files, QDir::Name);
            QStringList stores;
            for (const QString &f : files) {
                const QString main = f.left(f.lastIndexOf(QLatin1Char('-')));
                if (!((f.endsWith(QStringLiteral("-wal")) || f.endsWith(QStringLiteral("-shm")))
                        && files.contains(main)))
                    stores << f;
            }
            return stores;
        }
        QSqlQuery q(OpenDb(TDbRegistry::instance().manageDbName()));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT nspname FROM pg_namespace ORDER BY 1")));
        QStringList schemas;
        while (q.next())
            schemas << q.value(0).toString();
        return schemas;
    }

    // A full run's source: a company file with many records and stock
    // transfers of a product, so that moments fall inside a slip step too.
    void MakeFullSource()
    {
        BtiWriter company("COMP", 3634);
        for (int i = 0; i < 150; ++i)
            company.add();
        BtiWriter products("CMOD", 512);
        products.add().text(4, 14, QStringLiteral("P1"));
        BtiWriter heads("ZSHD", 256);
        BtiWriter lines("ZSLP", 256);
        for (int i = 0; i < 30; ++i) {
            heads.add().text(0, 14, QStringLiteral("Z%1").arg(i)).i32(28, 20240701).u8(35, 1).u16(109, 1);
            lines.add().u8(37, 1).text(38, 14, QStringLiteral("P1")).f64(105, i);
        }
        QList<QPair<QString, QByteArray>> members = Members(company.bytes());
        for (auto &m : members) {
            if (m.first == QStringLiteral("COMMODIT.BTI"))
                m.second = products.bytes();
            else if (m.first == QStringLiteral("Z_SLIPHD.BTI"))
                m.second = heads.bytes();
            else if (m.first == QStringLiteral("Z_SLIP.BTI"))
                m.second = lines.bytes();
        }
        MakeSource(members, 3);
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
// The new company starts empty: its banks, accounts, staff, departments and
// masters are the old company's alone, never the sample company's.
TEST_F(L010RunTest, ConvertedCompanyHoldsOnlyTheOldCompanysRows)
{
    BtiWriter company("COMP", 3634);
    company.add()
        .text(308, 31, QStringLiteral("移行口座"))
        .text(339, 12, QStringLiteral("7654321"))
        .u16(2582, 9)
        .u16(2584, 3);
    BtiWriter banks("BANK", 90);
    banks.add().i16(0, 9).text(8, 20, QStringLiteral("移行銀行"));
    BtiWriter branches("BANA", 224);
    branches.add().i16(0, 9).i16(2, 3).text(10, 20, QStringLiteral("駅前支店"));
    BtiWriter staff("CHAR", 264);
    staff.add().i16(0, 7).text(2, 15, QStringLiteral("移行太郎"));
    BtiWriter sections("SECT", 64);
    sections.add().i16(0, 11).text(2, 20, QStringLiteral("移行営業所"));
    QList<QPair<QString, QByteArray>> members = Members(company.bytes());
    for (auto &m : members) {
        if (m.first == QStringLiteral("BANK.BTI"))
            m.second = banks.bytes();
        else if (m.first == QStringLiteral("BANKNAME.BTI"))
            m.second = branches.bytes();
        else if (m.first == QStringLiteral("CHARGE.BTI"))
            m.second = staff.bytes();
        else if (m.first == QStringLiteral("SECTION.BTI"))
            m.second = sections.bytes();
    }
    MakeSource(members);
    QString error;
    ASSERT_EQ(Run(&error), TL010Proc::Converted) << error.toStdString();
    QSqlDatabase db = OpenDb(QStringLiteral("CONV01"));
    auto rows = [&](const char *sql) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    };
    EXPECT_EQ(rows("SELECT iBankCd, cBankNm FROM Bank"), QStringList { QStringLiteral("9|移行銀行") });
    EXPECT_EQ(rows("SELECT k.iJshKouzaCd, b.iBankCd, s.iBankShtnCd, k.cKouzaNo FROM JshKouza k"
                   " JOIN BankShtn s ON s.iBankShtnEDPNo = k.iBankShtnEDPNo"
                   " JOIN Bank b ON b.iBankEDPNo = s.iBankEDPNo"),
        QStringList { QStringLiteral("2|9|3|7654321") });
    EXPECT_EQ(rows("SELECT cTntshNm FROM Tntsh"), QStringList { QStringLiteral("移行太郎") });
    EXPECT_EQ(rows("SELECT cBmnNm FROM Bmn"), QStringList { QStringLiteral("移行営業所") });
    // Nothing of the sample's own company, masters, classes or presets.
    EXPECT_EQ(rows("SELECT cAddress1, cTelNo, cDhyshNm FROM JshInfo"), QStringList { QStringLiteral("||") });
    for (const char *table :
        { "Tksk", "Hsssk", "Shhn", "Souko", "MstKbn", "IriSuKsnshk", "TkskbtsShhnTnk" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(
            rows(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)).toLatin1().constData()),
            QStringList { QStringLiteral("0") });
    }
    // The fixed rows every company has are there.
    EXPECT_GT(fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM KoteiKbn")).toInt(), 0);
    EXPECT_GT(fdktest::ScalarSql(db, QStringLiteral("SELECT count(*) FROM SyoriMst")).toInt(), 0);
}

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

// However a run ends, its work folder (the old company's data expanded) and
// its mark are gone with it; only the error log stays in the user folder.
TEST_F(L010RunTest, EveryEndOfARunRemovesTheWorkFolder)
{
    BtiWriter badCompany("COMP", 3634);
    badCompany.add().bytes(2, 2, QByteArray("\x81\x20", 2)); // not Shift_JIS: the record is refused
    QList<QPair<QString, QByteArray>> refusing = Members(badCompany.bytes());
    const struct {
        const char *name;
        QList<QPair<QString, QByteArray>> members;
        int expected;
        int cancelAt;
        bool takeName;
        bool damagedCabinet;
    } cases[] = {
        { "converted", GoodMembers(), TL010Proc::Converted, 0, false, false },
        { "converted with refused records", refusing, TL010Proc::ConvertedWithErrors, 0, false, false },
        { "conversion failed", { { QStringLiteral("OTHER.TXT"), "x" } }, TL010Proc::ConvertFailed, 0, false,
            false },
        { "database name in use", GoodMembers(), TL010Proc::CreateFailed, 0, true, false },
        { "cabinet damaged", GoodMembers(), TL010Proc::ExpandFailed, 0, false, true },
        { "cancelled", GoodMembers(), TL010Proc::Cancelled, 2, false, false },
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeSource(c.members);
        if (c.damagedCabinet) {
            QFile f(path(QStringLiteral("vol1")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray volume = f.read(kVolumeHeaderSize + 40);
            f.close();
            ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("vol1")), volume));
        }
        m_request.dbName = c.takeName ? m_sample : QStringLiteral("CONV%1").arg(20 + ++round);
        m_request.companyName = QStringLiteral("移行%1").arg(round);
        m_progress = ScriptedProgress();
        m_progress.cancelAt = c.cancelAt;
        QString error;
        EXPECT_EQ(Run(&error), c.expected) << error.toStdString();
        EXPECT_EQ(QDir(m_user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
            c.expected == TL010Proc::ConvertedWithErrors ? QStringList { QStringLiteral("CONVERR.TXT") }
                                                         : QStringList())
            << m_proc.WorkFolder().toStdString();
        (void)QFile::remove(m_proc.LogPath());
    }
}

// Cancel at seeded random moments of a full run: no company, no database,
// the management database row for row as before. FDK_TEST_SEED repeats a run.
TEST_F(L010RunTest, CancelAtRandomMomentsOfAFullRunLeavesNothingBehind)
{
    MakeFullSource();
    // A run without cancel polls this often.
    ASSERT_EQ(Run(), TL010Proc::Converted);
    const int polls = m_progress.polls;
    EXPECT_GT(polls, 180);
    // The scale ran 1..100 and started again.
    EXPECT_EQ(m_progress.scales.at(100), 1);
    EXPECT_EQ(m_progress.scales.at(99), 100);
    const QStringList rows = ManageRows();
    const QStringList stores = Stores();
    m_request.dbName = QStringLiteral("CONV02");
    m_request.companyName = QStringLiteral("二社目");
    const quint32 seed = l010test::TestSeed();
    SCOPED_TRACE(testing::Message() << "FDK_TEST_SEED=" << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(1, polls);
    for (int draw = 0; draw < 6; ++draw) {
        const int at = moment(random);
        SCOPED_TRACE(testing::Message() << "cancel at poll " << at);
        m_progress = ScriptedProgress();
        m_progress.cancelAt = at;
        EXPECT_EQ(Run(), TL010Proc::Cancelled);
        EXPECT_EQ(
            ManageRows().join(QLatin1Char('\n')).toStdString(), rows.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(Stores().join(QLatin1Char(' ')).toStdString(), stores.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(TDbRegistry::instance().login().database, m_sample);
    }
}

// Cancel pressed at a poll inside a step, between steps or while joining:
// the question comes with no write transaction open; a No goes on and the
// company is the same as without the cancel, a Yes leaves nothing.
TEST_F(L010RunTest, CancelQuestionIsAskedOutsideTheTransactions)
{
    MakeFullSource();
    m_request.dbName = QStringLiteral("CONV02");
    m_request.companyName = QStringLiteral("二社目");
    ASSERT_EQ(Run(), TL010Proc::Converted);
    const int polls = m_progress.polls;
    const QStringList tables { QStringLiteral("Shhn"), QStringLiteral("ZaikoFrkDnpy"),
        QStringLiteral("ZaikoFrkDnpyMs"), QStringLiteral("TkskShmGrp"), QStringLiteral("JshInfo") };
    const auto counts = [&](const QString &db) {
        QStringList c;
        for (const QString &t : tables)
            c << fdktest::ScalarSql(OpenDb(db), QStringLiteral("SELECT count(*) FROM %1").arg(t)).toString();
        return c;
    };
    const QStringList whole = counts(m_request.dbName);

    // Asks the run's question as the wait window does.
    class AskingProgress : public ScriptedProgress
    {
    public:
        bool ConfirmCancel(const QString &) override
        {
            inTransaction << TDbRegistry::instance().threadInWriteTransaction();
            return TMsgMgr::Instance()->DispMsg(QStringLiteral("L010N_CONVERT_CANCEL")) == IDYES;
        }
        QList<bool> inTransaction;
    };
    const int moments[] = { 1, 2, 40, polls / 2, polls - 2 };
    int round = 0;
    for (const int at : moments) {
        for (const int answer : { IDNO, IDYES }) {
            SCOPED_TRACE(testing::Message() << "cancel at poll " << at << ", answer " << answer);
            AskingProgress progress;
            progress.cancelAt = at;
            m_proc.SetProgress(&progress);
            m_request.dbName = QStringLiteral("CONV%1").arg(10 + ++round);
            m_request.companyName = QStringLiteral("会社%1").arg(round);
            const QStringList rows = ManageRows();
            const QStringList stores = Stores();
            TScriptedResponder responder { answer };
            const int result = Run();
            EXPECT_EQ(progress.inTransaction, QList<bool> { false });
            EXPECT_EQ(responder.Codes(), QStringList { QStringLiteral("L010N_CONVERT_CANCEL") });
            if (answer == IDYES) {
                EXPECT_EQ(result, TL010Proc::Cancelled);
                EXPECT_FALSE(TDbRegistry::instance().databaseExists(m_request.dbName));
                EXPECT_EQ(ManageRows().join(QLatin1Char('\n')).toStdString(),
                    rows.join(QLatin1Char('\n')).toStdString());
                EXPECT_EQ(Stores().join(QLatin1Char(' ')).toStdString(),
                    stores.join(QLatin1Char(' ')).toStdString());
            } else {
                EXPECT_EQ(result, TL010Proc::Converted);
                EXPECT_EQ(counts(m_request.dbName), whole);
            }
            EXPECT_EQ(TDbRegistry::instance().login().database, m_sample);
        }
    }
    m_proc.SetProgress(&m_progress);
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

namespace
{

struct TaxEntry {
    qint32 start;
    qint32 end;
    quint32 rate; // percent x 10000
    const char *name;
};

// The converter alone on a new company database, from record files in a folder.
class L010CnvTest : public L010RunTest
{
protected:
    void SetUp() override
    {
        L010RunTest::SetUp();
        CreateDatabase(QStringLiteral("CONV05"));
        fdktest::LogIn(QStringLiteral("CONV05"), 1);
        m_work = path(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(m_work));
        m_ctx.logPath = QDir(m_user).filePath(QStringLiteral("CONVERR.TXT"));
        for (const auto &m : Members(BtiWriter("COMP", 3634).bytes()))
            ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(m.first), m.second));
    }

    QStringList Rows(const QString &sql)
    {
        QSqlQuery q(OpenDb(QStringLiteral("CONV05")));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList rows;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            rows << cols.join(QLatin1Char('|'));
        }
        return rows;
    }

    void WriteCompany(const QList<QList<TaxEntry>> &records)
    {
        BtiWriter w("COMP", 3634);
        for (const QList<TaxEntry> &entries : records) {
            BtiRec &r = w.add();
            for (int k = 0; k < entries.size(); ++k) {
                const int at = 471 + 23 * k;
                r.i32(at, entries.at(k).start)
                    .i32(at + 4, entries.at(k).end)
                    .i32(at + 8, qint32(entries.at(k).rate))
                    .text(at + 12, 10, QString::fromUtf8(entries.at(k).name));
            }
        }
        ASSERT_TRUE(w.write(m_work, QStringLiteral("COMPANY.BTI")));
    }

    int Convert(TL010Cnv &cnv)
    {
        QString conv, errs, error, tag;
        const int r = cnv.Execute(m_work + QLatin1Char('/'), &conv, &errs, &error, &tag);
        m_errorTag = tag;
        m_errorSummary = errs;
        return r;
    }

    QStringList TaxRows()
    {
        QSqlQuery q(OpenDb(QStringLiteral("CONV05")));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT iTaxRateKbCd, cTaxKbNm, iTaxRateKaiseiKshDay, "
                                          "iTaxRateKaiseiShryDay, mTaxRate FROM Tax WHERE iTaxGrpCd = 1 "
                                          "ORDER BY iTaxRateKbCd")));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString())
                        .arg(q.value(4).toDouble());
        return rows;
    }

    QString m_work;
    TL010Context m_ctx;
    QString m_errorTag;
    QString m_errorSummary;
};

const QStringList kTemplateTax { QStringLiteral("1|3%|19890401|19970331|0.03"),
    QStringLiteral("2|5%|19970401|20140331|0.05"), QStringLiteral("3|8%|20140401|20190930|0.08"),
    QStringLiteral("4|10%|20191001|0|0.1"), QStringLiteral("5|軽減8%|20191001|0|0.08") };

TEST_F(L010CnvTest, TaxRatesKeepEveryTemplateRateWithItsOwnDates)
{
    const struct {
        const char *name;
        QList<QList<TaxEntry>> records;
        QStringList added;
        int refused;
    } cases[] = {
        // The old version ended 8 % never: the reduced rate must stay open.
        { "old 3, 5, 8 open",
            { { { 19890401, 19970331, 30000, "3%" }, { 19970401, 20140331, 50000, "5%" },
                { 20140401, 99999999, 80000, "8%" } } },
            {}, 0 },
        { "an unknown rate is a class of its own",
            { { { 19970401, 20140331, 50000, "5%" }, { 20140401, 99999999, 65000, "特別" } } },
            { QStringLiteral("6|特別|20140401|0|0.065") }, 0 },
        { "entries after an open end are not read",
            { { { 20140401, 99999999, 70000, "七" }, { 20150101, 99999999, 60000, "六" } },
                { { 20160101, 99999999, 40000, "四" } } },
            { QStringLiteral("6|七|20140401|0|0.07") }, 0 },
        { "dates and rates out of range are refused",
            { { { 20140231, 20150101, 70000, "bad day" }, { 20150101, 20140101, 60000, "backwards" },
                { 20150101, 99999999, 1000001, "over 100" } } },
            {}, 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Tax WHERE iTaxRateKbCd > 5")));
        WriteCompany(c.records);
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(TaxRows(), kTemplateTax + c.added);
        EXPECT_EQ(cnv.Log().TotalErrors(), c.refused);
        EXPECT_EQ(m_errorSummary.isEmpty(), c.refused == 0);
    }
}

// Progress that notes where the connection keeps its temporary files, and
// its page cache, while a step runs.
class TempStoreWatch : public TL010Progress
{
public:
    void DispMessage(const QString &) override
    {
        QString e;
        QSqlQuery q(TDbRegistry::instance().current(&e));
        if (q.exec(QStringLiteral("PRAGMA temp_store")) && q.next())
            seen.insert(q.value(0).toInt());
        if (q.exec(QStringLiteral("PRAGMA cache_size")) && q.next())
            caches.insert(q.value(0).toInt());
    }
    void DispScale(int) override { }
    bool CheckCancel(const QString &) override { return false; }
    QSet<int> seen;
    QSet<int> caches;
};

TEST_F(L010CnvTest, SavepointJournalsStayInMemoryForTheRunOnly)
{
    if (fdktest::OnServer())
        GTEST_SKIP() << "the server keeps its own temporary files";
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("PRAGMA temp_store = 1")));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("PRAGMA cache_size = -3000")));
    TempStoreWatch watch;
    TL010Cnv cnv(m_ctx, &watch);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(watch.seen, QSet<int>({ 2 }));
    EXPECT_EQ(watch.caches, QSet<int>({ -64 * 1024 }));
    EXPECT_EQ(fdktest::ScalarSql(db, QStringLiteral("PRAGMA temp_store")).toInt(), 1);
    EXPECT_EQ(fdktest::ScalarSql(db, QStringLiteral("PRAGMA cache_size")).toInt(), -3000);
}

TEST_F(L010CnvTest, CompanyFileFaultsStopTheStepWithItsTag)
{
    BtiWriter w("COMP", 3634);
    w.add();
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "missing", QByteArray() },
        { "truncated", w.bytes().left(3000) },
        { "another tag", BtiWriter("CMOD", 3634).bytes() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QDir(m_work).filePath(QStringLiteral("COMPANY.BTI")));
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("COMPANY.BTI")), c.bytes));
        }
        TL010Cnv cnv(m_ctx, nullptr);
        EXPECT_EQ(Convert(cnv), TL010Cnv::Failed);
        EXPECT_EQ(m_errorTag, QStringLiteral("COMP"));
        EXPECT_EQ(TaxRows(), kTemplateTax);
    }
}

} // namespace

namespace
{

class L010DlgTest : public L010RunTest
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        L010RunTest::SetUp();
        TNameMgr::Instance()->SetName(35, m_user + QLatin1Char('/'));
    }
    void TearDown() override
    {
        TNameMgr::Release();
        L010RunTest::TearDown();
    }
    // The dialog up and active (its access keys work), the source field focused.
    static bool ShowActive(TL010DlgFrm *dlg)
    {
        dlg->show();
        QApplication::setActiveWindow(dlg);
        if (!QTest::qWaitForWindowActive(dlg, fdktest::kPatienceMs))
            return false;
        dlg->SrcFileName()->setFocus();
        return true;
    }
};

TEST_F(L010DlgTest, HeaderFillsTheFieldsAndEnablesTheStart)
{
    MakeSource(GoodMembers());
    VolumeSpec reserved;
    reserved.reservedSlips = true;
    reserved.fiscalYear = 2019;
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("reserved.cab")), volumeHeader(reserved)));
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("short.cab")), QByteArray(100, 'Q')));
    TL010DlgFrm dlg;
    const struct {
        QString file;
        bool valid;
        QString name1;
        QString year;
        bool reservedEnabled;
    } cases[] = {
        { path(QStringLiteral("vol1")), true, QStringLiteral("株式会社テスト商事"), QStringLiteral("2024"),
            false },
        { path(QStringLiteral("reserved.cab")), true, QStringLiteral("株式会社テスト商事"),
            QStringLiteral("2019"), true },
        { path(QStringLiteral("short.cab")), false, QString(), QString(), false },
        { path(QStringLiteral("nothing.cab")), false, QString(), QString(), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dlg.SrcFileName()->setText(c.file);
        dlg.GetHeaderInfo(c.file);
        EXPECT_EQ(dlg.StartButton()->isEnabled(), c.valid);
        EXPECT_EQ(dlg.DbName()->isEnabled(), c.valid);
        EXPECT_EQ(dlg.CompanyName1()->text(), c.name1);
        EXPECT_EQ(dlg.Year()->text(), c.year);
        EXPECT_EQ(dlg.ReservedSlips()->isEnabled(), c.reservedEnabled);
    }
}

TEST_F(L010DlgTest, ChecksRefuseWithTheirMessageBeforeAnythingIsMade)
{
    MakeSource(GoodMembers());
    const struct {
        QString file;
        QString dbName;
        QString code;
    } cases[] = {
        { QString(), QStringLiteral("CONV01"), QStringLiteral("L010E_NON_FILENAME") },
        { path(QStringLiteral("nothing")), QStringLiteral("CONV01"),
            QStringLiteral("L010E_INVALID_FILENAME") },
        { path(QStringLiteral("vol1")), QString(), QStringLiteral("L010E_NON_BASENAME") },
        { path(QStringLiteral("vol1")), QStringLiteral("CONV_01"),
            QStringLiteral("L010E_INVALID_CHARACTER") },
        { path(QStringLiteral("vol1")), QStringLiteral("変換"), QStringLiteral("L010E_INVALID_CHARACTER") },
        { path(QStringLiteral("vol1")), QStringLiteral("TAKEN1"), QStringLiteral("L010E_USER_BASENAME") },
    };
    CreateDatabase(QStringLiteral("TAKEN1"));
    const QStringList before = CompanyList();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        TL010DlgFrm dlg;
        // A valid header first, so that the start is enabled, then the entries of the case.
        dlg.GetHeaderInfo(path(QStringLiteral("vol1")));
        dlg.SrcFileName()->setText(c.file);
        dlg.DbName()->setText(c.dbName);
        TScriptedResponder answers;
        EXPECT_EQ(dlg.Btn_StartClick(), 0);
        EXPECT_EQ(answers.Codes(), QStringList { c.code });
        EXPECT_EQ(CompanyList(), before);
    }
}

TEST_F(L010DlgTest, F12ConvertsAndRegistersTheCompany)
{
    MakeSource(GoodMembers());
    TL010DlgFrm dlg;
    dlg.show();
    dlg.SrcFileName()->setText(path(QStringLiteral("vol1")));
    dlg.GetHeaderInfo(path(QStringLiteral("vol1")));
    dlg.DbName()->setText(QStringLiteral("CONV09"));
    TScriptedResponder answers;
    QTest::keyClick(&dlg, Qt::Key_F12);
    EXPECT_EQ(dlg.LastResult(), TL010Proc::Converted);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("L010N_NORMAL") });
    EXPECT_TRUE(CompanyList().contains(QStringLiteral("2|株式会社テスト商事 本店|CONV09")));
    EXPECT_FALSE(QDir(dlg.Proc().WorkFolder()).exists());
}

// The texts and checks of the conversion as the format gives them.
TEST_F(L010DlgTest, ConversionTexts)
{
    const struct {
        const char *name;
        std::function<void()> check;
    } cases[] = {
        { "a later volume is the continuation whatever its signature",
            [this] {
                VolumeSpec first;
                first.last = false;
                VolumeSpec second;
                second.volumeNo = 2;
                second.signature = "XXXX";
                ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("j1")), volumeHeader(first) + "abc"));
                ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("j2")), volumeHeader(second) + "def"));
                QString error;
                EXPECT_EQ(JoinVolumes(
                              path(QStringLiteral("j1")), path(QStringLiteral("j.cab")),
                              [this](int n, QString *p) {
                                  *p = path(QStringLiteral("j%1").arg(n));
                                  return n == 2;
                              },
                              {}, &error),
                    JoinResult::Joined);
                QFile cab(path(QStringLiteral("j.cab")));
                ASSERT_TRUE(cab.open(QIODevice::ReadOnly));
                EXPECT_EQ(cab.readAll(), QByteArray("abcdef"));
            } },
        { "a header of another signature shows its names and year, then is refused",
            [this] {
                VolumeSpec other;
                other.signature = "QSCX";
                other.fiscalYear = 2021;
                other.reservedSlips = true;
                ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("other.cab")), volumeHeader(other) + "x"));
                TL010DlgFrm dlg;
                dlg.SrcFileName()->setText(path(QStringLiteral("other.cab")));
                dlg.GetHeaderInfo(path(QStringLiteral("other.cab")));
                EXPECT_EQ(dlg.CompanyName1()->text(), QStringLiteral("株式会社テスト商事"));
                EXPECT_EQ(dlg.CompanyName2()->text(), QStringLiteral("本店"));
                EXPECT_EQ(dlg.Year()->text(), QStringLiteral("2021"));
                EXPECT_FALSE(dlg.StartButton()->isEnabled());
                TScriptedResponder answers;
                EXPECT_FALSE(dlg.CheckView());
                EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("L010E_INVALID_CONVERTFILE") });
            } },
        { "the error log's header time has its seconds",
            [] {
                const QDateTime at(QDate(2024, 7, 1), QTime(9, 5, 7));
                for (const QLocale &locale : { QLocale(QLocale::Japanese, QLocale::Japan), QLocale::c() }) {
                    SCOPED_TRACE(locale.name().toStdString());
                    const QString stamp = TL010Log::Stamp(at, locale);
                    EXPECT_TRUE(stamp.startsWith(locale.toString(at.date(), QLocale::ShortFormat) + u' '))
                        << stamp.toStdString();
                    // The seconds, where the short time format has none.
                    EXPECT_TRUE(stamp.contains(QStringLiteral("05")) && stamp.contains(QStringLiteral("07")))
                        << stamp.toStdString();
                }
            } },
        { "an empty company name 2 keeps the blank that separates it",
            [this] {
                VolumeSpec spec;
                spec.name2.clear();
                QString error;
                const QString cab = path(QStringLiteral("blank.cab"));
                ASSERT_EQ(TUtyCab::MakeCabFile(cab, GoodMembers(), &error), 0) << error.toStdString();
                QFile f(cab);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("blank1")), volumeHeader(spec) + f.readAll()));
                TL010DlgFrm dlg;
                dlg.show();
                dlg.SrcFileName()->setText(path(QStringLiteral("blank1")));
                dlg.GetHeaderInfo(path(QStringLiteral("blank1")));
                dlg.DbName()->setText(QStringLiteral("BLANK1"));
                TScriptedResponder answers;
                QTest::keyClick(&dlg, Qt::Key_F12);
                ASSERT_EQ(dlg.LastResult(), TL010Proc::Converted);
                EXPECT_TRUE(CompanyList().contains(QStringLiteral("%1|株式会社テスト商事 |BLANK1")
                                                       .arg(dlg.Proc().RegisteredCode())))
                    << CompanyList().join(u',').toStdString();
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace

namespace
{

TEST_F(L010CnvTest, DepartmentCodesFollowTheLevelCount)
{
    BtiWriter upper("BSEC", 64);
    upper.add()
        .i16(0, 3)
        .text(2, 20, QStringLiteral("営業本部"))
        .text(23, 10, QStringLiteral("営本"))
        .text(34, 29, QStringLiteral("ｴｲｷﾞｮｳ"));
    BtiWriter sections("SECT", 64);
    sections.add()
        .i16(0, 31)
        .text(2, 20, QStringLiteral("東京営業所"))
        .text(23, 10, QStringLiteral("東京"))
        .text(34, 29, QStringLiteral("TKY"));
    sections.add().i16(0, 32).bytes(2, 20, QByteArray("\x81\x7f", 2)); // not CP932: refused
    ASSERT_TRUE(upper.write(m_work, QStringLiteral("BSECTION.BTI")));
    ASSERT_TRUE(sections.write(m_work, QStringLiteral("SECTION.BTI")));
    const struct {
        int levels;
        QStringList rows;
        int refused;
    } cases[] = {
        { 2, { QStringLiteral(" 300|営業本部|営本|ｴｲｷﾞｮｳ|"), QStringLiteral(" 3 1|東京営業所|東京||TKY") },
            1 },
        { 1, { QStringLiteral("31|東京営業所|東京||TKY") }, 1 },
        { 0, {}, 0 },
        { 3, {}, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bmn")));
        ASSERT_TRUE(
            fdktest::ExpectSql(db, QStringLiteral("UPDATE JshInfo SET iBmnKaisouSu = ?"), { c.levels }));
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(Rows(QStringLiteral(
                      "SELECT cBmnCd, cBmnNm, cBmnRNm, cSkinKana, cSkinKey FROM Bmn ORDER BY iBmnEDPNo")),
            c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), c.refused);
    }
}

TEST_F(L010CnvTest, BranchesFindTheirBankByCode)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM BankShtn")));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bank")));
    BtiWriter banks("BANK", 90);
    // Out of the branch file's order, and bank 7 has no record at all.
    banks.add()
        .i16(0, 5)
        .text(2, 5, QStringLiteral("ABC"))
        .text(8, 20, QStringLiteral("第五銀行"))
        .text(29, 60, QStringLiteral("ﾀﾞｲｺﾞ"));
    banks.add().i16(0, 1).text(2, 5, QStringLiteral("ｲﾁ")).text(8, 20, QStringLiteral("第一銀行"));
    ASSERT_TRUE(banks.write(m_work, QStringLiteral("BANK.BTI")));
    BtiWriter branches("BANA", 224);
    branches.add().i16(0, 1).i16(2, 10).text(10, 20, QStringLiteral("本店"));
    branches.add()
        .i16(0, 1)
        .i16(2, 20)
        .text(4, 5, QStringLiteral("ｼﾌﾞﾔ"))
        .text(10, 20, QStringLiteral("渋谷支店"));
    branches.add().i16(0, 7).i16(2, 1).text(10, 20, QStringLiteral("迷子支店"));
    branches.add()
        .i16(0, 5)
        .i16(2, 30)
        .text(4, 5, QStringLiteral("K30"))
        .text(10, 20, QStringLiteral("駅前支店"));
    ASSERT_TRUE(branches.write(m_work, QStringLiteral("BANKNAME.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT iBankCd, cBankNm, cSkinKana, cSkinKey FROM Bank ORDER BY iBankCd")),
        (QStringList { QStringLiteral("1|第一銀行|ｲﾁ|"), QStringLiteral("5|第五銀行|ﾀﾞｲｺﾞ|ABC") }));
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT b.iBankCd, s.iBankShtnCd, s.cBankShtnNm, s.cSkinKana, s.cSkinKey FROM BankShtn s "
                  "JOIN Bank b ON b.iBankEDPNo = s.iBankEDPNo ORDER BY b.iBankCd, s.iBankShtnCd")),
        (QStringList { QStringLiteral("1|10|本店||"), QStringLiteral("1|20|渋谷支店|ｼﾌﾞﾔ|"),
            QStringLiteral("5|30|駅前支店||K30") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    EXPECT_EQ(m_errorSummary, QStringLiteral("\n  %1 1件").arg(QStringLiteral("銀行"), -24));
}

} // namespace

namespace
{

// A run killed after its database was made leaves its mark; the next start removes that database.
TEST_F(L010RunTest, DatabaseOfAKilledRunIsRemovedAtTheNextStart)
{
    const struct {
        QString name;
        bool registered;
    } cases[] = {
        { QStringLiteral("CONV07"), false },
        { m_sample, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (!c.registered)
            CreateDatabase(c.name);
        ASSERT_TRUE(BtiWriter::writeFile(m_proc.RunMarkPath(), c.name.toUtf8()));
        const QStringList before = CompanyList();
        TL010Proc next;
        next.SetUserFolder(m_user);
        next.RemoveLeftovers();
        EXPECT_EQ(TDbRegistry::instance().databaseExists(c.name), c.registered);
        EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
        EXPECT_EQ(CompanyList(), before);
    }
    // A completed run leaves no mark.
    MakeSource(GoodMembers());
    ASSERT_EQ(Run(), TL010Proc::Converted);
    EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
}

// The work folder a killed run names in its mark goes at the next start;
// only a numbered folder right in the user folder, and only our files in it.
TEST_F(L010RunTest, WorkFolderOfAKilledRunIsRemovedAtTheNextStart)
{
    const QString outside = path(QStringLiteral("elsewhere/temp004"));
    const struct {
        QString folder;
        QString stranger; // a file not ours, kept with its folder
        bool removed;
    } cases[] = {
        { QDir(m_user).filePath(QStringLiteral("temp003")), QString(), true },
        { QDir(m_user).filePath(QStringLiteral("temp005")), QStringLiteral("memo.txt"), false },
        { QDir(m_user).filePath(QStringLiteral("data")), QString(), false },
        { outside, QString(), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(c.folder));
        const QStringList ours { QStringLiteral("___TEMP.CAB"), l010::recordFileNames().first() };
        for (const QString &name : ours) {
            ASSERT_TRUE(BtiWriter::writeFile(QDir(c.folder).filePath(name), "x"));
        }
        if (!c.stranger.isEmpty()) {
            ASSERT_TRUE(BtiWriter::writeFile(QDir(c.folder).filePath(c.stranger), "x"));
        }
        ASSERT_TRUE(BtiWriter::writeFile(m_proc.RunMarkPath(), QByteArray("\n") + c.folder.toUtf8() + '\n'));
        TL010Proc next;
        next.SetUserFolder(m_user);
        next.RemoveLeftovers();
        EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
        EXPECT_EQ(QFileInfo::exists(c.folder), !c.removed);
        for (const QString &name : ours) {
            EXPECT_EQ(QFile::exists(QDir(c.folder).filePath(name)), !c.removed && c.stranger.isEmpty())
                << name.toStdString();
        }
        if (!c.stranger.isEmpty()) {
            EXPECT_TRUE(QFile::exists(QDir(c.folder).filePath(c.stranger)));
        }
    }
}

// The clean-up removes what a run left of its database, and keeps the mark
// while the database cannot be removed, so that the next start tries again.
TEST_F(L010RunTest, CleanUpKeepsTheMarkUntilTheDatabaseIsGone)
{
    const QString name = QStringLiteral("CONV07");
    ASSERT_TRUE(BtiWriter::writeFile(m_proc.RunMarkPath(), name.toUtf8()));
    if (!fdktest::OnServer()) {
        // Killed while it removed its files: the main file went first.
        const QString file = TDbRegistry::instance().filePath(name);
        for (const char *suffix : { "-wal", "-shm" })
            ASSERT_TRUE(BtiWriter::writeFile(file + QLatin1StringView(suffix), "x"));
        m_proc.RemoveLeftovers();
        for (const char *suffix : { "-wal", "-shm" })
            EXPECT_FALSE(QFile::exists(file + QLatin1StringView(suffix))) << suffix;
        EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
        return;
    }
    // Another session still reads the new schema: it cannot be dropped now.
    CreateDatabase(name);
    {
        QSqlDatabase reader = OpenObserver(QStringLiteral("l010/reader"), name);
        ASSERT_TRUE(reader.transaction());
        ASSERT_TRUE(fdktest::ScalarSql(reader, QStringLiteral("SELECT count(*) FROM TkskShmGrp")).isValid());
        m_proc.RemoveLeftovers();
        EXPECT_TRUE(TDbRegistry::instance().databaseExists(name));
        EXPECT_TRUE(QFile::exists(m_proc.RunMarkPath()));
        ASSERT_TRUE(reader.commit());
        reader.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("l010/reader"));
    m_proc.RemoveLeftovers();
    EXPECT_FALSE(TDbRegistry::instance().databaseExists(name));
    EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));

    // A failed run whose database cannot be removed at its end keeps its mark too.
    {
        QSqlDatabase held;
        m_proc.SetConverterFactory(
            [&](const TL010Context &ctx, TL010Progress *p) -> std::unique_ptr<TL010Cnv> {
                held = OpenObserver(QStringLiteral("l010/held"), m_request.dbName);
                EXPECT_TRUE(held.transaction());
                EXPECT_TRUE(
                    fdktest::ScalarSql(held, QStringLiteral("SELECT count(*) FROM TkskShmGrp")).isValid());
                return std::make_unique<FailingCnv>(ctx, p);
            });
        MakeSource(GoodMembers());
        EXPECT_EQ(Run(), TL010Proc::ConvertFailed);
        EXPECT_TRUE(TDbRegistry::instance().databaseExists(m_request.dbName));
        EXPECT_TRUE(QFile::exists(m_proc.RunMarkPath()));
        EXPECT_TRUE(held.commit());
        held.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("l010/held"));
    TL010Proc next;
    next.SetUserFolder(m_user);
    next.RemoveLeftovers();
    EXPECT_FALSE(TDbRegistry::instance().databaseExists(m_request.dbName));
    EXPECT_FALSE(QFile::exists(m_proc.RunMarkPath()));
}

// The whole run in a process of its own, killed at seeded random moments (at
// cancel polls of the run and at points in time of its course): after the
// next start's clean-up there is no company, no database, and the management
// database is row for row as before; a run killed after it registered its
// company left a whole one. FDK_TEST_SEED repeats a run.
TEST_F(L010RunTest, AKilledRunLeavesNothingAfterTheNextStartsCleanUp)
{
    fdktest::EnsureApplication();
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/l010_worker");
    ASSERT_TRUE(QFileInfo(worker).isExecutable());
    MakeFullSource();
    QString server = QStringLiteral("-");
    if (fdktest::OnServer()) {
        const DbServer s = m_server.server();
        server = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                     .arg(s.host)
                     .arg(s.port)
                     .arg(s.user, s.database);
    }
    // The sessions of this process on the server, to tell a killed worker's from them.
    const auto sessions = [this] {
        QSet<qint64> pids;
        if (!fdktest::OnServer())
            return pids;
        QSqlQuery q(OpenDb(TDbRegistry::instance().manageDbName()));
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database()")));
        while (q.next())
            pids.insert(q.value(0).toLongLong());
        return pids;
    };
    const auto awaitEndOfOthers = [&sessions](const QSet<qint64> &own) {
        QElapsedTimer t;
        t.start();
        while (!own.contains(sessions()) && t.elapsed() < fdktest::kPatienceMs)
            QTest::qSleep(20);
        EXPECT_TRUE(own.contains(sessions()));
    };
    const auto readLine = [](QProcess &p) {
        while (!p.canReadLine() && p.waitForReadyRead(-1)) { }
        return p.readLine().trimmed();
    };
    int round = 0;
    QString name;
    const auto start = [&](QProcess &p, int stopAt) {
        name = QStringLiteral("KILL%1").arg(++round);
        p.start(worker,
            { QStringLiteral("run"), TDbRegistry::instance().dataFolder(), server, m_sample, m_user,
                path(QStringLiteral("vol")), name, QStringLiteral("移行%1").arg(round),
                QString::number(stopAt) });
        EXPECT_TRUE(p.waitForStarted(-1));
        EXPECT_EQ(readLine(p), QByteArray("started")) << p.readAllStandardError().toStdString();
    };
    const QStringList tables { QStringLiteral("Shhn"), QStringLiteral("ZaikoFrkDnpy"),
        QStringLiteral("ZaikoFrkDnpyMs"), QStringLiteral("SkbtsShhnZaiko"), QStringLiteral("TkskShmGrp") };
    const auto counts = [&](const QString &db) {
        QStringList c;
        for (const QString &t : tables)
            c << fdktest::ScalarSql(OpenDb(db), QStringLiteral("SELECT count(*) FROM %1").arg(t)).toString();
        return c;
    };

    // A whole run: its length, its count of polls, and the company it makes.
    int polls = 0;
    qint64 length = 0;
    QStringList whole;
    {
        const QSet<qint64> own = sessions();
        QProcess p;
        start(p, 0);
        QElapsedTimer t;
        t.start();
        const QList<QByteArray> finished = readLine(p).split(' ');
        length = t.elapsed();
        p.waitForFinished(-1);
        ASSERT_EQ(finished.value(0), QByteArray("finished")) << p.readAllStandardError().toStdString();
        ASSERT_EQ(finished.value(1), QByteArray::number(TL010Proc::Converted));
        polls = finished.value(2).toInt();
        EXPECT_GT(polls, 180);
        awaitEndOfOthers(own);
        whole = counts(name);
        EXPECT_EQ(whole.value(0), QStringLiteral("1"));
        EXPECT_TRUE(CompanyList().join(QLatin1Char(' ')).contains(name));
    }

    const quint32 seed = l010test::TestSeed();
    SCOPED_TRACE(testing::Message() << "FDK_TEST_SEED=" << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> poll(1, polls);
    std::uniform_int_distribution<qint64> moment(0, length);
    for (int draw = 0; draw < 4; ++draw) {
        // Even draws stop at a poll, odd ones at a time after the start.
        const bool atPoll = draw % 2 == 0;
        const qint64 at = atPoll ? poll(random) : moment(random);
        SCOPED_TRACE(testing::Message() << (atPoll ? "killed at poll " : "killed after ms ") << at);
        const QStringList rows = ManageRows();
        const QStringList stores = Stores();
        const QStringList userFiles = QDir(m_user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QSet<qint64> own = sessions();
        QProcess p;
        start(p, atPoll ? int(at) : 0);
        if (atPoll)
            EXPECT_EQ(readLine(p), QByteArray("stopped"));
        else
            QTest::qSleep(int(at));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(-1);
        awaitEndOfOthers(own);

        TL010Proc next;
        next.SetUserFolder(m_user);
        next.RemoveLeftovers();
        EXPECT_FALSE(QFile::exists(next.RunMarkPath()));
        EXPECT_EQ(QDir(m_user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), userFiles);
        if (CompanyList().join(QLatin1Char(' ')).contains(name)) {
            EXPECT_FALSE(atPoll);
            EXPECT_EQ(counts(name), whole);
            continue;
        }
        EXPECT_EQ(
            ManageRows().join(QLatin1Char('\n')).toStdString(), rows.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(Stores().join(QLatin1Char(' ')).toStdString(), stores.join(QLatin1Char(' ')).toStdString());
        EXPECT_FALSE(TDbRegistry::instance().databaseExists(name));
    }
}

} // namespace

namespace
{

TEST_F(L010CnvTest, ClassificationsByItemCodeAddedOrUpdated)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(
        db, QStringLiteral("DELETE FROM MstKbn WHERE iKmkCd IN (1022, 1023, 1056, 1068, 2032)")));
    BtiWriter com("COMT", 48);
    com.add().u8(0, 1).i16(1, 1).text(3, 15, QStringLiteral("食品")).text(18, 30, QStringLiteral("ｼｮｸﾋﾝ"));
    com.add().u8(0, 2).i16(1, 1).text(3, 15, QStringLiteral("冷凍")).text(18, 30, QStringLiteral("RE"));
    com.add().u8(0, 3).i16(1, 9).text(3, 15, QStringLiteral("skipped"));
    BtiWriter clnt("CLTY", 48);
    clnt.add().i16(0, 12).text(2, 15, QStringLiteral("小売"));
    clnt.add().i16(0, 12).text(2, 15, QStringLiteral("小売店"));
    BtiWriter plan("PLAN", 48);
    plan.add().i16(0, 7).bytes(2, 15, QByteArray("\x81\x7f", 2));
    plan.add().u16(0, 10000).text(2, 15, QStringLiteral("too big"));
    ASSERT_TRUE(com.write(m_work, QStringLiteral("COMTYPE.BTI")));
    ASSERT_TRUE(clnt.write(m_work, QStringLiteral("CLNTTYPE.BTI")));
    ASSERT_TRUE(plan.write(m_work, QStringLiteral("PLAN.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT iKmkCd, cMstKbnCd, cMstKbnNm, cSkinKana, cSkinKey FROM MstKbn "
                            "WHERE iKmkCd IN (1022, 1023, 1056, 1068, 2032) ORDER BY iKmkCd, cMstKbnCd")),
        (QStringList { QStringLiteral("1022|1|食品|ｼｮｸﾋﾝ|"), QStringLiteral("1023|1|冷凍||RE"),
            QStringLiteral("1056|12|小売店||") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 2);
    EXPECT_TRUE(m_errorSummary.contains(QStringLiteral("マスター区分(広告企画区分)")));
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("マスター区分(広告企画区分)\t2032:7\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("マスター区分(広告企画区分)\t2032:10000\t")));
}

} // namespace

namespace
{

TEST_F(L010CnvTest, StaffCodesCarryTheirDepartment)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    BtiWriter charge("CHAR", 264);
    charge.add().i16(0, 305).text(2, 15, QStringLiteral("山田")).text(17, 30, QStringLiteral("ﾔﾏﾀﾞ"));
    charge.add().i16(0, 1234).text(2, 15, QStringLiteral("佐藤")).text(17, 30, QStringLiteral("SATO"));
    charge.add().i16(0, -5).text(2, 15, QStringLiteral("負"));
    ASSERT_TRUE(charge.write(m_work, QStringLiteral("CHARGE.BTI")));
    const struct {
        int levels;
        QStringList bmn; // department codes present beforehand
        QStringList rows; // code|name|kana|key|department code
    } cases[] = {
        { 1, { QStringLiteral("3") },
            { QStringLiteral(" 305|山田|ﾔﾏﾀﾞ||3"), QStringLiteral("1234|佐藤||SATO|") } },
        { 2, { QStringLiteral(" 1 2") },
            { QStringLiteral("0305|山田|ﾔﾏﾀﾞ||"), QStringLiteral("1234|佐藤||SATO| 1 2") } },
        { 0, {}, { QStringLiteral("1234|佐藤||SATO|"), QStringLiteral("305|山田|ﾔﾏﾀﾞ||") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Tntsh")));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bmn")));
        ASSERT_TRUE(
            fdktest::ExpectSql(db, QStringLiteral("UPDATE JshInfo SET iBmnKaisouSu = ?"), { c.levels }));
        for (int i = 0; i < c.bmn.size(); ++i)
            ASSERT_TRUE(
                fdktest::ExpectSql(db, QStringLiteral("INSERT INTO Bmn (iBmnEDPNo, cBmnCd) VALUES (?, ?)"),
                    { 100 + i, c.bmn.at(i) }));
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(Rows(QStringLiteral(
                      "SELECT t.cJshTntshCd, t.cTntshNm, t.cSkinKana, t.cSkinKey, coalesce(b.cBmnCd, '') "
                      "FROM Tntsh t LEFT JOIN Bmn b ON b.iBmnEDPNo = t.iBmnEDPNo ORDER BY t.cJshTntshCd")),
            c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), 1); // the negative number
    }
}

TEST_F(L010CnvTest, RemarkTextsGoToTheItemOfTheirCategory)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Tky")));
    ASSERT_TRUE(fdktest::ExpectSql(
        db, QStringLiteral("INSERT INTO Tky (iKmkCd, iTkyCd, cTky) VALUES (18007, 4, 'old')")));
    BtiWriter outline("OUTL", 64);
    outline.add()
        .i32(0, 202)
        .u16(4, 4)
        .text(6, 30, QStringLiteral("返品"))
        .text(37, 26, QStringLiteral("ﾍﾝﾋﾟﾝ"));
    outline.add()
        .i32(0, 201)
        .u16(4, 3)
        .text(6, 30, QStringLiteral("値引"))
        .text(37, 26, QStringLiteral("NB"));
    outline.add().i32(0, 501).u16(4, 1).text(6, 30, QStringLiteral("skipped"));
    outline.add().i32(0, 101).u16(4, 1).text(6, 30, QStringLiteral("先頭"));
    ASSERT_TRUE(outline.write(m_work, QStringLiteral("OUTLINE.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT iKmkCd, iTkyCd, cTky, cSkinKana, cSkinKey FROM Tky ORDER BY iKmkCd, iTkyCd")),
        (QStringList { QStringLiteral("1045|1|先頭||"), QStringLiteral("18007|4|返品|ﾍﾝﾋﾟﾝ|"),
            QStringLiteral("18016|3|値引||NB") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 0);
}

TEST(L010Codes, FormattersFollowTheLevelCount)
{
    const struct {
        int levels;
        int number;
        const char *staff;
        const char *bmn;
    } cases[] = {
        { 1, 305, " 305", "305" },
        { 2, 1234, "1234", "123 4" },
        { 2, 12, "0012", " 1 2" },
        { 0, 7, "7", "" },
        { 3, 7, "7", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(TL010Cnv::FmtTntshCd(c.levels, c.number), QString::fromLatin1(c.staff));
        EXPECT_EQ(TL010Cnv::FmtBmnCd(c.levels, c.number), QString::fromLatin1(c.bmn));
    }
    const struct {
        QString text;
        int kind;
    } kinds[] = {
        { QString(), -1 },
        { QStringLiteral("  "), -1 },
        { QStringLiteral("ｱｲｳ"), 1 },
        { QStringLiteral("カナ"), 1 },
        { QStringLiteral("ABC12"), 0 },
        { QStringLiteral("ABC123"), -1 },
        { QStringLiteral("漢字"), -1 },
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.text.toStdString());
        EXPECT_EQ(TL010Cnv::ChkIKeyKind(k.text), k.kind);
    }
}

} // namespace

namespace
{

// The source field reads the header when it loses the focus, which it also
// does while the dialog goes away.
TEST_F(L010DlgTest, ClosingWhileTheSourceFieldHasTheFocus)
{
    MakeSource(GoodMembers());
    auto dlg = std::make_unique<TL010DlgFrm>();
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    dlg->SrcFileName()->setFocus();
    dlg->SrcFileName()->setText(path(QStringLiteral("vol1")));
    dlg->GetHeaderInfo(path(QStringLiteral("vol1")));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), fdktest::kPatienceMs));
    dlg.reset();
    SUCCEED();
}

// A source that cannot be converted leaves the start disabled; leaving its
// field says why, once for each name typed.
TEST_F(L010DlgTest, LeavingTheSourceFieldSaysWhyItCannotBeConverted)
{
    MakeSource(GoodMembers());
    VolumeSpec other;
    other.signature = "QSCX";
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("other.cab")), volumeHeader(other) + "x"));
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("short.cab")), QByteArray(100, 'Q')));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.cab"))));
    const struct {
        const char *name;
        QString file;
        QStringList codes;
    } cases[] = {
        { "missing", path(QStringLiteral("nothing.cab")), { QStringLiteral("L010E_INVALID_FILENAME") } },
        { "a folder", path(QStringLiteral("folder.cab")), { QStringLiteral("L010E_INVALID_FILENAME") } },
        { "shorter than a header", path(QStringLiteral("short.cab")),
            { QStringLiteral("L010E_INVALID_CONVERTFILE") } },
        { "another signature", path(QStringLiteral("other.cab")),
            { QStringLiteral("L010E_INVALID_CONVERTFILE") } },
        { "a conversion source", path(QStringLiteral("vol1")), {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TL010DlgFrm dlg;
        ASSERT_TRUE(ShowActive(&dlg));
        TScriptedResponder answers;
        QTest::keyClicks(dlg.SrcFileName(), c.file);
        QTest::keyClick(dlg.SrcFileName(), Qt::Key_Tab);
        EXPECT_FALSE(dlg.SrcFileName()->hasFocus());
        EXPECT_EQ(answers.Codes(), c.codes);
        EXPECT_EQ(dlg.StartButton()->isEnabled(), c.codes.isEmpty());
        // Back into the field and out again: the same name is not told twice.
        QTest::keyClick(&dlg, Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(dlg.SrcFileName()->hasFocus());
        QTest::keyClick(dlg.SrcFileName(), Qt::Key_Return);
        QTest::keyClick(dlg.SrcFileName(), Qt::Key_Tab);
        EXPECT_EQ(answers.Codes(), c.codes);
    }
}

// Access keys show as underlined letters, and lead to their fields.
TEST_F(L010DlgTest, AccessKeysOfTheLabelsLeadToTheirFields)
{
    VolumeSpec reserved;
    reserved.reservedSlips = true;
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("reserved.cab")), volumeHeader(reserved)));
    TL010DlgFrm dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    dlg.SrcFileName()->setText(path(QStringLiteral("reserved.cab")));
    dlg.GetHeaderInfo(path(QStringLiteral("reserved.cab")));

    // A label shows its "&" as text unless it has a buddy.
    const QList<QLabel *> labels = dlg.findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel *label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(!label->text().contains(QLatin1Char('&')) || label->buddy());
    }

    const struct {
        Qt::Key key;
        QWidget *field;
    } keys[] = {
        { Qt::Key_P, dlg.DbName() },
        { Qt::Key_S, dlg.SrcFileName() },
        { Qt::Key_T, dlg.ReservedSlips() },
    };
    dlg.StartButton()->setFocus();
    for (const auto &k : keys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), k.field);
    }
}

// F1 and the help button open the conversion's page, which tells the dialog as it is.
TEST_F(L010DlgTest, HelpOpensThePageOfTheConversion)
{
    // The bundled page is copied into the cache folder: this test's own.
    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
    QList<QUrl> opened;
    ASSERT_TRUE(THHMgr::Instance()->Initiate());
    THHMgr::SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    const auto restore = qScopeGuard([&] {
        THHMgr::SetOpener({});
        THHMgr::Release();
        if (hadCache)
            qputenv("XDG_CACHE_HOME", cacheBefore);
        else
            qunsetenv("XDG_CACHE_HOME");
    });

    TL010DlgFrm dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    TScriptedResponder answers;
    QTest::keyClick(dlg.SrcFileName(), Qt::Key_F1);
    QPushButton *help = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("ヘルプ(F1)"))
            help = b;
    }
    ASSERT_NE(help, nullptr);
    help->setFocus();
    QTest::keyClick(help, Qt::Key_Space);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
    ASSERT_EQ(opened.size(), 2);
    for (const QUrl &url : opened)
        EXPECT_TRUE(url.toLocalFile().endsWith(QStringLiteral("/help/L/L010.htm"))) << url.toString().toStdString();
    EXPECT_TRUE(dlg.isVisible());

    QFile page(opened.first().toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(page.readAll()));
    const QString text = doc.toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("準備中")));
    // Every caption of the dialog, as the clerk reads it.
    QStringList captions;
    for (const QLabel *l : dlg.findChildren<QLabel *>()) {
        if (l->buddy())
            captions << l->text();
    }
    for (const QAbstractButton *b : dlg.findChildren<QAbstractButton *>())
        captions << b->text();
    for (const QGroupBox *g : dlg.findChildren<QGroupBox *>()) {
        if (!g->title().isEmpty())
            captions << g->title();
    }
    static const QRegularExpression markup(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$"));
    for (QString caption : captions) {
        caption.remove(markup);
        SCOPED_TRACE(caption.toStdString());
        EXPECT_TRUE(text.contains(caption));
    }
}

} // namespace

namespace
{

TEST_F(L010DlgTest, FailedRunsSayWhetherTheMediaOrTheConversionFailed)
{
    BtiWriter company("COMP", 3634);
    company.add();
    const struct {
        const char *name;
        QList<QPair<QString, QByteArray>> members;
        bool damageCabinet;
        QString code;
    } cases[] = {
        { "damaged cabinet", GoodMembers(), true, QStringLiteral("L010E_READ_MEDIA") },
        { "truncated record file", Members(company.bytes().left(200)), false,
            QStringLiteral("L010E_CONVERT_FAILED") },
    };
    const QStringList before = CompanyList();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeSource(c.members);
        if (c.damageCabinet) {
            QFile f(path(QStringLiteral("vol1")));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(f.size() / 2 + 150));
        }
        TL010DlgFrm dlg;
        dlg.SrcFileName()->setText(path(QStringLiteral("vol1")));
        dlg.GetHeaderInfo(path(QStringLiteral("vol1")));
        dlg.DbName()->setText(QStringLiteral("CONV08"));
        TScriptedResponder answers;
        EXPECT_LT(dlg.Btn_StartClick(), 0);
        EXPECT_EQ(answers.Codes(), QStringList { c.code });
        EXPECT_EQ(CompanyList(), before);
        EXPECT_FALSE(TDbRegistry::instance().databaseExists(QStringLiteral("CONV08")));
    }
}

} // namespace

namespace
{

// One product record of COMMODIT.BTI with the fields the tests set.
struct ProductSpec {
    QByteArray code; // raw bytes of the code field
    QString name;
    double packing = 0;
    double price1 = 0;
    bool taxIncluded = false;
    quint16 class1 = 0;
};

class L010ShhnTest : public L010CnvTest
{
protected:
    void WriteProducts(const QList<ProductSpec> &products)
    {
        BtiWriter w("CMOD", 512);
        for (const ProductSpec &p : products) {
            w.add()
                .u16(0, p.class1)
                .bytes(4, 14, p.code)
                .text(18, 46, QStringLiteral("略") + p.name)
                .text(64, 6, QStringLiteral("ｱｲ"))
                .text(70, 37, p.name)
                .text(161, 5, QStringLiteral("個"))
                .f64(153, p.packing)
                .f64(166, p.price1)
                .f64(174, 200)
                .f64(182, 300.5)
                .f64(190, 400)
                .f64(198, 50.25)
                .u8(215, p.taxIncluded ? 1 : 0);
        }
        ASSERT_TRUE(w.write(m_work, QStringLiteral("COMMODIT.BTI")));
    }
};

TEST_F(L010ShhnTest, ProductsWithPackingSuffixPricesAndClasses)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(db,
        QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cInitMstKbnCd) VALUES (900, "
                       "1022, '7', '7')")));
    const QString name34 = QStringLiteral("あいうえおかきくけこさしすせそたち"); // 34 bytes
    const QString name35 = name34 + QStringLiteral("A");
    WriteProducts({
        { "A1", QStringLiteral("箱入り"), 1250, 1000, false, 7 },
        { "A2", QStringLiteral("ダース"), 1200, 1080, true, 0 },
        { "A3", QStringLiteral("小分け"), 5, 10, false, 99 }, // class 99 was not converted
        { "A4", name34, 2400, 0, false, 0 },
        { "A5", name35, 2400, 0, false, 0 },
        { "O'HA", QStringLiteral("引用"), 0, 1, false, 0 },
    });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The template's sample products are gone; the old ones are there as given.
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT cShhnCd, cShhnNm, cShhnRNm, cSkinKana, cTni, iShhnKb1, iHnbjTaxKb, mHyjnKouriTnk, "
                  "mHnbTnk1, mZkmHnbTnk1, mHnbTnk3, mShirTnk FROM Shhn ORDER BY cShhnCd")),
        (QStringList { QStringLiteral("A1|箱入り(12.50入)|略箱入り|ｱｲ|個|900|1|1000|1000|0|300.5|50.25"),
            QStringLiteral("A2|ダース(12入)|略ダース|ｱｲ|個|0|2|1080|0|1080|0|50.25"),
            QStringLiteral("A3|小分け(0.05入)|略小分け|ｱｲ|個|0|1|10|10|0|300.5|50.25"),
            QStringLiteral("A4|%1(24入)|略%1|ｱｲ|個|0|1|0|0|0|300.5|50.25").arg(name34),
            QStringLiteral("A5|%1|略%1|ｱｲ|個|0|1|0|0|0|300.5|50.25").arg(name35),
            QStringLiteral("O\"HA|引用|略引用|ｱｲ|個|0|1|1|1|0|300.5|50.25") }));
    // The list keeps the suffix even where the name had no room for it.
    L010ShhnData entry;
    ASSERT_TRUE(cnv.FindShhn(QStringLiteral("A5"), &entry));
    EXPECT_EQ(entry.name, name35);
    EXPECT_EQ(entry.suffix, QStringLiteral("(24入)"));
    EXPECT_EQ(entry.packing, 2400.0);
    ASSERT_TRUE(cnv.FindShhn(QStringLiteral("O\"HA"), &entry));
    EXPECT_TRUE(entry.suffix.isEmpty());
    EXPECT_FALSE(cnv.FindShhn(QStringLiteral("O'HA"), &entry));
    EXPECT_EQ(cnv.Log().TotalErrors(), 0);
}

TEST_F(L010ShhnTest, BadProductsAreRefusedAndStillListed)
{
    ProductSpec nan { "B2", QStringLiteral("非数"), 0, std::nan(""), false, 0 };
    WriteProducts({
        { "B1", QStringLiteral("最初"), 1200, 100, false, 0 },
        { "B1", QStringLiteral("二番目"), 600, 200, false, 0 },
        nan,
        { "B3", QStringLiteral("高すぎ"), 0, 1e16, false, 0 },
        { "B4", QStringLiteral("負の入数"), -100, 1, false, 0 },
        { QByteArray("ABCDEFGHIJKLMN"), QStringLiteral("長い"), 0, 1, false, 0 }, // 14 bytes, no end
        { QByteArray("\x81\x7f", 2), QStringLiteral("壊れ"), 0, 1, false, 0 },
        { "B5", QStringLiteral("最後"), 0, 5, false, 0 },
    });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT cShhnCd, cShhnNm, mHnbTnk1 FROM Shhn ORDER BY cShhnCd")),
        (QStringList { QStringLiteral("B1|最初(12入)|100"), QStringLiteral("B5|最後|5") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 6);
    EXPECT_EQ(m_errorSummary, QStringLiteral("\n  %1 6件").arg(QStringLiteral("商品"), -24));
    // Every record read has its entry; the first of a code is the one found.
    EXPECT_EQ(cnv.ProductList().size(), 8);
    L010ShhnData entry;
    ASSERT_TRUE(cnv.FindShhn(QStringLiteral("B1"), &entry));
    EXPECT_EQ(entry.suffix, QStringLiteral("(12入)"));
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    for (const char *line : { "商品\tB1\t0\t4\t", "商品\tB2\t0\t166\t", "商品\tB3\t0\t166\t",
             "商品\tB4\t0\t153\t", "商品\tABCDEFGHIJKLMN\t0\t4\t" }) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(text.contains(QString::fromUtf8(line)));
    }
}

// A step that fails leaves the database as it was before the step.
TEST_F(L010ShhnTest, AFailedStepWritesNothing)
{
    WriteProducts(
        { { "C1", QStringLiteral("一"), 0, 1, false, 0 }, { "C2", QStringLiteral("二"), 0, 1, false, 0 } });
    QFile f(QDir(m_work).filePath(QStringLiteral("COMMODIT.BTI")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 100));
    f.close();
    const QStringList before = Rows(QStringLiteral("SELECT cShhnCd FROM Shhn ORDER BY cShhnCd"));
    ASSERT_FALSE(before.isEmpty()); // the template's products
    TL010Cnv cnv(m_ctx, nullptr);
    EXPECT_EQ(Convert(cnv), TL010Cnv::Failed);
    EXPECT_EQ(m_errorTag, QStringLiteral("CMOD"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT cShhnCd FROM Shhn ORDER BY cShhnCd")), before);
}

TEST(L010ShhnName, PackingSuffix)
{
    const struct {
        double packing;
        const char *name;
        const char *suffix;
    } cases[] = {
        { 1250, "品(12.50入)", "(12.50入)" },
        { 1200, "品(12入)", "(12入)" },
        { 5, "品(0.05入)", "(0.05入)" },
        { 0, "品", "" },
        { 100001, "品(1000.01入)", "(1000.01入)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packing);
        QString name, suffix;
        TL010Cnv::ShhnName(QStringLiteral("品"), c.packing, &name, &suffix);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(suffix, QString::fromUtf8(c.suffix));
    }
}

TEST_F(L010CnvTest, CustomItemNamesAndTheItemsThatGoWithThem)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(
        db, QStringLiteral("INSERT INTO Kmk (iKmkCd, iUseFlg) VALUES (13090, 0), (70081, 0)")));
    const QString itemRows = QStringLiteral(
        "SELECT iKmkCd, cKmkNm, cKmkPrtNm, iKmkNInt1, iKmkNInt2, iUseFlg, iKmkNInt4, iKmkNInt5 FROM Kmk "
        "WHERE iKmkCd IN (13041, 13042, 13043, 13052, 13090, 70081) ORDER BY iKmkCd");
    // The company step has switched the custom items off; a converted name switches its item on.
    const struct {
        const char *name;
        bool withNames;
        QStringList rows;
    } cases[] = {
        { "no names", false,
            { QStringLiteral("13041|独自項目１|独自項目１|0|0|0|0|0"),
                QStringLiteral("13042|独自項目２|独自項目２|0|0|0|0|0"),
                QStringLiteral("13043|独自項目３|独自項目３|0|0|0|0|0"),
                QStringLiteral("13052|独自数値２|独自数値２|0|0|0|0|0"), QStringLiteral("13090|||0|0|0|0|0"),
                QStringLiteral("70081|||0|0|0|0|0") } },
        { "names for items 2, 3 and 12", true,
            { QStringLiteral("13041|独自項目１|独自項目１|0|0|0|0|0"),
                QStringLiteral("13042|色番|色番|10|2|1|1|0"), QStringLiteral("13043|産地|産地|10|2|1|1|1"),
                QStringLiteral("13052|重さ|重さ|0|1|1|1|0"), QStringLiteral("13090|||0|0|1|0|0"),
                QStringLiteral("70081|||0|0|1|0|0") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BtiWriter orig("ORIG", 256);
        BtiRec &r = orig.add();
        if (c.withNames) {
            r.text(2 + 15, 15, QStringLiteral("色番")).u8(228, 1); // item 2, shown
            r.text(2 + 30, 15, QStringLiteral("産地")); // item 3, its flag 0
            r.text(152 + 15, 15, QStringLiteral("重さ")); // item 12
        }
        ASSERT_TRUE(orig.write(m_work, QStringLiteral("ORIGINAL.BTI")));
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(Rows(itemRows), c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
}

TEST_F(L010CnvTest, ItemTableRunsLeaveTheExceptionsOff)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(db,
        QStringLiteral(
            "INSERT INTO Kmk (iKmkCd, iUseFlg, iKmkNInt3) VALUES (6015, 0, 5), (6017, 0, 5), (6020, 0, 5)")));
    TL010Cnv cnv(m_ctx, nullptr);
    QString error;
    ASSERT_TRUE(cnv.CnvKmkTable(6000, 6999, 1, 2, &error)) << error.toStdString();
    ASSERT_TRUE(cnv.CnvKmkTable(6020, 6020, -1, 7, &error)) << error.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT iKmkCd, iUseFlg, iKmkNInt3 FROM Kmk WHERE iKmkCd BETWEEN 6000 AND 6999 "
                            "ORDER BY iKmkCd")),
        (QStringList { QStringLiteral("6015|1|2"), QStringLiteral("6017|0|2"), QStringLiteral("6020|1|7") }));
    EXPECT_TRUE(cnv.Log().ErrorSummary().isEmpty());
}

TEST_F(L010CnvTest, OwnBankAccountsByBankAndBranchCode)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    const auto setBanks = [&] {
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM BankShtn")));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bank")));
        ASSERT_TRUE(fdktest::ExpectSql(
            db, QStringLiteral("INSERT INTO Bank (iBankEDPNo, iBankCd) VALUES (10, 9), (11, 5)")));
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral("INSERT INTO BankShtn (iBankShtnEDPNo, iBankEDPNo, iBankShtnCd) VALUES "
                           "(20, 10, 3), (21, 10, 1), (22, 11, 30), (23, 11, 40)")));
    };
    struct Account {
        const char *name;
        const char *number;
        quint16 bank;
        quint16 branch;
    };
    const struct {
        const char *title;
        Account a1, a2;
        bool banks;
        QStringList rows; // code|name|branch EDP|number
    } cases[] = {
        { "both by their codes", { "本店口座", "1234567", 5, 40 }, { "別口座", "7654321", 9, 3 }, true,
            { QStringLiteral("1|本店口座|23|1234567"), QStringLiteral("2|別口座|20|7654321") } },
        { "only account 2, unknown bank and branch", { "", "", 0, 0 }, { "二番", "1", 77, 88 }, true,
            { QStringLiteral("2|二番|21|1") } }, // the first bank (EDP 10), its first branch (code 1)
        { "no banks at all", { "一番", "1", 5, 40 }, { "二番", "2", 9, 3 }, false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        if (c.banks) {
            setBanks();
        } else {
            ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM BankShtn")));
            ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bank")));
        }
        BtiWriter company("COMP", 3634);
        company.add()
            .text(265, 31, QString::fromUtf8(c.a1.name))
            .text(296, 12, QString::fromUtf8(c.a1.number))
            .text(308, 31, QString::fromUtf8(c.a2.name))
            .text(339, 12, QString::fromUtf8(c.a2.number))
            .u16(2578, c.a1.bank)
            .u16(2580, c.a1.branch)
            .u16(2582, c.a2.bank)
            .u16(2584, c.a2.branch);
        ASSERT_TRUE(company.write(m_work, QStringLiteral("COMPANY.BTI")));
        // The bank step must not find banks of its own in the files.
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT iJshKouzaCd, cKouzaNm, iBankShtnEDPNo, cKouzaNo FROM JshKouza "
                                      "ORDER BY iJshKouzaCd")),
            c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
}

} // namespace

namespace
{

TEST_F(L010CnvTest, CompanyRecordFillsTheOwnCompany)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    const QString templatePost
        = fdktest::ScalarSql(db, QStringLiteral("SELECT cPostNo FROM JshInfo")).toString();
    const struct {
        const char *post1;
        const char *post2;
        quint16 closing;
        QString post;
        int day;
    } cases[] = {
        { "123", "45", 7, QStringLiteral("123-45"), 31 },
        { "123", "", 1, QStringLiteral("123"), 0 },
        { "1", "4567", 8, QStringLiteral("001-4567"), 0 },
        { "", "", 3, templatePost, 10 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.post.toStdString());
        ASSERT_TRUE(
            fdktest::ExpectSql(db, QStringLiteral("UPDATE JshInfo SET cPostNo = ?"), { templatePost }));
        BtiWriter company("COMP", 3634);
        company.add()
            .text(2, 31, QStringLiteral("株式会社移行商事"))
            .text(33, 21, QStringLiteral("本社"))
            .text(54, 31, QStringLiteral("イコウ"))
            .text(85, 21, QStringLiteral("支社"))
            .text(106, 4, QString::fromLatin1(c.post1))
            .text(110, 5, QString::fromLatin1(c.post2))
            .text(115, 41, QStringLiteral("東京都千代田区"))
            .text(156, 41, QStringLiteral("一丁目"))
            .text(197, 13, QStringLiteral("03-1234-5678"))
            .text(210, 13, QStringLiteral("03-1234-5679"))
            .text(223, 15, QStringLiteral("移行太郎"))
            .u16(563, c.closing);
        ASSERT_TRUE(company.write(m_work, QStringLiteral("COMPANY.BTI")));
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT cKshNm1Jo, cKshNm1Ge, cKshNm2Jo, cKshNm2Ge, cPostNo, cAddress1, "
                                "cAddress2, cTelNo, cFaxNo, cDhyshNm, iShmDay FROM JshInfo")),
            QStringList {
                QStringLiteral("株式会社移行商事|本社|イコウ|支社|%1|東京都千代田区|一丁目|03-1234-5678|"
                               "03-1234-5679|移行太郎|%2")
                    .arg(c.post)
                    .arg(c.day) });
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
    // A text that is not CP932 refuses the record: the own company stays as it was.
    const QStringList before = Rows(QStringLiteral("SELECT cKshNm1Jo, cAddress1, iShmDay FROM JshInfo"));
    BtiWriter broken("COMP", 3634);
    broken.add().text(2, 31, QStringLiteral("別名")).bytes(115, 41, QByteArray("\x81\x7f", 2)).u16(563, 2);
    ASSERT_TRUE(broken.write(m_work, QStringLiteral("COMPANY.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT cKshNm1Jo, cAddress1, iShmDay FROM JshInfo")), before);
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    EXPECT_TRUE(m_errorSummary.contains(QStringLiteral("自社情報")));
}

} // namespace

namespace
{

TEST_F(L010CnvTest, EditionSettingsOfTheNewCompany)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    for (const char *sql : {
             "DELETE FROM SyoriMst WHERE cSyoriCd IN ('F010', 'C080', 'B020')",
             "INSERT INTO SyoriMst (cSyoriCd, iUseFlg) VALUES ('F010', 5), ('C080', 5), ('B020', 5)",
             "DELETE FROM Kmk WHERE iKmkCd IN (1231, 2003, 8000, 6017)",
             "INSERT INTO Kmk (iKmkCd, iUseFlg) VALUES (1231, 5), (2003, 5), (8000, 5), (6017, 5)",
             "DELETE FROM KoteiKbn WHERE iKmkCd = 50111 AND iKoteiKbnCd IN (2, 7)",
             "INSERT INTO KoteiKbn (iKmkCd, iKoteiKbnCd, iUseFlg) VALUES (50111, 2, 5), (50111, 7, 5)",
             "DELETE FROM AffairParam WHERE cDispID = 'C015'",
             "INSERT INTO AffairParam (cDispID, iStateCd, iCtrlPain, iGroupCd, iKmkCd, cCtrlCaption) "
             "VALUES ('C015', 0, 0, 5, 99014, 'x')",
         })
        ASSERT_TRUE(fdktest::ExpectSql(db, QString::fromUtf8(sql)));
    const struct {
        const char *name;
        int edition;
        quint8 byte240;
        quint8 byte250;
        QStringList functions; // B020, C080, F010
        QStringList items; // 1231, 2003, 6017, 8000
        QStringList classes; // 50111: 2, 7
        QString caption;
    } cases[] = {
        { "full edition, byte 250 = 1", 1, 1, 1, { "B020|1", "C080|0", "F010|1" },
            { "1231|5", "2003|1", "6017|0", "8000|0" }, { "2|1", "7|0" }, QStringLiteral("x") },
        { "sales-only edition, byte 250 = 0", 2, 0, 0, { "B020|1", "C080|0", "F010|0" },
            { "1231|0", "2003|0", "6017|0", "8000|1" }, { "2|1", "7|1" }, QStringLiteral("その他") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BtiWriter company("COMP", 3634);
        company.add().u8(240, c.byte240).u8(250, c.byte250);
        ASSERT_TRUE(company.write(m_work, QStringLiteral("COMPANY.BTI")));
        TL010Context ctx = m_ctx;
        ctx.edition = c.edition;
        TL010Cnv cnv(ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT cSyoriCd, iUseFlg FROM SyoriMst WHERE cSyoriCd IN ('F010', 'C080', "
                                "'B020') ORDER BY cSyoriCd")),
            c.functions);
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT iKmkCd, iUseFlg FROM Kmk WHERE iKmkCd IN (1231, 2003, 8000, 6017) "
                                "ORDER BY iKmkCd")),
            c.items);
        EXPECT_EQ(Rows(QStringLiteral("SELECT iKoteiKbnCd, iUseFlg FROM KoteiKbn WHERE iKmkCd = 50111 AND "
                                      "iKoteiKbnCd IN (2, 7) ORDER BY iKoteiKbnCd")),
            c.classes);
        EXPECT_EQ(fdktest::ScalarSql(
                      db, QStringLiteral("SELECT cCtrlCaption FROM AffairParam WHERE cDispID = 'C015'"))
                      .toString(),
            c.caption);
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
}

} // namespace

namespace
{

// A customer's base and settings records.
struct CustomerSpec {
    QByteArray code;
    QString key;
    QString kana;
    quint16 closing = 0;
    qint32 rate = 0;
    quint8 priceKind = 0;
    qint8 termsKind = 0;
    qint16 days = 0;
    qint8 month = 0;
    qint8 day = 0;
    qint8 formA = 0;
    qint8 formB = 0;
    qint8 formC = 0;
    qint8 taxCalc = 0;
    qint16 staff = 0;
};

class L010PartnerTest : public L010CnvTest
{
protected:
    void WriteCustomers(const QList<CustomerSpec> &customers, int settingsCount = -1)
    {
        BtiWriter base("CLBA", 576);
        BtiWriter sel("CLSE", 192);
        for (const CustomerSpec &c : customers) {
            base.add()
                .bytes(0, 14, c.code)
                .text(14, 6, c.key)
                .text(37, 31, c.kana)
                .i16(22, c.staff)
                .text(68, 4, QStringLiteral("105"))
                .text(72, 5, QStringLiteral("0011"))
                .text(98, 41, QStringLiteral("株式会社") + QString::fromLatin1(c.code))
                .text(185, 41, QStringLiteral("東京都港区"))
                .text(139, 5, QStringLiteral("様"))
                .text(299 + 21, 21, QStringLiteral("独自2"))
                .i32(509 + 8, 77)
                .u8(529, quint8(c.formA))
                .u8(530, quint8(c.formB))
                .u8(531, quint8(c.formC));
            if (settingsCount < 0 || sel.size() < settingsCount)
                sel.add()
                    .u16(18, c.closing)
                    .i32(66, c.rate)
                    .u8(70, c.priceKind)
                    .u8(71, quint8(c.termsKind))
                    .i16(72, c.days)
                    .u8(74, quint8(c.month))
                    .u8(75, quint8(c.day))
                    .u8(137, quint8(c.taxCalc))
                    .u8(138, 2);
        }
        ASSERT_TRUE(base.write(m_work, QStringLiteral("CLNTBASE.BTI")));
        ASSERT_TRUE(sel.write(m_work, QStringLiteral("CLNTSEL.BTI")));
    }
};

TEST_F(L010PartnerTest, CustomersWithTermsFormsStaffAndClosingGroups)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(
        fdktest::ExpectSql(db, QStringLiteral("UPDATE JshInfo SET iBmnKaisouSu = 1, iHnbTaxKsnHsShr = 3")));
    BtiWriter charge("CHAR", 264);
    charge.add().i16(0, 305).text(2, 15, QStringLiteral("山田"));
    ASSERT_TRUE(charge.write(m_work, QStringLiteral("CHARGE.BTI")));
    CustomerSpec a { "K1", QStringLiteral("ABC"), QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ"), 7, 8000, 3, 2, 0, 1, 10, 3, 1,
        -1, 1, 305 };
    CustomerSpec b { "K'2", QStringLiteral("ｱｲ"), QStringLiteral("ｿﾉﾀ"), 2, 12345, 9, 1, 0, 0, 0, 10, 2, 4, 0,
        0 };
    CustomerSpec c { "K3", QString(), QStringLiteral("ｶﾅ"), 1, 0, 4, 1, 30, 0, 0, 0, 0, 0, 0, 999 };
    WriteCustomers({ a, b, c, a });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral(
            "SELECT t.cTkskCd, t.cInitTkskCd, t.cTkskNm, t.cSkinKana, t.cSkinKey, t.cPostNo, t.cKsh, "
            "t.iTkskShmCd, t.mKkrts, t.iTnkKb, t.iTaxKsnTmng, t.iTaxHsShr, t.iKshShmkrKb, t.iKshShmkrKkn, "
            "t.iKshYoteiTsk, t.iKshYoteiDay, t.iShtNhnshYsk, t.iShtSkyshYsk, t.iShtTkhbnSeal, "
            "coalesce(s.cJshTntshCd, ''), t.cDkjKmkNaiyou2, t.iDkjKmkSch3, t.iTkskNInt1, "
            "CASE WHEN t.iSkyTkskEDPNo = t.iTkskEDPNo THEN 1 ELSE 0 END FROM Tksk t "
            "LEFT JOIN Tntsh s ON s.iJshTntshEDPNo = t.iJshTntshEDPNo ORDER BY t.cTkskCd")),
        (QStringList { QStringLiteral("K\"2|K\"2|株式会社K'2|ｱｲ||105-0011|様|5|123.45|0|3|3|0|0|0|0|0|"
                                      "20101000|401003||独自2|77|6|1"),
            QStringLiteral("K1|K1|株式会社K1|ｶﾌﾞｼｷ|ABC|105-0011|様|31|80|3|1|3|2|0|1|10|7501000|19701000|0| "
                           "305|独自2|77|6|1"),
            QStringLiteral("K3|K3|株式会社K3|||105-0011|様|0|0|4|3|3|1|30|0|0|0|0|0||独自2|77|6|1") }));
    // The closing day 5 had no group in the template.
    EXPECT_EQ(
        fdktest::ScalarSql(db, QStringLiteral("SELECT cTkskShmGrpNm FROM TkskShmGrp WHERE iTkskShmCd = 5"))
            .toString(),
        QStringLiteral("5日締め"));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1); // K1 twice
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cp932::decode(log.readAll()).contains(QStringLiteral("得意先\tK1\t0\t0\t")));
}

TEST_F(L010PartnerTest, ASettingsFileShorterThanItsBaseFileStopsTheStep)
{
    CustomerSpec a { "K1", QString(), QString() };
    WriteCustomers({ a, a, a }, 2);
    const QStringList before = Rows(QStringLiteral("SELECT cTkskCd FROM Tksk ORDER BY cTkskCd"));
    ASSERT_FALSE(before.isEmpty()); // the template's customers
    TL010Cnv cnv(m_ctx, nullptr);
    EXPECT_EQ(Convert(cnv), TL010Cnv::Failed);
    EXPECT_EQ(m_errorTag, QStringLiteral("CLSE"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT cTkskCd FROM Tksk ORDER BY cTkskCd")), before);
}

TEST_F(L010PartnerTest, SuppliersAreNotConvertedInTheSalesOnlyEdition)
{
    BtiWriter base("LYBA", 336);
    base.add()
        .text(0, 14, QStringLiteral("S1"))
        .text(14, 6, QStringLiteral("ｼｲﾚ"))
        .text(96, 41, QStringLiteral("仕入商店"))
        .text(68, 4, QStringLiteral("1"))
        .text(265, 23, QStringLiteral("営業部"));
    base.add().text(0, 14, QStringLiteral("S2")).text(265, 23, QStringLiteral("とても長い部署名です。"));
    BtiWriter lay("LAYM", 192);
    lay.add().u16(18, 6).u8(38, 2).u8(41, 1).u8(42, 31).u8(96, 0);
    lay.add();
    ASSERT_TRUE(base.write(m_work, QStringLiteral("LAYBASE.BTI")));
    ASSERT_TRUE(lay.write(m_work, QStringLiteral("LAY.BTI")));
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(
        db, QStringLiteral("UPDATE JshInfo SET iShrTaxKsnHsShr = 2, iMainShirKeitai = 1")));
    const struct {
        int edition;
        QStringList rows;
        int refused;
    } cases[] = {
        { 2, {}, 0 },
        { 1, { QStringLiteral("S1|仕入商店|ｼｲﾚ||001|営業部|25|1|2|2|0|1|31") }, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edition);
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Shirsk")));
        TL010Context ctx = m_ctx;
        ctx.edition = c.edition;
        TL010Cnv cnv(ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT cShirskCd, cShirskNm, cSkinKana, cSkinKey, cPostNo, cShzkNm, "
                                "iShirskShmCd, iShirKeitai, iTaxKsnTmng, iShharShmkrKb, iShharShmkrKkn, "
                                "iShharYoteiTsk, iShharYoteiDay FROM Shirsk ORDER BY cShirskCd")),
            c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), c.refused);
    }
}

} // namespace

namespace
{

TEST_F(L010PartnerTest, ShipToAndPartnerPricesFindTheirCustomerAndProduct)
{
    CustomerSpec k1 { "K1", QString(), QString() };
    WriteCustomers({ k1 });
    BtiWriter products("CMOD", 512);
    products.add().text(4, 14, QStringLiteral("P1")).text(70, 37, QStringLiteral("品"));
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    BtiWriter suppliers("LYBA", 336);
    suppliers.add().text(0, 14, QStringLiteral("S1"));
    BtiWriter lay("LAYM", 192);
    lay.add();
    ASSERT_TRUE(suppliers.write(m_work, QStringLiteral("LAYBASE.BTI")));
    ASSERT_TRUE(lay.write(m_work, QStringLiteral("LAY.BTI")));
    BtiWriter send("SEND", 320);
    send.add()
        .text(0, 14, QStringLiteral("H1"))
        .text(14, 14, QStringLiteral("K1"))
        .text(28, 6, QStringLiteral("ｱｲ"))
        .text(91, 41, QStringLiteral("倉庫"))
        .text(66, 4, QStringLiteral("123"))
        .text(70, 5, QStringLiteral("4567"));
    send.add().text(0, 14, QStringLiteral("H2")).text(14, 14, QStringLiteral("NONE"));
    send.add().text(0, 14, QStringLiteral("H3")).text(91, 41, QStringLiteral("共通"));
    ASSERT_TRUE(send.write(m_work, QStringLiteral("SEND.BTI")));
    const auto price = [](BtiWriter &w, const char *partner, const char *product, double p, quint32 rate) {
        w.add()
            .text(0, 14, QString::fromLatin1(partner))
            .text(14, 14, QString::fromLatin1(product))
            .f64(28, p)
            .i32(36, qint32(rate));
    };
    BtiWriter unrc("UNRC", 80);
    price(unrc, "K1", "P1", 150.5, 12345);
    price(unrc, "K1", "P1", 1, 1);
    price(unrc, "K9", "P1", 1, 1);
    price(unrc, "K1", "P9", 1, 1);
    BtiWriter unrl("UNRL", 80);
    price(unrl, "S1", "P1", 90, 5);
    ASSERT_TRUE(unrc.write(m_work, QStringLiteral("UNITPRIC.BTI")));
    ASSERT_TRUE(unrl.write(m_work, QStringLiteral("UNITPRIL.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT h.cHssskCd, h.cInitHssskCd, coalesce(t.cTkskCd, '-'), h.cHssskNm, "
                                  "h.cSkinKana, h.cPostNo FROM Hsssk h LEFT JOIN Tksk t ON t.iTkskEDPNo = "
                                  "h.iTkskEDPNo ORDER BY h.cHssskCd")),
        (QStringList { QStringLiteral("H1|H1|K1|倉庫|ｱｲ|123-4567"), QStringLiteral("H3|H3|-|共通||") }));
    EXPECT_EQ(Rows(QStringLiteral("SELECT t.cTkskCd, s.cShhnCd, p.mUrn, p.mKkrts FROM TkskbtsShhnTnk p "
                                  "JOIN Tksk t ON t.iTkskEDPNo = p.iTkskEDPNo JOIN Shhn s ON s.iShhnEDPNo = "
                                  "p.iShhnEDPNo")),
        QStringList { QStringLiteral("K1|P1|150.5|123.45") });
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT t.cShirskCd, s.cShhnCd, p.mShirTnk, p.mKkrts FROM ShirskbtsShhnTnk p "
                            "JOIN Shirsk t ON t.iShirskEDPNo = p.iShirskEDPNo JOIN Shhn s ON s.iShhnEDPNo = "
                            "p.iShhnEDPNo")),
        QStringList { QStringLiteral("S1|P1|90|0.05") });
    EXPECT_EQ(cnv.Log().TotalErrors(), 4);
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    for (const char *line : { "発送先\tH2\t0\t14\t", "得意先別商品単価表\tK1:P1\t0\t0\t",
             "得意先別商品単価表\tK9:P1\t0\t0\t", "得意先別商品単価表\tK1:P9\t0\t14\t" }) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(text.contains(QString::fromUtf8(line)));
    }
}

} // namespace

namespace
{

struct SalesLine {
    qint8 kind;
    const char *product;
    double qty;
    double price;
    double amount;
};

struct SalesSlip {
    const char *number;
    const char *customer;
    qint8 kind;
    qint8 ref;
    const char *refNo;
    QList<SalesLine> lines;
    int countOverride = -1;
    quint8 shipped = 0, delivered = 0; // the old slip's marks
};

class L010SalesTest : public L010PartnerTest
{
protected:
    void WriteSales(const QList<SalesSlip> &slips)
    {
        BtiWriter heads("SSHD", 212);
        BtiWriter lines("SSLP", 220);
        for (const SalesSlip &s : slips) {
            const int count = s.countOverride >= 0 ? s.countOverride : int(s.lines.size());
            heads.add()
                .text(0, 16, QString::fromLatin1(s.number))
                .text(16, 14, QString::fromLatin1(s.customer))
                .i32(30, 20240510)
                .u8(64, quint8(s.kind))
                .u8(177, quint8(s.ref))
                .u8(176, s.shipped)
                .u8(174, s.delivered)
                .text(178, 14, QString::fromLatin1(s.refNo))
                .text(81, 55, QStringLiteral("摘要") + QString::fromLatin1(s.number))
                .u16(192, quint16(count));
            for (int n = 0; n < count; ++n) {
                const SalesLine l = n < s.lines.size() ? s.lines.at(n) : SalesLine { 1, "P1", 1, 1, 1 };
                lines.add()
                    .u8(36, quint8(l.kind))
                    .text(37, 14, QString::fromLatin1(l.product))
                    .text(51, 53, QStringLiteral("品名"))
                    .f64(104, l.qty)
                    .f64(117, l.price)
                    .f64(133, l.amount)
                    .u8(159, 2);
            }
        }
        ASSERT_TRUE(heads.write(m_work, QStringLiteral("S_SLIPHD.BTI")));
        ASSERT_TRUE(lines.write(m_work, QStringLiteral("S_SLIP.BTI")));
    }
};

TEST_F(L010SalesTest, SalesSlipsThroughTheSlipObjectInTwoPasses)
{
    CustomerSpec adHoc { "K1", QString(), QString(), 1 };
    CustomerSpec monthly { "K2", QString(), QString(), 7 };
    WriteCustomers({ adHoc, monthly });
    BtiWriter products("CMOD", 512);
    products.add()
        .text(4, 14, QStringLiteral("P1"))
        .text(70, 37, QStringLiteral("品"))
        .f64(153, 1200)
        .f64(166, 100);
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    QList<SalesLine> hundred;
    WriteSales({
        { "1001", "K1", 2, 0, "", { { 1, "P1", 5, 100, 500 }, { 1, "P1", 5, -100, -500 } } },
        { "1002", "K1", 3, 0, "", { { 1, "P1", 1, 100, 100 } } }, // a reserved sale
        { "1003", "K1", 2, 0, "", {} }, // no lines
        { "1004", "K2", 2, 1, "1001", { { 1, "P1", 2, 100, 200 } }, -1, 1, 1 }, // refers to 1001, shipped
        { "1005", "K2", 2, 0, "", hundred, 100 }, // more lines than a slip holds
        { "1006", "K2", 2, 0, "", { { 2, "P1", 3, 100, 300 } } },
    });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral(
            "SELECT h.cUrgDnpyNo, h.cInitUrgDnpyNo, h.iUrgDnpyDay, t.cTkskCd, h.iZuijiSkyKb, "
            "coalesce(m.cUrgDnpyNo, '-'), h.cTky FROM UrgDnpy h JOIN Tksk t ON t.iTkskEDPNo = h.iTkskEDPNo "
            "LEFT JOIN UrgDnpy m ON m.iUrgEDPNo = h.iMotoUrgEDPNo ORDER BY h.cUrgDnpyNo")),
        (QStringList { QStringLiteral("1001|1001|20240510|K1|1|-|摘要1001"),
            QStringLiteral("1004|1004|20240510|K2|0|1001|摘要1004"),
            QStringLiteral("1006|1006|20240510|K2|0|-|摘要1006") }));
    // The batch runs' marks come over as the old slips had them.
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT cUrgDnpyNo, iHssZumi, iNhnshHkkZumi FROM UrgDnpy ORDER BY cUrgDnpyNo")),
        (QStringList { QStringLiteral("1001|0|0"), QStringLiteral("1004|1|1"), QStringLiteral("1006|0|0") }));
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT h.cUrgDnpyNo, m.iUrgMsNo, m.iUrgMsKb, s.cShhnCd, m.cShhnNm, m.mSry, m.mTnk "
                  "FROM UrgDnpyMs m JOIN UrgDnpy h ON h.iUrgEDPNo = m.iUrgEDPNo "
                  "JOIN Shhn s ON s.iShhnEDPNo = m.iShhnEDPNo ORDER BY h.cUrgDnpyNo, m.iUrgMsNo")),
        (QStringList { QStringLiteral("1001|1|1|P1|品名(12入)|5|100"),
            QStringLiteral("1001|2|2|P1|品名(12入)|-5|100"), QStringLiteral("1004|1|2|P1|品名(12入)|2|100"),
            QStringLiteral("1006|1|1|P1|品名(12入)|3|100") }));
    // Each pass holds the counters and writes them back once: keys in a row,
    // the number counter at the highest number brought over.
    EXPECT_EQ(Rows(QStringLiteral("SELECT min(iUrgEDPNo), max(iUrgEDPNo), count(*) FROM UrgDnpy")),
        QStringList { QStringLiteral("1|3|3") });
    EXPECT_EQ(Rows(QStringLiteral("SELECT iSaibanKb, iLstNo FROM Saiban WHERE iSaibanKb IN (8, 101) "
                                  "ORDER BY iSaibanKb")),
        (QStringList { QStringLiteral("8|1006"), QStringLiteral("101|3") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cp932::decode(log.readAll()).contains(QStringLiteral("売上伝票\t1005\t0\t192\t")));
}

} // namespace

namespace
{

TEST_F(L010SalesTest, EstimatesAndDepositsThroughTheirSlipObjects)
{
    CustomerSpec k1 { "K1", QString(), QString(), 7 };
    WriteCustomers({ k1 });
    BtiWriter products("CMOD", 512);
    products.add()
        .text(4, 14, QStringLiteral("P1"))
        .text(70, 37, QStringLiteral("品"))
        .f64(153, 1200)
        .f64(166, 100);
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    BtiWriter heads("ESHD", 372);
    BtiWriter lines("ESMA", 188);
    heads.add()
        .text(0, 14, QStringLiteral("E0"))
        .text(14, 14, QStringLiteral("K1"))
        .i32(28, 20240401); // no lines
    heads.add()
        .text(0, 14, QStringLiteral("E1"))
        .text(14, 14, QStringLiteral("K1"))
        .i32(28, 20240402)
        .text(47, 45, QStringLiteral("春の見積"))
        .u8(345, 2);
    lines
        .add() // old kind 0: a goods line
        .text(34, 14, QStringLiteral("P1"))
        .text(48, 53, QStringLiteral("品名"))
        .f64(101, 2)
        .text(109, 5, QStringLiteral("個"))
        .f64(114, 100)
        .f64(130, 200);
    lines.add().u8(33, 4).text(48, 53, QStringLiteral("小計")); // old kind 4: kind 3
    heads.add()
        .text(0, 14, QStringLiteral("E2"))
        .text(14, 14, QStringLiteral("K1"))
        .u8(345, 0xFF); // count -1
    ASSERT_TRUE(heads.write(m_work, QStringLiteral("ESTIHD.BTI")));
    ASSERT_TRUE(lines.write(m_work, QStringLiteral("ESTIMATE.BTI")));
    WriteSales({ { "1001", "K1", 2, 0, "", { { 1, "P1", 1, 100, 100 } } } });
    {
        // The sales slip came from estimate E1.
        QFile f(QDir(m_work).filePath(QStringLiteral("S_SLIPHD.BTI")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(16 + 50));
        ASSERT_EQ(f.write("E1", 2), 2);
    }
    BtiWriter deposits("RSHD", 68);
    BtiWriter depositLines("RSLP", 100);
    deposits.add()
        .text(0, 14, QStringLiteral("N1"))
        .text(14, 14, QStringLiteral("K1"))
        .i32(28, 20240510)
        .u8(43, 2);
    depositLines.add().u8(33, 3).text(34, 31, QStringLiteral("振込")).f64(65, 5000);
    depositLines.add().u8(33, 1).text(34, 31, QStringLiteral("現金")).f64(65, 120.5);
    deposits.add().text(0, 14, QStringLiteral("N2")).text(14, 14, QStringLiteral("K1")).u8(43, 0);
    ASSERT_TRUE(deposits.write(m_work, QStringLiteral("R_SLIPHD.BTI")));
    ASSERT_TRUE(depositLines.write(m_work, QStringLiteral("R_SLIP.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT h.cMtsmrNo, h.cInitMtsmrNo, h.iMtsmrDay, t.cTkskCd, h.cMtsmrKnm, m.iMtsmrMsNo, "
                  "m.iMtsmrMsKb, m.cShhnNm, m.mSry, m.mTnk FROM Mtsmr h JOIN Tksk t ON t.iTkskEDPNo = "
                  "h.iTkskEDPNo JOIN MtsmrMs m ON m.iMtsmrEDPNo = h.iMtsmrEDPNo ORDER BY m.iMtsmrMsNo")),
        (QStringList { QStringLiteral("E1|E1|20240402|K1|春の見積|1|1|品名(12入)|2|100"),
            QStringLiteral("E1|E1|20240402|K1|春の見積|2|3|小計|0|0") }));
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT h.cUrgDnpyNo, e.cMtsmrNo FROM UrgDnpy h JOIN Mtsmr e ON e.iMtsmrEDPNo = "
                            "h.iMtsmrEDPNo")),
        QStringList { QStringLiteral("1001|E1") });
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT h.cNyknDnpyNo, h.iNyknDnpyDay, t.cTkskCd, m.iNyknMsNo, m.iNyknMsKb, "
                  "m.cBikou, m.mKngk FROM NyknDnpy h JOIN Tksk t ON t.iTkskEDPNo = h.iTkskEDPNo JOIN "
                  "NyknDnpyMs m ON m.iNyknEDPNo = h.iNyknEDPNo ORDER BY m.iNyknMsNo")),
        (QStringList { QStringLiteral("N1|20240510|K1|1|3|振込|5000"),
            QStringLiteral("N1|20240510|K1|2|1|現金|120.5") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1); // E2's count
}

} // namespace

namespace
{

TEST_F(L010PartnerTest, ClosingBalancesBecomeTheFirstCutoffs)
{
    CustomerSpec k1 { "K'1", QString(), QString(), 7 };
    WriteCustomers({ k1 });
    BtiWriter suppliers("LYBA", 336);
    suppliers.add().text(0, 14, QStringLiteral("S1"));
    BtiWriter lay("LAYM", 192);
    lay.add();
    ASSERT_TRUE(suppliers.write(m_work, QStringLiteral("LAYBASE.BTI")));
    ASSERT_TRUE(lay.write(m_work, QStringLiteral("LAY.BTI")));
    BtiWriter sums("CLSM", 380);
    // F - S - T over four groups: (1000 - 200 - 100) + (50 - 0 - 0.5) = 749.5
    sums.add()
        .text(0, 18, QStringLiteral("K'1"))
        .i32(18, 20240331)
        .f64(162, 1000)
        .f64(194, 200)
        .f64(226, 100)
        .f64(170, 50)
        .f64(234, 0.5)
        .f64(266, 1200);
    sums.add().text(0, 18, QStringLiteral("K'1")).i32(18, 20240430); // groups that cancel: 0
    sums.add().text(0, 18, QStringLiteral("K9")).i32(18, 20240331).f64(162, 1);
    sums.add().text(0, 18, QStringLiteral("K'1")).i32(18, 20240231).f64(162, 1);
    BtiWriter laySums("LYSM", 398);
    laySums.add()
        .text(0, 18, QStringLiteral("S1"))
        .i32(18, 20240320)
        .f64(174, 300)
        .f64(206, 0.01)
        .f64(278, 7);
    ASSERT_TRUE(sums.write(m_work, QStringLiteral("CLNTSUM.BTI")));
    ASSERT_TRUE(laySums.write(m_work, QStringLiteral("LAYSUM.BTI")));
    const struct {
        int edition;
        QStringList payments;
    } cases[] = {
        { 2, {} },
        { 1, { QStringLiteral("S1|20240320|299.99|7") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edition);
        QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM SkySmkr")));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM ShharShmkr")));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Shirsk")));
        TL010Context ctx = m_ctx;
        ctx.edition = c.edition;
        TL010Cnv cnv(ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT t.cTkskCd, s.iSkyshHkkDay, s.mZnSkyYn, s.mKnkSkyYn FROM SkySmkr s "
                                "JOIN Tksk t ON t.iTkskEDPNo = s.iTkskEDPNo ORDER BY s.iSkyshHkkDay")),
            (QStringList {
                QStringLiteral("K\"1|20240331|749.5|1200"), QStringLiteral("K\"1|20240430|0|0") }));
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT t.cShirskCd, s.iShharShmkrDay, s.mKrkshZndk, s.mShharShmkrNMny1 FROM "
                                "ShharShmkr s JOIN Shirsk t ON t.iShirskEDPNo = s.iShirskEDPNo")),
            c.payments);
        EXPECT_EQ(cnv.Log().TotalErrors(), 2); // K9 unknown, 2024-02-31 no day
    }
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("請求締切\tK9:20240331\t0\t0\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("請求締切\tK'1:20240231\t0\t18\t")));
}

} // namespace

namespace
{

TEST_F(L010SalesTest, ReservedSalesBecomeOrdersWhenAskedFor)
{
    CustomerSpec k1 { "K1", QString(), QString(), 7 };
    WriteCustomers({ k1 });
    BtiWriter products("CMOD", 512);
    products.add()
        .text(4, 14, QStringLiteral("P1"))
        .text(70, 37, QStringLiteral("品"))
        .f64(153, 1200)
        .f64(166, 100);
    ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    WriteSales({
        { "2001", "K1", 3, 0, "",
            { { 1, "P1", 2, 100, 200 }, { 5, "", 0, 0, 0 }, { 1, "P1", 1, -100, -100 } } },
        { "2002", "K1", 2, 0, "", { { 1, "P1", 1, 100, 100 } } },
        { "2003", "K1", 3, 0, "", {} },
    });
    const struct {
        bool asked;
        QStringList orders;
    } cases[] = {
        { false, {} },
        { true,
            { QStringLiteral("2001|K1|1|1|P1|品名(12入)|2|100"), QStringLiteral("2001|K1|2|4||品名|0|0"),
                QStringLiteral("2001|K1|3|7|P1|品名(12入)|1|-100") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM UrgDnpy")));
        TL010Context ctx = m_ctx;
        ctx.reservedSlips = c.asked;
        TL010Cnv cnv(ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(Rows(QStringLiteral(
                      "SELECT h.cJchDnpyNo, t.cTkskCd, m.iJchMsNo, m.iJchMsKb, coalesce(s.cShhnCd, ''), "
                      "m.cShhnNm, m.mSry, m.mTnk FROM JchDnpy h JOIN Tksk t ON t.iTkskEDPNo = "
                      "h.iTkskEDPNo JOIN JchDnpyMs m ON m.iJchEDPNo = h.iJchEDPNo LEFT JOIN Shhn s ON "
                      "s.iShhnEDPNo = m.iShhnEDPNo ORDER BY m.iJchMsNo")),
            c.orders);
        // The reserved sales never become sales slips.
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT cUrgDnpyNo FROM UrgDnpy")), QStringList { QStringLiteral("2002") });
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
}

} // namespace

namespace
{

struct PurchaseLine {
    qint8 kind;
    double qty;
    double price;
    double amount;
};

struct PurchaseSlip {
    const char *number;
    const char *supplier;
    qint8 slipClass;
    const char *refNo;
    QList<PurchaseLine> lines;
};

class L010PurchaseTest : public L010SalesTest
{
protected:
    void SetUp() override
    {
        L010SalesTest::SetUp();
        // S1 paid at any time (closing group 0), S2 on the 25th.
        BtiWriter base("LYBA", 336);
        base.add().text(0, 14, QStringLiteral("S1")).text(96, 41, QStringLiteral("仕入一"));
        base.add().text(0, 14, QStringLiteral("S2")).text(96, 41, QStringLiteral("仕入二"));
        BtiWriter lay("LAYM", 192);
        lay.add();
        lay.add().u16(18, 6);
        ASSERT_TRUE(base.write(m_work, QStringLiteral("LAYBASE.BTI")));
        ASSERT_TRUE(lay.write(m_work, QStringLiteral("LAY.BTI")));
        BtiWriter products("CMOD", 512);
        products.add()
            .text(4, 14, QStringLiteral("P1"))
            .text(70, 37, QStringLiteral("品"))
            .f64(153, 1200)
            .f64(166, 100);
        ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    }

    void WritePurchases(const QList<PurchaseSlip> &slips)
    {
        BtiWriter heads("LSHD", 225);
        BtiWriter lines("LSLP", 192);
        for (const PurchaseSlip &s : slips) {
            heads.add()
                .text(0, 16, QString::fromLatin1(s.number))
                .text(16, 14, QString::fromLatin1(s.supplier))
                .i32(30, 20240610)
                .u8(44, 2)
                .text(89, 55, QStringLiteral("仕入摘要"))
                .u8(182, quint8(s.slipClass))
                .text(183, 14, QString::fromLatin1(s.refNo))
                .u16(197, quint16(s.lines.size()));
            for (const PurchaseLine &l : s.lines) {
                lines.add()
                    .u8(36, quint8(l.kind))
                    .text(37, 14, QStringLiteral("P1"))
                    .text(51, 53, QStringLiteral("仕入品"))
                    .f64(104, l.qty)
                    .f64(117, l.price)
                    .f64(125, l.amount)
                    .u8(151, 2);
            }
        }
        ASSERT_TRUE(heads.write(m_work, QStringLiteral("L_SLIPHD.BTI")));
        ASSERT_TRUE(lines.write(m_work, QStringLiteral("L_SLIP.BTI")));
    }
};

TEST_F(L010PurchaseTest, PurchaseSlipsInTwoPassesWithTheSignRule)
{
    WritePurchases({
        { "2001", "S1", 0, "", { { 1, 5, 100, 500 }, { 1, 5, 100, -500 }, { 2, 3, -100, 300 } } },
        { "2002", "S2", 0, "", {} }, // no lines: neither saved nor counted
        { "2003", "S2", 1, "2001", { { 1, 5, 100, 500 }, { 2, 2, 100, -200 } } }, // refers to 2001
        { "2004", "S2", 1, "9999", { { 1, 1, 100, 100 } } }, // its slip is not there
        { "2005", "S9", 0, "", { { 1, 1, 100, 100 } } }, // no such supplier: refused
    });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT h.cShirDnpyNo, h.cInitShirDnpyNo, h.iShirDnpyDay, s.cShirskCd, h.iZuijiShharKb, "
                  "h.iAkdnSht, coalesce(m.cShirDnpyNo, '-'), h.cMotoShirDnpyNo, h.cTky, h.mTtlKngk "
                  "FROM ShirDnpy h JOIN Shirsk s ON s.iShirskEDPNo = h.iShirskEDPNo LEFT JOIN ShirDnpy m "
                  "ON m.iShirEDPNo = h.iMotoShirEDPNo ORDER BY h.cShirDnpyNo")),
        (QStringList { QStringLiteral("2001|2001|20240610|S1|1|1|-||仕入摘要|300"),
            QStringLiteral("2003|2003|20240610|S2|0|2|2001|2001|仕入摘要|300"),
            QStringLiteral("2004|2004|20240610|S2|0|2|-|9999|仕入摘要|100") }));
    // Pass 0: a kind-1 line below 0 goes as a return of minus its quantity, a
    // kind-2 line above 0 as an ordinary line; pass 1 turns the rule round.
    EXPECT_EQ(Rows(QStringLiteral("SELECT h.cShirDnpyNo, m.iShirMsNo, m.iShirMsKb, m.cShhnNm, m.mSry, m.mTnk "
                                  "FROM ShirDnpyMs m JOIN ShirDnpy h ON h.iShirEDPNo = m.iShirEDPNo "
                                  "ORDER BY h.cShirDnpyNo, m.iShirMsNo")),
        (QStringList { QStringLiteral("2001|1|1|仕入品(12入)|5|100"),
            QStringLiteral("2001|2|2|仕入品(12入)|-5|100"), QStringLiteral("2001|3|1|仕入品(12入)|3|100"),
            QStringLiteral("2003|1|2|仕入品(12入)|5|100"), QStringLiteral("2003|2|1|仕入品(12入)|-2|100"),
            QStringLiteral("2004|1|2|仕入品(12入)|1|100") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cp932::decode(log.readAll())
                    .contains(QStringLiteral("仕入伝票\t2005\t0\t5\t仕入先が登録されていません。")));
    // The suppliers keep their closing groups.
    EXPECT_EQ(Rows(QStringLiteral("SELECT cShirskCd, iShirskShmCd FROM Shirsk ORDER BY cShirskCd")),
        (QStringList { QStringLiteral("S1|0"), QStringLiteral("S2|25") }));
}

TEST_F(L010PurchaseTest, PaymentSlipsWithTheirKindsAndOwnAccount)
{
    BtiWriter heads("HSHD", 80);
    BtiWriter lines("HSLP", 100);
    heads.add()
        .text(0, 14, QStringLiteral("H1"))
        .text(14, 14, QStringLiteral("S2"))
        .i32(28, 20240620)
        .u8(45, 9) // no own account 9: left out
        .u8(46, 1)
        .f64(48, 440)
        .u16(43, 2);
    lines.add().u8(33, 3).text(34, 31, QStringLiteral("振込")).f64(65, 5000);
    lines.add().u8(33, 0).text(34, 31, QStringLiteral("その他")).f64(65, 12.5);
    heads.add().text(0, 14, QStringLiteral("H2")).text(14, 14, QStringLiteral("S2")); // no lines
    ASSERT_TRUE(heads.write(m_work, QStringLiteral("H_SLIPHD.BTI")));
    ASSERT_TRUE(lines.write(m_work, QStringLiteral("H_SLIP.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral(
            "SELECT h.cShharDnpyNo, h.iShharDnpyDay, s.cShirskCd, h.cShirskNm, h.iJshKouzaCd, "
            "h.iFrkmTsryFtn, h.mBankFrkmTsry, h.mTtlKngk, m.iShharMsNo, m.iShharMsKb, m.cBikou, m.mKngk "
            "FROM ShharDnpy h JOIN Shirsk s ON s.iShirskEDPNo = h.iShirskEDPNo JOIN ShharDnpyMs m ON "
            "m.iShharEDPNo = h.iShharEDPNo ORDER BY m.iShharMsNo")),
        (QStringList { QStringLiteral("H1|20240620|S2|仕入二|0|1|440|5012.5|1|3|振込|5000"),
            QStringLiteral("H1|20240620|S2|仕入二|0|1|440|5012.5|2|8|その他|12.5") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 0);
}

TEST_F(L010PurchaseTest, PurchaseSideIsLeftInTheSalesOnlyEdition)
{
    WritePurchases({ { "2001", "S1", 0, "", { { 1, 5, 100, 500 } } } });
    // Not even opened: a broken payment file does not matter.
    ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("H_SLIPHD.BTI")), "XXXX"));
    TL010Context ctx = m_ctx;
    ctx.edition = 2;
    TL010Cnv cnv(ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM ShirDnpy")), QStringList { QStringLiteral("0") });
    TL010Cnv full(m_ctx, nullptr);
    EXPECT_EQ(Convert(full), TL010Cnv::Failed);
    EXPECT_EQ(m_errorTag, QStringLiteral("HSHD"));
}

TEST_F(L010PurchaseTest, StandingSlipsBecomePresetsWithTheirLines)
{
    BtiWriter heads("FSHD", 128);
    BtiWriter lines("FSLP", 152);
    heads.add()
        .u16(0, 15)
        .text(8, 31, QStringLiteral("毎月の納品"))
        .u8(57, 0)
        .text(80, 22, QStringLiteral("前"))
        .text(102, 26, QStringLiteral("後"));
    heads.add().u16(0, 16).text(8, 31, QStringLiteral("特別")).u8(57, 3);
    heads.add().u16(0, 17); // no lines, no name: stored under its number
    // 15: an ordinary line and a kind-1 line of a negative amount.
    lines.add()
        .i16(0, 15)
        .u8(3, 1)
        .text(4, 14, QStringLiteral("P1"))
        .text(18, 53, QStringLiteral("品"))
        .f64(71, 2)
        .f64(84, 100)
        .f64(100, 200);
    lines.add().i16(0, 15).u8(3, 1).text(4, 14, QStringLiteral("P1")).f64(71, 3).f64(84, -100).f64(100, -300);
    // 16 (class 3): the same negative line becomes kind 7 with its signs.
    lines.add().i16(0, 16).u8(3, 1).text(4, 14, QStringLiteral("P1")).f64(71, 3).f64(84, -100).f64(100, -300);
    ASSERT_TRUE(heads.write(m_work, QStringLiteral("F_SLIPHD.BTI")));
    ASSERT_TRUE(lines.write(m_work, QStringLiteral("F_SLIP.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT iOkmrDnpyShbts, iOkmrNo, cOkmrNm, iMsGyouSu FROM OkmrDnpy "
                                  "ORDER BY iOkmrNo")),
        (QStringList { QStringLiteral("3|15|毎月の納品|2"), QStringLiteral("2|16|特別|1"),
            QStringLiteral("3|17|17|0") }));
    const auto slot = [&](int number, int line, int item) {
        const QStringList v = Rows(QStringLiteral("SELECT s.cData FROM OkmrDnpyMs s JOIN OkmrDnpy h ON "
                                                  "h.iOkmrEDPNo = s.iOkmrEDPNo WHERE h.iOkmrNo = %1 AND "
                                                  "s.iSlotNo = %2")
                                       .arg(number)
                                       .arg(line < 0 ? item : 53 + 38 * line + item));
        return v.isEmpty() ? QStringLiteral("<none>") : v.first();
    };
    EXPECT_EQ(slot(15, -1, 24), QStringLiteral("前後"));
    EXPECT_EQ(slot(16, -1, 3), QStringLiteral("<none>"));
    EXPECT_EQ(slot(15, 0, 3), QStringLiteral("1"));
    EXPECT_EQ(slot(15, 0, 6), QStringLiteral("品(12入)"));
    EXPECT_EQ(slot(15, 1, 3), QStringLiteral("2"));
    EXPECT_EQ(slot(15, 1, 16), QStringLiteral("-3"));
    EXPECT_EQ(slot(15, 1, 18), QStringLiteral("100"));
    EXPECT_EQ(slot(16, 0, 3), QStringLiteral("7"));
    EXPECT_EQ(slot(16, 0, 16), QStringLiteral("<none>")); // kind 7 is no goods line of class 3
    EXPECT_EQ(cnv.Log().TotalErrors(), 0);
}

TEST_F(L010PurchaseTest, PostalCodesOverwriteTheDictionaryRowsOfTheirCode)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(db,
        QStringLiteral("INSERT INTO PostNo (cPostNo, iPostNoSeq, cAddress1) VALUES ('123-4567', 1, 'A'), "
                       "('123-4567', 2, 'B'), ('765-4321', 1, 'C')")));
    BtiWriter post("POST", 96);
    post.add()
        .text(0, 8, QStringLiteral("1234567"))
        .text(8, 41, QStringLiteral("一"))
        .text(49, 6, QStringLiteral("ｱ"));
    post.add().text(0, 8, QStringLiteral("1234567")).text(8, 41, QStringLiteral("空")); // no code texts
    post.add()
        .text(0, 8, QStringLiteral("1234567"))
        .text(8, 41, QStringLiteral("二"))
        .text(67, 29, QStringLiteral("ｲ"));
    post.add()
        .text(0, 8, QStringLiteral("1234567"))
        .text(8, 41, QStringLiteral("三"))
        .text(49, 6, QStringLiteral("ｳ"));
    post.add()
        .text(0, 8, QStringLiteral("12X4567"))
        .text(49, 6, QStringLiteral("ｴ")); // not a number: refused
    ASSERT_TRUE(post.write(m_work, QStringLiteral("POSTCODE.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT cPostNo, iPostNoSeq, cAddress1, cPostNoNChr1, cPostNoNChr4 FROM PostNo "
                            "ORDER BY cPostNo, iPostNoSeq")),
        (QStringList { QStringLiteral("123-4567|1|一|ｱ|"), QStringLiteral("123-4567|2|二||ｲ"),
            QStringLiteral("765-4321|1|C||") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    EXPECT_EQ(TL010Cnv::FmtPostNo(1234567), QStringLiteral("123-4567"));
    EXPECT_EQ(TL010Cnv::FmtPostNo(12), QStringLiteral("000-0012"));
}

// The converter in a process of its own, killed inside a step: the company
// database is what it was before that step began, never half of the step.
TEST_F(L010PurchaseTest, AKilledRunLeavesNoHalfStep)
{
    FDK_EMBEDDED_ONLY();
    fdktest::EnsureApplication();
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/l010_worker");
    ASSERT_TRUE(QFileInfo(worker).isExecutable());
    CustomerSpec k1 { "K1", QString(), QString(), 7 };
    WriteCustomers({ k1 });
    QList<SalesSlip> sales;
    QList<PurchaseSlip> purchases;
    for (int i = 0; i < 40; ++i) {
        sales.append({ "", "K1", 2, 0, "", { { 1, "P1", 1, 100, 100 } } });
        purchases.append({ "", "S2", 0, "", { { 1, 1, 100, 100 } } });
    }
    QList<QByteArray> numbers;
    for (int i = 0; i < 40; ++i)
        numbers.append(QByteArray::number(3000 + i));
    for (int i = 0; i < 40; ++i) {
        sales[i].number = numbers.at(i).constData();
        purchases[i].number = numbers.at(i).constData();
    }
    WriteSales(sales);
    WritePurchases(purchases);
    BtiWriter zaikoHeads("ZSHD", 256);
    BtiWriter zaikoLines("ZSLP", 256);
    for (int i = 0; i < 40; ++i) {
        zaikoHeads.add().text(0, 14, QStringLiteral("Z%1").arg(i)).i32(28, 20240701).u8(35, 1).u16(109, 1);
        zaikoLines.add().u8(37, 1).text(38, 14, QStringLiteral("P1")).f64(105, 2);
    }
    ASSERT_TRUE(zaikoHeads.write(m_work, QStringLiteral("Z_SLIPHD.BTI")));
    ASSERT_TRUE(zaikoLines.write(m_work, QStringLiteral("Z_SLIP.BTI")));
    const QStringList tables { QStringLiteral("Shhn"), QStringLiteral("Tksk"), QStringLiteral("Shirsk"),
        QStringLiteral("UrgDnpy"), QStringLiteral("UrgDnpyMs"), QStringLiteral("ShirDnpy"),
        QStringLiteral("ShirDnpyMs"), QStringLiteral("ZaikoFrkDnpy"), QStringLiteral("ZaikoFrkDnpyMs"),
        QStringLiteral("Saiban"), QStringLiteral("SkbtsShhnZaiko") };
    int round = 0;
    // The database after a process stopped at that moment and killed there.
    const auto killedAt = [&](const QString &step, int poll) {
        const QString db = QStringLiteral("KILL%1").arg(++round);
        CreateDatabase(db);
        QProcess p;
        p.start(worker,
            { QStringLiteral("step"), TDbRegistry::instance().dataFolder(), db, m_work, m_ctx.logPath, step,
                QString::number(poll) });
        EXPECT_TRUE(p.waitForStarted(-1));
        QByteArray out;
        while (!out.contains("\n") && p.waitForReadyRead(-1))
            out += p.readAllStandardOutput();
        EXPECT_EQ(out, QByteArray("stopped\n")) << p.readAllStandardError().toStdString();
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(-1);
        QStringList counts;
        QSqlDatabase d = OpenDb(db);
        for (const QString &t : tables)
            counts << t + QLatin1Char('=')
                    + fdktest::ScalarSql(d, QStringLiteral("SELECT count(*) FROM %1").arg(t)).toString();
        counts << QStringLiteral("SaibanSum=")
                + fdktest::ScalarSql(d, QStringLiteral("SELECT sum(iLstNo) FROM Saiban")).toString();
        return counts;
    };
    const QString salesStep = QStringLiteral("売上伝票のコンバート中です。お待ちください.....");
    const QString purchaseStep = QStringLiteral("仕入伝票のコンバート中です。お待ちください.....");
    const QString transferStep = QStringLiteral("在庫振替伝票のコンバート中です。お待ちください.....");
    for (const QString &step : { salesStep, purchaseStep, transferStep }) {
        SCOPED_TRACE(step.toStdString());
        const QStringList before = killedAt(step, 0);
        const QStringList inside = killedAt(step, 25);
        EXPECT_EQ(inside, before);
        EXPECT_TRUE(before.contains(QStringLiteral("Tksk=1"))) << before.join(QLatin1Char(' ')).toStdString();
    }
    // The purchase step comes after the sales slips, which stay whole, and the transfers after both.
    EXPECT_TRUE(killedAt(purchaseStep, 25).contains(QStringLiteral("UrgDnpy=40")));
    EXPECT_TRUE(killedAt(transferStep, 25).contains(QStringLiteral("ShirDnpy=40")));
}

} // namespace

namespace
{

// One line and one slip of the older version's stock transfers, as the
// generator writes them; the expected rows are made from the same values.
struct ZaikoLine {
    qint8 kind = 1; // 1 a product, 10 a text line
    QByteArray product = "P1";
    QString name;
    double qty = 1;
    QString remark;
    QString remark2;
};

struct ZaikoSlip {
    QByteArray number;
    qint8 kind = 1;
    QByteArray partner;
    qint32 day = 20240701;
    qint8 spare = 0;
    QString memo;
    QList<ZaikoLine> lines;
};

class L010ZaikoTest : public L010PurchaseTest
{
protected:
    void SetUp() override
    {
        L010PurchaseTest::SetUp();
        CustomerSpec k1 { "K1", QString(), QString(), 7 };
        WriteCustomers({ k1 });
        // P1 with a packing quantity of 12 (its names take "(12入)"), P2 without.
        BtiWriter products("CMOD", 512);
        products.add().text(4, 14, QStringLiteral("P1")).text(70, 37, QStringLiteral("品一")).f64(153, 1200);
        products.add().text(4, 14, QStringLiteral("P2")).text(70, 37, QStringLiteral("品二"));
        ASSERT_TRUE(products.write(m_work, QStringLiteral("COMMODIT.BTI")));
    }

    static QByteArray zaikoHeads(const QList<ZaikoSlip> &slips, std::optional<qint32> count = {})
    {
        BtiWriter heads("ZSHD", 256);
        for (const ZaikoSlip &s : slips) {
            heads.add()
                .bytes(0, 14, s.number)
                .bytes(14, 14, s.partner)
                .i32(28, s.day)
                .u8(35, quint8(s.kind))
                .u8(36, quint8(s.spare))
                .text(37, 72, s.memo)
                .u16(109, quint16(s.lines.size()));
        }
        return heads.bytes(count);
    }

    static QByteArray zaikoLines(const QList<ZaikoSlip> &slips, int drop = 0)
    {
        BtiWriter lines("ZSLP", 256);
        for (const ZaikoSlip &s : slips) {
            for (int n = 0; n < s.lines.size(); ++n) {
                const ZaikoLine &l = s.lines.at(n);
                lines.add()
                    .u8(14, quint8(n + 1))
                    .u8(37, quint8(l.kind))
                    .bytes(38, 14, l.product)
                    .text(52, 53, l.name)
                    .f64(105, l.qty)
                    .text(113, 38, l.remark)
                    .text(151, 105, l.remark2);
            }
        }
        QByteArray out = lines.bytes();
        out.chop(256 * drop);
        return out;
    }

    void WriteZaiko(const QList<ZaikoSlip> &slips)
    {
        ASSERT_TRUE(
            BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIPHD.BTI")), zaikoHeads(slips)));
        ASSERT_TRUE(
            BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIP.BTI")), zaikoLines(slips)));
    }

    // Header and line rows of the converted transfers, in the order saved.
    QStringList ZaikoHeadRows()
    {
        return Rows(QStringLiteral(
            "SELECT h.cZaikoFrkDnpyNo, h.iZaikoFrkDnpyDay, h.iFrkKb, coalesce(t.cTkskCd, ''), "
            "coalesce(s.cShirskCd, ''), h.iZaikoFrkNInt1, h.cTky, h.iMsGyouSu FROM ZaikoFrkDnpy h "
            "LEFT JOIN Tksk t ON t.iTkskEDPNo = h.iTkskEDPNo LEFT JOIN Shirsk s ON s.iShirskEDPNo = "
            "h.iShirskEDPNo ORDER BY h.iZaikoFrkEDPNo"));
    }
    QStringList ZaikoLineRows()
    {
        QStringList rows;
        QSqlQuery q(OpenDb(QStringLiteral("CONV05")));
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT h.cZaikoFrkDnpyNo, m.iZaikoFrkMsNo, m.iZaikoFrkMsKb, coalesce(p.cShhnCd, ''), m.cShhnNm, "
            "m.mSry, m.cBikou, m.cBikou2, m.iSoukoEDPNo, m.iSakiSoukoEDPNo FROM ZaikoFrkDnpyMs m JOIN "
            "ZaikoFrkDnpy h ON h.iZaikoFrkEDPNo = m.iZaikoFrkEDPNo LEFT JOIN Shhn p ON p.iShhnEDPNo = "
            "m.iShhnEDPNo ORDER BY h.iZaikoFrkEDPNo, m.iZaikoFrkMsNo")));
        while (q.next()) {
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(),
                            QString::number(q.value(5).toDouble(), 'g', 15), q.value(6).toString(),
                            q.value(7).toString(), q.value(8).toString())
                        .arg(q.value(9).toString());
        }
        return rows;
    }

    // What a converted slip holds, from the generator's values.
    static QString ExpectedHead(const ZaikoSlip &s)
    {
        const QString number = QString::fromLatin1(s.number).replace(QLatin1Char('\''), QLatin1Char('"'));
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
            .arg(number)
            .arg(s.day)
            .arg(int(s.kind))
            .arg(s.kind == 2 ? QString::fromLatin1(s.partner) : QString(),
                s.kind == 3 ? QString::fromLatin1(s.partner) : QString())
            .arg(int(s.spare))
            .arg(s.memo)
            .arg(s.lines.size());
    }
    static QStringList ExpectedLines(const ZaikoSlip &s)
    {
        const QString number = QString::fromLatin1(s.number).replace(QLatin1Char('\''), QLatin1Char('"'));
        QStringList out;
        for (int n = 0; n < s.lines.size(); ++n) {
            const ZaikoLine &l = s.lines.at(n);
            const bool goods = l.kind != 10;
            QString name = l.name;
            const QString suffix = QStringLiteral("(12入)");
            if (goods && l.product == "P1" && cp932::byteLength(name + suffix) < 40)
                name += suffix;
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|0|0")
                       .arg(number)
                       .arg(n + 1)
                       .arg(int(l.kind))
                       .arg(goods ? QString::fromLatin1(l.product) : QString(), name,
                           QString::number(goods ? l.qty : 0.0, 'g', 15), goods ? l.remark : QString(),
                           l.remark2);
        }
        return out;
    }

    QStringList ZaikoLogLines()
    {
        QFile log(m_ctx.logPath);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString &line : cp932::decode(log.readAll()).split(QStringLiteral("\r\n"))) {
            if (line.startsWith(QStringLiteral("在庫振替伝票\t")))
                out << line.section(QLatin1Char('\t'), 1, 1) + QLatin1Char('|')
                        + line.section(QLatin1Char('\t'), 4);
        }
        return out;
    }
};

// A few dozen transfers with edge values, among them refused ones, each
// converted slip compared with the generator's values.
TEST_F(L010ZaikoTest, TransfersAreConvertedAsWrittenAndRefusalsLoggedExactly)
{
    const double quantities[]
        = { 1, 12.5, -3, 0, 9999999.99, 0.01 }; // the quantity item's 7 digits, 2 decimals
    QList<ZaikoSlip> good;
    for (int i = 0; i < 36; ++i) {
        ZaikoSlip s;
        s.number = QByteArray("Z") + QByteArray::number(1000 + i);
        s.kind = qint8(1 + i % 3);
        s.partner = s.kind == 2 ? "K1" : s.kind == 3 ? (i % 2 ? "S1" : "S2") : "";
        s.day = 20240401 + i % 28;
        s.spare = qint8(i % 5 - 1);
        s.memo = QStringLiteral("移動%1").arg(i);
        for (int n = 0; n < 1 + i % 3; ++n) {
            ZaikoLine l;
            l.kind = n == 1 && i % 2 == 0 ? 10 : 1;
            l.product = (i + n) % 2 ? "P2" : "P1";
            l.name = QStringLiteral("振替品%1-%2").arg(i).arg(n);
            l.qty = quantities[(i + n) % 6];
            l.remark = QStringLiteral("備考%1").arg(n);
            l.remark2 = QStringLiteral("第二備考%1").arg(i);
            s.lines << l;
        }
        good << s;
    }
    // Edges: a quote in the number, texts of their whole width, a name that
    // leaves no room for the packing suffix, the extremes of the spare
    // number, 99 lines, and a text line that carries a product and a quantity.
    good[1].number = "Z'01";
    good[2].number = "Z123456789012";
    good[3].memo = QString(35, QChar(0x5009)) + QLatin1Char('x'); // 71 bytes
    good[3].lines[0].remark = QString(18, QChar(0x5009)) + QLatin1Char('y'); // 37 bytes
    good[3].lines[0].remark2 = QString(52, QChar(0x5009)); // 104 bytes
    good[4].lines[0].name = QString(17, QChar(0x54C1)) + QStringLiteral("ab"); // 36 bytes: no suffix
    good[4].lines[0].product = "P1";
    good[5].spare = 127;
    good[6].spare = -128;
    good[7].lines = QList<ZaikoLine>(99, ZaikoLine {});
    good[8].lines[0].kind = 10;
    good[8].lines[0].qty = 5;
    good[8].lines[0].remark = QStringLiteral("記事には数量なし");

    // Refused, each counted and logged once; the 100-line slip's lines are
    // still read past, so the slips after it get their own lines.
    ZaikoLine unknownProduct;
    unknownProduct.product = "PX";
    ZaikoLine badKind;
    badKind.kind = 5;
    ZaikoLine noNumber;
    noNumber.qty = std::nan("");
    const QList<ZaikoSlip> refused {
        { "R1", 2, "K9", 20240701, 0, QString(), { ZaikoLine {} } },
        { "R2", 3, "S9", 20240701, 0, QString(), { ZaikoLine {} } },
        { "R3", 4, "", 20240701, 0, QString(), { ZaikoLine {} } },
        { "R4", 1, "", 20240701, 0, QString(), { ZaikoLine {}, unknownProduct } },
        { "R5", 1, "", 20240701, 0, QString(), QList<ZaikoLine>(100, ZaikoLine {}) },
        { "R6", 1, "", 20240701, 0, QString(), { ZaikoLine {}, badKind } },
        { "R7", 1, "", 20240701, 0, QString(), { noNumber } },
        { "R8\x81\x20", 1, "", 20240701, 0, QString(), { ZaikoLine {} } },
    };
    const ZaikoSlip empty { "E1", 1, "", 20240701, 0, QString(), {} }; // neither saved nor counted
    QList<ZaikoSlip> all;
    for (int i = 0; i < good.size(); ++i) {
        all << good.at(i);
        if (i % 4 == 0 && i / 4 < refused.size())
            all << refused.at(i / 4);
        if (i == 10)
            all << empty;
    }
    WriteZaiko(all);
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();

    QStringList heads, lines;
    for (const ZaikoSlip &s : std::as_const(good)) {
        heads << ExpectedHead(s);
        lines << ExpectedLines(s);
    }
    EXPECT_EQ(
        ZaikoHeadRows().join(QLatin1Char('\n')).toStdString(), heads.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(
        ZaikoLineRows().join(QLatin1Char('\n')).toStdString(), lines.join(QLatin1Char('\n')).toStdString());

    EXPECT_EQ(cnv.Log().TotalErrors(), 8);
    const QStringList logged = ZaikoLogLines();
    EXPECT_EQ(logged.size(), 8) << logged.join(QLatin1Char('\n')).toStdString();
    for (const char *key : { "R1", "R2", "R3", "R4", "R5", "R6", "R7" }) {
        EXPECT_EQ(
            logged.filter(QRegularExpression(QStringLiteral("^%1\\|").arg(QLatin1String(key)))).size(), 1)
            << key;
    }
    EXPECT_TRUE(logged.filter(QStringLiteral("得意先が登録されていません")).size() == 1);
    EXPECT_TRUE(logged.filter(QStringLiteral("仕入先が登録されていません")).size() == 1);
    EXPECT_TRUE(m_errorSummary.contains(QRegularExpression(QStringLiteral("在庫振替伝票 +8件"))))
        << m_errorSummary.toStdString();
}

// A progress that makes P1 a product kept in stock in warehouse 001 and
// saves a transfer of its own just before the transfer step begins.
class ZaikoStepHook : public TL010Progress
{
public:
    void DispMessage(const QString &text) override
    {
        if (text != QStringLiteral("在庫振替伝票のコンバート中です。お待ちください....."))
            return;
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("UPDATE Shhn SET iZaikoKnrUm = 1, iSoukoEDPNo = 1 WHERE cShhnCd = 'P1'"));
        TqcomZaikoFrkDnpy bo;
        QStringList b(TqcomZaikoFrkDnpy::kSlotCount);
        long rv = 0;
        bo.DoProc(6, 49, 0, 0, b, error, rv);
        bo.DoProc(1, 273, 0, 0, b, error, rv);
        b[1] = QStringLiteral("OLD1");
        b[3] = QStringLiteral("1");
        const int at = TqcomZaikoFrkDnpy::kHeadCount;
        b[at + 1] = QStringLiteral("1");
        b[at + 2] = QStringLiteral("001");
        b[at + 3] = QStringLiteral("002");
        b[at + 6] = QStringLiteral("P1");
        b[at + 17] = QStringLiteral("7");
        b[TqcomZaikoFrkDnpy::kCountPos] = QStringLiteral("1");
        bo.DoProc(3, 0, 0, 0, b, error, rv);
        ok = ok && rv == 0;
        saved = error;
    }
    void DispScale(int) override { }
    bool CheckCancel(const QString &text) override
    {
        return cancelInStep && text == QStringLiteral("在庫振替伝票のコンバート中です。お待ちください.....");
    }

    bool ok = false;
    bool cancelInStep = false;
    QString saved;
};

TEST_F(L010ZaikoTest, ConvertedTransfersMoveStockAndTheOldOnesGiveTheirsBack)
{
    ZaikoLine p1;
    p1.qty = 4;
    ZaikoLine p1b;
    p1b.qty = 2.5;
    ZaikoLine p2;
    p2.product = "P2";
    p2.qty = 9;
    WriteZaiko({ { "T1", 2, "K1", 20240701, 0, QString(), { p1 } },
        { "T2", 3, "S1", 20240701, 0, QString(), { p1b, p2 } },
        // Between the own warehouses without a destination: P1 is kept in stock now.
        { "T3", 1, "", 20240701, 0, QString(), { p1 } } });
    ZaikoStepHook hook;
    TL010Cnv cnv(m_ctx, &hook);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    ASSERT_TRUE(hook.ok) << hook.saved.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT cZaikoFrkDnpyNo FROM ZaikoFrkDnpy ORDER BY cZaikoFrkDnpyNo")),
        (QStringList { QStringLiteral("T1"), QStringLiteral("T2") }));
    // OLD1 moved 7 from 001 to 002 and gave them back; T1 and T2 took 6.5 out of 001.
    QStringList stock;
    QSqlQuery q(OpenDb(QStringLiteral("CONV05")));
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT p.cShhnCd, w.cSoukoCd, z.mZaikoSu FROM SkbtsShhnZaiko z JOIN Shhn p "
                              "ON p.iShhnEDPNo = z.iShhnEDPNo JOIN Souko w ON w.iSoukoEDPNo = "
                              "z.iSoukoEDPNo ORDER BY p.cShhnCd, w.cSoukoCd")));
    while (q.next())
        stock << QStringLiteral("%1@%2=%3")
                     .arg(q.value(0).toString(), q.value(1).toString(),
                         QString::number(q.value(2).toDouble()));
    EXPECT_EQ(stock, (QStringList { QStringLiteral("P1@001=-6.5"), QStringLiteral("P1@002=0") }));
    EXPECT_EQ(ZaikoLogLines(), QStringList { QStringLiteral("T3|倉庫を入力してください。") });
}

TEST_F(L010ZaikoTest, ShortFilesStopTheStepWithTheirTagAndCancelWritesNothing)
{
    ZaikoSlip one { "A1", 1, "", 20240701, 0, QString(), { ZaikoLine {}, ZaikoLine {} } };
    ZaikoSlip two { "A2", 1, "", 20240701, 0, QString(), { ZaikoLine {} } };
    const QList<ZaikoSlip> slips { one, two };
    struct Case {
        const char *what;
        QByteArray heads, lines;
        const char *tag;
    };
    const Case cases[] = {
        { "header file counts one more slip", zaikoHeads(slips, 3), zaikoLines(slips), "ZSHD" },
        { "header file cut in a record", zaikoHeads(slips).left(16 + 256 + 100), zaikoLines(slips), "ZSHD" },
        { "line file one line short", zaikoHeads(slips), zaikoLines(slips, 1), "ZSLP" },
        { "line file of another tag", zaikoHeads(slips), BtiWriter("ZSHD", 256).bytes(), "ZSLP" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIPHD.BTI")), c.heads));
        ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIP.BTI")), c.lines));
        TL010Cnv cnv(m_ctx, nullptr);
        EXPECT_EQ(Convert(cnv), TL010Cnv::Failed);
        EXPECT_EQ(m_errorTag, QLatin1String(c.tag));
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT count(*) FROM ZaikoFrkDnpy")), QStringList { QStringLiteral("0") });
    }

    // Cancelled inside the step: 999 and none of its slips.
    WriteZaiko(slips);
    ZaikoStepHook hook;
    hook.cancelInStep = true;
    TL010Cnv cnv(m_ctx, &hook);
    EXPECT_EQ(Convert(cnv), TL010Cnv::Cancelled);
    EXPECT_EQ(Rows(QStringLiteral("SELECT cZaikoFrkDnpyNo FROM ZaikoFrkDnpy")),
        QStringList { QStringLiteral("OLD1") });

    // The sales-only edition opens neither file.
    ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("Z_SLIPHD.BTI")), "XXXX"));
    TL010Context ctx = m_ctx;
    ctx.edition = 2;
    TL010Cnv lite(ctx, nullptr);
    EXPECT_EQ(Convert(lite), TL010Cnv::Ok) << m_errorTag.toStdString();
}

} // namespace
