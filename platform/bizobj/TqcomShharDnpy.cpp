/*
 * Describes the payment slip to the slip engine as data: which item code and which database column
 * belong to each buffer position, which payment kinds exist and which items are absent. makeKind()
 * gathers the tables into one slip::Kind, kind() builds that object on first use, and the
 * constructor passes it to TSlipObject. Code tables and column tables refer to the same buffer
 * positions, so moving an item means changing both.
 */
#include "platform/bizobj/TqcomShharDnpy.h"

#include "platform/bizobj/TSlipReader.h"

using slip::ColType;
using slip::Column;
using slip::LineRole;
namespace refs = slip::refs;

// clang-format off
const int TqcomShharDnpy::kHeadKmkTbl[kHeadCount] = {
    -1, 25001, 25002, 24004, 1009, -1, -1, -1, 24005, 1048,
    1049, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, 2022, 2036, 1007, 1008,
};

// The index is the position in the line: 2026 at index 5 belongs to mKngk at position 5 of
// kLineColumns. Index 4 is -1 although cBikou is stored there, so -1 means no item code, not no
// column. Keep all 18 entries written out, because a shorter list still compiles and fills the
// rest with 0 instead of -1.
const int TqcomShharDnpy::kMeisaiKmkTbl[kLineItems] = {
    25046, 25004, 25006, 25007, -1, 2026, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
// clang-format on

namespace
{
// Named too: the slip kinds' tables stay apart when files are compiled together.
namespace shhar
{

// clang-format off
const Column kHeadColumns[] = {
    {0, "iShharEDPNo", ColType::Key, 0, nullptr},
    {1, "cShharDnpyNo", ColType::Text, 13, nullptr},
    {2, "iShharDnpyDay", ColType::Date, 0, nullptr},
    {3, "iShirskEDPNo", ColType::Master, 0, &refs::kSupplier},
    {4, "iJshTntshEDPNo", ColType::Master, 0, &refs::kStaff},
    {5, "iFrkmTsryFtn", ColType::Int, 0, nullptr},
    {6, "iJshKouzaCd", ColType::Int, 0, nullptr},
    {7, "mBankFrkmTsry", ColType::Money, 0, nullptr},
    {8, "cShirskNm", ColType::Text, 60, nullptr},
    {9, "iFsn1", ColType::Int, 0, nullptr},
    {10, "iFsn2", ColType::Int, 0, nullptr},
    {35, "mTtlKngk", ColType::Money, 0, nullptr},
    {36, "iMsGyouSu", ColType::Int, 0, nullptr},
    {37, "iLstUpdU", ColType::Int, 0, nullptr},
    {38, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};

// The key column has position -1 because a line has no slot for it; the slip's key sits in header
// position 0.
const Column kLineColumns[] = {
    {-1, "iShharEDPNo", ColType::Key, 0, nullptr},
    {0, "iShharMsNo", ColType::LineNo, 0, nullptr},
    {1, "iShharMsKb", ColType::Int, 0, nullptr},
    {2, "iTgtKjtDay", ColType::Date, 0, nullptr},
    {3, "cTgtNo", ColType::Text, 20, nullptr},
    {4, "cBikou", ColType::Text, 60, nullptr},
    {5, "mKngk", ColType::Money, 0, nullptr},
};

// Work codes of the payment kinds (KoteiKbn 25004): every one is a payment.
const slip::RoleOfWork kRoles[] = {
    {1, LineRole::Payment}, {2, LineRole::Payment}, {3, LineRole::Payment}, {4, LineRole::Payment},
    {5, LineRole::Payment}, {6, LineRole::Payment}, {7, LineRole::Payment}, {8, LineRole::Payment},
};
// clang-format on

// Items of the engine's rules this kind has not: no tax, no products, no
// billing of its own.
const int kAbsentHead[] = { 1012, 1053, 1062, 1063, 1187, 1188, 2005, 2008, 2009, 2010, 2016, 2017, 2018,
    2019, 2020, 2021, 2028, 2032, 2037 };
// None of these codes has a position in kMeisaiKmkTbl. 1012 stands in both absence lists because a
// slip can hold it in the header and in a line, as the purchase slip does.
const int kAbsentLine[] = { 1012, 1013, 1014, 1018, 1019, 1020, 1021, 1028, 1032, 1086, 1087, 1088, 1089,
    1091, 1092, 1093, 1129, 2023, 2024, 2025, 2031, 10024, 19001 };

// An empty payment line: the amount may be 0.
const int kShharEmptyZero[] = { 2026 };

// The due date item comes first, the bill number second. The kind keeps this object's address, so
// it must live as long as the kind.
const slip::PaymentRules kRules(25006, 25007);

slip::Kind makeKind()
{
    // Designated initializers must follow the declaration order of slip::Kind. The customer items
    // carry the supplier's code and name here.
    return {
        .name = "ShharDnpy",
        .msgScope = "Z307",
        .headTable = "ShharDnpy",
        .lineTable = "ShharDnpyMs",
        .keyColumn = "iShharEDPNo",
        .lineNoColumn = "iShharMsNo",
        .headCount = TqcomShharDnpy::kHeadCount,
        .lineItems = TqcomShharDnpy::kLineItems,
        .maxLines = TqcomShharDnpy::kMaxLines,
        .headCodes = TqcomShharDnpy::kHeadKmkTbl,
        .lineCodes = TqcomShharDnpy::kMeisaiKmkTbl,
        .headColumns = kHeadColumns,
        .headColumnCount = int(std::size(kHeadColumns)),
        .lineColumns = kLineColumns,
        .lineColumnCount = int(std::size(kLineColumns)),
        .items = {
            .number = 25001,
            .date = 25002,
            .trKind = 0,
            .sellKind = 0,
            .taxTiming = 0,
            .akaden = 0,
            .redSourceNo = 0,
            .customer = 24004,
            .customerName = 24005,
            .honorific = 0,
            .invoiceIssued = 0,
            .collectDay = 0,
            .lineNo = 25046,
        },
        .edpCounter = 107,
        .settingsNo = 0,
        .lineKindItem = 25004,
        .roles = kRoles,
        .roleCount = int(std::size(kRoles)),
        .rules = &kRules,
        .absentHead = kAbsentHead,
        .absentHeadCount = int(std::size(kAbsentHead)),
        .absentLine = kAbsentLine,
        .absentLineCount = int(std::size(kAbsentLine)),
        .emptyLine = {
            .zero = kShharEmptyZero,
            .zeroCount = int(std::size(kShharEmptyZero)),
        },
        .partner = &refs::kSuppliers,
    };
}

} // namespace shhar
} // namespace

const slip::Kind &TqcomShharDnpy::kind()
{
    static const slip::Kind k = shhar::makeKind();
    return k;
}

TqcomShharDnpy::TqcomShharDnpy()
    : TSlipObject(kind())
{
}
