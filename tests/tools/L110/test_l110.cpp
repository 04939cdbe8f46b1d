// L110 batch report printing: the rule file, the scenes in the company
// database, the check and the automatic run through a main window.

#include "tools/L110/L110proc.h"
#include "tools/L110/L110dlg.h"
#include "tools/L110/L111dlg.h"
#include "tools/L110/L112dlg.h"
#include "tools/L110/L113dlg.h"

#include "daily/Dpackmain.h"
#include "daily/SlipPrintDlg.h"
#include "platform/dialogs/TYA10DlgFrm.h"
#include "platform/dialogs/YA10Search.h"
#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/screen/GridAssist.h"
#include "platform/win/WinMessages.h"
#include "tests/support/Patience.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"
#include "tests/tools/L110/L110AutoMain.h"
#include "tests/tools/L110/L110Fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <functional>

namespace
{

// Pipes the UTF-8 form of the text through the iconv program and returns the CP932 bytes it
// writes, so the rule file cases hold Japanese text in that encoding. If iconv cannot be started
// the result is empty.
QByteArray cp932(const QString &text)
{
    QByteArray out;
    QProcess p;
    p.start(QStringLiteral("iconv"),
        { QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP932") });
    p.waitForStarted(-1);
    p.write(text.toUtf8());
    // iconv reads its input until the end of the stream, so the channel must be closed here;
    // otherwise the wait without a time limit below would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

// Fetches the expected text from the message manager by its code, so the check tests compare with
// the message table and need no copy of its wording. The returned status is dropped; the caller
// sees just the text.
QString checkMessage(const char *code)
{
    QString text;
    int kind = 0, buttons = 0;
    (void)TMsgMgr::Instance()->GetMsgData(QLatin1String(code), &kind, &buttons, &text);
    return text;
}

// Runs pdftotext with "-" as its target, which sends the extracted text to standard output. The
// test that calls this first skips itself when the program is not found.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { file, QStringLiteral("-") });
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What a stand-in automatic window found in the request when it ran.
struct SeenRequest {
    QString code;
    // Held by value: the automatic-task record is shared by all requests, and a later request must
    // not change what an earlier window saw.
    StAUTOTASKINFO task;
};

// A stand-in automatic-mode window: reads its request on the event loop,
// writes a one-page PDF naming its report (when told to print), marks the
// task done and closes, as the automatic windows do.
class StandInAutoWindow : public QWidget
{
public:
    // The list behind seen must outlive the window, because it is filled later from the event
    // loop. With prints false the window closes without marking any output, which plays a report
    // that does not come out.
    StandInAutoWindow(const QString &code, const QString &folder, bool prints, QList<SeenRequest> *seen)
    {
        // The work waits for the event loop because the main window still has to register this
        // window as running, set it to delete on close and show it after the constructor returns.
        // The code and folder are copied into the lambda, as the references may be gone by then.
        // With this as context the call is dropped if the window dies first.
        QTimer::singleShot(0, this, [=, this] {
            const StAUTOTASKINFO task = TAutoTaskforFdk::Inst()->Info();
            seen->append({ code, task });
            if (prints) {
                // The request was appended just above, so the number is its position counted from
                // 1: the second window, if it is for D070AUTO, writes D070AUTO2.pdf. Windows that
                // do not print take up a number too.
                const QString file
                    = folder + u'/' + code + QString::number(seen->size()) + QStringLiteral(".pdf");
                QPdfWriter pdf(file);
                QPainter painter(&pdf);
                painter.drawText(QPointF(200, 400), code + QStringLiteral(" report ") + task.ReportClassCode);
                // Ending the painter finishes the PDF, so the file is complete before the output
                // is reported as done.
                painter.end();
                TAutoTaskforFdk::Inst()->SetOutputDone();
            }
            // Comes last, since the main window has set the window to be deleted on close.
            close();
        });
    }
};

// Helpers for the tests on TL110Proc: MakeProc builds one ready for use, Row makes an entry for
// its SceneRows, and Rows compares the entries it holds with short texts.
class L110Test : public L110CompanyTest
{
protected:
    // A proc of the edition with the rule file of the installation.
    std::unique_ptr<TL110Proc> MakeProc(const QString &edition = QStringLiteral("1"))
    {
        // The edition has to be set before the rule file is read, because reading keeps the lines
        // of that edition alone. User 1 is the user the fixture logged in, and closing day 20 is
        // the one the worked dates below rely on.
        auto p = std::make_unique<TL110Proc>();
        p->EditionNo = edition;
        p->UserCd = 1;
        p->SimeDay = 20;
        QString err;
        // The rule file as installed beside the programs.
        EXPECT_TRUE(p->ReadRuleFile(
            QCoreApplication::applicationDirPath() + QStringLiteral("/MPRule.prg"), p->RuleRows, err))
            << err.toStdString();
        // A failed read is recorded by EXPECT rather than ASSERT, since ASSERT cannot be used in a
        // function that returns a value. The caller therefore gets a proc even then, with whatever
        // rules were read.
        return p;
    }

    // Fills just what a caller adding a report would know. The report, function and group names
    // stay blank, so a test that finds them after loading knows that the load supplied them.
    // Functions without a report of their own pass an empty class and id 0.
    static StSceneMsInfo Row(int order, const QString &code, const QString &cls, int id,
        const QString &prt = {}, const QString &sch = {})
    {
        StSceneMsInfo r;
        r.iOrder = order;
        r.cDispID = code;
        r.cReportCNm = cls;
        r.iReportID = id;
        // The report number is the last four digits of the id: 400100 gives 100, 900200 gives 200,
        // and id 0 gives 0.
        r.iReportNo = id % 10000;
        r.cPrtJknNm = prt;
        r.cSchJknNm = sch;
        return r;
    }

    // Renders each row as "order:code/class", for example "2:D070/D070A00", so one comparison
    // covers the number of rows, their sequence and their renumbering.
    void Rows(TL110Proc &p, const QStringList &titles) const
    {
        QStringList got;
        for (const StSceneMsInfo &r : p.SceneRows)
            got << QString::number(r.iOrder) + u':' + r.cDispID + u'/' + r.cReportCNm;
        EXPECT_EQ(got, titles);
    }
};

// ---------------------------------------------------------------------------
// Rule file

TEST_F(L110Test, RuleFileKeepsTheLinesOfTheRunningEdition)
{
    // Each case writes its bytes as a rule file and lists the rows expected back. Numbers are read
    // from their leading part: "+3" gives 3, "7z" gives 7 and "abc" gives 0. A line with too few
    // fields, or with an empty group or function code, is dropped without an error, and the lines
    // after it are still read.
    struct Case {
        const char *name;
        QString edition;
        QByteArray bytes; // null: no file
        bool ok;
        QString error;
        QStringList rows; // tag:group:code:search/show/print
    };
    // The third line has blanks around its fields and is still expected as fpx:2:D060, so fields
    // after the tag are trimmed. The tag itself is not: a case below shows that "fpx " with a
    // blank does not match.
    const QByteArray good = cp932(QStringLiteral("fpx,1,売上伝票,D040,売上伝票入力,1,0,1\r\n"
                                                 "fcr,4,入金伝票,D090,入金伝票入力,1,1,0\r\n"
                                                 "fpx,2, 納品書 ,D060 , 一括発行,0,0,1\r\n"));
    // clang-format off
    const Case cases[] = {
        { "fpx edition", "1", good, true, {}, { "fpx:1:D040:1/0/1", "fpx:2:D060:0/0/1" } },
        { "edition 4 reads fcr", "4", good, true, {}, { "fcr:4:D090:1/1/0" } },
        { "empty edition is fpx", "", good, true, {}, { "fpx:1:D040:1/0/1", "fpx:2:D060:0/0/1" } },
        { "tag compared exactly", "1", "FPX,1,a,D040,b,1,0,1\r\nfpx ,1,a,D040,b,1,0,1\r\n", true, {}, {} },
        { "tabs and bare line feeds", "1", "fpx\t3\tx\tD070\ty\t1\t0\t1\nfpx\t1\tx\tD040\ty\t0\t0\t0\n", true, {},
          { "fpx:3:D070:1/0/1", "fpx:1:D040:0/0/0" } },
        { "signs and junk numbers", "1", "fpx,+3,x,D070,y,-1,abc,7z\r\n", true, {}, { "fpx:3:D070:-1/0/7" } },
        { "damaged lines skipped", "1",
          "fpx,1,x,D040\r\nfpx,,x,D060,y,1,0,1\r\nfpx,2,x,,y,1,0,1\r\nfpx,1,x,D040,y,1,0,1\r\n", true, {},
          { "fpx:1:D040:1/0/1" } },
        { "missing file", "1", QByteArray(), false, "ルールファイルをオープンできません。", {} },
        { "not a text file", "1", "%PDF-1.4\r\n", false, "ルールファイルをオープンできません。", {} },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("rule.prg"));
        // All cases share one path, so the file of the case before must go; otherwise the
        // missing-file case would read it.
        QFile::remove(file);
        // Null means that no file is made, which differs from an empty file. The QFile lives in
        // this block, so it is flushed and closed before the proc opens the same path.
        if (!c.bytes.isNull()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        TL110Proc p;
        p.EditionNo = c.edition;
        // Rows and error text start fresh for each case, so the comparisons below also show that a
        // failed read adds no rows and that a good one leaves no error.
        QList<StRuleFileInfo> rows;
        QString err;
        EXPECT_EQ(p.ReadRuleFile(file, rows, err), c.ok);
        EXPECT_EQ(err, c.error);
        QStringList got;
        for (const StRuleFileInfo &r : rows)
            got << QStringLiteral("%1:%2:%3:%4/%5/%6")
                       .arg(r.RuleTag)
                       .arg(r.ReportGroupNo)
                       .arg(r.DispID)
                       .arg(r.SearchJknUse)
                       .arg(r.JknDisplay)
                       .arg(r.PrintJknUse);
        EXPECT_EQ(got, c.rows);
    }
}

// The installed rule file offers the four functions; the reference reads
// list each function and group once, only what the user may use when asked.
TEST_F(L110Test, InstalledRulesOfferFunctionsAndGroups)
{
    auto p = MakeProc();
    QList<StTaskInfo> tasks;
    QString err;
    // With false the user's rights are not looked at, so this is the full list of functions that
    // the rule file offers to the edition.
    ASSERT_TRUE(p->ReadSyoriMst(tasks, false, err)) << err.toStdString();
    QStringList codes;
    for (const StTaskInfo &t : tasks)
        codes << t.cSyoriCd;
    EXPECT_EQ(codes, (QStringList { "D040", "D060", "D070", "D090" }));
    ASSERT_TRUE(fdktest::ExpectSql(
        m_db, QStringLiteral("DELETE FROM UserUseSyori WHERE iUserCd = 1 AND cSyoriCd = 'D060'")));
    // The same read with true leaves out D060, whose right was deleted just above; the other three
    // keep their order.
    ASSERT_TRUE(p->ReadSyoriMst(tasks, true, err)) << err.toStdString();
    codes.clear();
    for (const StTaskInfo &t : tasks)
        codes << t.cSyoriCd;
    EXPECT_EQ(codes, (QStringList { "D040", "D070", "D090" }));
    EXPECT_FALSE(p->HasUseKengen(QStringLiteral("D060")));
    EXPECT_TRUE(p->HasUseKengen(QStringLiteral("D040")));

    QList<StReportInfo> groups;
    // The groups follow from the functions passed in. The list no longer holds D060, so its group
    // 2 is missing between 1 and 3.
    ASSERT_TRUE(p->ReadReportGroups(tasks, groups, err)) << err.toStdString();
    QStringList names;
    for (const StReportInfo &g : groups)
        names << QString::number(g.iReportGroupNo) + g.cReportGroupNm;
    EXPECT_EQ(names, (QStringList { "1売上伝票", "3荷札・宛名ラベル", "4入金伝票" }));

    // The two lookups are the reverse of each other. A group number alone gives the group's first
    // report, and with the group set to 0 a report class gives its group back: 1 leads to D040A00,
    // D090B00 leads to 4.
    StSceneMsInfo row;
    row.iReportGroupNo = 1;
    ASSERT_TRUE(p->GetFirstReport(row, err)) << err.toStdString();
    EXPECT_EQ(row.cReportCNm, QStringLiteral("D040A00"));
    EXPECT_EQ(row.iReportID, 400100);
    row.iReportGroupNo = 0;
    row.cReportCNm = QStringLiteral("D090B00");
    ASSERT_TRUE(p->GetReportGroup(row, err));
    EXPECT_EQ(row.iReportGroupNo, 4);
    EXPECT_EQ(p->ReadVisitorFlag(), 0);
}

// ---------------------------------------------------------------------------
// Scenes

TEST_F(L110Test, ScenesAreSavedLoadedAndReordered)
{
    auto p = MakeProc();
    // The quotes inside the title check that it passes through saving, reading and replacing
    // unharmed, although a quote ends a text in SQL.
    const QString title = QStringLiteral("月末 'まとめ'");
    // Fills the scene to its limit of 50 rows, each with its own condition name, so that the last
    // row can be told apart after loading and the next add must be refused.
    for (int i = 1; i <= TL110Proc::kMaxRows; ++i)
        ASSERT_TRUE(p->AddSceneRow(Row(
            i, QStringLiteral("D040"), QStringLiteral("D040A00"), 400100, QStringLiteral("印刷%1").arg(i))));
    EXPECT_FALSE(p->AddSceneRow(Row(51, QStringLiteral("D040"), QStringLiteral("D040A00"), 400100)))
        << "a scene holds at most 50 reports";
    StSceneInfo scene;
    scene.cSceneTitle = title;
    scene.iCustomizeKbn = 1;
    scene.iRangeDnpy = 7;
    scene.iChgMsgShow = 1;
    QString err;
    // The true argument registers the title as new; false, used further down, replaces a scene
    // that is already stored.
    ASSERT_TRUE(p->SaveScene(scene, true, err)) << err.toStdString();

    QList<StSceneMsInfo> back;
    ASSERT_TRUE(p->ReadSceneReports(title, back, err)) << err.toStdString();
    ASSERT_EQ(back.size(), 50);
    EXPECT_EQ(back.at(49).iOrder, 50);
    EXPECT_EQ(back.at(49).cPrtJknNm, QStringLiteral("印刷50"));
    // Row left these names and the group blank, so they were filled in by the read from the report
    // and function codes.
    EXPECT_EQ(back.at(0).cReportNm, QStringLiteral("納品書(控)・請求書・納品書"));
    EXPECT_EQ(back.at(0).cSyoriName, QStringLiteral("売上伝票入力"));
    EXPECT_EQ(back.at(0).iReportGroupNo, 1);
    EXPECT_EQ(back.at(0).cReportGroupNm, QStringLiteral("売上伝票"));

    // Re-registering replaces every row; move and delete keep the order 1..n.
    p->SceneRows = { Row(1, "D040", "D040A00", 400100), Row(2, "D090", "D090B00", 900200),
        Row(3, "D070", "D070A00", 700100) };
    // Indexes count from 0 and true moves up. The first row cannot go up nor the last one down;
    // both calls return false and, as the comparison after the next move shows, leave the sequence
    // alone.
    EXPECT_FALSE(p->MoveSceneRow(0, true));
    EXPECT_FALSE(p->MoveSceneRow(2, false));
    ASSERT_TRUE(p->MoveSceneRow(2, true));
    Rows(*p, { "1:D040/D040A00", "2:D070/D070A00", "3:D090/D090B00" });
    // Deleting the first row closes the gap, so the old orders 2 and 3 become 1 and 2.
    ASSERT_TRUE(p->DeleteSceneRow(0));
    Rows(*p, { "1:D070/D070A00", "2:D090/D090B00" });
    // This scene had 50 rows stored. Two coming back shows that the old rows were removed and not
    // just overwritten by order number, which would have left 3 to 50 behind.
    ASSERT_TRUE(p->SaveScene(scene, false, err)) << err.toStdString();
    ASSERT_TRUE(p->ReadSceneReports(title, p->SceneRows, err));
    Rows(*p, { "1:D070/D070A00", "2:D090/D090B00" });

    QList<StSceneInfo> scenes;
    ASSERT_TRUE(p->ReadScenes(scenes, title, err));
    ASSERT_EQ(scenes.size(), 1);
    EXPECT_EQ(scenes.at(0).iRangeDnpy, 7);
    // The last updater is the user of the proc that saved the scene, set to 1 in MakeProc.
    EXPECT_EQ(scenes.at(0).iLstUpdU, 1);

    // A new scene without rows is its PrtScene row alone.
    p->SceneRows.clear();
    scene.cSceneTitle = QStringLiteral("空");
    ASSERT_TRUE(p->SaveScene(scene, true, err));
    ASSERT_TRUE(p->ReadScenes(scenes, QString(), err));
    EXPECT_EQ(scenes.size(), 2);
    // Registering an existing title as new fails and keeps what was stored.
    p->SceneRows = { Row(1, "D040", "D040A00", 400100) };
    scene.cSceneTitle = title;
    EXPECT_FALSE(p->SaveScene(scene, true, err));
    ASSERT_TRUE(p->ReadSceneReports(title, back, err));
    // The refused scene had one row and the stored one has two, so the count tells that the failed
    // save did not touch the rows.
    EXPECT_EQ(back.size(), 2);
}

// Each edition keeps its own scenes: deleting or re-registering a title
// leaves the other edition's scene of that title as it was.
TEST_F(L110Test, SceneOfTheOtherEditionIsLeftAlone)
{
    // Two procs work on the same company database and differ in their edition alone. They save the
    // same title with different numbers of rows, so a mix-up between the editions would show in
    // the counts.
    auto fpx = MakeProc(QStringLiteral("1"));
    auto fcr = MakeProc(QStringLiteral("4"));
    StSceneInfo scene;
    scene.cSceneTitle = QStringLiteral("毎日");
    scene.iCustomizeKbn = 1;
    QString err;
    fpx->SceneRows = { Row(1, "D040", "D040A00", 400100), Row(2, "D090", "D090B00", 900200) };
    fcr->SceneRows = { Row(1, "D090", "D090B00", 900200) };
    ASSERT_TRUE(fpx->SaveScene(scene, true, err)) << err.toStdString();
    ASSERT_TRUE(fcr->SaveScene(scene, true, err)) << err.toStdString();

    // A single row of another report replaces the two of edition 1. Had the save reached the other
    // edition, its row would now be missing or no longer be D090B00.
    fpx->SceneRows = { Row(1, "D040", "D040B00", 400200) };
    ASSERT_TRUE(fpx->SaveScene(scene, false, err)) << err.toStdString();
    QList<StSceneMsInfo> rows;
    ASSERT_TRUE(fcr->ReadSceneReports(scene.cSceneTitle, rows, err));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).cReportCNm, QStringLiteral("D090B00"));

    ASSERT_TRUE(fpx->DeleteScene(scene.cSceneTitle, err)) << err.toStdString();
    QList<StSceneInfo> scenes;
    ASSERT_TRUE(fcr->ReadScenes(scenes, QString(), err));
    EXPECT_EQ(scenes.size(), 1);
    ASSERT_TRUE(fcr->ReadSceneReports(scene.cSceneTitle, rows, err));
    EXPECT_EQ(rows.size(), 1);
    // Read through the first proc, the list must be empty although the other edition's scene of
    // that title is still in the table.
    ASSERT_TRUE(fpx->ReadScenes(scenes, QString(), err));
    EXPECT_TRUE(scenes.isEmpty());
}

// A delete that fails halfway leaves the scene with all its rows.
TEST_F(L110Test, FailedDeleteLeavesNoOrphanRows)
{
    auto p = MakeProc();
    StSceneInfo scene;
    scene.cSceneTitle = QStringLiteral("週次");
    scene.iCustomizeKbn = 1;
    p->SceneRows = { Row(1, "D040", "D040A00", 400100), Row(2, "D090", "D090B00", 900200) };
    QString err;
    ASSERT_TRUE(p->SaveScene(scene, true, err)) << err.toStdString();
    // The scene table gone from under the delete: the second statement fails.
    ASSERT_TRUE(fdktest::ExpectSql(m_db, QStringLiteral("ALTER TABLE PrtScene RENAME TO PrtSceneAway")));
    // The report rows go first and the scene row second. The second statement has no table to work
    // on, so the delete must fail and the removal of the two report rows must be undone with it.
    EXPECT_FALSE(p->DeleteScene(scene.cSceneTitle, err));
    // The table gets its name back before the counts, since one of them reads it. The counts cover
    // whole tables and rely on this test's scene being the one stored.
    ASSERT_TRUE(fdktest::ExpectSql(m_db, QStringLiteral("ALTER TABLE PrtSceneAway RENAME TO PrtScene")));
    EXPECT_EQ(fdktest::ScalarSql(m_db, QStringLiteral("SELECT COUNT(*) FROM PrtSceneMs")).toInt(), 2);
    EXPECT_EQ(fdktest::ScalarSql(m_db, QStringLiteral("SELECT COUNT(*) FROM PrtScene")).toInt(), 1);
}

// ---------------------------------------------------------------------------
// Dates

// The scene grid has the keys and hints of every grid: Page Down and
// Shift+Up page through a long scene (the buttons follow the line reached),
// and a print condition cut by its column shows whole as its hint.
TEST_F(L110Test, TheSceneGridPagesByKeyAndHintsCutTexts)
{
    const QString title = QStringLiteral("長いシーン");
    const QString cut = QStringLiteral("月末締め得意先向けの請求書一括印刷条件");
    {
        auto p = MakeProc();
        // Thirty rows are meant to be more than the grid can show at once, so that there is
        // something to page through. The first row alone gets the long condition text, which the
        // hint check at the end uses.
        for (int i = 1; i <= 30; ++i)
            ASSERT_TRUE(p->AddSceneRow(Row(i, QStringLiteral("D040"), QStringLiteral("D040A00"), 400100,
                i == 1 ? cut : QStringLiteral("条件%1").arg(i))));
        StSceneInfo scene;
        scene.cSceneTitle = title;
        scene.iCustomizeKbn = 1;
        scene.iRangeDnpy = 1;
        QString err;
        ASSERT_TRUE(p->SaveScene(scene, true, err)) << err.toStdString();
    }
    // The dialog takes over a proc of its own, and the scene reaches it through the database. The
    // proc above was just for storing and is gone by now.
    auto proc = std::make_unique<TL110Proc>();
    proc->InstallFolder = QCoreApplication::applicationDirPath() + u'/';
    TL110DlgFrm dlg(nullptr, std::move(proc));
    ASSERT_TRUE(dlg.InitDataToScreen());
    dlg.show();
    // The grid has its real height once the window is exposed; the page size measured below
    // depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, fdktest::kPatienceMs));
    dlg.ShowScene(title);
    QTableWidget *grid = dlg.Grid();
    // Thirty reports and the line for adding one.
    ASSERT_EQ(grid->rowCount(), 31);
    QPushButton *up = nullptr;
    for (QPushButton *b : dlg.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("上へ(&T)"))
            up = b;
    }
    ASSERT_TRUE(up);
    grid->setFocus();
    // The page size is taken from the grid helper, so the test does not depend on the font or the
    // window height. It must be above 1, or a page could not be told from a single step.
    const int page = gridassist::PageLines(grid);
    ASSERT_GT(page, 1);
    QTest::keyClick(grid, Qt::Key_PageDown);
    EXPECT_EQ(grid->currentRow(), page);
    EXPECT_TRUE(up->isEnabled());
    QTest::keyClick(grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentRow(), 0);
    // The first report has nowhere to move up to, so the button is disabled again after paging
    // back to row 0.
    EXPECT_FALSE(up->isEnabled());

    // Column 4 holds the print condition. Row 0 is in view again after paging back, so its cell
    // has a valid place in the viewport. The event carries the point twice: local to find the
    // cell, global to place the hint.
    const QPoint at = grid->visualRect(grid->model()->index(0, 4)).center();
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), cut);
    // The hint is shared by the whole application and would otherwise still be up when the next
    // test runs.
    QToolTip::hideText();
}

