// Deposit printing without its window: the saved condition block and the
// named conditions, the readers, the page list of the list and receipt
// forms and their fields, refused starts, the search condition of the
// automatic mode and the PDF text, on the real deposit forms.
#include "tests/daily/D090prn/D090PrnEnv.h"
#include "tests/support/JknBlock.h"
#include "tests/support/SalesClerk.h"

#include "base/Cp932.h"
#include "daily/D090/D090prnjkn.h"
#include "platform/db/DbTransaction.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/text/TCnvMgr.h"

#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace
{

// A condition whose indexes and print flags differ from the defaults checked further down
// (iSkyDayIdx 1, iTekiyoIdx 2, iPrnHikae 1, iShousaiFlg 1). A key lost while saving or loading
// therefore shows up when the whole struct is compared.
StD090PrintJkn changedJkn()
{
    StD090PrintJkn j;
    j.iGenzaiGamen = 1;
    j.cJknNm = QStringLiteral("月末の領収証");
    j.iPrnJshInfo = 0;
    j.iPrnDnpyNo = 0;
    j.iPrnHikae = 0;
    j.iSkyDayIdx = 2;
    j.iSkyDay = 20240430;
    j.iTekiyoIdx = 3;
    j.cTekiyo = QStringLiteral("四月分として");
    j.iShousaiFlg = 0;
    j.iJshNmIdx = 1;
    j.cJshNm1 = QStringLiteral("サンプル商事");
    j.cJshNm2 = QStringLiteral("営業部");
    j.iJshKouzaEDPNo = 2;
    j.iPrnPost = 0;
    j.iPrnTel = 0;
    j.iPrnTntsh = 0;
    j.iPrnAddress = 0;
    j.iPrnFax = 0;
    return j;
}

} // namespace

// ---------------------------------------------------------------------------
// The saved condition block

TEST(D090PrintCondition, BlockHoldsTwentyKeysInOrderAndReadsBackWhole)
{
    const StD090PrintJkn j = changedJkn();
    long version = 0;
    // The form number 900100 is passed beside the struct because it is not one of its fields. The
    // 19 fields set in changedJkn plus this number, stored as the third key, make the twenty keys.
    // version is an output and is overwritten here.
    const QByteArray block = d090jkn::MakeJknData(j, 900100, version);
    EXPECT_EQ(version, 1);
    // The block ends with eight zero bytes after its last key.
    EXPECT_EQ(block.right(8), QByteArray(8, '\0'));
    const QStringList keys = fdktest::blockKeys(block);
    ASSERT_EQ(keys.size(), d090jkn::kKeyCount);
    EXPECT_EQ(keys.at(0), QStringLiteral("現在画面ChBox"));
    EXPECT_EQ(keys.at(1), QStringLiteral("条件名称"));
    EXPECT_EQ(keys.at(2), QStringLiteral("帳票番号"));
    EXPECT_EQ(keys.last(), QStringLiteral("Fax番号ChBox"));
    StD090PrintJkn back;
    // Starts at 0, so the 900100 expected below can come from nowhere but the block.
    int32_t report = 0;
    QString err;
    ASSERT_TRUE(d090jkn::SetJknData(block, back, report, err)) << err.toStdString();
    EXPECT_EQ(back, j);
    EXPECT_EQ(report, 900100);
}

TEST(D090PrintCondition, MissingKeysKeepTheirValuesAndBrokenBlocksChangeNothing)
{
    const StD090PrintJkn before = changedJkn();
    StD090PrintJkn j = before;
    int32_t report = 7;
    QString err;
    // This block holds a single key. Numbers without a key keep the value the caller passed in, so
    // j must be filled beforehand; the form number likewise stays 7.
    ASSERT_TRUE(d090jkn::SetJknData(fdktest::intBlock("請求日Index", 3), j, report, err));
    StD090PrintJkn expected = before;
    expected.iSkyDayIdx = 3;
    // A text the block lacks reads as empty.
    expected.cJknNm.clear();
    expected.cTekiyo.clear();
    expected.cJshNm1.clear();
    expected.cJshNm2.clear();
    EXPECT_EQ(j, expected);
    EXPECT_EQ(report, 7);

    long version = 0;
    const QByteArray good = d090jkn::MakeJknData(StD090PrintJkn(), 1, version);
    // Three kinds of damage: a block cut in half, one too short to hold a key, and twelve bytes
    // that are no block at all. The half block still begins with good keys, so it shows that
    // nothing is stored in j until the whole block has been read.
    for (const QByteArray &broken : { good.left(good.size() / 2), good.left(3), QByteArray(12, '\xff') }) {
        SCOPED_TRACE(broken.size());
        // Reset on each pass, so a value written by one broken block cannot hide behind the next.
        j = before;
        err.clear();
        EXPECT_FALSE(d090jkn::SetJknData(broken, j, report, err));
        EXPECT_EQ(err, QStringLiteral("D090E_JKN_BROKEN"));
        EXPECT_EQ(j, before);
    }
}

TEST(D090PrintCondition, TextsAreCutToTheirBytes)
{
    StD090PrintJkn j;
    j.cTekiyo = QString(20, QChar(0x3042)); // 40 bytes into 30
    j.cJshNm1 = QStringLiteral("A") + QString(25, QChar(0x3042)); // 51 bytes into 40
    long version = 0;
    StD090PrintJkn back;
    int32_t report = 0;
    QString err;
    ASSERT_TRUE(d090jkn::SetJknData(d090jkn::MakeJknData(j, 0, version), back, report, err));
    // Each of these characters takes 2 bytes in CP932, so 30 bytes hold 15 of the 20.
    EXPECT_EQ(back.cTekiyo, QString(15, QChar(0x3042)));
    // The leading one-byte "A" puts the limit in the middle of a character: 1 + 19 x 2 = 39 bytes
    // fit, and a twentieth character would end at byte 41. The cut drops that character whole,
    // leaving 39 bytes and not 40.
    EXPECT_EQ(back.cJshNm1, QStringLiteral("A") + QString(19, QChar(0x3042)));
}

// ---------------------------------------------------------------------------
// Conditions of the database

using D090PrnTest = D090PrnEnv;

