// Sales slip printing end to end: fixture slips printed to PDF in every form,
// the text of the PDF read back with pdftotext, the convenience-store barcode
// decoded by zbarimg from a rendered page, and the page list of a run.
#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/TestApp.h"
#include "tests/daily/D040prn/D040PrintRun.h"
#include "tests/support/SalesClerk.h"
#include "tests/support/StatementLog.h"

#include "daily/D040/D040prn.h"
#include "daily/D040/D040proc.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/db/DbTransaction.h"
#include "platform/managers/TFurikomiSetting.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/Barcode.h"
#include "platform/print/PdfPost.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrintPreview.h"
#include "platform/print/TPrintRun.h"
#include "platform/print/TPrtMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtSlipReader.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTest>
#include <QImage>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{

// Waits for the program as long as it takes: a busy machine is slow, not wrong.
QString run(const QString &program, const QStringList &args)
{
    // A program that cannot be started gives an empty string, as if it had printed nothing. The
    // exit code is not looked at.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext without layout: one text per page.
QStringList pdfPages(const QString &file)
{
    // -layout keeps the words of a row on one line, and the last argument sends the text to
    // standard output. pdftotext ends a page with a form feed, so five pages split into six parts;
    // the empty last one is taken off below.
    QStringList pages = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") })
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The objects of a run are members, because PrintForm fills them through references and the tests
// look at them afterwards. addSlip writes into the emptied slip tables, and printForm makes prn,
// helper and pipe anew on each call.
class D040PrnTest : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SlipTestEnv::SetUp();
        if (HasFatalFailure())
            return;
        // The names 35 and 8 are set on a fresh name manager before TD040Proc is made, so that its
        // Init already finds the folder of this test.
        TNameMgr::Release();
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.fdk")));
        proc = std::make_unique<TD040Proc>();
        ASSERT_EQ(proc->Init(), 1);
        // Slips the environment brings are removed, lines before headers, so that the keys from 1
        // up are free and the page counts depend on what a test adds.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM UrgDnpyMs")));
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM UrgDnpy")));
        // These two values come back in the payment codes: the barcode and the OCR test expect
        // them as 12345 and 7.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET cJshInfoNChr2 = '12345', cJshInfoNChr8 = '07'")));
    }
    void TearDown() override
    {
        // prn was made on the pointer held by proc and has to go before it. helper and pipe live
        // until the fixture is destroyed, but the callback of the pipe still points at prn, so
        // nothing may be printed after this.
        prn.reset();
        proc.reset();
        TNameMgr::Release();
        SlipTestEnv::TearDown();
    }

    // A slip of customer 1 (billed to itself) with n lines of 1,000 yen each.
    void addSlip(int edp, const QString &number, int lines, qint64 total, int printCount = 0)
    {
        d040test::AddSlip(db(), edp, number, lines, total, printCount);
    }

    // Prints the slips to a PDF in the form; false when the run did not start.
    bool printForm(const QString &code, const QString &file, QString &err,
        const std::function<void(StD040PrntJkn &)> &conditions = {}, const std::function<void()> &onPage = {})
    {
        return d040test::PrintForm(
            proc.get(), { prn, helper, pipe, ended }, code, file, err, conditions, onPage);
    }

    std::unique_ptr<TD040Proc> proc;
    std::unique_ptr<TD040Prn> prn;
    std::unique_ptr<TPrtHelper> helper;
    std::unique_ptr<TPipe> pipe;
    // PrintForm gives the end callback of the pipe the address of this member. The address stays
    // good for a second run on the same pipe, but the test has to set the flag back to false
    // first.
    bool ended = false;
    QTemporaryDir m_dir;
};

struct FormCase {
    const char *code;
    // Sheets for the three slips together. 5 is 1 + 3 + 1, the 14 lines cut into three pages as
    // with 6 lines a page; 4 is 1 + 2 + 1; 3 is a sheet for each slip; 2 is a form with two slips
    // to a sheet.
    int sheets; // for slips of 3, 14 and 2 lines
    const char *title; // on the first sheet
    bool totals; // the totals footer prints "次ページへ"
};

// clang-format off
const FormCase kForms[] = {
    { "D040A00", 5, "納品書", true }, { "D040A08", 5, "請求書", true },
    { "D040B00", 5, "領収証", true }, { "D040B08", 5, "領収証", true },
    { "D040C00", 5, "請求書", true }, { "D040C08", 5, "納品書", true },
    { "D040D00", 5, "物品受領書", true }, { "D040D16", 5, "物品受領書", true },
    { "D040E00", 5, "物品受領書", true }, { "D040E16", 5, "物品受領書", true },
    { "D040F00", 4, "請求書", true }, { "D040F08", 4, "請求書", true },
    { "D040G00", 4, "払込取扱票", true }, { "D040G08", 4, "払込取扱票", true },
    { "D040G10", 4, "払込取扱票", true }, { "D040G11", 4, "払込取扱票", true },
    { "D040H00", 4, "払込取扱票", true }, { "D040H08", 4, "払込取扱票", true },
    { "D040I00", 5, "統一伝票", false }, { "D040I01", 5, "統一伝票", false },
    { "D040J00", 5, "統一伝票", false }, { "D040K00", 5, "統一伝票", false },
    { "D040L00", 5, "統一伝票", false }, { "D040M00", 5, "統一伝票", false },
    { "D040N00", 2, "払込取扱票", false }, { "D040N08", 2, "払込取扱票", false },
    { "D040N09", 2, "払込取扱票", false }, { "D040O00", 2, "払込取扱票", false },
    { "D090B00", 3, "領収証", false }, { "D090B08", 3, "領収証", false },
};
// clang-format on

TEST_F(D040PrnTest, EveryFormPrintsTheFixtureSlipsToPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // AddSlip splits the total at 10/11 into net and tax: 3300 becomes 3000 and 300, which fits
    // three lines of 1,000 yen at 10 %. The slip of 14 lines is there to run over several pages.
    addSlip(1, QStringLiteral("S-0001"), 3, 3300);
    addSlip(2, QStringLiteral("S-0002"), 14, 15400);
    addSlip(3, QStringLiteral("S-0003"), 2, 2200);
    for (const FormCase &c : kForms) {
        const QString code = QString::fromLatin1(c.code);
        SCOPED_TRACE(c.code);
        const QString file = m_dir.filePath(code + QStringLiteral(".pdf"));
        QString err;
        // Fatal, so the first form that cannot print ends the test. What a finished PDF holds is
        // checked without stopping, and the trace names the form.
        ASSERT_TRUE(printForm(code, file, err)) << err.toStdString();
        const QStringList pages = pdfPages(file);
        EXPECT_EQ(pages.size(), c.sheets);
        EXPECT_EQ(helper->WrittenFiles(), QStringList { file });
        // first() must not be called on an empty list; the page count above has already reported
        // the failure.
        if (pages.isEmpty())
            continue;
        const QString all = pages.join(QLatin1Char('\n'));
        EXPECT_TRUE(pages.first().contains(QString::fromUtf8(c.title)));
        // Header: own company and the slip number (payment slips carry the payer).
        const bool pay = code.startsWith(QLatin1String("D040N")) || code == QLatin1String("D040O00");
        if (!pay) {
            EXPECT_TRUE(all.contains(QStringLiteral("S-0001")));
            EXPECT_TRUE(all.contains(QStringLiteral("サンプル")) || all.contains(QStringLiteral("株式会社")));
        }
        EXPECT_TRUE(all.contains(QStringLiteral("山田商店")));
        // True for D040A to D040H. The unified slips D040I to D040M, the payment slips and the
        // D090 receipts are taken out, so the line name and the totals are not asked of them.
        const bool delivery = !code.startsWith(QLatin1String("D040I")) && !code.startsWith(QLatin1String("D040J"))
            && !code.startsWith(QLatin1String("D040K")) && !code.startsWith(QLatin1String("D040L"))
            && !code.startsWith(QLatin1String("D040M")) && !pay && !code.startsWith(QLatin1String("D090"));
        if (delivery) {
            // Lines and the totals of the slip's last page.
            EXPECT_TRUE(all.contains(QStringLiteral("ボールペン 黒 1")));
            EXPECT_TRUE(all.contains(QStringLiteral("15,400")));
            EXPECT_TRUE(all.contains(QStringLiteral("3,300")));
        }
        // The slip of 14 lines is the one that goes on to another page and so carries this note.
        if (c.totals) {
            EXPECT_TRUE(all.contains(QStringLiteral("次ページへ")));
        }
        // On D040I the last line of the longest slip has to appear as well, which shows that the
        // end of the slip is not lost where its pages are cut.
        if (code.startsWith(QLatin1String("D040I"))) {
            EXPECT_TRUE(all.contains(QStringLiteral("ボールペン 黒 14")));
        }
    }
}

