// The step dialogs of batch report printing: group and function kept
// consistent with the rule rows, the check and result dialogs by keys, the
// 100 ms hiding of the step before, help, and the notice alarm of edition "4".

#include "tools/L110/L110dlg.h"
#include "tools/L110/L111dlg.h"
#include "tools/L110/L112dlg.h"
#include "tools/L110/L113dlg.h"

#include "platform/dialogs/TOshiraseForm.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "tests/support/Patience.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"
#include "tests/tools/L110/L110AutoMain.h"
#include "tests/tools/L110/L110Fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace
{

class L110StepTest : public L110CompanyTest
{
protected:
    void SetUp() override
    {
        L110CompanyTest::SetUp();
        if (HasFatalFailure())
            return;
        m_proc.EditionNo = QStringLiteral("1");
        m_proc.UserCd = 1;
        // Group 2 offers two functions; the deposits offer two groups.
        for (const auto &[group, code] : { std::pair { 1, "D040" }, { 2, "D060" }, { 2, "D070" },
                 { 3, "D070" }, { 4, "D090" }, { 1, "D090" } }) {
            StRuleFileInfo r;
            r.RuleTag = QStringLiteral("fpx");
            r.ReportGroupNo = group;
            r.DispID = QLatin1String(code);
            r.PrintJknUse = 1;
            r.SearchJknUse = QLatin1String(code) == QLatin1String("D040") ? 1 : 0;
            m_proc.RuleRows << r;
        }
        m_opened.clear();
        THHMgr::SetOpener([this](const QUrl &url) {
            m_opened << url.fileName();
            return true;
        });
    }

    void TearDown() override
    {
        THHMgr::SetOpener(nullptr);
        THHMgr::Release();
        L110CompanyTest::TearDown();
    }

    static void choose(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index); // as the operator's choice
    }

    static QStringList items(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemData(i).toString();
        return out;
    }

    TL110Proc m_proc;
    QStringList m_opened;
};

// Choosing a group keeps the function it offers or takes the group's first;
// choosing a function keeps the group it belongs to or takes its smallest.
TEST_F(L110StepTest, GroupAndFunctionFollowTheRuleRows)
{
    struct Case {
        const char *name;
        int startGroup;
        const char *startCode;
        bool pickGroup; // else the function
        QString picked; // group number or function code
        int group;
        const char *code;
    };
    // clang-format off
    const Case cases[] = {
        { "group keeps its function", 2, "D070", true, "3", 3, "D070" },
        { "group takes its first function", 1, "D040", true, "2", 2, "D060" },
        { "group without the function", 4, "D090", true, "3", 3, "D070" },
        { "function keeps its group", 2, "D060", false, "D070", 2, "D070" },
        { "function takes its smallest group", 4, "D090", false, "D070", 2, "D070" },
        { "function offering the group kept", 4, "D040", false, "D090", 4, "D090" },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_proc.EditIndex = -1;
        TL111DlgFrm step(nullptr, &m_proc, nullptr);
        step.show();
        step.ResetCombo(c.startGroup, QLatin1String(c.startCode));
        if (c.pickGroup)
            choose(step.GroupBox(), step.GroupBox()->findData(c.picked.toInt()));
        else
            choose(step.FunctionBox(), step.FunctionBox()->findData(c.picked));
        EXPECT_EQ(step.GroupBox()->currentData().toInt(), c.group);
        EXPECT_EQ(step.FunctionBox()->currentData().toString(), QLatin1String(c.code));
    }
}