TEST_F(D090PrnTest, WithoutASavedConditionTheDefaultsTakeTheFirstAccount)
{
    // The account of the lowest code comes first, whatever its internal number.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshKouza SET iJshKouzaCd = iJshKouzaCd + 10")));
    // The two sample accounts have codes 1 and 2. After the shift they are 11 and 12, and this
    // line gives account 2 the code 5, the lowest. Ordering by internal number would pick account
    // 1 instead.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshKouza SET iJshKouzaCd = 5 WHERE iJshKouzaEDPNo = 2")));
    TD090Prn p;
    p.Init();
    const StD090PrintJkn &j = p.PrintInfo();
    EXPECT_EQ(j.cJknNm, QString());
    EXPECT_EQ(j.iJshKouzaEDPNo, 2);
    EXPECT_EQ(j.cJshNm1, QStringLiteral("株式会社サンプル商事"));
    EXPECT_EQ(j.iSkyDayIdx, 1);
    EXPECT_EQ(j.iTekiyoIdx, 2);
    EXPECT_EQ(j.iPrnHikae, 1);
    EXPECT_EQ(j.iShousaiFlg, 1);

    // With no account left, Init still succeeds and the account number is 0, meaning none.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JshKouza")));
    TD090Prn none;
    none.Init();
    EXPECT_EQ(none.PrintInfo().iJshKouzaEDPNo, 0);
}

TEST_F(D090PrnTest, TheConditionSavedLastIsLoadedWithItsForm)
{
    TD090Prn p;
    p.Init();
    // PrintInfo and ReportInfo return references, so these assignments change what PackPrntJkn
    // packs next.
    p.PrintInfo() = changedJkn();
    // The form number travels inside the block with the condition. That is how q gets its form
    // back below without choosing one.
    p.ReportInfo().lYoshikiNo = 900208;
    QString version, err;
    const QByteArray blob = p.PackPrntJkn(version);
    TConditionKeeper keeper;
    ASSERT_TRUE(keeper.SavePrntJkn(
        QStringLiteral("D090"), QStringLiteral("月末の領収証"), blob, long(blob.size()), version, err, true))
        << err.toStdString();
    // Another function's later condition is not the deposit's.
    ASSERT_TRUE(keeper.SavePrntJkn(
        QStringLiteral("D010"), QStringLiteral("見積"), blob, long(blob.size()), version, err, true));

    // Init alone does the loading: q is given neither the name nor the form.
    TD090Prn q;
    q.Init();
    EXPECT_EQ(q.PrintInfo(), changedJkn());
    EXPECT_EQ(q.ReportInfo().lYoshikiNo, 900208);

    // A saved block that cannot be read keeps its name over the defaults.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE PrintJkn SET bJknData = ? WHERE cDispID = 'D090'"),
        { QByteArray(9, '\x7f') }));
    // Init does not fail on the unreadable block. It falls back to the defaults but takes the name
    // from the saved row, which is still readable.
    TD090Prn r;
    r.Init();
    StD090PrintJkn expected;
    // SetDefaults without Init gives the plain defaults without loading the saved condition, so
    // they can serve as the expected value.
    TD090Prn defaults;
    defaults.SetDefaults();
    expected = defaults.PrintInfo();
    expected.cJknNm = QStringLiteral("月末の領収証");
    EXPECT_EQ(r.PrintInfo(), expected);
}

TEST_F(D090PrnTest, NameAndAccountCursorsWalkAndStartAgain)
{
    TConditionKeeper keeper;
    QString err, version;
    TD090Prn p;
    const QByteArray blob = p.PackPrntJkn(version);
    for (const char *name : { "甲", "乙", "丙" })
        ASSERT_TRUE(keeper.SavePrntJkn(
            QStringLiteral("D090"), QString::fromUtf8(name), blob, long(blob.size()), version, err, true));
    // The second round shows that a cursor which has reached its end starts again from the first
    // row on the next call. Without that, a list filled twice would be empty the second time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QStringList names;
        QString name;
        while (p.ReadPrintJknList(name, err, false))
            names << name;
        // The end of the rows is reported as false together with this message, so a caller has to
        // tell it apart from a real failure by the text.
        EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
        EXPECT_EQ(names.size(), 3);
        // Cleared so that the second round has to set the end message itself.
        err.clear();
    }

    // Accounts in code order, their codes (mode 3), one account only when named.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QStringList seen;
        long edp = 0;
        // edp goes both ways: 0 asks for the next account, and the call stores the number of the
        // account it found. It must go back to 0 before the next call, or that call would ask for
        // the one account just read. An empty text ends the walk.
        for (QString code; !(code = p.ReadJshKouza(3, edp, err)).isEmpty(); edp = 0)
            seen << QString::number(edp) + QLatin1Char(':') + code;
        EXPECT_EQ(seen, (QStringList { QStringLiteral("1:1"), QStringLiteral("2:2") }));
        EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
    }
    // A number other than 0 names one account. The first call returns it and the second returns an
    // empty text, as at the end of a walk.
    long edp = 2;
    EXPECT_EQ(p.ReadJshKouza(1, edp, err), QStringLiteral("みなと信金 本店 当座"));
    EXPECT_EQ(p.ReadJshKouza(1, edp, err), QString());
}

// ---------------------------------------------------------------------------
// Readers

TEST_F(D090PrnTest, ReadersOfOneDeposit)
{
    addDeposit(11, QStringLiteral("N-0011"), 20240410, 1, { { 3, "123.45" } });
    // An ASSERT inside addDeposit leaves only addDeposit, not the test. The test has to look for
    // the failure itself, or it would go on with half of its rows.
    if (HasFatalFailure())
        return;
    TD090Prn p;
    StD090PrnDnpy rec;
    QString err;
    ASSERT_TRUE(p.ReadPrnDnpy(11, rec, err)) << err.toStdString();
    // Amounts are held as integers in units of 1/10000: 123.45 x 10000 = 1234500.
    EXPECT_EQ(rec.mTtlKngk, 1234500);
    EXPECT_EQ(rec.cNyknDnpyNo, QStringLiteral("N-0011"));
    EXPECT_EQ(rec.iNyknDnpyDay, 20240410);
    EXPECT_EQ(rec.iMsGyouSu, 1);
    // addDeposit writes the person in charge as a fixed 2 in its INSERT.
    EXPECT_EQ(rec.iJshTntshEDPNo, 2);
    // A missing deposit sets the end message, whereas a missing customer at the end of this test
    // leaves err empty. Callers cannot treat the two readers alike.
    EXPECT_FALSE(p.ReadPrnDnpy(99, rec, err));
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));

    QString value;
    // Emptied because ReadPrnDnpy has just left its end message here, and the last check expects
    // an empty text.
    err.clear();
    // The second argument picks the column to return; 5 gives the title printed after the
    // customer's name.
    ASSERT_TRUE(p.ReadTksk(1, 5, value, err));
    EXPECT_EQ(value, QStringLiteral("様"));
    ASSERT_TRUE(p.ReadTntsh(2, 2, value, err));
    EXPECT_EQ(value, QStringLiteral("佐藤 花子"));
    EXPECT_FALSE(p.ReadTksk(999, 0, value, err));
    EXPECT_EQ(err, QString()) << "no such customer is no failure";
}

