// Invoice printing on the billing fixture: the cutoff of closing group 31
// printed to PDF as detailed and summary invoices, the text read back with
// pdftotext and compared with the amounts computed by hand; the page lists of
// a run; a page that cannot be filled stops the run with nothing written.

#include "tests/daily/D080/BillingFixture.h"
#include "tests/support/Patience.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/StatementLog.h"
#include "tests/support/TestApp.h"

#include "daily/D080/D080prn.h"
#include "daily/D080/D080proc.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/TDbRegistry.h"
#include "platform/managers/TFurikomiSetting.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/print/PdfPost.h"
#include "platform/print/PrtTypes.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtSlipReader.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

namespace
{

// pdftotext -layout: one text per page.
QStringList invoicePages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
    if (!p.waitForFinished(-1))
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
        beforeCutoff();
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

    // Slips a fixture adds to the billing fixture's before the cutoff.
    virtual void beforeCutoff() { }

    // Prints the checked customers in a form as the window does after the
    // cutoff; false when the run did not start. failPage: that page's fill fails.
    bool printInvoices(const QString &form, const QString &file, QString &err, long failPage = 0,
        const std::function<void(StD080PrintInfo &)> &adjust = {}, int mode = 3,
        const std::function<void()> &afterTable = {})
    {
        prn = std::make_unique<TD080Prn>(proc.get());
        helper = std::make_unique<TPrtHelper>();
        pipe = std::make_unique<TPipe>();
        ended = false;
        sheets.clear();
        pipe->OnRequestNextData = [this, failPage](TPipe *, long page) {
            QString e;
            if (page == failPage)
                prn->PrintTable() = QStringLiteral("#gone");
            if (!prn->RequestNextData(page, e))
                helper->AbortJob(e);
            sheets.append(helper->PageFields());
            if (onPage)
                onPage(page);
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
        StD080PrintInfo &i = prn->PrintInfo();
        i.skyDay = kDay;
        i.totalGross = i.totalNet = i.totalTax = 1;
        i.dnpyTax = 1;
        i.otherTksk = 1;
        if (adjust)
            adjust(i);
        prn->SetKnskJkn(&k);
        prn->ReportKind() = TD080Prn::KindOfForm(form);
        if (!proc->MakePrintTable(prn->ReportKind(), work, k, prn->PrintOpt(), prn->PrintTable(), err))
            return false;
        if (afterTable)
            afterTable();
        if (mode == 1) { // a printer that writes the file
            helper->SetPrinterForForm(prn->ReportInfo().lYoshikiNo, QStringLiteral("PDF"));
            helper->SetPrintFileForForm(prn->ReportInfo().lYoshikiNo, file);
        } else {
            prn->SetPdf(file, QString(), 0);
        }
        if (!prn->Start(mode, err))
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
    std::function<void(long)> onPage; // after each page is filled
    QList<QHash<QString, QString>> sheets; // the fields of every page filled, in order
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
// Taxed amounts without tax, per rate: 100001 10 % 12,345 - 2,000 = 10,345,
// 8 % 999; 100002 10 % 2,005 + 1,100 - 100 contained = 3,005, 8 % 1,250;
// 100004 10 % 566, 8 % 222.
struct InvoiceCase {
    const char *code;
    QStringList head; // previous, deposits, carried, sales, tax, billed
    const char *tax10, *tax8;
    const char *base10, *base8;
};

const InvoiceCase kInvoices[] = {
    { "100001", { "50,000", "30,000", "20,000", "11,344", "1,113", "32,457" }, "1,034", "79", "10,345",
        "999" },
    { "100002", { "15,000", "5,000", "10,000", "4,755", "451", "15,206" }, "351", "100", "3,005", "1,250" },
    { "100004", { "0", "0", "0", "788", "73", "861" }, "56", "17", "566", "222" },
};

// The header block's line of a rate: its taxed amount and its tax, as
// "base tax"; empty when the page has none.
QString rateLine(const QString &page, int rate)
{
    const QRegularExpression line(
        QStringLiteral("(?:^|\\s)%1%対象 ([-0-9,]+)円 消費税額\\s+([-0-9,]+)").arg(rate));
    const QRegularExpressionMatch m = line.match(page);
    return m.hasMatch() ? m.captured(1) + u' ' + m.captured(2) : QString();
}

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
        EXPECT_EQ(
            rateLine(page, 10), QStringLiteral("%1 %2").arg(QLatin1String(c.base10), QLatin1String(c.tax10)));
        EXPECT_EQ(
            rateLine(page, 8), QStringLiteral("%1 %2").arg(QLatin1String(c.base8), QLatin1String(c.tax8)));
    }
    // 100001's lines: the sale of 2025-01-10 with its number, the deposit, the return.
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("2025/01/10")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("000102")));
    EXPECT_EQ(amountOn(pages.at(0), QStringLiteral("2025/01/15")), QStringLiteral("30,000"));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("【売上合計】")));
    // The branch's slip is billed to its head office.
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("得意先3")));
}

