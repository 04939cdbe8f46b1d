// The conversion of the company record, tax rates, masters and settings:
// departments, banks, classifications, staff, remarks, products and items.

#include "tests/tools/L010/L010Fixtures.h"

#include <limits>

namespace
{

TEST_F(L010CnvTest, TaxRatesKeepEveryTemplateRateWithItsOwnDates)
{
    // Rates are stored in millionths: 65000 becomes 0.065, and 1000001 is just over 100 %. An end
    // date of 99999999 means open and is stored as 0. Rates the template already has, such as
    // 50000 for 5 %, add no row, whatever dates the old file gives them.
    const struct {
        const char *name;
        QList<QList<TaxEntry>> records;
        QStringList added;
        int refused;
    } cases[] = {
        // The old version ended 8 % never: the reduced rate must stay open.
        { "old 3, 5, 8 open",
            { { { 19890401, 19970331, 30000, "3%" }, { 19970401, 20140331, 50000, "5%" },
                { 20140401, 99999999, 80000, "8%" } } },
            {}, 0 },
        { "an unknown rate is a class of its own",
            { { { 19970401, 20140331, 50000, "5%" }, { 20140401, 99999999, 65000, "特別" } } },
            { QStringLiteral("6|特別|20140401|0|0.065") }, 0 },
        { "entries after an open end are not read",
            { { { 20140401, 99999999, 70000, "七" }, { 20150101, 99999999, 60000, "六" } },
                { { 20160101, 99999999, 40000, "四" } } },
            { QStringLiteral("6|七|20140401|0|0.07") }, 0 },
        { "dates and rates out of range are refused",
            { { { 20140231, 20150101, 70000, "bad day" }, { 20150101, 20140101, 60000, "backwards" },
                { 20150101, 99999999, 1000001, "over 100" } } },
            {}, 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
        // The cases share one database. A class 6 left by an earlier case would show up in the
        // next comparison and take the number that the next new rate expects.
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Tax WHERE iTaxRateKbCd > 5")));
        WriteCompany(c.records);
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(TaxRows(), kTemplateTax + c.added);
        EXPECT_EQ(cnv.Log().TotalErrors(), c.refused);
        // The summary and the count must agree: a refused entry shows in both, and a run without
        // refusals leaves the summary empty.
        EXPECT_EQ(m_errorSummary.isEmpty(), c.refused == 0);
    }
}

// Progress that notes where the connection keeps its temporary files, and
// its page cache, while a step runs.
class TempStoreWatch : public TL010Progress
{
public:
    void DispMessage(const QString &) override
    {
        QString e;
        QSqlQuery q(TDbRegistry::instance().current(&e));
        if (q.exec(QStringLiteral("PRAGMA temp_store")) && q.next())
            seen.insert(q.value(0).toInt());
        if (q.exec(QStringLiteral("PRAGMA cache_size")) && q.next())
            caches.insert(q.value(0).toInt());
    }
    void DispScale(int) override { }
    bool CheckCancel(const QString &) override { return false; }
    // Sets keep the distinct values. One element at the end means that all messages saw the same
    // setting; a run that sent no message would leave the set empty and fail the comparison.
    QSet<int> seen;
    QSet<int> caches;
};

TEST_F(L010CnvTest, SavepointJournalsStayInMemoryForTheRunOnly)
{
    if (fdktest::OnServer())
        GTEST_SKIP() << "the server keeps its own temporary files";
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // 1 is SQLite's FILE setting and differs from its default 0, so the check after the run can
    // tell a restored value from a reset one. The cache size of -3000 serves the same purpose.
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("PRAGMA temp_store = 1")));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("PRAGMA cache_size = -3000")));
    TempStoreWatch watch;
    TL010Cnv cnv(m_ctx, &watch);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // 2 is SQLite's MEMORY setting. A negative cache size counts KiB, so -64 * 1024 stands for 64
    // MiB.
    EXPECT_EQ(watch.seen, QSet<int>({ 2 }));
    EXPECT_EQ(watch.caches, QSet<int>({ -64 * 1024 }));
    EXPECT_EQ(fdktest::ScalarSql(db, QStringLiteral("PRAGMA temp_store")).toInt(), 1);
    EXPECT_EQ(fdktest::ScalarSql(db, QStringLiteral("PRAGMA cache_size")).toInt(), -3000);
}

TEST_F(L010CnvTest, CompanyFileFaultsStopTheStepWithItsTag)
{
    // The writer gets the record tag and the record length. One record of 3634 bytes is enough for
    // the truncated case, where the first 3000 bytes end inside the record.
    BtiWriter w("COMP", 3634);
    w.add();
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "missing", QByteArray() },
        { "truncated", w.bytes().left(3000) },
        { "another tag", BtiWriter("CMOD", 3634).bytes() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case has to go, or the "missing" case would read whatever the
        // folder already holds.
        QFile::remove(QDir(m_work).filePath(QStringLiteral("COMPANY.BTI")));
        // A null array stands for "no file", which is different from a file without content.
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(BtiWriter::writeFile(QDir(m_work).filePath(QStringLiteral("COMPANY.BTI")), c.bytes));
        }
        TL010Cnv cnv(m_ctx, nullptr);
        EXPECT_EQ(Convert(cnv), TL010Cnv::Failed);
        // The reported tag is that of the file the step expected, even in the case where the file
        // itself carries CMOD.
        EXPECT_EQ(m_errorTag, QStringLiteral("COMP"));
        // The step stops before it changes the tax table, so the template's rates are all still
        // there.
        EXPECT_EQ(TaxRows(), kTemplateTax);
    }
}

} // namespace

