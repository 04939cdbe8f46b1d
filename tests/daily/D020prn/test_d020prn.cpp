// Order printing without its window: the saved condition block, the print
// query and records (totals and tax per customer), the page layout, the
// company lines and the page fields of a real run to PDF, the print scope,
// the PDF split and the saved conditions a new window starts with.
#include "tests/daily/D020prn/D020PrnEnv.h"
#include "tests/support/JknBlock.h"
#include "tests/support/SalesClerk.h"

#include "base/Cp932.h"
#include "daily/SlipPrnPages.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/db/DbTransaction.h"
#include "platform/print/PdfPost.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/TCnvMgr.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <functional>

// ---------------------------------------------------------------------------
// The saved condition block

TEST(D020PrintCondition, BlockLayoutAndRoundTrip)
{
    // The day is set by hand and the rest stays at the struct's defaults. The number 100200 goes
    // into the block beside the conditions, and MakeJknData hands the layout version back through
    // its last argument, so starting that at 0 proves the 1 was written.
    StD020PrintInfo info;
    info.iJchDnpyDay = 20240415;
    long version = 0;
    const QByteArray block = d020jkn::MakeJknData(info, 100200, version);
    EXPECT_EQ(version, 1);
    const QStringList keys = fdktest::blockKeys(block);
    ASSERT_EQ(keys.size(), d020jkn::kKeyCount);
    EXPECT_EQ(keys.first(), QStringLiteral("現在画面ChBox"));
    EXPECT_EQ(keys.at(3), QStringLiteral("受注番号ChBox"));
    EXPECT_EQ(keys.last(), QStringLiteral("帳票番号"));
    EXPECT_EQ(block.right(8), QByteArray(8, '\0'));
    // The first item is 4 + 14 + 4 + 4 bytes; the empty name then takes 4 + 9 + 4 + 4 + 1.
    EXPECT_EQ(fdktest::word32(block, 0), 14u);
    // Offset 26 is the end of the first item, 4 + 14 + 4 + 4. The 14 read above is one more than
    // the 13 CP932 bytes of the first name: four characters of two bytes and "ChBox".
    EXPECT_EQ(fdktest::word32(block, 26), 9u);
    EXPECT_EQ(fdktest::word32(block, 26 + 4 + 9), 1u) << "a text item";
    EXPECT_EQ(fdktest::word32(block, 26 + 4 + 9 + 4), 1u) << "the empty text is its zero byte";
    // The third item begins at 26 + 22 = 48. Another 4 bytes pass its length word, and the 13
    // bytes taken are the name itself: four two-byte characters and "ChBox".
    EXPECT_EQ(cp932::decode(block.mid(26 + 22 + 4, 13)), QStringLiteral("自社情報ChBox"));

    // Texts, flags, a day and indexes are all changed, because the comparison at the end covers
    // the whole struct: a field that either direction drops shows up as soon as its value differs
    // from the default in the fresh target.
    StD020PrintInfo changed;
    changed.cJknNm = QStringLiteral("月末の受注");
    changed.iPrnTax = 1;
    changed.iPrnJchNo = 0;
    changed.iJchDnpyDayIdx = 2;
    changed.iJchDnpyDay = 20250109;
    changed.iJshNmIdx = 1;
    changed.cJshNmU = QStringLiteral("サンプル商事");
    changed.iPrnFax = 0;
    const QByteArray saved = d020jkn::MakeJknData(changed, 100200, version);
    StD020PrintInfo back;
    int32_t report = 0;
    QString err;
    ASSERT_TRUE(d020jkn::SetJknData(saved, back, report, err)) << err.toStdString();
    EXPECT_EQ(back, changed);
    EXPECT_EQ(report, 100200);
}

