// Invoice printing on the billing fixture: the cutoff of closing group 31
// printed to PDF as detailed and summary invoices, the text read back with
// pdftotext and compared with the amounts computed by hand; the page lists of
// a run; a page that cannot be filled stops the run with nothing written.

#include "tests/daily/D080/BillingFixture.h"
#include "tests/support/TestApp.h"

#include "daily/D080/D080prn.h"
#include "daily/D080/D080proc.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <tuple>

namespace
{

// pdftotext -layout: one text per page.
QStringList invoicePages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
    if (!p.waitForFinished(60000))
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The words of the line below the first line holding `label`.
QStringList wordsBelow(const QString &page, const QString &label)
{
    const QStringList lines = page.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines.at(i).contains(label))
            for (int j = i + 1; j < lines.size(); ++j)
                if (!lines.at(j).trimmed().isEmpty())
                    return lines.at(j).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return {};
}

QString lastWord(const QString &line)
{
    const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

// The last word of the first line holding `label` (its amount).
QString amountOn(const QString &page, const QString &label)
{
    for (const QString &line : page.split(QLatin1Char('\n')))
        if (line.contains(label))
            return lastWord(line);
    return QString();
}

// The amount of the last tax line of a rate on a page (the customer total's).
QString lastTaxOf(const QString &page, int rate)
{
    const QRegularExpression title(QStringLiteral("（消費税\\s*%1%）").arg(rate));
    QString found;
    for (const QString &line : page.split(QLatin1Char('\n')))
        if (line.contains(title))
            found = lastWord(line);
    return found;
}

class D080PrnTest : public BillingFixture
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        BillingFixture::SetUp();
        if (HasFatalFailure())
            return;
        proc = std::make_unique<TD080Proc>();
        QString e;
        ASSERT_TRUE(proc->Init(e)) << e.toStdString();
        proc->SetToday(20250210);
        k.cTkskShmCd = QStringLiteral("31");
        proc->InitKnskJkn(k);
        k.cTkskShmCd = QStringLiteral("31");
        k.cSkyDay = QString::number(kDay);
        k.cSelKb = QStringLiteral("6");
        int rows = 0;
        ASSERT_TRUE(proc->ExecShukei(work, rows, e, k)) << e.toStdString();
        ASSERT_TRUE(proc->ReadSelMarks(work, rows, e, true)) << e.toStdString();
        ASSERT_TRUE(proc->MakeShm(work, k, e)) << e.toStdString();
        ASSERT_TRUE(proc->SetAllSelMarks(1));
    }
    void TearDown() override
    {
        prn.reset();
        proc.reset();
        BillingFixture::TearDown();
    }

    // Prints the checked customers in a form as the window does after the
    // cutoff; false when the run did not start. failPage: that page's fill fails.
    bool printInvoices(const QString &form, const QString &file, QString &err, long failPage = 0)
    {
        prn = std::make_unique<TD080Prn>(proc.get());
        helper = std::make_unique<TPrtHelper>();
        pipe = std::make_unique<TPipe>();
        ended = false;
        pipe->OnRequestNextData = [this, failPage](TPipe *, long page) {
            QString e;
            if (page == failPage)
                prn->PrintTable() = QStringLiteral("#gone");
            if (!prn->RequestNextData(page, e))
                helper->AbortJob(e);
        };
        pipe->OnEndOfPrint = [this](TPipe *) { ended = true; };
        if (!prn->InitPrtMgr(helper.get(), err) || !prn->Connect(pipe.get(), 0, err))
            return false;
        QList<tagStREPORTINFO> list;
        long count = 0;
        helper->GetReportsInfoList(QStringLiteral("D080"), count, list, -1, 0);
        for (const tagStREPORTINFO &r : list)
            if (r.cYoshikiCd == form)
                prn->ReportInfo() = r;
        if (prn->ReportInfo().cYoshikiCd != form) {
            err = QStringLiteral("form not listed");
            return false;
        }
        StD080PrintInfo &i = prn->Info();
        i.skyDay = kDay;
        i.totalGross = i.totalNet = i.totalTax = 1;
        i.dnpyTax = 1;
        i.otherTksk = 1;
        prn->SetKnskJkn(&k);
        prn->ReportKind() = TD080Prn::KindOfForm(form);
        if (!proc->MakePrintTable(prn->ReportKind(), work, k, prn->PrintOpt(), prn->PrintTable(), err))
            return false;
        prn->SetPdf(file, QString(), 0);
        if (!prn->Start(3, err))
            return false;
        helper->RunPendingJob();
        return ended;
    }

    std::unique_ptr<TD080Proc> proc;
    std::unique_ptr<TD080Prn> prn;
    std::unique_ptr<TPrtHelper> helper;
    std::unique_ptr<TPipe> pipe;
    StD080KnskJkn k;
    QString work;
    bool ended = false;
    QTemporaryDir out;
};