// A slip as a clerk enters it: a 10 % line, a reduced-rate line, a discount
// (no quantity, no unit price), a comment line, and a customer whose address
// is long. The fields the engine is given are kept page by page.
class D040PrnLinesTest : public D040PrnTest
{
protected:
    void SetUp() override
    {
        D040PrnTest::SetUp();
        if (HasFatalFailure())
            return;
        // The first address line is made long on purpose: PayerAddressKeepsItsLines looks for both
        // lines whole on the payment slip.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET cAddress1 = ?, cAddress2 = ? WHERE iTkskEDPNo = 1"),
            { QStringLiteral("東京都千代田区神田須田町一丁目五番地十二号"),
                QStringLiteral("山田ビルディング２階") }));
        // The header totals are those of the lines below: 1000 + 600 - 100 = 1500 net, 100 + 48 -
        // 10 = 138 tax, 1638 together. A change to a line has to be carried over here.
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, cTkskNm, "
                           "iSkyTkskEDPNo, cSkyTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, "
                           "mTtlKngk, iKshDayShmkr, cTky, iTaxRateKbCd, iTaxKsnTmng, iTaxHsShr) "
                           "VALUES (1, 'S-0001', 20240415, 1, '株式会社山田商店', 1, '株式会社山田商店', 1, "
                           "4, 1500, 138, 1638, 20240531, '四月分', 4, 2, 1)")));
        // kind is 1 for a product, 3 for a discount and 8 for a comment; rate is 4 for the 10 %
        // lines and 5 for the reduced one. The amounts are passed as text and not as binary
        // floating point.
        struct Line {
            int kind, taxKb, rate;
            const char *name;
            const char *qty, *price, *amount, *tax;
        };
        // clang-format off
        const Line lines[] = {
            { 1, 1, 4, "ボールペン 黒", "2", "500", "1000", "100" },
            { 1, 1, 5, "緑茶 ティーバッグ", "3", "200", "600", "48" },
            { 3, 1, 4, "お値引き", "0", "0", "-100", "-10" },
            { 8, 0, 0, "次回の納品は月末です", "0", "0", "0", "0" },
        };
        // clang-format on
        int n = 0;
        // ++n numbers the lines from 1. The comment line is stored with product 0 and an empty
        // unit, since it has neither.
        for (const Line &l : lines)
            ASSERT_TRUE(exec(
                QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, "
                               "mSry, cTni, mTnk, mKngk, iTaxKb, iTaxRateKbCd, mZnkTaxYn, cBikou) "
                               "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"),
                { ++n, l.kind, l.kind == 8 ? 0 : 1, QString::fromUtf8(l.name), QString::fromLatin1(l.qty),
                    l.kind == 8 ? QStringLiteral("") : QStringLiteral("個"), QString::fromLatin1(l.price),
                    QString::fromLatin1(l.amount), l.taxKb, l.rate, QString::fromLatin1(l.tax) }));
    }

    // Prints the slip in the form; the fields of every page, by identifier.
    QList<QHash<QString, QString>> fieldsOf(const QString &code, const QString &file)
    {
        QList<QHash<QString, QString>> pages;
        QString err;
        // The callback runs when a page is filled and before the next one replaces its fields, so
        // they are copied there. helper is read at that moment, because printForm puts a new one
        // in its place before the run starts.
        const bool ok = printForm(code, file, err, {}, [&] { pages.append(helper->PageFields()); });
        EXPECT_TRUE(ok) << err.toStdString();
        return pages;
    }

    static QString field(
        const QHash<QString, QString> &page, int part, int section, int row, int group, int item)
    {
        // Tells a field that was not given at all from one given as an empty text, which a plain
        // default would hide.
        return page.value(prtfield::Id(part, section, row, group, item), QStringLiteral("<unset>"));
    }
};

TEST_F(D040PrnLinesTest, DeliveryLinesPrintWhatEachLineHolds)
{
    const auto pages = fieldsOf(QStringLiteral("D040A00"), m_dir.filePath(QStringLiteral("lines.pdf")));
    ASSERT_EQ(pages.size(), 1);
    const auto &pg = pages.first();
    // Here a blank may be an empty text or a field left out, as both print nothing, so the marker
    // for unset fields is turned into an empty string.
    const auto shown = [&](int part, int section, int row, int group, int item) {
        return field(pg, part, section, row, group, item).remove(QStringLiteral("<unset>"));
    };
    struct Row {
        int row;
        const char *taxClass; // remarks column with the tax class chosen
        const char *qty, *price; // as printed; empty: blank
        const char *mark; // reduced rate
    };
    // clang-format off
    const Row rows[] = {
        { 1, "外税", "2", "500", "" },
        { 2, "外税", "3", "200", "※" },
        { 3, "外税", "", "", "" }, // discount: no quantity, no unit price
        { 4, "", "", "", "" }, // comment: no tax class
    };
    // clang-format on
    for (const Row &r : rows) {
        SCOPED_TRACE(r.row);
        // The form has three parts, and each of them has to carry the same values for a line.
        for (int part = 1; part <= 3; ++part) {
            EXPECT_EQ(shown(part, 2, r.row, 1, 80546), QString::fromUtf8(r.taxClass));
            EXPECT_EQ(shown(part, 2, r.row, 1, 1087), QString::fromLatin1(r.qty));
            EXPECT_EQ(shown(part, 2, r.row, 51, 1088), QString::fromLatin1(r.price));
            EXPECT_EQ(shown(part, 2, r.row, 1, 80612), QString::fromUtf8(r.mark));
        }
    }
    // Totals per rate, tax once per class and slip (truncated), the standard rate first.
    EXPECT_EQ(shown(1, 9, 0, 1, 80613),
        QStringLiteral("10%対象 900円(消費税 90円)　※軽減8%対象 600円(消費税 48円)　※は軽減税率対象"));
}

// The payer's address on the payment slip: each address line whole, never
// cut inside a place name.
TEST_F(D040PrnLinesTest, PayerAddressKeepsItsLines)
{
    const auto pages = fieldsOf(QStringLiteral("D040N09"), m_dir.filePath(QStringLiteral("pay.pdf")));
    ASSERT_FALSE(pages.isEmpty());
    // The values are taken without their identifiers: the test asks that a text is printed, not
    // which field holds it.
    const QStringList values = pages.first().values();
    EXPECT_TRUE(values.contains(QStringLiteral("東京都千代田区神田須田町一丁目五番地十二号")));
    EXPECT_TRUE(values.contains(QStringLiteral("山田ビルディング２階")));
    // These are the first ten characters of the address, which a cut to a fixed width would leave
    // as a value of its own.
    EXPECT_FALSE(values.contains(QStringLiteral("東京都千代田区神田須")));
}