// The first line of a page that ends with `amount`; empty when none does.
QString lineEndingWith(const QString &page, const QString &amount)
{
    for (const QString &line : page.split(QLatin1Char('\n')))
        if (lastWord(line) == amount)
            return line;
    return QString();
}

// A deposit line names itself by its kind; a taxed line of the reduced rate
// carries "※" and the page says what the mark means; lines of the standard
// rate and untaxed lines carry none.
TEST_F(D080PrnTest, DetailedInvoiceLinesSayWhatTheyAre)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // 100002's 8 % line untaxed, so that the mark follows the tax handling too.
    sql(QStringLiteral("UPDATE UrgDnpyMs SET iTaxKb = 3 WHERE iUrgEDPNo = 111 AND iUrgMsNo = 3"));
    sql(QStringLiteral("UPDATE NyknDnpyMs SET iNyknMsKb = 3, cBikou = '' WHERE iNyknEDPNo = 203"));
    const QString file = out.filePath(QStringLiteral("lines.pdf"));
    QString err;
    ASSERT_TRUE(printInvoices(QStringLiteral("D080A00"), file, err, 0, [](StD080PrintInfo &i) {
        i.dnpyTax = 0;
        i.totalGross = i.totalNet = i.totalTax = 0;
    })) << err.toStdString();
    const QStringList pages = invoicePages(file);
    ASSERT_EQ(pages.size(), 3);
    struct Case {
        int page;
        const char *amount; // the line's amount
        const char *text; // what the line says
        bool mark;
    };
    // clang-format off
    const Case cases[] = {
        {0, "12,345", "商品", false},  // 10 %
        {0, "999",    "商品", true},   // 8 %, tax added
        {0, "30,000", "入金（現金）　振込", false},
        {1, "1,250",  "商品", false},  // 8 %, untaxed
        {1, "5,000",  "入金（振込）", false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        const QString line = lineEndingWith(pages.at(c.page), QLatin1String(c.amount));
        ASSERT_FALSE(line.isEmpty());
        EXPECT_TRUE(line.simplified().contains(QString::fromUtf8(c.text).simplified())) << line.toStdString();
        EXPECT_EQ(line.contains(QStringLiteral("※")), c.mark) << line.toStdString();
    }
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("※は軽減税率対象")));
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
    const QRegularExpression rateTax(
        QStringLiteral("(?:^|\\s)(\\d+)%対象 ([-0-9,]+)円 消費税額\\s+([-0-9,]+)"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = rateTax.match(line);
        if (m.hasMatch())
            (m.captured(1) == u"10" ? rates10 : rates8) << m.captured(2) + u' ' + m.captured(3);
    }
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(rows.at(n), kInvoices[n].head.join(u' '));
        // The tax of each rate without the detail lines that carry it.
        EXPECT_EQ(rates10.value(n),
            QStringLiteral("%1 %2").arg(
                QLatin1String(kInvoices[n].base10), QLatin1String(kInvoices[n].tax10)));
        EXPECT_EQ(rates8.value(n),
            QStringLiteral("%1 %2").arg(QLatin1String(kInvoices[n].base8), QLatin1String(kInvoices[n].tax8)));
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

// A run reads the lines of the slips it prints together, not a statement a
// slip, and reads no slip header one by one; a summary invoice reads none.
TEST_F(D080PrnTest, ARunReadsEachSlipOnce)
{
    struct Case {
        const char *form;
        int lineReads;
    };
    for (const Case &c : { Case { "D080A00", 1 }, Case { "D080B00", 0 } }) {
        SCOPED_TRACE(c.form);
        const QString form = QString::fromLatin1(c.form);
        QString err;
        bool printed = false;
        const QStringList statements = fdktest::StatementsDuring(
            [&] { printed = printInvoices(form, out.filePath(form + QStringLiteral(".pdf")), err); });
        ASSERT_TRUE(printed) << err.toStdString();
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpyMs")), c.lineReads)
            << statements.join(u'\n').toStdString();
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpy")), 0)
            << statements.join(u'\n').toStdString();
    }
}

// Billing customer 100007 (closing group 31) with more sales slips in the
// period than the print reads the lines of in one statement, a line each
// with a standard text (cKikk) of its own.
class D080PrnManySlipsTest : public D080PrnTest
{
protected:
    static constexpr int kSlips = int(prtslips::kPerRead) + 20;
    static constexpr int kFirst = 1000;

    void beforeCutoff() override
    {
        DbTransaction tx(db());
        customer(7, "100007", 31, 1, 1, 20241231, 0);
        for (int n = 1; n <= kSlips; ++n) {
            slip(kFirst + n, 7, 7, 20250120, 1, { { 4, 1, 100, 10 } }, 10);
            sql(QStringLiteral("UPDATE UrgDnpyMs SET cKikk = ? WHERE iUrgEDPNo = ?"),
                { kikk(n), kFirst + n });
        }
        ASSERT_TRUE(tx.commit());
    }

    static QString kikk(int n) { return QStringLiteral("規格%1").arg(n); }
};

// The lines of many slips print from reads of a few hundred slips each, every
// line on its own slip's row; a slip whose lines were deleted after the print
// table was made prints its row without them.
TEST_F(D080PrnManySlipsTest, LinesOfManySlipsPrintOnTheirOwnRows)
{
    const auto gone = [](int n) { return n % 50 == 7; };
    QString err;
    bool printed = false;
    const QStringList statements = fdktest::StatementsDuring([&] {
        printed = printInvoices(QStringLiteral("D080A00"), out.filePath(QStringLiteral("many.pdf")), err, 0, {},
            3, [&] {
                for (int n = 1; n <= kSlips; ++n)
                    if (gone(n))
                        sql(QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { kFirst + n });
            });
    });
    ASSERT_TRUE(printed) << err.toStdString();
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpyMs")), 2)
        << statements.join(u'\n').toStdString();
    // Each standard text beside its own slip's number.
    QStringList expected, shown;
    for (int n = 1; n <= kSlips; ++n)
        if (!gone(n))
            expected << QStringLiteral("%1 %2").arg(kFirst + n, 6, 10, QLatin1Char('0')).arg(kikk(n));
    const int rows = prn->ReportInfo().sLineCount;
    for (const QHash<QString, QString> &sheet : std::as_const(sheets))
        for (int row = 1; row <= rows; ++row) {
            const QString text = sheet.value(prtfield::Id(1, 2, row, 52, 1018));
            if (!text.isEmpty())
                shown << sheet.value(prtfield::Id(1, 2, row, 1, 80516)) + u' ' + text;
        }
    EXPECT_EQ(shown, expected);
}

// The slips of a run's pages are let go after its last page is drawn; a
// page asked for again (a preview that goes back) reads its slips' lines
// again and prints them as before.
TEST_F(D080PrnManySlipsTest, APageThatComesBackReadsItsSlipsAgain)
{
    QString err;
    ASSERT_TRUE(printInvoices(QStringLiteral("D080A00"), out.filePath(QStringLiteral("back.pdf")), err))
        << err.toStdString();
    EXPECT_EQ(prn->HeldSlips(), 0);
    // The last page that prints a slip line's standard text.
    long page = 0;
    QString spec;
    for (long p = sheets.size(); p >= 1 && page == 0; --p)
        for (int row = 1; row <= prn->ReportInfo().sLineCount && page == 0; ++row)
            if (!sheets.at(p - 1).value(prtfield::Id(1, 2, row, 52, 1018)).isEmpty()) {
                page = p;
                spec = prtfield::Id(1, 2, row, 52, 1018);
            }
    ASSERT_GT(page, 0);
    bool filled = false;
    const QStringList statements = fdktest::StatementsDuring([&] { filled = prn->RequestNextData(page, err); });
    ASSERT_TRUE(filled) << err.toStdString();
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpyMs")), 2)
        << statements.join(u'\n').toStdString();
    EXPECT_EQ(helper->PageFields().value(spec), sheets.at(page - 1).value(spec));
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

// A run reads in one snapshot from its page list to its last page: a line
// another user changes while the run is between pages reads as before on
// the run's connection until the last page is drawn.
TEST_F(D080PrnTest, ARunReadsInOneSnapshotUntilItsLastPage)
{
    const QString read
        = QStringLiteral("SELECT cShhnNm FROM UrgDnpyMs WHERE iUrgEDPNo = 101 AND iUrgMsNo = 1");
    const QString before = scalar(read).toString();
    ASSERT_FALSE(before.isEmpty());
    QStringList seen;
    QList<bool> held;
    onPage = [&](long page) {
        if (page == 1) {
            std::thread other([] {
                QSqlDatabase db = TDbRegistry::instance().current(nullptr);
                EXPECT_TRUE(fdktest::ExpectSql(db,
                    QStringLiteral(
                        "UPDATE UrgDnpyMs SET cShhnNm = '変更後' WHERE iUrgEDPNo = 101 AND iUrgMsNo = 1")));
                TDbRegistry::instance().closeThreadConnections();
            });
            other.join();
        }
        seen << scalar(read).toString();
        held << prn->HoldsReads();
    };
    QString err;
    ASSERT_TRUE(printInvoices(QStringLiteral("D080A00"), out.filePath(QStringLiteral("held.pdf")), err))
        << err.toStdString();
    ASSERT_GE(seen.size(), 3);
    for (qsizetype i = 0; i + 1 < seen.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(held.at(i));
        EXPECT_EQ(seen.at(i), before);
    }
    // Let go after the last page: what follows reads the saved rows.
    EXPECT_FALSE(held.last());
    EXPECT_FALSE(prn->HoldsReads());
    EXPECT_EQ(scalar(read).toString(), QStringLiteral("変更後"));
}

// A PDF split per customer: each chosen customer with a file name gets a
// file of its own pages; a customer without a file name is passed over, and
// a split that leaves no file at all is refused before the run starts. A
// sheet of several customers is no one's.
TEST_F(D080PrnTest, SplitPdfFilesPerCustomer)
{
    struct Case {
        const char *name;
        const char *form;
        QList<bool> named; // by customer, in the list's order
        QString error;
        QList<int> pages; // of each customer's file (-1 none)
    };
    const Case cases[] = {
        { "every customer named", "D080A00", { true, true, true }, QString(), { 1, 1, 1 } },
        { "an empty file name passed over", "D080A00", { true, false, true }, QString(), { 1, -1, 1 } },
        { "no file name at all", "D080A00", { false, false, false },
            QStringLiteral("1000N_PRINT_DATA_NOTHING"), { -1, -1, -1 } },
        { "a summary sheet of three customers", "D080B00", { true, true, true },
            QStringLiteral("1000N_PRINT_DATA_NOTHING"), { -1, -1, -1 } },
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = out.filePath(QStringLiteral("split%1").arg(++run));
        ASSERT_TRUE(QDir().mkpath(dir));
        QList<FDKPDF_SPLITINFO> split;
        QString err;
        const bool printed = printInvoices(
            QString::fromLatin1(c.form), QDir(dir).filePath(QStringLiteral("all.pdf")), err, 0, {}, 3, [&] {
                QString e;
                prn->MakePrintTkskList(work, e);
                ASSERT_TRUE(e.isEmpty()) << e.toStdString();
                split = prn->SplitList();
                ASSERT_EQ(split.size(), c.named.size());
                for (qsizetype i = 0; i < split.size(); ++i)
                    split[i].cFileName = c.named.at(i)
                        ? QDir(dir).filePath(QStringLiteral("c%1.pdf").arg(i + 1))
                        : QString();
                prn->SetSplit(split, true);
            });
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(printed);
            EXPECT_EQ(err, c.error);
        } else {
            EXPECT_TRUE(printed) << err.toStdString();
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        }
        for (qsizetype i = 0; i < c.pages.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const QString file = QDir(dir).filePath(QStringLiteral("c%1.pdf").arg(i + 1));
            if (c.pages.at(i) < 0)
                EXPECT_FALSE(QFile::exists(file));
            else
                EXPECT_EQ(pdfpost::PageCount(file), c.pages.at(i));
        }
        // Only the customers' files: none without a name.
        const QStringList written = QDir(dir).entryList(QDir::Files);
        for (const QString &f : written)
            EXPECT_TRUE(f.startsWith(u'c') || f == QStringLiteral("all.pdf")) << f.toStdString();
    }
}

// Saved conditions: every member round-trips through the keyed block; the
// billing day stays the run's own; keys a block lacks take their defaults;
// a damaged block is refused and changes nothing; the latest saved
// condition of "D080" is the one loaded.
TEST_F(D080PrnTest, SavedConditionsRoundTrip)
{
    TD080Prn a(proc.get()), b(proc.get());
    StD080PrintInfo &i = a.PrintInfo();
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
    const QByteArray blob = a.PackPrntJkn(version);
    EXPECT_EQ(version, QStringLiteral("1"));
    b.PrintInfo().skyDay = 20250210;
    ASSERT_TRUE(b.UnpackPrntJkn(blob, err)) << err.toStdString();
    const StD080PrintInfo &o = b.PrintInfo();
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
    c.PrintInfo().moduleWidth = 20;
    c.PrintInfo().shrKigenDay = 1;
    ASSERT_TRUE(c.UnpackPrntJkn(QByteArray(8, '\0'), err)) << err.toStdString();
    EXPECT_EQ(c.PrintInfo().moduleWidth, 16);
    EXPECT_EQ(c.PrintInfo().moduleAdj, 0);
    EXPECT_EQ(c.PrintInfo().inshiKijun, 31500);
    EXPECT_EQ(c.PrintInfo().shrKigenDay, 99999999);

    // A block cut short: refused, nothing changed.
    const StD080PrintInfo before = b.PrintInfo();
    EXPECT_FALSE(b.UnpackPrntJkn(blob.left(blob.size() / 2), err));
    EXPECT_EQ(err, QStringLiteral("D080E_JKN_BROKEN"));
    EXPECT_TRUE(same(b.PrintInfo(), before));

    // Saved under its name, the latest condition is loaded.
    TConditionKeeper keeper;
    ASSERT_TRUE(keeper.SavePrntJkn(QStringLiteral("D080"), i.jknNm, blob, blob.size(), version, err, false))
        << err.toStdString();
    TD080Prn d(proc.get());
    TPrtHelper h;
    ASSERT_TRUE(d.InitPrtMgr(&h, err)) << err.toStdString();
    ASSERT_TRUE(d.LoadPrntJkn(err)) << err.toStdString();
    EXPECT_EQ(d.PrintInfo().jknNm, i.jknNm);
    EXPECT_EQ(d.PrintInfo().ownItemCode, 13042);
}

} // namespace

