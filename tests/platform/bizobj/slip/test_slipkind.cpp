// The slip kinds' item tables: every item code the engine's rules look for is
// in a kind's tables or declared absent; anything else refuses every call.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipSettings.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TSlipEngine.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomNyknDnpy.h"
#include "platform/bizobj/TqcomShharDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/bizobj/TqcomZaikoFrkDnpy.h"
#include "platform/msg/TMsgCatalogue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The engine's answer to "drop the document": no database needed.
QString firstCall(const slip::Kind &kind, long *retVal)
{
    TSlipEngine engine(kind);
    QStringList buf;
    QString error;
    *retVal = 0;
    engine.DoProc(6, 50, 0, 0, buf, error, *retVal);
    return error;
}

TEST(SlipKindTables, EveryKindNamesOrDeclaresEveryItemTheRulesUse)
{
    const slip::Kind *kinds[] = { &TqcomUrgDnpy::kind(), &TQcomMtsmr::kind(), &TqcomJchDnpy::kind(),
        &TqcomHtchDnpy::kind(), &TqcomShirDnpy::kind(), &TqcomNyknDnpy::kind() };
    for (const slip::Kind *k : kinds) {
        SCOPED_TRACE(k->name);
        long ret = -2;
        EXPECT_EQ(firstCall(*k, &ret), QString());
        EXPECT_EQ(ret, 0);
    }
}

// A sales kind with one code mistyped: the engine refuses loudly and names
// the code instead of computing without tax or rounding.
TEST(SlipKindTables, AMistypedCodeRefusesEveryCall)
{
    const slip::Kind &sales = TqcomUrgDnpy::kind();
    struct Case {
        const char *what;
        bool head; // the mistake is in the header table (else in the lines)
        int code; // the code the rules look for
        int typo; // what the table holds instead
        bool declared; // the code is declared absent: no error then
        const char *named;
    };
    const Case cases[] = {
        { "tax rounding", true, 1053, 1035, false, "head 1053" },
        { "tax class of the slip", true, 1012, 1021, false, "head 1012" },
        { "quantity", false, 1087, 1078, false, "line 1087" },
        { "tax amount of a line", false, 2025, 2052, false, "line 2025" },
        { "tax rounding declared absent", true, 1053, 1035, true, nullptr },
        { "warehouse declared absent", false, 1032, 1023, true, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> head(sales.headCodes, sales.headCodes + sales.headCount);
        std::vector<int> line(sales.lineCodes, sales.lineCodes + sales.lineItems);
        std::vector<int> &table = c.head ? head : line;
        bool replaced = false;
        for (int &code : table) {
            if (code == c.code) {
                code = c.typo;
                replaced = true;
            }
        }
        ASSERT_TRUE(replaced);
        const int absent[] = { c.code };
        slip::Kind k = sales;
        k.headCodes = head.data();
        k.lineCodes = line.data();
        if (c.declared) {
            (c.head ? k.absentHead : k.absentLine) = absent;
            (c.head ? k.absentHeadCount : k.absentLineCount) = 1;
        }
        long ret = 0;
        const QString error = firstCall(k, &ret);
        if (c.declared) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(ret, 0);
            continue;
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("[INTERNAL]"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << error.toStdString();
        EXPECT_EQ(ret, -1);
    }
}

// An item of the kind's own codes that is not in its tables is a mistake too.
TEST(SlipKindTables, AnOwnItemOutsideTheTablesRefusesEveryCall)
{
    slip::Kind k = TqcomUrgDnpy::kind();
    k.items.date = 29002; // 20002 mistyped
    long ret = 0;
    const QString error = firstCall(k, &ret);
    EXPECT_TRUE(error.startsWith(QStringLiteral("[INTERNAL]"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("head 29002"))) << error.toStdString();
    EXPECT_EQ(ret, -1);
}

} // namespace

// The function-settings blocks of the three slip functions, slot by slot as
// the functions define them (-1: the function has no such setting).
TEST(SlipKindTables, SettingsBlocksOfSalesEstimatesAndDeposits)
{
    struct Block {
        const char *name;
        const slip::SettingsBlock *block;
        int number;
        int sortSetting;
        int lastDateSlot;
        int slots[18]; // settings 1094, 1095, then 4025 to 4040
    };
    // clang-format off
    const Block blocks[] = {
        {"sales", &slip::kSalesSettings, 8, 4032, 5,
            {2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -1, -1, -1, -1, -1}},
        // 4030 and 4031 crossed, no slot for 4036, 4037 in slot 18.
        {"estimate", &slip::kEstimateSettings, 5, 4032, 5,
            {2, 3, 6, 7, 8, 9, 10, 12, 11, 13, 14, 15, 16, -1, 18, -1, -1, -1}},
        // 4030 orders the slips; 4032 and 4035 on are not the window's.
        {"deposit", &slip::kDepositSettings, 10, 4030, 5,
            {2, 3, 6, 7, 8, 9, 10, 11, 12, -1, 14, 15, -1, -1, -1, -1, -1, -1}},
    };
    // clang-format on
    for (const Block &b : blocks) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.block->number, b.number);
        EXPECT_EQ(b.block->sortSetting, b.sortSetting);
        EXPECT_EQ(b.block->lastDateSlot, b.lastDateSlot);
        for (int i = 0; i < 18; ++i) {
            const int code = i < 2 ? 1094 + i : 4025 + i - 2;
            SCOPED_TRACE(code);
            EXPECT_EQ(b.block->slotOf(code), b.slots[i]);
            if (b.slots[i] >= 0) {
                EXPECT_EQ(b.block->codeAt(b.slots[i]), code);
            }
        }
        // The keys and the last date are no setting; no slot beyond the block.
        for (int slot : { 0, 1, b.lastDateSlot, slip::SettingsBlock::kSlots })
            EXPECT_EQ(b.block->codeAt(slot), -1) << slot;
    }
    // The slip kinds find theirs; the settings number is the one of their numbering.
    EXPECT_EQ(TqcomUrgDnpy::kind().settings, &slip::kSalesSettings);
    EXPECT_EQ(TQcomMtsmr::kind().settings, &slip::kEstimateSettings);
    EXPECT_EQ(TqcomNyknDnpy::kind().settings, &slip::kDepositSettings);
    for (const slip::Kind *k : { &TqcomUrgDnpy::kind(), &TQcomMtsmr::kind(), &TqcomNyknDnpy::kind() })
        EXPECT_EQ(k->settings->number, k->settingsNo) << k->name;
}

