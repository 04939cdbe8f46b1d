// Printing 1,000 sales slips (three lines each) to one PDF in the delivery
// note form "D040A00":
//
//   BM_EnginePdf     the print run: page list, every page requested through
//                    the pipe, header, lines and footer read by the logic
//                    object's readers and the print manager, drawn from the
//                    form file
//   BM_PainterPdf    the sheets of one engine run (fields taken before
//                    timing) drawn by the engine's painter (prtform::PaintSheet)
//   BM_PlainPdf      the same sheets drawn by a bare QPdfWriter loop: the
//                    form's boxes, rules, texts and fields with the same
//                    fonts, alignment and narrowing, the fonts made once:
//                    what drawing alone costs
//   BM_PlainPdfSql   a bare loop that reads its values with one query and
//                    draws only slip number, customer, total and the line
//                    fields (7 fields a part) with fonts made once
//
// Each program side runs in alternating rounds with BM_PlainPdf
// (BenchPairs.h, FDK_BENCH_ROUNDS); every run ends by comparing its PDF's
// page count with the other sides' (BenchSame.h). Pages per second (per CPU second) are reported as
// "pages/s". Run by hand (it sets the offscreen platform itself): bench_print.

#include "BenchPrintRun.h"
#include "BenchSalesSlips.h"
#include "BenchSame.h"
#include "PdfBaseline.h"
#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace
{

using benchpdf::newWriter;
using benchpdf::PlainSheet;

// FDK_BENCH_SLIPS changes the number of slips.
const int kSlips = BenchSize("FDK_BENCH_SLIPS", 1000);
// The name under which the sides compare their page counts.
const char kPair[] = "sales slip print";

struct Company {
    QTemporaryDir dir;
    Company()
    {
        benchprint::OpenCompany(dir.path());
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
        QSqlDatabase db = r.current(&error);
        DbTransaction tx(db);
        benchslips::Fill(db, kSlips, 3);
        (void)tx.commit();
    }
    ~Company() { TDbRegistry::instance().reset(); }
};

Company &company()
{
    static Company c;
    return c;
}

// One print run of every slip to `file`; `sheet` sees each requested sheet's fields.
long printAll(
    const QString &file, const std::function<void(const QHash<QString, QString> &)> &sheet, QString &err)
{
    TD040Proc proc;
    proc.Init();
    TD040Prn prn(&proc);
    prn.Init();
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
    prn.InitPrtMgr(&helper, err);
    prn.Connect(&pipe, 0, err);
    QList<tagStREPORTINFO> list;
    long n = 0;
    helper.GetReportsInfoList(QStringLiteral("D040"), n, list, -1, 0);
    for (const auto &r : list)
        if (r.cYoshikiCd == QLatin1String("D040A00"))
            prn.ReportInfo() = r;
    helper.SetFileNamePDF(file);
    if (!prn.Start(3, err))
        return -1;
    helper.RunPendingJob();
    return pages;
}

void BM_EnginePdf(benchmark::State &state)
{
    Company &c = company();
    long pages = 0;
    const QString file = c.dir.filePath(QStringLiteral("engine.pdf"));
    for (auto _ : state) {
        QString err;
        const long n = printAll(file, nullptr, err);
        if (n < 0) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        pages += n;
        state.PauseTiming();
        const bool same = benchsame::checkPdf(state, kPair, "BM_EnginePdf", file);
        if (!same)
            return;
        state.ResumeTiming();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

// The sheets of one engine run, as the engine hands them to the helper,
// taken once before any timing (that run also loads the fonts for every side).
const QList<QHash<QString, QString>> &capturedSheets()
{
    return benchprint::CapturedOnce(printAll, company().dir.filePath(QStringLiteral("capture.pdf")));
}

// The captured sheets drawn to a PDF by a new drawer a run.
void drawSheets(benchmark::State &state, const char *side, const QString &file,
    const std::function<benchprint::DrawSheet()> &newRun)
{
    benchprint::TimeDraw(state, capturedSheets(), QStringLiteral("D040A00"), company().dir.filePath(file),
        kPair, side, newRun);
}

void BM_PainterPdf(benchmark::State &state)
{
    // As the print helper draws a job: one font cache for the run.
    drawSheets(state, "BM_PainterPdf", QStringLiteral("painter.pdf"), [] {
        auto fonts = std::make_shared<prtform::FontCache>();
        return [fonts](QPainter &p, const prtform::Form &form, const QHash<QString, QString> &values) {
            prtform::PaintSheet(p, form, values, 600 / 254.0, prtform::BarcodeSetting(), false, fonts.get());
        };
    });
}

void BM_PlainPdf(benchmark::State &state)
{
    drawSheets(state, "BM_PlainPdf", QStringLiteral("plain.pdf"), [] {
        auto plain = std::make_shared<PlainSheet>(600 / 254.0);
        return [plain](QPainter &p, const prtform::Form &form, const QHash<QString, QString> &values) {
            plain->draw(p, form, values);
        };
    });
}

void BM_PlainPdfSql(benchmark::State &state)
{
    Company &c = company();
    long pages = 0;
    for (auto _ : state) {
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        QSqlQuery q(db);
        q.exec(QStringLiteral(
            "SELECT h.iUrgEDPNo, h.cUrgDnpyNo, h.cTkskNm, h.mTtlKngk, m.iUrgMsNo, m.cShhnNm, m.mSry, "
            "m.mTnk, m.mKngk FROM UrgDnpy h JOIN UrgDnpyMs m ON m.iUrgEDPNo = h.iUrgEDPNo "
            "ORDER BY h.iUrgEDPNo, m.iUrgMsNo"));
        const QString path = c.dir.filePath(QStringLiteral("plain_sql.pdf"));
        QPdfWriter w(path);
        QPainter p(newWriter(w));
        PlainSheet plain(600 / 254.0);
        int current = 0;
        while (q.next()) {
            const int edp = q.value(0).toInt();
            if (edp != current) {
                if (current != 0)
                    w.newPage();
                current = edp;
                ++pages;
            }
            // Three parts a sheet, 990 (0.1 mm) apart; header once per slip, a row per line.
            const int row = q.value(4).toInt();
            for (int part = 0; part < 3; ++part) {
                const double y = part * 990.0;
                if (row == 1) {
                    plain.drawText(p, QRectF(1400, y + 60, 400, 40), q.value(1).toString());
                    plain.drawText(p, QRectF(100, y + 200, 800, 50), q.value(2).toString());
                    plain.drawText(p, QRectF(1600, y + 850, 300, 40), q.value(3).toString());
                }
                const double ry = y + 400 + (row - 1) * 50.0;
                plain.drawText(p, QRectF(100, ry, 700, 40), q.value(5).toString());
                plain.drawText(p, QRectF(900, ry, 200, 40), q.value(6).toString());
                plain.drawText(p, QRectF(1150, ry, 250, 40), q.value(7).toString());
                plain.drawText(p, QRectF(1450, ry, 300, 40), q.value(8).toString());
            }
        }
        p.end();
        state.PauseTiming();
        const bool same = benchsame::checkPdf(state, kPair, "BM_PlainPdfSql", path);
        if (!same)
            return;
        state.ResumeTiming();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    (void)capturedSheets();
    return RunBenchPairs(argc, argv,
        { { "BM_EnginePdf", BM_EnginePdf, "BM_PlainPdf", BM_PlainPdf },
            { "BM_PainterPdf", BM_PainterPdf, "BM_PlainPdf", BM_PlainPdf },
            { "BM_PlainPdfSql", BM_PlainPdfSql, "BM_PlainPdf", BM_PlainPdf } });
}