// Hand computation of the cutoff of 2025-01-31 (closing group 31):
//   100001 taxed per line: previous 50,000, deposit 30,000, carried 20,000;
//          sales 12,345 + 999 - 2,000 = 11,344; tax 10 % 1,234 - 200 = 1,034,
//          8 % 79: 1,113; billed 20,000 + 11,344 + 1,113 = 32,457
//   100002 taxed per slip (half up) with its branch's slip: previous 15,000,
//          deposit 5,000, carried 10,000; sales 3,255 + 1,100 - 100 contained
//          + 500 untaxed = 4,755; tax 10 % 2,005 -> 201 + tax line 50 + 100
//          contained = 351, 8 % 1,250 -> 100: 451; billed 15,206
//   100004 taxed per invoice (down): sales 788; 10 % 566 -> 56, 8 % 222 -> 17:
//          73; billed 861
struct InvoiceCase {
    const char *code;
    QStringList head; // previous, deposits, carried, sales, tax, billed
    const char *tax10, *tax8;
};

const InvoiceCase kInvoices[] = {
    { "100001", { "50,000", "30,000", "20,000", "11,344", "1,113", "32,457" }, "1,034", "79" },
    { "100002", { "15,000", "5,000", "10,000", "4,755", "451", "15,206" }, "351", "100" },
    { "100004", { "0", "0", "0", "788", "73", "861" }, "56", "17" },
};

TEST_F(D080PrnTest, DetailedInvoicesShowTheBalancesAndTheTaxOfEachRate)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString file = out.filePath(QStringLiteral("detail.pdf"));
    QString err;
    ASSERT_TRUE(printInvoices(QStringLiteral("D080A00"), file, err)) << err.toStdString();
    const QStringList pages = invoicePages(file);
    if (qEnvironmentVariableIsSet("FDK_KEEP_PDF"))
        QFile::copy(file, qEnvironmentVariable("FDK_KEEP_PDF"));
    ASSERT_EQ(pages.size(), 3) << "one page per customer";
    EXPECT_EQ(helper->GetExpResultForLogOut(), 1);
    for (int n = 0; n < 3; ++n) {
        const InvoiceCase &c = kInvoices[n];
        SCOPED_TRACE(c.code);
        const QString &page = pages.at(n);
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("請\\s*求\\s*書"))));
        EXPECT_TRUE(page.contains(QString::fromLatin1(c.code)));
        EXPECT_TRUE(
            page.contains(QRegularExpression(QStringLiteral("2025\\s*年\\s*1\\s*月\\s*31\\s*日締切分"))));
        EXPECT_EQ(wordsBelow(page, QStringLiteral("前回御請求額")), c.head);
        // The customer totals: one tax line per rate; the same in the header.
        EXPECT_EQ(lastTaxOf(page, 10), QString::fromLatin1(c.tax10));
        EXPECT_EQ(lastTaxOf(page, 8), QString::fromLatin1(c.tax8));
        EXPECT_EQ(amountOn(page, QStringLiteral("10%対象 消費税額")), QString::fromLatin1(c.tax10));
        EXPECT_EQ(amountOn(page, QStringLiteral("8%対象 消費税額")), QString::fromLatin1(c.tax8));
    }
    // 100001's lines: the sale of 2025-01-10 with its number, the deposit, the return.
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("2025/01/10")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("000102")));
    EXPECT_EQ(amountOn(pages.at(0), QStringLiteral("2025/01/15")), QStringLiteral("30,000"));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("【売上合計】")));
    // The branch's slip is billed to its head office.
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("得意先3")));
}