namespace
{

// Runs a program and gives its standard output.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two OCR line words (13 or 8 digits) on one text line of the PDF that
// overlap or touch, as "left right"; empty when every one stands apart.
QString touchingOcrWords(const QString &file)
{
    const QString html = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), file, QStringLiteral("-") });
    static const QRegularExpression word(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>(\\d{13}|\\d{8})</word>"));
    struct Box {
        int page;
        double x0, y, x1;
        QString text;
    };
    QList<Box> boxes;
    int page = 0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++page;
        else
            boxes.append({ page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                m.captured(4) });
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box &a, const Box &b) {
        return std::tie(a.page, a.y, a.x0) < std::tie(b.page, b.y, b.x0);
    });
    for (int i = 1; i < boxes.size(); ++i) {
        const Box &a = boxes.at(i - 1), &b = boxes.at(i);
        if (a.page == b.page && qAbs(a.y - b.y) < 1 && b.x0 < a.x1 + 3)
            return a.text + u' ' + b.text;
    }
    return {};
}

// The payment-slip settings of the fixture company.
void slipSettings(StD080PrintInfo &i)
{
    i.kaishaCd = QStringLiteral("12345");
    i.dataId = QStringLiteral("07");
    i.inshiKijun = 31500;
    i.kanyushaKind = 3;
    i.kanyushaNm1 = QStringLiteral("株式会社フロント");
    i.kanyushaNm2 = QStringLiteral("経理部");
    i.tsushin[0] = QStringLiteral("毎度ありがとうございます。");
}