TEST_F(L110Test, SlipDateRanges)
{
    // Dates are numbers of the form yyyymmdd. Kinds 6, 7 and 8 are the current closing month and
    // the two before it. With closing day 20, 25 May is past the closing and falls in 21 May to 20
    // June, while 10 May falls in 21 April to 20 May. A closing day that a month lacks becomes its
    // last day: with 30, the period from 31 January 2024 ends on 29 February.
    struct Case {
        int closing, today, index, from, to;
    };
    // clang-format off
    const Case cases[] = {
        { 20, 20240525, 6, 20240521, 20240620 },
        { 20, 20240510, 6, 20240421, 20240520 },
        { 20, 20240110, 7, 20231121, 20231220 },
        { 31, 20240215, 6, 20240201, 20240229 },
        { 30, 20240131, 6, 20240131, 20240229 }, // ends on the last day of the next month
        { 30, 20240215, 6, 20240131, 20240229 },
        { 20, 20241225, 6, 20241221, 20250120 },
        { 20, 20240525, 8, 20240321, 20240420 },
        {  0, 20240515, 6, 20240501, 20240531 }, // no closing day: calendar months
        { 20, 20240515, 0, 20240515, 20240515 },
        { 20, 20240515, 1, 20240514, 20240514 },
        { 20, 20240515, 3, 20240512, 20240518 }, // Wednesday: Sunday to Saturday
        { 20, 20240515, 4, 20240505, 20240511 },
        { 20, 20240515, 5, 20240428, 20240504 },
        { 20, 20240515, 10, 20240513, 20240515 },
        { 20, 20240515, 11, 20240515, 20240515 },
    };
    // clang-format on
    TL110Proc p;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("closing %1 today %2 kind %3")
                         .arg(c.closing)
                         .arg(c.today)
                         .arg(c.index)
                         .toStdString());
        // One proc serves all cases, so the closing day is set again each time. Today is passed
        // in, which keeps the results independent of the clock.
        p.SimeDay = c.closing;
        int from = 0, to = 0;
        p.GetRangeDays(c.index, c.today, from, to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

// ---------------------------------------------------------------------------
// Check and run

class L110RunTest : public L110Test
{
protected:
    void SetUp() override
    {
        L110Test::SetUp();
        // A failed ASSERT in the base just returns from the base, so the failure has to be looked
        // up here before the database is used.
        if (HasFatalFailure())
            return;
        m_main = std::make_unique<fdktest::AutoTaskMain>();
        for (const char *code : { "D040AUTO", "D060AUTO", "D070AUTO", "G070AUTO" })
            m_main->standIns.insert(QLatin1String(code),
                [this](const QString &c) { return new StandInAutoWindow(c, m_dir.path(), true, &m_seen); });
        ASSERT_TRUE(fdktest::ExpectSql(m_db,
            QStringLiteral(
                "INSERT INTO PrintJkn (cDispID, cJknNm) VALUES ('D040', '控え付き'), ('D070', 'ラベル')")));
        // The search conditions of a D040 row are looked up under D041, while its print conditions
        // are stored under D040 itself.
        ASSERT_TRUE(fdktest::ExpectSql(
            m_db, QStringLiteral("INSERT INTO KnskJkn (cDispID, cJknNm) VALUES ('D041', '今日分')")));
        ASSERT_TRUE(fdktest::ExpectSql(m_db,
            QStringLiteral("INSERT INTO UserUseSyori (iUserCd, cSyoriCd, iAuthority)"
                           " VALUES (1, 'G070', 1)")));
    }

    void TearDown() override
    {
        // The main window goes first, so it is no longer registered as the main form when the base
        // releases the managers. If SetUp stopped early the pointer is still null, which reset
        // accepts.
        m_main.reset();
        L110Test::TearDown();
    }

    // Gives "code:check:printed" for each row. Check is 0 for a row without a problem. Printed is
    // 1 when the report came out, 0 when it did not or was never started, and 2 when the window
    // ran but had nothing to print.
    QStringList Printed(const TL110Proc &p) const
    {
        QStringList out;
        for (const StSceneMsInfo &r : p.SceneRows)
            out << QStringLiteral("%1:%2:%3").arg(r.cDispID).arg(r.iCheckKbn).arg(r.bPrinted);
        return out;
    }

    std::unique_ptr<fdktest::AutoTaskMain> m_main;
    QList<SeenRequest> m_seen;
};

TEST_F(L110RunTest, CheckNamesEachProblemOnce)
{
    auto p = MakeProc();
    ASSERT_TRUE(fdktest::ExpectSql(
        m_db, QStringLiteral("DELETE FROM UserUseSyori WHERE iUserCd = 1 AND cSyoriCd = 'D060'")));
    // The first row names two stored conditions and passes. Each later row has a fault of its own;
    // the fourth has two, and the missing right must be the one reported.
    p->SceneRows = {
        Row(1, "D040", "D040A00", 400100, "控え付き", "今日分"),
        Row(2, "D040", "D040A00", 400100, "消えた条件"),
        Row(3, "D040", "D040A00", 400100, "控え付き", "消えた検索"),
        Row(4, "D060", "", 0, "消えた条件"), // no right hides the missing condition
        Row(5, "N020", "", 0), // no automatic mode
    };
    EXPECT_FALSE(p->CheckSceneRows());
    // All four faulty rows count, the missing conditions (kind 1) as well as the functions that
    // cannot run at all (kind 2).
    EXPECT_EQ(p->ErrCount, 4);
    QStringList got;
    for (const StSceneMsInfo &r : p->SceneRows)
        got << QString::number(r.iCheckKbn) + u':' + r.cCheckMsg;
    EXPECT_EQ(got,
        (QStringList { "0:", "1:" + checkMessage("L110W_NOPRINT_JOKEN"),
            "1:" + checkMessage("L110W_NOSERCH_JOKEN"), "2:" + checkMessage("L110E_USE_KENGEN"),
            "2:" + checkMessage("L110E_NO_AUTOTASK") }));
    QString err;
    // With true as the second argument, rows with problems stop the call before it prints and it
    // returns 0. Once the faulty rows are cut off, the same call returns 3, so it judges the rows
    // as they stand and not by the earlier check.
    EXPECT_EQ(p->ExecutePrint(nullptr, true, err), 0);
    p->SceneRows.resize(1);
    EXPECT_EQ(p->ExecutePrint(nullptr, true, err), 3);
}

// Every row that can print prints, whatever the check found on an earlier
// row (the deposit window's automatic mode runs for real); a row in error is
// never started. Each request carries only its own row's report.
TEST_F(L110RunTest, RunPrintsEveryRowItCanAndSaysWhichDid)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto p = MakeProc();
    ASSERT_TRUE(fdktest::ExpectSql(
        m_db, QStringLiteral("DELETE FROM UserUseSyori WHERE iUserCd = 1 AND cSyoriCd = 'D060'")));
    p->SceneRows = {
        Row(1, "D040", "D040A00", 400100, "控え付き", "今日分"),
        Row(2, "D090", "D090B00", 900200), // the real deposit window
        Row(3, "D060", "D060A00", 600100), // no right: never started
        Row(4, "D070", "D070A00", 700100), // no print condition: no report fields
        Row(5, "G070", "", 0),
    };
    p->SceneRows[1].cPrtJknNm = QString();
    p->OutKind = 3;
    // A fixed today makes the first day passed to the month-based function predictable.
    p->Today = [] { return 20240525; };
    EXPECT_FALSE(p->CheckSceneRows());
    QString err;
    // The check failed because of the D060 row, but with false the run goes ahead and passes over
    // that row alone. The deposit row with nothing to print does not end the run either.
    EXPECT_EQ(p->ExecutePrint(nullptr, false, err), 3);
    // The deposit window finds no deposit of the range: it writes no file and its row says so.
    EXPECT_EQ(Printed(*p), (QStringList { "D040:0:1", "D090:0:2", "D060:2:0", "D070:0:1", "G070:0:1" }));
    // Three rows are marked 1. The deposit row, marked 2, does not count as printed.
    EXPECT_EQ(p->PrintedCount(), 3);
    EXPECT_EQ(m_main->asked, (QStringList { "D040AUTO", "D090AUTO", "D070AUTO", "G070AUTO" }));

    // Four windows were opened but the real deposit window records nothing, so index 1 is D070 and
    // index 2 is G070.
    ASSERT_EQ(m_seen.size(), 3);
    const StAUTOTASKINFO &d040 = m_seen.at(0).task;
    EXPECT_EQ(d040.SearchJknName, QStringLiteral("今日分"));
    EXPECT_EQ(d040.PrintJknName, QStringLiteral("控え付き"));
    EXPECT_EQ(d040.ReportClassCode, QStringLiteral("D040A00"));
    EXPECT_EQ(d040.ReportNo, 400100);
    EXPECT_EQ(d040.OutputKind, 3);
    const StAUTOTASKINFO &d070 = m_seen.at(1).task;
    EXPECT_EQ(d070.ReportClassCode, QString()) << "nothing of the previous request carries over";
    EXPECT_EQ(d070.ReportNo, 0);
    EXPECT_EQ(d070.PrintJknName, QString());
    // A month-based function gets the first day of today's closing month (closing day 20).
    const StAUTOTASKINFO &g070 = m_seen.at(2).task;
    // With closing day 20, 25 May 2024 belongs to the period that ends on 20 June, so the month is
    // June and its first day is 20240601.
    EXPECT_EQ(g070.FirstDay, 20240601);
    EXPECT_EQ(g070.LastDay, 0);

    for (const auto &[file, text] : { std::pair { "D040AUTO1.pdf", "D040AUTO report D040A00" },
             std::pair { "D070AUTO2.pdf", "D070AUTO report" },
             std::pair { "G070AUTO3.pdf", "G070AUTO report" } }) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(pdfText(path(QLatin1String(file))).contains(QLatin1String(text)));
    }
}