namespace
{

TEST_F(L010CnvTest, DepartmentCodesFollowTheLevelCount)
{
    // The upper departments of BSECTION.BTI are used with two levels only. Code 3 becomes " 300":
    // the upper part is right-justified to two places and followed by "00" for the department
    // itself.
    BtiWriter upper("BSEC", 64);
    upper.add()
        .i16(0, 3)
        .text(2, 20, QStringLiteral("営業本部"))
        .text(23, 10, QStringLiteral("営本"))
        .text(34, 29, QStringLiteral("ｴｲｷﾞｮｳ"));
    BtiWriter sections("SECT", 64);
    // With two levels the last digit is the section and the rest its upper department: 31 gives "
    // 3" and " 1", joined as " 3 1". With one level the number is the code as it stands, "31".
    sections.add()
        .i16(0, 31)
        .text(2, 20, QStringLiteral("東京営業所"))
        .text(23, 10, QStringLiteral("東京"))
        .text(34, 29, QStringLiteral("TKY"));
    // 0x81 opens a two-byte character and 0x7f cannot be its second byte, so decoding the name
    // fails.
    sections.add().i16(0, 32).bytes(2, 20, QByteArray("\x81\x7f", 2)); // not CP932: refused
    ASSERT_TRUE(upper.write(m_work, QStringLiteral("BSECTION.BTI")));
    ASSERT_TRUE(sections.write(m_work, QStringLiteral("SECTION.BTI")));
    // With 0 or 3 levels no department is converted. The broken section record is not refused
    // there either, which is why the count is 0 in both cases.
    const struct {
        int levels;
        QStringList rows;
        int refused;
    } cases[] = {
        { 2, { QStringLiteral(" 300|営業本部|営本|ｴｲｷﾞｮｳ|"), QStringLiteral(" 3 1|東京営業所|東京||TKY") },
            1 },
        { 1, { QStringLiteral("31|東京営業所|東京||TKY") }, 1 },
        { 0, {}, 0 },
        { 3, {}, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bmn")));
        // The conversion takes the level count from this column, so it has to be set before the
        // run starts.
        ASSERT_TRUE(
            fdktest::ExpectSql(db, QStringLiteral("UPDATE JshInfo SET iBmnKaisouSu = ?"), { c.levels }));
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        // Sorting by the internal number shows the order of writing: the upper departments come
        // before their sections.
        EXPECT_EQ(Rows(QStringLiteral(
                      "SELECT cBmnCd, cBmnNm, cBmnRNm, cSkinKana, cSkinKey FROM Bmn ORDER BY iBmnEDPNo")),
            c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), c.refused);
    }
}

TEST_F(L010CnvTest, BranchesFindTheirBankByCode)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // Branches point to their bank through iBankEDPNo, so they are deleted before the banks.
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM BankShtn")));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bank")));
    BtiWriter banks("BANK", 90);
    // Out of the branch file's order, and bank 7 has no record at all.
    banks.add()
        .i16(0, 5)
        .text(2, 5, QStringLiteral("ABC"))
        .text(8, 20, QStringLiteral("第五銀行"))
        .text(29, 60, QStringLiteral("ﾀﾞｲｺﾞ"));
    // The five-byte index field can hold kana or a latin key, and the content decides the column.
    // "ｲﾁ" lands in cSkinKana here, while "ABC" of bank 5 lands in cSkinKey beside the kana from
    // its longer field.
    banks.add().i16(0, 1).text(2, 5, QStringLiteral("ｲﾁ")).text(8, 20, QStringLiteral("第一銀行"));
    ASSERT_TRUE(banks.write(m_work, QStringLiteral("BANK.BTI")));
    BtiWriter branches("BANA", 224);
    branches.add().i16(0, 1).i16(2, 10).text(10, 20, QStringLiteral("本店"));
    branches.add()
        .i16(0, 1)
        .i16(2, 20)
        .text(4, 5, QStringLiteral("ｼﾌﾞﾔ"))
        .text(10, 20, QStringLiteral("渋谷支店"));
    // No bank record has code 7, so this branch has nothing to hang on and is refused; it is the
    // one error counted below.
    branches.add().i16(0, 7).i16(2, 1).text(10, 20, QStringLiteral("迷子支店"));
    branches.add()
        .i16(0, 5)
        .i16(2, 30)
        .text(4, 5, QStringLiteral("K30"))
        .text(10, 20, QStringLiteral("駅前支店"));
    ASSERT_TRUE(branches.write(m_work, QStringLiteral("BANKNAME.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT iBankCd, cBankNm, cSkinKana, cSkinKey FROM Bank ORDER BY iBankCd")),
        (QStringList { QStringLiteral("1|第一銀行|ｲﾁ|"), QStringLiteral("5|第五銀行|ﾀﾞｲｺﾞ|ABC") }));
    // The join goes through the internal bank number, so a branch attached to the wrong bank would
    // show under the wrong code. The branch of bank 5 would reveal a link made by position in the
    // file.
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT b.iBankCd, s.iBankShtnCd, s.cBankShtnNm, s.cSkinKana, s.cSkinKey FROM BankShtn s "
                  "JOIN Bank b ON b.iBankEDPNo = s.iBankEDPNo ORDER BY b.iBankCd, s.iBankShtnCd")),
        (QStringList { QStringLiteral("1|10|本店||"), QStringLiteral("1|20|渋谷支店|ｼﾌﾞﾔ|"),
            QStringLiteral("5|30|駅前支店||K30") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    // Branches are converted within the bank step, so a refused branch counts under the bank's
    // name. The name is padded to 24 characters on the right, the layout of a summary line.
    EXPECT_EQ(m_errorSummary, QStringLiteral("\n  %1 1件").arg(QStringLiteral("銀行"), -24));
}

} // namespace

