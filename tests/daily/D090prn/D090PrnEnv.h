#pragma once
// The sample company with the deposit print object, deposits made by rows,
// and a pipe that keeps every page's fields.

#include "daily/D090/D090prn.h"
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

class D090PrnEnv : public SlipTestEnv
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
    }
    void TearDown() override
    {
        prn.reset();
        helper.reset();
        TNameMgr::Release();
        SlipTestEnv::TearDown();
    }

    struct Line {
        int kind; // 入金区分: 1 現金, 3 振込, 4 手形 ...
        const char *amount;
        const char *remark = "";
    };
    // A deposit by its rows; the total is the sum of its lines unless given.
    void addDeposit(int edp, const QString &number, int day, int customer, const QList<Line> &lines,
        const QString &total = QString(), const QString &customerName = QStringLiteral("株式会社山田商店"))
    {
        _CDecimal sum(QStringLiteral("0"));
        for (const Line &l : lines)
            sum = sum + _CDecimal(QString::fromLatin1(l.amount));
        const QString t = total.isEmpty() ? sum.toPlainString() : total;
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, "
                           "cTkskNm, iJshTntshEDPNo, iMsGyouSu, mTtlKngk) VALUES (?, ?, ?, ?, ?, 2, ?, ?)"),
            { edp, number, day, customer, customerName, int(lines.size()), t }));
        for (int n = 0; n < lines.size(); ++n) {
            const Line &l = lines.at(n);
            ASSERT_TRUE(
                exec(QStringLiteral("INSERT INTO NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, mKngk, "
                                    "cBikou, iTgtKjtDay, cTgtNo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    { edp, n + 1, l.kind, QString::fromLatin1(l.amount), QString::fromUtf8(l.remark),
                        l.kind == 4 ? 20240630 : 0,
                        l.kind == 4 ? QStringLiteral("TG-01") : QStringLiteral("") }));
        }
    }
    QList<Line> cashLines(int n)
    {
        QList<Line> out;
        for (int i = 0; i < n; ++i)
            out << Line { 1, "1000" };
        return out;
    }

    // The print object on a form of "D090" (code), connected to a pipe that
    // keeps every page's fields; false when the form is not offered.
    bool makePrinter(const QString &code, QString &err)
    {
        prn = std::make_unique<TD090Prn>();
        prn->Init();
        helper = std::make_unique<TPrtHelper>();
        pipe = std::make_unique<TPipe>();
        pages.clear();
        failed = 0;
        ended = false;
        pipe->OnRequestNextData = [this](TPipe *, long page) {
            QString e;
            if (!prn->RequestNextData(page, e)) {
                ++failed;
                helper->AbortJob(e);
            }
            pages[page] = helper->PageFields();
        };
        pipe->OnEndOfPrint = [this](TPipe *) { ended = true; };
        if (!prn->InitPrtMgr(helper.get(), err) || !prn->Connect(pipe.get(), 0, err))
            return false;
        return chooseForm(code, err);
    }
    bool chooseForm(const QString &code, QString &err)
    {
        // The sales receipts too: the engine lists them among the deposit's forms.
        QList<tagStREPORTINFO> list;
        long count = 0;
        helper->GetReportsInfoList(QStringLiteral("D090"), count, list, -1, 0);
        for (const tagStREPORTINFO &r : list)
            if (r.cYoshikiCd == code) {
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
    bool hasField(long page, int part, int section, int row, int group, int item) const
    {
        return pages.value(page).contains(prtfield::Id(part, section, row, group, item));
    }
    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    std::unique_ptr<TD090Prn> prn;
    std::unique_ptr<TPrtHelper> helper;
    std::unique_ptr<TPipe> pipe;
    QHash<long, QHash<QString, QString>> pages;
    int failed = 0;
    bool ended = false;
    QTemporaryDir m_dir;
};