// ---------------------------------------------------------------------------
// List forms

TEST_F(D090PrnTest, AListFormCutsDepositsIntoHalfPages)
{
    // The stored total 12345 differs on purpose from the sum of the lines, 12 x 1000 = 12000. The
    // foot must therefore come from the deposit's header and not from adding up its lines.
    addDeposit(1, QStringLiteral("N-0001"), 20240401, 1, cashLines(12), QStringLiteral("12345"));
    addDeposit(2, QStringLiteral("N-0002"), 20240402, 1, {}, QStringLiteral("0"));
    // No total is given here, so addDeposit sums the lines: 5000 + 30000 - 440 = 34560.
    addDeposit(3, QStringLiteral("N-0003"), 20240403, 2,
        { { 1, "5000" }, { 4, "30000", "手形受取" }, { 6, "-440" } }, QString(),
        QStringLiteral("有限会社みどり園芸"));
    if (HasFatalFailure())
        return;
    QString err;
    ASSERT_TRUE(makePrinter(QStringLiteral("D090A00"), err)) << err.toStdString();
    // Five lines per half page cut the twelve lines of the first deposit into 1-5, 6-10 and 11-12.
    prn->ReportInfo().sLineCount = 5;
    ASSERT_TRUE(prn->MakePageList(err)) << err.toStdString();
    struct Expect {
        int edp, first, last;
        const char *foot;
    };
    // The last half page of a deposit carries its total; the earlier ones carry the continuation
    // text. lFirst and lLast count from 1 and both ends are included.
    const Expect expected[] = { { 1, 1, 5, "次ページに続く" }, { 1, 6, 10, "次ページに続く" },
        { 1, 11, 12, "12,345" }, { 3, 1, 3, "34,560" } };
    const QList<StD090PrnPage> &list = prn->PageList();
    ASSERT_EQ(list.size(), 4) << "a deposit without lines gets no page";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.at(i).lEDPNo, expected[i].edp);
        EXPECT_EQ(list.at(i).lFirst, expected[i].first);
        EXPECT_EQ(list.at(i).lLast, expected[i].last);
        EXPECT_EQ(list.at(i).cFoot, QString::fromUtf8(expected[i].foot));
    }
    // Two half pages share a sheet, so 4 entries make 2 sheets. PageList counts halves and
    // PageCount counts sheets.
    EXPECT_EQ(prn->PageCount(), 2);

    const QString file = m_dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(printPdf(file, err)) << err.toStdString();
    EXPECT_EQ(failed, 0);
    // Sheet 1: lines 1-5 above, 6-10 below; sheet 2: 11-12 above, the third deposit below.
    EXPECT_EQ(field(1, 1, 1, 0, 52, 21001), QStringLiteral("N-0001"));
    EXPECT_EQ(field(1, 1, 1, 0, 62, 21001), QStringLiteral("N-0001"));
    EXPECT_EQ(field(1, 1, 2, 5, 51, 21046), QStringLiteral("5"));
    EXPECT_EQ(field(1, 1, 2, 1, 61, 21046), QStringLiteral("6"));
    EXPECT_EQ(field(1, 1, 9, 0, 61, 2022), QStringLiteral("次ページに続く"));
    EXPECT_EQ(field(2, 1, 2, 2, 51, 21046), QStringLiteral("12"));
    EXPECT_EQ(field(2, 1, 9, 0, 51, 2022), QStringLiteral("12,345"));
    EXPECT_EQ(field(2, 1, 1, 0, 62, 1042), QStringLiteral("有限会社みどり園芸"));
    EXPECT_EQ(field(2, 1, 1, 0, 62, 1041), QStringLiteral("000002"));
    EXPECT_EQ(field(2, 1, 1, 0, 63, 1010), QStringLiteral("佐藤 花子"));
    EXPECT_EQ(field(2, 1, 2, 2, 61, 21003), QStringLiteral("手形"));
    EXPECT_EQ(field(2, 1, 2, 2, 61, 2026), QStringLiteral("30,000"));
    EXPECT_EQ(field(2, 1, 2, 2, 61, 21007), QStringLiteral("TG-01"));
    EXPECT_EQ(field(2, 1, 2, 3, 61, 2026), QStringLiteral("-440"));
    EXPECT_EQ(field(2, 1, 9, 0, 61, 2036), QStringLiteral("3"));
    // Half page r is numbered r from the first page number.
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80029), QStringLiteral("1頁"));
    EXPECT_EQ(field(1, 1, 1, 0, 2, 80029), QStringLiteral("2頁"));
    // Sheet 2 holds half pages 3 and 4, so its lower half is page 4.
    EXPECT_EQ(field(2, 1, 1, 0, 2, 80029), QStringLiteral("4頁"));
    EXPECT_EQ(field(1, 1, 1, 0, 61, 3005), QStringLiteral("東京都千代田区内神田1-2-3"));

    // The field checks above have already run. Without the tool the test stops here and is
    // reported as skipped, not as passed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = pdfText(file);
    for (const char *s : { "入 金 伝 票", "N-0001", "N-0003", "有限会社みどり園芸", "手形受取", "30,000",
             "12,345", "次ページに続く", "振込手数料" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

TEST_F(D090PrnTest, ATotalLongerThanItsDigitsPrintsTheOverflowMark)
{
    addDeposit(1, QStringLiteral("N-0001"), 20240401, 1, { { 1, "123456" } });
    if (HasFatalFailure())
        return;
    QString err;
    ASSERT_TRUE(makePrinter(QStringLiteral("D090A00"), err)) << err.toStdString();
    // The total has six digits. A limit of 5 replaces the whole amount with the overflow mark, and
    // a limit of 6 lets it through. The comma is not counted, although "123,456" is seven
    // characters long.
    for (const int digits : { 5, 6 }) {
        SCOPED_TRACE(digits);
        prn->SetTotalDigits(digits);
        // SetTotalDigits takes effect when the list is built, because the foot text is made there.
        // Building it again replaces the old list, so the size stays 1 in the second pass.
        ASSERT_TRUE(prn->MakePageList(err));
        ASSERT_EQ(prn->PageList().size(), 1);
        EXPECT_EQ(prn->PageList().first().cFoot,
            digits == 5 ? TCnvMgr::MakeOverFlow(5, 0, 0) : QStringLiteral("123,456"));
    }
}

// ---------------------------------------------------------------------------
// Receipts

struct ReceiptCase {
    // Also becomes the name of the test case, so it has to be unique and made of letters, digits
    // or underscores.
    const char *name;
    const char *form;
    // True gives each deposit a sheet of its own; false lets deposits follow one another through
    // the parts of a D090B00 sheet.
    bool copy;
    int deposits;
    int sheets;
    // The deposit number each part of each sheet shows ("" empty part).
    QList<QStringList> parts;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages. Without it the struct would be printed as raw bytes.
void PrintTo(const ReceiptCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the database and printer fixture with the parameter, so each case runs against a fresh
// fixture.
class D090ReceiptTest : public D090PrnEnv, public ::testing::WithParamInterface<ReceiptCase>
{
};

TEST_P(D090ReceiptTest, PartsOfTheSheets)
{
    const ReceiptCase &c = GetParam();
    // Deposit i gets the number N-000i and the day 20240400 + i. Numbers and days then rise
    // together, and the order of the sheets does not depend on which of them sorts.
    for (int i = 1; i <= c.deposits; ++i)
        addDeposit(
            i, QStringLiteral("N-%1").arg(i, 4, 10, QLatin1Char('0')), 20240400 + i, 1, { { 1, "1000" } });
    if (HasFatalFailure())
        return;
    QString err;
    ASSERT_TRUE(makePrinter(QString::fromLatin1(c.form), err)) << err.toStdString();
    // On D090B00 with copies, 3 deposits fill 3 sheets, each with one number in all three parts.
    // Without copies, 4 deposits need 2 sheets, and the second has two empty parts.
    prn->PrintInfo().iPrnHikae = c.copy ? 1 : 0;
    const QString file = m_dir.filePath(QStringLiteral("r.pdf"));
    ASSERT_TRUE(printPdf(file, err)) << err.toStdString();
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(prn->PageCount(), c.sheets);
    // The two families of forms keep the deposit number in different fields: group 1, item 80574
    // on the deposit's own forms, and group 53, item 20001 on the sales receipts.
    const bool deposit = QString::fromLatin1(c.form).startsWith(QLatin1String("D090"));
    for (int s = 1; s <= c.sheets; ++s) {
        for (int p = 1; p <= c.parts.at(s - 1).size(); ++p) {
            SCOPED_TRACE(QStringLiteral("sheet %1 part %2").arg(s).arg(p).toStdString());
            const QString number = c.parts.at(s - 1).at(p - 1);
            EXPECT_EQ(field(s, p, 1, 0, deposit ? 1 : 53, deposit ? 80574 : 20001), number);
            EXPECT_EQ(field(s, p, 9, 0, 1, 80550), number.isEmpty() ? QString() : QStringLiteral("\\1,000-"));
            // Neither the copy mark nor the revenue stamp text is filled on the sales forms or in
            // an empty part. hasField is needed because an absent field and an empty one would
            // look the same through field.
            if (!deposit || number.isEmpty()) {
                EXPECT_FALSE(hasField(s, p, 1, 0, 1, 99021));
                EXPECT_FALSE(hasField(s, p, 1, 0, 1, 99022));
                continue;
            }
            // With copies on, the mark is set in each part of the sheet, the first one included.
            // The stamp text below is what tells the parts apart: it is left out of part 1 when
            // copies are on and set everywhere else.
            EXPECT_EQ(field(s, p, 1, 0, 1, 99021), c.copy ? QStringLiteral("（控）") : QString());
            EXPECT_EQ(
                field(s, p, 1, 0, 1, 99022), (!c.copy || p != 1) ? QStringLiteral("収入印紙") : QString());
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, D090ReceiptTest, ::testing::Values(
    ReceiptCase { "copy", "D090B00", true, 3, 3,
        { { "N-0001", "N-0001", "N-0001" }, { "N-0002", "N-0002", "N-0002" }, { "N-0003", "N-0003", "N-0003" } } },
    ReceiptCase { "consecutive", "D090B00", false, 4, 2,
        { { "N-0001", "N-0002", "N-0003" }, { "N-0004", "", "" } } },
    ReceiptCase { "sales", "D040B00", true, 2, 2, { { "", "N-0001" }, { "", "N-0002" } } },
    ReceiptCase { "salesContinuous", "D040B08", false, 3, 3, { { "", "N-0001" }, { "", "N-0002" }, { "", "N-0003" } } }),
    [](const ::testing::TestParamInfo<ReceiptCase> &i) { return std::string(i.param.name); });
// clang-format on

// The sales slip's receipt forms are offered with the deposit's, as sheets
// of two parts: nothing in the first, the receipt in the second (the
// receipt place of the sales slip's paper). A deposit printed on them to PDF
// reads back as a receipt of its customer, with no delivery note.
TEST_F(D090PrnTest, TheSalesReceiptFormsPrintADepositsReceipt)
{
    // The total on the receipt is 5000 + 7345 = 12345, one sum over both kinds of payment.
    addDeposit(1, QStringLiteral("N-0001"), 20240401, 1, { { 1, "5000" }, { 3, "7345" } });
    if (HasFatalFailure())
        return;
    TPrtHelper h;
    QList<tagStREPORTINFO> list;
    long count = 0;
    ASSERT_TRUE(h.GetReportsInfoList(QStringLiteral("D090"), count, list, -1, 0));
    for (const char *code : { "D040B00", "D040B08" }) {
        SCOPED_TRACE(code);
        const auto it = std::find_if(list.cbegin(), list.cend(),
            [code](const tagStREPORTINFO &r) { return r.cYoshikiCd == QLatin1String(code); });
        ASSERT_NE(it, list.cend()) << "not offered";
        // The same form code is offered to two functions with a different number of parts and a
        // different form number. A code identifies a form only together with its function.
        EXPECT_EQ(it->sPartCount, 2);
        EXPECT_TRUE(it->cYoshikiNm.startsWith(QStringLiteral("領収証"))) << it->cYoshikiNm.toStdString();
        // The sales slip's own list keeps the sheet of three parts.
        QList<tagStREPORTINFO> sales;
        ASSERT_TRUE(h.GetReportsInfoList(QStringLiteral("D040"), count, sales, -1, 0));
        const auto own = std::find_if(sales.cbegin(), sales.cend(),
            [code](const tagStREPORTINFO &r) { return r.cYoshikiCd == QLatin1String(code); });
        ASSERT_NE(own, sales.cend());
        EXPECT_EQ(own->sPartCount, 3);
        EXPECT_NE(own->lYoshikiNo, it->lYoshikiNo);
    }

    QString err;
    ASSERT_TRUE(makePrinter(QStringLiteral("D040B00"), err)) << err.toStdString();
    const QString file = m_dir.filePath(QStringLiteral("sales-receipt.pdf"));
    ASSERT_TRUE(printPdf(file, err)) << err.toStdString();
    EXPECT_EQ(failed, 0);
    // Part 2 is read because the receipt sits there; part 1 of these sheets stays empty.
    EXPECT_EQ(field(1, 2, 1, 0, 1, 80499), QStringLiteral("株式会社山田商店"));
    EXPECT_EQ(field(1, 2, 1, 0, 1, 80552), QStringLiteral("\\12,345-"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = pdfText(file);
    for (const char *s : { "領収証", "株式会社山田商店", "12,345", "N-0001", "上記正に領収いたしました" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("納品書"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("領収証(控)"))) << text.toStdString();
}

TEST_F(D090PrnTest, ReceiptFieldsFollowTheConditions)
{
    // 44 bytes: the 40th byte begins a double-byte character.
    const QString longName = QStringLiteral("株式会社") + QStringLiteral("A") + QString(16, QChar(0x3042))
        + QStringLiteral("BCD");
    // 1234.5 lies exactly halfway between two yen amounts and tests the rounding. The name takes 8
    // + 1 + 32 + 3 = 44 bytes.
    addDeposit(1, QStringLiteral("N-0001"), 20240410, 1, { { 1, "1234.5" } }, QString(), longName);
    if (HasFatalFailure())
        return;
    QString err;
    ASSERT_TRUE(makePrinter(QStringLiteral("D090B00"), err)) << err.toStdString();
    struct Case {
        const char *name;
        int16_t dateIdx;
        int32_t date;
        int16_t descIdx;
        uint8_t own;
        // A null pointer means the field must be absent. An empty desc means the field exists, and
        // its text then depends on descIdx: the entered text for 2, empty for 0.
        const char *full, *month, *desc;
    };
    // clang-format off
    const Case cases[] = {
        { "slip date",            1, 20240501, 2, 1, "2024年 4月10日", " 4", "" },
        { "arbitrary date",       2, 20240501, 2, 1, "2024年 5月 1日", " 5", "" },
        { "arbitrary date 0",     2, 0,        0, 0, nullptr, nullptr, "" },
        { "no date",              3, 20240501, 3, 0, nullptr, nullptr, nullptr },
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One printer serves all the cases. j refers to its live condition, so the settings take
        // effect at the next printPdf without a new form being chosen.
        StD090PrintJkn &j = prn->PrintInfo();
        j.iPrnHikae = 0;
        j.iSkyDayIdx = c.dateIdx;
        j.iSkyDay = c.date;
        j.iTekiyoIdx = c.descIdx;
        j.cTekiyo = QStringLiteral("四月分");
        j.iPrnJshInfo = c.own;
        // What the pipe collected in the previous case has to go first, since the checks below
        // read sheet 1 of this run.
        pages.clear();
        ended = false;
        ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("f.pdf")), err)) << err.toStdString();
        // The date field is left out altogether for index 3, and also for index 2 when the date is
        // 0. The slip's own date (index 1) ignores the date in the condition.
        EXPECT_EQ(hasField(1, 1, 1, 0, 1, 80504), c.full != nullptr);
        if (c.full) {
            EXPECT_EQ(field(1, 1, 1, 0, 1, 80504), QString::fromUtf8(c.full));
            EXPECT_EQ(field(1, 1, 1, 0, 2, 80504), QStringLiteral("2024"));
            // The month is padded with a blank to two characters, in the separate field as well as
            // in the full date.
            EXPECT_EQ(field(1, 1, 1, 0, 3, 80504), QString::fromUtf8(c.month));
        }
        EXPECT_EQ(hasField(1, 1, 1, 0, 1, 80551), c.desc != nullptr);
        if (c.desc) {
            EXPECT_EQ(field(1, 1, 1, 0, 1, 80551), c.descIdx == 2 ? QStringLiteral("四月分") : QString());
        }
        // Totals rounded half up to the yen; the plain one never has a comma.
        EXPECT_EQ(field(1, 1, 1, 0, 1, 80552), QStringLiteral("\\1,235-"));
        // The same amount is offered with and without a comma so that a form can use either one.
        EXPECT_EQ(field(1, 1, 1, 0, 2, 80552), QStringLiteral("\\1235-"));
        EXPECT_EQ(field(1, 1, 9, 0, 2, 80550), QStringLiteral("\\1235-"));
        // The name cut at 40 bytes ends before a character that would be split.
        EXPECT_EQ(field(1, 1, 1, 0, 1, 80499), QStringLiteral("株式会社A") + QString(15, QChar(0x3042)));
        // What the cut leaves over goes to the second name field: 9 + 15 x 2 = 39 bytes stay in
        // the first, and the sixteenth character moves here with "BCD". Nothing is lost between
        // the two.
        EXPECT_EQ(field(1, 1, 1, 0, 1, 80500), QString(QChar(0x3042)) + QStringLiteral("BCD"));
        EXPECT_EQ(field(1, 1, 1, 0, 1, 80503), QStringLiteral("様"));
        EXPECT_EQ(field(1, 1, 1, 0, 1, 80496), QStringLiteral("101-0041"));
        // The own company and its account only with the company information.
        EXPECT_EQ(field(1, 1, 1, 0, 1, 80492), c.own ? QStringLiteral("株式会社サンプル商事") : QString());
        EXPECT_EQ(field(1, 1, 1, 0, 1, 80494), c.own ? QStringLiteral("TEL:03-1234-5678") : QString());
        EXPECT_EQ(field(1, 1, 1, 0, 52, 1074), c.own ? QStringLiteral("さくら銀行") : QString());
        EXPECT_EQ(
            field(1, 1, 1, 0, 51, 3005), c.own ? QStringLiteral("東京都千代田区内神田1-2-3") : QString());
        EXPECT_EQ(field(1, 1, 1, 0, 1, 1010), c.own ? QStringLiteral("担当者：佐藤 花子") : QString());
        EXPECT_EQ(field(1, 1, 1, 0, 52, 1010), c.own ? QStringLiteral("佐藤 花子") : QString());
    }
}

TEST_F(D090PrnTest, ADeletedAccountPrintsNoAccount)
{
    addDeposit(1, QStringLiteral("N-0001"), 20240410, 1, { { 1, "1000" } });
    if (HasFatalFailure())
        return;
    QString err;
    ASSERT_TRUE(makePrinter(QStringLiteral("D090B00"), err)) << err.toStdString();
    // The account is chosen first and its row deleted afterwards, so the condition names an
    // account that no longer exists when the run starts.
    prn->PrintInfo().iJshKouzaEDPNo = 2;
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM JshKouza WHERE iJshKouzaEDPNo = 2")));
    ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("a.pdf")), err)) << err.toStdString();
    // The missing account is not a failure: the bank field is left out and the rest of the receipt
    // prints.
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(hasField(1, 1, 1, 0, 52, 1074));
    EXPECT_EQ(field(1, 1, 1, 0, 1, 80574), QStringLiteral("N-0001"));
}

// ---------------------------------------------------------------------------
// Starts

TEST_F(D090PrnTest, RefusedStartsSayWhyAndStartNothing)
{
    addDeposit(1, QStringLiteral("N-0001"), 20240410, 1, { { 1, "1000" } });
    if (HasFatalFailure())
        return;
    struct Case {
        const char *name;
        int mode;
        const char *expected;
        // Runs after a complete setup and spoils one thing, so each refusal has a single cause.
        std::function<void(TD090Prn &, TPrtHelper &)> arrange;
    };
    const Case cases[] = {
        { "no form", 3, "帳票情報が取得できていません。",
            [](TD090Prn &p, TPrtHelper &) { p.ReportInfo() = tagStREPORTINFO(); } },
        { "nothing to print", 3, "1000N_PRINT_DATA_NOTHING",
            [](TD090Prn &p, TPrtHelper &) {
                // No deposit has the number 77, so the form is fine but the page list stays empty.
                p.SetCurDnpy(77);
                p.SetCurDnpyFlag(77);
            } },
        { "no PDF file", 3, "[INTERNAL]ERR_PRT_005",
            [](TD090Prn &, TPrtHelper &h) { h.SetFileNamePDF(QString()); } },
        // Without an installed printer (as on the test machines) and no file to print to.
        { "no printer", 1, "[INTERNAL]ERR_PRT_002", [](TD090Prn &, TPrtHelper &) {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // On a machine with a printer the start would not be refused, so this case is passed over
        // there.
        if (c.mode == 1 && !QPrinterInfo::availablePrinters().isEmpty())
            continue;
        QString err;
        ASSERT_TRUE(makePrinter(QStringLiteral("D090B00"), err)) << err.toStdString();
        // A valid file name is set for each case before arrange runs; the PDF case then takes it
        // away again.
        helper->SetFileNamePDF(m_dir.filePath(QStringLiteral("s.pdf")));
        c.arrange(*prn, *helper);
        EXPECT_FALSE(prn->Start(c.mode, err));
        EXPECT_EQ(err, QString::fromUtf8(c.expected));
        // A refused start must leave no job waiting. Running the pending job reports false, and
        // neither a page nor an end reaches the pipe.
        EXPECT_FALSE(helper->RunPendingJob());
        EXPECT_TRUE(pages.isEmpty());
        EXPECT_FALSE(ended);
    }
}

TEST_F(D090PrnTest, OnlyTheShownDepositOrTheSearchedOnesArePrinted)
{
    addDeposit(1, QStringLiteral("N-0001"), 20240401, 1, { { 1, "1000" } });
    addDeposit(2, QStringLiteral("N-0002"), 20240402, 2, { { 3, "2000" } }, QString(),
        QStringLiteral("有限会社みどり園芸"));
    addDeposit(3, QStringLiteral("N-0003"), 20240403, 1, { { 3, "3000" } });
    // The search below asks for customer 1 from 20240401 on. Deposit 2 fails on the customer and
    // this one on its day, so 1 and 3 remain.
    addDeposit(4, QStringLiteral("N-0004"), 20240320, 1, { { 3, "4000" } });
    if (HasFatalFailure())
        return;
    // A deposit kind's header table as far as the search needs it.
    static const slip::Column columns[] = { { 0, "iTkskEDPNo", slip::ColType::Int, 0, nullptr },
        { 1, "iNyknDnpyDay", slip::ColType::Int, 0, nullptr } };
    slip::Kind kind {};
    kind.headTable = "NyknDnpy";
    kind.keyColumn = "iNyknEDPNo";
    kind.headColumns = columns;
    // Has to match the length of columns, because the kind holds a bare pointer to them.
    kind.headColumnCount = 2;
    slipnav::Condition cond;
    // Both terms must hold: the customer equals 1 and the day is 20240401 or later.
    ASSERT_TRUE(cond.add(kind, QStringLiteral("iTkskEDPNo"), slipnav::Condition::Eq, 1));
    ASSERT_TRUE(cond.add(kind, QStringLiteral("iNyknDnpyDay"), slipnav::Condition::Ge, 20240401));

    struct Case {
        const char *name;
        long shown;
        uint8_t only;
        slipnav::Order order;
        QStringList numbers;
    };
    // The second case also has a shown deposit, but with only at 0 the search decides. In the
    // third, only at 1 makes the shown deposit the whole selection, whatever the search would
    // find.
    const Case cases[] = {
        { "search, date order", -1, 0, slipnav::Order::Date,
            { QStringLiteral("N-0001"), QStringLiteral("N-0003") } },
        { "search, number order", 3, 0, slipnav::Order::Number,
            { QStringLiteral("N-0001"), QStringLiteral("N-0003") } },
        { "the shown deposit", 3, 1, slipnav::Order::Date, { QStringLiteral("N-0003") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        ASSERT_TRUE(makePrinter(QStringLiteral("D090B08"), err)) << err.toStdString();
        prn->SetSelection(cond, c.order);
        prn->SetCurDnpy(c.shown);
        prn->PrintInfo().iGenzaiGamen = c.only;
        // Gives each deposit its own sheet, so reading part 1 of every sheet lists all the
        // deposits printed.
        prn->PrintInfo().iPrnHikae = 1;
        const QString file = m_dir.filePath(QStringLiteral("sel.pdf"));
        ASSERT_TRUE(printPdf(file, err)) << err.toStdString();
        QStringList printed;
        for (long s = 1; s <= prn->PageCount(); ++s)
            printed << field(s, 1, 1, 0, 1, 80574);
        EXPECT_EQ(printed, c.numbers);
        // The list for a split export follows the same selection and order as the printed sheets.
        ASSERT_TRUE(prn->MakeSplitList(err));
        QStringList split;
        for (const FDKPDF_SPLITINFO &s : prn->SplitList())
            split << s.cDnpyNo;
        EXPECT_EQ(split, c.numbers);
    }
}

TEST_F(D090PrnTest, ASplitExportWritesOneFilePerChosenDeposit)
{
    addDeposit(1, QStringLiteral("N-0001"), 20240401, 1, cashLines(12));
    addDeposit(2, QStringLiteral("N-0002"), 20240402, 2, { { 3, "2000" } }, QString(),
        QStringLiteral("有限会社みどり園芸"));
    if (HasFatalFailure())
        return;
    QString err;
    ASSERT_TRUE(makePrinter(QStringLiteral("D090A00"), err)) << err.toStdString();
    ASSERT_TRUE(prn->MakeSplitList(err));
    QList<FDKPDF_SPLITINFO> list = prn->SplitList();
    // One entry per deposit and not per half page, although the first deposit with its 12 lines
    // may take several.
    ASSERT_EQ(list.size(), 2);
    list[0].cFileName = m_dir.filePath(QStringLiteral("n1.pdf"));
    list[1].cFileName = m_dir.filePath(QStringLiteral("n2.pdf"));
    prn->SetSplit(list, true);
    // No file name is passed: in a split export the names come from the list entries. Without a
    // split, an empty name is refused.
    ASSERT_TRUE(printPdf(QString(), err)) << err.toStdString();
    // The files are written in the order of the list.
    EXPECT_EQ(helper->WrittenFiles(), (QStringList { list[0].cFileName, list[1].cFileName }));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_TRUE(pdfText(list[0].cFileName).contains(QStringLiteral("N-0001")));
    EXPECT_FALSE(pdfText(list[0].cFileName).contains(QStringLiteral("N-0002")));
    EXPECT_TRUE(pdfText(list[1].cFileName).contains(QStringLiteral("有限会社みどり園芸")));
}

// A run reads the deposits' headers once, with the page list (the pages'
// records and the print manager's header with them), and each deposit's
// lines once, for the print manager.
TEST_F(D090PrnTest, ARunReadsEachDepositOnce)
{
    addDeposit(1, QStringLiteral("N-0001"), 20240401, 1, cashLines(12), QStringLiteral("12345"));
    addDeposit(2, QStringLiteral("N-0002"), 20240402, 1, cashLines(2));
    if (HasFatalFailure())
        return;
    QString err;
    ASSERT_TRUE(makePrinter(QStringLiteral("D090A00"), err)) << err.toStdString();
    // Five lines per half page spread the first deposit over three halves. A reader that fetched
    // lines for each half would then show up in the counts.
    prn->ReportInfo().sLineCount = 5;
    // The ASSERT inside the lambda leaves the lambda and not the test, so the checks below run
    // even after a failed print.
    const QStringList statements = fdktest::StatementsDuring(
        [&] { ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("once.pdf")), err)) << err.toStdString(); });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("NyknDnpy")), 1)
        << statements.join(u'\n').toStdString();
    // One statement for each of the two deposits, although together they fill four half pages.
    EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("NyknDnpyMs")), 2)
        << statements.join(u'\n').toStdString();
}

