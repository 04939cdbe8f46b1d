/*
 * Describes the purchase slip to the slip engine: item codes and database columns by buffer
 * position, line kinds with their roles, the stock direction and the treatment of empty lines.
 * makeKind() joins these tables and the rules object into one slip::Kind, which kind() builds on
 * first use and the constructor passes to TSlipObject. The kind holds pointers to the tables, not
 * copies, so they must stay at static storage. A position means the same slot in the code table
 * and in the column table, so the two must change together.
 */
#include "platform/bizobj/TqcomShirDnpy.h"

#include "platform/bizobj/TSlipReader.h"

using slip::ColType;
using slip::Column;
using slip::LineRole;
namespace refs = slip::refs;

// clang-format off
const int TqcomShirDnpy::kHeadKmkTbl[kHeadCount] = {
    -1, 24001, 24002, 24003, 24004, 24005, -1, 1009, 1012, -1,
    20007, -1, -1, 1048, 1049, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, 2016, 2017, 2037, 2018,
    2019, 2020, 2021, 2022, 2036, 1007, 1008,
};

// The index is the position in the line, so 1013 at index 10 belongs to iShhnEDPNo and 2026 at
// index 30 to mKngk in kLineColumns. Positions 3, 4 and 26 are -1 yet have a column: they are
// stored without an item code. Positions 5 to 9 and 31 to 42 have neither. All 43 entries must be
// written out, because missing ones would become 0, not -1.
const int TqcomShirDnpy::kMeisaiKmkTbl[kLineItems] = {
    24052, 24010, 1032, -1, -1, -1, -1, -1, -1, -1, 1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093,
    1028, 1086, 1087, 1021, 1088, 1012, 1129, -1, 2023, 2024, 2025, 2026,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
// clang-format on

namespace
{
// Named too: the slip kinds' tables stay apart when files are compiled together.
namespace shir
{

// clang-format off
const Column kHeadColumns[] = {
    {0, "iShirEDPNo", ColType::Key, 0, nullptr},
    {1, "cShirDnpyNo", ColType::Text, 13, nullptr},
    {2, "iShirDnpyDay", ColType::Date, 0, nullptr},
    {3, "iShirDnpyKb", ColType::Int, 0, nullptr},
    {4, "iShirskEDPNo", ColType::Master, 0, &refs::kSupplier},
    {5, "cShirskNm", ColType::Text, 60, nullptr},
    {6, "iShharShirskEDPNo", ColType::Master, 0, &refs::kSupplier},
    {7, "iJshTntshEDPNo", ColType::Master, 0, &refs::kStaff},
    {8, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {9, "iZuijiShharKb", ColType::Int, 0, nullptr},
    {10, "iAkdnSht", ColType::Int, 0, nullptr},
    {11, "iShirDnpyNInt1", ColType::Int, 0, nullptr},
    {12, "iItkKb", ColType::Int, 0, nullptr},
    {13, "iFsn1", ColType::Int, 0, nullptr},
    {14, "iFsn2", ColType::Int, 0, nullptr},
    {15, "cTky", ColType::Text, 60, nullptr},
    {16, "cInitShirDnpyNo", ColType::Text, 15, nullptr},
    {17, "iShharYoteiDay", ColType::Date, 0, nullptr},
    {18, "iShharDayShmkr", ColType::Date, 0, nullptr},
    {19, "iMotoShirEDPNo", ColType::Int, 0, nullptr},
    {20, "cMotoShirDnpyNo", ColType::Text, 15, nullptr},
    {46, "mZnkTaxTtl", ColType::Money, 0, nullptr},
    {47, "mZkmTaxTtl", ColType::Money, 0, nullptr},
    {48, "mSmiktTax", ColType::Money, 0, nullptr},
    {49, "mChsTaxTtl", ColType::Money, 0, nullptr},
    {50, "mZnkTtl", ColType::Money, 0, nullptr},
    {51, "mZkmTtl", ColType::Money, 0, nullptr},
    {52, "mZeigaiTtl", ColType::Money, 0, nullptr},
    {53, "mTtlKngk", ColType::Money, 0, nullptr},
    {54, "iMsGyouSu", ColType::Int, 0, nullptr},
    {55, "iLstUpdU", ColType::Int, 0, nullptr},
    {56, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};

// The key column has position -1 because the slip's key sits in header position 0 and has no slot
// in the line. A Master column names the table reference that its value belongs to, here the
// warehouse at position 2 and the product at position 10.
const Column kLineColumns[] = {
    {-1, "iShirEDPNo", ColType::Key, 0, nullptr},
    {0, "iShirMsNo", ColType::LineNo, 0, nullptr},
    {1, "iShirMsKb", ColType::Int, 0, nullptr},
    {2, "iSoukoEDPNo", ColType::Master, 0, &refs::kWarehouse},
    {3, "cShirMsCd", ColType::Text, 13, nullptr},
    {4, "iShirMsCdKb", ColType::Int, 0, nullptr},
    {10, "iShhnEDPNo", ColType::Master, 0, &refs::kProduct},
    {11, "cShhnNm", ColType::Text, 40, nullptr},
    {12, "cKikk", ColType::Text, 20, nullptr},
    {13, "cColor", ColType::Text, 20, nullptr},
    {14, "cSize", ColType::Text, 20, nullptr},
    {15, "iKsnshkCd", ColType::Int, 0, nullptr},
    {16, "mKsnshkAtai1", ColType::Money, 0, nullptr},
    {17, "mKsnshkAtai2", ColType::Money, 0, nullptr},
    {18, "mKsnshkAtai3", ColType::Money, 0, nullptr},
    {19, "iShirIrisu", ColType::Int, 0, nullptr},
    {20, "iHakoSu", ColType::Int, 0, nullptr},
    {21, "mSry", ColType::Money, 0, nullptr},
    {22, "cTni", ColType::Text, 4, nullptr},
    {23, "mTnk", ColType::Money, 0, nullptr},
    {24, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {25, "iTaxKb", ColType::Int, 0, nullptr},
    {26, "cBikou", ColType::Text, 30, nullptr},
    {27, "mZnkTaxYn", ColType::Money, 0, nullptr},
    {28, "mZkmTaxYn", ColType::Money, 0, nullptr},
    {29, "mChsTaxYn", ColType::Money, 0, nullptr},
    {30, "mKngk", ColType::Money, 0, nullptr},
};

// Work codes of the purchase line kinds (KoteiKbn 24010).
const slip::RoleOfWork kRoles[] = {
    {1, LineRole::Product},
    {2, LineRole::Return},
    {3, LineRole::Discount},
    {4, LineRole::TotalDiscount},
    {5, LineRole::Other},
    {6, LineRole::Comment},
    {7, LineRole::TaxLine},
};
// clang-format on

// A purchase puts its goods into stock.
class PurchaseRules : public slip::Rules
{
public:
    // The sign gives the direction of the stock movement: with 1, a product line of quantity 5
    // adds 5 to the stock.
    int stockSign() const override { return 1; }
};

// One object without state of its own serves every purchase slip. The kind stores its address, so
// it must not become a local of makeKind().
const PurchaseRules kRules;

// Items of the engine's rules this kind has not.
const int kAbsentHead[] = { 1053, 1062, 1063, 1187, 1188, 2005, 2008, 2009, 2010, 2028, 2032 };
// Much shorter than the payment slip's list, because purchase lines do carry products, quantities
// and tax. A code listed here has no position in kMeisaiKmkTbl.
const int kAbsentLine[] = { 2031, 10024, 19001 };

// The tax class, line position 24.
const int kEmptyIgnored[] = { 1012 };
// Line positions 27 and 28; the neighbouring 2025 and 2026 are not in the list.
const int kEmptyZero[] = { 2023, 2024 };

slip::Kind makeKind()
{
    // Designated initializers must follow the declaration order of slip::Kind. A 0 among the items
    // stands for one that this slip has no code for, while akaden is set to 20007, header position
    // 10. The customer items hold the supplier's code and name, matching the supplier reference in
    // partner. settingsNo is 0 because purchases have no number counter of their own; edpCounter
    // 106 concerns the EDP number, not the slip number.
    return {
        .name = "ShirDnpy",
        .msgScope = "Z306",
        .headTable = "ShirDnpy",
        .lineTable = "ShirDnpyMs",
        .keyColumn = "iShirEDPNo",
        .lineNoColumn = "iShirMsNo",
        .headCount = TqcomShirDnpy::kHeadCount,
        .lineItems = TqcomShirDnpy::kLineItems,
        .maxLines = TqcomShirDnpy::kMaxLines,
        .headCodes = TqcomShirDnpy::kHeadKmkTbl,
        .lineCodes = TqcomShirDnpy::kMeisaiKmkTbl,
        .headColumns = kHeadColumns,
        .headColumnCount = int(std::size(kHeadColumns)),
        .lineColumns = kLineColumns,
        .lineColumnCount = int(std::size(kLineColumns)),
        .items = {
            .number = 24001,
            .date = 24002,
            .trKind = 0,
            .sellKind = 0,
            .taxTiming = 0,
            .akaden = 20007,
            .redSourceNo = 0,
            .customer = 24004,
            .customerName = 24005,
            .honorific = 0,
            .invoiceIssued = 0,
            .collectDay = 0,
            .lineNo = 24052,
        },
        .edpCounter = 106,
        .settingsNo = 0,
        .lineKindItem = 24010,
        .roles = kRoles,
        .roleCount = int(std::size(kRoles)),
        .rules = &kRules,
        .absentHead = kAbsentHead,
        .absentHeadCount = int(std::size(kAbsentHead)),
        .absentLine = kAbsentLine,
        .absentLineCount = int(std::size(kAbsentLine)),
        .emptyLine = {
            .taxItem = 1129,
            .ignored = kEmptyIgnored,
            .ignoredCount = int(std::size(kEmptyIgnored)),
            .zero = kEmptyZero,
            .zeroCount = int(std::size(kEmptyZero)),
        },
        .partner = &refs::kSuppliers,
    };
}

} // namespace shir
} // namespace

const slip::Kind &TqcomShirDnpy::kind()
{
    // Constructed once, on the first call; the language makes concurrent first calls wait for it.
    // The returned reference therefore names the same object every time.
    static const slip::Kind k = shir::makeKind();
    return k;
}

// kind() is static, so it can be called here before the base class has been constructed.
TqcomShirDnpy::TqcomShirDnpy()
    : TSlipObject(kind())
{
}
