// Print jobs: pages asked for one at a time from the event loop, the end
// events, PDF output, its split and password, print to a file, refusals; and
// the print manager's standard items from a slip reader.
#include "tests/platform/print/PrintTestSupport.h"

#include "platform/managers/TNameMgr.h"
#include "platform/print/PdfPost.h"
#include "platform/print/PrtTypes.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtSlipReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace
{

// The number of the form T900A00, as the form tests read it from the test forms.
constexpr long kFormNo = 900100;

// Holds one connected helper with a form made, and a pipe whose handlers record what a job does:
// the pages asked for, fields left over from the page before, and the two kinds of end event. A
// test sets the output, starts a job and lets it run, either through the event loop or with
// RunPendingJob().
class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        printtest::UseTestForms();
        ASSERT_TRUE(dir.isValid());
        // The name manager is shared by the whole process. It is released here and again in
        // TearDown so that name 35 does not go on pointing to the temporary folder of another
        // test.
        TNameMgr::Release();
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, dir.path() + QLatin1Char('/')));
        helper = std::make_unique<TPrtHelper>();
        pipe.OnRequestNextData = [this](TPipe *, long page) {
            asked << page;
            // Every page starts without the fields of the one before.
            leftOver += int(helper->PageFields().size());
            // The same id for each page, with the page number in the text.
            helper->SetFieldData(prtfield::Id(1, 1, 0, 1, 100), QStringLiteral("頁 %1").arg(page));
        };
        pipe.OnEndOfPrint = [this](TPipe *) { ++printEnds; };
        pipe.OnEndOfPreview = [this](TPipe *) { ++previewEnds; };
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // connected helper with a form.
        ASSERT_EQ(helper->ConnectPrtBase(&pipe, 0), 1);
        ASSERT_EQ(helper->MakeFormFile(kFormNo), 1) << helper->LastError().toStdString();
    }
    void TearDown() override
    {
        // The helper is connected to the pipe and goes first, while the pipe still exists. Left to
        // the members' own destruction, the pipe, declared after it, would go before it.
        helper.reset();
        TNameMgr::Release();
        // Later tests in the same process may want the program's own forms, so the variable must
        // not stay set.
        qunsetenv("FDK_FORMS_DIR");
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    std::unique_ptr<TPrtHelper> helper;
    TPipe pipe;
    // The page numbers in the order they were asked for, so that a repeated or skipped page shows.
    QList<long> asked;
    // These are counts and not flags, so that an end event raised twice is noticed.
    int leftOver = 0;
    int printEnds = 0;
    int previewEnds = 0;
};

TEST_F(PrintJobTest, PagesAreAskedForInTurnFromTheEventLoopThenTheJobEndsOnce)
{
    helper->SetFileNamePDF(file("job.pdf"));
    ASSERT_EQ(helper->StartExpPDF(3), 1) << helper->LastError().toStdString();
    // Nothing runs inside the start call.
    EXPECT_TRUE(asked.isEmpty());
    // The refused start must leave the waiting job as it was: the pages below are asked for once,
    // and one end event comes.
    EXPECT_EQ(helper->StartExpPDF(3), 0) << "a second job while one is pending";
    // The start call just queues the job. This single pass of the event loop runs it through to
    // its end.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, (QList<long> { 1, 2, 3 }));
    EXPECT_EQ(leftOver, 0);
    EXPECT_EQ(printEnds, 1);
    // A PDF run reports its end as a print, not as a preview.
    EXPECT_EQ(previewEnds, 0);
    EXPECT_EQ(helper->GetExpResultForLogOut(), 1);
    EXPECT_EQ(helper->WrittenFiles(), QStringList { file("job.pdf") });
    EXPECT_EQ(pdfpost::PageCount(file("job.pdf")), 3);
    // The event loop has already taken the job, so there is none left to run by hand.
    EXPECT_FALSE(helper->RunPendingJob()) << "nothing left to run";
    QCoreApplication::processEvents();
    EXPECT_EQ(printEnds, 1);
}

