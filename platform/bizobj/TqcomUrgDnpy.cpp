/*
 * Describes a sales slip to the shared slip engine as data: which item code sits at each buffer
 * position, which database column stores it, and which rules apply. The position is the link
 * between the parts, so an item's index in the code tables, its number in the column tables and
 * the positions returned by SalesRules have to agree. The first call of kind() runs makeKind,
 * which copies the codes into plain lists and gathers the addresses of all the tables in one
 * slip::Kind. Each TqcomUrgDnpy passes that same Kind to TSlipObject and adds no state or
 * behaviour of its own.
 */
#include "platform/bizobj/TqcomUrgDnpy.h"

#include "platform/bizobj/SlipSettings.h"
#include "platform/bizobj/TqcomJchDnpy.h"

using slip::ColType;
using slip::Column;
using slip::LineRole;
using slip::MasterRef;

// clang-format off
const TqcomUrgDnpy::KmkEntry TqcomUrgDnpy::kHeadKmkTbl[kHeadCount] = {
    {-1, 0}, {20001, 0}, {20002, 0}, {20003, 0}, {20004, 0}, {20005, 0}, {1053, 0}, {2004, 0}, {20006, 0},
    {20007, 0}, {-1, 0}, {20060, 0}, {-1, 0}, {18001, 0}, {1041, 0}, {1042, 0}, {20008, 1}, {1012, 0},
    {1062, 0}, {1063, 0}, {1009, 0}, {1187, 0}, {1188, 0}, {2008, 0}, {2009, 0}, {20009, 0}, {2010, 0},
    {20010, 0}, {2005, 0}, {2006, 0}, {20011, 0}, {1048, 0}, {1049, 0}, {20013, 0}, {2012, 0}, {-1, 0},
    {2032, 0}, {20044, 0}, {20045, 0}, {20046, 0}, {20047, 0},
    {20016, 0}, {20017, 0}, {20018, 0}, {20019, 0}, {20020, 0}, {20021, 0}, {20022, 0}, {20023, 0},
    {20024, 0}, {20025, 0}, {20026, 0}, {20027, 0}, {20028, 0}, {20029, 0}, {20030, 0}, {20031, 0},
    {20032, 0}, {20033, 0}, {20034, 0}, {20035, 0},
    {2016, 1}, {2017, 1}, {2037, 1}, {2018, 1}, {2019, 1}, {2020, 1}, {2021, 1}, {2022, 1}, {2036, 1},
    {2028, 1}, {1007, 1}, {1008, 1},
};

// The index is the item's position within a line, and kLineColumns uses the same number: index 19
// holds 1087, and position 19 there is stored as mSry. Inserting an entry in the middle shifts the
// later positions, so the column table and the 4 and 6 in orderRef would have to move with it. A
// -1 means that the position has no item code, yet it can still be stored, as position 4 is in
// iJchEDPNo. Codes 1012, 2006 and 2012 also occur in the header table, so a code identifies an
// item only together with its table.
const TqcomUrgDnpy::KmkEntry TqcomUrgDnpy::kMeisaiKmkTbl[kLineItems] = {
    {20052, 0}, {20014, 0}, {1032, 0}, {2006, 0}, {-1, 0}, {19001, 0}, {19045, 0}, {2014, 1}, {1013, 0},
    {1014, 0}, {1018, 0}, {1019, 0}, {1020, 0}, {1089, 0}, {1091, 0}, {1092, 0}, {1093, 0}, {1028, 0},
    {1086, 0}, {1087, 0}, {1021, 0}, {1088, 0}, {10024, 0}, {1012, 1}, {1129, 0}, {2003, 0}, {20015, 0},
    {2012, 0}, {2023, 1}, {2024, 1}, {2025, 0}, {2026, 0}, {2031, 1}, {20048, 0}, {20049, 0}, {20050, 0},
    {20051, 0}, {20036, 0}, {20037, 0}, {20038, 0}, {20039, 0}, {20040, 0}, {20041, 0}, {20042, 0},
    {20043, 0},
};
// clang-format on

