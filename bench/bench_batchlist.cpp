// The batch issue's list paged through with Page Down, at 5,000 and 50,000
// sales slips (one customer, January 2025, not issued):
//
//   BM_PageDown/N   the list of all N slips shown on a grid of 20 rows (the
//                   window's 16 columns and its mark column, through the
//                   batch list and its cursor), then Page Down from the
//                   first row to the last. Counters: ms_page_start and
//                   ms_page_end, the mean time of a Page Down over the first
//                   and the last 2,500 rows; rss_first_mib, the process's
//                   resident memory with the first page shown; rss_end_mib,
//                   at the last row; peak_rss_mib, the process's peak.
//
// The time of a Page Down includes the page reads of the cursor (500 rows
// each) that fall within it. Goal: the same time per page at the end as at
// the start, and rss_end_mib within 50 MB of rss_first_mib, at both sizes.
// SQLite in a temporary folder, or the server of FDK_BENCH_PG
// (BenchServer.h). Run by hand (it sets the offscreen platform itself).

#include "BenchServer.h"
#include "daily/BatchList.h"
#include "daily/D060/D060proc.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/screen/TGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace
{

constexpr int kVisibleRows = 20;
constexpr int kColumns = 17; // the mark and the window's 16 columns
constexpr int kEdgeRows = 2500;

// The process's resident memory now, in MiB (VmRSS).
double rssMib()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double peakRssMib()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

struct Company {
    QTemporaryDir dir;
    int slips = 0;
    Company()
    {
        static int argc = 1;
        static char arg0[] = "bench_batchlist";
        static char *argv[] = { arg0, nullptr };
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        OpenSampleCompany(dir.filePath(QStringLiteral("data")));
    }
    ~Company() { TDbRegistry::instance().reset(); }

    // The company holds n slips (made anew when it held another number).
    void hold(int n)
    {
        if (slips == n)
            return;
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        DbTransaction tx(db);
        QSqlQuery q(db), h(db);
        q.exec(QStringLiteral("DELETE FROM UrgDnpyMs"));
        q.exec(QStringLiteral("DELETE FROM UrgDnpy"));
        q.exec(QStringLiteral("UPDATE Tksk SET iTkskShmCd = 31 WHERE iTkskEDPNo = 1"));
        h.prepare(
            QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo,"
                           " cTkskNm, iSkyTkskEDPNo, cSkyTkskNm, iJshTntshEDPNo, iHssYoteiDay, iMsGyouSu,"
                           " mZnkTtl, mZnkTaxTtl, mTtlKngk) VALUES (?, ?, ?, 2, 1, '株式会社山田商店', 1,"
                           " '株式会社山田商店', 1, ?, 3, 3000, 300, 3300)"));
        for (int i = 1; i <= n; ++i) {
            const int day = 20250101 + (i % 28);
            h.addBindValue(i);
            // Numbers not in the order of the EDP numbers.
            h.addBindValue(QStringLiteral("%1").arg((i * 7919) % 1000003, 7, 10, QLatin1Char('0')));
            h.addBindValue(day);
            h.addBindValue(day);
            if (!h.exec())
                qFatal("slip %d not written", i);
        }
        if (!tx.commit())
            qFatal("slips not written");
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
        slips = n;
    }
};

Company &company()
{
    static Company c;
    return c;
}

