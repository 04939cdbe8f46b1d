#pragma once
// Test seam of the slip window base: the state a test sets up or inspects,
// by reference (seam(window).slip.SetModified(false)). Only tests include this.

#include "daily/SlipProc.h"
#include "daily/SlipWnd.h"

#include <memory>

struct SlipWndAccess {
    explicit SlipWndAccess(TSlipWnd &w)
        : slip(w.m_shownSlip)
        , focus(w.m_focus)
        , iSearchMode(w.m_slips.m_mode)
        , iSuppress(w.iSuppress)
        , iClipFilled(w.iClipFilled)
        , iLayout(w.iLayout)
        , iAutoFlg(w.iAutoFlg)
        , lDnpyCount(w.m_slips.m_count)
        , proc(w.m_proc)
    {
    }
    // The slip shown and where the operator is.
    TShownSlip &slip;
    TSlipFocus &focus;
    int &iSearchMode;
    int &iSuppress;
    int &iClipFilled;
    int &iLayout;
    int &iAutoFlg;
    long &lDnpyCount;
    // The logic object, for a window driven without its screen.
    std::unique_ptr<TSlipProc> &proc;
};

inline SlipWndAccess seam(TSlipWnd *w)
{
    return SlipWndAccess(*w);
}
