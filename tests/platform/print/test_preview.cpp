// The preview window: it opens on its first page, asks for a page only when
// it shows it, keeps a few pages and asks again for one it dropped, draws a
// page shown again as it drew it first, prints every page through the same
// requests, and is driven by the keys a keyboard sends. And the page's
// fields: only those the form places are kept.
#include "tests/platform/print/PrintTestSupport.h"
#include "tests/support/Patience.h"

#include "platform/managers/TNameMgr.h"
#include "platform/print/PdfPost.h"
#include "platform/print/PrtTypes.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrintPreview.h"
#include "platform/print/TPrtHelper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

constexpr long kPreviewFormNo = 900950; // T950A00: the test form under a number of its own
// Must be at least 4 + TPrintPreview::kKeptPages, the highest page the loops below ask for.
constexpr long kPages = 40;

// Compared as a vector: two empty QLists compare their null data with memcmp.
std::vector<long> pagesOf(const QList<long> &pages)
{
    return std::vector<long>(pages.begin(), pages.end());
}

// Plays the program that feeds the print engine. The helper asks for pages through `pipe`, whose
// handlers fill the fields and count what happened, so tests compare `asked` and the two end
// counters with what they did to the window.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        printtest::UseTestForms();
        ASSERT_TRUE(dir.isValid());
        TNameMgr::Release();
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, dir.path() + QLatin1Char('/')));
        helper = std::make_unique<TPrtHelper>();
        // Runs once for each page requested. The page is noted before the failure check, so a
        // failing request is recorded too.
        pipe.OnRequestNextData = [this](TPipe *, long page) {
            asked << page;
            if (page == failAt) {
                // Aborting takes the place of filling the page; no field is set for it.
                helper->AbortJob(QStringLiteral("[INTERNAL]ERR_PRT_004"));
                return;
            }
            // What a page prints depends on its number only.
            helper->SetFieldData(prtfield::Id(1, 1, 0, 1, 100), QStringLiteral("頁 %1").arg(page));
            // Page 40 gives 280, the number the print test looks for on its last page.
            helper->SetFieldData(prtfield::Id(2, 2, 1, 1, 200), QStringLiteral("明細 %1").arg(page * 7));
            helper->SetFieldData(prtfield::Id(1, 1, 0, 2, 300), QStringLiteral("%1").arg(123456 + page));
        };
        pipe.OnEndOfPrint = [this](TPipe *) { ++printEnds; };
        pipe.OnEndOfPreview = [this](TPipe *) { ++previewEnds; };
        ASSERT_EQ(helper->ConnectPrtBase(&pipe, 0), 1);
        // Loads the form before any job starts, so the helper knows which fields it places.
        ASSERT_EQ(helper->MakeFormFile(kPreviewFormNo), 1) << helper->LastError().toStdString();
    }
    void TearDown() override
    {
        // Destroyed here while `pipe` still exists. Left to the members' own order, `pipe`,
        // declared later, would go first while the helper was still connected to it.
        helper.reset();
        TNameMgr::Release();
        qunsetenv("FDK_FORMS_DIR");
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The preview of pages, opened on its first page.
    TPrintPreview *open(long pages = kPages)
    {
        // StartPreview only leaves a job pending and RunPendingJob carries it out. A failure of
        // either gives nullptr, as when the first page cannot be filled.
        if (helper->StartPreview(pages, 1) != 1 || !helper->RunPendingJob())
            return nullptr;
        auto *win = qobject_cast<TPrintPreview *>(helper->PreviewWindow());
        if (win) {
            // Activated and exposed before a test sends keys, since focus belongs to the active
            // window.
            QApplication::setActiveWindow(win);
            (void)QTest::qWaitForWindowExposed(win, fdktest::kPatienceMs);
        }
        return win;
    }
    // A key as the keyboard sends it, to the widget that has the focus.
    static void key(TPrintPreview *win, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // After a click the focus may sit on a button, and the keys must work from there as well.
        QWidget *to = win->focusWidget() ? win->focusWidget() : win;
        QTest::keyClick(to, k, mods);
    }
    static QPushButton *button(TPrintPreview *win, const QString &text)
    {
        // The text must match exactly, including the "&" of the mnemonic.
        for (QPushButton *b : win->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    void closeAndWait(TPrintPreview *win)
    {
        win->close();
        // Deferred deletions normally wait for the event loop, so they are delivered by hand and
        // the end of the preview can be checked at once. Do not use `win` after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    std::unique_ptr<TPrtHelper> helper;
    TPipe pipe;
    QList<long> asked;
    // Page whose request aborts the job; 0 matches none, as pages count from 1.
    long failAt = 0;
    int printEnds = 0;
    int previewEnds = 0;
};

TEST_F(PreviewTest, AsksOnlyForThePagesItShowsAndAgainForOneItDropped)
{
    TPrintPreview *win = open();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(pagesOf(asked), pagesOf((QList<long> { 1 }))) << "it opens on its first page";
    EXPECT_EQ(win->CurrentPage(), 1);
    EXPECT_EQ(win->PageCount(), kPages);
    auto *label = win->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("1 / 40 頁"));

    // Each step starts from the page the one before it left. Going back to 2, to 1 and again to 40
    // makes no request, so pages 1, 2, 3 and 40 must all fit among the kept ones.
    struct Step {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        long page; // shown after the key
        QList<long> asked; // the requests the key made
    };
    // clang-format off
    const Step steps[] = {
        { "PageDown", Qt::Key_PageDown, Qt::NoModifier, 2, { 2 } },
        { "PageDown", Qt::Key_PageDown, Qt::NoModifier, 3, { 3 } },
        { "PageUp: kept", Qt::Key_PageUp, Qt::NoModifier, 2, {} },
        { "End", Qt::Key_End, Qt::NoModifier, kPages, { kPages } },
        { "PageDown past the last", Qt::Key_PageDown, Qt::NoModifier, kPages, {} },
        { "Home: kept", Qt::Key_Home, Qt::NoModifier, 1, {} },
        { "PageUp before the first", Qt::Key_PageUp, Qt::NoModifier, 1, {} },
        { "Ctrl+End", Qt::Key_End, Qt::ControlModifier, kPages, {} },
    };
    // clang-format on
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared for each step, so that only the requests of this key are compared.
        asked.clear();
        key(win, s.key, s.mods);
        EXPECT_EQ(win->CurrentPage(), s.page);
        EXPECT_EQ(pagesOf(asked), pagesOf(s.asked));
    }
    EXPECT_EQ(label->text(), QStringLiteral("40 / 40 頁"));

    // Pages 5 .. 5 + kept: page 1 is dropped, the newest stay.
    for (long p = 5; p < 5 + TPrintPreview::kKeptPages; ++p)
        ASSERT_TRUE(win->ShowPage(p));
    // The loop showed kKeptPages different pages, enough to push out all those seen before.
    EXPECT_EQ(win->KeptPages().size(), TPrintPreview::kKeptPages);
    EXPECT_FALSE(win->KeptPages().contains(1));
    asked.clear();
    key(win, Qt::Key_Home);
    EXPECT_EQ(pagesOf(asked), pagesOf((QList<long> { 1 }))) << "a dropped page is asked for again";
    // Fetching page 1 again drops another page, so the number kept does not grow.
    EXPECT_EQ(win->KeptPages().size(), TPrintPreview::kKeptPages);
    EXPECT_EQ(previewEnds, 0);
    EXPECT_EQ(printEnds, 0);
    closeAndWait(win);
    // Closing reports the end of the preview once; the end of print stays at 0 because nothing was
    // printed.
    EXPECT_EQ(previewEnds, 1);
    EXPECT_EQ(printEnds, 0);
}

TEST_F(PreviewTest, APageShownAgainIsDrawnAsAtFirst)
{
    TPrintPreview *win = open();
    ASSERT_NE(win, nullptr);
    const QImage first = win->PageImage();
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(first.width(), win->width() / 2) << "drawn to the window's size";
    // Copied by value, because the kept entry is dropped further down and a pointer to it would
    // not last.
    const TPrintPreview::Fields fields = *win->KeptFields(1);
    EXPECT_EQ(fields.value(prtfield::Id(1, 1, 0, 1, 100)), QStringLiteral("頁 1"));
    key(win, Qt::Key_End);
    EXPECT_NE(win->PageImage(), first) << "the last page differs";
    key(win, Qt::Key_Home);
    EXPECT_EQ(win->PageImage(), first) << "kept";
    // Shows kKeptPages pages other than 1, which drops page 1.
    for (long p = 2; p <= 1 + TPrintPreview::kKeptPages; ++p)
        ASSERT_TRUE(win->ShowPage(p));
    asked.clear();
    key(win, Qt::Key_Home);
    // Proves that page 1 was really requested anew; otherwise the comparisons below would only
    // look at the kept copy again.
    ASSERT_EQ(pagesOf(asked), pagesOf((QList<long> { 1 })));
    EXPECT_EQ(*win->KeptFields(1), fields);
    EXPECT_EQ(win->PageImage(), first) << "asked for again";
    closeAndWait(win);
}

TEST_F(PreviewTest, KeysAndButtonsAsAClerkUsesThem)
{
    TPrintPreview *win = open();
    ASSERT_NE(win, nullptr);
    struct Click {
        const char *text;
        long page;
    };
    // The clicks build on each other: last page 40, back to 39, first page 1, on to 2.
    for (const Click &c : { Click { "最終頁(&L)", kPages }, Click { "前頁(&B)", kPages - 1 },
             Click { "先頭頁(&T)", 1 }, Click { "次頁(&N)", 2 } }) {
        SCOPED_TRACE(c.text);
        QPushButton *b = button(win, QString::fromUtf8(c.text));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(win->CurrentPage(), c.page);
    }
    ASSERT_TRUE(win->ShowPage(1));
    // On the first page there is nothing before it, so only the button for the next page is
    // enabled.
    EXPECT_FALSE(button(win, QStringLiteral("前頁(&B)"))->isEnabled());
    EXPECT_TRUE(button(win, QStringLiteral("次頁(&N)"))->isEnabled());

    QTest::mouseClick(button(win, QStringLiteral("ページ幅(&W)")), Qt::LeftButton);
    EXPECT_EQ(win->ZoomMode(), TPrintPreview::Zoom::Width);
    const int wide = win->PageImage().width();
    // Enlarging starts from the page-width zoom, so the image must become wider than `wide`, and
    // the mode leaves the fixed fits for Free.
    QTest::mouseClick(button(win, QStringLiteral("拡大(&+)")), Qt::LeftButton);
    EXPECT_EQ(win->ZoomMode(), TPrintPreview::Zoom::Free);
    EXPECT_GT(win->PageImage().width(), wide);
    QTest::mouseClick(button(win, QStringLiteral("全体(&F)")), Qt::LeftButton);
    EXPECT_EQ(win->ZoomMode(), TPrintPreview::Zoom::Page);
    // `asked` was never cleared in this test, so it covers every click. The returns to page 1 and
    // the three zoom buttons added nothing.
    EXPECT_EQ(pagesOf(asked), pagesOf((QList<long> { 1, kPages, kPages - 1, 2 }))) << "zoom draws the page it keeps";

    EXPECT_EQ(previewEnds, 0);
    key(win, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Waits with a time limit, as the window may need further events before it reports its end.
    QTRY_COMPARE_WITH_TIMEOUT(previewEnds, 1, fdktest::kPatienceMs);
    EXPECT_EQ(helper->PreviewWindow(), nullptr);
}

TEST_F(PreviewTest, PrintAsksForEveryPageOnceAndPrintsWhatAPrintJobPrints)
{
    // The output file belongs to the form number, so it is set before the job starts and changed
    // before the preview prints; otherwise both would go to one file.
    helper->SetPrintFileForForm(kPreviewFormNo, file("job.pdf"));
    ASSERT_EQ(helper->StartPrint(kPages), 1) << helper->LastError().toStdString();
    ASSERT_TRUE(helper->RunPendingJob());
    ASSERT_EQ(printEnds, 1);

    helper->SetPrintFileForForm(kPreviewFormNo, file("preview.pdf"));
    TPrintPreview *win = open();
    ASSERT_NE(win, nullptr);
    key(win, Qt::Key_End);
    // Removes the requests for pages 1 and 40 made while viewing, leaving those of the print run.
    asked.clear();
    // The print button opens a modal dialog that blocks the click, so its acceptance is queued
    // beforehand and runs inside the dialog's event loop.
    QTimer::singleShot(0, win, [] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    QTest::mouseClick(button(win, QStringLiteral("印刷(&P)")), Qt::LeftButton);
    QList<long> every;
    for (long p = 1; p <= kPages; ++p)
        every << p;
    // Pages 1 and 40 were already shown, yet printing asks for them again: it requests each page
    // in order.
    EXPECT_EQ(pagesOf(asked), pagesOf(every));
    EXPECT_EQ(helper->GetPrintResultForLogOut(), 1);
    EXPECT_EQ(win->CurrentPage(), kPages) << "the preview stays on its page";
    closeAndWait(win);
    EXPECT_EQ(previewEnds, 1);

    // Needs the pdftotext program. If it cannot run, the result is an empty string.
    const auto text = [](const QString &pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        return p.waitForFinished(-1) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
    };
    EXPECT_EQ(pdfpost::PageCount(file("preview.pdf")), kPages);
    const QString printed = text(file("job.pdf"));
    // Guards the comparison below: two empty texts would be equal, but an empty one fails here.
    // 280 is 40 * 7, from the last page.
    EXPECT_TRUE(printed.contains(QStringLiteral("明細 280")));
    EXPECT_EQ(text(file("preview.pdf")), printed);
}

TEST_F(PreviewTest, APageThatCannotBeFilledEndsThePreview)
{
    struct Case {
        const char *name;
        long failAt;
        bool opens;
    };
    for (const Case &c : { Case { "the first page", 1, false }, Case { "a later page", 7, true } }) {
        SCOPED_TRACE(c.name);
        // An aborted job leaves its mark on the helper, so each case gets a new one. SetUp does
        // not reset the counters, so they are cleared separately.
        TearDown();
        SetUp();
        previewEnds = printEnds = 0;
        failAt = c.failAt;
        TPrintPreview *win = open();
        EXPECT_EQ(win != nullptr, c.opens);
        if (win) {
            EXPECT_EQ(previewEnds, 0);
            // Page 7 aborts the job. ShowPage reports it and the window goes away by itself,
            // without a call to close.
            EXPECT_FALSE(win->ShowPage(c.failAt));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // One end is reported in both cases, even when the first page failed and no window came
        // up.
        EXPECT_EQ(previewEnds, 1);
        EXPECT_TRUE(helper->Aborted());
        EXPECT_EQ(helper->PreviewWindow(), nullptr);
        EXPECT_EQ(printEnds, 0);
    }
}

TEST_F(PreviewTest, OnlyTheFieldsTheFormPlacesAreKept)
{
    struct Case {
        const char *name;
        QString id;
        bool kept;
    };
    ASSERT_NE(helper->CurrentForm(), nullptr);
    const prtform::Form form = *helper->CurrentForm();
    ASSERT_EQ(form.code, QStringLiteral("T950A00"));
    // The rows just at and just past this count test the limit of the detail section.
    const int lines = form.lines;
    // clang-format off
    const Case cases[] = {
        { "header of part 1", prtfield::Id(1, 1, 0, 1, 100), true },
        { "header of part 2", prtfield::Id(2, 1, 0, 1, 101), true },
        { "detail, first row", prtfield::Id(1, 2, 1, 1, 200), true },
        { "detail, last row", prtfield::Id(2, 2, lines, 1, 200), true },
        { "detail past the form's lines", prtfield::Id(1, 2, lines + 1, 1, 200), false },
        { "an item the form has not", prtfield::Id(1, 1, 0, 1, 199), false },
        { "a part the form has not", prtfield::Id(3, 1, 0, 1, 100), false },
        { "footer", prtfield::Id(1, 9, 0, 1, 900), true },
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(helper->SetFieldData(c.id, QStringLiteral("x")), 1) << c.name;
    // SetFieldData returns 1 for the unplaced ids too; they are left out only in what is taken
    // here.
    const QHash<QString, QString> kept = helper->TakePlacedFields();
    for (const Case &c : cases)
        EXPECT_EQ(kept.contains(c.id), c.kept) << c.name;
    // Each of the two parts has four single fields and one detail field per line; with 3 lines
    // that makes 2 * (4 + 3) = 14.
    EXPECT_EQ(prtform::PlacedFields(form).size(), 2 * (4 + lines));
}

} // namespace