TEST_F(D080PrnTest, SummaryInvoicesPrintThreeCustomersOnASheet)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString file = out.filePath(QStringLiteral("summary.pdf"));
    QString err;
    ASSERT_TRUE(printInvoices(QStringLiteral("D080B00"), file, err)) << err.toStdString();
    const QStringList pages = invoicePages(file);
    ASSERT_EQ(pages.size(), 1);
    QStringList rows;
    const QStringList lines = pages.first().split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines.at(i).contains(QStringLiteral("前回御請求額")))
            rows << wordsBelow(lines.mid(i).join(QLatin1Char('\n')), QStringLiteral("前回御請求額"))
                        .join(u' ');
    ASSERT_EQ(rows.size(), 3);
    QStringList rates10, rates8;
    const QRegularExpression rateTax(QStringLiteral("(?:^|\\s)(\\d+)%対象 消費税額\\s+([-0-9,]+)"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = rateTax.match(line);
        if (m.hasMatch())
            (m.captured(1) == u"10" ? rates10 : rates8) << m.captured(2);
    }
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(rows.at(n), kInvoices[n].head.join(u' '));
        // The tax of each rate without the detail lines that carry it.
        EXPECT_EQ(rates10.value(n), QString::fromLatin1(kInvoices[n].tax10));
        EXPECT_EQ(rates8.value(n), QString::fromLatin1(kInvoices[n].tax8));
    }
    // Slips counted: 100001 two sales slips and a deposit.
    for (const QString &line : lines)
        if (line.contains(QStringLiteral("伝票枚数"))) {
            EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("伝票枚数\\s+3\\s*枚"))))
                << line.toStdString();
            break;
        }
}

TEST_F(D080PrnTest, PageListsCutEachCustomerByTheFormLines)
{
    QString err;
    QString table;
    StD080PrintOpt opt;
    ASSERT_TRUE(proc->MakePrintTable(1, work, k, opt, table, err)) << err.toStdString();
    const int rows = proc->CountPrnMeisai(table, err);
    ASSERT_GT(rows, 0) << err.toStdString();
    QList<StD080PrnPage> pages;
    QList<qint64> owners;
    // Three lines a page: every customer starts a page of its own, numbered from 1.
    const int n = proc->MakePrnPageList(table, 3, err, pages);
    ASSERT_TRUE(proc->MakePageTkskList(table, 3, err, owners)) << err.toStdString();
    ASSERT_EQ(n, pages.size());
    ASSERT_EQ(owners.size(), pages.size());
    int expected = 0;
    for (qint64 edp : { 1, 2, 4 }) {
        const int lines = fdktest::ScalarSql(db(),
            QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE iTkskEDPNo = ?"),
            { edp })
                              .toInt();
        SCOPED_TRACE(edp);
        const int own = (lines + 2) / 3;
        EXPECT_EQ(owners.count(edp), own);
        const int first = int(owners.indexOf(edp));
        ASSERT_GE(first, 0);
        for (int p = 0; p < own; ++p)
            EXPECT_EQ(pages.at(first + p).page, p + 1);
        expected += own;
    }
    EXPECT_EQ(n, expected);
    EXPECT_EQ(proc->MakePrnPageList(table, 0, err, pages), -1);
}

