/*
 * Describes received orders to the slip engine: which item code and which column belong to each
 * buffer position, what the line kinds mean, and which items carry the backlog. The code tables
 * and the column tables run in parallel and are joined by position, so a change to one needs the
 * matching change in the other. makeKind collects them in a slip::Kind together with the order
 * rules and settings, and kind() keeps the single copy. The constructor hands it to TSlipObject,
 * which supplies the behaviour.
 */
#include "platform/bizobj/TqcomJchDnpy.h"

#include "platform/bizobj/SlipSettings.h"
#include "platform/bizobj/TSlipReader.h"

using slip::ColType;
using slip::Column;
using slip::LineRole;
namespace refs = slip::refs;

// clang-format off
const int TqcomJchDnpy::kHeadKmkTbl[kHeadCount] = {
    -1, 19001, 19002, 19003, 19004, 2004, -1, 18001, 1041, 1042, 1012, 1062, 1063, 1009, 1187, 1188,
    2006, 1048, 1049, 19006, 2032, 19037, 19038, 19039, 19040,
    19009, 19010, 19011, 19012, 19013, 19014, 19015, 19016, 19017, 19018,
    19019, 19020, 19021, 19022, 19023, 19024, 19025, 19026, 19027, 19028,
    2016, 2017, 2018, 2019, 2020, 2021, 2022, 2036, 2028, 1007, 1008,
};

// A code's place in this list is its position in the line, and the codes do not ascend: 19041 to
// 19044 take positions 31 to 34, before 19029 to 19036 at 35 to 42. A code is unique only within
// its own table. 1012 is position 21 here and position 10 in the header, and 2006 is position 4
// here and 16 there, so a lookup must know which level it is asking about.
const int TqcomJchDnpy::kMeisaiKmkTbl[kLineItems] = {
    19045, 19007, 1032, 2005, 2006, 2014, 1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093, 1028,
    1086, 1087, 1021, 1088, 10024, 1012, 1129, 2003, 19008, 2023, 2024, 2025, 2026, 2031, 19053,
    19041, 19042, 19043, 19044, 19029, 19030, 19031, 19032, 19033, 19034, 19035, 19036,
};
// clang-format on