namespace
{

TEST_F(L010CnvTest, ClassificationsByItemCodeAddedOrUpdated)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // The template may hold classes under these items. Clearing them first leaves the query below
    // with converted rows alone.
    ASSERT_TRUE(fdktest::ExpectSql(
        db, QStringLiteral("DELETE FROM MstKbn WHERE iKmkCd IN (1022, 1023, 1056, 1068, 2032)")));
    BtiWriter com("COMT", 48);
    // The first byte picks the item: 1 goes to 1022 and 2 to 1023, so the same code 1 can stand in
    // both without a clash.
    com.add().u8(0, 1).i16(1, 1).text(3, 15, QStringLiteral("食品")).text(18, 30, QStringLiteral("ｼｮｸﾋﾝ"));
    com.add().u8(0, 2).i16(1, 1).text(3, 15, QStringLiteral("冷凍")).text(18, 30, QStringLiteral("RE"));
    // Kind 3 has no item to go to. It is passed over without an error, so the total below stays at
    // 2.
    com.add().u8(0, 3).i16(1, 9).text(3, 15, QStringLiteral("skipped"));
    BtiWriter clnt("CLTY", 48);
    clnt.add().i16(0, 12).text(2, 15, QStringLiteral("小売"));
    // The same code a second time is not an error: it updates the row the first one added, so the
    // later name "小売店" remains.
    clnt.add().i16(0, 12).text(2, 15, QStringLiteral("小売店"));
    BtiWriter plan("PLAN", 48);
    plan.add().i16(0, 7).bytes(2, 15, QByteArray("\x81\x7f", 2));
    // Refused for its number, not for its text. With the broken name of code 7 this makes the two
    // errors of the run.
    plan.add().u16(0, 10000).text(2, 15, QStringLiteral("too big"));
    ASSERT_TRUE(com.write(m_work, QStringLiteral("COMTYPE.BTI")));
    ASSERT_TRUE(clnt.write(m_work, QStringLiteral("CLNTTYPE.BTI")));
    ASSERT_TRUE(plan.write(m_work, QStringLiteral("PLAN.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT iKmkCd, cMstKbnCd, cMstKbnNm, cSkinKana, cSkinKey FROM MstKbn "
                            "WHERE iKmkCd IN (1022, 1023, 1056, 1068, 2032) ORDER BY iKmkCd, cMstKbnCd")),
        (QStringList { QStringLiteral("1022|1|食品|ｼｮｸﾋﾝ|"), QStringLiteral("1023|1|冷凍||RE"),
            QStringLiteral("1056|12|小売店||") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 2);
    EXPECT_TRUE(m_errorSummary.contains(QStringLiteral("マスター区分(広告企画区分)")));
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    // The key column of the log joins item and code, "2032:7", because a code alone would not tell
    // which item it belongs to.
    EXPECT_TRUE(text.contains(QStringLiteral("マスター区分(広告企画区分)\t2032:7\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("マスター区分(広告企画区分)\t2032:10000\t")));
}

} // namespace

namespace
{

TEST_F(L010CnvTest, StaffCodesCarryTheirDepartment)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    BtiWriter charge("CHAR", 264);
    // The department is the number without its last two digits: 305 belongs to 3, and 1234 to 12,
    // which is written " 1 2" with two levels.
    charge.add().i16(0, 305).text(2, 15, QStringLiteral("山田")).text(17, 30, QStringLiteral("ﾔﾏﾀﾞ"));
    charge.add().i16(0, 1234).text(2, 15, QStringLiteral("佐藤")).text(17, 30, QStringLiteral("SATO"));
    // A negative number is refused in each case below, whatever the level count.
    charge.add().i16(0, -5).text(2, 15, QStringLiteral("負"));
    ASSERT_TRUE(charge.write(m_work, QStringLiteral("CHARGE.BTI")));
    // The level count also sets the padding of the staff code: blanks to four places with one
    // level, zeros with two, none with 0. A department that does not exist leaves the link empty
    // without refusing the person, as with 1234 in the first case.
    const struct {
        int levels;
        QStringList bmn; // department codes present beforehand
        QStringList rows; // code|name|kana|key|department code
    } cases[] = {
        { 1, { QStringLiteral("3") },
            { QStringLiteral(" 305|山田|ﾔﾏﾀﾞ||3"), QStringLiteral("1234|佐藤||SATO|") } },
        { 2, { QStringLiteral(" 1 2") },
            { QStringLiteral("0305|山田|ﾔﾏﾀﾞ||"), QStringLiteral("1234|佐藤||SATO| 1 2") } },
        { 0, {}, { QStringLiteral("1234|佐藤||SATO|"), QStringLiteral("305|山田|ﾔﾏﾀﾞ||") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Tntsh")));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bmn")));
        ASSERT_TRUE(
            fdktest::ExpectSql(db, QStringLiteral("UPDATE JshInfo SET iBmnKaisouSu = ?"), { c.levels }));
        // Internal numbers from 100 up keep clear of the department codes, so a link that stored
        // the code in place of the internal number would find no row.
        for (int i = 0; i < c.bmn.size(); ++i)
            ASSERT_TRUE(
                fdktest::ExpectSql(db, QStringLiteral("INSERT INTO Bmn (iBmnEDPNo, cBmnCd) VALUES (?, ?)"),
                    { 100 + i, c.bmn.at(i) }));
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        // The left join keeps staff without a department, and coalesce turns their missing code
        // into an empty last column. The codes sort as text, so with no levels "1234" comes before
        // "305".
        EXPECT_EQ(Rows(QStringLiteral(
                      "SELECT t.cJshTntshCd, t.cTntshNm, t.cSkinKana, t.cSkinKey, coalesce(b.cBmnCd, '') "
                      "FROM Tntsh t LEFT JOIN Bmn b ON b.iBmnEDPNo = t.iBmnEDPNo ORDER BY t.cJshTntshCd")),
            c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), 1); // the negative number
    }
}

TEST_F(L010CnvTest, RemarkTextsGoToTheItemOfTheirCategory)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Tky")));
    // This row has the item and code that category 202 with code 4 leads to. The conversion has to
    // overwrite its text instead of failing on the existing key or adding a second row.
    ASSERT_TRUE(fdktest::ExpectSql(
        db, QStringLiteral("INSERT INTO Tky (iKmkCd, iTkyCd, cTky) VALUES (18007, 4, 'old')")));
    BtiWriter outline("OUTL", 64);
    outline.add()
        .i32(0, 202)
        .u16(4, 4)
        .text(6, 30, QStringLiteral("返品"))
        .text(37, 26, QStringLiteral("ﾍﾝﾋﾟﾝ"));
    outline.add()
        .i32(0, 201)
        .u16(4, 3)
        .text(6, 30, QStringLiteral("値引"))
        .text(37, 26, QStringLiteral("NB"));
    // Category 501 has no item in the new tables; the record is left out and is not counted as an
    // error.
    outline.add().i32(0, 501).u16(4, 1).text(6, 30, QStringLiteral("skipped"));
    outline.add().i32(0, 101).u16(4, 1).text(6, 30, QStringLiteral("先頭"));
    ASSERT_TRUE(outline.write(m_work, QStringLiteral("OUTLINE.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The categories map to items 202 to 18007, 201 to 18016 and 101 to 1045. The row with 'old'
    // now carries the converted text and its kana index.
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT iKmkCd, iTkyCd, cTky, cSkinKana, cSkinKey FROM Tky ORDER BY iKmkCd, iTkyCd")),
        (QStringList { QStringLiteral("1045|1|先頭||"), QStringLiteral("18007|4|返品|ﾍﾝﾋﾟﾝ|"),
            QStringLiteral("18016|3|値引||NB") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 0);
}

TEST(L010Codes, FormattersFollowTheLevelCount)
{
    // With two levels the department code is number / 10 and number % 10, each right-justified to
    // two places: 12 gives " 1 2", and 1234 gives "123 4", one place longer because its first part
    // has three digits. Level counts other than 1 and 2 give the plain staff number and an empty
    // department code.
    const struct {
        int levels;
        int number;
        const char *staff;
        const char *bmn;
    } cases[] = {
        { 1, 305, " 305", "305" },
        { 2, 1234, "1234", "123 4" },
        { 2, 12, "0012", " 1 2" },
        { 0, 7, "7", "" },
        { 3, 7, "7", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(TL010Cnv::FmtTntshCd(c.levels, c.number), QString::fromLatin1(c.staff));
        EXPECT_EQ(TL010Cnv::FmtBmnCd(c.levels, c.number), QString::fromLatin1(c.bmn));
    }
    // 1 marks kana, half or full width, and 0 a latin key. -1 means that the text fits neither: it
    // is blank, it is kanji, or it is a latin text over five characters, such as "ABC123" with
    // six.
    const struct {
        QString text;
        int kind;
    } kinds[] = {
        { QString(), -1 },
        { QStringLiteral("  "), -1 },
        { QStringLiteral("ｱｲｳ"), 1 },
        { QStringLiteral("カナ"), 1 },
        { QStringLiteral("ABC12"), 0 },
        { QStringLiteral("ABC123"), -1 },
        { QStringLiteral("漢字"), -1 },
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.text.toStdString());
        EXPECT_EQ(TL010Cnv::ChkIKeyKind(k.text), k.kind);
    }
}

// The file's money as the slip objects take it and as the columns store it:
// four places rounded, the text without trailing zeros, and the range of
// NUMERIC(19,4) in full (ten-thousandths of the largest pass 64 bits).
struct MoneyProbe : TL010Cnv {
    using TL010Cnv::MoneyText;
    using TL010Cnv::MoneyValue;
};

TEST(L010Money, ValuesRoundToFourPlacesOverTheWholeRange)
{
    // Whole results are stored as qlonglong and the others as double. 899999999999999 and
    // 950000000000000 lie on either side of about 922337203685477, the largest amount whose
    // ten-thousandths still fit a signed 64-bit integer. Values that round to zero lose their
    // sign: -0.00004 gives "0".
    const struct {
        double value;
        const char *text; // nullptr: refused
        QVariant stored;
    } cases[] = {
        { 0, "0", qlonglong(0) },
        { -0.0, "0", qlonglong(0) },
        { 1200, "1200", qlonglong(1200) },
        { -1200, "-1200", qlonglong(-1200) },
        { 12.5, "12.5", 12.5 },
        { -3.25, "-3.25", -3.25 },
        { 0.00005, "0.0001", 0.0001 },
        { 0.00004, "0", qlonglong(0) },
        { -0.00004, "0", qlonglong(0) },
        { 1.99999, "2", qlonglong(2) },
        { 123456789012.3456, "123456789012.3456", 123456789012.3456 },
        { 899999999999999.0, "899999999999999", qlonglong(899999999999999) },
        { 950000000000000.0, "950000000000000", qlonglong(950000000000000) },
        { 950000000000000.5, "950000000000000.5", 950000000000000.5 },
        { 900000000000.1234, "900000000000.1234", 900000000000.1234 },
        { -0.5, "-0.5", -0.5 },
        { -999999999999999.0, "-999999999999999", qlonglong(-999999999999999) },
        { 1e15, nullptr, QVariant() },
        { -1e15, nullptr, QVariant() },
        { std::numeric_limits<double>::quiet_NaN(), nullptr, QVariant() },
        { std::numeric_limits<double>::infinity(), nullptr, QVariant() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        QString text;
        QVariant stored;
        // Both functions must accept and refuse the same values, or an amount could pass in one
        // place of the conversion and be refused in another.
        ASSERT_EQ(MoneyProbe::MoneyText(c.value, &text), c.text != nullptr);
        ASSERT_EQ(MoneyProbe::MoneyValue(c.value, &stored), c.text != nullptr);
        // A refused value has no result to compare.
        if (!c.text)
            continue;
        EXPECT_EQ(text, QLatin1String(c.text));
        // QVariant compares numbers across types, so the integer 2 would equal the double 2.0. The
        // type therefore needs a check of its own.
        EXPECT_EQ(stored.typeId(), c.stored.typeId());
        EXPECT_EQ(stored, c.stored);
    }
}

} // namespace

namespace
{

// One product record of COMMODIT.BTI with the fields the tests set.
struct ProductSpec {
    QByteArray code; // raw bytes of the code field
    QString name;
    // In hundredths: 1250 stands for 12.50 pieces, and 0 means no packing suffix.
    double packing = 0;
    double price1 = 0;
    bool taxIncluded = false;
    // A class code under item 1022; 0 means no class.
    quint16 class1 = 0;
};

class L010ShhnTest : public L010CnvTest
{
protected:
    // A failed ASSERT in here returns from the helper alone and not from the test that called it.
    // The return type has to stay void, because gtest's ASSERT macros return without a value.
    void WriteProducts(const QList<ProductSpec> &products)
    {
        BtiWriter w("CMOD", 512);
        for (const ProductSpec &p : products) {
            // The offsets are those of the file's record and come back as the position in the log
            // lines: 4 for the code, 153 for the packing, 166 for the first price. The fixed
            // prices differ from one another, so a column filled from the wrong field is noticed.
            w.add()
                .u16(0, p.class1)
                .bytes(4, 14, p.code)
                .text(18, 46, QStringLiteral("略") + p.name)
                .text(64, 6, QStringLiteral("ｱｲ"))
                .text(70, 37, p.name)
                .text(161, 5, QStringLiteral("個"))
                .f64(153, p.packing)
                .f64(166, p.price1)
                .f64(174, 200)
                .f64(182, 300.5)
                .f64(190, 400)
                .f64(198, 50.25)
                .u8(215, p.taxIncluded ? 1 : 0);
        }
        ASSERT_TRUE(w.write(m_work, QStringLiteral("COMMODIT.BTI")));
    }
};

TEST_F(L010ShhnTest, ProductsWithPackingSuffixPricesAndClasses)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // Class 7 has the internal number 900, and products store that number instead of the code. A1
    // therefore shows 900, while A3 with its unknown class 99 gets 0 and is still converted.
    ASSERT_TRUE(fdktest::ExpectSql(db,
        QStringLiteral("INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cInitMstKbnCd) VALUES (900, "
                       "1022, '7', '7')")));
    // The suffix "(24入)" takes 6 bytes. With 34 bytes of name the result is 40 and the suffix is
    // added; with 35 it would be 41, so the name of A5 stays without it.
    const QString name34 = QStringLiteral("あいうえおかきくけこさしすせそたち"); // 34 bytes
    const QString name35 = name34 + QStringLiteral("A");
    // A2 has prices with tax included: its 1080 goes to mZkmHnbTnk1 and leaves mHnbTnk1 at 0,
    // whereas A1 fills mHnbTnk1. The apostrophe in "O'HA" is turned into a double quote when the
    // code is converted.
    WriteProducts({
        { "A1", QStringLiteral("箱入り"), 1250, 1000, false, 7 },
        { "A2", QStringLiteral("ダース"), 1200, 1080, true, 0 },
        { "A3", QStringLiteral("小分け"), 5, 10, false, 99 }, // class 99 was not converted
        { "A4", name34, 2400, 0, false, 0 },
        { "A5", name35, 2400, 0, false, 0 },
        { "O'HA", QStringLiteral("引用"), 0, 1, false, 0 },
    });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // The template's sample products are gone; the old ones are there as given.
    EXPECT_EQ(Rows(QStringLiteral(
                  "SELECT cShhnCd, cShhnNm, cShhnRNm, cSkinKana, cTni, iShhnKb1, iHnbjTaxKb, mHyjnKouriTnk, "
                  "mHnbTnk1, mZkmHnbTnk1, mHnbTnk3, mShirTnk FROM Shhn ORDER BY cShhnCd")),
        (QStringList { QStringLiteral("A1|箱入り(12.50入)|略箱入り|ｱｲ|個|900|1|1000|1000|0|300.5|50.25"),
            QStringLiteral("A2|ダース(12入)|略ダース|ｱｲ|個|0|2|1080|0|1080|0|50.25"),
            QStringLiteral("A3|小分け(0.05入)|略小分け|ｱｲ|個|0|1|10|10|0|300.5|50.25"),
            QStringLiteral("A4|%1(24入)|略%1|ｱｲ|個|0|1|0|0|0|300.5|50.25").arg(name34),
            QStringLiteral("A5|%1|略%1|ｱｲ|個|0|1|0|0|0|300.5|50.25").arg(name35),
            QStringLiteral("O\"HA|引用|略引用|ｱｲ|個|0|1|1|1|0|300.5|50.25") }));
    // The list keeps the suffix even where the name had no room for it.
    L010ShhnData entry;
    ASSERT_TRUE(cnv.FindShhn(QStringLiteral("A5"), &entry));
    EXPECT_EQ(entry.name, name35);
    EXPECT_EQ(entry.suffix, QStringLiteral("(24入)"));
    // The list keeps the packing in the file's hundredths, not the 24 that the suffix shows.
    EXPECT_EQ(entry.packing, 2400.0);
    ASSERT_TRUE(cnv.FindShhn(QStringLiteral("O\"HA"), &entry));
    EXPECT_TRUE(entry.suffix.isEmpty());
    // Products are listed under the converted code, so a caller that still holds the file's
    // spelling has to convert it before the lookup.
    EXPECT_FALSE(cnv.FindShhn(QStringLiteral("O'HA"), &entry));
    EXPECT_EQ(cnv.Log().TotalErrors(), 0);
}

TEST_F(L010ShhnTest, BadProductsAreRefusedAndStillListed)
{
    ProductSpec nan { "B2", QStringLiteral("非数"), 0, std::nan(""), false, 0 };
    // Eight records, of which six are refused: the second B1 for its repeated code, B2 and B3 for
    // a price that is no valid amount, B4 for its negative packing, the 14-byte code because it
    // fills the field without an end mark, and the next one because its code is not CP932.
    WriteProducts({
        { "B1", QStringLiteral("最初"), 1200, 100, false, 0 },
        { "B1", QStringLiteral("二番目"), 600, 200, false, 0 },
        nan,
        { "B3", QStringLiteral("高すぎ"), 0, 1e16, false, 0 },
        { "B4", QStringLiteral("負の入数"), -100, 1, false, 0 },
        { QByteArray("ABCDEFGHIJKLMN"), QStringLiteral("長い"), 0, 1, false, 0 }, // 14 bytes, no end
        { QByteArray("\x81\x7f", 2), QStringLiteral("壊れ"), 0, 1, false, 0 },
        { "B5", QStringLiteral("最後"), 0, 5, false, 0 },
    });
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT cShhnCd, cShhnNm, mHnbTnk1 FROM Shhn ORDER BY cShhnCd")),
        (QStringList { QStringLiteral("B1|最初(12入)|100"), QStringLiteral("B5|最後|5") }));
    EXPECT_EQ(cnv.Log().TotalErrors(), 6);
    EXPECT_EQ(m_errorSummary, QStringLiteral("\n  %1 6件").arg(QStringLiteral("商品"), -24));
    // Every record read has its entry; the first of a code is the one found.
    EXPECT_EQ(cnv.ProductList().size(), 8);
    L010ShhnData entry;
    ASSERT_TRUE(cnv.FindShhn(QStringLiteral("B1"), &entry));
    // The first B1 has a packing of 1200, the second 600. The suffix "(12入)" shows which of the
    // two was found.
    EXPECT_EQ(entry.suffix, QStringLiteral("(12入)"));
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    // The last number on each line is the offset of the field at fault, as WriteProducts sets it:
    // 4 for a code, 166 for the first price, 153 for the packing.
    for (const char *line : { "商品\tB1\t0\t4\t", "商品\tB2\t0\t166\t", "商品\tB3\t0\t166\t",
             "商品\tB4\t0\t153\t", "商品\tABCDEFGHIJKLMN\t0\t4\t" }) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(text.contains(QString::fromUtf8(line)));
    }
}

// Products the database refuses, among rows written in chunks: the first of
// the file and of a chunk, two in a row, one late in a chunk and the last.
// Each leaves no row and one log line; every other product is written once,
// numbered without gaps.
TEST_F(L010ShhnTest, ProductsTheDatabaseRefusesLeaveTheRestOfTheirChunk)
{
    QList<ProductSpec> products;
    // The codes run from P0000 to P2599, padded to four digits so that the text order is the file
    // order. The price is the index, which makes the rows differ in more than their code.
    for (int i = 0; i < 2600; ++i)
        products.append({ QByteArray("P") + QByteArray::number(i).rightJustified(4, '0'), QStringLiteral("品"),
            0, double(i), false, 0 });
    WriteProducts(products);
    const QStringList refused { QStringLiteral("P0000"), QStringLiteral("P0999"), QStringLiteral("P1000"),
        QStringLiteral("P1001"), QStringLiteral("P1998"), QStringLiteral("P2599") };
    // The same condition serves both triggers, and without "NEW." it later serves as the filter of
    // a plain query.
    const QString when = QStringLiteral("NEW.cShhnCd IN ('%1')").arg(refused.join(QStringLiteral("', '")));
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // PostgreSQL needs a trigger function, and its exception spoils the open transaction until a
    // rollback to a savepoint. SQLite puts the condition in the trigger itself, and RAISE(ABORT)
    // undoes just the failing statement. The conversion must come through both in the same way.
    if (fdktest::OnServer()) {
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral("CREATE FUNCTION f_refuse() RETURNS trigger AS $$ BEGIN IF %1 THEN RAISE EXCEPTION "
                           "'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                .arg(when)));
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON Shhn FOR EACH ROW EXECUTE FUNCTION f_refuse()")));
    } else {
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON Shhn WHEN %1 BEGIN SELECT RAISE(ABORT, "
                           "'refused'); END")
                .arg(when)));
    }
    TL010Cnv cnv(m_ctx, nullptr);
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    // 2600 products less 6 refused leave 2594. As many distinct codes means no row was written
    // twice when a chunk was repeated, and a span of the same size means that the internal numbers
    // have no gap.
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*), count(DISTINCT cShhnCd), max(iShhnEDPNo) - min(iShhnEDPNo) + 1 "
                                  "FROM Shhn")),
        QStringList { QStringLiteral("2594|2594|2594") });
    // These are direct neighbours of refused products, the rows most likely to be lost with them.
    EXPECT_EQ(Rows(QStringLiteral("SELECT cShhnCd FROM Shhn WHERE cShhnCd IN ('P0001', 'P0998', 'P1002', "
                                  "'P1999', 'P2598') ORDER BY cShhnCd"))
                  .size(),
        5);
    EXPECT_EQ(Rows(QStringLiteral("SELECT cShhnCd FROM Shhn WHERE %1").arg(QString(when).replace(
                  QStringLiteral("NEW."), QString()))),
        QStringList());
    EXPECT_EQ(cnv.Log().TotalErrors(), 6);
    QFile log(m_ctx.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(log.readAll());
    for (const QString &code : refused) {
        SCOPED_TRACE(code.toStdString());
        // Exactly one line: a product tried first with its chunk and then again must not be logged
        // twice.
        EXPECT_EQ(text.count(QStringLiteral("商品\t%1\t").arg(code)), 1);
    }
}

