// The sales slip's logic object on the sample company: the item buffer, a
// slip typed item by item, saving, reading, changing and deleting it, the
// conflicts of two windows, and the readers the window uses.

#include "tests/daily/D040/SlipProcTyping.h"

#include "daily/D040/D040proc.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/msg/TMsgCatalogue.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TNameMgr.h"

#include <QFile>

#include <memory>

namespace
{

using sliptyping::Commit;
using sliptyping::Head;
using sliptyping::Item;
using sliptyping::Line;
using sliptyping::Save;

// Fixture for the tests on TD040Proc. Tests type into the inherited proc through Commit or
// typeSlip, which answer an empty text when a value is accepted and a message otherwise, and read
// the result back with Head and Line. A message such as 1-9-Z303E_SHHN_NOTFOUND names the section
// (0 header, 1 line), the 1-based position in that section's item table and the code; 0-0 names no
// item. Save methods take 1 for the check pass and 0 for the pass that writes.
class D040ProcTest : public D040ProcEnv
{
protected:
    // Members of the fixture are destroyed after TearDown has returned, so without this reset the
    // second logic object would outlive the environment that the base class takes down.
    void TearDown() override
    {
        other.reset();
        D040ProcEnv::TearDown();
    }

    // A new slip of a customer with lines typed item by item.
    static QString typeSlip(TD040Proc &p, const char *customer, const QList<QList<Item>> &lines)
    {
        return sliptyping::TypeSlip(p, { { 1041, customer } }, lines);
    }

    // The second window on the same data. It stays null until a test assigns makeProc() to it, so
    // tests with one window pay nothing for it.
    std::unique_ptr<TD040Proc> other;
};

} // namespace

// --- the item buffer

TEST_F(D040ProcTest, ItemTablesGiveEveryPositionItsCode)
{
    // clang-format off
    const int headCodes[] = {-1, 20001, 20002, 20003, 20004, 20005, 1053, 2004, 20006, 20007, -1, 20060, -1,
        18001, 1041, 1042, 20008, 1012, 1062, 1063, 1009, 1187, 1188, 2008, 2009, 20009, 2010, 20010, 2005, 2006,
        20011, 1048, 1049, 20013, 2012, -1, 2032, 20044, 20045, 20046, 20047, 20016, 20017, 20018, 20019, 20020,
        20021, 20022, 20023, 20024, 20025, 20026, 20027, 20028, 20029, 20030, 20031, 20032, 20033, 20034, 20035,
        2016, 2017, 2037, 2018, 2019, 2020, 2021, 2022, 2036, 2028, 1007, 1008};
    // The index in the table is the item's 0-based position inside a line, and -1 marks a position
    // without an item code. Codes 2006, 1012 and 2012 stand in the header table too, so a code
    // alone does not name a slot; the section has to come with it.
    const int lineCodes[] = {20052, 20014, 1032, 2006, -1, 19001, 19045, 2014, 1013, 1014, 1018, 1019, 1020,
        1089, 1091, 1092, 1093, 1028, 1086, 1087, 1021, 1088, 10024, 1012, 1129, 2003, 20015, 2012, 2023, 2024,
        2025, 2026, 2031, 20048, 20049, 20050, 20051, 20036, 20037, 20038, 20039, 20040, 20041, 20042, 20043};
    // clang-format on
    ASSERT_EQ(int(std::size(headCodes)), TD040Proc::kHeadCount);
    // The loops run to the class constants, so a difference in length has to end the test here,
    // before an array is read past its end.
    ASSERT_EQ(int(std::size(lineCodes)), TD040Proc::kMeisaiCount);
    for (int i = 0; i < TD040Proc::kHeadCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TD040Proc::GetHeadKmkCd(i), headCodes[i]);
        // The way back from code to position is left out for -1, because the header holds it at
        // indexes 0, 10, 12 and 35 and the lookup can answer just one of them.
        if (headCodes[i] != -1) {
            EXPECT_EQ(TD040Proc::GetHeadIndex(headCodes[i]), i + 1);
        }
    }
    for (int i = 0; i < TD040Proc::kMeisaiCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TD040Proc::GetMeisaiKmkCd(i), lineCodes[i]);
        if (lineCodes[i] != -1) {
            EXPECT_EQ(TD040Proc::GetMeisaiIndex(lineCodes[i]), i + 1);
        }
    }
    // A lookup of -1 answers the first position that carries it: index 0 of the header gives 1,
    // index 4 of a line gives 5. Results count from 1 so that 0 is free to mean an unknown code,
    // as for 9999.
    EXPECT_EQ(TD040Proc::GetHeadIndex(-1), 1);
    EXPECT_EQ(TD040Proc::GetMeisaiIndex(-1), 5);
    EXPECT_EQ(TD040Proc::GetHeadIndex(9999), 0);
    // The shared code 2006 shows the two tables apart: index 29 in the header, index 3 in a line.
    EXPECT_EQ(TD040Proc::GetHeadIndex(2006), 30);
    EXPECT_EQ(TD040Proc::GetMeisaiIndex(2006), 4);
    // The whole slip lies in one flat buffer: 73 header slots and 99 lines of 45 slots, 73 + 99 *
    // 45 = 4528.
    EXPECT_EQ(TD040Proc::kSlotCount, 4528);
}