TEST_F(L110RunTest, MonthFunctionsTakeTheClosingMonthOfTheRange)
{
    // The month is taken from the start date, or from the end date when the start is 0, or from
    // today when both are 0. With closing day 20, 25 December 2024 is past the closing and gives
    // 20250101, while an end date of 10 May is before it and gives 20240501.
    struct Case {
        int closing, from, to, first;
    };
    // clang-format off
    const Case cases[] = {
        { 20, 20240525, 0, 20240601 },
        { 31, 20240525, 0, 20240501 },
        { 20, 20241225, 20241231, 20250101 },
        { 20, 0, 20240510, 20240501 },
        { 20, 0, 0, 20240601 }, // today 2024-05-25
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from + c.to + c.closing);
        auto p = MakeProc();
        // The list belongs to the fixture and would still hold the requests of the cases before,
        // while the checks below expect exactly one.
        m_seen.clear();
        p->SimeDay = c.closing;
        p->DateFrom = c.from;
        p->DateTo = c.to;
        p->OutKind = 3;
        p->Today = [] { return 20240525; };
        p->SceneRows = { Row(1, "G070", "", 0) };
        ASSERT_TRUE(p->CheckSceneRows());
        QString err;
        EXPECT_EQ(p->ExecutePrint(nullptr, false, err), 3);
        ASSERT_EQ(m_seen.size(), 1);
        EXPECT_EQ(m_seen.at(0).task.FirstDay, c.first);
    }
}

