// Printing 1,000 sales slips (three lines each) to one PDF in the delivery
// note form "D040A00":
//
//   BM_EnginePdf     the print run: page list, every page requested through
//                    the pipe, header, lines and footer read by the logic
//                    object's readers and the print manager, drawn from the
//                    form file
//   BM_PlainPdf      the same fields with the same texts (taken from one
//                    engine run before timing) drawn by a plain QPdfWriter
//                    loop: what drawing alone costs
//   BM_PlainPdfSql   a plain loop that reads its values with one query and
//                    draws only slip number, customer, total and the line
//                    fields (7 fields a part)
//
// Pages per second (per CPU second) are reported as "pages/s". Run by hand:
// bench_print.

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
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{

constexpr int kSlips = 1000;

struct Company {
    QTemporaryDir dir;
    Company()
    {
        static int argc = 1;
        static char arg0[] = "bench_print";
        static char *argv[] = { arg0, nullptr };
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        TDbRegistry &r = TDbRegistry::instance();
        r.reset();
        r.setDataFolder(dir.filePath(QStringLiteral("data")));
        QString error, made;
        if (!dbschema::firstStart(&error, &made))
            qFatal("sample company: %s", qPrintable(error));
        DbLogin l;
        l.database = made;
        l.userCode = 1;
        r.setLogin(l);
        TNameMgr::Instance()->SetName(35, dir.path() + QLatin1Char('/'));
        QSqlDatabase db = r.current(&error);
        DbTransaction tx(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("DELETE FROM UrgDnpyMs"));
        q.exec(QStringLiteral("DELETE FROM UrgDnpy"));
        for (int i = 1; i <= kSlips; ++i) {
            q.prepare(QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm, "
                                     "iSkyTkskEDPNo, cSkyTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk) "
                                     "VALUES (?, ?, 20240415, 1, '株式会社山田商店', 1, '株式会社山田商店', 1, 3, 3000, 300, 3300)"));
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("S-%1").arg(i, 6, 10, QLatin1Char('0')));
            q.exec();
            for (int n = 1; n <= 3; ++n) {
                q.prepare(QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, mSry, "
                                         "cTni, mTnk, mKngk, iTaxKb) VALUES (?, ?, 1, 1, 'ボールペン 黒', 2, '本', 500, 1000, 1)"));
                q.addBindValue(i);
                q.addBindValue(n);
                q.exec();
            }
        }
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
long printAll(const QString &file, const std::function<void(const QHash<QString, QString> &)> &sheet, QString &err)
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
    for (auto _ : state) {
        QString err;
        const long n = printAll(c.dir.filePath(QStringLiteral("engine.pdf")), nullptr, err);
        if (n < 0)
            state.SkipWithError(qPrintable(err));
        pages += n;
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnginePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainPdf(benchmark::State &state)
{
    Company &c = company();
    // The fields of every sheet, as the engine hands them to the helper (not timed).
    QList<QHash<QString, QString>> sheets;
    QString err;
    if (printAll(c.dir.filePath(QStringLiteral("capture.pdf")),
            [&](const QHash<QString, QString> &fields) { sheets.append(fields); }, err)
        < 0) {
        state.SkipWithError(qPrintable(err));
        return;
    }
    const auto form = prtform::Load(QStringLiteral("D040A00"), err);
    long pages = 0;
    for (auto _ : state) {
        QPdfWriter w(c.dir.filePath(QStringLiteral("plain.pdf")));
        w.setResolution(600);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&w);
        const double k = 600 / 254.0;
        for (const auto &values : std::as_const(sheets)) {
            if (pages > 0)
                w.newPage();
            prtform::PaintSheet(p, *form, values, k, prtform::BarcodeSetting(), false);
            ++pages;
        }
        p.end();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainPdfSql(benchmark::State &state)
{
    Company &c = company();
    long pages = 0;
    QString err;
    const auto form = prtform::Load(QStringLiteral("D040A00"), err);
    for (auto _ : state) {
        QString error;
        QSqlDatabase db = TDbRegistry::instance().current(&error);
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT h.iUrgEDPNo, h.cUrgDnpyNo, h.cTkskNm, h.mTtlKngk, m.iUrgMsNo, m.cShhnNm, m.mSry, "
                              "m.mTnk, m.mKngk FROM UrgDnpy h JOIN UrgDnpyMs m ON m.iUrgEDPNo = h.iUrgEDPNo "
                              "ORDER BY h.iUrgEDPNo, m.iUrgMsNo"));
        QPdfWriter w(c.dir.filePath(QStringLiteral("plain.pdf")));
        w.setResolution(600);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&w);
        const double k = 600 / 254.0;
        QHash<QString, QString> values;
        int current = 0;
        const auto flush = [&] {
            if (values.isEmpty())
                return;
            if (pages > 0)
                w.newPage();
            prtform::PaintSheet(p, *form, values, k, prtform::BarcodeSetting(), false);
            values.clear();
            ++pages;
        };
        while (q.next()) {
            const int edp = q.value(0).toInt();
            if (edp != current) {
                flush();
                current = edp;
            }
            for (int part = 1; part <= 3; ++part) {
                values.insert(prtfield::Id(part, 1, 0, 53, 20001), q.value(1).toString());
                values.insert(prtfield::Id(part, 1, 0, 1, 80523), q.value(2).toString());
                values.insert(prtfield::Id(part, 9, 0, 1, 80550), q.value(3).toString());
                const int row = q.value(4).toInt();
                values.insert(prtfield::Id(part, 2, row, 1, 1014), q.value(5).toString());
                values.insert(prtfield::Id(part, 2, row, 1, 1087), q.value(6).toString());
                values.insert(prtfield::Id(part, 2, row, 51, 1088), q.value(7).toString());
                values.insert(prtfield::Id(part, 2, row, 1, 80545), q.value(8).toString());
            }
        }
        flush();
        p.end();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainPdfSql)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