// A run holds the deposits of one chunk of its pages at most, on the list
// and the receipt forms alike: read before the first sheet of the chunk is
// filled, let go after its last; a sheet asked for again (a preview that
// goes back) reads its chunk again, once.
TEST_F(D090PrnTest, ARunHoldsOneChunkOfDepositsAndReadsItAgainWhenASheetComesBack)
{
    // 120 more than one read brings in, so the run needs a second chunk that is only partly
    // filled.
    constexpr int kDeposits = int(prtslips::kPerRead) + 120;
    const auto number = [](int n) { return QStringLiteral("N-%1").arg(n, 5, 10, QLatin1Char('0')); };
    {
        DbTransaction tx(db());
        for (int n = 1; n <= kDeposits; ++n) {
            addDeposit(n, number(n), 20240401, 1, { { 1, "1000" } });
            if (HasFatalFailure())
                return;
        }
        // Committed before any printing, so the run finds all the deposits.
        ASSERT_TRUE(tx.commit());
    }
    struct Case {
        const char *form;
        uint8_t keptCopy;
        int group, item; // the deposit number of the sheet's first entry, in part 1
    };
    const Case cases[]
        = { { "D090A00", 0, 52, 21001 }, { "D090B08", 1, 1, 80574 }, { "D090B08", 0, 1, 80574 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        SCOPED_TRACE(int(c.keptCopy));
        QString err;
        ASSERT_TRUE(makePrinter(QString::fromLatin1(c.form), err)) << err.toStdString();
        prn->ReportInfo().sLineCount = 5;
        prn->PrintInfo().iPrnHikae = c.keptCopy;
        prn->PrintInfo().iPrnDnpyNo = 1;
        // The largest number of deposits held at any page callback of this run. The callback is
        // set anew for each case because it refers to this variable.
        qsizetype most = 0;
        onPage = [&](long) { most = std::max(most, prn->HeldSlips()); };
        ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("chunks.pdf")), err)) << err.toStdString();
        EXPECT_EQ(failed, 0);
        const long sheets = prn->PageCount();
        ASSERT_EQ(pages.size(), sheets);
        // Deposits per sheet, rounded up. For instance, 620 deposits on 207 sheets give (620 +
        // 206) / 207 = 3 in integer division. The first deposit on the last sheet is then 206 x 3
        // + 1 = 619.
        const int perSheet = int((kDeposits + sheets - 1) / sheets);
        EXPECT_EQ(field(1, 1, 1, 0, c.group, c.item), number(1));
        EXPECT_EQ(field(sheets, 1, 1, 0, c.group, c.item), number(int(sheets - 1) * perSheet + 1));
        EXPECT_GT(most, 0);
        // Without letting go of the first chunk, the peak would reach all kDeposits, 120 above
        // this limit.
        EXPECT_LE(most, prtslips::kPerRead);
        EXPECT_EQ(prn->HeldSlips(), 0) << "the last chunk is let go after its last sheet";
        struct Back {
            long sheet;
            int reads; // statements of deposits
        };
        // The order matters. Nothing is held after the run, so sheet 1 reads its chunk and sheet 2
        // finds it still there. The last sheet lies in the other chunk, which replaces the first,
        // so sheet 1 has to read again.
        for (const Back &b : { Back { 1, 1 }, Back { 2, 0 }, Back { sheets, 1 }, Back { 1, 1 } }) {
            SCOPED_TRACE(b.sheet);
            bool filled = false;
            // Asks for a sheet directly, outside a run, as a preview does when its user turns
            // back.
            const QStringList statements
                = fdktest::StatementsDuring([&] { filled = prn->RequestNextData(b.sheet, err); });
            ASSERT_TRUE(filled) << err.toStdString();
            EXPECT_EQ(fdktest::ReadingFrom(statements, QStringLiteral("NyknDnpy")), b.reads)
                << statements.join(u'\n').toStdString();
            // No page goes through the pipe here, so the filled fields are taken from the helper
            // itself.
            EXPECT_EQ(helper->PageFields().value(prtfield::Id(1, 1, 0, c.group, c.item)),
                number(int(b.sheet - 1) * perSheet + 1));
            EXPECT_LE(prn->HeldSlips(), prtslips::kPerRead);
        }
    }
}