// The billed customers of the cutoff as worked out above, with the due day
// of their terms (the 31st of the following month: 2025-02-28).
struct SlipCase {
    long edp;
    long amount;
    const char *amountText, *taxText;
};
const SlipCase kSlips[] = {
    { 1, 32457, "32,457", "1,113" },
    { 2, 15206, "15,206", "451" },
    { 4, 861, "861", "73" },
};

// The digit runs of a text: the OCR lines, the agency lines (39 digits and
// "X", 44 digits) as the slip prints them.
QStringList runsOf(const QString &text, const QString &pattern)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

StFurikomiData expectedSlip(FurikomiKind kind, const SlipCase &c)
{
    const TFurikomiSetting fs = TFurikomiSetting::Load();
    StFurikomiData d;
    d.kind = kind;
    d.routingCode = kind == FurikomiKind::Conveni ? fs.barcodeRoutingCode : fs.ocrRoutingCode;
    d.companyCode = 12345;
    d.customerNo = c.edp;
    d.dataId = 7;
    d.deadline = kind == FurikomiKind::Conveni ? 250228 : 50228;
    d.amount = c.amount;
    d.stamp = kind == FurikomiKind::Conveni && c.amount >= 31500;
    d.agencyAccount = fs.agencyAccount;
    return d;
}

