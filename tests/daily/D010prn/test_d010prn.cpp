// Estimate printing without its window: the saved condition block, the print
// queries and readers, the page list and page fields, the tax per rate, the
// overflow mark and the PDF split list, on the real estimate form.
#include "tests/daily/D010prn/D010PrnEnv.h"
#include "tests/support/JknBlock.h"

#include "base/Cp932.h"
#include "daily/D010/D010prnjkn.h"
#include "daily/SlipNav.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/text/TCnvMgr.h"

#include <QDateTime>
#include <QStandardPaths>

#include <cstring>
#include <functional>

// ---------------------------------------------------------------------------
// The saved condition block

TEST(D010PrintCondition, DefaultsWriteThirtyKeysAndReadBack)
{
    StD010PrintInfo info;
    info.iSttDay = info.iNnyKjt = info.iYkKgn = 20240415;
    info.cJshNmU = QStringLiteral("株式会社サンプル商事");
    long number = 0;
    const QByteArray block = d010jkn::MakeJknBuf(info, 100100, number);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(fdktest::word32(block, 0), 14u) << "the CP932 length of 現在画面ChBox and its zero";
    EXPECT_EQ(block.right(8), QByteArray(8, '\0'));
    const QStringList keys = fdktest::blockKeys(block);
    ASSERT_EQ(keys.size(), d010jkn::kKeyCount);
    EXPECT_LT(keys.indexOf(QStringLiteral("数量０印刷ChBox")), keys.indexOf(QStringLiteral("単価ChBox")));
    EXPECT_EQ(keys.last(), QStringLiteral("帳票番号"));
    StD010PrintInfo back;
    back.iPrnSry = 0;
    int32_t report = 0;
    QString err;
    ASSERT_TRUE(d010jkn::ParseJknBuf(block, back, report, err)) << err.toStdString();
    EXPECT_EQ(back, info);
    EXPECT_EQ(report, 100100);
}

TEST(D010PrintCondition, PartialAndForeignBlocks)
{
    QString err;
    {
        SCOPED_TRACE("only the report number");
        StD010PrintInfo info, before;
        int32_t report = 7;
        ASSERT_TRUE(d010jkn::ParseJknBuf(fdktest::intBlock("帳票番号", 100100), info, report, err));
        EXPECT_EQ(info, before);
        EXPECT_EQ(report, 100100);
    }
    {
        SCOPED_TRACE("a flag of 5 reads as 1");
        StD010PrintInfo info;
        info.iPrnSry = 0;
        int32_t report = 0;
        ASSERT_TRUE(d010jkn::ParseJknBuf(fdktest::intBlock("数量ChBox", 5), info, report, err));
        EXPECT_EQ(info.iPrnSry, 1);
    }
}

// A block cut short anywhere, or with a length past its end, is refused
// whole: nothing is read beyond the block and the settings stay.
TEST(D010PrintCondition, DamagedBlockIsRefusedWhole)
{
    StD010PrintInfo saved;
    saved.cJknNm = QStringLiteral("月末用");
    saved.iPrnTax = 1;
    long number = 0;
    const QByteArray block = d010jkn::MakeJknBuf(saved, 100100, number);
    StD010PrintInfo mine;
    mine.iPrnHakoSu = 0;
    // The reader needs the first word of the end mark, a key length of 0.
    for (int size = 1; size < block.size() - 4; ++size) {
        SCOPED_TRACE(size);
        StD010PrintInfo info = mine;
        int32_t report = 3;
        QString err;
        EXPECT_FALSE(d010jkn::ParseJknBuf(block.left(size), info, report, err));
        EXPECT_EQ(err, QStringLiteral("D010E_JKN_BROKEN"));
        EXPECT_EQ(info, mine);
        EXPECT_EQ(report, 3);
    }
    QByteArray liar = block;
    const uint32_t huge = 0x7FFFFFF0;
    std::memcpy(liar.data(), &huge, 4);
    StD010PrintInfo info = mine;
    int32_t report = 3;
    QString err;
    EXPECT_FALSE(d010jkn::ParseJknBuf(liar, info, report, err));
    EXPECT_EQ(info, mine);
}

