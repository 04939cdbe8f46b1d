#pragma once
// Sales slips of ten lines (form "D040A00", two pages a slip) in the open
// company, and one print run of them as the batch issue names them: the
// fixture and the run of the preview and log benchmarks.

#include "BenchPrintRun.h"
#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "platform/db/DbTransaction.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

namespace benchslips
{

constexpr int kLines = 10;
constexpr int kPagesPerSlip = 2; // ten lines on a form of six

// The slips 1 .. count of `lines` lines of 1,000 yen each, in place of the
// company's (the caller commits).
inline void Fill(QSqlDatabase db, int count, int lines = kLines)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("DELETE FROM UrgDnpyMs"));
    q.exec(QStringLiteral("DELETE FROM UrgDnpy"));
    for (int i = 1; i <= count; ++i) {
        q.prepare(QStringLiteral(
            "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm, "
            "iSkyTkskEDPNo, cSkyTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk) "
            "VALUES (?, ?, 20240415, 1, '株式会社山田商店', 1, '株式会社山田商店', 1, ?, ?, ?, ?)"));
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("S-%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(lines);
        q.addBindValue(1000 * lines);
        q.addBindValue(100 * lines);
        q.addBindValue(1100 * lines);
        q.exec();
        for (int n = 1; n <= lines; ++n) {
            q.prepare(QStringLiteral(
                "INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, mSry, "
                "cTni, mTnk, mKngk, iTaxKb) VALUES (?, ?, 1, 1, 'ボールペン 黒', 2, '本', 500, 1000, "
                "1)"));
            q.addBindValue(i);
            q.addBindValue(n);
            q.exec();
        }
    }
}

// A run of the first `slips` slips, named as the batch issue names them:
// started in mode (2 preview, 3 PDF to file); then `started` with the
// helper, then the run's reads let go.
inline bool Run(
    int slips, int mode, const QString &file, const std::function<void(TPrtHelper &)> &started, QString &err)
{
    TD040Proc proc;
    proc.Init();
    TD040Prn prn(&proc);
    prn.Init();
    TPrtHelper helper;
    TPipe pipe;
    pipe.OnRequestNextData = [&](TPipe *, long page) {
        QString e;
        (void)prn.RequestNextData(page, e);
    };
    if (!prn.InitPrtMgr(&helper, err) || !prn.Connect(&pipe, 0, err))
        return false;
    QList<tagStREPORTINFO> list;
    long n = 0;
    helper.GetReportsInfoList(QStringLiteral("D040"), n, list, -1, 0);
    for (const auto &r : list)
        if (r.cYoshikiCd == QLatin1String("D040A00"))
            prn.ReportInfo() = r;
    QList<long> named;
    for (long s = 1; s <= slips; ++s)
        named << s;
    prn.SetRunSlips(named);
    if (mode == 3)
        helper.SetFileNamePDF(file);
    if (!prn.Start(mode, err))
        return false;
    helper.RunPendingJob();
    started(helper);
    prn.EndRunReads();
    return true;
}

} // namespace benchslips