// The payment slips of a printed file in customer order: the agency lines
// and the OCR lines (postal, read as text) or the barcode (convenience
// store, rendered and read by zbar) of the three customers.
void readSlips(FurikomiKind kind, const QString &file, const QStringList &pages, const QString &png,
    QList<StFurikomiCodes> &slips)
{
    const QString text = pages.join(QLatin1Char('\n'));
    const QStringList daiko1 = runsOf(text, QStringLiteral("(\\d{39})X"));
    const QStringList daiko2 = runsOf(text, QStringLiteral("(?:^|\\s)(\\d{44})(?:\\s|$)"));
    ASSERT_EQ(daiko1.size(), 3);
    ASSERT_EQ(daiko2.size(), 3);
    slips = QList<StFurikomiCodes>(3);
    if (kind == FurikomiKind::Postal) {
        // Each line prints twice (both halves of the slip): take every other one.
        const auto lines = [&](const char *lead, int length) {
            QStringList all = runsOf(text,
                QStringLiteral("(?:^|\\s)(%1\\d{%2})(?:\\s|$)").arg(QLatin1String(lead)).arg(length - 1));
            all.removeDuplicates();
            return all;
        };
        const QStringList l5 = lines("5", 13), l6 = lines("6", 13), l8 = lines("8", 13), l7 = lines("7", 8);
        // The "5" line is the same for customers under 100.
        ASSERT_EQ(l5.size(), 1);
        ASSERT_EQ(l6.size(), 3);
        ASSERT_EQ(l8.size(), 3);
        ASSERT_EQ(l7.size(), 3);
        for (int n = 0; n < 3; ++n)
            slips[n].ocr = { l5.at(0), l6.at(n), l8.at(n), l7.at(n) };
    } else {
        runTool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-gray"), QStringLiteral("-png"),
                file, png });
        QStringList bars;
        for (int page = 1; page <= pages.size(); ++page)
            bars << runTool(QStringLiteral("zbarimg"),
                { QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                    QStringLiteral("-Scode128.enable"), png + QStringLiteral("-%1.png").arg(page) })
                        .remove(QChar(0x1D))
                        .remove(QStringLiteral("]C1"))
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        bars.sort(); // the customer number orders them
        ASSERT_EQ(bars.size(), 3) << bars.join(u' ').toStdString();
        for (int n = 0; n < 3; ++n)
            slips[n].barcode = bars.at(n);
    }
    for (int n = 0; n < 3; ++n)
        slips[n].daiko = { daiko1.at(n), daiko2.at(n) };
}