// Texts keep their widths (cut on a character boundary), so the block of
// the longest texts still fits the keeper's 7,500 bytes.
TEST(D010PrintCondition, LongTextsAreCutToTheirWidth)
{
    StD010PrintInfo info;
    info.cJknNm = QString(200, QChar(u'名'));
    info.cJshNmU = QStringLiteral("A") + QString(300, QChar(u'株'));
    info.cJshNmD = QString(3000, QChar(u'x'));
    long number = 0;
    const QByteArray block = d010jkn::MakeJknBuf(info, 1, number);
    EXPECT_LE(block.size(), TConditionKeeper::kMaxBlob);
    StD010PrintInfo back;
    int32_t report = 0;
    QString err;
    ASSERT_TRUE(d010jkn::ParseJknBuf(block, back, report, err));
    EXPECT_EQ(cp932::byteLength(back.cJknNm), 50);
    EXPECT_EQ(cp932::byteLength(back.cJshNmU), 59) << "never half of a double-byte character";
    EXPECT_EQ(back.cJshNmD, QString(60, QChar(u'x')));
    EXPECT_EQ(d010jkn::TextLimit(QStringLiteral("自社名称U")), 60);
}

// ---------------------------------------------------------------------------
// Queries and readers

class D010PrnTest : public D010PrnEnv
{
};

TEST_F(D010PrnTest, PrintQueriesBindEveryValue)
{
    TD010PrnRead r(proc.get());
    struct Case {
        const char *name;
        short mode;
        long edp, first, last;
        const char *setting;
        QString tail;
        QVariantList values;
    };
    const QString lines = QStringLiteral(" MtsmrMs  where (iMtsmrEDPNo is not NULL) ");
    const QString heads = QStringLiteral(" Mtsmr as MT  where (MT.iMtsmrEDPNo is not NULL) ");
    // clang-format off
    const Case cases[] = {
        { "lines from 3", 1, 42, 3, 0, "1",
          lines + QStringLiteral(" and ( iMtsmrEDPNo = ? ) ") + QStringLiteral(" and ( iMtsmrMsNo >= ? ) ")
              + QStringLiteral(" order by iMtsmrMsNo "), { 42LL, 3LL } },
        { "lines between", 1, 42, 2, 5, "1",
          lines + QStringLiteral(" and ( iMtsmrEDPNo = ? ) ") + QStringLiteral(" and ( iMtsmrMsNo >= ? ) ")
              + QStringLiteral(" and ( iMtsmrMsNo <= ? ) ") + QStringLiteral(" order by iMtsmrMsNo "), { 42LL, 2LL, 5LL } },
        { "setting 5: no order", 0, 0, 0, 0, "5", heads, {} },
        { "date order", 0, 7, 0, 0, "1",
          heads + QStringLiteral(" and ( MT.iMtsmrEDPNo = ? ) ")
              + QStringLiteral(" order by coalesce(MT.iMtsmrDay, 0), MT.cMtsmrNo, MT.iMtsmrEDPNo "), { 7LL } },
        { "another mode", 2, 7, 0, 0, "1", QString(), {} },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        proc->SetKinouStt(4032, QString::fromLatin1(c.setting));
        const StPrnSql sql = r.MakePrnSql(c.mode, c.edp, c.first, c.last);
        EXPECT_EQ(sql.tail, c.tail);
        EXPECT_EQ(sql.values, c.values);
    }
}

