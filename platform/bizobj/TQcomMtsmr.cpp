/*
 * Describes the estimate to the slip engine as data: which item code sits at which buffer
 * position, which table column stores it, and which roles, counters and absent items apply.
 * makeKind gathers these tables into a slip::Kind, once for the ordinary and once for the consumer
 * edition, and the constructor hands the chosen one to TSlipObject. The tables are tied together
 * by position, so moving an item means changing the code table and the column table alike. The
 * Kind holds plain pointers into these file-level arrays, which therefore must live as long as the
 * program.
 */
#include "platform/bizobj/TQcomMtsmr.h"

#include "platform/bizobj/SlipSettings.h"
#include "platform/bizobj/TSlipReader.h"

#include <array>
#include <initializer_list>

using slip::ColType;
using slip::Column;
using slip::LineRole;
namespace refs = slip::refs;

// clang-format off
const int TQcomMtsmr::kHeadKmkTbl[kHeadCount] = {
    -1, 18001, 18002, 18003, 18004, 18005, 18006, 18007, 18008, 18069, 18010, 1041, 1042, 1012,
    18011, 18012, 18013, 18014, 18015, 1009, 1062, 18016, 1048, 1049, 18017, 2032,
    18052, 18053, 18054, 18055,
    18024, 18025, 18026, 18027, 18028, 18029, 18030, 18031, 18032, 18033,
    18034, 18035, 18036, 18037, 18038, 18039, 18040, 18041, 18042, 18043,
    2016, 18063, 2017, 2018, 2019, 2020, 2021, 2022, 2036, 2028, 1007, 1008,
};

// The index is the item's position within a line, matching pos in kLineColumns: index 2 holds
// 1013, and position 2 is iShhnEDPNo. Some codes also occur in the header table; 1012 is position
// 13 there and 17 here, which is why the engine looks up header and line codes separately.
const int TQcomMtsmr::kMeisaiKmkTbl[kLineItems] = {
    18060, 18022, 1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093, 1028, 1086, 1087, 1021, 1088,
    10024, 1012, 1129, 2003, 18023, 2023, 2024, 2025, 2026, 2031,
    18056, 18057, 18058, 18059, 18044, 18045, 18046, 18047, 18048, 18049, 18050, 18051,
};
// clang-format on

