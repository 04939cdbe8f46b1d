// Reading screen definitions: the test screen, and refusals of broken ones.

#include "platform/screen/ScreenDef.h"

#include "ScreenTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

// List sizes are checked with ASSERT and plain values with EXPECT: at() on a QList needs a valid
// index, so a short list has to end the test before the lines that index into it.
TEST(ScreenDef, ReadsTheTestScreen)
{
    TScreenDef def;
    QString error;
    ASSERT_TRUE(LoadScreenDef(TestFile("testscreen.json"), def, error)) << error.toStdString();
    EXPECT_EQ(def.code, "TEST");
    ASSERT_EQ(def.layouts.size(), 2);
    EXPECT_TRUE(def.hasTitleBar);
    EXPECT_EQ(def.titleText, "テスト画面");
    ASSERT_TRUE(def.hasFunctionBar);
    ASSERT_EQ(def.functionKeys.size(), 24);
    // Function key positions count from 0, so at(1) is the second caption and at(13) the
    // fourteenth. The bar has 24 entries, the same number the refusal cases give as the upper
    // limit.
    EXPECT_EQ(def.functionKeys.at(1), "登録");
    EXPECT_EQ(def.functionKeys.at(13), "コード変更");

    const TScreenLayoutDef &l = def.layouts.at(0);
    EXPECT_EQ(l.name, "標準");
    ASSERT_EQ(l.grids.size(), 3);
    const TScreenGridDef &g = l.grids.at(0);
    EXPECT_EQ(g.rows, 99);
    // offered may not exceed rows: 3 of 99 reads here, while 3 of 2 is refused in the
    // OfferedAboveRows case.
    EXPECT_EQ(g.offered, 3);
    EXPECT_EQ(g.anchor, "fill");
    EXPECT_EQ(g.columns.at(7).style, 0x80000u);
    // codeAt takes a position counted from 0 and gives the code stored there, so the second entry
    // of this column's list has code 2.
    EXPECT_EQ(g.columns.at(1).list.codeAt(1), 2);
    EXPECT_EQ(g.columns.at(5).numStyle, 0x31u);

    // Style words as text, currency ranges, list codes and pages.
    for (const TScreenCtrlDef &c : l.controls) {
        // A control is picked out by item together with index, because several controls can share
        // one item code. Two controls agreeing in area, kind, item and index are refused, as
        // SameAddressTwice shows.
        if (c.item == 20005 && c.index == 1) {
            EXPECT_EQ(c.style, 0x21u);
            // The limits are compared as 64-bit integers, hence the LL suffix, and the range is
            // symmetric around zero.
            EXPECT_EQ(c.minValue, -999990000LL);
            EXPECT_EQ(c.maxValue, 999990000LL);
        }
        if (c.item == 1012 && c.index == 1) {
            EXPECT_EQ(c.list.codeAt(2), 9);
            // indexOf is the reverse of codeAt: code 2 is found at position 1, position 2 holds
            // code 9, and code 5 is not in the list, which gives -1 and not an error.
            EXPECT_EQ(c.list.indexOf(2), 1);
            EXPECT_EQ(c.list.indexOf(5), -1);
        }
        if (c.item == 20061) {
            // A page reference is a pair, the item code of the tab control and a page number. In
            // the PageWithoutTab case the pair [99,0] is refused because no control with item 99
            // exists in that layout.
            EXPECT_EQ(c.tabItem, 99012);
            EXPECT_EQ(c.tabPage, 1);
        }
    }
}

TEST(ScreenDef, ListWithoutCodesCountsPositions)
{
    // With captions but no codes, each position serves as its own code: position 1 gives 1 and
    // code 0 is found at position 0. Position 2 is past the two captions and gives -1.
    TScreenList l;
    l.captions = QStringList { "a", "b" };
    EXPECT_EQ(l.codeAt(1), 1);
    EXPECT_EQ(l.codeAt(2), -1);
    EXPECT_EQ(l.indexOf(0), 0);
}

// One refusal: name becomes the test's suffix through the generator below, so it must be unique
// and made of characters googletest accepts in test names.
struct BrokenCase {
    const char *name;
    const char *json;
    // Matched as a substring, so the rest of the message can change without breaking the case.
    const char *reason; // part of the error text
};

// Empty on purpose of type only: TEST_P needs a fixture class that carries the parameter type.
class ScreenDefRefusal : public ::testing::TestWithParam<BrokenCase>
{
};