// Cancel during a report stops the run after it; paper on special forms is
// announced before the run reaches it when printing.
TEST_F(L110RunTest, CancelStopsAfterTheCurrentReport)
{
    auto p = MakeProc();
    // The cancel is requested while the first window is being made, which is in the middle of the
    // first report. The lambda refers to the local p, which outlives the run below.
    m_main->standIns.insert(QStringLiteral("D040AUTO"), [this, &p](const QString &c) {
        p->RequestCancel();
        return new StandInAutoWindow(c, m_dir.path(), true, &m_seen);
    });
    p->SceneRows = { Row(1, "D040", "D040A00", 400100), Row(2, "D070", "D070A00", 700100) };
    p->SceneRows[0].iSupplyKbn = 1;
    p->SceneRows[0].cReportNm = QStringLiteral("専用伝票");
    p->OutKind = 2;
    // The one scripted answer, 1, accepts the paper message, so the first report goes ahead.
    TScriptedResponder answers({ 1 });
    ASSERT_TRUE(p->CheckSceneRows());
    QString err;
    // A cancelled run returns 3 like a complete one; the marks on the rows tell how far it came.
    EXPECT_EQ(p->ExecutePrint(nullptr, false, err), 3);
    EXPECT_EQ(Printed(*p), (QStringList { "D040:0:1", "D070:0:0" }));
    EXPECT_EQ(answers.Codes(), (QStringList { "L110N_CONFIRM_SETPAPER" }));
}