// Every form's detail texts fit their row (type no taller than the field,
// the field inside the row), and the sample warning of a payment slip
// touches none of its texts or fields.
TEST(PrintForms, DetailTextsFitTheirRowsAndTheSampleNoteClearsTheSlip)
{
    QList<prtform::Form> forms = prtform::ListForFunction(QStringLiteral("D040"));
    forms += prtform::ListForFunction(QStringLiteral("D090"));
    ASSERT_FALSE(forms.isEmpty());
    for (const prtform::Form &form : forms) {
        SCOPED_TRACE(form.code.toStdString());
        for (auto it = form.blocks.cbegin(); it != form.blocks.cend(); ++it) {
            const prtform::Block &b = *it;
            // Groups 61-69 are the lines of the second slip of a sheet of two: their own rows.
            const auto half = [](const prtform::Field &f) { return f.group > 60 && f.group < 70 ? 1 : 0; };
            // The highest top edge of the detail fields, one for each half of the sheet. 1e9 lies
            // beyond the positions of a form, so the first field found replaces it.
            double top[2] = { 1e9, 1e9 };
            for (const prtform::Field &f : b.fields)
                if (f.detail)
                    top[half(f)] = std::min(top[half(f)], f.rect.y());
            for (const prtform::Field &f : b.fields) {
                if (!f.detail)
                    continue;
                SCOPED_TRACE(f.item);
                // size is in points and rect in tenths of a millimetre, so a type of 9 points is 9
                // × 254 / 72 = 31.75 high. With the slack of 2.0 a field passes from a height of
                // 29.75 up.
                EXPECT_LE(f.size * 254.0 / 72.0, f.rect.height() + 2.0) << "type taller than its field";
                // A row reaches from its highest field down by one pitch; a field that ends lower
                // would run into the row of the next line.
                EXPECT_LE(f.rect.bottom(), top[half(f)] + b.rowPitch + 0.01) << "field below its row";
            }
            // The sample note is compared with the blocks whose name starts with pay; the checks
            // below do not apply to the others.
            if (!it.key().startsWith(QLatin1String("pay")))
                continue;
            for (const prtform::Text &t : b.texts)
                EXPECT_FALSE(form.sampleRect.intersects(t.rect)) << t.text.toStdString();
            for (const prtform::Field &f : b.fields)
                EXPECT_FALSE(form.sampleRect.intersects(f.rect)) << f.item;
        }
    }
}

// Fields of one block whose boxes overlap although both can hold a value on
// the same page; pairs that never print together are listed with the reason.
TEST(PrintForms, FieldsThatPrintTogetherDoNotOverlap)
{
    // A pair listed here silences the overlap in whichever form it occurs, so it may be added only
    // when the two fields cannot both hold a value on one page.
    struct Alternative {
        int item1, item2;
        const char *reason;
    };
    // clang-format off
    static const Alternative alternatives[] = {
        { 99040, 99041, "barcode below 300,000 yen, the refusal text in its place from 300,000 yen" },
        { 1087, 1087, "invoice: quantity of a sales line, the block title of a total line" },
        { 1087, 1021, "invoice: unit of a sales line, the block title of a total line" },
        { 1088, 1088, "invoice: unit price of a sales line, the tax title of a total line" },
        { 1088, 80437, "invoice: price decimals of a sales line, the tax title of a total line" },
        { 80496, 80520, "receipt: the deposit's customer or the sales slip's addressee" },
        { 80497, 80521, "receipt: the deposit's customer or the sales slip's addressee" },
        { 80498, 80522, "receipt: the deposit's customer or the sales slip's addressee" },
        { 80499, 80523, "receipt: the deposit's customer or the sales slip's addressee" },
        { 80500, 80523, "receipt: the deposit's customer or the sales slip's addressee" },
        { 80503, 80526, "receipt: the deposit's customer or the sales slip's addressee" },
        { 21002, 20002, "receipt: the deposit's date or the sales slip's date" },
        { 1014, 1014, "order: product name of a line, the label of the tax line" },
        { 80091, 80091, "label: the customer code, in the one group of the postal code's digits" },
    };
    // clang-format on
    const auto alternative = [](int a, int b) {
        // Both orders match, since the field order of the form decides which item comes first. A
        // pair of equal items, such as 1087 and 1087, lets two fields of one item share a place.
        return std::any_of(std::begin(alternatives), std::end(alternatives), [&](const Alternative &x) {
            return (x.item1 == a && x.item2 == b) || (x.item1 == b && x.item2 == a);
        });
    };
    // The form files themselves are read, not the list of one function, so a form that belongs to
    // neither D040 nor D090 is checked too.
    const QDir dir(QStringLiteral(FDK_TEST_SOURCE_DIR "/resources/forms"));
    const QStringList files = dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString err;
        const auto form = prtform::Parse(file.readAll(), err);
        // A form that cannot be parsed stops the test here and does not pass as one without
        // overlaps.
        ASSERT_TRUE(form) << err.toStdString();
        for (auto it = form->blocks.cbegin(); it != form->blocks.cend(); ++it) {
            const prtform::Block &b = *it;
            // A detail field against a header or footer field: every row of it.
            const auto area = [&](const prtform::Field &f, bool allRows) {
                QRectF r = f.rect;
                // A detail field is repeated for each line, so its column is its height plus lines
                // - 1 pitches: with 6 lines, a pitch of 70 and a height of 50 it covers 50 + 5 ×
                // 70 = 400. The max keeps a form of 0 lines from shrinking the box.
                if (f.detail && allRows)
                    r.setHeight(r.height() + std::max(0, form->lines - 1) * b.rowPitch);
                return r;
            };
            for (qsizetype i = 0; i < b.fields.size(); ++i) {
                // Starting at i + 1 meets each pair once and compares no field with itself.
                for (qsizetype j = i + 1; j < b.fields.size(); ++j) {
                    const prtform::Field &f = b.fields.at(i), &g = b.fields.at(j);
                    // Two detail fields move down the rows together, so comparing them in the
                    // first row is enough. The whole column is needed when one of the two stays in
                    // place.
                    const bool allRows = f.detail != g.detail;
                    const QRectF both = area(f, allRows).intersected(area(g, allRows));
                    // Edges that touch or differ by rounding leave less than 0.01 in one direction
                    // and do not count as an overlap.
                    if (both.width() < 0.01 || both.height() < 0.01 || alternative(f.item, g.item))
                        continue;
                    // Not fatal, so the loops go on and one run of the test lists the other
                    // overlapping pairs too.
                    ADD_FAILURE() << "block " << it.key().toStdString() << ": " << f.section << "/" << f.group
                                  << "/" << f.item << " over " << g.section << "/" << g.group << "/"
                                  << g.item;
                }
            }
        }
    }
}