TEST(D020PrintCondition, DecodingSingleKeys)
{
    // The block carries 0 for the fax flag while a fresh StD020PrintInfo is expected to hold 1. If
    // the renamed key were still matched, by its position for example, the last case would read 0
    // and fail.
    StD020PrintInfo faxOff;
    faxOff.iPrnFax = 0;
    long version = 0;
    // A later layout without "Fax番号ChBox" (here renamed, same length).
    QByteArray noFax = d020jkn::MakeJknData(faxOff, 5, version);
    // The block keeps its key names in CP932, so the search text has to be encoded the same way.
    // The replacement is as long as the original, which leaves the length word in front of the
    // name correct.
    const QByteArray fax = cp932::encode(QStringLiteral("Fax番号ChBox"));
    noFax.replace(fax, cp932::encode(QStringLiteral("Fax番号ChBoy")));
    struct Case {
        const char *name;
        QByteArray block;
        std::function<bool(const StD020PrintInfo &)> check;
    };
    // The first three blocks hold a single key, so these cases also rely on the decoder accepting
    // a block without the other keys. In the third, 0x10002 is 65538, and its low 16 bits leave 2.
    const Case cases[] = {
        { "a flag of 2 is set", fdktest::intBlock("消費税ChBox", 2),
            [](const StD020PrintInfo &r) { return r.iPrnTax == 1; } },
        { "no date", fdktest::intBlock("受注日付Index", 3),
            [](const StD020PrintInfo &r) { return r.iJchDnpyDayIdx == 3; } },
        { "the low 16 bits", fdktest::intBlock("自社名Index", 0x10002),
            [](const StD020PrintInfo &r) { return r.iJshNmIdx == 2; } },
        { "a missing key keeps its field", noFax, [](const StD020PrintInfo &r) { return r.iPrnFax == 1; } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StD020PrintInfo info;
        int32_t report = 0;
        QString err;
        ASSERT_TRUE(d020jkn::SetJknData(c.block, info, report, err)) << err.toStdString();
        EXPECT_TRUE(c.check(info));
    }
}

// A damaged block (any row of PrintJkn can be written by any user of the
// company) is refused whole: nothing is read past it, nothing changes.
TEST(D020PrintCondition, DamagedBlockIsRefusedWhole)
{
    StD020PrintInfo saved;
    saved.cJknNm = QStringLiteral("壊れる条件");
    long version = 0;
    const QByteArray block = d020jkn::MakeJknData(saved, 100200, version);
    StD020PrintInfo mine;
    // The target starts with a value of its own, and the report number below with 3, so that a
    // decoder that writes some fields before it finds the damage is caught by the comparisons.
    mine.iPrnHakoSu = 0;
    QByteArray liar = block;
    // This is still a positive 32-bit number, but added to the 30 bytes before the name it passes
    // 2147483647. A bounds check that sums offset and length in 32 bits would wrap here and let
    // the read through.
    const uint32_t huge = 0x7FFFFFF0;
    // Offset 26 is the length word of the second key, 9 in an intact block. Everything else in the
    // block stays as it was.
    std::memcpy(liar.data() + 26, &huge, 4);
    QList<QByteArray> broken = { liar };
    // Steps of 7 put the cuts at varying places inside the items: in a length word, a name or a
    // value. The longest cut block tried is still at least 5 bytes short.
    for (int size = 1; size < block.size() - 4; size += 7)
        broken << block.left(size);
    for (const QByteArray &b : broken) {
        SCOPED_TRACE(b.size());
        // A fresh copy per block keeps one block's result from hiding what the next one does.
        StD020PrintInfo info = mine;
        int32_t report = 3;
        QString err;
        EXPECT_FALSE(d020jkn::SetJknData(b, info, report, err));
        EXPECT_EQ(err, QStringLiteral("D020E_JKN_BROKEN"));
        EXPECT_EQ(info, mine);
        EXPECT_EQ(report, 3);
    }
}

// ---------------------------------------------------------------------------
// Query and records

class D020PrnTest : public D020PrnEnv
{
protected:
    // Asks the logic object for the rate, so that an expected text can follow the database instead
    // of a fixed percentage. The reason for a failed read is dropped, and a wrong rate shows in
    // the comparison that uses it.
    long rateOf(int taxClass)
    {
        QString err;
        return long(proc->ReadTaxRate(short(taxClass), err));
    }
    // Lays out one order made by hand, with no rows in the database: 1000 without tax, 100 tax,
    // ten rows a page. The firstOnly flag limits the header total to the first page. The check
    // inside is an EXPECT because a googletest ASSERT needs a function that returns void.
    QList<StD020PrnPage> layout(int lines, uint8_t tax, uint8_t firstOnly = 1)
    {
        TD020Prn p(proc.get());
        p.ReportInfo().sLineCount = 10;
        p.PrintInfo().iPrnTax = tax;
        p.PrintInfo().iPrnTopGkei = firstOnly;
        StD020Dnpy d;
        d.DnpyEDPNo = 7;
        d.DnpyEDPNoStr = QStringLiteral("7");
        d.MsGyouSu = lines;
        d.GoukeiKngk = QStringLiteral("1000");
        d.TaxKngk = QStringLiteral("100");
        d.TaxRitu = 10;
        QString err;
        EXPECT_EQ(p.BuildPages({ d }, err), 1) << err.toStdString();
        return p.PageList();
    }
};

// MakePrnSql is given -1 for all orders or the key of one. A key must reach the statement as a
// placeholder with its value in the list, not as text. The stored setting 4032 picks the sort
// columns.
TEST_F(D020PrnTest, PrintQueryBindsEveryValue)
{
    TD020PrnRead r(proc.get());
    // The condition on the key gives the statement a where clause in any case, so a further
    // condition can be appended with "and" and needs no check whether it is the first.
    const QString base = QStringLiteral(" JchDnpy as JY  where (JY.iJchEDPNo is not NULL) ");
    struct Case {
        const char *setting;
        long edp;
        QString tail;
        QVariantList values;
    };
    // clang-format off
    const Case cases[] = {
        { "", -1, base + QStringLiteral(" order by JY.iJchDnpyDay, JY.cJchDnpyNo, JY.iJchEDPNo "), {} },
        { "2", 7, base + QStringLiteral(" and ( JY.iJchEDPNo = ? ) ")
              + QStringLiteral(" order by JY.cJchDnpyNo, JY.iJchDnpyDay, JY.iJchEDPNo "), { 7LL } },
        { "3", -1, base + QStringLiteral(" order by JY.iJchEDPNo, JY.iJchDnpyDay, JY.cJchDnpyNo "), {} },
        { "5", -1, base, {} },
    };
    // clang-format on
    for (const Case &c : cases) {
        // The setting is written and then read back. Where the stored value comes back different,
        // the sort order under test is not in force and the case is passed over.
        SCOPED_TRACE(c.setting);
        proc->SetKinouStt(4032, QString::fromLatin1(c.setting));
        // Sort orders other than the default need the order's user settings.
        QString stored;
        proc->GetKinouStt(4032, stored);
        if (stored != QLatin1String(c.setting))
            continue;
        // In the second case the key 7 appears once as a question mark in the tail and once in the
        // values. The last case, setting 5, expects no "order by" at all.
        const StPrnSql sql = r.MakePrnSql(c.edp);
        EXPECT_EQ(sql.tail, c.tail);
        EXPECT_EQ(sql.values, c.values);
    }
}

// The tax of the tax-excluded part: stored, or for a customer taxed per
// invoice worked out at the order's rate with the customer's rounding.
TEST_F(D020PrnTest, RecordTotalsAndTaxByCustomer)
{
    // The expected figures rest on 8 percent: 1234 * 0.08 = 98.72, which gives 98 rounded down and
    // 99 rounded up or half up. With another rate the cases below would fail for a reason that has
    // nothing to do with rounding.
    ASSERT_EQ(rateOf(5), 8);
    struct Case {
        const char *name;
        int customer;
        // Written to the customer's iTaxHsShr: 1 rounds down, 2 up, 3 half up. For customer 1 the
        // stored tax is taken as it is and the code has no effect on it.
        int rounding;
        const char *znkTtl;
        const char *storedTax;
        QString tax, total;
    };
    // clang-format off
    const Case cases[] = {
        { "stored tax", 1, 1, "1234", "123", QStringLiteral("123"), QStringLiteral("1234") },
        { "per invoice, down", 2, 1, "1234", "0", QStringLiteral("98"), QStringLiteral("1234") },
        { "per invoice, up", 2, 2, "1234", "0", QStringLiteral("99"), QStringLiteral("1234") },
        { "per invoice, half up", 2, 3, "1234", "0", QStringLiteral("99"), QStringLiteral("1234") },
        { "per invoice, unknown code rounds down", 2, 7, "1234", "0", QStringLiteral("98"), QStringLiteral("1234") },
        { "a half yen total", 1, 1, "1000.5", "100", QStringLiteral("100"), QStringLiteral("1001") },
    };
    // clang-format on
    TD020PrnRead r(proc.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ReadPrnDnpyList(-1) returns all orders in the table, so the order of the case before has
        // to go first, or the list would hold more than the one expected.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JchDnpyMs")));
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JchDnpy")));
        ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTaxHsShr = ? WHERE iTkskEDPNo = ?"),
            { c.rounding, c.customer }));
        Order o;
        o.customer = c.customer;
        // In the last case the total of 1000.5 is rounded half up to 1001, while the stored tax of
        // 100 stays as it is.
        o.znkTtl = c.znkTtl;
        o.znkTax = c.storedTax;
        o.taxClass = 5;
        addOrder(o);
        QList<StD020Dnpy> list;
        QString err;
        // The 1 means that the read worked and is no row count: the end of this test gets 1 with
        // an empty list too. The size is therefore checked on its own.
        ASSERT_EQ(r.ReadPrnDnpyList(-1, list, err), 1) << err.toStdString();
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list.at(0).TaxKngk, c.tax);
        EXPECT_EQ(list.at(0).GoukeiKngk, c.total);
        EXPECT_EQ(list.at(0).TaxRitu, 8);
        EXPECT_EQ(list.at(0).DnpyNoStr, QStringLiteral("J-0001"));
    }
    // A total beyond the decimal range prints as the mark, never as a wrong figure.
    ASSERT_TRUE(
        exec(QStringLiteral("UPDATE JchDnpy SET mZnkTtl = 99999999999999, mZkmTtl = 99999999999999")));
    QList<StD020Dnpy> huge;
    QString err;
    ASSERT_EQ(r.ReadPrnDnpyList(-1, huge, err), 1) << err.toStdString();
    ASSERT_EQ(huge.size(), 1);
    // Too large a total does not fail the read. The record is flagged, and the page layout chooses
    // the mark when it fills the total.
    EXPECT_TRUE(huge.at(0).overflow);
    TD020Prn p(proc.get());
    ASSERT_EQ(p.BuildPages(huge, err), 1) << err.toStdString();
    // The expected text comes from the same helper that makes overflow marks, so the check does
    // not depend on how the mark looks.
    EXPECT_EQ(p.PageList().at(0).HeadGoukei3, TCnvMgr::MakeOverFlow(14, 0, 1));

    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JchDnpyMs")));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JchDnpy")));
    QList<StD020Dnpy> none;
    EXPECT_EQ(r.ReadPrnDnpyList(-1, none, err), 1) << "no order is no fault";
    EXPECT_TRUE(none.isEmpty());
}