// A step that fails leaves the database as it was before the step.
TEST_F(L010ShhnTest, AFailedStepWritesNothing)
{
    // The second record is the one that gets cut, so the fault lies behind a complete product that
    // could already have been written.
    WriteProducts(
        { { "C1", QStringLiteral("一"), 0, 1, false, 0 }, { "C2", QStringLiteral("二"), 0, 1, false, 0 } });
    QFile f(QDir(m_work).filePath(QStringLiteral("COMMODIT.BTI")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Takes 100 bytes off the last record of 512. ReadWrite opens the file without emptying it, so
    // the rest stays as it was.
    ASSERT_TRUE(f.resize(f.size() - 100));
    f.close();
    const QStringList before = Rows(QStringLiteral("SELECT cShhnCd FROM Shhn ORDER BY cShhnCd"));
    // A successful run removes these products. If there were none, the comparison at the end would
    // pass even for a step that had deleted rows before it failed.
    ASSERT_FALSE(before.isEmpty()); // the template's products
    TL010Cnv cnv(m_ctx, nullptr);
    EXPECT_EQ(Convert(cnv), TL010Cnv::Failed);
    EXPECT_EQ(m_errorTag, QStringLiteral("CMOD"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT cShhnCd FROM Shhn ORDER BY cShhnCd")), before);
}

TEST(L010ShhnName, PackingSuffix)
{
    // The packing is divided by 100 and shown with two decimals unless it is whole: 1250 gives
    // 12.50 and 1200 gives 12. With 0 the name stays as it is and the suffix is empty.
    const struct {
        double packing;
        const char *name;
        const char *suffix;
    } cases[] = {
        { 1250, "品(12.50入)", "(12.50入)" },
        { 1200, "品(12入)", "(12入)" },
        { 5, "品(0.05入)", "(0.05入)" },
        { 0, "品", "" },
        { 100001, "品(1000.01入)", "(1000.01入)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packing);
        QString name, suffix;
        TL010Cnv::ShhnName(QStringLiteral("品"), c.packing, &name, &suffix);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(suffix, QString::fromUtf8(c.suffix));
    }
}

TEST_F(L010CnvTest, CustomItemNamesAndTheItemsThatGoWithThem)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // These two items have no name of their own in the file. They start switched off, so the
    // second case can show that converted names switch them on as well.
    ASSERT_TRUE(fdktest::ExpectSql(
        db, QStringLiteral("INSERT INTO Kmk (iKmkCd, iUseFlg) VALUES (13090, 0), (70081, 0)")));
    const QString itemRows = QStringLiteral(
        "SELECT iKmkCd, cKmkNm, cKmkPrtNm, iKmkNInt1, iKmkNInt2, iUseFlg, iKmkNInt4, iKmkNInt5 FROM Kmk "
        "WHERE iKmkCd IN (13041, 13042, 13043, 13052, 13090, 70081) ORDER BY iKmkCd");
    // The company step has switched the custom items off; a converted name switches its item on.
    const struct {
        const char *name;
        bool withNames;
        QStringList rows;
    } cases[] = {
        { "no names", false,
            { QStringLiteral("13041|独自項目１|独自項目１|0|0|0|0|0"),
                QStringLiteral("13042|独自項目２|独自項目２|0|0|0|0|0"),
                QStringLiteral("13043|独自項目３|独自項目３|0|0|0|0|0"),
                QStringLiteral("13052|独自数値２|独自数値２|0|0|0|0|0"), QStringLiteral("13090|||0|0|0|0|0"),
                QStringLiteral("70081|||0|0|0|0|0") } },
        { "names for items 2, 3 and 12", true,
            { QStringLiteral("13041|独自項目１|独自項目１|0|0|0|0|0"),
                QStringLiteral("13042|色番|色番|10|2|1|1|0"), QStringLiteral("13043|産地|産地|10|2|1|1|1"),
                QStringLiteral("13052|重さ|重さ|0|1|1|1|0"), QStringLiteral("13090|||0|0|1|0|0"),
                QStringLiteral("70081|||0|0|1|0|0") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BtiWriter orig("ORIG", 256);
        BtiRec &r = orig.add();
        if (c.withNames) {
            // Names are 15 bytes apart from offset 2, so item 2 starts at 17. The numeric items
            // carry on from 152, where item 12 is the second.
            r.text(2 + 15, 15, QStringLiteral("色番")).u8(228, 1); // item 2, shown
            r.text(2 + 30, 15, QStringLiteral("産地")); // item 3, its flag 0
            r.text(152 + 15, 15, QStringLiteral("重さ")); // item 12
        }
        ASSERT_TRUE(orig.write(m_work, QStringLiteral("ORIGINAL.BTI")));
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(Rows(itemRows), c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
}

TEST_F(L010CnvTest, ItemTableRunsLeaveTheExceptionsOff)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    ASSERT_TRUE(fdktest::ExpectSql(db,
        QStringLiteral(
            "INSERT INTO Kmk (iKmkCd, iUseFlg, iKmkNInt3) VALUES (6015, 0, 5), (6017, 0, 5), (6020, 0, 5)")));
    TL010Cnv cnv(m_ctx, nullptr);
    QString error;
    // The range includes both ends. 6015 and 6020 are switched on and get the value 2; 6017 is one
    // of the exceptions, so its switch stays off, but it still gets the value.
    ASSERT_TRUE(cnv.CnvKmkTable(6000, 6999, 1, 2, &error)) << error.toStdString();
    // -1 leaves the switch alone: 6020 keeps the 1 from the first call, and just its value changes
    // to 7.
    ASSERT_TRUE(cnv.CnvKmkTable(6020, 6020, -1, 7, &error)) << error.toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT iKmkCd, iUseFlg, iKmkNInt3 FROM Kmk WHERE iKmkCd BETWEEN 6000 AND 6999 "
                            "ORDER BY iKmkCd")),
        (QStringList { QStringLiteral("6015|1|2"), QStringLiteral("6017|0|2"), QStringLiteral("6020|1|7") }));
    EXPECT_TRUE(cnv.Log().ErrorSummary().isEmpty());
}

TEST_F(L010CnvTest, OwnBankAccountsByBankAndBranchCode)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // The numbers are chosen so that the orders differ: the bank with the lower internal number,
    // 10, has the higher code, 9, and its branch with the lower internal number, 20, has the
    // higher code, 3. A mix-up of code and internal number therefore changes the result.
    const auto setBanks = [&] {
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM BankShtn")));
        ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bank")));
        ASSERT_TRUE(fdktest::ExpectSql(
            db, QStringLiteral("INSERT INTO Bank (iBankEDPNo, iBankCd) VALUES (10, 9), (11, 5)")));
        ASSERT_TRUE(fdktest::ExpectSql(db,
            QStringLiteral("INSERT INTO BankShtn (iBankShtnEDPNo, iBankEDPNo, iBankShtnCd) VALUES "
                           "(20, 10, 3), (21, 10, 1), (22, 11, 30), (23, 11, 40)")));
    };
    struct Account {
        const char *name;
        const char *number;
        quint16 bank;
        quint16 branch;
    };
    const struct {
        const char *title;
        Account a1, a2;
        bool banks;
        // An account without a name and number is left out, and the other keeps its own number 2.
        // Unknown codes fall back to an existing branch, because an account row has to point to
        // one. Without banks no account can be written, and that is not counted as an error.
        QStringList rows; // code|name|branch EDP|number
    } cases[] = {
        { "both by their codes", { "本店口座", "1234567", 5, 40 }, { "別口座", "7654321", 9, 3 }, true,
            { QStringLiteral("1|本店口座|23|1234567"), QStringLiteral("2|別口座|20|7654321") } },
        { "only account 2, unknown bank and branch", { "", "", 0, 0 }, { "二番", "1", 77, 88 }, true,
            { QStringLiteral("2|二番|21|1") } }, // the first bank (EDP 10), its first branch (code 1)
        { "no banks at all", { "一番", "1", 5, 40 }, { "二番", "2", 9, 3 }, false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        if (c.banks) {
            setBanks();
        } else {
            ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM BankShtn")));
            ASSERT_TRUE(fdktest::ExpectSql(db, QStringLiteral("DELETE FROM Bank")));
        }
        // Names and numbers of the two accounts lie together near the start of the record, but
        // their bank and branch codes stand apart from 2578 on, so both places have to be read for
        // one account.
        BtiWriter company("COMP", 3634);
        company.add()
            .text(265, 31, QString::fromUtf8(c.a1.name))
            .text(296, 12, QString::fromUtf8(c.a1.number))
            .text(308, 31, QString::fromUtf8(c.a2.name))
            .text(339, 12, QString::fromUtf8(c.a2.number))
            .u16(2578, c.a1.bank)
            .u16(2580, c.a1.branch)
            .u16(2582, c.a2.bank)
            .u16(2584, c.a2.branch);
        ASSERT_TRUE(company.write(m_work, QStringLiteral("COMPANY.BTI")));
        // The bank step must not find banks of its own in the files.
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT iJshKouzaCd, cKouzaNm, iBankShtnEDPNo, cKouzaNo FROM JshKouza "
                                      "ORDER BY iJshKouzaCd")),
            c.rows);
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
}

} // namespace

namespace
{

TEST_F(L010CnvTest, CompanyRecordFillsTheOwnCompany)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // Read before the first case changes it; the case without a post code expects this value to
    // survive.
    const QString templatePost
        = fdktest::ScalarSql(db, QStringLiteral("SELECT cPostNo FROM JshInfo")).toString();
    // The first part of the post code is filled with zeros to three digits, "1" becoming "001",
    // and the hyphen is left out when the second part is empty. The closing code is turned into a
    // day: 3 gives 10 and 7 gives 31, while 1 and 8 give 0.
    const struct {
        const char *post1;
        const char *post2;
        quint16 closing;
        QString post;
        int day;
    } cases[] = {
        { "123", "45", 7, QStringLiteral("123-45"), 31 },
        { "123", "", 1, QStringLiteral("123"), 0 },
        { "1", "4567", 8, QStringLiteral("001-4567"), 0 },
        { "", "", 3, templatePost, 10 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.post.toStdString());
        // Puts the template's post code back. The last case has no post code in the file, so it
        // would otherwise find "001-4567" from the case before.
        ASSERT_TRUE(
            fdktest::ExpectSql(db, QStringLiteral("UPDATE JshInfo SET cPostNo = ?"), { templatePost }));
        BtiWriter company("COMP", 3634);
        company.add()
            .text(2, 31, QStringLiteral("株式会社移行商事"))
            .text(33, 21, QStringLiteral("本社"))
            .text(54, 31, QStringLiteral("イコウ"))
            .text(85, 21, QStringLiteral("支社"))
            .text(106, 4, QString::fromLatin1(c.post1))
            .text(110, 5, QString::fromLatin1(c.post2))
            .text(115, 41, QStringLiteral("東京都千代田区"))
            .text(156, 41, QStringLiteral("一丁目"))
            .text(197, 13, QStringLiteral("03-1234-5678"))
            .text(210, 13, QStringLiteral("03-1234-5679"))
            .text(223, 15, QStringLiteral("移行太郎"))
            .u16(563, c.closing);
        ASSERT_TRUE(company.write(m_work, QStringLiteral("COMPANY.BTI")));
        TL010Cnv cnv(m_ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT cKshNm1Jo, cKshNm1Ge, cKshNm2Jo, cKshNm2Ge, cPostNo, cAddress1, "
                                "cAddress2, cTelNo, cFaxNo, cDhyshNm, iShmDay FROM JshInfo")),
            QStringList {
                QStringLiteral("株式会社移行商事|本社|イコウ|支社|%1|東京都千代田区|一丁目|03-1234-5678|"
                               "03-1234-5679|移行太郎|%2")
                    .arg(c.post)
                    .arg(c.day) });
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
    // A text that is not CP932 refuses the record: the own company stays as it was.
    const QStringList before = Rows(QStringLiteral("SELECT cKshNm1Jo, cAddress1, iShmDay FROM JshInfo"));
    BtiWriter broken("COMP", 3634);
    // The name and the closing code are valid and differ from the stored ones. If the fields were
    // written one by one, they would show up in the comparison in spite of the bad address.
    broken.add().text(2, 31, QStringLiteral("別名")).bytes(115, 41, QByteArray("\x81\x7f", 2)).u16(563, 2);
    ASSERT_TRUE(broken.write(m_work, QStringLiteral("COMPANY.BTI")));
    TL010Cnv cnv(m_ctx, nullptr);
    // A refused record is logged and the run goes on to Ok; it is a fault of the file itself that
    // makes the step fail.
    ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT cKshNm1Jo, cAddress1, iShmDay FROM JshInfo")), before);
    EXPECT_EQ(cnv.Log().TotalErrors(), 1);
    EXPECT_TRUE(m_errorSummary.contains(QStringLiteral("自社情報")));
}

} // namespace

