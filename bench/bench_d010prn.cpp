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
// Target: the print run within 1.5x the plain loop; the two sides run in
// alternating rounds (BenchPairs.h, FDK_BENCH_ROUNDS) and compare their
// PDFs' page counts. Pages per second are reported as "pages/s". Run by hand (it sets the offscreen platform
// itself): bench_d010prn; FDK_BENCH_PG runs it on a PostgreSQL server
// (BenchServer.h).

#include "BenchPrintRun.h"
#include "daily/D010/D010prn.h"
#include "daily/D010/D010proc.h"
#include "platform/db/DbSchema.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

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
        benchprint::OpenCompany(dir.path());
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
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
long printAll(const QString &file, const std::function<void(const benchprint::Sheet &)> &sheet, QString &err)
{
    return benchprint::PrintRun<TD010Proc, TD010Prn>(
        QStringLiteral("D010"), QStringLiteral("D010A00"), file,
        [](TD010Prn &prn) {
            prn.Init();
            prn.PrintInfo().iPrnTax = 1;
        },
        sheet, err);
}

void BM_EstimatePdf(benchmark::State &state)
{
    benchprint::TimeEngine(state, printAll, estimates().dir.filePath(QStringLiteral("engine.pdf")), "estimate print");
}

void BM_PlainPdf(benchmark::State &state)
{
    benchprint::TimePlain(state, printAll, QStringLiteral("D010A00"), estimates().dir.path(), "estimate print");
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchPairs(argc, argv, { { "BM_EstimatePdf", BM_EstimatePdf, "BM_PlainPdf", BM_PlainPdf } });
}