// The empty-line items a kind names are items of its lines.
TEST(SlipKindTables, EmptyLineItemsAreLineItems)
{
    for (const slip::Kind *k : { &TqcomUrgDnpy::kind(), &TQcomMtsmr::kind(), &TqcomNyknDnpy::kind() }) {
        SCOPED_TRACE(k->name);
        const slip::EmptyLine &e = k->emptyLine;
        if (e.taxItem != 0) {
            EXPECT_GE(k->linePositionOf(e.taxItem), 0);
        }
        for (int i = 0; i < e.ignoredCount; ++i)
            EXPECT_GE(k->linePositionOf(e.ignored[i]), 0) << e.ignored[i];
        for (int i = 0; i < e.zeroCount; ++i)
            EXPECT_GE(k->linePositionOf(e.zero[i]), 0) << e.zero[i];
    }
}

// A refused slip is reported by its kind's message codes: the checks every
// kind runs have a text in the catalogue, and so have the product checks of
// the kinds with product lines.
TEST(SlipKindTables, EveryKindHasTheTextsOfItsChecks)
{
    TMsgCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load(QStringLiteral(":/messages.tsv")));
    const char *const common[] = { "E_CHAR_INVALID", "E_DATE_INVALID", "E_DNPYNO_DUPLICATE",
        "E_DNPYNO_REQUIRED", "E_KUBUN_INVALID", "E_LENGTH_OVER", "E_MEISAI_NONE", "E_NUMBER_INVALID",
        "E_OVERFLOW", "E_ROWRANGE", "E_TKSK_NOTFOUND", "E_TKSK_REQUIRED", "E_TNTSH_NOTFOUND", "W_DATE_FUTURE" };
    const char *const products[] = { "E_SHHN_NOTFOUND", "E_SHHN_REQUIRED", "E_TAXRATE_INVALID" };
    const slip::Kind *kinds[] = { &TqcomUrgDnpy::kind(), &TQcomMtsmr::kind(), &TqcomJchDnpy::kind(),
        &TqcomHtchDnpy::kind(), &TqcomShirDnpy::kind(), &TqcomNyknDnpy::kind(), &TqcomShharDnpy::kind(),
        &TqcomZaikoFrkDnpy::kind() };
    for (const slip::Kind *k : kinds) {
        SCOPED_TRACE(k->name);
        const QString scope = QLatin1StringView(k->msgScope);
        for (const char *name : common)
            EXPECT_NE(catalogue.Find(scope + QLatin1StringView(name)), nullptr) << name;
        bool productLines = false;
        for (int i = 0; i < k->roleCount; ++i)
            productLines = productLines || k->roles[i].role == slip::LineRole::Product;
        if (!productLines)
            continue;
        for (const char *name : products)
            EXPECT_NE(catalogue.Find(scope + QLatin1StringView(name)), nullptr) << name;
    }
}
