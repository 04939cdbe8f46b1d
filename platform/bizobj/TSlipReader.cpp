#include "platform/bizobj/TSlipReader.h"

namespace slip::refs
{
const MasterRef kCustomer { "Tksk", "iTkskEDPNo", "cTkskCd", nullptr, 0, 13 };
const MasterRef kShipTo { "Hsssk", "iHssskEDPNo", "cHssskCd", nullptr, 0, 13 };
const MasterRef kStaff { "Tntsh", "iJshTntshEDPNo", "cJshTntshCd", nullptr, 0, 4 };
const MasterRef kSlipClass { "MstKbn", "iMstKbnEDPNo", "cMstKbnCd", "iKmkCd", 2032, 4 };
const MasterRef kWarehouse { "Souko", "iSoukoEDPNo", "cSoukoCd", nullptr, 0, 3 };
const MasterRef kProduct { "Shhn", "iShhnEDPNo", "cShhnCd", nullptr, 0, 33 };
const MasterRef kSupplier { "Shirsk", "iShirskEDPNo", "cShirskCd", nullptr, 0, 13 };
const MasterRef kConsumer { "Kkyak", "iKkyakEDPNo", "cKkyakCd", nullptr, 0, 14 };
const MasterRef kStaffClass { "MstKbn", "iMstKbnEDPNo", "cMstKbnCd", "iKmkCd", 18024, 4 };
} // namespace slip::refs

TSlipReader::TSlipReader(const slip::Kind &kind)
    : m_engine(kind)
{
}

void TSlipReader::DoProc(
    long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
{
    const bool reading = lCtrl == 6 || (lCtrl == 0 && (lSubCtrl == 0 || lSubCtrl == 3));
    if (!reading) {
        sError = QStringLiteral("[INTERNAL]DOPROC");
        RetVal = -1;
        return;
    }
    m_engine.DoProc(lCtrl, lSubCtrl, lRow, lField, struc, sError, RetVal);
}
