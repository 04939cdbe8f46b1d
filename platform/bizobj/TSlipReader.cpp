/*
 * Holds the master table references and partner queries that slip kinds are described with, and a
 * front to the slip engine for kinds that are only read. A request is first tested by its control
 * codes; one that passes goes unchanged to the engine built from the given kind, and any other is
 * answered here with an error.
 */
#include "platform/bizobj/TSlipReader.h"

namespace slip::refs
{
// The table name doubles as a switch: columnValue compares it with the table of the kind's partner
// to choose the customer lookup.
const MasterRef kCustomer { "Tksk", "iTkskEDPNo", "cTkskCd", nullptr, 0, 13 };
const MasterRef kShipTo { "Hsssk", "iHssskEDPNo", "cHssskCd", nullptr, 0, 13 };
const MasterRef kStaff { "Tntsh", "iJshTntshEDPNo", "cJshTntshCd", nullptr, 0, 4 };
// Shares MstKbn with kStaffClass; only the iKmkCd value, 2032 here and 18024 there, tells the two
// apart.
const MasterRef kSlipClass { "MstKbn", "iMstKbnEDPNo", "cMstKbnCd", "iKmkCd", 2032, 4 };
const MasterRef kWarehouse { "Souko", "iSoukoEDPNo", "cSoukoCd", nullptr, 0, 3 };
// columnValue recognises a product column by this exact table name.
const MasterRef kProduct { "Shhn", "iShhnEDPNo", "cShhnCd", nullptr, 0, 33 };
const MasterRef kSupplier { "Shirsk", "iShirskEDPNo", "cShirskCd", nullptr, 0, 13 };
const MasterRef kConsumer { "Kkyak", "iKkyakEDPNo", "cKkyakCd", nullptr, 0, 14 };
const MasterRef kStaffClass { "MstKbn", "iMstKbnEDPNo", "cMstKbnCd", "iKmkCd", 18024, 4 };

// A supplier has no honorific, billing tax handling, price kind, rate,
// caution, credit limit or base balance: those columns read as constants.
const Partner kSuppliers {
    "Shirsk",
    "SELECT iShirskEDPNo, cShirskCd, cShirskNm, '', iJshTntshEDPNo, iShharShirskEDPNo, iShirskShmCd, "
    "iShirKeitai, iTaxKsnTmng, iTaxHsShr, 6, 0, iShharShmkrKb, iShharShmkrKkn, iShharYoteiTsk, "
    "iShharYoteiDay, 0, 0, 0, 0, 0 FROM Shirsk WHERE cShirskCd = ?",
    "SELECT cShirskCd FROM Shirsk WHERE iShirskEDPNo = ?",
    "SELECT iShirskEDPNo FROM Shirsk WHERE iShirskEDPNo = ?",
    "SELECT mShirTnk, mKkrts FROM ShirskbtsShhnTnk WHERE iShirskEDPNo = ? AND iShhnEDPNo = ?",
};
} // namespace slip::refs

namespace slip
{
const Partner &customerPartner()
{
    // The first query returns the same 21 columns in the same order as the one in kSuppliers, so a
    // column added to one needs its counterpart in the other.
    static const Partner p {
        "Tksk",
        "SELECT iTkskEDPNo, cTkskCd, cTkskNm, cKsh, iJshTntshEDPNo, iSkyTkskEDPNo, iTkskShmCd, iHnbKeitai, "
        "iTaxKsnTmng, iTaxHsShr, iTkskNInt1, iUrikkKjnDay, iKshShmkrKb, iKshShmkrKkn, iKshYoteiTsk, "
        "iKshYoteiDay, iTnkKb, mKkrts, iTrhkChuiKb, mYoshinGendo, mUrikkKjnDayZndk FROM Tksk WHERE cTkskCd = ?",
        "SELECT cTkskCd FROM Tksk WHERE iTkskEDPNo = ?",
        "SELECT iTkskEDPNo FROM Tksk WHERE iTkskEDPNo = ?",
        "SELECT mUrn, mKkrts FROM TkskbtsShhnTnk WHERE iTkskEDPNo = ? AND iShhnEDPNo = ?",
    };
    return p;
}
} // namespace slip

TSlipReader::TSlipReader(const slip::Kind &kind)
    : m_engine(kind)
{
}

void TSlipReader::DoProc(
    long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
{
    // Control 6 passes with any subcontrol, control 0 only with 0 or 3; so 0 with 1 is refused.
    const bool reading = lCtrl == 6 || (lCtrl == 0 && (lSubCtrl == 0 || lSubCtrl == 3));
    if (!reading) {
        // A refusal leaves struc untouched, as the engine is not called.
        sError = QStringLiteral("[INTERNAL]DOPROC");
        RetVal = -1;
        return;
    }
    m_engine.DoProc(lCtrl, lSubCtrl, lRow, lField, struc, sError, RetVal);
}
