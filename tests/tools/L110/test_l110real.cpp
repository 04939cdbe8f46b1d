// A scene run through the real automatic-mode windows of the sales slips,
// the batch issue, the labels and the deposits, every report printed to a
// PDF file and read back; the printed flags follow what printed.

#include "tools/L110/L110proc.h"

#include "tools/L110/L113dlg.h"

#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/print/TPrtHelper.h"
#include "tests/daily/D060/IssueFixture.h"
#include "tests/support/PrintToFile.h"
#include "tests/support/TestApp.h"
#include "tests/tools/L110/L110AutoMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <tuple>

namespace
{

QString realPdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The batch-issue company (slips of 2025-01-10: 11, 13, 15 and 17) with one
// deposit of that day; every form prints to one PDF file, which the test
// takes away before each report starts.
class L110RealRunTest : public IssueFixture
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        IssueFixture::SetUp();
        if (HasFatalFailure())
            return;
        TMsgMgr::Release();
        TNameMgr::Release();
        ASSERT_TRUE(m_out.isValid());
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_out.path() + QLatin1Char('/')));
        m_printer = m_out.filePath(QStringLiteral("printer.pdf"));
        ASSERT_GT(fdktest::PrintFormsToFile({ QStringLiteral("D040"), QStringLiteral("D060"),
                                                QStringLiteral("D070"), QStringLiteral("D090") },
                      m_printer),
            0);
        for (const auto &[edp, day, amount] : { std::tuple { 31, 20250110, 4321 }, { 32, 20250111, 999 } }) {
            sql(QStringLiteral(
                    "INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, mTtlKngk,"
                    " iMsGyouSu) VALUES (?, ?, ?, 1, ?, 1)"),
                { edp, QStringLiteral("N%1").arg(edp, 5, 10, QLatin1Char('0')), day, amount });
            sql(QStringLiteral(
                    "INSERT INTO NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, mKngk) VALUES (?, 1, 1, ?)"),
                { edp, amount });
        }
        TAutoTaskforFdk::Inst()->Reset();
        m_main = std::make_unique<fdktest::AutoTaskMain>();
        // What the previous report printed is taken away before the next starts.
        m_main->beforeStart = [this](const QString &code) { takeOutput(code); };
    }

    void TearDown() override
    {
        m_main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TAutoTaskforFdk::Release();
        TMsgMgr::Release();
        TNameMgr::Release();
        IssueFixture::TearDown();
    }

    void takeOutput(const QString &next)
    {
        if (!m_running.isEmpty() && QFile::exists(m_printer))
            QFile::rename(m_printer, m_out.filePath(m_running + QStringLiteral(".pdf")));
        m_running = next;
    }

    QString output(const char *code) const
    {
        return realPdfText(m_out.filePath(QLatin1String(code) + QStringLiteral("AUTO.pdf")));
    }

    static StSceneMsInfo realRow(int order, const char *code, int group, const char *cls = "", int id = 0)
    {
        StSceneMsInfo r;
        r.iOrder = order;
        r.cDispID = QLatin1String(code);
        r.iReportGroupNo = group;
        r.cReportCNm = QLatin1String(cls);
        r.iReportID = id;
        r.iReportNo = id % 10000;
        return r;
    }

    // The scene of the four functions for one day, run to its end; each
    // row's function and result ("D040:1").
    QStringList runScene(TL110Proc &p, int outKind, long day)
    {
        p.EditionNo = QStringLiteral("1");
        p.UserCd = 1;
        p.SimeDay = 31;
        QString err;
        EXPECT_TRUE(p.ReadRuleFile(
            QCoreApplication::applicationDirPath() + QStringLiteral("/MPRule.prg"), p.RuleRows, err))
            << err.toStdString();
        p.SceneRows = { realRow(1, "D040", 1, "D040A00", 400100), realRow(2, "D060", 2), realRow(3, "D070", 3),
            realRow(4, "D090", 4, "D090B00", 900200) };
        p.OutKind = outKind;
        p.ChgMsgShow = 0;
        p.DateFrom = day;
        p.DateTo = day;
        EXPECT_TRUE(p.CheckSceneRows());
        EXPECT_EQ(p.ExecutePrint(nullptr, false, err), 3);
        takeOutput(QString());
        QStringList printed;
        for (const StSceneMsInfo &r : p.SceneRows)
            printed << r.cDispID + u':' + QString::number(r.bPrinted);
        return printed;
    }

    QTemporaryDir m_out;
    QString m_printer;
    QString m_running;
    std::unique_ptr<fdktest::AutoTaskMain> m_main;
};