TEST_F(D040ProcTest, BufferAccessByPositionAndCode)
{
    TD040Proc &p = *proc;
    // Line n starts at 74 + (n - 1) * 45 (1-based positions).
    p.SetMeisaiData(98, 44, QStringLiteral("last"));
    // Row 98, item 44 is the last slot: 73 + 98 * 45 + 44 = 4527. A larger row or item would fall
    // outside the buffer.
    EXPECT_EQ(p.WorkBuffer().at(4527), QStringLiteral("last"));
    p.SetData(1012, 1, 5, QStringLiteral("5"));
    EXPECT_EQ(p.WorkBuffer().at(73 + 5 * 45 + 23), QStringLiteral("5"));
    // In the header section the row argument has no effect: the value stored with row 7 lands in
    // slot 17 and is read back with row 55. The line value of the same code, in slot 73 + 5 * 45 +
    // 23 = 321, stays as it was.
    p.SetData(1012, 0, 7, QStringLiteral("4"));
    EXPECT_EQ(p.WorkBuffer().at(17), QStringLiteral("4"));
    EXPECT_EQ(p.GetData(1012, 0, 55), QStringLiteral("4"));
    EXPECT_EQ(p.GetData(1012, 1, 5), QStringLiteral("5"));
    p.SetHeadData(0, QStringLiteral("123"));
    // Code -1 resolves to the first header position, which is how the tests read the slip's
    // internal number with Head(p, -1).
    EXPECT_EQ(p.GetData(-1, 0, 0), QStringLiteral("123"));

    // Code 9999 is in neither table.
    p.SetData(9999, 0, 0, QStringLiteral("x"));
    p.SetData(9999, 1, 0, QStringLiteral("x"));
    // A code found in neither table is dropped on storing and reads as empty, without an error, so
    // a mistyped code in a caller goes unnoticed.
    EXPECT_EQ(p.GetData(9999, 0, 0), QString());
    EXPECT_EQ(p.WorkBuffer().count(QStringLiteral("x")), 0);

    // Null slots read as "", storing "" makes an empty string, the same text keeps its string.
    EXPECT_TRUE(p.WorkBuffer().at(5).isNull());
    EXPECT_EQ(p.GetHeadData(5), QString());
    p.SetHeadData(5, QString());
    EXPECT_FALSE(p.WorkBuffer().at(5).isNull());
    EXPECT_TRUE(p.WorkBuffer().at(5).isEmpty());
    p.SetHeadData(6, QStringLiteral("abc"));
    const QChar *before = p.WorkBuffer().at(6).constData();
    // fromUtf8 builds a second string with its own memory. An unchanged data pointer therefore
    // proves that the store was skipped, where comparing the texts would pass either way.
    p.SetHeadData(6, QString::fromUtf8("abc"));
    EXPECT_EQ(p.WorkBuffer().at(6).constData(), before);

    // A null source slot nulls the destination.
    p.SecondBuffer()[6] = QString();
    // The destination comes first and the source second: slot 6 of the second buffer is emptied
    // beforehand and takes "abc" from the work buffer.
    p.CopyData(p.SecondBuffer(), p.WorkBuffer());
    EXPECT_EQ(p.SecondBuffer().at(6), QStringLiteral("abc"));
    p.WorkBuffer()[6] = QString();
    p.CopyData(p.SecondBuffer(), p.WorkBuffer());
    EXPECT_TRUE(p.SecondBuffer().at(6).isNull());
}

TEST_F(D040ProcTest, LineNumbersFromTheCount)
{
    TD040Proc &p = *proc;
    p.SetData(2036, 0, 0, QStringLiteral("3"));
    p.SetData(20052, 1, 3, QStringLiteral("old"));
    // With -1 the number of lines is taken from header item 2036, here 3. Rows 0 to 2 get the
    // numbers 1 to 3, and row 3 lies past the count, so its text stays.
    p.SetMeisaiGyouNo(-1);
    EXPECT_EQ(Line(p, 0, 20052), QStringLiteral("1"));
    EXPECT_EQ(Line(p, 2, 20052), QStringLiteral("3"));
    EXPECT_EQ(Line(p, 3, 20052), QStringLiteral("old"));
    // A count above the 99 lines is cut to 99. Row 98 gets the last number, and numbering on to
    // 150 would run past the end of the buffer.
    p.SetMeisaiGyouNo(150);
    EXPECT_EQ(Line(p, 98, 20052), QStringLiteral("99"));
}

