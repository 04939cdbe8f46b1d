#pragma once
// TLauncherWnd: a tool function that only starts something (a dialog, an
// outside viewer, an outside program) and never shows a window of its own.
//
// The window loses its caption, frame, position and size when it is shown,
// then runs its tool once (a later showing does nothing), closes itself and,
// while closing, reports to the main window like every function window
// (WM_SAVE_PLACEMENT, then WM_FUNCTION_CLOSED). It frees itself.
//
// The tool runs from the event loop right after the show, not inside the
// show event, so that the window is fully shown (and hidden) before a modal
// dialog or an outside program takes over.

#include "platform/screen/ZelFormCore.h"

class TLauncherWnd : public TZelFormCore
{
    Q_OBJECT

public:
    explicit TLauncherWnd(QWidget *owner = nullptr);
    ~TLauncherWnd() override;

    // True once the tool was run (or its start failed).
    bool Executed() const { return bExecuted; }

protected:
    // The tool's work; the window closes when it returns.
    virtual void RunTool() = 0;
    // Frees what the tool made; called once while the window closes, before
    // WM_FUNCTION_CLOSED is posted.
    virtual void FreeObjects();

    // Hides the window where it is (it stays an MDI child of the main window).
    void HideInPlace();

    void Form_Show();
    // Reports the closing (once), frees the tool's objects and the window.
    void Form_Close(QObject *Sender, TCloseAction &Action) override;

    void FormShow() override;

    bool bExecuted = false;

private:
    void Run();

    bool m_pending = false;
    bool m_closed = false;
};