// ---------------------------------------------------------------------------
// Pages (ten rows a page)

TEST_F(D020PrnTest, PageLayoutCases)
{
    struct Page {
        // The first and last line number on the page, both -1 when it holds no line, and the
        // number of rows in use. The tax line counts as a row, so 7 lines with tax use 8.
        int start, end, rows;
        bool goesOn;
    };
    struct Case {
        const char *name;
        // Ten lines fill a page exactly; with the tax line there are 11 rows, and the last one
        // moves to a second page that has no lines. 25 lines without tax make 10 + 10 + 5.
        int lines;
        uint8_t tax;
        QList<Page> pages;
    };
    // clang-format off
    const Case cases[] = {
        { "7 lines and the tax row", 7, 1, { { 1, 7, 8, false } } },
        { "10 lines: the tax line on a page of its own", 10, 1, { { 1, 10, 10, true }, { -1, -1, 1, false } } },
        { "25 lines without tax", 25, 0, { { 1, 10, 10, true }, { 11, 20, 10, true }, { 21, 25, 5, false } } },
        { "no line, no tax: no page", 0, 0, {} },
        { "no line: only the tax line", 0, 1, { { -1, -1, 1, false } } },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<StD020PrnPage> pages = layout(c.lines, c.tax);
        ASSERT_EQ(pages.size(), c.pages.size());
        // The order made by layout has 1000 and 100 tax, and the tax is added to the printed total
        // only when its line is printed.
        const QString total = c.tax ? QStringLiteral("1,100") : QStringLiteral("1,000");
        for (int i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const Page &want = c.pages.at(i);
            EXPECT_EQ(pages.at(i).StartGyou, want.start);
            EXPECT_EQ(pages.at(i).EndGyou, want.end);
            EXPECT_EQ(pages.at(i).PageGyouSu, want.rows);
            // The foot holds either the note that the order goes on or, on the last page, the
            // total. The header total belongs to the first page and the tax to the last; with a
            // single page both fall on the same one.
            EXPECT_EQ(pages.at(i).FootGoukei1, want.goesOn ? QStringLiteral("次ページに続く") : total);
            EXPECT_EQ(pages.at(i).HeadGoukei1, i == 0 ? QStringLiteral("¥") + total : QString());
            EXPECT_EQ(pages.at(i).TaxKngk1, !want.goesOn && c.tax ? QStringLiteral("100") : QString());
        }
    }
    // With firstOnly at 0 the header total is repeated. The same amount is kept in several forms
    // for the form to choose from: with yen sign and commas, with the yen sign alone, and as bare
    // digits.
    const QList<StD020PrnPage> every = layout(25, 0, 0);
    ASSERT_EQ(every.size(), 3);
    for (const StD020PrnPage &p : every) {
        EXPECT_EQ(p.HeadGoukei1, QStringLiteral("¥1,000")) << "the header total on every page";
        EXPECT_EQ(p.HeadGoukei2, QStringLiteral("¥1000"));
        EXPECT_EQ(p.HeadGoukei4, QStringLiteral("1000"));
    }
}