TEST_F(PrintJobTest, PdfSplitIntoFilesWithAPassword)
{
    helper->SetSplitPdf(1);
    // The page ranges count from 1 and include both ends: 1 to 2 makes a file of two pages, and 3
    // to 3 a file of one.
    helper->SetListDataSplitPdf(file("a.pdf"), 1, 2);
    helper->SetListDataSplitPdf(file("b.pdf"), 3, 3);
    helper->SetPassWord(QStringLiteral("himitsu"));
    ASSERT_EQ(helper->StartExpPDF(3), 1) << helper->LastError().toStdString();
    // Runs the queued job at once, without the event loop.
    ASSERT_TRUE(helper->RunPendingJob());
    EXPECT_EQ(helper->WrittenFiles(), (QStringList { file("a.pdf"), file("b.pdf") }));
    // PageCount answers 0 for a file it cannot open, so this 0 means locked and not empty.
    EXPECT_EQ(pdfpost::PageCount(file("a.pdf")), 0) << "readable without the password";
    EXPECT_EQ(pdfpost::PageCount(file("a.pdf"), QStringLiteral("himitsu")), 2);
    EXPECT_EQ(pdfpost::PageCount(file("b.pdf"), QStringLiteral("himitsu")), 1);
    // The error text can end up in front of a user or in a log, so the password must not be part
    // of it.
    EXPECT_FALSE(helper->LastError().contains(QStringLiteral("himitsu")));
    EXPECT_EQ(printEnds, 1);
}

TEST_F(PrintJobTest, ASplitPastTheLastPageWritesNothingAndStillEnds)
{
    helper->SetSplitPdf(1);
    helper->SetListDataSplitPdf(file("a.pdf"), 1, 1);
    // The run has two pages, so page 3 of this range does not exist.
    helper->SetListDataSplitPdf(file("b.pdf"), 2, 3);
    ASSERT_EQ(helper->StartExpPDF(2), 1);
    // True says that a job was run, not that it succeeded. The result is read from
    // GetExpResultForLogOut(), which is 0 here.
    ASSERT_TRUE(helper->RunPendingJob());
    EXPECT_EQ(printEnds, 1);
    EXPECT_EQ(helper->GetExpResultForLogOut(), 0);
    EXPECT_FALSE(helper->LastError().isEmpty());
    EXPECT_TRUE(helper->WrittenFiles().isEmpty());
    // The range of a.pdf would have fitted, but one range that cannot be met means that none of
    // the files is written.
    EXPECT_FALSE(QFile::exists(file("a.pdf")));
    EXPECT_FALSE(QFile::exists(file("b.pdf")));
}

TEST_F(PrintJobTest, PrintToTheFormsFileAndPreviewEndsWhenItsWindowCloses)
{
    // Gives the form a file in place of a printer. CanPrint then accepts it, and the printer
    // reported for it is the print-to-file name.
    helper->SetPrintFileForForm(kFormNo, file("printed.pdf"));
    EXPECT_TRUE(helper->CanPrint(kFormNo));
    EXPECT_EQ(helper->PrinterForForm(kFormNo), QString::fromUtf8(TPrtHelper::kPrintToFile));
    ASSERT_EQ(helper->StartPrint(2), 1) << helper->LastError().toStdString();
    ASSERT_TRUE(helper->RunPendingJob());
    EXPECT_EQ(helper->GetPrintResultForLogOut(), 1);
    EXPECT_EQ(pdfpost::PageCount(file("printed.pdf")), 2);
    EXPECT_EQ(printEnds, 1);

    // Forgets the pages of the print run, so that the next check sees just those of the preview.
    asked.clear();
    // Two pages are announced, but a preview fetches a page when it has to show it, so page 2 is
    // not asked for.
    ASSERT_EQ(helper->StartPreview(2, 1), 1);
    ASSERT_TRUE(helper->RunPendingJob());
    EXPECT_EQ(asked, (QList<long> { 1 })) << "the preview asks for the page it shows";
    QWidget *preview = helper->PreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(previewEnds, 0) << "the preview is still open";
    preview->close();
    // Deferred deletions wait for a running event loop, which a test does not have, so they are
    // delivered by name. The preview pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(previewEnds, 1);
    // Still the one from the print run: closing the preview does not count as the end of a print.
    EXPECT_EQ(printEnds, 1);
}