// Runs once for each BrokenCase in the list below. A new refusal rule needs only a new entry
// there, with JSON that breaks that one rule, since another fault met first would give a different
// reason.
TEST_P(ScreenDefRefusal, IsRefusedWithAReason)
{
    TScreenDef def;
    // A marker value set before parsing: if the parser wrote into def before it had checked
    // everything, this text would be lost.
    def.code = "KEPT";
    QString error;
    EXPECT_FALSE(ParseScreenDef(QByteArray(GetParam().json), def, error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reason))) << error.toStdString();
    EXPECT_EQ(def.code, "KEPT"); // nothing of a refused definition is kept
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ScreenDefRefusal, ::testing::Values(
    BrokenCase{"NotJson", "{ \"screen\": ", "offset"},
    BrokenCase{"NoLayouts", R"({"screen":"X","layouts":[]})", "no layouts"},
    BrokenCase{"UnknownClass", R"({"layouts":[{"controls":[{"class":"TMemo","item":1}]}]})", "unknown control class"},
    BrokenCase{"SameAddressTwice", R"({"layouts":[{"controls":[
        {"class":"TLEdit","area":0,"kind":1,"item":5,"index":1},
        {"class":"TNumEdit","area":0,"kind":1,"item":5,"index":1}]}]})", "appears twice"},
    BrokenCase{"ColumnWithoutItem", R"({"layouts":[{"grids":[{"columns":[{"title":"x"}]}]}]})", "needs an item code"},
    BrokenCase{"UnknownEditor", R"({"layouts":[{"grids":[{"columns":[{"item":1,"editor":"TMemo"}]}]}]})", "unknown cell editor"},
    BrokenCase{"ColumnInTwoGrids", R"({"layouts":[{"grids":[{"columns":[{"item":1}]},{"columns":[{"item":1}]}]}]})", "two grids"},
    BrokenCase{"PageWithoutTab", R"({"layouts":[{"controls":[{"class":"TLEdit","item":7,"page":[99,0]}]}]})", "tab control 99 is missing"},
    BrokenCase{"CodesDoNotMatch", R"({"layouts":[{"controls":[{"class":"TZelComboBox","item":7,"list":["a","b"],"codes":[1]}]}]})", "one code per list entry"},
    BrokenCase{"MinAboveMax", R"({"layouts":[{"controls":[{"class":"TNumEdit","item":7,"min":5,"max":1}]}]})", "above"},
    BrokenCase{"DecimalsOutOfRange", R"({"layouts":[{"controls":[{"class":"TNumEdit","item":7,"decimals":5}]}]})", "decimals"},
    BrokenCase{"TooManyFunctionKeys", R"({"functionBar":["1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17","18","19","20","21","22","23","24","25"],"layouts":[{}]})", "at most 24"},
    BrokenCase{"OfferedAboveRows", R"({"layouts":[{"grids":[{"rows":2,"offered":3,"columns":[{"item":1}]}]}]})", "offered"},
    BrokenCase{"TabWithoutPages", R"({"layouts":[{"controls":[{"class":"TTabCtrlEx","item":9}]}]})", "page captions"},
    // Values whose pixel size, row count or integer conversion would overflow.
    BrokenCase{"HugeInteger", R"({"layouts":[{"controls":[{"class":"TLEdit","item":1e300}]}]})", "not an integer"},
    BrokenCase{"HugeSize", R"({"layouts":[{"controls":[{"class":"TLEdit","item":1,"size":[100000000,1]}]}]})", "size"},
    BrokenCase{"NegativePosition", R"({"layouts":[{"controls":[{"class":"TLEdit","item":1,"pos":[-5,0]}]}]})", "pos"},
    BrokenCase{"HugeRowCount", R"({"layouts":[{"grids":[{"rows":2000000000,"columns":[{"item":1}]}]}]})", "rows"},
    BrokenCase{"HugeColumnWidth", R"({"layouts":[{"grids":[{"columns":[{"item":1,"width":100000000}]}]}]})", "width"},
    BrokenCase{"NegativeBytes", R"({"layouts":[{"controls":[{"class":"TLEdit","item":1,"bytes":-5}]}]})", "bytes"},
    BrokenCase{"MaxBeyondCurrency", R"({"layouts":[{"controls":[{"class":"TNumEdit","item":7,"max":1e20}]}]})", "out of range"},
    BrokenCase{"StyleBeyond32Bits", R"({"layouts":[{"controls":[{"class":"TLEdit","item":1,"style":1e20}]}]})", "style word"},
    BrokenCase{"HugeListCode", R"({"layouts":[{"controls":[{"class":"TZelComboBox","item":7,"list":["a"],"codes":[1e300]}]}]})", "list code"}
), [](const ::testing::TestParamInfo<BrokenCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(ScreenDef, MissingFileNamesThePath)
{
    TScreenDef def;
    QString error;
    // The error has to name the file, because the caller gets nothing else that tells which
    // definition could not be opened.
    EXPECT_FALSE(LoadScreenDef(TestFile("nosuch.json"), def, error));
    EXPECT_TRUE(error.contains("nosuch.json"));
}

TEST(ScreenDef, EveryEmbeddedScreenReads)
{
    // Called before the resource paths are used, so the application object is set up first.
    TestApp();
    // entryList gives an empty list for a folder that does not exist, and the loop would then pass
    // without reading anything. This check tells a folder without screens from resources that were
    // not linked in.
    ASSERT_TRUE(QDir(":/screens").exists("README.md")); // the resources are there
    const QStringList files = QDir(":/screens").entryList({ "*.json" }, QDir::Files);
    for (const QString &f : files) {
        // Adds the file name to a failure message from inside the loop, where the line number
        // alone would not tell which screen failed.
        SCOPED_TRACE(f.toStdString());
        TScreenDef def;
        QString error;
        EXPECT_TRUE(LoadScreenDef(":/screens/" + f, def, error)) << error.toStdString();
        // The file name is the screen code plus .json, with the same upper and lower case. A
        // screen renamed in only one of the two places fails here.
        EXPECT_EQ(def.code + ".json", f);
    }
}