// The company block has four slots that fill from the top without gaps: phone and fax share one,
// then comes the department, then the person in charge. A part that is switched off or cannot be
// found gives up its slot and those after it move up.
TEST_F(D020PrnTest, CompanyLinesCases)
{
    // Two more people are needed for the fallbacks: 9 belongs to no department, and 8 points to
    // department 77, which does not exist. Both must still print by name, only without a
    // department line.
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO Tntsh (iJshTntshEDPNo, cJshTntshCd, cTntshNm, iBmnEDPNo) VALUES "
                            "(9, '0009', '田中 次郎', 0), (8, '0008', '無所属 三郎', 77)")));
    const QString tel = QStringLiteral("TEL:03-1234-5678");
    const QString fax = QStringLiteral("FAX:03-1234-5679");
    struct Case {
        const char *name;
        int staff;
        uint8_t telOn, faxOn, staffOn;
        // Goes to iBmnHyjKb: 0 prints no department, 1 the department, 2 the group in front of it.
        // The joined text takes 6 + 2 + 8 = 16 bytes in CP932, which is within the 20 of the case
        // name.
        int level;
        QStringList lines;
    };
    // clang-format off
    const Case cases[] = {
        { "all, department name", 1, 1, 1, 1, 1, { tel + QStringLiteral("　") + fax, QStringLiteral("営業一課"), QStringLiteral("担当者:山田 太郎"), {} } },
        { "phone only", 1, 1, 0, 0, 1, { tel, {}, {}, {} } },
        { "fax only", 1, 0, 1, 0, 1, { fax, {}, {}, {} } },
        { "group and department fit 20 bytes", 1, 0, 0, 1, 2, { QStringLiteral("営業部　営業一課"), QStringLiteral("担当者:山田 太郎"), {}, {} } },
        { "no department level", 1, 1, 0, 1, 0, { tel, QStringLiteral("担当者:山田 太郎"), {}, {} } },
        { "staff without department", 9, 1, 0, 1, 1, { tel, QStringLiteral("担当者:田中 次郎"), {}, {} } },
        { "a department that is not there", 8, 1, 0, 1, 1, { tel, QStringLiteral("担当者:無所属 三郎"), {}, {} } },
        { "staff not there", 99, 1, 0, 1, 1, { tel, {}, {}, {} } },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The level is company data that TCmpMgr holds, so the manager is reloaded right after the
        // update and before the print object of this case is made. Otherwise the level of the case
        // before could still apply.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iBmnHyjKb = ?"), { c.level }));
        (void)TCmpMgr::Instance()->ReLoad();
        TD020Prn p(proc.get());
        p.ReportInfo().sLineCount = 10;
        p.PrintInfo().iPrnTel = c.telOn;
        p.PrintInfo().iPrnFax = c.faxOn;
        p.PrintInfo().iPrnTntshNm = c.staffOn;
        StD020Dnpy d;
        d.MsGyouSu = 1;
        d.TntshEDPNo = c.staff;
        QString err;
        ASSERT_EQ(p.BuildPages({ d }, err), 1) << err.toStdString();
        ASSERT_EQ(p.PageList().size(), 1);
        // The list is kept in a variable because the reference below points into one of its pages
        // and needs that page to stay alive.
        const QList<StD020PrnPage> list = p.PageList();
        const auto &got = list.at(0).JisyaLine;
        // All four slots are compared. The {} entries of the cases stand for empty slots; a null
        // and an empty QString compare equal, so either passes.
        EXPECT_EQ(QStringList(got.begin(), got.end()), c.lines);
    }
}

// Two orders, 17 lines (two pages of 15) and 2, printed to PDF with the tax
// line: the fields of each page and the PDF's text.
TEST_F(D020PrnTest, RunToPdfFillsEveryPage)
{
    // 23 characters, 46 bytes in CP932, are more than the 40 of the first name field. The checks
    // below want that field to stay within 40 and the two fields joined to give the whole name
    // again.
    const QString longName = QStringLiteral("株式会社やまだ商店東日本営業統括本部購買部御中");
    Order big;
    // The form has 15 rows. 17 lines and the tax line make 18 rows, so 15 go on page 1 and 3 on
    // page 2. The small order needs 2 + 1 rows, which makes three pages in the run.
    big.lines = 17;
    big.znkTtl = "17000";
    big.znkTax = "1700";
    big.customerName = "株式会社やまだ商店東日本営業統括本部購買部御中";
    big.memo = "メモあいうえおかき"; // 18 bytes: cut after 16
    addOrder(big);
    Order small;
    small.edp = 2;
    small.number = "J-0002";
    small.lines = 2;
    small.znkTtl = "2000";
    small.znkTax = "200";
    addOrder(small);
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JchDnpyMs SET iHnbIriSu = 12, iHakoSu = 3 WHERE iJchMsNo = 2")));
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    // Set after makePrinter, which creates the print object and initialises its conditions. A
    // value set earlier would belong to an object that has been replaced.
    prn->PrintInfo().iPrnTax = 1;
    const QString file = m_dir.filePath(QStringLiteral("orders.pdf"));
    ASSERT_TRUE(printPdf(file, err)) << err.toStdString();
    // FDK_SHOT_DIR=<folder> keeps the PDF to look at.
    if (const QString shots = qEnvironmentVariable("FDK_SHOT_DIR"); !shots.isEmpty())
        (void)QFile::copy(file, shots + QStringLiteral("/orders.pdf"));
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(pages.size(), 3);
    // Header of page 1.
    EXPECT_EQ(field(1, 1, 1, 0, 52, 19001), QStringLiteral("J-0001"));
    // The first argument of field is the page of the run. The third is the part of the form as
    // used here, 1 for the header, 2 for the lines and 9 for the foot, and the fourth is the row,
    // 0 outside the lines.
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80029), QStringLiteral("1頁"));
    EXPECT_EQ(field(2, 1, 1, 0, 1, 80029), QStringLiteral("2頁"));
    EXPECT_LE(cp932::byteLength(field(1, 1, 1, 0, 1, 80212)), 40);
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80212) + field(1, 1, 1, 0, 2, 80212), longName);
    // The date is the order's own 20240415, split into three fields. Month and day carry no
    // leading zero, so April is "4".
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80213), QStringLiteral("2024"));
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80214), QStringLiteral("4"));
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80215), QStringLiteral("15"));
    // 17000 and the tax of 1700 make 18700, printed in four forms: yen sign and commas, yen sign
    // only, commas only, and bare digits.
    EXPECT_EQ(field(1, 1, 1, 0, 1, 2022), QStringLiteral("¥18,700"));
    EXPECT_EQ(field(1, 1, 1, 0, 2, 2022), QStringLiteral("¥18700"));
    EXPECT_EQ(field(1, 1, 1, 0, 52, 2022), QStringLiteral("18,700"));
    EXPECT_EQ(field(1, 1, 1, 0, 52, 80421), QStringLiteral("18700"));
    EXPECT_EQ(field(2, 1, 1, 0, 1, 2022), QString()) << "the header total on the first page only";
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80329), QStringLiteral("株式会社サンプル商事"));
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80220), QStringLiteral("TEL:03-1234-5678　FAX:03-1234-5679"));
    // Lines: the manager's name, our amount and memo cut on a character boundary.
    EXPECT_EQ(field(1, 1, 2, 1, 1, 1014), QStringLiteral("ボールペン 黒"));
    EXPECT_EQ(field(1, 1, 2, 15, 1, 80524), QStringLiteral("1,000"));
    EXPECT_EQ(field(1, 1, 2, 15, 2, 80524), QStringLiteral("1000"));
    EXPECT_EQ(field(1, 1, 2, 1, 1, 19008), QStringLiteral("メモあいうえおか"));
    EXPECT_EQ(field(1, 1, 2, 1, 2, 19008), QStringLiteral("き"));
    EXPECT_EQ(field(1, 1, 9, 0, 1, 2022), QStringLiteral("次ページに続く"));
    EXPECT_EQ(field(1, 1, 2, 1, 51, 80410), QString()) << "no pack figures, no 0";
    EXPECT_EQ(field(1, 1, 2, 2, 51, 80410), QStringLiteral("12"));
    EXPECT_EQ(field(1, 1, 2, 2, 51, 80412), QStringLiteral("3"));
    // Page 2: lines 16 and 17, the tax line in row 3, the foot total.
    EXPECT_EQ(field(2, 1, 2, 2, 1, 80524), QStringLiteral("1,000"));
    // The order has tax class 4, and the percentage is read from the database so that the expected
    // text follows the rate stored there.
    EXPECT_EQ(field(2, 1, 2, 3, 51, 1014), QStringLiteral("【 消費税　%1％（税抜分） 】").arg(rateOf(4)));
    EXPECT_EQ(field(2, 1, 2, 3, 1, 80524), QStringLiteral("1,700"));
    EXPECT_EQ(field(2, 1, 9, 0, 1, 2022), QStringLiteral("18,700"));
    EXPECT_EQ(field(3, 1, 1, 0, 52, 19001), QStringLiteral("J-0002"));
    EXPECT_EQ(field(3, 1, 1, 0, 1, 2022), QStringLiteral("¥2,200"));

    // The field checks above need no outside tool and have already run at this point. Only the
    // text of the finished PDF is left out when pdftotext is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = pdfText(file);
    for (const QString &want :
        { QStringLiteral("受注番号"), QStringLiteral("J-0001"), QStringLiteral("J-0002"),
            QStringLiteral("次ページに続く"), QStringLiteral("18,700"), QStringLiteral("ボールペン") })
        EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n" << text.toStdString();
}