// Deposits another user deletes while the run goes on print as the page list
// read them, those of a later chunk too (the receipt's own sheet and the list).
TEST_F(D090PrnTest, DepositsDeletedDuringTheRunPrintAsThePageListReadThem)
{
    constexpr int kDeposits = int(prtslips::kPerRead) + 120;
    const auto number = [](int n) { return QStringLiteral("N-%1").arg(n, 5, 10, QLatin1Char('0')); };
    struct Case {
        const char *form;
        int group, item; // the deposit number of the sheet's first entry, in part 1
    };
    for (const Case &c : { Case { "D090A00", 52, 21001 }, Case { "D090B08", 1, 80574 } }) {
        SCOPED_TRACE(c.form);
        {
            // The second case inserts the same numbers again, so the deposits left from the first
            // have to go, together with their lines.
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM NyknDnpyMs")));
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM NyknDnpy")));
            DbTransaction tx(db());
            for (int n = 1; n <= kDeposits; ++n) {
                addDeposit(n, number(n), 20240401, 1, { { 1, "1000" } });
                if (HasFatalFailure())
                    return;
            }
            ASSERT_TRUE(tx.commit());
        }
        QString err;
        ASSERT_TRUE(makePrinter(QString::fromLatin1(c.form), err)) << err.toStdString();
        prn->ReportInfo().sLineCount = 5;
        prn->PrintInfo().iPrnHikae = 0;
        prn->PrintInfo().iPrnDnpyNo = 1;
        // The callback comes for every page, and the deletion is to happen once, at the first.
        bool deleted = false;
        onPage = [&](long) {
            if (deleted)
                return;
            deleted = true;
            // Deletes the deposits numbered above kPerRead, which belong to the second chunk. They
            // go through another connection while that chunk is still unread.
            DeleteAboveOnOtherConnection({ "NyknDnpyMs", "NyknDnpy" }, "iNyknEDPNo", int(prtslips::kPerRead));
        };
        ASSERT_TRUE(printPdf(m_dir.filePath(QStringLiteral("during.pdf")), err)) << err.toStdString();
        EXPECT_EQ(failed, 0);
        const long sheets = prn->PageCount();
        ASSERT_EQ(pages.size(), sheets);
        const int perSheet = int((kDeposits + sheets - 1) / sheets);
        // The last sheet starts with one of the deleted deposits, and its number still has to
        // print.
        EXPECT_EQ(field(sheets, 1, 1, 0, c.group, c.item), number(int(sheets - 1) * perSheet + 1));
        // The run must let go of its view of the database at the end; otherwise later reads would
        // go on seeing the deleted rows.
        EXPECT_FALSE(prn->HoldsReads());
    }
}

