// The journal dialog by keyboard: output settings, a pattern changed in its
// grid, the run with its progress (on the worker thread and cancelled), the
// input checks, and the department correspondence dialog.

#include "platform/dialogs/TRefKen1.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApp.h"
#include "tests/tools/L030/L030Fixture.h"
#include "tools/L030/L030dlg.h"
#include "tools/L030/L031dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

class L030DialogTest : public L030Env
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        L030Env::SetUp();
        if (HasFatalFailure())
            return;
        WriteSlips();
        m_dlg = std::make_unique<TL030DlgFrm>();
        ASSERT_TRUE(m_dlg->Ready());
        ASSERT_TRUE(m_dlg->LoadAccData(m_masters));
        m_dlg->show();
        m_file = path(QStringLiteral("out/SIWAKE.TXT"));
        QDir().mkpath(path(QStringLiteral("out")));
        // The output file and the period, typed.
        QLineEdit *out = m_dlg->OutPath();
        out->setFocus();
        out->selectAll();
        QTest::keyClick(out, Qt::Key_Delete);
        QTest::keyClicks(out, m_file);
        m_dlg->DateFrom()->setDate(QDate(2024, 4, 1));
        m_dlg->DateTo()->setDate(QDate(2024, 4, 30));
    }

    void TearDown() override
    {
        m_dlg.reset();
        L030Env::TearDown();
    }

    int History() { return fdktest::ScalarSql(m_db, QStringLiteral("select count(*) from KkoSwkSksRrk")).toInt(); }

    std::unique_ptr<TL030DlgFrm> m_dlg;
    QString m_file;
};

TEST_F(L030DialogTest, F12RunsOnTheWorkerAndWritesTheFile)
{
    TScriptedResponder answers;
    QTest::keyClick(m_dlg.get(), Qt::Key_F12);
    EXPECT_TRUE(m_dlg->LastRun().ok) << m_dlg->LastRun().err.toStdString();
    EXPECT_EQ(19, m_dlg->LastRun().count);
    EXPECT_EQ(QStringList{ QStringLiteral("L030N_END") }, answers.Codes());
    EXPECT_TRUE(QFile::exists(m_file));
    EXPECT_EQ(8, History());
    // The stored conditions follow the dialog.
    L030_R1DATA j;
    TL030Proc proc(m_db);
    ASSERT_TRUE(proc.ReadKkoSwkSksJkn(j));
    EXPECT_EQ(20240401, j.iSykKknKs);
    EXPECT_EQ(19, j.iSwkSksKns);
}

TEST_F(L030DialogTest, PatternChangedInTheGridIsStoredAndUsed)
{
    // Credit sales, tax row (detail kind 8): debit account to "指定なし" by keyboard.
    m_dlg->Pages()->setCurrentIndex(1);
    QTableWidget *grid = m_dlg->PatternGrid(1);
    auto *debit = qobject_cast<QComboBox *>(grid->cellWidget(7, 1));
    ASSERT_NE(debit, nullptr);
    debit->setFocus();
    QTest::keyClick(debit, Qt::Key_Home);
    EXPECT_EQ(QStringLiteral("指定なし"), debit->currentText());

    TScriptedResponder answers({ 7 }); // the missing account: do not go on
    m_dlg->SetRunInline(true);
    QTest::keyClick(m_dlg.get(), Qt::Key_F12);
    EXPECT_FALSE(m_dlg->LastRun().ok);
    EXPECT_EQ(QStringLiteral("L030N_KAMOKU_UNMATCH"), m_dlg->LastRun().err);
    ASSERT_FALSE(answers.Shown().isEmpty());
    EXPECT_EQ(QStringLiteral("L030N_KAMOKU_UNMATCH"), answers.Shown().first().code);
    EXPECT_FALSE(QFile::exists(m_file));
    EXPECT_EQ(0, History());
    EXPECT_EQ(0, fdktest::ScalarSql(m_db, QStringLiteral("select iDRKmkCd from SwkStt where iSwkSybt = 1 and iMsKbn = 8")).toInt());
}

// A company whose accounting masters were never loaded: F12 says where to
// load them and runs nothing (no question per slip, no "nothing written").
TEST_F(L030DialogTest, RunWithoutAccountingMastersSaysWhereToLoadThem)
{
    Sql(QStringLiteral("delete from KKmk"));
    TL030DlgFrm dlg;
    ASSERT_TRUE(dlg.Ready());
    dlg.show();
    dlg.OutPath()->setText(m_file);
    dlg.DateFrom()->setDate(QDate(2024, 4, 1));
    dlg.DateTo()->setDate(QDate(2024, 4, 30));
    dlg.SetRunInline(true);
    TScriptedResponder answers({ 6, 6, 6, 6, 6, 6, 6, 6 });
    QTest::keyClick(&dlg, Qt::Key_F12);
    EXPECT_EQ(QStringList { QStringLiteral("L030E_NO_MASTER") }, answers.Codes());
    EXPECT_FALSE(QFile::exists(m_file));
    EXPECT_EQ(0, History());
}