// A report that does not come out ends the run at its row: the reports after
// it are never started, their paper is never asked for, and the operator is
// told which row it was.
TEST_F(L110RunTest, RunEndsAtTheRowThatDidNotPrint)
{
    auto p = MakeProc();
    // This window closes without reporting any output, and the run takes that as a report that did
    // not come out.
    m_main->standIns.insert(QStringLiteral("D070AUTO"),
        [this](const QString &c) { return new StandInAutoWindow(c, m_dir.path(), false, &m_seen); });
    p->SceneRows = { Row(1, "D040", "D040A00", 400100), Row(2, "D070", "D070A00", 700100, "ラベル"),
        Row(3, "G070", "", 0) };
    p->SceneRows[1].cReportNm = QStringLiteral("宛名ラベル");
    p->SceneRows[2].iSupplyKbn = 1; // special paper: asked for before its report
    p->SceneRows[2].cReportNm = QStringLiteral("専用請求書");
    p->OutKind = 2;
    p->ChgMsgShow = 1;
    TScriptedResponder answers;
    ASSERT_TRUE(p->CheckSceneRows());
    QString err;
    EXPECT_EQ(p->ExecutePrint(nullptr, false, err), 3);
    // D070 and G070 carry the same mark, although one was started and the other was not. The list
    // of windows asked for, checked next, tells them apart.
    EXPECT_EQ(Printed(*p), (QStringList { "D040:0:1", "D070:0:0", "G070:0:0" }));
    EXPECT_EQ(m_main->asked, (QStringList { "D040AUTO", "D070AUTO" }));
    ASSERT_EQ(answers.Codes(), (QStringList { "L110E_NOT_PRINTED" }));
    // The row number is counted from 1 as the operator sees it, followed by the report name.
    EXPECT_EQ(answers.Shown().at(0).params, (QStringList { "2", "宛名ラベル" }));
    EXPECT_EQ(p->PrintedCount(), 1);
}

