/*
 * Describes a stock transfer slip to the shared slip engine: goods move from one warehouse to
 * another, without prices, tax or billing. The tables link buffer positions to item codes and
 * columns, TransferRules names the stock direction and the positions of the transfer, and two
 * lists name the items that this kind lacks. makeKind joins them in one slip::Kind, which kind()
 * builds once and the constructor hands to TSlipObject.
 */
#include "platform/bizobj/TqcomZaikoFrkDnpy.h"

#include "platform/bizobj/TSlipReader.h"

using slip::ColType;
using slip::Column;
using slip::LineRole;
namespace refs = slip::refs;

// clang-format off
const int TqcomZaikoFrkDnpy::kHeadKmkTbl[kHeadCount] = {
    -1, 26001, 26002, 26003, 1041, 24004, 1009, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, 2036, 1007, 1008,
};

// Many positions have no code, but they still count: 1087 must stay at index 17, where
// kLineColumns stores mSry. Position 3, the destination warehouse, also has -1 and is therefore
// known by position only.
const int TqcomZaikoFrkDnpy::kMeisaiKmkTbl[kLineItems] = {
    26052, 26010, 1032, -1, -1, -1, 1013, 1014, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, 1087, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
// clang-format on

namespace
{
// Named too: the slip kinds' tables stay apart when files are compiled together.
namespace zaikofrk
{

// clang-format off
const Column kHeadColumns[] = {
    {0, "iZaikoFrkEDPNo", ColType::Key, 0, nullptr},
    {1, "cZaikoFrkDnpyNo", ColType::Text, 13, nullptr},
    {2, "iZaikoFrkDnpyDay", ColType::Date, 0, nullptr},
    {3, "iFrkKb", ColType::Int, 0, nullptr},
    {4, "iTkskEDPNo", ColType::Master, 0, &refs::kCustomer},
    {5, "iShirskEDPNo", ColType::Master, 0, &refs::kSupplier},
    {6, "iJshTntshEDPNo", ColType::Master, 0, &refs::kStaff},
    {7, "iZaikoFrkNInt1", ColType::Int, 0, nullptr},
    {9, "cTky", ColType::Text, 71, nullptr},
    {34, "iMsGyouSu", ColType::Int, 0, nullptr},
    {35, "iLstUpdU", ColType::Int, 0, nullptr},
    {36, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};

// Positions without a row here, such as 4, 5 and 8 to 16, are not stored with the line. The two
// warehouse columns share one reference but keep separate numbers, the source at position 2 and
// the destination at 3.
const Column kLineColumns[] = {
    {-1, "iZaikoFrkEDPNo", ColType::Key, 0, nullptr},
    {0, "iZaikoFrkMsNo", ColType::LineNo, 0, nullptr},
    {1, "iZaikoFrkMsKb", ColType::Int, 0, nullptr},
    {2, "iSoukoEDPNo", ColType::Master, 0, &refs::kWarehouse},
    {3, "iSakiSoukoEDPNo", ColType::Master, 0, &refs::kWarehouse},
    {6, "iShhnEDPNo", ColType::Master, 0, &refs::kProduct},
    {7, "cShhnNm", ColType::Text, 40, nullptr},
    {17, "mSry", ColType::Money, 0, nullptr},
    {18, "cBikou", ColType::Text, 37, nullptr},
    {19, "cBikou2", ColType::Text, 104, nullptr},
};

// Work codes of the transfer line kinds (KoteiKbn 26010).
const slip::RoleOfWork kRoles[] = {
    {1, LineRole::Product},
    {10, LineRole::Comment},
};
// clang-format on

// A transfer takes the goods out of a line's warehouse and puts them into
// its destination.
class TransferRules : public slip::Rules
{
public:
    // The sign applies to the source warehouse: moving 5 pieces counts -5 there, and the
    // destination receives them.
    int stockSign() const override { return -1; }
    // These are line positions. Position 3 holds the destination warehouse; 4 and 5 have no column
    // in kLineColumns, so they exist in the buffer only.
    TransferItems transferItems() const override { return { 3, 4, 5, 3 }; }
};

// Kept at namespace scope because the kind stores its address.
const TransferRules kRules;

// Items of the engine's rules this kind has not: no prices, amounts, tax or billing.
const int kAbsentHead[] = { 1012, 1053, 1062, 1063, 1187, 1188, 2005, 2008, 2009, 2010, 2016, 2017, 2018,
    2019, 2020, 2021, 2022, 2028, 2032, 2037 };
// None of these codes occurs in kMeisaiKmkTbl. An item that is added to the line table has to
// leave this list.
const int kAbsentLine[] = { 1012, 1018, 1019, 1020, 1021, 1028, 1086, 1088, 1089, 1091, 1092, 1093, 1129,
    2023, 2024, 2025, 2026, 2031, 10024, 19001 };

slip::Kind makeKind()
{
    // The code tables already hold plain numbers, so they are passed directly, without a copy
    // step. A 0 under items means that no item is assigned to that role; customer is 0 as well,
    // although header position 4 stores one.
    return {
        .name = "ZaikoFrkDnpy",
        .msgScope = "Z308",
        .headTable = "ZaikoFrkDnpy",
        .lineTable = "ZaikoFrkDnpyMs",
        .keyColumn = "iZaikoFrkEDPNo",
        .lineNoColumn = "iZaikoFrkMsNo",
        .headCount = TqcomZaikoFrkDnpy::kHeadCount,
        .lineItems = TqcomZaikoFrkDnpy::kLineItems,
        .maxLines = TqcomZaikoFrkDnpy::kMaxLines,
        .headCodes = TqcomZaikoFrkDnpy::kHeadKmkTbl,
        .lineCodes = TqcomZaikoFrkDnpy::kMeisaiKmkTbl,
        .headColumns = kHeadColumns,
        .headColumnCount = int(std::size(kHeadColumns)),
        .lineColumns = kLineColumns,
        .lineColumnCount = int(std::size(kLineColumns)),
        .items = {
            .number = 26001,
            .date = 26002,
            .trKind = 0,
            .sellKind = 0,
            .taxTiming = 0,
            .akaden = 0,
            .redSourceNo = 0,
            .customer = 0,
            .customerName = 0,
            .honorific = 0,
            .invoiceIssued = 0,
            .collectDay = 0,
            .lineNo = 26052,
        },
        .edpCounter = 108,
        .settingsNo = 0,
        .lineKindItem = 26010,
        .roles = kRoles,
        .roleCount = int(std::size(kRoles)),
        .rules = &kRules,
        .absentHead = kAbsentHead,
        .absentHeadCount = int(std::size(kAbsentHead)),
        .absentLine = kAbsentLine,
        .absentLineCount = int(std::size(kAbsentLine)),
    };
}

} // namespace zaikofrk
} // namespace

const slip::Kind &TqcomZaikoFrkDnpy::kind()
{
    // Built on the first call and shared by all transfer slips afterwards.
    static const slip::Kind k = zaikofrk::makeKind();
    return k;
}

// Adds nothing to the engine but the choice of this kind.
TqcomZaikoFrkDnpy::TqcomZaikoFrkDnpy()
    : TSlipObject(kind())
{
}