// The check box lists only the functions the user may use; a stored
// scene's row shows every function. Another function clears the row's
// report and conditions.
TEST_F(L110StepTest, PermittedFunctionsAndAnotherFunctionClearsTheRow)
{
    ASSERT_TRUE(fdktest::ExpectSql(
        m_db, QStringLiteral("DELETE FROM UserUseSyori WHERE iUserCd = 1 AND cSyoriCd = 'D060'")));
    StSceneMsInfo row;
    row.iOrder = 1;
    row.cDispID = QStringLiteral("D090");
    row.iReportGroupNo = 4;
    row.cReportCNm = QStringLiteral("D090B00");
    row.iReportID = 900200;
    row.cPrtJknNm = QStringLiteral("領収");
    row.cSchJknNm = QStringLiteral("今月");
    m_proc.SceneRows = { row };
    m_proc.EditIndex = 0;
    {
        TL111DlgFrm step(nullptr, &m_proc, nullptr);
        step.SetSceneTitle(QStringLiteral("未登録"));
        step.show();
        EXPECT_TRUE(step.UserSetting()->isChecked());
        EXPECT_EQ(items(step.FunctionBox()), (QStringList { "D040", "D070", "D090" }));
        QTest::keyClick(step.UserSetting(), Qt::Key_Space);
        EXPECT_EQ(items(step.FunctionBox()), (QStringList { "D040", "D060", "D070", "D090" }));
        EXPECT_EQ(step.FunctionBox()->currentData().toString(), QStringLiteral("D090"));
        EXPECT_EQ(step.GroupBox()->currentData().toInt(), 4);

        // On to step 2 with another function: its report and conditions go.
        choose(step.FunctionBox(), step.FunctionBox()->findData(QStringLiteral("D070")));
        StSceneMsInfo seen;
        step.ModalRunner = [&seen](QDialog *d) {
            auto *two = qobject_cast<TL112DlgFrm *>(d);
            d->show();
            seen.cPrtJknNm = two->PrintPanel()->text();
            seen.cSchJknNm = two->SearchPanel()->text();
            EXPECT_FALSE(two->SearchButton()->isEnabled()) << "no saved searches for labels";
            EXPECT_TRUE(two->PrintButton()->isEnabled());
            QTest::keyClick(two, Qt::Key_F5);
            return d->result();
        };
        QTest::keyClick(&step, Qt::Key_F6);
        EXPECT_EQ(seen.cPrtJknNm, QString());
        EXPECT_EQ(seen.cSchJknNm, QString());
        EXPECT_EQ(step.Row().cReportCNm, QString());
        EXPECT_EQ(step.Row().iReportID, 0);
        EXPECT_EQ(step.result(), 0) << "back from step 2 stays on step 1";
        EXPECT_TRUE(step.isVisible());
        QTest::keyClick(&step, Qt::Key_Escape);
        EXPECT_EQ(step.result(), 7);
    }
    // A stored scene: all functions, the choice locked.
    StSceneInfo scene;
    scene.cSceneTitle = QStringLiteral("登録済");
    scene.iCustomizeKbn = 1;
    QString err;
    ASSERT_TRUE(m_proc.SaveScene(scene, true, err)) << err.toStdString();
    TL111DlgFrm step(nullptr, &m_proc, nullptr);
    step.SetSceneTitle(QStringLiteral("登録済"));
    step.show();
    EXPECT_FALSE(step.UserSetting()->isChecked());
    EXPECT_FALSE(step.UserSetting()->isEnabled());
    EXPECT_EQ(items(step.FunctionBox()).size(), 4);
}

