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
#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/print/PdfPost.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrintPreview.h"
#include "platform/print/TPrtHelper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace
{

constexpr int kLines = 10;
constexpr int kPagesPerSlip = 2; // ten lines on a form of six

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
        QSqlQuery q(db);
        q.exec(QStringLiteral("DELETE FROM UrgDnpyMs"));
        q.exec(QStringLiteral("DELETE FROM UrgDnpy"));
        for (int i = 1; i <= count; ++i) {
            q.prepare(QStringLiteral(
                "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm, "
                "iSkyTkskEDPNo, cSkyTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk) "
                "VALUES (?, ?, 20240415, 1, '株式会社山田商店', 1, '株式会社山田商店', 1, ?, 10000, 1000, "
                "11000)"));
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("S-%1").arg(i, 6, 10, QLatin1Char('0')));
            q.addBindValue(kLines);
            q.exec();
            for (int n = 1; n <= kLines; ++n) {
                q.prepare(QStringLiteral(
                    "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, mSry, "
                    "cTni, mTnk, mKngk, iTaxKb) VALUES (?, ?, 1, 1, 'ボールペン 黒', 2, '本', 500, 1000, "
                    "1)"));
                q.addBindValue(i);
                q.addBindValue(n);
                q.exec();
            }
        }
        (void)tx.commit();
    }
    ~Company() { TDbRegistry::instance().reset(); }
};

Company &company()
{
    static Company c(6000 / kPagesPerSlip);
    return c;
}

// A run of the first `slips` slips, named as the batch issue names them:
// started in mode (2 preview, 3 PDF to file); then `started` with the helper.
bool runSlips(
    int slips, int mode, const QString &file, const std::function<void(TPrtHelper &)> &started, QString &err)
{
    TD040Proc proc;
    proc.Init();
    TD040Prn prn(&proc);
    prn.Init();
    TPrtHelper helper;
    TPipe pipe;
    pipe.OnRequestNextData = [&](TPipe *, long page) {
        QString e;
        (void)prn.RequestNextData(page, e);
    };
    if (!prn.InitPrtMgr(&helper, err) || !prn.Connect(&pipe, 0, err))
        return false;
    QList<tagStREPORTINFO> list;
    long n = 0;
    helper.GetReportsInfoList(QStringLiteral("D040"), n, list, -1, 0);
    for (const auto &r : list)
        if (r.cYoshikiCd == QLatin1String("D040A00"))
            prn.ReportInfo() = r;
    QList<long> named;
    for (long s = 1; s <= slips; ++s)
        named << s;
    prn.SetRunSlips(named);
    if (mode == 3)
        helper.SetFileNamePDF(file);
    if (!prn.Start(mode, err))
        return false;
    helper.RunPendingJob();
    started(helper);
    prn.EndRunReads();
    return true;
}

void previewFirstPage(benchmark::State &state, int pages)
{
    company();
    for (auto _ : state) {
        QString err;
        long shown = 0, count = 0;
        const bool ok = runSlips(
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
        if (!runSlips(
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