namespace
{

// clang-format off
const Column kHeadColumns[] = {
    {0, "iMtsmrEDPNo", ColType::Key, 0, nullptr},
    {1, "cMtsmrNo", ColType::Text, 13, nullptr},
    {2, "iMtsmrDay", ColType::NullDate, 0, nullptr},
    {3, "cMtsmrKnm", ColType::Text, 44, nullptr},
    {4, "iJoutai", ColType::Int, 0, nullptr},
    {5, "iMtsmrKb", ColType::Int, 0, nullptr},
    {6, "iJoutaiKktDay", ColType::Date, 0, nullptr},
    {7, "cShhriJkn", ColType::Text, 30, nullptr},
    {8, "iNouki", ColType::Date, 0, nullptr},
    {9, "cMtsmrBikou", ColType::Text, 40, nullptr},
    {10, "iMtsmrKgn", ColType::Date, 0, nullptr},
    {11, "iTkskEDPNo", ColType::Master, 0, &refs::kCustomer},
    {12, "cTkskNm", ColType::Text, 60, nullptr},
    {13, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {14, "iMtsmrHzk1", ColType::Date, 0, nullptr},
    {15, "iMtsmrHzk2", ColType::Date, 0, nullptr},
    {16, "iMtsmrHzk3", ColType::Date, 0, nullptr},
    {17, "iMtsmrHzk4", ColType::Date, 0, nullptr},
    {18, "iMtsmrHzk5", ColType::Date, 0, nullptr},
    {19, "iJshTntshEDPNo", ColType::Master, 0, &refs::kStaff},
    {20, "iHssskEDPNo", ColType::Master, 0, &refs::kShipTo},
    {21, "cHssskNm", ColType::Text, 60, nullptr},
    {22, "iFsn1", ColType::Int, 0, nullptr},
    {23, "iFsn2", ColType::Int, 0, nullptr},
    {24, "cTky", ColType::Text, 96, nullptr},
    {25, "iMstKbnEDPNo", ColType::Master, 0, &refs::kSlipClass},
    {26, "cMtsmrFChr1", ColType::Text, 40, nullptr},
    {27, "cMtsmrFChr2", ColType::Text, 40, nullptr},
    {28, "cMtsmrFChr3", ColType::Text, 40, nullptr},
    {29, "cMtsmrFChr4", ColType::Text, 40, nullptr},
    {30, "cMtsmrTsk01", ColType::Text, 40, nullptr},
    {31, "cMtsmrTsk02", ColType::Text, 40, nullptr},
    {32, "cMtsmrTsk03", ColType::Text, 40, nullptr},
    {33, "cMtsmrTsk04", ColType::Text, 40, nullptr},
    {34, "cMtsmrTsk05", ColType::Text, 40, nullptr},
    {35, "cMtsmrTsk06", ColType::Text, 40, nullptr},
    {36, "cMtsmrTsk07", ColType::Text, 40, nullptr},
    {37, "cMtsmrTsk08", ColType::Text, 40, nullptr},
    {38, "cMtsmrTsk09", ColType::Text, 40, nullptr},
    {39, "cMtsmrTsk10", ColType::Text, 40, nullptr},
    {40, "cMtsmrTsk11", ColType::Text, 40, nullptr},
    {41, "cMtsmrTsk12", ColType::Text, 40, nullptr},
    {42, "cMtsmrTsk13", ColType::Text, 40, nullptr},
    {43, "cMtsmrTsk14", ColType::Text, 40, nullptr},
    {44, "cMtsmrTsk15", ColType::Text, 40, nullptr},
    {45, "cMtsmrTsk16", ColType::Text, 40, nullptr},
    {46, "cMtsmrTsk17", ColType::Text, 40, nullptr},
    {47, "cMtsmrTsk18", ColType::Text, 40, nullptr},
    {48, "cMtsmrTsk19", ColType::Text, 40, nullptr},
    {49, "cMtsmrTsk20", ColType::Text, 40, nullptr},
    {50, "mZnkTaxTtl", ColType::Money, 0, nullptr},
    {51, "mMtsmrNMny1", ColType::Money, 0, nullptr},
    {52, "mZkmTaxTtl", ColType::Money, 0, nullptr},
    {53, "mChsTaxTtl", ColType::Money, 0, nullptr},
    {54, "mZnkTtl", ColType::Money, 0, nullptr},
    {55, "mZkmTtl", ColType::Money, 0, nullptr},
    {56, "mZeigaiTtl", ColType::Money, 0, nullptr},
    {57, "mTtlKngk", ColType::Money, 0, nullptr},
    {58, "iMsGyouSu", ColType::Int, 0, nullptr},
    {59, "mArariKngk", ColType::Money, 0, nullptr},
    {60, "iLstUpdU", ColType::Int, 0, nullptr},
    {61, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};

// Position -1 marks a column that has no slot in the item buffer: the estimate's key, which the
// header already holds at position 0. The array therefore has 39 entries for 38 line items, and
// its length must not be used as the number of items.
const Column kLineColumns[] = {
    {-1, "iMtsmrEDPNo", ColType::Key, 0, nullptr},
    {0, "iMtsmrMsNo", ColType::LineNo, 0, nullptr},
    {1, "iMtsmrMsKb", ColType::Int, 0, nullptr},
    {2, "iShhnEDPNo", ColType::Master, 0, &refs::kProduct},
    {3, "cShhnNm", ColType::Text, 40, nullptr},
    {4, "cKikk", ColType::Text, 20, nullptr},
    {5, "cColor", ColType::Text, 20, nullptr},
    {6, "cSize", ColType::Text, 20, nullptr},
    {7, "iKsnshkCd", ColType::Int, 0, nullptr},
    {8, "mKsnshkAtai1", ColType::Money, 0, nullptr},
    {9, "mKsnshkAtai2", ColType::Money, 0, nullptr},
    {10, "mKsnshkAtai3", ColType::Money, 0, nullptr},
    {11, "iHnbIriSu", ColType::Int, 0, nullptr},
    {12, "iHakoSu", ColType::Int, 0, nullptr},
    {13, "mSry", ColType::Money, 0, nullptr},
    {14, "cTni", ColType::Text, 4, nullptr},
    {15, "mTnk", ColType::Money, 0, nullptr},
    {16, "mGnkTnk", ColType::Money, 0, nullptr},
    {17, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {18, "iTaxKb", ColType::Int, 0, nullptr},
    {19, "iKaniTaxJgyKb", ColType::Int, 0, nullptr},
    {20, "cBikou", ColType::Text, 30, nullptr},
    {21, "mZnkTaxYn", ColType::Money, 0, nullptr},
    {22, "mZkmTaxYn", ColType::Money, 0, nullptr},
    {23, "mChsTaxYn", ColType::Money, 0, nullptr},
    {24, "mKngk", ColType::Money, 0, nullptr},
    {25, "mArariKngk", ColType::Money, 0, nullptr},
    {26, "cMtsmrMsFChr1", ColType::Text, 40, nullptr},
    {27, "cMtsmrMsFChr2", ColType::Text, 40, nullptr},
    {28, "cMtsmrMsFChr3", ColType::Text, 40, nullptr},
    {29, "cMtsmrMsFChr4", ColType::Text, 40, nullptr},
    {30, "cMtsmrMsTsk01", ColType::Text, 40, nullptr},
    {31, "cMtsmrMsTsk02", ColType::Text, 40, nullptr},
    {32, "cMtsmrMsTsk03", ColType::Text, 40, nullptr},
    {33, "cMtsmrMsTsk04", ColType::Text, 40, nullptr},
    {34, "cMtsmrMsTsk05", ColType::Text, 40, nullptr},
    {35, "cMtsmrMsTsk06", ColType::Text, 40, nullptr},
    {36, "cMtsmrMsTsk07", ColType::Text, 40, nullptr},
    {37, "cMtsmrMsTsk08", ColType::Text, 40, nullptr},
};

// Work codes of the estimate line kinds (KoteiKbn 18022); 9 to 12 are
// headings, page breaks and subtotals, lines of text for the rules.
const slip::RoleOfWork kRoles[] = {
    {1, LineRole::Product},
    {2, LineRole::Discount},
    {3, LineRole::TotalDiscount},
    {4, LineRole::Advance},
    {5, LineRole::Other},
    {6, LineRole::Other},
    {7, LineRole::Comment},
    {8, LineRole::TaxLine},
    {9, LineRole::Comment},
    {10, LineRole::Comment},
    {11, LineRole::Comment},
    {12, LineRole::Comment},
};
// clang-format on

// Items of the engine's rules this kind has not.
const int kAbsentHead[] = { 1053, 1063, 1187, 1188, 2005, 2008, 2009, 2010, 2037 };
// The engine's constructor looks up 1032 and 19001 for whatever kind it gets. Declaring them here
// turns a failed lookup into a plain position -1; undeclared, they would be taken for a mistake in
// the tables and every DoProc call would be refused. An item that is later added to the line table
// should leave this list.
const int kAbsentLine[] = { 1032, 19001 };

// An empty estimate line: the product's class and the tax class are not
// looked at; the taxes, the amount and the gross profit may be 0.
const int kMtsmrEmptyIgnored[] = { 1012, 2003 };
// In kMeisaiKmkTbl these codes are positions 21, 22, 24 and 25, the columns mZnkTaxYn, mZkmTaxYn,
// mKngk and mArariKngk.
const int kMtsmrEmptyZero[] = { 2023, 2024, 2026, 2031 };

// The consumer edition's estimate: the customer item names a consumer
// (Kkyak, in iMtsmrNInt2), the staff item a class of item 18024 (in
// iMtsmrNKb1) and the product item is a free text (cMtsmrMsNChr1): a
// product's code takes the product's data, any other text stays as typed.
// The customer, staff and product numbers of the ordinary edition stay 0.
template <size_t N>
std::array<Column, N> consumerColumns(const Column (&base)[N], std::initializer_list<Column> swaps)
{
    // The result has the same length and order as the base table, so the counts taken from the
    // base arrays in makeKind hold for both editions.
    std::array<Column, N> out {};
    for (size_t i = 0; i < N; ++i) {
        out[i] = base[i];
        for (const Column &c : swaps) {
            // Matching goes by position, not by column name. A swap whose position is not in the
            // base table has no effect and gives no error, and of two swaps for one position the
            // later one wins.
            if (c.pos == base[i].pos)
                out[i] = c;
        }
    }
    return out;
}

// Positions 11 and 19 keep their item codes 1041 and 1009; what changes is the column that stores
// them and the master they refer to. Callers can thus address the same items in both editions.
const auto kConsumerHead = consumerColumns(kHeadColumns,
    { { 11, "iMtsmrNInt2", ColType::Master, 0, &refs::kConsumer },
        { 19, "iMtsmrNKb1", ColType::Master, 0, &refs::kStaffClass } });
// The column has no master reference any more. The engine recognises free-text products by just
// that: a product position that has a column but no master.
const auto kConsumerLines
    = consumerColumns(kLineColumns, { { 2, "cMtsmrMsNChr1", ColType::Text, 40, nullptr } });

// The two editions differ in their column tables and in nothing else, so they share the key
// counter, the number settings and the message scope. A code of 0 under items says that the
// estimate has no such item; the engine turns it into position -1 without complaint, and reading
// that position gives an empty text or 0. A positive code must be in the code table or in the
// absent list.
slip::Kind makeKind(bool consumer)
{
    // The designated initializers must stay in the order in which slip::Kind declares its members,
    // or the code does not compile.
    return {
        .name = "Mtsmr",
        .msgScope = "Z301",
        .headTable = "Mtsmr",
        .lineTable = "MtsmrMs",
        .keyColumn = "iMtsmrEDPNo",
        .lineNoColumn = "iMtsmrMsNo",
        .headCount = TQcomMtsmr::kHeadCount,
        .lineItems = TQcomMtsmr::kLineItems,
        .maxLines = TQcomMtsmr::kMaxLines,
        .headCodes = TQcomMtsmr::kHeadKmkTbl,
        .lineCodes = TQcomMtsmr::kMeisaiKmkTbl,
        .headColumns = consumer ? kConsumerHead.data() : kHeadColumns,
        .headColumnCount = int(std::size(kHeadColumns)),
        .lineColumns = consumer ? kConsumerLines.data() : kLineColumns,
        .lineColumnCount = int(std::size(kLineColumns)),
        .items = {
            .number = 18001,
            .date = 18002,
            .trKind = 0,
            .sellKind = 0,
            .taxTiming = 0,
            .akaden = 0,
            .redSourceNo = 0,
            .customer = 1041,
            .customerName = 1042,
            .honorific = 0,
            .invoiceIssued = 0,
            .collectDay = 0,
            .lineNo = 18060,
        },
        .edpCounter = 103,
        .settingsNo = 5,
        .lineKindItem = 18022,
        .roles = kRoles,
        .roleCount = int(std::size(kRoles)),
        .absentHead = kAbsentHead,
        .absentHeadCount = int(std::size(kAbsentHead)),
        .absentLine = kAbsentLine,
        .absentLineCount = int(std::size(kAbsentLine)),
        .settings = &slip::kEstimateSettings,
        .emptyLine = {
            .taxItem = 1129,
            .ignored = kMtsmrEmptyIgnored,
            .ignoredCount = int(std::size(kMtsmrEmptyIgnored)),
            .zero = kMtsmrEmptyZero,
            .zeroCount = int(std::size(kMtsmrEmptyZero)),
        },
    };
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference can be held
// without owning it. The initialization of a local static is thread-safe.
const slip::Kind &TQcomMtsmr::kind()
{
    static const slip::Kind k = makeKind(false);
    return k;
}

// A separate object from kind(): both editions can be in use side by side in one process.
const slip::Kind &TQcomMtsmr::consumerKind()
{
    static const slip::Kind k = makeKind(true);
    return k;
}

// The edition is fixed here for the object's lifetime; for the other edition a new object is
// needed.
TQcomMtsmr::TQcomMtsmr(bool consumer)
    : TSlipObject(consumer ? consumerKind() : kind())
{
}
