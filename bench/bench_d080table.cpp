// The wait before the first page of a detailed invoice ("D080A00") run of
// N billing customers (FDK_BENCH_CUSTOMERS, 1,000 unless set), each with one
// sales slip of 20 lines and a deposit in the billing period:
//
//   BM_InvoiceFirstPage  the invoice print table built as the billing window
//                        builds it after the cutoff, the run started to a PDF
//                        (its page list) and its first page filled
//
// The company, its aggregation and its cutoff are made before any timing.
// Real time and the process's CPU time are both reported: the wait should
// be work, not disk writes. Count the disk syncs of a whole run with
//   strace -f -c -e trace=fdatasync,fsync build/bin/bench_d080table
// at two sizes ten times apart: the print table is one transaction, so the
// syncs do not grow with the customers. Run by hand: bench_d080table.

#include "BenchPairs.h"
#include "BenchPrintRun.h"
#include "daily/D080/D080prn.h"
#include "daily/D080/D080proc.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

const int kCustomers = BenchSize("FDK_BENCH_CUSTOMERS", 1000);
constexpr int kLines = 20;

struct CutoffCompany {
    QTemporaryDir dir;
    std::unique_ptr<TD080Proc> proc;
    StD080KnskJkn k;
    QString work;

    CutoffCompany()
    {
        benchprint::OpenCompany(dir.path());
        QString error;
        fill(TDbRegistry::instance().current(&error));
        proc = std::make_unique<TD080Proc>();
        if (!proc->Init(error))
            qFatal("billing logic: %s", qPrintable(error));
        proc->InitKnskJkn(k);
        k.cTkskShmCd = QStringLiteral("31");
        k.cSkyDay = QStringLiteral("20250131");
        k.cSelKb = QStringLiteral("6");
        int rows = 0;
        if (!proc->ExecShukei(work, rows, error, k) || !proc->ReadSelMarks(work, rows, error, true)
            || !proc->MakeShm(work, k, error) || !proc->SetAllSelMarks(1))
            qFatal("billing run: %s", qPrintable(error));
    }
    ~CutoffCompany()
    {
        proc.reset();
        TDbRegistry::instance().reset();
    }

    static void run(QSqlQuery &q, const QString &sql, const QVariantList &values)
    {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("fill: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

    static void fill(QSqlDatabase db)
    {
        DbTransaction tx(db);
        QSqlQuery q(db);
        // The sample company's own customers and slips make way.
        for (const char *t : { "UrgDnpyMs", "UrgDnpy", "NyknDnpyMs", "NyknDnpy", "SkySmkr", "Hsssk", "Tksk" })
            run(q, QStringLiteral("DELETE FROM ") + QLatin1String(t), {});
        for (int c = 1; c <= kCustomers; ++c) {
            const QString code = QStringLiteral("%1").arg(c, 6, 10, QLatin1Char('0'));
            run(q,
                QStringLiteral(
                    "INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, iTkskShmCd, iTaxKsnTmng, iTaxHsShr,"
                    " iUrikkKjnDay, mUrikkKjnDayZndk, iSkyTkskEDPNo, cAddress1, cPostNo)"
                    " VALUES (?, ?, ?, 31, 1, 1, 20241231, 5000, ?, '東京都千代田区内神田1-2-3',"
                    " '101-0047')"),
                { c, code, QStringLiteral("株式会社得意先%1").arg(c), c });
            run(q,
                QStringLiteral(
                    "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iUrgDnpyKb, iTaxKsnTmng,"
                    " iTaxHsShr, iTkskEDPNo, iSkyTkskEDPNo, iSkyYoteiDay, iTaxRateKbCd, mZnkTtl,"
                    " mZnkTaxTtl, mTtlKngk, cTkskNm) VALUES (?, ?, 20250115, 2, 1, 1, ?, ?, 20250115,"
                    " 4, ?, ?, ?, ?)"),
                { c, code, c, c, kLines * 1000, kLines * 100, kLines * 1100,
                    QStringLiteral("株式会社得意先%1").arg(c) });
            for (int n = 1; n <= kLines; ++n)
                run(q,
                    QStringLiteral(
                        "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iTaxRateKbCd, iTaxKb, mSry,"
                        " cTni, mTnk, mKngk, mZnkTaxYn, cShhnNm) VALUES (?, ?, 1, 4, 1, 2, '本', 500,"
                        " 1000, 100, 'ボールペン 黒')"),
                    { c, n });
            run(q,
                QStringLiteral(
                    "INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, mTtlKngk)"
                    " VALUES (?, ?, 20250120, ?, 3000)"),
                { c, code, c });
            run(q,
                QStringLiteral("INSERT INTO NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, mKngk, cBikou)"
                               " VALUES (?, 1, 3, 3000, '１月分お振込')"),
                { c });
        }
        if (!tx.commit())
            qFatal("fill: not committed");
    }
};

CutoffCompany &company()
{
    static CutoffCompany c;
    return c;
}

void BM_InvoiceFirstPage(benchmark::State &state)
{
    CutoffCompany &c = company();
    QString printTable;
    for (auto _ : state) {
        QString err;
        TD080Prn prn(c.proc.get());
        TPrtHelper helper;
        TPipe pipe;
        if (!prn.InitPrtMgr(&helper, err) || !prn.Connect(&pipe, 0, err)) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        QList<tagStREPORTINFO> list;
        long n = 0;
        helper.GetReportsInfoList(QStringLiteral("D080"), n, list, -1, 0);
        for (const auto &r : list)
            if (r.cYoshikiCd == QLatin1String("D080A00"))
                prn.ReportInfo() = r;
        prn.PrintInfo().skyDay = 20250131;
        prn.SetKnskJkn(&c.k);
        prn.ReportKind() = 1;
        prn.PrintTable() = printTable;
        if (!c.proc->MakePrintTable(1, c.work, c.k, prn.PrintOpt(), prn.PrintTable(), err)) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        printTable = prn.PrintTable();
        prn.SetPdf(c.dir.filePath(QStringLiteral("first.pdf")), QString(), 0);
        if (!prn.Start(3, err) || !prn.RequestNextData(1, err)) {
            state.SkipWithError(qPrintable(err));
            return;
        }
        prn.EndReads();
        prn.ClearCache();
    }
    state.counters["customers"] = kCustomers;
}

} // namespace

BENCHMARK(BM_InvoiceFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    (void)company();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