TEST_F(L030DialogTest, CancelInTheProgressLeavesNothing)
{
    TScriptedResponder answers;
    m_dlg->SetRunInline(true);
    m_dlg->SetRunProgressHook([](int scale, const QString &) { return scale < 80; });
    QTest::keyClick(m_dlg.get(), Qt::Key_F12);
    EXPECT_TRUE(m_dlg->LastRun().cancelled);
    EXPECT_TRUE(answers.Codes().isEmpty());
    EXPECT_FALSE(QFile::exists(m_file));
    EXPECT_EQ(0, History());
}

TEST_F(L030DialogTest, InputChecks)
{
    struct Case {
        const char *name;
        std::function<void(TL030DlgFrm &)> set;
        const char *code;
    };
    const Case cases[] = {
        { "BadCharacter", [](TL030DlgFrm &d) { d.OutPath()->setText(QStringLiteral("/tmp/a*b.txt")); },
            "L030E_INVALID_CHARACTER" },
        { "NoFolder", [](TL030DlgFrm &d) { d.OutPath()->setText(QStringLiteral("/nonexistent/x/SIWAKE.TXT")); },
            "L030E_INVALID_DRIVE" },
        { "Empty", [](TL030DlgFrm &d) { d.OutPath()->clear(); }, "L030E_NO_INPUT" },
        { "OutsidePeriod", [](TL030DlgFrm &d) { d.DateFrom()->setDate(QDate(2024, 3, 1)); }, "L030E_MISMATCH_DAY" },
        { "Reversed", [](TL030DlgFrm &d) { d.DateFrom()->setDate(QDate(2024, 5, 1)); }, "L030E_INVALID_DAY" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString keep = m_dlg->OutPath()->text();
        c.set(*m_dlg);
        TScriptedResponder answers;
        EXPECT_FALSE(m_dlg->Btn_StartClick());
        EXPECT_EQ(QStringList{ QString::fromLatin1(c.code) }, answers.Codes());
        m_dlg->OutPath()->setText(keep);
        m_dlg->DateFrom()->setDate(QDate(2024, 4, 1));
    }
    EXPECT_EQ(0, History());
}

TEST_F(L030DialogTest, DepartmentsByStaffSetInTheirDialog)
{
    TL030Proc proc(m_db, 7);
    StKaisha k;
    k.iKaishaKbn = 1;
    TL031DlgFrm dlg(proc, 1, 0, k.iKaishaKbn);
    TScriptedResponder answers({ 6 });
    dlg.ChangeTaio(1);
    QTableWidget *grid = dlg.Grid();
    ASSERT_GT(grid->rowCount(), 0);
    auto *dept = qobject_cast<QComboBox *>(grid->cellWidget(0, 1));
    ASSERT_NE(dept, nullptr);
    dept->setFocus();
    QTest::keyClick(dept, Qt::Key_End); // the last department of the list
    const int chosen = dept->currentData().toInt();
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_F12);
    EXPECT_EQ(chosen, fdktest::ScalarSql(m_db, QStringLiteral("select iBmnCd from BmnTaio where iUrgShirKbn = 1 and cCd = ?"),
                          { grid->item(0, 0)->text() })
                          .toInt());
}