namespace
{

TEST_F(L010CnvTest, EditionSettingsOfTheNewCompany)
{
    QSqlDatabase db = OpenDb(QStringLiteral("CONV05"));
    // The rows start with the flag 5, which the conversion does not write here. A 5 after the run,
    // as for item 1231 in the full edition, therefore means that the row was left alone, not that
    // it was set to its old value.
    for (const char *sql : {
             "DELETE FROM SyoriMst WHERE cSyoriCd IN ('F010', 'C080', 'B020')",
             "INSERT INTO SyoriMst (cSyoriCd, iUseFlg) VALUES ('F010', 5), ('C080', 5), ('B020', 5)",
             "DELETE FROM Kmk WHERE iKmkCd IN (1231, 2003, 8000, 6017)",
             "INSERT INTO Kmk (iKmkCd, iUseFlg) VALUES (1231, 5), (2003, 5), (8000, 5), (6017, 5)",
             "DELETE FROM KoteiKbn WHERE iKmkCd = 50111 AND iKoteiKbnCd IN (2, 7)",
             "INSERT INTO KoteiKbn (iKmkCd, iKoteiKbnCd, iUseFlg) VALUES (50111, 2, 5), (50111, 7, 5)",
             "DELETE FROM AffairParam WHERE cDispID = 'C015'",
             "INSERT INTO AffairParam (cDispID, iStateCd, iCtrlPain, iGroupCd, iKmkCd, cCtrlCaption) "
             "VALUES ('C015', 0, 0, 5, 99014, 'x')",
         })
        ASSERT_TRUE(fdktest::ExpectSql(db, QString::fromUtf8(sql)));
    // The order of the cases matters, because the rows are not set up again between them. The full
    // edition has to leave 1231 at 5 and the caption at "x"; after the sales-only run these would
    // already be 0 and "その他".
    const struct {
        const char *name;
        int edition;
        quint8 byte240;
        quint8 byte250;
        QStringList functions; // B020, C080, F010
        QStringList items; // 1231, 2003, 6017, 8000
        QStringList classes; // 50111: 2, 7
        QString caption;
    } cases[] = {
        { "full edition, byte 250 = 1", 1, 1, 1, { "B020|1", "C080|0", "F010|1" },
            { "1231|5", "2003|1", "6017|0", "8000|0" }, { "2|1", "7|0" }, QStringLiteral("x") },
        { "sales-only edition, byte 250 = 0", 2, 0, 0, { "B020|1", "C080|0", "F010|0" },
            { "1231|0", "2003|0", "6017|0", "8000|1" }, { "2|1", "7|1" }, QStringLiteral("その他") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BtiWriter company("COMP", 3634);
        company.add().u8(240, c.byte240).u8(250, c.byte250);
        ASSERT_TRUE(company.write(m_work, QStringLiteral("COMPANY.BTI")));
        // A copy, so the edition of this case does not reach the fixture's own context.
        TL010Context ctx = m_ctx;
        ctx.edition = c.edition;
        TL010Cnv cnv(ctx, nullptr);
        ASSERT_EQ(Convert(cnv), TL010Cnv::Ok) << m_errorTag.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT cSyoriCd, iUseFlg FROM SyoriMst WHERE cSyoriCd IN ('F010', 'C080', "
                                "'B020') ORDER BY cSyoriCd")),
            c.functions);
        EXPECT_EQ(
            Rows(QStringLiteral("SELECT iKmkCd, iUseFlg FROM Kmk WHERE iKmkCd IN (1231, 2003, 8000, 6017) "
                                "ORDER BY iKmkCd")),
            c.items);
        EXPECT_EQ(Rows(QStringLiteral("SELECT iKoteiKbnCd, iUseFlg FROM KoteiKbn WHERE iKmkCd = 50111 AND "
                                      "iKoteiKbnCd IN (2, 7) ORDER BY iKoteiKbnCd")),
            c.classes);
        EXPECT_EQ(fdktest::ScalarSql(
                      db, QStringLiteral("SELECT cCtrlCaption FROM AffairParam WHERE cDispID = 'C015'"))
                      .toString(),
            c.caption);
        EXPECT_EQ(cnv.Log().TotalErrors(), 0);
    }
}

} // namespace