TEST_F(PrintJobTest, JobsThatCannotRunAreRefusedWithAReason)
{
    struct Case {
        const char *name;
        // Makes the call that has to be refused and returns its result, where 0 means refused.
        std::function<int(TPrtHelper &)> start;
    };
    const Case cases[] = {
        { "no pages", [](TPrtHelper &h) { return h.StartExpPDF(0); } },
        { "PDF without a file name", [](TPrtHelper &h) { return h.StartExpPDF(1); } },
        { "not connected",
            [](TPrtHelper &h) {
                // The loop connects the helper before calling this, so the connection has to be
                // taken away again first.
                h.DisconnectPrtBase();
                return h.StartPreview(1, 1);
            } },
        { "no such form", [](TPrtHelper &h) { return h.MakeFormFile(999999); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new helper for each row: it has no file name, no pending job and no error text left
        // from the row before.
        TPrtHelper h;
        ASSERT_EQ(h.ConnectPrtBase(&pipe, 0), 1);
        ASSERT_EQ(h.MakeFormFile(kFormNo), 1);
        EXPECT_EQ(c.start(h), 0);
        EXPECT_FALSE(h.LastError().isEmpty());
        // A refused start must not leave a job waiting.
        EXPECT_FALSE(h.RunPendingJob());
    }
    // Gives the event loop its turn before the check that no page was asked for and no end was
    // reported.
    QCoreApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(printEnds, 0);
}

// Every file under the folder (hidden ones too), by its path below it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files are not listed by default, and an unfinished output file could well be one. The
    // search also goes down into subfolders.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order. The result is compared with fixed lists, so it is sorted.
    files.sort();
    return files;
}

// The files under the folder that a reader opens as a PDF without a password.
QStringList plainPdfsUnder(const QString &folder)
{
    QStringList plain;
    for (const QString &name : filesUnder(folder)) {
        QFile f(QDir(folder).filePath(name));
        // A file may be unreadable or gone since it was listed; it is then passed over.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        // A PDF file starts with "%PDF", and an encrypted one names its encryption dictionary
        // under /Encrypt in a part that is itself not encrypted. A file with the first and without
        // the second opens without a password.
        if (bytes.startsWith("%PDF") && !bytes.contains("/Encrypt"))
            plain << name;
    }
    return plain;
}

// The temporary folder of the process set to a folder of the test's own while it lives.
class OwnTempFolder
{
public:
    explicit OwnTempFolder(const QString &folder)
        : m_old(qgetenv("TMPDIR"))
    {
        // On Unix, Qt and many libraries take the temporary folder from TMPDIR. The old value was
        // saved in the initialiser, before this line replaces it.
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~OwnTempFolder() { qputenv("TMPDIR", m_old); }

private:
    QByteArray m_old;
};

// A run that fails (stopped while drawing, or refused after it) leaves
// nothing in the temporary folder or beside its target; while a run that
// gets a password draws, no file of it is reachable, and none unencrypted
// at any time.
TEST_F(PrintJobTest, ARunLeavesNoUnfinishedOrUnencryptedFile)
{
    struct Case {
        const char *name;
        const char *password;
        bool split; // into a.pdf (page 1) and b.pdf (pages 2 to `splitLast`)
        long splitLast;
        bool abortAtPage2;
        // The files expected after the run, in sorted order because filesUnder sorts. An empty
        // list also means that the job has to report failure.
        QStringList written;
    };
    // The three good rows and the two failing ones go through the same checks. In the last row
    // b.pdf should run to page 4 of a run of three, so a.pdf must not appear either.
    const Case cases[] = {
        { "a plain PDF", "", false, 0, false, { "out.pdf" } },
        { "a PDF with a password", "himitsu", false, 0, false, { "out.pdf" } },
        { "split with a password", "himitsu", true, 3, false, { "a.pdf", "b.pdf" } },
        { "stopped while drawing", "himitsu", false, 0, true, {} },
        { "a split past the last page", "himitsu", true, 4, false, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp, out;
        ASSERT_TRUE(temp.isValid() && out.isValid());
        // Set after both folders were made, so neither of them lies inside the folder being
        // watched. It is destroyed before them, so TMPDIR is restored while they still exist.
        const OwnTempFolder own(temp.path());
        const QString password = QString::fromLatin1(c.password);
        TPrtHelper h;
        TPipe p;
        QStringList reachable, plain;
        p.OnRequestNextData = [&](TPipe *, long page) {
            h.SetFieldData(prtfield::Id(1, 1, 0, 1, 100), QStringLiteral("頁 %1").arg(page));
            // At page 2 of 3 the run is under way, with one page drawn and another still to come.
            if (page != 2)
                return;
            // Both folders are looked at from inside the page request, while the job is held up by
            // it, and before the abort, which might already clean up.
            reachable = filesUnder(temp.path()) + filesUnder(out.path());
            plain = plainPdfsUnder(temp.path()) + plainPdfsUnder(out.path());
            if (c.abortAtPage2)
                h.AbortJob(QStringLiteral("stopped"));
        };
        ASSERT_EQ(h.ConnectPrtBase(&p, 0), 1);
        ASSERT_EQ(h.MakeFormFile(kFormNo), 1) << h.LastError().toStdString();
        if (c.split) {
            h.SetSplitPdf(1);
            h.SetListDataSplitPdf(out.filePath(QStringLiteral("a.pdf")), 1, 1);
            h.SetListDataSplitPdf(out.filePath(QStringLiteral("b.pdf")), 2, c.splitLast);
        } else {
            h.SetFileNamePDF(out.filePath(QStringLiteral("out.pdf")));
        }
        // The plain row passes an empty password here, and its file has to open with an empty one
        // below.
        h.SetPassWord(password);
        ASSERT_EQ(h.StartExpPDF(3), 1) << h.LastError().toStdString();
        // True for the stopped and the refused run as well, because a job did run.
        ASSERT_TRUE(h.RunPendingJob());
        EXPECT_EQ(reachable, QStringList()) << "while drawing";
        EXPECT_EQ(plain, QStringList()) << "while drawing";
        // Has to hold for the good runs too: whatever they needed on the way is gone from the
        // temporary folder.
        EXPECT_EQ(filesUnder(temp.path()), QStringList()) << "after the run";
        EXPECT_EQ(filesUnder(out.path()), c.written) << h.LastError().toStdString();
        // The result has to agree with what is on disk: 1 when files were written, 0 when none
        // were.
        EXPECT_EQ(h.GetExpResultForLogOut(), c.written.isEmpty() ? 0 : 1);
        if (!password.isEmpty()) {
            EXPECT_EQ(plainPdfsUnder(out.path()), QStringList());
        }
        // The finished files must open with the row's password, so an encrypted but unusable file
        // does not pass.
        for (const QString &name : c.written)
            EXPECT_GT(pdfpost::PageCount(out.filePath(name), password), 0) << name.toStdString();
    }
}

// The kill test's child: a long PDF run with a password into the folders its
// parent gives (FDK_PRT_*); it reports each page it draws.
TEST(PrintKillChild, DISABLED_Run)
{
    // The DISABLED_ prefix keeps this out of a normal run. ARunKilledWhileDrawingLeavesNothing
    // starts it in a process of its own and sets the variables it reads.
    printtest::UseTestForms();
    TNameMgr::Release();
    ASSERT_TRUE(TNameMgr::Instance()->SetName(35, qEnvironmentVariable("FDK_PRT_NAMES") + QLatin1Char('/')));
    TPrtHelper h;
    TPipe p;
    p.OnRequestNextData = [&](TPipe *, long page) {
        h.SetFieldData(prtfield::Id(1, 1, 0, 1, 100), QStringLiteral("頁 %1").arg(page));
        std::printf("PAGE\n");
        // Output to a pipe is buffered in blocks, so without the flush the parent would wait long
        // after the first page was drawn.
        std::fflush(stdout);
    };
    ASSERT_EQ(h.ConnectPrtBase(&p, 0), 1);
    ASSERT_EQ(h.MakeFormFile(kFormNo), 1) << h.LastError().toStdString();
    h.SetFileNamePDF(qEnvironmentVariable("FDK_PRT_DEST"));
    h.SetPassWord(QStringLiteral("himitsu"));
    // Far more pages than can be drawn before the parent kills the process, so that the kill falls
    // in the middle of the run.
    ASSERT_EQ(h.StartExpPDF(1000000), 1);
    (void)h.RunPendingJob();
}

// A run killed while it draws leaves nothing in the temporary folder nor
// beside its target, with nothing to clean at the next start.
TEST_F(PrintJobTest, ARunKilledWhileDrawingLeavesNothing)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    // Puts the seed into the failure message, so that the delays of a failed run can be repeated.
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    // Three rounds, so that the kill falls on different moments of the drawing.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir temp, out;
        ASSERT_TRUE(temp.isValid() && out.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets its own empty temporary folder, so whatever is found there afterwards
        // came from it.
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        env.insert(QStringLiteral("FDK_PRT_NAMES"), dir.path());
        env.insert(QStringLiteral("FDK_PRT_DEST"), out.filePath(QStringLiteral("out.pdf")));
        child.setProcessEnvironment(env);
        // Error output goes straight through to the console, while standard output stays with the
        // parent, which reads the page marks from it.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same test program again. The filter selects the child test, and the first
        // option is needed because that test is disabled.
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=PrintKillChild.*"),
                QStringLiteral("--gtest_brief=1") });
        ASSERT_TRUE(child.waitForStarted(-1));
        // Into the pages, then a moment later.
        QByteArray said;
        // What is read is added up, as a mark may arrive in two pieces. waitForReadyRead has no
        // time limit, but it returns false when the child ends, so a child that fails early ends
        // the loop and the next check reports it.
        while (!said.contains("PAGE") && child.waitForReadyRead(-1))
            said += child.readAllStandardOutput();
        ASSERT_TRUE(said.contains("PAGE"));
        // From 0 to 99 milliseconds, as the upper bound is not included.
        QThread::msleep(random.bounded(0, 100));
        // On Unix this is SIGKILL, so the child gets no chance to clean up after itself.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(-1));
        EXPECT_EQ(filesUnder(temp.path()), QStringList());
        EXPECT_EQ(filesUnder(out.path()), QStringList());
    }
}

