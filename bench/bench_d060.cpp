// The batch issue over a company of 100,000 sales slips (three lines each,
// one customer, January 2025, not issued):
//
//   BM_BatchPdf      one print run of 1,000 marked slips to PDF in the form
//                    "D040A00": marks in list order, page list over the
//                    named slips, every page requested through the pipe and
//                    filled by the sales slip printing, the issued flags of
//                    the printed slips booked (one transaction a slip)
//   BM_PlainPdf      the sheets of that run (fields taken before timing)
//                    drawn by a bare QPdfWriter loop with fonts made once:
//                    what drawing the same fields alone costs
//   BM_ListOpen      the list of all 100,000 slips opened: count, cursor,
//                    first page of rows at row 0
//   BM_ListScroll/r  the cursor moved to row r (0, 50,000, 99,980) from
//                    the top: one page read there
//   BM_PlainPage/r   the cursor's page statement (same columns, joins,
//                    selection and order) run bare for 500 rows from row r
//
// The print run and its plain loop run in alternating rounds (BenchPairs.h,
// FDK_BENCH_ROUNDS), the machine being shared; compare the list benchmarks
// with interleaved repetitions. Run by hand (it sets the offscreen platform
// itself): bench_d060.

#include "BenchPrintRun.h"
#include "PdfBaseline.h"
#include "daily/D060/D060proc.h"
#include "daily/BatchSlipPrint.h"
#include "daily/SlipPrn.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kSlips = 100000;
// FDK_BENCH_PRINTED changes the number of slips printed.
const int kPrinted = BenchSize("FDK_BENCH_PRINTED", 1000);

struct Company {
    QTemporaryDir dir;
    Company()
    {
        benchprint::OpenCompany(dir.path());
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
        QSqlDatabase db = r.current(&error);
        DbTransaction tx(db);
        QSqlQuery q(db), h(db), m(db);
        q.exec(QStringLiteral("DELETE FROM UrgDnpyMs"));
        q.exec(QStringLiteral("DELETE FROM UrgDnpy"));
        q.exec(QStringLiteral("UPDATE Tksk SET iTkskShmCd = 31 WHERE iTkskEDPNo = 1"));
        h.prepare(
            QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTkskEDPNo,"
                           " cTkskNm, iSkyTkskEDPNo, cSkyTkskNm, iJshTntshEDPNo, iHssYoteiDay, iMsGyouSu,"
                           " mZnkTtl, mZnkTaxTtl, mTtlKngk) VALUES (?, ?, ?, 2, 1, '株式会社山田商店', 1,"
                           " '株式会社山田商店', 1, ?, 3, 3000, 300, 3300)"));
        m.prepare(
            QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, mSry,"
                           " cTni, mTnk, mKngk, iTaxKb) VALUES (?, ?, 1, 1, 'ボールペン 黒', 2, '本', 500,"
                           " 1000, 1)"));
        for (int i = 1; i <= kSlips; ++i) {
            const int day = 20250101 + (i % 28);
            h.addBindValue(i);
            h.addBindValue(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
            h.addBindValue(day);
            h.addBindValue(day);
            h.exec();
            for (int n = 1; n <= 3; ++n) {
                m.addBindValue(i);
                m.addBindValue(n);
                m.exec();
            }
        }
        (void)tx.commit();
        AnalyzeOnServer(db);
    }
    ~Company() { TDbRegistry::instance().reset(); }
};

Company &company()
{
    static Company c;
    return c;
}

// January's not-issued slips of the delivery-note mode (every slip).
bool selectAll(TD060Proc &proc, TD060Selection &sel, QString &err)
{
    StD060KnskJkn k;
    proc.SetDefaultKnskJkn(k);
    k.UrgDnpyDayFrom = k.HssYoteiDayFrom = QStringLiteral("20250101");
    k.UrgDnpyDayTo = k.HssYoteiDayTo = QStringLiteral("20250131");
    return proc.Init(err) && proc.MakeWhere(1, k, sel, err);
}

// One batch run of the first kPrinted slips of the list; sheet sees each sheet's fields.
long batchRun(
    const QString &file, const std::function<void(const QHash<QString, QString> &)> &sheet, QString &err)
{
    TD060Proc proc;
    TD060Selection sel;
    if (!selectAll(proc, sel, err))
        return -1;
    TD060VCsr *c = proc.MakeVCsr(sel, 1, err);
    if (!c)
        return -1;
    c->iVisibleRows = 20;
    for (int i = 0; i < kPrinted; i += 20) {
        if (!c->SetPos(i, err))
            return -1;
        for (int j = i; j < i + 20 && j < kPrinted; ++j)
            proc.SetMark(*c->RowAt(j), true);
    }
    SlipPrintItems items;
    items.function = QStringLiteral("D060");
    items.screen = QStringLiteral("D062");
    std::unique_ptr<TBatchSlipPrint> batch = NewSalesBatchPrint(0, items, err);
    if (!batch)
        return -1;
    TSlipPrn *prn = batch->Printer();
    QList<long> slips;
    for (const TD060Slip &s : proc.GetMarkedSlips())
        slips.append(s.edp);
    prn->SetRunSlips(slips);
    TPrtHelper helper;
    TPipe pipe;
    long pages = 0;
    pipe.OnRequestNextData = [&](TPipe *, long page) {
        QString e;
        (void)prn->RequestNextData(page, e);
        ++pages;
        if (sheet)
            sheet(helper.PageFields());
    };
    if (!prn->InitPrtMgr(&helper, err) || !prn->Connect(&pipe, 0, err))
        return -1;
    QList<tagStREPORTINFO> list;
    long n = 0;
    helper.GetReportsInfoList(QStringLiteral("D060"), n, list, -1, 0);
    for (const auto &r : list)
        if (r.cYoshikiCd == QLatin1String("D040A00"))
            prn->ReportInfo() = r;
    helper.SetFileNamePDF(file);
    if (!prn->Start(3, err))
        return -1;
    helper.RunPendingJob();
    for (long edp : prn->FilledSlips())
        if (!proc.SetHakkoZumi(1, edp, err))
            return -1;
    // Back to not issued for the next repetition (not part of a run's work): the
    // printed slips only, not every one of the 100,000 rewritten.
    QSqlQuery q(TDbRegistry::instance().current(&err));
    q.exec(QStringLiteral("UPDATE UrgDnpy SET iNhnshHkkZumi = 0 WHERE iNhnshHkkZumi <> 0"));
    return pages;
}