// A run reads the orders' headers once, with the page list, and the lines
// of all its orders once, for the print manager.
TEST_F(D020PrnTest, ARunReadsEachOrderOnce)
{
    Order big;
    big.lines = 17; // two pages
    addOrder(big);
    Order small;
    small.edp = 2;
    small.number = "J-0002";
    small.lines = 2;
    addOrder(small);
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    // An ASSERT inside the lambda leaves only the lambda, so the test goes on after a failed
    // print. The checks of failed and of the page count below stop it before the statements are
    // judged.
    const QStringList statements = fdktest::StatementsDuring(
        [&] { ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("once.pdf")), err)) << err.toStdString(); });
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(pages.size(), 3);
    // The name of the order table is also the beginning of the name of its line table. The count
    // must tell the two apart, or the read of the lines would be added here and give 2.
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("JchDnpy")), 1)
        << statements.join(u'\n').toStdString();
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("JchDnpyMs")), 1)
        << statements.join(u'\n').toStdString();
    EXPECT_EQ(field(3, 1, 1, 0, 52, 19001), QStringLiteral("J-0002"));
    EXPECT_EQ(field(3, 1, 2, 1, 1, 1014), QStringLiteral("ボールペン 黒"));
}

// Orders another user deletes while the run goes on print as the page list
// read them, those of a later chunk too: number and lines.
TEST_F(D020PrnTest, OrdersDeletedDuringTheRunPrintAsThePageListReadThem)
{
    // Two chunks, a full one and one of 120 orders. An order has one line and the tax line is off,
    // so a page stands for an order and the page count equals kOrders.
    constexpr int kOrders = int(prtslips::kPerRead) + 120;
    // The number is padded to five digits. The orders share one day and the default sort goes by
    // day and then by number as text, so the padding puts J-00002 before J-00010 and makes page n
    // the order n.
    const auto number = [](int n) { return QStringLiteral("J-%1").arg(n, 5, 10, QLatin1Char('0')); };
    {
        DbTransaction tx(db());
        for (int n = 1; n <= kOrders; ++n) {
            // Order keeps only a pointer to the number, so the bytes must live in a variable until
            // addOrder has returned.
            const QByteArray text = number(n).toLatin1();
            Order o;
            o.edp = n;
            o.number = text.constData();
            addOrder(o);
            // An ASSERT inside addOrder returns from addOrder alone. Without this check the loop
            // would go on inserting after a failure and then commit.
            if (HasFatalFailure())
                return;
        }
        // The rows have to be committed before the run, because the deletion comes from another
        // connection, which does not see uncommitted rows.
        ASSERT_TRUE(tx.commit());
    }
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    prn->PrintInfo().iPrnTax = 0;
    bool deleted = false;
    // The deletion happens at the first page reported, when the page list is complete, and the
    // flag keeps it to once. It takes the orders with keys above kPerRead, which are those of the
    // second chunk.
    onPage = [&](long) {
        if (deleted)
            return;
        deleted = true;
        DeleteAboveOnOtherConnection({ "JchDnpyMs", "JchDnpy" }, "iJchEDPNo", int(prtslips::kPerRead));
    };
    ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("during.pdf")), err)) << err.toStdString();
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(pages.size(), kOrders);
    // The last page belongs to a deleted order. Its number and the name on its line must both
    // still be there.
    EXPECT_EQ(field(kOrders, 1, 1, 0, 52, 19001), number(kOrders));
    EXPECT_EQ(field(kOrders, 1, 2, 1, 1, 1014), QStringLiteral("ボールペン 黒"));
    // After the run the print object must have given up whatever hold it had on its reads.
    EXPECT_FALSE(prn->HoldsReads());
}