void BM_PageDown(benchmark::State &state)
{
    const int n = int(state.range(0));
    company().hold(n);
    QString err;
    TD060Proc proc;
    StD060KnskJkn k;
    proc.SetDefaultKnskJkn(k);
    k.UrgDnpyDayFrom = k.HssYoteiDayFrom = QStringLiteral("20250101");
    k.UrgDnpyDayTo = k.HssYoteiDayTo = QStringLiteral("20250131");
    TD060Selection sel;
    if (!proc.Init(err) || !proc.MakeWhere(1, k, sel, err)) {
        state.SkipWithError(qPrintable(err));
        return;
    }
    double startMs = 0, endMs = 0, rssFirst = 0, rssEnd = 0;
    int startPages = 0, endPages = 0;
    for (auto _ : state) {
        QWidget window;
        auto *grid = new TTGrid(&window);
        for (int c = 0; c < kColumns; ++c)
            grid->AddColumn(c + 1, QStringLiteral("列"), 60);
        grid->SetColumnKind(0, TTGrid::Picture);
        grid->SetIntegerProp(24, 20);
        window.resize(kColumns * 60 + 40, 20 * (kVisibleRows + 1) + 8);
        grid->setGeometry(0, 0, window.width(), window.height());
        window.show();
        QCoreApplication::processEvents();

        TBatchList<TD060RowData> list;
        TBatchList<TD060RowData>::Hooks hooks;
        hooks.cursor = [&proc]() -> TVCursor<TD060RowData *> * { return proc.GetVCsr(); };
        hooks.marked = [&proc](const TD060RowData &r) { return proc.GetMark(r); };
        hooks.mark = [&proc](const TD060RowData &r, bool on) { proc.SetMark(r, on); };
        hooks.write = [grid](int r, const TD060RowData &d) {
            const QString texts[] = { d.HkkZumi, batchlist::EditDate(d.UrgDnpyDay, 0), d.KoteiKbnNm,
                d.JshTntshCd, d.TntshNm, d.TtlKngk, batchlist::EditDate(d.SkyYoteiDay, 0), d.HssZumi,
                batchlist::EditDate(d.HssYoteiDay, 0), d.UrgDnpyNo, d.TkskCd, d.TkskNm, d.TaxTtl,
                d.KshDayShmkr, d.HssskNm, d.UrgEDPNo };
            for (int c = 0; c < 16; ++c)
                grid->Set_CellText(r, c + 1, texts[c]);
        };
        hooks.error = [&err](const QString &e) { err = e; };
        hooks.lost = [] {};
        list.SetHooks(hooks);
        list.Attach(grid, 0);
        QObject::connect(grid, &TTGrid::VScroll, [&list](long o, long t) { list.Scroll(o, t); });
        if (!proc.MakeVCsr(sel, 1, err)) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        list.Show(proc.GetVCsr()->GetCount());
        if (list.Count() != n) {
            state.SkipWithError("wrong slip count");
            return;
        }
        QCoreApplication::processEvents();
        rssFirst = rssMib();

        QElapsedTimer t;
        qint64 total = 0;
        startMs = endMs = 0;
        startPages = endPages = 0;
        while (grid->GetIntegerProp(19) < n - 1) {
            const long row = grid->GetIntegerProp(19);
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            t.start();
            QApplication::sendEvent(grid, &down);
            QCoreApplication::processEvents();
            const qint64 ns = t.nsecsElapsed();
            total += ns;
            if (row < kEdgeRows) {
                startMs += double(ns) / 1e6;
                ++startPages;
            } else if (row >= n - kEdgeRows) {
                endMs += double(ns) / 1e6;
                ++endPages;
            }
            if (grid->GetIntegerProp(19) == row || !err.isEmpty()) {
                state.SkipWithError(err.isEmpty() ? "Page Down did not move" : qPrintable(err));
                return;
            }
        }
        // The last rows shown are the list's last slips.
        const TD060RowData *last = proc.GetVCsr()->RowAt(n - 1);
        if (!last || grid->Get_CellText(n - 1, 10) != last->UrgDnpyNo)
            state.SkipWithError("last row not shown");
        rssEnd = rssMib();
        state.SetIterationTime(double(total) / 1e9);
        proc.CloseVCsr();
    }
    state.counters["ms_page_start"] = startPages ? startMs / startPages : 0;
    state.counters["ms_page_end"] = endPages ? endMs / endPages : 0;
    state.counters["rss_first_mib"] = rssFirst;
    state.counters["rss_end_mib"] = rssEnd;
    state.counters["peak_rss_mib"] = peakRssMib();
}
BENCHMARK(BM_PageDown)->Arg(5000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