TEST_F(D080PrnTest, AFailedPageStopsTheRunWithNothingWritten)
{
    const QString file = out.filePath(QStringLiteral("stopped.pdf"));
    QString err;
    ASSERT_TRUE(printInvoices(QStringLiteral("D080A00"), file, err, 2)) << err.toStdString();
    EXPECT_TRUE(helper->Aborted());
    EXPECT_FALSE(helper->LastError().isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(helper->GetExpResultForLogOut(), 0);
    EXPECT_EQ(helper->GetPrintResultForLogOut(), 0);
}

// No checked customer: the run is refused before the engine starts, nothing is written.
TEST_F(D080PrnTest, ARunWithoutInvoicesIsRefused)
{
    ASSERT_TRUE(proc->SetAllSelMarks(0));
    const QString file = out.filePath(QStringLiteral("none.pdf"));
    QString err;
    EXPECT_FALSE(printInvoices(QStringLiteral("D080A00"), file, err));
    EXPECT_EQ(err, QStringLiteral("1000N_PRINT_DATA_NOTHING"));
    EXPECT_FALSE(QFile::exists(file));
}

// Saved conditions: every member round-trips through the keyed block; the
// billing day stays the run's own; keys a block lacks take their defaults;
// a damaged block is refused and changes nothing; the latest saved
// condition of "D080" is the one loaded.
TEST_F(D080PrnTest, SavedConditionsRoundTrip)
{
    TD080Prn a(proc.get()), b(proc.get());
    StD080PrintInfo &i = a.Info();
    i.shmOnly = 1;
    i.jknNm = QStringLiteral("月末請求");
    i.yoshikiIndex = 1;
    i.tntsh = 1;
    i.taxZero = 0;
    i.dnpyGross = i.subTax = i.totalNet = 1;
    i.subKind = 3;
    i.maisuuKind = 2;
    i.skyDay = 20250131;
    i.bikou = QStringLiteral("毎度ありがとうございます");
    i.bikouFlag = 1;
    i.ownItem = 1;
    i.ownItemCode = 13042;
    i.kouzaCd = 2;
    i.jshNmKind = 2;
    i.faxNo = 0;
    i.shrKigenDay = 20250228;
    i.moduleWidth = 18;
    i.moduleAdj = 2;
    i.dataId = QStringLiteral("07");
    a.ReportInfo().lYoshikiNo = 800200;
    QString version, err;
    const QByteArray blob = a.MakePrntJknData(version);
    EXPECT_EQ(version, QStringLiteral("1"));
    b.Info().skyDay = 20250210;
    ASSERT_TRUE(b.SetPrntJknData(blob, err)) << err.toStdString();
    const StD080PrintInfo &o = b.Info();
    EXPECT_EQ(o.skyDay, 20250210);
    EXPECT_EQ(b.ReportInfo().lYoshikiNo, 800200);
    const auto same = [](const StD080PrintInfo &x, const StD080PrintInfo &y) {
        return std::tie(x.shmOnly, x.jknNm, x.yoshikiIndex, x.tntsh, x.taxZero, x.dnpyGross, x.subTax,
                   x.totalNet, x.subKind, x.maisuuKind, x.bikou, x.bikouFlag, x.ownItem, x.ownItemCode,
                   x.kouzaCd, x.jshNmKind, x.faxNo, x.shrKigenDay, x.moduleWidth, x.moduleAdj, x.dataId)
            == std::tie(y.shmOnly, y.jknNm, y.yoshikiIndex, y.tntsh, y.taxZero, y.dnpyGross, y.subTax,
                y.totalNet, y.subKind, y.maisuuKind, y.bikou, y.bikouFlag, y.ownItem, y.ownItemCode,
                y.kouzaCd, y.jshNmKind, y.faxNo, y.shrKigenDay, y.moduleWidth, y.moduleAdj, y.dataId);
    };
    EXPECT_TRUE(same(o, i));

    // An empty block (the end marker only): the later keys take their defaults.
    TD080Prn c(proc.get());
    c.Info().moduleWidth = 20;
    c.Info().shrKigenDay = 1;
    ASSERT_TRUE(c.SetPrntJknData(QByteArray(8, '\0'), err)) << err.toStdString();
    EXPECT_EQ(c.Info().moduleWidth, 16);
    EXPECT_EQ(c.Info().moduleAdj, 0);
    EXPECT_EQ(c.Info().inshiKijun, 31500);
    EXPECT_EQ(c.Info().shrKigenDay, 99999999);

    // A block cut short: refused, nothing changed.
    const StD080PrintInfo before = b.Info();
    EXPECT_FALSE(b.SetPrntJknData(blob.left(blob.size() / 2), err));
    EXPECT_EQ(err, QStringLiteral("D080E_JKN_BROKEN"));
    EXPECT_TRUE(same(b.Info(), before));

    // Saved under its name, the latest condition is loaded.
    TConditionKeeper keeper;
    ASSERT_TRUE(keeper.SavePrntJkn(QStringLiteral("D080"), i.jknNm, blob, blob.size(), version, err, false))
        << err.toStdString();
    TD080Prn d(proc.get());
    TPrtHelper h;
    ASSERT_TRUE(d.InitPrtMgr(&h, err)) << err.toStdString();
    ASSERT_TRUE(d.LoadPrntJkn(err)) << err.toStdString();
    EXPECT_EQ(d.Info().jknNm, i.jknNm);
    EXPECT_EQ(d.Info().ownItemCode, 13042);
}

} // namespace