TEST_F(D040ProcTest, BackupAndRestoreHandTheWholeSlipOver)
{
    TD040Proc &p = *proc;
    ASSERT_EQ(typeSlip(p, "000003", { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" } } }), QString());
    p.BackupData();
    // The change has to reach a calculated item as well, so that the restore can be seen to bring
    // back more than the typed one: one piece comes to 2640 with tax, three to 7920.
    EXPECT_EQ(Commit(p, 1087, 1, 0, QStringLiteral("3")), QString());
    EXPECT_EQ(Head(p, 2022), QStringLiteral("7920"));
    p.RestoreData(1);
    EXPECT_EQ(Line(p, 0, 1087), QStringLiteral("1"));
    EXPECT_EQ(Head(p, 2022), QStringLiteral("2640"));
    // A single blank already counts as a message, so callers must pass on an untouched string for
    // success and not a padded one.
    EXPECT_TRUE(TD040Proc::HasErrMsg(QStringLiteral(" ")));
    EXPECT_TRUE(TD040Proc::HasErrMsg(QStringLiteral("0-1-Z303W_X")));
    EXPECT_FALSE(TD040Proc::HasErrMsg(QString()));
    EXPECT_FALSE(TD040Proc::HasErrMsg(QStringLiteral("")));
}

// --- a slip typed item by item

namespace
{

// What the engine should leave in one line, kept as text because the buffer holds text. The amount
// is item 2026. Added tax lies on top of the amount, contained tax is already inside it.
struct Expect {
    const char *amount;
    const char *added; // 2023
    const char *contained; // 2024
    const char *profit; // 2031
};

// One slip and its expected figures. The customer decides how tax is handled and rounded unless
// taxRounding is given. The order of totals must match totalCodes in the test, since they are
// paired by index.
struct SlipCase {
    const char *name;
    const char *customer;
    const char *taxRounding; // header 1053 typed after the customer, or null
    QList<QList<Item>> lines;
    QList<Expect> expect;
    // 2016, 2017, 2019, 2020, 2021, 2022, 2028
    const char *totals[7];
};

} // namespace

TEST_F(D040ProcTest, AmountsTaxAndTotalsFollowTheRules)
{
    // clang-format off
    const SlipCase cases[] = {
        {"tax added per slip", "000001", nullptr,
         {{{20014, "1"}, {1013, "A0003"}, {1087, "3"}}, {{20014, "1"}, {1013, "B0001"}, {1087, "1"}}},
         {{"1440", "144", "0", "690"}, {"2400", "240", "0", "900"}},
         {"384", "0", "3840", "0", "0", "4224", "1590"}},
        {"per line, each line truncated", "000003", nullptr,
         {{{20014, "1"}, {1013, "B0001"}, {1087, "1"}, {1088, "105"}},
          {{20014, "1"}, {1013, "B0001"}, {1087, "1"}, {1088, "105"}}},
         {{"105", "10", "0", "-1395"}, {"105", "10", "0", "-1395"}},
         {"20", "0", "210", "0", "0", "230", "-2790"}},
        {"per slip, the sum taxed once", "000001", nullptr,
         {{{20014, "1"}, {1013, "B0001"}, {1087, "1"}, {1088, "105"}},
          {{20014, "1"}, {1013, "B0001"}, {1087, "1"}, {1088, "105"}}},
         {{"105", "10", "0", "-1395"}, {"105", "10", "0", "-1395"}},
         {"21", "0", "210", "0", "0", "231", "-2790"}},
        {"customer rounds tax up", "000007", nullptr,
         {{{20014, "1"}, {1013, "B0001"}, {1087, "1"}, {1088, "105"}}},
         {{"105", "11", "0", "-1395"}},
         {"11", "0", "105", "0", "0", "116", "-1395"}},
        {"slip rounds half up", "000001", "3",
         {{{20014, "1"}, {1013, "B0001"}, {1087, "1"}, {1088, "105"}},
          {{20014, "1"}, {1013, "B0001"}, {1087, "1"}, {1088, "1"}}},
         {{"105", "11", "0", "-1395"}, {"1", "0", "0", "-1499"}},
         {"11", "0", "106", "0", "0", "117", "-2894"}},
        {"tax included", "000005", nullptr,
         {{{20014, "1"}, {1013, "B0001"}, {1087, "1"}}},
         {{"2640", "0", "240", "900"}},
         {"0", "240", "0", "2640", "0", "2640", "900"}},
        {"reduced rate beside the standard rate", "000001", nullptr,
         {{{20014, "1"}, {1013, "C0001"}, {1087, "2"}}, {{20014, "1"}, {1013, "B0001"}, {1087, "1"}}},
         {{"1600", "128", "0", "600"}, {"2400", "240", "0", "900"}},
         {"368", "0", "4000", "0", "0", "4368", "1500"}},
        {"exempt line", "000001", nullptr,
         {{{20014, "1"}, {1013, "B0001"}, {1087, "1"}, {1129, "3"}}},
         {{"2400", "0", "0", "900"}},
         {"0", "0", "0", "0", "2400", "2400", "900"}},
        {"tax left to the invoice", "000002", nullptr,
         {{{20014, "1"}, {1013, "B0001"}, {1087, "1"}}},
         {{"2400", "0", "0", "900"}},
         {"0", "0", "2400", "0", "0", "2400", "900"}},
        {"return typed with a plus sign", "000001", nullptr,
         {{{20014, "2"}, {1013, "B0001"}, {1087, "2"}}},
         {{"-4800", "-480", "0", "-1800"}},
         {"-480", "0", "-4800", "0", "0", "-5280", "-1800"}},
        {"discount of the line above", "000001", nullptr,
         {{{20014, "1"}, {1013, "B0001"}, {1087, "1"}}, {{20014, "3"}, {2026, "500"}}},
         {{"2400", "240", "0", "900"}, {"-500", "-50", "0", "-500"}},
         {"190", "0", "1900", "0", "0", "2090", "400"}},
        {"quantity with three decimals", "000001", nullptr,
         {{{20014, "1"}, {1013, "D0001"}, {1087, "1.255"}}},
         {{"100", "10", "0", "50"}},
         {"10", "0", "100", "0", "0", "110", "50"}},
        {"packs times units per pack", "000001", nullptr,
         {{{20014, "1"}, {1013, "A0003"}, {1086, "2"}}},
         {{"4800", "480", "0", "2300"}},
         {"480", "0", "4800", "0", "0", "5280", "2300"}},
    };
    // clang-format on
    const int totalCodes[7] = { 2016, 2017, 2019, 2020, 2021, 2022, 2028 };
    for (const SlipCase &c : cases) {
        SCOPED_TRACE(c.name);
        TD040Proc &p = *proc;
        QString err;
        // The cases share one logic object, so each one starts a new slip; lines left from the
        // case before would enter the totals.
        ASSERT_EQ(p.NewDnpy(err), 1) << err.toStdString();
        ASSERT_EQ(Commit(p, 1041, 0, 0, QString::fromUtf8(c.customer)), QString());
        // Without this step the customer's own rounding holds, as the case of customer 000007
        // shows. Typed after the customer, code 3 turns 10.5 into 11 and 0.1 into 0.
        if (c.taxRounding) {
            ASSERT_EQ(Commit(p, 1053, 0, 0, QString::fromUtf8(c.taxRounding)), QString());
        }
        for (int row = 0; row < c.lines.size(); ++row) {
            // The order of the items matters. The product code fills the line's price from the
            // master, so a typed price such as 105 has to follow it or it would be replaced.
            for (const Item &i : c.lines.at(row))
                ASSERT_EQ(Commit(p, i.code, 1, row, QString::fromUtf8(i.text)), QString()) << i.code;
        }
        for (int row = 0; row < c.expect.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(Line(p, row, 2026), QString::fromUtf8(c.expect.at(row).amount));
            EXPECT_EQ(Line(p, row, 2023), QString::fromUtf8(c.expect.at(row).added));
            EXPECT_EQ(Line(p, row, 2024), QString::fromUtf8(c.expect.at(row).contained));
            EXPECT_EQ(Line(p, row, 2031), QString::fromUtf8(c.expect.at(row).profit));
        }
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(totalCodes[i]);
            EXPECT_EQ(Head(p, totalCodes[i]), QString::fromUtf8(c.totals[i]));
        }
        // The line count is not typed in any case; the engine has to keep it in step with the
        // rows.
        EXPECT_EQ(Head(p, 2036), QString::number(c.lines.size()));
    }
}

// The footer's cost (2027): each product or return line's unit cost ×
// quantity rounded to whole units by the company's sales rounding, with
// round-up deciding by the first decimal only and any other code leaving it
// unrounded; a discount line below adds nothing.
TEST_F(D040ProcTest, FootCostRoundsEachLineByTheSalesRounding)
{
    // One combination of rounding code, unit cost and quantity. 33.3 x 3 is 99.9, which code 1
    // cuts to 99 and codes 2 and 3 raise to 100. 33.35 x 3 is 100.05, and there code 2 stays at
    // 100 because the first decimal is 0. Negative quantities round the same way by size: -99.9
    // becomes -99 or -100.
    struct Case {
        int rounding;
        const char *cost;
        const char *quantity;
        const char *expect;
    };
    // clang-format off
    const Case cases[] = {
        {1, "33.3",  "3",  "99"},   {2, "33.3",  "3",  "100"},  {3, "33.3",  "3",  "100"},  {9, "33.3",  "3",  "99.9"},
        {1, "33.35", "3",  "100"},  {2, "33.35", "3",  "100"},  {3, "33.35", "3",  "100"},  {9, "33.35", "3",  "100.05"},
        {1, "33.3",  "-3", "-99"},  {2, "33.3",  "-3", "-100"}, {3, "33.3",  "-3", "-100"}, {9, "33.3",  "-3", "-99.9"},
        {2, "33.35", "-3", "-100"}, {3, "33.35", "-3", "-100"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rounding << ": " << c.cost << " x " << c.quantity);
        ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iHnbHsSyr = ?"), { c.rounding }));
        // The setting is read once, as the window reads it when it opens.
        std::unique_ptr<TD040Proc> p = makeProc();
        // Row 1 is a discount line with the same cost and quantity as row 0. Were it counted, the
        // first case would give 198 and not 99, so the expected values also prove that it is
        // skipped.
        for (const auto &[row, kind] : { std::pair { 0, "1" }, std::pair { 1, "3" } }) {
            // SetData writes the slots directly, without the checks and recalculation of a commit.
            // The test thus needs no customer or product, and the cost stays exactly as given.
            p->SetData(20014, 1, row, QString::fromLatin1(kind));
            p->SetData(10024, 1, row, QString::fromLatin1(c.cost));
            p->SetData(1087, 1, row, QString::fromLatin1(c.quantity));
        }
        EXPECT_EQ(slipmath::text(p->FootCost()), QString::fromLatin1(c.expect));
    }
}

TEST_F(D040ProcTest, LinesTakeTheMasterValues)
{
    TD040Proc &p = *proc;
    // The code in small letters is not found, so product codes are matched with their case. The 9
    // in the message is the 1-based position of item 1013 in a line.
    ASSERT_EQ(typeSlip(p, "000001",
                  { { { 20014, "1" }, { 1013, "a0001" } }, { { 20014, "1" }, { 1013, "C0001" } } }),
        QStringLiteral("1-9-Z303E_SHHN_NOTFOUND"));
    ASSERT_EQ(Commit(p, 1013, 1, 0, QStringLiteral("A0001")), QString());
    EXPECT_EQ(Line(p, 0, 1014), QStringLiteral("ボールペン 黒"));
    EXPECT_EQ(Line(p, 0, 1021), QStringLiteral("本"));
    EXPECT_EQ(Line(p, 0, 1028), QStringLiteral("10"));
    EXPECT_EQ(Line(p, 0, 1032), QStringLiteral("001"));
    EXPECT_EQ(Line(p, 0, 1088), QStringLiteral("100")); // the customer's own price
    EXPECT_EQ(Line(p, 0, 10024), QStringLiteral("60"));
    EXPECT_EQ(Line(p, 0, 1129), QStringLiteral("1"));
    EXPECT_EQ(Line(p, 0, 1012), QStringLiteral("4"));
    // The two classes stand for different rates: ReadTaxRate answers 10 for class 4 and 8 for
    // class 5.
    EXPECT_EQ(Line(p, 1, 1012), QStringLiteral("5")); // food at the reduced rate
    // Before the reduced rate existed, the food took the standard class of its day.
    ASSERT_EQ(Commit(p, 20002, 0, 0, QStringLiteral("20190501")), QString());
    // Committing the sales date works out the tax class again for the header and for lines already
    // typed. Both C0001 and the header move to class 3, although neither was touched.
    EXPECT_EQ(Head(p, 1012), QStringLiteral("3"));
    EXPECT_EQ(Line(p, 1, 1012), QStringLiteral("3"));
    // 31 February has the right length and digits, so the refusal comes from a calendar check. The
    // 3 is the position of item 20002 in the header.
    EXPECT_EQ(Commit(p, 20002, 0, 0, QStringLiteral("20190231")), QStringLiteral("0-3-Z303E_DATE_INVALID"));
}

// --- saving, reading, changing, deleting

TEST_F(D040ProcTest, SaveReadChangeAndDelete)
{
    TD040Proc &p = *proc;
    // The third line has a kind and nothing else. It counts in 2036 while the slip is typed, but
    // it is blank for IsEmptyRow and must not be stored.
    ASSERT_EQ(typeSlip(p, "000003",
                  { { { 20014, "1" }, { 1013, "A0001" }, { 1087, "5" }, { 20015, "至急" } },
                      { { 20014, "1" }, { 1013, "A0003" }, { 1087, "1" } }, { { 20014, "1" } } }),
        QString());
    EXPECT_EQ(Head(p, 2036), QStringLiteral("3"));
    EXPECT_EQ(p.IsEmptyRow(2), 1);
    // True saves a new slip; the later save of the slip read back passes false to change the
    // stored one.
    ASSERT_EQ(Save(p, true), QString());
    // The empty last line was dropped before the save.
    EXPECT_EQ(Head(p, 2036), QStringLiteral("2"));
    EXPECT_EQ(Line(p, 2, 20014), QString());
    const long edp = Head(p, -1).toLong();
    EXPECT_EQ(edp, 1);
    EXPECT_EQ(Head(p, 20001), QStringLiteral("000001"));
    EXPECT_FALSE(Head(p, 1008).isEmpty());
    EXPECT_EQ(count("UrgDnpy"), 1);
    EXPECT_EQ(count("UrgDnpyMs"), 2);
    // Stock starts at 500 and the five pieces sold leave 495. The figures after the change and the
    // deletion build on this.
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("495"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT mTtlKngk FROM UrgDnpy")).toInt(), 1188);

    // The start values differ from what is expected, so the checks below can pass only if
    // GetHozonKey fills in the three results.
    long keyEdp = -1;
    long keyDay = 1;
    QString keyNo;
    ASSERT_TRUE(p.GetHozonKey(keyEdp, keyDay, keyNo));
    EXPECT_EQ(keyEdp, 1);
    EXPECT_EQ(keyDay, kToday);
    EXPECT_EQ(keyNo, QStringLiteral("000001"));

    // Another window reads the same slip back.
    other = makeProc();
    QString err;
    ASSERT_EQ(other->ReadDnpy(edp, err), 1) << err.toStdString();
    // The expected values come from the first window and not from literals, so this checks that a
    // slip survives saving and reading unchanged, calculated items included.
    for (int code : { 20001, 20002, 1041, 1042, 1187, 2016, 2019, 2022, 2036, 2028, 1008 }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Head(*other, code), Head(p, code));
    }
    for (int code : { 20014, 1013, 1014, 1032, 1087, 1088, 1012, 1129, 2023, 2026, 2031, 20015 }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Line(*other, 0, code), Line(p, 0, code));
    }

    // Change and save again.
    ASSERT_EQ(Commit(*other, 1087, 1, 0, QStringLiteral("7"), 0), QString());
    ASSERT_EQ(Save(*other, false), QString());
    // A change replaces the old quantity and does not add to it: 500 - 7 = 493. Booking the seven
    // on top of the first five would give 488.
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("493"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs WHERE iUrgMsNo = 1")).toInt(), 7);

    // The first window's copy is stale now.
    EXPECT_EQ(p.HozonUpd(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000E_CHANGE_ANOTHERPROC"));

    // Delete.
    ASSERT_EQ(other->DeleteDnpy(1, err), 1) << err.toStdString();
    ASSERT_EQ(other->DeleteDnpy(0, err), 1) << err.toStdString();
    EXPECT_EQ(count("UrgDnpy"), 0);
    EXPECT_EQ(count("UrgDnpyMs"), 0);
    // The deletion gives the seven pieces back, which brings the stock to its starting 500.
    EXPECT_EQ(stock(QStringLiteral("A0001"), QStringLiteral("001")), QStringLiteral("500"));
    ASSERT_EQ(p.ReadKinouStt(err), 1) << err.toStdString();
    // The date is one that no save in this test uses. If the refused save below recorded its own
    // date, the stored setting would no longer read 19990101.
    p.SetLastSavedDate(QStringLiteral("19990101"));
    EXPECT_EQ(p.HozonUpd(0, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000E_DELETE_ANOTHERUSER"));
    // The failed save is not recorded as the last one saved.
    ASSERT_EQ(p.HozonKinouStt(0, err), 1) << err.toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cSttAtai FROM UserKinouStt WHERE iKinouSttNo = 8 AND iSlotNo = 5"))
            .toString(),
        QStringLiteral("19990101"));
    // Reading a slip that is gone answers 0 with a message of its own, so a caller can tell it
    // from a slip that was read.
    EXPECT_EQ(p.ReadDnpy(edp, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));
}

TEST_F(D040ProcTest, AnotherUsersChangeIsRefusedWithItsCode)
{
    TD040Proc &p = *proc;
    ASSERT_EQ(typeSlip(p, "000003", { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" } } }), QString());
    ASSERT_EQ(Save(p, true), QString());
    const long edp = Head(p, -1).toLong();
    other = makeProc();
    QString err;
    ASSERT_EQ(other->ReadDnpy(edp, err), 1);
    // The login belongs to the session and not to a logic object. It is switched before the second
    // window saves and switched back afterwards, so that the first window meets a change made by
    // someone else.
    login(2);
    ASSERT_EQ(Commit(*other, 1087, 1, 0, QStringLiteral("2"), 0), QString());
    ASSERT_EQ(Save(*other, false), QString());
    login(1);
    // Typing into a stale copy is still accepted. The conflict comes up when the slip is checked
    // for saving or deletion.
    ASSERT_EQ(Commit(p, 1087, 1, 0, QStringLiteral("3"), 0), QString());
    EXPECT_EQ(p.HozonUpd(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER"));
    EXPECT_EQ(p.DeleteDnpy(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER"));
    // The stored quantity is the second user's 2: neither the refused save nor the refused
    // deletion altered the line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT mSry FROM UrgDnpyMs")).toInt(), 2);
}

TEST_F(D040ProcTest, WarningsOfTheCheckPass)
{
    TD040Proc &p = *proc;
    QString err;
    // Dated before the billing customer's receivables base date (2024-03-31).
    ASSERT_EQ(typeSlip(p, "000001", { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" } } }), QString());
    ASSERT_EQ(Commit(p, 20002, 0, 0, QStringLiteral("20240301")), QString());
    // The sales date of 1 March leads to 20 March in item 2008, which lies before the base date of
    // 31 March. The warning therefore points at header position 24, item 2008, and not at the date
    // that was typed.
    EXPECT_EQ(Head(p, 2008), QStringLiteral("20240320"));
    EXPECT_EQ(p.HozonNew(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-24-Z303W_BEFORE_KJNDAY"));
    // The real pass does not ask again and writes the slip.
    EXPECT_EQ(p.HozonNew(0, err), 1) << err.toStdString();
    EXPECT_EQ(count("UrgDnpy"), 1);

    // Billed by a cutoff: any change of the saved slip warns.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO SkySmkr (iTkskEDPNo, iSkyshHkkDay) VALUES (1, 20240320)")));
    EXPECT_EQ(
        Commit(p, 1087, 1, 0, QStringLiteral("2"), 0), QStringLiteral("0-0-Z303W_CHANGE_SEIKYUJYOUTAI"));
    EXPECT_EQ(p.HozonUpd(1, err), 0);
    EXPECT_TRUE(err.contains(QLatin1StringView("Z303W_CHANGE_SEIKYUJYOUTAI"))) << err.toStdString();
    EXPECT_EQ(p.DeleteDnpy(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z303W_CHANGE_SEIKYUJYOUTAI"));

    // A customer marked for caution, and one above its credit limit.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET iTrhkChuiKb = 1 WHERE cTkskCd = '000002'")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Tksk SET mYoshinGendo = 3000 WHERE cTkskCd = '000003'")));
    ASSERT_EQ(p.NewDnpy(err), 1);
    EXPECT_EQ(Commit(p, 1041, 0, 0, QStringLiteral("000002")), QStringLiteral("0-15-Z303W_BLACK_WARNING"));
    ASSERT_EQ(typeSlip(p, "000003", { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" } } }), QString());
    EXPECT_EQ(p.HozonNew(1, err), 1) << err.toStdString(); // 2640 fits
    // Two pieces come to 5280 with tax, above the limit of 3000 that the single piece at 2640
    // kept. The check pass before this wrote nothing, so the slip is still a new one.
    ASSERT_EQ(Commit(p, 1087, 1, 0, QStringLiteral("2")), QString());
    EXPECT_EQ(p.HozonNew(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-15-Z303W_BLACK_WARNING"));

    // A line carried from an order dated after the sale.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay) VALUES (5, 'J-1', 20240420)")));
    ASSERT_EQ(
        typeSlip(p, "000001", { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" }, { 19001, "J-1" } } }),
        QString());
    // Typing the order number raised no message; the dates are compared when the row is checked.
    // Position 6 in the message is item 19001, which carries the order.
    EXPECT_EQ(p.CheckMeisaiRow(1, 0, err), 0);
    EXPECT_EQ(err, QStringLiteral("1-6-Z303W_BEFORE_JYUTYUDAY"));
}

TEST_F(D040ProcTest, CommitsThatDoNothingOrAreRefused)
{
    TD040Proc &p = *proc;
    QString err;
    ASSERT_EQ(p.NewDnpy(err), 1);
    // An item in neither table: nothing happens, success.
    EXPECT_EQ(p.SetField(9999, 0, err, 0, 0, QString(), 1), 0);
    // The same text again: refused without a call.
    p.SetData(20013, 0, 0, QStringLiteral("摘要"));
    // The blanks around the text are removed before it is compared, so this counts as the value
    // already stored.
    EXPECT_EQ(p.SetField(20013, 0, err, 0, 0, QStringLiteral(" 摘要 "), 1), -1);
    EXPECT_EQ(err, QString());
    // A text longer than its column is refused by the save.
    ASSERT_EQ(typeSlip(p, "000003", { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" } } }), QString());
    // SetData goes past the checks of a commit, so the overlong text is in the buffer and the save
    // itself has to find it. Position 34 in the message is item 20013.
    p.SetData(20013, 0, 0, QString(31, QChar(u'長')));
    EXPECT_EQ(p.HozonNew(1, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-34-Z303E_LENGTH_OVER"));
    // An error is refused in the writing pass too, unlike the date warning in
    // WarningsOfTheCheckPass, which the writing pass lets through.
    EXPECT_EQ(p.HozonNew(0, err), 0);
    EXPECT_EQ(count("UrgDnpy"), 0);
    // A slip without lines.
    ASSERT_EQ(typeSlip(p, "000003", {}), QString());
    EXPECT_EQ(p.HozonNew(1, err), 0);
    // Position 70 is item 2036, the line count, so a slip without lines is reported at the count
    // and not at a line.
    EXPECT_EQ(err, QStringLiteral("0-70-Z303E_MEISAI_NONE"));
}

// --- blank lines

TEST_F(D040ProcTest, BlankLinesAndTheLineAfter)
{
    TD040Proc &p = *proc;
    // Customer 000005 carries its own tax handling (2): a new line takes it.
    ASSERT_EQ(typeSlip(p, "000005",
                  { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "1" } }, { { 20014, "3" }, { 2026, "100" } },
                      { { 20014, "1" } } }),
        QString());
    EXPECT_EQ(Line(p, 2, 1129), QStringLiteral("2"));
    // A line with its kind and the tax kind it took from the customer still counts as blank,
    // because the user has entered nothing that would be lost.
    EXPECT_EQ(p.IsEmptyRow(2), 1);
    EXPECT_EQ(p.IsEmptyRow(1), 0);
    // The question is asked of the line above: row 0 answers 1 because row 1 has kind 3. Row 1 is
    // followed by a product line and row 2 by an unused one, so both answer 0.
    EXPECT_EQ(p.IsNextRowNebiki(0), 1);
    EXPECT_EQ(p.IsNextRowNebiki(1), 0);
    EXPECT_EQ(p.IsNextRowNebiki(2), 0);
    p.SetData(20036, 1, 2, QStringLiteral("x"));
    EXPECT_EQ(p.IsEmptyRow(2), 0);
    p.SetData(20036, 1, 2, QString());
    // Tax kind 1 differs from the customer's 2, so it counts as something entered and the line is
    // no longer blank. The value is put back before DropEmptyLastRow, which would otherwise have
    // to keep the line.
    p.SetData(1129, 1, 2, QStringLiteral("1"));
    EXPECT_EQ(p.IsEmptyRow(2), 0);
    p.SetData(1129, 1, 2, QStringLiteral("2"));
    p.DropEmptyLastRow();
    EXPECT_EQ(Head(p, 2036), QStringLiteral("2"));
    EXPECT_EQ(Line(p, 2, 20014), QString());
    // A line without a kind is never blank.
    EXPECT_EQ(p.IsEmptyRow(5), 0);
}

// --- readers

TEST_F(D040ProcTest, MasterReadersBindTheirKeys)
{
    TD040Proc &p = *proc;
    QString value, err;
    // The first argument chooses the key: 1 looks up by code, 0 by internal number. A short code
    // is filled up first, so "3" finds 000003, and blanks around a number are ignored. The third
    // argument selects the column to answer.
    EXPECT_TRUE(p.ReadTksk(1, QStringLiteral("3"), 3, value, err));
    EXPECT_EQ(value, QStringLiteral("大阪府大阪市北区梅田3-1-1"));
    EXPECT_TRUE(p.ReadTksk(0, QStringLiteral(" 5 "), 12, value, err));
    EXPECT_EQ(value, QStringLiteral("2"));
    // Not found is no failure: the answer is false and the value is emptied, but there is no
    // message. Callers have to look at both the result and the message.
    EXPECT_FALSE(p.ReadTksk(0, QStringLiteral("99"), 1, value, err));
    EXPECT_EQ(value, QString());
    EXPECT_EQ(err, QString());
    // A customer code with a quote is looked up as it is.
    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO Tksk (iTkskEDPNo, cTkskCd, cTkskNm) VALUES (50, 'O''N-1', 'オニール')")));
    EXPECT_TRUE(p.ReadTksk(1, QStringLiteral("O'N-1"), 0, value, err));
    EXPECT_EQ(value, QStringLiteral("50"));
    // The quotes and the condition are part of the code looked for. No customer has such a code,
    // so nothing is found.
    EXPECT_FALSE(p.ReadTksk(1, QStringLiteral("x' OR '1'='1"), 0, value, err));
    EXPECT_TRUE(p.ReadTntsh(1, QStringLiteral("2"), 2, value, err));
    EXPECT_EQ(value, QStringLiteral("佐藤 花子"));
    EXPECT_TRUE(p.ReadHsssk(0, QStringLiteral("3"), 1, value, err));
    EXPECT_EQ(value, QStringLiteral("000003"));
    EXPECT_TRUE(p.ReadShhn(1, QStringLiteral("B0002"), 2, value, err));
    EXPECT_EQ(value, QStringLiteral("25000"));

    // Tax kind of a new line: the customer's, unless it follows the product.
    ASSERT_TRUE(
        exec(QStringLiteral("UPDATE Shhn SET iHnbjTaxKb = 3, iShirjTaxKb = 4 WHERE cShhnCd = 'A0003'")));
    // The product has 3 for sales and 4 for purchases. Customer 000001 follows the product and
    // gets 3, while 000005 has its own 2. With 1 as the first argument the purchase kind 4 is
    // answered even for 000005.
    EXPECT_EQ(p.GetTaxKb(0, QStringLiteral("A0003"), QStringLiteral("000001")), QStringLiteral("3"));
    EXPECT_EQ(p.GetTaxKb(0, QStringLiteral("A0003"), QStringLiteral("000005")), QStringLiteral("2"));
    EXPECT_EQ(p.GetTaxKb(1, QStringLiteral("A0003"), QStringLiteral("000005")), QStringLiteral("4"));
    EXPECT_EQ(p.GetTaxKb(0, QString(), QStringLiteral("000005")), QString());

    EXPECT_EQ(p.ReadTaxRate(4, err), 10);
    EXPECT_EQ(p.ReadTaxRate(5, err), 8);
    // An unknown class answers 0 without a message, so by the result alone it cannot be told from
    // a rate of zero.
    EXPECT_EQ(p.ReadTaxRate(42, err), 0);
    EXPECT_EQ(err, QString());
    // The rate is a fraction; the whole percent is answered.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO Tax (iTaxRateKbCd, iTaxGrpCd, cTaxKbNm, mTaxRate)"
                                    " VALUES (6, 2, 'a', 0.105), (7, 2, 'b', 0.075)")));
    // The decimals are cut and not rounded: 0.105 is 10.5 percent and answers 10, 0.075 is 7.5
    // percent and answers 7.
    EXPECT_EQ(p.ReadTaxRate(6, err), 10);
    EXPECT_EQ(p.ReadTaxRate(7, err), 7);

    long account = 0;
    // The account number is both input and output: each call gives the account after the one
    // passed in and stores its number. Starting from 0, the calls walk through the accounts until
    // an empty text marks the end, and the number has to be set back to 0 to start again.
    EXPECT_EQ(p.ReadJshKouza(1, account, err), QStringLiteral("さくら銀行 神田支店 普通"));
    EXPECT_EQ(account, 1);
    EXPECT_EQ(p.ReadJshKouza(1, account, err), QStringLiteral("みなと信金 本店 当座"));
    EXPECT_EQ(p.ReadJshKouza(1, account, err), QString());
    account = 0;
    EXPECT_EQ(p.ReadJshKouza(3, account, err), QStringLiteral("1"));
    EXPECT_EQ(p.ReadJshKouza(0, account, err), QString());

    ASSERT_TRUE(exec(
        QStringLiteral("INSERT INTO Souko (iSoukoEDPNo, cSoukoCd, cSoukoNm) VALUES (9, 'W''9', '倉庫')")));
    // The quote belongs to the code and is matched as such. No code at all answers 0, so 0 must
    // not be taken for a warehouse number.
    EXPECT_EQ(p.GetSoukoEDPNo(QStringLiteral("W'9")), 9);
    EXPECT_EQ(p.GetSoukoEDPNo(QStringLiteral("2")), 2);
    EXPECT_EQ(p.GetSoukoEDPNo(QString()), 0);
    EXPECT_EQ(p.GetKmkNm(20001), QStringLiteral("売上伝票番号"));
    EXPECT_EQ(p.GetShhnShbts(QStringLiteral("A0010")), 1);
    EXPECT_EQ(p.GetShhnShbts(QStringLiteral("S0001")), 0);
    EXPECT_EQ(p.ReadHnbHsSyr(), 1);
    StCMP cmp;
    EXPECT_TRUE(p.GetCmpData(cmp));
    EXPECT_TRUE(p.ReadSoukoZaikoFlag());
    EXPECT_EQ(p.GetSgyCd(20014, QStringLiteral("3")), 3);
    EXPECT_EQ(p.GetKoteiKbnCd(1129, 2), 2);
    QString name, message;
    EXPECT_TRUE(p.ChkKoteiKbn(1, QStringLiteral("2"), 1, name, message));
    EXPECT_EQ(name, QStringLiteral("内税"));
    EXPECT_FALSE(p.ChkKoteiKbn(1, QStringLiteral("2"), 2, name, message));
}

// A company setting that cannot be read is an error the caller sees, not a
// rounding code or an empty record taken as good.
TEST_F(D040ProcTest, UnreadableCompanySettingsAreErrors)
{
    TD040Proc &p = *proc;
    // The company record is held by TCmpMgr once it has been read. Without the release the readers
    // could answer from memory and never meet the missing database.
    TCmpMgr::Release();
    // No database to read from.
    const DbLogin login = TDbRegistry::instance().login();
    TDbRegistry::instance().setLogin(DbLogin());
    QString err;
    // The answer -1 lies outside the rounding codes, so a failed read cannot pass for a setting.
    EXPECT_EQ(p.ReadHnbHsSyr(&err), -1);
    EXPECT_TRUE(err.startsWith(QLatin1StringView("[SQLEXCEPT]"))) << err.toStdString();
    StCMP cmp;
    EXPECT_FALSE(p.GetCmpData(cmp));
    // The registry and the manager are shared by the whole test program. The login has to be back
    // before the teardown needs the database, and the release makes the next reader fetch the
    // company record afresh.
    TDbRegistry::instance().setLogin(login);
    TCmpMgr::Release();
}

TEST_F(D040ProcTest, CodesDigitsAndDates)
{
    TD040Proc &p = *proc;
    QString out;
    // The last argument decides whether quotes are doubled for use in SQL text, as in O''N.
    // Numeric codes are filled up to the item's width, 12 becoming 000012, and a missing code
    // answers one blank.
    EXPECT_EQ(p.FormatSqlCd(QString(), 1041, out, true), QStringLiteral(" "));
    EXPECT_EQ(p.FormatSqlCd(QStringLiteral("12"), 1041, out, false), QStringLiteral("000012"));
    EXPECT_EQ(p.FormatSqlCd(QStringLiteral("O'N"), 1013, out, true), QStringLiteral("O''N"));
    EXPECT_EQ(p.GetFormatedCd(QStringLiteral("  "), 13, false), QString());
    // Only the blanks go: 14 characters are kept although 13 is passed, so the caller must not
    // count on the result being cut to that length.
    EXPECT_EQ(
        p.GetFormatedCd(QStringLiteral(" 12345678901234 "), 13, false), QStringLiteral("12345678901234"));
    int digits = 0, decimals = 0;
    ASSERT_TRUE(exec(QStringLiteral("UPDATE Kmk SET iKetaSu = 10, iDecKetaSu = 2 WHERE iKmkCd = 20013")));
    EXPECT_EQ(p.GetKetaSu(20013, digits, decimals), 16);
    EXPECT_EQ(p.GetKetaSu(2022, digits, decimals), 15);
    EXPECT_EQ(p.GetKetaSu(123456, digits, decimals), -1);

    p.FormatDate(QStringLiteral("20140604"), out);
    EXPECT_EQ(out, QStringLiteral("2014/06/04"));
    // 99991231 is a real calendar date, yet it is shown as empty, just like a date that was not
    // entered.
    p.FormatDate(QStringLiteral("99991231"), out);
    EXPECT_EQ(out, QString());
    p.FormatDate(QStringLiteral("00000000"), out);
    EXPECT_EQ(out, QString());
    ASSERT_TRUE(exec(QStringLiteral("UPDATE JshInfo SET iWarekiFlg = 1")));
    // The era setting was changed behind the back of the company record already held, so that
    // record has to be dropped before FormatDate can follow it.
    TCmpMgr::Release();
    p.FormatDate(QStringLiteral("20190501"), out);
    // 1 May 2019 is the first day of the Reiwa era, so it must already show as year 01 and not as
    // the last year of the era before.
    EXPECT_EQ(out, QStringLiteral("令和01年05月01日"));

    QStringList names;
    QList<StTaxTable> table;
    ASSERT_EQ(p.ReadTaxTable(&names, table, out), 1);
    // The size is asserted because the checks below read index 3 directly.
    ASSERT_EQ(table.size(), 5);
    EXPECT_EQ(names.first(), QStringLiteral("3%"));
    EXPECT_EQ(table.at(3).iTaxRateKaiseiShryDay, 21001231);
    EXPECT_EQ(table.at(3).mTaxRate, 0.1);
}

TEST_F(D040ProcTest, SettingsAndNumbering)
{
    TD040Proc &p = *proc;
    QString err;
    ASSERT_EQ(p.ReadKinouStt(err), 1) << err.toStdString();
    QString value;
    p.GetKinouStt(4032, value);
    EXPECT_EQ(value, QString());
    p.SetKinouStt(4032, QStringLiteral("2"));
    p.SetKinouStt(4035, QStringLiteral("3"));
    // 1234 is not among the known settings. It is ignored without an error, and the read in the
    // second object finds nothing under it.
    p.SetKinouStt(1234, QStringLiteral("x"));
    ASSERT_EQ(p.HozonKinouStt(1, err), 1);
    ASSERT_EQ(p.HozonKinouStt(0, err), 1);
    // A fresh object reads the values back, which shows that they reached the database and do not
    // merely sit in the first object's memory.
    other = makeProc();
    ASSERT_EQ(other->ReadKinouStt(err), 1);
    other->GetKinouStt(4032, value);
    EXPECT_EQ(value, QStringLiteral("2"));
    other->GetKinouStt(4035, value);
    EXPECT_EQ(value, QStringLiteral("3"));
    other->GetKinouStt(1234, value);
    EXPECT_EQ(value, QString());

    EXPECT_TRUE(p.CanGetNewCode());
    // Numbers typed by hand: no number is offered.
    p.SetKinouStt(1094, QStringLiteral("0"));
    ASSERT_EQ(p.HozonKinouStt(0, err), 1);
    EXPECT_FALSE(p.CanGetNewCode());
    // A new slip can still be started when no number is offered; its number stays empty for the
    // user to fill in.
    ASSERT_EQ(p.NewDnpy(err), 1);
    EXPECT_EQ(Head(p, 20001), QString());

    long count = 0;
    ASSERT_EQ(p.ReadShhnObj(QStringLiteral("A0010"), count, err), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(p.ReadShhnObj(QStringLiteral("NONE"), count, err), 0);
    EXPECT_EQ(err, QStringLiteral("0-0-Z000N_READ_EOF"));

    long user = 0;
    QString name;
    ASSERT_EQ(p.GetUserInfo(user, name, err), 1);
    EXPECT_EQ(user, 1);
    EXPECT_EQ(name, QStringLiteral("管理者"));
    EXPECT_EQ(p.GetSuuryoDecKetaSu(), 2);
    EXPECT_EQ(p.GetArariDecKetaSu(), 0);
    // No user has the number 77. The login stays in force to the end of the test, so the object
    // made below works without user data.
    login(77);
    EXPECT_EQ(p.GetUserInfo(user, name, err), 0);
    EXPECT_EQ(err, QStringLiteral("0000E_CANT_READ_USERINFO"));
    TD040Proc nobody;
    ASSERT_EQ(nobody.Init(), 1);
    // With no settings to read, both decimal counts fall back to 0, where user 1 got 2 for the
    // quantity.
    EXPECT_EQ(nobody.GetArariDecKetaSu(), 0);
    EXPECT_EQ(nobody.GetSuuryoDecKetaSu(), 0);
}

TEST_F(D040ProcTest, NumbersKeepTheItemsDecimals)
{
    TD040Proc &p = *proc;
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO UserKmk (iUserCd, iKmkCd, iDecKetaSu) VALUES (1, 1088, 4), (1, 1087, 3)")));
    EXPECT_EQ(p.GetItemDecKetaSu(1088), 4);
    // With four places the two prices differ. Compared at two places they would be equal, and the
    // typed change would be dropped as no change.
    EXPECT_FALSE(p.IsSameNumber(1088, QStringLiteral("100.1234"), QStringLiteral("100.12")));
    // Thousands separators and trailing zeros do not count, so retyping a price in another
    // notation is no change.
    EXPECT_TRUE(p.IsSameNumber(1088, QStringLiteral("1,000.5"), QStringLiteral("1000.5000")));
    // The sign of returns is the engine's, kept to the item's places: a
    // quantity typed above zero on a return line comes back below zero.
    ASSERT_EQ(
        typeSlip(*proc, "000003", { { { 20014, "2" }, { 1013, "B0001" }, { 1087, "1.255" } } }), QString());
    EXPECT_EQ(Line(p, 0, 1087), QStringLiteral("-1.255"));
    // The engine keeps a typed price to its fourth place.
    ASSERT_EQ(typeSlip(*proc, "000003",
                  { { { 20014, "1" }, { 1013, "B0001" }, { 1087, "3" }, { 1088, "33.3333" } } }),
        QString());
    EXPECT_EQ(Line(p, 0, 1088), QStringLiteral("33.3333"));
    // 3 x 33.3333 is 99.9999, and the company's sales rounding, code 1, cuts it to 99. A price
    // shortened to two places would give the same amount, so the price is checked on its own
    // above.
    EXPECT_EQ(Line(p, 0, 2026), QStringLiteral("99"));
}

TEST_F(D040ProcTest, EanSettingFileInTheUserFolder)
{
    // TNameMgr is shared by the whole program. It is released first so that the folder is set on a
    // fresh instance, and again at the end so that no later test finds this test's temporary
    // folder in it.
    TNameMgr::Release();
    ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
    proc->WriteEanSetting(33, 1);
    QFile f(m_dir.filePath(QStringLiteral("EanSetting.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is compared byte by byte, so the section name, the order of the keys and the CR LF
    // line ends are all part of the format.
    EXPECT_EQ(f.readAll(), QByteArray("[EANMODSETTING]\r\nMODWIDTH=33\r\nMODADJ=1\r\n"));
    TNameMgr::Release();
    EXPECT_EQ(proc->ReadVisitorFlag(), 0);
}