TEST_F(D010PrnTest, SingleRowReaders)
{
    TD010PrnRead r(proc.get());
    QString err, value;
    EXPECT_EQ(r.ReadTaxRate(99, err), 0);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(r.ReadTaxRate(5, err), 8);
    ASSERT_TRUE(r.ReadTksk(0, QStringLiteral("2"), 12, value, err)) << err.toStdString();
    EXPECT_EQ(value.trimmed(), QStringLiteral("3")) << "iTaxHsShr of customer 2";
    // A code is a bound value: a quote in it finds nothing and harms nothing.
    EXPECT_FALSE(r.ReadTksk(1, QStringLiteral("x' OR '1'='1"), 1, value, err));
    EXPECT_TRUE(value.isEmpty());
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO Bmn (iBmnEDPNo, cBmnCd, cBmnNm) VALUES (91, '1200', '営業二課'), "
                            "(92, '1200X', 'x'), (93, '1201', '営業一課')")));
    QString group, name;
    ASSERT_TRUE(r.ReadBmnNm(2, QStringLiteral("1200"), group, name, err));
    EXPECT_EQ(name, QStringLiteral("営業二課"));
    EXPECT_EQ(group, QString()) << "the group code is 1200 itself";
    ASSERT_TRUE(r.ReadBmnNm(2, QStringLiteral("1201"), group, name, err));
    EXPECT_EQ(group, QStringLiteral("営業二課"));
    EXPECT_EQ(name, QStringLiteral("営業一課"));
    long department = -1;
    EXPECT_TRUE(r.ReadTntsh(9999, department, err).isEmpty());
    EXPECT_EQ(department, 0);
    EXPECT_TRUE(err.isEmpty());
}

TEST_F(D010PrnTest, SavedConditionNames)
{
    TD010PrnRead r(proc.get());
    QString name, err;
    EXPECT_FALSE(r.ReadPrintJknList(name, err, false));
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
    EXPECT_TRUE(r.ReadLastPrintJkn(err).isEmpty());
    long number = 0;
    const QByteArray block = d010jkn::MakeJknBuf(StD010PrintInfo(), 0, number);
    for (const QString &n : { QStringLiteral("軽い"), QStringLiteral("重い") }) {
        TConditionKeeper k;
        ASSERT_TRUE(
            k.SavePrntJkn(QStringLiteral("D010"), n, block, block.size(), QStringLiteral("1"), err, true))
            << err.toStdString();
    }
    ASSERT_TRUE(exec(QStringLiteral("UPDATE PrintJkn SET iOmomi = 5 WHERE cJknNm = '重い'")));
    // Saved within the same moment they could tie: the heavy one is the later.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE PrintJkn SET dLstUpdDay = ? WHERE cJknNm = ?"),
        { QDateTime(QDate(2024, 4, 1), QTime(9, 0)), QStringLiteral("軽い") }));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE PrintJkn SET dLstUpdDay = ? WHERE cJknNm = ?"),
        { QDateTime(QDate(2024, 4, 2), QTime(9, 0)), QStringLiteral("重い") }));
    QStringList names;
    (void)r.ReadPrintJknList(name, err, true);
    while (r.ReadPrintJknList(name, err, false))
        names << name.trimmed();
    EXPECT_EQ(names, QStringList({ QStringLiteral("重い"), QStringLiteral("軽い") }));
    EXPECT_EQ(r.ReadLastPrintJkn(err), QStringLiteral("重い"));
}

// ---------------------------------------------------------------------------
// Page list and pages (the form has 15 lines a page)

TEST_F(D010PrnTest, PageListCases)
{
    struct Case {
        const char *name;
        QList<int> kinds; // line kinds of the estimate
        uint8_t tax;
        QList<std::pair<int, int>> pages; // first, last line (-1: tax line only)
    };
    QList<int> fifteen(15, 1), fourteen(14, 1), breakAt5(8, 1), breakLast(3, 1);
    breakAt5[4] = 10;
    breakLast[2] = 12;
    // clang-format off
    const Case cases[] = {
        { "a full page and the tax line", fifteen, 1, { { 1, 15 }, { -1, -1 } } },
        { "a full page without tax", fifteen, 0, { { 1, 15 } } },
        { "one line short: tax below", fourteen, 1, { { 1, 14 } } },
        { "a page break line", breakAt5, 0, { { 1, 5 }, { 6, 8 } } },
        { "a last break line and the tax", breakLast, 1, { { 1, 3 }, { -1, -1 } } },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM MtsmrMs")));
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM Mtsmr")));
        QList<Line> ls;
        for (int k : c.kinds) {
            Line l;
            l.kind = k;
            ls << l;
        }
        addEstimate(5, QStringLiteral("M-0005"), ls);
        QString err;
        ASSERT_TRUE(makePrinter(err)) << err.toStdString();
        prn->PrintInfo().iPrnTax = c.tax;
        ASSERT_EQ(prn->MakePageList(err), c.pages.size()) << err.toStdString();
        for (int i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(prn->PageList().at(i).lFirst, c.pages.at(i).first);
            EXPECT_EQ(prn->PageList().at(i).lLast, c.pages.at(i).second);
        }
    }
}