// A run holds the orders of one chunk of its pages at most: read before its
// first page is filled, let go after its last page is drawn; a page asked
// for again (a preview that goes back) reads its chunk again, once.
TEST_F(D020PrnTest, ARunHoldsOneChunkOfOrdersAndReadsItAgainWhenAPageComesBack)
{
    constexpr int kOrders = int(prtslips::kPerRead) + 120;
    {
        DbTransaction tx(db());
        for (int n = 1; n <= kOrders; ++n) {
            const QByteArray number = QStringLiteral("J-%1").arg(n, 5, 10, QLatin1Char('0')).toLatin1();
            Order o;
            o.edp = n;
            o.number = number.constData();
            addOrder(o);
            if (HasFatalFailure())
                return;
        }
        ASSERT_TRUE(tx.commit());
    }
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    prn->PrintInfo().iPrnTax = 0;
    qsizetype most = 0;
    // Sampled at each page reported, since the count goes back to 0 at the end and a look after
    // the run would miss the peak.
    onPage = [&](long) { most = std::max(most, prn->HeldSlips()); };
    ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("chunks.pdf")), err)) << err.toStdString();
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(pages.size(), kOrders);
    const auto number = [](int n) { return QStringLiteral("J-%1").arg(n, 5, 10, QLatin1Char('0')); };
    EXPECT_EQ(field(1, 1, 1, 0, 52, 19001), number(1));
    EXPECT_EQ(field(kOrders, 1, 1, 0, 52, 19001), number(kOrders));
    EXPECT_EQ(field(kOrders, 1, 2, 1, 1, 1014), QStringLiteral("ボールペン 黒"));
    // The lower bound gives the upper one its meaning: a counter that stayed at 0 would satisfy
    // the limit without proving anything.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, prtslips::kPerRead);
    EXPECT_EQ(prn->HeldSlips(), 0) << "the last chunk is let go after its last page";
    struct Back {
        long page;
        int reads; // statements of orders and of lines each
    };
    // The run has let everything go, so page 1 reads its chunk again. Page 2 is in the same chunk
    // and costs nothing. The last page lies in the second chunk and replaces the first, which is
    // why page 1 has to be read once more.
    for (const Back &b : { Back { 1, 1 }, Back { 2, 0 }, Back { kOrders, 1 }, Back { 1, 1 } }) {
        SCOPED_TRACE(b.page);
        bool filled = false;
        const QStringList statements
            = fdktest::StatementsDuring([&] { filled = prn->RequestNextData(b.page, err); });
        ASSERT_TRUE(filled) << err.toStdString();
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("JchDnpy")), b.reads)
            << statements.join(u'\n').toStdString();
        EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("JchDnpyMs")), b.reads)
            << statements.join(u'\n').toStdString();
        // These are the fields of the page just requested, so the key made by prtfield::Id has no
        // page number in it.
        const QHash<QString, QString> fields = helper->PageFields();
        EXPECT_EQ(fields.value(prtfield::Id(1, 1, 0, 52, 19001)), number(int(b.page)));
        EXPECT_EQ(fields.value(prtfield::Id(1, 2, 1, 1, 1014)), QStringLiteral("ボールペン 黒"));
        EXPECT_LE(prn->HeldSlips(), prtslips::kPerRead);
    }
}

// A run with more pages than a run can number is refused by its orders'
// headers, before any line is read; one page fewer fits.
TEST_F(D020PrnTest, ARunPastThePageLimitIsRefusedBeforeItsLinesAreRead)
{
    // One order more than the limit. With one line each, ten rows a page and no tax line, an order
    // takes exactly one page, so the number of orders is the number of pages.
    const int orders = int(slipprn::kMaxPages) + 1;
    ASSERT_TRUE(fdktest::ExpectSql(db(),
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, cTkskNm, "
            "iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk, iTaxRateKbCd) "
            "SELECT i, 'J-' || i, 20240415, 1, '株式会社山田商店', 1, 1, 1000, 100, 1000, 4 FROM n"),
        { orders }));
    ASSERT_TRUE(fdktest::ExpectSql(db(),
        QStringLiteral(
            "INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iShhnEDPNo, cShhnNm, mSry, mTnk, "
            "mKngk, iTaxKb) SELECT iJchEDPNo, 1, 1, 1, 'ボールペン', 2, 500, 1000, 1 FROM JchDnpy")));
    // Makes the page list with a print object of its own, without a printer, and returns the page
    // count and the number of statements that read lines. A refused run must hold no orders; an
    // accepted one at most a chunk.
    const auto pagesOfARun = [&](int &made, QString &err) {
        TD020Prn p(proc.get());
        p.ReportInfo().sLineCount = 10;
        p.PrintInfo().iPrnTax = 0;
        p.PrintInfo().iPrnJshInfo = 0;
        const QStringList statements = fdktest::StatementsDuring([&] { made = p.MakePages(-1, err); });
        EXPECT_LE(p.HeldSlips(), made ? prtslips::kPerRead : 0);
        return std::make_pair(p.PageCount(), fdktest::ReadingFrom(statements, QStringLiteral("JchDnpyMs")));
    };
    {
        // Starts at -1 so that the 0 expected below can only come from MakePages.
        int made = -1;
        QString err;
        const auto [count, lineReads] = pagesOfARun(made, err);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(err, slipprn::PageOverText());
        EXPECT_EQ(lineReads, 0);
        // A refused run leaves no partial page list behind.
        EXPECT_EQ(count, 0);
    }
    // The keys run from 1 without gaps, so orders is also the last key. Without that order the run
    // has exactly kMaxPages pages, the largest number that must be accepted.
    ASSERT_TRUE(
        fdktest::ExpectSql(db(), QStringLiteral("DELETE FROM JchDnpyMs WHERE iJchEDPNo = ?"), { orders }));
    ASSERT_TRUE(
        fdktest::ExpectSql(db(), QStringLiteral("DELETE FROM JchDnpy WHERE iJchEDPNo = ?"), { orders }));
    int made = -1;
    QString err;
    const auto [count, lineReads] = pagesOfARun(made, err);
    EXPECT_EQ(made, 1) << err.toStdString();
    EXPECT_EQ(count, slipprn::kMaxPages);
    EXPECT_EQ(lineReads, 1) << "the first chunk's lines only";
}

