// The operation log viewer over a real sample company.

#include "platform/dialogs/TOPLogViewDlg.h"
#include "platform/managers/THHMgr.h"

#include "tests/support/Patience.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

namespace
{

class OpLogViewTest : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SampleCompanyEnv::SetUp();
        // An ASSERT that fails inside a called function ends that function only, so each such step
        // is followed by this question.
        if (HasFatalFailure())
            return;
        UseDataFolder();
        MakeSampleCompany(&m_company);
        if (HasFatalFailure())
            return;
        fdktest::LogIn(m_company, 1);
        // User 1 is the sample company's administrator "管理者".
        const char *rows[][3] = {
            { "2024-03-31 23:59:59.000", "D040", "開始" },
            { "2024-04-01 08:00:00.000", "D040", "開始" },
            { "2024-04-20 18:15:30.250", "D080", "締め開始" },
            { "2024-05-01 00:00:00.000", "D040", "終了" },
        };
        // The first and last entries lie one second before April and at the very start of May, so
        // a period that is off by a moment at either end changes the row count.
        for (const auto &r : rows) {
            ASSERT_TRUE(fdktest::ExpectSql(OpenDb(m_company),
                QStringLiteral("INSERT INTO OpeLog (dOpeDay, iUserCd, cSyoriCd, cOpeNm) VALUES (?, 1, ?, ?)"),
                { QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromUtf8(r[2]) }));
        }
    }

    // Gives a cell without an item as an empty text, so a missing item shows up in the comparison
    // and does not crash the test.
    static QStringList rowTexts(const QTableWidget *t, int row)
    {
        QStringList out;
        for (int c = 0; c < t->columnCount(); ++c)
            out << (t->item(row, c) ? t->item(row, c)->text() : QString());
        return out;
    }

    QString m_company;
};

TEST_F(OpLogViewTest, OpensOnTheMonthOfTodayNewestFirst)
{
    // The date stands in for today: 15 April 2024 opens the period from the 1st to the 30th.
    TOPLogViewDlg dlg(nullptr, 20240415);
    EXPECT_EQ(dlg.FromEdit()->date(), QDate(2024, 4, 1));
    EXPECT_EQ(dlg.ToEdit()->date(), QDate(2024, 4, 30));

    const QTableWidget *t = dlg.Table();
    QStringList headers;
    for (int c = 0; c < t->columnCount(); ++c)
        headers << t->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers,
        (QStringList { QStringLiteral("日時"), QStringLiteral("利用者"), QStringLiteral("処理"),
            QStringLiteral("操作"), QStringLiteral("内容") }));

    // Two of the four entries fall in April; those of 31 March 23:59:59 and 1 May 00:00:00 must
    // stay out.
    ASSERT_EQ(t->rowCount(), 2);
    // The fraction .250 of the stored time is not shown, and D080 appears as the name of its
    // function.
    EXPECT_EQ(rowTexts(t, 0),
        (QStringList { QStringLiteral("2024/04/20 18:15:30"), QStringLiteral("管理者"),
            QStringLiteral("請求締切・請求書発行"), QStringLiteral("締め開始"),
            QStringLiteral("「請求締切・請求書発行」：締め開始") }))
        << "the function's name and what was done, not the internal code";
    EXPECT_EQ(rowTexts(t, 1).at(0), QStringLiteral("2024/04/01 08:00:00"));
    EXPECT_FALSE(t->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(dlg.Note()->text(), QStringLiteral("2 件"));
}

TEST_F(OpLogViewTest, ReloadFollowsThePeriodFields)
{
    TOPLogViewDlg dlg(nullptr, 20240415);
    dlg.FromEdit()->setDate(QDate(2024, 3, 31));
    dlg.ToEdit()->setDate(QDate(2024, 5, 1));
    dlg.Reload();
    // Both end days count in full: the entry in the last second of 31 March and the one at
    // midnight on 1 May are in.
    ASSERT_EQ(dlg.Table()->rowCount(), 4);
    EXPECT_EQ(rowTexts(dlg.Table(), 0).at(3), QStringLiteral("終了"));
    EXPECT_EQ(rowTexts(dlg.Table(), 3).at(0), QStringLiteral("2024/03/31 23:59:59"));

    // From the 2nd to the 19th lies between the April entries of the 1st and the 20th, so the
    // period is valid but empty.
    dlg.FromEdit()->setDate(QDate(2024, 4, 2));
    dlg.ToEdit()->setDate(QDate(2024, 4, 19));
    dlg.Reload();
    EXPECT_EQ(dlg.Table()->rowCount(), 0);
    EXPECT_EQ(dlg.Note()->text(), QStringLiteral("この期間の記録はありません。"));

    // A start after the end gets a note of its own, so the user can tell a wrong period from one
    // without entries.
    dlg.FromEdit()->setDate(QDate(2024, 4, 30));
    dlg.ToEdit()->setDate(QDate(2024, 4, 1));
    dlg.Reload();
    EXPECT_EQ(dlg.Table()->rowCount(), 0);
    EXPECT_EQ(dlg.Note()->text(), QStringLiteral("期間の開始日が終了日より後です。"));
}

TEST_F(OpLogViewTest, EnterInADateFieldShowsThePeriodAndF1OpensTheHelp)
{
    QList<QUrl> opened;
    ASSERT_TRUE(THHMgr::Instance()->Initiate());
    // Takes the place of the real opening of a page: the address is kept for the checks and true
    // reports success.
    THHMgr::SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    {
        TOPLogViewDlg dlg(nullptr, 20240415);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, fdktest::kPatienceMs));
        dlg.FromEdit()->setDate(QDate(2024, 3, 31));
        dlg.FromEdit()->setFocus();
        QTest::keyClick(dlg.FromEdit(), Qt::Key_Return);
        // The end is still 30 April, so moving the start to 31 March adds one entry to the two;
        // only that of 1 May is missing.
        EXPECT_EQ(dlg.Table()->rowCount(), 3) << "the period shown at once";
        EXPECT_TRUE(dlg.isVisible()) << "Enter does not close the viewer";
        // Sent to the table and not to a date field, so the help key has to work from there too.
        QTest::keyClick(dlg.Table(), Qt::Key_F1);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened.first().toString().endsWith(QStringLiteral("/help/L/L090.htm")))
            << opened.first().toString().toStdString();
        EXPECT_TRUE(dlg.isVisible());
    }
    // The opener holds a reference to the local list, so it is taken out before the test returns.
    THHMgr::SetOpener({});
    THHMgr::Release();
}

TEST_F(OpLogViewTest, SaysSoWhenTheLogCannotBeRead)
{
    // Without a login the log cannot be reached. The dialog must still open, and its note must
    // differ from the one for an empty period, since the table has no rows in both cases.
    TDbRegistry::instance().setLogin(DbLogin());
    TOPLogViewDlg dlg(nullptr, 20240415);
    EXPECT_EQ(dlg.Table()->rowCount(), 0);
    EXPECT_EQ(dlg.Note()->text(), QStringLiteral("操作ログを読み込めませんでした。"));
}

} // namespace