// The digits under a convenience-store barcode start where the bars start
// and end within them, narrowed where they would be wider.
TEST(Barcode, DigitsStayUnderTheBars)
{
    // Drawing the digits needs fonts, and fonts need the application object.
    fdktest::EnsureApplication();
    const QString digits = QStringLiteral("91234512345100000107000000102405310000163820");
    const barcode::Bars bars = barcode::Gs1_128(digits);
    ASSERT_TRUE(bars.error.isEmpty()) << bars.error.toStdString();
    // At 10 dots a millimetre a module of 1.6 dots is 0.16 mm wide. The box runs from 300 to 1200
    // in an image of 1400 dots, so digits that stray out on either side still leave a trace.
    const double dotsPerMm = 10, module = 1.6;
    QImage img(1400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QRectF rect(300, 20, 900, 150);
    {
        // The block ends the painter before the pixels of the image are read.
        QPainter p(&img);
        barcode::PaintGs1_128(p, rect, digits, module, 0, dotsPerMm);
    }
    // The digits are looked for in the lowest 3 mm: 170 - 30 = 140, so rows 141 to 169 are
    // searched and the bars above them do not count.
    const double textTop = rect.bottom() - 3.0 * dotsPerMm;
    // Both start outside the image on the opposite side, so the first dark pixel sets them. If
    // right is still -1 afterwards, nothing was drawn.
    int left = img.width(), right = -1;
    for (int y = int(textTop) + 1; y < int(rect.bottom()); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no digits drawn";
    // One dot either way is allowed for rounding at the edges. The right limit comes from the
    // bars, their modules times 1.6, and not from the box, which can be wider.
    EXPECT_GE(left, int(rect.x()) - 1);
    EXPECT_LE(right, int(rect.x() + bars.modules * module) + 1);
}

TEST_F(D040PrnTest, PageListCutsSlipsIntoPages)
{
    // With 6 lines a page the 14 lines make 1-6, 7-12 and 13-14, the slip without lines makes no
    // page on this form, and the 2 lines make the fourth page.
    addSlip(1, QStringLiteral("S-0001"), 14, 15400);
    addSlip(2, QStringLiteral("S-0002"), 0, 0);
    addSlip(3, QStringLiteral("S-0003"), 2, 2200);
    prn = std::make_unique<TD040Prn>(proc.get());
    prn->Init();
    // No print manager is connected in this test, so the code of the form and its line and part
    // counts are set by hand.
    prn->ReportInfo().cYoshikiCd = QStringLiteral("D040A00");
    prn->ReportInfo().sLineCount = 6;
    prn->ReportInfo().sPartCount = 3;
    QString err;
    ASSERT_EQ(prn->MakePageList(err), 4) << err.toStdString();
    const auto &p = prn->PageList();
    EXPECT_EQ(p.at(0).lFirst, 1);
    EXPECT_EQ(p.at(0).lLast, 6);
    EXPECT_EQ(p.at(1).lFirst, 7);
    EXPECT_EQ(p.at(2).lLast, 14);
    EXPECT_EQ(p.at(2).bTaxLine, 1);
    EXPECT_EQ(p.at(3).lEDPNo, 3);
    EXPECT_EQ(p.at(3).sPage, 4);
    // One page per slip on the receipts, slips without lines included.
    prn->ReportInfo().cYoshikiCd = QStringLiteral("D090B00");
    EXPECT_EQ(prn->MakePageList(err), 3);
    StD040PrnPage e;
    // Pages count from 1, so after three pages a fourth is past the end, told by false and a
    // message code.
    EXPECT_FALSE(prn->GetPageInfo(4, e, err));
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
}

// A run reads the slips' headers once, with the page list, and the lines of
// all its slips once more, for the pages and the print manager alike: on a
// form that cuts slips into pages and on one that prints a page a slip.
TEST_F(D040PrnTest, ARunReadsEachSlipOnce)
{
    addSlip(1, QStringLiteral("S-0001"), 14, 15400);
    addSlip(2, QStringLiteral("S-0002"), 2, 2200);
    for (const char *form : { "D040A00", "D090B00" }) {
        SCOPED_TRACE(form);
        QString err;
        bool printed = false;
        // Statements are collected over the whole run, from the page list to the end of the job.
        // The result is carried out of the lambda and asserted afterwards.
        const QStringList statements = fdktest::StatementsDuring([&] {
            printed = printForm(QString::fromLatin1(form),
                m_dir.filePath(QString::fromLatin1(form) + QStringLiteral(".pdf")), err);
        });
        ASSERT_TRUE(printed) << err.toStdString();
        // Headers and lines are counted apart: one statement for each table, although the run
        // prints two slips.
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpy")), 1)
            << statements.join(u'\n').toStdString();
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpyMs")), 1)
            << statements.join(u'\n').toStdString();
    }
}

// A run holds the slips of one chunk of its pages at most: read before its
// first page is filled, let go after its last page is drawn; a page asked
// for again (a preview that goes back) reads its chunk again, once.
TEST_F(D040PrnTest, ARunHoldsOneChunkOfSlipsAndReadsItAgainWhenAPageComesBack)
{
    // Enough slips to need a second chunk. With one line each a slip is one page, so page n shows
    // slip n.
    constexpr int kSlips = int(prtslips::kPerRead) + 120;
    {
        // One transaction takes the many inserts and is committed before the run reads them.
        DbTransaction tx(db());
        for (int n = 1; n <= kSlips; ++n)
            addSlip(n, QStringLiteral("S-%1").arg(n, 5, 10, QLatin1Char('0')), 1, 1100);
        ASSERT_TRUE(tx.commit());
    }
    QString err;
    qsizetype most = 0;
    QList<QString> numbers; // the slip number each page printed
    // The slip number in the first part of D040A00; the identifier comes out as F011005320001.
    const QString number = prtfield::Id(1, 1, 0, 53, 20001);
    ASSERT_TRUE(printForm(QStringLiteral("D040A00"), m_dir.filePath(QStringLiteral("chunks.pdf")), err, {}, [&] {
        // Sampled at each filled page, since the number held is 0 again once the run is over.
        most = std::max(most, prn->HeldSlips());
        numbers << helper->PageFields().value(number);
    })) << err.toStdString();
    ASSERT_EQ(numbers.size(), kSlips);
    EXPECT_EQ(numbers.first(), QStringLiteral("S-00001"));
    EXPECT_EQ(numbers.last(), QStringLiteral("S-%1").arg(kSlips, 5, 10, QLatin1Char('0')));
    EXPECT_GT(most, 0);
    EXPECT_LE(most, prtslips::kPerRead);
    EXPECT_EQ(prn->HeldSlips(), 0) << "the last chunk is let go after its last page";
    struct Back {
        long page;
        int reads; // statements of headers and of lines each
    };
    // The run has let its slips go, so page 1 costs a read and page 2, in the same chunk, none.
    // The last page lies in another chunk, which takes the place of the first, so page 1 has to be
    // read once more.
    for (const Back &b : { Back { 1, 1 }, Back { 2, 0 }, Back { kSlips, 1 }, Back { 1, 1 } }) {
        SCOPED_TRACE(b.page);
        bool filled = false;
        // Asked of the printing object directly, without a job. It still fills the helper of the
        // finished run, which is where the fields are read below.
        const QStringList statements = fdktest::StatementsDuring([&] { filled = prn->RequestNextData(b.page, err); });
        ASSERT_TRUE(filled) << err.toStdString();
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpy")), b.reads)
            << statements.join(u'\n').toStdString();
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpyMs")), b.reads)
            << statements.join(u'\n').toStdString();
        EXPECT_EQ(helper->PageFields().value(number), numbers.at(b.page - 1));
        EXPECT_LE(prn->HeldSlips(), prtslips::kPerRead);
    }
}

// A slip another user deletes or changes while the run goes on prints as the
// page list read it, also one of a later chunk; the run's reads are let go
// after its last page, so what it books and reads afterwards is current.
TEST_F(D040PrnTest, SlipsChangedDuringTheRunPrintAsThePageListReadThem)
{
    constexpr int kSlips = int(prtslips::kPerRead) + 120;
    // This slip and the changed one lie past the first chunk, which is what the run has loaded
    // when its first page is filled. A run that went back to the live tables for the next chunk
    // would show the deletion and the change.
    constexpr int kDeleted = int(prtslips::kPerRead) + 60;
    constexpr int kChanged = int(prtslips::kPerRead) + 61;
    {
        DbTransaction tx(db());
        for (int n = 1; n <= kSlips; ++n)
            addSlip(n, QStringLiteral("S-%1").arg(n, 5, 10, QLatin1Char('0')), 1, 1100);
        ASSERT_TRUE(tx.commit());
    }
    const QString number = prtfield::Id(1, 1, 0, 53, 20001);
    QStringList numbers; // the slip number each page printed
    bool changed = false;
    QString err;
    ASSERT_TRUE(printForm(QStringLiteral("D040A00"), m_dir.filePath(QStringLiteral("during.pdf")), err, {}, [&] {
        numbers << helper->PageFields().value(number);
        // The tables are changed once, at the first page. The number is noted before this return,
        // so that numbers gets an entry for each page.
        if (changed)
            return;
        changed = true;
        // The run may still hold its reads on the connection of the test, so the other user works
        // through a second one.
        OnOtherConnection([] {
            QSqlDatabase other = TDbRegistry::instance().current(nullptr);
            ASSERT_TRUE(fdktest::ExpectSql(other, QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { kDeleted }));
            ASSERT_TRUE(fdktest::ExpectSql(other, QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = ?"), { kDeleted }));
            ASSERT_TRUE(fdktest::ExpectSql(other,
                QStringLiteral("UPDATE UrgDnpy SET cUrgDnpyNo = 'CHANGED' WHERE iUrgEDPNo = ?"), { kChanged }));
        });
    })) << err.toStdString();
    ASSERT_EQ(numbers.size(), kSlips);
    EXPECT_EQ(numbers.at(kDeleted - 1), QStringLiteral("S-%1").arg(kDeleted, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(numbers.at(kChanged - 1), QStringLiteral("S-%1").arg(kChanged, 5, 10, QLatin1Char('0')));
    // With the reads let go, the queries below see the table as it is: the deleted slip has no row
    // and reads as an empty string, and the changed one has its new number.
    EXPECT_FALSE(prn->HoldsReads());
    EXPECT_EQ(StoredSlipColumn(kDeleted, "cUrgDnpyNo"), QString());
    EXPECT_EQ(StoredSlipColumn(kChanged, "cUrgDnpyNo"), QStringLiteral("CHANGED"));
}

// A preview keeps the run's snapshot while it is open: a page asked for
// again after another user changed its slip (its chunk dropped, the last
// page drawn) shows what it showed first. Closing it lets the snapshot go,
// and the run's end steps see the change.
TEST_F(D040PrnTest, APreviewKeepsTheRunsReadsUntilItCloses)
{
    constexpr int kSlips = int(prtslips::kPerRead) + 120;
    {
        DbTransaction tx(db());
        for (int n = 1; n <= kSlips; ++n)
            addSlip(n, QStringLiteral("S-%1").arg(n, 5, 10, QLatin1Char('0')), 1, 1100);
        ASSERT_TRUE(tx.commit());
    }
    prn = std::make_unique<TD040Prn>(proc.get());
    prn->Init();
    // TPrintRun is used here in place of PrintForm, because the test needs its preview and its end
    // steps.
    TPrintRun run(nullptr, 0);
    run.SetPrinter([this] { return prn.get(); });
    // 2 is the preview; Start gets the same number below, and the done step receives it as the
    // kind of the outcome.
    run.SetMode(2);
    QList<long> asked;
    QString err;
    ASSERT_TRUE(run.Open(*prn, err)) << err.toStdString();
    // Wraps the handler that Open installed: inner copies it before the new one is assigned, so
    // pages are still filled while their numbers are noted. This has to come after Open, and
    // before Start to see the first page.
    run.Pipe()->OnRequestNextData = [&, inner = run.Pipe()->OnRequestNextData](TPipe *p, long page) {
        asked << page;
        inner(p, page);
    };
    QList<tagStREPORTINFO> list;
    long count = 0;
    run.Helper()->GetReportsInfoList(QStringLiteral("D040"), count, list, -1, 0);
    for (const tagStREPORTINFO &r : list)
        if (r.cYoshikiCd == QLatin1String("D040A00"))
            prn->ReportInfo() = r;
    prn->PrintInfo().dnpyNo = 1;
    ASSERT_TRUE(run.Start([this](QString &e) { return prn->Start(2, e); }, err)) << err.toStdString();
    ASSERT_TRUE(run.Helper()->RunPendingJob());
    auto *win = qobject_cast<TPrintPreview *>(run.Helper()->PreviewWindow());
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->PageCount(), kSlips);
    // The preview fills a page when it is shown: after opening it has asked for page 1 and no
    // other, although it knows the full count.
    EXPECT_EQ(asked, (QList<long> { 1 }));
    const QString number = prtfield::Id(1, 1, 0, 53, 20001);
    // A copy, because the preview drops its fields of page 1 later in the test.
    const TPrintPreview::Fields first = *win->KeptFields(1);
    EXPECT_EQ(first.value(number), QStringLiteral("S-00001"));

    OnOtherConnection([] {
        QSqlDatabase other = TDbRegistry::instance().current(nullptr);
        ASSERT_TRUE(fdktest::ExpectSql(
            other, QStringLiteral("UPDATE UrgDnpy SET cUrgDnpyNo = 'CHANGED' WHERE iUrgEDPNo = 1"), {}));
    });
    QApplication::setActiveWindow(win);
    // The key goes to the focus widget, so the window is activated first. End jumps to the last
    // page, after which a run without a preview would let its reads go.
    QTest::keyClick(win->focusWidget(), Qt::Key_End);
    EXPECT_EQ(win->CurrentPage(), kSlips);
    EXPECT_TRUE(prn->HoldsReads()) << "the last page drawn: the preview can still go back";
    // Shows as many further pages as the preview keeps, from 2 to 1 + kKeptPages, which crowds
    // page 1 out.
    for (long p = 2; p <= 1 + TPrintPreview::kKeptPages; ++p)
        ASSERT_TRUE(win->ShowPage(p));
    // Cleared, so that asked tells whether going back to page 1 fetched it again.
    asked.clear();
    QTest::keyClick(win->focusWidget(), Qt::Key_Home);
    ASSERT_EQ(asked, (QList<long> { 1 })) << "page 1 was dropped";
    EXPECT_EQ(*win->KeptFields(1), first) << "as the run read it";

    // Starts as true, so that the check below also fails if the done step does not run.
    bool heldAtEnd = true;
    QString seenAtEnd;
    TPrintRun::EndSteps steps;
    // The state is looked at inside the step, because the reads have to be gone by the time the
    // end steps run, not just after End returns.
    steps.done = [&](const TPrintRun::Outcome &out) {
        EXPECT_EQ(out.kind, 2);
        heldAtEnd = prn->HoldsReads();
        seenAtEnd = StoredSlipColumn(1, "cUrgDnpyNo");
    };
    EXPECT_TRUE(prn->HoldsReads());
    win->close();
    // No event loop is running, so a deletion that close() has queued is carried out by hand
    // before the run is ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(run.End(2, steps));
    EXPECT_FALSE(heldAtEnd);
    EXPECT_EQ(seenAtEnd, QStringLiteral("CHANGED"));
    EXPECT_FALSE(prn->HoldsReads());
}

// A run with more pages than a run can number is refused by its slips'
// headers, before any line is read: the window's slips and named ones alike.
TEST_F(D040PrnTest, ARunPastThePageLimitIsRefusedBeforeItsLinesAreRead)
{
    // Each slip gets one line and so makes one page, which puts this number one page over the
    // limit.
    const int slips = int(slipprn::kMaxPages) + 1;
    // The recursive query counts from 1 up to the number of slips, so one statement writes all the
    // headers; single inserts through addSlip would take much longer.
    ASSERT_TRUE(fdktest::ExpectSql(db(),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO UrgDnpy (iUrgEDPNo, cUrgDnpyNo, iUrgDnpyDay, iTkskEDPNo, iSkyTkskEDPNo, "
                       "iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk) "
                       "SELECT i, 'S-' || i, 20240415, 1, 1, 1, 1, 1000, 100, 1100 FROM n"),
        { slips }));
    ASSERT_TRUE(fdktest::ExpectSql(db(),
        QStringLiteral("INSERT INTO UrgDnpyMs (iUrgEDPNo, iUrgMsNo, iUrgMsKb, iShhnEDPNo, cShhnNm, mSry, mTnk, "
                       "mKngk, iTaxKb) SELECT iUrgEDPNo, 1, 1, 1, 'ボールペン', 2, 500, 1000, 1 FROM UrgDnpy")));
    // The same slips by key, so that both ways of choosing them meet the same limit.
    QList<long> named;
    for (long n = 1; n <= slips; ++n)
        named << n;
    for (const bool byName : { false, true }) {
        SCOPED_TRACE(byName ? "named slips" : "the window's slips");
        prn = std::make_unique<TD040Prn>(proc.get());
        prn->Init();
        prn->ReportInfo().cYoshikiCd = QStringLiteral("D040A00");
        prn->ReportInfo().sLineCount = 6;
        prn->ReportInfo().sPartCount = 3;
        if (byName)
            prn->SetRunSlips(named);
        QString err;
        short entries = 0;
        const QStringList statements = fdktest::StatementsDuring([&] { entries = prn->MakePageList(err); });
        // -1 is the refusal. That no statement reads the lines and no slip is held shows that the
        // headers alone decided it.
        EXPECT_EQ(entries, -1);
        EXPECT_EQ(err, QStringLiteral("1000E_PRINT_PAGEOVER"));
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpyMs")), 0);
        EXPECT_EQ(prn->HeldSlips(), 0);
    }
    // One slip fewer fits.
    ASSERT_TRUE(fdktest::ExpectSql(db(), QStringLiteral("DELETE FROM UrgDnpyMs WHERE iUrgEDPNo = ?"), { slips }));
    ASSERT_TRUE(fdktest::ExpectSql(db(), QStringLiteral("DELETE FROM UrgDnpy WHERE iUrgEDPNo = ?"), { slips }));
    prn = std::make_unique<TD040Prn>(proc.get());
    prn->Init();
    prn->ReportInfo().cYoshikiCd = QStringLiteral("D040A00");
    prn->ReportInfo().sLineCount = 6;
    prn->ReportInfo().sPartCount = 3;
    QString err;
    EXPECT_EQ(prn->MakePageList(err), short(slipprn::kMaxPages)) << err.toStdString();
    EXPECT_LE(prn->HeldSlips(), prtslips::kPerRead);
}

// Named slips (a batch issue's) are read together, headers and lines, and
// keep the order they were named in; one deleted since is left out and
// reported, one named twice prints twice.
TEST_F(D040PrnTest, NamedSlipsAreReadTogetherInTheirOrder)
{
    addSlip(1, QStringLiteral("S-0001"), 3, 3300);
    addSlip(2, QStringLiteral("S-0002"), 14, 15400);
    addSlip(3, QStringLiteral("S-0003"), 2, 2200);
    prn = std::make_unique<TD040Prn>(proc.get());
    prn->Init();
    prn->ReportInfo().cYoshikiCd = QStringLiteral("D040A00");
    prn->ReportInfo().sLineCount = 6;
    prn->ReportInfo().sPartCount = 3;
    prn->SetRunSlips({ 3, 9, 2, 1, 3 });
    QString err;
    short entries = 0;
    const QStringList statements = fdktest::StatementsDuring([&] { entries = prn->MakePageList(err); });
    ASSERT_EQ(entries, 6) << err.toStdString();
    QList<int32_t> slips, firsts;
    for (const StD040PrnPage &p : prn->PageList()) {
        slips << p.lEDPNo;
        firsts << p.lFirst;
    }
    EXPECT_EQ(slips, QList<int32_t>({ 3, 2, 2, 2, 1, 3 }));
    EXPECT_EQ(firsts, QList<int32_t>({ 1, 1, 7, 13, 1, 1 }));
    // A missing slip does not fail the list; it is reported here, and the other slips are still
    // printed.
    EXPECT_EQ(prn->MissingSlips(), QList<long>({ 9 }));
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpy")), 1)
        << statements.join(u'\n').toStdString();
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("UrgDnpyMs")), 1)
        << statements.join(u'\n').toStdString();
}

// A run prints the slips of the slip set the count was taken over: in
// search mode only the slips of the search, a line term included; the
// order follows setting 4032, and a number outside 0 to 3 gives none.
TEST_F(D040PrnTest, RunPrintsTheSlipsOfTheSearchInTheSettingsOrder)
{
    // Date, number and key orders all differ.
    addSlip(1, QStringLiteral("S-0003"), 1, 1100);
    addSlip(2, QStringLiteral("S-0001"), 1, 1100);
    addSlip(3, QStringLiteral("S-0002"), 2, 2200);
    addSlip(4, QStringLiteral("S-0004"), 1, 1100);
    // After these updates the dates run slip 3, then 2 and 4, then 1; the numbers run 2, 3, 1, 4
    // and the keys 1 to 4. Product 2 goes to the lines of slips 1 to 3, which leaves slip 4
    // without it.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE UrgDnpy SET iUrgDnpyDay = 20240410 WHERE iUrgEDPNo = 3")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE UrgDnpy SET iUrgDnpyDay = 20240420 WHERE iUrgEDPNo = 1")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE UrgDnpyMs SET iShhnEDPNo = 2 WHERE iUrgEDPNo IN (1, 2, 3)")));
    prn = std::make_unique<TD040Prn>(proc.get());
    prn->Init();
    prn->ReportInfo().cYoshikiCd = QStringLiteral("D090B00"); // one page per slip
    const auto printed = [this](QList<long> &slips, QString &err) {
        slips.clear();
        if (prn->MakePageList(err) < 0)
            return false;
        for (const StD040PrnPage &p : prn->PageList())
            slips << p.lEDPNo;
        return true;
    };
    // The list for splitting a PDF by slip is made apart from the page list, so the cases below
    // compare both with the same expected order.
    const auto split = [this](QList<long> &slips, QString &err) {
        slips.clear();
        if (!prn->MakeSplitList(err))
            return false;
        for (const FDKPDF_SPLITINFO &s : prn->SplitList())
            slips << s.lEDPNo;
        return true;
    };

    // Search: slip number from S-0002 on, and a line of product 2 (slip 4 has none).
    slipnav::Condition search;
    // Numbers from S-0002 on leave slips 3, 1 and 4, and the product term takes out slip 4. That
    // gives the count of 2 checked below.
    ASSERT_TRUE(search.add(
        proc->kind(), QStringLiteral("cUrgDnpyNo"), slipnav::Condition::Ge, QStringLiteral("S-0002")));
    ASSERT_TRUE(search.add(proc->kind(), QStringLiteral("iUrgEDPNo"), slipnav::Condition::LineProduct, 2));
    proc->SetSearchCondition(search);
    long count = 0;
    QString err;
    // Mode 1 makes the search the slip set that the lists below are taken from, so the count has
    // to come before them.
    ASSERT_EQ(proc->GetDnpyCount(count, 1, err), 1) << err.toStdString();
    ASSERT_EQ(count, 2);

    // Settings 0, 1 and 2 all print slip 3 before slip 1, by date as well as by number. The slips
    // alone cannot tell these orders apart, so the end of the SQL is checked too.
    struct OrderCase {
        const char *setting;
        QList<long> slips; // of the search, in print order; empty: any order
        const char *clause; // nullptr: no order clause
    };
    // clang-format off
    const OrderCase cases[] = {
        {"0", {3, 1}, " order by UD.iUrgDnpyDay, UD.cUrgDnpyNo, UD.iUrgEDPNo "},
        {"1", {3, 1}, " order by UD.iUrgDnpyDay, UD.cUrgDnpyNo, UD.iUrgEDPNo "},
        {"2", {3, 1}, " order by UD.cUrgDnpyNo, UD.iUrgDnpyDay, UD.iUrgEDPNo "},
        {"3", {1, 3}, " order by UD.iUrgEDPNo, UD.iUrgDnpyDay, UD.cUrgDnpyNo "},
        {"4", {}, nullptr},
        {"-1", {}, nullptr},
    };
    // clang-format on
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.setting);
        proc->SetKinouStt(4032, QString::fromLatin1(c.setting));
        const QString sql
            = proc->MakePrnSql(0, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        if (c.clause)
            EXPECT_TRUE(sql.endsWith(QString::fromLatin1(c.clause))) << sql.toStdString();
        else
            EXPECT_FALSE(sql.contains(QLatin1String("order by"))) << sql.toStdString();
        QList<long> slips;
        ASSERT_TRUE(printed(slips, err)) << err.toStdString();
        QList<long> listed;
        ASSERT_TRUE(split(listed, err)) << err.toStdString();
        // Without an order clause the database may return the rows in any order, so both lists are
        // sorted and compared as sets.
        if (c.slips.isEmpty()) {
            std::sort(slips.begin(), slips.end());
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(slips, (QList<long> { 1, 3 }));
            EXPECT_EQ(listed, (QList<long> { 1, 3 }));
        } else {
            EXPECT_EQ(slips, c.slips);
            EXPECT_EQ(listed, c.slips);
        }
    }

    // Out of search mode every slip prints again.
    proc->SetKinouStt(4032, QStringLiteral("3"));
    // Mode 0 leaves the search out, although its condition is still set in proc. With setting 3
    // the slips come in the order of their keys.
    ASSERT_EQ(proc->GetDnpyCount(count, 0, err), 1) << err.toStdString();
    QList<long> slips;
    ASSERT_TRUE(printed(slips, err)) << err.toStdString();
    EXPECT_EQ(slips, (QList<long> { 1, 2, 3, 4 }));
}

TEST_F(D040PrnTest, LastLinesOfASlipWithFewerLinesThanItsHeaderStayWithIt)
{
    addSlip(1, QStringLiteral("S-0001"), 2, 2200);
    addSlip(2, QStringLiteral("S-0002"), 3, 3300);
    // The header now claims five lines where two are stored. Counting by the header would draw the
    // three lines of slip 2 into slip 1, as 2 + 3 = 5; the page list has to go by the lines it
    // read.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE UrgDnpy SET iMsGyouSu = 5 WHERE iUrgEDPNo = 1")));
    prn = std::make_unique<TD040Prn>(proc.get());
    prn->Init();
    prn->ReportInfo().cYoshikiCd = QStringLiteral("D040A00");
    prn->ReportInfo().sLineCount = 6;
    QString err;
    ASSERT_EQ(prn->MakePageList(err), 2);
    EXPECT_EQ(prn->PageList().at(0).lEDPNo, 1);
    EXPECT_EQ(prn->PageList().at(0).lLast, 2);
    EXPECT_EQ(prn->PageList().at(1).lEDPNo, 2);
}

TEST_F(D040PrnTest, ReceiptsWithoutStubPutThreeSlipsOnASheet)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Seven different amounts, 1,100 to 7,700, so that each receipt can be told by its amount.
    for (int i = 1; i <= 7; ++i)
        addSlip(i, QStringLiteral("R-%1").arg(i, 4, 10, QLatin1Char('0')), 1, 1100 * i);
    const QString file = m_dir.filePath(QStringLiteral("r.pdf"));
    QString err;
    // ryoshuHikae 0 leaves the stub out and makes room for three receipts, so seven slips take
    // three sheets. Without this setting the same form takes a sheet for each slip, as kForms
    // shows.
    ASSERT_TRUE(printForm(QStringLiteral("D090B00"), file, err, [](StD040PrntJkn &j) { j.ryoshuHikae = 0; }))
        << err.toStdString();
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 3);
    // Every receipt once, in order: 1-3, 4-6, 7.
    for (int i = 1; i <= 7; ++i) {
        // The comma goes in before the last three digits, so 1100 becomes 1,100. This works for
        // the amounts of four digits used here.
        const QString amount = QStringLiteral("\\") + QString::number(1100 * i).insert(QString::number(1100 * i).size() - 3, QLatin1Char(','));
        // Summed over the pages, so that a receipt printed on two sheets fails just as a missing
        // one does.
        int seen = 0;
        for (const QString &p : pages)
            seen += p.count(amount + QLatin1Char('-'));
        EXPECT_EQ(seen, 1) << amount.toStdString();
    }
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("7,700")));
}

