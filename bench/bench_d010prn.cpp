// Printing 1,000 estimates (three lines each) to one PDF in the estimate
// form "D010A00":
//
//   BM_EstimatePdf   the print run: page list, every page requested through
//                    the pipe, header, lines, tax line and footer read by the
//                    print readers and the print manager, drawn from the form
//   BM_PlainPdf      the same sheets (fields taken from one engine run before
//                    timing) drawn by a bare QPdfWriter loop: the form's
//                    boxes, rules, texts and fields with the same fonts
//
// Target: the print run within 2x the plain loop. Pages per second are
// reported as "pages/s". Run by hand (it sets the offscreen platform
// itself): bench_d010prn; FDK_BENCH_PG runs it on a PostgreSQL server
// (BenchServer.h).

#include "BenchServer.h"
#include "PdfBaseline.h"
#include "daily/D010/D010prn.h"
#include "daily/D010/D010proc.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{

constexpr int kEstimates = 1000;

struct Estimates {
    QTemporaryDir dir;
    Estimates()
    {
        static int argc = 1;
        static char arg0[] = "bench_d010prn";
        static char *argv[] = { arg0, nullptr };
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        OpenSampleCompany(dir.filePath(QStringLiteral("data")));
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
        TNameMgr::Instance()->SetName(35, dir.path() + QLatin1Char('/'));
        QSqlDatabase db = r.current(&error);
        DbTransaction tx(db);
        QSqlQuery q(db);
        for (int i = 1; i <= kEstimates; ++i) {
            q.prepare(
                QStringLiteral("INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, cTkskNm, "
                               "iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk, iTaxRateKbCd, "
                               "cMtsmrKnm) VALUES (?, ?, 20240415, 1, '株式会社山田商店', 1, 3, 3000, 300, "
                               "3300, 4, '事務用品一式')"));
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            q.exec();
            for (int n = 1; n <= 3; ++n) {
                q.prepare(
                    QStringLiteral("INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, "
                                   "cShhnNm, mSry, cTni, mTnk, mKngk, iTaxKb, mZnkTaxYn) VALUES (?, ?, 1, 1, "
                                   "'ボールペン 黒', 2, '本', 500, 1000, 1, 100)"));
                q.addBindValue(i);
                q.addBindValue(n);
                q.exec();
            }
        }
        (void)tx.commit();
    }
    ~Estimates() { TDbRegistry::instance().reset(); }
};

Estimates &estimates()
{
    static Estimates e;
    return e;
}

// One print run of every estimate to `file`; `sheet` sees each page's fields.
long printAll(
    const QString &file, const std::function<void(const QHash<QString, QString> &)> &sheet, QString &err)
{
    TD010Proc proc;
    proc.Init();
    TD010Prn prn(&proc);
    prn.Init();
    prn.PrintInfo().iPrnTax = 1;
    TPrtHelper helper;
    TPipe pipe;
    long pages = 0;
    pipe.OnRequestNextData = [&](TPipe *, long page) {
        QString e;
        (void)prn.RequestNextData(page, e);
        ++pages;
        if (sheet)
            sheet(helper.PageFields());
    };
    if (!prn.InitPrtMgr(&helper, err) || !prn.Connect(&pipe, 0, err))
        return -1;
    QList<tagStREPORTINFO> list;
    long n = 0;
    helper.GetReportsInfoList(QStringLiteral("D010"), n, list, -1, 0);
    for (const auto &r : list)
        if (r.cYoshikiCd == QLatin1String("D010A00"))
            prn.ReportInfo() = r;
    helper.SetFileNamePDF(file);
    if (!prn.Start(3, err))
        return -1;
    helper.RunPendingJob();
    return pages;
}

void BM_EstimatePdf(benchmark::State &state)
{
    Estimates &e = estimates();
    long pages = 0;
    for (auto _ : state) {
        QString err;
        const long n = printAll(e.dir.filePath(QStringLiteral("engine.pdf")), nullptr, err);
        if (n < 0)
            state.SkipWithError(qPrintable(err));
        pages += n;
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EstimatePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainPdf(benchmark::State &state)
{
    QList<QHash<QString, QString>> sheets;
    QString err;
    if (printAll(
            estimates().dir.filePath(QStringLiteral("capture.pdf")),
            [&](const QHash<QString, QString> &fields) { sheets.append(fields); }, err)
        < 0) {
        state.SkipWithError(qPrintable(err));
        return;
    }
    const auto form = prtform::Load(QStringLiteral("D010A00"), err);
    long pages = 0;
    for (auto _ : state) {
        QPdfWriter w(estimates().dir.filePath(QStringLiteral("plain.pdf")));
        QPainter p(benchpdf::newWriter(w));
        benchpdf::PlainSheet plain(600 / 254.0);
        for (const auto &values : std::as_const(sheets)) {
            if (pages > 0)
                w.newPage();
            plain.draw(p, *form, values);
            ++pages;
        }
        p.end();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
