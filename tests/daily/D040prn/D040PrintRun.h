#pragma once
// A print run of the sales printing to a PDF, as the print dialog starts
// it: the print object on the logic object's slips, the form chosen by its
// code, the job run to its end. Shared by the tests that print sales slips
// (the forms themselves, and the payment slips read back by the deposit
// import).

#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "tests/support/SampleCompanyEnv.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace d040test
{

// A credit sales slip of customer (billed to billedTo, the names theirs)
// with n lines of 1,000 yen each and the totals of total, due 2024-05-31.
inline void AddSlip(const QSqlDatabase &db, int edp, const QString &number, int lines, qint64 total,
    int printCount = 0, int customer = 1, int billedTo = 1)
{
    ASSERT_TRUE(fdktest::ExpectSql(db,
        QStringLiteral(
            "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm, "
            "iSkyTkskEDPNo, cSkyTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, "
            "mTtlKngk, iKshDayShmkr, iUrgDnpyNInt2, cTky, iTaxRateKbCd) "
            "VALUES (?, ?, 20240415, ?, (SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = ?), ?, "
            "(SELECT cTkskNm FROM Tksk WHERE iTkskEDPNo = ?), 1, ?, ?, ?, ?, 20240531, ?, '四月分', 1)"),
        { edp, number, customer, customer, billedTo, billedTo, lines, QString::number(total * 10 / 11),
            QString::number(total - total * 10 / 11), QString::number(total), printCount }));
    for (int n = 1; n <= lines; ++n)
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, "
                           "mSry, cTni, mTnk, mKngk, iTaxKb, cBikou) "
                           "VALUES (?, ?, 1, 1, ?, 2, '本', 500, 1000, 1, '')"),
            { edp, n, QStringLiteral("ボールペン 黒 %1").arg(n) }));
}

// The objects of a run; they stay after it for the caller's checks.
struct PrintRun {
    std::unique_ptr<TD040Prn> &prn;
    std::unique_ptr<TPrtHelper> &helper;
    std::unique_ptr<TPipe> &pipe;
    bool &ended;
};

// Prints the slips of proc in the form to file; false (err set when the
// run said why) when the run did not start or did not end. onPage runs
// after each page was filled (the helper's PageFields hold its fields).
inline bool PrintForm(TD040Proc *proc, PrintRun run, const QString &code, const QString &file, QString &err,
    const std::function<void(StD040PrntJkn &)> &conditions = {}, const std::function<void()> &onPage = {})
{
    run.prn = std::make_unique<TD040Prn>(proc);
    run.prn->Init();
    if (conditions)
        conditions(run.prn->PrintInfo());
    run.helper = std::make_unique<TPrtHelper>();
    run.pipe = std::make_unique<TPipe>();
    run.ended = false;
    TD040Prn *prn = run.prn.get();
    run.pipe->OnRequestNextData = [prn, onPage](TPipe *, long page) {
        QString e;
        (void)prn->RequestNextData(page, e);
        if (onPage)
            onPage();
    };
    bool *ended = &run.ended;
    run.pipe->OnEndOfPrint = [ended](TPipe *) { *ended = true; };
    if (!prn->InitPrtMgr(run.helper.get(), err) || !prn->Connect(run.pipe.get(), 0, err))
        return false;
    QList<tagStREPORTINFO> list;
    long count = 0;
    run.helper->GetReportsInfoList(QStringLiteral("D040"), count, list, -1, 0);
    bool found = false;
    for (const tagStREPORTINFO &r : list)
        if (r.cYoshikiCd == code) {
            prn->ReportInfo() = r;
            found = true;
        }
    if (!found) {
        err = QStringLiteral("form not listed");
        return false;
    }
    prn->PrintInfo().dnpyNo = 1;
    run.helper->MakeIniFile(prn->ReportInfo().lYoshikiNo);
    run.helper->SetFileNamePDF(file);
    if (!prn->Start(3, err))
        return false;
    run.helper->RunPendingJob();
    return run.ended;
}

} // namespace d040test