TEST_F(D040PrnTest, ConvenienceStoreBarcodeIsReadBackByZbar)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    // The key 1234, the total 12345 and the print count 2 all come back in the barcode expected
    // below.
    addSlip(1234, QStringLiteral("S-1234"), 1, 12345, 2);
    const QString file = m_dir.filePath(QStringLiteral("n09.pdf"));
    QString err;
    ASSERT_TRUE(printForm(QStringLiteral("D040N09"), file, err)) << err.toStdString();
    // Only the barcode's region of the first slip (the form's field 99040,
    // in 0.1 mm, with a quiet zone), at the resolution its bars need.
    const QRect mm10(100, 1080, 1180, 230);
    constexpr int dpi = 600;
    // 100 tenths of a millimetre at 600 dpi are 100 × 600 / 254 = 236.2, so 236 pixels.
    const auto px = [](int tenthMm) { return QString::number(qRound(tenthMm * dpi / 254.0)); };
    const QString png = m_dir.filePath(QStringLiteral("n09"));
    // -singlefile writes n09.png without a page number in its name, and the next call relies on
    // that name.
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-x"), px(mm10.x()),
            QStringLiteral("-y"), px(mm10.y()), QStringLiteral("-W"), px(mm10.width()), QStringLiteral("-H"),
            px(mm10.height()), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
            QStringLiteral("1"), QStringLiteral("-gray"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), file, png });
    // All kinds of code are switched off and then Code 128 alone is switched on, so no other kind
    // is reported. --raw leaves out the name of the kind before the data.
    const QString out = run(QStringLiteral("zbarimg"), { QStringLiteral("-q"), QStringLiteral("--raw"),
                                                           QStringLiteral("-Sdisable"), QStringLiteral("-Scode128.enable"),
                                                           png + QStringLiteral(".png") })
                            .trimmed();
    QString data = out;
    // GS1-128 separates its fields with the character 0x1D, and a reader may put ]C1 in front of
    // the data. Neither belongs to the digits compared below.
    data.remove(QChar(0x1D)).remove(QStringLiteral("]C1"));
    // The first 12345 and the 7 are the values that SetUp wrote to JshInfo. 1234 is the slip, 2
    // its print count, 240531 the due date and the second 12345 the total.
    const QString expected = TFurikomiCode::MakeConveniBarcode(
        TFurikomiSetting::Load().barcodeRoutingCode, 12345, 1, 7, 1234, 2, 240531, 12345, 31500);
    EXPECT_EQ(data, expected);
    EXPECT_TRUE(TFurikomiCode::VerifyBarcode(data));
    // The print count of the slip goes up once after the run.
    EXPECT_TRUE(prn->CountUpFurikomiPrint(err));
    // The slip was stored with 2, so one more is 3. The count is part of the barcode, which is why
    // the printed code above still has to show 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT iUrgDnpyNInt2 FROM UrgDnpy WHERE iUrgEDPNo = 1234")).toInt(), 3);
}

