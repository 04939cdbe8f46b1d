#pragma once
// TCloser: closes the function windows one after the other before the main
// window may close.
//
// It takes a snapshot of the MDI children, sends each (except ExcludeHandle,
// the direct menu) WM_CLOSE and waits up to six times 100 ms for it to go. A
// window that is still there after the waits (its operator cancelled the
// close) ends the attempt: the remaining windows are not asked and the
// program keeps running. When no function window is left, WM_CLOSE is posted
// to the main window, whose close request then goes on with the exit.
//
// The windows live on the user-interface thread, so the waits run there too,
// as timer steps of the event loop rather than a thread of their own: the
// windows close while the closer waits, and no list is read from two threads.

#include "platform/win/WinTypes.h"

#include <QList>
#include <QObject>
#include <QTimer>

class TMainForm;

class TCloser : public QObject
{
    Q_OBJECT

public:
    explicit TCloser(TMainForm *mainForm);

    HWND ExcludeHandle = 0;

    // Starts the closing; the steps run on the event loop.
    void Execute();
    bool IsFinished() const { return m_finished; }
    // Function windows still open at the end.
    int ReturnValue() const { return m_returnValue; }

Q_SIGNALS:
    void finished();

private:
    void next();
    void poll();
    void finish();

    TMainForm *m_main;
    QList<HWND> m_snapshot;
    qsizetype m_index = 0;
    int m_waits = 0;
    QTimer m_timer;
    bool m_finished = false;
    int m_returnValue = 0;
};
