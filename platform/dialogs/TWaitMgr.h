#pragma once
// TWaitMgr: the wait cursor and the wait window of long work.
//
// A caller makes one manager, Initiate's it with the handle of the window the
// work belongs to (usually the main window) and Terminate's it before freeing.
//
// Wait cursor: CreateCursor shows the busy cursor over the whole application,
// DestroyCursor takes it away. Calls nest: the cursor goes away with the last
// DestroyCursor. Terminate and the destructor take away what is left.
//
// Wait window (scale): StartScale shows a small window over the owner with a
// message, a progress bar (0 to 100) and a 中止 (Cancel) button. The window is
// application-modal, so while it stands the operator can only press Cancel
// (or Esc); the long work runs on and calls DispScale / DispMessage to show
// where it is and CheckAbort to learn whether the operator asked to stop.
// DispScale, DispMessage and CheckAbort let the window paint and take the
// Cancel click (events are handled at most every 50 ms so that a tight loop
// stays fast). While the calling thread holds a database transaction only the
// window system's events are handled: timers, socket handlers and posted
// window messages wait until the work is done, so that nothing else writes
// into its transaction. A caller that must not handle events at all polls
// IsAborted, which only reads the flag; a worker thread may poll IsAborted
// and RequestAbort too (both are thread-safe).
// EndScale closes the window; the abort flag stays until the next StartScale.
//
// Results: StartScale, DispScale, EndScale answer 1 when done, 0 when the
// manager is not initiated or no scale is running. CheckAbort answers 1 when
// the operator asked to stop, else 0.

#include "platform/win/WinTypes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include <atomic>

class TWaitMgr
{
public:
    TWaitMgr();
    ~TWaitMgr();

    TWaitMgr(const TWaitMgr &) = delete;
    TWaitMgr &operator=(const TWaitMgr &) = delete;

    // 1 when the handle names a window or is 0 (the application then owns the window).
    int Initiate(HWND owner);
    void Terminate();
    bool IsInitiated() const { return m_initiated; }

    // Busy cursor on (nested) and off. The arguments are kept for the callers' forms.
    void CreateCursor(int kind = 1, int flag = 0);
    void DestroyCursor();
    int CursorDepth() const { return m_cursorDepth; }

    // The wait window over owner (null: the window of Initiate). first is a
    // caption text ("0": the owner's title); message the line shown.
    int StartScale(QWidget *owner, const QString &first, const QString &message, int flag = 0);
    int DispScale(long percent);
    int DispMessage(const QString &message);
    // 1 when the operator asked to stop (the Cancel button, Esc, closing the window).
    int CheckAbort();
    int EndScale(int flag = 1);

    long GetScalePos() const { return m_pos; }
    QString GetDispMessage() const { return m_message; }
    bool IsScaleShown() const;

    // Thread-safe: the flag alone, no events handled.
    bool IsAborted() const { return m_aborted.load(); }
    void RequestAbort() { m_aborted.store(true); }

    // The wait window while it stands (tests click its Cancel button).
    QDialog *ScaleWindow() const { return m_dialog; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    void pump(bool force);

    bool m_initiated = false;
    HWND m_owner = 0;
    int m_cursorDepth = 0;
    long m_pos = 0;
    QString m_message;
    std::atomic<bool> m_aborted { false };
    QPointer<QDialog> m_dialog;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_bar;
    QPointer<QPushButton> m_cancel;
    QElapsedTimer m_lastPump;
};