TEST_F(D040PrnTest, PostalOcrLinesReadBackFromThePdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    addSlip(77, QStringLiteral("S-0077"), 1, 54321);
    const QString file = m_dir.filePath(QStringLiteral("n08.pdf"));
    QString err;
    ASSERT_TRUE(printForm(QStringLiteral("D040N08"), file, err)) << err.toStdString();
    const QString text = pdfPages(file).join(QLatin1Char('\n'));
    const TFurikomiSetting fs = TFurikomiSetting::Load();
    // The due date 20240531 is given here as 40531, with one digit of the year, where the barcode
    // takes 240531.
    const StOcrLines o = TFurikomiCode::MakeOcrLines(12345, fs.ocrRoutingCode, 1, 7, 77, 40531, 54321);
    // Each line has to be found whole; a gap or a missing digit inside it would break the match.
    for (const QString &l : { o.line1, o.line2, o.line3, o.line4 })
        EXPECT_TRUE(text.contains(l)) << l.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("郵便振替代行センター")));
}

TEST_F(D040PrnTest, NoSlipMeansNothingToPrint)
{
    const QString file = m_dir.filePath(QStringLiteral("none.pdf"));
    QString err;
    // SetUp emptied the slip tables and nothing was added, so the run has to end with a message
    // and before a file is created.
    EXPECT_FALSE(printForm(QStringLiteral("D040A00"), file, err));
    EXPECT_EQ(err, QStringLiteral("1000N_PRINT_DATA_NOTHING"));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(D040PrnTest, PdfPasswordAndSplitBySlip)
{
    addSlip(1, QStringLiteral("S-0001"), 14, 15400);
    addSlip(2, QStringLiteral("S-0002"), 2, 2200);
    prn = std::make_unique<TD040Prn>(proc.get());
    prn->Init();
    QString err;
    ASSERT_TRUE(prn->MakeSplitList(err));
    ASSERT_EQ(prn->SplitList().size(), 2);
    // A copy that gets the file names and is handed back through SetSplit. Entry 0 is the slip of
    // 14 lines and entry 1 the one of 2.
    QList<FDKPDF_SPLITINFO> list = prn->SplitList();
    list[0].cFileName = m_dir.filePath(QStringLiteral("s1.pdf"));
    list[1].cFileName = m_dir.filePath(QStringLiteral("s2.pdf"));
    helper = std::make_unique<TPrtHelper>();
    pipe = std::make_unique<TPipe>();
    // The steps of PrintForm are written out here, because the split list and the password have to
    // be set between making the helper and Start, and PrintForm has no place for that.
    pipe->OnRequestNextData = [this](TPipe *, long page) {
        QString e;
        (void)prn->RequestNextData(page, e);
    };
    ASSERT_TRUE(prn->InitPrtMgr(helper.get(), err));
    ASSERT_TRUE(prn->Connect(pipe.get(), 0, err));
    QList<tagStREPORTINFO> forms;
    long n = 0;
    helper->GetReportsInfoList(QStringLiteral("D040"), n, forms, -1, 0);
    for (const auto &r : forms)
        if (r.cYoshikiCd == QLatin1String("D040F00"))
            prn->ReportInfo() = r;
    prn->SetSplit(list, true);
    helper->SetPassWord(QStringLiteral("himitsu"));
    ASSERT_TRUE(prn->Start(3, err)) << err.toStdString();
    helper->RunPendingJob();
    EXPECT_EQ(helper->WrittenFiles().size(), 2);
    EXPECT_EQ(pdfpost::PageCount(list[0].cFileName), 0); // needs the password
    // On this form 14 lines take two pages and 2 lines one, so the counts show that each file got
    // the pages of its own slip.
    EXPECT_EQ(pdfpost::PageCount(list[0].cFileName, QStringLiteral("himitsu")), 2);
    EXPECT_EQ(pdfpost::PageCount(list[1].cFileName, QStringLiteral("himitsu")), 1);
}

TEST_F(D040PrnTest, ASecondRunReadsTheSlipsAndMastersAfresh)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    addSlip(1, QStringLiteral("S-0001"), 3, 3300);
    const QString first = m_dir.filePath(QStringLiteral("first.pdf"));
    QString err;
    ASSERT_TRUE(printForm(QStringLiteral("D040A00"), first, err)) << err.toStdString();
    EXPECT_TRUE(pdfPages(first).join(QLatin1Char('\n')).contains(QStringLiteral("ボールペン 黒 2")));
    // The same printing object prints again after the slip and the customer changed.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE UrgDnpyMs SET cShhnNm = '消しゴム 白' WHERE iUrgEDPNo = 1 AND iUrgMsNo = 2")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET cAddress1 = '大阪府大阪市北区梅田9-9' WHERE iTkskEDPNo = 1")));
    const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
    // prn, helper and pipe are those of the first run, so data kept from it would show up in the
    // second PDF. ended is still true from that run and is set back, or it would prove nothing.
    helper->SetFileNamePDF(second);
    ended = false;
    ASSERT_TRUE(prn->Start(3, err)) << err.toStdString();
    helper->RunPendingJob();
    ASSERT_TRUE(ended);
    const QString all = pdfPages(second).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("消しゴム 白")));
    EXPECT_FALSE(all.contains(QStringLiteral("ボールペン 黒 2")));
    EXPECT_TRUE(all.contains(QStringLiteral("梅田9-9")));
}

