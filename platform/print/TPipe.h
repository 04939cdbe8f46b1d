#pragma once
// The print pipe: the events through which the print engine talks to a window.
//
// The engine raises them on the user-interface thread: OnRequestNextData for
// pages 1 .. n of a job started with n pages, one page at a time; the handler
// sets every field of the page before it returns. Then OnEndOfPrint (printed
// or written) or OnEndOfPreview (the preview window closed), once per job.
// OnEndOfSetParams ends the printer settings (result 1 accepted).

#include <functional>

class TPipe
{
public:
    std::function<void(TPipe *, long)> OnRequestNextData;
    std::function<void(TPipe *)> OnEndOfPrint;
    std::function<void(TPipe *)> OnEndOfPreview;
    std::function<void(TPipe *, short)> OnEndOfSetParams;

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool Enabled() const { return m_enabled; }

private:
    bool m_enabled = true;
};
