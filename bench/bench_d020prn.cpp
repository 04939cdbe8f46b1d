// Printing 1,000 orders (three lines each) to one PDF in the order form
// "D020A00":
//
//   BM_OrderPdf      the print run: the orders read once into page records,
//                    every page requested through the pipe, its lines read,
//                    header, lines, tax line and footer filled by the print
//                    object and the print manager, drawn from the form
//   BM_PlainPdf      the same sheets (fields taken from one engine run before
//                    timing) drawn by a bare QPdfWriter loop: the form's
//                    boxes, rules, texts and fields with the same fonts
//
// Target: the print run within 1.5x the plain loop; the two sides run in
// alternating rounds (BenchPairs.h, FDK_BENCH_ROUNDS) and compare their
// PDFs' page counts. Pages per second are reported as "pages/s". Run by hand (it sets the offscreen platform
// itself): bench_d020prn; FDK_BENCH_PG runs it on a PostgreSQL server
// (BenchServer.h).

#include "BenchPrintRun.h"
#include "daily/D020/D020prn.h"
#include "daily/D020/D020proc.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kOrders = 1000;

struct Orders {
    QTemporaryDir dir;
    Orders()
    {
        benchprint::OpenCompany(dir.path());
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        DbTransaction tx(db);
        QSqlQuery q(db);
        for (int i = 1; i <= kOrders; ++i) {
            q.prepare(
                QStringLiteral("INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, "
                               "cTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk, "
                               "iTaxRateKbCd) VALUES (?, ?, 20240415, 1, '株式会社山田商店', 1, 3, 3000, "
                               "300, 3300, 4)"));
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("J%1").arg(i, 6, 10, QLatin1Char('0')));
            q.exec();
            for (int n = 1; n <= 3; ++n) {
                q.prepare(
                    QStringLiteral("INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iShhnEDPNo, "
                                   "cShhnNm, mSry, cTni, mTnk, mKngk, iTaxKb, mZnkTaxYn, cBikou) VALUES "
                                   "(?, ?, 1, 1, 'ボールペン 黒', 2, '本', 500, 1000, 1, 100, '至急')"));
                q.addBindValue(i);
                q.addBindValue(n);
                q.exec();
            }
        }
        (void)tx.commit();
    }
    ~Orders() { TDbRegistry::instance().reset(); }
};

Orders &orders()
{
    static Orders o;
    return o;
}

long printAll(const QString &file, const std::function<void(const benchprint::Sheet &)> &sheet, QString &err)
{
    return benchprint::PrintRun<TD020Proc, TD020Prn>(
        QStringLiteral("D020"), QStringLiteral("D020A00"), file,
        [](TD020Prn &prn) {
            prn.InitPrintInfo();
            prn.PrintInfo().iPrnTax = 1;
        },
        sheet, err);
}

void BM_OrderPdf(benchmark::State &state)
{
    benchprint::TimeEngine(state, printAll, orders().dir.filePath(QStringLiteral("engine.pdf")), "order print");
}

void BM_PlainPdf(benchmark::State &state)
{
    benchprint::TimePlain(state, printAll, QStringLiteral("D020A00"), orders().dir.path(), "order print");
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchPairs(argc, argv, { { "BM_OrderPdf", BM_OrderPdf, "BM_PlainPdf", BM_PlainPdf } });
}