// A slip kind of its own: the print manager knows only the reader.
class FakeSlips : public TPrtSlipReader
{
public:
    bool ReadSlip(long key, Row &header, QString &) override
    {
        ++slipReads;
        // Key 7 is the one slip with a header. For another key the row is empty and the call still
        // succeeds, as a missing slip is not a failed read.
        header = key == 7 ? Row { { QStringLiteral("number"), QStringLiteral("M-0007") },
            { QStringLiteral("shipTo"), QStringLiteral("大阪倉庫") },
            { QStringLiteral("shipDate"), QStringLiteral("20240501") } }
                          : Row();
        return true;
    }
    bool ReadLines(long key, QHash<int, Row> &lines, QString &errText) override
    {
        ++lineReads;
        // Key 99 stands for a failed read. The manager has to pass this text on unchanged.
        if (key == 99) {
            errText = QStringLiteral("[SQLEXCEPT]gone");
            return false;
        }
        // The lines are keyed by line number. The second has no quantity, unit or spec, so the
        // manager also meets missing values.
        lines = { { 1,
                      { { QStringLiteral("line"), QStringLiteral("1") },
                          { QStringLiteral("name"), QStringLiteral(" 見積品 ") },
                          { QStringLiteral("quantity"), QStringLiteral("1234.5") },
                          { QStringLiteral("unit"), QStringLiteral("個") },
                          { QStringLiteral("spec"), QStringLiteral("A4") } } },
            { 2,
                { { QStringLiteral("line"), QStringLiteral("2") },
                    { QStringLiteral("name"), QStringLiteral("送料") } } } };
        return true;
    }
    // Count the calls, to show when the manager reads again and when it uses what it has.
    int slipReads = 0, lineReads = 0;
};

