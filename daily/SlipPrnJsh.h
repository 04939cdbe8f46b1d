#pragma once
// The company block of the slip printings' conditions: seven fields that the
// estimate's and the order's print conditions share by name (iShousaiFlg,
// iJshNmIdx, cJshNmU, cJshNmD, iPrnTel, iPrnFax, iPrnTntshNm), edited in the
// company-line dialog and refreshed from the own-company record after a
// saved condition is loaded.

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "platform/managers/TCmpMgr.h"

namespace slipprn
{

// Copies the seven company fields from one record to another.
template <class To, class From> void CopyJsh(To &to, const From &from)
{
    to.iShousaiFlg = from.iShousaiFlg;
    to.iJshNmIdx = from.iJshNmIdx;
    to.cJshNmU = from.cJshNmU;
    to.cJshNmD = from.cJshNmD;
    to.iPrnTel = from.iPrnTel;
    to.iPrnFax = from.iPrnFax;
    to.iPrnTntshNm = from.iPrnTntshNm;
}

// The company lines of the choice as the own company is now (a condition
// may have been saved before its names changed): an unknown choice is the
// first name pair, the second pair falls back to the first when blank, and
// a printed name line sets the detail flag.
template <class R> void SetJshNm(R &r, TSlipProc *proc)
{
    if (r.iJshNmIdx < 0 || r.iJshNmIdx > 2)
        r.iJshNmIdx = 0;
    StCMP cmp;
    if (r.iJshNmIdx != 2) {
        if (!proc || !proc->GetCmpData(cmp))
            qCWarning(lcDaily) << "print: own-company data not read";
        if (r.iJshNmIdx == 1 && cmp.cKshNm2Jo.trimmed().isEmpty())
            r.iJshNmIdx = 0;
    }
    const bool second = r.iJshNmIdx == 1;
    r.cJshNmU
        = r.iJshNmIdx == 2 ? QString() : cp932::cut((second ? cmp.cKshNm2Jo : cmp.cKshNm1Jo).trimmed(), 60);
    r.cJshNmD
        = r.iJshNmIdx == 2 ? QString() : cp932::cut((second ? cmp.cKshNm2Ge : cmp.cKshNm1Ge).trimmed(), 60);
    if (!r.cJshNmU.trimmed().isEmpty())
        r.iShousaiFlg = 1;
}

} // namespace slipprn
