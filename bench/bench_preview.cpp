// A preview of sales slips (ten lines each, form "D040A00", two pages a
// slip) as the batch issue names them, beside the same run to PDF:
//
//   BM_PreviewFirstPage_N   the page list made and the preview window on its
//                           first page (timed); then its last page shown and
//                           the window closed (not timed, the peak memory
//                           held up to the last page)
//   BM_Pdf_N                the same run to a PDF file, every page
//
// at N = 600 and 6,000 pages. The preview's goals: its first page in a tenth
// of the time of the PDF, and at 6,000 pages no more than 50 MB above its
// memory at 600. Run by hand (it sets the offscreen platform itself):
// bench_preview.

#include "BenchPairs.h"
#include "BenchPrintRun.h"
#include "BenchSalesSlips.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/print/PdfPost.h"
#include "platform/print/TPrintPreview.h"
#include "platform/print/TPrtHelper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace
{

using benchslips::kPagesPerSlip;

struct Company {
    QTemporaryDir dir;
    int slips = 0;
    explicit Company(int count)
        : slips(count)
    {
        benchprint::OpenCompany(dir.path());
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        DbTransaction tx(db);
        benchslips::Fill(db, count);
        (void)tx.commit();
    }
    ~Company() { TDbRegistry::instance().reset(); }
};

Company &company()
{
    static Company c(6000 / kPagesPerSlip);
    return c;
}

void previewFirstPage(benchmark::State &state, int pages)
{
    company();
    for (auto _ : state) {
        QString err;
        long shown = 0, count = 0;
        const bool ok = benchslips::Run(
            pages / kPagesPerSlip, 2, QString(),
            [&](TPrtHelper &helper) {
                auto *win = qobject_cast<TPrintPreview *>(helper.PreviewWindow());
                shown = win ? win->CurrentPage() : 0;
                state.PauseTiming();
                if (win) {
                    count = win->PageCount();
                    (void)win->ShowPage(count);
                    benchmem::holdPeak();
                    win->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
            },
            err);
        if (!ok || shown != 1 || count != pages) {
            state.SkipWithError(ok ? "the preview did not show its pages" : qPrintable(err));
            return;
        }
        state.ResumeTiming();
    }
}

void pdf(benchmark::State &state, int pages)
{
    Company &c = company();
    const QString file = c.dir.filePath(QStringLiteral("run.pdf"));
    for (auto _ : state) {
        QString err;
        if (!benchslips::Run(
                pages / kPagesPerSlip, 3, file, [](TPrtHelper &) { benchmem::holdPeak(); }, err)) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        state.PauseTiming();
        const int written = pdfpost::PageCount(file);
        if (written != pages) {
            state.SkipWithError("the PDF has other pages");
            return;
        }
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    company();
    std::vector<std::vector<BenchPairFn>> groups;
    for (const int pages : { 600, 6000 }) {
        const std::string n = std::to_string(pages);
        groups.push_back({ { "BM_PreviewFirstPage_" + n, "BM_Pdf_" + n,
            [pages](benchmark::State &s) { previewFirstPage(s, pages); },
            [pages](benchmark::State &s) { pdf(s, pages); } } });
    }
    return RunBenchGroups(argc, argv, groups);
}