// Acts on the first shown top-level widget of the type as soon as it is
// there (a dialog that a window opens modally inside a call).
template <class Dialog> void actOnDialog(std::function<void(Dialog *)> act)
{
    // Must be called before the action that opens the dialog, because that action does not return
    // until the dialog closes; the timer fires inside the dialog's own event loop. The timer has
    // no owner and frees itself after acting, so it goes on polling if no such dialog appears.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<Dialog *>(w);
            if (!d || !d->isVisible())
                continue;
            // Stopped before acting, since the action may run events and would otherwise be
            // started a second time. The timer is deleted later because this code runs from its
            // own signal.
            timer->stop();
            timer->deleteLater();
            QApplication::setActiveWindow(d);
            act(d);
            // The action may have closed and destroyed widgets that are still in the list, so the
            // loop must not go on.
            return;
        }
    });
    timer->start();
}

// The operator saves a print condition under the name in the function's
// own print dialog (its condition screen: nothing prints).
void saveConditionIn(TSlipPrintDlg *d, const QString &name)
{
    // The name box may be an editable combo box or a plain line edit, and both are handled below.
    // If it is missing, the ASSERT leaves this helper, but the dialog stays open.
    QWidget *box = d->Ctrl(1, 70053, 1);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // Typed through the input method: committed whole.
    if (auto *c = qobject_cast<QComboBox *>(box); c && c->lineEdit()) {
        c->lineEdit()->clear();
        c->lineEdit()->insert(name);
    } else if (auto *e = qobject_cast<QLineEdit *>(box)) {
        e->clear();
        e->insert(name);
    }
    QTest::keyClick(box, Qt::Key_F3);
}

