#pragma once
// The two halves of a slip printing benchmark: one print run of a print
// object (Prn on its logic object Proc) to a PDF file through the pipe, every
// page requested as the engine asks, and the bare QPdfWriter loop that draws
// the same sheets from the form; run in alternating rounds (BenchPairs.h).

#include "BenchPairs.h"
#include "BenchSame.h"
#include "BenchServer.h"
#include "PdfBaseline.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace benchprint
{

using Sheet = QHash<QString, QString>;

// The offscreen application and the sample company in folder (its PDFs beside it).
inline void OpenCompany(const QString &folder)
{
    static int argc = 1;
    static char arg0[] = "bench_print";
    static char *argv[] = { arg0, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    OpenSampleCompany(folder + QStringLiteral("/data"));
    TNameMgr::Instance()->SetName(35, folder + QLatin1Char('/'));
}

// A run of every slip of the selection on the function's form; `sheet` sees
// each page's fields. The page count, or -1 with err.
template <class Proc, class Prn>
long PrintRun(const QString &function, const QString &form, const QString &file,
    const std::function<void(Prn &)> &setup, const std::function<void(const Sheet &)> &sheet, QString &err)
{
    Proc proc;
    proc.Init();
    Prn prn(&proc);
    setup(prn);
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
    helper.GetReportsInfoList(function, n, list, -1, 0);
    for (const auto &r : list)
        if (r.cYoshikiCd == form)
            prn.ReportInfo() = r;
    helper.SetFileNamePDF(file);
    if (!prn.Start(3, err))
        return -1;
    helper.RunPendingJob();
    return pages;
}

// A run function: to file, each sheet seen, the page count or -1 with err.
using RunFn = std::function<long(const QString &, const std::function<void(const Sheet &)> &, QString &)>;

// The sheets of one run to file, untimed (false with err when it failed).
inline bool CaptureSheets(const RunFn &run, const QString &file, QList<Sheet> &sheets, QString &err)
{
    sheets.clear();
    return run(
               file, [&](const Sheet &fields) { sheets.append(fields); }, err)
        >= 0;
}

// The sheets of the program's one capture run to file, taken at the first call
// (later calls get them whatever they name; a failed run ends the program).
inline const QList<Sheet> &CapturedOnce(const RunFn &run, const QString &file)
{
    static const QList<Sheet> sheets = [&] {
        QList<Sheet> out;
        QString err;
        if (!CaptureSheets(run, file, out, err))
            qFatal("capture: %s", qPrintable(err));
        return out;
    }();
    return sheets;
}

// A sheet drawer of one run (made anew a run: the fonts it makes are the run's).
using DrawSheet = std::function<void(QPainter &, const prtform::Form &, const Sheet &)>;

// The sheets drawn to `path` by a new drawer a run, timed; the PDF's pages
// compared with the other sides' under `pair`.
inline void TimeDraw(benchmark::State &state, const QList<Sheet> &sheets, const QString &form, const QString &path,
    const char *pair, const char *side, const std::function<DrawSheet()> &newRun)
{
    QString err;
    const auto f = prtform::Load(form, err);
    if (!f) {
        state.SkipWithError(qPrintable(err));
        return;
    }
    long pages = 0;
    for (auto _ : state) {
        {
            QPdfWriter w(path);
            QPainter p(benchpdf::newWriter(w));
            const DrawSheet draw = newRun();
            bool first = true;
            for (const auto &values : sheets) {
                if (!first)
                    w.newPage();
                first = false;
                draw(p, *f, values);
                ++pages;
            }
            p.end();
        }
        state.PauseTiming();
        const bool same = benchsame::checkPdf(state, pair, side, path);
        if (!same)
            return;
        state.ResumeTiming();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

// The print run timed, pages per second reported; the PDF's pages compared
// with the other side's under `pair`.
inline void TimeEngine(benchmark::State &state, const RunFn &run, const QString &file, const char *pair)
{
    long pages = 0;
    for (auto _ : state) {
        QString err;
        const long n = run(file, nullptr, err);
        if (n < 0) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        pages += n;
        state.PauseTiming();
        const bool same = benchsame::checkPdf(state, pair, "program", file);
        if (!same)
            return;
        state.ResumeTiming();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

// The sheets of one untimed run (the first round's, kept by folder for the
// later rounds) drawn by the bare loop, timed; the PDF's pages compared with
// the other side's under `pair`.
inline void TimePlain(
    benchmark::State &state, const RunFn &run, const QString &form, const QString &folder, const char *pair)
{
    static QHash<QString, QList<Sheet>> captured;
    if (!captured.contains(folder)) {
        QList<Sheet> taken;
        QString err;
        if (run(
                folder + QStringLiteral("/capture.pdf"), [&](const Sheet &fields) { taken.append(fields); },
                err)
            < 0) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        captured.insert(folder, taken);
    }
    const QList<Sheet> &sheets = captured[folder];
    // The bare painter, its fonts made once a run.
    TimeDraw(state, sheets, form, folder + QStringLiteral("/plain.pdf"), pair, "plain", [] {
        auto plain = std::make_shared<benchpdf::PlainSheet>(600 / 254.0);
        return [plain](QPainter &p, const prtform::Form &f, const Sheet &values) { plain->draw(p, f, values); };
    });
}

} // namespace benchprint