namespace
{
// Named too: the slip kinds' tables stay apart when files are compiled together.
namespace urg
{

// The kind takes a plain list of codes, while kHeadKmkTbl pairs each code with a flag, so makeKind
// copies the codes here. The entries are 0 until it has run; reach them through kind().
int headCodes[TqcomUrgDnpy::kHeadCount];
// The same copy for the items of one line, filled from kMeisaiKmkTbl. It has static storage
// because the kind keeps pointing at it.
int lineCodes[TqcomUrgDnpy::kLineItems];

// Masters that the buffer names by code and the tables by EDP number.
const MasterRef kCustomer { "Tksk", "iTkskEDPNo", "cTkskCd", nullptr, 0, 13 };
// Used by header position 18: the buffer holds the code cHssskCd there, the table the number
// iHssskEDPNo.
const MasterRef kShipTo { "Hsssk", "iHssskEDPNo", "cHssskCd", nullptr, 0, 13 };
// Used by header position 20, stored in iJshTntshEDPNo.
const MasterRef kStaff { "Tntsh", "iJshTntshEDPNo", "cJshTntshCd", nullptr, 0, 4 };
// The only reference here with a fourth and fifth value: they tie the lookup in MstKbn to rows
// whose iKmkCd is 2032, the item code of header position 36, which uses this reference. Without
// them the same code under another iKmkCd could match.
const MasterRef kSlipClass { "MstKbn", "iMstKbnEDPNo", "cMstKbnCd", "iKmkCd", 2032, 4 };
// Belongs to the line, not the header: line position 2 uses it, so the lines of one slip can name
// different warehouses.
const MasterRef kWarehouse { "Souko", "iSoukoEDPNo", "cSoukoCd", nullptr, 0, 3 };
// Used by line position 8. The product's name is stored beside it as text at position 9, so a line
// keeps its own wording.
const MasterRef kProduct { "Shhn", "iShhnEDPNo", "cShhnCd", nullptr, 0, 33 };

// clang-format off
const Column kHeadColumns[] = {
    {0, "iUrgEDPNo", ColType::Key, 0, nullptr},
    {1, "cUrgDnpyNo", ColType::Text, 13, nullptr},
    {2, "iUrgDnpyDay", ColType::Date, 0, nullptr},
    {3, "iUrgDnpyKb", ColType::Int, 0, nullptr},
    {4, "iUrgKb", ColType::Int, 0, nullptr},
    {5, "iTaxKsnTmng", ColType::Int, 0, nullptr},
    {6, "iTaxHsShr", ColType::Int, 0, nullptr},
    {7, "iChksKb", ColType::Int, 0, nullptr},
    {8, "iItkKb", ColType::Int, 0, nullptr},
    {9, "iAkdnSht", ColType::Int, 0, nullptr},
    {10, "iMotoUrgEDPNo", ColType::Int, 0, nullptr},
    {11, "cMotoUrgDnpyNo", ColType::Text, 13, nullptr},
    {12, "iMtsmrEDPNo", ColType::Int, 0, nullptr},
    {13, "cMtsmrNo", ColType::Text, 13, nullptr},
    {14, "iTkskEDPNo", ColType::Master, 0, &kCustomer},
    {15, "cTkskNm", ColType::Text, 60, nullptr},
    {16, "cKsh", ColType::Text, 4, nullptr},
    {17, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {18, "iHssskEDPNo", ColType::Master, 0, &kShipTo},
    {19, "cHssskNm", ColType::Text, 60, nullptr},
    {20, "iJshTntshEDPNo", ColType::Master, 0, &kStaff},
    {21, "iSkyTkskEDPNo", ColType::Master, 0, &kCustomer},
    {22, "cSkyTkskNm", ColType::Text, 60, nullptr},
    {23, "iSkyYoteiDay", ColType::Date, 0, nullptr},
    {24, "iSkyshHkkDay", ColType::Date, 0, nullptr},
    {25, "iSkyshHkkZumi", ColType::Int, 0, nullptr},
    {26, "iZuijiSkyKb", ColType::Int, 0, nullptr},
    {27, "iKshDayShmkr", ColType::Date, 0, nullptr},
    {28, "iHssYoteiDay", ColType::Date, 0, nullptr},
    {29, "iHssZumi", ColType::Int, 0, nullptr},
    {30, "iNhnshHkkZumi", ColType::Int, 0, nullptr},
    {31, "iFsn1", ColType::Int, 0, nullptr},
    {32, "iFsn2", ColType::Int, 0, nullptr},
    {33, "cTky", ColType::Text, 60, nullptr},
    {34, "iKshkmZumi", ColType::Int, 0, nullptr},
    {35, "iUrgDnpyNInt1", ColType::Int, 0, nullptr},
    {36, "iMstKbnEDPNo", ColType::Master, 0, &kSlipClass},
    {37, "cUrgDnpyFChr1", ColType::Text, 40, nullptr},
    {38, "cUrgDnpyFChr2", ColType::Text, 40, nullptr},
    {39, "cUrgDnpyFChr3", ColType::Text, 40, nullptr},
    {40, "cUrgDnpyFChr4", ColType::Text, 40, nullptr},
    {41, "cUrgDnpyTsk01", ColType::Text, 40, nullptr},
    {42, "cUrgDnpyTsk02", ColType::Text, 40, nullptr},
    {43, "cUrgDnpyTsk03", ColType::Text, 40, nullptr},
    {44, "cUrgDnpyTsk04", ColType::Text, 40, nullptr},
    {45, "cUrgDnpyTsk05", ColType::Text, 40, nullptr},
    {46, "cUrgDnpyTsk06", ColType::Text, 40, nullptr},
    {47, "cUrgDnpyTsk07", ColType::Text, 40, nullptr},
    {48, "cUrgDnpyTsk08", ColType::Text, 40, nullptr},
    {49, "cUrgDnpyTsk09", ColType::Text, 40, nullptr},
    {50, "cUrgDnpyTsk10", ColType::Text, 40, nullptr},
    {51, "cUrgDnpyTsk11", ColType::Text, 40, nullptr},
    {52, "cUrgDnpyTsk12", ColType::Text, 40, nullptr},
    {53, "cUrgDnpyTsk13", ColType::Text, 40, nullptr},
    {54, "cUrgDnpyTsk14", ColType::Text, 40, nullptr},
    {55, "cUrgDnpyTsk15", ColType::Text, 40, nullptr},
    {56, "cUrgDnpyTsk16", ColType::Text, 40, nullptr},
    {57, "cUrgDnpyTsk17", ColType::Text, 40, nullptr},
    {58, "cUrgDnpyTsk18", ColType::Text, 40, nullptr},
    {59, "cUrgDnpyTsk19", ColType::Text, 40, nullptr},
    {60, "cUrgDnpyTsk20", ColType::Text, 40, nullptr},
    {61, "mZnkTaxTtl", ColType::Money, 0, nullptr},
    {62, "mZkmTaxTtl", ColType::Money, 0, nullptr},
    {63, "mSmiktTax", ColType::Money, 0, nullptr},
    {64, "mChsTaxTtl", ColType::Money, 0, nullptr},
    {65, "mZnkTtl", ColType::Money, 0, nullptr},
    {66, "mZkmTtl", ColType::Money, 0, nullptr},
    {67, "mZeigaiTtl", ColType::Money, 0, nullptr},
    {68, "mTtlKngk", ColType::Money, 0, nullptr},
    {69, "iMsGyouSu", ColType::Int, 0, nullptr},
    {70, "mArariKngk", ColType::Money, 0, nullptr},
    {71, "iLstUpdU", ColType::Int, 0, nullptr},
    {72, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};

// The first row has position -1 because the slip's key is not one of the 45 items of a line; it
// ties the line to its header row. The other rows cover positions 0 to 44 once each, which makes
// 46 columns for 45 items. Master columns store a number although the buffer holds a code, so they
// need their reference in the last field.
const Column kLineColumns[] = {
    {-1, "iUrgEDPNo", ColType::Key, 0, nullptr},
    {0, "iUrgMsNo", ColType::LineNo, 0, nullptr},
    {1, "iUrgMsKb", ColType::Int, 0, nullptr},
    {2, "iSoukoEDPNo", ColType::Master, 0, &kWarehouse},
    {3, "iHssZumi", ColType::Int, 0, nullptr},
    {4, "iJchEDPNo", ColType::Int, 0, nullptr},
    {5, "cJchDnpyNo", ColType::Text, 13, nullptr},
    {6, "iJchMsNo", ColType::Int, 0, nullptr},
    {7, "mJchZanSry", ColType::Money, 0, nullptr},
    {8, "iShhnEDPNo", ColType::Master, 0, &kProduct},
    {9, "cShhnNm", ColType::Text, 40, nullptr},
    {10, "cKikk", ColType::Text, 20, nullptr},
    {11, "cColor", ColType::Text, 20, nullptr},
    {12, "cSize", ColType::Text, 20, nullptr},
    {13, "iKsnshkCd", ColType::Int, 0, nullptr},
    {14, "mKsnshkAtai1", ColType::Money, 0, nullptr},
    {15, "mKsnshkAtai2", ColType::Money, 0, nullptr},
    {16, "mKsnshkAtai3", ColType::Money, 0, nullptr},
    {17, "iHnbIriSu", ColType::Int, 0, nullptr},
    {18, "iHakoSu", ColType::Int, 0, nullptr},
    {19, "mSry", ColType::Money, 0, nullptr},
    {20, "cTni", ColType::Text, 4, nullptr},
    {21, "mTnk", ColType::Money, 0, nullptr},
    {22, "mGnkTnk", ColType::Money, 0, nullptr},
    {23, "iTaxRateKbCd", ColType::Int, 0, nullptr},
    {24, "iTaxKb", ColType::Int, 0, nullptr},
    {25, "iKaniTaxJgyKb", ColType::Int, 0, nullptr},
    {26, "cBikou", ColType::Text, 30, nullptr},
    {27, "iKshkmZumi", ColType::Int, 0, nullptr},
    {28, "mZnkTaxYn", ColType::Money, 0, nullptr},
    {29, "mZkmTaxYn", ColType::Money, 0, nullptr},
    {30, "mChsTaxYn", ColType::Money, 0, nullptr},
    {31, "mKngk", ColType::Money, 0, nullptr},
    {32, "mArariKngk", ColType::Money, 0, nullptr},
    {33, "cUrgMsFChr1", ColType::Text, 40, nullptr},
    {34, "cUrgMsFChr2", ColType::Text, 40, nullptr},
    {35, "cUrgMsFChr3", ColType::Text, 40, nullptr},
    {36, "cUrgMsFChr4", ColType::Text, 40, nullptr},
    {37, "cUrgMsTsk01", ColType::Text, 40, nullptr},
    {38, "cUrgMsTsk02", ColType::Text, 40, nullptr},
    {39, "cUrgMsTsk03", ColType::Text, 40, nullptr},
    {40, "cUrgMsTsk04", ColType::Text, 40, nullptr},
    {41, "cUrgMsTsk05", ColType::Text, 40, nullptr},
    {42, "cUrgMsTsk06", ColType::Text, 40, nullptr},
    {43, "cUrgMsTsk07", ColType::Text, 40, nullptr},
    {44, "cUrgMsTsk08", ColType::Text, 40, nullptr},
};

// Work codes of the sales line kinds (KoteiKbn 20014).
const slip::RoleOfWork kRoles[] = {
    {1, LineRole::Product},
    {2, LineRole::Return},
    {3, LineRole::Discount},
    {4, LineRole::TotalDiscount},
    {5, LineRole::Advance},
    {6, LineRole::Other},
    {7, LineRole::Other},
    {8, LineRole::Comment},
    {9, LineRole::TaxLine},
};
// clang-format on

// Receivables of a billing customer moved after a day: credit sales (work
// code 2 of 20003 is stored as 2) minus deposits.
const char kCreditSql[]
    = "SELECT coalesce((SELECT sum(mTtlKngk) FROM UrgDnpy WHERE iSkyTkskEDPNo = ? AND iUrgDnpyKb = 2 AND "
      "iUrgDnpyDay > ? AND iUrgEDPNo <> ?), 0) - coalesce((SELECT sum(mTtlKngk) FROM NyknDnpy WHERE "
      "iTkskEDPNo = ? AND iNyknDnpyDay > ?), 0)";

// Finds the order's day by its EDP number or by its slip number. Bind the EDP number twice, then
// the slip number twice: the first of each pair switches its condition off when it is 0 or empty,
// so that a blank reference matches no order. If several orders match, the one with the highest
// EDP number is taken.
const char kOrderDateSql[]
    = "SELECT iJchDnpyDay FROM JchDnpy WHERE (? <> 0 AND iJchEDPNo = ?) OR (? <> '' AND "
      "cJchDnpyNo = ?) ORDER BY iJchEDPNo DESC LIMIT 1";

// A sale takes stock out, checks the billing customer's credit, may cancel
// a slip by a red one (header position 10 holds the cancelled slip's EDP
// number) and carries lines from orders (line position 4 holds the order's
// EDP number, position 6 the order's line number: the line draws on that
// order line's open quantity).
class SalesRules : public slip::Rules
{
public:
    // Negative because the goods leave the warehouse: a quantity of 5 counts as -5 in stock.
    int stockSign() const override { return -1; }
    // Position 10 has the code -1 in kHeadKmkTbl, so it cannot be found by item code and is given
    // by position. The cancelled slip's number, in contrast, is item 20060 at position 11.
    int redSourcePos() const override { return 10; }
    // The statement takes five values in this order: customer, day, EDP number of the slip to
    // leave out, customer, day. Leaving out one slip keeps its stored amount from being counted
    // beside the amount being checked. Each sum falls back to 0 when there are no rows; credit
    // sales of 5000 and deposits of 2000 give 3000.
    const char *creditSql() const override { return kCreditSql; }
    // Both numbers are line positions, not item codes: 4 is stored as iJchEDPNo and 6 as iJchMsNo.
    // The order's kind is passed as the address of its function, so this call does not build it.
    OrderRef orderRef() const override { return { 4, kOrderDateSql, 6, &TqcomJchDnpy::kind }; }
};

// SalesRules adds no data members, so one constant object serves every sales slip. The kind stores
// its address, which is why it lives at namespace scope.
const SalesRules kRules;

// An empty line: the product's class, the tax class and the line's red-slip
// mark are not looked at, the gross profit and the two taxes may be 0.
const int kEmptyIgnored[] = { 1012, 2003, 20048 };
// By kMeisaiKmkTbl these are line positions 28, 29 and 32, stored as mZnkTaxYn, mZkmTaxYn and
// mArariKngk.
const int kEmptyZero[] = { 2023, 2024, 2031 };

// Fills the two code lists first and then returns a kind that points at them and at the tables
// above. Nothing it points at is a local variable, so the returned value stays usable after the
// call. Only kind() calls it.
slip::Kind makeKind()
{
    // Copies position for position and leaves the flag behind: entry 1 gives headCodes[1] = 20001.
    // The -1 entries are copied too, since skipping them would shift every later code.
    for (int i = 0; i < TqcomUrgDnpy::kHeadCount; ++i)
        headCodes[i] = TqcomUrgDnpy::kHeadKmkTbl[i].code;
    // Does the same for a line; entry 24, for example, gives lineCodes[24] = 1129, the code named
    // as taxItem below.
    for (int i = 0; i < TqcomUrgDnpy::kLineItems; ++i)
        lineCodes[i] = TqcomUrgDnpy::kMeisaiKmkTbl[i].code;
    // The numbers under items are item codes, not positions: customer 1041 stands at header
    // position 14 and lineNo 20052 at line position 0. Column, role and empty-line counts come
    // from std::size, so a row added to one of those tables is counted without a change here.
    // Members not named, such as absentHead, keep their defaults. The initializers have to follow
    // the order in which slip::Kind declares its members.
    return {
        .name = "UrgDnpy",
        .msgScope = "Z303",
        .headTable = "UrgDnpy",
        .lineTable = "UrgDnpyMs",
        .keyColumn = "iUrgEDPNo",
        .lineNoColumn = "iUrgMsNo",
        .headCount = TqcomUrgDnpy::kHeadCount,
        .lineItems = TqcomUrgDnpy::kLineItems,
        .maxLines = TqcomUrgDnpy::kMaxLines,
        .headCodes = headCodes,
        .lineCodes = lineCodes,
        .headColumns = kHeadColumns,
        .headColumnCount = int(std::size(kHeadColumns)),
        .lineColumns = kLineColumns,
        .lineColumnCount = int(std::size(kLineColumns)),
        .items = {
            .number = 20001,
            .date = 20002,
            .trKind = 20003,
            .sellKind = 20004,
            .taxTiming = 20005,
            .akaden = 20007,
            .redSourceNo = 20060,
            .customer = 1041,
            .customerName = 1042,
            .honorific = 20008,
            .invoiceIssued = 20009,
            .collectDay = 20010,
            .lineNo = 20052,
        },
        .edpCounter = 101,
        .settingsNo = 8,
        .lineKindItem = 20014,
        .roles = kRoles,
        .roleCount = int(std::size(kRoles)),
        .rules = &kRules,
        .settings = &slip::kSalesSettings,
        .emptyLine = {
            .taxItem = 1129,
            .ignored = kEmptyIgnored,
            .ignoredCount = int(std::size(kEmptyIgnored)),
            .zero = kEmptyZero,
            .zeroCount = int(std::size(kEmptyZero)),
        },
    };
}

} // namespace urg
} // namespace

// Gives every caller the same description, so it can be used without creating a slip object.
const slip::Kind &TqcomUrgDnpy::kind()
{
    // A local static is initialized once, on the first call, even when several threads arrive
    // together. That matters here because makeKind writes the shared code lists.
    static const slip::Kind k = urg::makeKind();
    // The reference stays valid after the call, so a slip object can keep it instead of a copy.
    return k;
}

// The first object built may trigger makeKind through kind(); later ones only pass the reference
// on.
TqcomUrgDnpy::TqcomUrgDnpy()
    : TSlipObject(kind())
{
}