// F5 on an account cell opens the accounts' reference window; the account
// chosen there lands in that cell. F1 opens the page's help; Ctrl+PgDn /
// Ctrl+PgUp change the page from any control.
TEST_F(L030DialogTest, ReferenceWindowHelpAndPageKeys)
{
    QList<QUrl> opened;
    THHMgr::SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    THHMgr::Instance()->Initiate();

    QTabWidget *pages = m_dlg->Pages();
    m_dlg->activateWindow();
    ASSERT_TRUE(
        QTest::qWaitForWindowActive(m_dlg.get(), fdktest::kPatienceMs)); // shortcuts act in the active window
    m_dlg->OutPath()->setFocus();
    QTest::keyClick(m_dlg->OutPath(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(1, pages->currentIndex()); // 掛売
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(0, pages->currentIndex());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(6, pages->currentIndex()); // round to 支払

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_EQ(1, opened.size());
    EXPECT_TRUE(opened.last().toLocalFile().endsWith(QStringLiteral("/help/L/L030_4.htm")))
        << opened.last().toString().toStdString();

    // The credit cell of 掛売's first row: F5, then the account 910 (雑収入).
    pages->setCurrentIndex(1);
    auto *credit = qobject_cast<QComboBox *>(m_dlg->PatternGrid(1)->cellWidget(0, 2));
    ASSERT_NE(nullptr, credit);
    credit->setFocus();
    QTest::keyClick(credit, Qt::Key_F5);
    TRefKen1 *ref = m_dlg->RefPick().Window();
    ASSERT_NE(nullptr, ref);
    EXPECT_TRUE(ref->isVisible());
    QTest::keyClicks(ref->SearchEdit(), QStringLiteral("910"));
    ASSERT_GE(ref->ListView()->rowCount(), 1);
    ref->Choose(0);
    EXPECT_TRUE(credit->currentText().startsWith(QStringLiteral("910 "))) << credit->currentText().toStdString();

    // Stored with the conditions.
    QString err;
    ASSERT_TRUE(m_dlg->SaveSwkJkn(err)) << err.toStdString();
    EXPECT_EQ(910, fdktest::ScalarSql(m_db, QStringLiteral("select iCRKmkCd from SwkStt where iSwkSybt = 1 and iMsKbn = 1"))
                       .toInt());
    THHMgr::SetOpener(nullptr);
    THHMgr::Release();
}

// The company's tax method fills a side by its second variant: that side
// has no tax split by detail kind (1010 both, 1000 sales only, 10 purchases).
TEST_F(L030DialogTest, TaxMethodKeepsTheTaxSplitOff)
{
    struct Case {
        int code;
        bool sales, purchase; // enabled
    };
    const Case cases[] = { { 0, true, true }, { 1010, false, false }, { 1000, false, true }, { 10, true, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Sql(QStringLiteral("update JshInfo set iTaxHskCd = ?"), { c.code });
        TL030DlgFrm dlg;
        ASSERT_TRUE(dlg.Ready());
        EXPECT_EQ(c.sales, dlg.TaxSplit(0)->isEnabled());
        EXPECT_EQ(c.purchase, dlg.TaxSplit(1)->isEnabled());
        if (!c.sales) {
            EXPECT_FALSE(dlg.TaxSplit(0)->isChecked());
        }
    }
}

// Layout-A formats: a row's department setting follows its accounts as they
// are picked, and the operator cannot set it; layout B leaves it to the operator.
TEST_F(L030DialogTest, DepartmentSettingFollowsTheAccountsInLayoutA)
{
    Sql(QStringLiteral("update KKmk set iBmnKnr = 1 where iKmkCd = 500"));
    TL030DlgFrm dlg;
    ASSERT_TRUE(dlg.Ready());
    dlg.show();
    dlg.Pages()->setCurrentIndex(1);
    QTableWidget *grid = dlg.PatternGrid(1);
    auto cell = [&](int col) { return qobject_cast<QComboBox *>(grid->cellWidget(0, col)); };
    ASSERT_TRUE(cell(1) && cell(2) && cell(3));
    auto pick = [&](int col, const char *code) {
        if (!*code) {
            cell(col)->setCurrentIndex(0); // 指定なし
            return;
        }
        cell(col)->setFocus();
        QTest::keyClick(cell(col), Qt::Key_F5);
        TRefKen1 *ref = dlg.RefPick().Window();
        ASSERT_NE(nullptr, ref);
        QTest::keyClicks(ref->SearchEdit(), QLatin1String(code));
        ASSERT_GE(ref->ListView()->rowCount(), 1);
        ref->Choose(0);
    };

    dlg.OutType()->setCurrentIndex(2); // layout B
    EXPECT_TRUE(cell(3)->isEnabled());
    cell(3)->setCurrentIndex(3);
    pick(2, "910");
    EXPECT_EQ(3, cell(3)->currentIndex()) << "layout B keeps the operator's setting";

    dlg.OutType()->setCurrentIndex(0); // layout A
    EXPECT_FALSE(cell(3)->isEnabled());
    struct Step {
        int col;
        const char *code;
        int setting; // 0 none, 1 debit, 2 credit, 3 both
    };
    const Step steps[] = {
        { 1, "100", 0 }, // both sides from their accounts: 100 and 910 have no departments
        { 2, "500", 2 },
        { 1, "", 2 }, // a side without an account keeps its flag
        { 1, "500", 3 },
        { 1, "", 3 },
        { 2, "910", 1 },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.col) + " " + s.code);
        pick(s.col, s.code);
        EXPECT_EQ(s.setting, cell(3)->currentIndex());
    }
    QString err;
    ASSERT_TRUE(dlg.SaveSwkJkn(err)) << err.toStdString();
    EXPECT_EQ(1, fdktest::ScalarSql(m_db, QStringLiteral("select iBmnSht from SwkStt where iSwkSybt = 1 and iMsKbn = 1"))
                     .toInt());
}