// Two estimates: 17 lines (two pages) and 2; the fields each page carries.
TEST_F(D010PrnTest, PagesCarryHeaderLinesAndFooter)
{
    const QString longName = QStringLiteral("株式会社やまだ商店東日本営業統括本部購買部御中");
    QList<Line> many = lines(17);
    many[16].qty = "0";
    many[16].price = "0";
    many[16].amount = "0";
    addEstimate(1, QStringLiteral("M-0001"), many, QString(), longName);
    addEstimate(2, QStringLiteral("M-0002"), lines(2));
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    prn->PrintInfo().iPrnSry0 = 0;
    const QString file = m_dir.filePath(QStringLiteral("pages.pdf"));
    ASSERT_TRUE(printPdf(file, err)) << err.toStdString();
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(pages.size(), 3);
    // Header: number, page, customer split at 40 bytes, total on the first page only.
    EXPECT_EQ(field(1, 1, 1, 0, 52, 18001), QStringLiteral("M-0001"));
    EXPECT_EQ(field(2, 1, 1, 0, 1, 80029), QStringLiteral("2頁"));
    EXPECT_EQ(cp932::byteLength(field(1, 1, 1, 0, 1, 80114)), 40);
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80114) + field(1, 1, 1, 0, 2, 80114), longName);
    EXPECT_EQ(field(1, 1, 1, 0, 1, 2022), QStringLiteral("16,000"));
    EXPECT_EQ(field(1, 1, 1, 0, 2, 2022), QStringLiteral("16000"));
    EXPECT_EQ(field(2, 1, 1, 0, 1, 2022), QString()) << "the total on the first page only";
    EXPECT_EQ(field(3, 1, 1, 0, 1, 2022), QStringLiteral("2,000"));
    // Lines and footer.
    EXPECT_EQ(field(1, 1, 2, 1, 1, 1014), QStringLiteral("ボールペン 黒"));
    EXPECT_EQ(field(1, 1, 2, 15, 1, 80528), QStringLiteral("1,000"));
    EXPECT_EQ(field(1, 1, 9, 0, 1, 2022), QStringLiteral("次ページに続く"));
    EXPECT_EQ(field(2, 1, 9, 0, 1, 2022), QStringLiteral("16,000"));
    EXPECT_EQ(field(2, 1, 2, 2, 1, 1087), QString()) << "a zero quantity with 数量０印刷 off";
    EXPECT_EQ(field(2, 1, 2, 1, 1, 1087), QStringLiteral("2"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("御 見 積 書")));
    EXPECT_TRUE(text.contains(QStringLiteral("M-0002")));
    EXPECT_TRUE(text.contains(QStringLiteral("次ページに続く")));
}

// The pages of a run are numbered from the first page number of the form's
// print parameters, or not at all when the form prints no page numbers.
TEST_F(D010PrnTest, PageNumbersFollowTheFormsPrintParameters)
{
    addEstimate(1, QStringLiteral("M-0001"), lines(17));
    addEstimate(2, QStringLiteral("M-0002"), lines(2));
    struct Case {
        const char *name;
        int firstPage;
        QStringList shown; // empty: the form prints no page numbers
    };
    // clang-format off
    const Case cases[] = {
        { "from page 5", 5, { "5頁", "6頁", "7頁" } },
        { "from page 1", 1, { "1頁", "2頁", "3頁" } },
        { "unnumbered",  5, {} },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        ASSERT_TRUE(makePrinter(err)) << err.toStdString();
        expectPageNumbers(3, c.firstPage, c.shown);
    }
}