namespace
{
// Named too: the slip kinds' tables stay apart when files are compiled together.
namespace jch
{

// clang-format off
const Column kHeadColumns[] = {
    {0, "iJchEDPNo", ColType::Key, 0, nullptr},
    {1, "cJchDnpyNo", ColType::Text, 13, nullptr},
    {2, "iJchDnpyDay", ColType::Date, 0, nullptr},
    {3, "iRnkSkKb", ColType::Int, 0, nullptr},
    {4, "iJchJoutai", ColType::Int, 0, nullptr},
    {5, "iChksKb", ColType::Int, 0, nullptr},
    {6, "iMtsmrEDPNo", ColType::Int, 0, nullptr},
    {7, "cMtsmrNo", ColType::Text, 13, nullptr},
    {8, "iTkskEDPNo", ColType::Master, 0, &refs::kCustomer},
    {9, "cTkskNm", ColType::Text, 60, nullptr},
    {10, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {11, "iHssskEDPNo", ColType::Master, 0, &refs::kShipTo},
    {12, "cHssskNm", ColType::Text, 60, nullptr},
    {13, "iJshTntshEDPNo", ColType::Master, 0, &refs::kStaff},
    {14, "iSkyTkskEDPNo", ColType::Master, 0, &refs::kCustomer},
    {15, "cSkyTkskNm", ColType::Text, 60, nullptr},
    {16, "iHssZumi", ColType::Int, 0, nullptr},
    {17, "iFsn1", ColType::Int, 0, nullptr},
    {18, "iFsn2", ColType::Int, 0, nullptr},
    {19, "cTky", ColType::Text, 60, nullptr},
    {20, "iMstKbnEDPNo", ColType::Master, 0, &refs::kSlipClass},
    {21, "cJchDnpyFChr1", ColType::Text, 40, nullptr},
    {22, "cJchDnpyFChr2", ColType::Text, 40, nullptr},
    {23, "cJchDnpyFChr3", ColType::Text, 40, nullptr},
    {24, "cJchDnpyFChr4", ColType::Text, 40, nullptr},
    {25, "cJchDnpyTsk01", ColType::Text, 40, nullptr},
    {26, "cJchDnpyTsk02", ColType::Text, 40, nullptr},
    {27, "cJchDnpyTsk03", ColType::Text, 40, nullptr},
    {28, "cJchDnpyTsk04", ColType::Text, 40, nullptr},
    {29, "cJchDnpyTsk05", ColType::Text, 40, nullptr},
    {30, "cJchDnpyTsk06", ColType::Text, 40, nullptr},
    {31, "cJchDnpyTsk07", ColType::Text, 40, nullptr},
    {32, "cJchDnpyTsk08", ColType::Text, 40, nullptr},
    {33, "cJchDnpyTsk09", ColType::Text, 40, nullptr},
    {34, "cJchDnpyTsk10", ColType::Text, 40, nullptr},
    {35, "cJchDnpyTsk11", ColType::Text, 40, nullptr},
    {36, "cJchDnpyTsk12", ColType::Text, 40, nullptr},
    {37, "cJchDnpyTsk13", ColType::Text, 40, nullptr},
    {38, "cJchDnpyTsk14", ColType::Text, 40, nullptr},
    {39, "cJchDnpyTsk15", ColType::Text, 40, nullptr},
    {40, "cJchDnpyTsk16", ColType::Text, 40, nullptr},
    {41, "cJchDnpyTsk17", ColType::Text, 40, nullptr},
    {42, "cJchDnpyTsk18", ColType::Text, 40, nullptr},
    {43, "cJchDnpyTsk19", ColType::Text, 40, nullptr},
    {44, "cJchDnpyTsk20", ColType::Text, 40, nullptr},
    {45, "mZnkTaxTtl", ColType::Money, 0, nullptr},
    {46, "mZkmTaxTtl", ColType::Money, 0, nullptr},
    {47, "mChsTaxTtl", ColType::Money, 0, nullptr},
    {48, "mZnkTtl", ColType::Money, 0, nullptr},
    {49, "mZkmTtl", ColType::Money, 0, nullptr},
    {50, "mZeigaiTtl", ColType::Money, 0, nullptr},
    {51, "mTtlKngk", ColType::Money, 0, nullptr},
    {52, "iMsGyouSu", ColType::Int, 0, nullptr},
    {53, "mArariKngk", ColType::Money, 0, nullptr},
    {54, "iLstUpdU", ColType::Int, 0, nullptr},
    {55, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};

// Except for the key at -1, the rows cover positions 0 to 42 without a gap, so each line item of
// an order has a column. To trace one through both tables: code 2014 is entry 5 of kMeisaiKmkTbl,
// and position 5 here is mJchZanSry, the open quantity. The masters are referred to by address
// only, so these tables do not depend on when the refs objects are initialised.
const Column kLineColumns[] = {
    {-1, "iJchEDPNo", ColType::Key, 0, nullptr},
    {0, "iJchMsNo", ColType::LineNo, 0, nullptr},
    {1, "iJchMsKb", ColType::Int, 0, nullptr},
    {2, "iSoukoEDPNo", ColType::Master, 0, &refs::kWarehouse},
    {3, "iHssYoteiDay", ColType::Date, 0, nullptr},
    {4, "iHssZumi", ColType::Int, 0, nullptr},
    {5, "mJchZanSry", ColType::Money, 0, nullptr},
    {6, "iShhnEDPNo", ColType::Master, 0, &refs::kProduct},
    {7, "cShhnNm", ColType::Text, 40, nullptr},
    {8, "cKikk", ColType::Text, 20, nullptr},
    {9, "cColor", ColType::Text, 20, nullptr},
    {10, "cSize", ColType::Text, 20, nullptr},
    {11, "iKsnshkCd", ColType::Int, 0, nullptr},
    {12, "mKsnshkAtai1", ColType::Money, 0, nullptr},
    {13, "mKsnshkAtai2", ColType::Money, 0, nullptr},
    {14, "mKsnshkAtai3", ColType::Money, 0, nullptr},
    {15, "iHnbIriSu", ColType::Int, 0, nullptr},
    {16, "iHakoSu", ColType::Int, 0, nullptr},
    {17, "mSry", ColType::Money, 0, nullptr},
    {18, "cTni", ColType::Text, 4, nullptr},
    {19, "mTnk", ColType::Money, 0, nullptr},
    {20, "mGnkTnk", ColType::Money, 0, nullptr},
    {21, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {22, "iTaxKb", ColType::Int, 0, nullptr},
    {23, "iKaniTaxJgyKb", ColType::Int, 0, nullptr},
    {24, "cBikou", ColType::Text, 30, nullptr},
    {25, "mZnkTaxYn", ColType::Money, 0, nullptr},
    {26, "mZkmTaxYn", ColType::Money, 0, nullptr},
    {27, "mChsTaxYn", ColType::Money, 0, nullptr},
    {28, "mKngk", ColType::Money, 0, nullptr},
    {29, "mArariKngk", ColType::Money, 0, nullptr},
    {30, "mUrgZumiSry", ColType::Money, 0, nullptr},
    {31, "cJchMsFChr1", ColType::Text, 40, nullptr},
    {32, "cJchMsFChr2", ColType::Text, 40, nullptr},
    {33, "cJchMsFChr3", ColType::Text, 40, nullptr},
    {34, "cJchMsFChr4", ColType::Text, 40, nullptr},
    {35, "cJchMsTsk01", ColType::Text, 40, nullptr},
    {36, "cJchMsTsk02", ColType::Text, 40, nullptr},
    {37, "cJchMsTsk03", ColType::Text, 40, nullptr},
    {38, "cJchMsTsk04", ColType::Text, 40, nullptr},
    {39, "cJchMsTsk05", ColType::Text, 40, nullptr},
    {40, "cJchMsTsk06", ColType::Text, 40, nullptr},
    {41, "cJchMsTsk07", ColType::Text, 40, nullptr},
    {42, "cJchMsTsk08", ColType::Text, 40, nullptr},
};

// Work codes of the order line kinds (KoteiKbn 19007): the sales kinds
// without the return.
const slip::RoleOfWork kRoles[] = {
    {1, LineRole::Product},
    {2, LineRole::Discount},
    {3, LineRole::TotalDiscount},
    {4, LineRole::Advance},
    {5, LineRole::Other},
    {6, LineRole::Other},
    {7, LineRole::Comment},
    {8, LineRole::TaxLine},
};
// clang-format on

// Items of the engine's rules this kind has not.
const int kAbsentHead[] = { 1053, 2005, 2008, 2009, 2010, 2037 };
// Header and line lists are separate because an item can be missing at one level and present at
// the other: 2005 is in kAbsentHead, yet it is line position 3 (iHssYoteiDay). 19001, the order
// number, is the reverse case, being header position 1 and absent from the lines.
const int kAbsentLine[] = { 19001 };

// An order line keeps what is still open of its quantity (2014) against
// what its sales slips delivered (19053) and its shipped mark (2006); the
// header its state (19004), where it was carried to (19003) and its own
// shipped mark (2006).
const slip::OrderRules kRules({ 2014, 19053, 2006 }, { 19004, 19003, 2006 });

// Work codes mean something only together with their kind. In kRoles above, 4 is Advance, while
// the purchase order's 4 is Other; 5 and 6 both become Other, so a role cannot be turned back into
// one work code. The codes in kRules must have positions in this kind's tables: 2014, 19053 and
// 2006 are line positions 5, 30 and 4, and 19004, 19003 and 2006 are header positions 4, 3 and 16.
slip::Kind makeKind()
{
    // The designated initialisers must stay in the declaration order of slip::Kind. In .items a 0
    // stands where an order has no such item, such as .akaden or .collectDay; the others are real
    // codes, .number, .date, .customer and .customerName from the header table and .lineNo from
    // position 0 of the line table. kRules and the settings are passed by address, so they have to
    // outlive the description, which objects of static storage do.
    return {
        .name = "JchDnpy",
        .msgScope = "Z302",
        .headTable = "JchDnpy",
        .lineTable = "JchDnpyMs",
        .keyColumn = "iJchEDPNo",
        .lineNoColumn = "iJchMsNo",
        .headCount = TqcomJchDnpy::kHeadCount,
        .lineItems = TqcomJchDnpy::kLineItems,
        .maxLines = TqcomJchDnpy::kMaxLines,
        .headCodes = TqcomJchDnpy::kHeadKmkTbl,
        .lineCodes = TqcomJchDnpy::kMeisaiKmkTbl,
        .headColumns = kHeadColumns,
        .headColumnCount = int(std::size(kHeadColumns)),
        .lineColumns = kLineColumns,
        .lineColumnCount = int(std::size(kLineColumns)),
        .items = {
            .number = 19001,
            .date = 19002,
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
            .lineNo = 19045,
        },
        .edpCounter = 102,
        .settingsNo = 6,
        .lineKindItem = 19007,
        .roles = kRoles,
        .roleCount = int(std::size(kRoles)),
        .rules = &kRules,
        .absentHead = kAbsentHead,
        .absentHeadCount = int(std::size(kAbsentHead)),
        .absentLine = kAbsentLine,
        .absentLineCount = int(std::size(kAbsentLine)),
        .settings = &slip::kOrderSettings,
    };
}

} // namespace jch
} // namespace

const slip::Kind &TqcomJchDnpy::kind()
{
    // Made at the first call rather than at program start, and initialised once even if several
    // threads arrive together. Objects of this class share it, so it is const.
    static const slip::Kind k = jch::makeKind();
    return k;
}

// Nothing is hooked into the engine here: what is special about an order reaches it through the
// description, with the backlog in kRules. The static kind() may run before the base class is
// constructed, and the object it returns outlives this one.
TqcomJchDnpy::TqcomJchDnpy()
    : TSlipObject(kind())
{
}
