// Printing the detailed invoices ("D080A00") of 1,000 billing customers,
// each with one sales slip of 20 lines in the billing period, to one PDF:
//
//   BM_InvoiceEnginePdf  the print run of the billing window: page list,
//                        every page requested through the pipe, filled by
//                        the invoice print driver from the print table
//                        (built before timing, as the window builds it
//                        before the run starts) and drawn from the form file
//   BM_InvoicePainterPdf the sheets of one engine run (fields taken before
//                        timing) drawn by the engine's painter
//                        (prtform::PaintSheet): what of the run is drawing
//   BM_InvoicePlainPdf   the same sheets drawn by a bare QPdfWriter loop: the
//                        form's boxes, rules, texts and fields, fonts made once
//
// The company, its print table and the captured sheets are made before any
// timing; the program and the baselines run in alternation (BenchPairs.h).
// Pages per second are reported as "pages/s". Run by hand: bench_d080prn.

#include "BenchPairs.h"
#include "BenchPrintRun.h"
#include "PdfBaseline.h"
#include "daily/D080/D080prn.h"
#include "daily/D080/D080proc.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{

// The name under which the sides compare their page counts (BenchSame.h).
const char kPair[] = "invoice print";

// FDK_BENCH_CUSTOMERS changes the number of invoices.
const int kCustomers = BenchSize("FDK_BENCH_CUSTOMERS", 1000);
constexpr int kLines = 20;

struct BillingCompany {
    QTemporaryDir dir;
    std::unique_ptr<TD080Proc> proc;
    StD080KnskJkn k;
    QString work, printTable;

    BillingCompany()
    {
        benchprint::OpenCompany(dir.path());
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
        fill(r.current(&error));
        proc = std::make_unique<TD080Proc>();
        if (!proc->Init(error))
            qFatal("billing logic: %s", qPrintable(error));
        proc->InitKnskJkn(k);
        k.cTkskShmCd = QStringLiteral("31");
        k.cSkyDay = QStringLiteral("20250131");
        k.cSelKb = QStringLiteral("6");
        int rows = 0;
        if (!proc->ExecShukei(work, rows, error, k) || !proc->ReadSelMarks(work, rows, error, true)
            || !proc->SetAllSelMarks(1))
            qFatal("billing run: %s", qPrintable(error));
        StD080PrintOpt opt;
        if (!proc->MakePrintTable(1, work, k, opt, printTable, error))
            qFatal("print table: %s", qPrintable(error));
    }
    ~BillingCompany()
    {
        proc.reset();
        TDbRegistry::instance().reset();
    }

    static void fill(QSqlDatabase db)
    {
        DbTransaction tx(db);
        QSqlQuery q(db);
        for (const char *t : { "UrgDnpyMs", "UrgDnpy", "NyknDnpyMs", "NyknDnpy", "SkySmkr", "Hsssk", "Tksk" })
            q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (int c = 1; c <= kCustomers; ++c) {
            q.prepare(QStringLiteral(
                "INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iTkskShmCd, iTaxKsnTmng, iTaxHsShr,"
                " iUrikkKjnDay, mUrikkKjnDayZndk, iSkyTkskEDPNo, cAddress1, cPostNo)"
                " VALUES (?, ?, ?, 31, 1, 1, 20241231, 0, ?, '東京都千代田区内神田1-2-3', '101-0047')"));
            q.addBindValue(c);
            q.addBindValue(QStringLiteral("%1").arg(c, 6, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("株式会社得意先%1").arg(c));
            q.addBindValue(c);
            q.exec();
            q.prepare(QStringLiteral(
                "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTaxKsnTmng, iTaxHsShr,"
                " iTkskEDPNo, iSkyTkskEDPNo, iSkyYoteiDay, iTaxRateKbCd, mZnkTtl, mZnkTaxTtl, mTtlKngk, "
                "cTkskNm)"
                " VALUES (?, ?, 20250115, 2, 1, 1, ?, ?, 20250115, 4, ?, ?, ?, ?)"));
            q.addBindValue(c);
            q.addBindValue(QStringLiteral("%1").arg(c, 6, 10, QLatin1Char('0')));
            q.addBindValue(c);
            q.addBindValue(c);
            q.addBindValue(kLines * 1000);
            q.addBindValue(kLines * 100);
            q.addBindValue(kLines * 1100);
            q.addBindValue(QStringLiteral("株式会社得意先%1").arg(c));
            q.exec();
            for (int n = 1; n <= kLines; ++n) {
                q.prepare(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, "
                                         "iTaxRateKbCd, iTaxKb, mSry, cTni, mTnk,"
                                         " mKngk, mZnkTaxYn, cShhnNm) VALUES (?, ?, 1, 4, 1, 2, '本', 500, "
                                         "1000, 100, 'ボールペン 黒')"));
                q.addBindValue(c);
                q.addBindValue(n);
                q.exec();
            }
        }
        (void)tx.commit();
        AnalyzeOnServer(db);
    }
};