// The print manager's master reads, as its blocks make them.
class MasterReads : public TPrtMgr
{
public:
    using TPrtMgr::readRow;
    using TPrtMgr::Row;
};

// A master row the print manager keeps answers only for the columns it was
// read with: a later block that reads other columns of the same customer
// gets them, not blanks; the same columns again are not read again.
TEST_F(D040PrnTest, KeptMasterRowsAnswerOnlyForTheColumnsTheyWereReadWith)
{
    struct Case {
        const char *name;
        QStringList columns;
        bool readAgain; // false: answered from the kept row
    };
    // The cases share one manager and build on each other, so their order matters. The second asks
    // for the columns of the first in another order and is answered from the kept row; the last
    // asks for fewer columns than were read and goes to the database.
    const Case cases[] = {
        { "first read", { QStringLiteral("cTkskCd"), QStringLiteral("cTkskNm") }, true },
        { "the same columns", { QStringLiteral("cTkskNm"), QStringLiteral("cTkskCd") }, false },
        { "other columns of the same row", { QStringLiteral("cPostNo"), QStringLiteral("cAddress1") }, true },
        { "a subset of the columns", { QStringLiteral("cTkskNm") }, true },
    };
    MasterReads mgr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MasterReads::Row row, want;
        // The expected values are read straight from the table, one column at a time, and trimmed,
        // so the row of the manager has to be trimmed as well.
        for (const QString &column : c.columns)
            want.insert(column,
                scalar(QStringLiteral("SELECT %1 FROM Tksk WHERE iTkskEDPNo = 3").arg(column)).toString().trimmed());
        QString err;
        bool read = false;
        const QStringList statements = fdktest::StatementsDuring([&] {
            read = mgr.readRow(QStringLiteral("Tksk"), c.columns, QStringLiteral("iTkskEDPNo = ?"), { 3 }, row, err);
        });
        ASSERT_TRUE(read) << err.toStdString();
        EXPECT_EQ(row, want);
        // When the kept row answers, not a single statement may run.
        if (!c.readAgain) {
            EXPECT_EQ(statements, QStringList());
        }
    }
}