// An amount beyond the decimal range prints the overflow mark, never a crash.
TEST_F(D010PrnTest, AmountBeyondTheRangePrintsTheOverflowMark)
{
    QList<Line> ls = lines(2);
    ls[1].amount = "123456789012345";
    addEstimate(1, QStringLiteral("M-0001"), ls, QStringLiteral("123456789012345"));
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    prn->PrintInfo().iPrnTax = 1;
    ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("over.pdf")), err)) << err.toStdString();
    const QString mark = TCnvMgr::MakeOverFlow(14, 0, 1);
    EXPECT_EQ(field(1, 1, 1, 0, 1, 2022), mark);
    EXPECT_EQ(field(1, 1, 9, 0, 1, 2022), mark);
    EXPECT_EQ(field(1, 1, 2, 2, 1, 80528), mark);
    EXPECT_EQ(field(1, 1, 2, 1, 1, 80528), QStringLiteral("1,000"));
}

// The split list names every estimate of the selection; one without a page
// gets no range (never 1 to 0), the others their own pages.
TEST_F(D010PrnTest, SplitPagesSkipAnEstimateWithoutPages)
{
    addEstimate(1, QStringLiteral("M-0001"), lines(17));
    addEstimate(2, QStringLiteral("M-0002"), {});
    addEstimate(3, QStringLiteral("M-0003"), lines(1));
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    ASSERT_TRUE(prn->MakeSplitList(err)) << err.toStdString();
    ASSERT_EQ(prn->SplitList().size(), 3);
    QList<FDKPDF_SPLITINFO> split = prn->SplitList();
    for (FDKPDF_SPLITINFO &s : split)
        s.cFileName = m_dir.filePath(QStringLiteral("est_%1.pdf").arg(s.cDnpyNo));
    prn->SetSplit(split, true);
    ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("all.pdf")), err)) << err.toStdString();
    EXPECT_EQ(prn->PageCount(), 3);
    QStringList written = helper->WrittenFiles();
    written.sort();
    EXPECT_EQ(written,
        QStringList({ m_dir.filePath(QStringLiteral("est_M-0001.pdf")),
            m_dir.filePath(QStringLiteral("est_M-0003.pdf")) }));
}

// A run reads each estimate's header and lines once, for the page list, the
// pages and the print manager's standard items alike: the headers with the
// page list's one reading, the lines of all its estimates in one more.
TEST_F(D010PrnTest, ARunReadsEachEstimateOnce)
{
    QList<Line> many = lines(17); // two pages
    addEstimate(1, QStringLiteral("M-0001"), many);
    addEstimate(2, QStringLiteral("M-0002"), lines(2));
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    prn->PrintInfo().iPrnTax = 1;
    const QStringList statements = fdktest::StatementsDuring(
        [&] { ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("once.pdf")), err)) << err.toStdString(); });
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("Mtsmr")), 1)
        << statements.join(u'\n').toStdString();
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("MtsmrMs")), 1)
        << statements.join(u'\n').toStdString();
    EXPECT_EQ(field(1, 1, 1, 0, 52, 18001), QStringLiteral("M-0001"));
    EXPECT_EQ(field(3, 1, 1, 0, 52, 18001), QStringLiteral("M-0002"));
    EXPECT_EQ(field(3, 1, 2, 1, 1, 1014), QStringLiteral("ボールペン 黒"));
    EXPECT_EQ(field(3, 1, 2, 2, 1, 1014), QStringLiteral("ボールペン 黒"));
    EXPECT_TRUE(field(3, 1, 2, 3, 1, 1014).startsWith(QStringLiteral("【 消費税")))
        << "no line of another estimate";
}

namespace
{

// The company block's lines of a page (the four items it fills).
QStringList companyBlock(const std::function<QString(int)> &item)
{
    QStringList block;
    for (const int i : { 80107, 80108, 80109, 80124 })
        block << item(i);
    return block;
}

} // namespace

