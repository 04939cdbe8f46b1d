/*
 * Describes purchase orders to the slip engine so that it can read them; no reading logic is here.
 * Two tables give the item code at each buffer position, two more give the database column behind
 * a position, and makeKind binds them with the table names and work codes into one slip::Kind.
 * kind() builds that description at its first call and hands out the same object afterwards. The
 * constructor passes it to TSlipReader, whose engine works from it.
 */
#include "platform/bizobj/TqcomHtchDnpy.h"

using slip::ColType;
using slip::Column;
using slip::LineRole;
namespace refs = slip::refs;

// clang-format off
const int TqcomHtchDnpy::kHeadKmkTbl[kHeadCount] = {
    -1, -1, -1, -1, -1, 1009, 1012, -1, 1048, 1049,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    2016, 2017, 2018, 2019, 2020, 2021, 2022, 2036, 1007, 1008,
};

// A -1 says that a position has no item code, not that it is empty: positions 0 and 24 are -1
// here, yet kLineColumns fills them from iHtchMsNo and cBikou. An entry left out would still
// compile, but the codes behind it would move down one position and the last one would become 0.
const int TqcomHtchDnpy::kMeisaiKmkTbl[kLineItems] = {
    -1, 23008, 1032, -1, -1, -1, -1, 1013, 1014, 1018, 1019, 1020, 1089, 1091, 1092, 1093, 1028,
    1086, 1087, 1021, 1088, 1012, 1129, -1, -1, 2023, 2024, 2025, 2026,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
// clang-format on

namespace
{
// Named too: the slip kinds' tables stay apart when files are compiled together.
namespace htch
{

// clang-format off
const Column kHeadColumns[] = {
    {0, "iHtchEDPNo", ColType::Key, 0, nullptr},
    {1, "cHtchDnpyNo", ColType::Text, 13, nullptr},
    {2, "iHtchDnpyDay", ColType::Date, 0, nullptr},
    {3, "iShirskEDPNo", ColType::Master, 0, &refs::kSupplier},
    {4, "cShirskNm", ColType::Text, 60, nullptr},
    {5, "iJshTntshEDPNo", ColType::Master, 0, &refs::kStaff},
    {6, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {7, "iNyukaYoteiDay", ColType::Date, 0, nullptr},
    {8, "iFsn1", ColType::Int, 0, nullptr},
    {9, "iFsn2", ColType::Int, 0, nullptr},
    {10, "cTky", ColType::Text, 60, nullptr},
    {40, "mZnkTaxTtl", ColType::Money, 0, nullptr},
    {41, "mZkmTaxTtl", ColType::Money, 0, nullptr},
    {42, "mChsTaxTtl", ColType::Money, 0, nullptr},
    {43, "mZnkTtl", ColType::Money, 0, nullptr},
    {44, "mZkmTtl", ColType::Money, 0, nullptr},
    {45, "mZeigaiTtl", ColType::Money, 0, nullptr},
    {46, "mTtlKngk", ColType::Money, 0, nullptr},
    {47, "iMsGyouSu", ColType::Int, 0, nullptr},
    {48, "iLstUpdU", ColType::Int, 0, nullptr},
    {49, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};

// Position -1 marks the column that has no slot in a line, the EDP number tying the row to its
// header. Positions 3 to 6, 23 and 29 to 41 have no column. A Master column stores an EDP number
// where the slip shows a code, so it needs its refs entry for the translation.
const Column kLineColumns[] = {
    {-1, "iHtchEDPNo", ColType::Key, 0, nullptr},
    {0, "iHtchMsNo", ColType::LineNo, 0, nullptr},
    {1, "iHtchMsKb", ColType::Int, 0, nullptr},
    {2, "iSoukoEDPNo", ColType::Master, 0, &refs::kWarehouse},
    {7, "iShhnEDPNo", ColType::Master, 0, &refs::kProduct},
    {8, "cShhnNm", ColType::Text, 40, nullptr},
    {9, "cKikk", ColType::Text, 20, nullptr},
    {10, "cColor", ColType::Text, 20, nullptr},
    {11, "cSize", ColType::Text, 20, nullptr},
    {12, "iKsnshkCd", ColType::Int, 0, nullptr},
    {13, "mKsnshkAtai1", ColType::Money, 0, nullptr},
    {14, "mKsnshkAtai2", ColType::Money, 0, nullptr},
    {15, "mKsnshkAtai3", ColType::Money, 0, nullptr},
    {16, "iShirIrisu", ColType::Int, 0, nullptr},
    {17, "iHakoSu", ColType::Int, 0, nullptr},
    {18, "mSry", ColType::Money, 0, nullptr},
    {19, "cTni", ColType::Text, 4, nullptr},
    {20, "mTnk", ColType::Money, 0, nullptr},
    {21, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {22, "iTaxKb", ColType::Int, 0, nullptr},
    {24, "cBikou", ColType::Text, 30, nullptr},
    {25, "mZnkTaxYn", ColType::Money, 0, nullptr},
    {26, "mZkmTaxYn", ColType::Money, 0, nullptr},
    {27, "mChsTaxYn", ColType::Money, 0, nullptr},
    {28, "mKngk", ColType::Money, 0, nullptr},
};

// Work codes of the purchase-order line kinds (KoteiKbn 23008).
const slip::RoleOfWork kRoles[] = {
    {1, LineRole::Product},
    {2, LineRole::Discount},
    {3, LineRole::TotalDiscount},
    {4, LineRole::Other},
    {5, LineRole::Comment},
    {6, LineRole::TaxLine},
};
// clang-format on

// Items of the engine's rules this kind has not.
const int kAbsentHead[] = { 1053, 1062, 1063, 1187, 1188, 2005, 2008, 2009, 2010, 2028, 2032, 2037 };
// Must agree with kMeisaiKmkTbl: a code that gets a position there has to leave this list.
const int kAbsentLine[] = { 2031, 10024, 19001 };

// The initialisers have to follow the order in which slip::Kind declares its members. The entries
// of .items are 0 because this kind gives those roles no item code; the number and date, for
// example, sit at header positions 1 and 2, both -1 in kHeadKmkTbl. The counts come from
// std::size, so a new table row needs no second edit.
slip::Kind makeKind()
{
    return {
        .name = "HtchDnpy",
        .msgScope = "Z305",
        .headTable = "HtchDnpy",
        .lineTable = "HtchDnpyMs",
        .keyColumn = "iHtchEDPNo",
        .lineNoColumn = "iHtchMsNo",
        .headCount = TqcomHtchDnpy::kHeadCount,
        .lineItems = TqcomHtchDnpy::kLineItems,
        .maxLines = TqcomHtchDnpy::kMaxLines,
        .headCodes = TqcomHtchDnpy::kHeadKmkTbl,
        .lineCodes = TqcomHtchDnpy::kMeisaiKmkTbl,
        .headColumns = kHeadColumns,
        .headColumnCount = int(std::size(kHeadColumns)),
        .lineColumns = kLineColumns,
        .lineColumnCount = int(std::size(kLineColumns)),
        .items = {
            .number = 0,
            .date = 0,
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
            .lineNo = 0,
        },
        .edpCounter = 105,
        .settingsNo = 0,
        .lineKindItem = 23008,
        .roles = kRoles,
        .roleCount = int(std::size(kRoles)),
        .absentHead = kAbsentHead,
        .absentHeadCount = int(std::size(kAbsentHead)),
        .absentLine = kAbsentLine,
        .absentLineCount = int(std::size(kAbsentLine)),
    };
}

} // namespace htch
} // namespace

const slip::Kind &TqcomHtchDnpy::kind()
{
    // Built once, and the initialisation is thread-safe by the language; the reference stays valid
    // until the program ends.
    static const slip::Kind k = htch::makeKind();
    return k;
}

// kind() is static, so it can be called here before any part of this object exists.
TqcomHtchDnpy::TqcomHtchDnpy()
    : TSlipReader(kind())
{
}