TEST_F(PrintJobTest, PrintManagerPrintsAnySlipKindThroughItsReader)
{
    // A helper without a form keeps every field it is given: what the
    // manager sets, whatever a form places.
    helper = std::make_unique<TPrtHelper>();
    TPrtMgr mgr;
    QString err;
    // The manager gets a plain pointer; the fixture goes on owning the helper, which outlives the
    // manager.
    ASSERT_TRUE(mgr.Init(helper.get(), err));
    const QStringList headerGroups = { QStringLiteral("54"), QStringLiteral("56") };
    const QStringList lineGroups = { QStringLiteral("0"), QStringLiteral("52") };
    // Without a reader there is no slip to read.
    EXPECT_FALSE(mgr.PrintHeader(19, QStringLiteral("7"), QString(), 0, 1, &headerGroups, err));
    EXPECT_EQ(err, QStringLiteral("[INTERNAL]ERR_PRT_004"));

    FakeSlips slips;
    mgr.SetSlipReader(&slips);
    err.clear();
    // Two parts of the same slip make six calls, but the reader must be asked once for the header
    // and once for the lines.
    for (int part = 1; part <= 2; ++part) {
        ASSERT_TRUE(mgr.PrintHeader(19, QStringLiteral("7"), QString(), 0, part, &headerGroups, err))
            << err.toStdString();
        ASSERT_TRUE(mgr.PrintDetail(20, QStringLiteral("7"), QStringLiteral("1"), 1, part, &lineGroups, err));
        ASSERT_TRUE(mgr.PrintDetail(20, QStringLiteral("7"), QStringLiteral("2"), 2, part, &lineGroups, err));
    }
    EXPECT_EQ(slips.slipReads, 1) << "a slip is read once per run";
    EXPECT_EQ(slips.lineReads, 1);
    // A reference to the helper's own fields, not a copy, so the checks after later print calls
    // see what those calls did.
    const QHash<QString, QString> &f = helper->PageFields();
    // The texts show the formatting on the way: "20240501" becomes "2024年05月01日", "1234.5" becomes
    // "1,234.5", and the blanks around the name are cut off. The third number of an id is the slip
    // line, 0 for the header. The last row expects a field that was set to an empty text.
    const struct {
        QString id;
        const char *text;
    } expected[] = {
        { prtfield::Id(2, 1, 0, 54, 1063), "大阪倉庫" },
        { prtfield::Id(1, 1, 0, 56, 2005), "2024年05月01日" },
        { prtfield::Id(1, 2, 1, 1, 20052), "1" },
        { prtfield::Id(1, 2, 1, 1, 1014), "見積品" },
        { prtfield::Id(1, 2, 1, 1, 1087), "1,234.5" },
        { prtfield::Id(1, 2, 1, 1, 1021), "個" },
        { prtfield::Id(2, 2, 1, 52, 1018), "A4" },
        { prtfield::Id(1, 2, 2, 1, 1014), "送料" },
        { prtfield::Id(1, 2, 2, 52, 1019), "" },
    };
    for (const auto &e : expected)
        EXPECT_EQ(f.value(e.id, QStringLiteral("<none>")), QString::fromUtf8(e.text)) << e.id.toStdString();

    // A line the slip lacks prints nothing; a failed read fails the page with its reason.
    EXPECT_TRUE(mgr.PrintDetail(20, QStringLiteral("7"), QStringLiteral("5"), 5, 1, &lineGroups, err));
    EXPECT_FALSE(f.contains(prtfield::Id(1, 2, 5, 1, 1014)));
    // Another key makes the manager go to the reader again, in spite of the lines it holds for key
    // 7.
    EXPECT_FALSE(mgr.PrintDetail(20, QStringLiteral("99"), QStringLiteral("1"), 1, 1, &lineGroups, err));
    EXPECT_EQ(err, QStringLiteral("[SQLEXCEPT]gone"));
    // A new run reads afresh.
    mgr.ClearCache();
    ASSERT_TRUE(mgr.PrintHeader(19, QStringLiteral("7"), QString(), 0, 1, &headerGroups, err));
    // One read in the first run and one after ClearCache(). The detail call for key 99 must not
    // have asked for a header.
    EXPECT_EQ(slips.slipReads, 2);
}

} // namespace