// The company block's department and staff lines are read once a run for
// each staff member, however many estimates carry them.
TEST_F(D010PrnTest, TheCompanyBlockReadsEachStaffMemberOnceARun)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iBmnHyjKb = 2")));
    (void)TCmpMgr::Instance()->ReLoad();
    for (int edp = 1; edp <= 3; ++edp)
        addEstimate(edp, QStringLiteral("M-000%1").arg(edp), lines(2));
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    prn->PrintInfo().iPrnJshInfo = 1;
    prn->PrintInfo().iPrnTntshNm = 1;
    const QStringList statements = fdktest::StatementsDuring([&] {
        ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("staff.pdf")), err)) << err.toStdString();
    });
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(pages.size(), 3);
    for (long page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QStringList block = companyBlock([&](int item) { return field(page, 1, 1, 0, 1, item); });
        EXPECT_TRUE(block.contains(QStringLiteral("営業部　営業一課"))) << block.join(u'|').toStdString();
        EXPECT_TRUE(block.contains(QStringLiteral("担当者：山田 太郎"))) << block.join(u'|').toStdString();
    }
    // The staff member with the department, then its code and the names.
    EXPECT_EQ(
        fdktest::ReadingFrom(statements.filter(QStringLiteral("iBmnEDPNo")), QStringLiteral("Tntsh")), 1)
        << statements.join(u'\n').toStdString();
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("Bmn")), 2)
        << statements.join(u'\n').toStdString();
}

// The same print object run again prints the staff, department and lines as
// they are at the second run, not as the first one read them.
TEST_F(D010PrnTest, ASecondRunPrintsTheMastersAndLinesAsTheyAreThen)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iBmnHyjKb = 1")));
    (void)TCmpMgr::Instance()->ReLoad();
    addEstimate(1, QStringLiteral("M-0001"), lines(2));
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    prn->PrintInfo().iPrnJshInfo = 1;
    prn->PrintInfo().iPrnTntshNm = 1;
    ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("first.pdf")), err)) << err.toStdString();
    ASSERT_EQ(pages.size(), 1);
    const auto block = [&] { return companyBlock([&](int item) { return field(1, 1, 1, 0, 1, item); }); };
    EXPECT_TRUE(block().contains(QStringLiteral("営業一課"))) << block().join(u'|').toStdString();
    EXPECT_TRUE(block().contains(QStringLiteral("担当者：山田 太郎"))) << block().join(u'|').toStdString();
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tntsh SET cTntshNm = '佐藤 花子' WHERE iJshTntshEDPNo = 1")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Bmn SET cBmnNm = '営業二課' WHERE iBmnEDPNo = "
                                    "(SELECT iBmnEDPNo FROM Tntsh WHERE iJshTntshEDPNo = 1)")));
    ASSERT_TRUE(exec(QStringLiteral(
        "UPDATE MtsmrMs SET cShhnNm = '消しゴム 白' WHERE iMtsmrEDPNo = 1 AND iMtsmrMsNo = 2")));
    pages.clear();
    ended = false;
    ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("second.pdf")), err)) << err.toStdString();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(block().contains(QStringLiteral("営業二課"))) << block().join(u'|').toStdString();
    EXPECT_TRUE(block().contains(QStringLiteral("担当者：佐藤 花子"))) << block().join(u'|').toStdString();
    EXPECT_EQ(field(1, 1, 2, 1, 1, 1014), QStringLiteral("ボールペン 黒"));
    EXPECT_EQ(field(1, 1, 2, 2, 1, 1014), QStringLiteral("消しゴム 白"));
}

// A page that cannot be filled reports its failure to the caller.
TEST_F(D010PrnTest, AFailedPageFillIsReported)
{
    addEstimate(1, QStringLiteral("M-0001"), lines(2));
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    ASSERT_EQ(prn->MakePageList(err), 1);
    // The run's rows were read with the page list: the page itself is lost.
    prn->ClearPageList();
    err.clear();
    EXPECT_FALSE(prn->RequestNextData(1, err));
    EXPECT_FALSE(err.isEmpty());
}