TEST_F(L110RealRunTest, EachFunctionPrintsItsReportAndItsFlags)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TScriptedResponder answers;
    TL110Proc p;
    const QStringList printed = runScene(p, 2, 20250110);
    EXPECT_EQ(printed, (QStringList { "D040:1", "D060:1", "D070:1", "D090:1" }));
    EXPECT_EQ(m_main->asked, (QStringList { "D040AUTO", "D060AUTO", "D070AUTO", "D090AUTO" }));
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();

    // The sales slips of the day, each on its own sheet.
    const QString d040 = output("D040");
    for (const char *no : { "000011", "000013", "000015", "000017" })
        EXPECT_TRUE(d040.contains(QLatin1String(no))) << no << d040.toStdString();
    EXPECT_FALSE(d040.contains(QLatin1String("000012")));
    // The batch issue: delivery notes of the day's credit slips not issued yet.
    const QString d060 = output("D060");
    EXPECT_TRUE(d060.contains(QLatin1String("000011"))) << d060.toStdString();
    EXPECT_FALSE(d060.contains(QLatin1String("000012")));
    EXPECT_EQ(flag(11, "iNhnshHkkZumi"), 1);
    EXPECT_EQ(flag(16, "iNhnshHkkZumi"), 0) << "another day";
    // The labels of the day's slips, marked shipped.
    const QString d070 = output("D070");
    EXPECT_TRUE(d070.contains(QStringLiteral("得意先1"))) << d070.toStdString();
    for (int slip : { 11, 13, 15, 17 })
        EXPECT_EQ(flag(slip, "iHssZumi"), 1) << slip;
    EXPECT_EQ(flag(12, "iHssZumi"), 0);
    // The deposit of the day, not the next day's.
    const QString d090 = output("D090");
    EXPECT_TRUE(d090.contains(QLatin1String("N00031"))) << d090.toStdString();
    EXPECT_FALSE(d090.contains(QLatin1String("N00032")));
}

// A day without slips: each function finds nothing to print and writes no
// file; the run goes on through every report and each row says it printed
// nothing, not that it printed.
TEST_F(L110RealRunTest, ReportsWithNothingToPrintSaySoAndTheRunGoesOn)
{
    TScriptedResponder answers;
    TL110Proc p;
    const QStringList printed = runScene(p, 3, 20250301);
    EXPECT_EQ(printed, (QStringList { "D040:2", "D060:2", "D070:2", "D090:2" }));
    EXPECT_EQ(m_main->asked, (QStringList { "D040AUTO", "D060AUTO", "D070AUTO", "D090AUTO" }));
    EXPECT_EQ(p.PrintedCount(), 0);
    for (const char *code : { "D040", "D060", "D070", "D090" })
        EXPECT_FALSE(QFile::exists(m_out.filePath(QLatin1String(code) + QStringLiteral("AUTO.pdf")))) << code;
    EXPECT_FALSE(answers.Codes().contains(QStringLiteral("L110E_NOT_PRINTED")));
    EXPECT_EQ(TL114DlgFrm::PrintResultText(p.SceneRows.at(0).bPrinted), QStringLiteral("対象なし"));
}

} // namespace