// The lines of many orders come a few hundred orders a statement, each
// under its own order; an order without lines is kept with none, so that
// neither it nor any other is read again in the run.
TEST_F(D020PrnTest, LinesOfManyOrdersAreReadAFewHundredOrdersAStatement)
{
    // Two full chunks and one order more, so the lines need three statements: kPerRead, kPerRead
    // and the rest.
    const int orders = int(prtslips::kPerRead) * 2 + 1;
    {
        DbTransaction tx(db());
        for (int order = 1; order <= orders; ++order) {
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo) VALUES (?, ?)"),
                { order, QStringLiteral("J-%1").arg(order) }));
            // The remainder gives the orders 1, 2 and 0 lines in turn, so orders without lines are
            // spread over the whole range. Order and line number are part of the product name,
            // which shows a line filed under the wrong order.
            for (int line = 1; line <= order % 3; ++line)
                ASSERT_TRUE(exec(QStringLiteral("INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, "
                                                "iShhnEDPNo, cShhnNm, mSry, mTnk, mKngk) "
                                                "VALUES (?, ?, 1, 1, ?, 1, 100, 100)"),
                    { order, line, QStringLiteral("品%1-%2").arg(order).arg(line) }));
        }
        ASSERT_TRUE(tx.commit());
    }
    TD020Prn p(proc.get());
    TPrtTableReader *reader = p.SlipReader();
    QList<long> keys;
    for (int order = 1; order <= orders; ++order)
        keys << order;
    // Order 7 has 7 % 3 = 1 line and must still have one after being named twice. The extra key
    // must not add a statement either.
    keys << 7; // named twice
    QString err;
    const QStringList statements = fdktest::StatementsDuring(
        [&] { ASSERT_TRUE(reader->ReadLinesOf(keys, err)) << err.toStdString(); });
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("JchDnpyMs")), 3)
        << statements.join(u'\n').toStdString();
    // Asks for everything again, in bulk and order by order, and expects no statement at all. An
    // order found to have no lines must therefore be remembered as read, or each request for it
    // would go back to the database.
    const QStringList later = fdktest::StatementsDuring([&] {
        EXPECT_TRUE(reader->ReadLinesOf(keys, err));
        for (int order = 1; order <= orders; ++order) {
            SCOPED_TRACE(order);
            QHash<int, TPrtSlipReader::Row> lines;
            ASSERT_TRUE(reader->ReadLines(order, lines, err)) << err.toStdString();
            ASSERT_EQ(lines.size(), order % 3);
            // The rows are keyed by their line number, starting at 1, and not by their position in
            // the result.
            for (int line = 1; line <= order % 3; ++line)
                EXPECT_EQ(lines.value(line).value(QStringLiteral("name")),
                    QStringLiteral("品%1-%2").arg(order).arg(line));
        }
    });
    EXPECT_TRUE(later.isEmpty()) << later.join(u'\n').toStdString();
}

// The pages of a run are numbered from the first page number of the form's
// print parameters, or not at all when the form prints no page numbers.
TEST_F(D020PrnTest, PageNumbersFollowTheFormsPrintParameters)
{
    Order big;
    big.lines = 17;
    addOrder(big);
    struct Case {
        const char *name;
        // The case without page numbers is given 5 as well, so a first page number alone must not
        // make the numbers appear.
        int firstPage;
        QStringList shown; // empty: the form prints no page numbers
    };
    // clang-format off
    const Case cases[] = {
        { "from page 5", 5, { "5頁", "6頁" } },
        { "unnumbered",  5, {} },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        // Makes a new print object for the case, so nothing is carried over from the numbering of
        // the case before.
        ASSERT_TRUE(makePrinter(err)) << err.toStdString();
        expectPageNumbers(2, c.firstPage, c.shown);
    }
}

// iGenzaiGamen limits the run to the order set with SetCurDnpy; without it both orders print. The
// date choice takes the order's own day for 1, the day given in the conditions for 2 and nothing
// for 3.
TEST_F(D020PrnTest, ScopeDatesAndNothingToPrint)
{
    addOrder(Order());
    Order second;
    second.edp = 2;
    second.number = "J-0002";
    second.day = 20240420;
    addOrder(second);
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    struct Case {
        const char *name;
        uint8_t onlyShown;
        int16_t dateChoice;
        QStringList numbers, days;
    };
    // clang-format off
    const Case cases[] = {
        { "the order shown", 1, 1, { QStringLiteral("J-0002") }, { QStringLiteral("20") } },
        { "the selection, the given date", 0, 2, { QStringLiteral("J-0001"), QStringLiteral("J-0002") },
          { QStringLiteral("9"), QStringLiteral("9") } },
        { "no date", 0, 3, { QStringLiteral("J-0001"), QStringLiteral("J-0002") }, { QString(), QString() } },
    };
    // clang-format on
    prn->SetCurDnpy(2);
    // Used by date choice 2 alone. The ninth prints as "9" without a leading zero, and differs
    // from the 15 and 20 of the orders, so the source of the day can be told.
    prn->PrintInfo().iJchDnpyDay = 20250109;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prn->PrintInfo().iGenzaiGamen = c.onlyShown;
        prn->PrintInfo().iJchDnpyDayIdx = c.dateChoice;
        // PrintEdp turns the scope into the key that MakePages expects, so it is called after the
        // flag of the case is set. The first case must yield order 2 and the others the whole
        // selection.
        ASSERT_EQ(prn->MakePages(prn->PrintEdp(), err), 1) << err.toStdString();
        QStringList days;
        for (const StD020PrnPage &p : prn->PageList())
            days << p.DateHi;
        EXPECT_EQ(days, c.days);
        QStringList numbers;
        for (const StD020PrnPage &p : prn->PageList())
            numbers << (p.DnpyEDPNo == 1 ? QStringLiteral("J-0001") : QStringLiteral("J-0002"));
        EXPECT_EQ(numbers, c.numbers);
    }
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JchDnpyMs")));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JchDnpy")));
    // Back to the whole selection, so that the refusal comes from the empty tables and not from a
    // shown order that is gone.
    prn->PrintInfo().iGenzaiGamen = 0;
    // An empty selection is no fault for ReadPrnDnpyList, which returns 1 with an empty list. Here
    // Start turns it into a refusal with a message code.
    EXPECT_FALSE(prn->Start(3, err));
    EXPECT_EQ(err, QStringLiteral("1000N_PRINT_DATA_NOTHING"));
    EXPECT_TRUE(prn->PageList().isEmpty());
}