// Payment-slip invoices print through a printer that writes a PDF file (the
// dialog offers no PDF for the agency's paper). Read back from that file, the
// OCR lines (as text) and the barcode (rendered and read by zbar) decode, with
// the agency lines, to each customer's billed amount, the due day of its
// terms, the company code and the data ID.
TEST_F(D080PrnTest, PaymentSlipInvoicesDecodeToTheBilledAmounts)
{
    for (const char *tool : { "pdftotext", "pdftoppm", "zbarimg" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (poppler-utils, zbar-tools)";
    // Slip forms carry two customers a sheet; the invoice-and-slip forms one,
    // with that customer's invoice above its slip.
    struct SheetCase {
        const char *form;
        FurikomiKind kind;
        int sheets;
    };
    const SheetCase cases[]
        = { { "D040N08", FurikomiKind::Postal, 2 }, { "D040N09", FurikomiKind::Conveni, 2 },
              { "D040G10", FurikomiKind::Postal, 3 }, { "D040G11", FurikomiKind::Conveni, 3 } };
    for (const SheetCase &sc : cases) {
        const QString form = QString::fromLatin1(sc.form);
        const FurikomiKind kind = sc.kind;
        SCOPED_TRACE(form.toStdString());
        const QString file = out.filePath(form + QStringLiteral(".pdf"));
        QString err;
        ASSERT_TRUE(printInvoices(form, file, err, 0, slipSettings, 1)) << err.toStdString();
        EXPECT_EQ(prn->GetOverflow6Keta(), 0);
        EXPECT_EQ(prn->GetOverflow30Man(), 0);
        // The printer's file is complete once its job has ended: wait for it.
        QStringList pages = invoicePages(file);
        for (int i = 0; i < fdktest::kPatienceMs / 50 && pages.size() < sc.sheets; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
            pages = invoicePages(file);
        }
        ASSERT_EQ(pages.size(), sc.sheets);
        if (qEnvironmentVariableIsSet("FDK_KEEP_PDF_DIR"))
            QFile::copy(file, qEnvironmentVariable("FDK_KEEP_PDF_DIR") + u'/' + form + QStringLiteral(".pdf"));
        const QString text = pages.join(QLatin1Char('\n'));
        QList<StFurikomiCodes> slips;
        ASSERT_NO_FATAL_FAILURE(readSlips(kind, file, pages, out.filePath(form), slips));
        EXPECT_EQ(touchingOcrWords(file), QString()) << "OCR lines stand apart";
        for (int n = 0; n < 3; ++n) {
            const SlipCase &c = kSlips[n];
            SCOPED_TRACE(c.edp);
            StFurikomiData read;
            ASSERT_TRUE(TFurikomiCode::Decode(kind, slips[n], read, err)) << err.toStdString();
            EXPECT_TRUE(read == expectedSlip(kind, c));
            EXPECT_EQ(read.amount, c.amount);
            EXPECT_EQ(read.customerNo, c.edp);
            // The printed amount and tax beside the codes.
            const QString &page = pages.at(n * sc.sheets / 3);
            EXPECT_TRUE(page.contains(QString::fromLatin1(c.amountText)));
            EXPECT_TRUE(page.contains(QString::fromLatin1(c.taxText)));
            if (sc.sheets == 3) {
                // The invoice of the same customer above its slip.
                const InvoiceCase &inv = kInvoices[n];
                EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("御\\s*請\\s*求\\s*書"))));
                EXPECT_EQ(wordsBelow(page, QStringLiteral("前回御請求額")), inv.head);
                EXPECT_EQ(rateLine(page, 10),
                    QStringLiteral("%1 %2").arg(QLatin1String(inv.base10), QLatin1String(inv.tax10)));
                EXPECT_EQ(rateLine(page, 8),
                    QStringLiteral("%1 %2").arg(QLatin1String(inv.base8), QLatin1String(inv.tax8)));
            }
        }
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("お支払期限\\s+2025/02/28"))));
        EXPECT_TRUE(text.contains(QStringLiteral("郵便振替代行センター")));
        EXPECT_TRUE(text.contains(QStringLiteral("毎度ありがとうございます。")));
    }
}