BillingCompany &company()
{
    static BillingCompany c;
    return c;
}

// One print run of every invoice to `file`; `sheet` sees each sheet's fields,
// `fillNs` (when given) gets the time spent filling pages.
long printInvoices(const QString &file, const std::function<void(const QHash<QString, QString> &)> &sheet,
    QString &err, qint64 *fillNs = nullptr)
{
    BillingCompany &c = company();
    TD080Prn prn(c.proc.get());
    TPrtHelper helper;
    TPipe pipe;
    long pages = 0;
    QElapsedTimer fill;
    pipe.OnRequestNextData = [&](TPipe *, long page) {
        if (fillNs)
            fill.start();
        QString e;
        if (!prn.RequestNextData(page, e))
            helper.AbortJob(e);
        if (fillNs)
            *fillNs += fill.nsecsElapsed();
        ++pages;
        if (sheet)
            sheet(helper.PageFields());
    };
    if (!prn.InitPrtMgr(&helper, err) || !prn.Connect(&pipe, 0, err))
        return -1;
    QList<tagStREPORTINFO> list;
    long n = 0;
    helper.GetReportsInfoList(QStringLiteral("D080"), n, list, -1, 0);
    for (const auto &r : list)
        if (r.cYoshikiCd == QLatin1String("D080A00"))
            prn.ReportInfo() = r;
    prn.PrintInfo().skyDay = 20250131;
    prn.SetKnskJkn(&c.k);
    prn.ReportKind() = 1;
    prn.PrintTable() = c.printTable;
    prn.SetPdf(file, QString(), 0);
    if (!prn.Start(3, err))
        return -1;
    helper.RunPendingJob();
    prn.ClearCache();
    if (helper.Aborted()) {
        err = helper.LastError();
        return -1;
    }
    return pages;
}

void BM_InvoiceEnginePdf(benchmark::State &state)
{
    long pages = 0;
    qint64 fillNs = 0;
    const QString file = company().dir.filePath(QStringLiteral("engine.pdf"));
    for (auto _ : state) {
        QString err;
        const long n = printInvoices(file, nullptr, err, &fillNs);
        if (n < 0) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        pages += n;
        state.PauseTiming();
        const bool same = benchsame::checkPdf(state, kPair, "BM_InvoiceEnginePdf", file);
        if (!same)
            return;
        state.ResumeTiming();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["fill_ms"] = double(fillNs) / 1e6;
}

// The sheets of one engine run, taken once before any timing (that run also
// loads the fonts for both sides).
const QList<QHash<QString, QString>> &capturedSheets()
{
    return benchprint::CapturedOnce(
        [](const QString &file, const std::function<void(const benchprint::Sheet &)> &sheet, QString &err) {
            return printInvoices(file, sheet, err);
        },
        company().dir.filePath(QStringLiteral("capture.pdf")));
}

// The captured sheets drawn to a PDF by a new drawer a run.
void drawInvoiceSheets(benchmark::State &state, const char *side, const QString &file,
    const std::function<benchprint::DrawSheet()> &newRun)
{
    benchprint::TimeDraw(
        state, capturedSheets(), QStringLiteral("D080A00"), company().dir.filePath(file), kPair, side, newRun);
}

void BM_InvoicePainterPdf(benchmark::State &state)
{
    drawInvoiceSheets(state, "BM_InvoicePainterPdf", QStringLiteral("painter.pdf"), [] {
        auto fonts = std::make_shared<prtform::FontCache>();
        return [fonts](QPainter &p, const prtform::Form &form, const QHash<QString, QString> &values) {
            prtform::PaintSheet(p, form, values, 600 / 254.0, prtform::BarcodeSetting(), false, fonts.get());
        };
    });
}

void BM_InvoicePlainPdf(benchmark::State &state)
{
    drawInvoiceSheets(state, "BM_InvoicePlainPdf", QStringLiteral("plain.pdf"), [] {
        auto plain = std::make_shared<benchpdf::PlainSheet>(600 / 254.0);
        return [plain](QPainter &p, const prtform::Form &form, const QHash<QString, QString> &values) {
            plain->draw(p, form, values);
        };
    });
}

} // namespace

int main(int argc, char **argv)
{
    (void)capturedSheets();
    return RunBenchPairs(argc, argv,
        { { "BM_InvoiceEnginePdf", BM_InvoiceEnginePdf, "BM_InvoicePlainPdf", BM_InvoicePlainPdf },
            { "BM_InvoicePainterPdf", BM_InvoicePainterPdf, "BM_InvoicePlainPdf", BM_InvoicePlainPdf } });
}