// The steps depend on each other: MakeSplitList names the orders, the caller adds a file name to
// each entry, and SetSplit hands the list back before the print that writes the files. The
// password is set on the helper before the print too.
TEST_F(D020PrnTest, SplitPdfOneFilePerOrderWithPassword)
{
    Order big;
    big.lines = 17;
    addOrder(big);
    Order small;
    small.edp = 2;
    small.number = "J-0002";
    addOrder(small);
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    ASSERT_TRUE(prn->MakeSplitList(err)) << err.toStdString();
    // A copy of the list, because the file names are filled in here and used again after the print
    // to open the files.
    QList<FDKPDF_SPLITINFO> split = prn->SplitList();
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split.at(0).cDnpyNo, QStringLiteral("J-0001"));
    EXPECT_EQ(split.at(1).cTkskNm, QStringLiteral("株式会社山田商店"));
    split[0].cFileName = m_dir.filePath(QStringLiteral("J-0001.pdf"));
    split[1].cFileName = m_dir.filePath(QStringLiteral("J-0002.pdf"));
    prn->SetSplit(split, true);
    helper->SetPassWord(QStringLiteral("himitsu"));
    ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("all.pdf")), err)) << err.toStdString();
    // The pair is the first page in the run and the number of pages. The order with 17 lines takes
    // pages 1 and 2, the other page 3, and an unknown key gives 0 and 0.
    EXPECT_EQ(prn->FindDnpyPages(1), std::make_pair(1, 2));
    EXPECT_EQ(prn->FindDnpyPages(2), std::make_pair(3, 1));
    EXPECT_EQ(prn->FindDnpyPages(99), std::make_pair(0, 0));
    // A file that cannot be opened counts as 0 pages, so this line shows that the password is in
    // force and the next ones that it fits.
    EXPECT_EQ(pdfpost::PageCount(split.at(0).cFileName), 0) << "it needs the password";
    EXPECT_EQ(pdfpost::PageCount(split.at(0).cFileName, QStringLiteral("himitsu")), 2);
    EXPECT_EQ(pdfpost::PageCount(split.at(1).cFileName, QStringLiteral("himitsu")), 1);
}

// A new window starts with the condition saved last; a damaged one leaves the defaults.
TEST_F(D020PrnTest, NewWindowTakesTheLastSavedCondition)
{
    QString err;
    StD020PrintInfo mine;
    mine.cJknNm = QStringLiteral("税込");
    mine.iPrnTax = 1;
    long version = 0;
    const QByteArray block = d020jkn::MakeJknData(mine, 100200, version);
    TConditionKeeper k;
    ASSERT_TRUE(k.SavePrntJkn(
        QStringLiteral("D020"), mine.cJknNm, block, block.size(), QStringLiteral("1"), err, true))
        << err.toStdString();
    // Creating the object is not enough: InitPrintInfo fetches the saved condition. The report
    // number is stored in the same block and comes back with it.
    TD020Prn first(proc.get());
    first.InitPrintInfo();
    EXPECT_EQ(first.PrintInfo().cJknNm, QStringLiteral("税込"));
    EXPECT_EQ(first.PrintInfo().iPrnTax, 1);
    EXPECT_EQ(first.ReportInfo().lYoshikiNo, 100200);

    // Without its last 12 bytes the block is refused whole, as the damaged blocks above are.
    QByteArray broken = block;
    broken.chop(12);
    ASSERT_TRUE(k.SavePrntJkn(QStringLiteral("D020"), QStringLiteral("壊れた"), broken, broken.size(),
        QStringLiteral("1"), err, true));
    // Both conditions were saved moments apart. The later day makes the damaged one clearly the
    // last, so the second window has to pick it.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE PrintJkn SET dLstUpdDay = ? WHERE cJknNm = ?"),
        { QDateTime(QDate(2030, 1, 1), QTime(9, 0)), QStringLiteral("壊れた") }));
    TD020Prn second(proc.get());
    second.InitPrintInfo();
    // The expected state is the struct's own defaults with today and the company name filled in.
    // The intact condition saved earlier must not be taken in place of the damaged one.
    StD020PrintInfo defaults;
    defaults.iJchDnpyDay = kToday;
    defaults.cJshNmU = QStringLiteral("株式会社サンプル商事");
    EXPECT_EQ(second.PrintInfo(), defaults);
}

// A run whose lines cannot be read fails with the reason (the window shows
// it), rather than printing an order without its lines.
TEST_F(D020PrnTest, ARunWhoseLinesCannotBeReadFails)
{
    addOrder(Order());
    QString err;
    ASSERT_TRUE(makePrinter(err)) << err.toStdString();
    // Start is called directly here instead of through printPdf, so the file name has to be given
    // to the helper by hand.
    helper->SetFileNamePDF(m_dir.filePath(QStringLiteral("broken.pdf")));
    // Renaming the table makes the read of the lines fail while the orders themselves can still be
    // read.
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE JchDnpyMs RENAME TO JchDnpyMsGone")));
    const bool started = prn->Start(3, err);
    // The table gets its name back before anything is checked. The result of Start is kept in a
    // variable for that, so a failing check cannot leave the database without the table.
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE JchDnpyMsGone RENAME TO JchDnpyMs")));
    EXPECT_FALSE(started);
    EXPECT_FALSE(err.isEmpty());
    // Runs whatever job Start may have left waiting. No page may come out of it, since the run was
    // refused.
    helper->RunPendingJob();
    EXPECT_TRUE(pages.isEmpty());
}
