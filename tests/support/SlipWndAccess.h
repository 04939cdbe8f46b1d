#pragma once
// Test seam of the slip window base: the state a test sets up or inspects,
// by reference (seam(window).iModified = 1). Only tests include this.

#include "daily/SlipProc.h"
#include "daily/SlipWnd.h"

#include <memory>

struct SlipWndAccess {
    explicit SlipWndAccess(TSlipWnd &w)
        : iModified(w.iModified)
        , iNewDnpy(w.iNewDnpy)
        , lEDPNo(w.lEDPNo)
        , iSearchMode(w.m_slips.m_mode)
        , iFocusInHead(w.iFocusInHead)
        , iSuppress(w.iSuppress)
        , iClipFilled(w.iClipFilled)
        , iLayout(w.iLayout)
        , iAutoFlg(w.iAutoFlg)
        , lDnpyCount(w.m_slips.m_count)
        , iFocusItem(w.iFocusItem)
        , iEditRow(w.iEditRow)
        , iEditItem(w.iEditItem)
        , proc(w.m_proc)
    {
    }
    int &iModified;
    int &iNewDnpy;
    long &lEDPNo;
    int &iSearchMode;
    int &iFocusInHead;
    int &iSuppress;
    int &iClipFilled;
    int &iLayout;
    int &iAutoFlg;
    long &lDnpyCount;
    int &iFocusItem;
    int &iEditRow;
    int &iEditItem;
    // The logic object, for a window driven without its screen.
    std::unique_ptr<TSlipProc> &proc;
};

inline SlipWndAccess seam(TSlipWnd *w)
{
    return SlipWndAccess(*w);
}