void BM_BatchPdf(benchmark::State &state)
{
    Company &c = company();
    benchprint::TimeEngine(state, batchRun, c.dir.filePath(QStringLiteral("batch.pdf")), "batch issue print");
}

void BM_PlainPdf(benchmark::State &state)
{
    Company &c = company();
    benchprint::TimePlain(state, batchRun, QStringLiteral("D040A00"), c.dir.path(), "batch issue print");
}

void BM_ListOpen(benchmark::State &state)
{
    company();
    TD060Proc proc;
    TD060Selection sel;
    QString err;
    if (!selectAll(proc, sel, err)) {
        state.SkipWithError(qPrintable(err));
        return;
    }
    for (auto _ : state) {
        TD060VCsr *c = proc.MakeVCsr(sel, 1, err);
        if (!c || c->GetCount() != kSlips) {
            state.SkipWithError("list not opened");
            return;
        }
        c->iVisibleRows = 20;
        if (!c->SetPos(0, err))
            state.SkipWithError(qPrintable(err));
    }
}
BENCHMARK(BM_ListOpen)->Unit(benchmark::kMillisecond);

void BM_ListScroll(benchmark::State &state)
{
    company();
    TD060Proc proc;
    TD060Selection sel;
    QString err;
    if (!selectAll(proc, sel, err)) {
        state.SkipWithError(qPrintable(err));
        return;
    }
    TD060VCsr *c = proc.MakeVCsr(sel, 1, err);
    if (!c) {
        state.SkipWithError(qPrintable(err));
        return;
    }
    c->iVisibleRows = 20;
    const int row = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        c->bWindowValid = false; // a jump: the page is read afresh there
        c->ClearList();
        c = proc.MakeVCsr(sel, 1, err);
        c->iVisibleRows = 20;
        state.ResumeTiming();
        if (!c->SetPos(row, err) || !c->RowAt(row))
            state.SkipWithError("row not read");
    }
}
BENCHMARK(BM_ListScroll)->Arg(0)->Arg(50000)->Arg(99980)->Unit(benchmark::kMillisecond);

void BM_PlainPage(benchmark::State &state)
{
    company();
    // The same statement the cursor reads a page with, run bare.
    TD060Proc proc;
    TD060Selection sel;
    QString err;
    if (!selectAll(proc, sel, err)) {
        state.SkipWithError(qPrintable(err));
        return;
    }
    QSqlDatabase db = TDbRegistry::instance().current(&err);
    const int row = int(state.range(0));
    const QString sql
        = QStringLiteral(
              "SELECT UrgDnpy.iNhnshHkkZumi, UrgDnpy.iSkyshHkkZumi, UrgDnpy.iUrgDnpyDay, "
              "KoteiKbn.cKoteiKbnNm,"
              " Tntsh.cJshTntshCd, Tntsh.cTntshNm, UrgDnpy.mTtlKngk, UrgDnpy.iSkyYoteiDay, UrgDnpy.iHssZumi,"
              " UrgDnpy.iHssYoteiDay, UrgDnpy.cUrgDnpyNo, Tksk.cTkskCd, UrgDnpy.cTkskNm, UrgDnpy.mZnkTaxTtl,"
              " UrgDnpy.mZkmTaxTtl, UrgDnpy.mChsTaxTtl, UrgDnpy.iKshDayShmkr, Hsssk.cHssskNm, "
              "UrgDnpy.iUrgEDPNo"
              " FROM ")
        + TD060Proc::FromText() + QStringLiteral(" WHERE ") + sel.where
        + QStringLiteral(" ORDER BY UrgDnpy.cUrgDnpyNo, UrgDnpy.iUrgEDPNo LIMIT 500 OFFSET ?");
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : std::as_const(sel.values))
            q.addBindValue(v);
        q.addBindValue(qMax(0, row - 6));
        q.exec();
        int n = 0;
        while (q.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainPage)->Arg(0)->Arg(50000)->Arg(99980)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchPairs(argc, argv, { { "BM_BatchPdf", BM_BatchPdf, "BM_PlainPdf", BM_PlainPdf } });
}
