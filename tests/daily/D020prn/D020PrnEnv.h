#pragma once
// The sample company with the order's logic object and print object, the
// order print form, and orders made by their rows.

#include "daily/D020/D020prn.h"
#include "daily/D020/D020proc.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/TestApp.h"

#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

class D020PrnEnv : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SlipTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        TNameMgr::Release();
        TMsgMgr::Release();
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.fdk")));
        proc = std::make_unique<TD020Proc>();
        ASSERT_EQ(proc->Init(), 1);
    }
    void TearDown() override
    {
        prn.reset();
        helper.reset();
        proc.reset();
        TNameMgr::Release();
        SlipTestEnv::TearDown();
    }

    struct Order {
        int edp = 1;
        const char *number = "J-0001";
        int day = 20240415;
        int customer = 1;
        const char *customerName = "株式会社山田商店";
        int staff = 1;
        int lines = 1;
        const char *znkTtl = "1000"; // tax-excluded total; each line its share
        const char *znkTax = "100";
        int taxClass = 4;
        const char *memo = "";
    };
    // An order by its rows: lines of 1000 each, totals as given.
    void addOrder(const Order &o)
    {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, "
                                "cTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk, "
                                "iTaxRateKbCd, cHssskNm, cTky) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "'本社 3階', '至急')"),
                { o.edp, QString::fromUtf8(o.number), o.day, o.customer, QString::fromUtf8(o.customerName),
                    o.staff, o.lines, QString::fromLatin1(o.znkTtl), QString::fromLatin1(o.znkTax),
                    QString::fromLatin1(o.znkTtl), o.taxClass }));
        for (int n = 1; n <= o.lines; ++n)
            ASSERT_TRUE(
                exec(QStringLiteral("INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iShhnEDPNo, "
                                    "cShhnNm, mSry, cTni, mTnk, mKngk, iTaxKb, iTaxRateKbCd, cBikou) "
                                    "VALUES (?, ?, 1, 1, 'ボールペン 黒', 2, '本', 500, 1000, 1, ?, ?)"),
                    { o.edp, n, o.taxClass, QString::fromUtf8(o.memo) }));
    }

    // The print object on the order form, connected to a pipe that keeps
    // every page's fields; false when the form is not offered.
    bool makePrinter(QString &err)
    {
        prn = std::make_unique<TD020Prn>(proc.get());
        prn->InitPrintInfo();
        helper = std::make_unique<TPrtHelper>();
        pipe = std::make_unique<TPipe>();
        pages.clear();
        failed = 0;
        ended = false;
        pipe->OnRequestNextData = [this](TPipe *, long page) {
            QString e;
            if (!prn->RequestNextData(page, e))
                ++failed;
            pages[page] = helper->PageFields();
        };
        pipe->OnEndOfPrint = [this](TPipe *) { ended = true; };
        if (!prn->InitPrtMgr(helper.get(), err) || !prn->Connect(pipe.get(), 0, err))
            return false;
        QList<tagStREPORTINFO> list;
        long count = 0;
        helper->GetReportsInfoList(QStringLiteral("D020"), count, list, -1, 0);
        for (const tagStREPORTINFO &r : list)
            if (r.cYoshikiCd == QLatin1String("D020A00")) {
                prn->ReportInfo() = r;
                return helper->MakeIniFile(r.lYoshikiNo) != 0;
            }
        err = QStringLiteral("form not listed");
        return false;
    }
    // Prints to a PDF file and runs the job; false when it did not start.
    bool printPdf(const QString &file, QString &err)
    {
        helper->SetFileNamePDF(file);
        if (!prn->Start(3, err))
            return false;
        helper->RunPendingJob();
        return ended;
    }
    QString field(long page, int part, int section, int row, int group, int item) const
    {
        return pages.value(page).value(prtfield::Id(part, section, row, group, item));
    }
    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    std::unique_ptr<TD020Proc> proc;
    std::unique_ptr<TD020Prn> prn;
    std::unique_ptr<TPrtHelper> helper;
    std::unique_ptr<TPipe> pipe;
    QHash<long, QHash<QString, QString>> pages;
    int failed = 0;
    bool ended = false;
    QTemporaryDir m_dir;
};