// The check dialog lists the rows with a problem; Back returns 7, Esc asks
// first, Execute (Enter on the focused button) runs the scene and shows the
// result of every row.
TEST_F(L110StepTest, CheckDialogKeysAndTheResultOfEveryRow)
{
    m_proc.SceneRows.resize(3);
    for (int i = 0; i < 3; ++i) {
        m_proc.SceneRows[i].iOrder = i + 1;
        m_proc.SceneRows[i].cReportGroupNm = QStringLiteral("グループ%1").arg(i + 1);
    }
    m_proc.SceneRows[0].iCheckKbn = 1;
    m_proc.SceneRows[0].cCheckMsg = QStringLiteral("警告です");
    m_proc.SceneRows[2].iCheckKbn = 2;
    m_proc.SceneRows[2].cCheckMsg = QStringLiteral("エラーです");
    TScriptedResponder answers({ 7, 6 });
    {
        TL113DlgFrm check(nullptr, &m_proc, nullptr);
        QTableWidget *g = check.Grid();
        ASSERT_EQ(g->rowCount(), 2);
        EXPECT_EQ(g->item(0, 3)->text(), QStringLiteral("警告"));
        EXPECT_EQ(g->item(1, 0)->text(), QStringLiteral("3"));
        EXPECT_EQ(g->item(1, 3)->text(), QStringLiteral("エラー"));
        EXPECT_EQ(g->item(1, 4)->text(), QStringLiteral("エラーです"));
        check.show();
        QTest::keyClick(&check, Qt::Key_Escape); // answered No: stays
        EXPECT_TRUE(check.isVisible());
        QTest::keyClick(&check, Qt::Key_Escape); // Yes
        EXPECT_EQ(check.result(), 2);
        EXPECT_EQ(answers.Codes(), (QStringList { "L110N_CONFIRM_CANCEL", "L110N_CONFIRM_CANCEL" }));
    }
    {
        TL113DlgFrm check(nullptr, &m_proc, nullptr);
        check.show();
        QTest::keyClick(&check, Qt::Key_F5);
        EXPECT_EQ(check.result(), 7);
    }
    // Execute: the rows in error are not started (no main window: nothing prints).
    TL113DlgFrm check(nullptr, &m_proc, nullptr);
    QStringList results;
    check.ModalRunner = [&results](QDialog *d) {
        auto *r = qobject_cast<TL114DlgFrm *>(d);
        for (int i = 0; i < r->Grid()->rowCount(); ++i)
            results << r->Grid()->item(i, 4)->text();
        d->show();
        // Enter clicks the focused button (終了), as it does 実行 below.
        EXPECT_TRUE(qobject_cast<QPushButton *>(d->focusWidget()));
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        return d->result();
    };
    check.show();
    ASSERT_TRUE(qobject_cast<QPushButton *>(check.focusWidget()));
    EXPECT_EQ(qobject_cast<QPushButton *>(check.focusWidget())->text(), QStringLiteral("実行(F12)"));
    QTest::keyClick(check.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(check.result(), 6);
    EXPECT_EQ(results, (QStringList { "×", "×", "×" }));
}

// A step hides the dialog before it every 100 ms; that dialog goes on
// waiting for its own result when the step ends. F1 opens each topic.
TEST_F(L110StepTest, StepsHideThePreviousDialogAndOpenTheirHelp)
{
    TL114DlgFrm first(nullptr, m_proc, nullptr);
    int inner = -1;
    bool hidden = false;
    QTimer::singleShot(50, &first, [&] {
        TL114DlgFrm second(&first, m_proc, &first);
        QTimer::singleShot(0, &second, [&] {
            // The step's own timer hides the dialog before it.
            hidden = QTest::qWaitFor([&] { return !first.isVisible(); }, fdktest::kPatienceMs);
            QTest::keyClick(&second, Qt::Key_F1);
            QTest::keyClick(&second, Qt::Key_F12);
        });
        inner = TL110BaseDlg::ShowModal(&second);
        first.show();
        QTimer::singleShot(50, &first, [&] { QTest::keyClick(&first, Qt::Key_Escape); });
    });
    EXPECT_EQ(TL110BaseDlg::ShowModal(&first), 2);
    EXPECT_EQ(inner, 2);
    EXPECT_TRUE(hidden) << "the step hid the dialog before it";

    m_proc.EditIndex = -1;
    TL111DlgFrm one(nullptr, &m_proc, nullptr);
    TL112DlgFrm two(nullptr, &m_proc, nullptr, m_proc.SceneRows.emplace_back(), 1);
    TL113DlgFrm check(nullptr, &m_proc, nullptr);
    TL110DlgFrm scene(nullptr);
    for (QDialog *d : std::initializer_list<QDialog *> { &one, &two, &check, &scene }) {
        d->show();
        QTest::keyClick(d, Qt::Key_F1);
        QTest::keyClick(d, Qt::Key_F1, Qt::ShiftModifier); // not a function key with Shift
    }
    EXPECT_EQ(m_opened, (QStringList { "L114.htm", "L111.htm", "L112.htm", "L113.htm", "L110.htm" }));
}

// Edition "4": no slip-date range; the alarm button closes the main
// window's notices and shows them in the dialog's own window, which a run
// closes.
TEST_F(L110StepTest, EditionFourShowsTheNoticeAlarm)
{
    ASSERT_TRUE(TNameMgr::Instance()->SetName(0, QStringLiteral("4")));
    fdktest::AutoTaskMain main;
    auto proc = std::make_unique<TL110Proc>();
    proc->InstallFolder = QCoreApplication::applicationDirPath() + u'/';
    TL110DlgFrm dlg(nullptr, std::move(proc));
    ASSERT_TRUE(dlg.InitDataToScreen());
    dlg.show();
    EXPECT_FALSE(dlg.RangeBox()->isVisible());
    ASSERT_TRUE(dlg.AlarmButton()->isVisible());
    EXPECT_FALSE(dlg.AlarmButton()->icon().isNull()) << "the alarm picture";
    QTest::mouseClick(dlg.AlarmButton(), Qt::LeftButton);
    EXPECT_EQ(main.noticeCloses, 1);
    ASSERT_NE(dlg.NoticeForm(), nullptr);
    EXPECT_TRUE(dlg.NoticeForm()->isVisible());
    EXPECT_EQ(dlg.NoticeForm()->Mode, 1);
    QTest::mouseClick(dlg.AlarmButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.findChildren<TOshiraseForm *>().size(), 1) << "one notice window";

    StSceneMsInfo row;
    row.iOrder = 1;
    row.cDispID = QStringLiteral("N020");
    dlg.Proc()->SceneRows = { row };
    dlg.Mask();
    dlg.ModalRunner = [](QDialog *d) { return d->result(); };
    QTest::keyClick(&dlg, Qt::Key_F12);
    EXPECT_EQ(dlg.NoticeForm(), nullptr) << "a run closes the notices";
    EXPECT_EQ(dlg.Proc()->DateFrom, 0);
}

} // namespace
