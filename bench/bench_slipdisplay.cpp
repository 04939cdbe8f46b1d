// Repainting the sales slip window with a slip of 99 lines (every line a
// product line computed by the slip engine), on the offscreen platform:
//
//   BM_DisplayAll          header, 99 grid lines, footer, status cells from
//                          the item buffer (what a read or a move does)
//   BM_DisplayAllPainted   the same and the window painted at once
//   BM_DisplayDetail       the 99 grid lines alone
//   BM_DisplayLine         one grid line (what a commit of a cell repaints)
//   BM_LayoutSwitch        a layout change of setting 4035: the screen built
//                          again in the other layout, what the operator sees
//                          carried over, then DisplayAll
//
// Run by hand: bench_slipdisplay (a fresh sample company in a temporary
// folder, or on the server of FDK_BENCH_PG).

#include "daily/D040/D040wnd.h"
#include "daily/Dpackmain.h"
#include "daily/SlipProc.h"
#include "platform/db/TDbRegistry.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/text/CConvYmd.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include "../tests/support/SlipWndAccess.h"
#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

const char *const kProducts[]
    = { "A0001", "A0002", "A0004", "A0005", "B0001", "B0002", "B0003", "B0004", "C0001", "C0002" };

// The sample company in a temporary folder, logged in as user 1, and the
// window on a new slip of customer 000001 with 99 product lines.
struct Fixture {
    QTemporaryDir dir;
    QPointer<TD040WndFrm> window;

    Fixture()
    {
        OpenSampleCompany(dir.filePath(QStringLiteral("data")));
        CConvYmd::SetNowDate(20240415);

        QString code = QStringLiteral("D040"), caption = QStringLiteral("売上伝票入力");
        window = qobject_cast<TD040WndFrm *>(StartFunctionDailyMenuD(code, caption));
        if (!window)
            qFatal("the sales slip window did not open");
        window->resize(1280, 900);
        window->show();
        QApplication::processEvents();

        TSlipProc *p = window->Proc();
        QString err;
        if (p->SetField(1041, 0, err, 0, 0, QStringLiteral("000001"), 1) != 0)
            qFatal("customer: %s", qPrintable(err));
        for (int row = 0; row < p->maxLines(); ++row) {
            p->SetData(20014, 1, row, QStringLiteral("1"));
            p->SetData(1013, 1, row, QString::fromLatin1(kProducts[row % 10]));
            p->SetData(1087, 1, row, QString::number(row % 7 + 1));
        }
        p->SetData(2036, 0, 0, QString::number(p->maxLines()));
        if (p->SetAllData(1, err) != 1)
            qFatal("99 lines: %s", qPrintable(err));
        window->DisplayAll();
        QApplication::processEvents();
        if (p->LineCount() != 99 || window->Proc()->GetData(2022, 0, 0).isEmpty())
            qFatal("the slip was not computed");
    }

    ~Fixture()
    {
        if (window) {
            seam(window).slip.SetModified(false);
            delete window;
        }
        QApplication::processEvents();
        CConvYmd::SetNowDate(0);
        TDbRegistry::instance().reset();
    }
};

std::unique_ptr<Fixture> fixture;

TD040WndFrm *slipWindow()
{
    if (!fixture)
        fixture = std::make_unique<Fixture>();
    return fixture->window;
}

void BM_DisplayAll(benchmark::State &state)
{
    TD040WndFrm *w = slipWindow();
    for (auto _ : state)
        w->DisplayAll();
}
BENCHMARK(BM_DisplayAll)->Unit(benchmark::kMillisecond);

void BM_DisplayAllPainted(benchmark::State &state)
{
    TD040WndFrm *w = slipWindow();
    for (auto _ : state) {
        w->DisplayAll();
        w->repaint();
    }
}
BENCHMARK(BM_DisplayAllPainted)->Unit(benchmark::kMillisecond);

void BM_DisplayDetail(benchmark::State &state)
{
    TD040WndFrm *w = slipWindow();
    for (auto _ : state)
        w->DisplayDetail();
}
BENCHMARK(BM_DisplayDetail)->Unit(benchmark::kMillisecond);

void BM_DisplayLine(benchmark::State &state)
{
    TD040WndFrm *w = slipWindow();
    for (auto _ : state)
        w->DisplayDetailLine(50);
}
BENCHMARK(BM_DisplayLine)->Unit(benchmark::kMicrosecond);

void BM_LayoutSwitch(benchmark::State &state)
{
    TD040WndFrm *w = slipWindow();
    int layout = seam(w).iLayout;
    for (auto _ : state) {
        layout = layout == 0 ? 1 : 0;
        seam(w).iLayout = layout;
        w->Form_ChangeState();
        // The old controls go on the next turn of the event loop.
        QApplication::processEvents();
    }
    if (w->Generator()->Layout() != layout)
        state.SkipWithError("the layout did not change");
}
BENCHMARK(BM_LayoutSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window and the company go before the application and Qt's drivers.
    fixture.reset();
    return 0;
}
