#pragma once
// The sample company with a slip kind's logic object and print object: the
// print object connected to a pipe that keeps every page's fields (a page
// that cannot be filled aborts the job, as the windows' runs do), a run to
// PDF and the PDF's text read back. A kind's environment makes its print
// object and names its function and form; a print object that works without
// a logic object takes NoSlipProc.

#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/StatementLog.h"
#include "tests/support/TestApp.h"

#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The logic object of a print object that needs none.
struct NoSlipProc {
    short Init() { return 1; }
};

template <class Proc, class Prn> class SlipPrnEnv : public SlipTestEnv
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
        proc = std::make_unique<Proc>();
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

    // The print object made (prn) on the function's form, connected to a
    // pipe that keeps every page's fields; false when the form is not offered.
    bool connectPrinter(const QString &function, const QString &form, QString &err)
    {
        helper = std::make_unique<TPrtHelper>();
        pipe = std::make_unique<TPipe>();
        pages.clear();
        failed = 0;
        ended = false;
        onPage = nullptr;
        pipe->OnRequestNextData = [this](TPipe *, long page) {
            QString e;
            if (!prn->RequestNextData(page, e)) {
                ++failed;
                helper->AbortJob(e);
            }
            pages[page] = helper->PageFields();
            if (onPage)
                onPage(page);
        };
        pipe->OnEndOfPrint = [this](TPipe *) { ended = true; };
        if (!prn->InitPrtMgr(helper.get(), err) || !prn->Connect(pipe.get(), 0, err))
            return false;
        QList<tagStREPORTINFO> list;
        long count = 0;
        helper->GetReportsInfoList(function, count, list, -1, 0);
        for (const tagStREPORTINFO &r : list)
            if (r.cYoshikiCd == form) {
                prn->ReportInfo() = r;
                return helper->MakeIniFile(r.lYoshikiNo) != 0;
            }
        err = QStringLiteral("form not listed");
        return false;
    }
    // The print parameters of the connected form (the user's PrtForm.ini):
    // page numbers printed or not, and the number of the first page.
    void setPageNumbers(bool on, int firstPage)
    {
        QSettings s(m_dir.filePath(QStringLiteral("PrtForm.ini")), QSettings::IniFormat);
        const QString form = QStringLiteral("Form%1/").arg(prn->ReportInfo().lYoshikiNo);
        s.setValue(form + QStringLiteral("PageNo"), on ? 1 : 0);
        s.setValue(form + QStringLiteral("FirstPage"), firstPage);
        s.sync();
    }
    // A run to PDF of pageCount pages on the connected form, numbered from
    // firstPage: the pages (1 first) show the numbers of shown, or none at
    // all when shown is empty (the form prints no page numbers).
    void expectPageNumbers(long pageCount, int firstPage, const QStringList &shown)
    {
        setPageNumbers(!shown.isEmpty(), firstPage);
        QString err;
        ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("numbered.pdf")), err)) << err.toStdString();
        ASSERT_EQ(pages.size(), pageCount);
        for (long page = 1; page <= pageCount; ++page) {
            SCOPED_TRACE(page);
            if (shown.isEmpty()) {
                EXPECT_FALSE(hasField(page, 1, 1, 0, 1, 80029))
                    << field(page, 1, 1, 0, 1, 80029).toStdString();
            } else {
                EXPECT_EQ(field(page, 1, 1, 0, 1, 80029), shown.value(page - 1));
            }
        }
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
        if (!p.waitForFinished(-1))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    std::unique_ptr<Proc> proc;
    std::unique_ptr<Prn> prn;
    std::unique_ptr<TPrtHelper> helper;
    std::unique_ptr<TPipe> pipe;
    QHash<long, QHash<QString, QString>> pages;
    std::function<void(long)> onPage; // after each page of a run is filled (set after connecting)
    int failed = 0;
    bool ended = false;
    QTemporaryDir m_dir;
};
