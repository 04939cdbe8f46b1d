// The shipping labels over a company of 10,000 customers (addresses of two
// lines, a contact person and free texts):
//
//   BM_LabelsPdf    one print run of every customer's label to PDF on the
//                   A4 12-label sheet "D070A00": the customers selected and
//                   marked, the marked rows read, every page requested
//                   through the pipe and filled by the label printing (the
//                   rows and addressees read a chunk of labels at a time)
//   BM_PlainPdf     the sheets of that run (fields taken before timing)
//                   drawn by a bare QPdfWriter loop with fonts made once:
//                   what drawing the same fields alone costs
//
// The two sides run in alternating rounds (BenchPairs.h, FDK_BENCH_ROUNDS),
// the machine being shared. Run by hand (it sets the offscreen platform
// itself): bench_d070.

#include "BenchPrintRun.h"
#include "PdfBaseline.h"
#include "daily/D070/D070prn.h"
#include "daily/D070/D070proc.h"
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
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace
{

constexpr int kCustomers = 10000;

struct LabelCompany {
    QTemporaryDir dir;
    LabelCompany()
    {
        benchprint::OpenCompany(dir.path());
        TDbRegistry &r = TDbRegistry::instance();
        QString error;
        QSqlDatabase db = r.current(&error);
        DbTransaction tx(db);
        QSqlQuery q(db);
        for (const char *t : { "UrgDnpyMs", "UrgDnpy", "Hsssk", "Tksk" })
            q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        q.prepare(QStringLiteral(
            "INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm, cPostNo, cAddress1, cAddress2, cTelNo1,"
            " cTkskTntshNm, cShzkNm, cKsh, cTkskFChr1, cTkskFChr2, iJshTntshEDPNo, iSkyTkskEDPNo)"
            " VALUES (?, ?, ?, '101-0041', ?, '山田ビル2F', '03-3251-0001', '山田 一郎', '購買部', '様',"
            " 'お得意様', '', 1, ?)"));
        for (int i = 1; i <= kCustomers; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("株式会社山田商店 第%1支店").arg(i));
            q.addBindValue(QStringLiteral("東京都千代田区神田須田町1-%1").arg(i));
            q.addBindValue(i);
            q.exec();
        }
        (void)tx.commit();
    }
    ~LabelCompany() { TDbRegistry::instance().reset(); }
};

LabelCompany &labelCompany()
{
    static LabelCompany c;
    return c;
}

// One run of every customer's label; sheet sees each sheet's fields.
long labelRun(
    const QString &file, const std::function<void(const QHash<QString, QString> &)> &sheet, QString &err)
{
    TD070Proc proc;
    StD070KnskJkn k;
    TD070Selection sel;
    if (!proc.Init(err))
        return -1;
    proc.InitKnskJkn(k);
    if (!proc.MakeWhere(2, k, sel, err) || !proc.SetAllMarks(sel, true, err))
        return -1;
    TD070Prn prn(&proc);
    prn.PrintInfo().iDispMode = 2;
    TPrtHelper helper;
    TPipe pipe;
    long pages = 0;
    pipe.OnRequestNextData = [&](TPipe *, long page) {
        QString e;
        if (!prn.RequestNextData(page, e))
            helper.AbortJob(e);
        ++pages;
        if (sheet)
            sheet(helper.PageFields());
    };
    if (!prn.InitPrtMgr(&helper, err) || !prn.Connect(&pipe, 0, err))
        return -1;
    QList<tagStREPORTINFO> list;
    long n = 0;
    helper.GetReportsInfoList(QStringLiteral("D070"), n, list, -1, 0);
    for (const auto &r : list)
        if (r.cYoshikiCd == QLatin1String("D070A00"))
            prn.ReportInfo() = r;
    helper.SetFileNamePDF(file);
    if (!prn.Start(sel, 3, err))
        return -1;
    helper.RunPendingJob();
    if (helper.Aborted() || helper.GetExpResultForLogOut() != 1) {
        err = helper.LastError();
        return -1;
    }
    return pages;
}

void BM_LabelsPdf(benchmark::State &state)
{
    LabelCompany &c = labelCompany();
    benchprint::TimeEngine(state, labelRun, c.dir.filePath(QStringLiteral("labels.pdf")), "label print");
}

void BM_PlainPdf(benchmark::State &state)
{
    LabelCompany &c = labelCompany();
    benchprint::TimePlain(state, labelRun, QStringLiteral("D070A00"), c.dir.path(), "label print");
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchPairs(argc, argv, { { "BM_LabelsPdf", BM_LabelsPdf, "BM_PlainPdf", BM_PlainPdf } });
}