TEST(PrintFieldId, FixedWidthDigitsAsTheEngineNamesThem)
{
    struct Case {
        int part, section, row, group, item;
        const char *id;
    };
    // An identifier is F, two digits of part, one of section, two of row, two of group and five of
    // item: 3, 2, 14, 1, 1014 gives 03 2 14 01 01014. A value too wide is not cut, so part 100
    // takes three digits and the identifier grows by one.
    const Case cases[] = {
        { 1, 1, 0, 53, 20001, "F011005320001" },
        { 3, 2, 14, 1, 1014, "F032140101014" },
        { 99, 9, 99, 99, 99999, "F999999999999" },
        { 0, 0, 0, 0, 0, "F000000000000" },
        // Out of the field widths: printf's own widening, as before.
        { 100, 1, 0, 1, 1, "F1001000100001" },
        { 1, 1, -1, 1, 1, "F011-10100001" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(prtfield::Id(c.part, c.section, c.row, c.group, c.item), QString::fromLatin1(c.id)) << c.id;
}

TEST(PdfPost, FinishWritesTheFileWithOrWithoutAPassword)
{
    fdktest::EnsureApplication();
    QTemporaryDir dir;
    QString err;
    // One source serves all the cases, so Finish has to leave it readable for the next.
    std::unique_ptr<pdfpost::NamelessFile> src = pdfpost::NamelessFile::Scratch(err);
    ASSERT_TRUE(src) << err.toStdString();
    {
        // The PDF is complete once the painter and then the writer are destroyed, so the block has
        // to end before Finish reads the file.
        QPdfWriter w(src->Device());
        QPainter p(&w);
        p.drawText(100, 100, QStringLiteral("1"));
        w.newPage();
        p.drawText(100, 100, QStringLiteral("2"));
    }
    struct Case {
        const char *password;
        bool existing; // the target is already there
    };
    const Case cases[] = { { "", false }, { "", true }, { "himitsu", false }, { "himitsu", true } };
    for (const Case &c : cases) {
        const QString password = QString::fromLatin1(c.password);
        SCOPED_TRACE(std::string(c.password) + (c.existing ? " over an old file" : ""));
        const QString dest = dir.filePath(QStringLiteral("out.pdf"));
        // The cases share one target name, so the file of the case before is removed first.
        QFile::remove(dest);
        if (c.existing) {
            QFile old(dest);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ASSERT_TRUE(pdfpost::Finish(*src, dest, password, err)) << err.toStdString();
        // A protected file counts 0 pages without its password and 2 with it.
        EXPECT_EQ(pdfpost::PageCount(dest), password.isEmpty() ? 2 : 0);
        EXPECT_EQ(pdfpost::PageCount(dest, password), 2);
        // Group and others get no read permission, with or without a password, and also where an
        // old file was replaced.
        EXPECT_EQ(QFile::permissions(dest) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // Hidden files are listed too, so a temporary file left beside the target would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "out.pdf" });
    }
    // A target folder that does not exist: refused with a reason, nothing left behind.
    err.clear();
    EXPECT_FALSE(pdfpost::Finish(*src, dir.filePath(QStringLiteral("none/out.pdf")), QString(), err));
    EXPECT_FALSE(err.isEmpty());
}

} // namespace
