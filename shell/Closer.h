#pragma once
// TCloser: closes the function windows one after the other before the main
// window may close.
//
// It takes a snapshot of the MDI children and sends each (except
// ExcludeHandle, the direct menu) WM_CLOSE. The window's own answer decides:
// a window that refused its close (its operator cancelled it) ends the
// attempt, the remaining windows are not asked and the program keeps
// running. A window that accepted goes on to the next one on the next turn of
// the event loop, after the closed window's deferred end and reports. When no
// function window is left, WM_CLOSE is posted to the main window, whose close
// request then goes on with the exit.

#include "platform/win/WinTypes.h"

#include <QList>
#include <QObject>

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
    void finish();

    TMainForm *m_main;
    QList<HWND> m_snapshot;
    qsizetype m_index = 0;
    bool m_finished = false;
    int m_returnValue = 0;
};