// A scene built by keys: each row's conditions chosen on the function's own
// condition screens (the sales slip window's search and print dialogs, the
// label window's print dialog), registered, and written as PDF; the result
// dialog lists each report as printed.
TEST_F(L110RunTest, SceneBuiltByKeysOnTheFunctionsConditionScreens)
{
    TScriptedResponder answers;
    QString err;
    ya10::Conditions today;
    ASSERT_TRUE(ya10::saveNamed(QStringLiteral("D040"), QStringLiteral("本日分"), today, &err))
        << err.toStdString();
    // Condition screens open the real windows; the run goes to the stand-ins.
    for (const char *code : { "D040AUTO", "D060AUTO", "D070AUTO" }) {
        m_main->standIns.insert(QLatin1String(code), [this](const QString &c) -> QWidget * {
            if (TAutoTaskforFdk::Inst()->Info().OutputKind == 1) {
                QString caption, autoCode = c;
                return StartFunctionDailyMenuD(autoCode, caption);
            }
            return new StandInAutoWindow(c, m_dir.path(), true, &m_seen);
        });
    }
    auto proc = std::make_unique<TL110Proc>();
    proc->InstallFolder = QCoreApplication::applicationDirPath() + u'/';
    TL110DlgFrm dlg(nullptr, std::move(proc));
    ASSERT_TRUE(dlg.InitDataToScreen());
    QStringList titles, result;
    // The number of Down presses that choose the group. The runner below holds it by reference, so
    // changing it between two F2 presses steers the next pair of dialogs.
    int downs = 1; // the first group: sales slips
    // Stands in for running a dialog modally: it shows the dialog, presses its keys at once and
    // returns the result. The first condition dialog, the second one and the result dialog all
    // pass through here and are told apart by their type.
    dlg.ModalRunner = [&](QDialog *d) {
        d->show();
        titles << d->windowTitle();
        if (auto *one = qobject_cast<TL111DlgFrm *>(d)) {
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(one->GroupBox(), Qt::Key_Down);
            QTest::keyClick(one, Qt::Key_F6);
        } else if (auto *two = qobject_cast<TL112DlgFrm *>(d)) {
            QTest::keyClick(two, Qt::Key_F12); // nothing chosen yet: refused
            // The button is disabled for a function that keeps no saved searches, as with the
            // labels, and the row's search condition then stays empty.
            if (two->SearchButton()->isEnabled()) {
                actOnDialog<TYA10DlgFrm>([](TYA10DlgFrm *s) {
                    // If no box offers the condition, the closing key still goes to the dialog
                    // itself, so the click that opened it can return.
                    QWidget *focus = s;
                    for (QComboBox *c : s->findChildren<QComboBox *>()) {
                        const int at = c->findText(QStringLiteral("本日分"));
                        if (at < 0)
                            continue;
                        c->setFocus();
                        c->setCurrentIndex(at);
                        // Setting the index from code does not emit this signal, so it is sent by
                        // hand for whatever the dialog does on a choice.
                        Q_EMIT c->activated(at); // as a choice from the list
                        focus = c;
                    }
                    QTest::keyClick(focus, Qt::Key_F12);
                });
                QTest::mouseClick(two->SearchButton(), Qt::LeftButton);
            }
            const QString name = downs == 1 ? QStringLiteral("控え付き2")
                : downs == 2                ? QStringLiteral("一括2")
                                            : QStringLiteral("荷札2");
            // Set up before the click on the print button, which holds the test until the print
            // dialog has closed. The next F12 is then accepted, as a print condition is chosen.
            actOnDialog<TSlipPrintDlg>([name](TSlipPrintDlg *p) { saveConditionIn(p, name); });
            QTest::mouseClick(two->PrintButton(), Qt::LeftButton);
            QTest::keyClick(two, Qt::Key_F12);
        } else if (auto *done = qobject_cast<TL114DlgFrm *>(d)) {
            for (int r = 0; r < done->Grid()->rowCount(); ++r)
                result << done->Grid()->item(r, 4)->text();
            QTest::keyClick(done, Qt::Key_F12);
        }
        return d->result();
    };
    QTest::keyClick(&dlg, Qt::Key_F2);
    downs = 2; // the second: the batch issue
    QTest::keyClick(&dlg, Qt::Key_F2);
    downs = 3; // the third: labels
    QTest::keyClick(&dlg, Qt::Key_F2);
    const QString one = QStringLiteral("まとめて印刷-印刷条件設定（１／２）");
    const QString two = QStringLiteral("まとめて印刷-印刷条件設定（２／２）");
    EXPECT_EQ(titles, (QStringList { one, two, one, two, one, two }));
    // One refusal for each of the three rows, from the F12 pressed before a print condition was
    // chosen; the later F12 adds no message.
    EXPECT_EQ(answers.Codes(), QStringList(3, QStringLiteral("L110E_NOSELECT_PRTJOKEN")));
    TL110Proc *p = dlg.Proc();
    ASSERT_EQ(p->SceneRows.size(), 3);
    const StSceneMsInfo &sales = p->SceneRows.at(0);
    EXPECT_EQ(sales.cDispID, QStringLiteral("D040"));
    EXPECT_EQ(sales.cSchJknNm, QStringLiteral("本日分"));
    EXPECT_EQ(sales.cPrtJknNm, QStringLiteral("控え付き2"));
    EXPECT_EQ(sales.cReportCNm, QStringLiteral("D040A00"))
        << "the group's first report, as the dialog opened on it";
    EXPECT_EQ(sales.iReportID, 400100);
    EXPECT_EQ(sales.iReportGroupNo, 1);
    const StSceneMsInfo &issue = p->SceneRows.at(1);
    EXPECT_EQ(issue.cDispID, QStringLiteral("D060"));
    EXPECT_EQ(issue.cPrtJknNm, QStringLiteral("一括2")) << "the print dialog opens without slips";
    // The batch issue prints the sales slip's forms; its row stays in the group chosen.
    EXPECT_EQ(issue.iReportGroupNo, 2);
    EXPECT_EQ(issue.cReportGroupNm, QStringLiteral("納品書・請求書"));
    const StSceneMsInfo &labels = p->SceneRows.at(2);
    EXPECT_EQ(labels.cDispID, QStringLiteral("D070"));
    EXPECT_EQ(labels.cSchJknNm, QString()) << "the label window keeps no saved searches";
    EXPECT_EQ(labels.cPrtJknNm, QStringLiteral("荷札2"));
    EXPECT_EQ(labels.iOrder, 3);
    EXPECT_EQ(dlg.Grid()->rowCount(), 4) << "three rows and the line to add one";
    EXPECT_EQ(dlg.Grid()->currentRow(), 2) << "the row added is the current line";
    EXPECT_TRUE(m_seen.isEmpty()) << "a condition screen prints nothing";

    dlg.SceneBox()->lineEdit()->clear();
    dlg.SceneBox()->lineEdit()->insert(QStringLiteral("朝の出力")); // as the input method commits it
    ASSERT_TRUE(dlg.Register());
    QList<StSceneMsInfo> stored;
    // Read back from the database, so the comparisons cover what was stored and not the rows the
    // dialog still holds.
    ASSERT_TRUE(p->ReadSceneReports(QStringLiteral("朝の出力"), stored, err));
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(0).cSchJknNm, QStringLiteral("本日分"));
    EXPECT_EQ(stored.at(2).cPrtJknNm, QStringLiteral("荷札2"));
    QStringList groups;
    for (const StSceneMsInfo &r : stored)
        groups << QString::number(r.iReportGroupNo) + r.cReportGroupNm;
    EXPECT_EQ(groups, (QStringList { "1売上伝票", "2納品書・請求書", "3荷札・宛名ラベル" }));

    // The condition screens opened through the same main window and are in this list too, so it is
    // emptied before the run. The list of seen requests needs no clearing, as it was just found
    // empty.
    m_main->asked.clear();
    QTest::keyClick(&dlg, Qt::Key_F8);
    EXPECT_EQ(result, (QStringList { "○", "○", "○" }));
    EXPECT_EQ(m_main->asked, (QStringList { "D040AUTO", "D060AUTO", "D070AUTO" }));
    ASSERT_EQ(m_seen.size(), 3);
    EXPECT_EQ(m_seen.at(0).task.OutputKind, 3);
    EXPECT_EQ(m_seen.at(0).task.SearchJknName, QStringLiteral("本日分"));
    EXPECT_EQ(m_seen.at(0).task.PrintJknName, QStringLiteral("控え付き2"));
    EXPECT_EQ(m_seen.at(2).task.PrintJknName, QStringLiteral("荷札2"));
    EXPECT_EQ(dlg.result(), 1) << "the end of a run ends batch printing";
}

} // namespace