// A half page whose lines cannot be read fails its page: nothing is written.
TEST_F(D090PrnTest, AHalfPageThatCannotBeReadFailsItsPage)
{
    addDeposit(1, QStringLiteral("N-0001"), 20240401, 1, cashLines(2));
    if (HasFatalFailure())
        return;
    QString err;
    ASSERT_TRUE(makePrinter(QStringLiteral("D090A00"), err)) << err.toStdString();
    const QString file = m_dir.filePath(QStringLiteral("broken.pdf"));
    helper->SetFileNamePDF(file);
    // Start and RunPendingJob are called apart here, because the table has to vanish after the
    // page list is built and before the first page is filled.
    ASSERT_TRUE(prn->Start(3, err)) << err.toStdString();
    // The table goes between the page list and the pages, outside the run's snapshot.
    prn->EndReads();
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE NyknDnpyMs RENAME TO NyknDnpyMsGone")));
    helper->RunPendingJob();
    // Renamed back before the checks, so that a failed one cannot leave the database without its
    // table.
    ASSERT_TRUE(exec(QStringLiteral("ALTER TABLE NyknDnpyMsGone RENAME TO NyknDnpyMs")));
    // The one failure is reported through the pipe, the helper counts the job as aborted, and no
    // partly written file stays behind.
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(helper->Aborted());
    EXPECT_EQ(helper->GetExpResultForLogOut(), 0);
    EXPECT_FALSE(QFile::exists(file));
}
