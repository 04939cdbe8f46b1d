// The slip kinds' item tables: every item code the engine's rules look for is
// in a kind's tables or declared absent; anything else refuses every call.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TQcomMtsmr.h"
#include "platform/bizobj/TSlipEngine.h"
#include "platform/bizobj/TqcomHtchDnpy.h"
#include "platform/bizobj/TqcomJchDnpy.h"
#include "platform/bizobj/TqcomShirDnpy.h"
#include "platform/bizobj/TqcomUrgDnpy.h"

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
        &TqcomHtchDnpy::kind(), &TqcomShirDnpy::kind() };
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