// Amounts a slip cannot carry: 1,000,000 yen and negative amounts print no
// code and no agency line and raise the six-digit flag; 300,000 yen on a
// convenience-store slip prints the refusal text instead of the barcode.
TEST_F(D080PrnTest, PaymentSlipAmountsTheCodesCannotCarryAreRefused)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto billed = [this](long edp, const char *amount) {
        sql(QStringLiteral("UPDATE %1 SET mKnkSkyYn = ? WHERE iTkskEDPNo = ?").arg(prn->PrintTable()),
            { QString::fromLatin1(amount), qlonglong(edp) });
    };
    struct Case {
        const char *form;
        const char *amounts[3]; // customers 1, 2 and 4
        int overflow6, overflow30, agencyLines, barcodeRefused;
    };
    // clang-format off
    const Case cases[] = {
        { "D040N09", { "1000000", "-500", "300000" },       1, 1, 1, 1 },
        { "D040N09", { "999999.9999", "299999", "31500" },  0, 1, 3, 1 },
        { "D040N08", { "1000000", "-1", "999999" },         1, 0, 1, 0 },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        const QString file = out.filePath(QStringLiteral("over.pdf"));
        QFile::remove(file);
        QString err;
        ASSERT_TRUE(printInvoices(QString::fromLatin1(c.form), file, err, 0, slipSettings, 1, [&] {
            billed(1, c.amounts[0]);
            billed(2, c.amounts[1]);
            billed(4, c.amounts[2]);
        })) << err.toStdString();
        EXPECT_EQ(prn->GetOverflow6Keta(), c.overflow6);
        EXPECT_EQ(prn->GetOverflow30Man(), c.overflow30);
        const QString text = invoicePages(file).join(QLatin1Char('\n'));
        EXPECT_EQ(runsOf(text, QStringLiteral("(\\d{39})X")).size(), c.agencyLines);
        EXPECT_EQ(text.count(QStringLiteral("コンビニではお支払いいただけません")), c.barcodeRefused);
        // Exactly 1,000,000 still fills the digit boxes; a negative amount does not.
        if (QString::fromLatin1(c.amounts[0]) == u"1000000") {
            EXPECT_TRUE(text.contains(QStringLiteral("1 0 0 0 0 0 0")));
        }
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)-\\s*[15]\\d*\\s"))));
    }
}

} // namespace
